#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AutoSaveStarts.h"
#include "OtherRun.h"
#include "ChildTestProgram.h"
#include "CommitStepKill.h"
#include "LockOfAnotherRun.h"
#include "app/GlobalSettings.h"
#include "app/WidgetStatusBar.h"
#include "base/RecoveryFiles.h"
#include "base/StatusNotice.h"
#include "project/ui/SetupPanelProject.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// The exit auto-save and the start's offer of it, over several starts of
// the real program on one data home: what the user takes back stays
// recoverable until saved, declined or replaced; what the user declines
// leaves the last save whole; and whether the offer comes depends on the
// project's folder, not on which program closed last.
namespace AutoSaveOffer
{
namespace
{
using namespace AutoSaveStarts;

enum class eAnswer
{
    kAutoSave,
    kMyLastSave,
};

// What the user does once the start has settled, before closing.
enum class eThen
{
    kNothing,
    kEdit,
    kSave,
};

void Act(eThen then, const cVersion& edit)
{
    if (then == eThen::kEdit)
        Change(edit);
    else if (then == eThen::kSave)
    {
        cProject* project = CurrentProject();
        EXPECT_TRUE(project->Save(project->GetPath(), eGeneration::kLastSave)) << project->GetErrorText().CStr();
    }
}

// One start of the program: an auto-save offer gets the answer, an alert
// that offers only the last save "My Last Save"; once the start has
// settled, what it opened is recorded, the user does what is asked and
// closes the window.
cOpened Start(eAnswer answer, eThen then = eThen::kNothing, const cVersion& edit = kSaved)
{
    cOpened opened;
    RunStart(
        [&](cWidgetAlert& alert) {
            const bool aboutAutoSave = std::string(alert.GetName()).rfind("Autosaved Project '", 0) == 0;
            const bool takeable = std::string(alert.GetButton(kAlertOK)->GetName()) == "Auto Save";
            opened.offered = opened.offered || (aboutAutoSave && takeable);
            if (aboutAutoSave && !takeable)
                opened.instead = AlertText(alert);
            return answer == eAnswer::kAutoSave && takeable ? kAlertOK : kAlertNo;
        },
        [&] {
            Record(opened);
            Act(then, edit);
        });
    return opened;
}

// The first two starts of every row: K saved, then changed at the next
// start and closed, which auto-saves it.
struct cHistory
{
    tFiles lastSave, autoSave;
};

cHistory SaveAndAutoSaveK()
{
    cHistory history;
    SaveK();
    history.lastSave = Files(kLastSaveFiles);
    const cOpened second = Start(eAnswer::kMyLastSave, eThen::kEdit, kAuto);
    EXPECT_FALSE(second.offered);
    ExpectOpened(second, kSaved);
    history.autoSave = AutoSaveFiles();
    EXPECT_TRUE(Files(kLastSaveFiles) == history.lastSave) << "the exit auto-save changed the last save";
    return history;
}

// A later start: offered or not, what it opened, and that it opened one
// save's files whole, byte for byte (the bank as held against the file).
struct cNext
{
    bool offered;
    eAnswer answer;
    cVersion opens;
};

void ExpectStart(const cNext& next, const char* label)
{
    SCOPED_TRACE(label);
    const bool fromAutoSave = next.offered && next.answer == eAnswer::kAutoSave;
    const tFiles before = fromAutoSave ? AutoSaveFiles() : Files(kLastSaveFiles);
    const cOpened opened = Start(next.answer);
    EXPECT_EQ(opened.offered, next.offered);
    ExpectOpened(opened, next.opens);
    EXPECT_TRUE(opened.bank == before.at(fromAutoSave ? "Kest.bnk.as" : "Kest.bnk")) << "not that save's bank";
    EXPECT_EQ(opened.modified, fromAutoSave) << "taken from the auto-save, the project differs from its last save";
}
} // namespace

// Edit, close, start and answer the offer, then: (a) close untouched, (b)
// edit once more and close, (c) save, (d) close and decline at the next
// start; and decline at once. Each row's next two starts say what they
// offer and open; the last save stays byte for byte as it was unless the
// user saved, and what opens is always one save whole.
TEST(AutoSaveOfferTest, WorkRecoveredOrDeclinedAtAStartStaysWholeOverTheNextTwoStarts)
{
    struct cRow
    {
        const char* name;
        eAnswer answer;
        eThen then;
        cNext fourth, fifth;
    };
    const cRow rows[] = {
        {"(a) Auto Save, closed untouched",
         eAnswer::kAutoSave,
         eThen::kNothing,
         {true, eAnswer::kAutoSave, kAuto},
         {true, eAnswer::kAutoSave, kAuto}},
        {"(b) Auto Save, edited once more",
         eAnswer::kAutoSave,
         eThen::kEdit,
         {true, eAnswer::kAutoSave, kAutoAgain},
         {true, eAnswer::kAutoSave, kAutoAgain}},
        {"(c) Auto Save, then saved",
         eAnswer::kAutoSave,
         eThen::kSave,
         {false, eAnswer::kAutoSave, kAuto},
         {false, eAnswer::kAutoSave, kAuto}},
        {"(d) Auto Save, then My Last Save at the next start",
         eAnswer::kAutoSave,
         eThen::kNothing,
         {true, eAnswer::kMyLastSave, kSaved},
         {false, eAnswer::kAutoSave, kSaved}},
        {"My Last Save",
         eAnswer::kMyLastSave,
         eThen::kNothing,
         {false, eAnswer::kAutoSave, kSaved},
         {false, eAnswer::kAutoSave, kSaved}},
    };
    for (const cRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const cHistory history = SaveAndAutoSaveK();
        const cOpened third = Start(row.answer, row.then, kAutoAgain);
        EXPECT_TRUE(third.offered);
        const bool taken = row.answer == eAnswer::kAutoSave;
        ExpectOpened(third, taken ? kAuto : kSaved);
        EXPECT_TRUE(third.bank == (taken ? history.autoSave.at("Kest.bnk.as") : history.lastSave.at("Kest.bnk")))
            << "not that save's bank";
        EXPECT_EQ(third.modified, taken) << "taken from the auto-save, the project differs from its last save";
        const tFiles lastSave = row.then == eThen::kSave ? Files(kLastSaveFiles) : history.lastSave;

        ExpectStart(row.fourth, "the next start");
        ExpectStart(row.fifth, "the start after");
        EXPECT_TRUE(Files(kLastSaveFiles) == lastSave) << "an auto-save or a start changed the last save";
        if (row.then == eThen::kSave)
        {
            EXPECT_TRUE(AutoSavesOf(kProject).empty()) << "an auto-save outlived the save it stands for";
        }
    }
}

// A close says on the error output that it saves the project's changes
// first only when it writes them: a project taken from its auto-save and
// left as it was writes nothing, and says nothing of saving.
TEST(AutoSaveOfferTest, ACloseSaysItSavesTheChangesOnlyWhenItWritesThem)
{
    SaveAndAutoSaveK();
    for (const eThen then : {eThen::kNothing, eThen::kEdit})
    {
        SCOPED_TRACE(then == eThen::kEdit ? "edited" : "left as it was");
        testing::internal::CaptureStderr();
        const cOpened opened = Start(eAnswer::kAutoSave, then, kAutoAgain);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(opened.offered);
        EXPECT_EQ(said.find("closing: the changes to project 'K' are saved first") != std::string::npos,
                  then == eThen::kEdit)
            << said;
    }
}

namespace
{
// A start whose "My Last Save" came while another save held K's folder:
// what it opened, and what the bar said after the load's own message.
struct cHeldDecline
{
    cOpened opened;
    std::string told;
};

// One start that answers the offer with "My Last Save" while K's folder is
// held as a save holds it (another run's close at work), and closes once
// the bar has said something after the load's own message, or at the frame
// limit.
cHeldDecline DeclineWhileTheFolderIsHeld()
{
    cHeldDecline start;
    const cLockOfAnotherRun save(InProject(kCommitLockName));
    EXPECT_TRUE(save.IsHeld());
    cAlertAnswerer alerts;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (!start.told.empty() || alerts.Answer([](cWidgetAlert&) { return kAlertNo; }))
            return;
        const std::string message = ui->GetStatusBar()->GetMessageText();
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || message.empty() ||
            message.rfind("Loaded Project '", 0) == 0)
            return;
        start.told = message;
        Record(start.opened);
        PushQuit();
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    return start;
}
} // namespace

// "My Last Save" while another save holds K's folder (another run's close
// at work) cannot mark the decline: the last save opens, the bar then says
// the auto-save stays offered, and the next start offers it again, where
// "My Last Save" declines it; the start after offers nothing.
TEST(AutoSaveOfferTest, ADeclineAnotherSaveKeptFromBeingMarkedIsToldAndOfferedAgain)
{
    const cHistory history = SaveAndAutoSaveK();
    const cHeldDecline held = DeclineWhileTheFolderIsHeld();
    EXPECT_EQ(held.told, "The auto-saved version of 'K' stays offered: another save was at work");
    ExpectOpened(held.opened, kSaved);
    ExpectStart({true, eAnswer::kMyLastSave, kSaved}, "the next start");
    ExpectStart({false, eAnswer::kAutoSave, kSaved}, "the start after");
    EXPECT_TRUE(Files(kLastSaveFiles) == history.lastSave) << "a start changed the last save";
}

// An archive zipped carelessly from K's folder while it held an auto-save
// (its ".as" files and their list) is imported from the project page and
// closed untouched: the next two starts offer nothing and open the
// archive's last save, as the archive's own machine would have at its
// "My Last Save", never a "more recent version" the user did not make here.
TEST(AutoSaveOfferTest, AnArchiveCarryingAnAutoSaveOpensAsItsLastSaveOverTheNextTwoStarts)
{
    const cHistory history = SaveAndAutoSaveK();
    const std::string archive = InProcessDocuments() + "/User/Projects/Carried.qpk";
    ASSERT_EQ(std::system(("cd '" + InProject("") + "' && zip -q -r '" + archive + "' . >/dev/null").c_str()), 0);
    const char kCarried[] = "User/Projects/Carried.prj";
    std::string imported;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (!imported.empty())
            return;
        if (ui->GetAlert()->IsShown())
        {
            ClickWidget(ui->GetAlert()->GetButton(kAlertNo));
            return;
        }
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        // As the project page's load runs it, on this thread instead of the job's.
        cProject* project = CurrentProject();
        project->Deactivate();
        cSetupPanelProject::cJobLoadProject load(project, cGenString("User/Projects/Carried.qpk"));
        load.Run(nullptr);
        EXPECT_TRUE(load.result) << load.errorText.CStr();
        project->Activate();
        imported = project->GetPath().CStr();
        cGlobalSettings::GetInstance()->SetRecentProject(imported.c_str());
        PushQuit();
    });
    application->RunQuickly();
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_EQ(imported, kCarried);
    const std::string carriedBank = ReadBytes(InProcessDocuments() + "/" + kCarried + "/Kest.bnk");
    EXPECT_TRUE(carriedBank == history.lastSave.at("Kest.bnk"));
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cOpened opened = Start(eAnswer::kAutoSave);
        EXPECT_FALSE(opened.offered) << "an auto-save came in with the archive";
        EXPECT_EQ(opened.path, kCarried);
        EXPECT_EQ(opened.tempo, kSaved.tempo);
        EXPECT_EQ(opened.sound, kSaved.sound);
        EXPECT_TRUE(opened.bank == carriedBank) << "not the archive's last save's bank";
        EXPECT_FALSE(opened.modified);
    }
}

namespace
{
// K auto-saved, then its folder changed: offered or not, what the start
// says of it when it offers only the last save.
struct cChangedFolder
{
    const char* what;
    std::function<void()> change;
    bool offered;
    const char* instead;
};

// Each start that meets the changed folder opens the last save as the
// folder now holds it, byte for byte, and says why (after trying the
// auto-save when it offered it), the same at the next two starts: its
// notice is no answer, and nothing of the folder changes, the auto-save
// looked at again each time.
void ExpectTheLastSaveOpensAndSaysWhy(const cChangedFolder& row)
{
    SCOPED_TRACE(row.what);
    const cHistory history = SaveAndAutoSaveK();
    row.change();
    const tFiles folder = FolderFiles();
    for (const char* label : {"the start", "the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cOpened opened = Start(eAnswer::kAutoSave);
        EXPECT_EQ(opened.offered, row.offered);
        EXPECT_EQ(opened.instead, row.instead);
        ExpectOpened(opened, kSaved);
        EXPECT_TRUE(opened.bank == history.lastSave.at("Kest.bnk")) << "not the last save's bank";
        EXPECT_FALSE(opened.modified);
        EXPECT_FALSE(std::filesystem::exists(InProject("AutoSave.declined"))) << "a notice taken for an answer";
    }
    EXPECT_TRUE(FolderFiles() == folder) << "a start changed the last save or the auto-save";
}
} // namespace

// An auto-save that is not whole is never offered nor taken in part: one
// whose file changed after it was written is not offered, and the start
// says why, with the last save as the one choice; an earlier version's,
// which has no manifest and is offered, fails whole when a file of it does
// not read, and the start says so and opens the last save. Neither notice
// is an answer: each start says the same, and none writes.
TEST(AutoSaveOfferTest, AnAutoSaveThatIsNotWholeIsToldAtEachStartAndNoStartWritesOverTheNextTwoStarts)
{
    const cChangedFolder rows[] = {
        {"a file of it changed",
         [] {
             std::string song = ReadBytes(InAutoSave("Package.sng.as"));
             song[song.size() / 2] = char(song[song.size() / 2] ^ 1);
             std::ofstream(InAutoSave("Package.sng.as"), std::ios::binary) << song;
         },
         false, "The auto-saved version is incomplete: 'Package.sng.as' is not as it was saved."},
        {"an earlier version's, a file of it cut short",
         [] {
             AutoSaveSlots::MoveBesideTheSaves(InProject(""));
             std::filesystem::remove(InProject("AutoSave.manifest"));
             std::filesystem::resize_file(InProject("Package.sng.as"), 40);
         },
         true, "The auto-saved version couldn't be loaded: Song file is not the expected size."},
    };
    for (const auto& row : rows)
        ExpectTheLastSaveOpensAndSaysWhy(row);
}

// One document of K's last save put back from the save before, or changed
// inside though it still reads (a restore, a sync tool, a failing disk),
// after a close auto-saved K: the last save is a mixture, no longer whole,
// and the auto-save, whole and made over it, is the newest version that is.
// The next two starts offer it as that, its other answer the save before;
// taken and closed untouched, it stays as it was, and so does every file of
// the last save.
TEST(AutoSaveOfferTest, AnAutoSaveOverALastSaveWithOneDocumentPutBackOrChangedIsOfferedAsTheNewestOverTheNextTwoStarts)
{
    const struct
    {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"the project file put back from the save before",
         [] {
             std::filesystem::copy_file(InProject("Package.prj.bak"), InProject("Package.prj"),
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"the song put back from the save before",
         [] {
             std::filesystem::copy_file(InProject("Package.sng.bak"), InProject("Package.sng"),
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"the project file changed inside, still reading",
         [] {
             std::string project = ReadBytes(InProject("Package.prj"));
             const size_t version = project.find("SaveVersion=\"") + std::strlen("SaveVersion=\"");
             project.insert(version, "7");
             std::ofstream(InProject("Package.prj"), std::ios::binary) << project;
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        SaveKTwice(kAutoAgain);
        Start(eAnswer::kMyLastSave, eThen::kEdit, kAuto);
        const tFiles autoSave = AutoSaveFiles();
        row.change();
        const tFiles lastSave = Files(kLastSaveFiles);
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            std::string said, other;
            const cOpened next = OtherRun::RunStart({[&](cWidgetAlert& alert) -> int32_t {
                                                         said = AlertText(alert);
                                                         other = alert.GetButton(kAlertNo)->GetName();
                                                         return kAlertOK;
                                                     },
                                                     nullptr});
            EXPECT_TRUE(next.offered);
            EXPECT_EQ(said, "The last save is not whole: the auto-saved version is whole and newer. Do you wish to "
                            "load it, or the older save before the last?");
            EXPECT_EQ(other, "Save Before");
            ExpectOpened(next, kAuto);
            EXPECT_TRUE(next.bank == autoSave.at("Kest.bnk.as")) << "not the auto-save's bank";
            EXPECT_TRUE(AutoSaveFiles() == autoSave) << "the auto-save changed";
            EXPECT_TRUE(Files(kLastSaveFiles) == lastSave) << "a start changed the last save";
        }
    }
}

// A manifest made by hand that names only the auto-save's project file,
// beside song and bank files it does not name: those are none of its own
// (a file beside an auto-save no longer keeps it from being offered), so it
// is offered, but "Auto Save" reads only what it names, never a mixture of
// those files or the last save's with it, and fails whole: the start says
// so and opens the last save, at each start alike.
TEST(AutoSaveOfferTest, AnAutoSaveIsTakenOnlyFromTheFilesItsManifestNamesOverTheNextTwoStarts)
{
    ExpectTheLastSaveOpensAndSaysWhy({"a manifest naming only the project file",
                                      [] {
                                          const std::string manifest = ReadBytes(InAutoSave("AutoSave.manifest"));
                                          const size_t line = manifest.find("Package.prj.as\t");
                                          std::ofstream(InAutoSave("AutoSave.manifest"), std::ios::binary)
                                              << "auto-save manifest 1\n"
                                              << manifest.substr(line, manifest.find('\n', line) - line + 1);
                                      },
                                      true, "The auto-saved version couldn't be loaded: The song file is missing."});
}

// Where the file system gives a project no lock (a mount that does not show
// another machine's), two runs may still meet in one project folder: a
// restart while the last run's exit auto-save is still at work (a slow disk
// holds it between two of its writes), or a second window open beside the
// first. Each run then acts only on the auto-save it read or was offered: a
// decline never hides the one another run wrote since, an alert that says
// to try again lets the user try again, and a close or a save leaves
// another run's auto-save where it is; over the next starts the work the
// other run kept is still offered, kept aside, or said to be made over
// another save.
namespace
{
using namespace OtherRun;

// K saved and auto-saved; another run took that auto-save. On a slow disk
// it has already changed K and is closing, its exit held at the first
// rename named; as a second instance it waits for the word to close.
cOtherRun AnotherRunTookTheAutoSave(bool slowDisk, const char* holds)
{
    SaveAndAutoSaveK();
    cOtherRun other = StartOtherRun(true, slowDisk ? holds : "", true);
    if (slowDisk)
    {
        TellToClose(other, true);
        WaitUntilHeld(other);
    }
    return other;
}

} // namespace

// The other run a parent asked for, its pipes and the data home named in the
// environment, its exit held where asked; it leaves with the program's exit
// status.
TEST(AutoSaveOfferInstancesTest, DISABLED_OneInstance)
{
    const char* request = std::getenv("QUIL_INSTANCE_CHILD");
    const char* holds = std::getenv("QUIL_INSTANCE_HOLDS");
    SetFileLocks(FileLocksNamed(std::getenv("QUIL_PROJECT_LOCKS")), kProjectLockName);
    ASSERT_NE(request, nullptr);
    int readyFd = -1, commandFd = -1;
    char answer[16] = {}, dataHome[4096] = {};
    ASSERT_EQ(std::sscanf(request, "%d %d %15s %4095s", &readyFd, &commandFd, answer, dataHome), 4);
    const bool take = std::string(answer) == "take";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", dataHome, 1);
    fcntl(commandFd, F_SETFL, O_NONBLOCK);

    class cHeldApplication : public cScriptedApplication
    {
    public:
        using cScriptedApplication::cScriptedApplication;
        bool HandleTerminate() override
        {
            HoldAtRenamesTo(holds.c_str());
            return cScriptedApplication::HandleTerminate();
        }
        std::string holds;
    };
    // Asked, the run also tells when its start waits for the project
    // another run has open ('W'), and closes from there when told to.
    const bool tellsWait = std::getenv("QUIL_INSTANCE_TELLS_WAIT") != nullptr;
    // Asked, it leaves a question of its close unanswered, as a user gone
    // does: each time the question has shown for an alert's frames, it
    // tells so ('Q') and stands still until it is let go on.
    const bool leavesQuestions = std::getenv("QUIL_INSTANCE_LEAVES_QUESTIONS") != nullptr;
    bool ready = false, closing = false, toldWait = false;
    int questionFrames = 0;
    cAlertAnswerer alerts;
    auto* application = new cHeldApplication(0, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (leavesQuestions && closing && ui->GetAlert()->IsShown())
        {
            const char asked = 'Q';
            if (++questionFrames % kAlertFrames == 0 && write(readyFd, &asked, 1) == 1)
                raise(SIGSTOP);
            return;
        }
        // A close held by a question is answered "Don't Save": a test that
        // meets one fails on what was lost rather than waits forever.
        if (alerts.Answer(
                [&](cWidgetAlert& alert) { return !closing && take && IsOffer(alert) ? kAlertOK : kAlertNo; }))
            return;
        if (closing)
            return;
        if (!ready && !toldWait)
        {
            if (tellsWait && ui->GetProgress()->IsShown() && StatusText().rfind("Waiting for ", 0) == 0)
            {
                const char mark = 'W';
                toldWait = write(readyFd, &mark, 1) == 1;
                return;
            }
            const char mark = 'R';
            ready = ui->GetStartup()->GetState() == cWidgetStartup::kFinished && !ui->GetProgress()->IsShown() &&
                    write(readyFd, &mark, 1) == 1;
            return;
        }
        char command = 0;
        const ssize_t count = read(commandFd, &command, 1);
        if (count == 1 && command == 'E')
            Change(take ? kOtherRun : kAuto);
        closing = count >= 0;
        if (closing)
            PushQuit();
    });
    application->holds = holds ? holds : "";
    application->RunQuickly();
    // Asked, the holds stand from the start on, as for what an answer
    // writes there, and not again at the close.
    if (std::getenv("QUIL_INSTANCE_HOLDS_FROM_START"))
    {
        HoldAtRenamesTo(application->holds.c_str());
        application->holds.clear();
    }
    int status = 0;
    {
        cPlatformShell shell(application, UndrawnRendererHooks());
        status = shell.Run();
    }
    _exit(status);
}

// Two instances with K open; one changes it and closes, the other closes
// untouched, in either order: the next start offers the change.
TEST(AutoSaveOfferInstancesTest, TheInstanceThatAutoSavedIsOfferedWhicheverClosesLast)
{
    const cUnseenProjectLocks unseen;
    for (const bool changedClosesFirst : {true, false})
    {
        SCOPED_TRACE(changedClosesFirst ? "the changed one closes first" : "the untouched one closes first");
        ASSERT_NO_FATAL_FAILURE(SaveK());
        cOtherRun untouched = StartOtherRun(false, "", true);
        cOtherRun changed = StartOtherRun(false, "", true);
        for (cOtherRun* run : changedClosesFirst ? std::initializer_list<cOtherRun*>{&changed, &untouched}
                                                 : std::initializer_list<cOtherRun*>{&untouched, &changed})
        {
            TellToClose(*run, run == &changed);
            WaitUntilEnded(*run);
        }
        const cOpened next = TakeWhatIsOffered();
        EXPECT_TRUE(next.offered);
        ExpectOpened(next, kAuto);
    }
}

// The other run took K's auto-save, changed it and is closing when this
// run starts and is offered the auto-save as it was. On a slow disk the
// other run's exit is held while it writes its own auto-save, first at its
// first document, then with the whole of it written aside, about to take its
// name: its close holds the folder, and writes nothing over the auto-save
// offered, so "Auto Save" opens that one whole, and "My Last Save" opens the
// last save, the auto-save declined staying offered as the close's hold
// kept it from going aside. With a second instance open, the other run's
// exit ends while the offer shows, having let go of the auto-save offered:
// "Auto Save" is refused, and the alert lets the user try again, which
// offers the other run's; "My Last Save" declines the one offered, which is
// no longer there. Either way the next two starts offer the other run's.
TEST(AutoSaveOfferInstancesTest, ADeclineOrARetryAtTheStartNeverHidesTheAutoSaveAnotherRunWrote)
{
    const cUnseenProjectLocks unseen;
    const struct
    {
        const char* name;
        bool slowDisk;
        int32_t answer;
        const char* refusal;
        int offers;
        cVersion opens;
    } rows[] = {
        {"a slow disk, Auto Save while its close holds the folder", true, kAlertOK, "", 1, kAuto},
        {"a slow disk, My Last Save while its close holds the folder", true, kAlertNo, "", 1, kSaved},
        {"a second instance, Auto Save once it closed, then Try Again", false, kAlertOK,
         "Another run of Quilwright auto-saved 'K' meanwhile.", 2, kOtherRun},
        {"a second instance, My Last Save once it closed", false, kAlertNo, "", 1, kSaved},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        cOtherRun other = AnotherRunTookTheAutoSave(row.slowDisk, "Kest.bnk.as Auto-saved/");
        int offers = 0;
        std::string refusal;
        const cOpened opened = RunStart({[&](cWidgetAlert& alert) -> int32_t {
                                             if (IsOffer(alert) && ++offers == 1)
                                             {
                                                 if (row.slowDisk)
                                                 {
                                                     LetGoOn(other);
                                                     WaitUntilHeld(other);
                                                 }
                                                 else
                                                 {
                                                     TellToClose(other, true);
                                                     WaitUntilEnded(other);
                                                 }
                                                 return row.answer;
                                             }
                                             if (IsOffer(alert))
                                                 return kAlertOK;
                                             refusal = alert.firstLine.CStr();
                                             return OffersTryAgain(alert) ? kAlertOK : kAlertNo;
                                         },
                                         nullptr});
        LetGoOn(other);
        WaitUntilEnded(other);
        EXPECT_EQ(offers, row.offers);
        EXPECT_EQ(refusal, row.refusal);
        ExpectOpened(opened, row.opens);
        ExpectTheNextTwoStartsOffer(kOtherRun);
        ExpectKept({});
    }
}

// This run took K's auto-save while the other run, which had taken it too,
// changed it and was closing (its exit held on a slow disk, or a second
// instance). Closed untouched, this run writes nothing over the other run's
// auto-save; changed, its close asks nothing and keeps its own changes (on
// a slow disk once the other run's save, which held the folder, has ended)
// as an auto-save of its own beside the other run's, which it never
// touches: each close writes a folder of its own, over nothing, so the
// other run's is no longer kept aside first. The next two starts offer the
// newest changes, and their take keeps the other run's aside, a kept
// version that opens whole; declined, they are kept aside too, and the
// start after offers nothing: nothing either run kept is lost. Closed
// untouched, the next two starts offer the other run's.
TEST(AutoSaveOfferInstancesTest, ACloseBesideAnotherRunsAutoSaveLosesNeitherOverTheNextStarts)
{
    const cUnseenProjectLocks unseen;
    const struct
    {
        const char* name;
        bool slowDisk;
        bool changed;
    } rows[] = {
        {"a slow disk, closed untouched", true, false},
        {"a slow disk, changed", true, true},
        {"a second instance, closed untouched", false, false},
        {"a second instance, changed", false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        cOtherRun other = AnotherRunTookTheAutoSave(row.slowDisk, "Kest.bnk.as");
        std::vector<std::string> asked;
        const cOpened opened = RunStart({[&](cWidgetAlert& alert) {
                                             if (!IsHeldClose(alert))
                                                 return IsOffer(alert) ? kAlertOK : kAlertNo;
                                             // The close waits for the other run's save, then tries again.
                                             asked.push_back(alert.GetName());
                                             LetGoOn(other);
                                             WaitUntilEnded(other);
                                             return kAlertOK;
                                         },
                                         [&] {
                                             if (!row.slowDisk)
                                             {
                                                 TellToClose(other, true);
                                                 WaitUntilEnded(other);
                                             }
                                             if (row.changed)
                                                 Change(kAutoAgain);
                                         }});
        LetGoOn(other);
        WaitUntilEnded(other);
        ExpectOpened(opened, kAuto);
        EXPECT_EQ(asked, row.slowDisk && row.changed ? std::vector<std::string>{"Failed to Save Project 'K'"}
                                                     : std::vector<std::string>{})
            << "the close asked of another run's auto-save";
        if (!row.changed)
        {
            ExpectTheNextTwoStartsOffer(kOtherRun);
            ExpectKept({});
            continue;
        }
        ExpectTheNextTwoStartsOffer(kAutoAgain);
        const cOpened declined =
            RunStart({[](cWidgetAlert& alert) { return IsOffer(alert) ? kAlertNo : kAlertOK; }, nullptr});
        EXPECT_TRUE(declined.offered);
        ExpectOpened(declined, kSaved);
        const cOpened after = TakeWhatIsOffered();
        EXPECT_FALSE(after.offered) << "an auto-save beside the kept versions";
        ExpectOpened(after, kSaved);
        ExpectKept({kOtherRun, kAutoAgain});
    }
}

// Where no lock keeps a second window from K, the two windows' Save and
// close meet in either order. A Save that meets the auto-save the other
// window's close kept leaves it where it is, whole: a Save lets go only the
// auto-save its own run took or wrote, and no longer keeps another aside.
// The next start offers the other window's work as made over an earlier
// save; "My Last Save" opens the last save and keeps that work aside, a
// kept version that opens whole, and the start after opens the last save
// without a word. A close after the other window's Save writes no
// auto-save over a save it never saw, which no start would offer: it asks,
// and with Don't Save writes nothing, so the next two starts open the last
// save without a word.
TEST(AutoSaveOfferInstancesTest, WhereNoLockGuardsAProjectASaveAndAnotherWindowsCloseNeverHideEachOther)
{
    const cUnseenProjectLocks unseen;
    for (const bool saveFirst : {false, true})
    {
        SCOPED_TRACE(saveFirst ? "this window saves, then the other closes" : "the other closes, then this saves");
        ASSERT_NO_FATAL_FAILURE(SaveK());
        cOtherRun other = StartOtherRun(false, "", true);
        std::string told;
        RunStart({[](cWidgetAlert& alert) { return IsOffer(alert) ? kAlertOK : kAlertNo; },
                  [&] {
                      if (!saveFirst)
                      {
                          TellToClose(other, true);
                          WaitUntilEnded(other);
                      }
                      Change(kAutoAgain);
                      cProject* project = CurrentProject();
                      EXPECT_TRUE(project->Save(project->GetPath(), eGeneration::kLastSave))
                          << project->GetErrorText().CStr();
                      cGenStringFixed<512> notice;
                      while (TakeStatusNotice(notice))
                          told = notice.CStr();
                      if (saveFirst)
                      {
                          TellToClose(other, true);
                          WaitUntilEnded(other);
                      }
                  }});
        WaitUntilEnded(other);
        EXPECT_EQ(told, "");
        EXPECT_EQ(AutoSavesOf(kProject).size(), saveFirst ? 0u : 1u)
            << (saveFirst ? "an auto-save over a save its window never saw" : "the other window's work let go");
        for (const bool first : {true, false})
        {
            SCOPED_TRACE(first ? "the next start" : "the start after");
            std::string said;
            const cOpened next = RunStart({[&](cWidgetAlert& alert) {
                                               said = AlertText(alert);
                                               return kAlertNo;
                                           },
                                           nullptr});
            const bool offered = first && !saveFirst;
            EXPECT_EQ(next.offered, offered) << "offered over a save it was not made from";
            EXPECT_EQ(said, offered ? "It was auto-saved over an earlier save: the last save came since. Do you wish "
                                      "to load the auto saved version?"
                                    : "");
            ExpectOpened(next, kAutoAgain);
        }
        ExpectKept(saveFirst ? std::vector<cVersion>{} : std::vector<cVersion>{kAuto});
    }
}

namespace
{
// The one answer of an alert that offers nothing: its OK, or else "My Last
// Save".
int32_t AnswerAlone(cWidgetAlert& alert) { return alert.GetButton(kAlertOK)->GetName()[0] ? kAlertOK : kAlertNo; }

// K saved twice, the save before at kBefore; then changed and closed, which
// auto-saves the change beside the last save; then the last save's song cut
// short, as a failing disk leaves it.
constexpr cVersion kBefore = {90.0f, "Before"};

void AutoSaveBesideADamagedLastSave()
{
    SaveKTwice(kBefore);
    Start(eAnswer::kMyLastSave, eThen::kEdit, kAuto);
    ASSERT_EQ(AutoSavesOf(kProject).size(), 1u) << "the close kept no auto-save";
    std::filesystem::resize_file(InProject("Package.sng"), std::filesystem::file_size(InProject("Package.sng")) / 2);
}
} // namespace

// Beside a damaged last save, the auto-save is the newest version that reads
// whole, and the start offers it, its other answer the save before, which
// opens whole, Save lit for it in the last save's place, and keeps the
// auto-save aside as a kept version, which opens whole. Closed untouched,
// nothing more is written: the next two starts open the save before again
// unasked, or, where another save kept the answer from keeping it aside,
// offer the auto-save as the newest version again. Changed, the close asks
// nothing and keeps the change as an auto-save of its own beside the last
// save, which the next two starts offer for what it holds. The auto-save
// the answer could not keep aside was not this run's: the close never
// touches it, and it stays where it is, whole, listed on the project page
// (the close no longer keeps it aside first, as it writes its own in a
// folder of its own, over nothing), until the take of the close's keeps it
// aside, a kept version. Holds the help's "Closing without a
// change writes nothing, and the next start opens the same version in the
// same words." and "Closing with changes keeps them beside the last save,
// and the next start offers them for what they are".
TEST(AutoSaveOfferTest, AChangedCloseBesideTheNewestWholeAutoSaveDeclinedOrNotLosesNeitherOverTheNextTwoStarts)
{
    constexpr char kNewest[] = "The last save is not whole: the auto-saved version is whole and newer.";
    constexpr char kInstead[] = "It holds your changes to what opened in place of the last save.";
    constexpr cVersion kBeforeChanged = {95.0f, "Before changed"};
    const struct
    {
        const char* name;
        bool held;
        bool changed;
        cVersion offered;
        const char* says;
        std::vector<cVersion> kept;
    } rows[] = {
        {"kept aside by the answer, closed untouched", false, false, kBefore, "", {kAuto}},
        {"kept aside by the answer, changed", false, true, kBeforeChanged, kInstead, {kAuto}},
        {"the answer's keep held by another save, closed untouched", true, false, kAuto, kNewest, {}},
        {"the answer's keep held by another save, changed", true, true, kBeforeChanged, kInstead, {kAuto}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(AutoSaveBesideADamagedLastSave());
        const tFiles autoSave = AutoSaveFiles();
        std::unique_ptr<cLockOfAnotherRun> save;
        std::string said, other;
        // The alerts of the close, once the start has settled.
        bool closing = false;
        std::vector<std::string> asked;
        const cOpened opened =
            OtherRun::RunStart({[&](cWidgetAlert& alert) -> int32_t {
                                    if (OtherRun::IsOffer(alert))
                                    {
                                        said = alert.firstLine.CStr();
                                        other = alert.GetButton(kAlertNo)->GetName();
                                        if (row.held)
                                            save = std::make_unique<cLockOfAnotherRun>(InProject(kCommitLockName));
                                        EXPECT_TRUE(!row.held || save->IsHeld());
                                        return kAlertNo;
                                    }
                                    save.reset();
                                    if (closing)
                                        asked.push_back(alert.GetName());
                                    return AnswerAlone(alert);
                                },
                                [&] {
                                    save.reset();
                                    closing = true;
                                    if (row.changed)
                                        Change(kBeforeChanged);
                                }});
        EXPECT_EQ(said, kNewest);
        EXPECT_EQ(other, "Save Before");
        ExpectOpened(opened, kBefore);
        EXPECT_TRUE(opened.modified) << "Save is not lit for the save before, opened in the last save's place";
        EXPECT_EQ(asked, std::vector<std::string>{}) << "the close asked";
        // The auto-save the answer could not keep aside stays where it is,
        // whole; a changed close writes its own beside it, and the take of
        // that one keeps the other aside.
        const auto expectAutoSaves = [&](bool changeTaken) {
            const std::vector<tFiles> autoSaves = AutoSavesOf(kProject);
            const bool stays = row.held && !changeTaken;
            EXPECT_EQ(std::count(autoSaves.begin(), autoSaves.end(), autoSave), stays ? 1 : 0)
                << (stays ? "the auto-save offered let go unkept" : "kept aside by an answer, yet in its place");
            EXPECT_EQ(autoSaves.size(), size_t(stays) + size_t(row.changed)) << "written by a close without a change";
        };
        expectAutoSaves(false);
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            said.clear();
            const cOpened next = OtherRun::RunStart({[&](cWidgetAlert& alert) -> int32_t {
                                                         if (!OtherRun::IsOffer(alert))
                                                             return AnswerAlone(alert);
                                                         said = alert.firstLine.CStr();
                                                         return kAlertOK;
                                                     },
                                                     nullptr});
            EXPECT_EQ(said, row.says);
            ExpectOpened(next, row.offered);
        }
        expectAutoSaves(row.changed);
        ExpectKept(row.kept);
    }
}

// After My Last Save the changes declined stay until the user saves: a
// close with new changes, at the start that declined them or a later one,
// asks nothing, keeps the declined changes aside as a kept version and the
// new ones beside the last save. The next two starts offer the new changes
// as a more recent version, and the declined ones open whole from the kept
// versions; the last save stays as it was. Holds the help's "They stay until
// you save: closing with new changes moves them to the project's kept
// versions (below) and keeps the new changes in their place."
TEST(AutoSaveOfferTest, AChangedCloseAfterMyLastSaveKeepsTheDeclinedChangesAsideAndOffersTheNewOverTheNextTwoStarts)
{
    for (const bool atOnce : {true, false})
    {
        SCOPED_TRACE(atOnce ? "changed at the start that declined" : "changed at the start after");
        const cHistory history = SaveAndAutoSaveK();
        const cOpened declined = Start(eAnswer::kMyLastSave, atOnce ? eThen::kEdit : eThen::kNothing, kAutoAgain);
        EXPECT_TRUE(declined.offered);
        ExpectOpened(declined, kSaved);
        if (!atOnce)
        {
            const cOpened after = Start(eAnswer::kMyLastSave, eThen::kEdit, kAutoAgain);
            EXPECT_FALSE(after.offered) << "declined for a last save that opened whole";
            ExpectOpened(after, kSaved);
        }
        ExpectStart({true, eAnswer::kAutoSave, kAutoAgain}, "the next start");
        ExpectStart({true, eAnswer::kAutoSave, kAutoAgain}, "the start after");
        EXPECT_TRUE(Files(kLastSaveFiles) == history.lastSave) << "a close or a start changed the last save";
        ExpectKept({kAuto});
    }
}

namespace
{
// A start that takes the offer: its second line, what it opened, and what
// the bar says once it settled and is still to say.
struct cTaken
{
    std::string said;
    cOpened opened;
    std::vector<std::string> bar;
};

cTaken TakeTheOffer()
{
    cTaken start;
    OtherRun::RunStart({[&](cWidgetAlert& alert) -> int32_t {
                            if (!OtherRun::IsOffer(alert))
                                return AnswerAlone(alert);
                            start.said = alert.secondLine.CStr();
                            return kAlertOK;
                        },
                        [&] {
                            Record(start.opened);
                            const cWidgetStatusBar& bar = *cMainUI::GetInstance()->GetStatusBar();
                            start.bar = {bar.GetMessageText(), bar.GetKeptNotice()};
                            cGenStringFixed<512> notice;
                            while (TakeStatusNotice(notice))
                                start.bar.push_back(notice.CStr());
                        }});
    return start;
}
} // namespace

// Two auto-saves another computer wrote days before stand beside K's newest,
// come through a sync: the start's offer says how many stand and since when,
// "Auto Save" opens the newest and keeps the others aside (alike, one kept
// version holds them), the bar saying so, and the next start offers the one
// taken alone.
TEST(AutoSaveOfferTest, AnOfferBesideOtherAutoSavesSaysHowManyAndSinceWhenAndItsTakeKeepsThemAside)
{
    const cHistory history = SaveAndAutoSaveK();
    const std::string slot = AutoSaveSlots::SlotOf(InProcessDocuments() + "/" + kProject);
    for (const std::string older : {"2026-12-15 09.30.00 0a1b2c3d", "2026-12-16 18.05.00 4e5f6a7b"})
    {
        const std::string copy = InProject("Auto-saved/") + older;
        std::filesystem::copy(slot, copy);
        std::string manifest = ReadBytes(copy + "/AutoSave.manifest");
        manifest.replace(manifest.find("id\t") + 3, 16, older.substr(20) + older.substr(20));
        std::ofstream(copy + "/AutoSave.manifest", std::ios::binary | std::ios::trunc) << manifest;
    }
    const cTaken taken = TakeTheOffer();
    EXPECT_EQ(taken.said, "Since 15/12/2026 09:30, 3 versions were auto-saved: load the newest?");
    ExpectOpened(taken.opened, kAuto);
    const std::string told = "Loaded: 2 other auto-saved versions of 'K' are kept aside, on the project page";
    EXPECT_NE(std::find(taken.bar.begin(), taken.bar.end(), told), taken.bar.end())
        << ::testing::PrintToString(taken.bar);
    EXPECT_EQ(AutoSavesOf(kProject), std::vector<tFiles>{history.autoSave}) << "an auto-save beside the one taken";
    ExpectKept({kAuto});
    ExpectStart({true, eAnswer::kAutoSave, kAuto}, "the next start");
}
} // namespace AutoSaveOffer
