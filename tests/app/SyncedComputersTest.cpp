#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "AutoSaveStarts.h"
#include "OtherRun.h"
#include "ui/WidgetAlert.h"

// K shared by two computers through a sync tool, as the real program meets
// it: this computer's folder is K's in the data home; the other computer's
// is a folder of its own beside it, whose runs are starts of the program
// with that folder put in K's place for their length. The sync brings each
// file that differs from one folder to the other, a file at a time, in the
// order of their names, as such tools often do.
namespace SyncedComputers
{
namespace
{
using namespace OtherRun;
namespace fs = std::filesystem;

constexpr cVersion kOtherComputer = {150.0f, "Other computer"};

std::string ThisComputer() { return InProcessDocuments() + "/" + kProject; }
std::string OtherComputer() { return InProcessDataHome() + "/other computer/K.prj"; }

// A file as the sync writes it, its folder made first where it has none.
void WriteSynced(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The other computer's copy of K: this one's folder as it is now, but the
// lock a run that has it open keeps there (FilesUnder leaves it out, as a
// sync tool does: no computer reads another's).
void CopyToTheOtherComputer()
{
    fs::remove_all(OtherComputer());
    for (const auto& [name, bytes] : FilesUnder(ThisComputer()))
        WriteSynced(OtherComputer() + "/" + name, bytes);
    fs::create_directories(OtherComputer());
}

// A run on the other computer: its folder in K's place for the start's
// length.
template <class tRun>
void OnTheOtherComputer(tRun run)
{
    const std::string aside = InProcessDataHome() + "/this computer aside";
    fs::rename(ThisComputer(), aside);
    fs::rename(OtherComputer(), ThisComputer());
    run();
    fs::rename(ThisComputer(), OtherComputer());
    fs::rename(aside, ThisComputer());
}

// The names of the files of from that to lacks or holds otherwise, in the
// order the sync brings them.
std::vector<std::string> ToBring(const std::string& from, const std::string& to)
{
    const tFiles there = FilesUnder(to);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : FilesUnder(from))
        if (!there.count(name) || there.at(name) != bytes)
            names.push_back(name);
    return names;
}

void Bring(const std::string& from, const std::string& to, const std::string& name)
{
    WriteSynced(to + "/" + name, ReadBytes(from + "/" + name));
}

// The sync of every file that differs, each way its own.
void SyncAll(const std::string& from, const std::string& to)
{
    for (const std::string& name : ToBring(from, to))
        Bring(from, to, name);
}

// A start: each alert's lines, the offer taken or its other answer, the
// one answer of anything else; what it opened.
struct cSeen
{
    cOpened opened;
    std::vector<std::string> alerts;
};

cSeen StartAnswering(int32_t offerAnswer, const std::function<void()>& settled = nullptr)
{
    cSeen seen;
    seen.opened = RunStart({[&](cWidgetAlert& alert) -> int32_t {
                                seen.alerts.push_back(AlertText(alert));
                                if (IsOffer(alert))
                                    return offerAnswer;
                                return alert.GetButton(kAlertOK)->GetName()[0] ? kAlertOK : kAlertNo;
                            },
                            settled});
    return seen;
}

// A start that takes what is offered, then changes K to the version and
// closes, which keeps the change beside the last save.
void ChangeAndClose(const cVersion& version)
{
    StartAnswering(kAlertOK, [&] { Change(version); });
}

// A start that takes what is offered, changes K to the version and saves.
void ChangeAndSave(const cVersion& version)
{
    StartAnswering(kAlertOK, [&] {
        Change(version);
        EXPECT_TRUE(CurrentProject()->Save(CurrentProject()->GetPath(), eGeneration::kLastSave))
            << CurrentProject()->GetErrorText().CStr();
    });
}

// The other computer's save, brought here: every file that differs but the
// other computer's auto-saves', which it has none of.
void BringTheOtherComputersSave()
{
    for (const std::string& name : ToBring(OtherComputer(), ThisComputer()))
        if (name.rfind(std::string(AutoSaveSlots::kFolderName) + "/", 0) != 0)
            Bring(OtherComputer(), ThisComputer(), name);
}
} // namespace

// On the other computer K was saved, then changed and closed: its close's
// auto-save, a folder of its own. The sync brings it here by name,
// "AutoSave.manifest" first and the song's file last; a start here while
// the song has yet to come tells
// the auto-save is incomplete, opens the last save, and writes nothing, so
// nothing syncs back. Once every file has come, each start here offers the
// other computer's work, and a start there still offers it too: nothing of
// the last run's work is lost on either computer.
TEST(SyncedComputersTest, AStartWhileASyncBringsTheOtherComputersAutoSaveWritesNothingAndItIsOfferedOnBoth)
{
    SaveK();
    CopyToTheOtherComputer();
    OnTheOtherComputer([] { ChangeAndClose(kOtherComputer); });
    const std::vector<std::string> coming = ToBring(OtherComputer(), ThisComputer());
    const std::vector<std::string> slots = AutoSaveSlots::SlotsOf(OtherComputer());
    ASSERT_EQ(slots.size(), 1u) << "the other computer's close kept no auto-save";
    const std::string slot = fs::path(slots[0]).lexically_relative(OtherComputer()).string() + "/";
    ASSERT_EQ(coming, (std::vector<std::string>{slot + "AutoSave.manifest", slot + "Kest.bnk.as",
                                                slot + "Package.prj.as", slot + "Package.sng.as"}));
    for (size_t arrived = 0; arrived + 1 < coming.size(); ++arrived)
        Bring(OtherComputer(), ThisComputer(), coming[arrived]);
    const tFiles halfSynced = FilesUnder(ThisComputer());
    const cSeen half = StartAnswering(kAlertOK);
    EXPECT_FALSE(half.opened.offered);
    EXPECT_EQ(half.alerts, std::vector<std::string>{"The auto-saved version is incomplete: 'Package.sng.as' is "
                                                    "missing."});
    ExpectOpened(half.opened, kSaved);
    EXPECT_TRUE(FilesUnder(ThisComputer()) == halfSynced) << "a start wrote into the folder";
    EXPECT_TRUE(ToBring(ThisComputer(), OtherComputer()).empty()) << "a start here wrote what syncs back";

    Bring(OtherComputer(), ThisComputer(), coming.back());
    for (const char* label : {"the next start here", "the start after"})
    {
        SCOPED_TRACE(label);
        const cSeen next = StartAnswering(kAlertOK);
        EXPECT_TRUE(next.opened.offered) << "the other computer's work is no longer offered";
        ExpectOpened(next.opened, kOtherComputer);
    }
    SyncAll(ThisComputer(), OtherComputer());
    OnTheOtherComputer([] {
        SCOPED_TRACE("a start there");
        const cSeen there = StartAnswering(kAlertOK);
        EXPECT_TRUE(there.opened.offered) << "the other computer's own work is no longer offered there";
        ExpectOpened(there.opened, kOtherComputer);
    });
}

// K saved on both computers; here it was changed and closed, which keeps
// the change beside the last save; there it was saved anew, which the sync
// brings here, the last save this auto-save was made over becoming the
// save before. The next start here offers the change all the same, with
// both answers, saying the last save came since: "Auto Save" opens it, and
// so does every start until "My Last Save", which opens the other
// computer's save and keeps the change aside, a version of its own that
// opens whole. The start after asks nothing, and a Save loses nothing.
TEST(SyncedComputersTest, AnAutoSaveMadeOverASaveReplacedSinceIsOfferedWithBothAnswersAndKeptAsideByTheOther)
{
    SaveK();
    CopyToTheOtherComputer();
    ChangeAndClose(kAuto);
    OnTheOtherComputer([] { ChangeAndSave(kOtherComputer); });
    BringTheOtherComputersSave();
    const std::string offer = "It was auto-saved over an earlier save: the last save came since. Do you wish to load "
                              "the auto saved version?";
    for (const char* label : {"the first start", "the second start"})
    {
        SCOPED_TRACE(label);
        const cSeen taken = StartAnswering(kAlertOK);
        EXPECT_TRUE(taken.opened.offered) << "the change made here is no longer offered";
        EXPECT_EQ(taken.alerts, std::vector<std::string>{offer});
        ExpectOpened(taken.opened, kAuto);
    }
    const cSeen other = StartAnswering(kAlertNo);
    EXPECT_EQ(other.alerts, std::vector<std::string>{offer});
    ExpectOpened(other.opened, kOtherComputer);
    const cSeen after = StartAnswering(kAlertOK);
    EXPECT_TRUE(after.alerts.empty()) << after.alerts[0];
    ExpectOpened(after.opened, kOtherComputer);
    ExpectKept({kAuto});
    ChangeAndSave(kAutoAgain);
    ExpectKept({kAuto});
}

// The same where this computer's run was still open as the other's save
// came, no lock seen between them: its changed close asks which way to keep
// its changes ("Other Save of Project"), and the session ends while it
// asks. The changes are kept beside that save, and the next two starts
// offer them, saying the last save came since.
TEST(SyncedComputersTest, ALogOutWhileTheCloseAsksAboutASyncedSaveKeepsTheChangesOfferedOverTheNextTwoStarts)
{
    SaveK();
    CopyToTheOtherComputer();
    OnTheOtherComputer([] { ChangeAndSave(kOtherComputer); });
    cOtherRun run = LaunchOtherRunWithLocks(eFileLocks::kReal, false, "", {"QUIL_INSTANCE_LEAVES_QUESTIONS=1"});
    WaitUntilSettled(run);
    BringTheOtherComputersSave();
    TellToClose(run, true);
    int status = 0;
    ASSERT_EQ(WaitForTheClose(run, status), eCloseState::kAsking) << "the close did not ask about the synced save";
    kill(run.pid, SIGTERM);
    kill(run.pid, SIGCONT);
    ASSERT_EQ(WaitForTheClose(run, status), eCloseState::kEnded) << "a question held the close after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitNormal) << status;
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cSeen next = StartAnswering(kAlertOK);
        EXPECT_TRUE(next.opened.offered) << "the changes kept at the log-out are not offered";
        EXPECT_EQ(next.alerts, std::vector<std::string>{"It was auto-saved over an earlier save: the last save came "
                                                        "since. Do you wish to load the auto saved version?"});
        ExpectOpened(next.opened, kAuto);
    }
}
} // namespace SyncedComputers
