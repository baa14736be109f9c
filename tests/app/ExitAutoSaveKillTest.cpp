#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "AlertAnswerer.h"
#include "AppTestSupport.h"
#include "AutoSaveSlots.h"
#include "FileBytes.h"
#include "ChildTestProgram.h"
#include "KillHarness.h"
#include "ProgramStarts.h"
#include "app/GlobalSettings.h"
#include "app/MainUI.h"
#include "app/WidgetStartup.h"
#include "app/WidgetStatusBar.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "platform/GlobalSettingValues.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "sequencer/Sequencer.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetProgress.h"

// The program closed with a changed project that was saved before is killed
// at random moments of its exit auto-save: every next start reads its
// settings without damage, the last save stays byte for byte as it was and
// loads whole, and an auto-save offered loads whole, never a mixture of two.
namespace ExitAutoSaveKill
{
namespace
{

constexpr char kProject[] = "User/Projects/Untitled-01.prj";
constexpr float kSavedTempo = 100.0f;
// The first sound of the project's own bank, named after the tempo it was
// saved with: a start finds the two of one save, or a mixture.
const int32_t kSound = cAnalogueSynthPresetStore::MakeId(cAnalogueSynthPresetStore::kProjectBank, 0);
constexpr int kRounds = 16;
// A start that never settles has failed; the frame loop is not left running.
constexpr int kFrameLimit = 600;

// What a start found, as one line for the parent.
struct cFound
{
    bool damageNotice = false;
    bool loaded = false;
    bool whole = false;
    float tempo = 0.0f;
    std::string error;
};

std::string Describe(const cFound& found)
{
    char line[256];
    std::snprintf(line, sizeof(line), "damage=%d loaded=%d whole=%d tempo=%.1f error=%s", int(found.damageNotice),
                  int(found.loaded), int(found.whole), double(found.tempo), found.error.c_str());
    return line;
}

cAnalogueSynthPresetStore& Store()
{
    return static_cast<cAnalogueSynthPackage*>(cInstrumentPackageRegistry::GetInstance()->FindPackage("Kest"))
        ->GetStore();
}

std::string SoundNameOf(float tempo)
{
    char name[32];
    std::snprintf(name, sizeof(name), "At %.0f", double(tempo));
    return name;
}

void WriteAll(int fd, const std::string& text)
{
    if (write(fd, text.data(), text.size()) < 0)
        _exit(3);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, size_t(count));
    return text;
}

void Click(cWidget* widget)
{
    const cRect& r = widget->GetRect();
    const int x = int((r.xMin + r.xMax) * 0.5f), y = int((r.yMin + r.yMax) * 0.5f);
    SDL_Event event = {};
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.state = SDL_PRESSED;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

// One start in a child: once start-up has settled (the auto-save offer
// answered as asked), the project is opened as it was last saved when
// start-up did not open it, what was found goes down the report pipe, the
// project's tempo and sound are changed and the program closed. The mark
// goes down the timing pipe as the exit begins and again when its save has
// ended.
class cClosingApplication : public cScriptedApplication
{
public:
    cClosingApplication(int reportFd, int timingFd, float changedTempo, int32_t answer)
        : cScriptedApplication(kFrameLimit, [this](cScriptedApplication&, int frame) { OnFrame(frame); })
        , mReportFd(reportFd)
        , mTimingFd(timingFd)
        , mChangedTempo(changedTempo)
        , mAnswer(answer)
    {
        RunQuickly();
    }

    bool HandleTerminate() override
    {
        WriteAll(mTimingFd, "S");
        const bool result = cScriptedApplication::HandleTerminate();
        WriteAll(mTimingFd, "E");
        return result;
    }

private:
    void OnFrame(int frame)
    {
        if (mDone)
            return;
        cMainUI* ui = cMainUI::GetInstance();
        const std::string message = ui->GetStatusBar()->GetMessageText();
        if (message.rfind("SETTINGS DAMAGED", 0) == 0)
            mFound.damageNotice = true;
        cWidgetAlert* alert = ui->GetAlert();
        if (alert->IsShown())
        {
            if (++mAlertFrames == 20)
                Click(alert->GetButton(mAnswer));
            return;
        }
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
        {
            if (frame == kFrameLimit - 1)
                Report("start-up never settled");
            return;
        }
        OpenAndChange();
    }

    // Only the start itself opening the project counts as loaded: the
    // recent project must survive the kill. One the start did not open is
    // opened here all the same, so the rounds after go on.
    void OpenAndChange()
    {
        cProject* project = cProjectList::GetInstance()->GetCurrentProject();
        mFound.loaded = project && std::string(project->GetPath().CStr()) == kProject;
        bool opened = mFound.loaded;
        if (project && !opened)
        {
            project->Deactivate();
            opened = project->Load(cGenString(kProject)) == eLoadResult::kLoaded;
            if (!opened)
                mFound.error = project->GetErrorText().CStr();
            project->Activate();
            cGlobalSettings::GetInstance()->SetRecentProject(kProject);
        }
        mFound.tempo = gTransport.tempo.load();
        mFound.whole = Store().GetSingle(kSound).Name == SoundNameOf(mFound.tempo);
        Report("");
        if (opened)
        {
            cSequencer* sequencer = cSequencer::GetInstance();
            cScopedLock lock(sequencer->GetLock());
            sequencer->SetTempo(mChangedTempo);
        }
        Store().GetSingle(kSound).SetName(SoundNameOf(mChangedTempo).c_str());
        MarkProjectModified();
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }

    void Report(const char* failure)
    {
        if (*failure)
            mFound.error = failure;
        WriteAll(mReportFd, Describe(mFound));
        close(mReportFd);
        mDone = true;
    }

    int mReportFd, mTimingFd;
    float mChangedTempo;
    int32_t mAnswer;
    cFound mFound;
    int mAlertFrames = 0;
    bool mDone = false;
};

struct cChild
{
    pid_t pid = -1;
    int reportFd = -1, timingFd = -1;
};

constexpr char kChildTest[] = "ExitAutoSaveKillTest.DISABLED_OneStartAndClose";

// Each start is a new copy of this test program running only the disabled
// test below.
cChild StartChild(float changedTempo, int32_t answer = kAlertNo)
{
    int report[2], timing[2];
    cChild child;
    if (pipe(report) != 0 || pipe(timing) != 0)
        return child;
    child.pid = StartChildTest(kChildTest, {"QUIL_EXIT_SAVE_CHILD=" + std::to_string(report[1]) + " " +
                                            std::to_string(timing[1]) + " " + std::to_string(changedTempo) + " " +
                                            std::to_string(answer) + " " + InProcessDataHome()});
    close(report[1]);
    close(timing[1]);
    child.reportFd = report[0];
    child.timingFd = timing[0];
    return child;
}

// The start a parent asked for, its pipes and the data home named in the
// environment; it leaves with the program's exit status.
TEST(ExitAutoSaveKillTest, DISABLED_OneStartAndClose)
{
    const char* request = std::getenv("QUIL_EXIT_SAVE_CHILD");
    ASSERT_NE(request, nullptr);
    int reportFd = -1, timingFd = -1;
    float changedTempo = 0.0f;
    int32_t answer = kAlertNo;
    char dataHome[4096] = {};
    ASSERT_EQ(std::sscanf(request, "%d %d %f %d %4095s", &reportFd, &timingFd, &changedTempo, &answer, dataHome), 5);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", dataHome, 1);
    int status = 0;
    {
        cPlatformShell shell(new cClosingApplication(reportFd, timingFd, changedTempo, answer), UndrawnRendererHooks());
        status = shell.Run();
    }
    _exit(status);
}

bool ReadMark(int fd, char expected)
{
    char mark = 0;
    return read(fd, &mark, 1) == 1 && mark == expected;
}

// The last save, whole; an auto-save taken is whole at any tempo.
const char kLastSaveFound[] = "damage=0 loaded=1 whole=1 tempo=100.0 error=";
const char kWholeFound[] = "damage=0 loaded=1 whole=1 tempo=";

std::string ReadFile(const std::string& path) { return FileBytes(path).value_or("(missing)"); }

// The files of the project's last save, byte for byte.
std::vector<std::string> LastSave()
{
    std::vector<std::string> files;
    for (const char* name : {"Package.prj", "Package.sng", "Kest.bnk"})
        files.push_back(ReadFile(InProcessDocuments() + "/" + kProject + "/" + name));
    return files;
}

TEST(ExitAutoSaveKillTest, AKilledExitSaveLeavesReadableSettingsAndTheLastSave)
{
    EmptyInProcessDocumentsOfAReturningUser();
    {
        SCOPED_TRACE("the first save, and how long an exit save takes");
        cChild first = StartChild(kSavedTempo);
        ASSERT_GT(first.pid, 0);
        // The new project, changed to the saved tempo; its first save is a full one.
        const std::string found = ReadAll(first.reportFd);
        close(first.reportFd);
        EXPECT_TRUE(ReadMark(first.timingFd, 'S') && ReadMark(first.timingFd, 'E'));
        close(first.timingFd);
        int status = 0;
        waitpid(first.pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << found;
        ASSERT_TRUE(std::filesystem::exists(InProcessDocuments() + "/" + kProject + "/Package.prj"));
    }
    const std::vector<std::string> lastSave = LastSave();

    // Each start finds what the killed one before it left, taking or
    // declining the auto-save in turn, then changes the project and is
    // killed during its exit save.
    std::mt19937 random(26);
    double longestSave = 0.0;
    int killedWhileClosing = 0;
    for (int round = 0; round <= kRounds; ++round)
    {
        SCOPED_TRACE(round);
        const bool kill = round > 0 && round < kRounds;
        const bool takeAutoSave = round % 2 == 1;
        cChild child = StartChild(60.0f + float(round) * 5.0f, takeAutoSave ? kAlertOK : kAlertNo);
        ASSERT_GT(child.pid, 0);
        const std::string found = ReadAll(child.reportFd);
        close(child.reportFd);
        if (takeAutoSave)
        {
            EXPECT_EQ(found.rfind(kWholeFound, 0), 0u) << found;
            EXPECT_EQ(found.substr(found.size() - 7), " error=") << found;
        }
        else
            EXPECT_EQ(found, kLastSaveFound);
        ASSERT_TRUE(ReadMark(child.timingFd, 'S'));
        const auto begun = std::chrono::steady_clock::now();
        if (kill)
        {
            std::uniform_real_distribution<double> moment(0.0, longestSave * 1.1);
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            ::kill(child.pid, SIGKILL);
        }
        else
        {
            EXPECT_TRUE(ReadMark(child.timingFd, 'E'));
            longestSave =
                std::max(longestSave, std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
        }
        close(child.timingFd);
        int status = 0;
        waitpid(child.pid, &status, 0);
        EXPECT_TRUE(kill ? WIFSIGNALED(status) || WIFEXITED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (kill && WIFSIGNALED(status))
            ++killedWhileClosing;
        EXPECT_TRUE(LastSave() == lastSave) << "an exit auto-save changed the last save";
    }
    // Most kills land before the exit has ended; a few may come too late.
    EXPECT_GE(killedWhileClosing, kRounds / 2);
}

// ------------------------------------------------ killed at each step

constexpr char kKilledChildTest[] = "ExitAutoSaveCommitKillTest.DISABLED_OneStartKilledInItsExitSave";
// The tempo of the auto-save each killed start takes and replaces.
constexpr float kAutoSavedTempo = 90.0f;

// The project's tempo and its first sound, named after it, changed.
void ChangeTo(float tempo)
{
    {
        cSequencer* sequencer = cSequencer::GetInstance();
        cScopedLock lock(sequencer->GetLock());
        sequencer->SetTempo(tempo);
    }
    Store().GetSingle(kSound).SetName(SoundNameOf(tempo).c_str());
    MarkProjectModified();
}

bool HoldsWhole(float tempo)
{
    return gTransport.tempo.load() == tempo && Store().GetSingle(kSound).Name == SoundNameOf(tempo);
}

// A start in a child: the offer of the project's auto-save is taken; once
// start-up has settled on it, the project's tempo and sound change and the
// window closes, which writes an auto-save of its own and lets go of the
// one taken; the exit is killed on entering its step-th rename or link, as
// a power cut would stop it between two steps. Exit status 3 when start-up
// asked anything but the offer, 4 when it never settled, 5 when what opened
// was not the auto-save whole.
TEST(ExitAutoSaveCommitKillTest, DISABLED_OneStartKilledInItsExitSave)
{
    const char* request = std::getenv("QUIL_EXIT_SAVE_KILL");
    ASSERT_NE(request, nullptr);
    int step = 0;
    float tempo = 0.0f;
    char dataHome[4096] = {};
    ASSERT_EQ(std::sscanf(request, "%d %f %4095s", &step, &tempo, dataHome), 3);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", dataHome, 1);

    class cKilledApplication : public cScriptedApplication
    {
    public:
        using cScriptedApplication::cScriptedApplication;
        bool HandleTerminate() override
        {
            KillAtCommitStep(armed);
            return cScriptedApplication::HandleTerminate();
        }
        int armed = 0;
    };
    cAlertAnswerer alerts;
    bool changed = false;
    auto* application = new cKilledApplication(kFrameLimit, [&](cScriptedApplication&, int frame) {
        cMainUI* ui = cMainUI::GetInstance();
        if (alerts.Answer([](cWidgetAlert& alert) {
                if (std::string(alert.GetButton(kAlertOK)->GetName()) != "Auto Save")
                    _exit(3);
                return int32_t(kAlertOK);
            }))
            return;
        const bool settled = ui->GetStartup()->GetState() == cWidgetStartup::kFinished && !ui->GetProgress()->IsShown();
        if (!settled && frame == kFrameLimit - 1)
            _exit(4);
        if (changed || !settled)
            return;
        if (!HoldsWhole(kAutoSavedTempo))
            _exit(5);
        changed = true;
        ChangeTo(tempo);
        PushQuit();
    });
    application->armed = step;
    int status = 0;
    {
        cPlatformShell shell(application, UndrawnRendererHooks());
        status = shell.Run();
    }
    _exit(status);
}

// What a start in this process met and opened.
struct cSeen
{
    bool offered = false;
    std::string path;
    float tempo = 0.0f;
    bool whole = false;
};

// One start: the auto-save offer answered as asked; once settled, what it
// opened is kept and the window closed untouched.
cSeen StartAndClose(int32_t answer)
{
    cSeen seen;
    ProgramStarts::RunStart(
        [&](cWidgetAlert& alert) {
            seen.offered = seen.offered || std::string(alert.GetName()).rfind("Autosaved Project", 0) == 0;
            return answer;
        },
        [&] {
            seen.path = cProjectList::GetInstance()->GetCurrentProject()->GetPath().CStr();
            seen.tempo = gTransport.tempo.load();
            seen.whole = HoldsWhole(seen.tempo);
        });
    return seen;
}

std::string Project() { return InProcessDocuments() + "/" + kProject; }

// The project saved at the saved tempo, the recent project of a returning
// user, then changed and closed, which auto-saves it at kAutoSavedTempo;
// kept aside, so each round starts from it.
void SaveAndAutoSaveTheProjectAside(const std::string& aside)
{
    EmptyInProcessDocumentsOfAReturningUser();
    bool saved = false;
    auto* application = new cScriptedApplication(kFrameLimit, [&](cScriptedApplication&, int) {
        if (saved || cMainUI::GetInstance()->GetStartup()->GetState() != cWidgetStartup::kFinished)
            return;
        ChangeTo(kSavedTempo);
        saved = cProjectList::GetInstance()->GetCurrentProject()->Save(cGenString(kProject), eGeneration::kLastSave);
        cGlobalSettings::GetInstance()->SetRecentProject(kProject);
        PushQuit();
    });
    application->RunQuickly();
    ASSERT_EQ(RunInProcess(application), kExitNormal);
    ASSERT_TRUE(saved);
    ProgramStarts::RunStart([](cWidgetAlert&) { return kAlertNo; }, [] { ChangeTo(kAutoSavedTempo); });
    ASSERT_EQ(AutoSaveSlots::SlotsOf(Project()).size(), 1u) << "the close kept no auto-save";
    std::filesystem::remove_all(aside);
    std::filesystem::copy(InProcessDocuments(), aside, std::filesystem::copy_options::recursive);
}

void RestoreTheProject(const std::string& aside)
{
    EmptyInProcessDocuments();
    std::filesystem::remove(InProcessDocuments());
    std::filesystem::copy(aside, InProcessDocuments(), std::filesystem::copy_options::recursive);
}

// A start took the project's auto-save, changed the project and closed: its
// exit, which writes an auto-save of its own in a folder of its own, built
// aside and given its name whole, then lets go of the one it took, killed
// at each rename and link in turn (the settings, each file of the new
// auto-save, its folder's name, the one let go, the settings again). After
// each kill the next two starts answer the offer alike, each way in turn
// from what the kill left: the one taken is offered whole until the new
// one's folder has its name, from then on the new one, whole, the one it
// replaces still beside it until it went. "Auto Save" opens it at both
// starts; "My Last Save" keeps it aside and opens the last save, and the
// start after offers the other one where both were there. Nothing of the
// new one shows before, the last save stays byte for byte as it was, and
// nothing is lost: each auto-save declined is a kept version. The new one
// replaces the one taken from the step that names it on.
// QUIL_KILL_ROUNDS asks for more kills, the steps taken in turn again.
TEST(ExitAutoSaveCommitKillTest, AnExitAutoSaveKilledAtEachStepLeavesTheOneItTookOrItsOwnWholeOverTheNextTwoStarts)
{
    const std::string aside = InProcessDataHome() + "/Saved aside";
    const std::string killedAside = InProcessDataHome() + "/Killed aside";
    ASSERT_NO_FATAL_FAILURE(SaveAndAutoSaveTheProjectAside(aside));
    const std::vector<std::string> lastSave = LastSave();
    const std::string taken = AutoSaveSlots::SlotOf(Project());
    const int wanted = KillHarness::Rounds(0);
    int kills = 0, cycles = 0, step = 1, exitSteps = 0;
    // Per step of a cycle, whether the kill left the new auto-save ('n') or
    // only the one taken ('-').
    std::string left;
    for (int round = 0; cycles == 0 || kills < wanted; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed at step " << step);
        RestoreTheProject(aside);
        const float tempo = 60.0f + float(round % 8) * 5.0f;
        // The child's data home as an absolute path, as XDG_DATA_HOME must be.
        const std::string dataHome = std::filesystem::absolute(InProcessDataHome()).string();
        const pid_t child = StartChildTest(kKilledChildTest, {"QUIL_EXIT_SAVE_KILL=" + std::to_string(step) + " " +
                                                              std::to_string(tempo) + " " + dataHome});
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the child's start ended otherwise: " << (WIFEXITED(status) ? "exit status " : "signal ")
            << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        const std::vector<std::string> slots = AutoSaveSlots::SlotsOf(Project());
        const bool takenThere = std::count(slots.begin(), slots.end(), taken) == 1;
        const bool newThere = slots.size() > (takenThere ? 1u : 0u);
        EXPECT_LE(slots.size(), 2u);
        if (!killed)
        {
            ASSERT_GT(step, 1) << "the exit renamed nothing";
            EXPECT_TRUE(newThere && !takenThere) << "the close ended, the one it took still there or its own not";
            EXPECT_EQ(left.find("n-"), std::string::npos) << "the kills, step by step: " << left;
            EXPECT_NE(left.find('-'), std::string::npos) << "the new one there from the first step: " << left;
            EXPECT_NE(left.find("n"), std::string::npos) << "no step after the new one took its name: " << left;
            exitSteps = step - 1;
            ++cycles;
            step = 1;
            left.clear();
            continue;
        }
        ++kills;
        left += newThere ? 'n' : '-';
        EXPECT_TRUE(takenThere || newThere) << "neither auto-save is there";
        std::filesystem::remove_all(killedAside);
        std::filesystem::copy(InProcessDocuments(), killedAside, std::filesystem::copy_options::recursive);
        const float newest = newThere ? tempo : kAutoSavedTempo;
        for (const int32_t answer : {int32_t(kAlertOK), int32_t(kAlertNo)})
        {
            SCOPED_TRACE(answer == kAlertOK ? "Auto Save" : "My Last Save");
            RestoreTheProject(killedAside);
            const cSeen next = StartAndClose(answer);
            const cSeen after = StartAndClose(answer);
            for (const cSeen* seen : {&next, &after})
            {
                EXPECT_EQ(seen->path, kProject);
                EXPECT_TRUE(seen->whole) << "the song of one save, the bank of another, at tempo " << seen->tempo;
            }
            EXPECT_TRUE(next.offered) << "no auto-save offered";
            if (answer == kAlertOK)
            {
                EXPECT_EQ(next.tempo, newest);
                EXPECT_TRUE(after.offered);
                EXPECT_EQ(after.tempo, newest);
            }
            else
            {
                EXPECT_EQ(next.tempo, kSavedTempo);
                EXPECT_EQ(after.offered, takenThere && newThere) << "the other auto-save not offered once declined";
                EXPECT_EQ(after.tempo, kSavedTempo);
                EXPECT_EQ(ProgramStarts::KeptVersionsOf(kProject).size(), slots.size())
                    << "an auto-save declined, not kept aside";
            }
            EXPECT_TRUE(LastSave() == lastSave) << "the last save changed";
        }
        ++step;
    }
    std::printf("[ KILLS    ] %d kills at the %d renames and links of the exit\n", kills, exitSteps);
}
} // namespace
} // namespace ExitAutoSaveKill
