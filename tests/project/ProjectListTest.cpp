#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "CommitStepKill.h"
#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "WithoutRootsRights.h"
#include "ProjectFixture.h"
#include "audio/Transport.h"
#include "base/ProjectModified.h"
#include "base/RecoveryFiles.h"
#include "base/StaleTemporaries.h"
#include "project/ProjectFolders.h"
#include "project/ProjectList.h"
#include "project/ProjectLock.h"
#include "mixer/Mixer.h"
#include "project/ProjectSlots.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileProjectHost.h"
#include "ScratchFolderLacks.h"

namespace ProjectTest
{
namespace
{
using cProjectListTest = cProjectFixture;

void MakeFolder(const std::string& docPath) { std::filesystem::create_directories(Native(docPath)); }

std::string LockIn(const std::string& docPath) { return Native(docPath + "/" + kProjectLockName); }

TEST_F(cProjectListTest, TheFirstProjectIsUntitled01AndBecomesCurrent)
{
    cProjectList list;
    cProject* first = list.NewProject();
    EXPECT_STREQ(first->GetPath().CStr(), "User/Projects/Untitled-01.prj");
    EXPECT_STREQ(first->GetName().CStr(), "Untitled-01");
    EXPECT_EQ(list.GetCurrentProject(), first);
    EXPECT_FALSE(first->IsActive());
    // The program-wide mark reaches the current project.
    MarkProjectModified();
    EXPECT_TRUE(first->IsModified());
}

// MIDI-file export needs an open project, and import changes slots as the
// project does, keeping the desk's inputs; the list tells them while it lives.
TEST_F(cProjectListTest, MIDIFilesReachTheCurrentProjectThroughTheList)
{
    {
        cProjectList list;
        cMIDIFileProjectHost* host = GetMIDIFileProjectHost();
        ASSERT_NE(host, nullptr);
        EXPECT_FALSE(host->HasCurrentProject());
        list.NewProject();
        EXPECT_TRUE(host->HasCurrentProject());
        ASSERT_NE(GetMixer(), nullptr);
        const int32_t strips = GetMixer()->GetChannelCount();
        cInstrument* instrument = kest->CreateInstrument(0);
        host->SetInstrumentSlot(instrument, 7, true);
        EXPECT_EQ(Slot(7), instrument);
        EXPECT_EQ(GetMixer()->GetChannelCount(), strips + 1) << "the desk takes its strip";
    }
    EXPECT_EQ(GetMIDIFileProjectHost(), nullptr);
    cGenString error;
    EXPECT_FALSE(ExportSongToMIDIFile("User/Song.mid", "Song", error));
    EXPECT_STREQ(error.CStr(), "Unknown error.");
}

TEST_F(cProjectListTest, NewProjectsTakeTheFirstFreeNumberAndGoPast99)
{
    const struct
    {
        int taken; // Untitled-01 .. Untitled-<taken> exist
        const char* next;
    } cases[] = {{3, "User/Projects/Untitled-04.prj"}, {99, "User/Projects/Untitled-100.prj"}};
    for (const auto& c : cases)
    {
        for (int n = 1; n <= c.taken; ++n)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "User/Projects/Untitled-%02d.prj", n);
            MakeFolder(name);
        }
        cProjectList list;
        EXPECT_STREQ(list.NewProject()->GetPath().CStr(), c.next) << c.taken;
    }
    MakeFolder("User/Projects/Untitled-100.prj");
    cProjectList list;
    EXPECT_STREQ(list.NewProject()->GetPath().CStr(), "User/Projects/Untitled-101.prj");
}

// A new project gets its folder wherever one can be made: held where a lock
// can be had, which a network mount gives on a file open for writing; where
// none can be had the folder is made all the same, and the error output
// says that the project opened unguarded (once a run: where the whole run
// has no locks, an earlier test has told of this folder already).
TEST_F(cProjectListTest, ANewProjectGetsAFolderWhereOnlyAWritersLockOrNoLockCanBeHad)
{
    {
        const cFileLocksAs network(eFileLocks::kNetwork);
        cProjectList list;
        EXPECT_STREQ(list.NewProject()->GetPath().CStr(), "User/Projects/Untitled-01.prj");
        EXPECT_FALSE(cLockOfAnotherRun(LockIn("User/Projects/Untitled-01.prj")).IsHeld()) << "another run took it";
    }
    const cFileLocksAs none(eFileLocks::kUnavailable);
    testing::internal::CaptureStderr();
    cProjectList list;
    const cProject* project = list.NewProject();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(project->GetPath().CStr(), "User/Projects/Untitled-02.prj");
    EXPECT_TRUE(Exists("User/Projects/Untitled-02.prj"));
    if (AnotherRunsLockIsSeen())
    {
        EXPECT_NE(told.find("/Untitled-02.prj' is open without its lock"), std::string::npos) << told;
    }
}

// Where the projects folder may not be written (a user without root), a
// new project gets no folder: it says why, counts nothing as kept, and only
// a Save As into a folder the user may write keeps its work, which the next
// two loads open.
TEST_F(cProjectListTest, ANewProjectWhereTheProjectsFolderIsReadOnlySaysWhyAndOnlySaveAsKeepsItsWork)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    std::filesystem::permissions(Native("User/Projects"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        const cWithoutRootsRights user;
        cProjectList list;
        cProject* project = list.NewProject();
        EXPECT_STREQ(project->GetPath().CStr(), "");
        EXPECT_STREQ(project->GetName().CStr(), "Untitled");
        EXPECT_EQ(project->GetFailure(), cProject::eFailure::kNoFolder);
        EXPECT_STREQ(project->GetErrorText().CStr(), "Couldn't create a folder for the project: Permission denied.");
        sequencer->SetTempo(140.0f);
        project->SetModified(true);
        EXPECT_FALSE(project->Save(project->GetPath(), eGeneration::kLastSave)) << "no path is kept";
        EXPECT_EQ(project->GetFailure(), cProject::eFailure::kNoFolder);
        EXPECT_FALSE(project->Save(cGenString("User/Projects/Mine.prj"), eGeneration::kLastSave));
        EXPECT_STREQ(project->GetErrorText().CStr(), "Couldn't create a folder for the project: Permission denied.");
        EXPECT_TRUE(project->IsModified());
        EXPECT_TRUE(project->Save(cGenString("User/Mine.prj"), eGeneration::kLastSave))
            << project->GetErrorText().CStr();
    }
    std::filesystem::permissions(Native("User/Projects"), std::filesystem::perms::owner_all);
    for (const char* load : {"the next load", "the load after"})
    {
        SCOPED_TRACE(load);
        sequencer->SetTempo(120.0f);
        cProject& opened = NewProject("User/Projects/Other.prj");
        ASSERT_EQ(opened.Load(cGenString("User/Mine.prj")), eLoadResult::kLoaded) << opened.GetErrorText().CStr();
        EXPECT_FLOAT_EQ(gTransport.tempo.load(), 140.0f);
    }
}

TEST_F(cProjectListTest, ClosingLeavesNoEmptyFolderOfAnUnsavedProject)
{
    {
        cProjectList list;
        cProject* project = list.NewProject();
        project->Activate();
        ASSERT_TRUE(Exists("User/Projects/Untitled-01.prj"));
        list.CloseAll();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetCurrentProject(), nullptr);
        EXPECT_EQ(Slot(0), nullptr);
    }
    EXPECT_FALSE(Exists("User/Projects/Untitled-01.prj"));
    EXPECT_EQ(cProjectList::GetInstance(), nullptr);
    MarkProjectModified(); // nothing to mark, nothing touched
}

TEST_F(cProjectListTest, StartUpDeletesOnlyEmptyUntitledFoldersOtherThanTheOpenOne)
{
    for (const char* folder :
         {"User/Projects/Untitled-01.prj", "User/Projects/Untitled-02.prj", "User/Projects/untitled-03.prj",
          "User/Projects/My Untitled.prj", "User/Projects/Untitled-04.PRJ", "User/Projects/Untitled-05.prj",
          "User/Projects/Untitled.prjx"})
        MakeFolder(folder);
    WriteText(Native("User/Projects/Untitled-05.prj/Package.prj"), "saved");
    WriteText(Native("User/Projects/Untitled-06.prj"), "a file, not a folder");

    // A start well after the runs that left them.
    MarkProgramStart(kTemporaryQuietSeconds + 1);
    DeleteEmptyUntitledProjects(cGenString("User/Projects/Untitled-01.prj"));
    MarkProgramStart();
    EXPECT_TRUE(Exists("User/Projects/Untitled-01.prj")) << "the open project's folder";
    EXPECT_FALSE(Exists("User/Projects/Untitled-02.prj"));
    EXPECT_FALSE(Exists("User/Projects/untitled-03.prj"));
    EXPECT_TRUE(Exists("User/Projects/My Untitled.prj"));
    EXPECT_TRUE(Exists("User/Projects/Untitled-04.PRJ"));
    EXPECT_TRUE(Exists("User/Projects/Untitled-05.prj/Package.prj"));
    EXPECT_TRUE(Exists("User/Projects/Untitled-06.prj"));
    EXPECT_TRUE(Exists("User/Projects/Untitled.prjx"));
}

// A new project's folder is held from the moment its name exists: another
// run meets it held, never gets its name, and its sweep leaves it; where the
// folder's kind gives no lock, the sweep leaves it for the quiet time, as
// that run may be at work in it unseen. Made over a name that stands
// already, nothing is made and nothing is left aside.
TEST_F(cProjectListTest, ANewProjectsFolderIsHeldFromTheMomentItExistsAndItsNameIsNeverHandedOutAgain)
{
    const cLockOfAnotherRun other = HoldAsAnotherRun(Native("User/Projects/Untitled-01.prj"));
    ASSERT_EQ(other.IsHeld(), AnotherRunsLockIsSeen());
    cProjectList list;
    cProject* project = list.NewProject();
    EXPECT_STREQ(project->GetPath().CStr(), "User/Projects/Untitled-02.prj") << "another run's name handed out";
    EXPECT_FALSE(HoldAsAnotherRun(Native("User/Projects/Untitled-02.prj")).IsHeld()) << "the new folder was not held";
    DeleteEmptyUntitledProjects(cGenString("User/Projects/Untitled-02.prj"));
    EXPECT_TRUE(Exists("User/Projects/Untitled-01.prj")) << "another run's new project swept";

    cProjectLock again;
    EXPECT_FALSE(again.MakeAndTake(cGenString("User/Projects/Untitled-02.prj")));
    EXPECT_FALSE(again.MakeAndTake(cGenString("User/Projects/Untitled-01.prj")));
    EXPECT_EQ(ProjectsFolderNames(), (std::vector<std::string>{"Untitled-01.prj", "Untitled-02.prj"}))
        << "something made aside was left";
}

// The sweep of untitled folders deletes one that holds nothing but, at
// most, a lock no run holds (a kill leaves one so), and leaves one another
// run holds, or this run, or one that holds a save. Where the folder's kind
// gives no lock, it leaves those made within the quiet time before the
// start, and one whose lock file names another computer, which may hold it
// there, and deletes the others, a lock file naming no one with them.
TEST_F(cProjectListTest, TheSweepDeletesOnlyUntitledFoldersNoRunHoldsAndTheStaleLockWithThem)
{
    const bool locks = AnotherRunsLockIsSeen();
    cLockOfAnotherRun other = HoldAsAnotherRun(Native("User/Projects/Untitled-01.prj"));
    ASSERT_EQ(other.IsHeld(), locks);
    MakeFolder("User/Projects/Untitled-02.prj");
    WriteText(LockIn("User/Projects/Untitled-02.prj"), "");
    cProjectLock ours;
    ASSERT_TRUE(ours.MakeAndTake(cGenString("User/Projects/Untitled-03.prj")));
    WriteText(Native("User/Projects/Untitled-04.prj/Package.prj"), "saved");
    WriteText(LockIn("User/Projects/Untitled-04.prj"), "");
    MakeFolder("User/Projects/Untitled-05.prj");
    WriteText(LockIn("User/Projects/Untitled-05.prj"), "process 4711\nhost far.example\nsince 1000000000\n");

    DeleteEmptyUntitledProjects(cGenString());
    EXPECT_TRUE(Exists("User/Projects/Untitled-01.prj")) << "held by another run";
    EXPECT_EQ(Exists("User/Projects/Untitled-02.prj"), !locks) << "a stale lock kept the folder";
    EXPECT_EQ(Exists("User/Projects/Untitled-05.prj"), !locks) << "another computer's stale lock kept the folder";
    EXPECT_TRUE(Exists("User/Projects/Untitled-03.prj")) << "held by this run";
    EXPECT_TRUE(Exists("User/Projects/Untitled-04.prj/Package.prj"));

    other.Release();
    ours.Release();
    // A start well after them.
    MarkProgramStart(kTemporaryQuietSeconds + 1);
    DeleteEmptyUntitledProjects(cGenString());
    MarkProgramStart();
    EXPECT_EQ(ProjectsFolderNames(), (locks ? std::vector<std::string>{"Untitled-04.prj"}
                                            : std::vector<std::string>{"Untitled-04.prj", "Untitled-05.prj"}));
}

// A kill while a new project's folder is made and taken, over and over,
// leaves either nothing, a temporary aside, or the folder in place holding
// at most its lock: the next start's sweeps remove it all, and the name is
// free and unheld for the next run.
TEST_F(cProjectListTest, AKillWhileANewProjectsFolderIsMadeAndTakenLeavesNothingTheNextStartKeeps)
{
    constexpr char kFolder[] = "User/Projects/Untitled-01.prj";
    MakeFolder("User/Projects");
    std::mt19937 random(106);
    const int rounds = KillHarness::Rounds(30);
    int kills = 0, aside = 0, inPlace = 0;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE(round);
        kills += KillHarness::RunKilledAtRandom(random, std::chrono::microseconds(3000),
                                                [&](int) {
                                                    cProjectLock lock;
                                                    if (!lock.MakeAndTake(cGenString(kFolder)))
                                                        _exit(3);
                                                    lock.Release();
                                                    cProjectLock::DeleteWhenUnused(cGenString(kFolder));
                                                })
                     ? 1
                     : 0;
        const std::vector<std::string> left = ProjectsFolderNames();
        inPlace += Exists(kFolder) ? 1 : 0;
        aside += left.size() > (Exists(kFolder) ? 1u : 0u) ? 1 : 0;
        MarkProgramStart(kTemporaryQuietSeconds + 1);
        SweepStaleTemporaries(Native("User").c_str());
        DeleteEmptyUntitledProjects(cGenString());
        MarkProgramStart();
        EXPECT_EQ(ProjectsFolderNames(), std::vector<std::string>{}) << "left after the sweeps";
        cProjectLock next;
        EXPECT_TRUE(next.MakeAndTake(cGenString(kFolder))) << "the name is not free for the next run";
        next.Release();
        cProjectLock::DeleteWhenUnused(cGenString(kFolder));
    }
    EXPECT_EQ(kills, rounds);
    std::printf("[ KILLS    ] %d kills while a new project's folder was made and taken, %d with a temporary aside, "
                "%d with the folder in place\n",
                kills, aside, inPlace);
}
} // namespace
} // namespace ProjectTest
