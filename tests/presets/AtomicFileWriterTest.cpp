/*
 * Tests writeFileAtomically and TemporarySiblingFile by swapping the platform file-operation
 * table. FaultyFileOperations wraps the POSIX table, logs each call, records requested sleeps
 * instead of sleeping, and makes chosen calls fail with a chosen errno. Each test installs a table
 * through ScopedFileOperations for a scope, then checks the result, the call log or sleeps, and
 * what is left in the folder. A table of cases fails each step in turn; other tests cover taken
 * temporary names, two concurrent writers and a child process killed at each step.
 */
#include "platform/FileOperations.h"
#include "presets/AtomicFileWriter.h"
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tessan;
using namespace tessan::presets;
using nerio::test::folderContents;
using nerio::test::readBytes;
using nerio::test::TemporaryFolder;

namespace
{
    // Keys for failingCalls and calls; Op::rename counts replacing and no-replace renames
    // together, while the log tells them apart.
    enum class Op { create, write, flush, close, rename, remove, flushFolder };

    /** The real POSIX table with a log of the calls, recorded sleeps, and
        chosen calls (counted per operation, from 1) made to fail. */
    struct FaultyFileOperations
    {
        // For each operation, the call numbers that fail: { Op::rename, { 1, 2 } } fails the first
        // two renames and lets the third through.
        std::map<Op, std::set<int>> failingCalls;
        std::map<Op, int> calls;
        // Used by every operation but create, which has createError so that a test can make
        // creation report EEXIST, a taken name.
        int failError = EIO;
        int createError = EIO;
        ssize_t shortWrite = 0;          // when > 0, every write writes at most this many bytes
        std::vector<std::string> log;
        std::vector<int> sleeps;

        platform::FileOperations table()
        {
            // Each lambda captures this copy of the real table by value and calls on through it.
            const auto real = platform::posixFileOperations();
            platform::FileOperations ops = real;

            // A failing call returns -1 before reaching the file system, so a failed create leaves
            // no file behind.
            ops.createExclusive = [this, real] (const std::string& path)
            {
                if (fails (Op::create, "create", createError)) return -1;
                return real.createExclusive (path);
            };
            ops.write = [this, real] (int fd, const char* data, std::size_t size) -> ssize_t
            {
                if (fails (Op::write, "write", failError)) return -1;
                return real.write (fd, data, shortWrite > 0 ? std::min (size, (std::size_t) shortWrite) : size);
            };
            ops.flush = [this, real] (int fd)
            {
                if (fails (Op::flush, "flush", failError)) return -1;
                return real.flush (fd);
            };
            ops.close = [this, real] (int fd)
            {
                const bool fail = fails (Op::close, "close", failError);
                real.close (fd);   // a failed close still releases the descriptor
                return fail ? -1 : 0;
            };
            ops.rename = [this, real] (const std::string& from, const std::string& to, bool replace)
            {
                if (fails (Op::rename, replace ? "rename" : "rename-no-replace", failError)) return -1;
                return real.rename (from, to, replace);
            };
            ops.remove = [this, real] (const std::string& path)
            {
                if (fails (Op::remove, "remove", failError)) return -1;
                return real.remove (path);
            };
            ops.flushFolder = [this, real] (const std::string& folder)
            {
                if (fails (Op::flushFolder, "flushFolder", failError)) return -1;
                return real.flushFolder (folder);
            };
            // The delay is only recorded, so retries are visible and take no time.
            ops.sleep = [this] (int ms) { sleeps.push_back (ms); };
            return ops;
        }

    private:
        bool fails (Op op, const char* name, int error)
        {
            log.push_back (name);
            // The counter is raised before the lookup, so numbering starts at 1; operator[] gives
            // operations without entries an empty set, which never fails.
            const bool fail = failingCalls[op].count (++calls[op]) > 0;

            if (fail)
                errno = error;

            return fail;
        }
    };

    // Both ends are included: range (1, 5) is { 1, 2, 3, 4, 5 }.
    std::set<int> range (int first, int last)
    {
        std::set<int> s;

        for (int i = first; i <= last; ++i)
            s.insert (i);

        return s;
    }
}

TEST (AtomicFileWriter, FlushesTheDataBeforeTheRenameAndTheFolderAfterIt)
{
    TemporaryFolder folder;
    // sub/dir does not exist beforehand; finding the file there shows the writer makes the missing
    // folders.
    const auto target = folder / "sub/dir/Warm Hall.tspreset";
    FaultyFileOperations faults;
    platform::ScopedFileOperations scope (faults.table());

    ASSERT_TRUE (writeFileAtomically (target, "new bytes"));

    EXPECT_EQ (readBytes (target), "new bytes");
    // The data is flushed before the rename and the folder after it; "rename" rather than
    // "rename-no-replace" shows a replacing rename was used.
    EXPECT_EQ (faults.log, (std::vector<std::string> { "create", "write", "flush", "close", "rename", "flushFolder" }));
    EXPECT_TRUE (faults.sleeps.empty()) << "a new file needs no retry";
    EXPECT_EQ (folderContents (folder / "sub/dir"), std::vector<std::string> { "Warm Hall.tspreset" });
}

TEST (AtomicFileWriter, EdgeTargets)
{
    TemporaryFolder folder;

    ASSERT_TRUE (writeFileAtomically (folder / "empty.tspreset", ""));
    EXPECT_EQ (readBytes (folder / "empty.tspreset"), "");

    std::filesystem::create_directory (folder / "dir.tspreset");
    // A directory at the target is not replaced, and nothing is written inside it.
    EXPECT_FALSE (writeFileAtomically (folder / "dir.tspreset", "x"));
    EXPECT_TRUE (folderContents (folder / "dir.tspreset").empty());

    // A link at the target is replaced itself, never written through.
    nerio::test::writeBytes (folder / "elsewhere", "keep me");
    std::filesystem::create_symlink (folder / "elsewhere", folder / "link.tspreset");
    ASSERT_TRUE (writeFileAtomically (folder / "link.tspreset", "new"));
    EXPECT_EQ (readBytes (folder / "elsewhere"), "keep me");
    EXPECT_FALSE (std::filesystem::is_symlink (folder / "link.tspreset"));
    EXPECT_EQ (readBytes (folder / "link.tspreset"), "new");

    // The temporary name exceeds the file-name limit: creation fails, nothing is left.
    const auto longName = std::string (250, 'n') + ".tspreset";
    EXPECT_FALSE (writeFileAtomically (folder / longName, "x"));
    // The four entries are empty.tspreset, dir.tspreset, elsewhere and link.tspreset; any leftover
    // would make five.
    EXPECT_EQ (folderContents (folder.path).size(), 4u);
}

TEST (AtomicFileWriter, EveryFailingStepLeavesTheOldFileOrTheNewOne)
{
    enum class Left { oldFile, newFile, nothing };

    struct Case
    {
        const char* what;
        std::map<Op, std::set<int>> failing;
        bool result;
        Left target;
        std::vector<int> sleeps;
        // Set only where the old bytes survive solely in a Hall.tspreset.bak- file next to the
        // missing target.
        bool backupKept = false;
        bool targetExists = true;
        ssize_t shortWrite = 0;
    };

    // The delays between six rename attempts; every case that goes past the sixth failed rename
    // has all five.
    const std::vector<int> allSleeps { 15, 30, 60, 120, 240 };

    // Counts are per operation: after six failed renames, the second create and second close
    // belong to the backup, rename 7 moves the old file aside, 8 swaps in the new one and 9 moves
    // the old one back. With shortWrite 4, the third write fails after 8 bytes, and the old file
    // still stands.
    const std::vector<Case> cases {
        { "create fails", { { Op::create, { 1 } } }, false, Left::oldFile, {} },
        { "first write fails", { { Op::write, { 1 } } }, false, Left::oldFile, {} },
        { "a later write fails", { { Op::write, { 3 } } }, false, Left::oldFile, {}, false, true, 4 },
        { "short writes are continued", {}, true, Left::newFile, {}, false, true, 3 },
        { "flush fails", { { Op::flush, { 1 } } }, false, Left::oldFile, {} },
        { "close fails", { { Op::close, { 1 } } }, false, Left::oldFile, {} },
        { "two renames fail", { { Op::rename, { 1, 2 } } }, true, Left::newFile, { 15, 30 } },
        { "five renames fail", { { Op::rename, range (1, 5) } }, true, Left::newFile, allSleeps },
        { "six renames fail, the backup swap works", { { Op::rename, range (1, 6) } }, true, Left::newFile, allSleeps },
        { "backup cannot be created", { { Op::rename, range (1, 6) }, { Op::create, { 2 } } }, false, Left::oldFile, allSleeps },
        { "backup cannot be closed", { { Op::rename, range (1, 6) }, { Op::close, { 2 } } }, false, Left::oldFile, allSleeps },
        { "old file cannot be moved aside", { { Op::rename, range (1, 7) } }, false, Left::oldFile, allSleeps },
        { "swap fails and the old file is moved back", { { Op::rename, [&] { auto s = range (1, 6); s.insert (8); return s; }() } }, false, Left::oldFile, allSleeps },
        { "swap fails and moving back fails too", { { Op::rename, [&] { auto s = range (1, 6); s.insert (8); s.insert (9); return s; }() } }, false, Left::nothing, allSleeps, true },
        // Once the new file has replaced the old one it is written: the folder
        // flush only makes the rename last through a power loss.
        { "folder flush fails after the rename", { { Op::flushFolder, { 1 } } }, true, Left::newFile, {} },
        { "folder flush fails after the backup swap", { { Op::rename, range (1, 6) }, { Op::flushFolder, { 1 } } }, true, Left::newFile, allSleeps },
        { "no old file and every rename fails", { { Op::rename, range (1, 6) } }, false, Left::nothing, allSleeps, false, false },
    };

    const std::string oldBytes = "old preset\n";
    // 40 bytes, so with shortWrite 3 the writer needs 14 writes, the last of one byte.
    const std::string newBytes = "the new preset, longer than the old one\n";

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const auto target = folder / "Hall.tspreset";

        if (c.targetExists)
            nerio::test::writeBytes (target, oldBytes);

        FaultyFileOperations faults;
        faults.failingCalls = c.failing;
        faults.shortWrite = c.shortWrite;

        bool result = false;
        {
            // The scope closes before the checks, so readBytes and folderContents below use the
            // real table.
            platform::ScopedFileOperations scope (faults.table());
            result = writeFileAtomically (target, newBytes);
        }

        EXPECT_EQ (result, c.result) << c.what;
        EXPECT_EQ (faults.sleeps, c.sleeps) << c.what;

        const auto left = readBytes (target);

        switch (c.target)
        {
            case Left::oldFile: EXPECT_EQ (left, oldBytes) << c.what; break;
            case Left::newFile: EXPECT_EQ (left, newBytes) << c.what; break;
            case Left::nothing: EXPECT_FALSE (left.has_value()) << c.what; break;
        }

        const auto contents = folderContents (folder.path);
        std::vector<std::string> others;

        for (const auto& name : contents)
            if (name != "Hall.tspreset")
                others.push_back (name);

        // Apart from the kept backup, every temporary and backup file must be gone, whatever
        // failed.
        if (c.backupKept)
        {
            ASSERT_EQ (others.size(), 1u) << c.what;
            // rfind with position 0 finds only a prefix, so 0 means the name starts with it.
            EXPECT_EQ (others[0].rfind ("Hall.tspreset.bak-", 0), 0u) << c.what;
            EXPECT_EQ (readBytes (folder / others[0]), oldBytes) << c.what << ": the backup is the only copy left";
        }
        else
        {
            EXPECT_TRUE (others.empty()) << c.what << ": left " << (others.empty() ? "" : others[0]);
        }
    }
}

TEST (AtomicFileWriter, TakenTemporaryNamesAreSkippedUpTo64Times)
{
    TemporaryFolder folder;
    const auto target = folder / "Hall.tspreset";

    {
        FaultyFileOperations faults;
        // EEXIST makes each failed create look like a name already taken, which the writer answers
        // by trying another name.
        faults.createError = EEXIST;
        faults.failingCalls[Op::create] = range (1, 3);
        platform::ScopedFileOperations scope (faults.table());

        EXPECT_TRUE (writeFileAtomically (target, "after three collisions"));
        // Three collisions, then the fourth name is free.
        EXPECT_EQ (faults.calls[Op::create], 4);
    }
    {
        FaultyFileOperations faults;
        faults.createError = EEXIST;
        faults.failingCalls[Op::create] = range (1, 1000);
        platform::ScopedFileOperations scope (faults.table());

        EXPECT_FALSE (writeFileAtomically (target, "never"));
        // The writer gives up after 64 names and returns false.
        EXPECT_EQ (faults.calls[Op::create], 64);
    }

    // The failed second write left the first one's bytes in place.
    EXPECT_EQ (readBytes (target), "after three collisions");

    // A real leftover of a crashed writer with this very name is never reused.
    FaultyFileOperations recorder;
    {
        platform::ScopedFileOperations scope (recorder.table());
        TemporarySiblingFile probe (target, ".tmp");
        ASSERT_FALSE (probe.isEmpty());
        // Temporary names start with the target, ".tmp-", the process id and a dash.
        EXPECT_EQ (probe.getPath().rfind (target + ".tmp-" + std::to_string (::getpid()) + "-", 0), 0u) << probe.getPath();
        // After handOver the probe's file stays on disk like a crashed writer's leftover, so next
        // must pick a different name.
        probe.handOver();
        TemporarySiblingFile next (target, ".tmp");
        EXPECT_NE (next.getPath(), probe.getPath());
    }
}

TEST (AtomicFileWriter, TwoWritersNeverShareATemporaryFile)
{
    TemporaryFolder folder;
    const auto target = folder / "Shared.tspreset";
    // Sizes differ, so the final content shows which writer won, and a mix of the two matches
    // neither.
    const std::string a (200000, 'a'), b (300000, 'b');

    std::mutex mutex;
    std::vector<std::string> created;
    auto ops = platform::posixFileOperations();
    const auto realCreate = ops.createExclusive;
    // Records only successful creations, under the mutex because both threads call it.
    ops.createExclusive = [&] (const std::string& path)
    {
        const int fd = realCreate (path);

        if (fd >= 0)
        {
            std::lock_guard lock (mutex);
            created.push_back (path);
        }

        return fd;
    };

    platform::ScopedFileOperations scope (ops);
    constexpr int rounds = 40;
    std::atomic<int> failures { 0 };

    auto writer = [&] (const std::string& bytes)
    {
        for (int i = 0; i < rounds; ++i)
            if (! writeFileAtomically (target, bytes))
                ++failures;
    };

    std::thread first (writer, a), second (writer, b);
    first.join();
    second.join();

    EXPECT_EQ (failures.load(), 0);
    // 2 × 40 = 80: each successful write created exactly one temporary file, and the next line
    // shows all 80 names differ.
    EXPECT_EQ (created.size(), 2u * rounds);
    EXPECT_EQ (std::set<std::string> (created.begin(), created.end()).size(), created.size());

    const auto left = readBytes (target);
    EXPECT_TRUE (left == a || left == b);
    // Neither writer left a temporary file behind.
    EXPECT_EQ (folderContents (folder.path), std::vector<std::string> { "Shared.tspreset" });
}

TEST (AtomicFileWriter, AWriterKilledAtAnyStepLeavesALoadablePreset)
{
    const std::vector<std::string> steps { "create", "mid-write", "flush", "close", "rename", "flushFolder" };

    const Preset oldPreset { "Nrv1", "Hall", { { "decay", 0.25f } }, {} };
    // Decay 0.25 or 0.75 tells which version was loaded.
    const Preset newPreset { "Nrv1", "Hall", { { "decay", 0.75f } }, { { "pad", std::string (300000, 'p') } } };
    std::string oldText, newText;
    ASSERT_EQ (writePresetText (oldPreset, oldText).code, 0);
    ASSERT_EQ (writePresetText (newPreset, newText).code, 0);

    for (std::size_t stepIndex = 0; stepIndex < steps.size(); ++stepIndex)
    {
        const auto& step = steps[stepIndex];
        TemporaryFolder folder;
        const auto target = folder / "Hall.tspreset";
        // The old preset is written with the real table before the fork.
        ASSERT_TRUE (writeFileAtomically (target, oldText));

        // After fork the child changes only its own copy of the table, so the parent's stays the
        // real one.
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // The helper process: dies by SIGKILL at the chosen step, as a crash
            // or a power cut would stop it.
            auto ops = platform::posixFileOperations();
            const auto real = ops;
            auto die = [] { ::kill (::getpid(), SIGKILL); };

            // Dies once the temporary file exists, leaving it empty.
            ops.createExclusive = [=] (const std::string& p) { const int fd = real.createExclusive (p); if (step == "create") die(); return fd; };
            ops.write = [=] (int fd, const char* d, std::size_t n) -> ssize_t
            {
                // Half the bytes reach the temporary file before the kill.
                if (step == "mid-write") { real.write (fd, d, n / 2); die(); }
                return real.write (fd, d, n);
            };
            ops.flush = [=] (int fd) { if (step == "flush") die(); return real.flush (fd); };
            ops.close = [=] (int fd) { if (step == "close") die(); return real.close (fd); };
            // The kill comes before the rename, so the old file is still the target.
            ops.rename = [=] (const std::string& f, const std::string& t, bool r) { if (step == "rename") die(); return real.rename (f, t, r); };
            ops.flushFolder = [=] (const std::string& f) { if (step == "flushFolder") die(); return real.flushFolder (f); };
            // Assigned directly: the child ends by SIGKILL or _exit, so nothing would need
            // restoring.
            platform::fileOperations() = ops;

            writeFileAtomically (target, newText);
            ::_exit (0);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // Each chosen step must be reached; a child that finished through _exit (0) fails here.
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << step;

        const PresetLibrary library ("Nrv1", { folder.path });
        Preset loaded;
        const auto outcome = library.loadPreset (target, loaded);
        ASSERT_EQ (outcome.code, 0) << step << ": " << outcome.message;
        ASSERT_EQ (loaded.parameters.size(), 1u);

        // Only the flushFolder step comes after the rename, so only there the new preset is
        // loaded.
        const bool renamed = step == "flushFolder";
        EXPECT_EQ (loaded.parameters[0].value, renamed ? 0.75f : 0.25f) << step;

        const auto listed = library.listPresets();
        // Only the target is listed, even when a half-written or empty temporary file remains.
        ASSERT_EQ (listed.size(), 1u) << step << ": a leftover temporary file is never listed";
        EXPECT_EQ (listed[0].path, target);
    }
}
