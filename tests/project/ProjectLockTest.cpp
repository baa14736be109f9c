#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <optional>
#include <unistd.h>

#include "CommitStepKill.h"
#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "ProjectFixture.h"
#include "WithoutRootsRights.h"
#include "base/CommitGroup.h"
#include "base/HeldFolderHost.h"
#include "base/RecoveryFiles.h"
#include "project/ProjectLock.h"
#include "ScratchFolderLacks.h"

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

// What a take by this run gives where no other run holds the folder: the
// folder held, or, where the folder's kind gives no lock, opened unguarded.
eTaken TakenHere() { return AnotherRunsLockIsSeen() ? eTaken::kTaken : eTaken::kUnguarded; }

// Another run's hold on the folder, exclusive or shared.
cLockOfAnotherRun HeldByAnotherRun(int kind = LOCK_EX) { return HoldAsAnotherRun(Native(kFolder), kind); }

// Another run's hold on the folder, whose lock file holds the text it
// wrote (which stands there where the folder's kind gives no lock too, as a
// run on another kind of folder left it).
cLockOfAnotherRun HeldByAnotherRunSaying(const std::string& text)
{
    WriteText(LockFile(), text);
    return HeldByAnotherRun();
}

std::string HostName()
{
    char host[256] = {};
    ::gethostname(host, sizeof(host) - 1);
    return host;
}

// A process id no process has: a child's, once it has ended.
pid_t AnEndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        _exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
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
        BeforeNextFileLock({});
        SetFileLocks(eFileLocks::kReal);
        cProjectFixture::TearDown();
    }
};

// Held by this run, the folder is this run's wherever in it it is taken
// again; another run meets it held and takes nothing. The file goes with the
// last holder, and the folder is free for another run then. Where the
// folder's kind gives no lock, every take opens it unguarded, no file is
// left, and another run, which nothing holds up, takes it so too.
TEST_F(ProjectLockTest, AFolderIsHeldByOneRunAndSharedWithinIt)
{
    const bool locks = AnotherRunsLockIsSeen();
    cProjectLock project, page;
    ASSERT_EQ(project.Take(cGenString(kFolder)), TakenHere());
    EXPECT_EQ(fs::exists(LockFile()), locks);
    EXPECT_EQ(page.Take(cGenString(kFolder)), TakenHere()) << "the run's own hold";
    EXPECT_TRUE(page.Holds(cGenString(kFolder)));
    EXPECT_FALSE(cProjectLock::IsHeldElsewhere(cGenString(kFolder)));
    EXPECT_FALSE(HeldByAnotherRun().IsHeld()) << "another run took a folder this run holds";

    project.Release();
    EXPECT_EQ(fs::exists(LockFile()), locks) << "let go while the page still holds it";
    page.Release();
    EXPECT_FALSE(fs::exists(LockFile()));

    cLockOfAnotherRun other = HeldByAnotherRun();
    ASSERT_EQ(other.IsHeld(), locks);
    EXPECT_EQ(cProjectLock::IsHeldElsewhere(cGenString(kFolder)), locks);
    cProjectLock refused;
    refused.Take(cGenString("User/Projects"));
    if (locks)
    {
        EXPECT_EQ(refused.Take(cGenString(kFolder)), eTaken::kHeldElsewhere);
        EXPECT_TRUE(refused.Holds(cGenString("User/Projects"))) << "a refused take lets go of nothing";
        other.Release();
    }
    EXPECT_EQ(refused.Take(cGenString(kFolder)), TakenHere()) << "the other run's end lets it go";
    EXPECT_TRUE(refused.Holds(cGenString(kFolder)));
    EXPECT_EQ(ReadText(Native(std::string(kFolder) + "/Package.prj")), "the last save");
}

// A project another run has open is neither read into this run's project
// nor saved over: the project stays as it was and says why. Where the
// folder's kind gives no lock, no other run is ever met: the project opens
// and saves unguarded.
TEST_F(ProjectLockTest, AProjectOpenInAnotherRunIsNeitherLoadedNorSavedOver)
{
    NewProject(kFolder);
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    // A new project: this run lets the folder go.
    project->NewDefault(cGenString("User/Projects/Other.prj"), 0);
    const std::string saved = ReadText(Native(std::string(kFolder) + "/Package.prj"));

    const cLockOfAnotherRun other = HeldByAnotherRun();
    ASSERT_EQ(other.IsHeld(), AnotherRunsLockIsSeen());
    cProject opened;
    if (!AnotherRunsLockIsSeen())
    {
        EXPECT_EQ(opened.Load(cGenString(kFolder)), eLoadResult::kLoaded) << opened.GetErrorText().CStr();
        project->SetModified(true);
        EXPECT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
        return;
    }
    EXPECT_EQ(opened.Load(cGenString(kFolder)), eLoadResult::kFailed);
    EXPECT_EQ(opened.GetFailure(), cProject::eFailure::kOpenElsewhere);
    EXPECT_STREQ(opened.GetErrorText().CStr(), "'Held' is open in another Quilwright window.");
    // Where the other run wrote who it is, the refusal names it.
    WriteText(LockFile(), "process 4711\nhost far.example\nsince 1000000000\n");
    EXPECT_EQ(opened.Load(cGenString(kFolder)), eLoadResult::kFailed);
    EXPECT_STREQ(opened.GetErrorText().CStr(), "'Held' is open in Quilwright on 'far' (process 4711).");
    project->SetModified(true);
    EXPECT_FALSE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << "saved as over another run's";
    EXPECT_EQ(project->GetFailure(), cProject::eFailure::kOpenElsewhere);
    EXPECT_EQ(ReadText(Native(std::string(kFolder) + "/Package.prj")), saved);
}

// A kill never leaves a folder held: a run that takes and lets go of it
// over and over, killed at random moments, leaves at most its file, which
// the next run takes and removes as it lets go (where the folder's kind
// gives no lock, a file a kill left holds nothing and stays); nothing else
// of the folder changes.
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
            if (lock.Take(cGenString(kFolder)) != TakenHere())
                _exit(3);
        });
        kills += killed ? 1 : 0;
        const bool leftByTheKill = fs::exists(LockFile());
        left += leftByTheKill ? 1 : 0;
        cProjectLock next;
        EXPECT_EQ(next.Take(cGenString(kFolder)), TakenHere()) << "a killed run left the folder held";
        next.Release();
        EXPECT_EQ(fs::exists(LockFile()), leftByTheKill && !AnotherRunsLockIsSeen());
        fs::remove(LockFile());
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
        std::optional<eScratchNeed> needs;
    } rows[] = {
        {"a folder", [] { fs::create_directory(LockFile()); }, [] { return fs::is_directory(LockFile()); }, {}},
        {"a named pipe", [] { ::mkfifo(LockFile().c_str(), 0666); }, [] { return fs::is_fifo(LockFile()); },
         eScratchNeed::kNamedPipe},
        {"a link", [&] { fs::create_symlink(elsewhere, LockFile()); },
         [&] { return fs::is_symlink(LockFile()) && ReadText(elsewhere) == "not the program's"; },
         eScratchNeed::kSymbolicLink},
        {"a file system without locks",
         [] { SetFileLocks(eFileLocks::kUnavailable, kProjectLockName); },
         [] { return !fs::exists(LockFile()); },
         {}},
    };
    cCasesLeftOut leftOut;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        if (row.needs && leftOut.LeaveOut(*row.needs, row.what))
            continue;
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
    SKIP_CASES_LEFT_OUT(leftOut);
}
// Another run's shared lock holds the folder as its exclusive one does, and
// a project loaded here holds its folder against another run until it
// opens another. Where the folder's kind gives no lock, neither is had, and
// the take opens the folder unguarded.
TEST_F(ProjectLockTest, AnotherRunsSharedLockAndALoadedProjectEachHoldTheFolder)
{
    const bool locks = AnotherRunsLockIsSeen();
    {
        const cLockOfAnotherRun shared = HeldByAnotherRun(LOCK_SH);
        ASSERT_EQ(shared.IsHeld(), locks);
        cProjectLock refused;
        EXPECT_EQ(refused.Take(cGenString(kFolder)), locks ? eTaken::kHeldElsewhere : eTaken::kUnguarded);
        EXPECT_EQ(cProjectLock::IsHeldElsewhere(cGenString(kFolder)), locks);
    }

    NewProject(kFolder);
    ASSERT_TRUE(project->Save(cGenString(kFolder), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    project->NewDefault(cGenString("User/Projects/Other.prj"), 0);
    ASSERT_EQ(project->Load(cGenString(kFolder)), eLoadResult::kLoaded) << project->GetErrorText().CStr();
    EXPECT_FALSE(HeldByAnotherRun(LOCK_EX).IsHeld()) << "the loaded project let go of its folder";
    EXPECT_FALSE(HeldByAnotherRun(LOCK_SH).IsHeld()) << "the loaded project let go of its folder";
    project->NewDefault(cGenString("User/Projects/Other.prj"), 0);
    EXPECT_EQ(HeldByAnotherRun().IsHeld(), locks) << "another project opened, the folder is still held";
}

// The holder lets go between this run's open of the lock file and its lock,
// and the file at the name is no longer the one opened: a lock on that one
// holds nothing, so the take tries the file at the name, which a third run
// may hold by then. Where the folder's kind gives no lock, no run holds
// either, and the take opens the folder unguarded.
TEST_F(ProjectLockTest, TheLockFileIsCheckedAfterItIsLocked)
{
    const bool locks = AnotherRunsLockIsSeen();
    const struct
    {
        const char* what;
        bool thirdRun;
        eTaken taken;
    } rows[] = {
        {"the file removed", false, TakenHere()},
        {"the file removed, and a third run holds a new one", true,
         locks ? eTaken::kHeldElsewhere : eTaken::kUnguarded},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A file a killed run left, which the take opens.
        WriteText(LockFile(), "");
        std::optional<cLockOfAnotherRun> third;
        SetFileLocks(eFileLocks::kReal, kProjectLockName);
        BeforeNextFileLock([&] {
            ::unlink(LockFile().c_str());
            if (row.thirdRun)
                third.emplace(LockFile());
        });
        {
            cProjectLock lock;
            EXPECT_EQ(lock.Take(cGenString(kFolder)), row.taken);
            if (row.taken == eTaken::kTaken)
            {
                EXPECT_FALSE(HeldByAnotherRun().IsHeld()) << "the run holds a file no longer in the folder";
            }
        }
        EXPECT_EQ(row.thirdRun && locks, third && third->IsHeld());
        third.reset();
        SetFileLocks(eFileLocks::kReal);
        fs::remove(LockFile());
    }
}

// A save into a folder of a new name (Save As) makes it held: the folder
// never stands at its name before its lock is taken, so another run that
// meets the name finds it held from the first moment.
TEST_F(ProjectLockTest, AFolderASaveMakesIsHeldFromTheMomentItStandsAtItsName)
{
    constexpr char kSavedAs[] = "User/Projects/Saved As.prj";
    NewProject(kFolder);
    bool stoodUnheld = false;
    SetFileLocks(eFileLocks::kReal, kProjectLockName);
    BeforeNextFileLock([&] { stoodUnheld = fs::exists(Native(kSavedAs)); });
    ASSERT_TRUE(project->Save(cGenString(kSavedAs), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    EXPECT_FALSE(stoodUnheld) << "the folder stood at its name before it was held";
    const std::string lockFile = Native(std::string(kSavedAs) + "/" + kProjectLockName);
    ASSERT_EQ(fs::exists(lockFile), AnotherRunsLockIsSeen()) << "the saved folder holds no lock file";
    EXPECT_FALSE(cLockOfAnotherRun(lockFile).IsHeld()) << "another run took the folder just saved";
}

// The gate of the documents' writers answers each folder once within an
// act (a commit group), never beyond it: a folder beside the ones the act
// asked is asked itself, and a hold another run takes after an answer is
// met by the next write outside the act that gave it, or once it ends.
TEST_F(ProjectLockTest, TheGateAnswersAFolderOnceWithinAnActAndAsksAgainAfterIt)
{
    constexpr char kFree[] = "User/Projects/Free.prj";
    fs::create_directories(Native(kFree));
    const bool locks = AnotherRunsLockIsSeen();
    const auto refusal = [](const std::string& path, eFolderWrite write = eFolderWrite::kAt) {
        std::string held;
        return GetHeldFolderHost().IsHeldElsewhere(cGenString(path.c_str()), write, held) ? held : std::string();
    };
    const std::string inFree = std::string(kFree) + "/Package.prj";
    const std::string inHeld = std::string(kFolder) + "/Package.prj";
    const std::string heldThere = locks ? kFolder : "";
    const std::string freeHeld = locks ? kFree : "";

    EXPECT_EQ(refusal(inFree), "");
    {
        const cLockOfAnotherRun other = HoldAsAnotherRun(Native(kFree));
        EXPECT_EQ(refusal(inFree), freeHeld) << "an answer outside an act was kept";
    }
    {
        cCommitGroup act(Native(kFree).c_str());
        EXPECT_EQ(refusal(inFree), "");
        const cLockOfAnotherRun other = HeldByAnotherRun();
        EXPECT_EQ(refusal(inHeld), heldThere) << "a folder beside those the act asked";
        EXPECT_EQ(refusal(kFolder, eFolderWrite::kInto), heldThere) << "the folder itself, asked before";
        EXPECT_EQ(refusal(inFree), "");
    }
    const cLockOfAnotherRun other = HoldAsAnotherRun(Native(kFree));
    EXPECT_EQ(refusal(inFree), freeHeld) << "an answer outlived its act";
    EXPECT_EQ(refusal(inHeld), "") << "the other run let go after the act";
}

// On a network mount an exclusive lock needs the file open for writing:
// the folder is held there as on a local disk.
TEST_F(ProjectLockTest, AFolderOnAMountThatLocksOnlyFilesOpenForWritingIsHeld)
{
    SetFileLocks(eFileLocks::kNetwork, kProjectLockName);
    cProjectLock lock;
    ASSERT_EQ(lock.Take(cGenString(kFolder)), eTaken::kTaken);
    EXPECT_FALSE(cLockOfAnotherRun(LockFile()).IsHeld()) << "another run took a folder this run holds";
    lock.Release();
    const cLockOfAnotherRun other(LockFile());
    ASSERT_TRUE(other.IsHeld());
    EXPECT_EQ(lock.Take(cGenString(kFolder)), eTaken::kHeldElsewhere);
}

// A folder the user may not write (another user's, a read-only mount)
// whose lock file a run left is held through that file opened for reading
// where the mount locks such a file, as a local disk does: another run's
// hold is met, and this run's keeps another out, its file as it was. A
// network mount locks only a file open for writing, and a mount without
// locks none: the project opens unguarded there.
TEST_F(ProjectLockTest, AReadOnlyFolderIsHeldThroughItsLockFileOpenForReadingWhereTheMountLocksIt)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModesRootPasses);
    WriteText(LockFile(), "");
    fs::permissions(LockFile(), fs::perms::all, fs::perm_options::remove);
    fs::permissions(LockFile(), fs::perms::owner_read);
    // Writable again however the test ends, so the fixture removes it.
    struct sWritableAgain
    {
        ~sWritableAgain()
        {
            std::error_code ignored;
            fs::permissions(Native(kFolder), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    } writableAgain;
    fs::permissions(Native(kFolder), fs::perms::owner_write, fs::perm_options::remove);
    const bool locally = FolderKindOfRun() == eFolderKind::kLocal;
    {
        cLockOfAnotherRun other = HeldByAnotherRun();
        ASSERT_EQ(other.IsHeld(), AnotherRunsLockIsSeen());
        const cWithoutRootsRights user;
        cProjectLock refused;
        EXPECT_EQ(refused.Take(cGenString(kFolder)), locally ? eTaken::kHeldElsewhere : eTaken::kUnguarded);
    }
    cProjectLock lock;
    {
        const cWithoutRootsRights user;
        EXPECT_EQ(lock.Take(cGenString(kFolder)), locally ? eTaken::kTaken : eTaken::kUnguarded);
    }
    EXPECT_EQ(HeldByAnotherRun().IsHeld(), !locally && AnotherRunsLockIsSeen())
        << "another run took the folder this run holds, or was kept out where nothing guards it";
    EXPECT_EQ(ReadText(LockFile()), "");
    lock.Release();
}

// The holder writes who it is into the lock file; another run reads it
// back for the user, but only a few short lines of printable text, never a
// whole file another run could make of any size, and never an ended
// holder's of this machine.
TEST_F(ProjectLockTest, TheLockFileNamesItsHolderAndOnlyCheckedWordsAreRead)
{
    {
        cProjectLock lock;
        ASSERT_EQ(lock.Take(cGenString(kFolder)), TakenHere());
        if (AnotherRunsLockIsSeen())
        {
            EXPECT_EQ(ReadText(LockFile())
                          .rfind("process " + std::to_string(::getpid()) + "\nhost " + HostName() + "\nsince ", 0),
                      0u)
                << ReadText(LockFile());
        }
        else
        {
            EXPECT_FALSE(fs::exists(LockFile())) << "a holder written where nothing is held";
        }
        EXPECT_EQ(cProjectLock::DescribeHolder(cGenString(kFolder)), "") << "this run is no other window";
    }
    const std::string self = std::to_string(::getpid()), host = HostName();
    const std::string ended = std::to_string(AnEndedProcess());
    const struct
    {
        const char* what;
        std::string text;
        std::string named;
        // A sparse file's length, made so after the text; 0 leaves it.
        off_t length = 0;
    } rows[] = {
        {"a holder on this machine", "process " + self + "\nhost " + host + "\nsince 1000000000\n",
         "another Quilwright window (process " + self + ")"},
        {"a holder on another machine", "process 4711\nhost far.example\nsince 1000000000\n",
         "Quilwright on 'far' (process 4711)"},
        {"a machine named from a dot", "process 4711\nhost .far\nsince 1000000000\n",
         "Quilwright on '.far' (process 4711)"},
        {"the largest process", "process 4194304\nhost far\nsince 1\n", "Quilwright on 'far' (process 4194304)"},
        {"an ended holder on this machine", "process " + ended + "\nhost " + host + "\nsince 1000000000\n", ""},
        {"control characters", "process 4711\nhost far\x1b[2J\nsince 1000000000\n", ""},
        {"text after the lines", "process 4711\nhost far\nsince 1000000000\nmore", ""},
        {"a host name too long", "process 4711\nhost " + std::string(80, 'h') + "\nsince 1000000000\n", ""},
        {"no process", "process 0\nhost far\nsince 1000000000\n", ""},
        {"nothing", "", ""},
        {"3 GB after the lines", "process 4711\nhost far\nsince 1000000000\n", "", off_t(3) << 30},
    };
    cCasesLeftOut leftOut;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        if (row.length > 0 && leftOut.LeaveOut(eScratchNeed::kSparseFile, row.what))
            continue;
        const cLockOfAnotherRun other = HeldByAnotherRunSaying(row.text);
        ASSERT_EQ(other.IsHeld(), AnotherRunsLockIsSeen());
        if (row.length > 0)
            fs::resize_file(LockFile(), uintmax_t(row.length));
        EXPECT_EQ(cProjectLock::DescribeHolder(cGenString(kFolder)), row.named);
        fs::remove(LockFile());
    }
    SKIP_CASES_LEFT_OUT(leftOut);
}

// A holder's words are believed only in the exact lines a holder writes;
// any other lines, however nearly right, name no one, and the refusals say
// the plain words. A process number past any kernel's (4294967295 is -1 to
// kill, which counts every process) is no holder on this machine either.
TEST_F(ProjectLockTest, AnAlmostRightHolderLineGivesThePlainWords)
{
    const std::string host = HostName();
    const struct
    {
        const char* what;
        std::string text;
    } rows[] = {
        {"no space after a word", "process 4711\nhost.studio\nsince 1000000000\n"},
        {"no final newline", "process 4711\nhost far\nsince 1000000000"},
        {"two spaces", "process  4711\nhost far\nsince 1000000000\n"},
        {"a space at a line's end", "process 4711 \nhost far\nsince 1000000000\n"},
        {"a blank line", "process 4711\n\nhost far\nsince 1000000000\n"},
        {"a line ended as on another system", "process 4711\r\nhost far\r\nsince 1000000000\r\n"},
        {"a newline after the lines", "process 4711\nhost far\nsince 1000000000\n\n"},
        {"a nul after the lines", std::string("process 4711\nhost far\nsince 1000000000\n\0", 40)},
        {"a sign", "process +4711\nhost far\nsince 1000000000\n"},
        {"a leading zero", "process 04711\nhost far\nsince 1000000000\n"},
        {"a negative process", "process -4711\nhost far\nsince 1000000000\n"},
        {"a process past any kernel's", "process 4194305\nhost far\nsince 1000000000\n"},
        {"-1 to kill, on this machine", "process 4294967295\nhost " + host + "\nsince 1000000000\n"},
        {"a process past any number", "process 99999999999999999999999\nhost far\nsince 1000000000\n"},
        {"an empty host", "process 4711\nhost \nsince 1000000000\n"},
        {"a space in the host", "process 4711\nhost far away\nsince 1000000000\n"},
        {"no time", "process 4711\nhost far\nsince 0\n"},
        {"a time before 1970", "process 4711\nhost far\nsince -5\n"},
        {"the lines in another order", "host far\nprocess 4711\nsince 1000000000\n"},
        {"a line missing", "process 4711\nhost far\n"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const cLockOfAnotherRun other = HeldByAnotherRunSaying(row.text);
        ASSERT_EQ(other.IsHeld(), AnotherRunsLockIsSeen());
        EXPECT_EQ(cProjectLock::DescribeHolder(cGenString(kFolder)), "");
        EXPECT_EQ(cProjectLock::WhereOpen(cGenString(kFolder)), "another Quilwright window");
        fs::remove(LockFile());
    }
}

// Where no lock can be had, the error output says once which project opened
// unguarded and why; a look at whether another run holds it opens nothing,
// and says nothing. Where the folder's kind gives no lock at all, the save
// that made the project told it, and its load tells nothing more.
TEST_F(ProjectLockTest, AProjectOpenedUnguardedIsToldOnceWithWhy)
{
    constexpr char kTold[] = "User/Projects/Told Once.prj";
    testing::internal::CaptureStderr();
    NewProject(kTold);
    ASSERT_TRUE(project->Save(cGenString(kTold), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    project->NewDefault(cGenString("User/Projects/Other.prj"), 0);
    const std::string made = testing::internal::GetCapturedStderr();
    SetFileLocks(eFileLocks::kUnavailable, kProjectLockName);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cProjectLock::IsHeldElsewhere(cGenString(kTold)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a look told of an open";
    testing::internal::CaptureStderr();
    const eLoadResult loaded = project->Load(cGenString(kTold));
    cProjectLock again;
    again.Take(cGenString(kTold));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, eLoadResult::kLoaded) << project->GetErrorText().CStr();
    const std::string once = "Quilwright: project '" + Native(kTold) +
                             "' is open without its lock, so another window may open it too: the file system gave "
                             "no lock (" +
                             std::strerror(ENOLCK) + ")\n";
    EXPECT_EQ(made + told, once);
}
} // namespace ProjectLocks
} // namespace ProjectTest
