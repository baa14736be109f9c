#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "AutoSaveSlots.h"
#include "LockOfAnotherRun.h"
#include "ProjectPageFixture.h"
#include "ScratchFolderLacks.h"
#include "WithoutRootsRights.h"
#include "ZipArchive.h"
#include "audio/Sample.h"
#include "audio/Transport.h"
#include "base/RecoveryFiles.h"
#include "project/SaveManifest.h"
#include "project/StartDecision.h"
#include "sequencer/Sequencer.h"
#include "sequencer/MIDIFileBytes.h"
#include "support/ManualPage.h"
#include "ui/WidgetSpinButton.h"

namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

constexpr char kSong[] = "User/Projects/Song.prj";
// What a sync tool puts between a file's name and its extension in the
// name of its conflict copy.
const std::string kCopyTag = ".sync-conflict-20261217-195656-ILCS5AF";

class ProjectPageTest : public ProjectPageFixture
{
protected:
    // Song's last save at the tempo given, kept aside as a version of that
    // name.
    void SaveAndKeep(float tempo, const char* name)
    {
        cSequencer::GetInstance()->SetTempo(tempo);
        SaveSong();
        KeepAs(kSong, name);
    }
    // The row loaded from the page, its unsaved changes let go.
    void LoadRow(const std::string& row)
    {
        TapPage(Page::kButtonLoad);
        if (host.alert->IsShown())
            AnswerAlert(kAlertNo);
        SelectRow(row);
        browser->Accept();
        RunJob();
    }
    // The project's files but its lock, by path, with their bytes.
    static std::map<std::string, std::string> SavesOf(const std::string& project)
    {
        std::map<std::string, std::string> files = EveryFileIn(project);
        files.erase(kProjectLockName);
        return files;
    }

    // When a file was last written and what the files hold, as a row's
    // details tell a person: "17/12/2026 14:05, 86KB".
    static std::string WrittenAndHeld(const std::string& written, const std::vector<std::string>& files)
    {
        uintmax_t bytes = 0;
        for (const std::string& file : files)
            bytes += fs::file_size(file);
        struct stat status;
        std::tm local{};
        char when[32] = "";
        if (::stat(written.c_str(), &status) == 0 && localtime_r(&status.st_mtime, &local))
            std::strftime(when, sizeof(when), "%d/%m/%Y %H:%M", &local);
        return std::string(when) + ", " + SizeText(bytes);
    }

    // Song saved at 90 (A's save), then twice at 100 (B's, so that no save
    // of the folder is A's): the copies a sync tool makes of A's files that
    // differ from B's, by name, not yet placed; bytes, what the version's
    // files hold.
    std::map<std::string, std::string> SyncConflictCopies(uintmax_t& bytes)
    {
        const std::string folder = Native(kSong);
        cSequencer::GetInstance()->SetTempo(90.0f);
        SaveSong();
        std::map<std::string, std::string> a;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name[0] != '.' && entry.path().extension() != ".bak")
                a[name] = ReadText(entry.path().string());
        }
        cSequencer::GetInstance()->SetTempo(100.0f);
        SaveSong();
        SaveSong();
        std::map<std::string, std::string> copies;
        for (const auto& [name, held] : a)
        {
            const bool differs = ReadText(folder + "/" + name) != held;
            const size_t dot = name.rfind('.');
            if (differs)
                copies[name.substr(0, dot) + kCopyTag + name.substr(dot)] = held;
            bytes += differs ? held.size() : fs::file_size(folder + "/" + name);
        }
        return copies;
    }

    // "Song.prj" loaded from the page: it loads, stays the recent project,
    // and the alert says, under the title, what was left out.
    void ExpectLoadedWithAWarning(const char* title, const std::vector<std::string>& said)
    {
        TapPage(Page::kButtonLoad);
        SelectRow("Song.prj");
        browser->Accept();
        RunJob();
        EXPECT_EQ(LastMessage(), "Loaded Project 'Song'");
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(Title(), title);
        const std::string lines = AlertLines();
        for (const std::string& part : said)
            EXPECT_NE(lines.find(part), std::string::npos) << lines;
        EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");
        EXPECT_EQ(host.recentProjects.back(), "User/Projects/Song.prj");
        EXPECT_TRUE(project->IsActive());
    }
};

// What each button asks the shared browser for.
TEST_F(ProjectPageTest, EachFileButtonMakesItsBrowserRequest)
{
    SaveSong();
    Folder("User/Projects/Untitled-01.prj");
    struct cCase
    {
        int32_t button;
        const char* title;
        const char* offered;
        const char* extension;
        uint32_t flags;
        const char* fileShown;
        int32_t pending;
    };
    const cCase cases[] = {
        {Page::kButtonNew, "New Project", "Untitled-02.prj", "prj", 6, "x.???", Page::kPendingNew},
        {Page::kButtonSaveAs, "Save Project", "Song-02.prj", "prj", 6, "x.???", Page::kPendingSaveAs},
        {Page::kButtonExport, "Export Project", "Song.qpk", "qpk", 6, "x.qpk", Page::kPendingExport},
        {Page::kButtonLoad, "Load Project", "Song.prj", "", 1, "x.qpk", Page::kPendingLoad},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        TapPage(c.button);
        ASSERT_TRUE(browser->IsOpen());
        EXPECT_STREQ(browser->GetName(), c.title);
        EXPECT_STREQ(browser->rootFolder.CStr(), "User/Projects");
        EXPECT_STREQ(browser->GetCurrentFolder(), "User/Projects");
        // Saving names the file at once; loading selects it.
        const bool naming = (c.flags & cWidgetFileBrowser::kFlagNameAtOnce) != 0;
        EXPECT_EQ(naming ? std::string(host.prompts.back().text.CStr())
                         : browser->GetEntries()[size_t(browser->GetSelection())].name,
                  c.offered);
        EXPECT_STREQ(browser->extension.CStr(), c.extension);
        EXPECT_EQ(browser->GetFlags(), c.flags);
        EXPECT_TRUE(browser->PassesFileFilter(c.fileShown));
        EXPECT_FALSE(browser->PassesFileFilter("x.wav"));
        EXPECT_GE(browser->FindPackageType("Other.prj"), 0) << "projects are packages";
        EXPECT_EQ(page->GetPendingAction(), c.pending);
        if (naming)
            host.Answer(cFileBrowserHost::kPromptCancelled);
        else
            browser->Cancel();
        Frame(30);
        EXPECT_EQ(page->GetPendingAction(), Page::kPendingNone) << "a cancelled browser ends the action";
    }
}

// "New" and "Load" with unsaved changes ask first; the answer decides.
TEST_F(ProjectPageTest, UnsavedChangesAreOfferedForSavingBeforeNewOrLoad)
{
    struct cCase
    {
        int32_t button;
        const char* question;
        int32_t answer;
        bool saved;
        const char* browserTitle;
        int32_t pending;
    };
    const cCase cases[] = {
        {Page::kButtonNew, "New Project", kAlertNo, false, "New Project", Page::kPendingNew},
        {Page::kButtonNew, "New Project", kAlertCancel, false, nullptr, Page::kPendingNone},
        {Page::kButtonNew, "New Project", kAlertOK, true, "New Project", Page::kPendingNew},
        {Page::kButtonLoad, "Load Project", kAlertNo, false, "Load Project", Page::kPendingLoad},
        {Page::kButtonLoad, "Load Project", kAlertCancel, false, nullptr, Page::kPendingNone},
        {Page::kButtonLoad, "Load Project", kAlertOK, true, "Load Project", Page::kPendingLoad},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.question) + " answered " + std::to_string(c.answer));
        // The saves go; the folder stays with the lock file the project holds
        // open, which a FUSE or network mount keeps under a hidden name once
        // removed.
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(Native("User/Projects/Song.prj"), none))
            if (entry.path().filename() != kProjectLockName)
            {
                EXPECT_TRUE(RemoveScratchTree(entry.path().string()));
            }
        host.messages.clear();
        project->SetModified(true);
        TapPage(c.button);
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(Title(), c.question);
        EXPECT_EQ(AlertLines(), "Save changes to 'Song'? / ");
        AnswerAlert(c.answer);
        RunJob();
        EXPECT_EQ(Exists("User/Projects/Song.prj/Package.prj"), c.saved);
        EXPECT_EQ(LastMessage(), c.saved ? "Saved Project 'Song'" : "");
        EXPECT_EQ(project->IsModified(), !c.saved);
        EXPECT_EQ(browser->IsOpen(), c.browserTitle != nullptr);
        if (c.browserTitle)
        {
            EXPECT_STREQ(browser->GetName(), c.browserTitle);
        }
        EXPECT_EQ(page->GetPendingAction(), c.pending);
        if (browser->IsOpen() && host.keyboardOpen)
            host.Answer(cFileBrowserHost::kPromptCancelled);
        browser->Close();
        Frame(30);
    }
}

// A save that fails before "New" or "Load" ends there: the browser that
// would lead to discarding the unsaved project does not open.
TEST_F(ProjectPageTest, AFailedSaveBeforeNewOrLoadStopsAtItsAlert)
{
    fs::remove_all(Native("User/Projects/Song.prj"));
    Touch("User/Projects/Song.prj", "a file where the folder belongs");
    for (int32_t button : {Page::kButtonNew, Page::kButtonLoad})
    {
        SCOPED_TRACE(button);
        project->SetModified(true);
        TapPage(button);
        AnswerAlert(kAlertOK);
        RunJob();
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(Title(), "Failed to Save Project 'Song'");
        EXPECT_FALSE(host.alert->firstLine.IsEmpty()) << "the job's error text";
        EXPECT_FALSE(browser->IsOpen());
        EXPECT_EQ(page->GetPendingAction(), Page::kPendingNone);
        EXPECT_TRUE(project->IsModified());
        EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");
        AnswerAlert(kAlertOK);
        EXPECT_FALSE(browser->IsOpen());
    }
}

TEST_F(ProjectPageTest, SaveIsOfferedOnlyWhileTheProjectIsModifiedAndWritable)
{
    cWidgetButton* save = page->GetButton(Page::kButtonSave);
    EXPECT_FALSE(save->IsEnabled());
    project->SetModified(true);
    Frame();
    EXPECT_TRUE(save->IsEnabled());
    host.protections["User/Projects/Song.prj"] = 4;
    Frame();
    EXPECT_FALSE(save->IsEnabled()) << "read-only";
    host.protections.clear();
    Frame();
    TapPage(Page::kButtonSave);
    RunJob();
    EXPECT_EQ(LastMessage(), "Saved Project 'Song'");
    EXPECT_EQ(host.recentProjects, (std::vector<std::string>{"User/Projects/Song.prj"}))
        << "never forgotten while the job runs, remembered once it succeeded";
    EXPECT_FALSE(save->IsEnabled());
}

// The spin button's arrows, tapped, stop at an octave less a semitone.
TEST_F(ProjectPageTest, KeyTransposeStopsAtElevenEachWayAndMarksTheProjectModified)
{
    cWidgetSpinButton* spin = page->GetTransposeSpin();
    auto tap = [&](const cRect& zone) {
        const float x = (zone.xMin + zone.xMax) * 0.5f, y = (zone.yMin + zone.yMax) * 0.5f;
        Down(1, x, y);
        Frame();
        Up(1, x, y);
        Frame();
    };
    for (int i = 0; i < 13; ++i)
        tap(spin->GetUpZone());
    EXPECT_EQ(project->GetTranspose(), 11);
    EXPECT_STREQ(spin->GetText(), "11");
    EXPECT_TRUE(project->IsModified());
    for (int i = 0; i < 25; ++i)
        tap(spin->GetDownZone());
    EXPECT_EQ(project->GetTranspose(), -11);
    EXPECT_STREQ(spin->GetText(), "-11");
}

TEST_F(ProjectPageTest, TheMetersShowSampleMemoryAndTheAudioLoad)
{
    struct cCase
    {
        int32_t frames;
        const char* text;
        float fraction;
    };
    const cCase cases[] = {
        {0, "Samples 0KB", 0.0f},
        {524288, "Samples 1024KB", 1.0f / 120.0f},
        {1048576, "Samples 2MB", 1.0f / 60.0f},
    };
    for (const cCase& c : cases)
    {
        cSample* sample = c.frames ? cSample::Create("User/Samples/Big.wav", 16, 1, 44100, c.frames) : nullptr;
        page->ModifyFlags(kWidgetStateDirty, 0, false);
        Frame();
        EXPECT_STREQ(page->GetSampleText(), c.text);
        EXPECT_FLOAT_EQ(page->GetSampleFraction(), c.fraction);
        if (sample)
            sample->Release();
    }
    EXPECT_STREQ(page->GetCPUText(), "Audio CPU 0%");
    EXPECT_FALSE(page->GetButton(Page::kButtonMixdown)->IsEnabled()) << "no audio";
    page->OnButton(0, page->GetButton(Page::kButtonMixdown));
    EXPECT_EQ(host.mixdownShown, 1);
}

TEST_F(ProjectPageTest, TheTitleNamesTheProjectUnlessItIsEmpty)
{
    EXPECT_EQ(host.title, "Project 'Song'");
    project->NewDefault(cGenString("User/Projects/empty.prj"), 0);
    Frame();
    EXPECT_EQ(host.title, "");
}

// Hidden, but for the record: e-mail is not offered on this platform.
TEST_F(ProjectPageTest, ShareAndEmailAreHiddenAndEmailIsUnavailable)
{
    EXPECT_FALSE(page->GetButton(Page::kButtonShare)->IsVisible());
    EXPECT_FALSE(page->GetButton(Page::kButtonEmail)->IsVisible());
    // Nothing presses the hidden "Share"; pressed, it opens the share page with 0.
    page->OnButton(0, page->GetButton(Page::kButtonShare));
    EXPECT_EQ(host.sharePagesShown, std::vector<float>{0.0f});
    page->OnButton(0, page->GetButton(Page::kButtonEmail));
    Frame();
    EXPECT_EQ(Title(), "Email File");
    EXPECT_EQ(AlertLines(), "Email services are unavailable. / ");
    AnswerAlert(kAlertOK);
    EXPECT_EQ(page->GetPendingAction(), Page::kPendingNone);
}

// The exported archive holds the project as it is now, not its kept
// versions: its alert calls it a backup and says how many it leaves out.
// They stay in the project's folder, and the archive brings none in.
TEST_F(ProjectPageTest, AnExportedArchiveSaysItLeavesOutTheKeptVersionsAndHowMany)
{
    const struct
    {
        int kept;
        const char* said;
    } cases[] = {
        {0, "You can keep this file as a backup of your project / or transfer it to your device using Dockline."},
        {1, "You can keep this file as a backup of your project / as it is now: it leaves out its kept version."},
        {2, "You can keep this file as a backup of your project / as it is now: it leaves out its 2 kept versions."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kept);
        for (int i = 0; i < c.kept; ++i)
            SaveAndKeep(90.0f + float(i), ("2026-12-16 10.22.3" + std::to_string(i)).c_str());
        SaveSong();
        const std::string archive = "Export" + std::to_string(c.kept);
        TapPage(Page::kButtonExport);
        host.Enter(archive.c_str());
        RunJob();
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(Title(), "Exported Project '" + archive + ".qpk'");
        EXPECT_EQ(AlertLines(), c.said);
        AnswerAlert(kAlertOK);
        const std::vector<std::string> entries = ZipEntryNames(Native("User/Projects/" + archive + ".qpk"));
        EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                                 [](const std::string& entry) { return entry.rfind("Kept", 0) == 0; }));
        fs::remove_all(Native(std::string(kSong) + "/Kept"));
    }
}

// From a new project to its archive and back: each step's words and files.
TEST_F(ProjectPageTest, NewSaveAsExportAndImportEachSayWhatTheyDid)
{
    TapPage(Page::kButtonNew);
    host.Enter("My Song");
    Frame();
    EXPECT_EQ(LastMessage(), "Created 'My Song'");
    EXPECT_EQ(ProjectPath(), "User/Projects/My Song.prj");
    EXPECT_EQ(host.recentProjects.back(), "User/Projects/My Song.prj");
    EXPECT_TRUE(project->IsActive());

    TapPage(Page::kButtonSaveAs);
    host.Enter("Second");
    RunJob();
    EXPECT_EQ(LastMessage(), "Saved Project 'Second'");
    EXPECT_TRUE(Exists("User/Projects/Second.prj/Package.prj"));
    EXPECT_EQ(projectHost.currentPath, "User/Projects/Second.prj") << "the folders' protection follows the project";

    TapPage(Page::kButtonExport);
    host.Enter("Second");
    RunJob();
    ASSERT_TRUE(host.alert->IsShown());
    EXPECT_EQ(Title(), "Exported Project 'Second.qpk'");
    EXPECT_EQ(AlertLines(),
              "You can keep this file as a backup of your project / or transfer it to your device using Dockline.");
    EXPECT_TRUE(host.alert->GetButton(kAlertOther)->IsVisible());
    AnswerAlert(kAlertOther);
    EXPECT_EQ(host.openedFolders, (std::vector<std::string>{Documents() + "/User/Projects/"}));
    EXPECT_TRUE(Exists("User/Projects/Second.qpk"));

    TapPage(Page::kButtonLoad);
    SelectRow("Second.qpk");
    browser->Accept();
    RunJob();
    EXPECT_EQ(LastMessage(), "Loaded Project 'Second-02'");
    EXPECT_EQ(Title(), "Imported Project Successfully");
    EXPECT_EQ(AlertLines(), "Project was renamed to 'Second-02' / ");
    EXPECT_EQ(ProjectPath(), "User/Projects/Second-02.prj");
    EXPECT_EQ(host.recentProjects.back(), "User/Projects/Second-02.prj");
    EXPECT_TRUE(project->IsActive());
}

// The project that does not load is replaced by a fresh untitled one, so the
// program always has a project.
TEST_F(ProjectPageTest, AFailedLoadLeavesAFreshUntitledProject)
{
    Touch("User/Projects/Broken.prj/Package.prj", "not a project");
    TapPage(Page::kButtonLoad);
    SelectRow("Broken.prj");
    browser->Accept();
    RunJob();
    ASSERT_TRUE(host.alert->IsShown());
    EXPECT_EQ(Title(), "Failed to load project 'Broken'");
    EXPECT_FALSE(host.alert->firstLine.IsEmpty());
    EXPECT_EQ(ProjectPath(), "User/Projects/Untitled-01.prj");
    EXPECT_EQ(host.recentProjects.back(), "User/Projects/Untitled-01.prj");
    EXPECT_TRUE(project->IsActive());
    EXPECT_EQ(page->GetPendingAction(), Page::kPendingNone);
}
// A project whose bank does not load is loaded all the same and stays the
// recent project; the alert names the bank, says what plays in its place and
// that Save, lit, keeps what opened.
TEST_F(ProjectPageTest, AProjectWhoseBankDoesNotLoadLoadsAndSaysWhy)
{
    SaveSong();
    kest->loadError = "Couldn't load the sound bank 'Kest.bnk': Kest bank file is not the expected size.";
    ExpectLoadedWithAWarning("Sound Bank Not Loaded", {"'Kest' didn't load, so the Project bank opened empty:",
                                                       "its presets play a plain sound. Save keeps this version."});
    EXPECT_TRUE(project->IsModified());
    kest->loadError = nullptr;
}

// Loaded from the page, a project whose own folder the user (without root)
// may not write into is said so once, in the start's words, after what the
// load left out where it left something out; the error output says it in
// one line. Where the folder can be written nothing of it is said.
TEST_F(ProjectPageTest, ALoadedProjectWhoseOwnFolderIsReadOnlyIsSaidOnceAfterWhatTheLoadLeftOut)
{
    SKIP_WHERE_NO_FOLDER_IS_TOLD_READ_ONLY();
    const std::string readOnly = "Project 'Song' Is Read-Only: Changes can't be saved into its folder: Permission "
                                 "denied. / Keep your work with Save As, in a folder you can write to.";
    const std::string leftOut = "Sound Bank Not Loaded: 'Kest' didn't load, so the Project bank opened empty: / its "
                                "presets play a plain sound. Save keeps this version.";
    const struct
    {
        const char* what;
        bool readOnly;
        const char* bankError;
        std::vector<std::string> said;
    } rows[] = {
        {"writable", false, nullptr, {}},
        {"read-only", true, nullptr, {readOnly}},
        {"read-only, its bank not loaded", true, "Kest bank file is not the expected size.", {leftOut, readOnly}},
    };
    const std::string folder = Native("User/Projects/Song.prj");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        SaveSong();
        if (row.readOnly)
            fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        kest->loadError = row.bankError;
        std::vector<std::string> said;
        testing::internal::CaptureStderr();
        {
            const cWithoutRootsRights user;
            TapPage(Page::kButtonLoad);
            SelectRow("Song.prj");
            browser->Accept();
            RunJob();
            for (int shown = 0; shown < 4 && host.alert->IsShown(); ++shown)
            {
                said.push_back(Title() + ": " + AlertLines());
                AnswerAlert(kAlertOK);
            }
        }
        const std::string output = testing::internal::GetCapturedStderr();
        kest->loadError = nullptr;
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(said, row.said);
        EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");
        std::vector<std::string> told;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.find("'" + folder + "'") != std::string::npos)
                told.push_back(line);
        EXPECT_EQ(told, row.readOnly ? std::vector<std::string>{"Quilwright: project '" + folder +
                                                                "' is open from a folder it cannot write into "
                                                                "(Permission denied): only Save As keeps its changes"}
                                     : std::vector<std::string>{})
            << output;
    }
}

// A project another window has open is that window's: the page opens
// nothing of it, says so, and keeps the project it had open, still active.
// Where the folder's kind gives no lock, nothing tells the page of the
// other window: it reads the project as any other.
TEST_F(ProjectPageTest, AProjectOpenInAnotherWindowIsNotOpenedAndTheCurrentOneStays)
{
    SaveSong();
    WriteText(Native("User/Projects/Held.prj/Package.prj"), "another window's project");
    KeepAs("User/Projects/Held.prj", "2026-12-16 10.22.31");
    const std::map<std::string, std::string> files = SavesOf("User/Projects/Held.prj");
    cLockOfAnotherRun held(Native(std::string("User/Projects/Held.prj/") + kProjectLockName));
    ASSERT_EQ(held.IsHeld(), AnotherRunsLockIsSeen());
    // The project's row and its kept version's alike.
    // Where no lock is seen, each is read and fails as a version that does
    // not read.
    const struct
    {
        const char* row;
        const char* failed;
    } rows[] = {{"Held.prj", "Failed to load project 'Held'"},
                {"Held.prj (kept 16/12/2026 10:22)", "Kept Version Did Not Open"}};
    for (const auto& [row, failed] : rows)
    {
        SCOPED_TRACE(row);
        TapPage(Page::kButtonLoad);
        SelectRow(row);
        browser->Accept();
        Frame();
        if (!AnotherRunsLockIsSeen())
        {
            RunJob();
            ASSERT_TRUE(host.alert->IsShown());
            EXPECT_EQ(Title(), failed) << "not read";
            AnswerAlert(kAlertOK);
            continue;
        }
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(Title(), "Project 'Held' Did Not Open");
        EXPECT_EQ(AlertLines(), "'Held' is open in another Quilwright window. / Close it there first, or open "
                                "another project.");
        EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");
        EXPECT_TRUE(project->IsActive());
        EXPECT_EQ(SavesOf("User/Projects/Held.prj"), files);
        AnswerAlert(kAlertOK);
    }
    if (!AnotherRunsLockIsSeen())
        return;

    // Where the other window wrote who it is, the alert names it.
    WriteText(Native(std::string("User/Projects/Held.prj/") + kProjectLockName),
              "process 4711\nhost far.example\nsince 1000000000\n");
    TapPage(Page::kButtonLoad);
    SelectRow("Held.prj");
    browser->Accept();
    Frame();
    ASSERT_TRUE(host.alert->IsShown());
    EXPECT_EQ(AlertLines(), "'Held' is open in Quilwright on 'far' (process 4711). / Close it there first, or open "
                            "another project.");
    EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");
    held.Release();
    // The help page quotes it, for its example project on its example
    // computer.
    std::string asTheManualSaysIt = host.alert->firstLine.CStr();
    asTheManualSaysIt.replace(asTheManualSaysIt.find("'Held'"), 6, "'My Song'");
    asTheManualSaysIt.replace(asTheManualSaysIt.find("'far'"), 5, "'studio'");
    const cManualPage manual("QuilWeb00-Home.html");
    ASSERT_TRUE(manual.IsRead()) << "the generator wrote no help page";
    EXPECT_EQ(cManualPage::Quotes(manual.SentenceWith("is named with that computer")),
              std::vector<std::string>{asTheManualSaysIt});
}

// Another window's hold on a project of the projects folder.
cLockOfAnotherRun HoldAsAnotherWindow(const char* project)
{
    return HoldAsAnotherRun(Native(std::string("User/Projects/") + project));
}

// A New named as an existing project, its overwrite confirmed, holds that
// project's folder from then on, its last save untouched until the first
// save; one another window holds is refused, and the project open stays.
// Where the folder's kind gives no lock, nothing tells of the other window:
// the page asks as for any project, and the project open stays unless the
// user overwrites.
TEST_F(ProjectPageTest, ANewNamedAsAnExistingProjectHoldsItUnlessAnotherWindowDoes)
{
    const bool locks = AnotherRunsLockIsSeen();
    WriteText(Native("User/Projects/Mine.prj/Package.prj"), "a saved project");
    WriteText(Native("User/Projects/Held.prj/Package.prj"), "another window's project");
    const cLockOfAnotherRun held = HoldAsAnotherWindow("Held.prj");
    ASSERT_EQ(held.IsHeld(), locks);
    TapPage(Page::kButtonNew);
    host.Enter("Held");
    Frame();
    ASSERT_TRUE(host.alert->IsShown());
    EXPECT_EQ(Title(), "New Project");
    EXPECT_EQ(AlertLines(), locks ? "'Held.prj' is open in another Quilwright window: / nothing was overwritten."
                                  : "A file with the name 'Held' already exists. / Do you want to overwrite it?");
    EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");
    EXPECT_TRUE(project->IsActive());
    AnswerAlert(locks ? kAlertOK : kAlertCancel);
    browser->Cancel();
    EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");

    TapPage(Page::kButtonNew);
    host.Enter("Mine");
    Frame();
    AnswerAlert(kAlertOK);
    EXPECT_EQ(LastMessage(), "Created 'Mine'");
    EXPECT_EQ(ProjectPath(), "User/Projects/Mine.prj");
    EXPECT_FALSE(HoldAsAnotherWindow("Mine.prj").IsHeld()) << "the project taken is not held";
    EXPECT_EQ(ReadText(Native("User/Projects/Mine.prj/Package.prj")), "a saved project");
}

// A Save another window's hold refuses keeps the changes: its alert says
// why and offers Save As, which opens the browser for another name; Cancel
// leaves the project as it was. Where the folder's kind gives no lock,
// nothing tells of the other window, and the Save writes.
TEST_F(ProjectPageTest, ASaveRefusedForAnotherWindowsHoldOffersSaveAs)
{
    fs::create_directories(Native("User/Projects/Song.prj"));
    const cLockOfAnotherRun held = HoldAsAnotherWindow("Song.prj");
    ASSERT_EQ(held.IsHeld(), AnotherRunsLockIsSeen());
    if (!AnotherRunsLockIsSeen())
    {
        SaveSong();
        EXPECT_EQ(LastMessage(), "Saved Project 'Song'");
        EXPECT_TRUE(Exists("User/Projects/Song.prj/Package.prj"));
        return;
    }
    for (const int32_t answer : {kAlertCancel, kAlertOK})
    {
        SCOPED_TRACE(answer);
        project->SetModified(true);
        Frame();
        TapPage(Page::kButtonSave);
        RunJob();
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(Title(), "Failed to Save Project 'Song'");
        EXPECT_EQ(AlertLines(), "'Song' is open in another Quilwright window. / Keep these changes under another "
                                "name with Save As.");
        EXPECT_STREQ(host.alert->GetButton(kAlertOK)->GetName(), "Save As...");
        AnswerAlert(answer);
        EXPECT_EQ(browser->IsOpen(), answer == kAlertOK);
        EXPECT_EQ(page->GetPendingAction(), answer == kAlertOK ? Page::kPendingSaveAs : Page::kPendingNone);
        EXPECT_TRUE(project->IsModified());
        EXPECT_FALSE(Exists("User/Projects/Song.prj/Package.prj"));
    }
}

// A project folder that holds no save yet (a New never saved, the program
// killed before its first save) loads from the browser as the new project
// of its name, held from then on, and its first save goes there.
TEST_F(ProjectPageTest, AProjectNeverSavedLoadsAsTheNewProjectOfItsName)
{
    WriteText(Native(std::string("User/Projects/Fresh.prj/") + kProjectLockName),
              "process 4711\nhost far.example\nsince 1000000000\n");
    TapPage(Page::kButtonLoad);
    SelectRow("Fresh.prj");
    browser->Accept();
    RunJob();
    EXPECT_FALSE(host.alert->IsShown()) << Title() << ": " << AlertLines();
    EXPECT_EQ(LastMessage(), "Loaded Project 'Fresh'");
    EXPECT_EQ(ProjectPath(), "User/Projects/Fresh.prj");
    EXPECT_EQ(host.recentProjects.back(), "User/Projects/Fresh.prj");
    EXPECT_TRUE(project->IsActive());
    EXPECT_FALSE(HoldAsAnotherWindow("Fresh.prj").IsHeld()) << "not held from its opening";
    SaveSong();
    EXPECT_EQ(LastMessage(), "Saved Project 'Fresh'");
    EXPECT_TRUE(Exists("User/Projects/Fresh.prj/Package.prj"));
}

// Save As moves a new project out of its folder, which holds no save: the
// folder goes at once, as a close would take it, so no other window's Load
// lists it. The folder of a project that holds a save stays.
TEST_F(ProjectPageTest, TheEmptyFolderOfANewProjectGoesWhenSaveAsMovesIt)
{
    TapPage(Page::kButtonNew);
    host.Enter("Fresh");
    Frame();
    ASSERT_EQ(ProjectPath(), "User/Projects/Fresh.prj");
    TapPage(Page::kButtonSaveAs);
    host.Enter("Second");
    RunJob();
    EXPECT_EQ(LastMessage(), "Saved Project 'Second'");
    EXPECT_FALSE(Exists("User/Projects/Fresh.prj")) << "the new project's empty folder stayed";
    TapPage(Page::kButtonSaveAs);
    host.Enter("Third");
    RunJob();
    EXPECT_EQ(ProjectPath(), "User/Projects/Third.prj");
    EXPECT_TRUE(Exists("User/Projects/Second.prj/Package.prj")) << "a saved project's folder went";
}

// A project whose last save has its song cut short opens the save before
// whole; the alert says which part of the project was damaged, what opened
// in its place, what was lost and what Save does, and Save is lit.
TEST_F(ProjectPageTest, AProjectWhoseLastSaveIsDamagedOpensTheSaveBeforeAndSaysWhich)
{
    cSequencer::GetInstance()->SetTempo(100.0f);
    SaveSong();
    cSequencer::GetInstance()->SetTempo(150.0f);
    SaveSong();
    const std::string song = Native("User/Projects/Song.prj/Package.sng");
    fs::resize_file(song, fs::file_size(song) / 2);
    ExpectLoadedWithAWarning("Last Save Damaged", {"Its song is damaged, so the save before opened: / the last "
                                                   "save's changes are lost. Save keeps this version."});
    EXPECT_EQ(gTransport.tempo.load(), 100.0f);
    AnswerAlert(kAlertOK);
    Frame();
    EXPECT_TRUE(page->GetButton(Page::kButtonSave)->IsEnabled());
}

// A project whose last save has its song cut short beside a whole auto-save
// of the changes made after that save: the page offers the auto-save as the
// newest version that is whole, nothing opened meanwhile, and its other
// answer names the save before, whole. "Auto Save" opens the auto-save;
// "Save Before" opens the save before whole, and only then is the
// auto-save kept aside.
TEST_F(ProjectPageTest, AWholeAutoSaveBesideADamagedLastSaveIsOfferedAndTheOtherAnswerOpensTheSaveBefore)
{
    for (const int32_t answer : {kAlertOK, kAlertNo})
    {
        SCOPED_TRACE(answer == kAlertOK ? "Auto Save" : "Save Before");
        cSequencer::GetInstance()->SetTempo(100.0f);
        SaveSong();
        cSequencer::GetInstance()->SetTempo(150.0f);
        SaveSong();
        cSequencer::GetInstance()->SetTempo(120.0f);
        ASSERT_TRUE(project->Save(cGenString("User/Projects/Song.prj"), eGeneration::kAutoSave));
        project->SetModified(false);
        const std::string song = Native("User/Projects/Song.prj/Package.sng");
        fs::resize_file(song, fs::file_size(song) / 2);

        TapPage(Page::kButtonLoad);
        SelectRow("Song.prj");
        browser->Accept();
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(Title(), "Autosaved Project 'Song'");
        EXPECT_EQ(AlertLines(), "The last save is not whole: the auto-saved version is whole and newer. / Do you "
                                "wish to load it, or the older save before the last?");
        EXPECT_STREQ(host.alert->GetButton(kAlertNo)->GetName(), "Save Before");
        EXPECT_EQ(page->GetPendingAction(), Page::kPendingLoadOffered);
        EXPECT_EQ(cStartDecision::Of(cGenString("User/Projects/Song.prj")).found, cStartDecision::eFound::kOffered)
            << "kept aside before the save chosen opened";
        const size_t kept = KeptVersionsOf("User/Projects/Song.prj").size();
        AnswerAlert(answer);
        RunJob();
        EXPECT_EQ(ProjectPath(), "User/Projects/Song.prj");
        EXPECT_TRUE(project->IsActive());
        EXPECT_EQ(gTransport.tempo.load(), answer == kAlertOK ? 120.0f : 100.0f);
        EXPECT_FALSE(host.alert->IsShown()) << "the version chosen opened whole";
        EXPECT_EQ(cStartDecision::Of(cGenString("User/Projects/Song.prj")).found,
                  answer == kAlertOK ? cStartDecision::eFound::kOffered : cStartDecision::eFound::kNone);
        EXPECT_EQ(KeptVersionsOf("User/Projects/Song.prj").size(), kept + (answer == kAlertOK ? 0u : 1u))
            << "the other answer keeps the auto-save aside";
        if (host.alert->IsShown())
            AnswerAlert(kAlertOK);
    }
}

// The offer never calls damaged a last save whose documents all read (put
// back from its ".bak", or replaced by another copy's), nor changed one cut
// short: nothing is read before the offer, so it says the last save is not
// whole, which is true of both; only a load, which reads, says which.
TEST_F(ProjectPageTest, AnOfferCallsALastSaveNeitherChangedNorDamagedBeforeItIsRead)
{
    const std::string folder = Native("User/Projects/Song.prj");
    const struct
    {
        const char* what;
        std::function<void()> change;
        const char* said;
    } cases[] = {
        {"the project file put back from the save before",
         [&] {
             fs::copy_file(folder + "/Package.prj.bak", folder + "/Package.prj", fs::copy_options::overwrite_existing);
         },
         "The last save is not whole: the auto-saved version is whole and newer."},
        {"the song from another copy", [&] { WriteText(folder + "/Package.sng", "a song from elsewhere"); },
         "The last save is not whole: the auto-saved version is whole and newer."},
        {"the song cut short", [&] { fs::resize_file(folder + "/Package.sng", 10); },
         "The last save is not whole: the auto-saved version is whole and newer."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(folder, none))
            if (entry.path().filename() != kProjectLockName)
                fs::remove_all(entry.path());
        cSequencer::GetInstance()->SetTempo(100.0f);
        project->SetTranspose(1);
        SaveSong();
        cSequencer::GetInstance()->SetTempo(150.0f);
        project->SetTranspose(2);
        SaveSong();
        cSequencer::GetInstance()->SetTempo(120.0f);
        ASSERT_TRUE(project->Save(cGenString("User/Projects/Song.prj"), eGeneration::kAutoSave));
        project->SetModified(false);
        c.change();
        TapPage(Page::kButtonLoad);
        SelectRow("Song.prj");
        browser->Accept();
        ASSERT_TRUE(host.alert->IsShown());
        EXPECT_EQ(std::string(host.alert->firstLine.CStr()), c.said);
        EXPECT_EQ(AlertLines().find("damaged"), std::string::npos) << AlertLines();
        EXPECT_EQ(AlertLines().find("changed"), std::string::npos) << AlertLines();
        AnswerAlert(kAlertOK);
        RunJob();
        if (host.alert->IsShown())
            AnswerAlert(kAlertOK);
    }
}

// Each kept row opens its own version whole, beside a last save, a save
// before and an auto-save of other tempos, as the other rows open theirs:
// the bar says so, nothing is asked, nothing of the folder changes, and
// Save is lit, as the version that opened is not the last save. Yet it is
// no change the disk holds nowhere: it stays kept. "Load" and "New" ask
// nothing before they let it go, as the close writes nothing of it.
TEST_F(ProjectPageTest, AKeptRowOpensItsVersionSaveIsLitAndLoadAsksNothingAsTheCloseWritesNothing)
{
    SaveAndKeep(90.0f, "2026-12-16 10.22.31");
    SaveAndKeep(100.0f, "2027-01-02 08.00.00");
    cSequencer::GetInstance()->SetTempo(110.0f);
    SaveSong();
    cSequencer::GetInstance()->SetTempo(120.0f);
    SaveSong();
    cSequencer::GetInstance()->SetTempo(130.0f);
    ASSERT_TRUE(project->Save(cGenString(kSong), eGeneration::kAutoSave));
    project->SetModified(false);
    const std::map<std::string, std::string> folder = SavesOf(kSong);
    const struct
    {
        const char* row;
        float tempo;
    } rows[] = {
        {"Song.prj (kept 02/01/2027 08:00)", 100.0f},
        {"Song.prj (kept 16/12/2026 10:22)", 90.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.row);
        LoadRow(row.row);
        EXPECT_FALSE(host.alert->IsShown()) << Title() << ": " << AlertLines();
        EXPECT_EQ(LastMessage(), "Loaded Project 'Song'");
        EXPECT_EQ(ProjectPath(), kSong);
        EXPECT_TRUE(project->IsActive());
        EXPECT_EQ(gTransport.tempo.load(), row.tempo);
        Frame();
        EXPECT_TRUE(page->GetButton(Page::kButtonSave)->IsEnabled());
        EXPECT_EQ(SavesOf(kSong), folder);
        EXPECT_FALSE(project->HasUnwrittenChanges()) << "a close would write the kept version";
        for (const int32_t button : {Page::kButtonLoad, Page::kButtonNew})
        {
            TapPage(button);
            EXPECT_FALSE(host.alert->IsShown()) << "asked to save changes: " << AlertLines();
            EXPECT_TRUE(browser->IsOpen());
            if (host.keyboardOpen)
                host.Answer(cFileBrowserHost::kPromptCancelled);
            browser->Close();
            Frame(30);
        }
    }
}

// A kept version opens as the records it was kept with tell it: one whose
// project file changed since but reads opens told so, one beside which a
// file that is none of its documents lies opens as it is. One that does not
// read (its song cut short, or gone) is told as such on its row, and its
// Load says why and leaves the open project as it was, active, its changes
// and its place as the next start's project kept: no untitled project
// opens in its place. The version stays as it is.
TEST_F(ProjectPageTest, AKeptVersionOpensToldWhereItChangedAndOneThatDoesNotReadLeavesTheOpenProjectAsItWas)
{
    const auto grow = [](const std::string& file) { WriteText(file, ReadText(file) + "\n"); };
    const auto halve = [](const std::string& file) { fs::resize_file(file, fs::file_size(file) / 2); };
    const struct
    {
        const char* what;
        const char* name;
        // Its row: kept in one minute, the rows say their seconds.
        const char* row;
        std::function<void(const std::string&)> change;
        float tempo;
        // What its row's details say: its size where it reads.
        const char* said;
        const char* told;
    } versions[] = {
        {"its project file grown, reading still", "2026-12-16 10.22.31", "Song.prj (kept 16/12/2026 10:22:31)",
         [&](const std::string& version) { grow(version + "Package.prj"); }, 90.0f, "B",
         "Kept Version Changed / Its project settings have changed since they were saved: / they opened as they "
         "are now."},
        {"a song laid beside it", "2026-12-16 10.22.34", "Song.prj (kept 16/12/2026 10:22:34)",
         [](const std::string& version) { WriteText(version + "Package.mid", "MThd"); }, 91.0f, "B", ""},
        {"its song cut short", "2026-12-16 10.22.32", "Song.prj (kept 16/12/2026 10:22:32)",
         [&](const std::string& version) { halve(version + "Package.sng"); }, 0.0f,
         "Does not read: its song is damaged",
         "Kept Version Did Not Open / 'Song.prj (kept 16/12/2026 10:22:32)' does not read: / Song file is not "
         "the expected size."},
        {"its song gone", "2026-12-16 10.22.33", "Song.prj (kept 16/12/2026 10:22:33)",
         [](const std::string& version) { fs::remove(version + "Package.sng"); }, 0.0f,
         "Does not read: 'Package.sng' is missing",
         "Kept Version Did Not Open / 'Song.prj (kept 16/12/2026 10:22:33)' is incomplete: 'Package.sng' is "
         "missing. / "},
    };
    float tempo = 90.0f;
    for (const auto& version : versions)
        SaveAndKeep(tempo++, version.name);
    cSequencer::GetInstance()->SetTempo(140.0f);
    SaveSong();
    for (const auto& version : versions)
        version.change(Native(std::string(kSong) + "/Kept/" + version.name + "/"));
    for (const auto& version : versions)
    {
        SCOPED_TRACE(version.what);
        cSequencer::GetInstance()->SetTempo(140.0f);
        project->SetModified(true);
        const size_t recent = host.recentProjects.size();
        const std::map<std::string, std::string> folder = SavesOf(kSong);
        TapPage(Page::kButtonLoad);
        if (host.alert->IsShown())
            AnswerAlert(kAlertNo);
        SelectRow(version.row);
        const std::string info = std::string(browser->GetInfoText1()) + " / " + browser->GetInfoText2();
        EXPECT_EQ(info.rfind("16/12/2026 10:22, ", 0), 0u) << "no date: " << info;
        EXPECT_NE(info.find(version.said), std::string::npos) << info;
        browser->Accept();
        RunJob();
        const bool opens = version.tempo != 0.0f;
        EXPECT_EQ(host.alert->IsShown() ? Title() + " / " + AlertLines() : std::string(), version.told);
        if (host.alert->IsShown())
            AnswerAlert(kAlertOK);
        EXPECT_EQ(ProjectPath(), kSong);
        EXPECT_TRUE(project->IsActive());
        EXPECT_EQ(gTransport.tempo.load(), opens ? version.tempo : 140.0f);
        EXPECT_TRUE(project->IsModified()) << (opens ? "the kept version is not the last save" : "changes let go");
        EXPECT_EQ(host.recentProjects.size() > recent ? host.recentProjects.back() : std::string(kSong), kSong);
        EXPECT_EQ(SavesOf(kSong), folder);
    }
}

// A kept version's size is what its folder holds on the disk, the same
// wherever it is shown: on its row, and, a bank two versions share counted
// once, on the row of them all and in that row's question.
TEST_F(ProjectPageTest, AKeptVersionsSizeIsWhatItsFolderHoldsTheSameOnEveryRowAndInTheQuestion)
{
    kest->bank = std::string(70000, 'k');
    SaveAndKeep(90.0f, "2026-12-16 10.22.31");
    SaveAndKeep(91.0f, "2026-12-16 10.22.32");
    const std::vector<std::string> kept = {"2026-12-16 10.22.32", "2026-12-16 10.22.31"};
    const struct
    {
        std::string row;
        std::string said;
    } rows[] = {
        {"Song.prj (kept 16/12/2026 10:22:32)", "16/12/2026 10:22, " + KeptSizeText(kSong, {kept[0]})},
        {"Song.prj (kept 16/12/2026 10:22:31)", "16/12/2026 10:22, " + KeptSizeText(kSong, {kept[1]})},
        {"Song.prj (2 kept versions)",
         "16/12/2026 10:22, 2 kept versions, " + KeptSizeText(kSong, kept) + " on the disk"},
    };
    TapPage(Page::kButtonLoad);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.row);
        SelectRow(row.row);
        EXPECT_EQ(std::string(browser->GetInfoText1()), row.said);
    }
    Press(cWidgetFileBrowser::kButtonDelete);
    EXPECT_EQ(AlertLines(), "Delete the 2 kept versions of 'Song'? / They take " + KeptSizeText(kSong, kept) +
                                " on the disk; the project's saves stay.");
    AnswerAlert(kAlertCancel);
}

// Every row of a project says when its version was written, as its project
// file tells, and what the version holds on the disk, counted as a kept
// version's: what a keep of it takes, its documents and the folder's two
// records (the other one telling what came before), or every file of an
// auto-save's folder. An auto-save's row says so too, and, where it does
// not read, why.
TEST_F(ProjectPageTest, EachRowOfAProjectSaysWhenAndWhatItsVersionHoldsAndAnAutoSaveWhetherItReads)
{
    const std::string folder = Native(kSong);
    const std::vector<std::pair<float, size_t>> versions = {{90.0f, 70000}, {100.0f, 20000}, {110.0f, 150000}};
    for (const auto& [tempo, bank] : versions)
    {
        kest->bank = std::string(bank, 'k');
        cSequencer::GetInstance()->SetTempo(tempo);
        if (tempo < 110.0f)
            SaveSong();
    }
    ASSERT_TRUE(project->Save(cGenString(kSong), eGeneration::kAutoSave));
    project->SetModified(false);
    const std::string slot = AutoSaveSlots::SlotOf(folder);
    const auto saveFiles = [&](bool before) {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name[0] != '.' && name != kProjectLockName &&
                ((entry.path().extension() == ".bak") == before || name.rfind("Save.manifest", 0) == 0))
                files.push_back(entry.path().string());
        }
        return files;
    };
    const auto slotFiles = [&] {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(slot))
            files.push_back(entry.path().string());
        return files;
    };
    const struct
    {
        const char* row;
        std::string said;
    } rows[] = {
        {"Song.prj", WrittenAndHeld(folder + "/Package.prj", saveFiles(false))},
        {"Song.prj (bak)", WrittenAndHeld(folder + "/Package.prj.bak", saveFiles(true))},
        {"Song.prj (autosave)", WrittenAndHeld(slot + "/Package.prj.as", slotFiles())},
    };
    TapPage(Page::kButtonLoad);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.row);
        SelectRow(row.row);
        EXPECT_EQ(std::string(browser->GetInfoText1()), row.said);
        EXPECT_EQ(std::string(browser->GetInfoText2()), "") << "a version that reads said not to";
    }
    fs::resize_file(slot + "/Package.sng.as", 10);
    SelectRow("Song.prj (autosave)");
    EXPECT_EQ(std::string(browser->GetInfoText1()), WrittenAndHeld(slot + "/Package.prj.as", slotFiles()));
    EXPECT_EQ(std::string(browser->GetInfoText2()), "Does not read: 'Package.sng.as' is not as it was saved");
}

// An auto-save row whose version does not read (a file of it gone, or cut
// short) says so on its row, and its Load says why and leaves the open
// project as it was, as a kept row's does: active, its changes and its
// place as the next start's project kept, no untitled project in its
// place. The auto-save stays as it is.
TEST_F(ProjectPageTest, AnAutoSaveRowThatDoesNotReadLeavesTheOpenProjectAsItWas)
{
    const struct
    {
        const char* what;
        std::function<void(const std::string&)> change;
        const char* said;
        const char* told;
    } cases[] = {
        {"its song gone", [](const std::string& slot) { fs::remove(slot + "/Package.sng.as"); },
         "Does not read: 'Package.sng.as' is missing",
         "Auto-saved Version Did Not Open / The auto-saved version is incomplete: 'Package.sng.as' is missing. / "},
        {"its song cut short", [](const std::string& slot) { fs::resize_file(slot + "/Package.sng.as", 10); },
         "Does not read: 'Package.sng.as' is not as it was saved",
         "Auto-saved Version Did Not Open / The auto-saved version is incomplete: 'Package.sng.as' is not as it "
         "was saved. / "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cSequencer::GetInstance()->SetTempo(100.0f);
        SaveSong();
        cSequencer::GetInstance()->SetTempo(120.0f);
        ASSERT_TRUE(project->Save(cGenString(kSong), eGeneration::kAutoSave));
        c.change(AutoSaveSlots::SlotOf(Native(kSong)));
        cSequencer::GetInstance()->SetTempo(140.0f);
        project->SetModified(true);
        const size_t recent = host.recentProjects.size();
        const std::map<std::string, std::string> folder = SavesOf(kSong);
        TapPage(Page::kButtonLoad);
        if (host.alert->IsShown())
            AnswerAlert(kAlertNo);
        SelectRow("Song.prj (autosave)");
        EXPECT_EQ(std::string(browser->GetInfoText2()), c.said);
        browser->Accept();
        RunJob();
        EXPECT_EQ(host.alert->IsShown() ? Title() + " / " + AlertLines() : std::string(), c.told);
        if (host.alert->IsShown())
            AnswerAlert(kAlertOK);
        EXPECT_EQ(ProjectPath(), kSong);
        EXPECT_TRUE(project->IsActive());
        EXPECT_EQ(gTransport.tempo.load(), 140.0f);
        EXPECT_TRUE(project->IsModified()) << "changes let go";
        EXPECT_EQ(host.recentProjects.size() > recent ? host.recentProjects.back() : std::string(kSong), kSong);
        EXPECT_EQ(SavesOf(kSong), folder);
        fs::remove_all(Native(std::string(kSong) + "/Auto-saved"));
    }
}

// A kept version has one name, its row's, in every word about it: its Load's
// refusal where it does not read, or where it went since its row was
// chosen, names it as the row does, to the minute or, where another shares
// its minute, to the second.
TEST_F(ProjectPageTest, AKeptVersionIsNamedAsItsRowNamesItInEveryWordAboutIt)
{
    const struct
    {
        const char* what;
        std::vector<const char*> kept;
        const char* row;
        std::function<void(const std::string&)> change;
        const char* said;
    } cases[] = {
        {"its song cut, alone in its minute",
         {"2026-12-16 10.22.31"},
         "Song.prj (kept 16/12/2026 10:22)",
         [](const std::string& version) { fs::resize_file(version + "Package.sng", 10); },
         "'Song.prj (kept 16/12/2026 10:22)' does not read: / Song file is not the expected size."},
        {"its song cut, beside another in its minute",
         {"2026-12-16 10.22.31", "2026-12-16 10.22.45"},
         "Song.prj (kept 16/12/2026 10:22:31)",
         [](const std::string& version) { fs::resize_file(version + "Package.sng", 10); },
         "'Song.prj (kept 16/12/2026 10:22:31)' does not read: / Song file is not the expected size."},
        {"gone since its row was chosen",
         {"2026-12-16 10.22.31"},
         "Song.prj (kept 16/12/2026 10:22)",
         [](const std::string& version) { fs::remove_all(version); },
         "'Song.prj (kept 16/12/2026 10:22)' is no longer there. / "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(Native(std::string(kSong) + "/Kept"));
        float tempo = 90.0f;
        for (const char* name : c.kept)
            SaveAndKeep(tempo++, name);
        TapPage(Page::kButtonLoad);
        SelectRow(c.row);
        c.change(Native(std::string(kSong) + "/Kept/" + c.kept[0] + "/"));
        browser->Accept();
        RunJob();
        EXPECT_EQ(host.alert->IsShown() ? Title() + " / " + AlertLines() : std::string(),
                  std::string("Kept Version Did Not Open / ") + c.said);
        if (host.alert->IsShown())
            AnswerAlert(kAlertOK);
    }
}

// Two computers saved apart; the sync tool kept A's song and project file
// under its own names (the banks were alike, so it copied none) beside A's
// record. The page lists that save as a version from a sync conflict, said
// by when and what its files hold; its Delete lets go of its copies alone;
// its Keep Aside (in Rename's place) keeps it aside; its Load keeps it
// aside and opens it. The copies stay, and its row is then the kept
// version's.
TEST_F(ProjectPageTest, AVersionFromASyncConflictIsARowWhoseLoadKeepsItAsideAndOpensIt)
{
    const std::string folder = Native(kSong);
    uintmax_t bytes = 0;
    const std::map<std::string, std::string> copies = SyncConflictCopies(bytes);
    ASSERT_EQ(copies.size(), 3u) << "the song, the project file and the record differ";
    const std::string record = folder + "/Save" + kCopyTag + ".manifest";
    const time_t written = 1797537416;
    std::tm local{};
    char when[32] = "";
    ASSERT_TRUE(localtime_r(&written, &local));
    std::strftime(when, sizeof(when), "%d/%m/%Y %H:%M", &local);
    const std::string row = std::string("Song.prj (from a sync conflict ") + when + ")";
    const auto placeCopies = [&] {
        for (const auto& [name, held] : copies)
            WriteText(folder + "/" + name, held);
        const struct timeval times[2] = {{written, 0}, {written, 0}};
        ASSERT_EQ(::utimes(record.c_str(), times), 0);
    };
    placeCopies();
    const std::map<std::string, std::string> saves = SavesOf(kSong);

    TapPage(Page::kButtonLoad);
    SelectRow(row);
    EXPECT_EQ(std::string(browser->GetInfoText1()), std::string(when) + ", " + SizeText(bytes));
    EXPECT_EQ(std::string(browser->GetInfoText2()), "") << "a version that reads said not to";
    Press(cWidgetFileBrowser::kButtonDelete);
    EXPECT_EQ(AlertLines(), "Are you sure you want to delete / '" + row + "'?");
    AnswerAlert(kAlertOK);
    for (const auto& [name, held] : copies)
        EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
    std::map<std::string, std::string> left = saves;
    for (const auto& [name, held] : copies)
        left.erase(name);
    EXPECT_EQ(SavesOf(kSong), left) << "the Delete let go of more than its copies";
    const std::vector<std::string> rowsLeft = Rows();
    EXPECT_EQ(std::count(rowsLeft.begin(), rowsLeft.end(), row), 0);
    browser->Close();
    Frame(30);

    placeCopies();
    TapPage(Page::kButtonLoad);
    SelectRow(row);
    EXPECT_FALSE(browser->GetButton(cWidgetFileBrowser::kButtonRename)->IsVisible());
    ASSERT_TRUE(browser->GetButton(cWidgetFileBrowser::kButtonKeepAside)->IsVisible());
    Press(cWidgetFileBrowser::kButtonKeepAside);
    EXPECT_FALSE(host.alert->IsShown()) << Title() << ": " << AlertLines();
    std::vector<std::string> keptAside = cKeptVersions(cGenString(kSong)).List();
    ASSERT_EQ(keptAside.size(), 1u);
    const std::string keptRow = cKeptVersions(cGenString(kSong)).TitleOf(keptAside[0]);
    ASSERT_GE(browser->GetSelection(), 0);
    EXPECT_EQ(browser->GetEntries()[size_t(browser->GetSelection())].displayName, keptRow);
    const std::vector<std::string> afterKeep = Rows();
    EXPECT_EQ(std::count(afterKeep.begin(), afterKeep.end(), row), 0) << "listed beside the kept version it is";
    for (const auto& [name, held] : copies)
        EXPECT_EQ(ReadText(folder + "/" + name), held) << name << " changed by the keep";
    browser->Close();
    Frame(30);
    fs::remove_all(folder + "/Kept");

    LoadRow(row);
    EXPECT_FALSE(host.alert->IsShown()) << Title() << ": " << AlertLines();
    EXPECT_EQ(LastMessage(), "Loaded Project 'Song'");
    EXPECT_EQ(gTransport.tempo.load(), 90.0f);
    const std::vector<std::string> kept = cKeptVersions(cGenString(kSong)).List();
    ASSERT_EQ(kept.size(), 1u);
    for (const auto& [name, held] : copies)
        EXPECT_EQ(ReadText(folder + "/" + name), held) << name << " changed by the Load";
    TapPage(Page::kButtonLoad);
    if (host.alert->IsShown())
        AnswerAlert(kAlertNo);
    const std::vector<std::string> rows = Rows();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 0) << "listed beside the kept version it is";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), cKeptVersions(cGenString(kSong)).TitleOf(kept[0])), 1);
}

// A version from a sync conflict whose song its record names cut short
// says so on its row; its Load says why, keeps nothing aside and leaves
// the open project as it was.
TEST_F(ProjectPageTest, AVersionFromASyncConflictThatDoesNotReadIsSaidSoAndItsLoadKeepsNothing)
{
    const std::string folder = Native(kSong);
    uintmax_t bytes = 0;
    std::map<std::string, std::string> copies = SyncConflictCopies(bytes);
    const std::string song = "Package" + kCopyTag + ".sng", record = "Save" + kCopyTag + ".manifest";
    copies[song].resize(10);
    for (const auto& [name, held] : copies)
        WriteText(folder + "/" + name, held);
    cSaveManifest told;
    ASSERT_TRUE(told.Parse(copies[record]));
    for (cManifestEntry& entry : told.documents)
    {
        if (entry.name == "Package.sng")
        {
            ASSERT_TRUE(DescribeFile(folder + "/" + song, entry));
        }
    }
    WriteText(folder + "/" + record, told.Format());
    const std::map<std::string, std::string> saves = SavesOf(kSong);

    TapPage(Page::kButtonLoad);
    const std::vector<std::string> rows = Rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& shown) {
        return shown.rfind("Song.prj (from a sync conflict ", 0) == 0;
    });
    ASSERT_NE(row, rows.end());
    SelectRow(*row);
    EXPECT_EQ(std::string(browser->GetInfoText2()).rfind("Does not read: ", 0), 0u) << browser->GetInfoText2();
    browser->Accept();
    RunJob();
    ASSERT_TRUE(host.alert->IsShown());
    EXPECT_EQ(Title(), "Version Did Not Open");
    EXPECT_TRUE(cKeptVersions(cGenString(kSong)).List().empty()) << "kept aside though it does not read";
    EXPECT_EQ(SavesOf(kSong), saves);
    EXPECT_EQ(ProjectPath(), kSong);
    EXPECT_TRUE(project->IsActive());
    EXPECT_EQ(gTransport.tempo.load(), 100.0f);
}

// A project whose song is only a MIDI file longer than a song holds (an
// archive from elsewhere, a folder put together by hand) loads with what
// fits, and the alert says what was left out.
TEST_F(ProjectPageTest, AProjectWhoseMIDISongDoesNotFitLoadsAndSaysWhatWasLeftOut)
{
    SaveSong();
    std::filesystem::remove(Native("User/Projects/Song.prj/Package.sng"));
    const std::vector<uint8_t> bytes = MIDIFileOfShortNotes(836, 1);
    WriteText(Native("User/Projects/Song.prj/Package.mid"), std::string(bytes.begin(), bytes.end()));
    ExpectLoadedWithAWarning("Part of the MIDI File Left Out",
                             {"Imported bars 1-500 of 836:", "a song holds at most 500 bars at this metre."});
}
// A conflict row's Delete names the file of the version that stays (a copy
// the user made under a name of their own) and lets go only of the tool's;
// kept aside, the kept row's Delete names the tool's copies of it, which go
// with it. The project's saves stay as they were throughout.
TEST_F(ProjectPageTest, TheDeletesOfAVersionFromASyncConflictAndOfItsKeptRowSayWhatGoesAndWhatStays)
{
    const std::string folder = Native(kSong);
    uintmax_t bytes = 0;
    const std::map<std::string, std::string> copies = SyncConflictCopies(bytes);
    const std::string song = "Package" + kCopyTag + ".sng", own = "Package - Bob's take.sng";
    const std::map<std::string, std::string> saves = SavesOf(kSong);
    const auto conflictRow = [&] {
        const std::vector<std::string> rows = Rows();
        const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& name) {
            return name.rfind("Song.prj (from a sync conflict ", 0) == 0;
        });
        return row == rows.end() ? std::string() : *row;
    };
    for (const auto& [name, held] : copies)
        WriteText(folder + "/" + (name == song ? own : name), held);
    TapPage(Page::kButtonLoad);
    const std::string row = conflictRow();
    ASSERT_FALSE(row.empty()) << "no row of the version";
    SelectRow(row);
    Press(cWidgetFileBrowser::kButtonDelete);
    EXPECT_EQ(AlertLines(), "Delete '" + row + "'? / '" + own + "' stays: the sync tool did not name it.");
    AnswerAlert(kAlertOK);
    EXPECT_EQ(ReadText(folder + "/" + own), copies.at(song)) << "the user's copy went";
    for (const auto& [name, held] : copies)
        EXPECT_TRUE(name == song || !fs::exists(folder + "/" + name)) << name << " stayed";
    std::map<std::string, std::string> left = SavesOf(kSong);
    left.erase(own);
    EXPECT_TRUE(left == saves) << "the Delete changed a save";
    browser->Close();
    Frame(30);

    fs::remove(folder + "/" + own);
    for (const auto& [name, held] : copies)
        WriteText(folder + "/" + name, held);
    TapPage(Page::kButtonLoad);
    SelectRow(conflictRow());
    Press(cWidgetFileBrowser::kButtonKeepAside);
    ASSERT_EQ(cKeptVersions(cGenString(kSong)).List().size(), 1u);
    const std::string keptRow = cKeptVersions(cGenString(kSong)).TitleOf(cKeptVersions(cGenString(kSong)).List()[0]);
    SelectRow(keptRow);
    Press(cWidgetFileBrowser::kButtonDelete);
    EXPECT_EQ(AlertLines(),
              "Delete '" + keptRow + "'? / The sync tool's " + std::to_string(copies.size()) + " copies of it go too.");
    AnswerAlert(kAlertOK);
    EXPECT_TRUE(cKeptVersions(cGenString(kSong)).List().empty());
    for (const auto& [name, held] : copies)
        EXPECT_FALSE(fs::exists(folder + "/" + name)) << name << " stayed with no row to let it go";
    EXPECT_TRUE(SavesOf(kSong) == saves) << "the Delete changed a save";
}
} // namespace
} // namespace ProjectTest
