#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>
#include <sys/inotify.h>
#include <unistd.h>

#include "CommitStepKill.h"
#include "OtherRun.h"
#include "WithoutRootsRights.h"
#include "ScratchFolderLacks.h"
#include "app/GlobalSettings.h"
#include "app/SetupUI.h"
#include "app/WidgetKeyboard.h"
#include "base/StaleTemporaries.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetFileBrowser.h"
#include "support/ManualPage.h"
#include "ui/WidgetEditLabel.h"

// A new project's folder at the start, wherever the user's data lives: on a
// network mount, which locks only a file open for writing; on one without
// locks; and where the projects folder may not be written. The work of the
// new project is kept, or the start and the close say what keeps it.
namespace ProjectFolderStart
{
namespace
{
using namespace OtherRun;
namespace fs = std::filesystem;

constexpr cVersion kWork = {140.0f, "Work"};

// What the start begins from.
enum class eBefore
{
    kRecentProjectOpens,
    kNoRecentProject,
    kRecentProjectMissing,
    // The recent project was saved by a newer version: its load is refused.
    kRecentProjectRefused,
};

const char* NameOf(eBefore before)
{
    switch (before)
    {
    case eBefore::kRecentProjectOpens:
        return "the recent project opens";
    case eBefore::kNoRecentProject:
        return "no recent project";
    case eBefore::kRecentProjectMissing:
        return "the recent project missing";
    default:
        return "the recent project's load refused";
    }
}

void Prepare(eBefore before)
{
    if (before == eBefore::kRecentProjectOpens)
    {
        ASSERT_NO_FATAL_FAILURE(SaveK());
        return;
    }
    if (before != eBefore::kRecentProjectRefused)
    {
        EmptyInProcessDocumentsOfAReturningUser();
        if (before == eBefore::kRecentProjectMissing)
            NameRecentProject("User/Projects/Gone.prj");
        return;
    }
    ASSERT_NO_FATAL_FAILURE(SaveK());
    std::string bytes = ReadBytes(InProject("Package.prj"));
    const std::string version = "FileVersion=\"6.000000\"";
    ASSERT_NE(bytes.find(version), std::string::npos);
    bytes.replace(bytes.find(version), version.size(), "FileVersion=\"7.000000\"");
    std::ofstream(InProject("Package.prj"), std::ios::binary | std::ios::trunc) << bytes;
}

// The folders made directly in "User/Projects" while it lives, each by the
// name it takes (one made aside by its target's), as the system tells of
// them: a folder made and removed again within a frame is seen too.
class cFoldersMade
{
public:
    cFoldersMade() : mWatch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        const std::string projects = InProcessDocuments() + "/User/Projects";
        fs::create_directories(projects);
        EXPECT_GE(inotify_add_watch(mWatch, projects.c_str(), IN_CREATE | IN_MOVED_TO), 0) << errno;
    }
    ~cFoldersMade() { close(mWatch); }
    cFoldersMade(const cFoldersMade&) = delete;
    cFoldersMade& operator=(const cFoldersMade&) = delete;

    std::set<std::string> Take()
    {
        std::set<std::string> made;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t length; (length = read(mWatch, buffer, sizeof(buffer))) > 0;)
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                std::string name = event->len ? event->name : "", target;
                if ((event->mask & IN_ISDIR) != 0)
                    made.insert(IsTemporaryName(name.c_str(), &target) ? target : name);
            }
        return made;
    }

private:
    int mWatch;
};

// The projects the error output says are open without their lock, by
// their paths in the documents.
std::set<std::string> SaidOpenWithoutLock(const std::string& output)
{
    static const std::regex said("project '([^']*)' is open without its lock");
    const std::string documents = InProcessDocuments() + "/";
    std::set<std::string> projects;
    for (std::sregex_iterator it(output.begin(), output.end(), said); it != std::sregex_iterator(); ++it)
    {
        const std::string path = (*it)[1];
        projects.insert(path.rfind(documents, 0) == 0 ? path.substr(documents.size()) : path);
    }
    return projects;
}

bool IsLoadFailure(cWidgetAlert& alert) { return std::string(alert.GetName()).rfind("Failed to load project", 0) == 0; }

// An alert that tells and asks nothing: OK its one button.
bool OnlyTells(cWidgetAlert& alert)
{
    for (const int32_t index : {kAlertOther, kAlertCancel, kAlertNo})
        if (*alert.GetButton(index)->GetName() != '\0')
            return false;
    return true;
}

// A start whose alerts are kept and answered: a failed load's OK, and that
// of an alert that only tells, Cancel to a question of the close, "Don't
// Save" to anything else.
cOpened StartKeeping(std::vector<std::string>& asked, std::function<void()> settled)
{
    return RunStart({[&asked](cWidgetAlert& alert) {
                         asked.push_back(alert.GetName());
                         return IsLoadFailure(alert) || OnlyTells(alert) ? kAlertOK : kAlertNo;
                     },
                     std::move(settled)});
}
// The next two starts open the project at the version, telling only what
// is given.
void ExpectTheNextTwoStartsOpen(const char* project, const cVersion& version, const std::vector<std::string>& told = {})
{
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        std::vector<std::string> asked;
        const cOpened next = StartKeeping(asked, nullptr);
        EXPECT_EQ(next.path, project);
        EXPECT_EQ(next.tempo, version.tempo);
        EXPECT_EQ(next.sound, version.sound);
        EXPECT_EQ(asked, told);
    }
}
} // namespace

// A start with no recent project, with a recent project that is missing,
// or after the recent project's load was refused (a newer version saved
// it) opens a new project in a folder of its own on a network mount and on
// one without locks as on a local disk: the work and a close keep it there,
// and the next two starts open it.
TEST(ProjectFolderStartTest, ANewProjectKeepsItsWorkWhereOnlyAWritersLockOrNoLockCanBeHadOverTheNextTwoStarts)
{
    for (const eFileLocks locks : {eFileLocks::kNetwork, eFileLocks::kUnavailable})
        for (const eBefore before :
             {eBefore::kNoRecentProject, eBefore::kRecentProjectMissing, eBefore::kRecentProjectRefused})
        {
            SCOPED_TRACE(std::string(FileLocksName(locks)) + ", " + NameOf(before));
            ASSERT_NO_FATAL_FAILURE(Prepare(before));
            const cFileLocksAs mount(locks);
            std::vector<std::string> asked;
            std::string folder;
            StartKeeping(asked, [&folder] {
                folder = CurrentProject()->GetPath().CStr();
                Change(kWork);
            });
            EXPECT_NE(folder, "") << "the new project had no folder";
            EXPECT_EQ(asked, before == eBefore::kRecentProjectRefused
                                 ? std::vector<std::string>{"Failed to load project 'K'"}
                                 : std::vector<std::string>{});
            for (const char* label : {"the next start", "the start after"})
            {
                SCOPED_TRACE(label);
                asked.clear();
                const cOpened next = StartKeeping(asked, nullptr);
                EXPECT_EQ(next.path, folder);
                EXPECT_EQ(next.tempo, kWork.tempo);
                EXPECT_EQ(next.sound, kWork.sound);
                EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
            }
        }
}

// A start makes a new project's folder only where it opens that project:
// one that opens the recent project makes none, so no folder is made, held
// and removed again unseen, nor said to be open without its lock where no
// lock can be had; one with no recent project, or whose recent project does
// not load, makes the one folder of the new project it opens. On a network
// mount and one without locks as on a local disk, over two starts each.
TEST(ProjectFolderStartTest, AStartMakesANewProjectsFolderOnlyWhereItOpensThatProject)
{
    for (const eFileLocks locks : {eFileLocks::kReal, eFileLocks::kNetwork, eFileLocks::kUnavailable})
        for (const eBefore before :
             {eBefore::kRecentProjectOpens, eBefore::kNoRecentProject, eBefore::kRecentProjectRefused})
        {
            SCOPED_TRACE(std::string(FileLocksName(locks)) + ", " + NameOf(before));
            ASSERT_NO_FATAL_FAILURE(Prepare(before));
            const cFileLocksAs mount(locks);
            for (const char* label : {"the first start", "the start after"})
            {
                SCOPED_TRACE(label);
                cFoldersMade folders;
                std::vector<std::string> asked;
                testing::internal::CaptureStderr();
                const cOpened opened = StartKeeping(asked, nullptr);
                const std::string output = testing::internal::GetCapturedStderr();
                const std::set<std::string> made = folders.Take();
                if (before == eBefore::kRecentProjectOpens)
                {
                    EXPECT_EQ(opened.path, kProject);
                    EXPECT_EQ(made, std::set<std::string>{}) << "a folder made for a project never opened";
                }
                else
                {
                    EXPECT_EQ(opened.path.rfind("User/Projects/Untitled", 0), 0u) << opened.path;
                    EXPECT_EQ(made, std::set<std::string>{fs::path(opened.path).filename().string()});
                }
                // The recent project the start read, and the one it opened.
                const std::set<std::string> seen = {kProject, opened.path};
                for (const std::string& project : SaidOpenWithoutLock(output))
                    EXPECT_EQ(seen.count(project), 1u) << project << ": said of a project the user never sees";
            }
        }
}

// A recent project whose folder holds only files of the program's own that
// open nothing (the mark of an auto-save declined, a commit journal no save
// of ours wrote) does not open: the start says which and why, the new
// project opens in its place, the folder stays as it was and stays the
// recent project, said again at the start after.
TEST(ProjectFolderStartTest, ARecentProjectHoldingOnlyTheProgramsOwnFilesThatDoesNotOpenIsSaidOverTheNextTwoStarts)
{
    constexpr char kOdd[] = "User/Projects/Odd.prj";
    const struct
    {
        const char* what;
        const char* file;
        const char* text;
    } rows[] = {
        {"the mark of an auto-save declined", kAutoSaveDeclinedName, "gone\n"},
        {"a commit journal no save of ours wrote", "Commit.journal", "my notes\n"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        EmptyInProcessDocumentsOfAReturningUser();
        const std::string file = InProcessDocuments() + "/" + kOdd + "/" + row.file;
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << row.text;
        NameRecentProject(kOdd);
        for (const char* label : {"the next start", "the start after"})
        {
            SCOPED_TRACE(label);
            std::vector<std::string> asked;
            const cOpened opened =
                RunStart({[&asked](cWidgetAlert& alert) {
                              asked.push_back(std::string(alert.GetName()) + ": " + AlertText(alert));
                              return IsLoadFailure(alert) ? kAlertOK : kAlertNo;
                          },
                          nullptr});
            ASSERT_EQ(asked.size(), 1u) << "a silent fall-back";
            EXPECT_EQ(asked[0].rfind("Failed to load project 'Odd': ", 0), 0u) << asked[0];
            EXPECT_GT(asked[0].size(), std::string("Failed to load project 'Odd': ").size()) << "not said why";
            EXPECT_NE(opened.path, kOdd);
            EXPECT_EQ(ReadBytes(file), row.text);
            EXPECT_NE(
                ReadBytes(InProcessDocuments() + "/GlobalSettings.dat").find("RecentProject=\"User/Projects/Odd.prj\""),
                std::string::npos)
                << "no longer the recent project";
        }
    }
}

// Where the user, without root, may not write into the projects folder,
// the start says that no folder could be made for the new project and what
// keeps its work; the close of the changed project asks, Save As... its
// first answer, and Cancel goes back to the work, which a Save As into a
// folder the user may write keeps: the next two starts open it.
TEST(ProjectFolderStartTest, WhereTheProjectsFolderIsReadOnlyTheStartSaysSoAndTheCloseAsksBeforeAnythingIsLost)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kModeChange);
    EmptyInProcessDocumentsOfAReturningUser();
    const std::string projects = InProcessDocuments() + "/User/Projects";
    fs::create_directories(projects);
    fs::permissions(projects, fs::perms::owner_read | fs::perms::owner_exec);
    const cWithoutRootsRights user;
    std::vector<std::string> said;
    std::string firstAnswer;
    bool cancelled = false, keptByHand = false;
    cAlertAnswerer alerts;
    auto* application = new cScriptedApplication(ProgramStarts::kFrameLimit * 3, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        if (alerts.Answer([&](cWidgetAlert& alert) {
                said.push_back(std::string(alert.GetName()) + ": " + alert.firstLine.CStr() + " / " +
                               alert.secondLine.CStr());
                const bool closeAsks = std::string(alert.GetName()).rfind("Failed to Save Project", 0) == 0;
                if (closeAsks && firstAnswer.empty())
                    firstAnswer = alert.GetButton(kAlertOK)->GetName();
                cancelled = cancelled || closeAsks;
                return closeAsks && keptByHand ? kAlertNo : closeAsks ? kAlertCancel : kAlertOK;
            }))
            return;
        if (ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown())
            return;
        if (!cancelled && !CurrentProject()->IsModified())
        {
            Change(kWork);
            PushQuit();
        }
        else if (cancelled && !keptByHand)
        {
            // Back at work after Cancel: what the user did is all there.
            keptByHand = true;
            EXPECT_EQ(gTransport.tempo.load(), kWork.tempo);
            EXPECT_TRUE(CurrentProject()->IsModified());
            EXPECT_TRUE(CurrentProject()->Save(cGenString("User/Kept.prj"), eGeneration::kLastSave))
                << CurrentProject()->GetErrorText().CStr();
            cGlobalSettings::GetInstance()->SetRecentProject("User/Kept.prj");
            PushQuit();
        }
    });
    application->RunQuickly();
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "No Folder for Project 'Untitled': Couldn't create a folder for the project: Permission "
                        "denied. / Keep your work with Save As, in a folder you can write to.",
                        "Failed to Save Project 'Untitled': The project has no folder to save into: choose a name "
                        "with Save As. / Keep these changes under another name with Save As, or close with Don't "
                        "Save."}));
    EXPECT_EQ(firstAnswer, "Save As...");
    EXPECT_TRUE(keptByHand) << "the work never came back after Cancel";
    const cManualPage manual("QuilWeb00-Home.html");
    EXPECT_EQ(cManualPage::Quotes(manual.SentenceWith("No Folder for Project")),
              (std::vector<std::string>{"No Folder for Project 'Untitled'",
                                        "Couldn't create a folder for the project: Permission denied.",
                                        "Keep your work with Save As, in a folder you can write to."}))
        << "the help page does not quote the alert";
    ExpectTheNextTwoStartsOpen("User/Kept.prj", kWork);
    fs::permissions(projects, fs::perms::owner_all);
}

namespace
{
// An alert as "title: first line / second line (its buttons, first to last)".
std::string Describe(cWidgetAlert& alert)
{
    std::string buttons;
    for (const int32_t index : {kAlertOK, kAlertOther, kAlertCancel, kAlertNo})
        if (*alert.GetButton(index)->GetName() != '\0')
            buttons += std::string(buttons.empty() ? "" : " | ") + alert.GetButton(index)->GetName();
    return std::string(alert.GetName()) + ": " + alert.firstLine.CStr() + " / " + alert.secondLine.CStr() + " (" +
           buttons + ")";
}

// K saved, its folder and files then made read-only, the lock file a killed
// run left among them unless told otherwise.
void PrepareReadOnlyK(bool lockFileLeft = true)
{
    ASSERT_NO_FATAL_FAILURE(SaveK());
    if (lockFileLeft)
        std::ofstream(InProject(kProjectLockName)).flush();
    const fs::path folder = InProcessDocuments() + "/" + kProject;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
}

// What a run met, in turn: each alert as Describe says it, and what the user
// found when back at work.
using tMet = std::vector<std::string>;
constexpr char kBackAtWork[] = "back at work, the window on screen";

// Back at work after a question of the close: the work is there, unsaved,
// the window on screen. Then the window is closed again.
void BackAtWorkCloseAgain(tMet& met)
{
    const bool back = gTransport.tempo.load() == kWork.tempo && CurrentProject()->IsModified() &&
                      (SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_SHOWN) != 0;
    met.push_back(back ? kBackAtWork : "the work or the window gone");
    PushQuit();
}

void PressOnTheProjectPage(int32_t button)
{
    cSetupPanelProject* page = static_cast<cSetupUI*>(cMainUI::GetInstance()->GetSetupPage())->GetProjectPage();
    page->OnButton(0, page->GetButton(button));
}

// A run on K: each step once nothing else is under way, each alert answered
// in turn, each name the keyboard asks for typed and done (none: the
// keyboard left with Escape). The run must end by the user's answers; one
// that does not is closed with Don't Save to everything, said in what it met.
tMet RunOnK(const std::vector<std::function<void(tMet&)>>& steps, const std::vector<int32_t>& answers,
            const std::vector<const char*>& names)
{
    tMet met;
    size_t stepped = 0, answered = 0, named = 0;
    int waited = 0;
    bool letGo = false;
    auto* application = new cScriptedApplication(0, [&](cScriptedApplication&, int frame) {
        cMainUI* ui = cMainUI::GetInstance();
        if (frame == ProgramStarts::kFrameLimit * 3)
        {
            letGo = true;
            met.push_back("the close never ended");
            PushQuit();
        }
        cWidgetAlert* alert = ui->GetAlert();
        cWidgetKeyboard* keyboard = ui->GetKeyboard();
        const bool busy = ui->GetStartup()->GetState() != cWidgetStartup::kFinished || ui->GetProgress()->IsShown() ||
                          ui->GetFileBrowser()->IsOpen();
        waited = alert->IsShown() || keyboard->IsOpen() || !busy ? waited + 1 : 0;
        if (waited < ProgramStarts::kAlertFrames)
            return;
        waited = 0;
        if (alert->IsShown())
        {
            met.push_back(Describe(*alert));
            ClickWidget(alert->GetButton(!letGo && answered < answers.size() ? answers[answered++] : kAlertNo));
        }
        else if (keyboard->IsOpen() && named < names.size() && names[named])
        {
            keyboard->GetEditField()->SetText(names[named++], false);
            ClickWidget(keyboard->GetFunctionKey(cWidgetKeyboard::kDone));
        }
        else if (keyboard->IsOpen())
        {
            ++named;
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        }
        else if (!busy && stepped < steps.size())
            steps[stepped++](met);
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    return met;
}

const std::string kCantWrite = "Couldn't write into the project's folder: Permission denied. / ";
// What a start that opens K says where K's folder cannot be written.
const std::string kReadOnlyK = "Project 'K' Is Read-Only: Changes can't be saved into its folder: Permission denied. / "
                               "Keep your work with Save As, in a folder you can write to. (OK)";
// The close's question where K's folder cannot be written.
const std::string kCloseAsks = "Failed to Save Project 'K': " + kCantWrite +
                               "Keep these changes under another name with Save As, or close with Don't Save. "
                               "(Save As... | Cancel | Don't Save)";

// The lines of the error output that name K's folder.
std::vector<std::string> LinesAboutK(const std::string& output)
{
    const std::string folder = "'" + InProcessDocuments() + "/" + kProject + "'";
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);)
        if (line.find(folder) != std::string::npos)
            lines.push_back(line);
    return lines;
}
} // namespace

// Where the user, without root, may not write into the project's own folder
// (another's, a read-only mount), whether or not it holds the lock file a
// killed run left, each start says so as K opens, once, in lines that fit
// the alert: what it means and what keeps the work; the error output says
// it in one line. K opens as it was saved, and stays as it was. Where the
// folder can be written nothing of the kind is said.
TEST(ProjectFolderStartTest, WhereTheProjectsOwnFolderIsReadOnlyEachStartSaysSoOnceOnScreenAndInTheErrorOutput)
{
    SKIP_WHERE_NO_FOLDER_IS_TOLD_READ_ONLY();
    const struct
    {
        const char* what;
        bool readOnly;
        bool lockFileLeft;
    } rows[] = {
        {"read-only, the lock file a killed run left in it", true, true},
        {"read-only, no lock file in it", true, false},
        {"writable", false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        if (row.readOnly)
        {
            ASSERT_NO_FATAL_FAILURE(PrepareReadOnlyK(row.lockFileLeft));
        }
        else
        {
            ASSERT_NO_FATAL_FAILURE(SaveK());
        }
        const tFiles k = Files(kLastSaveFiles);
        const std::string told = "Quilwright: project '" + InProcessDocuments() + "/" + kProject +
                                 "' is open from a folder it cannot write into (Permission denied): only Save As "
                                 "keeps its changes";
        const cWithoutRootsRights user;
        for (const char* label : {"the first start", "the start after"})
        {
            SCOPED_TRACE(label);
            tMet met;
            bool fits = true;
            testing::internal::CaptureStderr();
            const cOpened opened = RunStart({[&](cWidgetAlert& alert) {
                                                 met.push_back(Describe(alert));
                                                 for (const cGenString* line : {&alert.firstLine, &alert.secondLine})
                                                     fits = fits && alert.textFont.GetTextWidth(line->CStr()) <=
                                                                        cWidgetAlert::GetLineWidth();
                                                 return kAlertOK;
                                             },
                                             nullptr});
            const std::string output = testing::internal::GetCapturedStderr();
            EXPECT_EQ(met, row.readOnly ? tMet{kReadOnlyK} : tMet{});
            EXPECT_TRUE(fits) << "a line cut short";
            EXPECT_EQ(LinesAboutK(output), row.readOnly ? std::vector<std::string>{told} : std::vector<std::string>{})
                << output;
            EXPECT_EQ(opened.path, kProject);
            EXPECT_EQ(opened.tempo, kSaved.tempo);
            EXPECT_TRUE(Files(kLastSaveFiles) == k) << "K was written";
        }
        fs::permissions(InProcessDocuments() + "/" + kProject, fs::perms::owner_all);
    }
    const cManualPage manual("QuilWeb00-Home.html");
    EXPECT_EQ(cManualPage::Quotes(manual.SentenceWith("Is Read-Only")),
              (std::vector<std::string>{"Project 'My Song' Is Read-Only",
                                        "Changes can't be saved into its folder: Permission denied.",
                                        "Keep your work with Save As, in a folder you can write to."}))
        << "the help page does not quote the alert";
}

// Where the user, without root, may not write into the project's own folder
// (another's, a read-only mount), which holds the lock file a killed run
// left: Save says why it failed and offers Save As; the close's question
// says the same, Save As... its first answer; Cancel goes back to the work,
// the window on screen. Save As... and a name keep the work in a folder the
// user may write and the close goes on; Don't Save ends the program without
// it. K stays as it was, and the next two starts open what was kept,
// telling again that K cannot be written where they open K.
TEST(ProjectFolderStartTest, WhereTheProjectsOwnFolderIsReadOnlySaveAndTheCloseSayWhyAndSaveAsKeepsTheWork)
{
    SKIP_WHERE_NO_FOLDER_IS_TOLD_READ_ONLY();
    const struct
    {
        const char* answer;
        int32_t button;
        const char* opened;
        cVersion version;
        std::vector<std::string> told;
    } cases[] = {
        {"Save As...", kAlertOK, "User/Projects/Kept.prj", kWork, {}},
        {"Don't Save", kAlertNo, kProject, kSaved, {"Project 'K' Is Read-Only"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        ASSERT_NO_FATAL_FAILURE(PrepareReadOnlyK());
        const tFiles k = Files(kLastSaveFiles);
        const cWithoutRootsRights user;
        const tMet met = RunOnK({[](tMet&) {
                                     Change(kWork);
                                     PressOnTheProjectPage(cSetupPanelProject::kButtonSave);
                                 },
                                 [](tMet&) { PushQuit(); }, BackAtWorkCloseAgain},
                                {kAlertOK, kAlertCancel, kAlertCancel, c.button}, {"Kept"});
        EXPECT_EQ(met, (tMet{kReadOnlyK,
                             "Failed to Save Project 'K': " + kCantWrite +
                                 "Keep these changes under another name with Save As. (Save As... | Cancel)",
                             kCloseAsks, kBackAtWork, kCloseAsks}));
        EXPECT_TRUE(Files(kLastSaveFiles) == k) << "K was written";
        ExpectTheNextTwoStartsOpen(c.opened, c.version, c.told);
        fs::permissions(InProcessDocuments() + "/" + kProject, fs::perms::owner_all);
    }
    const cManualPage manual("QuilWeb00-Home.html");
    EXPECT_EQ(cManualPage::Quotes(manual.SentenceWith("cannot be written")),
              std::vector<std::string>{"Couldn't write into the project's folder: Permission denied."})
        << "the help page does not quote the alert";
}

// A Save As chosen at the close's question that the user cancels, or that
// fails (onto K itself, which cannot be written), leaves the window open
// with the work, and the next close asks again. Neither goes on later: a
// Save As the user then makes on the project page keeps the window open.
TEST(ProjectFolderStartTest, ASaveAsFromTheClosesQuestionCancelledOrFailedKeepsTheWindowOpenAndTheNextCloseAsks)
{
    SKIP_WHERE_NO_FOLDER_IS_TOLD_READ_ONLY();
    ASSERT_NO_FATAL_FAILURE(PrepareReadOnlyK());
    const tFiles k = Files(kLastSaveFiles);
    const cWithoutRootsRights user;
    const tMet met =
        RunOnK({[](tMet&) {
                    Change(kWork);
                    PushQuit();
                },
                BackAtWorkCloseAgain, [](tMet&) { PressOnTheProjectPage(cSetupPanelProject::kButtonSaveAs); },
                [](tMet& seen) {
                    seen.push_back("open at " + std::string(CurrentProject()->GetPath().CStr()));
                    PushQuit();
                }},
               {kAlertOK, kAlertOK, kAlertOK, kAlertOK, kAlertCancel}, {nullptr, "K", "Kept"});
    EXPECT_EQ(met, (tMet{kReadOnlyK, kCloseAsks, kBackAtWork, kCloseAsks,
                         "Save Project: A file with the name 'K.prj' already exists. / Do you want to overwrite it? "
                         "(OK | Cancel)",
                         "Failed to Save Project 'K': " + kCantWrite +
                             "Keep these changes under another name with Save As. (Save As... | Cancel)",
                         "open at User/Projects/Kept.prj"}));
    EXPECT_TRUE(Files(kLastSaveFiles) == k) << "K was written";
    fs::permissions(InProcessDocuments() + "/" + kProject, fs::perms::owner_all);
}
} // namespace ProjectFolderStart
