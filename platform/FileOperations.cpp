/*
 * Builds the process-wide table of file-system calls from POSIX functions, and lets a scope swap
 * it. Each entry is a small lambda, and those whose call can be cut short by a signal repeat it
 * until it finishes or fails for another reason. fileOperations holds the table in a
 * function-local static built on first use. ScopedFileOperations exchanges that table with a
 * replacement and moves the previous one back when destroyed, so nested scopes restore in last-in,
 * first-out order.
 */
#include "platform/FileOperations.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tessan::platform
{
    namespace
    {
        // Repeats call while it returns a negative value with errno EINTR. Any other result,
        // including a real failure, is returned with errno as the call left it.
        template <typename Call>
        auto retryOnInterrupt (Call&& call)
        {
            for (;;)
            {
                const auto result = call();

                if (result >= 0 || errno != EINTR)
                    return result;
            }
        }

        int renameWithoutReplacing (const std::string& from, const std::string& to)
        {
            if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
                return 0;

            // EINVAL or ENOSYS mean the flag or the call is not supported here. Any other error,
            // EEXIST included, is final.
            if (errno != EINVAL && errno != ENOSYS)
                return -1;

            // A file system without the no-replace flag: a hard link fails just as
            // well when the name is taken.
            if (::link (from.c_str(), to.c_str()) != 0)
                return -1;

            ::unlink (from.c_str());
            // Success is reported once the link exists, whatever unlink returned.
            return 0;
        }
    }

    FileOperations posixFileOperations()
    {
        FileOperations ops;

        ops.createExclusive = [] (const std::string& path)
        {
            // O_CREAT with O_EXCL fails with EEXIST on a taken name, and O_NOFOLLOW refuses a link
            // at the name. Mode 0666 is narrowed by the umask.
            return retryOnInterrupt ([&] { return ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
        };

        ops.write = [] (int fd, const char* data, std::size_t size)
        {
            // This makes one write only. A short count is returned as it is, and the caller loops.
            return retryOnInterrupt ([&] { return ::write (fd, data, size); });
        };

        ops.flush = [] (int fd) { return retryOnInterrupt ([&] { return ::fsync (fd); }); };

        // Retrying close after EINTR could close a descriptor another thread just got.
        ops.close = [] (int fd) { return ::close (fd); };

        ops.rename = [] (const std::string& from, const std::string& to, bool replaceExisting)
        {
            // Plain rename silently replaces an existing target. The other path refuses a name
            // that is taken.
            return replaceExisting ? ::rename (from.c_str(), to.c_str()) : renameWithoutReplacing (from, to);
        };

        ops.remove = [] (const std::string& path) { return ::unlink (path.c_str()); };

        ops.flushFolder = [] (const std::string& folder)
        {
            const int fd = retryOnInterrupt ([&] { return ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });

            if (fd < 0)
                return -1;

            const int result = retryOnInterrupt ([&] { return ::fsync (fd); });
            // errno is saved around close so that the caller sees the error from fsync, not from
            // close.
            const int savedErrno = errno;
            ::close (fd);
            errno = savedErrno;
            return result;
        };

        ops.sleep = [] (int milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); };

        ops.processId = [] { return static_cast<long long> (::getpid()); };

        return ops;
    }

    FileOperations& fileOperations()
    {
        // This is built on the first call. ScopedFileOperations assigns into this same object.
        static FileOperations table = posixFileOperations();
        return table;
    }

    // std::exchange puts the replacement in force and keeps the old table in previous, in one
    // step.
    ScopedFileOperations::ScopedFileOperations (FileOperations replacement)
        : previous (std::exchange (fileOperations(), std::move (replacement)))
    {
    }

    ScopedFileOperations::~ScopedFileOperations()
    {
        fileOperations() = std::move (previous);
    }
}
