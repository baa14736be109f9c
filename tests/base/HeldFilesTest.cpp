#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "FileTestFolder.h"
#include "LockOfAnotherRun.h"
#include "ScratchFolderLacks.h"
#include "base/DiskFiles.h"
#include "base/HeldFiles.h"

namespace
{
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}
} // namespace

// The openers of src/base never open again a file this process holds: its
// name, or a link to it, is refused, and the refused open is closed only with
// the hold, so on a network mount, which lets go of a process's lock at the
// close of any descriptor of the file, the lock stays. Once the hold is
// closed, with a word or without, the file opens as any other, even at the
// number the hold had.
TEST(HeldFilesTest, TheOpenersRefuseAFileThisProcessHoldsAndLetGoOfNothing)
{
    cFileTestFolder folder;
    folder.Write("Held.lock", "");
    const std::string held = folder / "Held.lock";
    std::vector<std::string> names = {held};
    cCasesLeftOut leftOut;
    if (!leftOut.LeaveOut(eScratchNeed::kSymbolicLink, "a link to the held file"))
    {
        names.push_back(folder / "Link.lock");
        // Relative: an sshfs mount follows no link to an absolute path.
        ASSERT_EQ(::symlink("Held.lock", names.back().c_str()), 0);
    }
    const size_t before = OpenDescriptors();

    int fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int unheld = OpenRegularFile(held.c_str(), O_RDONLY);
    EXPECT_GE(unheld, 0) << "refused before it was noted";
    ::close(unheld);
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ASSERT_EQ(locked, AnotherRunsLockIsSeen());
    NoteHeldHere(fd);
    for (const std::string& path : names)
    {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_EQ(OpenRegularFile(path.c_str(), O_RDWR), -1);
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(OpenFileUTF8(path.c_str(), "rb"), nullptr);
        EXPECT_TRUE(SyncToDisk(path.c_str())) << "the holder's to sync";
    }
    // The hold, and for each name its three refused opens.
    EXPECT_EQ(OpenDescriptors(), before + 1 + 3 * names.size()) << "a refused open was closed, or never opened";
    if (locked)
    {
        EXPECT_FALSE(cLockOfAnotherRun(held).IsHeld()) << "a refused open let go of the lock";
    }

    CloseHeld(fd);
    EXPECT_EQ(OpenDescriptors(), before) << "the refused opens outlived the hold";
    const int again = OpenRegularFile(held.c_str(), O_RDONLY);
    EXPECT_EQ(again, fd) << "another open of the file at the hold's number counted as the hold";
    ::close(again);

    fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    NoteHeldHere(fd);
    ::close(fd);
    const int reopened = OpenRegularFile(held.c_str(), O_RDONLY);
    EXPECT_EQ(reopened, fd) << "an open given the number of one closed without a word counted as the hold";
    ::close(reopened);
    EXPECT_EQ(OpenDescriptors(), before);
    SKIP_CASES_LEFT_OUT(leftOut);
}

// An open that would write or empty a file this process holds is refused
// before it changes a byte: the holder's file keeps what it held, in every
// mode a writer opens with.
TEST(HeldFilesTest, AnOpenForWritingRefusesAHeldFileBeforeItChangesAByte)
{
    cFileTestFolder folder;
    folder.Write("Held.lock", "the holder's bytes");
    const std::string held = folder / "Held.lock";
    const int fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    NoteHeldHere(fd);
    for (const char* mode : {"wb", "w+b", "ab", "r+b"})
    {
        SCOPED_TRACE(mode);
        errno = 0;
        EXPECT_EQ(OpenFileUTF8(held.c_str(), mode), nullptr);
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(folder.Read("Held.lock"), "the holder's bytes");
    }
    errno = 0;
    EXPECT_EQ(OpenRegularFile(held.c_str(), O_WRONLY | O_CREAT | O_TRUNC), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(folder.Read("Held.lock"), "the holder's bytes");
    CloseHeld(fd);

    FILE* unheld = OpenFileUTF8(held.c_str(), "wb");
    ASSERT_NE(unheld, nullptr) << "an open for writing of a file no one holds was refused";
    std::fclose(unheld);
    EXPECT_EQ(folder.Read("Held.lock"), "") << "\"wb\" no longer empties the file it opens";
}
