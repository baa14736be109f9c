#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <functional>
#include <unistd.h>

#include "CommitStepKill.h"
#include "KillHarness.h"
#include "ProjectFixture.h"
#include "base/RecoveryFiles.h"
#include "project/ProjectLock.h"

// A project folder is held by one run at a time: what another run meets,
// what a kill leaves, and what stands at the lock file's name.
namespace ProjectTest
{
namespace ProjectLocks
{
namespace fs = std::filesystem;
using eTaken = cProjectLock::eTaken;

constexpr char kFolder[] = "User/Projects/Held.prj";

std::string LockFile() { return Native(std::string(kFolder) + "/" + kProjectLockName); }

// Another run's hold as the kernel sees it: a lock on the file through an
// open of its own. -1 when the file could not be locked.
int HoldAsAnotherRun()
{
    const int fd = ::open(LockFile().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

class ProjectLockTest : public cProjectFixture
{
protected:
    void SetUp() override
    {
        cProjectFixture::SetUp();
        fs::create_directories(Native(kFolder));
        WriteText(Native(std::string(kFolder) + "/Package.prj"), "the last save");
    }
    void TearDown() override
    {
        SetFileLocks(eFileLocks::kReal);
        cProjectFixture::TearDown();
    }
};

// Held by this run, the folder is this run's wherever in it it is taken
// again; another run meets it held and takes nothing. The file goes with the
// last holder, and the folder is free for another run then.
TEST_F(ProjectLockTest, AFolderIsHeldByOneRunAndSharedWithinIt)
{
    cProjectLock project, page;
    ASSERT_EQ(project.Take(cGenString(kFolder)), eTaken::kTaken);
    EXPECT_TRUE(fs::exists(LockFile()));
    EXPECT_EQ(page.Take(cGenString(kFolder)), eTaken::kTaken) << "the run's own hold";
    EXPECT_TRUE(page.Holds(cGenString(kFolder)));
    EXPECT_FALSE(cProjectLock::IsHeldElsewhere(cGenString(kFolder)));
    EXPECT_EQ(HoldAsAnotherRun(), -1) << "another run took a folder this run holds";

    project.Release();
    EXPECT_TRUE(fs::exists(LockFile())) << "let go while the page still holds it";
    page.Release();
    EXPECT_FALSE(fs::exists(LockFile()));

    const int other = HoldAsAnotherRun();
    ASSERT_GE(other, 0);
    EXPECT_TRUE(cProjectLock::IsHeldElsewhere(cGenString(kFolder)));
    cProjectLock refused;
    refused.Take(cGenString("User/Projects"));
    EXPECT_EQ(refused.Take(cGenString(kFolder)), eTaken::kHeldElsewhere);
    EXPECT_TRUE(refused.Holds(cGenString("User/Projects"))) << "a refused take lets go of nothing";
    ::close(other);
    EXPECT_EQ(refused.Take(cGenString(kFolder)), eTaken::kTaken) << "the other run's end lets it go";
    EXPECT_EQ(ReadText(Native(std::string(kFolder) + "/Package.prj")), "the last save");
}

// A project another run has open is neither read into this run's project
// nor saved over: the project stays as it was and says why.
TEST_F(ProjectLockTest, AProjectOpenInAnotherRunIsNeitherLoadedNorSavedOver)
{
    NewProject(kFolder);
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    // A new project: this run lets the folder go.
    project->NewDefault(cGenString("User/Projects/Other.prj"), 0);
    const std::string saved = ReadText(Native(std::string(kFolder) + "/Package.prj"));

    const int other = HoldAsAnotherRun();
    ASSERT_GE(other, 0);
    cProject opened;
    EXPECT_EQ(opened.Load(cGenString(kFolder)), eLoadResult::kFailed);
    EXPECT_EQ(opened.GetFailure(), cProject::eFailure::kOpenElsewhere);
    EXPECT_STREQ(opened.GetErrorText().CStr(), "'Held' is open in another Quilwright window.");
    project->SetModified(true);
    EXPECT_FALSE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << "saved as over another run's";
    EXPECT_EQ(project->GetFailure(), cProject::eFailure::kOpenElsewhere);
    EXPECT_EQ(ReadText(Native(std::string(kFolder) + "/Package.prj")), saved);
    ::close(other);
}

// A kill never leaves a folder held: a run that takes and lets go of it
// over and over, killed at random moments, leaves at most its file, which
// the next run takes and removes as it lets go; nothing else of the folder
// changes.
TEST_F(ProjectLockTest, AKillWhileARunTakesHoldsOrLetsGoNeverLeavesTheFolderHeld)
{
    std::mt19937 random(102);
    const int rounds = KillHarness::Rounds(30);
    int kills = 0, left = 0;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE(round);
        const bool killed = KillHarness::RunKilledAtRandom(random, std::chrono::microseconds(2000), [](int) {
            cProjectLock lock;
            if (lock.Take(cGenString(kFolder)) != eTaken::kTaken)
                _exit(3);
        });
        kills += killed ? 1 : 0;
        left += fs::exists(LockFile()) ? 1 : 0;
        cProjectLock next;
        EXPECT_EQ(next.Take(cGenString(kFolder)), eTaken::kTaken) << "a killed run left the folder held";
        next.Release();
        EXPECT_FALSE(fs::exists(LockFile()));
        EXPECT_EQ(ReadText(Native(std::string(kFolder) + "/Package.prj")), "the last save");
    }
    EXPECT_EQ(kills, rounds);
    std::printf("[ KILLS    ] %d kills while a run took, held or let go of a project, %d with its file left\n", kills,
                left);
}

// What stands at the lock file's name (a folder, a named pipe, a link)
// holds nothing up and is left as it is: the project opens unguarded. So it
// does where the file system gives no lock, leaving no file behind.
TEST_F(ProjectLockTest, WhatStandsAtTheLockFilesNameIsNeitherFollowedNorWaitedOnNorRemoved)
{
    const std::string elsewhere = Native("User/Elsewhere.txt");
    WriteText(elsewhere, "not the program's");
    const struct
    {
        const char* what;
        std::function<void()> plant;
        std::function<bool()> stands;
    } rows[] = {
        {"a folder", [] { fs::create_directory(LockFile()); }, [] { return fs::is_directory(LockFile()); }},
        {"a named pipe", [] { ::mkfifo(LockFile().c_str(), 0666); }, [] { return fs::is_fifo(LockFile()); }},
        {"a link", [&] { fs::create_symlink(elsewhere, LockFile()); },
         [&] { return fs::is_symlink(LockFile()) && ReadText(elsewhere) == "not the program's"; }},
        {"a file system without locks", [] { SetFileLocks(eFileLocks::kUnavailable, kProjectLockName); },
         [] { return !fs::exists(LockFile()); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        row.plant();
        {
            cProjectLock lock;
            EXPECT_EQ(lock.Take(cGenString(kFolder)), eTaken::kUnguarded);
            EXPECT_TRUE(lock.Holds(cGenString(kFolder)));
        }
        EXPECT_TRUE(row.stands()) << "changed or removed";
        SetFileLocks(eFileLocks::kReal);
        fs::remove(LockFile());
    }
}
} // namespace ProjectLocks
} // namespace ProjectTest
