#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "OtherRun.h"
#include "app/MainUI.h"
#include "app/SetupUI.h"
#include "app/WidgetKeyboard.h"
#include "app/WidgetStatusBar.h"
#include "project/KeptVersions.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetFileBrowser.h"
#include "ui/WidgetTabView.h"

// The project page's file browser over starts of the real program: Save As
// onto a project chosen by its row saves that project, which the next starts
// open; and with another window holding a project, the browser renames,
// deletes and saves over nothing of it.
namespace ProjectPageBrowser
{
namespace
{
using namespace OtherRun;

constexpr char kRockOn[] = "User/Projects/Rock On.prj";
constexpr char kMine[] = "User/Projects/Mine.prj";
constexpr char kBandK[] = "User/Projects/Band/K.prj";

cSetupPanelProject* ProjectPage()
{
    auto* setup = dynamic_cast<cSetupUI*>(cMainUI::GetInstance()->GetSetupPage());
    return setup ? static_cast<cSetupPanelProject*>(setup->GetTabView()->GetPage(cSetupUI::kProjectTab)) : nullptr;
}

void PressOnProjectPage(int32_t id)
{
    cSetupPanelProject* page = ProjectPage();
    ASSERT_NE(page, nullptr);
    page->OnButton(0, page->GetButton(id));
}

cWidgetFileBrowser& Browser() { return *cMainUI::GetInstance()->GetFileBrowser(); }

void PressInBrowser(int32_t id) { Browser().OnButton(id, Browser().GetButton(id)); }

void SelectInBrowser(const char* row) { ASSERT_TRUE(Browser().SelectByName(row)) << row; }

// The row of the project's kept version of that name; its text, the row's.
std::string SelectKeptInBrowser(const std::string& kept)
{
    const std::vector<cWidgetFileBrowser::cEntry>& entries = Browser().GetEntries();
    const auto row = std::find_if(entries.begin(), entries.end(), [&](const cWidgetFileBrowser::cEntry& entry) {
        return entry.kind == cWidgetFileBrowser::kKindPackageKept && entry.autoSave == kept;
    });
    EXPECT_NE(row, entries.end()) << "no row of the kept version " << kept;
    if (row == entries.end())
        return "";
    Browser().Select(int32_t(row - entries.begin()));
    return row->displayName;
}

// The name-at-once keyboard left with its "Browse" key, for the list.
void BrowseFromTheKeyboard()
{
    cWidgetKeyboard* keyboard = cMainUI::GetInstance()->GetKeyboard();
    ASSERT_TRUE(keyboard->IsOpen());
    ClickWidget(keyboard->GetFunctionKey(cWidgetKeyboard::kBrowseKey));
}

// What a start met: each alert as "title: first line / second line", and
// each message the bar showed.
struct cSeen
{
    std::vector<std::string> alerts;
    std::vector<std::string> messages;
    cOpened opened;
};

// One start that, once settled, takes the steps in turn, each once nothing
// has shown for an alert's frames (no alert, no job at work); every alert is
// kept and answered OK. Then the window closes.
cSeen RunSteps(const std::vector<std::function<void()>>& steps)
{
    cSeen seen;
    size_t next = 0;
    cAlertAnswerer alerts;
    int quietFrames = 0;
    bool closing = false;
    auto* application = new cScriptedApplication(ProgramStarts::kFrameLimit * 3, [&](cScriptedApplication&, int) {
        cMainUI* ui = cMainUI::GetInstance();
        const std::string message = ui->GetStatusBar()->GetMessageText();
        if (!message.empty() && (seen.messages.empty() || seen.messages.back() != message))
            seen.messages.push_back(message);
        if (alerts.Answer([&](cWidgetAlert& alert) {
                seen.alerts.push_back(std::string(alert.GetName()) + ": " + alert.firstLine.CStr() + " / " +
                                      alert.secondLine.CStr());
                return kAlertOK;
            }))
        {
            quietFrames = 0;
            return;
        }
        const bool busy = ui->GetProgress()->IsShown() || ui->GetStartup()->GetState() != cWidgetStartup::kFinished;
        quietFrames = busy ? 0 : quietFrames + 1;
        if (closing || quietFrames < ProgramStarts::kAlertFrames)
            return;
        quietFrames = 0;
        if (next < steps.size())
        {
            steps[next++]();
            return;
        }
        closing = true;
        Record(seen.opened);
        PushQuit();
    });
    EXPECT_EQ(RunInProcess(application), kExitNormal);
    EXPECT_TRUE(closing) << "the steps never ended: " << next << " of " << steps.size() << " taken";
    return seen;
}

bool SaveAs(const char* folder, const cVersion& version)
{
    Change(version);
    return CurrentProject()->Save(cGenString(folder), eGeneration::kLastSave);
}

tFiles FilesOf(const char* folder)
{
    tFiles files;
    for (const char* name : kLastSaveFiles)
        files[name] = ProgramStarts::ReadBytes(InProcessDocuments() + "/" + folder + "/" + name);
    return files;
}

// K saved at a returning user's start as kAutoAgain, that save kept aside,
// then saved as kSaved: the name of the version kept.
std::string SaveKWithAKeptVersion()
{
    std::string kept;
    SaveAtAReturningUsersStart(kProject, [&] {
        cKeptVersions::sVersion version;
        for (const char* name : kLastSaveFiles)
            version.documents.push_back({name, name});
        return SaveAs(kProject, kAutoAgain) &&
               cKeptVersions(cGenString(kProject)).Keep(version, kept) == cKeptVersions::eKept::kKept &&
               SaveAs(kProject, kSaved);
    });
    return kept;
}

// The documents each kept version of the project holds.
std::vector<tFiles> KeptVersionsOf(const char* folder)
{
    std::vector<tFiles> kept;
    std::error_code none;
    for (const auto& version : std::filesystem::directory_iterator(InProcessDocuments() + "/" + folder + "/Kept", none))
    {
        tFiles files;
        for (const char* name : kLastSaveFiles)
            files[name] = ProgramStarts::ReadBytes((version.path() / name).string());
        kept.push_back(files);
    }
    return kept;
}

// The next two starts open the project and the version expected, offered
// (an auto-save) or not (its last save).
void ExpectTheNextTwoStartsOpen(const char* project, const cVersion& version, bool offered)
{
    for (const char* label : {"the next start", "the start after"})
    {
        SCOPED_TRACE(label);
        const cOpened next = TakeWhatIsOffered();
        EXPECT_EQ(next.offered, offered);
        EXPECT_EQ(next.path, project);
        EXPECT_EQ(next.tempo, version.tempo);
        EXPECT_EQ(next.sound, version.sound);
    }
}
} // namespace

// MANAGE, Project, Save As..., Browse, the row "Rock On.prj", Save, OK to
// the overwrite question: the work goes into Rock On, which the bar names
// and the next two starts open; nothing lies loose in the documents folder
// and K, the project the work came from, keeps its last save.
TEST(ProjectPageBrowserTest, SaveAsOntoAProjectChosenByItsRowSavesThatProjectOverTheNextTwoStarts)
{
    SaveAtAReturningUsersStart(kProject, [] { return SaveAs(kRockOn, kAutoAgain) && SaveAs(kProject, kSaved); });
    const tFiles k = FilesOf(kProject);
    const cSeen seen = RunSteps({
        [] {
            Change(kAuto);
            PressOnProjectPage(cSetupPanelProject::kButtonSaveAs);
        },
        [] { BrowseFromTheKeyboard(); },
        [] {
            SelectInBrowser("Rock On.prj");
            PressInBrowser(cWidgetFileBrowser::kButtonAccept);
        },
    });
    EXPECT_EQ(seen.alerts, std::vector<std::string>{"Save Project: Do you want to overwrite / 'Rock On.prj'?"});
    EXPECT_NE(std::find(seen.messages.begin(), seen.messages.end(), "Saved Project 'Rock On'"), seen.messages.end())
        << ::testing::PrintToString(seen.messages);
    EXPECT_EQ(seen.opened.path, kRockOn);
    EXPECT_FALSE(seen.opened.modified);
    for (const char* name : kLastSaveFiles)
        EXPECT_FALSE(std::filesystem::exists(InProcessDocuments() + "/" + name)) << name << " lies loose";
    EXPECT_TRUE(FilesOf(kProject) == k) << "K was written";
    ExpectTheNextTwoStartsOpen(kRockOn, kAuto, false);
}

// MANAGE, Project, Load, the row of K's kept version: that version opens,
// to be saved; Save makes it K's last save, the last save it takes the
// place of kept aside in its turn, and the next two starts open it.
TEST(ProjectPageBrowserTest, AKeptVersionOpenedFromItsRowAndSavedIsWhatTheNextTwoStartsOpen)
{
    const std::string kept = SaveKWithAKeptVersion();
    const tFiles saved = FilesOf(kProject);
    const std::vector<tFiles> keptBefore = KeptVersionsOf(kProject);
    ASSERT_EQ(keptBefore.size(), 1u);
    bool toBeSaved = false;
    const cSeen seen = RunSteps({
        [] { PressOnProjectPage(cSetupPanelProject::kButtonLoad); },
        [&] {
            SelectKeptInBrowser(kept);
            PressInBrowser(cWidgetFileBrowser::kButtonAccept);
        },
        [&] {
            toBeSaved = CurrentProject()->IsModified();
            PressOnProjectPage(cSetupPanelProject::kButtonSave);
        },
    });
    EXPECT_TRUE(seen.alerts.empty()) << ::testing::PrintToString(seen.alerts);
    for (const char* said : {"Loaded Project 'K'", "Saved Project 'K'"})
        EXPECT_NE(std::find(seen.messages.begin(), seen.messages.end(), said), seen.messages.end())
            << said << " in " << ::testing::PrintToString(seen.messages);
    EXPECT_TRUE(toBeSaved) << "the kept version opened as K's last save, Save unlit";
    EXPECT_EQ(seen.opened.path, kProject);
    EXPECT_FALSE(seen.opened.modified);
    const std::vector<tFiles> keptAfter = KeptVersionsOf(kProject);
    EXPECT_EQ(keptAfter.size(), 2u);
    EXPECT_NE(std::find(keptAfter.begin(), keptAfter.end(), keptBefore[0]), keptAfter.end()) << "the kept version went";
    EXPECT_NE(std::find(keptAfter.begin(), keptAfter.end(), saved), keptAfter.end()) << "the last save went";
    ExpectTheNextTwoStartsOpen(kProject, kAutoAgain, false);
}

// MANAGE, Project, Load, the row of a kept version of K, the project open:
// Delete is lit, asks, and OK deletes that version alone. K stays open as
// it was, unchanged and its saves untouched, and the next two starts open
// its last save.
TEST(ProjectPageBrowserTest, AKeptVersionOfTheOpenProjectIsDeletedAloneAndTheProjectStaysOpenOverTheNextTwoStarts)
{
    const std::string kept = SaveKWithAKeptVersion();
    const tFiles saved = FilesOf(kProject);
    ASSERT_EQ(KeptVersionsOf(kProject).size(), 1u);
    std::string row;
    bool lit = false, stayedOpen = false;
    const cSeen seen = RunSteps({
        [] { PressOnProjectPage(cSetupPanelProject::kButtonLoad); },
        [&] {
            row = SelectKeptInBrowser(kept);
            lit = Browser().GetButton(cWidgetFileBrowser::kButtonDelete)->IsEnabled();
            PressInBrowser(cWidgetFileBrowser::kButtonDelete);
        },
        [&] {
            stayedOpen = CurrentProject() && CurrentProject()->IsActive() && !CurrentProject()->IsModified();
            Browser().Cancel();
        },
    });
    EXPECT_TRUE(lit) << "Delete dim on the kept row of the open project";
    EXPECT_EQ(seen.alerts, std::vector<std::string>{"Delete File: Are you sure you want to delete / '" + row + "'?"});
    EXPECT_TRUE(KeptVersionsOf(kProject).empty()) << "the kept version stayed";
    EXPECT_TRUE(stayedOpen) << "K did not stay open as it was";
    EXPECT_EQ(seen.opened.path, kProject);
    EXPECT_FALSE(seen.opened.modified);
    EXPECT_TRUE(FilesOf(kProject) == saved) << "K's last save was written";
    ExpectTheNextTwoStartsOpen(kProject, kSaved, false);
}

// Another window has K open in the folder Band. In this window's project
// page the browser refuses to delete or rename Band or K, and a Save As
// onto K's row, each before it asks anything and naming that window: K
// keeps its name, its folder and its last save, this window keeps its own
// project, and the other window's work, kept by its close, is what the
// next two starts offer.
TEST(ProjectPageBrowserTest, TheBrowserActsOnNothingOfAProjectAnotherWindowHasOpenOverTheNextTwoStarts)
{
    SaveAtAReturningUsersStart(kBandK, [] { return SaveAs(kMine, kAutoAgain) && SaveAs(kBandK, kSaved); });
    const tFiles k = FilesOf(kBandK);
    cOtherRun other = StartOtherRun(false);
    NameRecentProject(kMine);
    const cSeen seen = RunSteps({
        [] { PressOnProjectPage(cSetupPanelProject::kButtonLoad); },
        [] {
            SelectInBrowser("Band");
            PressInBrowser(cWidgetFileBrowser::kButtonDelete);
        },
        [] { PressInBrowser(cWidgetFileBrowser::kButtonRename); },
        [] {
            Browser().Accept();
            SelectInBrowser("K.prj");
            PressInBrowser(cWidgetFileBrowser::kButtonRename);
        },
        [] { PressInBrowser(cWidgetFileBrowser::kButtonDelete); },
        [] {
            Browser().Cancel();
            PressOnProjectPage(cSetupPanelProject::kButtonSaveAs);
        },
        [] { BrowseFromTheKeyboard(); },
        [] {
            SelectInBrowser("Band");
            Browser().Accept();
            SelectInBrowser("K.prj");
            PressInBrowser(cWidgetFileBrowser::kButtonAccept);
        },
        [] { Browser().Cancel(); },
    });
    const std::string where = WindowOf(other);
    const std::vector<std::string> browserAlerts = {
        "Delete Folder: 'Band/K.prj' is open in " + where + ": / nothing was deleted.",
        "Rename File: 'Band/K.prj' is open in " + where + ": / nothing was renamed.",
        "Rename File: 'K.prj' is open in " + where + ": / nothing was renamed.",
        "Delete File: 'K.prj' is open in " + where + ": / nothing was deleted.",
        "Save Project: 'K.prj' is open in " + where + ": / nothing was overwritten.",
    };
    EXPECT_EQ(seen.alerts, browserAlerts);
    EXPECT_EQ(seen.opened.path, kMine);
    EXPECT_TRUE(FilesOf(kBandK) == k) << "K was written";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(InProcessDocuments() + "/User/Projects/Band"),
                            std::filesystem::directory_iterator()),
              1);

    TellToClose(other, true);
    WaitUntilEnded(other);
    ExpectTheNextTwoStartsOpen(kBandK, kAuto, true);
}
} // namespace ProjectPageBrowser
