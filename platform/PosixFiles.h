#pragma once

#include <cstddef>
#include <string>

namespace tessan::platform
{
    /** What a path names, judged without following a link at the path itself. */
    enum class PathType
    {
        missing,
        regularFile,
        directory,
        link,
        other,
        unknown     // the query failed for another reason than a missing entry
    };

    PathType pathTypeWithoutFollowing (const std::string& path);

    /** True when both paths name the same existing file (same device and
        inode), however their names are spelled. Links are not followed. */
    bool isSameFile (const std::string& a, const std::string& b);

    enum class ReadStatus
    {
        ok,
        missing,        // nothing there, or a link, which is never followed
        notRegular,     // a directory, pipe, device or socket
        tooLarge,
        failed
    };

    /** Reads a regular file. The path is opened without following a link and
        without blocking on a special file; the type and the size are taken from
        the open descriptor, so the file checked is the file read. With
        wholeFile, a file of more than maxBytes (by its size or by what arrives)
        is tooLarge and out stays empty; otherwise out receives its first
        maxBytes at most. */
    ReadStatus readRegularFile (const std::string& path, std::size_t maxBytes, bool wholeFile, std::string& out);

    /** Reads an environment variable; empty when unset. */
    std::string readEnvironment (const char* name);

    /** An environment variable read as a decimal integer the way atol reads
        it (leading digits only, so "yes" is 0); 0 when unset. */
    long readEnvironmentInteger (const char* name);
}
