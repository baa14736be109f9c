#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "FileTestFolder.h"
#include "ScratchFolderLacks.h"
#include "base/HeldFiles.h"

// What the process holds is told by the file's identity and a descriptor
// still open on it, never by opening the file: a held file is held until
// its descriptor closes, a link to it is not the file, and a descriptor
// closed, with a word or without, and given again to another open of the
// same file holds nothing.
TEST(HeldFilesTest, AFileIsHeldHereOnlyWhileTheDescriptorNotedStaysOpen)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kSymbolicLink);
    cFileTestFolder folder;
    folder.Write("Held.lock", "");
    const std::string held = folder / "Held.lock";
    ASSERT_EQ(::symlink(held.c_str(), (folder / "Link.lock").c_str()), 0);

    int fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(IsHeldHere(held)) << "held before it was noted";
    NoteHeldHere(fd);
    EXPECT_TRUE(IsHeldHere(held));
    EXPECT_FALSE(IsHeldHere(folder / "Link.lock")) << "a link was taken for the file";

    CloseHeld(fd);
    const int again = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(again, fd) << "the number was not given again";
    EXPECT_FALSE(IsHeldHere(held)) << "another open of the file at the same number counted as the hold";
    ::close(again);

    fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    NoteHeldHere(fd);
    ::close(fd);
    EXPECT_FALSE(IsHeldHere(held)) << "a descriptor closed without a word still held it";

    fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    NoteHeldHere(fd);
    ::close(fd);
    const int reopened = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(reopened, fd) << "the number was not given again";
    EXPECT_FALSE(IsHeldHere(held)) << "an open given the number of one closed without a word counted as the hold";
    ::close(reopened);
}
