#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProgramTrial.h"
#include "StalledFrameLoop.h"
#include "WaitingOpener.h"
#include "sampler/MixdownLevels.h"

// A mixdown tried as a new user would, on a virtual display with the disk
// audio device: a project saved once, its song swapped for the reference
// song as a MIDI file at a third of its tempo, opened at start; the project page's "Mixdown" to an
// Ogg file under the proposed name, decoded by oggdec; a second run
// cancelled from the overlay, leaving nothing new. And the first start's
// demo project mixed down to a WAV file that never reaches full scale. Once
// the last alert of a mixdown, or the start's offer of an auto-save, is
// answered, the menu button opens the main menu at the first click.
namespace MixdownTrial
{
namespace
{
// Where the desktop layout of a 1024 x 768 window puts things: the menu
// button and MANAGE on the bar, the project page's "Mixdown"; the dialogue's
// Format arrows and its "Mixdown" button; the keyboard's return key; the
// overlay's "Cancel"; the report's "Show File" and "OK".
constexpr int kBarMiddle = 15, kMenuX = 25, kManageX = 185, kClickX = 732, kMixdownPageX = 136, kMixdownPageY = 428;
constexpr int kFormatDownX = 313, kFormatUpX = 465, kFormatUpY = 170, kMixdownX = 613, kMixdownY = 212;
constexpr int kReturnX = 862, kReturnY = 269;
constexpr int kCancelX = 722, kCancelY = 194, kShowFileX = 540, kShowFileY = 190, kOkX = 668, kOkY = 194;
// Points that tell the screens apart: the alert's title bar, high above the
// overlay; the middle of the overlay or alert, dark in the dialogue below;
// the main menu's second row of grid cells, dark left of their numbers and
// icons, under its light ground between the rows; the bar's corner round the menu button, plain while the start-up
// cover stands.
constexpr int kAlertTitleX = 512, kAlertTitleY = 60, kMiddleX = 512, kMiddleY = 150;
constexpr int kMenuCellLeft = 6, kMenuCellsY = 137, kBetweenRowsY = 96, kMenuFaceInset = 12;
constexpr double kMenuCellWidth = 126.5;
constexpr int kCornerWidth = 50, kCornerHeight = 30;
// The main menu's "Mixer" cell; on the mixing desk, the bar's lit MIXER and
// the light grey of the strips' chain buttons.
constexpr int kMenuMixerX = 70, kMenuMixerY = 67, kMixerLitX = 115, kMixerLitY = 6, kChainX = 500, kChainY = 690;
// The project page's light ground beside the alert, shaded under every alert.
constexpr int kPageX = 150, kPageY = 300;

// The alert's title line, and the widest "Mixdown Cancelled" may draw:
// "Format Conversion Cancelled", after a cancel too late for the render,
// draws some 150 pixels wide.
constexpr int kTitleX = 362, kTitleY = 49, kTitleWidth = 300, kTitleHeight = 14, kCancelledTitleMaxWidth = 120;

// The reference song's 260 beats played at 40 BPM, 390 s, in whole blocks
// of 256 frames: a third of its tempo makes the render last long enough for
// a cancel to land in it.
constexpr size_t kSongFrames = 17199104;

// The reference song with its one tempo event, 120 BPM, set to 40 BPM.
bool WriteSlowedSong(const std::filesystem::path& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string tempo120("\xFF\x51\x03\x07\xA1\x20", 6);
    const size_t at = bytes.find(tempo120);
    if (at == std::string::npos)
        return false;
    bytes.replace(at + 3, 3, std::string("\x16\xE3\x60", 3));
    std::ofstream out(to, std::ios::binary);
    out << bytes;
    return bool(out.flush());
}

// Well past a minute: no wait of a held step is bounded by seconds.
constexpr std::chrono::seconds kFrameLoopStall(70);

// Where the bar's words stand left of the song position, with the main menu
// open.
constexpr int kBarWordsX = 260;
// An alert zooms in within some 20 frames of the one that shows it.
constexpr int kAlertFrames = 40;

// The box between the Format arrows, which names the format.
const cTrialRegion kFormat = {"the format's box", 331, 157, 120, 26};
// The bar's screen, left of the song position: the page's title, or a
// message in its place.
const cTrialRegion kBarText = {"the bar's screen", 215, 4, 315, 22};

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

bool IsLight(const cRGB& rgb) { return rgb.r > 150 && rgb.g > 150 && rgb.b > 150; }
bool IsDark(const cRGB& rgb) { return rgb.r < 110 && rgb.g < 110 && rgb.b < 110; }

// Eight cells of the grid's second row, each dark under the menu's light
// ground: a fading cover, a leaving alert or a page may show one dark spot
// under a light one, never eight in a row.
const cTrialPage kMainMenu = {"the main menu", [](const cScreenshot& shot) {
                                  for (int cell = 0; cell < 8; ++cell)
                                  {
                                      const int x = kMenuCellLeft + int(cell * kMenuCellWidth) + kMenuFaceInset;
                                      if (!IsDark(shot.At(x, kMenuCellsY)) || !IsLight(shot.At(x, kBetweenRowsY)))
                                          return false;
                                  }
                                  return true;
                              }};

const cTrialPage kMixingDesk = {"the mixing desk", [](const cScreenshot& shot) {
                                    const cRGB chain = shot.At(kChainX, kChainY);
                                    return shot.At(kMixerLitX, kMixerLitY).IsLitBlue() && IsLight(chain) &&
                                           std::abs(chain.r - chain.b) < 15;
                                }};

class MixdownTrialTest : public cProgramTrial
{
protected:
    MixdownTrialTest() : cProgramTrial("mixdown-trial", "mixdown-trial") {}

    // Screenshots until the test passes on one, the last kept under the
    // name; whether one did before the time ran out.
    template <class F>
    [[nodiscard]] bool ShotWhen(const std::string& name, F&& test, double seconds = 60.0)
    {
        return WaitUntil([&] { return test(Shot(name)); }, seconds);
    }
    static bool ShowsDialogue(const cScreenshot& shot) { return Pixel(shot, kFormatUpX, kFormatUpY).IsLitBlue(); }
    // The mixdown dialogue opened from the project page, its first shot kept
    // under the name; what its format's box shows then, once still.
    std::string OpenDialogue(const std::string& shotName)
    {
        Click(kManageX, kBarMiddle);
        StillShot("probe");
        Tap(kMixdownPageX, kMixdownPageY);
        EXPECT_TRUE(ShotWhen(shotName, ShowsDialogue, 30.0)) << "the mixdown dialogue never showed";
        return kFormat.Of(StillShot("probe"));
    }
    static bool ShowsKeyboard(const cScreenshot& shot)
    {
        return IsLight(Pixel(shot, kAlertTitleX, kAlertTitleY)) && IsDark(Pixel(shot, kMiddleX, kMiddleY));
    }
    static bool ShowsOverlay(const cScreenshot& shot)
    {
        return !IsLight(Pixel(shot, kAlertTitleX, kAlertTitleY)) && IsLight(Pixel(shot, kMiddleX, kMiddleY)) &&
               IsDark(Pixel(shot, kCancelX, kCancelY));
    }
    // The keyboard's return tapped with the program held, and let run a frame
    // at a time until it shows the render's overlay: a busy machine's shots
    // are slower than the render, which would end unseen. The keyboard
    // slides away and the overlay fades in over some frames first.
    ::testing::AssertionResult ReturnAndCatchOverlay(cHold& hold)
    {
        Input(hold, MoveTo(kReturnX, kReturnY) + " mousedown 1");
        Input(hold, "mouseup 1");
        return StepUntil(hold, "the render's overlay", [&] { return ShowsOverlay(Shot("probe")); });
    }
    static bool ShowsAlert(const cScreenshot& shot)
    {
        return IsLight(Pixel(shot, kAlertTitleX, kAlertTitleY)) && IsLight(Pixel(shot, kMiddleX, kMiddleY));
    }
    // The open project's song mixed down to a WAV file under the proposed
    // name, up to its report; the dialogue and the name kept as shots.
    [[nodiscard]] ::testing::AssertionResult MixDownToTheReport(const std::string& shotPrefix)
    {
        OpenDialogue(shotPrefix + "-1-dialogue");
        StillShot("probe");
        Tap(kMixdownX, kMixdownY);
        if (!ShotWhen(shotPrefix + "-2-proposed-name", ShowsKeyboard, 30.0))
            return ::testing::AssertionFailure() << "the keyboard for the name never showed";
        StillShot("probe");
        Tap(kReturnX, kReturnY);
        if (!ShotWhen("probe", ShowsAlert, 120.0))
            return ::testing::AssertionFailure() << "no report within two minutes";
        return ::testing::AssertionSuccess();
    }
    // The desktop's opener, first on the path: it opens what it is given, or
    // ends with status 3 as one does that finds nothing to open it with.
    std::vector<std::string> OpenerEnvironment(bool opens) const
    {
        const std::string folder = mData + "/bin";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/xdg-open") << "#!/bin/sh\nexit " << (opens ? 0 : 3) << "\n";
        std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        return {"PATH=" + folder + (path ? ":" + std::string(path) : "")};
    }

    // The page under an alert is shaded, as under every alert.
    static ::testing::AssertionResult ShadesThePage(const cScreenshot& shot)
    {
        if (IsDark(Pixel(shot, kPageX, kPageY)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the page beside the alert is not shaded";
    }

    // The width of the dark text (under 40 % grey) on the alert's title line.
    static int TitleWidth(const cScreenshot& shot)
    {
        const auto dark = [](const cRGB& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 0.4 * 255.0; };
        int left = kTitleX + kTitleWidth, right = -1;
        for (int y = kTitleY; y < kTitleY + kTitleHeight; ++y)
            for (int x = kTitleX; x < kTitleX + kTitleWidth; ++x)
                if (dark(Pixel(shot, x, y)))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < 0 ? 0 : right - left + 1;
    }

    // One click on the menu button, given to the held program, which is let
    // run a frame at a time until the main menu shows.
    [[nodiscard]] ::testing::AssertionResult MenuOpensAtOneClick(cHold& hold)
    {
        Input(hold, MoveTo(kMenuX, kBarMiddle) + " click 1");
        cScreenshot shot;
        ::testing::AssertionResult shown =
            StepUntil(hold, kMainMenu.name, [&] { return kMainMenu.shows(shot = Shot("probe")); });
        if (!shown)
            Keep(shot, "no-main-menu");
        return shown;
    }
    // A new project changed and closed, which saves it, then changed and
    // closed again: that close keeps the change in an auto-save beside the
    // save, and the next start offers it. "Auto Save", where the report's
    // OK stands, is taken with the program held, which is let run until the
    // start-up cover begins to fade over the opened project, and stays held.
    std::unique_ptr<cHold> TakeTheAutoSaveAsTheCoverFades(const std::string& shotPrefix)
    {
        for (const char* run : {"-1-saved", "-2-auto-saved"})
        {
            const std::unique_ptr<cProgram> program = StartProgram();
            if (mWindow.empty())
                return nullptr;
            // The metronome cycled round to where it was: a change.
            for (int mode = 0; mode < 3; ++mode)
                Click(kClickX, kBarMiddle);
            Shot(shotPrefix + run);
            Close(*program);
        }
        mRun = LaunchProgram();
        if (mWindow.empty() || !ShotWhen("probe", ShowsAlert, 60.0))
        {
            ADD_FAILURE() << "no offer of the auto-save";
            return nullptr;
        }
        StillShot(shotPrefix + "-3-offered");
        auto hold = std::make_unique<cHold>(*mRun);
        Input(*hold, MoveTo(kOkX, kOkY) + " mousedown 1");
        Input(*hold, "mouseup 1");
        const ::testing::AssertionResult fading = StepUntil(
            *hold, "the start-up cover's fade",
            [&] { return !IsPlain(Region(Shot("probe"), 0, 0, kCornerWidth, kCornerHeight)); }, kPageFrames);
        EXPECT_TRUE(fading);
        if (!fading)
            return nullptr;
        return hold;
    }

    std::set<std::string> Mixdowns() const
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Documents("User/Mixdowns"), error))
            names.insert(entry.path().filename().string());
        return names;
    }

    // A run a helper started, left to the test to close.
    std::unique_ptr<cProgram> mRun;
};

TEST_F(MixdownTrialTest, TheReferenceSongIsMixedDownToOggAndACancelLeavesNothing)
{
    const std::filesystem::path reference = std::filesystem::path(QUIL_BENCH_DATA_DIR) / "reference-song.mid";
    if (!std::filesystem::exists(reference))
        GTEST_FAIL() << "no reference song at " << reference;
    ASSERT_NO_FATAL_FAILURE(RequireTools({"oggdec"}));

    // The project saved once: the metronome cycled round to where it was, a
    // change kept on closing (playing alone changes nothing).
    const std::string project = Documents("User/Projects/Untitled-01.prj");
    {
        const std::unique_ptr<cProgram> program = StartProgram();
        ASSERT_TRUE(program->Started());
        ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
        for (int mode = 0; mode < 3; ++mode)
            Click(kClickX, kBarMiddle);
        Close(*program);
    }
    ASSERT_TRUE(std::filesystem::remove(project + "/Package.sng")) << "the closing save wrote no song";
    ASSERT_TRUE(WriteSlowedSong(reference, project + "/Package.mid")) << "no 120 BPM tempo in " << reference;

    const std::unique_ptr<cProgram> program = StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    Click(kManageX, kBarMiddle);
    StillShot("1-project-page");
    Tap(kMixdownPageX, kMixdownPageY);
    ASSERT_TRUE(ShotWhen("2-dialogue", ShowsDialogue, 30.0)) << "the mixdown dialogue never showed";
    StillShot("probe");
    ASSERT_TRUE(StepArrow(kFormatUpX, kFormatUpY, kFormat)) << "Wav to Ogg (64 Kbps)";
    ASSERT_TRUE(StepArrow(kFormatUpX, kFormatUpY, kFormat)) << "to Ogg (128 Kbps)";
    const std::string ogg128 = kFormat.Of(StillShot("3-ogg-128"));
    Tap(kMixdownX, kMixdownY);
    ASSERT_TRUE(ShotWhen("4-proposed-name", ShowsKeyboard, 30.0)) << "the keyboard for the name never showed";
    StillShot("probe");
    {
        cHold hold(*mProgram);
        ASSERT_TRUE(ReturnAndCatchOverlay(hold));
        Shot("5-rendering");
    }
    ASSERT_TRUE(ShotWhen("probe", ShowsAlert, 600.0)) << "no report within ten minutes";
    // Read once the alert has faded in.
    const cScreenshot report = StillShot("6-completed");
    EXPECT_TRUE(IsDark(Pixel(report, kShowFileX, kShowFileY))) << "\"Mixdown Completed\" with \"Show File\"";
    EXPECT_TRUE(ShadesThePage(report)) << "\"Mixdown Completed\"";
    // The Ogg alone, under the name proposed: the project's.
    ASSERT_EQ(Mixdowns(), std::set<std::string>{"Untitled-01.ogg"});

    const std::string decoded = mData + "-decoded.wav";
    EXPECT_EQ(
        std::system(("oggdec -Q -o '" + decoded + "' '" + Documents("User/Mixdowns/Untitled-01.ogg") + "'").c_str()),
        0);
    std::error_code error;
    const auto decodedBytes = std::filesystem::file_size(decoded, error);
    std::filesystem::remove(decoded);
    ASSERT_FALSE(error) << "oggdec wrote nothing";
    // The whole song, with its tail: 16-bit stereo after a 44-byte header.
    EXPECT_GE((decodedBytes - 44) / 4, kSongFrames);

    // The second run, proposed as "Untitled-02.ogg", cancelled while it
    // renders. The panel closed as the first began: OK leaves the project
    // page, which opens it again as it was left.
    StillShot("probe");
    Tap(kOkX, kOkY);
    StillShot("probe");
    Tap(kMixdownPageX, kMixdownPageY);
    ASSERT_TRUE(ShotWhen("7-dialogue-again", ShowsDialogue, 30.0)) << "the mixdown dialogue never showed again";
    EXPECT_TRUE(kFormat.Of(StillShot("probe")) == ogg128) << "Ogg (128 Kbps) still chosen";
    StillShot("probe");
    Tap(kMixdownX, kMixdownY);
    ASSERT_TRUE(ShotWhen("8-proposed-name", ShowsKeyboard, 30.0)) << "the keyboard for the name never showed again";
    StillShot("probe");
    // "Cancel" is tapped as soon as the overlay shows, the render held
    // while the trial looks and taps.
    {
        cHold hold(*mProgram);
        ASSERT_TRUE(ReturnAndCatchOverlay(hold));
        Shot("9-rendering-again");
        Input(hold, MoveTo(kCancelX, kCancelY) + " mousedown 1");
        Input(hold, "mouseup 1");
    }
    ASSERT_TRUE(ShotWhen("probe", ShowsAlert, 120.0)) << "no alert after the cancel";
    const cScreenshot cancelled = StillShot("10-cancelled");
    EXPECT_TRUE(IsLight(Pixel(cancelled, kShowFileX, kShowFileY))) << "\"Mixdown Cancelled\": OK alone";
    EXPECT_TRUE(ShadesThePage(cancelled)) << "\"Mixdown Cancelled\"";
    const int title = TitleWidth(cancelled);
    EXPECT_GT(title, 0);
    EXPECT_LE(title, kCancelledTitleMaxWidth) << "the render cancelled, not the conversion after it";
    EXPECT_EQ(Mixdowns(), std::set<std::string>{"Untitled-01.ogg"}) << "nothing new, nothing partial";
    StillShot("probe");
    Tap(kOkX, kOkY);
    StillShot("probe");
    {
        cHold hold(*program);
        EXPECT_TRUE(MenuOpensAtOneClick(hold)) << "after \"Mixdown Cancelled\"";
    }
    Close(*program);
}

// The menu button opens the main menu at the first click once the last
// alert of a piece of work is answered: "Mixdown Completed" with OK, and
// with "Show File" whether the desktop opens the folder or finds nothing to
// open it with (its own alert answered then); the start's offer of an
// auto-save with "Auto Save", the click made as soon as the start-up cover
// begins to fade. The mixdown's panel stayed open unseen behind its alerts,
// its back button where the menu button stands, and the click went to it;
// the fading cover took the click while the screen showed through it.
TEST_F(MixdownTrialTest, OneClickOnTheMenuButtonOpensTheMainMenuOnceTheLastAlertIsAnswered)
{
    // The answer of a mixdown's report, with the desktop's opener that
    // "Show File" meets; the run left held, ready for the click.
    const auto answerReport = [&](const std::string& prefix, int answerX, bool opens) -> std::unique_ptr<cHold> {
        mRun = StartProgram("-desktop", OpenerEnvironment(opens));
        const ::testing::AssertionResult reported = mWindow.empty() ? ::testing::AssertionFailure() << "no window"
                                                                    : MixDownToTheReport(prefix);
        EXPECT_TRUE(reported) << mRun->ErrorOutput();
        if (!reported)
            return nullptr;
        const cScreenshot completed = StillShot(prefix + "-3-completed");
        EXPECT_TRUE(ShadesThePage(completed)) << "\"Mixdown Completed\"";
        const std::string report = Region(completed, kTitleX, kTitleY, kTitleWidth, kTitleHeight);
        Tap(answerX, kOkY);
        if (!opens)
        {
            // The opener's failure is told on an alert of its own.
            if (!ShotWhen(prefix + "-4-not-opened", [&](const cScreenshot& shot) {
                    return ShowsAlert(shot) && Region(shot, kTitleX, kTitleY, kTitleWidth, kTitleHeight) != report;
                }))
            {
                ADD_FAILURE() << "nothing said of the folder not shown";
                return nullptr;
            }
            StillShot("probe");
            Tap(kOkX, kOkY);
        }
        StillShot(prefix + "-5-answered");
        return std::make_unique<cHold>(*mRun);
    };
    const struct
    {
        const char* name;
        // The shots of the row are kept under this prefix.
        const char* shots;
        std::function<std::unique_ptr<cHold>(const std::string&)> answer;
    } lastAlerts[] = {
        {"\"Mixdown Completed\", OK", "menu-ok",
         [&](const std::string& shots) { return answerReport(shots, kOkX, true); }},
        {"\"Mixdown Completed\", \"Show File\"", "menu-shown",
         [&](const std::string& shots) { return answerReport(shots, kShowFileX, true); }},
        {"\"Mixdown Completed\", \"Show File\" with nothing to show it, OK", "menu-not-shown",
         [&](const std::string& shots) { return answerReport(shots, kShowFileX, false); }},
        {"the start's offer of an auto-save, \"Auto Save\"", "menu-offer",
         [&](const std::string& shots) { return TakeTheAutoSaveAsTheCoverFades(shots); }},
    };
    for (const auto& last : lastAlerts)
    {
        SCOPED_TRACE(last.name);
        std::unique_ptr<cHold> hold = last.answer(last.shots);
        if (hold)
        {
            EXPECT_TRUE(MenuOpensAtOneClick(*hold));
            Shot(std::string(last.shots) + "-6-one-click");
            hold.reset();
        }
        if (mRun)
            Close(*mRun);
        mRun.reset();
    }
}

// "Show File" where the desktop's opener fails slowly, as xdg-open does
// that finds no file manager and tries every browser it knows. The tap is
// answered at once: while the opener runs, the bar says the folder is being
// shown. The user opens the main menu meanwhile; the opener's failure, once
// it ends, comes on the bar, never over the menu: the held program is let
// run a frame at a time, and the first frame without the menu fails the
// trial. The bar's words stay to be read, and a tap on them brings the
// alert with the folder's whole path; once it is answered the menu is there
// again, and its next tap opens what it was meant to. The error output
// names the folder, the opener and its status. (The words on the screen
// are the in-process tests'.)
TEST_F(MixdownTrialTest, AShowFileThatFailsSlowlyIsToldOnTheBarNeverOverThePageOpenedSinceAndATapThereTellsTheWholePath)
{
    const cWaitingOpener opener(mData + "/bin");
    mRun = StartProgram("-desktop", {"PATH=" + opener.SearchPath()});
    ASSERT_FALSE(mWindow.empty()) << mRun->ErrorOutput();
    ASSERT_TRUE(MixDownToTheReport("slow")) << mRun->ErrorOutput();
    const std::string title = kBarText.Of(StillShot("slow-3-completed"));
    Tap(kShowFileX, kOkY);
    ASSERT_TRUE(WaitUntil([&] { return opener.WasAsked(); })) << "\"Show File\" started no opener";
    const std::string folder = opener.Address();
    std::error_code error;
    EXPECT_TRUE(std::filesystem::equivalent(folder, Documents("User/Mixdowns"), error)) << folder;

    ASSERT_TRUE(ShotWhen("probe", [](const cScreenshot& shot) { return !ShowsAlert(shot); })) << "the report stayed";
    const std::string atWork = kBarText.Of(StillShot("slow-4-at-work"));
    ASSERT_TRUE(TapUntil(kMenuX, kBarMiddle, [&] { return kMainMenu.shows(Shot("probe")); }))
        << "the main menu never opened";
    StillShot("slow-5-menu");

    // The opener fails with the program held, which is let run a frame at a
    // time until it has taken the failure and drawn what it says of it; the
    // bar's words are tapped in the frames after.
    const std::string said = "couldn't open " + folder + ": xdg-open failed with status 3";
    {
        cHold hold(*mRun);
        opener.Release(3);
        ASSERT_TRUE(StepUntilOn(hold, kMainMenu, "the failure on the error output", [&](const cScreenshot&) {
            return mRun->ErrorOutput().find(said) != std::string::npos;
        })) << mRun->ErrorOutput();
        std::string told;
        ASSERT_TRUE(StepUntilOn(
            hold, kMainMenu, "the failure's words on the bar",
            [&](const cScreenshot& shot) {
                told = kBarText.Of(shot);
                return told != atWork && told != title;
            },
            kSettleFrames));
        Keep(Shot("probe"), "slow-6-told");
        Input(hold, MoveTo(kBarWordsX, kBarMiddle) + " mousedown 1");
        Input(hold, "mouseup 1");
        ASSERT_TRUE(StepUntil(
            hold, "the alert a tap on the bar's words brings", [&] { return ShowsAlert(Shot("probe")); },
            kAlertFrames));
    }
    const cScreenshot whole = StillShot("slow-7-whole-path");
    EXPECT_TRUE(ShadesThePage(whole)) << "the alert with the whole path";
    EXPECT_EQ(Occurrences(mRun->ErrorOutput(), said), 1u) << mRun->ErrorOutput();
    Tap(kOkX, kOkY);
    ASSERT_TRUE(WaitForPage(kMainMenu)) << "the main menu again once the alert is answered";

    // The menu's next tap is the menu's.
    Tap(kMenuMixerX, kMenuMixerY);
    EXPECT_TRUE(WaitForPage(kMixingDesk)) << "the menu's tap opened nothing";
    Shot("slow-8-next-tap");
    Close(*mRun);
    mRun.reset();
}

// A tap on a Format arrow whose sender a busy machine stalls before the
// release holds the arrow past the 0.2 s after which it steps again: taken
// so, the format went on to "Zipped Wav" where an Ogg was chosen. Given to
// the held program, press and release are read in one frame and step once.
// A press lost on its way shows no step in its frames and is made again,
// once: up and down again is Wav again.
TEST_F(MixdownTrialTest, AFormatArrowWhosePressIsStalledOrLostStepsOnce)
{
    const std::unique_ptr<cProgram> program = StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    const std::string wav = OpenDialogue("stalled-1-dialogue");
    ASSERT_FALSE(HasFailure());

    mStallNextPress = true;
    ASSERT_TRUE(StepArrow(kFormatUpX, kFormatUpY, kFormat)) << "the stalled press";
    StillShot("stalled-2-one-up");
    mLoseNextPress = true;
    ASSERT_TRUE(StepArrow(kFormatDownX, kFormatUpY, kFormat)) << "the lost press";
    EXPECT_EQ(mInputsMadeAgain, 1) << "the lost press made again, once";
    EXPECT_TRUE(kFormat.Of(StillShot("stalled-3-one-down")) == wav) << "one step up and one down: Wav again";
    Close(*program);
}

// A starved machine may leave the frame loop without the processor for a
// minute and more while the program's other threads run, its close watch
// reading the window's connection all the while. The step of a held arrow
// waits for the frame loop's own frames, however long they take, and counts
// no read of the close watch as one: the press is taken once the loop runs
// again, and steps once.
TEST_F(MixdownTrialTest, AFormatArrowStepsOnceThoughTheFrameLoopStallsPastAMinute)
{
    const std::unique_ptr<cProgram> program = StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    const std::string wav = OpenDialogue("frame-stall-1-dialogue");
    ASSERT_FALSE(HasFailure());
    {
        const cStalledFrameLoop stall(program->ProcessId(), kFrameLoopStall);
        ASSERT_EQ(stall.Error(), "");
        ASSERT_TRUE(StepArrow(kFormatUpX, kFormatUpY, kFormat)) << "the press while the frame loop stalls";
    }
    StillShot("frame-stall-2-one-up");
    ASSERT_TRUE(StepArrow(kFormatDownX, kFormatUpY, kFormat));
    EXPECT_TRUE(kFormat.Of(StillShot("frame-stall-3-one-down")) == wav) << "one step up and one down: Wav again";
    Close(*program);
}

TEST_F(MixdownTrialTest, TheDemoProjectIsMixedDownBelowFullScale)
{
    // A first start: the installer puts the demo in place and the start-up
    // page opens it.
    std::ofstream(Documents("GlobalSettings.dat"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Root FileVersion=\"1.000000\" RecentProject=\"User/Projects/Demos/Rock On.prj\" AutoSaved=\"false\" "
           "IntroHelp=\"5\"/>\n";
    const std::unique_ptr<cProgram> program = StartProgram();
    ASSERT_TRUE(program->Started());
    ASSERT_FALSE(mWindow.empty()) << program->ErrorOutput();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Documents("User/Projects/Demos/Rock On.prj")); }, 60.0))
        << "the installer put no demo in place";
    ASSERT_TRUE(WaitUntilStill(0, 0, 1024, 768)) << "the demo still loading";
    ASSERT_TRUE(MixDownToTheReport("demo"));
    const cScreenshot report = StillShot("demo-3-completed");
    EXPECT_TRUE(IsDark(Pixel(report, kShowFileX, kShowFileY))) << "\"Mixdown Completed\" with \"Show File\"";
    EXPECT_TRUE(ShadesThePage(report)) << "\"Mixdown Completed\"";
    ASSERT_EQ(Mixdowns(), std::set<std::string>{"Rock On.wav"});
    const MixdownLevels::cLevels levels = MixdownLevels::MeasureFile(Documents("User/Mixdowns/Rock On.wav"));
    EXPECT_GT(levels.frames, 44100 * 15) << "eight bars at 112 beats per minute";
    EXPECT_EQ(levels.Clips(), 0);
    EXPECT_LE(levels.PeakDb(), -1.0);
    EXPECT_GE(levels.RmsDb(), -23.0);
    StillShot("probe");
    Tap(kOkX, kOkY);
    Close(*program);
}
} // namespace
} // namespace MixdownTrial
