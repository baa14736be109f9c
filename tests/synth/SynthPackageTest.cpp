/*
 * Exercises the synth's package as a project uses it: loading and saving preset banks, creating
 * instruments, and writing their edits back to the store. The store holds the presets, an
 * instrument's synth plays an edit copy of one, and parts on sequencer tracks select presets by
 * program word, so a change to one of the three is checked in the others. Synth parameters are set
 * through posted events, which take hold after a drain. The locking test runs its writes on a
 * second thread.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "AutoSaveSlots.h"
#include "SynthSoundFixture.h"
#include "audio/AudioLock.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/MIDIControllerMap.h"
#include "base/CommitGroup.h"
#include "base/CriticalSection.h"
#include "base/SafeWrite.h"
#include "base/SerialiseXML.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "mixer/MixerChannel.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"

namespace
{
// A preset id keeps its slot in the low byte and its bank above it, so this is slot 0 of the
// project bank and adding 1 gives the next slot.
constexpr int32_t kProjectFirst = cAnalogueSynthPresetStore::kProjectBank << 8;

// The cast is unchecked, so pass instruments made by this synth's package, as Create returns them.
cAnalogueSynthInstrument& AsSynth(cInstrument* instrument)
{
    return *static_cast<cAnalogueSynthInstrument*>(instrument);
}

// Builds the word a part carries: the preset id with the program change bit set beside it, so
// selecting preset 0 still differs from a zero word.
uint32_t SelectSingle(int32_t id) { return cPatternInstance::kProgramChangeBit | uint32_t(id); }
} // namespace

// The package is built with the fixture object, before a test's body runs. A test that writes
// global bank files and wants them loaded has to build a new package.
class SynthPackage : public cSynthSound
{
protected:
    // Hands the new instrument to the slot table and returns it for the test to use. AddPart
    // reaches it by the same slot number.
    cInstrument* Create(int32_t slot)
    {
        cInstrument* instrument = package->CreateInstrument(0);
        slots.SetSlot(slot, instrument, false);
        return instrument;
    }
    // A part on a new track of the slot, selecting the program.
    cPatternInstance* AddPart(int32_t slot, uint32_t programWord)
    {
        auto* track = new cTrack();
        EXPECT_GE(sequencer.InsertTrack(track, slot, -1), 0);
        cPatternInstance* part = cPatternInstance::CreateWithPrivatePattern();
        part->start = 0;
        part->length = 1024;
        part->programWord = programWord;
        track->InsertPart(part);
        return part;
    }
    // Takes things down from the users to what they use: tracks and parts first, then the
    // instruments, then the package that created them, then the base fixture. Emptying the whole
    // slot table spares a test from clearing what it placed.
    void TearDown() override
    {
        sequencer.ClearSong();
        for (int32_t slot = 0; slot < cInstrumentSlotTable::kSlotCount; ++slot)
            slots.SetSlot(slot, nullptr, false);
        package.reset();
        cSynthSound::TearDown();
    }

    cInstrumentSlotTable slots;
    cSequencer sequencer;
    std::unique_ptr<cAnalogueSynthPackage> package = std::make_unique<cAnalogueSynthPackage>();
};

TEST_F(SynthPackage, NamesControllersAndDefaultAssignments)
{
    EXPECT_STREQ(package->GetName(), "Kest");
    const char* const names[] = {"Pitch Bend", "Volume", "Pan", "", "Pad1 X", "Pad1 Y", "Pad2 X", "Pad2 Y", "Knob"};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_STREQ(package->GetControllerName(i), names[i]);
    EXPECT_EQ(package->GetControllerName(9), nullptr);

    struct cRow
    {
        int32_t param, group;
        float minimum;
        int32_t centred;
    };
    // The rows follow the package's own order, not that of the indices. The unnamed controller 3
    // has no row, which is why nine names give eight rows. Pitch bend alone reaches below zero,
    // and it and pan are the centred ones.
    const cRow rows[] = {{8, 0, 0, 0}, {4, 1, 0, 0},      {5, 1, 0, 0}, {6, 2, 0, 0},
                         {7, 2, 0, 0}, {0, 3, -32768, 1}, {1, 3, 0, 0}, {2, 3, 0, 1}};
    ASSERT_EQ(package->GetControllerParamCount(), 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const cInstrumentPackage::cControllerParam* param = package->GetControllerParam(i);
        EXPECT_EQ(param->paramIndex, rows[i].param);
        EXPECT_EQ(param->laneGroup, rows[i].group);
        EXPECT_EQ(param->minimum, rows[i].minimum);
        EXPECT_EQ(param->maximum, 32767.0f);
        EXPECT_EQ(param->scale, 1.0f);
        EXPECT_EQ(param->centred, rows[i].centred);
    }

    const cMIDIControllerMap& map = *package->GetControllerMap();
    // -1 stands for no MIDI controller: pitch bend has a message of its own in MIDI, and index 3
    // is the unnamed entry. Volume and pan take the standard controllers 7 and 10.
    const int32_t controllers[9] = {-1, 7, 10, -1, 70, 71, 72, 73, 74};
    for (int32_t param = 0; param < 9; ++param)
        EXPECT_EQ(map.GetAssignment(param), controllers[param]) << param;
}

// The global banks come from "Doc"; a missing or damaged one leaves init
// presets, and nobody hears of it.
TEST_F(SynthPackage, GlobalBanksLoadFromTheDocumentsAtConstruction)
{
    EXPECT_STREQ(package->GetStore().GetSingle(0x0105).Name, "<EMPTY>");
    cAnalogueSynthPresetStore source;
    source.GetSingle(0x0105).SetName("Bright Lead");
    ASSERT_TRUE(SaveBank(source, 1, cGenString("Instruments/Kest/GlobalB"), nullptr));
    folder->Write("Instruments/Kest/GlobalC.bnk", "not a bank");
    package = std::make_unique<cAnalogueSynthPackage>();
    // Banks are read as a package is constructed, so the new one shows both outcomes: 0x0105 comes
    // from the saved GlobalB, and 0x0205 falls back because GlobalC is damaged.
    EXPECT_STREQ(package->GetStore().GetSingle(0x0105).Name, "Bright Lead");
    EXPECT_STREQ(package->GetStore().GetSingle(0x0205).Name, "<EMPTY>");
}

// An instrument: one strip, transposable, bound to the store; the editor
// places it keeps travel with the project.
TEST_F(SynthPackage, InstrumentsPlayTheStoreAndKeepTheirEditorPlaces)
{
    package->GetStore().GetSingle(0).SetName("First");
    package->GetStore().GetMulti(0x0102).SetName("Layers");
    // Both presets are named before this, as a new instrument starts on preset 0 and has its name
    // from the outset.
    cInstrument* instrument = Create(2);
    cAnalogueSynthInstrument& synth = AsSynth(instrument);
    ASSERT_EQ(instrument->GetChannelCount(), 1);
    auto* strip = dynamic_cast<cMixerChannel*>(instrument->GetChannel(0));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->kind, cMixerChannel::kKindInstrument);
    EXPECT_FLOAT_EQ(strip->level, 2.4f);
    EXPECT_EQ(strip->outputIndex, 0);
    EXPECT_TRUE(instrument->IsTransposable());
    EXPECT_STREQ(synth.GetSynth()->GetCurrentSingle().Name, "First");
    EXPECT_STREQ(instrument->GetCurrentPresetName(), "First");
    EXPECT_STREQ(instrument->GetPresetName(1, 0x0102), "Layers");
    EXPECT_STREQ(instrument->GetPresetName(2, 0), "");
    EXPECT_EQ(instrument->GetPresetWidget(), nullptr);

    synth.topPanel.AssignCStr("Filter");
    synth.multiTab = 3;
    synth.lfoIndex = 2;
    synth.patchbayRow = 7;
    synth.patchbayPosition = 0.25f;
    const std::string text = MixerTest::SaveXML([&](Base::cSerialise& s) { instrument->Serialise(s, nullptr); });
    for (const char* key : {"TopPanel=\"Filter\"", "MLIndex=\"3\"", "LFOIndex=\"2\"", "PbyIdx=\"7\"", "PbyPos=\"0.25"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    cInstrument* copy = Create(3);
    std::string edited = text;
    // The swap covers the 12 characters of the attribute. Should it be missing, find returns npos
    // and replace throws, so the check above reports it first. The 9 is out of range and loads as
    // 3.
    edited.replace(edited.find("LFOIndex=\"2\""), 12, "LFOIndex=\"9\"");
    ASSERT_TRUE(MixerTest::LoadXML(edited, [&](Base::cSerialise& s) { copy->Serialise(s, nullptr); }));
    EXPECT_STREQ(AsSynth(copy).topPanel.CStr(), "Filter");
    EXPECT_EQ(AsSynth(copy).multiTab, 3);
    EXPECT_EQ(AsSynth(copy).lfoIndex, 3) << "held to its range";
    EXPECT_FLOAT_EQ(AsSynth(copy).patchbayPosition, 0.25f);
}

// A sample only an instrument's edit copy uses is in use.
TEST_F(SynthPackage, SamplesInAnEditCopyAreInUse)
{
    cInstrument* instrument = Create(0);
    cAnalogueSynth& synth = *AsSynth(instrument).GetSynth();
    const cGenString path("User/Samples/Edit.wav");
    EXPECT_FALSE(package->IsSampleInUse(path));
    // The path goes into the synth's edit copy alone, so the package finds it while the store,
    // asked below, doesn't. The lookup ignores case.
    synth.SetSamplePath(path);
    EXPECT_TRUE(package->IsSampleInUse(cGenString("user/samples/EDIT.wav")));
    EXPECT_FALSE(package->GetStore().IsSampleInUse(path));
    SetInt(synth, MakeSynthParamId(kSynthParamCompare), 0);
    synth.DrainEvents();
    EXPECT_FALSE(package->IsSampleInUse(path)) << "comparing plays the stored preset";
    package->GetStore().SetSamplePath(0x0304, path);
    EXPECT_TRUE(package->IsSampleInUse(path));
    EXPECT_FALSE(package->IsSampleInUse(cGenString("")));
}

// After a project load each edited instrument's edit is written: over its
// own preset when no one else plays it, else into a free project slot,
// taking its parts along.
TEST_F(SynthPackage, ExportMapApplyCommitsEditsWithoutTakingSharedPresets)
{
    cAnalogueSynthPresetStore& store = package->GetStore();
    // Bank 0, slot 3 will be played by two instruments and bank 2, slot 5 by one; that difference
    // decides where an edit goes.
    const int32_t shared = 0x0003, own = 0x0205;
    store.GetSingle(shared).SetName("Shared");
    store.GetSingle(own).SetName("Own");
    store.GetSingle(kProjectFirst).SetName("Taken"); // a part selects it
    cInstrument* edited = Create(2);
    cInstrument* other = Create(3);
    cInstrument* alone = Create(4);
    // Presets are chosen before the cutoffs are changed, since an edit belongs to the preset being
    // played.
    SetInt(*AsSynth(edited).GetSynth(), MakeSynthParamId(kSynthParamSinglePreset), shared);
    SetInt(*AsSynth(other).GetSynth(), MakeSynthParamId(kSynthParamSinglePreset), shared);
    SetInt(*AsSynth(alone).GetSynth(), MakeSynthParamId(kSynthParamSinglePreset), own);
    const uint32_t cutoff = SingleId(kSingleGroupFilter, cFilterParams::kFieldCutoff);
    SetFloat(*AsSynth(edited).GetSynth(), cutoff, 0.25f);
    SetFloat(*AsSynth(alone).GetSynth(), cutoff, 0.75f);
    for (cInstrument* instrument : {edited, other, alone})
        AsSynth(instrument).GetSynth()->DrainEvents();
    cPatternInstance* editedPart = AddPart(2, SelectSingle(shared));
    cPatternInstance* otherPart = AddPart(3, SelectSingle(shared));
    // This part makes the first project slot count as taken although no instrument plays it, so
    // the free one found is the next.
    AddPart(3, SelectSingle(kProjectFirst));
    // The flag is cleared so that the check at the end can tell that the export set it.
    store.SetBankModified(2, false);

    package->ExportMapApply();

    const cAnalogueSynth& moved = *AsSynth(edited).GetSynth();
    // The edit of 0.25 can't go over preset 3, which the other instrument plays too. It lands in
    // the second project slot, and the synth and its part move there, while the other instrument
    // and its part stay on the unchanged shared preset.
    EXPECT_EQ(moved.GetSingleId(), kProjectFirst + 1);
    EXPECT_FALSE(moved.IsModified());
    EXPECT_FLOAT_EQ(store.GetSingle(kProjectFirst + 1).Filter.Cutoff, 0.25f);
    EXPECT_STREQ(store.GetSingle(kProjectFirst).Name, "Taken");
    EXPECT_EQ(editedPart->programWord, SelectSingle(kProjectFirst + 1));
    EXPECT_EQ(otherPart->programWord, SelectSingle(shared));
    EXPECT_EQ(AsSynth(other).GetSynth()->GetSingleId(), shared);
    EXPECT_FLOAT_EQ(store.GetSingle(shared).Filter.Cutoff, cFilterParams().Cutoff);

    const cAnalogueSynth& written = *AsSynth(alone).GetSynth();
    // No other instrument plays 0x0205, so 0.75 is written in place and the id stays.
    EXPECT_EQ(written.GetSingleId(), own);
    EXPECT_FALSE(written.IsModified());
    EXPECT_FLOAT_EQ(store.GetSingle(own).Filter.Cutoff, 0.75f);
    EXPECT_TRUE(store.IsBankModified(2)) << "saved with the next project save";
}

// An auto-save (the package's save in an auto-save's commit group) writes
// the project bank under a name of its own and leaves the last save's as it
// was: the last save loads its bank byte for byte, the auto-save its own,
// both as often as asked. A normal save of the bank leaves the auto-save's
// file to the project's auto-save, which removes it with the rest of it.
// Every global bank with changes is written too, under its own name: it
// lies outside the project's folder.
TEST_F(SynthPackage, AnAutoSavedProjectBankLeavesTheLastSavesBankWhole)
{
    cAnalogueSynthPresetStore& store = package->GetStore();
    const cGenString folderPath("User/Projects/Song.prj");
    store.GetSingle(kProjectFirst + 4).SetName("Saved Pad");
    ASSERT_TRUE(package->SaveProjectData(folderPath, nullptr));
    const std::string lastSave = folder->Read("User/Projects/Song.prj/Kest.bnk");
    store.GetSingle(kProjectFirst + 4).SetName("Auto Pad");
    store.GetSingle(0x0101).SetName("Edited Global");
    // The save picks global banks by this flag: bank 1 is written as GlobalB and its flag cleared,
    // while no GlobalA appears for bank 0.
    store.SetBankModified(1, true);
    // The save call is the same as before; running it inside this wrapper is what sends the
    // project bank to the .as file.
    ASSERT_TRUE(AutoSaveSlots::WriteBesideTheSaves(folder->Doc(folderPath.CStr()),
                                                   [&] { return package->SaveProjectData(folderPath, nullptr); }));
    EXPECT_TRUE(folder->Read("User/Projects/Song.prj/Kest.bnk") == lastSave) << "the auto-save changed the last save";
    const std::string autoSave = folder->Read("User/Projects/Song.prj/Kest.bnk.as");
    EXPECT_TRUE(folder->Exists("Instruments/Kest/GlobalB.bnk"));
    EXPECT_FALSE(folder->Exists("Instruments/Kest/GlobalA.bnk"));
    EXPECT_FALSE(store.IsBankModified(1));

    const struct
    {
        const char* what;
        eGeneration generation;
        const char* name;
        const std::string& bytes;
    } loads[] = {{"declined", eGeneration::kLastSave, "Saved Pad", lastSave},
                 {"taken", eGeneration::kAutoSave, "Auto Pad", autoSave},
                 {"declined again", eGeneration::kLastSave, "Saved Pad", lastSave}};
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.what);
        // The bank is emptied first, so the name found after the load must have come from the
        // file. The third row repeats the first, to show that taking the auto-save left the last
        // save loadable.
        store.ClearProjectBank();
        cGenStringFixed<256> error;
        ASSERT_TRUE(package->LoadProjectData(folderPath, nullptr, load.generation, error)) << error.CStr();
        EXPECT_STREQ(store.GetSingle(kProjectFirst + 4).Name, load.name);
        store.ExportMapBegin();
        // Writing the loaded bank out again lets its bytes be compared with the source file, which
        // covers the slots the name check doesn't look at.
        ASSERT_TRUE(SaveBank(store, cAnalogueSynthPresetStore::kProjectBank, cGenString("User/Held"), nullptr));
        EXPECT_TRUE(folder->Read("User/Held.bnk") == load.bytes) << "the bank loaded is not the file's, byte for byte";
    }
    ASSERT_TRUE(package->SaveProjectData(folderPath, nullptr));
    EXPECT_TRUE(folder->Read("User/Projects/Song.prj/Kest.bnk.as") == autoSave);

    // A project bank that cannot be written fails the save.
    folder->Write("User/Projects/Blocked.prj", "a file, not a folder");
    // A file sits where the project's folder would go, so the bank has nowhere to be written.
    EXPECT_FALSE(package->SaveProjectData(cGenString("User/Projects/Blocked.prj"), nullptr));
}

// A damaged or missing project bank is refused with its own fault and the
// bank's name, and nothing of the bank loaded before stays in its place.
TEST_F(SynthPackage, AProjectBankThatDoesNotLoadSaysWhyAndLeavesTheBankEmpty)
{
    cAnalogueSynthPresetStore& store = package->GetStore();
    const cGenString folderPath("User/Projects/Song.prj");
    const struct
    {
        const char* what;
        const char* bytes; // null: no bank file at all
        const char* error;
    } cases[] = {
        {"damaged", "\xff\xff\xff\x7fgarbage",
         "Couldn't load the sound bank 'Kest.bnk': Kest bank file is not the expected size."},
        {"missing", nullptr, "Couldn't load the sound bank 'Kest.bnk': Bank file missing."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        store.GetSingle(kProjectFirst + 4).SetName("Earlier Project");
        // The whole folder goes, or the missing case would find the damaged file of the case
        // before it.
        std::filesystem::remove_all(folder->Doc("User/Projects/Song.prj"));
        if (c.bytes)
            folder->Write("User/Projects/Song.prj/Kest.bnk", c.bytes);
        cGenStringFixed<256> error;
        EXPECT_FALSE(package->LoadProjectData(folderPath, nullptr, eGeneration::kLastSave, error));
        EXPECT_STREQ(error.CStr(), c.error);
        EXPECT_STRNE(store.GetSingle(kProjectFirst + 4).Name, "Earlier Project");
    }
}

// A new project empties the project bank; the instruments reload from the
// store. This, and committing edits after a load, changes what the audio
// thread plays: both wait for the audio manager's lock.
TEST_F(SynthPackage, ReloadAndApplyWaitForTheAudioLock)
{
    cAnalogueSynthPresetStore& store = package->GetStore();
    cInstrument* instrument = Create(0);
    cAnalogueSynth& synth = *AsSynth(instrument).GetSynth();
    // prepare runs on the test's thread and write on a second one; untouched is asked while the
    // lock is held, and written once the writer has been joined.
    struct cCase
    {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> write;
        std::function<bool()> untouched;
        std::function<bool()> written;
    };
    const cCase cases[] = {
        {"reload",
         [&] {
             // The name is set before the preset is selected, so the synth's copy carries it as
             // well and the reload has to change both.
             store.GetSingle(kProjectFirst).SetName("Project");
             SetInt(synth, MakeSynthParamId(kSynthParamSinglePreset), kProjectFirst);
             synth.DrainEvents();
         },
         [&] { package->Reload(); },
         [&] {
             return std::string(store.GetSingle(kProjectFirst).Name) == "Project" &&
                    std::string(synth.GetCurrentSingle().Name) == "Project";
         },
         [&] {
             return std::string(store.GetSingle(kProjectFirst).Name) == "<EMPTY>" &&
                    std::string(synth.GetCurrentSingle().Name) == "<EMPTY>";
         }},
        {"apply",
         [&] {
             // Builds on the case before, which left the synth on the first project preset. As its
             // sole player, it has its edit written in place, so the store's cutoff becomes 0.5
             // there.
             SetFloat(synth, SingleId(kSingleGroupFilter, cFilterParams::kFieldCutoff), 0.5f);
             synth.DrainEvents();
         },
         [&] { package->ExportMapApply(); },
         [&] { return store.GetSingle(kProjectFirst).Filter.Cutoff != 0.5f && synth.IsModified(); },
         [&] { return store.GetSingle(kProjectFirst).Filter.Cutoff == 0.5f && !synth.IsModified(); }},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Declared outside the locked block so that the join comes after the lock is released;
        // joining inside it would wait forever for a writer that is itself waiting for the lock.
        std::thread writer;
        {
            // The lock is taken before the writer starts, so the writer can't get in first. The
            // pause gives it time to reach the lock, and a write made without waiting would show
            // up in the untouched check.
            cScopedLock audioThread(manager->GetLock());
            writer = std::thread(c.write);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(c.untouched());
        }
        writer.join();
        EXPECT_TRUE(c.written());
    }
}
