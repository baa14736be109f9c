/*
 * Checks the synthesizer's editor from the outside: which panels stand on which page, what the
 * title and arrows show, and which events reach the module. A test registers its panels first and
 * then calls Open with a size, because the pages are filled for that size. Changes travel to the
 * module as events in a queue; Synth().Take() empties the queue and returns what was in it, so a
 * test calls it once to clear the setup and again to see what an action posted. Changes in the
 * module come back to the widgets in Frame().
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "SynthEditorFixture.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthPage.h"
#include "instruments/synth/ui/AnalogueSynthPanel.h"
#include "instruments/synth/ui/AnalogueSynthPanelCheek.h"
#include "instruments/synth/ui/AnalogueSynthPanelKeyboard.h"
#include "instruments/synth/ui/WidgetPianoKeys.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetPanelScroller.h"

namespace
{
constexpr int32_t kKeyUp = 283;
constexpr int32_t kKeyDown = 284;
constexpr int32_t kKeyLeft = 285;
constexpr int32_t kKeyRight = 286;
const uint32_t kOctaveId = MakeSynthParamId(kSynthParamOctave);
// Indexed by the panel constants of cAnalogueSynthUI, so the order here must follow theirs. The
// same names are what ShowPanel looks up and what the instrument stores in topPanel.
const char* const kPanelNames[cAnalogueSynthUI::kPanelCount] = {"Preset",  "Osc",      "Filter", "Amp",
                                                                "LFO/Env", "Patchbay", "Effects"};

// A panel with one knob, refreshed from the module as real panels are.
class cKnobPanel : public cAnalogueSynthPanel
{
public:
    cKnobPanel(cAnalogueSynthUI* owner, uint32_t id) : cAnalogueSynthPanel(owner, 0)
    {
        knob = new cWidgetKnob(0);
        // The tag carries the parameter id both ways: the change handlers find in it the id for
        // the event, and OnStateChange reads the parameter it names.
        knob->SetTag(int32_t(id));
        // The cast gives Bind an object of the same class as the member function.
        knob->valueDelegate.Bind(static_cast<cAnalogueSynthPanel*>(this), &cAnalogueSynthPanel::OnFloatChanged);
        AddChild(knob);
        // The panel's child list keeps the knob alive from here, so the bare pointer below is good
        // for as long as the panel holds the knob.
        knob->Release();
    }
    void OnStateChange() override
    {
        WaitForModule();
        knob->SetValue(ReadParamFloat(uint32_t(knob->GetTag())));
    }

    cWidgetKnob* knob;
};

// Stand-ins for the later panels: plain panels under the table's names.
void RegisterTestPanels(cAnalogueSynthUI* editor)
{
    for (int32_t index = 0; index < cAnalogueSynthUI::kPanelCount; ++index)
    {
        auto* panel = new cAnalogueSynthPanel(editor, 0);
        editor->RegisterPanel(index, kPanelNames[index], panel);
        // The editor keeps its own reference, so the one from new is given up here.
        panel->Release();
    }
}

// Lists the visible direct children in sibling order, which is the order the panels were laid out
// in. Hidden ones are skipped, so a page that holds nothing but hidden panels gives an empty list.
std::vector<std::string> ChildNames(const cWidget* page)
{
    std::vector<std::string> names;
    for (const cWidget* child = page->GetFirstChild(); child; child = child->GetNext())
        if (child->IsVisible())
            names.push_back(child->GetName());
    return names;
}

// Reads the page the scroller is heading for, not where its movement has got to, so a test can
// check a step at once. The cast relies on the scroller's panels being cAnalogueSynthPage objects.
const char* TargetName(const cAnalogueSynthUI* editor)
{
    const auto* page = static_cast<cAnalogueSynthPage*>(editor->GetScroller()->GetTargetPanel());
    return page ? page->GetCurrentPanelName() : "(none)";
}

// Turns a page pointer into its index so that a failed check prints a number; -1 means the page is
// not one of the editor's.
int32_t PageIndexOf(const cAnalogueSynthUI* editor, const cWidget* page)
{
    for (int32_t index = 0; index < cAnalogueSynthUI::kPageCount; ++index)
        if (editor->GetPageAt(index) == page)
            return index;
    return -1;
}
} // namespace

// Uses a page without an editor. Such a page does not step between its panels, so ShowPanel just
// answers whether the page holds the name.
TEST(SynthEditorPage, APlainPageIsOneStepNamedByItsFirstPanel)
{
    auto* page = new cAnalogueSynthPage(nullptr);
    // With no children the search fails and the current name is an empty string, not null.
    EXPECT_FALSE(page->ShowPanel("Osc"));
    EXPECT_STREQ(page->GetCurrentPanelName(), "");
    for (const char* name : {"Osc", "Filter"})
    {
        auto* panel = new cWidget();
        panel->SetName(name);
        page->AddChild(panel);
        panel->Release();
    }
    // The lookup ignores case: "filter" finds "Filter". The current name below is still "Osc",
    // since finding a panel does not move a plain page to it.
    EXPECT_TRUE(page->ShowPanel("filter"));
    EXPECT_FALSE(page->ShowPanel("Amp"));
    EXPECT_STREQ(page->GetCurrentPanelName(), "Osc");
    // Being at the first and the last panel at once is what makes the whole page a single step.
    EXPECT_TRUE(page->IsAtFirstPanel());
    EXPECT_TRUE(page->IsAtLastPanel());
    page->Release();
}

TEST_F(SynthEditor, PanelsPostChangesAndShowTheModuleOnRefresh)
{
    const uint32_t cutoff = MakeSynthParamId(kSynthParamSingle, kSingleGroupFilter, 0, 0);
    auto* panel = new cKnobPanel(editor, cutoff);
    editor->RegisterPanel(cAnalogueSynthUI::kPanelFilter, "Filter", panel);
    Open(480.0f, 300.0f);
    editor->ShowPanel("Filter");
    Frame();

    // The handlers are called directly, with the knob passed just for its tag. The handler decides
    // the event's type, so the same knob yields a float event and then an int event.
    panel->OnFloatChanged(0.25f, panel->knob);
    panel->OnIntChanged(3, panel->knob);
    std::vector<cAudioEvent> events = Synth().Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kAudioEventSetFloatParam);
    EXPECT_EQ(events[0].wordA, cutoff);
    // The event's second word holds the float's bit pattern, not a converted number: 0.25f travels
    // as 0x3E800000.
    EXPECT_EQ(events[0].wordB, std::bit_cast<uint32_t>(0.25f));
    EXPECT_EQ(events[1].type, kAudioEventSetIntParam);
    EXPECT_EQ(events[1].GetIntValue(), 3);

    // A full ring drops the change; the knob keeps it until the next refresh.
    const float stored = Synth().GetParamFloat(cutoff);
    cAudioEvent filler;
    filler.type = kAudioEventEmpty;
    // Posts empty events until PostEvent returns false, which leaves no room for the knob's
    // change.
    while (Synth().PostEvent(filler))
    {
    }
    panel->knob->SetValue(0.9f);
    panel->OnFloatChanged(0.9f, panel->knob);
    events = Synth().Take();
    // Take returns the fillers as well, so the check counts float events instead of expecting an
    // empty list.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const cAudioEvent& e) { return e.type == kAudioEventSetFloatParam; }),
              0);
    // Marking the panel dirty makes the next Frame call OnStateChange, which replaces the knob's
    // 0.9 with the module's value.
    panel->ModifyFlags(kWidgetStateDirty, 0, false);
    Frame();
    EXPECT_FLOAT_EQ(panel->knob->GetValue(), stored);

    // A value beyond the knob's travel shows at its end stop.
    Synth().overriddenId = cutoff;
    // The panel passes on the value as it reads it, so it is the knob's SetValue that brings 1.5
    // down to 1.0.
    Synth().overriddenValue = 1.5f;
    panel->ModifyFlags(kWidgetStateDirty, 0, false);
    Frame();
    EXPECT_FLOAT_EQ(panel->knob->GetValue(), 1.0f);
    // The test kept its own reference because it uses the panel to the end.
    panel->Release();
}

TEST_F(SynthEditor, PagesAreFilledByTheEditorsSize)
{
    RegisterTestPanels(editor);
    struct cCase
    {
        float width, height;
        bool presetOnTop;
        std::vector<std::vector<std::string>> pages; // pages 2 onwards that are shown
    };
    // The first and third scrollers are equally wide, but 59 less in height brings four panels to
    // a page down to two. The small scroller has room for one.
    const cCase cases[] = {
        // Scrollers of 920 x 355, 400 x 175 and 920 x 296.
        {1000.0f, 700.0f, true, {{"Osc", "Filter", "Amp", "LFO/Env"}, {"Patchbay", "Effects"}}},
        {480.0f, 300.0f, false, {{"Osc"}, {"Filter"}, {"Amp"}, {"LFO/Env"}, {"Patchbay"}, {"Effects"}}},
        {1000.0f, 600.0f, true, {{"Osc", "Filter"}, {"Amp", "LFO/Env"}, {"Patchbay", "Effects"}}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Detaches the instrument so that Open attaches it again and fills the pages for the new
        // size.
        editor->SetInstrument(nullptr);
        Open(c.width, c.height);
        cAnalogueSynthPanel* preset = editor->GetPanel(cAnalogueSynthUI::kPanelPreset);
        // Both arms are cast to cWidget* because the conditional needs one common type.
        EXPECT_EQ(preset->GetParent(), c.presetOnTop ? static_cast<cWidget*>(editor->GetTopBand())
                                                     : static_cast<cWidget*>(editor->GetPageAt(0)));
        EXPECT_EQ(editor->GetPageAt(0)->IsVisible(), !c.presetOnTop);
        std::vector<std::vector<std::string>> shown;
        // Page 0 is the Preset page and page 1 the Perform page, so the pages filled by size begin
        // at 2. Those left without panels are hidden and drop out of the list.
        for (int32_t index = 2; index < cAnalogueSynthUI::kPageCount; ++index)
            if (editor->GetPageAt(index)->IsVisible())
                shown.push_back(ChildNames(editor->GetPageAt(index)));
        EXPECT_EQ(shown, c.pages);
    }
    // A 2 x 2 page lays its panels out by halves.
    editor->SetInstrument(nullptr);
    Open(1000.0f, 700.0f);
    const cAnalogueSynthPanel* amp = editor->GetPanel(cAnalogueSynthUI::kPanelAmp);
    // Amp is the third of Osc, Filter, Amp and LFO/Env, so it starts the second row: 0 across, 0.5
    // down, and half the page in width and height.
    EXPECT_FLOAT_EQ(amp->GetAnchorValue(0), 0.0f);
    EXPECT_FLOAT_EQ(amp->GetAnchorValue(1), 0.5f);
    EXPECT_FLOAT_EQ(amp->GetAnchorValue(2), 0.5f);
    EXPECT_FLOAT_EQ(amp->GetAnchorValue(3), 0.5f);
}

TEST_F(SynthEditor, MultiModeHidesTheSinglePanelsWhichTakeNoCell)
{
    RegisterTestPanels(editor);
    Open(480.0f, 300.0f);
    // The mode changes while the editor is open. Take lets the module receive the event, and the
    // frames after it let the editor notice and fill its pages anew.
    Synth().PostEvent(MakeSetIntEvent(MakeSynthParamId(kSynthParamMode), 1));
    Synth().Take();
    Frame(3);
    for (int32_t index = cAnalogueSynthUI::kPanelOsc; index <= cAnalogueSynthUI::kPanelPatchbay; ++index)
        EXPECT_FALSE(editor->GetPanel(index)->IsVisible()) << kPanelNames[index];
    std::vector<std::vector<std::string>> shown;
    for (int32_t index = 2; index < cAnalogueSynthUI::kPageCount; ++index)
        if (editor->GetPageAt(index)->IsVisible())
            shown.push_back(ChildNames(editor->GetPageAt(index)));
    // A page left visible with nothing but hidden panels would appear here as an empty list, so
    // this also proves that no blank page remains.
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"Effects"}}));
}

TEST_F(SynthEditor, StepsAndJumpsGoThroughThePagesAndGreyTheArrows)
{
    RegisterTestPanels(editor);
    Open(480.0f, 300.0f);
    cAnalogueSynthPanelCheek* cheek = editor->GetPageCheek();
    struct cStep
    {
        const char* what;
        int32_t page;
        bool backEnabled, forwardEnabled;
    };
    // Checks the scroller's target, both arrows and the remembered name together, since a step has
    // to keep all of them in agreement.
    const auto expect = [&](const cStep& step) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(PageIndexOf(editor, editor->GetScroller()->GetTargetPanel()), step.page);
        EXPECT_EQ(cheek->IsArrowEnabled(cAnalogueSynthPanelCheek::kUp), step.backEnabled);
        EXPECT_EQ(cheek->IsArrowEnabled(cAnalogueSynthPanelCheek::kDown), step.forwardEnabled);
        EXPECT_STREQ(instrument->topPanel.CStr(), TargetName(editor));
    };
    // At this size the pages are 0 Preset, 1 Perform, 2 Osc, 3 Filter, 4 Amp, 5 LFO/Env, 6
    // Patchbay and 7 Effects.
    expect({"opened", 0, false, true});
    // The argument is a direction, 0 for forward and 1 for back; JumpPage reads it the same way
    // and goes to the end on that side.
    editor->StepPage(0);
    expect({"forward", 1, true, true});
    EXPECT_STREQ(instrument->topPanel.CStr(), "Mod");
    // The Perform page steps through its own two panels first.
    Arrow(1, kKeyDown);
    Arrow(0, kKeyDown);
    expect({"Down to the Perform keyboard", 1, true, true});
    EXPECT_STREQ(instrument->topPanel.CStr(), "Keys");
    // "Keys" is the last panel of the Perform page, so this press leaves the page where the one
    // before stayed on it.
    Arrow(1, kKeyDown);
    Arrow(0, kKeyDown);
    expect({"Down", 2, true, true});
    EXPECT_STREQ(instrument->topPanel.CStr(), "Osc");
    editor->JumpPage(0);
    expect({"jump to the last", 7, true, false});
    EXPECT_STREQ(instrument->topPanel.CStr(), "Effects");
    // The press alone moves the page; no release follows before the check.
    Arrow(1, kKeyUp);
    expect({"Up", 6, true, true});
    editor->JumpPage(1);
    expect({"jump to the first", 0, false, true});
    EXPECT_TRUE(Synth().Take().empty()) << "paging posts nothing";

    // The remembered panel comes back with the instrument.
    instrument->topPanel.AssignCStr("amp");
    // Opening again looks up the stored name, once more without regard to case, and finds Amp on
    // page 4.
    editor->SetInstrument(nullptr);
    Open(480.0f, 300.0f);
    EXPECT_EQ(PageIndexOf(editor, editor->GetScroller()->GetTargetPanel()), 4);
}

TEST_F(SynthEditor, TheTitleNamesTheInstrumentAndItsPresetAndMarksEdits)
{
    Open(480.0f, 300.0f);
    EXPECT_STREQ(editor->GetTitle(), "Kest 1 : A00.<EMPTY>");
    EXPECT_EQ(statusBar.title, "Kest 1 : A00.<EMPTY>");
    // An edit to the sounding preset is what adds the "*"; the next Frame carries it to the status
    // bar.
    Synth().PostEvent(MakeSetFloatEvent(MakeSynthParamId(kSynthParamSingle, kSingleGroupFilter, 0, 0), 0.3f));
    Synth().Take();
    Frame();
    EXPECT_EQ(statusBar.title, "Kest 1 : A00.<EMPTY>*");
}

TEST_F(SynthEditor, TheKeyboardFollowsTheOctaveAndTheKeyWidthSetting)
{
    // Set before Open, which places the keyboard from it. Position is octave plus 3, so octave 1
    // gives 4.0.
    SetInt(Synth(), kOctaveId, 1);
    Synth().Take();
    Open(1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(editor->GetPianoKeys()->GetPosition(), 4.0f);

    const float pixelsPerMillimetre = GetDisplayMetrics().pixelsPerMillimetre;
    struct cRow
    {
        int32_t setting;
        float millimetres;
    };
    for (const cRow& row : {cRow{0, 11.454f}, cRow{1, 12.982f}, cRow{2, 14.979f}, cRow{3, 19.473f}})
    {
        gSettings.keyWidth = row.setting;
        editor->ApplyKeyWidth();
        EXPECT_NEAR(editor->GetPianoKeys()->GetKeyWidth(), row.millimetres * pixelsPerMillimetre, 0.01f) << row.setting;
    }
    gSettings.keyWidth = 1;
    editor->ApplyKeyWidth();
    // 12.982 mm at 96 dpi, about 3.7795 pixels to the millimetre, is 49.07 pixels.
    EXPECT_NEAR(editor->GetPianoKeys()->GetKeyWidth(), 49.07f, 0.01f);
    // Fewer than the table's least number of keys would fit: they narrow.
    editor->SetInstrument(nullptr);
    // A width of 412 holds at most about 8.4 keys of 49.07 pixels, so the keys shrink to 40.
    Open(412.0f, 768.0f);
    EXPECT_NEAR(editor->GetPianoKeys()->GetKeyWidth(), 40.0f, 0.01f);
}

TEST_F(SynthEditor, LeftAndRightMoveTheKeyboardAndPostItsOctave)
{
    Open(1024.0f, 768.0f);
    editor->SetKeyboardPosition(0.0f, 0.0f);
    // Brings the module to the keyboard's octave, and the Take after it clears the queue, so the
    // checks below see just what the arrow keys post.
    editor->PostKeyboardOctave();
    Synth().Take();
    ASSERT_TRUE(editor->GetPianoKeys()->IsAtBottom());
    EXPECT_FALSE(editor->GetKeyboardCheek()->IsArrowEnabled(cAnalogueSynthPanelCheek::kDown));
    // At the bottom a step left has nowhere to go and must not post the octave again.
    Arrow(1, kKeyLeft);
    Arrow(0, kKeyLeft);
    EXPECT_TRUE(Synth().Take().empty());

    Arrow(1, kKeyRight);
    Arrow(0, kKeyRight);
    const std::vector<cAudioEvent> events = Synth().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kAudioEventSetIntParam);
    EXPECT_EQ(events[0].wordA, kOctaveId);
    EXPECT_EQ(events[0].GetIntValue(), 0);
    EXPECT_FLOAT_EQ(editor->GetPianoKeys()->GetPosition(), 3.0f);
    // The position is already the new one; the glide is the distance still to be shown, and it is
    // negative when coming from the right.
    EXPECT_LT(editor->GetPianoKeys()->GetGlide(), 0.0f) << "it glides in from the right";
    EXPECT_EQ(Synth().GetParamInt(kOctaveId), 0);
}

TEST_F(SynthEditor, APerformKeyboardKeepsItsOffsetAfterADrag)
{
    auto* perform = new cAnalogueSynthPage(editor);
    auto* keyboard = new cAnalogueSynthPanelKeyboard(editor, cAnalogueSynthPanelKeyboard::kClipToPages);
    perform->AddChild(keyboard);
    editor->RegisterPerformPage(perform, keyboard);
    keyboard->Release();
    perform->Release();
    Open(1024.0f, 768.0f);
    // The Perform page stands second among the pages.
    const cWidget* child = editor->GetScroller()->GetFirstChild();
    // Walks the scroller's children alongside the page indices, as sibling order must equal page
    // order.
    for (int32_t index = 0; index < cAnalogueSynthUI::kPageCount; ++index, child = child->GetNext())
        EXPECT_EQ(child, editor->GetPageAt(index)) << index;
    EXPECT_EQ(editor->GetPageAt(1), perform);
    editor->SetKeyboardScroll(true);
    cWidgetPianoKeys* keys = editor->GetPianoKeys();
    editor->SetKeyboardPosition(4.0f, 0.0f);
    // The Perform keyboard starts one octave above the bottom one: 4 + 1 = 5.
    EXPECT_FLOAT_EQ(editor->GetPerformPianoKeys()->GetPosition(), 5.0f);

    // Drag the bottom keyboard two white keys to the left.
    const cRect rect = keys->GetRect();
    const float y = rect.yMax - 10.0f;
    // The drag starts once the finger has moved 2 mm and counts from there.
    Down(1, 500.0f, y);
    Move(1, 490.0f, y);
    Move(1, 490.0f - keys->GetKeyWidth(), y);
    // An octave has seven white keys, so two of them move the position by 2/7, from 4 to about
    // 4.286. The Perform keyboard stays at 5, which leaves an offset of about 0.714.
    Move(1, 490.0f - 2.0f * keys->GetKeyWidth(), y);
    Up(1, 490.0f - 2.0f * keys->GetKeyWidth(), y);
    EXPECT_NEAR(keys->GetPosition(), 4.0f + 2.0f / 7.0f, 1e-4f);
    EXPECT_NEAR(editor->GetKeyboardOffset(), 1.0f - 2.0f / 7.0f, 1e-4f);
    // A step of the cheek moves both keyboards, and the dragged offset must survive it instead of
    // going back to 1.
    editor->OnKeyboardCheekStep(1);
    EXPECT_NEAR(editor->GetPerformPianoKeys()->GetPosition() - keys->GetPosition(), 1.0f - 2.0f / 7.0f, 1e-4f);
}
