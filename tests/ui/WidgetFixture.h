/*
 * Supplies the ground for widget tests: a renderer that captures draws, an input manager, a widget
 * manager and probe widgets that record what reaches them. Touches go in through the input
 * manager, travel down the widget tree and end up in a probe's own records and in one log shared
 * by all probes, which shows the order between them. The fixture also sets several globals and
 * puts them back, so a test leaves nothing behind for the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/FastMath.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "render/DrawList.h"
#include "render/Image.h"
#include "support/CaptureRenderer.h"
#include "ui/InputManager.h"
#include "ui/Widget.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

// What the probes saw, in order, across all of them.
inline std::vector<std::string>& ProbeLog()
{
    // Being static in an inline function, this is one log for the whole program, so the fixture
    // clears it before each test.
    static std::vector<std::string> log;
    return log;
}

// A widget that records what reaches it. It takes touches inside its rect
// (when it is set to) and captures the touch on the way down.
class cProbeWidget : public cWidget
{
public:
    struct cTouchRecord
    {
        int32_t type;
        int32_t id;
        float x, y;
        // True when the probe got the event because it had captured the touch, wherever the finger
        // was.
        bool asCaptor;
        int captures; // the manager's capture count as the event arrived
    };

    explicit cProbeWidget(const char* name, bool takesTouches = true, bool captures = false)
        : mTakesTouches(takesTouches)
        , mCaptures(captures)
    {
        SetName(name);
    }

    // The destructor is protected, so a probe can live only on the heap and goes away through
    // Release, never through delete in a test.
    static cProbeWidget* Make(const char* name, bool takesTouches = true, bool captures = false)
    {
        return new cProbeWidget(name, takesTouches, captures);
    }

    bool Draw(cDrawList& list) override
    {
        ++draws;
        ProbeLog().push_back(std::string("draw ") + GetName());
        const cMatrix44& view = list.GetRenderer()->viewStack.Top();
        // A copy, because the stack's top changes as drawing goes on.
        lastView = view;
        return false;
    }
    void OnLayout() override { ++layouts; }
    void OnStateChange() override { ++stateChanges; }
    void CancelInput() override
    {
        ++cancels;
        ProbeLog().push_back(std::string("cancel ") + GetName());
    }
    bool HandleTouch(int32_t type, cTouch* touch, cWidget* captor) override
    {
        // Children get the touch first, and what they take is not recorded here. A captor skips
        // this step, since the event is meant for it alone.
        if (captor != this && cWidget::HandleTouch(type, touch, captor))
            return true;
        if (!HasFlags(kWidgetShown) || !mTakesTouches)
            return false;
        // A captor also gets touches outside its rect; without this exception a drag would be lost
        // as soon as it left the probe.
        if (captor != this && !GetRect().Contains(touch->position))
            return false;
        // The capture count is read before CaptureTouch below, so a touch down does not count the
        // capture it is about to cause.
        touches.push_back({type, touch->id, touch->position.X, touch->position.Y, captor == this,
                           cWidgetManager::GetInstance()->GetCaptureCount()});
        ProbeLog().push_back(std::string("touch ") + GetName());
        if (type == kTouchDown && mCaptures)
            CaptureTouch(touch->id);
        return true;
    }
    bool HandleKey(const cKeyEvent* event) override
    {
        // As with touches, a key that a child takes never gets into this probe's list.
        if (cWidget::HandleKey(event))
            return true;
        if (!HasFlags(kWidgetTakesKeys))
            return false;
        keys.push_back(*event);
        return true;
    }
    void GetSizePreferences(cVector2* minimum, cVector2* preferred) override
    {
        // With a layout the base class works out the sizes; otherwise the probe reports the two a
        // test has set.
        if (GetLayout())
        {
            cWidget::GetSizePreferences(minimum, preferred);
            return;
        }
        *minimum = minimumSize;
        *preferred = preferredSize;
    }

    int draws = 0;
    int layouts = 0;
    int stateChanges = 0;
    int cancels = 0;
    std::vector<cTouchRecord> touches;
    std::vector<cKeyEvent> keys;
    cMatrix44 lastView = {};
    cVector2 minimumSize = {0.0f, 0.0f};
    cVector2 preferredSize = {0.0f, 0.0f};
    // Set by a test that wants to know when the probe dies. The bool belongs to the test and has
    // to outlive the probe.
    bool* destroyed = nullptr;

protected:
    ~cProbeWidget() override
    {
        if (destroyed)
            *destroyed = true;
    }

private:
    bool mTakesTouches;
    bool mCaptures;
};

// A widget manager on a capturing renderer of 640 x 480 with an input
// manager in front, at 60 frames per second, as the application builds them.
class WidgetFixture : public ::testing::Test
{
protected:
    static constexpr float kScreenWidth = 640.0f;
    static constexpr float kScreenHeight = 480.0f;

    static void SetUpTestSuite() { InitFastMathTables(); }

    WidgetFixture()
    {
        // The log outlives each fixture and would still hold the last test's entries.
        ProbeLog().clear();
        SetDisplayMetricsForClass(kDeviceClassDesktop);
        SetFrameTiming(60.0f);
        renderer.SetScreenSize(kScreenWidth, kScreenHeight);
        // The global points at a member, so the destructor has to clear it before the renderer
        // goes.
        gRenderer = &renderer;
        input = std::make_unique<cInputManager>();
        input->Init();
        manager = std::make_unique<cWidgetManager>();
        manager->Init(&renderer);
        root = manager->GetRoot();
    }
    ~WidgetFixture() override
    {
        // The widgets go first, while the input manager, gRenderer and the display metrics are
        // still in place.
        manager.reset();
        input.reset();
        gRenderer = nullptr;
        gBlinkAlpha = 0;
        ResetDisplayMetrics();
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Only the last frame's draws are kept: after Frame(3) those of the first two are
            // gone.
            renderer.draws.clear();
            manager->Draw();
        }
    }

    // A probe owned by its parent alone.
    cProbeWidget* AddProbe(cWidget* parent, const char* name, const cRect& rect, bool takesTouches = true,
                           bool captures = false)
    {
        cProbeWidget* probe = cProbeWidget::Make(name, takesTouches, captures);
        probe->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
        parent->AddChild(probe);
        // This gives up the creator's reference. The pointer returned is borrowed and good only as
        // long as the parent keeps the probe.
        probe->Release();
        return probe;
    }

    // Input as the window sends it.
    void Down(int32_t id, float x, float y) { input->TouchBegan(id, x, y, GetSeconds()); }
    void Move(int32_t id, float x, float y) { input->TouchMoved(id, x, y, false); }
    void Up(int32_t id, float x, float y) { input->TouchEnded(id, x, y); }
    // Down is not virtual, so Tap calls the one above even in a fixture that declares its own.
    void Tap(int32_t id, float x, float y)
    {
        Down(id, x, y);
        Up(id, x, y);
    }

    // Declared first and so destroyed last, after both managers.
    cCaptureRenderer renderer;
    std::unique_ptr<cInputManager> input;
    std::unique_ptr<cWidgetManager> manager;
    // Borrowed from the manager.
    cWidgetModalContainer* root = nullptr;
};
