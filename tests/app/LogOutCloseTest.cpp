#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>

#include "AutoSaveStarts.h"
#include "OtherRun.h"
#include "ui/WidgetAlert.h"

// A log-out while the program closes: the session sends SIGTERM, then
// SIGKILL once its grace is over if the program has not ended. Whatever the
// close is doing then, the work of the run is kept: the next two starts
// offer it, and nothing kept before is lost.
namespace LogOutClose
{
namespace
{
using namespace OtherRun;

constexpr cVersion kBefore = {90.0f, "Before"};

// What the log-out met: where the close stood when SIGTERM came, and how
// the run ended.
struct cLogOut
{
    eCloseState atTerm = eCloseState::kEnded;
    bool killed = false;
    int status = 0;
};

// The session's SIGTERM where the run's close stands still, then the wait
// for the run's end or for the state it reaches instead: a close that still
// stands at a question after the SIGTERM never ends by itself, and the
// session's SIGKILL ends it.
cLogOut LogOut(cOtherRun& run)
{
    cLogOut seen;
    seen.atTerm = WaitForTheClose(run, seen.status);
    if (seen.atTerm == eCloseState::kEnded)
        return seen;
    kill(run.pid, SIGTERM);
    kill(run.pid, SIGCONT);
    for (eCloseState state = WaitForTheClose(run, seen.status); state != eCloseState::kEnded;
         state = WaitForTheClose(run, seen.status))
    {
        seen.killed = state == eCloseState::kAsking;
        kill(run.pid, seen.killed ? SIGKILL : SIGCONT);
    }
    return seen;
}
} // namespace

// K's changes kept by a close beside its last save, the newest version that
// reads whole: the last save whole, or damaged since (its song cut short).
// Another run's start chooses a save over them, the last save (My Last
// Save) or the save before that opens in the damaged one's place (Save
// Before): its answer keeps them aside, and stands still there, writing
// the kept version's record, as on a slow disk, when the session's SIGTERM
// comes. The close stops the answer's load, which finishes the keep, and
// ends the program with status 0. The next two starts open the save chosen
// unasked, and the changes are a kept version that opens whole: nothing is
// lost.
TEST(LogOutCloseTest, ALogOutWhileTheAnswerKeepsTheDeclinedVersionAsideLosesNothingOverTheNextTwoStarts)
{
    const struct
    {
        const char* what;
        std::function<void()> damage;
        cVersion opens;
    } rows[] = {
        {"My Last Save", [] {}, kSaved},
        {"Save Before, the last save damaged",
         [] {
             std::filesystem::resize_file(InProject("Package.sng"),
                                          std::filesystem::file_size(InProject("Package.sng")) / 2);
         },
         kBefore},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(SaveKTwice(kBefore));
        RunStart({[](cWidgetAlert&) { return kAlertNo; }, [] { Change(kAutoAgain); }});
        row.damage();
        cOtherRun run =
            LaunchOtherRunWithLocks(eFileLocks::kReal, false, "Save.manifest",
                                    {"QUIL_INSTANCE_LEAVES_QUESTIONS=1", "QUIL_INSTANCE_HOLDS_FROM_START=1"});
        const cLogOut logOut = LogOut(run);
        EXPECT_EQ(logOut.atTerm, eCloseState::kHeld) << "the answer did not keep the declined version aside";
        EXPECT_FALSE(logOut.killed) << "a question still held the close after SIGTERM, and SIGKILL ended it";
        EXPECT_TRUE(WIFEXITED(logOut.status) && WEXITSTATUS(logOut.status) == kExitNormal) << logOut.status;
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            // The load's warning of the damaged last save has its OK alone.
            const cOpened next = RunStart(
                {[](cWidgetAlert& alert) { return alert.GetButton(kAlertNo)->GetName()[0] ? kAlertNo : kAlertOK; },
                 nullptr});
            EXPECT_FALSE(next.offered) << "the changes kept aside offered again";
            ExpectOpened(next, row.opens);
        }
        ExpectKept({kAutoAgain});
    }
}
// K's last save changed by another window since this run opened it (no
// lock kept them apart: the project file rewritten, still reading), then
// this run changed and closed: its close asks which way to keep the changes
// ("Other Save of Project"), as nothing it could write would be offered, and
// the user is gone when the session's SIGTERM comes. No answer can come:
// the close keeps the changes beside that save, as made over the one this
// run opened, and ends the program with status 0. The next two starts
// offer them, and the other window's save stays the last save.
TEST(LogOutCloseTest, ALogOutWhileTheCloseAsksAboutAnotherWindowsSaveKeepsTheChangesOverTheNextTwoStarts)
{
    ASSERT_NO_FATAL_FAILURE(SaveKTwice(kBefore));
    cOtherRun run =
        LaunchOtherRunWithLocks(eFileLocks::kReal, false, "Package.prj", {"QUIL_INSTANCE_LEAVES_QUESTIONS=1"});
    WaitUntilSettled(run);
    const std::string file = InProject("Package.prj");
    std::string project = ReadBytes(file);
    project.insert(project.find("SaveVersion=\"") + std::strlen("SaveVersion=\""), "7");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << project;
    TellToClose(run, true);
    const cLogOut logOut = LogOut(run);
    EXPECT_EQ(logOut.atTerm, eCloseState::kAsking) << "the close did not ask about the other window's save";
    EXPECT_FALSE(logOut.killed) << "the question still held the close after SIGTERM, and SIGKILL ended it";
    EXPECT_TRUE(WIFEXITED(logOut.status) && WEXITSTATUS(logOut.status) == kExitNormal) << logOut.status;
    EXPECT_EQ(ReadBytes(file), project) << "the other window's save replaced";
    ExpectTheNextTwoStartsOffer(kAuto);
}
} // namespace LogOutClose
