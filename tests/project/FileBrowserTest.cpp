#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "BrowserFixture.h"
#include "LockOfAnotherRun.h"
#include "base/RecoveryFiles.h"
#include "base/StaleTemporaries.h"
#include "mixer/AuditionPlayer.h"
#include "project/FileList.h"
#include "ScratchFolderLacks.h"
#include "ScopedZone.h"
#include "support/ManualPage.h"

namespace ProjectTest
{
namespace
{
using Browser = cWidgetFileBrowser;
using Names = std::vector<std::string>;

constexpr char kMySong[] = "User/Projects/My Song.prj";
constexpr char kOlderKept[] = "2026-12-16 10.22.31";
constexpr char kNewerKept[] = "2027-01-02 08.00.00";
// Their rows' times, as a person reads them.
constexpr char kOlderKeptShown[] = "16/12/2026 10:22";
constexpr char kNewerKeptShown[] = "02/01/2027 08:00";

class FileBrowserTest : public BrowserFixture
{
protected:
    // "My Song.prj" with its main file, backup and autosave, beside a plain file.
    void MakeProjects()
    {
        Touch("User/Projects/My Song.prj/Package.prj");
        Touch("User/Projects/My Song.prj/Package.prj.bak");
        Touch("User/Projects/My Song.prj/Package.prj.as");
        Touch("User/Projects/My Song.prj/Package.prj.as.bak");
        Touch("User/Projects/Old.qpk");
    }
    // Beside them, two kept versions, whose project files hold "old" and
    // "newer"; the last save's holds "x" again.
    void MakeKeptVersions()
    {
        const std::string project = std::string(kMySong) + "/Package.prj";
        Touch(project, "old");
        KeepAs(kMySong, kOlderKept);
        Touch(project, "newer");
        KeepAs(kMySong, kNewerKept);
        Touch(project, "x");
    }
    static std::string KeptRow(const char* shown) { return std::string("My Song.prj (kept ") + shown + ")"; }
    static constexpr char kAllKeptRow[] = "My Song.prj (2 kept versions)";
};

TEST_F(FileBrowserTest, ProjectFoldersListTheirBackupAndAutosaveOnlyWhenLoading)
{
    MakeProjects();
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
    EXPECT_EQ(Rows(), (Names{"My Song.prj", "My Song.prj (bak)", "My Song.prj (autosave)", "Old.qpk", "Song.prj"}));
    // Each row hands the page the folder and the save it stands for; the
    // autosave row the auto-save it listed too.
    const struct
    {
        const char* row;
        eGeneration generation;
        bool listed;
    } rows[] = {{"My Song.prj", eGeneration::kLastSave, false},
                {"My Song.prj (bak)", eGeneration::kSaveBefore, false},
                {"My Song.prj (autosave)", eGeneration::kAutoSave, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.row);
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        SelectRow(row.row);
        Press(Browser::kButtonAccept);
        ASSERT_EQ(results.back(), 1);
        EXPECT_EQ(chosen.back(), "User/Projects/My Song.prj");
        EXPECT_EQ(generations.back(), row.generation);
        EXPECT_EQ(autoSaves.back().empty(), !row.listed);
        EXPECT_FALSE(browser->IsOpen());
    }

    Request("Save Project", "User/Projects", "User/Projects/New.prj", {"???"}, {"prj"}, Browser::kFlagSave, "prj");
    EXPECT_EQ(Rows(), (Names{"My Song.prj", "Song.prj"}));
}

// Each kept version is a row under its project, the newest first, after the
// auto-save's and the row of them all, as the help page shows one: it hands
// the page the project's folder, the kept version and its name, and says
// that version does not read where it does not (these project files are
// no projects). Like the save before's and the auto-save's rows, it keeps
// the project's name; saving lists none of them.
TEST_F(FileBrowserTest, AProjectsKeptVersionsAreRowsUnderItTheNewestFirstEachChoosingItsOwn)
{
    MakeProjects();
    MakeKeptVersions();
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
    EXPECT_EQ(Rows(), (Names{"My Song.prj", "My Song.prj (bak)", "My Song.prj (autosave)", kAllKeptRow,
                             KeptRow(kNewerKeptShown), KeptRow(kOlderKeptShown), "Old.qpk", "Song.prj"}));
    const cManualPage manual("QuilWeb00-Home.html");
    ASSERT_TRUE(manual.IsRead()) << "the generator wrote no help page";
    EXPECT_EQ(cManualPage::Quotes(manual.SentenceWith("lists each kept version under its project")),
              Names{KeptRow(kOlderKeptShown)});
    const struct
    {
        std::string row;
        int32_t kind;
        eGeneration generation;
        const char* named;
        std::string said;
        const char* brief;
        bool renamed;
    } rows[] = {
        {"My Song.prj", Browser::kKindPackage, eGeneration::kLastSave, "", ", 1B", "", true},
        {KeptRow(kNewerKeptShown), Browser::kKindPackageKept, eGeneration::kKept, kNewerKept,
         std::string(kNewerKeptShown) + ", 5B", "Does not read: its project file is damaged", false},
        {KeptRow(kOlderKeptShown), Browser::kKindPackageKept, eGeneration::kKept, kOlderKept,
         std::string(kOlderKeptShown) + ", 3B", "Does not read: its project file is damaged", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.row);
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        SelectRow(row.row);
        EXPECT_EQ(browser->GetEntries()[size_t(RowOf(row.row))].kind, row.kind);
        // A row's details say when its version was made and its size, as
        // every row's do, and where it does not read, why.
        const std::string info = browser->GetInfoText1();
        EXPECT_EQ(info.substr(row.kind == Browser::kKindPackage ? info.rfind(", ") : 0), row.said)
            << "another save's project file described";
        EXPECT_EQ(std::string(browser->GetInfoText2()), row.brief);
        EXPECT_TRUE(Enabled(Browser::kButtonDelete));
        EXPECT_EQ(Enabled(Browser::kButtonRename), row.renamed);
        Press(Browser::kButtonAccept);
        ASSERT_EQ(results.back(), 1);
        EXPECT_EQ(chosen.back(), kMySong);
        EXPECT_EQ(generations.back(), row.generation);
        EXPECT_EQ(autoSaves.back(), row.named);
    }
    Request("Save Project", "User/Projects", "User/Projects/New.prj", {"???"}, {"prj"}, Browser::kFlagSave, "prj");
    EXPECT_EQ(Rows(), (Names{"My Song.prj", "Song.prj"}));
}

// A project's folder of kept versions is the program's: no request lists
// it, nor walks into it by a start path, wherever its root; a folder of
// that name elsewhere is the user's own.
TEST_F(FileBrowserTest, AProjectsFolderOfKeptVersionsIsNeitherListedNorWalkedInto)
{
    MakeProjects();
    MakeKeptVersions();
    Folder("User/Samples/Kept");
    const std::string kept = std::string(kMySong) + "/Kept";
    const struct
    {
        const char* root;
        std::string start;
        const char* current;
        bool listed;
    } requests[] = {
        {"User", kMySong, kMySong, false},
        {"", kept + "/" + kNewerKept + "/Package.prj", kMySong, false},
        {kMySong, kept, kMySong, false},
        {"User", "User/Samples", "User/Samples", true},
    };
    for (const auto& request : requests)
    {
        SCOPED_TRACE(request.start);
        Request("File Browser", request.root, request.start.c_str(), {}, {},
                Browser::kFlagOpen | Browser::kFlagShowBackups);
        EXPECT_STREQ(browser->GetCurrentFolder(), request.current);
        const Names rows = Rows();
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "Kept"), request.listed ? 1 : 0);
        EXPECT_EQ(browser->EnterFolder("Kept"), request.listed);
    }
}

TEST_F(FileBrowserTest, FiltersFoldersAndOrder)
{
    Folder("User/Samples/Old.Takes");
    Folder("User/Samples/Drums");
    Folder("User/Samples/.sync");
    Touch("User/Samples/b.wav");
    Touch("User/Samples/A.WAV");
    Touch("User/Samples/c.wav.bak");
    Touch("User/Samples/d.tmp");
    Touch("User/Samples/e.mid");
    Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19);
    EXPECT_EQ(Rows(), (Names{"Drums", "Old", "A.WAV", "b.wav"})) << "a hidden folder is no row";
    EXPECT_STREQ(browser->GetDisplayFolder(), "Samples");

    Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19 | Browser::kFlagShowBackups);
    EXPECT_EQ(Rows(), (Names{"Drums", "Old", "A.WAV", "b.wav"})) << "backups pass only the type filter too";
    Request("Browse", "User", "User/Samples", {}, {}, Browser::kFlagShowBackups);
    EXPECT_EQ(Rows(), (Names{"Drums", "Old", "A.WAV", "b.wav", "c.wav.bak", "d.tmp", "e.mid"}));
    Request("Folders", "User", "User/Samples", {"???"}, {}, 0);
    EXPECT_EQ(Rows(), (Names{"Drums", "Old"}));

    SelectRow("Old");
    Press(Browser::kButtonAccept);
    EXPECT_STREQ(browser->GetCurrentFolder(), "User/Samples/Old.Takes");
    EXPECT_STREQ(browser->GetDisplayFolder(), "Samples/Old");
}

// A killed bank export leaves its hidden temporary folder beside the banks
// until a later start sweeps it; a killed sample save, a file. Neither is
// the user's to open, whatever the request lists.
TEST_F(FileBrowserTest, TheProgramsOwnTemporariesAreNeverListed)
{
    Touch("User/VRX Banks/Kill004.vrx/Package.vrx");
    Touch(std::string("User/VRX Banks/.Kill004.vrx.quil-zcnkz082.tmp/") + kTemporaryFolderMarker, "");
    Touch("User/VRX Banks/.Kill004.vrx.quil-zcnkz082.tmp/Package.vrx");
    Folder("User/VRX Banks/Old Kits");
    Touch("User/Samples/Kick.wav");
    Touch("User/Samples/.Kick.wav.quil-ab12cd34.tmp");
    Touch("User/Samples/notes.tmp");

    Request("Import Bank", "User/VRX Banks", "User/VRX Banks", {"???"}, {"vrx"}, Browser::kFlagOpen);
    EXPECT_EQ(Rows(), (Names{"Old Kits", "Kill004.vrx"}));
    Request("Export Bank", "User/VRX Banks", "User/VRX Banks/Kill004.vrx", {"???"}, {"vrx"}, Browser::kFlagSave, "vrx");
    EXPECT_EQ(Rows(), (Names{"Old Kits", "Kill004.vrx"}));
    Request("File Browser", "", "User/Samples", {}, {}, Browser::kFlagOpen | Browser::kFlagShowBackups);
    EXPECT_EQ(Rows(), (Names{"Kick.wav", "notes.tmp"})) << "shown backups and temporaries are the user's own";
}

// What another program keeps hidden beside the user's files (a sync tool's
// marker folder and ignore list) is no row of any request, nor a folder a
// start path walks into, nor a name the user may type: a hidden name made
// would show nowhere, and one typed over such an entry would replace it.
TEST_F(FileBrowserTest, HiddenEntriesAreNeitherListedNorWalkedIntoNorTyped)
{
    Touch("User/Projects/.stfolder/marker", "sync");
    Touch("User/Projects/.stignore", "ignore");
    Touch("User/Projects/.Aside.prj/Package.prj");
    Touch("User/Projects/.Old.qpk");
    Touch("User/Projects/Demos/Rock On.prj/Package.prj");
    const struct
    {
        const char* title;
        const char* start;
        std::vector<const char*> files, packages;
        uint32_t flags;
        Names rows;
    } requests[] = {
        {"Load Project", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen, {"Demos", "Song.prj"}},
        {"Save Project", "User/Projects", {"???"}, {"prj"}, Browser::kFlagSave, {"Demos", "Song.prj"}},
        {"File Browser", "User/Projects", {}, {}, Browser::kFlagOpen | Browser::kFlagShowBackups, {"Demos", "Song"}},
        {"Load Project", "User/Projects/.stfolder/marker", {"qpk"}, {"prj"}, Browser::kFlagOpen, {"Demos", "Song.prj"}},
        {"File Browser", "User/Projects/.Aside.prj", {}, {}, Browser::kFlagOpen, {"Demos", "Song"}},
    };
    for (const auto& request : requests)
    {
        SCOPED_TRACE(std::string(request.title) + " from " + request.start);
        Request(request.title, "", request.start, request.files, request.packages, request.flags, "prj");
        EXPECT_STREQ(browser->GetCurrentFolder(), "User/Projects");
        EXPECT_EQ(Rows(), request.rows);
        EXPECT_FALSE(browser->EnterFolder(".stfolder"));
        browser->Close();
    }

    const auto saveAs = [&] {
        Request("Save Project", "User/Projects", "User/Projects", {"???"}, {"prj"}, Browser::kFlagSave, "prj");
        Press(Browser::kButtonSaveAs);
    };
    const auto newFolder = [&] {
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        Press(Browser::kButtonNewFolder);
    };
    const auto rename = [&] {
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        SelectRow("Demos");
        Press(Browser::kButtonRename);
    };
    const struct
    {
        const char* act;
        std::function<void()> prompt;
        const char* typed;
    } typings[] = {
        {"a save over the marker", saveAs, ".stfolder"},
        {"a save under a hidden name", saveAs, ".Mine"},
        {"a new folder", newFolder, ".Takes"},
        {"a new folder over the ignore list", newFolder, ".stignore"},
        {"a rename", rename, ".Demos"},
    };
    const std::map<std::string, std::string> before = EveryFileIn("User/Projects");
    for (const auto& typing : typings)
    {
        SCOPED_TRACE(typing.act);
        typing.prompt();
        host.Enter(typing.typed);
        EXPECT_EQ(AlertLines(), "Please choose a different name. / A name beginning with a dot is hidden.");
        AnswerAlert(kAlertOK);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(EveryFileIn("User/Projects"), before);
        EXPECT_TRUE(std::filesystem::is_directory(Native("User/Projects/Demos")));
        browser->Close();
    }
}

// A folder's Delete deletes what its rows showed, and what the program
// keeps inside (a stale lock, a temporary a killed save left), but not what
// another program keeps hidden there, which the user never saw: that stays,
// at any depth, with the folders holding it, and the user is told.
TEST_F(FileBrowserTest, ADeleteLeavesWhatAnotherProgramKeepsHiddenAndSaysWhatStayed)
{
    using Files = std::map<std::string, std::string>;
    const std::string ours = kProjectLockName;
    const struct
    {
        const char* name;
        Files files;
        Files left;
        const char* said;
    } cases[] = {
        {"Demos",
         {{"Rock On.prj/Package.prj", "x"}, {".stfolder/marker", "sync"}},
         {{".stfolder/marker", "sync"}},
         "'Demos' stays, holding what another program keeps hidden: / '.stfolder'. Everything else was deleted."},
        {"Demos",
         {{"Takes/.stignore", "ignore"}, {"Takes/a.wav", "a"}, {"b.wav", "b"}, {"Empty/x.wav", "x"}},
         {{"Takes/.stignore", "ignore"}},
         "'Demos' stays, holding what another program keeps hidden: / 'Takes/.stignore'. Everything else was "
         "deleted."},
        {"K.prj",
         {{"Package.prj", "x"},
          {"Package.sng", "s"},
          {ours, ""},
          {".Package.prj.quil-ab12cd34.tmp", "t"},
          {".stignore", "ignore"},
          {".stfolder/marker", "sync"}},
         {{".stignore", "ignore"}, {".stfolder/marker", "sync"}},
         "'K.prj' stays, holding what another program keeps hidden: / '.stfolder' and 1 more. Everything else was "
         "deleted."},
        {"Clean", {{"a.wav", "a"}, {ours, ""}, {".a.wav.quil-ab12cd34.tmp", "t"}}, {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name + std::string(" holding ") + std::to_string(c.files.size()) + " files");
        const std::string folder = std::string("User/Projects/") + c.name;
        for (const auto& [path, bytes] : c.files)
            Touch(folder + "/" + path, bytes);
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        SelectRow(c.name);
        Press(Browser::kButtonDelete);
        AnswerAlert(kAlertOK);
        EXPECT_EQ(Exists(folder) ? EveryFileIn(folder) : Files(), c.left);
        EXPECT_EQ(Exists(folder), !c.left.empty());
        EXPECT_EQ(host.alert->IsShown() ? AlertLines() : "", c.said);
        if (host.alert->IsShown())
            AnswerAlert(kAlertOK);
        std::filesystem::remove_all(Native(folder));
        browser->Close();
    }
}

TEST_F(FileBrowserTest, WalkingStaysBelowTheRootAndSelectsTheFolderLeft)
{
    Folder("User/Samples/Drums/Kicks");
    Request("Load Sample", "User", "User/Samples/Drums", {"wav"}, {}, 0x19);
    EXPECT_EQ(browser->GetDepth() - browser->GetRootDepth(), 2);
    SelectRow("Kicks");
    Frame();
    EXPECT_EQ(host.title, "Load Sample : Samples/Drums/Kicks/");
    Press(Browser::kButtonUp);
    EXPECT_STREQ(browser->GetCurrentFolder(), "User/Samples");
    EXPECT_EQ(browser->GetEntries()[size_t(browser->GetSelection())].name, "Drums");
    Frame();
    EXPECT_EQ(host.title, "Load Sample : Samples/Drums/");
    Press(Browser::kButtonUp);
    EXPECT_STREQ(browser->GetCurrentFolder(), "User");
    EXPECT_FALSE(Enabled(Browser::kButtonUp));
    browser->GoUp();
    EXPECT_STREQ(browser->GetCurrentFolder(), "User") << "never above the root, button or not";

    // A start path that names a missing folder stops at the last one there.
    Request("Load Sample", "User", "User/Samples/Nowhere/x.wav", {"wav"}, {}, 0x19);
    EXPECT_STREQ(browser->GetCurrentFolder(), "User/Samples");
    // One that climbs stops before it: the walk never leaves the folders it names.
    for (const char* start : {"User/Samples/../../..", "User/./Samples", "User/Samples/.."})
    {
        Request("Load Sample", "User", start, {"wav"}, {}, 0x19);
        EXPECT_STREQ(browser->GetCurrentFolder(),
                     std::string(start).find("Samples/..") != std::string::npos ? "User/Samples" : "User")
            << start;
    }
}

TEST_F(FileBrowserTest, StartFileIsSelectedAndDescribed)
{
    WriteWav(Native("User/Samples/Kick.wav"));
    Request("Load Sample", "User", "User/Samples/Kick.wav", {"wav"}, {}, 0x19);
    ASSERT_GE(browser->GetSelection(), 0);
    EXPECT_EQ(browser->GetEntries()[size_t(browser->GetSelection())].name, "Kick.wav");
    EXPECT_NE(std::string(browser->GetInfoText1()).find(", "), std::string::npos) << browser->GetInfoText1();
    EXPECT_NE(std::string(browser->GetInfoText2()).find("44.1kHz Mono, 16bit"), std::string::npos);
}

TEST_F(FileBrowserTest, SaveRequestsAskBeforeOverwriting)
{
    Touch("User/Projects/Other.prj/Package.prj");
    // The project's own folder is the start path: selected, pre-selected,
    // and the keyboard opens at once with its name.
    Request("Save Project", "User/Projects", "User/Projects/Song.prj", {"???"}, {"prj"}, 6, "prj");
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_STREQ(host.prompts[0].title.CStr(), "Save Project : Projects/");
    EXPECT_STREQ(host.prompts[0].text.CStr(), "Song.prj");
    EXPECT_TRUE(host.prompts[0].hideBelow);
    EXPECT_STREQ(browser->GetPreselectedPath(), "User/Projects/Song.prj");

    // The same name typed asks to overwrite it.
    host.Enter("Song.prj");
    EXPECT_EQ(AlertLines(), "A file with the name 'Song.prj' already exists. / Do you want to overwrite it?");
    AnswerAlert(kAlertCancel);
    EXPECT_TRUE(results.empty());
    // Another existing row asks too; the pre-selected one completes at once.
    SelectRow("Other.prj");
    Press(Browser::kButtonAccept);
    EXPECT_EQ(AlertLines(), "Do you want to overwrite / 'Other.prj'?");
    AnswerAlert(kAlertCancel);
    SelectRow("Song.prj");
    Press(Browser::kButtonAccept);
    ASSERT_EQ(results, (std::vector<int32_t>{1}));
    EXPECT_EQ(chosen[0], "User/Projects/Song.prj");

    // A new name completes without a question, the extension added.
    Request("Save Project", "User/Projects", "User/Projects/Song.prj", {"???"}, {"prj"}, 6, "prj");
    host.Enter("Fresh");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(chosen[1], "User/Projects/Fresh.prj");
}

TEST_F(FileBrowserTest, NameAtOnceKeyboardOutcomes)
{
    struct cCase
    {
        int32_t answer;
        bool open;
        std::vector<int32_t> results;
    };
    const cCase cases[] = {
        {cFileBrowserHost::kPromptCancelled, false, {0}},
        {cFileBrowserHost::kPromptBrowse, true, {}},
    };
    for (const cCase& c : cases)
    {
        results.clear();
        Request("Save Project", "User/Projects", "User/Projects/Song.prj", {"???"}, {"prj"}, 6, "prj");
        host.Answer(c.answer);
        EXPECT_EQ(browser->IsOpen(), c.open);
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(browser->GetPendingAction(), Browser::kActionNone);
        browser->Close();
    }
    // The "Save As" keyboard cancelled leaves the browser open.
    results.clear();
    Request("Save Sample", "User", "User/Samples/x.wav", {"wav"}, {}, 0x12, "wav");
    Press(Browser::kButtonSaveAs);
    host.Answer(cFileBrowserHost::kPromptCancelled);
    EXPECT_TRUE(browser->IsOpen());
    EXPECT_TRUE(results.empty());
}

TEST_F(FileBrowserTest, FolderRequestsRefuseNamesThatExist)
{
    Folder("User/Mixdowns/Take");
    Request("Mixdown Folder", "User/Mixdowns", "User/Mixdowns/Mix", {"???"}, {}, 0xD6);
    ASSERT_EQ(host.prompts.size(), 1u);
    host.Enter("Take");
    EXPECT_EQ(AlertLines(), "A folder with the name 'Take' already exists / Please choose a different name.");
    EXPECT_EQ(host.prompts.size(), 1u) << "the keyboard is not opened again";
    EXPECT_TRUE(results.empty());
}

TEST_F(FileBrowserTest, UnusableTypedNamesAreRefusedAndTouchNothing)
{
    Request("Save Sample", "User", "User/Samples", {"wav"}, {}, 0x12, "wav");
    const std::string longName(300, 'a');
    const std::string hidden = "A name beginning with a dot is hidden.";
    const struct
    {
        std::string name;
        std::string why;
    } cases[] = {{"", ""},     {".", hidden},         {"..", hidden},  {"a/b", ""},
                 {"\\up", ""}, {"..\\..\\x", hidden}, {"bad\xff", ""}, {longName, ""}};
    for (const auto& c : cases)
    {
        Press(Browser::kButtonSaveAs);
        host.Enter(c.name);
        EXPECT_EQ(AlertLines(), "Please choose a different name. / " + c.why) << c.name;
        EXPECT_TRUE(results.empty()) << c.name;
        AnswerAlert(kAlertOK);
    }
}

TEST_F(FileBrowserTest, ButtonsFollowTheProtections)
{
    Folder("User/Samples/Mine");
    Touch("User/Samples/Mine/k.wav");
    struct cCase
    {
        int32_t folder, item;
        bool newFolder, deleteFile, deleteFolder, saveAs;
    };
    const cCase cases[] = {
        {0, 0, false, true, false, true},
        {1, 1, true, true, false, true},
        {3, 3, true, true, true, true},
        {4, 4, false, false, false, false},
    };
    for (const cCase& c : cases)
    {
        host.protections["User/Samples"] = c.folder;
        host.protections["User/Samples/Mine"] = c.item;
        host.protections["User/Samples/k.wav"] = c.item;
        Touch("User/Samples/k.wav");
        Request("Save Sample", "User", "User/Samples", {"wav"}, {}, 0x12, "wav");
        EXPECT_EQ(Enabled(Browser::kButtonNewFolder), c.newFolder) << c.folder;
        EXPECT_EQ(Enabled(Browser::kButtonSaveAs), c.saveAs) << c.folder;
        SelectRow("k.wav");
        EXPECT_EQ(Enabled(Browser::kButtonDelete), c.deleteFile) << c.folder;
        EXPECT_EQ(Enabled(Browser::kButtonRename), c.deleteFile) << c.folder;
        SelectRow("Mine");
        EXPECT_EQ(Enabled(Browser::kButtonDelete), c.deleteFolder) << c.folder;
        EXPECT_STREQ(browser->GetButton(Browser::kButtonAccept)->GetName(), "Open");
        browser->Close();
    }
}

// The open project's folder, and any folder holding it, keep their names:
// the project saves into them.
TEST_F(FileBrowserTest, TheProjectFolderCannotBeDeletedOrRenamed)
{
    host.protections["User/Projects/Song.prj"] = 0;
    host.protections["User/Projects/Group"] = 3;
    Folder("User/Projects/Group/Inner.prj");
    host.projectFolder = "User/Projects/Group/Inner.prj";
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, 1);
    SelectRow("Group");
    EXPECT_FALSE(Enabled(Browser::kButtonDelete));
    EXPECT_FALSE(Enabled(Browser::kButtonRename));
    host.projectFolder = "User/Projects/Song.prj";
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, 1);
    SelectRow("Song.prj");
    EXPECT_FALSE(Enabled(Browser::kButtonDelete));
    EXPECT_FALSE(Enabled(Browser::kButtonRename));
    SelectRow("Group");
    EXPECT_TRUE(Enabled(Browser::kButtonDelete));
}

// The autosave row is the whole auto-save: every file of it goes, and
// nothing of the last save, nor what lies beside it that is none of its
// own (an earlier generation's ".as.bak", a sync tool's conflict copy, a
// mark of another auto-save).
TEST_F(FileBrowserTest, DeletingRowsRemovesWhatTheyName)
{
    constexpr char kConflictCopy[] = "Package.sng.sync-conflict-20261217-131044-RL3SOIX.as";
    MakeProjects();
    for (const char* file : {"Package.sng", "Package.sng.as", kConflictCopy, "AutoSave.manifest", "AutoSave.declined"})
        Touch(std::string("User/Projects/My Song.prj/") + file);
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, 1);
    SelectRow("My Song.prj (autosave)");
    Press(Browser::kButtonDelete);
    EXPECT_EQ(AlertLines(), "Are you sure you want to delete / 'My Song.prj (autosave)'?");
    AnswerAlert(kAlertOK);
    for (const char* gone : {"Package.prj.as", "Package.sng.as", "AutoSave.manifest"})
        EXPECT_FALSE(Exists(std::string("User/Projects/My Song.prj/") + gone)) << gone;
    for (const char* kept :
         {"Package.prj", "Package.prj.bak", "Package.sng", "Package.prj.as.bak", kConflictCopy, "AutoSave.declined"})
        EXPECT_TRUE(Exists(std::string("User/Projects/My Song.prj/") + kept)) << kept;

    SelectRow("My Song.prj (bak)");
    Press(Browser::kButtonDelete);
    AnswerAlert(kAlertOK);
    EXPECT_FALSE(Exists("User/Projects/My Song.prj/Package.prj.bak"));
    EXPECT_TRUE(Exists("User/Projects/My Song.prj/Package.prj"));

    SelectRow("My Song.prj");
    Press(Browser::kButtonDelete);
    AnswerAlert(kAlertCancel);
    EXPECT_TRUE(Exists("User/Projects/My Song.prj"));
    Press(Browser::kButtonDelete);
    AnswerAlert(kAlertOK);
    EXPECT_FALSE(Exists("User/Projects/My Song.prj"));
    EXPECT_EQ(Rows(), (Names{"Old.qpk", "Song.prj"}));

    // A link to a folder outside goes as a link; what it names stays.
    cCasesLeftOut leftOut;
    if (leftOut.LeaveOut(eScratchNeed::kSymbolicLink, "a link to a folder outside"))
    {
        SKIP_CASES_LEFT_OUT(leftOut);
    }
    const std::string outside = DataHome() + "/outside";
    WriteText(outside + "/keep.wav", "x");
    std::filesystem::create_directory_symlink(outside, Native("User/Projects/Link.qpk"));
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, 1);
    SelectRow("Link.qpk");
    Press(Browser::kButtonDelete);
    AnswerAlert(kAlertOK);
    EXPECT_FALSE(std::filesystem::is_symlink(Native("User/Projects/Link.qpk")));
    EXPECT_TRUE(std::filesystem::exists(outside + "/keep.wav"));
}

// The autosave row deletes the auto-save it listed, and no other: one that
// another run wrote since the list was made (an earlier version's, known by
// its files, or this version's, by its manifest) stays whole, and the user
// is told nothing was deleted; listed anew, the row deletes it.
TEST_F(FileBrowserTest, TheAutosaveRowDeletesOnlyTheAutoSaveItListed)
{
    const std::string folder = "User/Projects/My Song.prj/";
    const auto manifest = [](const char* identity) {
        return std::string("auto-save manifest 2\nid\t") + identity + "\nPackage.prj.as\t1\t00000000\n";
    };
    const struct
    {
        const char* what;
        std::string listed, manifest, replaced;
    } rows[] = {
        {"an earlier version's", "listed", "", "another run's"},
        {"this version's", "listed", manifest("0123456789abcdef"), "another run's"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        MakeProjects();
        Touch(folder + "Package.prj.as", row.listed);
        if (!row.manifest.empty())
            Touch(folder + "AutoSave.manifest", row.manifest);
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, 1);
        SelectRow("My Song.prj (autosave)");
        Touch(folder + "Package.prj.as", row.replaced);
        if (!row.manifest.empty())
            Touch(folder + "AutoSave.manifest", manifest("fedcba9876543210"));
        Press(Browser::kButtonDelete);
        AnswerAlert(kAlertOK);
        EXPECT_EQ(AlertLines(), "Another run of Quilwright auto-saved 'My Song.prj' meanwhile: / nothing was deleted.");
        AnswerAlert(kAlertOK);
        EXPECT_EQ(ReadText(Native(folder + "Package.prj.as")), row.replaced);
        EXPECT_TRUE(Exists(folder + "Package.prj.as.bak"));
        EXPECT_EQ(Exists(folder + "AutoSave.manifest"), !row.manifest.empty());

        SelectRow("My Song.prj (autosave)");
        Press(Browser::kButtonDelete);
        AnswerAlert(kAlertOK);
        EXPECT_FALSE(host.alert->IsShown());
        for (const char* gone : {"Package.prj.as", "AutoSave.manifest"})
            EXPECT_FALSE(Exists(folder + gone)) << gone;
        EXPECT_TRUE(Exists(folder + "Package.prj"));
        EXPECT_TRUE(Exists(folder + "Package.prj.as.bak")) << "none of the auto-save's own";
    }
}

// Nothing of a project another window has open is deleted, by any of its
// rows: the user is told, and every file stays. Its lock is no row, and no
// file of a folder the browser walks into. Where the folder's kind gives no
// lock, nothing tells of the other window: each delete asks as for any
// project, and its Cancel keeps every file.
TEST_F(FileBrowserTest, NothingOfAProjectOpenInAnotherWindowIsDeleted)
{
    MakeProjects();
    MakeKeptVersions();
    const std::map<std::string, std::string> files = EveryFileIn(kMySong);
    const bool locks = AnotherRunsLockIsSeen();
    const auto refusedOrAsked = [locks](const std::string& row, const std::string& refusal) {
        return locks ? refusal : "Are you sure you want to delete / '" + row + "'?";
    };
    const std::string lock = std::string("User/Projects/My Song.prj/") + kProjectLockName;
    Touch(lock, "");
    cLockOfAnotherRun held(Native(lock));
    ASSERT_EQ(held.IsHeld(), locks);
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, 1);
    for (const std::string& row : {KeptRow(kOlderKeptShown), std::string("My Song.prj (autosave)"),
                                   std::string("My Song.prj (bak)"), std::string("My Song.prj")})
    {
        SCOPED_TRACE(row);
        SelectRow(row);
        Press(Browser::kButtonDelete);
        EXPECT_EQ(AlertLines(),
                  refusedOrAsked(row, "'My Song.prj' is open in another Quilwright window: / nothing was deleted."));
        AnswerAlert(locks ? kAlertOK : kAlertCancel);
    }
    // Where the other window wrote who it is, the refusal names it.
    Touch(lock, "process 4711\nhost far.example\nsince 1000000000\n");
    SelectRow("My Song.prj");
    Press(Browser::kButtonDelete);
    EXPECT_EQ(AlertLines(), refusedOrAsked("My Song.prj", "'My Song.prj' is open in Quilwright on 'far' (process "
                                                          "4711): / nothing was deleted."));
    AnswerAlert(locks ? kAlertOK : kAlertCancel);
    std::map<std::string, std::string> now = EveryFileIn(kMySong);
    now.erase(kProjectLockName);
    EXPECT_EQ(now, files);
    held.Release();

    Request("Load Sample", "User", "User/Projects/My Song.prj", {}, {}, 0x19);
    const Names rows = Rows();
    EXPECT_FALSE(rows.empty()) << "the project's own files not listed";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), kProjectLockName), 0);
}

// A kept row's delete asks first; Cancel keeps every file, OK deletes that
// kept version alone, every other version of the project staying byte for
// byte, and the list no longer shows it. So too where the project is the
// one open: a kept version is no part of what it saves into, while its own
// rows keep their names and files.
TEST_F(FileBrowserTest, AKeptRowDeletesItsVersionAloneOnceTheUserSaysSoOfTheOpenProjectToo)
{
    MakeProjects();
    for (const char* file : {"Package.sng", "Package.sng.bak", "Package.sng.as", "AutoSave.manifest"})
        Touch(std::string(kMySong) + "/" + file, file);
    MakeKeptVersions();
    const std::map<std::string, std::string> before = EveryFileIn(kMySong);
    const std::string gone = std::string("Kept/") + kOlderKept + "/";
    std::map<std::string, std::string> after = before;
    std::erase_if(after, [&](const auto& file) { return file.first.rfind(gone, 0) == 0; });
    ASSERT_EQ(before.size() - after.size(), 2u) << "its project file and song";
    const struct
    {
        const char* openProject;
        int32_t answer;
        std::map<std::string, std::string> files;
        bool listed;
    } answers[] = {
        {"", kAlertCancel, before, true}, {kMySong, kAlertCancel, before, true}, {kMySong, kAlertOK, after, false}};
    for (const auto& answer : answers)
    {
        SCOPED_TRACE(std::string(answer.openProject) + " open, answered " + std::to_string(answer.answer));
        host.projectFolder = answer.openProject;
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        for (const char* own : {"My Song.prj", "My Song.prj (bak)", "My Song.prj (autosave)"})
        {
            SelectRow(own);
            EXPECT_EQ(Enabled(Browser::kButtonDelete), *answer.openProject == '\0') << own;
        }
        SelectRow(KeptRow(kOlderKeptShown));
        ASSERT_TRUE(Enabled(Browser::kButtonDelete));
        Press(Browser::kButtonDelete);
        EXPECT_EQ(host.alert->GetName(), std::string("Delete File"));
        EXPECT_EQ(AlertLines(), "Are you sure you want to delete / '" + KeptRow(kOlderKeptShown) + "'?");
        AnswerAlert(answer.answer);
        EXPECT_FALSE(host.alert->IsShown());
        EXPECT_EQ(EveryFileIn(kMySong), answer.files);
        const Names rows = Rows();
        EXPECT_EQ(std::count(rows.begin(), rows.end(), KeptRow(kOlderKeptShown)), answer.listed ? 1 : 0);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), KeptRow(kNewerKeptShown)), 1);
        browser->Close();
    }
}

// A kept row says when its version was made once, as a person reads a time: to the
// minute, to the second where another kept version of the project shares
// its minute, with its tag (or an earlier version's count) where two share
// a second; a kept folder named otherwise is shown by its name.
TEST_F(FileBrowserTest, AKeptRowSaysItsTimeOnceAsAPersonReadsIt)
{
    const struct
    {
        const char* what;
        std::vector<std::string> kept;
        Names rows;
    } cases[] = {
        {"one", {"2026-12-16 16.01.51"}, {"My Song.prj (kept 16/12/2026 16:01)"}},
        {"in other minutes",
         {"2026-12-16 16.02.00", "2026-12-16 16.01.51"},
         {"My Song.prj (kept 16/12/2026 16:02)", "My Song.prj (kept 16/12/2026 16:01)"}},
        {"in one minute",
         {"2026-12-16 16.01.51", "2026-12-16 16.01.07", "2026-12-16 09.30.00"},
         {"My Song.prj (kept 16/12/2026 16:01:51)", "My Song.prj (kept 16/12/2026 16:01:07)",
          "My Song.prj (kept 16/12/2026 09:30)"}},
        {"in one second",
         {"2026-12-16 16.01.51 2", "2026-12-16 16.01.51"},
         {"My Song.prj (kept 16/12/2026 16:01:51 (2))", "My Song.prj (kept 16/12/2026 16:01:51)"}},
        {"in one second, each with its tag",
         {"2026-12-16 16.01.51 f00d4e21", "2026-12-16 16.01.51 0a3f9c01", "2026-12-16 16.00.02 77aa00bb"},
         {"My Song.prj (kept 16/12/2026 16:01:51 (f00d4e21))", "My Song.prj (kept 16/12/2026 16:01:51 (0a3f9c01))",
          "My Song.prj (kept 16/12/2026 16:00)"}},
        {"named otherwise",
         {"From the laptop", "2026-12-16 16.01.51 x"},
         {"My Song.prj (kept From the laptop)", "My Song.prj (kept 2026-12-16 16.01.51 x)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Native(kMySong));
        // Each kept version holds a project file of its own: one alike is
        // not kept twice.
        for (const std::string& kept : c.kept)
        {
            Touch(std::string(kMySong) + "/Package.prj", kept);
            KeepAs(kMySong, kept);
        }
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        Names rows = Rows();
        std::erase_if(rows, [](const std::string& row) { return row.find(" (kept ") == std::string::npos; });
        EXPECT_EQ(rows, c.rows);
        browser->Close();
    }
}

// The rows of a project's versions, its auto-saves' as its kept versions',
// say when each was made in this computer's time, a name in universal
// time turned into it, and list them the newest first whatever the zone
// each was named in.
TEST_F(FileBrowserTest, AVersionsRowSaysItsTimeInThisComputersTimeTheNewestFirst)
{
    const cScopedZone clock("AHEAD-1");
    // An hour ahead of universal time: 15:30 here is 14:30 universal, and
    // 15:01:51 universal is 16:01 here.
    for (const char* name : {"2026-12-16 15.30.00 0b1c2d3e", "2026-12-16 15.01.51 UTC 0a3f9c01"})
    {
        Touch(std::string(kMySong) + "/Package.prj", name);
        KeepAs(kMySong, name);
        Touch(std::string(kMySong) + "/Auto-saved/" + name + "/Package.prj.as", name);
    }
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
    Names rows = Rows();
    std::erase_if(rows, [](const std::string& row) {
        return row.find(" (kept ") == std::string::npos && row.find(" (autosave ") == std::string::npos;
    });
    EXPECT_EQ(rows, (Names{"My Song.prj (autosave 16/12/2026 16:01)", "My Song.prj (autosave 16/12/2026 15:30)",
                           "My Song.prj (kept 16/12/2026 16:01)", "My Song.prj (kept 16/12/2026 15:30)"}));
}

// A project's kept versions are counted on a row of their own, which tells
// what they take on the disk (each file once, however many versions name
// it) and lets them all go in one act after one question: Cancel keeps every
// file, OK deletes every kept version and nothing else of the project. The
// row opens nothing and renames nothing.
TEST_F(FileBrowserTest, AProjectsKeptVersionsAreCountedSizedAndLetGoInOneActAfterOneQuestion)
{
    MakeProjects();
    MakeKeptVersions();
    const std::map<std::string, std::string> before = EveryFileIn(kMySong);
    std::map<std::string, std::string> after = before;
    std::erase_if(after, [](const auto& file) { return file.first.rfind("Kept/", 0) == 0; });
    ASSERT_EQ(before.size() - after.size(), 2u) << "two versions of the project file";
    const std::string size = KeptSizeText(kMySong, {kOlderKept, kNewerKept});
    const struct
    {
        int32_t answer;
        std::map<std::string, std::string> files;
    } answers[] = {{kAlertCancel, before}, {kAlertOK, after}};
    for (const auto& answer : answers)
    {
        SCOPED_TRACE(answer.answer);
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        SelectRow(kAllKeptRow);
        EXPECT_EQ(std::string(browser->GetInfoText1()),
                  std::string(kNewerKeptShown) + ", 2 kept versions, " + size + " on the disk");
        EXPECT_FALSE(Enabled(Browser::kButtonAccept));
        EXPECT_FALSE(Enabled(Browser::kButtonRename));
        Press(Browser::kButtonDelete);
        EXPECT_EQ(host.alert->GetName(), std::string("Delete Kept Versions"));
        EXPECT_EQ(AlertLines(), "Delete the 2 kept versions of 'My Song'? / They take " + size +
                                    " on the disk; the project's saves stay.");
        AnswerAlert(answer.answer);
        EXPECT_EQ(EveryFileIn(kMySong), answer.files);
        browser->Close();
    }
    Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
    EXPECT_EQ(Rows(), (Names{"My Song.prj", "My Song.prj (bak)", "My Song.prj (autosave)", "Old.qpk", "Song.prj"}));
}

// A kept folder the program did not name (one holding backslashes, from
// another system or a tool) is listed as it is, and goes when the user
// says so: by its own row, or with every kept version at once. Nothing else
// of the project changes, and no temporary is left in its "Kept".
TEST_F(FileBrowserTest, AKeptFolderNamedWithBackslashesIsDeletedByItsRowOrWithAllAndLeavesNoTemporary)
{
    MakeProjects();
    MakeKeptVersions();
    const char* const kStrangers[] = {"x\\..\\..", "laptop\\..\\..\\..\\Kept"};
    for (const char* stranger : kStrangers)
    {
        Touch(std::string(kMySong) + "/Package.prj", stranger);
        KeepAs(kMySong, stranger);
    }
    Touch(std::string(kMySong) + "/Package.prj", "x");
    const std::map<std::string, std::string> before = EveryFileIn(kMySong);
    const auto without = [&](const std::vector<std::string>& gone) {
        std::map<std::string, std::string> files = before;
        std::erase_if(files, [&](const auto& file) {
            return std::any_of(gone.begin(), gone.end(),
                               [&](const std::string& name) { return file.first.rfind("Kept/" + name + "/", 0) == 0; });
        });
        return files;
    };
    const struct
    {
        std::string row;
        std::vector<std::string> gone;
    } deletes[] = {
        {"My Song.prj (kept x\\..\\..)", {kStrangers[0]}},
        {"My Song.prj (3 kept versions)", {kStrangers[0], kStrangers[1], kOlderKept, kNewerKept}},
    };
    for (const auto& act : deletes)
    {
        SCOPED_TRACE(act.row);
        Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, Browser::kFlagOpen);
        SelectRow(act.row);
        Press(Browser::kButtonDelete);
        AnswerAlert(kAlertOK);
        EXPECT_FALSE(host.alert->IsShown()) << AlertLines();
        EXPECT_EQ(EveryFileIn(kMySong), without(act.gone));
        Names left;
        for (const auto& entry : std::filesystem::directory_iterator(Native(std::string(kMySong) + "/Kept")))
            left.push_back(entry.path().filename().string());
        std::erase_if(left, [&](const std::string& name) {
            return std::find(act.gone.begin(), act.gone.end(), name) == act.gone.end() && name.rfind('.', 0) != 0;
        });
        EXPECT_EQ(left, Names{}) << "a version not deleted, or a temporary left";
        browser->Close();
    }
}

TEST_F(FileBrowserTest, NewFolders)
{
    Folder("User/Samples/Taken");
    Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19);
    Press(Browser::kButtonNewFolder);
    EXPECT_STREQ(host.prompts.back().title.CStr(), "New Folder : Samples/");
    host.Enter("Taken");
    EXPECT_EQ(AlertLines(), "The folder 'Taken' already exists / ");
    AnswerAlert(kAlertOK);
    Press(Browser::kButtonNewFolder);
    host.Enter("Fresh");
    EXPECT_TRUE(std::filesystem::is_directory(Native("User/Samples/Fresh")));
    EXPECT_EQ(browser->GetEntries()[size_t(browser->GetSelection())].name, "Fresh");
    EXPECT_EQ(browser->GetPendingAction(), Browser::kActionNone);
}

TEST_F(FileBrowserTest, Renames)
{
    Folder("User/Samples/Old.Takes");
    Touch("User/Samples/a.wav", "a");
    Touch("User/Samples/b.wav", "b");
    Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19);
    struct cCase
    {
        const char* row;
        const char* shown;
        const char* typed;
        const char* after;
    };
    // The keyboard gets the display name and gives back the typed text with
    // the extension it kept apart.
    const cCase cases[] = {
        {"a.wav", "a.wav", "c.wav", "User/Samples/c.wav"},
        {"Old", "Old", "New", "User/Samples/New"},
    };
    for (const cCase& c : cases)
    {
        SelectRow(c.row);
        Press(Browser::kButtonRename);
        EXPECT_STREQ(host.prompts.back().text.CStr(), c.shown);
        host.Enter(c.typed);
        EXPECT_TRUE(Exists(std::string(c.after).substr(0))) << c.typed;
    }
    // Onto a taken name: both stay as they were.
    SelectRow("c.wav");
    Press(Browser::kButtonRename);
    host.Enter("b.wav");
    EXPECT_EQ(ReadText(Native("User/Samples/c.wav")), "a");
    EXPECT_EQ(ReadText(Native("User/Samples/b.wav")), "b");
}

TEST_F(FileBrowserTest, SamplesInUseAreNamedBeforeDeletingOrRenaming)
{
    auto* packages = new cInstrumentPackageRegistry();
    auto* package = new cStandInPackage("Kest");
    packages->AddPackage(package);
    package->sampleInUse = "User/Samples/Used.wav";
    Touch("User/Samples/Used.wav");
    Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19);
    ASSERT_EQ(browser->GetEntries()[size_t(RowOf("Used.wav"))].flags, Browser::kEntryInUse);
    SelectRow("Used.wav");
    Press(Browser::kButtonDelete);
    EXPECT_EQ(AlertLines(), "'Used.wav' is in use by this project. / Are you sure you want to delete it?");
    AnswerAlert(kAlertCancel);
    EXPECT_TRUE(Exists("User/Samples/Used.wav"));
    Press(Browser::kButtonRename);
    EXPECT_EQ(AlertLines(), "'Used.wav' is in use by this project. / Are you sure you want to rename it?");
    const size_t prompts = host.prompts.size();
    AnswerAlert(kAlertOK);
    ASSERT_EQ(host.prompts.size(), prompts + 1);
    EXPECT_STREQ(host.prompts.back().title.CStr(), "Rename 'Used.wav' to : ");
    host.Answer(cFileBrowserHost::kPromptCancelled);
    browser->Close();
    delete packages;
}

TEST_F(FileBrowserTest, OpenFolderHandsTheFolderToTheSystem)
{
    const std::string bin = DataHome() + "/bin";
    const std::string log = DataHome() + "/opened.txt";
    WriteText(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" > '" + log + "'\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    Folder("User/Samples");
    Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19);
    EXPECT_STREQ(browser->GetButton(Browser::kButtonOpenFolder)->GetName(), "Open Folder...");
    Press(Browser::kButtonOpenFolder);
    for (int i = 0; i < 500 && ReadText(log).empty(); ++i)
        usleep(2000);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(ReadText(log), Native("User/Samples") + "\n");
}

TEST_F(FileBrowserTest, KeysAreNotTaken)
{
    Request("Load Sample", "User", "User", {"wav"}, {}, 0x19);
    cKeyEvent event{};
    EXPECT_FALSE(browser->HandleKey(&event));
}

TEST_F(FileBrowserTest, TypeSlotsAreBounded)
{
    browser->Reset();
    for (int i = 0; i < Browser::kFileTypeSlots; ++i)
        EXPECT_TRUE(browser->AddFileType("wav", nullptr));
    EXPECT_FALSE(browser->AddFileType("ogg", nullptr));
    EXPECT_TRUE(browser->AddPackageType("prj", nullptr));
    EXPECT_TRUE(browser->AddPackageType("qpk", nullptr));
    EXPECT_FALSE(browser->AddPackageType("vrx", nullptr));
    EXPECT_EQ(browser->FindPackageType("x.vrx"), -1);
    EXPECT_FALSE(browser->PassesFileFilter("x.ogg"));
}

TEST(FileListTest, HoldsTwelvePaths)
{
    cFileList list;
    EXPECT_TRUE(list.Add(""));
    EXPECT_TRUE(list.Add(nullptr));
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < cFileList::kCapacity; ++i)
    {
        std::string path = "p";
        path += std::to_string(i);
        EXPECT_TRUE(list.Add(path.c_str()));
    }
    EXPECT_FALSE(list.Add("thirteenth"));
    EXPECT_EQ(list.GetCount(), 12);
    EXPECT_STREQ(list.GetPath(11), "p11");
}
} // namespace
} // namespace ProjectTest

namespace ProjectTest
{
namespace
{
// Tapping a WAV row plays it while the toggle is on; another row, the
// toggle turned off or leaving the folder stops it.
TEST_F(FileBrowserTest, AuditionPlaysWavRows)
{
    cAuditionPlayer player;
    WriteWav(Native("User/Samples/Kick.wav"), 0, 4096);
    Touch("User/Samples/Song.mid");
    Folder("User/Samples/Drums");
    Request("Load Sample", "User", "User/Samples", {"wav", "mid"}, {}, 0x19);
    ASSERT_TRUE(browser->GetButton(cWidgetFileBrowser::kButtonAudition)->IsVisible());
    browser->OnRowTapped(RowOf("Kick.wav"));
    EXPECT_TRUE(player.IsActive());
    browser->OnRowTapped(RowOf("Song.mid"));
    EXPECT_FALSE(player.IsActive());

    cWidgetButton* toggle = browser->GetButton(cWidgetFileBrowser::kButtonAudition);
    browser->OnRowTapped(RowOf("Kick.wav"));
    toggle->value = 0;
    Press(cWidgetFileBrowser::kButtonAudition);
    EXPECT_FALSE(player.IsActive());
    toggle->value = 1;
    Press(cWidgetFileBrowser::kButtonAudition);
    EXPECT_TRUE(player.IsActive()) << "turned on with a WAV row selected, it plays";
    browser->OnRowTapped(RowOf("Drums"));
    browser->OnRowTapped(RowOf("Drums"));
    EXPECT_FALSE(player.IsActive());
    EXPECT_STREQ(browser->GetCurrentFolder(), "User/Samples/Drums");
}

// A folder tapped open lists fewer rows than the one tapped stood at: the
// list's shrinking is no tap, so none of its files plays or is selected.
TEST_F(FileBrowserTest, EnteringAFolderAuditionsNothing)
{
    cAuditionPlayer player;
    Folder("User/Samples/Bass");
    Folder("User/Samples/Drums");
    WriteWav(Native("User/Samples/Drums/Kick.wav"), 0, 4096);
    Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19);
    const cRect row = browser->GetScroller().GetRowRect(RowOf("Drums"));
    const float x = (row.xMin + row.xMax) * 0.5f, y = (row.yMin + row.yMax) * 0.5f;
    Tap(1, x, y);
    Tap(1, x, y);
    ASSERT_STREQ(browser->GetCurrentFolder(), "User/Samples/Drums");
    ASSERT_EQ(Rows(), std::vector<std::string>{"Kick.wav"});
    EXPECT_FALSE(player.IsActive()) << "Kick.wav was never tapped";
    EXPECT_EQ(browser->GetSelection(), -1);
}
} // namespace
} // namespace ProjectTest
