/*
 * Runs the shared timeline gesture cases against the sample editor. The test class is both fixture
 * and adapter: CheckCase gets the test object itself as the cGestureEditor, whose overrides pass
 * fingers and frames on to the fixture and answer from the live view and mode. The constructor
 * loads the sample and sets the zoom first, so a case starts on a settled view.
 */
#include <gtest/gtest.h>

#include "TimelineGestureCases.h"
#include "sampler/SampleEditorFixture.h"

namespace
{
using TimelineGestures::CaseIndices;
using TimelineGestures::CaseName;
using TimelineGestures::CheckCase;

// The sample editor on a thousand frames from the 4000th of ten thousand; a
// drag selects.
class SampleEditorGestureTest : public SampleEditorTest,
                                public cGestureEditor,
                                public ::testing::WithParamInterface<int32_t>
{
protected:
    SampleEditorGestureTest()
    {
        Edit({16, 1, 44100}, 10000);
        // With false the view is in place at once, with no animation to wait for.
        editor->ZoomTo(0.0f, 4000, 1000, false);
        Frame();
    }

    cRect GetArea() const override { return editor->GetWaveformRect(); }
    float GetDragY() const override { return kMiddleY; }
    bool HasDownAxis() const override { return false; }
    // Axis 0 counts in frames; the other axis has nothing to show and answers a fixed start of 0
    // and span of 1.
    float GetStart(int32_t axis) const override { return axis == 0 ? float(editor->GetViewStart()) : 0.0f; }
    float GetSpan(int32_t axis) const override { return axis == 0 ? float(editor->GetViewLength()) : 1.0f; }
    float UnitsAt(int32_t axis, float pixel) const override
    {
        return axis == 0 ? float(editor->XToFrame({pixel, kMiddleY})) : 0.0f;
    }
    float GetStepQuantum() const override { return 1.0f; }
    bool KeepsThePointBetweenTheFingers() const override { return false; }
    eGesture GetGesture() const override
    {
        switch (editor->GetMode())
        {
        case cSampleEditor::kModeIdle:
            return kIdle;
        case cSampleEditor::kModeDragScroll:
            return kScrolling;
        case cSampleEditor::kModePinch:
            return kPinching;
        // A selection drag or a held handle lands here, being neither a scroll nor a pinch.
        default:
            return kOther;
        }
    }
    void UseScrollMode() override { editor->GetScrollModeToggle()->value = 1; }
    void UseDragMode() override { editor->GetScrollModeToggle()->value = 0; }
    void FingerDown(int32_t id, float x, float y) override { Down(id, x, y); }
    void FingerMove(int32_t id, float x, float y) override { Move(id, x, y); }
    void FingerUp(int32_t id, float x, float y) override { Up(id, x, y); }
    void NextFrame(int32_t count) override { Frame(count); }
};

TEST_P(SampleEditorGestureTest, Case) { CheckCase(GetParam(), *this); }

INSTANTIATE_TEST_SUITE_P(TimelineGestures, SampleEditorGestureTest, ::testing::ValuesIn(CaseIndices(false)), CaseName);
} // namespace
