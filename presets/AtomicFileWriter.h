#pragma once

#include <string>

namespace tessan::presets
{
    /** A new, uniquely named file beside a target file, created exclusively and
        owned until it is handed over. Its name is the target's file name, the
        suffix, "-", the process id, "-" and a process-wide counter, e.g.
        "Warm Hall.tspreset.tmp-4120-0". Creation never reuses an existing name:
        a taken name (say, left by a crashed process) is skipped, 64 times at
        most. The destructor closes the file and deletes it unless it was handed
        over. Uses the platform file operations in force. */
    class TemporarySiblingFile
    {
    public:
        TemporarySiblingFile (const std::string& targetPath, const std::string& suffix);
        ~TemporarySiblingFile();

        TemporarySiblingFile (const TemporarySiblingFile&) = delete;
        TemporarySiblingFile& operator= (const TemporarySiblingFile&) = delete;

        /** True when no file was created (or it was handed over). */
        bool isEmpty() const noexcept { return path.empty(); }

        const std::string& getPath() const noexcept { return path; }
        int getDescriptor() const noexcept { return descriptor; }

        /** Closes the descriptor; false when the close reported an error. */
        bool closeDescriptor();

        /** The file now lives on under another name: the destructor must not delete it. */
        void handOver() noexcept { path.clear(); }

        /** Closes and deletes the file now. */
        void discard();

    private:
        std::string path;
        int descriptor = -1;
    };

    /** Replaces the target with exactly these bytes, or leaves the previous
        file as it was. The bytes go to a temporary sibling that is flushed to
        the disk, then renamed over the target (six attempts, sleeping 15 to
        240 ms between them), and the folder is flushed so that the rename
        survives a power loss (best effort: a failing folder flush does not
        undo a rename that has happened). If every rename fails, the old file is moved to a
        backup name and the new one into place; should that fail too, the old
        content is moved back (or, failing even that, kept under the backup
        name). Missing folders are created. A link at the target is replaced,
        not followed; a directory there is refused. True when the target holds
        the bytes. Blocks for at most 465 ms of sleeps plus the file
        operations. */
    bool writeFileAtomically (const std::string& targetPath, const std::string& bytes);
}
