#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "HeldElsewhere.h"
#include "StandInPackages.h"
#include "audio/InstrumentPackageRegistry.h"
#include "base/RecoveryFiles.h"
#include "ScratchFolderLacks.h"

// Every question the file browser asks, in every kind of request, and what
// each answer completes the request with, changes on the disk, or leaves
// open; and the refusals of acts on a project another run has open.
namespace ProjectTest
{
namespace BrowserQuestions
{
using Browser = cWidgetFileBrowser;

class FileBrowserQuestionsTest : public BrowserFixture
{
protected:
    // Every case starts from the same folders: another project with a save,
    // a folder holding one, a mixdown folder, samples (one in use by the
    // project) and a sample the project already holds a copy of.
    void MakeFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Native("User"), ignored);
        Folder("User/Projects/Song.prj");
        Touch("User/Projects/Other.prj/Package.prj", "other's save");
        Touch("User/Projects/Group/Inner.prj/Package.prj", "inner's save");
        Folder("User/Mixdowns/Take");
        Touch("User/Samples/Used.wav");
        Touch("User/Samples/Kick.wav", "new kick");
        Touch("User/Projects/Song.prj/Kick.wav", "old kick");
        results.clear();
        chosen.clear();
    }

    void SaveProject()
    {
        Request("Save Project", "User/Projects", "User/Projects/Song.prj", {"???"}, {"prj"}, 6, "prj");
    }
    void LoadProject() { Request("Load Project", "User/Projects", "User/Projects", {"qpk"}, {"prj"}, 1); }
    void LoadSample() { Request("Load Sample", "User", "User/Samples", {"wav"}, {}, 0x19); }
    // The name-at-once keyboard left with its "Browse" key, for the list.
    void Browse() { host.Answer(cFileBrowserHost::kPromptBrowse); }
};

// Each answer of each question: the completion's results and the path it
// chose, whether the browser stays open, the keyboard it opens, and what is
// left on the disk. An overwrite question's OK chooses the row or the name
// asked about, whichever way the user came to it.
TEST_F(FileBrowserQuestionsTest, EveryAnswerToEveryQuestionCompletesWithWhatItChose)
{
    auto* packages = new cInstrumentPackageRegistry();
    auto* package = new cStandInPackage("Kest");
    packages->AddPackage(package);
    package->sampleInUse = "User/Samples/Used.wav";
    struct cQuestion
    {
        const char* what;
        std::function<void()> ask;
        const char* lines;
        int32_t answer;
        std::vector<int32_t> results;
        const char* chosen;
        const char* prompt;
        const char* gone;
        const char* kept;
    };
    const auto rowOverwrite = [&] {
        SaveProject();
        Browse();
        SelectRow("Other.prj");
        Press(Browser::kButtonAccept);
    };
    const auto typedOverwrite = [&] {
        SaveProject();
        host.Enter("Other.prj");
    };
    const auto rowRefused = [&] {
        Request("Save Sample", "User", "User/Samples", {"wav"}, {}, 0x42, "wav");
        SelectRow("Kick.wav");
        Press(Browser::kButtonAccept);
    };
    const auto typedFolderRefused = [&] {
        Request("Mixdown Folder", "User/Mixdowns", "User/Mixdowns/Mix", {"???"}, {}, 0xD6);
        host.Enter("Take");
    };
    const auto deleteProject = [&] {
        LoadProject();
        SelectRow("Other.prj");
        Press(Browser::kButtonDelete);
    };
    const auto deleteFolder = [&] {
        LoadProject();
        SelectRow("Group");
        Press(Browser::kButtonDelete);
    };
    const auto deleteInUse = [&] {
        LoadSample();
        SelectRow("Used.wav");
        Press(Browser::kButtonDelete);
    };
    const auto renameInUse = [&] {
        LoadSample();
        SelectRow("Used.wav");
        Press(Browser::kButtonRename);
    };
    const auto copyOver = [&] {
        LoadSample();
        SelectRow("Kick.wav");
        Press(Browser::kButtonLoadCopy);
    };
    const char* overwriteRow = "Do you want to overwrite / 'Other.prj'?";
    const char* overwriteName = "A file with the name 'Other.prj' already exists. / Do you want to overwrite it?";
    const char* fileRefused = "A file with the name 'Kick.wav' already exists. / Please choose a different name.";
    const char* folderRefused = "A folder with the name 'Take' already exists / Please choose a different name.";
    const char* deleteLines = "Are you sure you want to delete / 'Other.prj'?";
    const char* folderLines = "Are you sure you want to delete the folder / 'Group' and all its contents?";
    const char* inUseDelete = "'Used.wav' is in use by this project. / Are you sure you want to delete it?";
    const char* inUseRename = "'Used.wav' is in use by this project. / Are you sure you want to rename it?";
    const char* copyLines = "The project already contains a file / called 'Kick'.";
    const cQuestion questions[] = {
        {"save: a row, overwrite", rowOverwrite, overwriteRow, kAlertOK, {1}, "User/Projects/Other.prj", "", "", ""},
        {"save: a row, keep", rowOverwrite, overwriteRow, kAlertCancel, {}, "", "", "", ""},
        {"save: a name, overwrite",
         typedOverwrite,
         overwriteName,
         kAlertOK,
         {1},
         "User/Projects/Other.prj",
         "",
         "",
         ""},
        {"save: a name, keep", typedOverwrite, overwriteName, kAlertCancel, {}, "", "", "", ""},
        {"save, no overwriting: a row", rowRefused, fileRefused, kAlertOK, {}, "", "", "", "User/Samples/Kick.wav"},
        {"folder: a name taken", typedFolderRefused, folderRefused, kAlertOK, {}, "", "", "", "User/Mixdowns/Take"},
        {"load: delete a project", deleteProject, deleteLines, kAlertOK, {}, "", "", "User/Projects/Other.prj", ""},
        {"load: keep a project", deleteProject, deleteLines, kAlertCancel, {}, "", "", "", "User/Projects/Other.prj"},
        {"load: delete a folder", deleteFolder, folderLines, kAlertOK, {}, "", "", "User/Projects/Group", ""},
        {"load: keep a folder", deleteFolder, folderLines, kAlertCancel, {}, "", "", "", "User/Projects/Group"},
        {"sample: delete one in use", deleteInUse, inUseDelete, kAlertOK, {}, "", "", "User/Samples/Used.wav", ""},
        {"sample: keep one in use", deleteInUse, inUseDelete, kAlertCancel, {}, "", "", "", "User/Samples/Used.wav"},
        {"sample: rename one in use",
         renameInUse,
         inUseRename,
         kAlertOK,
         {},
         "",
         "Rename 'Used.wav' to : ",
         "",
         "User/Samples/Used.wav"},
        {"sample: leave one in use", renameInUse, inUseRename, kAlertCancel, {}, "", "", "", "User/Samples/Used.wav"},
        {"copy: replace", copyOver, copyLines, kAlertOK, {1}, "User/Projects/Song.prj/Kick.wav", "", "", ""},
        {"copy: another name",
         copyOver,
         copyLines,
         kAlertNo,
         {},
         "",
         "Enter a new name for the copy",
         "",
         "User/Projects/Song.prj/Kick.wav"},
        {"copy: cancel", copyOver, copyLines, kAlertCancel, {}, "", "", "", "User/Projects/Song.prj/Kick.wav"},
    };
    for (const cQuestion& q : questions)
    {
        SCOPED_TRACE(q.what);
        MakeFolders();
        q.ask();
        ASSERT_EQ(AlertLines(), q.lines);
        const size_t prompts = host.prompts.size();
        AnswerAlert(q.answer);
        FinishJob();
        EXPECT_FALSE(host.alert->IsShown());
        EXPECT_EQ(results, q.results);
        EXPECT_EQ(browser->IsOpen(), q.results.empty());
        // A request that goes on has chosen nothing.
        EXPECT_EQ(q.results.empty() ? std::string(browser->path.CStr()) : chosen.back(), q.chosen);
        ASSERT_EQ(host.prompts.size(), prompts + (*q.prompt ? 1 : 0));
        if (*q.prompt)
        {
            EXPECT_STREQ(host.prompts.back().title.CStr(), q.prompt);
            host.Answer(cFileBrowserHost::kPromptCancelled);
        }
        EXPECT_EQ(browser->GetPendingAction(), Browser::kActionNone);
        EXPECT_TRUE(!*q.gone || !Exists(q.gone)) << q.gone;
        EXPECT_TRUE(!*q.kept || Exists(q.kept)) << q.kept;
        EXPECT_EQ(ReadText(Native("User/Projects/Other.prj/Package.prj")).empty(),
                  std::string(q.gone) == "User/Projects/Other.prj")
            << "no answer writes into the project chosen: its page does";
        browser->Close();
    }
    delete packages;
}

// A project another run has open keeps its name and its folder, and so does
// every folder holding it, however deep, and nothing inside it is written
// over: Rename and Delete of its row or of such a folder, and a save's
// overwrite of it or of a file in it, are refused before any question is
// asked, naming the project, in whichever request, and nothing on the disk
// changes. A rename asked before the other run took the project is refused
// as it would act. A link is no folder holding what it names, and a lock
// file no run holds holds nothing up. Where the folder's kind gives no
// lock, nothing tells of the other run: its row's delete asks as any does.
TEST_F(FileBrowserQuestionsTest, ActsOnAProjectAnotherRunHasOpenOrOnAFolderHoldingItAreRefusedBeforeAnyQuestion)
{
    MakeFolders();
    Touch("User/Projects/Group/Sub/K.prj/Package.prj", "K's save");
    Touch("User/Projects/Group/Sub/K.prj/Kick.wav", "K's sample");
    const auto diskNow = [] {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native("User")))
            entries.push_back(entry.path().string());
        return entries;
    };
    struct cAct
    {
        const char* what;
        std::function<void()> act;
        const char* lines;
    };
    const auto loadIn = [&](const char* folder) {
        return [&, folder] { Request("Load Project", "User/Projects", folder, {"qpk"}, {"prj"}, 1); };
    };
    const auto samplesIn = [&](const char* folder) {
        return [&, folder] { Request("Load Sample", "User", folder, {"wav"}, {}, 0x19); };
    };
    const auto saveIn = [&](const char* folder) {
        return [&, folder] {
            Request("Save Project", "User/Projects", folder, {"???"}, {"prj"}, 6, "prj");
            Browse();
        };
    };
    const auto press = [&](std::function<void()> request, const char* row, int32_t button) {
        return [&, request, row, button] {
            request();
            SelectRow(row);
            Press(button);
        };
    };
    const auto deleteOf = [&](std::function<void()> request, const char* row) {
        return press(request, row, Browser::kButtonDelete);
    };
    const auto renameOf = [&](std::function<void()> request, const char* row) {
        return press(request, row, Browser::kButtonRename);
    };
    const char* kDeleted = "'Group/Sub/K.prj' is open in another Quilwright window: / nothing was deleted.";
    const char* kRenamed = "'Group/Sub/K.prj' is open in another Quilwright window: / nothing was renamed.";
    const char* kKDeleted = "'K.prj' is open in another Quilwright window: / nothing was deleted.";
    const char* kKRenamed = "'K.prj' is open in another Quilwright window: / nothing was renamed.";
    const char* kKOverwritten = "'K.prj' is open in another Quilwright window: / nothing was overwritten.";
    const cAct acts[] = {
        {"the project's row, deleted", deleteOf(loadIn("User/Projects/Group/Sub"), "K.prj"), kKDeleted},
        {"the project's row, renamed", renameOf(loadIn("User/Projects/Group/Sub"), "K.prj"), kKRenamed},
        {"a folder holding it, deleted", deleteOf(loadIn("User/Projects"), "Group"), kDeleted},
        {"a folder holding it, renamed", renameOf(loadIn("User/Projects"), "Group"), kRenamed},
        {"its folder where no package is, deleted", deleteOf(samplesIn("User/Projects/Group/Sub"), "K"), kKDeleted},
        {"a folder of the samples' request, renamed", renameOf(samplesIn("User"), "Projects"),
         "'Projects/Group/Sub/K.prj' is open in another Quilwright window: / nothing was renamed."},
        {"a sample inside it, deleted", deleteOf(samplesIn("User/Projects/Group/Sub/K.prj"), "Kick.wav"), kKDeleted},
        {"a sample inside it, renamed", renameOf(samplesIn("User/Projects/Group/Sub/K.prj"), "Kick.wav"), kKRenamed},
        {"its row, saved over", press(saveIn("User/Projects/Group/Sub"), "K.prj", Browser::kButtonAccept),
         kKOverwritten},
        {"its name, typed to save over",
         [&] {
             Request("Save Project", "User/Projects", "User/Projects/Group/Sub/New.prj", {"???"}, {"prj"}, 6, "prj");
             host.Enter("K.prj");
         },
         kKOverwritten},
        {"a sample inside it, saved over",
         press([&] { Request("Save Sample", "User", "User/Projects/Group/Sub/K.prj", {"wav"}, {}, 2, "wav"); },
               "Kick.wav", Browser::kButtonAccept),
         kKOverwritten},
    };
    cHeldElsewhere held("User/Projects/Group/Sub/K.prj");
    const std::vector<std::string> before = diskNow();
    if (!AnotherRunsLockIsSeen())
    {
        deleteOf(loadIn("User/Projects/Group/Sub"), "K.prj")();
        EXPECT_EQ(AlertLines(), "Are you sure you want to delete / 'K.prj'?");
        AnswerAlert(kAlertCancel);
        EXPECT_EQ(diskNow(), before);
        return;
    }
    for (const cAct& act : acts)
    {
        SCOPED_TRACE(act.what);
        const size_t prompts = host.prompts.size();
        act.act();
        ASSERT_EQ(AlertLines(), act.lines);
        for (size_t at = prompts; at < host.prompts.size(); ++at)
            EXPECT_NE(std::string(host.prompts[at].title.CStr()).rfind("Rename", 0), 0u)
                << "a name asked for a rename refused";
        AnswerAlert(kAlertOK);
        EXPECT_FALSE(host.alert->IsShown()) << "asked after the refusal: " << AlertLines();
        EXPECT_EQ(browser->GetPendingAction(), Browser::kActionNone);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(diskNow(), before);
        browser->Close();
    }

    // Asked for a name, or asked to be sure, before the other run took it,
    // refused as it acts.
    {
        loadIn("User/Projects/Group")();
        SelectRow("Inner.prj");
        Press(Browser::kButtonRename);
        ASSERT_TRUE(host.keyboardOpen);
        cHeldElsewhere meanwhile("User/Projects/Group/Inner.prj");
        host.Enter("Renamed.prj");
        EXPECT_EQ(AlertLines(), "'Inner.prj' is open in another Quilwright window: / nothing was renamed.");
        AnswerAlert(kAlertOK);
        EXPECT_TRUE(Exists("User/Projects/Group/Inner.prj"));
        EXPECT_FALSE(Exists("User/Projects/Group/Renamed.prj"));
        browser->Close();
    }
    {
        loadIn("User/Projects/Group")();
        SelectRow("Inner.prj");
        Press(Browser::kButtonDelete);
        ASSERT_EQ(AlertLines(), "Are you sure you want to delete / 'Inner.prj'?");
        cHeldElsewhere meanwhile("User/Projects/Group/Inner.prj");
        AnswerAlert(kAlertOK);
        EXPECT_EQ(AlertLines(), "'Inner.prj' is open in another Quilwright window: / nothing was deleted.");
        AnswerAlert(kAlertOK);
        EXPECT_TRUE(Exists("User/Projects/Group/Inner.prj/Package.prj"));
        browser->Close();
    }

    // A link to the held project's folder is deleted as a link; a lock file
    // whose run has ended stops nothing.
    cCasesLeftOut leftOut;
    const bool links = !leftOut.LeaveOut(eScratchNeed::kSymbolicLink, "a link to the held project's folder");
    if (links)
    {
        std::filesystem::create_directories(Native("User/Projects/Links"));
        std::filesystem::create_directory_symlink(Native("User/Projects/Group"),
                                                  Native("User/Projects/Links/To Group"));
    }
    Touch(std::string("User/Projects/Other.prj/") + kProjectLockName, "");
    for (const char* row : {"Links", "Other.prj"})
    {
        if (!links && std::string(row) == "Links")
            continue;
        SCOPED_TRACE(row);
        LoadProject();
        SelectRow(row);
        Press(Browser::kButtonDelete);
        AnswerAlert(kAlertOK);
        EXPECT_FALSE(host.alert->IsShown()) << AlertLines();
        EXPECT_FALSE(Exists(std::string("User/Projects/") + row));
        browser->Close();
    }
    EXPECT_TRUE(Exists("User/Projects/Group/Sub/K.prj/Package.prj"));
    SKIP_CASES_LEFT_OUT(leftOut);
}
} // namespace BrowserQuestions
} // namespace ProjectTest
