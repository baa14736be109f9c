/*
 * Looks up sentences of the generated page by a phrase, does on the live editor what they tell,
 * and compares the outcome with their words. Says finds the sentence. ShowThousandFrames loads the
 * sample and fixes the scale that the drags' pixel distances rest on, so it comes before Select
 * and DragHandle. Select ends with a drawn frame, after which the handles can be read and the Trim
 * button clicked.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sampler/SampleEditorFixture.h"
#include "support/ManualPage.h"

// What the manual's pads page tells of the sample editor, held against the
// editor: where its selection handles rest and what dragging them moves, and
// the History menu read from the top. A change to the screen or to the page
// that breaks their agreement fails here.
namespace
{
constexpr cSampleFormat kManualFormat = {16, 1, 44100};
constexpr int32_t kStart = 0, kEnd = 1;

class SampleEditorManualTest : public SampleEditorTest
{
protected:
    SampleEditorManualTest() : page("QuilWeb02-PadsAndSamples.html") {}

    // The page's sentence that holds the phrase.
    std::string Says(const char* phrase)
    {
        const std::string sentence = page.SentenceWith(phrase);
        // An EXPECT, because an ASSERT cannot stand in a function that returns a value; on failure
        // the caller goes on with an empty sentence.
        EXPECT_FALSE(sentence.empty()) << "the pads page no longer says \"" << phrase << "\"";
        return sentence;
    }
    // A thousand frames shown whole: a frame is 0.8 pixels, x 400 the centre.
    void ShowThousandFrames()
    {
        Edit(kManualFormat, 1000);
        editor->ZoomTo(0.0f, 0, 1000, false);
        ASSERT_EQ(editor->GetViewLength(), 1000);
    }
    void Select(int32_t from, int32_t to)
    {
        LeftDrag(XOf(from), XOf(to));
        Frame();
    }
    cVector2 HandleCentre(int32_t handle) const
    {
        const cRect& r = editor->GetHandleRect(handle);
        return {(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f};
    }
    void DragHandle(int32_t handle, float by)
    {
        // The centre is taken once, before the press: the handle travels with the mouse, so a
        // centre read during the drag would already hold part of the distance.
        const cVector2 at = HandleCentre(handle);
        LeftDown(at.X, at.Y);
        MouseMove(at.X + by, at.Y);
        LeftUp(at.X + by, at.Y);
        Frame();
    }
    int32_t SelectionStart() const { return editor->GetModel().GetSelectionStart(); }
    int32_t SelectionEnd() const { return editor->GetModel().GetSelectionEnd(); }
    // The x span of the selection on screen.
    float SelectionLeft() const { return XOf(SelectionStart()); }
    float SelectionRight() const { return XOf(SelectionEnd()); }

    cManualPage page;
};

bool Same(const cRect& a, const cRect& b)
{
    // Compared exactly, without a tolerance: a handle at rest has to be in the very same place,
    // not merely near it.
    return a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax;
}

// Side by side about the waveform's centre, no farther apart than a
// handle's width, near its bottom.
void ExpectAtTheBottomCentre(const cSampleEditor& editor)
{
    const cRect& wave = editor.GetWaveformRect();
    const cRect& start = editor.GetHandleRect(kStart);
    const cRect& end = editor.GetHandleRect(kEnd);
    const float centre = (wave.xMin + wave.xMax) * 0.5f, width = start.xMax - start.xMin;
    EXPECT_LE(start.xMax, centre);
    EXPECT_GE(end.xMin, centre);
    // With the inner edges at 390 and 410 about a centre of 400 the gap is 20 pixels, which may
    // not exceed the width of the start handle.
    EXPECT_LE(end.xMin - start.xMax, width) << "side by side";
    EXPECT_NEAR((start.xMin + end.xMax) * 0.5f, centre, 1.0f);
    for (const cRect* handle : {&start, &end})
    {
        EXPECT_LE(handle->yMax, wave.yMax);
        EXPECT_GT(handle->yMax, wave.yMax - (wave.yMax - wave.yMin) * 0.05f) << "at the bottom";
    }
}

TEST_F(SampleEditorManualTest, TheHandlesRestAndMoveAsThePageSays)
{
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no pads page";
    const std::string handles = Says("Two handles rest");
    ShowThousandFrames();

    Select(300, 700);
    ASSERT_TRUE(editor->IsHandleVisible(kStart) && editor->IsHandleVisible(kEnd));
    EXPECT_NE(handles.find("side by side at the bottom centre of the waveform"), std::string::npos) << handles;
    ExpectAtTheBottomCentre(*editor);
    // Kept by value as a snapshot that later drags cannot change; the rest of the test compares
    // against these two.
    const cRect startAtRest = editor->GetHandleRect(kStart), endAtRest = editor->GetHandleRect(kEnd);

    EXPECT_NE(handles.find("wherever the selection lies"), std::string::npos) << handles;
    // The last pair brings back 300..700, the selection that the handle drags below start from.
    for (const auto& [from, to] : {std::pair{10, 100}, std::pair{900, 990}, std::pair{300, 700}})
    {
        Select(from, to);
        EXPECT_TRUE(Same(editor->GetHandleRect(kStart), startAtRest)) << from << ".." << to;
        EXPECT_TRUE(Same(editor->GetHandleRect(kEnd), endAtRest)) << from << ".." << to;
    }

    // 80 pixels are 100 frames.
    EXPECT_NE(handles.find("drag the left one to move the selection's start"), std::string::npos) << handles;
    // The start goes from 300 to 200 while the end stays; the second drag then takes the end from
    // 700 to 800 and leaves the start.
    DragHandle(kStart, -80.0f);
    EXPECT_EQ(SelectionStart(), 200);
    EXPECT_EQ(SelectionEnd(), 700);
    EXPECT_NE(handles.find("the right one to move its end, each by as far as you drag it"), std::string::npos)
        << handles;
    DragHandle(kEnd, 80.0f);
    EXPECT_EQ(SelectionStart(), 200);
    EXPECT_EQ(SelectionEnd(), 800);
    const std::string letGo = Says("Let go");
    EXPECT_NE(letGo.find("the handle goes back to its place"), std::string::npos) << letGo;
    EXPECT_TRUE(Same(editor->GetHandleRect(kStart), startAtRest));
    EXPECT_TRUE(Same(editor->GetHandleRect(kEnd), endAtRest));

    const std::string trim = Says("the handles stay at the bottom centre");
    EXPECT_NE(trim.find("which may now lie outside it"), std::string::npos) << trim;
    // Trim keeps frames 10 to 210 and selects what it kept, so the selection then ends at frame
    // 200 of a 200-frame sample. The handles have not moved, which leaves the left one wholly to
    // the right of the selection.
    Select(10, 210);
    Click(editor->GetTrimButton());
    Frame();
    ASSERT_EQ(editor->GetModel().GetFrames(), 200);
    EXPECT_TRUE(Same(editor->GetHandleRect(kStart), startAtRest));
    EXPECT_GT(startAtRest.xMin, SelectionRight())
        << "outside the selection, " << SelectionLeft() << " to " << SelectionRight();
}

// The page lists the menu as the user reads it, from the top, after the
// page's own two edits.
TEST_F(SampleEditorManualTest, TheHistoryMenuReadsFromTheTopAsThePageSays)
{
    ASSERT_TRUE(page.IsRead()) << "the generator wrote no pads page";
    const std::string listed = Says("Read from the top");
    ShowThousandFrames();
    Select(200, 600);
    Click(editor->GetTrimButton());
    Pick(editor->GetVolumeMenu(), "Normalize");

    cWidgetComboBox* menu = editor->GetHistoryMenu();
    OpenMenu(menu);
    Frame();
    const std::vector<std::string> items = MenuItems(menu);
    std::vector<cDrawnText> shown;
    for (const cDrawnText& text : Texts())
        if (std::find(items.begin(), items.end(), text.text) != items.end())
            shown.push_back(text);
    // The order has to come from the drawn positions, y growing downwards: the menu's own items
    // run from the newest to the oldest, while on screen the latest stands at the bottom.
    std::sort(shown.begin(), shown.end(), [](const cDrawnText& a, const cDrawnText& b) { return a.y < b.y; });
    std::vector<std::string> fromTheTop;
    for (const cDrawnText& text : shown)
        fromTheTop.push_back(text.text);
    // Whole lists are compared, so a missing, extra, renamed or misplaced entry on either side
    // fails.
    EXPECT_EQ(fromTheTop, cManualPage::Quotes(listed)) << listed;

    const std::string lit = Says("the latest at the bottom, lit");
    // An ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(fromTheTop.empty());
    EXPECT_EQ(menu->GetItem(menu->GetSelectedItem())->text, fromTheTop.back()) << lit;
}
} // namespace
