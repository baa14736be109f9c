#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EditorPages.h"
#include "ProgramTrial.h"

// The three editors with a timeline dragged, flung and pinched on a virtual
// display, the sample editor first, then the song roll and the piano roll:
// each gesture moves the view, and the view then stands still. The named
// screenshots (timeline-trial-*.png under test-output) show each view; the
// same trial on another build of the program (QUIL_TRIAL_PROGRAM names its
// file) takes the same shots for comparison.
namespace TimelineTrial
{
namespace
{
// The pad page's IMPORT, its first bank row, the browser's accept and the
// copy question's "No"; the EDIT tab, the kick's pad and its EDIT.
constexpr int kImportX = 140, kBankY = 333, kRowX = 200, kFirstRowY = 77, kAcceptX = 969, kAcceptY = 745;
constexpr int kAlertNoX = 457, kAlertY = 194, kEditTabX = 139, kTabY = 67, kLitOffsetX = -21, kTabLitY = 80;
constexpr int kHomeTabX = 51, kBrowserProbeX = 600, kBrowserProbeY = 500;
constexpr int kKickX = 379, kKickY = 682, kPadEditX = 121, kPadEditY = 338;
// The sampler's Edit tab; the sample editor's scroll-mode toggle, its
// time ruler and Done.
constexpr int kSamplerEditTabX = 398, kSamplerTabY = 40, kWaveScrollModeX = 16, kWaveScrollModeY = 78;
constexpr int kBottomBarY = 747, kSampleDoneX = 966;
// SONG on the status bar; the rolls' Draw and Done, the song roll's
// scroll-mode toggle in its bottom right corner and its zoom-out button
// beside it, the piano roll's scroll-mode toggle above its keyboard; the
// "Kest 1" track's row.
constexpr int kBarMiddle = 15, kSongX = 78, kToolY = 746, kDrawX = 512, kDoneX = 967;
constexpr int kSongScrollModeX = 1012, kSongScrollModeY = 712, kSongZoomOutX = 964, kRollScrollModeX = 24,
              kRollScrollModeY = 34;
constexpr int kTrackY = 320;
constexpr int kRightButton = 3;

// Where an editor shows what it edits, and where it shows which part of it.
struct cArea
{
    int x, y, width, height;
};
constexpr cArea kWave = {0, 60, 980, 660}, kTimeRuler = {0, 96, 980, 16};
constexpr cArea kSong = {0, 30, 1000, 660}, kBarRuler = {110, 32, 890, 20};
constexpr cArea kNotes = {50, 25, 950, 670};

bool IsBrowserDark(const cRGB& c) { return c.r + c.g + c.b < 250; }
bool IsLit(const cRGB& c) { return c.IsLitBlue(); }

class TimelineTrialTest : public cProgramTrial
{
protected:
    TimelineTrialTest() : cProgramTrial("timeline-trial", "timeline-trial") {}

    // A first start: the installer puts the kits in place.
    void SetUp() override
    {
        cProgramTrial::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteFirstStartSettings();
    }

    static std::string ProgramFile()
    {
        const char* other = std::getenv("QUIL_TRIAL_PROGRAM");
        return other && *other ? other : BuildFile("bin/quilwright");
    }
    void Press(int x, int y) { Input(MoveTo(x, y) + " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1"); }
    // A finger dragged from the spot by the distance and held still until
    // the program has drawn frames after the last move, then let go: a
    // scroll that ends at rest, whatever the machine's load, and so flings
    // on by no more than the editor makes of a finger at rest.
    void DragAndHold(int x, int y, int dx, int dy, int button = 1)
    {
        const std::string held = std::to_string(button);
        std::string actions = MoveTo(x, y) + " sleep 0.1 mousedown " + held;
        for (int step = 1; step <= 6; ++step)
            actions += " sleep 0.05 " + MoveTo(x + dx * step / 6, y + dy * step / 6);
        Input(actions);
        Input("mouseup " + held);
    }
    // A finger let go at speed, leftwards from the spot: seven moves of 120
    // pixels 5 ms apart, the last with the release. A frame that takes a
    // move sees more than a tenth of the view go by, the most a fling
    // carries, so the fling is the same however the moves fall into frames,
    // unless all of them fall into one: then the view only follows the
    // finger. Either way the view moves.
    void Fling(int x, int y)
    {
        std::string actions = MoveTo(x, y) + " sleep 0.1 mousedown 1";
        for (int step = 1; step <= 7; ++step)
            actions += " sleep 0.005 " + MoveTo(x - 120 * step, y);
        Input(actions + " mouseup 1");
    }
    std::string Area(const cScreenshot& shot, const cArea& area) const
    {
        return shot.Region(area.x, area.y, area.width, area.height);
    }
    // A gesture's view, once it stands: the area changed.
    cScreenshot Gestured(const cScreenshot& before, const cArea& area, const std::string& name)
    {
        const cScreenshot shot = StillShot(name);
        EXPECT_TRUE(Area(shot, area) != Area(before, area)) << name << ": the view moved";
        return shot;
    }
};

TEST_F(TimelineTrialTest, EachEditorsViewFollowsDragsFlingsAndPinches)
{
    const std::unique_ptr<cProgram> program = StartProgram("-desktop", {}, {}, ProgramFile());
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    ASSERT_TRUE(WaitUntil([&] { return IsLit(Pixel(Shot("probe"), kHomeTabX + kLitOffsetX, kTabLitY)); }))
        << "the HOME tab lit";
    StillShot("probe");

    // The sample editor on the installed kick: a selection, a pinch in, a
    // scroll and a fling.
    ASSERT_TRUE(TapUntil(kImportX, kBankY, kBrowserProbeX, kBrowserProbeY, IsBrowserDark)) << "the browser opens";
    ASSERT_TRUE(TapUntil(kRowX, kFirstRowY, kBrowserProbeX, kFirstRowY, IsLit)) << "the first bank selected";
    ASSERT_TRUE(TapUntil(kAcceptX, kAcceptY, 330, 150, [](const cRGB& c) { return c.r > 150; })) << "the copy question";
    Tap(kAlertNoX, kAlertY);
    ASSERT_TRUE(WaitUntil([&] { return !IsBrowserDark(Pixel(Shot("probe"), kBrowserProbeX, kBrowserProbeY)); }))
        << "the browser closed";
    ASSERT_TRUE(TapUntil(kEditTabX, kTabY, kEditTabX + kLitOffsetX, kTabLitY, IsLit)) << "the EDIT tab lit";
    Tap(kKickX, kKickY);
    StillShot("probe");
    ASSERT_TRUE(TapUntil(kPadEditX, kPadEditY, kSamplerEditTabX, kSamplerTabY, IsLit)) << "the sampler's Edit tab";
    cScreenshot shot = StillShot("1-sample");
    Drag(300, 400, 200, 0);
    shot = Gestured(shot, kWave, "2-sample-selected");
    DragAndHold(400, 400, 150, 0, kRightButton);
    shot = Gestured(shot, kTimeRuler, "3-sample-pinched");
    Press(kWaveScrollModeX, kWaveScrollModeY);
    StillShot("probe");
    DragAndHold(600, 400, -200, 0);
    shot = Gestured(shot, kTimeRuler, "4-sample-scrolled");
    Fling(950, 400);
    Gestured(shot, kTimeRuler, "5-sample-flung");
    Press(kWaveScrollModeX, kWaveScrollModeY);
    ASSERT_TRUE(TapUntil(kSampleDoneX, kBottomBarY, kEditTabX + kLitOffsetX, kTabLitY, IsLit)) << "the pad page";

    // The song roll with four parts drawn, and the piano roll on the first
    // one with notes drawn: a scroll, a fling, a pinch in.
    Press(kSongX, kBarMiddle);
    ASSERT_TRUE(WaitForPage(SongRollPage()));
    Press(kDrawX, kToolY);
    for (int bar = 0; bar < 4; ++bar)
        Press(160 + 224 * bar, kTrackY + 112 * (bar % 2));
    Press(kDrawX, kToolY);
    const cScreenshot song = StillShot("6-song");
    ASSERT_TRUE(DoubleClickUntil(160, kTrackY, SongRollPage(), PianoRollPage())) << "the first part";
    Press(kDrawX, kToolY);
    for (int note = 0; note < 6; ++note)
        Press(120 + 130 * note, 300 + 30 * (note % 3));
    Press(kDrawX, kToolY);
    shot = StillShot("7-piano");
    Press(kRollScrollModeX, kRollScrollModeY);
    StillShot("probe");
    DragAndHold(600, 400, -200, 60);
    shot = Gestured(shot, kNotes, "8-piano-scrolled");
    Fling(980, 400);
    shot = Gestured(shot, kNotes, "9-piano-flung");
    Press(kRollScrollModeX, kRollScrollModeY);
    DragAndHold(500, 350, 120, 90, kRightButton);
    Gestured(shot, kNotes, "10-piano-pinched");

    // Back on the song roll: a scroll, a fling, and a pinch in once its
    // zoom-out button made room for one.
    Press(kDoneX, kToolY);
    ASSERT_TRUE(WaitForPage(SongRollPage()));
    shot = StillShot("11-song");
    EXPECT_TRUE(Area(shot, kBarRuler) == Area(song, kBarRuler)) << "the song roll's view as it was";
    Press(kSongScrollModeX, kSongScrollModeY);
    StillShot("probe");
    DragAndHold(700, 400, -240, -60);
    shot = Gestured(shot, kSong, "12-song-scrolled");
    Fling(980, 400);
    shot = Gestured(shot, kBarRuler, "13-song-flung");
    Press(kSongScrollModeX, kSongScrollModeY);
    Press(kSongZoomOutX, kSongScrollModeY);
    Press(kSongZoomOutX, kSongScrollModeY);
    shot = StillShot("14-song-zoomed-out");
    DragAndHold(600, 400, 80, 0, kRightButton);
    Gestured(shot, kBarRuler, "15-song-pinched");
    Close(*program);
}
} // namespace
} // namespace TimelineTrial
