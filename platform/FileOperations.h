#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace tessan::platform
{
    /** The file-system calls through which a file is replaced on disk, in one
        replaceable table. Each entry behaves like the POSIX call it wraps:
        -1 (or a negative count) with errno set on failure. Tests swap single
        entries to make any step fail, or to record the retry sleeps instead of
        sleeping. */
    struct FileOperations
    {
        /** Creates a new file for writing: fails with EEXIST when the name is
            taken, never follows a link at the name. Returns the descriptor. */
        std::function<int (const std::string& path)> createExclusive;

        /** One write call; may write fewer bytes than asked. */
        std::function<ssize_t (int fd, const char* data, std::size_t size)> write;

        /** Flushes the file's data and size to the disk. */
        std::function<int (int fd)> flush;

        std::function<int (int fd)> close;

        /** Moves from onto to. With replaceExisting false it fails (EEXIST)
            rather than replace a file that is already at to. */
        std::function<int (const std::string& from, const std::string& to, bool replaceExisting)> rename;

        /** Removes a directory entry (never a directory). */
        std::function<int (const std::string& path)> remove;

        /** Flushes a folder's entries, so that a rename into it survives a power loss. */
        std::function<int (const std::string& folder)> flushFolder;

        std::function<void (int milliseconds)> sleep;

        std::function<long long()> processId;
    };

    /** The table backed by the real POSIX calls. */
    FileOperations posixFileOperations();

    /** The table in force for the whole process. Only tests change it, while no
        other thread writes files. */
    FileOperations& fileOperations();

    /** Puts a modified table in force for one scope and restores the previous
        table afterwards. For tests. */
    class ScopedFileOperations
    {
    public:
        explicit ScopedFileOperations (FileOperations replacement);
        ~ScopedFileOperations();

        ScopedFileOperations (const ScopedFileOperations&) = delete;
        ScopedFileOperations& operator= (const ScopedFileOperations&) = delete;

    private:
        FileOperations previous;
    };
}
