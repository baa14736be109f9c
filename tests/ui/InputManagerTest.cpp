/*
 * Checks how touches, keys and characters are filtered, counted and handed to handlers. Most tests
 * call the manager or its touch tracker directly with made-up times and codes, then compare what a
 * recording handler received. One runs the platform shell with queued SDL clicks to cover late
 * reading, and another maps touch positions through a renderer that does no drawing. The manager,
 * renderer and display metrics are reached through global state, so the fixtures set them up and
 * put them back around each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "SdlEvents.h"
#include "base/Clock.h"
#include "base/FastMath.h"
#include "platform/ApplicationBase.h"
#include "platform/DisplayMetrics.h"
#include "platform/PlatformShell.h"
#include "render/Renderer.h"
#include "ui/InputManager.h"

namespace
{
// Receives events just by existing: construction puts it in the manager's handler list and
// destruction takes it out. It therefore has to be created after the manager, and creation order
// decides which handler is asked first.
class cRecordingHandler : public cInputEventHandler
{
public:
    explicit cRecordingHandler(bool takesEvents = true) : mTakesEvents(takesEvents) {}

    bool HandleTouchEvent(int32_t type, cTouch* touch) override
    {
        // Copies the values out, because the tracker reuses its touch objects and a kept pointer
        // would later show another touch.
        touchEvents.push_back({type, touch->id, touch->position.X, touch->position.Y});
        return mTakesEvents;
    }
    bool HandleKeyEvent(const cKeyEvent* event) override
    {
        keyEvents.push_back(*event);
        return mTakesEvents;
    }

    struct cTouchEvent
    {
        int32_t type;
        int32_t id;
        float x, y;
    };
    std::vector<cTouchEvent> touchEvents;
    std::vector<cKeyEvent> keyEvents;

private:
    // The answer to each event: true stops the manager offering it to later handlers, false lets
    // it go on.
    bool mTakesEvents;
};

class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the pixel density, since the tap test works out distances in millimetres from 96
        // dpi.
        SetDisplayMetricsForClass(kDeviceClassDesktop);
        manager = std::make_unique<cInputManager>();
        ASSERT_TRUE(manager->Init());
        handler = std::make_unique<cRecordingHandler>();
    }
    void TearDown() override
    {
        // The handler goes first, while the manager whose list it is in still exists.
        handler.reset();
        manager.reset();
        ResetDisplayMetrics();
    }

    // Begins and ends a touch at once and returns its tap count. The time is passed in, so tests
    // need no real waiting.
    int32_t Tap(float x, float y, double time)
    {
        cTouchTracker& tracker = manager->GetTouchTracker();
        cTouch* touch = tracker.BeginTouchAt(1, x, y, time);
        // Read before EndTouch, which frees the touch for reuse.
        const int32_t taps = touch->tapCount;
        manager->EndTouch(touch);
        return taps;
    }

    std::unique_ptr<cInputManager> manager;
    std::unique_ptr<cRecordingHandler> handler;
};

TEST_F(InputManagerTest, CountsTapsOfASpotWithinThreeTenthsOfASecondOfTheLast)
{
    EXPECT_EQ(Tap(100, 100, 10.0), 1);
    EXPECT_EQ(Tap(100, 100, 10.2), 2);
    // The limit runs from the previous tap, not the first: this one comes 0.45 s after the first
    // and still counts as the third.
    EXPECT_EQ(Tap(101, 99, 10.45), 3); // 0.25 s after the second tap
    // 50 pixels at 96 dpi are 13.2 mm: another spot.
    EXPECT_EQ(Tap(150, 100, 10.5), 1);
    // 0.35 s after the previous tap of that spot.
    EXPECT_EQ(Tap(150, 100, 10.85), 1);
    // 40 pixels (10.6 mm) away is still the same spot.
    EXPECT_EQ(Tap(190, 100, 11.0), 2);
}

// Reports success without creating anything, so the shell can run its frame loop with no renderer.
bool CreateNoRenderer() { return true; }
void DestroyNoRenderer() {}

// The window and frame loop around the input manager. A double click on its
// first two frames, the second click 0.1 s after the first; the second frame
// takes 0.4 s, as a busy machine's may, so the second click is read long
// after the first.
class cLateFrameApplication : public cApplicationBase
{
public:
    cLateFrameApplication() : cApplicationBase("")
    {
        // Large enough for the clicks at (100, 100) to fall inside the window.
        mWindowWidth = 320;
        mWindowHeight = 240;
    }

    bool Update() override
    {
        ++mFrames;
        // Taken from SDL's millisecond clock, the one event timestamps use.
        if (mFrames == 1)
            mFirstClick = SDL_GetTicks();
        if (mFrames <= 2)
        {
            // Frame 1 stamps its click at the first click's time and frame 2 at exactly 100 ms
            // later, however long the first frame really took.
            const Uint32 made = mFirstClick + Uint32(100 * (mFrames - 1));
            PushMouseButtonMadeAt(made, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, Uint8(mFrames), 100, 100);
            PushMouseButtonMadeAt(made, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, Uint8(mFrames), 100, 100);
        }
        // Stalls after the second click is queued, so the click waits while the frame is busy. It
        // polls the clock that cTapCounter reads, so the measured gap can be compared with 0.4.
        if (mFrames == 2)
            for (const double start = GetSeconds(); GetSeconds() - start < 0.4;)
                SDL_Delay(10);
        // Quits one frame after the last click was pushed, so both clicks are ahead of the quit
        // event in the queue.
        if (mFrames == 3)
        {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return true;
    }

private:
    Uint32 mFirstClick = 0;
    int mFrames = 0;
};

class cTapCounter : public cInputEventHandler
{
public:
    bool HandleTouchEvent(int32_t type, cTouch* touch) override
    {
        // Counts presses alone; moves and releases are taken but not recorded, so one click adds
        // one entry.
        if (type == kTouchDown)
        {
            taps.push_back(touch->tapCount);
            // The moment of delivery, as opposed to the time stamped on the event.
            readAt.push_back(GetSeconds());
        }
        return true;
    }
    std::vector<int32_t> taps;
    std::vector<double> readAt;
};

// Taps are counted by when they were made: a double click whose second click
// a busy frame holds off for 0.4 s is still a double tap.
TEST_F(InputManagerTest, ADoubleClickReadLateIsStillADoubleTap)
{
    // The final 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The fixture's handler takes whatever it is offered and comes first in the list, so the
    // counter would get nothing while it exists.
    handler.reset();
    cTapCounter counter;
    {
        cPlatformShell shell(new cLateFrameApplication(), {&CreateNoRenderer, &DestroyNoRenderer, nullptr, nullptr});
        ASSERT_EQ(shell.Run(), kExitNormal);
    }
    ASSERT_EQ(counter.taps.size(), 2u);
    // Proves the delay really happened. The clicks are read at least 0.4 s apart, beyond the 0.3 s
    // limit, so the double tap below can come just from their stamps, 0.1 s apart.
    EXPECT_GE(counter.readAt[1] - counter.readAt[0], 0.4) << "the second click was read after the long frame";
    EXPECT_EQ(counter.taps[1], 2);
}

TEST_F(InputManagerTest, RefusesANinthTouchAndFreesEndedOnes)
{
    cTouchTracker& tracker = manager->GetTouchTracker();
    cTouch* touches[8];
    for (int i = 0; i < 8; ++i)
        touches[i] = tracker.BeginTouchAt(i, 0, 0, 0.0);
    // All eight places are taken, so a further touch gets null instead of displacing one.
    EXPECT_EQ(tracker.BeginTouchAt(8, 0, 0, 0.0), nullptr);
    manager->EndTouch(touches[3]);
    // The freed place is used again, at the same address. Its id is now 8, so an id is not an
    // index into the places.
    EXPECT_EQ(tracker.BeginTouchAt(8, 0, 0, 0.0), touches[3]);
    EXPECT_EQ(tracker.FindTouch(8), touches[3]);
}

TEST_F(InputManagerTest, TouchesMoveWithDeltasAndEndFreed)
{
    EXPECT_TRUE(manager->TouchBegan(1, 10, 20, GetSeconds()));
    manager->TouchMoved(1, 15, 18, false);
    cTouch* touch = manager->GetTouchTracker().FindTouch(1);
    ASSERT_NE(touch, nullptr);
    // The delta is the new position less the old: 15 - 10 = 5 and 18 - 20 = -2. The start position
    // stays at 10.
    EXPECT_FLOAT_EQ(touch->delta.X, 5);
    EXPECT_FLOAT_EQ(touch->delta.Y, -2);
    EXPECT_FLOAT_EQ(touch->startPosition.X, 10);
    manager->TouchEnded(1, 16, 18);
    EXPECT_EQ(manager->GetTouchTracker().FindTouch(1), nullptr);
    manager->TouchMoved(1, 0, 0, false); // no such touch: nothing

    // Three events from four calls after the press is counted: the move for the ended touch sent
    // none.
    ASSERT_EQ(handler->touchEvents.size(), 3u);
    EXPECT_EQ(handler->touchEvents[0].type, kTouchDown);
    EXPECT_EQ(handler->touchEvents[1].type, kTouchMove);
    EXPECT_EQ(handler->touchEvents[2].type, kTouchUp);
    // The release carries its own position, 16, not the 15 of the last move.
    EXPECT_FLOAT_EQ(handler->touchEvents[2].x, 16);
}

TEST_F(InputManagerTest, FiltersKeyAutoRepeatAndStrayReleases)
{
    manager->OnKey(0, 0x1E, 'A'); // release without a press
    manager->OnKey(1, 0x1E, 'A');
    manager->OnKey(1, 0x1E, 'A'); // held: auto-repeat
    manager->OnKey(1, 0x1E, 'A');
    manager->OnKey(0, 0x1E, 'A');
    manager->OnKey(1, 0x1D, -1);  // no key code
    manager->OnKey(1, 0x00, 326); // outside the table
    // Of the seven calls, just the first press and the release that follows the repeats get
    // through.
    ASSERT_EQ(handler->keyEvents.size(), 2u);
    EXPECT_EQ(handler->keyEvents[0].action, 1);
    EXPECT_EQ(handler->keyEvents[0].keyCode, 'A');
    // Key events leave the character at -1, as character events leave the key code at -1, so a
    // handler can tell them apart.
    EXPECT_EQ(handler->keyEvents[0].character, -1);
    EXPECT_EQ(handler->keyEvents[0].scanCode, 0x1E);
    EXPECT_EQ(handler->keyEvents[1].action, 0);
}

TEST_F(InputManagerTest, FiltersCharacterAutoRepeatAndControlCharacters)
{
    manager->OnChar(1, 0x1E, 'a');
    manager->OnChar(1, 0x1E, 'a'); // repeat
    manager->OnChar(0, 0x1E, 'a');
    manager->OnChar(1, 0x1E, 'a'); // a new press after the release
    // Picks the edges of the two refused ranges: 31 ends the first, 127 and 159 bound the second,
    // and 160 below is the first accepted again.
    const int32_t dropped[] = {8, 13, 27, 31, 127, 128, 159};
    for (int32_t character : dropped)
        manager->OnChar(1, 0, character);
    manager->OnChar(1, 0, 160);
    manager->OnChar(1, 0, 0x444);

    // Press, release and second press of 'a', then 160 and 0x444; the repeat and the seven control
    // characters are missing.
    ASSERT_EQ(handler->keyEvents.size(), 5u);
    EXPECT_EQ(handler->keyEvents[0].character, 'a');
    EXPECT_EQ(handler->keyEvents[0].keyCode, -1);
    EXPECT_EQ(handler->keyEvents[1].action, 0);
    EXPECT_EQ(handler->keyEvents[2].action, 1);
    EXPECT_EQ(handler->keyEvents[3].character, 160);
    EXPECT_EQ(handler->keyEvents[4].character, 0x444);
}

TEST_F(InputManagerTest, ReleaseAllKeysReleasesInAscendingCodeOrder)
{
    manager->OnKey(1, 0x2A, 287); // left Shift first
    manager->OnKey(1, 0x1E, 'A');
    // Drops the two presses, so that what is counted next is releases alone.
    handler->keyEvents.clear();

    manager->ReleaseAllKeys();
    ASSERT_EQ(handler->keyEvents.size(), 2u);
    EXPECT_EQ(handler->keyEvents[0].keyCode, 'A');
    EXPECT_EQ(handler->keyEvents[0].action, 0);
    // ReleaseAllKeys is given no codes, so the scan code must have been remembered from the press.
    EXPECT_EQ(handler->keyEvents[0].scanCode, 0x1E);
    EXPECT_EQ(handler->keyEvents[1].keyCode, 287);
    EXPECT_EQ(handler->keyEvents[1].scanCode, 0x2A);
    EXPECT_EQ(manager->keyState[int('A')], 0);

    // Nothing is down any more: a second call and a late release send nothing.
    manager->ReleaseAllKeys();
    manager->OnKey(0, 0x1E, 'A');
    EXPECT_EQ(handler->keyEvents.size(), 2u);
}

TEST_F(InputManagerTest, OffersEventsToHandlersInOrderUntilOneTakesThem)
{
    // Removes the fixture's handler, which would otherwise take the event before the three below
    // are asked.
    handler.reset();
    auto declining = std::make_unique<cRecordingHandler>(false);
    auto taking = std::make_unique<cRecordingHandler>(true);
    auto last = std::make_unique<cRecordingHandler>(true);
    manager->OnKey(1, 0x1E, 'A');
    EXPECT_EQ(declining->keyEvents.size(), 1u);
    EXPECT_EQ(taking->keyEvents.size(), 1u);
    EXPECT_TRUE(last->keyEvents.empty());

    taking.reset(); // a deleted handler leaves the list
    manager->OnKey(0, 0x1E, 'A');
    EXPECT_EQ(last->keyEvents.size(), 1u);
    // The declining handler and the last one remain.
    EXPECT_EQ(manager->GetHandlers().GetCount(), 2u);
}

TEST_F(InputManagerTest, InitialisesOnce)
{
    EXPECT_FALSE(manager->Init());
    EXPECT_EQ(gInputManager, manager.get());
    // Reverses the usual order: the fixture's handler outlives the manager here and is destroyed
    // in TearDown with no manager left.
    manager.reset();
    EXPECT_EQ(gInputManager, nullptr);
    EXPECT_EQ(GetInputTarget(), nullptr);
}

// A renderer that only keeps the screen state.
class cScreenOnlyRenderer : public cRenderer
{
public:
    // Drawing calls do nothing and no texture is made. Screen size and orientation are not
    // overridden, so cRenderer's own handling of them is what the test uses.
    cDeviceTexture* CreateDeviceTexture(const cPVRImage&) override { return nullptr; }
    void Clear(uint32_t) override {}
    void Present() override {}
    void SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void DrawArrays(ePrimitive, const cVertexFormat&, const void*, uint32_t) override {}
    void DrawIndexed(ePrimitive, const cVertexFormat&, const void*, uint32_t, const uint16_t*, uint32_t) override {}
    void SetClearDepth(float) override {}
    void SetClearColour(uint32_t) override {}
    void SetCullMode(eCullMode) override {}
    void SetDepthFunc(eDepthFunc) override {}
    void SetColour(uint32_t) override {}
    void SetBlendMode(eBlendMode) override {}
    void SetProjectionMatrix(const cMatrix44&) override {}
    void SetModelMatrix(const cMatrix44&) override {}
    void SetViewMatrix(const cMatrix44&) override {}
    void SetScissor(const cClipRect&) override {}
    void DisableScissor() override {}
    void BindTexture(int, cTexture*, eSampling) override {}
    void SetTextureSampling(int, eSampling) override {}
};

class InputManagerScreenTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        InitFastMathTables();
        // Points at a member of the fixture, so TearDown must clear it before the fixture is
        // destroyed.
        gRenderer = &renderer;
        renderer.SetScreenSize(320, 480);
        renderer.SetOrientation(0, kOrientationUpright, true);
    }
    void TearDown() override
    {
        gRenderer = nullptr;
        InputManagerTest::TearDown();
    }

    // Uses a fresh touch for each call, so no position carries over from the previous case.
    cVector2 PositionOfTouchAt(float x, float y)
    {
        cTouch touch;
        touch.SetPosition(x, y, true);
        return touch.position;
    }

    cScreenOnlyRenderer renderer;
};

TEST_F(InputManagerScreenTest, MapsTouchesToTheLogicalOrientation)
{
    struct cCase
    {
        eOrientation orientation;
        float x, y;
        float expectedX, expectedY;
    };
    // The display is 320 by 480, so the last pixel is (319, 479). A quarter turn makes the logical
    // screen 480 by 320, which sends the corner (0, 0) to x 479 one way and to y 319 the other; a
    // half turn sends it to the opposite corner. The free orientation gives (0, 0) for a touch at
    // (10, 20).
    const cCase cases[] = {
        {kOrientationUpright, 10, 20, 10, 20},
        {kOrientationUpright, -10, 1000, 0, 479}, // clamped to the display first
        {kOrientationQuarter, 0, 0, 479, 0},
        {kOrientationHalf, 0, 0, 319, 479},
        {kOrientationMinusQuarter, 0, 0, 0, 319},
        {kOrientationFree, 10, 20, 0, 0},
    };
    for (const cCase& c : cases)
    {
        renderer.SetOrientation(0, c.orientation, true);
        const cVector2 position = PositionOfTouchAt(c.x, c.y);
        EXPECT_FLOAT_EQ(position.X, c.expectedX) << "orientation " << c.orientation;
        EXPECT_FLOAT_EQ(position.Y, c.expectedY) << "orientation " << c.orientation;
    }
}
} // namespace
