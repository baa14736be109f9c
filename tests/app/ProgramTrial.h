#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "AutoSaveSlots.h"
#include "DiskCapture.h"
#include "FramePing.h"
#include "ProgramProcess.h"
#include "Screenshot.h"
#include "TrialPage.h"
#include "VirtualDisplay.h"
#include "WindowSearch.h"
#include "WindowShot.h"

// A new user's trial of the program on a virtual display with the disk
// audio device: clicks and keys through xdotool, screenshots read in memory
// (the named ones kept under test-output), and the audio the program wrote.
// After each input the trial waits until the program has taken it and drawn
// a frame after it, never for a guessed time. The program's frames are told
// by pings its frame loop answers (cFramePing); what a trial waits for the
// program to draw is bounded by its frames, never by seconds, and a frame is
// waited for however long a busy machine makes it take: ctest's time per
// entry ends a program that hangs. One display and one data home: a trial of
// two computers drives one of these for each (cProgramTrial is one).
class cProgramOnDisplay
{
public:
    static constexpr double kTrialSampleRate = 44100.0;
    // A first start installs its content before it draws anything, for a
    // minute or more on a busy machine.
    static constexpr double kFirstStartSeconds = 180.0;
    static constexpr double kExitSeconds = 60.0;
    // The title of the program's window, and how often a start looks for
    // it: a look is a walk of the display's windows, which the display
    // serves beside the starting program, so a look every 5 ms slowed the
    // start more than it gained.
    static constexpr char kProgramTitle[] = "Quilwright V1.42";
    static constexpr std::chrono::milliseconds kWindowLook{20};
    // A page comes in the frame that takes its input or a few after (a
    // slide or a fade lasts some 20): a wait through this many of the
    // program's frames only tells a program that never shows it.
    static constexpr int kPageFrames = 600;
    // What the held program shows after its input comes within a few
    // frames, a fade within some 20: a wait through this many only tells a
    // program that never shows it.
    static constexpr int kStepFrames = 300;
    // A held arrow's step shows in the second frame let run after its press:
    // the first takes it, the second begins after drawing it. A press that
    // shows nothing in this many never landed, and is made again.
    static constexpr int kArrowFrames = 20;
    static constexpr int kArrowAttempts = 3;
    // Settle's frames in turn: the input's, the one after its drawing, and
    // one for a frame that answered two pings (below).
    static constexpr int kSettleFrames = 3;
    // A double click's clicks as a person makes them, and as a sender that
    // a busy machine stalls between them may send them: further apart than
    // the program's 0.3 s double tap. A double click taken as two taps that
    // many times in a row is no stall.
    static constexpr double kClickGap = 0.12, kStalledClickGap = 0.6;
    static constexpr int kDoubleClickAttempts = 5;
    // A press released as a sender that a busy machine stalls before the
    // release releases it: later than a tap's 0.1 s, past the 12 frames
    // (0.2 s) after which a held arrow steps again.
    static constexpr double kStalledPressSeconds = 0.6;

    // The data folder is named after the trial, the screenshots after the
    // prefix.
    cProgramOnDisplay(const char* dataName, const char* shotPrefix)
        : mPing(mDisplay.Name(), mDisplay.Authority())
        , mShots(mDisplay.Name(), mDisplay.Authority())
        , mWindows(mDisplay.Name(), mDisplay.Authority())
        , mData(TestScratchFolder() + "/" + dataName + "-" + std::to_string(getpid()))
        , mAudio(mData + ".raw")
        , mShotPrefix(shotPrefix)
    {
    }

    // The display up and the data home a new user's.
    void Prepare()
    {
        ASSERT_NO_FATAL_FAILURE(RequireTools({"Xvfb", "xauth", "xdotool"}));
        ASSERT_TRUE(mDisplay.WaitUntilReady()) << "Xvfb did not start on a display of its own: " << mDisplay.Error();
        std::filesystem::remove_all(mData);
        std::filesystem::create_directories(mData + "/Quilwright/Documents");
        std::filesystem::create_directories(BuildFile("test-output"));
        // A user who has installed, has no recent project and has seen the help.
        std::ofstream(mData + "/Quilwright/Documents/GlobalSettings.dat")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Root FileVersion=\"1.000000\" RecentProject=\"\" AutoSaved=\"false\" InstallerVersion=\"9\" "
               "IntroHelp=\"5\"/>\n";
        RemoveDiskCapture(mAudio);
    }
    // The tools a trial drives the program with are part of the test set-up
    // (scripts/setup-deps installs them): one missing fails the trial.
    static void RequireTools(std::initializer_list<const char*> tools)
    {
        for (const char* tool : tools)
            ASSERT_TRUE(HasTool(tool)) << tool << " is not installed; scripts/setup-deps installs it";
    }
    std::string Documents(const std::string& name) const { return mData + "/Quilwright/Documents/" + name; }
    // A first start instead: the installer puts the kits in place; no recent
    // project, the help seen.
    void WriteFirstStartSettings() const
    {
        std::ofstream(Documents("GlobalSettings.dat"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Root FileVersion=\"1.000000\" RecentProject=\"\" AutoSaved=\"false\" IntroHelp=\"5\"/>\n";
    }
    // The stereo frames the disk device has written so far.
    size_t Frames() const { return DiskCaptureFrames(mAudio); }
    // Until the disk device has written the frames: the program's own clock.
    // One that runs out says how far the program's audio got.
    [[nodiscard]] ::testing::AssertionResult WaitForFrames(size_t frames, double seconds = 60.0) const
    {
        if (WaitUntil([&] { return Frames() >= frames; }, seconds))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "waited " << seconds << " s for the program's audio to reach frame "
                                             << frames << "; the disk device stopped at " << Frames();
    }
    // The data home removed; a failed trial keeps what the program played
    // beside its screenshots.
    void CleanUp(bool failed)
    {
        if (failed)
            KeepDiskCapture(mAudio, BuildFile("test-output/" + mShotPrefix + "-capture.raw"));
        std::filesystem::remove_all(mData);
        std::filesystem::remove(mData + "-leaks.supp");
        RemoveDiskCapture(mAudio);
    }

    [[nodiscard]] static bool WaitUntil(const std::function<bool()>& condition, double seconds = 30.0,
                                        std::chrono::milliseconds poll = std::chrono::milliseconds(50))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(poll);
        }
        return condition();
    }

    // xdotool's input on the program's window, then the wait until the
    // program has taken it and drawn after it.
    void Input(const std::string& actions)
    {
        Send("xdotool " + actions);
        Settle();
    }
    // An input tool run to its end, which the display's Send waits for
    // however long a busy machine stalls it; one that failed says so in the
    // log.
    void Send(const std::string& command)
    {
        if (const int status = mDisplay.Send(command); status != 0)
            Log("\"" + command + "\" ended with status " + std::to_string(status));
    }
    std::string MoveTo(int x, int y) const
    {
        return "mousemove --window " + mWindow + " " + std::to_string(x) + " " + std::to_string(y);
    }
    // A finger's press: down and up in different frames.
    void Tap(int x, int y) { Input(MoveTo(x, y) + " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1"); }
    // A tap, then the wait until the program shows what it does and stands
    // still: an alert or page caught fading in takes no taps yet. A shot is
    // kept when it never shows.
    [[nodiscard]] bool TapUntil(int x, int y, const std::function<bool()>& shown)
    {
        Tap(x, y);
        if (!WaitUntil(shown))
        {
            Keep(Shot("probe"), "failed-tap-" + std::to_string(x) + "-" + std::to_string(y));
            return false;
        }
        if (!mMovingScreen)
            StillShot("probe");
        return true;
    }
    // The same for a pixel.
    [[nodiscard]] bool TapUntil(int x, int y, int probeX, int probeY, const std::function<bool(const cRGB&)>& shown)
    {
        return TapUntil(x, y, [&] { return shown(Pixel(Shot("probe"), probeX, probeY)); });
    }
    // Until the window shows the page the next step needs, and then stands
    // still (a moving screen only shows it). A page comes in the frame that
    // takes its input, or a few after; the frames allowed only tell a
    // program that never shows it, and a wait that runs out names the page
    // and keeps the last shot. The log says which page came, and when.
    [[nodiscard]] ::testing::AssertionResult WaitForPage(const cTrialPage& page)
    {
        const auto start = std::chrono::steady_clock::now();
        cScreenshot shot = Shot("probe");
        int frames = 0;
        while (!page.shows(shot))
        {
            if (frames >= kPageFrames || !mProgram || mProgram->HasExited())
            {
                const std::string kept = "no-" + ShotName(page.name);
                Keep(shot, kept);
                return ::testing::AssertionFailure()
                       << "waited " << frames << " of the program's frames for " << page.name
                       << (frames < kPageFrames ? ", until the program ended" : "")
                       << ": it never showed; the last shot is " << mShotPrefix << "-" << kept << ".png";
            }
            Settle();
            frames += kSettleFrames;
            shot = Shot("probe");
        }
        if (!mMovingScreen)
            StillShot("probe");
        Log(page.name + " shown after " + SecondsSince(start));
        return ::testing::AssertionSuccess();
    }
    // A double click, checked where it lands. Its two clicks are stamped
    // when the display server takes them, and a sender stalled between them
    // past the double-tap time (a busy machine) makes two taps of it, which
    // leave the page it was made on showing: then it is made again, which
    // two taps on that spot allow, and the log says so. Anything else is
    // waited for as the page it opens.
    [[nodiscard]] ::testing::AssertionResult DoubleClickUntil(int x, int y, const cTrialPage& from,
                                                              const cTrialPage& to)
    {
        for (int attempt = 0; attempt < kDoubleClickAttempts; ++attempt)
        {
            // Made again, it waits out the double-tap time first: its first
            // click would otherwise end the series the two taps began.
            Input((attempt > 0 ? "sleep " + std::to_string(kStalledClickGap) + " " : std::string()) +
                  DoubleClickActions(x, y));
            const cScreenshot landed = mMovingScreen ? Shot("probe") : StillShot("probe");
            if (to.shows(landed) || !from.shows(landed))
                return WaitForPage(to);
            ++mInputsMadeAgain;
            Log("the double click at (" + std::to_string(x) + ", " + std::to_string(y) + ") was taken as two taps, " +
                from.name + " still shown: made again");
        }
        return ::testing::AssertionFailure()
               << kDoubleClickAttempts << " double clicks at (" << x << ", " << y << ") on " << from.name
               << " were each taken as two taps: " << to.name << " never showed";
    }
    // Two taps on one spot within the double-tap time (0.3 s between their
    // presses, by the display server's stamps) are a double tap, which some
    // controls take otherwise: a strip's mute band solos on one. A tap of its
    // own on the spot of the last waits that time out first, on the sender's
    // clock, which the stamps follow.
    void WaitOutDoubleTap() { Send("xdotool sleep " + std::to_string(kStalledClickGap)); }
    // Two clicks as a person makes a double click, or, once after
    // mStallNextDoubleClick is set, as a stalled sender makes it.
    std::string DoubleClickActions(int x, int y)
    {
        const double gap = std::exchange(mStallNextDoubleClick, false) ? kStalledClickGap : kClickGap;
        return MoveTo(x, y) + " sleep 0.1 click 1 sleep " + std::to_string(gap) + " click 1";
    }
    // A line of the trial's log, which a failure's output shows.
    static void Log(const std::string& line)
    {
        std::printf("trial: %s\n", line.c_str());
        std::fflush(stdout);
    }
    static std::string SecondsSince(std::chrono::steady_clock::time_point start)
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char text[32];
        std::snprintf(text, sizeof(text), "%.1f s", seconds);
        return text;
    }
    // A page's name as a file name: its words joined by dashes.
    static std::string ShotName(const std::string& name)
    {
        std::string file;
        for (const char c : name)
            if (std::isalnum(static_cast<unsigned char>(c)))
                file += c;
            else if (!file.empty() && file.back() != '-')
                file += '-';
        while (!file.empty() && file.back() == '-')
            file.pop_back();
        return file;
    }
    // A finger dragged from the spot by the distance, in steps a frame apart;
    // with the right button, two fingers mirrored about the spot.
    void Drag(int x, int y, int dx, int dy, int button = 1) { Input(DragActions(x, y, dx, dy, button)); }
    std::string DragActions(int x, int y, int dx, int dy, int button = 1) const
    {
        const std::string held = std::to_string(button);
        std::string actions = MoveTo(x, y) + " sleep 0.1 mousedown " + held;
        for (int step = 1; step <= 6; ++step)
            actions += " sleep 0.05 " + MoveTo(x + dx * step / 6, y + dy * step / 6);
        return actions + " sleep 0.1 mouseup " + held;
    }
    void Click(int x, int y) { Input(MoveTo(x, y) + " click 1"); }
    void Key(const char* name) { Input("key --clearmodifiers " + std::string(name)); }

    // The program stopped while the hold lives: it draws nothing, so what it
    // shows for a moment stays on screen for the shots.
    class cHold
    {
    public:
        explicit cHold(cProgram& program) : mProgram(program) { mProgram.Signal(SIGSTOP); }
        ~cHold() { mProgram.Signal(SIGCONT); }
        cHold(const cHold&) = delete;
        cHold& operator=(const cHold&) = delete;
        // Lets the program run until the condition holds, then stops it again.
        void RunUntil(const std::function<bool()>& condition)
        {
            mProgram.Signal(SIGCONT);
            WaitOut(condition);
            mProgram.Signal(SIGSTOP);
        }

    private:
        cProgram& mProgram;
    };

    // Until the program has taken the input sent so far and drawn the frame
    // that took it: pings answered by its frames in turn. The first frame
    // takes the input ahead of its ping; the next reads its ping after
    // drawing that one. A frame stopped between its event pump's last read
    // and the pump's end (a busy machine, a hold) answers the ping sent next
    // in the same pump: a third ping makes up for it. A trial without a
    // program or window only waits for nothing.
    void Settle() { SettleBy(nullptr); }
    // The same with the held program let run for each frame alone.
    void Settle(cHold& hold) { SettleBy(&hold); }
    void SettleBy(cHold* hold)
    {
        if (!mProgram || mWindow.empty())
            return;
        for (int frame = 0; frame < kSettleFrames; ++frame)
            if (!Frame(hold))
            {
                ADD_FAILURE() << NoFrame() << " before the program drew its input";
                return;
            }
    }
    // Until the program's frame loop has answered a ping sent now, so has
    // taken every input sent before it; held, the program is let run for it
    // alone. However long a busy machine makes the frame take: what it
    // decides is the program's pace, and ctest's time per entry ends a
    // program that hangs. False when the program ended first, or no ping
    // could be sent.
    [[nodiscard]] bool Frame(cHold* hold = nullptr)
    {
        const uint32_t ping = mPing.Send(mWindow);
        const auto come = [&] { return ping == 0 || mPing.Answered(ping) || mProgram->HasExited(); };
        if (hold)
            hold->RunUntil(come);
        else
            WaitOut(come);
        return mPing.Answered(ping);
    }
    // Why Frame found no frame.
    std::string NoFrame() { return mProgram->HasExited() ? "the program ended" : "no ping reached the program"; }
    // Until the condition holds, however long it takes; a line of the log
    // every minute says how long, for a trial that ctest ends.
    static void WaitOut(const std::function<bool()>& condition)
    {
        const auto start = std::chrono::steady_clock::now();
        auto nextLine = start + std::chrono::minutes(1);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() >= nextLine)
            {
                Log("waiting for a frame of the program: " + SecondsSince(start) + " so far");
                nextLine += std::chrono::minutes(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A finger dragged as Drag drags it, given to the program held from
    // before the press, a step at a time, each taken in a frame of its own
    // (as Settle waits). A status message lasts its seconds (1.5 for most),
    // which a busy machine's shots may outlast, and so may the sender and the
    // trial between the drag's last move and a hold begun after it; held, it
    // stays until the hold goes. What the drag shows is waited for by
    // StepUntil on the hold.
    std::unique_ptr<cHold> HeldDrag(int x, int y, int dx, int dy)
    {
        auto hold = std::make_unique<cHold>(*mProgram);
        // The pointer rests on the spot a frame before the press, as Drag's does.
        Input(*hold, MoveTo(x, y));
        Input(*hold, "mousedown 1");
        for (int step = 1; step <= 6; ++step)
            Input(*hold, MoveTo(x + dx * step / 6, y + dy * step / 6));
        Input(*hold, "mouseup 1");
        return hold;
    }
    // One step of an arrow that repeats while it is held (a spin button's,
    // a cheek's, the desk's paging button). The repeat counts the program's
    // frames and steps again 12 frames (0.2 s) after the press, so a tap
    // whose sender a busy machine stalls before the release steps twice or
    // more. The press and its release are given to the held program, which
    // takes them in one frame and takes the press's step once, however long
    // the sender takes. Checked where it lands: the held program is let run
    // a frame at a time until the region shows something else. A press that
    // shows no step within its frames never landed, as the frame loop has
    // taken all that was sent before their pings: it is made again, and the
    // log says so; no step was taken, so none is taken twice. One that never
    // steps fails saying so, its last shot kept.
    [[nodiscard]] ::testing::AssertionResult StepArrow(int x, int y, const cTrialRegion& changes)
    {
        const std::string arrow = "the arrow at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        cHold hold(*mProgram);
        const std::string before = changes.Of(Shot("probe"));
        cScreenshot after;
        for (int attempt = 0; attempt < kArrowAttempts; ++attempt)
        {
            if (attempt > 0)
            {
                ++mInputsMadeAgain;
                Log("the press of " + arrow + " showed no step in " + std::to_string(kArrowFrames) +
                    " frames: made again");
            }
            Send("xdotool " + MoveTo(x, y) + " " + PressActions());
            ::testing::AssertionResult stepped = StepUntil(
                hold, "the step of " + arrow + " in " + changes.name,
                [&] { return changes.Of(after = Shot("probe")) != before; }, kArrowFrames);
            if (stepped || mProgram->HasExited())
                return stepped;
        }
        const std::string kept = "unstepped-" + ShotName(changes.name);
        Keep(after, kept);
        return ::testing::AssertionFailure()
               << kArrowAttempts << " presses of " << arrow << ", each followed by " << kArrowFrames
               << " of the program's frames let run one at a time: " << changes.name
               << " never showed a step; the last shot is " << mShotPrefix << "-" << kept << ".png";
    }
    // A press and its release as a hand gives them, or, once after
    // mStallNextPress is set, as a stalled sender gives them, or, once after
    // mLoseNextPress is set, none: the pointer moves, but the press is lost.
    std::string PressActions()
    {
        if (std::exchange(mLoseNextPress, false))
            return "";
        if (!std::exchange(mStallNextPress, false))
            return "mousedown 1 mouseup 1";
        return "mousedown 1 sleep " + std::to_string(kStalledPressSeconds) + " mouseup 1";
    }
    // Input given to the held program, taken as Input takes it: a press and
    // its release given apart land in different frames.
    void Input(cHold& hold, const std::string& actions)
    {
        Send("xdotool " + actions);
        Settle(hold);
    }
    // The held program let run a frame at a time until the condition holds
    // (looked at while it is held), so a state that lasts a few frames, or
    // work that would end while a busy machine takes a screenshot, is caught.
    // Bounded by the program's frames, never by seconds: a frame is waited
    // for however long a busy machine takes over it (Frame). One that runs
    // out says what it waited for and how many frames it let the program
    // draw.
    [[nodiscard]] ::testing::AssertionResult StepUntil(cHold& hold, const std::string& what,
                                                       const std::function<bool()>& condition, int frames = kStepFrames)
    {
        for (int frame = 0; !condition(); ++frame)
        {
            if (frame == frames)
                return ::testing::AssertionFailure()
                       << "waited " << frames << " of the program's frames, let run one at a time, for " << what
                       << ": it never came";
            if (!Frame(&hold))
                return ::testing::AssertionFailure() << NoFrame() << " after " << frame
                                                     << " of its frames let run one at a time, waiting for " << what;
        }
        return ::testing::AssertionSuccess();
    }

    // StepUntil with a page that must stay on screen meanwhile, the
    // condition judged on each frame's shot: the first frame that shows
    // something else fails the wait at once, its shot kept, where waiting
    // on for the condition would only tell it frames or minutes later.
    [[nodiscard]] ::testing::AssertionResult StepUntilOn(cHold& hold, const cTrialPage& page, const std::string& what,
                                                         const std::function<bool(const cScreenshot&)>& condition,
                                                         int frames = kStepFrames)
    {
        cScreenshot shot;
        bool gone = false;
        ::testing::AssertionResult result = StepUntil(
            hold, what,
            [&] {
                shot = Shot("probe");
                gone = !page.shows(shot);
                return gone || condition(shot);
            },
            frames);
        if (!gone)
            return result;
        const std::string kept = "no-" + ShotName(page.name);
        Keep(shot, kept);
        return ::testing::AssertionFailure() << page.name << " went while the trial waited for " << what
                                             << "; the shot is " << mShotPrefix << "-" << kept << ".png";
    }

    // A screenshot of the window; a named one is kept under test-output as
    // <prefix>-<name>.png, a "probe" only looked at.
    cScreenshot Shot(const std::string& name)
    {
        cScreenshot shot = mShots.Take(mWindow);
        EXPECT_FALSE(shot.Empty()) << "no screenshot of window " << mWindow << " for " << name;
        if (name != "probe" && !shot.Empty())
        {
            EXPECT_TRUE(Keep(shot, name)) << name;
        }
        return shot;
    }
    // A screenshot once the window shows still: with a frame of the
    // program's drawn since the last shot, the picture repeats one taken
    // earlier in this wait, so no fade or slide is under way (they never
    // repeat a picture). With nothing moving two shots in a row agree; a
    // blinking button (an edited preset's WRITE) rests between its fades,
    // and on a busy machine every two shots in a row may straddle a fade,
    // so a return to a resting picture counts too. A program stalled by a
    // busy machine draws no frame, and the wait waits for it too. A window
    // that never stands still is a failure; fades, slides and messages last
    // a count of the program's frames, which an overloaded machine draws a
    // few a second, so the wait allows for minutes, as a first start does.
    cScreenshot StillShot(const std::string& name)
    {
        cScreenshot now = Shot("probe");
        std::unordered_set<size_t> seen = {now.Hash()};
        EXPECT_TRUE(WaitUntil(
            [&] {
                Settle();
                now = Shot("probe");
                return !seen.insert(now.Hash()).second;
            },
            kFirstStartSeconds))
            << "the window never stood still for " << name;
        if (name != "probe")
        {
            EXPECT_TRUE(Keep(now, name)) << name;
        }
        return now;
    }
    // A screenshot kept under test-output, for a failure to point at; its path.
    std::string KeepShot(const std::string& name)
    {
        Shot(name);
        return BuildFile("test-output/" + mShotPrefix + "-" + name + ".png");
    }
    // A screenshot kept under test-output as <prefix>-<name>.png.
    bool Keep(const cScreenshot& shot, const std::string& name) const
    {
        std::string path = BuildFile("test-output/");
        path += mShotPrefix;
        path += "-";
        path += name;
        path += ".png";
        return shot.SavePng(path);
    }
    static cRGB Pixel(const cScreenshot& shot, int x, int y) { return shot.At(x, y); }
    // The bytes of a region of a screenshot, to compare between shots.
    static std::string Region(const cScreenshot& shot, int x, int y, int width, int height)
    {
        return shot.Region(x, y, width, height);
    }
    // The same of a fresh screenshot.
    std::string Region(int x, int y, int width, int height) { return Shot("probe").Region(x, y, width, height); }
    // The same for a region: an opening fade, like the start-up cover's, has
    // ended.
    [[nodiscard]] bool WaitUntilStill(int x, int y, int width, int height)
    {
        std::string last = Region(x, y, width, height);
        return WaitUntil([&] {
            Settle();
            const std::string now = Region(x, y, width, height);
            const bool still = now == last;
            last = now;
            return still;
        });
    }
    // The program on the display with the disk device, its window found and
    // focused and the start-up cover gone (mWindow stays empty when no
    // window showed); with more environment, files handed on its command
    // line, another program file.
    std::unique_ptr<cProgram> StartProgram(const char* device = "-desktop", std::vector<std::string> environment = {},
                                           std::vector<std::string> documents = {},
                                           std::string programFile = BuildFile("bin/quilwright"))
    {
        std::unique_ptr<cProgram> program =
            LaunchProgram(device, std::move(environment), std::move(documents), std::move(programFile));
        if (!mWindow.empty())
        {
            EXPECT_TRUE(WaitUntilUncovered()) << "the main screen never showed";
        }
        return program;
    }
    // The same up to the window's focus.
    std::unique_ptr<cProgram> LaunchProgram(const char* device = "-desktop", std::vector<std::string> more = {},
                                            std::vector<std::string> documents = {},
                                            std::string programFile = BuildFile("bin/quilwright"))
    {
        std::vector<std::string> environment = mDisplay.ClientEnvironment();
        // The software renderer's threads are kept to two: trials run side by
        // side, and one thread a core for each would crowd the machine.
        environment.insert(environment.end(),
                           {"SDL_VIDEODRIVER=x11", "LP_NUM_THREADS=2", LeakOptionsForX11(mData + "-leaks.supp")});
        if (mDiskAudio)
            environment.insert(environment.end(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mAudio});
        environment.insert(environment.end(), more.begin(), more.end());
        auto program = std::make_unique<cProgram>(device, environment, mData, std::move(documents), programFile);
        mProgram = program.get();
        mWindow.clear();
        if (!program->Started())
            return program;
        EXPECT_TRUE(WaitUntil(
            [&] {
                mWindow = mWindows.FindShown(kProgramTitle);
                return !mWindow.empty() || program->HasExited();
            },
            kFirstStartSeconds, kWindowLook))
            << "the program neither showed its window nor ended within " << kFirstStartSeconds << " s";
        if (mWindow.empty())
            return program;
        mDisplay.Run("xdotool windowfocus --sync " + mWindow);
        return program;
    }
    // Until the menu button at the top left shows, and shows still: the
    // start-up cover, a plain fill while the project loads and a fade after,
    // takes every tap until its fade begins, and a slow machine shows it for
    // seconds (a first start's installer for longer). Whether it showed.
    [[nodiscard]] bool WaitUntilUncovered()
    {
        std::string last;
        return WaitUntil(
            [&] {
                Settle();
                const std::string now = Region(0, 0, 50, 30);
                const bool shown = now == last && !IsPlain(now);
                last = now;
                return shown;
            },
            kFirstStartSeconds);
    }
    // The window closed as the desktop closes it: the program keeps the
    // project and ends with status 0. The time allowed only tells a hang: the
    // close saves the project and the sanitizer build checks for leaks at
    // the end, which an overloaded machine stretches past ten seconds.
    void Close(cProgram& program)
    {
        program.Signal(SIGTERM);
        ASSERT_TRUE(program.WaitForExit(kExitSeconds)) << "still running " << kExitSeconds << " s after SIGTERM";
        EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
        if (mProgram == &program)
            mProgram = nullptr;
    }
    // The song of the untitled project the program made and kept on closing.
    std::string SavedSong() const
    {
        std::error_code error;
        // A project saved before is kept beside its save, in an auto-save of
        // its own folder: the newest, named by when it was written.
        for (const auto& entry : std::filesystem::directory_iterator(Documents("User/Projects"), error))
        {
            const std::vector<std::string> autoSaves = AutoSaveSlots::SlotsOf(entry.path().string());
            for (const std::string& song : {autoSaves.empty() ? std::string() : autoSaves.back() + "/Package.sng.as",
                                            (entry.path() / "Package.sng").string()})
                if (!song.empty() && std::filesystem::exists(song))
                    return song;
        }
        return "";
    }
    // Whether every pixel of a region read with Region has one colour.
    static bool IsPlain(const std::string& rgb)
    {
        for (size_t i = 3; i + 2 < rgb.size(); i += 3)
            if (rgb.compare(i, 3, rgb, 0, 3) != 0)
                return false;
        return true;
    }
    // What the program played into the disk device, read once it has closed:
    // its dropouts taken out, and a frame counted by Frames() found again
    // with FromFile.
    cDiskCapture Capture() const
    {
        cDiskCapture capture = ReadDiskCapture(mAudio);
        EXPECT_TRUE(capture.Whole()) << "the capture is not what the program played: " << capture.Fault();
        return capture;
    }
    // Onsets of sound after at least 50 ms at or below the quiet level.
    static std::vector<size_t> Onsets(const std::vector<int16_t>& samples, int quietLevel = 0)
    {
        std::vector<size_t> onsets;
        size_t quiet = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            if (std::abs(int(samples[i])) <= quietLevel)
            {
                ++quiet;
                continue;
            }
            if (quiet > size_t(kTrialSampleRate * 0.05) || (onsets.empty() && i > 0 && quiet == i))
                onsets.push_back(i);
            quiet = 0;
        }
        return onsets;
    }

    cVirtualDisplay mDisplay;
    cFramePing mPing;
    cWindowShot mShots;
    cWindowSearch mWindows;
    cProgram* mProgram = nullptr;
    // Set while the screen moves on its own (a song playing, its meters
    // moving): taps then wait for what they show only.
    bool mMovingScreen = false;
    // Whether the program plays into the audio file; the dummy device otherwise.
    bool mDiskAudio = true;
    // Set, the next double click is sent as a stalled sender sends it.
    bool mStallNextDoubleClick = false;
    // Set, the next arrow's press is released as a stalled sender releases it.
    bool mStallNextPress = false;
    // Set, the next arrow's press is lost on its way.
    bool mLoseNextPress = false;
    // The inputs taken otherwise than meant and made again.
    int mInputsMadeAgain = 0;
    std::string mWindow;
    const std::string mData;
    const std::string mAudio;
    const std::string mShotPrefix;
};

// A trial of one program on its display, its data home made before each test
// and removed after it.
class cProgramTrial : public ::testing::Test, public cProgramOnDisplay
{
protected:
    cProgramTrial(const char* dataName, const char* shotPrefix) : cProgramOnDisplay(dataName, shotPrefix) {}

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Prepare()); }
    void TearDown() override { CleanUp(HasFailure()); }
};
