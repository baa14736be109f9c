/*
 * Drives the synth editor with simulated touches and checks both directions of its link to the
 * module: which parameter events a widget posts, and what the widgets show once the module holds a
 * value. A test opens the editor, empties the record of events with Take, taps or drags a widget,
 * and reads what arrived through TakeOne or ExpectInt. Set works the other way, writing to the
 * module and refreshing the pages. A recording host stands in for the file browser and the
 * sampler, and two derived fixtures narrow the setup to the patchbay table and the sample layer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <limits>
#include <string>
#include <vector>

#include "SynthEditorFixture.h"
#include "audio/WaitUntil.h"
#include "base/JobQueue.h"
#include "instruments/synth/AnalogueSynthMulti.h"
#include "instruments/synth/ModMatrix.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthPage.h"
#include "instruments/synth/ui/AnalogueSynthPanelEffects.h"
#include "instruments/synth/ui/AnalogueSynthPanelModMatrix.h"
#include "instruments/synth/ui/AnalogueSynthPanelOsc.h"
#include "instruments/synth/ui/AnalogueSynthPanelSampler.h"
#include "instruments/synth/ui/AnalogueSynthPanelStrips.h"
#include "instruments/synth/ui/AnalogueSynthStripEnvelope.h"
#include "instruments/synth/ui/AnalogueSynthStripFilter.h"
#include "instruments/synth/ui/AnalogueSynthStripLFO.h"
#include "instruments/synth/ui/AnalogueSynthStripOsc.h"
#include "instruments/synth/ui/AnalogueSynthStripPolyphonyFX.h"
#include "instruments/synth/ui/AnalogueSynthUIHost.h"
#include "instruments/synth/ui/WidgetLoopDirection.h"
#include "mixer/Effect.h"
#include "mixer/ui/EffectEditors.h"
#include "mixer/ui/EffectUI.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "ui/LayoutItem.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// Packs a parameter id with the kind in the low byte, then group, index and field, one byte each.
// Row 10 of the matrix group 0x0A with field 1 gives 0x010A0A02.
constexpr uint32_t Single(int32_t group, int32_t index = 0, int32_t field = 0)
{
    return MakeSynthParamId(kSynthParamSingle, group, index, field);
}
// Modes used below: 3 is SYNC and 4 is the sample layer; the others arrange the two oscillator
// strips.
const uint32_t kModeId = Single(kSingleGroupOsc, 2);
const uint32_t kSecondWaveId = Single(kSingleGroupOsc, 1);

// The browser and sampler of a test: it records what was asked.
class cRecordingHost : public cAnalogueSynthUIHost
{
public:
    // Reports the browser as opened but does not complete. The test calls the stored completion
    // itself when it wants to play the user's choice.
    bool ShowFileBrowser(const cSynthBrowserRequest& request, const cDelegate& completion) override
    {
        ++shown;
        title = request.title;
        root = request.rootFolder;
        path = request.path.CStr();
        flags = request.flags;
        // The parameter hides the member of the same name, so this-> is needed to store it.
        this->completion = completion;
        return true;
    }
    const char* GetLastFolder() override { return lastFolder.c_str(); }
    void SetLastFolder(const char* folder) override { lastFolder = folder; }
    bool HasSampler() override { return sampler; }

    int shown = 0;
    std::string title, root, path, lastFolder;
    uint32_t flags = 0;
    // Tests switch this on to see the REC and EDIT buttons become available.
    bool sampler = false;
    cDelegate completion;
};

cVector2 CentreOf(const cRect& rect) { return {(rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f}; }
} // namespace

// The sound pages on the real editor bound to a recording module, driven
// through the input manager; the effect units give their editors.
class SynthSoundPages : public SynthEditor
{
protected:
    // The effect editor factory must be set before a test calls Open, because the effects panel
    // takes a place on a page only if it finds editors.
    void SetUp() override
    {
        InstallEffectEditorFactory();
        SynthEditor::SetUp();
        SetAnalogueSynthUIHost(&host);
    }
    // The host is a member of this fixture, so its pointer is withdrawn before the fixture is
    // destroyed.
    void TearDown() override
    {
        SetAnalogueSynthUIHost(nullptr);
        SynthEditor::TearDown();
        SetEffectEditorFactory(nullptr);
    }
    // Two frames let the page be built and laid out. Take then discards whatever opening posted,
    // so the first event a test reads comes from its own touch.
    void OpenAt(const char* panel)
    {
        Open(kScreenWidth, kScreenHeight);
        editor->ShowPanel(panel);
        Frame(2);
        Synth().Take();
    }
    // The cast is unchecked: the caller must name the type that really sits at that index.
    template <class T>
    T* Panel(int32_t index) const
    {
        return static_cast<T*>(editor->GetPanel(index));
    }
    // A module value as if a preset held it; the pages read it back.
    void Set(uint32_t id, int32_t value)
    {
        // A test that goes on to check a post calls Take first, so that nothing left from this
        // write is mistaken for the widget's event.
        Synth().SetParamInt(id, value);
        Refresh();
    }
    void Refresh()
    {
        editor->ModifyFlags(kWidgetStateDirty, 0, true);
        Frame();
    }
    // A frame between press and release, as a finger takes.
    void Tap(const cRect& rect)
    {
        const cVector2 at = CentreOf(rect);
        Down(1, at.X, at.Y);
        Frame();
        Up(1, at.X, at.Y);
        Frame();
    }
    void Tap(cWidgetButton* button) { Tap(button->GetContentBounds()); }
    void TapUp(cWidgetSpinButton* spin) { Tap(spin->GetUpZone()); }
    void TapDown(cWidgetSpinButton* spin) { Tap(spin->GetDownZone()); }
    // Screen y grows downwards, so a drag up subtracts: 40 pixels are moved as 10, 20, 30 and 40
    // above the centre. A negative distance drags down.
    void DragUp(cWidgetKnob* knob, float pixels)
    {
        const cVector2 at = CentreOf(knob->GetRect());
        Down(1, at.X, at.Y);
        for (int step = 1; step <= 4; ++step)
            Move(1, at.X, at.Y - pixels * float(step) / 4.0f);
        Up(1, at.X, at.Y - pixels);
        Frame();
    }
    // The last event that reached the module since the last look; a drag
    // posts one per move, all alike but for the value.
    cAudioEvent TakeOne()
    {
        // With no event the check fails, the loop is skipped and a default event is returned, so
        // the test reports its failure without reading the end of an empty vector.
        std::vector<cAudioEvent> events = Synth().Take();
        EXPECT_FALSE(events.empty());
        for (const cAudioEvent& event : events)
            EXPECT_TRUE(event.type == events.back().type && event.wordA == events.back().wordA);
        return events.empty() ? cAudioEvent() : events.back();
    }
    // Taking the event empties the record, so checks of this kind can follow one tap after another
    // without a Take between them.
    void ExpectInt(uint32_t id, int32_t value)
    {
        const cAudioEvent event = TakeOne();
        EXPECT_EQ(event.type, kAudioEventSetIntParam);
        EXPECT_EQ(event.wordA, id) << std::hex << event.wordA;
        EXPECT_EQ(event.GetIntValue(), value);
    }
    // Posts empty events until one is refused, which means the next real change will be refused as
    // well. Take makes room again.
    void FillRing()
    {
        cAudioEvent filler;
        filler.type = kAudioEventEmpty;
        while (Synth().PostEvent(filler))
        {
        }
    }

    cRecordingHost host;
};

TEST_F(SynthSoundPages, EnvelopeStripsTagTheirGroupAndPostAmountAndInvert)
{
    struct cCase
    {
        const char* panel;
        int32_t index;
        bool upper;
        int32_t group;
    };
    // The envelope sits in the upper strip on the Amp panel and in the lower strip on the other
    // two, hence the flag.
    const cCase cases[] = {{"Filter", cAnalogueSynthUI::kPanelFilter, false, kSingleGroupFilterEnv},
                           {"Amp", cAnalogueSynthUI::kPanelAmp, true, kSingleGroupAmpEnv},
                           {"LFO/Env", cAnalogueSynthUI::kPanelAux, false, kSingleGroupAuxEnv}};
    Open(kScreenWidth, kScreenHeight);
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.panel);
        editor->ShowPanel(c.panel);
        Frame(2);
        auto* panel = Panel<cAnalogueSynthPanelTwoStrips>(c.index);
        auto* strip = static_cast<cAnalogueSynthStripEnvelope*>(c.upper ? panel->GetUpper() : panel->GetLower());
        Synth().Take();
        cWidgetKnob* knob = strip->GetKnob(4);
        // The knob is dragged away from its nearer end. A knob already at its maximum would not
        // move upwards and would post nothing.
        DragUp(knob, knob->GetValue() < 0.5f ? 40.0f : -40.0f);
        const cAudioEvent amount = TakeOne();
        EXPECT_EQ(amount.type, kAudioEventSetFloatParam);
        EXPECT_EQ(amount.wordA, Single(c.group, 4));
        Tap(strip->GetInvert());
        ExpectInt(Single(c.group, 5), 1);
    }
    // Written out once as numbers, so that a change to the id layout is noticed: index 4, group 4,
    // kind 2.
    EXPECT_EQ(Single(kSingleGroupAmpEnv, 4), 0x00040402u);
    EXPECT_EQ(Single(kSingleGroupAmpEnv, 5), 0x00050402u);
}

TEST_F(SynthSoundPages, TheFilterStripNamesItsTypeAndPostsTheSlope)
{
    OpenAt("Filter");
    auto* strip = static_cast<cAnalogueSynthStripFilter*>(Panel<cAnalogueSynthPanelTwoStrips>(2)->GetUpper());
    const char* const names[] = {"OFF", "LP", "BP", "HP"};
    for (int32_t type = 0; type < 4; ++type)
    {
        Set(Single(kSingleGroupFilter, 0), type);
        EXPECT_STREQ(strip->GetType()->GetText(), names[type]);
    }
    // Starting from LP, which is 1, one step up must post 2 and show "BP" at once. The id 0x0202
    // is group 2, index 0.
    Set(Single(kSingleGroupFilter, 0), 1);
    Synth().Take();
    TapUp(strip->GetType());
    ExpectInt(0x0202u, 2);
    EXPECT_STREQ(strip->GetType()->GetText(), "BP");
    Set(Single(kSingleGroupFilter, 1), 0);
    Synth().Take();
    // The slope is a switch with two states, so a second tap must post 0 again.
    Tap(strip->GetSlope());
    ExpectInt(Single(kSingleGroupFilter, 1), 1);
    Tap(strip->GetSlope());
    ExpectInt(Single(kSingleGroupFilter, 1), 0);
}

TEST_F(SynthSoundPages, AnLFOStripFollowsItsSelectorAndTheBeatSync)
{
    OpenAt("LFO/Env");
    auto* strip = static_cast<cAnalogueSynthStripLFO*>(Panel<cAnalogueSynthPanelTwoStrips>(4)->GetUpper());
    EXPECT_EQ(strip->GetAmount()->GetTag(), int32_t(Single(kSingleGroupLFO1, 3)));
    // Written without a refresh while LFO 1 is still shown. The strip has to read this shape when
    // the selector reaches the third LFO, where it appears as "Triangle".
    Synth().SetParamInt(Single(kSingleGroupLFO1 + 2, 0), 4);
    // Each tap moves the selector one LFO on, so two taps lead from index 0 to index 2, which the
    // title counts as LFO 3.
    Tap(strip->GetSelector());
    Tap(strip->GetSelector());
    Frame();
    EXPECT_EQ(instrument->lfoIndex, 2);
    EXPECT_STREQ(strip->GetTitle(), "LFO 3: Amp Env Amount");
    // One strip serves the LFOs in turn, so its controls must take on the tags of the selected
    // group; a stale tag would edit the LFO shown before.
    for (cWidget* control : {static_cast<cWidget*>(strip->GetShape()), static_cast<cWidget*>(strip->GetFreeRate()),
                             static_cast<cWidget*>(strip->GetAmount()), static_cast<cWidget*>(strip->GetSync())})
        EXPECT_EQ(SynthParamGroup(uint32_t(control->GetTag())), kSingleGroupLFO1 + 2) << control->GetName();
    EXPECT_STREQ(strip->GetShape()->GetText(), "Triangle");

    // SYNC steps off, KEY, BEAT: only BEAT shows the beat-rate list.
    Synth().Take();
    Tap(strip->GetSync());
    ExpectInt(Single(kSingleGroupLFO1 + 2, 5), 1);
    EXPECT_TRUE(strip->GetFreeRate()->IsVisible());
    Tap(strip->GetSync());
    ExpectInt(Single(kSingleGroupLFO1 + 2, 5), 2);
    EXPECT_TRUE(strip->GetBeatRate()->IsVisible());
    EXPECT_FALSE(strip->GetFreeRate()->IsVisible());
    EXPECT_EQ(strip->GetBeatRate()->GetKind(), kKnobValueList);
}

TEST_F(SynthSoundPages, OscillatorStripsNameTheirWavesWithinTheirRanges)
{
    OpenAt("Osc");
    auto* panel = Panel<cAnalogueSynthPanelOsc>(cAnalogueSynthUI::kPanelOsc);
    struct cCase
    {
        int32_t oscillator, lowest, value;
        const char* text;
    };
    // The first oscillator starts at wave 1 and so cannot be switched off, while the second
    // accepts 0 as "OFF". Both end at 37.
    const cCase cases[] = {{0, 1, 13, "Noise"}, {1, 0, 13, "Noise"}, {1, 0, 0, "OFF"}, {0, 1, 3, "Saw"}};
    for (const cCase& c : cases)
    {
        cWidgetSpinButton* wave = panel->GetStrip(c.oscillator)->GetWaveform();
        EXPECT_EQ(wave->minimum, c.lowest);
        EXPECT_EQ(wave->maximum, 37);
        Set(Single(kSingleGroupOsc, c.oscillator), c.value);
        EXPECT_STREQ(wave->GetText(), c.text);
    }
    Set(Single(kSingleGroupOsc, 1), 0);
    Synth().Take();
    TapUp(panel->GetStrip(1)->GetWaveform());
    ExpectInt(Single(kSingleGroupOsc, 1), 1);
    // Transpose shares group and index with the waveform and differs in the field, which is 1
    // here.
    TapUp(panel->GetStrip(0)->GetTranspose());
    ExpectInt(Single(kSingleGroupOsc, 0, 1), 1);

    // Hiding the second strip's waveform must be undone when the mode goes back to 0, so both
    // directions are checked.
    Set(kModeId, 3);
    Frame();
    EXPECT_FALSE(panel->GetStrip(1)->GetWaveform()->IsVisible()) << "SYNC takes the second oscillator";
    EXPECT_TRUE(panel->GetStrip(0)->GetWaveform()->IsVisible());
    Set(kModeId, 0);
    Frame();
    EXPECT_TRUE(panel->GetStrip(1)->GetWaveform()->IsVisible());
}

TEST_F(SynthSoundPages, ThePolyphonyStripShowsGlideOnlyForOneGlidingVoice)
{
    OpenAt("Amp");
    auto* strip = static_cast<cAnalogueSynthStripPolyphonyFX*>(Panel<cAnalogueSynthPanelTwoStrips>(3)->GetLower());
    struct cCase
    {
        int32_t polyphony;
        const char* text;
        bool glide;
    };
    // Values 0 and 1 both mean a single voice: 0 glides and shows the glide control, 1 does not.
    // From there the text is the number of voices.
    const cCase cases[] = {{0, "1 - Glide", true}, {1, "1 - Mono", false}, {5, "5", false}};
    for (const cCase& c : cases)
    {
        Set(0x0F02u, c.polyphony);
        EXPECT_STREQ(strip->GetPolyphony()->GetText(), c.text);
        EXPECT_EQ(strip->GetGlide()->IsVisible(), c.glide) << c.text;
    }
    // A stored range above the spin's limit keeps its text, "30", while the spin's own value is
    // held at 24.
    Set(0x1102u, 30);
    EXPECT_STREQ(strip->GetBendRange()->GetText(), "30");
    EXPECT_EQ(strip->GetBendRange()->GetValue(), 24);
    Synth().Take();
    // The last case left the polyphony at 5, so one step up posts 6.
    TapUp(strip->GetPolyphony());
    ExpectInt(0x0F02u, 6);
    EXPECT_EQ(strip->GetSend(0)->GetTag(), 0x0B02);
}

TEST_F(SynthSoundPages, TheSampleLayerEditsItsFieldsAndCyclesTheDirection)
{
    OpenAt("Osc");
    Set(kModeId, 4);
    cAnalogueSynthPanelSampler* sampler = Panel<cAnalogueSynthPanelOsc>(1)->GetSampler();
    ASSERT_TRUE(sampler->IsVisible());
    EXPECT_EQ(sampler->GetTranspose()->minimum, -24);
    EXPECT_EQ(sampler->GetTranspose()->maximum, 24);
    EXPECT_EQ(sampler->GetPitch()->minimum, -50);
    EXPECT_EQ(sampler->GetPitch()->maximum, 50);
    Set(Single(kSingleGroupSample, 5), 0);
    EXPECT_STREQ(sampler->GetNoteSlice()->GetText(), "OFF");
    Set(Single(kSingleGroupSample, 5), 64);
    EXPECT_STREQ(sampler->GetNoteSlice()->GetText(), "64");
    // One below the limit, so the first step reaches 50 and posts it, and the second must post
    // nothing.
    Set(Single(kSingleGroupSample, 1), 49);
    Synth().Take();
    TapUp(sampler->GetPitch());
    ExpectInt(Single(kSingleGroupSample, 1), 50);
    TapUp(sampler->GetPitch());
    // TakeOne would fail on an empty record, so the absence of an event is checked on Take itself.
    EXPECT_TRUE(Synth().Take().empty()) << "PITCH stops at 50";
    EXPECT_EQ(sampler->GetPitch()->GetValue(), 50);

    Set(Single(kSingleGroupSample, 3), 0);
    Synth().Take();
    cWidgetLoopDirection* direction = sampler->GetDirection();
    // Starting from 0, four taps visit the remaining three directions and wrap round to 0. The
    // event and the widget's own value must agree at each step.
    for (int32_t expected : {1, 2, 3, 0})
    {
        Tap(direction);
        ExpectInt(Single(kSingleGroupSample, 3), expected);
        EXPECT_EQ(direction->value, expected);
    }
    // Each value's icon sits in the frame beside the lamp, at its marker.
    const cRect frame = direction->iconFrame.drawRect;
    EXPECT_LT(frame.xMax, CentreOf(direction->GetContentBounds()).X);
    for (const cWidgetLoopDirection::cIcon& icon : direction->icons)
    {
        const cVector2 at = CentreOf(icon.image.drawRect);
        EXPECT_TRUE(frame.Contains(at)) << at.X << ", " << at.Y;
        // An image without width could still have its centre inside the frame, so the width is
        // checked separately.
        EXPECT_GT(icon.image.drawRect.xMax - icon.image.drawRect.xMin, 0.0f);
    }
}

TEST_F(SynthSoundPages, DriveOnTheEffectsPanelEditsTheSynthesizerAndMarksTheProject)
{
    cProjectList projects;
    cProject* project = projects.NewProject();
    // Cleared first, so that the modified mark found at the end must come from the drag.
    project->SetModified(false);
    OpenAt("Effects");
    auto* panel = Panel<cAnalogueSynthPanelEffects>(cAnalogueSynthUI::kPanelEffects);
    ASSERT_TRUE(panel->IsVisible());
    cEffectUI* drive = panel->GetDriveEditor();
    ASSERT_NE(drive, nullptr);
    // The drive editor has the synthesizer itself as its effect, which is why its knob posts to
    // the same module as the pages do.
    EXPECT_EQ(drive->GetEffect(), &Synth());
    cWidgetKnob* knob = nullptr;
    // The knob is looked up by name among the editor's direct children. The assertion after the
    // loop stops the test before a null knob is dragged.
    for (cWidget* child = drive->GetFirstChild(); child; child = child->GetNext())
        if (std::string(child->GetName()) == "DRIVE")
            knob = static_cast<cWidgetKnob*>(child);
    ASSERT_NE(knob, nullptr);
    DragUp(knob, 40.0f);
    const cAudioEvent event = TakeOne();
    EXPECT_EQ(event.type, kAudioEventSetFloatParam);
    // The low byte is 0x0E instead of the 2 that the single parameters carry, so this id belongs
    // to another kind.
    EXPECT_EQ(event.wordA, 0x020Eu);
    EXPECT_TRUE(project->IsModified());
}

TEST_F(SynthSoundPages, WithoutEditorsTheEffectsPanelTakesNoCell)
{
    // SetUp has already installed the factory. It is taken away before OpenAt, while the panel has
    // not yet looked for its editors.
    SetEffectEditorFactory(nullptr);
    OpenAt("Effects");
    auto* panel = Panel<cAnalogueSynthPanelEffects>(cAnalogueSynthUI::kPanelEffects);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(panel->GetDriveEditor(), nullptr);
    EXPECT_STREQ(editor->GetPageAt(3)->GetCurrentPanelName(), "Patchbay");
    EXPECT_EQ(panel->GetParent(), nullptr) << "no page holds it";
}

TEST_F(SynthSoundPages, TheOscPanelArrangesItselfByMode)
{
    OpenAt("Osc");
    auto* panel = Panel<cAnalogueSynthPanelOsc>(cAnalogueSynthUI::kPanelOsc);
    struct cCase
    {
        int32_t mode, secondWave;
        bool strips, mix, detune;
    };
    // The sampler appears in mode 4 alone. Detune needs mode 0 with a second wave; mix needs the
    // same, or mode 3 with or without a second wave. The last case returns to mode 0, from which
    // the checks after the loop start.
    const cCase cases[] = {{0, 3, true, true, true},    {0, 0, true, false, false}, {1, 0, true, false, false},
                           {2, 0, true, false, false},  {3, 0, true, true, false},  {3, 3, true, true, false},
                           {4, 3, false, false, false}, {0, 3, true, true, true}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " wave " << c.secondWave);
        // The wave is written without a refresh so that the panel sees wave and mode change
        // together in the refresh that Set makes.
        Synth().SetParamInt(kSecondWaveId, c.secondWave);
        Set(kModeId, c.mode);
        Frame();
        EXPECT_EQ(panel->GetStrip(0)->IsVisible(), c.strips);
        EXPECT_EQ(panel->GetStrip(1)->IsVisible(), c.strips);
        EXPECT_EQ(panel->GetSampler()->IsVisible(), !c.strips);
        EXPECT_EQ(panel->GetMix()->IsVisible(), c.mix);
        EXPECT_EQ(panel->GetDetune()->IsVisible(), c.detune);
    }

    // A refresh that finds the mode shown leaves the arrangement alone.
    panel->GetStrip(0)->SetVisible(false);
    Refresh();
    EXPECT_FALSE(panel->GetStrip(0)->IsVisible());
    panel->GetStrip(0)->SetVisible(true);

    // A full ring drops the change, but the panel rearranged at once; the
    // next refresh puts back the module's mode.
    FillRing();
    panel->GetModeButton()->value = 4;
    // Calling the handler directly runs no frame between filling the ring and the change, which a
    // tap would do.
    panel->OnModeChanged(4, panel->GetModeButton());
    EXPECT_TRUE(panel->GetSampler()->IsVisible());
    // Emptying the ring brings no mode change, since that event was refused. The module still
    // holds mode 0, and the refresh returns button and panel to it.
    Synth().Take();
    Refresh();
    EXPECT_EQ(panel->GetModeButton()->value, 0);
    EXPECT_EQ(panel->GetShownMode(), 0);
    EXPECT_FALSE(panel->GetSampler()->IsVisible());
}

TEST_F(SynthSoundPages, TitlesTellWhereTheLFOAndAuxEnvelopeAreRouted)
{
    OpenAt("LFO/Env");
    auto* aux = Panel<cAnalogueSynthPanelAux1>(cAnalogueSynthUI::kPanelAux);
    auto* lfo = static_cast<cAnalogueSynthStripLFO*>(aux->GetUpper());
    EXPECT_STREQ(lfo->GetTitle(), "LFO 1: Osc A+B Pitch");
    EXPECT_STREQ(aux->GetTitle(), "AUX ENVELOPE: Osc A+B Pitch");

    // Rows 0 and 1 of the matrix belong to the first two LFOs and row 4 to the aux envelope.
    // Destination 0 means the source is unused.
    Synth().SetParamInt(Single(kSingleGroupMod, 1, 0), 0);
    instrument->lfoIndex = 1;
    Refresh();
    EXPECT_STREQ(lfo->GetTitle(), "LFO 2: Unused");

    Synth().SetParamInt(Single(kSingleGroupMod, 4, 0), cModMatrix::kDestFilter);
    Synth().SetParamInt(Single(kSingleGroupMod, 4, 1), 0);
    Refresh();
    EXPECT_STREQ(aux->GetTitle(), "AUX ENVELOPE: Filter Cutoff");
    Synth().SetParamInt(Single(kSingleGroupMod, 4, 0), 0);
    Refresh();
    EXPECT_STREQ(aux->GetTitle(), "AUX ENVELOPE: Unused");

    // In multi mode with layer 0 off there is no matrix to name.
    instrument->lfoIndex = 0;
    Synth().SetParamInt(MakeSynthParamId(kSynthParamMode), cAnalogueSynth::kModeMulti);
    Synth().SetParamInt(MakeSynthParamId(kSynthParamMulti, kMultiGroupIndex, 0), cAnalogueSynthMulti::kLayerOff);
    // The handlers are called directly, so the titles can be checked without running a frame in
    // multi mode. The LFO falls back to its bare name, while the envelope keeps the title it had.
    lfo->OnStateChange();
    aux->OnStateChange();
    EXPECT_STREQ(lfo->GetTitle(), "LFO 1");
    EXPECT_STREQ(aux->GetTitle(), "AUX ENVELOPE: Unused") << "the last title stays";
}

TEST_F(SynthSoundPages, TheEnvelopeGraphIsRebuiltOnlyWhenItChanged)
{
    OpenAt("Amp");
    auto* strip = static_cast<cAnalogueSynthStripEnvelope*>(Panel<cAnalogueSynthPanelTwoStrips>(3)->GetUpper());
    // Opening has already built the graph, so the counts below are measured from here.
    const int32_t settled = strip->GetDisplayUpdates();
    Frame(10);
    EXPECT_EQ(strip->GetDisplayUpdates(), settled);
    // The drag makes several moves, yet they must add up to a single rebuild.
    DragUp(strip->GetKnob(0), 30.0f);
    Frame(3);
    EXPECT_EQ(strip->GetDisplayUpdates(), settled + 1) << "a knob";
    Synth().Take();
    // The strip alone is marked, and although three frames follow, the mark must cause one rebuild
    // and not one per frame.
    strip->ModifyFlags(kWidgetStateDirty, 0, false);
    Frame(3);
    EXPECT_EQ(strip->GetDisplayUpdates(), settled + 2) << "a refresh";
    strip->ModifyFlags(kWidgetLayoutDirty, 0, false);
    Frame(3);
    EXPECT_EQ(strip->GetDisplayUpdates(), settled + 3) << "a layout";
}

// The patchbay on its own at a given height, bound to the editor's module.
class SynthPatchbay : public SynthSoundPages
{
protected:
    cAnalogueSynthPanelModMatrix* Table(float listHeight)
    {
        Open(kScreenWidth, kScreenHeight);
        auto* panel = new cAnalogueSynthPanelModMatrix(editor);
        // The panel needs 82 pixels beyond the list itself, so a list of 100 pixels takes a panel
        // 182 high.
        const float height = listHeight + 32.0f + 50.0f;
        panel->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 0.0f, 600.0f, height);
        widgets->GetRoot()->AddChild(panel);
        // The widget tree keeps the panel alive from here on, so the reference held since new is
        // given up. The returned pointer is good while the panel stays in the tree.
        panel->Release();
        Frame(2);
        Synth().Take();
        return panel;
    }
    void TapRow(cAnalogueSynthPanelModMatrix* panel, int32_t row)
    {
        // The row has to be in view for the touch to land on it. What the tap posted is dropped,
        // so that the next check sees the spin's event alone.
        Tap(panel->GetScroller().GetRowRect(row));
        Synth().Take();
    }
};

TEST_F(SynthPatchbay, RowsFitTheTableHeight)
{
    struct cCase
    {
        float listHeight, visibleRows, rowHeight, highest;
    };
    // The matrix has 11 rows. At 32 pixels a list of 100 would show 3.125 of them, so rows shrink
    // to 20 and 5 fit, leaving 11 - 5 = 6 as the highest position. A list of 400 shows 12.5 rows,
    // more than there are, so it cannot scroll.
    for (const cCase& c : {cCase{100.0f, 5.0f, 20.0f, 6.0f}, cCase{400.0f, 12.5f, 32.0f, 0.0f}})
    {
        cAnalogueSynthPanelModMatrix* panel = Table(c.listHeight);
        EXPECT_FLOAT_EQ(panel->GetScroller().visibleRows, c.visibleRows);
        EXPECT_FLOAT_EQ(panel->GetScroller().GetRowHeight(), c.rowHeight);
        EXPECT_FLOAT_EQ(panel->GetScroller().GetMaximumPosition(), c.highest);
        // A stored position past the end must be brought back to the highest one: 9 becomes 6 in
        // the low table and 0 in the high one.
        instrument->patchbayPosition = 9.0f;
        panel->ModifyFlags(kWidgetStateDirty, 0, false);
        Frame();
        EXPECT_FLOAT_EQ(panel->GetScroller().GetPosition(), c.highest);
        widgets->GetRoot()->RemoveChild(panel);
    }
}

TEST_F(SynthPatchbay, SpinsEditTheSelectedRow)
{
    cAnalogueSynthPanelModMatrix* panel = Table(400.0f);
    TapRow(panel, cModMatrix::kSourceKnob);
    EXPECT_EQ(panel->GetSelectedRow(), 10);
    EXPECT_EQ(instrument->patchbayRow, 10);
    EXPECT_EQ(panel->GetDestination()->maximum, 15);
    TapUp(panel->GetParameter());
    // The row goes into the index byte and the top byte selects the column: 0 is the destination,
    // 1 the parameter and 2 the amount.
    ExpectInt((10u << 16) | 0x01000A02u, 1);
    TapDown(panel->GetAmount());
    ExpectInt((10u << 16) | 0x02000A02u, 99);
    TapDown(panel->GetDestination());
    ExpectInt((10u << 16) | 0x0A02u, 14);

    // The velocity row offers destinations up to 11, four fewer than the knob row. The stored 15
    // must therefore show as 11 instead of leaving the spin outside its range.
    Synth().SetParamInt(Single(kSingleGroupMod, 5, 0), 15);
    TapRow(panel, cModMatrix::kSourceVelocity);
    EXPECT_EQ(panel->GetDestination()->maximum, 11);
    EXPECT_EQ(panel->GetDestination()->GetValue(), 11);

    // LFO 1 sends to "A+B Pitch" (4) of Osc; Filter has two parameters, so
    // the module resets it to 0 and the spin follows once applied.
    TapRow(panel, 0);
    EXPECT_EQ(panel->GetParameter()->GetValue(), 4);
    TapUp(panel->GetDestination());
    EXPECT_EQ(TakeOne().wordA, 0x0A02u);
    Synth().Take();
    // Called directly to read back what the module has applied. Two parameters are numbered 0 and
    // 1, hence the maximum of 1.
    panel->RefreshSpins();
    EXPECT_EQ(panel->GetParameter()->GetValue(), 0);
    EXPECT_EQ(panel->GetParameter()->maximum, 1);
    TapUp(panel->GetAmount());
    EXPECT_EQ(TakeOne().wordA, 0x02000A02u);
}

TEST_F(SynthPatchbay, EachInstrumentKeepsItsRowAndPosition)
{
    cAnalogueSynthPanelModMatrix* panel = Table(100.0f);
    cEditorTestInstrument other(package.get());
    other.patchbayRow = 7;
    other.patchbayPosition = 3.5f;
    instrument->patchbayRow = 2;
    instrument->patchbayPosition = 1.0f;
    struct cCase
    {
        cEditorTestInstrument* bound;
        int32_t row;
        float position;
    };
    // The second case goes back to the first instrument, which shows that looking at the other one
    // did not overwrite its row and position.
    for (const cCase& c : {cCase{&other, 7, 3.5f}, cCase{instrument.get(), 2, 1.0f}})
    {
        editor->SetInstrument(c.bound);
        panel->ModifyFlags(kWidgetStateDirty, 0, false);
        Frame();
        EXPECT_EQ(panel->GetSelectedRow(), c.row);
        EXPECT_FLOAT_EQ(panel->GetScroller().GetPosition(), c.position);
    }
    // The other instrument is a local and ends with this test, so the editor is bound to the
    // fixture's instrument again before that.
    editor->SetInstrument(instrument.get());
}

// Damaged input: a stored position that is not a number, a stored row
// outside the matrix and a destination no table holds.
TEST_F(SynthPatchbay, DamagedValuesAreCheckedOnTheWayIn)
{
    cAnalogueSynthPanelModMatrix* panel = Table(100.0f);
    struct cCase
    {
        int32_t row;
        float position;
        int32_t expectedRow;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Rows are clamped to 0 to 10, while a position that is not finite becomes 0. Positive
    // infinity also gives 0 and not the highest position, 6, so it is treated as damaged and not
    // as too large.
    for (const cCase& c : {cCase{99, nan, 10}, cCase{-5, inf, 0}, cCase{INT32_MIN, -inf, 0}})
    {
        instrument->patchbayRow = c.row;
        instrument->patchbayPosition = c.position;
        panel->ModifyFlags(kWidgetStateDirty, 0, false);
        Frame();
        EXPECT_EQ(panel->GetSelectedRow(), c.expectedRow);
        EXPECT_EQ(panel->GetScroller().GetPosition(), 0.0f);
        EXPECT_TRUE(std::isfinite(panel->GetScroller().GetPosition()));
    }
    // With an unknown destination there are no parameters to choose from, so the spin's range
    // shrinks to 0 alone and the name lookups return empty text instead of reading past their
    // tables.
    Synth().SetParamInt(Single(kSingleGroupMod, 0, 0), 40);
    instrument->patchbayRow = 0;
    panel->ModifyFlags(kWidgetStateDirty, 0, false);
    Frame();
    EXPECT_EQ(panel->GetParameter()->minimum, 0);
    EXPECT_EQ(panel->GetParameter()->maximum, 0);
    EXPECT_STREQ(cModMatrix::GetDestName(40), "");
    EXPECT_STREQ(cModMatrix::GetParName(40, 0), "");
}

// The effects panel on its own at a height: captions and rules by the gaps.
TEST_F(SynthSoundPages, EffectsCaptionsAndRulesFollowTheGapHeights)
{
    Open(kScreenWidth, kScreenHeight);
    auto* panel = new cAnalogueSynthPanelEffects(editor);
    // A panel made by hand has to find its editors before it is laid out, since their heights
    // decide what is left for the gaps.
    ASSERT_TRUE(panel->FindEditors());
    widgets->GetRoot()->AddChild(panel);
    panel->Release();
    struct cCase
    {
        float height;
        float middleStretch;
        int32_t captions;
        bool rules;
    };
    const float fit = 2.0f * cEffectUI::kPreferredHeight;
    // The height beyond the two editors goes to the gaps. With 200 to spare both captions fit;
    // with 120 and a middle share of 0.05 that gap is too low and one caption remains; with
    // nothing to spare neither captions nor rules are drawn.
    const cCase cases[] = {{fit + 200.0f, 1.0f, 2, true}, {fit + 120.0f, 0.05f, 1, true}, {fit, 1.0f, 0, false}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.height);
        panel->GetGap(1)->stretch.Y = c.middleStretch;
        panel->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 0.0f, 440.0f, c.height);
        Frame(2);
        EXPECT_EQ(panel->GetCaptionsDrawn(), c.captions);
        EXPECT_EQ(panel->GetRulesDrawn() > 0, c.rules);
    }
}

// Opens the oscillator panel in SAMPLE mode, because the sample layer is hidden in the other modes
// and its buttons could not be tapped.
class SynthSampleLayer : public SynthSoundPages
{
protected:
    cAnalogueSynthPanelSampler* OpenSampler()
    {
        OpenAt("Osc");
        Set(kModeId, 4);
        Frame();
        return Panel<cAnalogueSynthPanelOsc>(cAnalogueSynthUI::kPanelOsc)->GetSampler();
    }
    void LoadPath(const char* path)
    {
        Synth().SetSamplePath(cGenStringFixed<260>(path));
        Refresh();
    }
};

TEST_F(SynthSampleLayer, LoadStartsAtThePanelsPathElseTheLastFolder)
{
    // A project must exist for LOAD to open the browser; the next test shows the same tap doing
    // nothing without one.
    cProjectList projects;
    projects.NewProject();
    cAnalogueSynthPanelSampler* sampler = OpenSampler();
    host.lastFolder = "User/Samples/Drums/";
    Tap(sampler->GetButton(cAnalogueSynthPanelSampler::kLoad));
    ASSERT_EQ(host.shown, 1);
    EXPECT_EQ(host.title, "Load Sample");
    EXPECT_EQ(host.root, "User");
    EXPECT_EQ(host.path, "User/Samples/Drums/");
    EXPECT_EQ(host.flags, 25u);
    // The panel remembers which button opened the browser until the completion arrives, and then
    // goes back to kNone.
    EXPECT_EQ(sampler->GetPending(), cAnalogueSynthPanelSampler::kLoad);

    // Plays the user's OK with a chosen file. The path must reach the host's last folder, the
    // module and the panel alike.
    host.completion.Invoke(1, "User/Samples/Bass/Low.wav");
    Frame();
    EXPECT_EQ(host.lastFolder, "User/Samples/Bass/Low.wav") << "the host keeps the folder of the path";
    EXPECT_STREQ(Synth().GetCurrentSamplePath().CStr(), "User/Samples/Bass/Low.wav");
    EXPECT_STREQ(sampler->GetSamplePath(), "User/Samples/Bass/Low.wav");
    EXPECT_EQ(sampler->GetPending(), cAnalogueSynthPanelSampler::kNone);

    Tap(sampler->GetButton(cAnalogueSynthPanelSampler::kLoad));
    EXPECT_EQ(host.path, "User/Samples/Bass/Low.wav");
    // A refresh while the browser is open makes its OK do nothing.
    Refresh();
    host.completion.Invoke(1, "User/Samples/Other.wav");
    Frame();
    EXPECT_STREQ(Synth().GetCurrentSamplePath().CStr(), "User/Samples/Bass/Low.wav");
}

TEST_F(SynthSampleLayer, LoadDoesNothingWithoutAProjectAndRecAndEditNeedASampler)
{
    cAnalogueSynthPanelSampler* sampler = OpenSampler();
    Tap(sampler->GetButton(cAnalogueSynthPanelSampler::kLoad));
    EXPECT_EQ(host.shown, 0);
    EXPECT_FALSE(sampler->GetButton(cAnalogueSynthPanelSampler::kRecord)->IsEnabled());
    EXPECT_FALSE(sampler->GetButton(cAnalogueSynthPanelSampler::kEdit)->IsEnabled());
    host.sampler = true;
    // A plain frame is enough, with no refresh: the panel asks the host again while the editor
    // runs.
    Frame();
    EXPECT_TRUE(sampler->GetButton(cAnalogueSynthPanelSampler::kRecord)->IsEnabled());
    EXPECT_FALSE(sampler->GetButton(cAnalogueSynthPanelSampler::kEdit)->IsEnabled()) << "no sample";
}

// A click while a sample loads is kept, not waited for: the frames go on,
// the buttons show disabled, and the click is carried out once loading ends.
TEST_F(SynthSampleLayer, AClickDuringALoadWaitsForItWithoutBlocking)
{
    cProjectList projects;
    projects.NewProject();
    cAnalogueSynthPanelSampler* sampler = OpenSampler();
    folder->Write("User/Samples/Tone.wav", SimpleWav(cWavFormat(), Samples16(std::vector<int16_t>(400, 1000))));
    JobQueue::cJobQueue queue;
    std::atomic<bool> release{false};
    // Occupies the queue until the flag is set, so the sample stays in its loading state for as
    // long as the checks below need.
    struct cHold : JobQueue::cJob
    {
        explicit cHold(std::atomic<bool>& flag) : release(flag) {}
        void Run(JobQueue::cJobQueue*) override
        {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::atomic<bool>& release;
    } hold(release);
    ASSERT_TRUE(queue.AddJob(&hold));
    Synth().SetSamplePath(cGenStringFixed<260>("User/Samples/Tone.wav"));
    // Poll moves the load along and returns true while it is still under way, which is what the
    // wait below relies on.
    Synth().GetSampleManager().Poll();
    ASSERT_TRUE(sampler->IsSampleLoading());

    cWidgetButton* load = sampler->GetButton(cAnalogueSynthPanelSampler::kLoad);
    // Called directly, so the click arrives during the load whatever state the button shows.
    sampler->OnButtonClicked(0, load);
    Frame(3);
    EXPECT_EQ(host.shown, 0);
    EXPECT_EQ(sampler->GetDeferred(), cAnalogueSynthPanelSampler::kLoad);
    EXPECT_FALSE(load->IsEnabled());

    release = true;
    // The wait is limited to ten seconds, so a load that does not finish fails the test instead of
    // hanging it.
    ASSERT_TRUE(WaitUntil([&] { return !Synth().GetSampleManager().Poll(); }, std::chrono::seconds(10)));
    Frame();
    EXPECT_EQ(host.shown, 1) << "carried out on the first idle frame";
    EXPECT_EQ(sampler->GetDeferred(), cAnalogueSynthPanelSampler::kNone);
    EXPECT_TRUE(load->IsEnabled());
    // EDIT needs both a sampler and a loaded sample; the sample is there now, so the host's flag
    // is the last condition.
    host.sampler = true;
    Refresh();
    EXPECT_TRUE(sampler->GetButton(cAnalogueSynthPanelSampler::kEdit)->IsEnabled()) << "a sample is held";
    // Locals are destroyed in reverse order, so the job goes before the queue. Waiting here makes
    // sure the queue has finished with it.
    queue.WaitUntilIdle();
}
