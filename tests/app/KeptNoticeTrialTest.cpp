#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BarReader.h"
#include "MainScreenFixture.h"
#include "ProgramTrial.h"
#include "app/MainUI.h"
#include "app/SetupUI.h"
#include "app/WidgetStatusBar.h"
#include "base/RecoveryFiles.h"
#include "platform/FrameTiming.h"
#include "project/ui/SetupPanelProject.h"
#include "project/ui/WidgetFileBrowser.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetSpinButton.h"
#include "ui/WidgetTabView.h"

// What a new user reads on the bar when a version of the work is kept
// aside, on a virtual display, on the desktop and on the phone: a Save that
// finds the last save is not the one it opened (put back from a backup)
// keeps it aside and says so, and a Load of the kept version from the
// project page says the project holds one. Each notice is read whole, in
// the parts the line holds, each standing its time, nothing showing in its
// place meanwhile. The clicks are aimed by the layout the same screens have
// in this process; the bar is read by drawing the lines it may show in its
// font.
namespace KeptNoticeTrial
{
namespace
{
namespace fs = std::filesystem;

constexpr char kProject[] = "User/Projects/Untitled-01.prj";
constexpr char kTitle[] = "Project 'Untitled-01'";
constexpr char kSaved[] = "Saved Project 'Untitled-01'";
constexpr char kLoaded[] = "Loaded Project 'Untitled-01'";
constexpr char kKeptAside[] = "Saved: the last save of 'Untitled-01' is kept aside, on the project page";
constexpr char kHolds[] = "'Untitled-01' holds a kept version: the project page lists it.";
// A notice a version was kept stands this long where it can be read, each
// part of it at least a line's time; a frame stands for at most
// kLongestFrameStep of it, however long the held program takes over it.
const int kLastingFrames = int(cMainUI::kLastingNoticeSeconds / kLongestFrameStep + 0.5f);
constexpr int kLeastPartFrames = 25;
// The frames a Save or a Load and what the bar says after it take, let
// run one at a time: a bound that only tells a program that never says it.
constexpr int kReadFrames = 3000;

struct cPoint
{
    int x, y;
};

cPoint Middle(const cRect& rect) { return {int((rect.xMin + rect.xMax) * 0.5f), int((rect.yMin + rect.yMax) * 0.5f)}; }

// Where things are on a device class's screen: the taps to MANAGE (through
// the main menu where the bar has no room for it), the project page's key
// transpose (its up arrow and its spin, where a step shows), Save and Load,
// the file browser's third row and its Load, and the bar's screen.
struct cLayout
{
    std::vector<cPoint> toManage;
    cPoint transposeUp;
    cTrialRegion transpose;
    cPoint save, load;
    cPoint thirdRow, accept;
    cRect listFrame;
    cBarReader::sArea screen;
};

class cLayoutScreen : public MainScreenFixture
{
public:
    cLayout Read(int32_t deviceClass, float width, float height)
    {
        Build(deviceClass, width, height);
        cLayout layout = {};
        if (bar->GetButton(cWidgetStatusBar::kManage)->IsVisible())
        {
            layout.toManage = {Middle(bar->GetButton(cWidgetStatusBar::kManage)->GetTouchRect())};
            TapButton(cWidgetStatusBar::kManage);
        }
        else
        {
            OpenMenu();
            layout.toManage = {Middle(bar->GetButton(cWidgetStatusBar::kMenu)->GetTouchRect()),
                               Middle(menu->GetManageButton()->GetRect())};
            TapAt(Centre(menu->GetManageButton()->GetRect()));
        }
        Frame(12);
        auto* setup = static_cast<cSetupUI*>(ui->GetSetupPage());
        setup->GetTabView()->SelectPage(cSetupUI::kProjectTab, false);
        Frame();
        cSetupPanelProject* page = setup->GetProjectPage();
        cWidgetSpinButton* spin = page->GetTransposeSpin();
        const cRect& rect = spin->GetRect();
        layout.transposeUp = Middle(spin->GetUpZone());
        layout.transpose = {"the key transpose", int(rect.xMin), int(rect.yMin), int(rect.xMax - rect.xMin),
                            int(rect.yMax - rect.yMin)};
        layout.save = Middle(page->GetButton(cSetupPanelProject::kButtonSave)->GetRect());
        layout.load = Middle(page->GetButton(cSetupPanelProject::kButtonLoad)->GetRect());
        const cRect& screen = bar->GetScreen()->GetRect();
        layout.screen = {int(screen.xMin), int(screen.yMin), int(screen.xMax - screen.xMin),
                         int(screen.yMax - screen.yMin)};
        const sLoadRows rows = ReadTheLoadRows(2);
        layout.thirdRow = {int(rows.row.X), int(rows.row.Y)};
        layout.accept = {int(rows.accept.X), int(rows.accept.Y)};
        layout.listFrame = rows.list;
        return layout;
    }

private:
    void TestBody() override {}
};

// Every way a notice may stand on the line in parts: each run of its words,
// with the "..." of a part that goes on, or went on from the one before.
std::set<std::string> PartsOf(const std::string& notice)
{
    std::vector<std::string> words;
    std::istringstream split(notice);
    for (std::string word; split >> word;)
        words.push_back(word);
    std::set<std::string> parts;
    for (size_t first = 0; first < words.size(); ++first)
    {
        std::string run;
        for (size_t last = first; last < words.size(); ++last)
        {
            run += (last > first ? " " : "") + words[last];
            parts.insert({run, "..." + run, run + "...", "..." + run + "..."});
        }
    }
    return parts;
}

// The last stretch of frames in which the bar read parts of the notice, one
// after another: each part, and the frames it stood.
struct cStretch
{
    std::vector<std::string> parts;
    std::vector<int> frames;
};

cStretch LastStretchOf(const std::vector<std::string>& read, const std::set<std::string>& parts)
{
    size_t end = read.size();
    while (end > 0 && !parts.count(read[end - 1]))
        --end;
    size_t begin = end;
    while (begin > 0 && parts.count(read[begin - 1]))
        --begin;
    cStretch stretch;
    for (size_t i = begin; i < end; ++i)
    {
        if (stretch.parts.empty() || stretch.parts.back() != read[i])
        {
            stretch.parts.push_back(read[i]);
            stretch.frames.push_back(0);
        }
        ++stretch.frames.back();
    }
    return stretch;
}

// The frames' readings in short: each line, and how many frames in a row.
std::string Told(const std::vector<std::string>& read)
{
    std::string told;
    for (size_t i = 0; i < read.size();)
    {
        size_t next = i;
        while (next < read.size() && read[next] == read[i])
            ++next;
        told += "\n  " + std::to_string(next - i) + " x \"" + read[i] + "\"";
        i = next;
    }
    return told;
}

class KeptNoticeTrialTest : public cProgramTrial
{
protected:
    KeptNoticeTrialTest() : cProgramTrial("kept-notice-trial", "kept-notice-trial") {}

    // The layout and the bar's lines of a device class at a window size,
    // before the program starts.
    void Prepare(int32_t deviceClass, float width, float height)
    {
        mLayout = cLayoutScreen().Read(deviceClass, width, height);
        std::vector<std::string> lines = {kTitle, kSaved, kLoaded};
        for (const char* notice : {kKeptAside, kHolds})
            for (const std::string& part : PartsOf(notice))
                lines.push_back(part);
        mReader = std::make_unique<cBarReader>(deviceClass, mLayout.screen, lines);
        ASSERT_EQ(mReader->Error(), "") << "the bar's lines cannot be drawn to read it";
    }

    // One step of the key transpose: a change of the project, which lights Save.
    [[nodiscard]] ::testing::AssertionResult Change()
    {
        return StepArrow(mLayout.transposeUp.x, mLayout.transposeUp.y, mLayout.transpose);
    }

    // A tap given to the held program, then its frames one at a time, the
    // bar read in each, until the line awaited has shown whole, in the parts
    // given, and then something else for as long as a part stands (or the
    // frames allowed run out): a line a frame. A line the bar shows whole
    // is its own only part: the title after "Saved Project 'Untitled-01'"
    // is a run of its words, yet another line.
    std::vector<std::string> ReadTheBarAfterTap(const cPoint& at, const std::string& awaited,
                                                const std::set<std::string>& parts)
    {
        std::vector<std::string> read;
        cHold hold(*mRun);
        Input(hold, MoveTo(at.x, at.y));
        Input(hold, "mousedown 1");
        Input(hold, "mouseup 1");
        int after = 0;
        for (int frame = 0; frame < kReadFrames && after < kLeastPartFrames; ++frame)
        {
            read.push_back(mReader->Read(Shot("probe")));
            const bool whole = cBarReader::Joined(LastStretchOf(read, parts).parts) == awaited;
            after = whole && !parts.count(read.back()) ? after + 1 : 0;
            if (!Frame(&hold))
                break;
        }
        return read;
    }

    // A Save once Save is lit: the bar says it saved.
    void Save(const char* shot)
    {
        const std::vector<std::string> read = ReadTheBarAfterTap(mLayout.save, kSaved, {kSaved});
        EXPECT_NE(std::find(read.begin(), read.end(), kSaved), read.end()) << "no Save" << Told(read);
        StillShot(shot);
    }

    // The notice read whole, in order, in its last stretch on the bar, each
    // part its time and all of them the notice's.
    static void ExpectReadWhole(const std::vector<std::string>& read, const std::string& notice)
    {
        const std::set<std::string> parts = PartsOf(notice);
        const cStretch stretch = LastStretchOf(read, parts);
        EXPECT_EQ(cBarReader::Joined(stretch.parts), notice) << "the notice never read whole on the bar:" << Told(read);
        int frames = 0;
        for (size_t part = 0; part < stretch.parts.size(); ++part)
        {
            frames += stretch.frames[part];
            EXPECT_GE(stretch.frames[part] + 1, kLeastPartFrames)
                << "\"" << stretch.parts[part] << "\" gone before it could be read:" << Told(read);
        }
        EXPECT_GE(frames + 1, kLastingFrames) << "the notice gone before its time:" << Told(read);
        const auto isPart = [&](const std::string& line) { return parts.count(line) > 0; };
        EXPECT_TRUE(read.size() >= size_t(kLeastPartFrames) &&
                    std::none_of(read.end() - kLeastPartFrames, read.end(), isPart))
            << "the notice never gave way:" << Told(read);
    }

    // The project's documents as they stand, by name: what a restore from a
    // backup puts back.
    std::map<std::string, std::string> ProjectDocuments() const
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(cProgramTrial::Documents(kProject)))
        {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name[0] != '.' && !IsRecoveryFileName(name.c_str()) &&
                entry.path().extension() != ".bak")
            {
                std::ifstream in(entry.path(), std::ios::binary);
                files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
        return files;
    }

    // The whole walk on one device class: two Saves, the first put back as
    // a backup restores it, a third Save that keeps the one put back aside,
    // then a Load of its row on the project page.
    void Walk(const char* device, const std::string& shots)
    {
        mRun = StartProgram(device);
        ASSERT_FALSE(mWindow.empty()) << mRun->ErrorOutput();
        for (const cPoint& tap : mLayout.toManage)
        {
            Tap(tap.x, tap.y);
            StillShot("probe");
        }
        StillShot(shots + "-1-project-page");
        ASSERT_TRUE(Change());
        Save((shots + "-2-saved").c_str());
        const std::map<std::string, std::string> first = ProjectDocuments();
        ASSERT_TRUE(first.count("Package.prj")) << "the first Save wrote no project file";
        ASSERT_TRUE(Change());
        Save((shots + "-3-saved-again").c_str());
        for (const auto& [name, bytes] : first)
            std::ofstream(cProgramTrial::Documents(std::string(kProject) + "/" + name), std::ios::binary) << bytes;

        ASSERT_TRUE(Change());
        const std::vector<std::string> saved = ReadTheBarAfterTap(mLayout.save, kKeptAside, PartsOf(kKeptAside));
        Log("the bar, a frame a line, after the Save that keeps aside:" + Told(saved));
        StillShot(shots + "-4-kept-aside");
        ExpectReadWhole(saved, kKeptAside);
        ASSERT_EQ(std::distance(fs::directory_iterator(cProgramTrial::Documents(std::string(kProject) + "/Kept")),
                                fs::directory_iterator()),
                  1)
            << "the Save kept no version aside";

        // The browser lists the project, its save before, then its kept version.
        const cTrialPage browser = {"the project page's file browser", [this](const cScreenshot& shot) {
                                        const cRGB frame = Pixel(shot, int(mLayout.listFrame.xMin) - 1,
                                                                 int(mLayout.listFrame.yMin + 20.0f));
                                        return frame.r == 128 && frame.g == 128 && frame.b == 128;
                                    }};
        Tap(mLayout.load.x, mLayout.load.y);
        ASSERT_TRUE(WaitForPage(browser));
        Tap(mLayout.thirdRow.x, mLayout.thirdRow.y);
        StillShot(shots + "-5-kept-row");
        const std::vector<std::string> loaded = ReadTheBarAfterTap(mLayout.accept, kHolds, PartsOf(kHolds));
        Log("the bar, a frame a line, after the Load of the kept row:" + Told(loaded));
        StillShot(shots + "-6-loaded");
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), kLoaded), loaded.end()) << "no Load" << Told(loaded);
        ExpectReadWhole(loaded, kHolds);
        Close(*mRun);
        mRun.reset();
    }

    cLayout mLayout = {};
    std::unique_ptr<cBarReader> mReader;
    std::unique_ptr<cProgram> mRun;
};
} // namespace

// On the desktop, 1024 x 768.
TEST_F(KeptNoticeTrialTest, ASaveThatKeepsAsideAndALoadOfTheKeptRowAreToldWholeOnTheBarEachForItsTime)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(kDeviceClassDesktop, 1024.0f, 768.0f));
    Walk("-desktop", "desktop");
}

// On the phone, 480 x 320, whose line holds a notice only in parts.
TEST_F(KeptNoticeTrialTest, OnThePhoneASaveThatKeepsAsideAndALoadOfTheKeptRowAreToldWholeInPartsEachForItsTime)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(kDeviceClassPhone, 480.0f, 320.0f));
    Walk("-phone", "phone");
}
} // namespace KeptNoticeTrial
