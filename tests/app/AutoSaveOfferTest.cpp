#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "ChildTestProgram.h"
#include "app/GlobalSettings.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "project/ui/SetupPanelProject.h"
#include "sequencer/Sequencer.h"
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
constexpr char kProject[] = "User/Projects/K.prj";
// The alert zooms in before it takes taps.
constexpr int kAlertFrames = 20;
// A start that never settles has failed; the program is let go.
constexpr int kFrameLimit = 900;
// The first sound of the project's own bank; its name tells which save it
// came from.
const int32_t kSound = cAnalogueSynthPresetStore::MakeId(cAnalogueSynthPresetStore::kProjectBank, 0);

const std::initializer_list<const char*> kLastSaveFiles = {"Package.prj", "Package.sng", "Kest.bnk"};
const std::initializer_list<const char*> kAutoSaveFiles = {"Package.prj.as", "Package.sng.as", "Kest.bnk.as"};

using tFiles = std::map<std::string, std::string>;

std::string InProject(const char* name) { return InProcessDocuments() + "/" + kProject + "/" + name; }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "(missing)";
}

tFiles Files(std::initializer_list<const char*> names)
{
    tFiles files;
    for (const char* name : names)
        files[name] = ReadFile(InProject(name));
    return files;
}

cAnalogueSynthPresetStore& Store()
{
    return static_cast<cAnalogueSynthPackage*>(cInstrumentPackageRegistry::GetInstance()->FindPackage("Kest"))
        ->GetStore();
}

// The project bank as the program holds it, in the bytes a save writes.
std::string BankBytes()
{
    Store().ExportMapBegin();
    if (!SaveBank(Store(), cAnalogueSynthPresetStore::kProjectBank, cGenString("User/Bank held"), nullptr, false))
        return "(not written)";
    const std::string path = InProcessDocuments() + "/User/Bank held.bnk";
    const std::string bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// What a version of the project holds: the song's tempo and the bank's sound.
struct cVersion
{
    float tempo;
    const char* sound;
};
constexpr cVersion kSaved = {100.0f, "Saved"};
constexpr cVersion kAuto = {112.0f, "Auto"};
constexpr cVersion kAutoAgain = {120.0f, "Auto again"};

void Change(const cVersion& version)
{
    cSequencer* sequencer = cSequencer::GetInstance();
    {
        cScopedLock lock(sequencer->GetLock());
        sequencer->SetTempo(version.tempo);
    }
    Store().GetSingle(kSound).SetName(version.sound);
    MarkProjectModified();
}

// What a start met and opened.
struct cOpened
{
    bool settled = false;
    bool offered = false;
    std::string path;
    float tempo = 0.0f;
    std::string sound;
    std::string bank;
    bool modified = false;
    // What an alert about the auto-save said when it offered only the last
    // save: its lines, joined.
    std::string instead;
};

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

cProject* CurrentProject() { return cProjectList::GetInstance()->GetCurrentProject(); }

void Record(cOpened& opened)
{
    cProject* project = CurrentProject();
    opened.settled = true;
    opened.path = project->GetPath().CStr();
    opened.tempo = gTransport.tempo.load();
    opened.sound = Store().GetSingle(kSound).Name;
    opened.modified = project->IsModified();
    opened.bank = BankBytes();
}

void Act(eThen then, const cVersion& edit)
{
    if (then == eThen::kEdit)
        Change(edit);
    else if (then == eThen::kSave)
    {
        cProject* project = CurrentProject();
        EXPECT_TRUE(project->Save(project->GetPath(), false)) << project->GetErrorText().CStr();
    }
}

// One start of the program: an auto-save offer gets the answer, an alert
// that offers only the last save "My Last Save"; once the start has
// settled, what it opened is recorded, the user does what is asked and
// closes the window.
cOpened Start(eAnswer answer, eThen then = eThen::kNothing, const cVersion& edit = kSaved)
{
    cOpened opened;
    int alertFrames = 0;
    bool done = false;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        cWidgetAlert* alert = ui->GetAlert();
        if (done)
            return;
        if (alert->IsShown())
        {
            const bool aboutAutoSave = std::string(alert->GetName()).rfind("Autosaved Project '", 0) == 0;
            const bool takeable = std::string(alert->GetButton(kAlertOK)->GetName()) == "Auto Save";
            opened.offered = opened.offered || (aboutAutoSave && takeable);
            if (aboutAutoSave && !takeable)
                opened.instead = std::string(alert->firstLine.CStr()) + (alert->secondLine.IsEmpty() ? "" : " ") +
                                 alert->secondLine.CStr();
            if (++alertFrames == kAlertFrames)
                ClickWidget(alert->GetButton(answer == eAnswer::kAutoSave && takeable ? kAlertOK : kAlertNo));
            return;
        }
        alertFrames = 0;
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        done = true;
        Record(opened);
        Act(then, edit);
        PushQuit();
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(opened.settled) << "the start never settled";
    return opened;
}

// A returning user's first start: the new project, changed to the saved
// version, saved as K, which stays the recent project.
void SaveK()
{
    EmptyInProcessDocumentsOfAReturningUser();
    bool saved = false;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        if (saved || cMainUI::GetInstance()->GetStartup()->GetState() != cWidgetStartup::kFinished)
            return;
        Change(kSaved);
        saved = CurrentProject()->Save(cGenString(kProject), false);
        cGlobalSettings::GetInstance()->SetRecentProject(kProject);
        PushQuit();
    });
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_TRUE(saved);
}

void ExpectOpened(const cOpened& opened, const cVersion& version)
{
    EXPECT_EQ(opened.path, kProject);
    EXPECT_EQ(opened.tempo, version.tempo);
    EXPECT_EQ(opened.sound, version.sound) << "the song of one save, the bank of another";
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
    history.autoSave = Files(kAutoSaveFiles);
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
    const tFiles before = Files(fromAutoSave ? kAutoSaveFiles : kLastSaveFiles);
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
            for (const char* name : kAutoSaveFiles)
                EXPECT_FALSE(std::filesystem::exists(InProject(name))) << name << " outlived the save it stands for";
        }
    }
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
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_EQ(imported, kCarried);
    const std::string carriedBank = ReadFile(InProcessDocuments() + "/" + kCarried + "/Kest.bnk");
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

// An auto-save that is not whole is never offered nor taken in part: one
// whose file changed after it was written is not offered, and the start
// says why, with the last save as the one choice; an earlier version's,
// which has no manifest and is offered, fails whole when a file of it does
// not read, and the start says so and opens the last save. Either way the
// next two starts open the last save, byte for byte, offering nothing.
TEST(AutoSaveOfferTest, AnAutoSaveThatIsNotWholeOpensTheLastSaveAndSaysWhyOverTheNextTwoStarts)
{
    const struct
    {
        const char* what;
        std::function<void()> damage;
        bool offered;
        const char* instead;
    } rows[] = {
        {"a file of it changed",
         [] {
             std::string song = ReadFile(InProject("Package.sng.as"));
             song[song.size() / 2] = char(song[song.size() / 2] ^ 1);
             std::ofstream(InProject("Package.sng.as"), std::ios::binary) << song;
         },
         false, "The auto-saved version is incomplete: 'Package.sng.as' is not as it was saved."},
        {"an earlier version's, a file of it cut short",
         [] {
             std::filesystem::remove(InProject("AutoSave.manifest"));
             std::filesystem::resize_file(InProject("Package.sng.as"), 40);
         },
         true, "The auto-saved version couldn't be loaded: Song file is not the expected size."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const cHistory history = SaveAndAutoSaveK();
        row.damage();
        const cOpened third = Start(eAnswer::kAutoSave);
        EXPECT_EQ(third.offered, row.offered);
        EXPECT_EQ(third.instead, row.instead);
        ExpectOpened(third, kSaved);
        EXPECT_TRUE(third.bank == history.lastSave.at("Kest.bnk")) << "not the last save's bank";
        EXPECT_FALSE(third.modified);
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            const cOpened next = Start(eAnswer::kAutoSave);
            EXPECT_FALSE(next.offered);
            EXPECT_EQ(next.instead, "");
            ExpectOpened(next, kSaved);
        }
        EXPECT_TRUE(Files(kLastSaveFiles) == history.lastSave) << "a start changed the last save";
    }
}

namespace
{
constexpr char kInstanceChild[] = "AutoSaveOfferInstancesTest.DISABLED_OneInstance";

// Another instance of the program on the same data home, run as a copy of
// this test program: it tells when its start has settled, then waits for
// the word to close, changing the project first or not.
struct cInstance
{
    pid_t pid = -1;
    int ready = -1;
    int command = -1;
};

void KeepFromChildren(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

cInstance StartInstance()
{
    cInstance instance;
    int ready[2], command[2];
    if (pipe(ready) != 0 || pipe(command) != 0)
        return instance;
    KeepFromChildren(ready[0]);
    KeepFromChildren(command[1]);
    instance.pid = StartChildTest(kInstanceChild, {"QUIL_INSTANCE_CHILD=" + std::to_string(ready[1]) + " " +
                                                   std::to_string(command[0]) + " " + InProcessDataHome()});
    close(ready[1]);
    close(command[0]);
    instance.ready = ready[0];
    instance.command = command[1];
    char mark = 0;
    if (instance.pid < 0 || read(instance.ready, &mark, 1) != 1 || mark != 'R')
        ADD_FAILURE() << "the instance's start never settled";
    return instance;
}

void CloseInstance(cInstance& instance, bool edited)
{
    const char command = edited ? 'E' : 'C';
    EXPECT_EQ(write(instance.command, &command, 1), 1);
    close(instance.command);
    close(instance.ready);
    int status = 0;
    EXPECT_EQ(waitpid(instance.pid, &status, 0), instance.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitNormal) << status;
}
} // namespace

// The instance a parent asked for, its pipes and the data home named in the
// environment; it leaves with the program's exit status.
TEST(AutoSaveOfferInstancesTest, DISABLED_OneInstance)
{
    const char* request = std::getenv("QUIL_INSTANCE_CHILD");
    ASSERT_NE(request, nullptr);
    int readyFd = -1, commandFd = -1;
    char dataHome[4096] = {};
    ASSERT_EQ(std::sscanf(request, "%d %d %4095s", &readyFd, &commandFd, dataHome), 3);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", dataHome, 1);
    fcntl(commandFd, F_SETFL, O_NONBLOCK);
    bool ready = false, closing = false;
    int alertFrames = 0;
    auto* application = new cScriptedApplication(0, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (closing)
            return;
        if (ui->GetAlert()->IsShown())
        {
            if (++alertFrames == kAlertFrames)
                ClickWidget(ui->GetAlert()->GetButton(kAlertNo));
            return;
        }
        if (!ready)
        {
            const char mark = 'R';
            ready = ui->GetStartup()->GetState() == cWidgetStartup::kFinished && !ui->GetProgress()->IsShown() &&
                    write(readyFd, &mark, 1) == 1;
            return;
        }
        char command = 0;
        const ssize_t count = read(commandFd, &command, 1);
        if (count == 1 && command == 'E')
            Change(kAuto);
        closing = count >= 0;
        if (closing)
            PushQuit();
    });
    int status = 0;
    {
        cPlatformShell shell(application, GetProgramRendererHooks());
        status = shell.Run();
    }
    _exit(status);
}

// Two instances with K open; one changes it and closes, the other closes
// untouched, in either order: the next start offers the change.
TEST(AutoSaveOfferInstancesTest, TheInstanceThatAutoSavedIsOfferedWhicheverClosesLast)
{
    for (const bool changedClosesFirst : {true, false})
    {
        SCOPED_TRACE(changedClosesFirst ? "the changed one closes first" : "the untouched one closes first");
        ASSERT_NO_FATAL_FAILURE(SaveK());
        cInstance untouched = StartInstance();
        cInstance changed = StartInstance();
        if (changedClosesFirst)
        {
            CloseInstance(changed, true);
            CloseInstance(untouched, false);
        }
        else
        {
            CloseInstance(untouched, false);
            CloseInstance(changed, true);
        }
        const cOpened next = Start(eAnswer::kAutoSave);
        EXPECT_TRUE(next.offered);
        ExpectOpened(next, kAuto);
    }
}
} // namespace AutoSaveOffer
