#include "presets/AtomicFileWriter.h"

#include "platform/FileOperations.h"
#include "platform/PosixFiles.h"
#include "presets/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace tessan::presets
{
    namespace
    {
        constexpr int maxNameAttempts = 64;
        constexpr std::size_t maxBytesPerWrite = 1048576;
        constexpr int retrySleepsMs[] = { 15, 30, 60, 120, 240 };
        constexpr int renameAttempts = 6;

        // One counter for every target and suffix: with the process id it keeps
        // two writers, in this process or another, off the same name.
        std::atomic<std::uint64_t> temporaryNameCounter { 0 };

        std::string parentFolder (const std::string& path)
        {
            const auto parent = std::filesystem::path (path).parent_path().string();
            return parent.empty() ? std::string (".") : parent;
        }

        /** Makes the renames in a folder survive a power loss. Only that: once
            the new file has replaced the old one, every reader already sees it,
            so a folder that cannot be flushed (some file systems refuse) takes
            nothing back from a write that has happened. */
        void flushFolderBestEffort (const std::string& folder)
        {
            platform::fileOperations().flushFolder (folder);
        }

        bool writeAll (int fd, const std::string& bytes)
        {
            auto& ops = platform::fileOperations();

            for (std::size_t done = 0; done < bytes.size();)
            {
                const auto chunk = std::min (bytes.size() - done, maxBytesPerWrite);
                const auto written = ops.write (fd, bytes.data() + done, chunk);

                if (written <= 0)
                    return false;

                done += static_cast<std::size_t> (written);
            }

            return true;
        }
    }

    TemporarySiblingFile::TemporarySiblingFile (const std::string& targetPath, const std::string& suffix)
    {
        auto& ops = platform::fileOperations();
        const std::filesystem::path target (targetPath);
        const auto fileName = target.filename().string();

        if (fileName.empty())
            return;

        const auto processId = std::to_string (ops.processId());

        for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
        {
            const auto counter = temporaryNameCounter.fetch_add (1);
            const auto candidate = (target.parent_path() / (fileName + suffix + "-" + processId + "-" + std::to_string (counter))).string();
            const int fd = ops.createExclusive (candidate);

            if (fd >= 0)
            {
                path = candidate;
                descriptor = fd;
                return;
            }

            if (errno != EEXIST)
                return;
        }
    }

    TemporarySiblingFile::~TemporarySiblingFile()
    {
        discard();
    }

    bool TemporarySiblingFile::closeDescriptor()
    {
        if (descriptor < 0)
            return true;

        // After a failed close the descriptor is gone all the same.
        const bool closed = platform::fileOperations().close (descriptor) == 0;
        descriptor = -1;
        return closed;
    }

    void TemporarySiblingFile::discard()
    {
        closeDescriptor();

        if (! path.empty())
            platform::fileOperations().remove (path);

        path.clear();
    }

    bool writeFileAtomically (const std::string& targetPath, const std::string& bytes)
    {
        if (targetPath.empty() || targetPath.find ('\0') != std::string::npos || ! detail::isValidUtf8 (targetPath))
            return false;

        if (platform::pathTypeWithoutFollowing (targetPath) == platform::PathType::directory)
            return false;

        auto& ops = platform::fileOperations();
        const auto folder = parentFolder (targetPath);

        std::error_code ignored;
        std::filesystem::create_directories (folder, ignored);

        TemporarySiblingFile temporary (targetPath, ".tmp");

        if (temporary.isEmpty())
            return false;

        // The data must be on the disk before the rename makes it the preset:
        // otherwise a power loss could leave an empty or partial file under the
        // preset's name.
        if (! writeAll (temporary.getDescriptor(), bytes) || ops.flush (temporary.getDescriptor()) != 0)
        {
            temporary.discard();
            return false;
        }

        if (! temporary.closeDescriptor())
        {
            temporary.discard();
            return false;
        }

        for (int attempt = 0; attempt < renameAttempts; ++attempt)
        {
            if (ops.rename (temporary.getPath(), targetPath, true) == 0)
            {
                temporary.handOver();
                flushFolderBestEffort (folder);
                return true;
            }

            if (attempt < renameAttempts - 1)
                ops.sleep (retrySleepsMs[attempt]);
        }

        // Fallback: move the old file aside, the new one in, and the old one back
        // if that fails.
        TemporarySiblingFile backup (targetPath, ".bak");

        if (backup.isEmpty() || ! backup.closeDescriptor())
            return false;

        if (ops.rename (targetPath, backup.getPath(), true) != 0)
            return false;

        if (ops.rename (temporary.getPath(), targetPath, true) == 0)
        {
            temporary.handOver();
            backup.discard();
            flushFolderBestEffort (folder);
            return true;
        }

        // Whether or not the old content gets back, the backup is kept: if it
        // did not, that file is the only copy left.
        ops.rename (backup.getPath(), targetPath, false);
        backup.handOver();
        flushFolderBestEffort (folder);
        return false;
    }
}
