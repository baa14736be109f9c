/*
 * Checks how a synth module and its preset store work together: which preset is current, what
 * counts as an edit, and what reaches the store, the project flag and the message queue. The
 * fixture supplies both objects, with singles and multis named after their ids in hex. A test
 * changes the synth through parameter ids or audio events, then reads the result through ids, the
 * edited record or the store. Binding the store again reloads the current presets and drops their
 * edits, which the tests with tables use to start each row afresh.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>

#include "PresetFixtures.h"
#include "audio/AllocationCounter.h"
#include "SynthModuleFixture.h"
#include "base/MessageQueue.h"
#include "base/ProjectModified.h"

namespace
{
class SynthPresetTest : public testing::Test, public cSynthModuleFixture
{
protected:
    // This id follows the mode: it gives the single's id in single mode and the multi's in multi
    // mode.
    int32_t Current() { return synth->GetParamInt(MakeSynthParamId(kSynthParamPreset)); }
    const char* CurrentName() { return synth->GetCurrentSingle().Name; }
    uint32_t Cutoff() { return MakeSynthParamId(kSynthParamSingle, kSingleGroupFilter, cFilterParams::kFieldCutoff); }
};

// The tables below give some sections as plain numbers; group, index and field may be left out
// where the section or group has no further parts.
uint32_t Param(int32_t section, int32_t group = 0, int32_t index = 0, int32_t field = 0)
{
    return MakeSynthParamId(section, group, index, field);
}

// Turns a whole record into bytes, so that one comparison notices a change in any field that is
// written out.
std::string Bytes(cAnalogueSynthSingle single) { return WriteRecord(single); }
} // namespace

TEST_F(SynthPresetTest, BindingAStoreLoadsTheCurrentPresets)
{
    cAnalogueSynth fresh(nullptr);
    // Until a store is bound the synth plays a built-in preset, so names, values and the preset
    // text can be read without one.
    EXPECT_STREQ(fresh.GetCurrentSingle().Name, "<EMPTY>");
    EXPECT_FLOAT_EQ(fresh.GetParamValue(2), 0.5f);
    cGenStringFixed<32> text;
    fresh.GetPresetText(text);
    EXPECT_STREQ(text.CStr(), "A00.<EMPTY>");
    fresh.SetStore(store.get());
    // SetStore alone brings in both the single and the multi at id 0; no preset has to be selected
    // first.
    EXPECT_STREQ(fresh.GetCurrentSingle().Name, "S000");
    EXPECT_STREQ(fresh.GetStoredMulti().Name, "M000");
    fresh.GetPresetText(text);
    EXPECT_STREQ(text.CStr(), "A00.S000");
}

// Event 11: bank in word A (negative keeps it), program in word B (negative
// keeps it); event 12 steps through all 512 presets, wrapping both ways.
TEST_F(SynthPresetTest, SelectingAndStepping)
{
    // A row starts at preset from, posts one event with the words a and b, and must end at preset
    // to.
    struct cCase
    {
        int32_t from;
        uint8_t type;
        int32_t a;
        int32_t b;
        int32_t to;
    };
    // Steps count through 8 banks of 64 programs as one line: from bank 1 program 1, which is
    // position 65, a step of -3 gives 62, bank 0 program 62. A step of 512 comes back to where it
    // began. Selections wrap instead of failing: bank 9 becomes bank 1, and program 70 becomes
    // program 6 without touching the bank.
    const cCase cases[] = {
        {Id(7, 63), kAudioEventStepPreset, 1, 0, Id(0, 0)},   {Id(0, 0), kAudioEventStepPreset, -1, 0, Id(7, 63)},
        {Id(0, 63), kAudioEventStepPreset, 1, 0, Id(1, 0)},   {Id(1, 1), kAudioEventStepPreset, -3, 0, Id(0, 62)},
        {Id(2, 10), kAudioEventStepPreset, 0, 0, Id(2, 10)},  {Id(2, 10), kAudioEventStepPreset, 512, 0, Id(2, 10)},
        {Id(1, 5), kAudioEventSelectPreset, -1, 9, Id(1, 9)}, {Id(1, 5), kAudioEventSelectPreset, 9, 5, Id(1, 5)},
        {Id(3, 5), kAudioEventSelectPreset, 9, 2, Id(1, 2)},  {Id(3, 5), kAudioEventSelectPreset, 6, -1, Id(6, 5)},
        {Id(3, 5), kAudioEventSelectPreset, 0, 70, Id(0, 6)},
    };
    for (const cCase& c : cases)
    {
        // The starting preset is set by parameter, so a row does not depend on where the one
        // before it ended.
        SetInt(Param(kSynthParamSinglePreset), c.from);
        Post(c.type, c.a, c.b);
        EXPECT_EQ(Current(), c.to) << std::hex << c.from << " " << int(c.type) << " " << std::dec << c.a << " " << c.b;
        cGenStringFixed<8> name;
        // An id holds the bank above the low eight bits and the program in them, so bank 7 program
        // 63 is 0x73F and its single is named "S73F".
        name.Printf("S%03X", unsigned(c.to));
        EXPECT_STREQ(CurrentName(), name.CStr());
    }
}

// Bit 4 of the flags asks for a status-bar message naming the new preset; a
// step of 0 selects nothing and says nothing.
TEST_F(SynthPresetTest, PresetChangesAreReportedWhenAsked)
{
    // The synth is not handed this queue; having one alive is enough for its messages to arrive
    // here.
    cMessageQueue queue;
    // Of these four events only the first and the last leave a message. The select of bank 2
    // program 3 does change the preset, but without the flag it does so silently.
    Post(kAudioEventStepPreset, 1, 0, kAudioEventFlagReportPreset);
    Post(kAudioEventStepPreset, 0, 0, kAudioEventFlagReportPreset);
    Post(kAudioEventSelectPreset, 2, 3, 0);
    Post(kAudioEventSelectPreset, 4, 7, kAudioEventFlagReportPreset);
    const cMessageQueue::cMessage* message = queue.Peek();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->sender, synth.get());
    EXPECT_EQ(message->type, cMessageQueue::kTypePresetChanged);
    // The value was taken when the event was handled: the synth has since moved on to bank 4
    // program 7, yet the oldest message still names the first step's preset.
    EXPECT_EQ(message->value, Id(0, 1));
    queue.Advance();
    message = queue.Peek();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->value, Id(4, 7));
    queue.Advance();
    EXPECT_EQ(queue.Peek(), nullptr);
}

TEST_F(SynthPresetTest, SelectingTheCurrentPresetKeepsItsEdits)
{
    SetInt(Param(kSynthParamSinglePreset), Param(2, 4));
    SetFloat(Cutoff(), 0.9f);
    EXPECT_TRUE(synth->IsModified());
    // Setting the id that is already current must not reload the preset, or the cutoff of 0.9
    // would be lost here.
    SetInt(Param(kSynthParamSinglePreset), Param(2, 4));
    EXPECT_TRUE(synth->IsModified());
    EXPECT_FLOAT_EQ(synth->GetParamFloat(Cutoff()), 0.9f);
    // A forced reload (binding the store again) discards them.
    synth->SetStore(store.get());
    EXPECT_FALSE(synth->IsModified());
    EXPECT_FLOAT_EQ(synth->GetParamFloat(Cutoff()), 0.0f);
    // Selecting another preset discards them too.
    SetFloat(Cutoff(), 0.9f);
    SetInt(Param(kSynthParamPreset), -5); // clamped to 0
    EXPECT_EQ(Current(), 0);
    EXPECT_FALSE(synth->IsModified());
    EXPECT_STREQ(CurrentName(), "S000");
}

TEST_F(SynthPresetTest, CompareAndEditing)
{
    // The store is changed behind the synth's back, so the new values count only once the store
    // has been bound again.
    store->GetSingle(0).Filter.Cutoff = 0.3f;
    store->GetSingle(0).Ctrl.values[6] = 0.25f;
    synth->SetStore(store.get());
    // Moves live parameter 0 to 0.7 without editing the preset, to show below that Compare puts it
    // back.
    cAudioEvent bend;
    bend.wordB = 0;
    bend.valueF = 0.7f;
    synth->StoreParamEvent(bend);

    // Not modified: Compare toggles nothing, but the parameters are applied again.
    SetInt(Param(kSynthParamCompare), 0);
    EXPECT_FALSE(synth->IsComparing());
    // Applying the parameters again resets parameter 0 from 0.7 to 0 and takes parameter 6 from
    // the preset's Ctrl values. Every bit of the mask is set, since all parameters count as
    // changed.
    EXPECT_FLOAT_EQ(synth->GetParamValue(0), 0.0f);
    EXPECT_FLOAT_EQ(synth->GetParamValue(6), 0.25f);
    EXPECT_EQ(synth->TakeChangedMask(), ~0u);

    SetFloat(Cutoff(), 0.9f);
    EXPECT_EQ(synth->GetParamInt(Param(kSynthParamModified)), 1);
    // Compare is a toggle and the value sent with it is not the wanted state: the same 0 switches
    // comparing on here and off again below. While it is on, reads give the stored cutoff of 0.3;
    // the edited 0.9 is kept aside and comes back.
    SetInt(Param(kSynthParamCompare), 0);
    EXPECT_EQ(synth->GetParamInt(Param(kSynthParamCompare)), 1);
    EXPECT_FLOAT_EQ(synth->GetParamFloat(Cutoff()), 0.3f);
    SetInt(Param(kSynthParamCompare), 0);
    EXPECT_FLOAT_EQ(synth->GetParamFloat(Cutoff()), 0.9f);

    // An edit while comparing starts again from the stored preset.
    SetInt(Param(kSynthParamCompare), 0);
    // The edit kept aside is given up at this point: the cutoff stays at the stored 0.3 instead of
    // returning to 0.9, and only the new Q of 0.5 differs from the preset.
    SetFloat(Param(kSynthParamSingle, kSingleGroupFilter, cFilterParams::kFieldQ), 0.5f);
    EXPECT_FALSE(synth->IsComparing());
    EXPECT_TRUE(synth->IsModified());
    EXPECT_FLOAT_EQ(synth->GetParamFloat(Cutoff()), 0.3f);
    EXPECT_FLOAT_EQ(synth->GetEditSingle().Filter.Q, 0.5f);
}

TEST_F(SynthPresetTest, ParameterIdsAndScalings)
{
    // Here value is what is sent through the id, stored is what the record must then hold, and
    // field reads that member directly, so that a wrong id and a wrong scale both show.
    struct cFloatCase
    {
        uint32_t id;
        float value;
        float stored;
        float (*field)(const cAnalogueSynth&);
    };
    // Parameters mostly run from 0 to 1 while records hold scaled values: 0.5 is stored as 0 in
    // Tune, 2.5 in an LFO's Rate, 0.25 in DTime and 0.03125 in CRate. DAmount has two rows because
    // its scale is not one straight line: 0.25 is stored as 0.0883883 but 0.75 as itself. Sections
    // 10 to 16 are shorter ways to fields of the single, such as 12 for Send1, and need the synth
    // to be in single mode here.
    const cFloatCase floats[] = {
        {Param(2, kSingleGroupOsc, 0, 2), 0.5f, 0.0f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().Osc.Osc1.Tune; }},
        {Param(2, kSingleGroupOsc, 1, 2), 1.0f, 1.0f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().Osc.Osc2.Tune; }},
        {Param(2, kSingleGroupOsc, 3), 0.4f, 0.2f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().Osc.Detune; }},
        {Param(2, kSingleGroupGlideTime), 1.0f, 5.0f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().GlideTime; }},
        {Param(2, kSingleGroupCD, 10), 0.25f, 0.0883883f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().CD.DAmount; }},
        {Param(2, kSingleGroupCD, 10), 0.75f, 0.75f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().CD.DAmount; }},
        {Param(2, kSingleGroupLFO1, 1), 0.5f, 2.5f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().LFO1.Rate; }},
        {Param(2, kSingleGroupLFO1 + 1, 4), 0.2f, 1.0f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().LFO2.Delay; }},
        {Param(2, kSingleGroupSample, 2), 0.7f, 0.7f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().Sample.Level; }},
        {Param(2, kSingleGroupAuxEnv, 4), 0.6f, 0.6f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().AuxEnv.Amount; }},
        {Param(2, kSingleGroupSend2), 0.4f, 0.4f, [](const cAnalogueSynth& s) { return s.GetEditSingle().Send2; }},
        {Param(2, kSingleGroupCtrl, 7), 0.8f, 0.8f,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().Ctrl.values[7]; }},
        {Param(11, 3), 0.5f, 0.03125f, [](const cAnalogueSynth& s) { return s.GetEditSingle().CD.CRate; }},
        {Param(12), 0.3f, 0.3f, [](const cAnalogueSynth& s) { return s.GetEditSingle().Send1; }},
        {Param(14, 2), 0.9f, 0.9f, [](const cAnalogueSynth& s) { return s.GetEditSingle().WS.Drive; }},
        {Param(15, 5), 0.6f, 0.6f, [](const cAnalogueSynth& s) { return s.GetEditSingle().Ctrl.values[5]; }},
        {Param(3, kMultiGroupVol, 2), 0.4f, 0.4f,
         [](const cAnalogueSynth& s) { return s.GetEditMulti().layers[2].Vol; }},
        {Param(3, kMultiGroupCD, 7), 0.5f, 0.25f, [](const cAnalogueSynth& s) { return s.GetEditMulti().CD.DTime; }},
        {Param(3, kMultiGroupCtrl, 8), 0.2f, 0.2f,
         [](const cAnalogueSynth& s) { return s.GetEditMulti().Ctrl.values[8]; }},
    };
    for (const cFloatCase& c : floats)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        // Without this reload the synth would still be modified from the row before, and the check
        // of IsModified would prove nothing.
        synth->SetStore(store.get());
        SetFloat(c.id, c.value);
        EXPECT_TRUE(synth->IsModified());
        EXPECT_NEAR(c.field(*synth), c.stored, 1e-6f);
        // Reading back undoes the scaling, which adds rounding of its own, so the tolerance is
        // wider than for the stored field.
        EXPECT_NEAR(synth->GetParamFloat(c.id), c.value, 1e-5f);
    }

    struct cIntCase
    {
        uint32_t id;
        int32_t value;
        int32_t (*field)(const cAnalogueSynth&);
    };
    // Whole numbers are stored as sent, negative ones such as -7 and -40 included. The LFO groups
    // follow one another, so kSingleGroupLFO1 + 3 is LFO4, and the layer index 0x204 is the preset
    // in bank 2, program 4.
    const cIntCase ints[] = {
        {Param(2, kSingleGroupOsc, 1, 0), 14, [](const cAnalogueSynth& s) { return s.GetEditSingle().Osc.Osc2.Wave; }},
        {Param(2, kSingleGroupOsc, 0, 1), -7,
         [](const cAnalogueSynth& s) { return int32_t(s.GetEditSingle().Osc.Osc1.Trans); }},
        {Param(2, kSingleGroupSample, 5), 4,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().Sample.NoteSlice; }},
        {Param(2, kSingleGroupFilter, 5), 1, [](const cAnalogueSynth& s) { return s.GetEditSingle().Filter.Track; }},
        {Param(2, kSingleGroupAmpEnv, 5), 1, [](const cAnalogueSynth& s) { return s.GetEditSingle().AmpEnv.Invert; }},
        {Param(2, kSingleGroupLFO1 + 3, 5), 2, [](const cAnalogueSynth& s) { return s.GetEditSingle().LFO4.Sync; }},
        {Param(2, kSingleGroupMod, 3, 2), -40,
         [](const cAnalogueSynth& s) { return s.GetEditSingle().Mod.rows[3].Amt; }},
        {Param(2, kSingleGroupPolyphony), 0, [](const cAnalogueSynth& s) { return s.GetEditSingle().Polyphony; }},
        {Param(2, kSingleGroupBendRange), 12, [](const cAnalogueSynth& s) { return s.GetEditSingle().BendRange; }},
        {Param(3, kMultiGroupIndex, 1), 0x204,
         [](const cAnalogueSynth& s) { return s.GetEditMulti().layers[1].Index; }},
        {Param(3, kMultiGroupKeyMax, 3), 90, [](const cAnalogueSynth& s) { return s.GetEditMulti().layers[3].KeyMax; }},
        {Param(3, kMultiGroupWS, 1), 7, [](const cAnalogueSynth& s) { return s.GetEditMulti().WS.Shape; }},
        {Param(10), 3, [](const cAnalogueSynth& s) { return s.GetEditSingle().Octave; }},
        {Param(11, 8), 5, [](const cAnalogueSynth& s) { return s.GetEditSingle().CD.DBeatTime; }},
        {Param(14, 0), 1, [](const cAnalogueSynth& s) { return s.GetEditSingle().WS.Enable; }},
        {Param(16), 2, [](const cAnalogueSynth& s) { return s.GetEditSingle().Accel; }},
    };
    for (const cIntCase& c : ints)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        synth->SetStore(store.get());
        SetInt(c.id, c.value);
        EXPECT_TRUE(synth->IsModified());
        EXPECT_EQ(c.field(*synth), c.value);
        EXPECT_EQ(synth->GetParamInt(c.id), c.value);
    }
}

// Ids that name no field read 0 and write nothing.
TEST_F(SynthPresetTest, UnknownIdsReadZero)
{
    // Several of these lie just past the end of a valid range: the multi's Vol, for one, takes
    // layers 0 to 3, so index 4 names nothing.
    const uint32_t unknown[] = {Param(2, 19),
                                Param(2, kSingleGroupCtrl, 9),
                                Param(2, kSingleGroupOsc, 5),
                                Param(3, 11),
                                Param(3, kMultiGroupVol, 4),
                                Param(15, 9),
                                Param(17),
                                Param(255),
                                Param(9, 0, 0, 0)};
    // Comparing the whole record also catches a write that landed in some other field than the one
    // read back.
    const std::string before = Bytes(synth->GetEditSingle());
    for (uint32_t id : unknown)
    {
        // Both values differ from 0, so a write that was kept would show in the reads below.
        SetFloat(id, 0.75f);
        SetInt(id, 3);
        EXPECT_EQ(synth->GetParamFloat(id), 0.0f) << std::hex << id;
        EXPECT_EQ(synth->GetParamInt(id), 0) << std::hex << id;
    }
    EXPECT_EQ(Bytes(synth->GetEditSingle()), before);
}

// What starts an edit marks the open project changed as it is made, on the
// audio thread where the module takes it; selections, the preset's own
// values played by a track and binding the store do not.
TEST_F(SynthPresetTest, OnlyEditsStartAnEditAndMarkTheProject)
{
    // The synth raises this flag through a global pointer, which must be taken back before the
    // flag goes out of scope at the end of the test.
    std::atomic<bool> project{false};
    SetProjectModifiedFlag(&project);
    struct cCase
    {
        uint32_t id;
        bool edits;
    };
    // Sections 2 and 3 and the short ways to their fields edit a preset. Sections 5, 6, 7 and 9
    // leave both the preset and the project unmarked, even though they are set in the same way.
    const cCase cases[] = {{Param(2, kSingleGroupPolyphony), true},
                           {Param(3, kMultiGroupTrans, 0), true},
                           {Param(10), true},
                           {Param(11, 0), true},
                           {Param(14, 1), true},
                           {Param(16), true},
                           {Param(6), false},
                           {Param(7), false},
                           {Param(5), false},
                           {Param(9), false}};
    for (const cCase& c : cases)
    {
        synth->SetStore(store.get());
        // Cleared after the binding, so that only the SetInt that follows can have raised it.
        project = false;
        SetInt(c.id, 0);
        EXPECT_EQ(synth->IsModified(), c.edits) << std::hex << c.id;
        EXPECT_EQ(project.load(), c.edits) << std::hex << c.id;
    }

    // A performance controller moved live edits the preset; a track's
    // automation moves it only. Compare, once edited, changes which copy
    // the project keeps playing.
    const auto controller = [](uint32_t source) {
        // The same event serves both cases: a source of 0 is a controller moved live and 1 is a
        // track's automation. Parameter 6 is one that the preset stores among its Ctrl values, so
        // a live move has something to edit.
        cAudioEvent event;
        event.type = kAudioEventModuleParam;
        event.wordA = source;
        event.wordB = 6;
        event.valueF = 0.5f;
        return event;
    };
    const struct
    {
        const char* name;
        std::function<void()> action;
        bool marks;
    } actions[] = {
        {"automation", [&] { Post(controller(1)); }, false},
        {"a live controller", [&] { Post(controller(0)); }, true},
        {"compare unedited", [&] { SetInt(Param(kSynthParamCompare), 0); }, false},
        {"compare edited",
         [&] {
             // This edit marks the project by itself, so the flag is cleared again before Compare
             // to show what the toggle alone does.
             SetFloat(Cutoff(), 0.2f);
             project = false;
             SetInt(Param(kSynthParamCompare), 0);
         },
         true},
        {"binding the store", [&] { synth->SetStore(store.get()); }, false},
    };
    for (const auto& a : actions)
    {
        // Drops the edit made by the action before; otherwise "compare unedited" would run with
        // the live controller's edit still in place.
        synth->SetStore(store.get());
        project = false;
        a.action();
        EXPECT_EQ(project.load(), a.marks) << a.name;
    }
    // The flag is a local variable, and a later edit would write through a dangling pointer if
    // this were left out.
    SetProjectModifiedFlag(nullptr);
}

TEST_F(SynthPresetTest, ModesKeepTheirOwnPresets)
{
    store->GetMulti(Id(3, 1)).Octave = 4;
    // In single mode this only notes which multi to use later; the current preset stays single 0.
    SetInt(Param(kSynthParamMultiPreset), Id(3, 1));
    EXPECT_EQ(synth->GetMode(), cAnalogueSynth::kModeSingle);
    EXPECT_EQ(Current(), 0);
    SetFloat(Cutoff(), 0.5f);
    SetInt(Param(kSynthParamMode), cAnalogueSynth::kModeMulti);
    EXPECT_EQ(synth->GetParamInt(Param(kSynthParamMode)), 1);
    // Entering multi mode loads the multi fresh, so the cutoff edit made to the single does not
    // make it modified.
    EXPECT_FALSE(synth->IsModified());
    EXPECT_EQ(Current(), Id(3, 1));
    EXPECT_EQ(synth->GetParamInt(Param(kSynthParamOctave)), 4);
    cGenStringFixed<32> text;
    synth->GetPresetText(text);
    // The text is the bank as a letter, the program in two digits and the name, so bank 3 program
    // 1 reads "D01".
    EXPECT_STREQ(text.CStr(), "D01.M301");

    // Preset events follow the mode.
    Post(kAudioEventStepPreset, 1);
    EXPECT_EQ(synth->GetMultiId(), Id(3, 2));
    EXPECT_EQ(synth->GetSingleId(), 0);

    // Back to single: the single is reloaded, its edit gone.
    SetInt(Param(kSynthParamMode), cAnalogueSynth::kModeSingle);
    EXPECT_FLOAT_EQ(synth->GetParamFloat(Cutoff()), 0.0f);
    // A mode that does not exist leaves the synth in single mode.
    SetInt(Param(kSynthParamMode), 5);
    EXPECT_EQ(synth->GetMode(), cAnalogueSynth::kModeSingle);
}

TEST_F(SynthPresetTest, WritingAPresetStoresTheCurrentOne)
{
    SetInt(Param(kSynthParamSinglePreset), Id(1, 1));
    synth->SetPresetName("My Lead With A Very Long Name");
    synth->SetSamplePath("User/Samples/Lead.wav");
    SetFloat(Cutoff(), 0.6f);
    // A name keeps 23 characters, and longer ones are cut without an error.
    EXPECT_STREQ(synth->GetEditSingle().Name, "My Lead With A Very Lon");
    // The value is the target, which need not be the preset being edited. The edit moves to bank 7
    // program 9 with its name and sample path, that preset becomes the current one, and the synth
    // is no longer modified. Only the target's bank is marked for saving, and the preset the edit
    // began from keeps its old contents.
    SetInt(Param(kSynthParamWritePreset), Id(7, 9));
    EXPECT_FALSE(synth->IsModified());
    EXPECT_EQ(synth->GetSingleId(), Id(7, 9));
    EXPECT_STREQ(store->GetSingle(Id(7, 9)).Name, "My Lead With A Very Lon");
    EXPECT_FLOAT_EQ(store->GetSingle(Id(7, 9)).Filter.Cutoff, 0.6f);
    EXPECT_STREQ(store->GetSamplePath(Id(7, 9)).CStr(), "User/Samples/Lead.wav");
    EXPECT_STREQ(synth->GetStoredSingle().Name, "My Lead With A Very Lon");
    EXPECT_TRUE(store->IsBankModified(7));
    EXPECT_FALSE(store->IsBankModified(1));
    EXPECT_STREQ(store->GetSingle(Id(1, 1)).Name, "S101");

    SetInt(Param(kSynthParamMode), cAnalogueSynth::kModeMulti);
    synth->SetPresetName("Stack");
    // A direct call does the same as the parameter used above, and in multi mode it writes the
    // multi.
    synth->WritePreset(Id(5, 5));
    EXPECT_STREQ(store->GetMulti(Id(5, 5)).Name, "Stack");
    EXPECT_EQ(synth->GetMultiId(), Id(5, 5));
    EXPECT_TRUE(store->IsBankModified(5));
    EXPECT_FALSE(synth->IsModified());
}

// The sample paths chosen for the layers' sample managers.
TEST_F(SynthPresetTest, SamplesFollowTheCurrentPreset)
{
    const int32_t sampled = Id(2, 2);
    // A stored path is used only while the oscillators are in sample mode, so the preset needs
    // both this and the path.
    store->GetSingle(sampled).Osc.Mod = cOscSectionParams::kModeSample;
    store->SetSamplePath(sampled, "User/Samples/Choir.wav");
    store->SetSamplePath(Id(2, 3), "User/Samples/Unplayed.wav"); // oscillators play
    SetInt(Param(kSynthParamSinglePreset), sampled);
    EXPECT_STREQ(synth->GetSampleSlotPath(0).CStr(), "User/Samples/Choir.wav");
    // Switching the oscillators away from "SAMPLE" drops it.
    const uint32_t mode = Param(kSynthParamSingle, kSingleGroupOsc, cOscSectionParams::kIndexMod);
    SetInt(mode, cOscSectionParams::kModeMix);
    EXPECT_STREQ(synth->GetSampleSlotPath(0).CStr(), "");
    // The path stayed with the edited preset while the mode was switched away, so going back finds
    // it again.
    SetInt(mode, cOscSectionParams::kModeSample);
    EXPECT_STREQ(synth->GetSampleSlotPath(0).CStr(), "User/Samples/Choir.wav");
    // A new path reaches the slot at once and counts as an edit, though the store is not written.
    synth->SetSamplePath("User/Samples/Other.wav");
    EXPECT_STREQ(synth->GetSampleSlotPath(0).CStr(), "User/Samples/Other.wav");
    EXPECT_TRUE(synth->IsModified());
    SetInt(Param(kSynthParamSinglePreset), Id(2, 3));
    EXPECT_STREQ(synth->GetSampleSlotPath(0).CStr(), "");

    // Event 14 preloads the next preset's sample in single mode only.
    Post(kAudioEventPrepareProgram, 0, sampled);
    EXPECT_STREQ(synth->GetPreviewSlotPath(0).CStr(), "User/Samples/Choir.wav");
    Post(kAudioEventPrepareProgram, 0, Id(2, 3));
    EXPECT_STREQ(synth->GetPreviewSlotPath(0).CStr(), "");

    // Multi layers take their singles' samples; a layer turned off keeps its
    // slot as it was.
    cAnalogueSynthMulti& multi = store->GetMulti(Id(0, 1));
    // Layer 0 gets a single whose oscillators play, so its slot must end up empty beside two
    // layers that share one sample.
    multi.layers[0].Index = Id(2, 3);
    multi.layers[1].Index = sampled;
    multi.layers[2].Index = sampled;
    SetInt(Param(kSynthParamMultiPreset), Id(0, 1));
    SetInt(Param(kSynthParamMode), cAnalogueSynth::kModeMulti);
    EXPECT_STREQ(synth->GetSampleSlotPath(0).CStr(), "");
    EXPECT_STREQ(synth->GetSampleSlotPath(1).CStr(), "User/Samples/Choir.wav");
    EXPECT_STREQ(synth->GetSampleSlotPath(2).CStr(), "User/Samples/Choir.wav");
    // An index of -1 turns layer 2 off and leaves its path alone, while layer 1 moves to a single
    // without a sample and is emptied. The two must not be confused.
    SetInt(Param(kSynthParamMulti, kMultiGroupIndex, 2), -1);
    SetInt(Param(kSynthParamMulti, kMultiGroupIndex, 1), Id(2, 3));
    EXPECT_STREQ(synth->GetSampleSlotPath(1).CStr(), "");
    EXPECT_STREQ(synth->GetSampleSlotPath(2).CStr(), "User/Samples/Choir.wav");
    // The same event filled the preview slot in single mode; here the slot stays empty as it was
    // left above.
    Post(kAudioEventPrepareProgram, 0, sampled);
    EXPECT_STREQ(synth->GetPreviewSlotPath(0).CStr(), "");
}

// The audio thread handles preset and parameter events without allocating.
TEST_F(SynthPresetTest, EventsAllocateNothing)
{
    // Gives the step event, which asks for a report, somewhere to put its message, so that posting
    // is measured too.
    cMessageQueue queue;
    store->GetSingle(Id(1, 2)).Osc.Mod = cOscSectionParams::kModeSample;
    store->SetSamplePath(Id(1, 2), "User/Samples/Loop.wav");
    // All events are built before counting starts. Their order matters: the cutoff edit comes
    // first, so that Compare really toggles, and both mode changes load presets before the write
    // to bank 7 program 1.
    cAudioEvent events[] = {MakeSetFloatEvent(Cutoff(), 0.4f),
                            MakeSetIntEvent(Param(kSynthParamCompare), 0),
                            MakeSetIntEvent(Param(kSynthParamSingle, kSingleGroupOsc, 2), 4),
                            MakeSetIntEvent(Param(kSynthParamMode), 1),
                            MakeSetIntEvent(Param(kSynthParamMode), 0),
                            MakeSetIntEvent(Param(kSynthParamWritePreset), Id(7, 1))};
    cAudioEvent step;
    step.type = kAudioEventStepPreset;
    step.wordA = 1;
    step.flags = kAudioEventFlagReportPreset;
    cAudioEvent select;
    select.type = kAudioEventSelectPreset;
    select.wordA = 1;
    select.wordB = 2;
    cAudioEvent prepare;
    prepare.type = kAudioEventPrepareProgram;
    prepare.wordB = uint32_t(Id(1, 2));
    const auto run = [&] {
        for (const cAudioEvent& event : events)
            synth->HandleEvent(event);
        synth->HandleEvent(step);
        // Each round ends on bank 1 program 2, whose sample path has to be copied into a slot
        // without allocating.
        synth->HandleEvent(select);
        synth->HandleEvent(prepare);
        // Emptied every round, so that messages do not pile up over the repeats.
        queue.Reset();
    };
    // The sample registry makes its table on first use, which the program
    // does long before the audio thread runs; alone, this test is its first user.
    run();
    // Only this thread is counted, so allocations made elsewhere in the process do not disturb the
    // result.
    SetCountAllocationsOnThisThread(true);
    const uint64_t before = GetCountedAllocations();
    // Repeating the round also finds storage that grows only now and then.
    for (int round = 0; round < 20; ++round)
        run();
    // Taken before the checks below, since the test framework may allocate on its own.
    const uint64_t allocations = GetCountedAllocations() - before;
    SetCountAllocationsOnThisThread(false);
    EXPECT_EQ(allocations, 0u);
    // Shows that the events did their work and the count is not 0 merely because nothing was
    // handled.
    EXPECT_STREQ(synth->GetSampleSlotPath(0).CStr(), "User/Samples/Loop.wav");
}
