/*
 * Drives the synth editor's on-screen keyboard and its arrow panels with simulated touches,
 * computer keys and frames, then checks the resulting audio events, scroll positions, labels and
 * draw calls. The fixture opens the editor at a known octave with an empty event queue, and its
 * helpers turn a key number or scan code into the note that came out. Taking events also empties
 * the queue, so a test must take leftovers before it reads a fresh result. Layout, glides and
 * arrow repeats move on by frames, which is why frames are run between an action and its check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SynthEditorFixture.h"
#include "instruments/synth/ui/AnalogueSynthPanelCheek.h"
#include "instruments/synth/ui/AnalogueSynthPanelKeyboard.h"
#include "instruments/synth/ui/WidgetMusicalScale.h"
#include "instruments/synth/ui/WidgetPianoKeys.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "ui/WidgetButton.h"

namespace
{
constexpr int32_t kScanQ = 16;
constexpr int32_t kScanW = 17;
constexpr int32_t kScanZ = 44;
constexpr int32_t kScan2 = 3;
constexpr int32_t kScan4 = 5;
constexpr int32_t kScanS = 31;
// Index into the scale chooser's list, where 0 is "Off"; the tap on the list's second row further
// down must yield this same number.
constexpr int32_t kChromatic = 1;

// Counts a cheek's calls by direction, and the frame each came in.
struct cCheekLog
{
    void OnStep(int32_t direction)
    {
        steps.push_back(direction);
        stepFrames.push_back(frame);
    }
    void OnJump(int32_t direction) { jumps.push_back(direction); }

    // The test advances this itself before each frame, because the callbacks receive only a
    // direction. Entry n of stepFrames belongs to entry n of steps; jumps are kept without a
    // frame.
    int frame = 0;
    std::vector<int32_t> steps;
    std::vector<int> stepFrames;
    std::vector<int32_t> jumps;
};
} // namespace

class SynthKeyboard : public SynthEditor
{
protected:
    void SetUp() override
    {
        SynthEditor::SetUp();
        // Octave 1 puts the view at position 4, whose left edge is note 4 * 12 = 48. The expected
        // notes in the tests start from there. It is set before the editor opens, and its event is
        // taken so that no test counts it.
        SetInt(Synth(), MakeSynthParamId(kSynthParamOctave), 1);
        Synth().Take();
        Open(kScreenWidth, kScreenHeight);
        keys = editor->GetPianoKeys();
        rect = keys->GetRect();
        width = keys->GetKeyWidth();
    }
    // The centre of white key i from the left edge, in the keys' lower part.
    float WhiteX(float i) const { return rect.xMin + (i + 0.5f) * width; }
    // Low enough to miss the black keys, so a touch here lands on a white key; UpperY lies within
    // the black keys' height.
    float LowerY() const { return rect.yMin + 0.8f * (rect.yMax - rect.yMin); }
    float UpperY() const { return rect.yMin + 0.3f * (rect.yMax - rect.yMin); }
    // Press and release both leave events, and the first one is the note-on, so its note is the
    // answer. Returns -1 when the touch played nothing. Events left over from earlier would be
    // mistaken for this touch's note.
    int32_t TouchNote(float x, float y)
    {
        Down(1, x, y);
        Up(1, x, y);
        const std::vector<cAudioEvent> events = Synth().Take();
        return events.empty() ? -1 : events[0].GetNote();
    }
    int32_t KeyNote(int32_t scanCode)
    {
        Key(1, scanCode);
        Key(0, scanCode);
        const std::vector<cAudioEvent> events = Synth().Take();
        return events.empty() ? -1 : events[0].GetNote();
    }

    cWidgetPianoKeys* keys = nullptr;
    // Copied once in SetUp, like width: a test that changes the layout or the key width must ask
    // the widget again.
    cRect rect = {};
    float width = 0.0f;
};

TEST_F(SynthKeyboard, TouchesPlayTheNoteUnderTheFinger)
{
    ASSERT_FLOAT_EQ(keys->GetPosition(), 4.0f);
    struct cCase
    {
        const char* what;
        float x;
        bool upper;
        int32_t note;
    };
    // White keys count from note 48, so key 7 is one octave up, 60. E and F have no black key
    // between them: an upper touch at 2.8 widths goes to the E flat on the left (51), and one at
    // 3.2 widths to the F sharp on the right (54).
    const cCase cases[] = {
        {"the very left edge counts 1 px inside", rect.xMin, false, 48},
        {"C4", WhiteX(7.0f), false, 60},
        {"D4", WhiteX(8.0f), false, 62},
        {"upper part, between E and F nearer E", rect.xMin + 2.8f * width, true, 51},
        {"upper part, between E and F nearer F", rect.xMin + 3.2f * width, true, 54},
        {"upper part over C sharp", rect.xMin + 1.0f * width, true, 49},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(TouchNote(c.x, c.upper ? UpperY() : LowerY()), c.note) << c.what;

    Down(1, WhiteX(7.0f), LowerY());
    const std::vector<cAudioEvent> on = Synth().Take();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].GetVelocity(), 100);
    EXPECT_EQ(on[0].slot, 3);
    // The top byte of word B carries the source of the voice, which for a touch is the user.
    EXPECT_EQ(on[0].wordB >> 24, kVoiceSourceUser);
    EXPECT_EQ(keys->GetLastTouchedNote(), 60);
    // Sliding to D starts D before C ends.
    Move(1, WhiteX(8.0f), LowerY());
    // TakeNotes writes a note-off as the negative note, so the order of the list shows that the
    // notes overlap.
    EXPECT_EQ(Synth().TakeNotes(), (std::vector<int32_t>{62, -60}));
    Up(1, WhiteX(8.0f), LowerY());
    EXPECT_EQ(Synth().TakeNotes(), (std::vector<int32_t>{-62}));
    EXPECT_EQ(keys->GetLastTouchedNote(), -1);
}

TEST_F(SynthKeyboard, ScalesPlayEqualKeysWithVelocityByHeight)
{
    editor->SetKeyboardScale(kChromatic);
    Frame();
    const float height = rect.yMax - rect.yMin;
    // Every key is one scale step wide here, so 1.5 widths from the left is the second key, 48 + 1
    // = 49. Halfway down the key the velocity is 0.5 * 110 + 40 = 95, where the piano layout gave
    // a fixed 100.
    Down(1, WhiteX(1.0f), rect.yMin + 0.5f * height);
    const std::vector<cAudioEvent> events = Synth().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetNote(), 49) << "chromatic keys are semitones";
    EXPECT_EQ(events[0].GetVelocity(), int32_t((0.5f * height) / height * 110.0f + 40.0f));
    Up(1, WhiteX(1.0f), rect.yMin + 0.5f * height);
    // Drops the note-off of the touch. Left in the queue, it would be the first event KeyNote
    // reads, giving 49 where -1 is expected.
    Synth().Take();
    // The digit and A rows have no out-of-scale keys to play.
    EXPECT_EQ(KeyNote(kScan2), -1);
    EXPECT_EQ(KeyNote(kScanS), -1);
    EXPECT_EQ(KeyNote(kScanW), 61);
}

TEST_F(SynthKeyboard, ComputerKeysPlayTwoOctavesFromThePosition)
{
    struct cCase
    {
        const char* what;
        int32_t scanCode;
        int32_t note;
    };
    // The Z row starts at the left edge's note, 48, and the Q row an octave above it. Digits play
    // the black key between the two letters below them: 2 sits between Q (C) and W (D), while 4
    // sits between E and F.
    for (const cCase& c : {cCase{"Q", kScanQ, 60}, cCase{"W", kScanW, 62}, cCase{"Z", kScanZ, 48},
                           cCase{"2", kScan2, 61}, cCase{"4: no black key after E", kScan4, -1}})
        EXPECT_EQ(KeyNote(c.scanCode), c.note) << c.what;

    // Twelve held keys at most: the thirteenth plays nothing.
    for (int32_t code = kScanQ; code < kScanQ + 12; ++code)
        Key(1, code);
    // Codes 16 to 27 already fill the twelve records, so this press leaves no event and is not
    // remembered either.
    Key(1, kScanZ);
    std::vector<cAudioEvent> events = Synth().Take();
    EXPECT_EQ(events.size(), 12u);
    EXPECT_EQ(keys->GetHeldNoteCount(), 12);
    Key(0, kScanQ);
    // Releasing Q leaves eleven held, so the next key of the lower row, a D at 50, fits and brings
    // the count back to twelve.
    Key(1, kScanZ + 1);
    EXPECT_EQ(Synth().TakeNotes(), (std::vector<int32_t>{-60, 50})) << "a released key frees its record";
    // All notes off lets go of every held key.
    instrument->AllNotesOff(0);
    events = Synth().Take();
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const cAudioEvent& e) { return e.type == kAudioEventNoteOff; }),
        12);
    EXPECT_EQ(keys->GetHeldNoteCount(), 0);
}

TEST_F(SynthKeyboard, KeysOutsideTheTableAreNotHandled)
{
    // Space, a code just past the rows, a keypad key and an extended key.
    for (int32_t code : {57, 54, 72, 0x100 | kScanQ, 0x11C})
    {
        // Handed straight to the widget to see its return value. 0x100 | kScanQ has the same low
        // byte as Q, so a lookup that ignored the extended bit would play a note here.
        const cKeyEvent event = {1, 40, -1, code};
        EXPECT_FALSE(keys->HandleKey(&event)) << code;
    }
    EXPECT_TRUE(Synth().Take().empty());
}

TEST_F(SynthKeyboard, NotesFoldIntoTheirRangeAndTheViewStopsAtItsEnds)
{
    editor->SetKeyboardPosition(12.0f, 0.0f);
    // Positions are in octaves and visible keys in white keys, seven to the octave. With 21 keys
    // in view the last position would be 108 / 12 - 21 / 7 = 6.
    const float high = 108.0f / 12.0f - keys->GetVisibleKeys() / 7.0f;
    EXPECT_FLOAT_EQ(keys->GetPosition(), high) << "note 108 at the right edge";
    EXPECT_TRUE(keys->IsAtTop());
    const int32_t top = TouchNote(rect.xMax - 2.0f, LowerY());
    EXPECT_LE(top, 100);
    // The last white key in view is B7, note 107. Whole octaves are taken off until it is no
    // higher than 100, so it sounds as 95 and is still a B.
    EXPECT_EQ((107 - top) % 12, 0) << "B7 folded down by octaves";
    editor->SetKeyboardPosition(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(keys->GetPosition(), 2.0f) << "note 24 at the left edge";
    EXPECT_TRUE(keys->IsAtBottom());
    EXPECT_EQ(TouchNote(rect.xMin + 1.0f, LowerY()), 24);
}

TEST_F(SynthKeyboard, ADragScrollsOnlyWhenScrollingIsOn)
{
    const float y = LowerY();
    Down(1, 500.0f, y);
    Move(1, 500.0f - 3.0f * width, y);
    Up(1, 500.0f - 3.0f * width, y);
    EXPECT_FLOAT_EQ(keys->GetPosition(), 4.0f) << "play-only keys do not scroll";
    Synth().Take();

    editor->SetKeyboardScroll(true);
    Down(1, 500.0f, y);
    // These first 10 px only start the drag and do not count towards the scroll. The view then
    // follows the next seven key widths, exactly one octave, from 4 to 5.
    Move(1, 490.0f, y);
    Move(1, 490.0f - 7.0f * width, y);
    EXPECT_FLOAT_EQ(keys->GetPosition(), 4.0f) << "the drag shows, uncommitted";
    EXPECT_NEAR(keys->GetDisplayPosition(), 5.0f, 1e-4f);
    // Turning scrolling off commits the drag in progress.
    editor->SetKeyboardScroll(false);
    EXPECT_NEAR(keys->GetPosition(), 5.0f, 1e-4f);
    Up(1, 490.0f - 7.0f * width, y);
    // The drag was already committed when scrolling went off, so the release must not add it a
    // second time.
    EXPECT_NEAR(keys->GetPosition(), 5.0f, 1e-4f);
}

TEST_F(SynthKeyboard, AnOctaveStepGlidesAndSettles)
{
    editor->OnKeyboardCheekStep(1);
    EXPECT_FLOAT_EQ(keys->GetPosition(), 5.0f);
    // The position jumps to 5 at once, and the glide holds the distance back to the old 4. Frames
    // then bring it to exactly 0.
    EXPECT_FLOAT_EQ(keys->GetGlide(), -1.0f);
    Frame();
    EXPECT_LT(keys->GetGlide(), 0.0f);
    EXPECT_GT(keys->GetGlide(), -1.0f);
    Frame(60);
    EXPECT_EQ(keys->GetGlide(), 0.0f);
    const std::vector<cAudioEvent> events = Synth().Take();
    // The step sets the octave parameter from 1 to 2 in a single event; the 61 frames of gliding
    // send nothing more.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetIntValue(), 2);
}

TEST_F(SynthKeyboard, LabelsTakeTheirSizeFromTheKeyWidth)
{
    struct cCase
    {
        float keyWidth;
        float size;
    };
    // The size goes up in steps with the key width: 49 and 50 lie on either side of one.
    for (const cCase& c : {cCase{33.0f, 6.0f}, cCase{39.0f, 8.0f}, cCase{49.0f, 10.0f}, cCase{50.0f, 11.0f}})
    {
        keys->SetKeyWidth(c.keyWidth);
        Frame();
        EXPECT_EQ(keys->GetLabelSize(), c.size) << c.keyWidth;
    }
    // Scale "Off" labels the Cs only.
    ASSERT_GT(keys->GetLabelCount(), 0);
    for (int32_t index = 0; index < keys->GetLabelCount(); ++index)
        EXPECT_EQ(keys->GetLabelName(index)[0], 'C');
    EXPECT_STREQ(keys->GetLabelTransposedName(0), "");
}

TEST_F(SynthKeyboard, HeldKeysAreDrawnInAtMostTwoIndexedCalls)
{
    // The rest of the editor draws in a plain material, as the main window's
    // atlas material would have it.
    cMaterial plain(kBlendAlpha);
    editor->SetMaterial(&plain);
    for (int32_t code = kScanQ; code < kScanQ + 12; ++code)
        Key(1, code);
    Synth().DrainEvents();
    Frame();
    int32_t keyCalls = 0;
    for (const auto& draw : renderer.draws)
        if (draw.texture && std::string(draw.texture->GetName()).find("Textures/Keys") == 0)
        {
            EXPECT_TRUE(draw.indexed);
            ++keyCalls;
        }
    EXPECT_EQ(keyCalls, 2);
    // The material lives on this test's stack and the editor outlives it, so the pointer is taken
    // back before the test returns.
    editor->SetMaterial(nullptr);
}

TEST_F(SynthKeyboard, KeyboardPanelsShareTheirWidthOutAmongTheKeys)
{
    struct cCase
    {
        const char* what;
        float width;
        bool chooser;
        float keyWidth;
    };
    // At 20 px a 100 px panel would hold 5 keys, under the minimum of 8, so each gets 100 / 8 =
    // 12.5. At 1000 px the 50 keys stay, but share the 869 px the chooser leaves: 17.38 each.
    // Where no room is left the width stops at 1, which keeps later divisions by it from meeting
    // zero.
    const cCase cases[] = {
        {"100 px fits fewer than 8 keys of 20", 100.0f, false, 12.5f},
        {"1000 px with the chooser", 1000.0f, true, 20.0f * (1.0f - 131.0f / 1000.0f)},
        {"no width yet", 0.0f, false, 1.0f},
        {"the chooser on a panel narrower than itself", 100.0f, true, 1.0f},
    };
    for (const cCase& c : cases)
    {
        auto* panel = new cAnalogueSynthPanelKeyboard(editor, cAnalogueSynthPanelKeyboard::kScaleChooser);
        // The panel's width and the chooser's state must both be in place before SetKeyWidth,
        // which works the key width out from them.
        panel->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 0.0f, c.width, 100.0f);
        panel->ShowScaleChooser(c.chooser);
        EXPECT_NEAR(panel->SetKeyWidth(20.0f, 8.0f), c.keyWidth, 0.01f) << c.what;
        EXPECT_GE(panel->GetPianoKeys()->GetKeyWidth(), 1.0f) << c.what;
        panel->Release();
    }
}

TEST_F(SynthKeyboard, KeysOfNoWidthShowNothingAndTakeNoTouch)
{
    keys->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, 0.0f, rect.yMax - rect.yMin);
    keys->SetKeyWidth(0.0f);
    // Marks the layout as stale so that the next frame applies the zero width.
    keys->ModifyFlags(kWidgetLayoutDirty, 0, false);
    Frame();
    EXPECT_EQ(keys->GetVisibleKeys(), 0.0f);
    // At normal width a press on this very edge plays note 48.
    Down(1, rect.xMin, LowerY());
    Up(1, rect.xMin, LowerY());
    EXPECT_TRUE(Synth().Take().empty());
}

TEST_F(SynthKeyboard, HoldingACheekArrowStepsFasterAndFaster)
{
    cAnalogueSynthPanelCheek* cheek = editor->GetPageCheek();
    cCheekLog log;
    cheek->stepDelegate.Bind(&log, &cCheekLog::OnStep);
    cheek->jumpDelegate.Bind(&log, &cCheekLog::OnJump);
    const cRect up = cheek->GetUpArrowRect();
    const float x = 0.5f * (up.xMin + up.xMax);
    const float y = 0.5f * (up.yMin + up.yMax);
    Down(1, x, y);
    // The first frame after the press steps at once. The next gap is 22 frames, then 14 and 12,
    // and the last ones are 10 or fewer.
    for (log.frame = 1; log.frame <= 83; ++log.frame)
        Frame();
    EXPECT_EQ(log.stepFrames, (std::vector<int>{1, 23, 37, 49, 59, 69, 75, 83}));
    EXPECT_EQ(log.steps, std::vector<int32_t>(8, cAnalogueSynthPanelCheek::kUp));
    Up(1, x, y);

    // Sliding onto the other arrow starts its repeat afresh, without a step.
    const cRect down = cheek->GetDownArrowRect();
    // The mean of the four edges is the midpoint between the arrows, so 5 px above it is on the up
    // arrow and 5 px below on the down arrow.
    const float middle = 0.25f * (up.yMin + up.yMax + down.yMin + down.yMax);
    log.steps.clear();
    Down(1, x, middle - 5.0f);
    Frame();
    ASSERT_EQ(log.steps.size(), 1u);
    Move(1, x, middle + 5.0f);
    Frame(3);
    EXPECT_EQ(log.steps.size(), 1u);
    // With the 3 frames before, this outlasts the first gap of 22, so the down arrow must have
    // stepped by now.
    Frame(40);
    ASSERT_GE(log.steps.size(), 2u);
    EXPECT_EQ(log.steps[1], cAnalogueSynthPanelCheek::kDown);
    Up(1, x, middle + 5.0f);

    // A swipe jumps once for every 25 px it travels.
    Down(1, x, y);
    for (float dy = 5.0f; dy <= 60.0f; dy += 5.0f)
        Move(1, x, y + dy);
    Up(1, x, y + 60.0f);
    // 60 px hold two full lengths, reached at 25 and 50; the last 10 px add nothing. The log has
    // not been cleared since it was bound, so this also shows that the 10 px slide made no jump.
    EXPECT_EQ(log.jumps, (std::vector<int32_t>{cAnalogueSynthPanelCheek::kDown, cAnalogueSynthPanelCheek::kDown}));
    // Converts millimetres to pixels, so the bound on the arrows' spacing is a physical size on
    // any display.
    EXPECT_LE(down.yMin - up.yMin, 21.0f * GetDisplayMetrics().pixelsPerMillimetre);
}

// A busy machine may hold off the frame until a quick tap's press and release
// have both been read: the tap still steps, once, and not again after.
TEST_F(SynthKeyboard, ACheekArrowTappedWithinOneFrameStepsOnce)
{
    cAnalogueSynthPanelCheek* cheek = editor->GetPageCheek();
    cCheekLog log;
    cheek->stepDelegate.Bind(&log, &cCheekLog::OnStep);
    const cRect up = cheek->GetUpArrowRect(), down = cheek->GetDownArrowRect();
    const float x = 0.5f * (up.xMin + up.xMax), upY = 0.5f * (up.yMin + up.yMax);
    const float downY = 0.5f * (down.yMin + down.yMax);
    Down(1, x, upY);
    Up(1, x, upY);
    // Longer than the first repeat gap of 22 frames, so a repeat still running after the release
    // would show up as a second step.
    Frame(30);
    EXPECT_EQ(log.steps, std::vector<int32_t>{cAnalogueSynthPanelCheek::kUp});

    log.steps.clear();
    Down(1, x, downY);
    Frame();
    Up(1, x, downY);
    Frame(30);
    EXPECT_EQ(log.steps, std::vector<int32_t>{cAnalogueSynthPanelCheek::kDown})
        << "a tap over a frame steps at that frame only";

    const float middle = 0.5f * (upY + downY);
    log.steps.clear();
    Down(1, x, middle - 5.0f);
    Move(1, x, middle + 5.0f);
    Up(1, x, middle + 5.0f);
    Frame(30);
    EXPECT_TRUE(log.steps.empty()) << "a slide to the other arrow builds its repeat up again";
}

TEST_F(SynthKeyboard, CheekTogglesSwitchScrollingAndTheScaleChooser)
{
    cWidgetButton* scroll = editor->GetKeyboardCheek()->GetToggle();
    const cRect scrollRect = scroll->GetRect();
    const float sx = 0.5f * (scrollRect.xMin + scrollRect.xMax);
    const float sy = 0.5f * (scrollRect.yMin + scrollRect.yMax);
    Down(1, sx, sy);
    Up(1, sx, sy);
    EXPECT_TRUE(editor->IsKeyboardScrollEnabled());
    EXPECT_FALSE(keys->IsPlayOnly());
    Down(1, sx, sy);
    Up(1, sx, sy);
    EXPECT_TRUE(keys->IsPlayOnly());
    // The whole list is compared, so each tap must report exactly one message, in this order.
    EXPECT_EQ(statusBar.messages, (std::vector<std::string>{"Keyboard scroll ON", "Keyboard scroll OFF"}));

    cWidgetButton* scale = editor->GetPageCheek()->GetToggle();
    const cRect scaleRect = scale->GetRect();
    Down(1, 0.5f * (scaleRect.xMin + scaleRect.xMax), 0.5f * (scaleRect.yMin + scaleRect.yMax));
    Up(1, 0.5f * (scaleRect.xMin + scaleRect.xMax), 0.5f * (scaleRect.yMin + scaleRect.yMax));
    EXPECT_TRUE(editor->GetKeyboardPanel()->IsScaleChooserShown());
    EXPECT_EQ(statusBar.messages.back(), "Select keyboard scale");
    // Lets the new layout settle: the keys narrow to end where the chooser begins.
    Frame(2);
    EXPECT_NEAR(keys->GetKeyWidth(), editor->GetKeyboardPanel()->GetKeyWidth(), 0.01f);
    const cRect chooser = editor->GetKeyboardPanel()->GetScaleChooser()->GetRect();
    EXPECT_FLOAT_EQ(keys->GetRect().xMax, chooser.xMin);
}

TEST_F(SynthKeyboard, TheScaleChooserListsEveryScaleAndReportsATapOnce)
{
    cWidgetMusicalScale* chooser = editor->GetKeyboardPanel()->GetScaleChooser();
    // A reference, not a copy, so the flags read after the tap are the current ones.
    const auto& items = chooser->GetDataSource().items;
    EXPECT_EQ(std::size(items), 30u);
    EXPECT_TRUE(items[0].flags & cWidgetList::kItemSelected) << "Off";
    editor->GetKeyboardPanel()->ShowScaleChooser(true);
    Frame(2);
    const cRect list = chooser->GetRect();
    const float x = 0.5f * (list.xMin + list.xMax);
    // One and a half rows down is the middle of the second row, item 1.
    const float y = list.yMin + 1.5f * cWidgetMusicalScale::kRowHeight;
    Down(1, x, y);
    Up(1, x, y);
    EXPECT_EQ(keys->GetScaleIndex(), kChromatic);
    EXPECT_TRUE(items[1].flags & cWidgetList::kItemSelected);
    EXPECT_FALSE(items[0].flags & cWidgetList::kItemSelected);
}

TEST_F(SynthKeyboard, TheProjectsTransposeMovesNotesAndNamesThem)
{
    cProjectList projects;
    cProject* project = projects.NewProject();
    ASSERT_EQ(projects.GetCurrentProject(), project);
    project->SetTranspose(2);
    Frame();
    // The finger is still on C4, note 60; the transpose of 2 is added to what is played, giving
    // 62. The label keeps the name C4 and shows the sounding note beside it.
    EXPECT_EQ(TouchNote(WhiteX(7.0f), LowerY()), 62) << "C4 plays D4";
    bool found = false;
    for (int32_t index = 0; index < keys->GetLabelCount(); ++index)
        if (std::string(keys->GetLabelName(index)) == "C4")
        {
            EXPECT_STREQ(keys->GetLabelTransposedName(index), "(D4)");
            found = true;
        }
    EXPECT_TRUE(found);

    // An edit shows in the title and marks the project modified.
    project->SetModified(false);
    // Changes only a synth parameter, with the modified flag cleared just before, so the star and
    // the flag seen after the frame come from this edit.
    SetFloat(Synth(), MakeSynthParamId(kSynthParamSingle, kSingleGroupFilter, 0, 0), 0.3f);
    Synth().Take();
    Frame();
    EXPECT_EQ(statusBar.title.back(), '*');
    EXPECT_TRUE(project->IsModified());
}
