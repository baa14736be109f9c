#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "KillHarness.h"
#include "LockOfAnotherRun.h"
#include "VersionedProjectFixture.h"
#include "base/StaleTemporaries.h"
#include "project/AutoSave.h"
#include "project/ProjectLock.h"
#include "project/StartDecision.h"

// A new project's first save killed at random moments: the project page's
// New, its work, then the save a close makes of a project never saved. The
// next start opens the project by its name with the newest work that is
// whole, or says why it does not.
namespace NewProjectKill
{
namespace
{
using namespace ProjectTest;
namespace fs = std::filesystem;

constexpr char kNew[] = "User/Projects/New.prj";
constexpr char kElsewhere[] = "User/Projects/Elsewhere.prj";
// What a start opened that is no version of the fixture: the new project
// as New made it.
constexpr int kAsNew = 2;
constexpr cSources kAsNewSources = {-1, -1, -1, -1};

class NewProjectFirstSaveKillTest : public cVersionedProjectFixture
{
protected:
    void SetUp() override
    {
        cVersionedProjectFixture::SetUp();
        NewProject(kElsewhere);
    }

    // As the project page's New makes it: its folder made and held, then
    // the project.
    bool MakeNew()
    {
        cProjectLock lock;
        if (!project->TakeFolderForNew(cGenString(kNew), lock))
            return false;
        project->NewDefault(cGenString(kNew), 1);
        project->HoldNewFolder(std::move(lock));
        return true;
    }

    // The work, saved as a close saves a project never saved.
    bool SaveFirst()
    {
        SetVersion(1);
        return project->Save(cGenString(kNew), eGeneration::kLastSave);
    }

    // How long a first save takes here, the longest of three.
    std::chrono::microseconds FirstSaveDuration()
    {
        std::chrono::microseconds longest{0};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(MakeNew()) << project->GetErrorText().CStr();
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(SaveFirst()) << project->GetErrorText().CStr();
            longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - start));
            LeaveNew();
        }
        return longest;
    }

    // Done with in this run: its hold let go, its folder gone.
    void LeaveNew()
    {
        project->NewDefault(cGenString(kElsewhere), 0);
        RemoveScratchTree(Native(kNew));
    }

    // A start as the program makes it, moments after the kill or past the
    // quiet time: the sweep, the folder's auto-save looked at, then the load
    // of the new project. What it opened: version 1, or kAsNew; -1 when it
    // did not open, why to why.
    int Start(bool pastQuietTime, std::string& why)
    {
        MarkProgramStart(pastQuietTime ? kTemporaryQuietSeconds + 1 : 0);
        SweepStaleTemporaries(Documents().c_str());
        MarkProgramStart();
        // A save cut short that cannot be finished yet is waited for, said
        // so; only where no lock tells, a recent one.
        const cStartDecision::eFound found = cStartDecision::Of(cGenString(kNew)).found;
        EXPECT_TRUE(found == cStartDecision::eFound::kNone ||
                    (found == cStartDecision::eFound::kSaveUnfinished && !AnotherRunsLockIsSeen()))
            << int(found);
        kest->loadedBank.clear();
        vrx->loadedBank.clear();
        cProject loaded;
        if (loaded.Load(cGenString(kNew)) != eLoadResult::kLoaded)
        {
            why = loaded.GetErrorText().CStr();
            return -1;
        }
        EXPECT_STREQ(loaded.GetPath().CStr(), kNew);
        EXPECT_STREQ(loaded.GetName().CStr(), "New");
        return SourcesOf(loaded) == kAsNewSources ? kAsNew : VersionOf(loaded);
    }

    // Where no lock tells whether a journal's writer is at work, one written
    // within the quiet time is left to it: the start says why the project
    // did not open. Made as old as the quiet time, as a start after it
    // finds it.
    static void WaitOutTheQuietTime(const std::string& why)
    {
        EXPECT_FALSE(AnotherRunsLockIsSeen()) << "refused where a lock tells: " << why;
        EXPECT_EQ(why, "The interrupted save of 'New' may still be at work on another computer: try again in a few "
                       "minutes.");
        const std::string journal = Native(std::string(kNew) + "/Commit.journal");
        EXPECT_TRUE(fs::exists(journal)) << "no journal where one was said to be at work";
        DateScratchFile(journal, fs::file_time_type::clock::now() - std::chrono::seconds(kTemporaryQuietSeconds + 1));
    }
};

// Each round a child makes the new project, then saves its work for the
// first time and is killed at a random moment of that save, or after it.
// The next two starts, moments after, open the project by its name, as New
// made it or with the work whole, the same both times; where no lock can be
// had, a journal so recent is said to be another computer's save at work,
// and the project opens with the work once its quiet time has passed. A
// start past the quiet time opens the same, every temporary swept.
TEST_F(NewProjectFirstSaveKillTest, AFirstSaveKilledAtAnyMomentOpensTheProjectByItsNameWithTheNewestWholeWork)
{
    // Half a save past its end: most kills fall inside it, some after.
    const auto longest = FirstSaveDuration() * 3 / 2;
    std::mt19937 random(115);
    const int rounds = KillHarness::Rounds(30);
    int killed = 0, cutShort = 0, asNew = 0, refused = 0;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        bool saved = false;
        killed += KillHarness::RunKilledAtRandom(
                      random, longest,
                      [&](int) {
                          if (saved)
                              pause();
                          saved = true;
                          SaveFirst();
                      },
                      [this] { return MakeNew(); })
                      ? 1
                      : 0;
        ASSERT_TRUE(fs::is_directory(Native(kNew))) << "the child made no new project";
        cutShort += KillHarness::Temporaries(Native(kNew)).empty() ? 0 : 1;
        std::string why;
        int found = Start(false, why);
        if (found == -1)
        {
            ++refused;
            WaitOutTheQuietTime(why);
            found = Start(false, why);
        }
        EXPECT_TRUE(found == 1 || found == kAsNew) << "found " << found << ": " << why;
        EXPECT_EQ(Start(false, why), found) << "the start after opened another version: " << why;
        EXPECT_EQ(Start(true, why), found) << "a start past the quiet time opened another version: " << why;
        EXPECT_EQ(KillHarness::Temporaries(Native(kNew)), std::vector<std::string>{});
        asNew += found == kAsNew ? 1 : 0;
        RemoveScratchTree(Native(kNew));
    }
    EXPECT_EQ(killed, rounds);
    std::printf("[ KILLS    ] %d kills in a new project's first save, %d while a temporary was out, %d opened as "
                "New made it, %d refused while no lock told, save %lld us\n",
                killed, cutShort, asNew, refused, static_cast<long long>(longest.count() * 2 / 3));
}
} // namespace
} // namespace NewProjectKill
