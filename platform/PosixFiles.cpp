/*
 * Answers questions about paths with lstat, reads regular files through one open descriptor, and
 * looks up environment variables. readRegularFile opens the file first, then checks its type and
 * size with fstat on that same descriptor. It then reads into a buffer that starts at the reported
 * size and grows up to a cap, so a file that grew or reported a wrong size is judged by the bytes
 * that actually arrive.
 */
#include "platform/PosixFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessan::platform
{
    PathType pathTypeWithoutFollowing (const std::string& path)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return (errno == ENOENT || errno == ENOTDIR) ? PathType::missing : PathType::unknown;

        if (S_ISREG (info.st_mode)) return PathType::regularFile;
        if (S_ISDIR (info.st_mode)) return PathType::directory;
        if (S_ISLNK (info.st_mode)) return PathType::link;
        return PathType::other;
    }

    bool isSameFile (const std::string& a, const std::string& b)
    {
        struct stat infoA {}, infoB {};

        // Both lstat calls must succeed, so a missing path gives false. A link is compared as
        // itself, not as its target.
        return ::lstat (a.c_str(), &infoA) == 0
            && ::lstat (b.c_str(), &infoB) == 0
            && infoA.st_dev == infoB.st_dev
            && infoA.st_ino == infoB.st_ino;
    }

    ReadStatus readRegularFile (const std::string& path, std::size_t maxBytes, bool wholeFile, std::string& out)
    {
        out.clear();

        int fd = -1;

        // The open is retried only while it is interrupted by a signal.
        do
            fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);

        if (fd < 0)
            return (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) ? ReadStatus::missing : ReadStatus::failed;

        // Closes the descriptor on every return below.
        struct Closer { int fd; ~Closer() { ::close (fd); } } closer { fd };
        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return ReadStatus::failed;

        if (! S_ISREG (info.st_mode))
            return ReadStatus::notRegular;

        if (info.st_size < 0)
            return ReadStatus::failed;

        const auto size = static_cast<std::size_t> (info.st_size);

        if (wholeFile && size > maxBytes)
            return ReadStatus::tooLarge;

        // One byte more than allowed shows a file that grew since it was measured.
        const auto wanted = wholeFile ? maxBytes + 1 : maxBytes;
        // The buffer starts at the reported size capped by maxBytes, plus one probe byte with
        // wholeFile. For example, maxBytes 100 and size 40 give 41 bytes.
        std::string data (std::min (size, maxBytes) + (wholeFile ? 1 : 0), '\0');
        std::size_t got = 0;

        for (;;)
        {
            if (got == data.size())
            {
                // Without wholeFile, wanted is maxBytes, so reading stops at the cap without
                // error.
                if (data.size() >= wanted)
                    break;

                // The buffer grows to twice its size plus one, never past wanted, so a file that
                // reports size 0 is still read: 1, then 3, then 7 bytes.
                data.resize (std::min (wanted, data.size() * 2 + 1));
            }

            const auto n = ::read (fd, data.data() + got, data.size() - got);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return ReadStatus::failed;

            if (n == 0)
                break;

            got += static_cast<std::size_t> (n);
        }

        // More than maxBytes arrived although the reported size fit, so the file grew. For
        // example, 101 bytes arrive with a cap of 100.
        if (wholeFile && got > maxBytes)
            return ReadStatus::tooLarge;

        data.resize (got);
        out = std::move (data);
        return ReadStatus::ok;
    }

    std::string readEnvironment (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? std::string (value) : std::string();
    }

    long readEnvironmentInteger (const char* name)
    {
        // strtol rather than atol: the same reading, without atol's undefined
        // result for a number out of range (strtol saturates).
        const char* value = std::getenv (name);
        // strtol reads in base 10. It accepts leading white space and a sign, and stops at the
        // first non-digit.
        return value != nullptr ? std::strtol (value, nullptr, 10) : 0L;
    }
}
