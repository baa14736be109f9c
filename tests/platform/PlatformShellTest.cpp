#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FakeInputTarget.h"
#include "SdlEvents.h"
#include "base/Clock.h"
#include "base/FrameRequest.h"
#include "platform/ApplicationBase.h"
#include "platform/PlatformShell.h"
#include "platform/os/Window.h"

namespace
{
std::vector<std::string> sLog;
std::string sWindowTitle;
bool sRendererReady = true;
bool sShownAtTerminate = false;

bool CreateFakeRenderer()
{
    sLog.push_back("renderer created");
    return sRendererReady;
}

void DestroyFakeRenderer() { sLog.push_back("renderer destroyed"); }

// Logs the operations the shell calls; asks to close after three frames.
class cLoggingApplication : public cApplicationBase
{
public:
    cLoggingApplication() : cApplicationBase("")
    {
        mTitle = "Shell Test";
        mWindowWidth = 320;
        mWindowHeight = 240;
        mResizable = 1;
    }
    ~cLoggingApplication() override { sLog.push_back("deleted"); }

    void HandleWindowCreated(cOsWindow* window) override
    {
        sLog.push_back("window created");
        sWindowTitle = SDL_GetWindowTitle(window->GetSdlWindow());
        mWindow = window;
    }
    bool Initialise() override
    {
        sLog.push_back("initialise");
        return true;
    }
    bool HandleActivate() override
    {
        sLog.push_back("activate");
        return true;
    }
    void HandleResize(bool sizing, int32_t& width, int32_t& height) override
    {
        if (sizing)
        {
            width = width < 300 ? 300 : (width > 2000 ? 2000 : width);
            height = height < 200 ? 200 : (height > 1000 ? 1000 : height);
            return;
        }
        sLog.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    bool Update() override
    {
        if (++mFrames == 3)
        {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return true;
    }
    bool Render() override
    {
        sLog.push_back("frame");
        return true;
    }
    bool HandleTerminate() override
    {
        sLog.push_back("terminate");
        sShownAtTerminate = (SDL_GetWindowFlags(mWindow->GetSdlWindow()) & SDL_WINDOW_SHOWN) != 0;
        return true;
    }
    bool Shutdown() override
    {
        sLog.push_back("shutdown");
        return true;
    }

private:
    int mFrames = 0;
    cOsWindow* mWindow = nullptr;
};

class PlatformShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        sLog.clear();
        sWindowTitle.clear();
        sRendererReady = true;
    }

    int Run()
    {
        cPlatformShell shell(new cLoggingApplication(), {&CreateFakeRenderer, &DestroyFakeRenderer, nullptr, nullptr});
        return shell.Run();
    }
};

TEST_F(PlatformShellTest, StartsRunsFramesAndClosesInOrder)
{
    EXPECT_EQ(Run(), kExitNormal);
    const std::vector<std::string> expected = {
        "window created", "renderer created", "initialise", "activate", "resize 320x240",     "frame", "frame",
        "frame",          "terminate",        "shutdown",   "deleted",  "renderer destroyed",
    };
    EXPECT_EQ(sLog, expected);
    EXPECT_EQ(sWindowTitle, "Shell Test");
    // The close shows at once, however long the terminate takes.
    EXPECT_FALSE(sShownAtTerminate) << "the window stayed on screen through the terminate";
}

// Refuses the first close, as an application that must ask the user first
// does, then asks to close itself a few frames later. The close comes as a
// desktop sends it: a window close, then a quit.
class cHoldingApplication : public cLoggingApplication
{
public:
    bool Update() override
    {
        if (++mFrames == 3)
        {
            PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        }
        cLoggingApplication::Update();
        if (mHeld && ++mFramesHeld == 1)
            sShownWhileHeld = (SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_SHOWN) != 0;
        if (mFramesHeld == 2)
            RequestClose();
        return true;
    }
    bool HandleTerminate() override
    {
        cLoggingApplication::HandleTerminate();
        const bool close = mHeld;
        mHeld = true;
        return close;
    }

    static inline bool sShownWhileHeld = false;

private:
    int mFrames = 0;
    bool mHeld = false;
    int mFramesHeld = 0;
};

TEST_F(PlatformShellTest, AHeldCloseKeepsTheWindowUntilTheApplicationAsksToClose)
{
    cPlatformShell shell(new cHoldingApplication(), {&CreateFakeRenderer, &DestroyFakeRenderer, nullptr, nullptr});
    EXPECT_EQ(shell.Run(), kExitNormal);
    const std::vector<std::string> expected = {
        "window created", "renderer created",
        "initialise",     "activate",
        "resize 320x240", "frame",
        "frame",          "frame",
        "terminate",      "frame",
        "terminate",      "shutdown",
        "deleted",        "renderer destroyed",
    };
    EXPECT_EQ(sLog, expected);
    EXPECT_TRUE(cHoldingApplication::sShownWhileHeld) << "the window stayed hidden after the held close";
}

TEST_F(PlatformShellTest, ARendererThatIsNotReadyEndsTheProgramBeforeStartUp)
{
    // The error box must not wait for a click on someone's display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    sRendererReady = false;
    EXPECT_EQ(Run(), kExitNoRenderer);
    const std::vector<std::string> expected = {"window created", "renderer created", "renderer destroyed", "deleted"};
    EXPECT_EQ(sLog, expected);
}
// Which frames asked to be presented, and what the renderer answered.
std::vector<bool> sMustPresent;
std::vector<bool> sFrameIsNew;
int sFramesBegun = 0;

void BeginFakeFrame() { ++sFramesBegun; }

bool EndFakeFrame(bool mustPresent)
{
    sMustPresent.push_back(mustPresent);
    const bool isNew = sFrameIsNew[sMustPresent.size() - 1];
    return isNew || mustPresent;
}

// Runs a fixed number of frames; after the third, the window is exposed.
class cRepeatingApplication : public cApplicationBase
{
public:
    static constexpr size_t kFrames = 6;

    cRepeatingApplication() : cApplicationBase("") {}

    bool Render() override
    {
        if (++mFrames == 3)
        {
            PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        }
        if (mFrames == kFrames)
        {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return true;
    }

private:
    size_t mFrames = 0;
};

// The renderer says whether a frame differs from the one on screen; the
// shell asks for a frame to be presented anyway after a window event, until
// one has been.
TEST_F(PlatformShellTest, UnchangedFramesArePresentedOnlyAfterAWindowEvent)
{
    sMustPresent.clear();
    sFramesBegun = 0;
    sFrameIsNew = {false, false, false, false, true, false};
    {
        cPlatformShell shell(new cRepeatingApplication(),
                             {&CreateFakeRenderer, &DestroyFakeRenderer, &BeginFakeFrame, &EndFakeFrame});
        ASSERT_EQ(shell.Run(), kExitNormal);
    }
    EXPECT_EQ(sFramesBegun, int(cRepeatingApplication::kFrames));
    // The first frame is always shown (and the window's own show and focus
    // events may ask again before it); the exposure after the third frame
    // asks for the fourth.
    ASSERT_EQ(sMustPresent.size(), cRepeatingApplication::kFrames);
    EXPECT_TRUE(sMustPresent[0]);
    EXPECT_FALSE(sMustPresent[2]);
    EXPECT_TRUE(sMustPresent[3]);
    EXPECT_FALSE(sMustPresent[4]);
    EXPECT_FALSE(sMustPresent[5]);
}

// An application whose input goes to a fake target from start to shut-down.
class cFakeTargetApplication : public cApplicationBase
{
public:
    explicit cFakeTargetApplication(cFakeInputTarget& target) : cApplicationBase(""), mTarget(target) {}

    bool Initialise() override
    {
        SetInputTarget(&mTarget);
        return true;
    }
    bool Shutdown() override
    {
        SetInputTarget(nullptr);
        return true;
    }

private:
    cFakeInputTarget& mTarget;
};

// Stands in for the input manager and feeds the window a short session of
// mouse and keyboard events on its first frame; closes on the second.
class cInputApplication : public cFakeTargetApplication
{
public:
    using cFakeTargetApplication::cFakeTargetApplication;

    bool Update() override
    {
        if (++mFrames == 1)
        {
            // A right drag, then a right double-click's second press.
            PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 100, 100);
            PushMouseMove(130, 90);
            PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 130, 90);
            PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 130, 90);
            PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 130, 90);
            // The middle button is no finger.
            PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 5, 5);
            // A typed letter, then the right Shift held while the window loses the keyboard.
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 'a');
            PushText("a");
            PushKey(SDL_KEYUP, SDL_SCANCODE_A, 'a');
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        }
        else
        {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return true;
    }

private:
    int mFrames = 0;
};

// Events of every kind the window gives, each pushed alone once the frames
// have come to rest; whether the frame after it was asked for, and whether
// the frames came to rest again after it.
struct cEventCase
{
    const char* name;
    void (*push)();
    bool asked = false;
    bool rested = false;
};

void PushSizeChange()
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 400;
    event.window.data2 = 300;
    SDL_PushEvent(&event);
}

class cEventFrameApplication : public cFakeTargetApplication
{
public:
    // Frames asked for in a row after an event before the frames count as
    // not coming to rest: its own, and one more after a presented frame.
    static constexpr int kFramesToRest = 4;

    cEventFrameApplication(cFakeInputTarget& target, std::vector<cEventCase>& cases)
        : cFakeTargetApplication(target)
        , mCases(cases)
    {
    }

    bool Render() override
    {
        const bool asked = TakeFrameRequest();
        if (mPushed)
        {
            mCases[mNext].asked = asked;
            mPushed = false;
            mAskedInRow = asked ? 1 : 0;
            ++mNext;
        }
        else if (asked && ++mAskedInRow > kFramesToRest)
        {
            PushQuit();
            return true;
        }
        if (asked)
            return true;
        if (mNext > 0)
            mCases[mNext - 1].rested = true;
        if (mNext == mCases.size())
        {
            PushQuit();
            return true;
        }
        mCases[mNext].push();
        mPushed = true;
        return true;
    }

private:
    std::vector<cEventCase>& mCases;
    size_t mNext = 0;
    bool mPushed = false;
    int mAskedInRow = 0;
};

// A frame that shows nothing new is presented only where the window must be.
bool EndUnchangedFrame(bool mustPresent) { return mustPresent; }

// Every event asks for the frame that shows what it changed, whatever it
// is; frames with no event, and nothing moving, ask for none.
TEST_F(PlatformShellTest, EveryEventAsksForTheFrameAfterIt)
{
    std::vector<cEventCase> cases = {
        {"a press", [] { PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 50, 50); }},
        {"a drag", [] { PushMouseMove(60, 55); }},
        {"a release", [] { PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 60, 55); }},
        {"the pointer moving", [] { PushMouseMove(70, 60); }},
        {"a key", [] { PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 'a'); }},
        {"a character", [] { PushText("a"); }},
        {"a key's release", [] { PushKey(SDL_KEYUP, SDL_SCANCODE_A, 'a'); }},
        {"a new size", &PushSizeChange},
        {"an exposure", [] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }},
        {"the window shown", [] { PushWindowEvent(SDL_WINDOWEVENT_SHOWN); }},
        {"the window restored", [] { PushWindowEvent(SDL_WINDOWEVENT_RESTORED); }},
        {"the window maximized", [] { PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED); }},
        {"the focus lost", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }},
        {"the focus gained", [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }},
        {"the window moved", [] { PushWindowEvent(SDL_WINDOWEVENT_MOVED); }},
    };
    cFakeInputTarget target;
    {
        cPlatformShell shell(new cEventFrameApplication(target, cases),
                             {&CreateFakeRenderer, &DestroyFakeRenderer, nullptr, &EndUnchangedFrame});
        ASSERT_EQ(shell.Run(), kExitNormal);
    }
    for (const cEventCase& event : cases)
    {
        EXPECT_TRUE(event.asked) << event.name << " asked for no frame";
        EXPECT_TRUE(event.rested) << "the frames never came to rest after " << event.name;
    }
}

// Feeds a left click on its first frame, made half a second before; the
// second frame reads it. When on the program clock: the click's milliseconds
// were read after pushedAt, and the second frame's update comes after the
// events read before it (readBy).
struct sLateClickTimes
{
    double pushedAt = 0.0;
    double readBy = 0.0;
};

class cLateClickApplication : public cFakeTargetApplication
{
public:
    cLateClickApplication(cFakeInputTarget& target, sLateClickTimes& times)
        : cFakeTargetApplication(target)
        , mTimes(times)
    {
    }

    bool Update() override
    {
        if (++mFrames == 1)
        {
            mTimes.pushedAt = GetSeconds();
            PushMouseButtonMadeAt(SDL_GetTicks() - 500, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 50, 50);
            return true;
        }
        mTimes.readBy = GetSeconds();
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return true;
    }

private:
    sLateClickTimes& mTimes;
    int mFrames = 0;
};

// A press read late keeps when it was made: the touch begins half a second
// before the frame that pushed it, on the program clock. Bounded by the
// moments around the push and the read rather than by a margin, so that a
// thread held between two clock reads (a busy machine) moves no bound: a
// press timed when it is read begins half a second past the upper one.
TEST_F(PlatformShellTest, APressBeginsWhenItWasMadeNotWhenItIsRead)
{
    cFakeInputTarget target;
    sLateClickTimes times;
    {
        cPlatformShell shell(new cLateClickApplication(target, times),
                             {&CreateFakeRenderer, &DestroyFakeRenderer, nullptr, nullptr});
        ASSERT_EQ(shell.Run(), kExitNormal);
    }
    ASSERT_FALSE(target.calls.empty());
    EXPECT_EQ(target.calls[0].what, "began");
    // SDL counts whole milliseconds.
    constexpr double kMillisecond = 0.001;
    EXPECT_GE(target.calls[0].seconds, times.pushedAt - 0.5 - kMillisecond);
    EXPECT_LE(target.calls[0].seconds, times.readBy - 0.5 + kMillisecond);
}

TEST_F(PlatformShellTest, TurnsWindowEventsIntoTouchesKeysAndCharacters)
{
    cFakeInputTarget target;
    {
        cPlatformShell shell(new cInputApplication(target),
                             {&CreateFakeRenderer, &DestroyFakeRenderer, nullptr, nullptr});
        ASSERT_EQ(shell.Run(), kExitNormal);
    }
    struct cExpected
    {
        const char* what;
        int id;
        float x, y;
        int scanCode;
        int code;
    };
    const cExpected expected[] = {
        {"began", 1, 100, 100, 0, 0}, {"began", 2, 100, 100, 0, 0}, {"moved", 1, 130, 90, 0, 0},
        {"moved", 2, 70, 110, 0, 0},  {"ended", 1, 130, 90, 0, 0},  {"ended", 2, 70, 110, 0, 0},
        {"key", 1, 0, 0, 0x1E, 'A'},  {"char", 1, 0, 0, 0x1E, 'a'}, {"key", 0, 0, 0, 0x1E, 'A'},
        {"char", 0, 0, 0, 0x1E, 'a'}, {"key", 1, 0, 0, 0x36, 288},  {"release all", 0, 0, 0, 0, 0},
    };
    ASSERT_EQ(target.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const cFakeInputTarget::cCall& call = target.calls[i];
        EXPECT_EQ(call.what, expected[i].what) << i;
        EXPECT_EQ(call.id, expected[i].id) << i;
        EXPECT_FLOAT_EQ(call.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(call.y, expected[i].y) << i;
        EXPECT_EQ(call.scanCode, expected[i].scanCode) << i;
        EXPECT_EQ(call.code, expected[i].code) << i;
    }
}
} // namespace
