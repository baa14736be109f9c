#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Math.h"

// The gestures every editor with a timeline shares (the piano roll, the
// song roll, the sample editor), as one table of cases that each editor's
// test program runs against it through a cGestureEditor.
class cGestureEditor
{
public:
    enum eGesture : int32_t
    {
        kIdle,
        kScrolling,
        kPinching,
        kOther,
    };

    virtual ~cGestureEditor() = default;

    // Where the view is drawn, and where a drag that moves something (a
    // draw, a selection) goes down across it.
    virtual cRect GetArea() const = 0;
    virtual float GetDragY() const = 0;
    // Down: the lane values or track rows, or none.
    virtual bool HasDownAxis() const = 0;
    // The view shown along an axis (0 across, 1 down), and the units under
    // a pixel of it.
    virtual float GetStart(int32_t axis) const = 0;
    virtual float GetSpan(int32_t axis) const = 0;
    virtual float UnitsAt(int32_t axis, float pixel) const = 0;
    // Of the units a whole step takes (the sample editor's frames), else 0.
    virtual float GetStepQuantum() const = 0;
    // A pinch keeps the point that was between the fingers when it engaged
    // between them (the song roll); the piano roll keeps the point under the
    // middle of each move, the sample editor the stretch of frames between
    // the fingers.
    virtual bool KeepsThePointBetweenTheFingers() const = 0;
    virtual eGesture GetGesture() const = 0;

    // A finger drags the view (scroll mode), or drags something.
    virtual void UseScrollMode() = 0;
    virtual void UseDragMode() = 0;
    virtual void FingerDown(int32_t id, float x, float y) = 0;
    virtual void FingerMove(int32_t id, float x, float y) = 0;
    virtual void FingerUp(int32_t id, float x, float y) = 0;
    virtual void NextFrame(int32_t count = 1) = 0;

    float PixelUnits(int32_t axis) const
    {
        const cRect area = GetArea();
        return GetSpan(axis) / (axis == 0 ? area.xMax - area.xMin : area.yMax - area.yMin);
    }
    cVector2 Centre() const
    {
        const cRect area = GetArea();
        return {(area.xMin + area.xMax) * 0.5f, (area.yMin + area.yMax) * 0.5f};
    }
};

namespace TimelineGestures
{
// The point under the finger when a scroll began stays under it, on both axes.
inline void AScrollCarriesThePointUnderTheFinger(cGestureEditor& editor)
{
    editor.UseScrollMode();
    const cVector2 down = editor.Centre();
    const float ticks = editor.UnitsAt(0, down.X), values = editor.UnitsAt(1, down.Y);
    editor.FingerDown(1, down.X, down.Y);
    editor.NextFrame();
    const float dy = editor.HasDownAxis() ? -30.0f : 0.0f;
    for (int32_t step = 1; step <= 4; ++step)
    {
        editor.FingerMove(1, down.X - 20.0f * float(step), down.Y + dy * float(step) / 4.0f);
        editor.NextFrame();
    }
    EXPECT_EQ(editor.GetGesture(), cGestureEditor::kScrolling);
    const cVector2 finger = {down.X - 80.0f, down.Y + dy};
    EXPECT_NEAR(editor.UnitsAt(0, finger.X), ticks, editor.PixelUnits(0) + editor.GetStepQuantum());
    if (editor.HasDownAxis())
    {
        EXPECT_NEAR(editor.UnitsAt(1, finger.Y), values, editor.PixelUnits(1));
    }
    editor.FingerUp(1, finger.X, finger.Y);
    editor.NextFrame(300);
}

// Let go at speed, the view flings on: no step faster than the finger went,
// each step a tenth slower than the one before, the last under a pixel's
// worth, and then it rests.
inline void AReleasedScrollFlingsOnAndSpendsItself(cGestureEditor& editor)
{
    editor.UseScrollMode();
    const cVector2 down = editor.Centre();
    editor.FingerDown(1, down.X, down.Y);
    editor.NextFrame();
    for (int32_t step = 1; step <= 3; ++step)
    {
        editor.FingerMove(1, down.X - 30.0f * float(step), down.Y);
        editor.NextFrame();
    }
    const float speed = 30.0f * editor.PixelUnits(0);
    editor.FingerMove(1, down.X - 120.0f, down.Y);
    editor.FingerUp(1, down.X - 120.0f, down.Y);
    const float quantum = editor.GetStepQuantum();
    std::vector<float> steps;
    float before = editor.GetStart(0);
    for (int32_t frame = 0; frame < 200; ++frame)
    {
        editor.NextFrame();
        const float now = editor.GetStart(0);
        if (now == before)
            break;
        steps.push_back(now - before);
        before = now;
    }
    ASSERT_GE(steps.size(), 3u) << "the view flings on";
    EXPECT_LE(steps[0], speed + quantum);
    EXPECT_GE(steps[0], 0.9f * speed - quantum - 0.001f * speed);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], 0.9f * steps[i - 1], quantum + 0.001f * speed) << "step " << i;
    EXPECT_LT(steps.back(), 1.12f * editor.PixelUnits(0) + quantum) << "it stops below a pixel's worth";
    editor.NextFrame(5);
    EXPECT_EQ(editor.GetStart(0), before) << "and rests";
}

// Fingers closer than 60 pixels on an axis do not zoom it; farther apart
// the span shrinks as they part, about the point between them; lifting one
// goes on scrolling with the other.
inline void APinchZoomsOnlyPastItsDeadZone(cGestureEditor& editor)
{
    const cVector2 centre = editor.Centre();
    const float span = editor.GetSpan(0), rows = editor.GetSpan(1);
    const auto spread = [&](float apart) {
        editor.FingerMove(1, centre.X - apart * 0.5f, centre.Y);
        editor.FingerMove(2, centre.X + apart * 0.5f, centre.Y);
        editor.NextFrame();
    };
    editor.FingerDown(1, centre.X - 20.0f, centre.Y);
    editor.NextFrame();
    editor.FingerDown(2, centre.X + 20.0f, centre.Y);
    editor.NextFrame();
    EXPECT_EQ(editor.GetGesture(), cGestureEditor::kPinching);
    spread(50.0f);
    EXPECT_EQ(editor.GetSpan(0), span) << "50 pixels apart";
    spread(120.0f);
    const float engaged = editor.GetSpan(0);
    const float between = editor.UnitsAt(0, centre.X);
    EXPECT_LE(engaged, span);
    spread(240.0f);
    EXPECT_NEAR(editor.GetSpan(0), engaged * 0.5f, engaged * 0.01f + editor.GetStepQuantum()) << "twice as far apart";
    if (editor.KeepsThePointBetweenTheFingers())
    {
        EXPECT_NEAR(editor.UnitsAt(0, centre.X), between, 2.0f * editor.PixelUnits(0))
            << "the point between the fingers stays";
    }
    EXPECT_EQ(editor.GetSpan(1), rows) << "the fingers never parted down";
    editor.FingerUp(2, centre.X + 120.0f, centre.Y);
    editor.NextFrame();
    EXPECT_EQ(editor.GetGesture(), cGestureEditor::kScrolling) << "the other finger scrolls on";
    editor.FingerUp(1, centre.X - 120.0f, centre.Y);
    editor.NextFrame(300);
}

// Each axis of a pinch scales from what it showed when it engaged: the
// fingers parting down later leaves the zoom across where it was.
inline void APinchAxisThatEngagesLaterLeavesTheOtherAsItWas(cGestureEditor& editor)
{
    const cVector2 centre = editor.Centre();
    const auto place = [&](float across, float down) {
        editor.FingerMove(1, centre.X - across * 0.5f, centre.Y - down * 0.5f);
        editor.FingerMove(2, centre.X + across * 0.5f, centre.Y + down * 0.5f);
        editor.NextFrame();
    };
    editor.FingerDown(1, centre.X - 50.0f, centre.Y - 5.0f);
    editor.NextFrame();
    editor.FingerDown(2, centre.X + 50.0f, centre.Y + 5.0f);
    editor.NextFrame();
    place(200.0f, 10.0f);
    const float across = editor.GetSpan(0);
    const float rows = editor.GetSpan(1);
    place(200.0f, 100.0f);
    place(200.0f, 160.0f);
    EXPECT_NEAR(editor.GetSpan(0), across, across * 0.001f) << "across, once the fingers part down";
    EXPECT_LT(editor.GetSpan(1), rows) << "down zooms in";
    editor.FingerUp(2, centre.X + 100.0f, centre.Y + 80.0f);
    editor.FingerUp(1, centre.X - 100.0f, centre.Y - 80.0f);
    editor.NextFrame(300);
}

// Dragging something within 30 pixels of an edge scrolls the view towards
// it by up to 5 % of its span a frame, once the finger has gone farther out
// than where it went down; back in the middle it stops.
inline void ADragNearAnEdgeScrollsTheView(cGestureEditor& editor)
{
    editor.UseDragMode();
    const cRect area = editor.GetArea();
    const float y = editor.GetDragY();
    const float span = editor.GetSpan(0);
    editor.FingerDown(1, area.xMax - 10.0f, y);
    editor.NextFrame();
    const float start = editor.GetStart(0);
    editor.NextFrame(3);
    EXPECT_EQ(editor.GetStart(0), start) << "down near the edge: no scroll yet";
    editor.FingerMove(1, area.xMax - 4.0f, y);
    editor.NextFrame();
    float before = editor.GetStart(0);
    EXPECT_GT(before, start) << "farther out: it scrolls";
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        editor.NextFrame();
        EXPECT_GT(editor.GetStart(0), before);
        EXPECT_LE(editor.GetStart(0) - before, 0.05f * span + editor.GetStepQuantum());
        before = editor.GetStart(0);
    }
    editor.FingerMove(1, (area.xMin + area.xMax) * 0.5f, y);
    editor.NextFrame();
    before = editor.GetStart(0);
    editor.NextFrame(3);
    EXPECT_EQ(editor.GetStart(0), before) << "back in the middle it stops";
    editor.FingerUp(1, (area.xMin + area.xMax) * 0.5f, y);
    editor.NextFrame();
}

struct cCase
{
    const char* name;
    void (*run)(cGestureEditor& editor);
    bool twoAxes; // for an editor with a down axis only
};

inline const cCase kCases[] = {
    {"AScrollCarriesThePointUnderTheFinger", AScrollCarriesThePointUnderTheFinger, false},
    {"AReleasedScrollFlingsOnAndSpendsItself", AReleasedScrollFlingsOnAndSpendsItself, false},
    {"APinchZoomsOnlyPastItsDeadZone", APinchZoomsOnlyPastItsDeadZone, false},
    {"APinchAxisThatEngagesLaterLeavesTheOtherAsItWas", APinchAxisThatEngagesLaterLeavesTheOtherAsItWas, true},
    {"ADragNearAnEdgeScrollsTheView", ADragNearAnEdgeScrollsTheView, false},
};

// The cases an editor with (or without) a down axis runs.
inline std::vector<int32_t> CaseIndices(bool downAxis)
{
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < int32_t(std::size(kCases)); ++i)
        if (downAxis || !kCases[i].twoAxes)
            indices.push_back(i);
    return indices;
}

inline std::string CaseName(const ::testing::TestParamInfo<int32_t>& info) { return kCases[info.param].name; }

// Runs the case of the index on the editor.
inline void CheckCase(int32_t index, cGestureEditor& editor) { kCases[index].run(editor); }
} // namespace TimelineGestures
