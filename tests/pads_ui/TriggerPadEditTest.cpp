/*
 * Drives the pad editor's EDIT page with simulated touches and checks what arrives at both ends:
 * the events the pad module records, the widgets, and the requests and messages the test host
 * keeps. The fixture has to be opened before any control is touched, and a frame has to run before
 * a widget shows a change. Events() both applies what is waiting in the ring and hands it over, so
 * the tests also call it just before an action to throw away what their set-up posted. Dialogues
 * get 20 frames to settle and overlay jobs get 4 to finish.
 */
#include "PadEditorFixture.h"

#include <filesystem>
#include <functional>

#include "audio/ScopedTransport.h"
#include "audio/Transport.h"
#include "instruments/pads/ui/TriggerPadButtons.h"
#include "instruments/pads/ui/TriggerPadEditPopup.h"
#include "instruments/pads/ui/TriggerPadPages.h"
#include "instruments/pads/ui/TriggerPadPanelEdit.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetSpinButton.h"

namespace
{
using Controls = cTriggerPadEditControls;

// The editor on the EDIT page of the desktop, editing one pad.
class PadEdit : public PadEditorFixture
{
protected:
    // Leaves the ring empty, so the first Events() of a test holds its own actions only. The
    // ASSERT at the end leaves this helper but not the calling test, which runs on with the
    // failure recorded.
    void OpenOnPad(int32_t pad)
    {
        Open();
        TapTab(cTriggerPadControlPanel::kPageEdit);
        // The grid is tapped only when another pad is being edited; whatever that tap posts is
        // dropped by Events() below.
        if (pad != Edit()->GetPad())
            TapAt(PadCentre(pad));
        Frame();
        Events();
        ASSERT_EQ(Edit()->GetPad(), pad);
    }
    cTriggerPadPanelEdit* Edit() const
    {
        // The cast is unchecked, so it holds only while the page at kPageEdit is a
        // cTriggerPadPageEdit.
        return static_cast<cTriggerPadPageEdit*>(Panel()->GetPage(cTriggerPadControlPanel::kPageEdit))->GetEditPanel();
    }
    cWidgetButton* Action(int32_t action) const { return Edit()->GetActionButton(action); }
    // A vertical drag from the control's centre.
    void Drag(cWidget* control, float dy)
    {
        // Ten equal moves instead of one jump: with dy = -60 the pointer travels 6 units at a
        // time. Up lands where the last move ended, so letting go adds no travel of its own.
        const cVector2 centre = Centre(control->GetRect());
        Down(1, centre.X, centre.Y);
        for (int step = 1; step <= 10; ++step)
            Move(1, centre.X, centre.Y + dy * float(step) / 10.0f);
        Up(1, centre.X, centre.Y + dy);
        Frame();
    }
    // Lets the progress overlay finish the job it runs.
    void FinishJob() { Frame(4); }
    // The alert object exists from Open on, so being shown means being a layer of the root, not
    // being non-null.
    bool AlertShown() const { return root->HasLayer(host.alert); }
    std::string AlertTitle() const { return host.alert->GetName(); }
    bool AlertHas(int32_t button) const { return host.alert->GetButton(button)->IsVisible(); }
    // Looks the record up in the engine's active set at each call, so edits still waiting in the
    // ring are not in it until Events() has run.
    const cTriggerPadData& Record(int32_t pad) { return Pads().GetActiveSet().pads[pad]; }
};

// Finds the event anywhere in the list, whatever else was posted around it, so it proves neither
// order nor that the event came once.
bool PostedInt(const std::vector<cAudioEvent>& events, uint32_t id, int32_t value)
{
    for (const cAudioEvent& event : events)
        if (event.type == kAudioEventSetIntParam && event.wordA == id && event.GetIntValue() == value)
            return true;
    return false;
}

// Compares floats exactly, which suits values such as 0.5 and 0 that have an exact binary form; a
// computed value would need a tolerance.
bool PostedFloat(const std::vector<cAudioEvent>& events, uint32_t id, float value)
{
    for (const cAudioEvent& event : events)
        if (event.type == kAudioEventSetFloatParam && event.wordA == id && event.GetFloatValue() == value)
            return true;
    return false;
}
} // namespace

// Every value control of pad 5 posts its own kind of event on the pad's
// parameter, as the engine reads it.
TEST_F(PadEdit, ControlsAddressTheEditedPad)
{
    OpenOnPad(5);
    Controls* edit = Edit();
    // The ids are written out instead of built with PadId, so a change in the address layout fails
    // here. The top byte is the parameter and the next one the pad: 0x0a050002 is parameter 10 of
    // pad 5.
    const struct
    {
        const char* name;
        cWidget* control;
        bool drag;
        uint8_t type;
        uint32_t id;
    } controls[] = {
        {"VOL", edit->GetKnob(Controls::kKnobVolume), true, kAudioEventSetFloatParam, 0x00050002},
        {"PAN", edit->GetKnob(Controls::kKnobPan), true, kAudioEventSetFloatParam, 0x01050002},
        {"ATTACK", edit->GetKnob(Controls::kKnobAttack), true, kAudioEventSetFloatParam, 0x0a050002},
        {"RELEASE", edit->GetKnob(Controls::kKnobRelease), true, kAudioEventSetFloatParam, 0x0b050002},
        {"TRANSPOSE", edit->GetTransposeSpin(), true, kAudioEventSetIntParam, 0x02050002},
        {"PITCH", edit->GetPitchSpin(), true, kAudioEventSetIntParam, 0x03050002},
        {"GROUP", edit->GetGroupButton(), false, kAudioEventSetIntParam, 0x05050002},
        {"DIRECTION", edit->GetDirectionButton(), false, kAudioEventSetIntParam, 0x08050002},
        {"KEY MODE", edit->GetKeyModeButton(), false, kAudioEventSetIntParam, 0x09050002},
    };
    for (const auto& control : controls)
    {
        SCOPED_TRACE(control.name);
        // Knobs and spin buttons change by dragging, the other buttons step on a tap.
        if (control.drag)
            Drag(control.control, -60.0f);
        else
            TapAt(Centre(control.control->GetRect()));
        Frame();
        // Taking the events empties the ring for the next control and lets the engine apply them,
        // which the read-back below depends on.
        const std::vector<cAudioEvent> events = Events();
        ASSERT_FALSE(events.empty());
        // A drag may post a value per move, so only the last event has to match where the control
        // came to rest.
        EXPECT_EQ(events.back().type, control.type);
        EXPECT_EQ(events.back().wordA, control.id);
        // Each float row is a knob, which is what makes this cast valid; a float control of
        // another class would need its own branch.
        if (control.type == kAudioEventSetFloatParam)
            EXPECT_FLOAT_EQ(Pads().GetParamFloat(control.id), static_cast<cWidgetKnob*>(control.control)->GetValue());
        else
            EXPECT_EQ(Pads().GetParamInt(control.id), events.back().GetIntValue());
    }
    // The single tap on KEY MODE in the table moved pad 5 from 0 to 1.
    EXPECT_EQ(Pads().GetParamInt(PadId(5, cTriggerPadData::kParamTriggerMode)), 1) << "TRIG became HOLD";
    EXPECT_EQ(Pads().GetParamInt(PadId(4, cTriggerPadData::kParamTriggerMode)), 0) << "other pads keep theirs";
}

// The bus button of a pad on bus 3 wraps to bus 1: its label, the tile's
// tint and the engine follow.
TEST_F(PadEdit, TheBusButtonRoutesThePad)
{
    Open();
    // Buses count from 0 in the engine and from 1 on the label, so value 2 reads "BUS 3".
    Pads().PostEvent(MakeSetIntEvent(PadId(6, cTriggerPadData::kParamBus), 2));
    Events();
    // The value went straight to the engine, past the widgets, so the whole editor is marked dirty
    // to make it read the bus again.
    editor->ModifyFlags(kWidgetStateDirty, 0, true);
    TapTab(cTriggerPadControlPanel::kPageEdit);
    TapAt(PadCentre(6));
    Frame();
    cTriggerPadButton* bus = Edit()->GetBusButton();
    EXPECT_STREQ(bus->GetName(), "BUS 3");
    EXPECT_EQ(Grid()->GetTile(6).bus, 2);
    // Drops what selecting the pad posted; without this the count of exactly one event below could
    // fail.
    Events();
    TapButton(bus);
    Frame();
    const std::vector<cAudioEvent> events = Events();
    // The grid reads the bus back once the engine has it.
    Grid()->ModifyFlags(kWidgetStateDirty, 0, false);
    Frame();
    ASSERT_EQ(events.size(), 1u);
    // Parameter 4 of pad 6: 0x04000002 + 0x00060000 = 0x04060002.
    EXPECT_EQ(events[0].wordA, 0x4000002u + 6u * 0x10000u);
    EXPECT_EQ(events[0].GetIntValue(), 0);
    EXPECT_STREQ(bus->GetName(), "BUS 1");
    EXPECT_EQ(bus->labelStyle.colour, cTriggerPadTile::BusCaptionColour(0));
    EXPECT_EQ(Grid()->GetTile(6).bus, 0);
}

// What the pad holds decides which actions are offered.
TEST_F(PadEdit, ActionsShowForWhatThePadHolds)
{
    Open();
    LoadPad(1, "Kick");
    LoadPad(2, "Gone");
    // A pad whose file went away keeps its path but has no sample.
    std::filesystem::remove(folder.Doc("User/Samples/Gone.wav"));
    // Pad 2 still has its sample in memory after the file is deleted; only releasing and loading
    // again leaves it with a path and no sample.
    Pads().ReleaseSamples();
    Pads().LoadSamples(false);
    // Pad 0 is empty, pad 1 loaded, pad 2 has only a path. CLEAR follows the path, AUTO BPM the
    // sample, RECORD the sampler, and EDIT needs both sample and sampler.
    const struct
    {
        int32_t pad;
        bool sampler;
        bool clear, edit, autoBpm, record;
    } cases[] = {
        {0, true, false, false, false, true},
        {1, true, true, true, true, true},
        {1, false, true, false, true, false},
        {2, true, true, false, false, true},
    };
    for (const auto& step : cases)
    {
        SCOPED_TRACE(testing::Message() << "pad " << step.pad << " sampler " << step.sampler);
        host.hasSampler = step.sampler;
        TapTab(cTriggerPadControlPanel::kPageEdit);
        Edit()->SelectPad(step.pad);
        // The third case keeps pad 1 and changes only the host's answer about the sampler, so the
        // panel is marked dirty to ask again.
        Edit()->ModifyFlags(kWidgetStateDirty, 0, false);
        Frame();
        EXPECT_EQ(Action(Controls::kActionClear)->IsVisible(), step.clear);
        EXPECT_EQ(Action(Controls::kActionEdit)->IsVisible(), step.edit);
        EXPECT_EQ(Action(Controls::kActionAutoBpm)->IsVisible(), step.autoBpm);
        EXPECT_EQ(Action(Controls::kActionRecord)->IsVisible(), step.record);
        EXPECT_FALSE(Action(Controls::kActionPaste)->IsVisible()) << "nothing copied yet";
    }
    // Pad 2 is still selected here, so a pad whose sample is missing can be copied too.
    TapButton(Action(Controls::kActionCopy));
    EXPECT_TRUE(Action(Controls::kActionPaste)->IsVisible());
}

// AUTO BPM re-pitches a loop to the nearest power-of-two count of bars.
TEST_F(PadEdit, AutoBpmFitsTheLoopToWholeBars)
{
    cScopedTransport transport;
    gTransport.tempo = 120.0f;
    gTransport.beatsPerBar = 4;
    // A bar is 4 beats of 0.5 s, so 2 s. 4.2 s goes to 2 bars: speed 4.2 / 4 = 1.05, or 12 x
    // log2(1.05) = 0.84 semitones, hence transpose 1 with a negative fine tune. For 100 s the
    // expected 20 and -13 match 16 bars: 100 / 32 = 3.125, about 19.7 semitones. 2 s is one bar
    // already.
    const struct
    {
        double seconds;
        int32_t transpose, fine;
    } cases[] = {{4.2, 1, -7}, {100.0, 20, -13}, {2.0, 0, 0}};
    Open();
    for (const auto& loop : cases)
    {
        SCOPED_TRACE(loop.seconds);
        // The length goes into the name (Loop42, Loop1000, Loop20), so each case loads a different
        // file into pad 3.
        LoadPad(3, "Loop" + std::to_string(int(loop.seconds * 10.0)), int32_t(loop.seconds * 44100.0));
        TapTab(cTriggerPadControlPanel::kPageEdit);
        Edit()->SelectPad(3);
        Frame();
        Events();
        TapButton(Action(Controls::kActionAutoBpm));
        const std::vector<cAudioEvent> events = Events();
        // The values are absolute, not added to the pad's tuning: the last case expects a posted 0
        // although the case before it set 20.
        EXPECT_TRUE(PostedInt(events, PadId(3, cTriggerPadData::kParamTranspose), loop.transpose));
        EXPECT_TRUE(PostedInt(events, PadId(3, cTriggerPadData::kParamFineTune), loop.fine));
        EXPECT_EQ(Edit()->GetTransposeSpin()->GetValue(), loop.transpose);
        EXPECT_EQ(Edit()->GetPitchSpin()->GetValue(), loop.fine);
    }
}

// COPY keeps the record and says so; PASTE asks, then shares the file
// ("No") or copies it into the project ("OK"); an empty copy empties the
// pad without a word.
TEST_F(PadEdit, CopyAndPaste)
{
    // Writing a file inside Song.prj creates the project folder that the host reports, which is
    // where the "OK" paste puts its copy.
    folder.Write("User/Projects/Song.prj/Song.xml", "<Song/>");
    const std::string snare = LoadPad(3, "Snare");
    // 0.25 differs from the default volume of 0.5, so finding it on the target pads proves that
    // the settings were pasted along with the sample.
    Pads().PostEvent(MakeSetFloatEvent(PadId(3, cTriggerPadData::kParamVolume), 0.25f));
    Events();
    OpenOnPad(3);
    TapButton(Action(Controls::kActionCopy));
    ASSERT_FALSE(host.messages.empty());
    // Names count pads from 1: pad 3 is "04." with two digits in this message but plain "4." in
    // the paste title.
    EXPECT_EQ(host.messages.back(), "Copied '04. Snare'");
    EXPECT_FLOAT_EQ(host.messageSeconds.back(), 1.5f);

    const struct
    {
        int32_t pad;
        int32_t answer;
        std::string path;
    } pastes[] = {{9, kAlertNo, snare}, {10, kAlertOK, "User/Projects/Song.prj/Snare.wav"}};
    for (const auto& paste : pastes)
    {
        SCOPED_TRACE(paste.pad);
        Edit()->SelectPad(paste.pad);
        Frame();
        TapButton(Action(Controls::kActionPaste));
        Frame(20);
        ASSERT_TRUE(AlertShown());
        EXPECT_EQ(AlertTitle(), "Paste '4. Snare' to '" + std::to_string(paste.pad + 1) + ". <EMPTY>'");
        EXPECT_STREQ(host.alert->firstLine.CStr(), "Do you wish to make a new copy of the sample?");
        EXPECT_TRUE(AlertHas(kAlertCancel) && AlertHas(kAlertOK) && AlertHas(kAlertNo));
        // Counted after the copy has had its say, so any later growth could only come from the
        // paste.
        const size_t messages = host.messages.size();
        Answer(paste.answer);
        FinishJob();
        EXPECT_STREQ(Record(paste.pad).samplePath.CStr(), paste.path.c_str());
        EXPECT_NE(Pads().GetSample(paste.pad), nullptr);
        EXPECT_FLOAT_EQ(Record(paste.pad).volume, 0.25f);
        EXPECT_EQ(host.messages.size(), messages) << "a paste says nothing";
    }
    EXPECT_TRUE(folder.Exists("User/Projects/Song.prj/Snare.wav"));

    // An empty pad pasted over a loaded one.
    Edit()->SelectPad(0);
    Frame();
    TapButton(Action(Controls::kActionCopy));
    Edit()->SelectPad(9);
    Frame();
    TapButton(Action(Controls::kActionPaste));
    Frame(20);
    EXPECT_EQ(AlertTitle(), "Paste '1. <EMPTY>' to '10. Snare'");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "Do you wish to overwrite the pad's current settings?");
    // With no sample in the copied pad there is no file to share or duplicate, so the choice
    // shrinks to "OK" or "Cancel".
    EXPECT_FALSE(AlertHas(kAlertNo));
    const size_t messages = host.messages.size();
    Answer(kAlertOK);
    FinishJob();
    EXPECT_TRUE(Record(9).samplePath.IsEmpty());
    EXPECT_EQ(Pads().GetSample(9), nullptr);
    EXPECT_FALSE(AlertShown());
    EXPECT_EQ(host.messages.size(), messages);
}

// A paste whose sample cannot be read puts the pad back as it was and says
// why.
TEST_F(PadEdit, AFailedPasteLeavesThePadAsItWas)
{
    folder.Write("User/Projects/Song.prj/Song.xml", "<Song/>");
    LoadPad(3, "Snare");
    const std::string hat = LoadPad(9, "Hat");
    OpenOnPad(3);
    TapButton(Action(Controls::kActionCopy));
    // The file goes only after COPY, so the copy itself succeeds and the paste is the step that
    // fails.
    std::filesystem::remove(folder.Doc("User/Samples/Snare.wav"));
    Edit()->SelectPad(9);
    Frame();
    // Kept to compare by address: the pad must end up with this very sample object, not with a
    // second load of the same file.
    const cSample* before = Pads().GetSample(9);
    TapButton(Action(Controls::kActionPaste));
    // A fresh copy of a file that has gone.
    Answer(kAlertOK);
    FinishJob();
    // The question has been answered by now; these frames let the second alert, the one reporting
    // the failure, settle.
    Frame(20);
    ASSERT_TRUE(AlertShown());
    EXPECT_EQ(AlertTitle(), "Load Failed");
    EXPECT_STREQ(host.alert->firstLine.CStr(), "Couldn't read 'Snare.wav'");
    EXPECT_STREQ(Record(9).samplePath.CStr(), hat.c_str());
    EXPECT_STREQ(Record(9).name.CStr(), "Hat");
    EXPECT_EQ(Pads().GetSample(9), before);
}

// LOAD asks the browser for a WAV below "User", then loads it behind the
// overlay; a file that fails leaves the pad as it was.
TEST_F(PadEdit, LoadThroughTheBrowser)
{
    OpenOnPad(2);
    // Pad 2 has no file of its own, so the browser is expected to start in the host's last folder.
    host.lastFolder = "User/Samples/";
    folder.Write("User/Samples/Clap.wav", PadTest::LevelWav(2000, 0.5f));
    TapButton(Action(Controls::kActionLoad));
    ASSERT_EQ(host.requests.size(), 1u);
    // This refers into the host's vector, so it must not be used after the next LOAD, which can
    // move the elements.
    const cTriggerPadBrowserRequest& request = host.requests[0];
    EXPECT_STREQ(request.title, "Load Sample");
    EXPECT_STREQ(request.rootFolder, "User");
    EXPECT_STREQ(request.path.CStr(), "User/Samples/");
    ASSERT_EQ(request.fileTypeCount, 1);
    EXPECT_STREQ(request.fileTypes[0].extension, "wav");
    EXPECT_EQ(request.flags, 25u);
    host.AnswerBrowser(1, "User/Samples/Clap.wav");
    FinishJob();
    EXPECT_EQ(host.messages.back(), "Loaded Sample 'Clap'");
    EXPECT_FLOAT_EQ(host.messageSeconds.back(), 2.5f);
    EXPECT_EQ(host.lastFolder, "User/Samples/Clap.wav");
    EXPECT_STREQ(Record(2).samplePath.CStr(), "User/Samples/Clap.wav");
    const cSample* clap = Pads().GetSample(2);
    ASSERT_NE(clap, nullptr);

    // A damaged file.
    folder.Write("User/Samples/Broken.wav", "RIFF1234WAVEjunk");
    TapButton(Action(Controls::kActionLoad));
    EXPECT_STREQ(host.requests.back().path.CStr(), "User/Samples/Clap.wav") << "the browser starts at the pad's file";
    host.AnswerBrowser(1, "User/Samples/Broken.wav");
    FinishJob();
    Frame(20);
    ASSERT_TRUE(AlertShown());
    EXPECT_EQ(AlertTitle(), "Load Failed");
    EXPECT_STRNE(host.alert->firstLine.CStr(), "");
    EXPECT_STREQ(Record(2).samplePath.CStr(), "User/Samples/Clap.wav");
    EXPECT_STREQ(Record(2).name.CStr(), "Clap");
    // The address is unchanged, so the loaded sample outlived the failed attempt.
    EXPECT_EQ(Pads().GetSample(2), clap);
    EXPECT_STREQ(Edit()->GetPadSelector()->GetText(), "03. Clap");

    // A browser closed without a choice loads nothing.
    const size_t messages = host.messages.size();
    TapButton(Action(Controls::kActionLoad));
    host.AnswerBrowser(0, "");
    FinishJob();
    EXPECT_EQ(host.messages.size(), messages);
}

// CLEAR asks first; only "OK" unloads, and the pad's tile says so at once.
TEST_F(PadEdit, ClearAsksFirst)
{
    LoadPad(4, "Tom");
    OpenOnPad(4);
    // "Cancel" has to come first: it leaves the sample in place for the "OK" round to unload.
    for (const int32_t answer : {kAlertCancel, kAlertOK})
    {
        TapButton(Action(Controls::kActionClear));
        Frame(20);
        EXPECT_EQ(AlertTitle(), "Clear Pad 05");
        EXPECT_STREQ(host.alert->firstLine.CStr(), "Unload sample 'Tom'?");
        Answer(answer);
        EXPECT_EQ(Pads().GetSample(4) != nullptr, answer == kAlertCancel);
        Frame();
        EXPECT_STREQ(Grid()->GetTile(4).GetName(), answer == kAlertCancel ? "Tom" : "<EMPTY>");
    }
    EXPECT_FALSE(Action(Controls::kActionClear)->IsVisible());
}

// EDIT hands the sampler the pad's sample, RECORD none and a note of what
// keeping a recording does; the sampler's file comes back into the pad, its
// tile names it at once, and a recording starts from neutral settings.
TEST_F(PadEdit, TheSamplerResultComesBackIntoThePad)
{
    // Set before the page opens, because EDIT and RECORD are offered only when the host has a
    // sampler.
    host.hasSampler = true;
    LoadPad(7, "Vox");
    OpenOnPad(7);
    folder.Write("User/Samples/Take.wav", PadTest::LevelWav(3000, 0.5f));

    TapButton(Action(Controls::kActionEdit));
    ASSERT_EQ(host.samplerSamples.size(), 1u);
    EXPECT_EQ(host.samplerSamples[0], Pads().GetSample(7));
    host.AnswerSampler(0, "");
    EXPECT_STREQ(Record(7).name.CStr(), "Vox") << "a cancelled sampler changes nothing";

    // Clears the ring so that the settings found below can only come from keeping the recording.
    Events();
    TapButton(Action(Controls::kActionRecord));
    ASSERT_EQ(host.samplerSamples.size(), 2u);
    EXPECT_EQ(host.samplerSamples[1], nullptr);
    EXPECT_EQ(host.samplerNotes[0], "") << "an edit keeps the pad's settings";
    EXPECT_EQ(host.samplerNotes[1], "When kept, the new sample replaces the sample of pad 08,\n"
                                    "resets its volume and pan to 0.5 and its transpose,\n"
                                    "fine tune, attack, release and direction to 0.");
    host.AnswerSampler(1, "User/Samples/Take.wav");
    Frame();
    EXPECT_STREQ(Grid()->GetTile(7).GetName(), "Take");
    EXPECT_STREQ(Record(7).samplePath.CStr(), "User/Samples/Take.wav");
    ASSERT_NE(Pads().GetSample(7), nullptr);
    // The posted events are checked, not the engine's values: volume is 0.5 by default, so reading
    // it back would pass even if nothing had been reset.
    const std::vector<cAudioEvent> events = Events();
    for (const auto& [parameter, value] :
         {std::pair{cTriggerPadData::kParamVolume, 0.5f}, std::pair{cTriggerPadData::kParamPan, 0.5f},
          std::pair{cTriggerPadData::kParamAttack, 0.0f}, std::pair{cTriggerPadData::kParamRelease, 0.0f}})
        EXPECT_TRUE(PostedFloat(events, PadId(7, parameter), value)) << parameter;
    for (const int32_t parameter :
         {cTriggerPadData::kParamFineTune, cTriggerPadData::kParamTranspose, cTriggerPadData::kParamDirection})
        EXPECT_TRUE(PostedInt(events, PadId(7, parameter), 0)) << parameter;
}

// The phone's pop-up plays its pad while the audition button is held; a
// press cut short by the pop-up going away, or by a dialogue, still ends
// the note.
TEST_F(PadEdit, ThePopUpAuditionAlwaysEnds)
{
    Open(kDeviceClassPhone);
    LoadPad(5, "Pad");
    Pads().PostEvent(MakeSetIntEvent(PadId(5, cTriggerPadData::kParamTriggerMode), 2));
    Events();
    TapTab(cTriggerPadControlPanel::kPageEdit);
    // Opens the pop-up on pad 5 and leaves touch 1 pressed, so each caller has to send the
    // matching Up. The note's id is returned to pair it with its note off.
    const auto pressAudition = [&] {
        editor->OpenEditPopup(5);
        Frame(2);
        Events();
        const cVector2 centre = Centre(editor->GetEditPopup()->GetAuditionButton()->GetTouchRect());
        Down(1, centre.X, centre.Y);
        Frame();
        const std::vector<cAudioEvent> on = Events();
        // Pads take consecutive notes from 48, so pad 5 plays 53. EXPECT is used because ASSERT
        // cannot leave a lambda that returns a value, and the return copes with an empty list.
        EXPECT_TRUE(!on.empty() && on.back().type == kAudioEventNoteOn && on.back().GetNote() == 53);
        return on.empty() ? 0u : on.back().wordB;
    };
    // Two ways to lose the press while the finger is still down: the pop-up closes, or an alert
    // opens over it. The empty delegate means that answering the alert calls nothing back.
    const std::function<void()> interruptions[] = {
        [&] { editor->CloseEditPopup(); },
        [&] {
            host.alert->Reset(0x600);
            host.alert->SetButton(kAlertOK, "OK");
            host.alert->Show(cDelegate());
        },
    };
    for (const auto& interrupt : interruptions)
    {
        const uint32_t id = pressAudition();
        interrupt();
        Frame();
        std::vector<cAudioEvent> off;
        // Only note events count here, since closing or covering the pop-up may post others.
        for (const cAudioEvent& event : Events())
            if (event.type == kAudioEventNoteOn || event.type == kAudioEventNoteOff)
                off.push_back(event);
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ(off[0].type, kAudioEventNoteOff);
        // The note off has to carry the id of the note on, as that is how the voice to release is
        // told apart from others on the same pad.
        EXPECT_EQ(off[0].wordB, id);
        const cVector2 centre = Centre(editor->GetEditPopup()->GetAuditionButton()->GetTouchRect());
        // The finger lifts only now, after the note has ended. This also frees touch 1 for the
        // next round's press.
        Up(1, centre.X, centre.Y);
        Frame();
        for (const cAudioEvent& event : Events())
            EXPECT_NE(event.type, kAudioEventNoteOff) << "the release after the cut posts nothing more";
        // Only the second interruption leaves an alert up; it is answered so that no dialogue
        // outlasts its round.
        if (root->HasLayer(host.alert))
            Answer(kAlertOK);
    }
}
