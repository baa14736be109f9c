#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BarReader.h"
#include "MainScreenFixture.h"
#include "ProgramTrial.h"
#include "SyncedFolders.h"
#include "TrialStartFolders.h"
#include "WindowCloseMessage.h"
#include "app/SetupUI.h"
#include "base/RecoveryFiles.h"
#include "editors/SongSettingsUI.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetFileBrowser.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetSpinButton.h"
#include "ui/WidgetTabView.h"

// A user's two computers, a laptop and a desktop, each with its own data
// home and its own screen, share their projects folder through a real sync
// tool on the loopback (cSyncedFolders); the real program runs on each. K,
// a project made on the laptop, reaches the desktop through the sync before
// each story. The stories: a day on the laptop, then the desktop; both open
// at once; one computer off line while the other works; a Save, or a close,
// on one while the other's auto-save is still arriving (the link slowed so
// its files come one at a time, and held once some have come); both saving
// while apart, then Saves on both over the other save. After each
// story, once the sync has carried both sides' writes back, every version
// the user made is whole on at least one computer, by this test's own
// model of a version (its documents, byte for byte, together in one folder
// under their saved or their auto-saved names), and each start offers what
// the user would want offered: the newest whole version, opened as the
// tempo the bar shows when it was made. The clicks are aimed by the layout
// the same screens have in this process.
namespace TwoComputersTrial
{
namespace
{
namespace fs = std::filesystem;

constexpr char kProject[] = "User/Projects/K.prj";
constexpr char kDemo[] = "User/Projects/Demos/Rock On.prj";
constexpr char kSaved[] = "Saved Project 'K'";
const std::vector<std::string> kDocuments = {"Package.prj", "Package.sng", "Kest.bnk"};
constexpr char kAutoSaveEnd[] = ".as";
// The frames a Save and what the bar says after it take, let run one at a
// time: a bound that only tells a program that never says it.
constexpr int kSaveFrames = 1200;
// How slow the link is while an auto-save arrives a file at a time: its
// project's and its song's files take some seconds each, time enough to
// hold the link after the files before them have come.
constexpr int kArrivingKiBPerSecond = 4;

struct cPoint
{
    int x, y;
};

cPoint Middle(const cRect& rect) { return {int((rect.xMin + rect.xMax) * 0.5f), int((rect.yMin + rect.yMax) * 0.5f)}; }
cTrialRegion RegionOf(const char* name, const cRect& rect)
{
    return {name, int(rect.xMin), int(rect.yMin), int(rect.xMax - rect.xMin), int(rect.yMax - rect.yMin)};
}

// Where things are on the desktop's screen, 1024 x 768: the bar's tempo,
// which opens its dialogue and closes it, and the tempo it shows; the
// dialogue's up arrow and the tempo there, where a step shows; MANAGE and
// the project page's Save and Load, and the third row the Load's file
// browser lists and its Load; the bar's screen; an alert of the start with
// two answers, its body and its answers ("Auto Save" on the right).
struct cLayout
{
    cPoint tempo;
    cTrialRegion tempoShown;
    cPoint tempoUp;
    cTrialRegion tempoInDialogue;
    cPoint manage, save, load, thirdRow, accept;
    cRect listFrame;
    cBarReader::sArea screen;
    cPoint alertBody, autoSave, otherAnswer, otherAnswerFace;
};

class cLayoutScreen : public MainScreenFixture
{
public:
    cLayout Read()
    {
        cLayout layout = {};
        cWidgetButton* tempo = bar->GetButton(cWidgetStatusBar::kTempo);
        layout.tempo = Middle(tempo->GetTouchRect());
        layout.tempoShown = RegionOf("the tempo on the bar", tempo->GetRect());
        TapButton(cWidgetStatusBar::kTempo);
        Frame(12);
        cWidgetSpinButton* spin = bar->GetTempoPopup()->GetSettingsUI()->GetTempoSpin();
        layout.tempoUp = Middle(spin->GetUpZone());
        layout.tempoInDialogue = RegionOf("the tempo in its dialogue", spin->GetRect());
        TapButton(cWidgetStatusBar::kTempo);
        Frame(12);
        layout.manage = Middle(bar->GetButton(cWidgetStatusBar::kManage)->GetTouchRect());
        TapButton(cWidgetStatusBar::kManage);
        Frame(12);
        auto* setup = static_cast<cSetupUI*>(ui->GetSetupPage());
        setup->GetTabView()->SelectPage(cSetupUI::kProjectTab, false);
        Frame();
        layout.save = Middle(setup->GetProjectPage()->GetButton(cSetupPanelProject::kButtonSave)->GetRect());
        layout.load = Middle(setup->GetProjectPage()->GetButton(cSetupPanelProject::kButtonLoad)->GetRect());
        ReadTheFileBrowser(layout);
        const cRect& screen = bar->GetScreen()->GetRect();
        layout.screen = {int(screen.xMin), int(screen.yMin), int(screen.xMax - screen.xMin),
                         int(screen.yMax - screen.yMin)};
        ReadTheOffer(layout);
        return layout;
    }

private:
    // The file browser of the project page's Load, as it lists K's rows.
    void ReadTheFileBrowser(cLayout& layout)
    {
        const sLoadRows rows = ReadTheLoadRows(2);
        layout.thirdRow = {int(rows.row.X), int(rows.row.Y)};
        layout.accept = {int(rows.accept.X), int(rows.accept.Y)};
        layout.listFrame = rows.list;
    }

    // An offer as a start shows it, with both answers.
    void ReadTheOffer(cLayout& layout)
    {
        cWidgetAlert* alert = ui->GetAlert();
        alert->Reset(0);
        alert->SetName("Autosaved Project 'K'");
        alert->firstLine.AssignCStr("Quilwright automatically saved a more recent version.");
        alert->secondLine.AssignCStr("Do you wish to load the auto saved version?");
        alert->SetButton(kAlertOK, "Auto Save");
        alert->SetButton(kAlertNo, "My Last Save");
        alert->Show(cDelegate());
        Frame(40);
        const cRect& body = alert->GetRect();
        layout.alertBody = {int(body.xMin) + 12, int((body.yMin + body.yMax) * 0.5f)};
        layout.autoSave = Middle(alert->GetButton(kAlertOK)->GetRect());
        const cRect& other = alert->GetButton(kAlertNo)->GetRect();
        layout.otherAnswer = Middle(other);
        // Its face beside its words, dark where the alert has two answers.
        layout.otherAnswerFace = {int(other.xMin) + 8, int(other.yMin) + 6};
    }

    void TestBody() override {}
};

// The files of a project's folder and the folders in it, by their paths in
// it; the lock a run keeps there left out.
using tTree = std::map<std::string, std::string>;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tTree TreeOf(const std::string& folder)
{
    tTree tree;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (entry->is_regular_file() && entry->path().filename() != kProjectLockName)
            tree[fs::relative(entry->path(), folder).string()] = ReadFile(entry->path());
    return tree;
}

// A version of K the user made: its documents' bytes, and the tempo the bar
// showed when it was made, as a picture.
struct cVersion
{
    std::string name;
    std::map<std::string, std::string> documents;
    std::string picture;
};

// Whether one folder of the tree holds the version whole: each of its
// documents there with its bytes, all under their saved names or all under
// their auto-saved ones.
bool HoldsWhole(const tTree& tree, const cVersion& version)
{
    std::map<std::string, int> found;
    for (const char* end : {"", kAutoSaveEnd})
        for (const auto& [path, bytes] : tree)
        {
            const fs::path file(path);
            const std::string document = file.filename().string();
            for (const auto& [name, wanted] : version.documents)
                if (document == name + end && bytes == wanted)
                    ++found[file.parent_path().string() + "|" + end];
        }
    for (const auto& [folder, count] : found)
        if (count == int(version.documents.size()))
            return true;
    return false;
}

// One of the user's computers: its data home and screen, and the run of the
// program open on it, if any.
struct cComputer
{
    cComputer(const std::string& test, const char* name)
        : screen(("two-computers-" + std::string(name)).c_str(), ("two-computers-" + test + "-" + name).c_str())
        , name(name)
    {
        screen.mDiskAudio = false;
    }

    std::string Projects() const { return screen.Documents("User/Projects"); }
    std::string Project() const { return screen.Documents(kProject); }

    cProgramOnDisplay screen;
    std::string name;
    std::unique_ptr<cProgram> run;
};

// What a start showed: each alert, as an offer with two answers or as a
// notice with one, and the version it opened.
struct cStart
{
    std::vector<std::string> alerts;
    bool offered = false;
    std::string opened;
};

enum class eAnswer
{
    // "Auto Save".
    kTake,
    // The other answer: the last save, the auto-save kept aside.
    kDecline,
};

class TwoComputersTrialTest : public ::testing::Test
{
protected:
    TwoComputersTrialTest()
        : mLaptop(TestName(), "laptop")
        , mDesktop(TestName(), "desktop")
        , mSync(TestScratchFolder() + "/two-computers-sync-" + std::to_string(getpid()),
                {mLaptop.Projects(), mDesktop.Projects()}, PullOrder())
    {
    }

    static std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The tool pulls in its own random order, as a user's does: each run
    // meets other orders of arrival, which no story may depend on. One
    // story keeps to the order of the names, so that one order is met
    // every run.
    static cSyncedFolders::ePullOrder PullOrder()
    {
        const bool byName = TestName() ==
                            "ASaveWhileTheOtherComputersAutoSaveArrivesKeepsItWholeOnBothAndOfferedAtTheNextStarts";
        cProgramOnDisplay::Log(std::string("the sync tool pulls files ") +
                               (byName ? "in the order of their names" : "in its own random order"));
        return byName ? cSyncedFolders::ePullOrder::kByName : cSyncedFolders::ePullOrder::kToolDefault;
    }

    void SetUp() override
    {
        mLayout = cLayoutScreen().Read();
        mReader = std::make_unique<cBarReader>(kDeviceClassDesktop, mLayout.screen, std::vector<std::string>{kSaved});
        ASSERT_EQ(mReader->Error(), "") << "the bar's lines cannot be drawn to read it";
        for (cComputer* computer : {&mLaptop, &mDesktop})
        {
            ASSERT_NO_FATAL_FAILURE(computer->screen.Prepare());
            const std::string documents = computer->screen.Documents("");
            ASSERT_TRUE(InstallDocuments(documents, kProject)) << "the installed content in " << documents;
            if (computer == &mLaptop)
                fs::copy(documents + kDemo, computer->Project());
            fs::remove_all(documents + "User/Projects/Demos");
        }
        mInstalled = {"K as installed", DocumentsOf(mLaptop.Project(), ""), ""};
        ASSERT_TRUE(mSync.Start());
        ASSERT_TRUE(mSync.WaitUntilInSync());
        ASSERT_TRUE(fs::exists(mDesktop.Project() + "/Package.sng")) << "K never reached the desktop";
    }

    void TearDown() override
    {
        for (cComputer* computer : {&mLaptop, &mDesktop})
            computer->run.reset();
        mSync.Stop();
        for (cComputer* computer : {&mLaptop, &mDesktop})
            computer->screen.CleanUp(HasFailure());
    }

    size_t Index(const cComputer& computer) const { return &computer == &mLaptop ? 0 : 1; }
    cComputer& Other(const cComputer& computer) { return &computer == &mLaptop ? mDesktop : mLaptop; }

    static std::map<std::string, std::string> DocumentsOf(const std::string& folder, const char* end)
    {
        std::map<std::string, std::string> documents;
        for (const std::string& document : kDocuments)
            documents[document] = ReadFile(folder + "/" + document + end);
        return documents;
    }

    // A start of the program on the computer, each alert answered: an offer
    // as asked, anything else with its one answer; what it opened, known by
    // the tempo the bar shows. The run stays open.
    cStart Start(cComputer& computer, eAnswer answer, const std::vector<const cVersion*>& known)
    {
        cStart start;
        cProgramOnDisplay& screen = computer.screen;
        computer.run = screen.LaunchProgram();
        EXPECT_FALSE(screen.mWindow.empty())
            << "no window on the " << computer.name << ": " << computer.run->ErrorOutput();
        if (screen.mWindow.empty())
            return start;
        for (int question = 0; question < 4; ++question)
        {
            if (!screen.WaitUntil(
                    [&] {
                        screen.Settle();
                        const cScreenshot shot = screen.Shot("probe");
                        return ShowsAlert(shot) || ShowsMainScreen(shot);
                    },
                    cProgramOnDisplay::kFirstStartSeconds))
            {
                ADD_FAILURE() << "neither a question nor the main screen showed on the " << computer.name << "; see "
                              << screen.KeepShot("covered");
                return start;
            }
            const cScreenshot shot = screen.StillShot("probe");
            if (!ShowsAlert(shot))
                break;
            const bool offer = HasTwoAnswers(shot);
            start.offered = start.offered || offer;
            start.alerts.push_back(offer ? "an offer" : "a notice");
            const std::string kept = "start-" + std::to_string(++mShots) + "-" + (offer ? "offer" : "notice");
            screen.Keep(shot, kept);
            cProgramOnDisplay::Log("the start on the " + computer.name + " shows " + start.alerts.back() + ": " + kept);
            const cPoint tap = offer && answer == eAnswer::kDecline ? mLayout.otherAnswer : mLayout.autoSave;
            screen.Tap(tap.x, tap.y);
            screen.StillShot("probe");
        }
        EXPECT_TRUE(screen.WaitUntilUncovered()) << "the main screen never showed on the " << computer.name;
        start.opened = Opened(computer, known);
        return start;
    }

    // A start that opens K as installed, asking nothing; the first such
    // start shows what its tempo looks like on the bar.
    void StartOnInstalled(cComputer& computer)
    {
        const bool seen = !mInstalled.picture.empty();
        const cStart start = Start(computer, eAnswer::kTake,
                                   seen ? std::vector<const cVersion*>{&mInstalled} : std::vector<const cVersion*>{});
        EXPECT_TRUE(start.alerts.empty()) << "the start on the " << computer.name << " asked about K as installed";
        if (seen)
            EXPECT_EQ(start.opened, mInstalled.name) << "on the " << computer.name;
        else
            mInstalled.picture = mLayout.tempoShown.Of(computer.screen.StillShot("probe"));
    }

    bool ShowsAlert(const cScreenshot& shot) const
    {
        const cRGB c = shot.At(mLayout.alertBody.x, mLayout.alertBody.y);
        return c.r > 170 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12;
    }
    bool HasTwoAnswers(const cScreenshot& shot) const
    {
        const cRGB c = shot.At(mLayout.otherAnswerFace.x, mLayout.otherAnswerFace.y);
        return c.r < 90 && c.g < 90 && c.b < 90;
    }
    static bool ShowsMainScreen(const cScreenshot& shot)
    {
        return !cProgramOnDisplay::IsPlain(shot.Region(0, 0, 50, 30));
    }

    // The version whose tempo the bar shows, by the picture it showed when
    // the version was made; none before any is known.
    std::string Opened(cComputer& computer, const std::vector<const cVersion*>& known)
    {
        if (known.empty())
            return "";
        const std::string shown = mLayout.tempoShown.Of(computer.screen.StillShot("probe"));
        for (const cVersion* version : known)
            if (version->picture == shown)
                return version->name;
        return "a tempo no version shows (see " + computer.screen.KeepShot("opened-" + std::to_string(++mShots)) + ")";
    }

    // The tempo raised by steps of its dialogue's up arrow, the dialogue
    // closed: the bar shows the new tempo, and that picture is the version's.
    void ChangeTheTempo(cComputer& computer, int steps, cVersion& version)
    {
        cProgramOnDisplay& screen = computer.screen;
        const std::string before = mLayout.tempoShown.Of(screen.StillShot("probe"));
        screen.Tap(mLayout.tempo.x, mLayout.tempo.y);
        screen.StillShot("probe");
        for (int step = 0; step < steps; ++step)
            ASSERT_TRUE(screen.StepArrow(mLayout.tempoUp.x, mLayout.tempoUp.y, mLayout.tempoInDialogue));
        screen.Tap(mLayout.tempo.x, mLayout.tempo.y);
        version.picture = mLayout.tempoShown.Of(screen.StillShot("probe"));
        ASSERT_NE(version.picture, before) << "the bar does not show the tempo set on the " << computer.name << "; see "
                                           << screen.KeepShot("tempo-" + std::to_string(++mShots));
    }

    // The window closed as the desktop's close button closes it: the
    // program ends with status 0.
    void Close(cComputer& computer)
    {
        cProgramOnDisplay& screen = computer.screen;
        ASSERT_TRUE(computer.run) << "nothing runs on the " << computer.name;
        ASSERT_TRUE(SendWindowCloseMessage(screen.mDisplay.Name(), screen.mDisplay.Authority(), screen.mWindow));
        ASSERT_TRUE(computer.run->WaitForExit(cProgramOnDisplay::kExitSeconds))
            << "the " << computer.name << "'s program still runs after its close";
        EXPECT_EQ(computer.run->ExitStatus(), 0) << computer.run->ErrorOutput();
        computer.run.reset();
        screen.mProgram = nullptr;
    }

    // A close after a change: the auto-save it wrote is the version the
    // user made, its documents as the close wrote them. Its files (its
    // manifest and its documents' auto-saved files), by their paths in the
    // projects folder; what the sync brought from the other computer
    // meanwhile is no part of it.
    std::vector<std::string> CloseKeeping(cComputer& computer, cVersion& version)
    {
        const tTree elsewhere = TreeOf(Other(computer).Project());
        const tTree before = TreeOf(computer.Project());
        Close(computer);
        if (HasFatalFailure())
            return {};
        const tTree after = TreeOf(computer.Project());
        std::vector<std::string> written;
        std::vector<std::string> folders;
        const auto alreadyThere = [](const tTree& tree, const std::string& path, const std::string& bytes) {
            const auto found = tree.find(path);
            return found != tree.end() && found->second == bytes;
        };
        for (const auto& [path, bytes] : after)
        {
            const fs::path file(path);
            const std::string name = file.filename().string();
            if (alreadyThere(before, path, bytes) || alreadyThere(elsewhere, path, bytes) ||
                (name != kAutoSaveManifestName && file.extension() != kAutoSaveEnd))
                continue;
            written.push_back("K.prj/" + path);
            if (name == std::string("Package.sng") + kAutoSaveEnd)
                folders.push_back(file.parent_path().string());
        }
        EXPECT_EQ(folders.size(), 1u) << "the close on the " << computer.name
                                      << " wrote no auto-save, or more than one:" << Listed(after);
        if (!folders.empty())
            version.documents = DocumentsOf((fs::path(computer.Project()) / folders[0]).string(), kAutoSaveEnd);
        return written;
    }

    // A Save from the project page: the bar says it saved; the last save is
    // the version.
    void Save(cComputer& computer, cVersion& version)
    {
        cProgramOnDisplay& screen = computer.screen;
        screen.Tap(mLayout.manage.x, mLayout.manage.y);
        screen.StillShot("probe");
        {
            cProgramOnDisplay::cHold hold(*computer.run);
            screen.Input(hold, screen.MoveTo(mLayout.save.x, mLayout.save.y));
            screen.Input(hold, "mousedown 1");
            screen.Input(hold, "mouseup 1");
            ASSERT_TRUE(screen.StepUntil(
                hold, "the bar saying \"" + std::string(kSaved) + "\"",
                [&] { return mReader->Read(screen.Shot("probe")) == kSaved; }, kSaveFrames))
                << "see " << screen.KeepShot("no-save-" + std::to_string(++mShots));
        }
        version.documents = DocumentsOf(computer.Project(), "");
    }

    // The project page's Load of the third row its file browser lists: K,
    // its save before, then the version the row names (the sync tool's own
    // folder beside K is hidden). What it opens is known by the tempo the
    // bar shows once it has opened.
    std::string LoadTheThirdRow(cComputer& computer, const std::vector<const cVersion*>& known)
    {
        cProgramOnDisplay& screen = computer.screen;
        screen.Tap(mLayout.manage.x, mLayout.manage.y);
        screen.StillShot("probe");
        const cRect list = mLayout.listFrame;
        const cTrialPage browser = {"the project page's file browser", [list](const cScreenshot& shot) {
                                        const cRGB frame = shot.At(int(list.xMin) - 1, int(list.yMin + 20.0f));
                                        return frame.r == 128 && frame.g == 128 && frame.b == 128;
                                    }};
        screen.Tap(mLayout.load.x, mLayout.load.y);
        EXPECT_TRUE(screen.WaitForPage(browser));
        screen.Tap(mLayout.thirdRow.x, mLayout.thirdRow.y);
        screen.KeepShot("third-row-" + std::to_string(++mShots));
        const std::string before = mLayout.tempoShown.Of(screen.StillShot("probe"));
        screen.Tap(mLayout.accept.x, mLayout.accept.y);
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                screen.Settle();
                return mLayout.tempoShown.Of(screen.Shot("probe")) != before;
            },
            cProgramOnDisplay::kExitSeconds))
            << "nothing else opened on the " << computer.name;
        return Opened(computer, known);
    }

    // Each version whole on each computer named, once the sync has carried
    // both sides' writes.
    void ExpectWholeOn(const std::vector<const cVersion*>& versions, const std::vector<const cComputer*>& computers)
    {
        for (const cComputer* computer : computers)
        {
            const tTree tree = TreeOf(computer->Project());
            for (const cVersion* version : versions)
                EXPECT_TRUE(HoldsWhole(tree, *version))
                    << version->name << " is not whole on the " << computer->name << "; its K holds:" << Listed(tree);
        }
    }

    static std::string Listed(const tTree& tree)
    {
        std::string listed;
        for (const auto& [path, bytes] : tree)
            listed += "\n  " + path + " (" + std::to_string(bytes.size()) + " bytes)";
        return listed;
    }

    // Each version whole as a kept version on each computer named, and in
    // no auto-save there.
    void ExpectKeptOn(const std::vector<const cVersion*>& versions, const std::vector<const cComputer*>& computers)
    {
        for (const cComputer* computer : computers)
        {
            const tTree tree = TreeOf(computer->Project());
            tTree kept, autoSaved;
            for (const auto& [path, bytes] : tree)
                (path.rfind("Kept/", 0) == 0 ? kept : autoSaved)[path] = bytes;
            for (const cVersion* version : versions)
                EXPECT_TRUE(HoldsWhole(kept, *version) && !HoldsWhole(autoSaved, *version))
                    << version->name << " is not a kept version alone on the " << computer->name
                    << "; its K holds:" << Listed(tree);
        }
    }

    // How many auto-saves the computer's K holds, by their manifests.
    static size_t AutoSavesOn(const cComputer& computer)
    {
        size_t count = 0;
        for (const auto& [path, bytes] : TreeOf(computer.Project()))
            count += path.rfind("Auto-saved/", 0) == 0 && fs::path(path).filename() == kAutoSaveManifestName;
        return count;
    }

    // Each version whole on one computer at least.
    void ExpectWholeSomewhere(const std::vector<const cVersion*>& versions)
    {
        const tTree laptop = TreeOf(mLaptop.Project()), desktop = TreeOf(mDesktop.Project());
        for (const cVersion* version : versions)
            EXPECT_TRUE(HoldsWhole(laptop, *version) || HoldsWhole(desktop, *version))
                << version->name << " is whole on neither computer; the laptop's K holds:" << Listed(laptop)
                << "\nthe desktop's:" << Listed(desktop);
    }

    // The files the sync tool named in K's folder, its conflict copies, as
    // they are.
    static tTree ToolsFilesOf(const cComputer& computer)
    {
        tTree tools;
        for (const auto& [path, bytes] : TreeOf(computer.Project()))
            if (path.find(".sync-conflict-") != std::string::npos)
                tools[path] = bytes;
        return tools;
    }

    // The bar of the start just made says one of the lines the reader
    // reads, within a start's time; what it read then, "" for none.
    std::string Says(cComputer& computer, const cBarReader& reader, const std::vector<std::string>& lines)
    {
        cProgramOnDisplay& screen = computer.screen;
        std::string said;
        const bool read = screen.WaitUntil(
            [&] {
                said = reader.Read(screen.Shot("probe"));
                return std::find(lines.begin(), lines.end(), said) != lines.end();
            },
            cProgramOnDisplay::kExitSeconds);
        EXPECT_TRUE(read) << "the bar on the " << computer.name << " never said \"" << lines.front() << "\"; see "
                          << screen.KeepShot("unsaid-" + std::to_string(++mShots));
        return read ? said : "";
    }

    // The version within reach on the computer, by its bytes: whole in K's
    // top level under any names, as a version from a sync conflict is
    // listed, or whole as a kept version.
    static bool WithinReach(const cComputer& computer, const cVersion& version)
    {
        const tTree tree = TreeOf(computer.Project());
        tTree kept;
        for (const auto& [path, bytes] : tree)
            if (path.rfind("Kept/", 0) == 0)
                kept[path] = bytes;
        return HoldsByItsBytes(tree, version) || HoldsWhole(kept, version);
    }

    // Each of the version's documents' bytes in a file of the folder's top
    // level, whatever its name.
    static bool HoldsByItsBytes(const tTree& tree, const cVersion& version)
    {
        return std::all_of(version.documents.begin(), version.documents.end(), [&](const auto& document) {
            return std::any_of(tree.begin(), tree.end(), [&](const auto& file) {
                return file.first.find('/') == std::string::npos && file.second == document.second;
            });
        });
    }

    // An auto-save on its way to the computer, the link slowed so its files
    // come one at a time, in whatever order the tool pulls them: once half
    // of those that must come over the link have come, the link is held,
    // the rest still on its way. A file whose bytes the computer holds
    // already may come at once, copied there, link held or not.
    void HoldOnceHalfOfItCame(const cComputer& computer, const std::vector<std::string>& coming)
    {
        ASSERT_GE(coming.size(), 3u) << "an auto-save of fewer files than its manifest and two documents";
        const tTree there = TreeOf(computer.Project());
        std::vector<std::string> overTheLink;
        for (const std::string& path : coming)
        {
            const std::string bytes = ReadFile(Other(computer).Projects() + "/" + path);
            if (std::none_of(there.begin(), there.end(), [&](const auto& file) { return file.second == bytes; }))
                overTheLink.push_back(path);
        }
        ASSERT_GE(overTheLink.size(), 2u) << "an auto-save with fewer new files than its manifest and a document";
        ASSERT_TRUE(mSync.WaitUntilArrived(Index(computer), overTheLink, overTheLink.size() / 2));
        mSync.SlowTheLink(0);
        std::string came, missing;
        for (const std::string& path : overTheLink)
            (fs::exists(computer.Projects() + "/" + path) ? came : missing) += " " + path;
        ASSERT_FALSE(missing.empty()) << "the whole auto-save had come to the " << computer.name
                                      << " before the link was held: the link was not slow enough";
        cProgramOnDisplay::Log("the link held; come to the " + computer.name + ":" + came +
                               "; still on its way:" + missing);
    }

    // K open on both computers and changed on both; the desktop's closed,
    // its auto-save on its way to the laptop over the slowed link, held
    // once half of it has come.
    void ChangeBothThenHoldTheDesktopsAutoSaveHalfWay(cVersion& laptops, cVersion& desktops)
    {
        StartOnInstalled(mLaptop);
        StartOnInstalled(mDesktop);
        ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mLaptop, 1, laptops));
        ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mDesktop, 2, desktops));
        mSync.SlowTheLink(kArrivingKiBPerSecond);
        const std::vector<std::string> coming = CloseKeeping(mDesktop, desktops);
        ASSERT_NO_FATAL_FAILURE(HoldOnceHalfOfItCame(mLaptop, coming));
    }

    // The laptop off line, K's tempo changed and saved on it, then another
    // tempo on the desktop; then they meet, and the sync carries both.
    void SaveOnBothApart(cVersion& laptops, cVersion& desktops)
    {
        ASSERT_TRUE(mSync.TakeOffLine(0));
        for (cComputer* computer : {&mLaptop, &mDesktop})
        {
            StartOnInstalled(*computer);
            cVersion& version = computer == &mLaptop ? laptops : desktops;
            ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(*computer, computer == &mLaptop ? 1 : 2, version));
            ASSERT_NO_FATAL_FAILURE(Save(*computer, version));
            ASSERT_NO_FATAL_FAILURE(Close(*computer));
        }
        ASSERT_TRUE(mSync.BringOnLine(0));
        ASSERT_TRUE(mSync.WaitUntilInSync());
    }

    cLayout mLayout = {};
    std::unique_ptr<cBarReader> mReader;
    cComputer mLaptop, mDesktop;
    cSyncedFolders mSync;
    cVersion mInstalled;
    int mShots = 0;
};
} // namespace

// A day on the laptop, then the desktop: the laptop's work, closed with a
// change, reaches the desktop, whose start offers it and opens it.
TEST_F(TwoComputersTrialTest, TheLaptopsWorkClosedWithAChangeIsOfferedAndOpenedOnTheDesktop)
{
    StartOnInstalled(mLaptop);
    cVersion laptops = {"the laptop's change", {}, ""};
    ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mLaptop, 1, laptops));
    CloseKeeping(mLaptop, laptops);
    ASSERT_TRUE(mSync.WaitUntilInSync());

    const cStart there = Start(mDesktop, eAnswer::kTake, {&mInstalled, &laptops});
    EXPECT_TRUE(there.offered) << "the laptop's work is not offered on the desktop";
    EXPECT_EQ(there.opened, laptops.name);
    ASSERT_NO_FATAL_FAILURE(Close(mDesktop));
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectWholeOn({&mInstalled, &laptops}, {&mLaptop, &mDesktop});
}

// Both computers open K at once; each changes it and closes, the desktop
// last. Once synced, both changes are whole on a computer at least, and
// the next start offers the newest, the desktop's, and opens it.
TEST_F(TwoComputersTrialTest, BothComputersOpenAtOnceEachClosingWithAChangeKeepBothAndTheNextStartOffersTheNewest)
{
    StartOnInstalled(mLaptop);
    StartOnInstalled(mDesktop);
    cVersion laptops = {"the laptop's change", {}, ""}, desktops = {"the desktop's change", {}, ""};
    ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mLaptop, 1, laptops));
    ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mDesktop, 2, desktops));
    CloseKeeping(mLaptop, laptops);
    CloseKeeping(mDesktop, desktops);
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectWholeSomewhere({&mInstalled, &laptops, &desktops});

    const cStart next = Start(mLaptop, eAnswer::kTake, {&mInstalled, &laptops, &desktops});
    EXPECT_TRUE(next.offered) << "no change is offered";
    EXPECT_EQ(next.opened, desktops.name);
    ASSERT_NO_FATAL_FAILURE(Close(mLaptop));
}

// The laptop off line: on it K is changed and closed, and so it is on the
// desktop meanwhile; then they meet again. Both auto-saves are whole on
// both computers, and each start offers the newest, the desktop's; its take
// keeps the laptop's aside, a kept version on both computers once synced,
// in no auto-save. A Save on the laptop of the desktop's change leaves it
// so: the next start offers nothing and opens that save.
TEST_F(TwoComputersTrialTest, AChangeClosedOffLineAndOneClosedMeanwhileOnTheOtherComputerAreBothKeptAndOffered)
{
    ASSERT_TRUE(mSync.TakeOffLine(0));
    StartOnInstalled(mLaptop);
    cVersion laptops = {"the laptop's change", {}, ""}, desktops = {"the desktop's change", {}, ""};
    ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mLaptop, 1, laptops));
    CloseKeeping(mLaptop, laptops);
    StartOnInstalled(mDesktop);
    ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mDesktop, 2, desktops));
    CloseKeeping(mDesktop, desktops);
    ASSERT_TRUE(mSync.BringOnLine(0));
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectWholeOn({&mInstalled, &laptops, &desktops}, {&mLaptop, &mDesktop});

    const std::vector<const cVersion*> known = {&mInstalled, &laptops, &desktops};
    for (cComputer* computer : {&mDesktop, &mLaptop})
    {
        SCOPED_TRACE("a start on the " + computer->name);
        const cStart start = Start(*computer, eAnswer::kTake, known);
        EXPECT_TRUE(start.offered) << "no change is offered";
        EXPECT_EQ(start.opened, desktops.name);
        if (computer == &mDesktop)
        {
            ASSERT_NO_FATAL_FAILURE(Close(*computer));
        }
    }
    cVersion saved = {"the laptop's save, on from the desktop's change", {}, ""};
    ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(mLaptop, 1, saved));
    ASSERT_NO_FATAL_FAILURE(Save(mLaptop, saved));
    ASSERT_NO_FATAL_FAILURE(Close(mLaptop));
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectWholeOn({&laptops, &saved}, {&mLaptop, &mDesktop});
    ExpectKeptOn({&laptops}, {&mLaptop, &mDesktop});
    const cStart after = Start(mDesktop, eAnswer::kTake, {&mInstalled, &laptops, &desktops, &saved});
    EXPECT_FALSE(after.offered) << "a change offered beside the kept one";
    EXPECT_EQ(after.opened, saved.name);
    ASSERT_NO_FATAL_FAILURE(Close(mDesktop));
}

// K open on the laptop; on the desktop it is changed and closed, and its
// auto-save comes over a slow link a file at a time, in the order of the
// names. Once part of it has come, the laptop's user changes K and saves it. Once synced,
// the desktop's change is whole on both computers, beside the laptop's
// save, and each next start offers it and opens it.
TEST_F(TwoComputersTrialTest, ASaveWhileTheOtherComputersAutoSaveArrivesKeepsItWholeOnBothAndOfferedAtTheNextStarts)
{
    cVersion laptops = {"the laptop's save", {}, ""}, desktops = {"the desktop's change", {}, ""};
    ASSERT_NO_FATAL_FAILURE(ChangeBothThenHoldTheDesktopsAutoSaveHalfWay(laptops, desktops));
    ASSERT_NO_FATAL_FAILURE(Save(mLaptop, laptops));
    mSync.LiftTheLinkLimit();
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectWholeOn({&laptops, &desktops}, {&mLaptop, &mDesktop});
    ASSERT_NO_FATAL_FAILURE(Close(mLaptop));
    ASSERT_TRUE(mSync.WaitUntilInSync());

    for (cComputer* computer : {&mLaptop, &mDesktop})
    {
        SCOPED_TRACE("a start on the " + computer->name);
        const cStart start = Start(*computer, eAnswer::kTake, {&mInstalled, &laptops, &desktops});
        EXPECT_TRUE(start.offered) << "the desktop's change is not offered";
        EXPECT_EQ(start.opened, desktops.name);
        ASSERT_NO_FATAL_FAILURE(Close(*computer));
    }
}

// The same with a close on the laptop after a change of its own, in place of
// the Save: both changes are whole on both computers; the next start offers
// the newest, the laptop's, and its take keeps the desktop's aside; the
// laptop's declined on the desktop is kept aside too, and once synced both
// are kept versions on both computers and the start after offers nothing.
TEST_F(TwoComputersTrialTest, ACloseWhileTheOtherComputersAutoSaveArrivesKeepsBothWholeOnBothEachOfferedInTurn)
{
    cVersion laptops = {"the laptop's change", {}, ""}, desktops = {"the desktop's change", {}, ""};
    ASSERT_NO_FATAL_FAILURE(ChangeBothThenHoldTheDesktopsAutoSaveHalfWay(laptops, desktops));
    CloseKeeping(mLaptop, laptops);
    mSync.LiftTheLinkLimit();
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectWholeOn({&laptops, &desktops}, {&mLaptop, &mDesktop});

    const std::vector<const cVersion*> known = {&mInstalled, &laptops, &desktops};
    const cStart taken = Start(mLaptop, eAnswer::kTake, known);
    EXPECT_TRUE(taken.offered) << "no change is offered on the laptop";
    EXPECT_EQ(taken.opened, laptops.name);
    ASSERT_NO_FATAL_FAILURE(Close(mLaptop));
    const cStart declined = Start(mDesktop, eAnswer::kDecline, known);
    EXPECT_TRUE(declined.offered) << "no change is offered on the desktop";
    EXPECT_EQ(declined.opened, mInstalled.name);
    ASSERT_NO_FATAL_FAILURE(Close(mDesktop));
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectKeptOn({&laptops, &desktops}, {&mLaptop, &mDesktop});
    const cStart after = Start(mDesktop, eAnswer::kTake, known);
    EXPECT_FALSE(after.offered) << "a change offered beside the kept ones";
    EXPECT_EQ(after.opened, mInstalled.name);
    ASSERT_NO_FATAL_FAILURE(Close(mDesktop));
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectWholeSomewhere({&laptops, &desktops});
}

// The laptop off line: on it K's tempo is changed and saved, then on the
// desktop another tempo is saved; they meet. The tool keeps the desktop's
// save, the later, under the names and puts the laptop's beside it under
// names of its own, its record among them. On each computer a start opens
// the desktop's save, offering nothing, and the bar says K holds a version
// from a sync conflict, listed on the project page; the laptop's save is
// whole in K's folder by its bytes. On the laptop, the Load of its row on
// the project page keeps it aside whole and opens it. No file of the
// tool's is deleted, changed or renamed.
TEST_F(TwoComputersTrialTest, BothSavingApartKeepTheOtherSaveWithinReachAsAVersionFromASyncConflict)
{
    constexpr char kHolds[] = "'K' holds a version from a sync conflict: the project page lists it.";
    cBarReader holds(kDeviceClassDesktop, mLayout.screen, {kHolds});
    ASSERT_EQ(holds.Error(), "") << "the bar's lines cannot be drawn to read it";
    cVersion laptops = {"the laptop's save", {}, ""}, desktops = {"the desktop's save", {}, ""};
    ASSERT_NO_FATAL_FAILURE(SaveOnBothApart(laptops, desktops));

    const std::vector<const cVersion*> known = {&mInstalled, &laptops, &desktops};
    for (cComputer* computer : {&mDesktop, &mLaptop})
    {
        SCOPED_TRACE("a start on the " + computer->name);
        const tTree strangers = ToolsFilesOf(*computer);
        EXPECT_FALSE(strangers.empty()) << "the tool made no conflict copy; K holds:"
                                        << Listed(TreeOf(computer->Project()));
        EXPECT_EQ(DocumentsOf(computer->Project(), ""), desktops.documents) << "the names hold another save";
        EXPECT_TRUE(HoldsByItsBytes(TreeOf(computer->Project()), laptops))
            << "the laptop's save is not whole in K's folder; it holds:" << Listed(TreeOf(computer->Project()));
        const cStart start = Start(*computer, eAnswer::kTake, known);
        EXPECT_FALSE(start.offered) << "a start offered something beside the save";
        EXPECT_EQ(start.opened, desktops.name);
        Says(*computer, holds, {kHolds});
        if (computer == &mLaptop)
        {
            // Its row's Load keeps it aside whole and opens it.
            EXPECT_EQ(LoadTheThirdRow(*computer, known), laptops.name);
            ExpectKeptOn({&laptops}, {computer});
        }
        ASSERT_NO_FATAL_FAILURE(Close(*computer));
        EXPECT_EQ(ToolsFilesOf(*computer), strangers) << "a file of the tool's was deleted, changed or renamed";
    }
}

// As above, both computers saving apart; they meet, and the laptop's save
// lies under the tool's names, leaning on the project file both saves wrote
// alike, of which the tool made no copy. Its row left untouched, the user
// works on as ever: a start, a tempo change and a Save on the laptop, the
// same on the desktop once the sync has carried it, and once more on the
// laptop. Each Save moves or lets go of the project file the laptop's save
// needs (the first makes it the save before, the next drops it). Once the
// sync has carried everything, the laptop's save is within reach on both
// computers, listed or kept aside whole, every start said so, and no file of
// the tool's was deleted, changed or renamed.
TEST_F(TwoComputersTrialTest, SavesOverTheOtherSaveFromASyncConflictKeepItWithinReachOnBothComputers)
{
    const std::string name = "'K' holds ";
    const std::vector<std::string> holds = {name + "a version from a sync conflict: the project page lists it.",
                                            name + "a kept version: the project page lists it."};
    cBarReader reader(kDeviceClassDesktop, mLayout.screen, holds);
    ASSERT_EQ(reader.Error(), "") << "the bar's lines cannot be drawn to read it";
    cVersion laptops = {"the laptop's save", {}, ""}, desktops = {"the desktop's save", {}, ""};
    ASSERT_NO_FATAL_FAILURE(SaveOnBothApart(laptops, desktops));
    ASSERT_EQ(laptops.documents.at("Package.prj"), desktops.documents.at("Package.prj"))
        << "the project file differs: the laptop's save leans on no file of the desktop's";
    const tTree strangers = ToolsFilesOf(mLaptop);
    ASSERT_FALSE(strangers.empty()) << "the tool made no conflict copy; K holds:" << Listed(TreeOf(mLaptop.Project()));

    std::vector<std::unique_ptr<cVersion>> saves;
    std::vector<const cVersion*> known = {&mInstalled, &laptops, &desktops};
    const cVersion* last = &desktops;
    for (cComputer* computer : {&mLaptop, &mDesktop, &mLaptop})
    {
        SCOPED_TRACE("save " + std::to_string(saves.size() + 1) + ", on the " + computer->name);
        const cStart start = Start(*computer, eAnswer::kTake, known);
        EXPECT_FALSE(start.offered) << "a start offered something beside the save";
        EXPECT_EQ(start.opened, last->name);
        const std::string said = Says(*computer, reader, holds);
        cProgramOnDisplay::Log("the start on the " + computer->name + " says: " + said);
        saves.push_back(std::make_unique<cVersion>(
            cVersion{"save " + std::to_string(saves.size() + 1) + ", on the " + computer->name, {}, ""}));
        ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(*computer, 1, *saves.back()));
        ASSERT_NO_FATAL_FAILURE(Save(*computer, *saves.back()));
        ASSERT_NO_FATAL_FAILURE(Close(*computer));
        last = saves.back().get();
        known.push_back(last);
        ASSERT_TRUE(mSync.WaitUntilInSync());
        EXPECT_TRUE(WithinReach(*computer, laptops))
            << "the laptop's save is neither listed nor kept on the " << computer->name
            << "; its K holds:" << Listed(TreeOf(computer->Project()));
    }
    for (cComputer* computer : {&mDesktop, &mLaptop})
    {
        SCOPED_TRACE("the last start on the " + computer->name);
        EXPECT_TRUE(WithinReach(*computer, laptops))
            << "the laptop's save is neither listed nor kept; its K holds:" << Listed(TreeOf(computer->Project()));
        EXPECT_EQ(ToolsFilesOf(*computer), strangers) << "a file of the tool's was deleted, changed or renamed";
        const cStart start = Start(*computer, eAnswer::kTake, known);
        EXPECT_FALSE(start.offered) << "a start offered something beside the save";
        EXPECT_EQ(start.opened, last->name);
        Says(*computer, reader, holds);
        ASSERT_NO_FATAL_FAILURE(Close(*computer));
    }
}

// Three rounds of both computers closing with changes while apart, the
// laptop off line each time: each start after the first round offers the
// newest change, the desktop's, and its take keeps the laptop's aside. Once
// synced, "Auto-saved" holds none but the round's two changes and every
// earlier change of the laptop is a kept version on both computers; a
// start then takes the last desktop's change and keeps the laptop's last
// aside too, leaving one auto-save. Neither computer's work hides behind
// the other's, and no round leaves one more auto-save behind.
TEST_F(TwoComputersTrialTest, RoundsOfBothClosingApartKeepEachChangeNotTakenAsideAndLeaveNoneHidden)
{
    constexpr int kRounds = 3;
    std::vector<std::unique_ptr<cVersion>> laptops, desktops;
    std::vector<const cVersion*> known = {&mInstalled};
    const auto changes = [](const std::vector<std::unique_ptr<cVersion>>& versions, size_t count) {
        std::vector<const cVersion*> first;
        for (size_t i = 0; i < count; ++i)
            first.push_back(versions[i].get());
        return first;
    };
    for (int round = 1; round <= kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(mSync.TakeOffLine(0));
        const std::string said = " change of round " + std::to_string(round);
        laptops.push_back(std::make_unique<cVersion>(cVersion{"the laptop's" + said, {}, ""}));
        desktops.push_back(std::make_unique<cVersion>(cVersion{"the desktop's" + said, {}, ""}));
        for (cComputer* computer : {&mLaptop, &mDesktop})
        {
            if (round == 1)
                StartOnInstalled(*computer);
            else
            {
                const cStart start = Start(*computer, eAnswer::kTake, known);
                EXPECT_TRUE(start.offered) << "on the " << computer->name;
                EXPECT_EQ(start.opened, desktops[size_t(round) - 2]->name) << "on the " << computer->name;
            }
            cVersion& version = computer == &mLaptop ? *laptops.back() : *desktops.back();
            ASSERT_NO_FATAL_FAILURE(ChangeTheTempo(*computer, computer == &mLaptop ? 1 : 2, version));
            CloseKeeping(*computer, version);
            ASSERT_FALSE(HasFatalFailure());
            known.push_back(&version);
        }
        ASSERT_TRUE(mSync.BringOnLine(0));
        ASSERT_TRUE(mSync.WaitUntilInSync());
        ExpectWholeOn({laptops.back().get(), desktops.back().get()}, {&mLaptop, &mDesktop});
        ExpectKeptOn(changes(laptops, laptops.size() - 1), {&mLaptop, &mDesktop});
        for (const cComputer* computer : {&mLaptop, &mDesktop})
            EXPECT_EQ(AutoSavesOn(*computer), 2u) << "on the " << computer->name;
    }
    const cStart last = Start(mLaptop, eAnswer::kTake, known);
    EXPECT_TRUE(last.offered);
    EXPECT_EQ(last.opened, desktops.back()->name);
    ASSERT_NO_FATAL_FAILURE(Close(mLaptop));
    ASSERT_TRUE(mSync.WaitUntilInSync());
    ExpectKeptOn(changes(laptops, laptops.size()), {&mLaptop, &mDesktop});
    ExpectWholeOn({desktops.back().get()}, {&mLaptop, &mDesktop});
    for (const cComputer* computer : {&mLaptop, &mDesktop})
        EXPECT_EQ(AutoSavesOn(*computer), 1u) << "on the " << computer->name;
}
} // namespace TwoComputersTrial
