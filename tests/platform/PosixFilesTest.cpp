/*
 * Checks the POSIX helpers readRegularFile, pathTypeWithoutFollowing and isSameFile against a
 * regular file, a symbolic link to it, a FIFO, a directory and a missing name, all in one
 * temporary folder. Links are never followed: reading one reports missing, and its type is link
 * rather than that of the file it points to.
 */
#include "platform/PosixFiles.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessan::platform;
using nerio::test::TemporaryFolder;

TEST (PosixFiles, ReadsOnlyRegularFilesNeitherFollowingLinksNorBlocking)
{
    TemporaryFolder folder;
    nerio::test::writeBytes (folder / "file", "0123456789");
    std::filesystem::create_symlink (folder / "file", folder / "link");
    ASSERT_EQ (::mkfifo ((folder / "fifo").c_str(), 0600), 0);   // opening it for reading would block without O_NONBLOCK
    std::filesystem::create_directory (folder / "dir");

    std::string out;
    // The limit equals the file's 10 bytes, so the whole file is read.
    EXPECT_EQ (readRegularFile (folder / "file", 10, true, out), ReadStatus::ok);
    EXPECT_EQ (out, "0123456789");
    // With the third argument true, 10 bytes over a limit of 9 is refused, and out is emptied
    // rather than left holding the previous read.
    EXPECT_EQ (readRegularFile (folder / "file", 9, true, out), ReadStatus::tooLarge);
    EXPECT_EQ (out, "");
    // With the third argument false, an oversized file is cut to the limit instead: 4 bytes of 10.
    EXPECT_EQ (readRegularFile (folder / "file", 4, false, out), ReadStatus::ok);
    EXPECT_EQ (out, "0123");
    EXPECT_EQ (readRegularFile (folder / "link", 100, true, out), ReadStatus::missing);
    // The FIFO has no writer, yet the call returns notRegular instead of hanging.
    EXPECT_EQ (readRegularFile (folder / "fifo", 100, true, out), ReadStatus::notRegular);
    EXPECT_EQ (readRegularFile (folder / "dir", 100, true, out), ReadStatus::notRegular);
    EXPECT_EQ (readRegularFile (folder / "none", 100, true, out), ReadStatus::missing);

    EXPECT_EQ (pathTypeWithoutFollowing (folder / "file"), PathType::regularFile);
    EXPECT_EQ (pathTypeWithoutFollowing (folder / "link"), PathType::link);
    EXPECT_EQ (pathTypeWithoutFollowing (folder / "dir"), PathType::directory);
    EXPECT_EQ (pathTypeWithoutFollowing (folder / "fifo"), PathType::other);
    EXPECT_EQ (pathTypeWithoutFollowing (folder / "none"), PathType::missing);

    // Two spellings of one path match; the link is not resolved, so it differs from its target; a
    // missing name matches nothing, not even itself.
    EXPECT_TRUE (isSameFile (folder / "file", folder.path + "/./file"));
    EXPECT_FALSE (isSameFile (folder / "file", folder / "link"));
    EXPECT_FALSE (isSameFile (folder / "none", folder / "none"));
}
