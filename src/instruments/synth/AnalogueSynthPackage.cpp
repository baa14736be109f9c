/*
 * Creates and destroys the synthesizer instruments, and keeps the preset store they share in step
 * with the bank files and the song. Construction makes the store and fills its global banks before
 * any instrument can bind to it. For an export, the map calls pass through to the store, with the
 * presets the instruments play added in between. After a project load, ExportMapApply moves the
 * edits kept in the instruments into the store. Work that changes presets under playing
 * instruments holds the audio lock, and walks over the song's parts hold the sequencer's lock.
 */
#include "instruments/synth/AnalogueSynthPackage.h"

#include "audio/AudioLock.h"
#include "audio/InstrumentIcons.h"
#include "audio/InstrumentSlotTable.h"
#include "base/CriticalSection.h"
#include "base/PathUtils.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthEditor.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"

namespace
{
// Names of the module's parameters.
const char* const kControllerNames[] = {"Pitch Bend", "Volume", "Pan",    "",    "Pad1 X",
                                        "Pad1 Y",     "Pad2 X", "Pad2 Y", "Knob"};

// Lane groups: 0 the knob, 1 the first XY pad, 2 the second, 3 bend, volume
// and pan; bend and pan are centred.
constexpr float kControllerMax = 32767.0f;
// The first number of each row indexes kControllerNames, so row {8, 0, ...} is the knob in lane
// group 0. The last number is 1 for the centred ones, bend and pan. Entry 3 has an empty name and
// gets no row.
const cInstrumentPackage::cControllerParam kControllerParams[] = {
    {8, 0, 0.0f, kControllerMax, 1.0f, 0}, {4, 1, 0.0f, kControllerMax, 1.0f, 0},
    {5, 1, 0.0f, kControllerMax, 1.0f, 0}, {6, 2, 0.0f, kControllerMax, 1.0f, 0},
    {7, 2, 0.0f, kControllerMax, 1.0f, 0}, {0, 3, -32768.0f, kControllerMax, 1.0f, 1},
    {1, 3, 0.0f, kControllerMax, 1.0f, 0}, {2, 3, 0.0f, kControllerMax, 1.0f, 1},
};

// Volume and pan on their usual controllers, the pads and the knob on 70..74.
const cInstrumentPackage::cControllerAssignment kDefaultAssignments[] = {
    {1, 7, 0}, {2, 10, 0}, {4, 70, 0}, {5, 71, 0}, {6, 72, 0}, {7, 73, 0}, {8, 74, 0},
};

constexpr uint32_t kProgramBankKindMask = 0x00FF0000u;
constexpr uint32_t kProgramIdMask = 0x0000FFFFu;

// A part's program change that selects the single.
bool SelectsSingle(const cPatternInstance& part, int32_t id)
{
    // The word counts only when its top byte is non-zero and the byte below it is zero; the low 16
    // bits are then the preset id. For example, 0x01000205 selects id 0x0205, bank 2 slot 5, while
    // 0x00000205 selects nothing.
    const uint32_t word = part.programWord;
    return word > 0xFFFFFFu && (word & kProgramBankKindMask) == 0 && int32_t(word & kProgramIdMask) == id;
}

cAnalogueSynth& SynthOf(cInstrument* instrument)
{
    // The cast is unchecked, so the instrument must be one of this package's own. The owners that
    // ForEachPart hands out come from the slot table and may be of another kind; they are only
    // compared by address, never passed here.
    return *static_cast<cAnalogueSynthInstrument*>(instrument)->GetSynth();
}

bool PlaysSingle(cInstrument* instrument, int32_t id)
{
    // The mode has to be tested as well, because a synthesizer in multi mode still remembers a
    // single id that it is not playing.
    const cAnalogueSynth& synth = SynthOf(instrument);
    return synth.GetMode() == cAnalogueSynth::kModeSingle && synth.GetSingleId() == id;
}

// Calls visit (instrument, part) for every part of every track, under the
// sequencer's lock; visit returns true to stop.
template <class tVisit>
bool ForEachPart(tVisit visit)
{
    cSequencer* sequencer = cSequencer::GetInstance();
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    if (!sequencer || !slots)
        return false;
    // The lock is held while visit runs, so visit should stay short. ExportMapApply comes here
    // with the audio lock already held, which sets the order: audio lock first, then the
    // sequencer's.
    cScopedLock lock(sequencer->GetLock());
    const cTrackList* tracks = sequencer->GetTrackList();
    for (int32_t i = 0; i < tracks->GetCount(); ++i)
    {
        const cTrack* track = tracks->GetTrack(i);
        cInstrument* owner = slots->GetInstrument(track->GetChannel());
        for (cPatternInstance* part = track->GetFirstPart(); part; part = part->next)
            if (visit(owner, *part))
                return true;
    }
    return false;
}
} // namespace

cAnalogueSynthPackage::cAnalogueSynthPackage() : mStore(std::make_unique<cAnalogueSynthPresetStore>())
{
    mName.AssignCStr("Kest");
    // The grid's cells and the type lists show the package by these, as
    // they do the mixing desk and the pads.
    mGridIconSprite = InstrumentIcons::kSynthGrid;
    mListIconSprite = InstrumentIcons::kSynthList;
    // The banks go into the store made in the initialiser list; no instrument exists yet, so this
    // needs no audio lock.
    LoadGlobalBanks();
    SetControllerTables(kControllerNames, kControllerParams, kDefaultAssignments);
    CreateKeyStripDrawer();
    mEditor = NewAnalogueSynthEditor(this);
    if (mEditor)
        mUserInterface = mEditor->GetPage();
}

cAnalogueSynthPackage::~cAnalogueSynthPackage()
{
    // The editor lets go of its instrument before the instruments are deleted, and is itself
    // destroyed last. The store is a member and outlives this body, so the pointers the
    // instruments hold to it stay valid until they are gone.
    if (mEditor)
        mEditor->SetInstrument(nullptr);
    while (cInstrument* instrument = mInstruments.PopFront())
        delete instrument;
    if (mEditor)
        mEditor->Destroy();
}

// Nobody is told of a bank that is missing or damaged: its save before
// stands in, or else its presets stay init.
void cAnalogueSynthPackage::LoadGlobalBanks()
{
    for (int32_t bank = 0; bank < cAnalogueSynthPresetStore::kGlobalBankCount; ++bank)
    {
        cGenStringFixed<64> path;
        GetGlobalBankPath(bank, path);
        cGenStringFixed<256> error;
        // The second try asks for the older generation of the same file. Its result and both error
        // texts are dropped on purpose, as a failed bank is not reported.
        if (!LoadBank(*mStore, bank, path, nullptr, eGeneration::kLastSave, error))
            LoadBank(*mStore, bank, path, nullptr, eGeneration::kSaveBefore, error);
    }
}

cInstrument* cAnalogueSynthPackage::CreateInstrument(int32_t)
{
    auto* instrument = new cAnalogueSynthInstrument(this);
    // Binding loads the presets into the new instrument, so it joins the package's list with its
    // sound already set.
    instrument->GetSynth()->SetStore(mStore.get());
    AddInstrument(instrument);
    return instrument;
}

void cAnalogueSynthPackage::DestroyInstrument(cInstrument* instrument)
{
    if (!instrument)
        return;
    // The editor must drop the instrument before it is deleted, or it would keep a dangling
    // pointer.
    if (mEditor && mEditor->GetInstrument() == instrument)
        mEditor->SetInstrument(nullptr);
    RemoveInstrument(instrument);
    delete instrument;
}

bool cAnalogueSynthPackage::IsSampleInUse(const cGenString& path)
{
    if (path.IsEmpty())
        return false;
    for (cInstrument* instrument = mInstruments.GetFirst(); instrument; instrument = instrument->GetNext())
    {
        const cAnalogueSynth& synth = SynthOf(instrument);
        // An edited path exists only in the instrument until it is written, so the store alone
        // would miss it. Multi mode needs no test here, since its layers take their samples from
        // the store, which is searched below.
        if (synth.GetMode() == cAnalogueSynth::kModeSingle &&
            cGenString::EqualsNoCase(synth.GetCurrentSamplePath(), path))
            return true;
    }
    return mStore->IsSampleInUse(path);
}

void cAnalogueSynthPackage::ExportMapBegin() { mStore->ExportMapBegin(); }

void cAnalogueSynthPackage::ExportMapCollect()
{
    // This marks every preset unused, so it has to come before the instruments add theirs.
    mStore->ExportMapCollect();
    for (cInstrument* instrument = mInstruments.GetFirst(); instrument; instrument = instrument->GetNext())
    {
        const cAnalogueSynth& synth = SynthOf(instrument);
        if (synth.GetMode() == cAnalogueSynth::kModeSingle)
            mStore->AddUsedPreset(synth.GetSingleId(), cInstrument::kPresetSingle);
        else
            mStore->AddUsedPreset(synth.GetMultiId(), cInstrument::kPresetMulti);
    }
}

void cAnalogueSynthPackage::ExportMapFinalize() { mStore->ExportMapFinalize(); }

bool cAnalogueSynthPackage::IsSingleShared(int32_t id, const cAnalogueSynthInstrument& instrument) const
{
    for (cInstrument* other = mInstruments.GetFirst(); other; other = other->GetNext())
        if (other != &instrument && PlaysSingle(other, id))
            return true;
    // Parts on the instrument's own channel don't count as sharing, because RepointPreset can take
    // them along to the new id.
    return ForEachPart([&](cInstrument* owner, const cPatternInstance& part) {
        return owner != &instrument && SelectsSingle(part, id);
    });
}

void cAnalogueSynthPackage::RepointPreset(int32_t oldId, int32_t newId, cAnalogueSynthInstrument& instrument)
{
    // Writing also makes newId the instrument's current single, so from here on it no longer
    // counts as a user of oldId.
    if (PlaysSingle(&instrument, oldId))
        instrument.GetSynth()->WritePreset(newId);
    ForEachPart([&](cInstrument* owner, cPatternInstance& part) {
        // Only the low 16 bits change: moving 0x0205 to 0x0702 turns 0x01000205 into 0x01000702.
        // The visitor returns false so that the walk reaches every part.
        if (owner == &instrument && SelectsSingle(part, oldId))
            part.programWord = (part.programWord & ~kProgramIdMask) | (uint32_t(newId) & kProgramIdMask);
        return false;
    });
}

// The modules' records, the store and the song change while the audio
// thread may play from them.
void cAnalogueSynthPackage::ExportMapApply()
{
    // WritePreset takes this lock again further down, as SetStore does under Reload, so both rely
    // on the audio lock being re-entrant.
    cScopedAudioLock lock;
    // The map is collected here only to learn which project slots are taken; it is not finalized,
    // and NextFreeProjectSingle needs it in this state.
    ExportMapCollect();
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->ReportPartPresets();
    for (cInstrument* instrument = mInstruments.GetFirst(); instrument; instrument = instrument->GetNext())
    {
        cAnalogueSynth& synth = SynthOf(instrument);
        if (!synth.IsModified() || synth.GetMode() != cAnalogueSynth::kModeSingle)
            continue;
        const int32_t id = synth.GetSingleId();
        auto& synthInstrument = *static_cast<cAnalogueSynthInstrument*>(instrument);
        // Sharing is judged anew for each instrument. If two of them hold edits of single 5 and no
        // part selects it, the first is moved to a free slot and the second, now alone on 5, is
        // written in place. When no slot is free, nothing is written and the edit stays in the
        // instrument.
        if (!IsSingleShared(id, synthInstrument))
            synth.WritePreset(id);
        else if (const int32_t free = mStore->NextFreeProjectSingle(); free != -1)
            RepointPreset(id, free, synthInstrument);
    }
}

bool cAnalogueSynthPackage::Reload()
{
    cScopedAudioLock lock;
    mStore->ClearProjectBank();
    // Each instrument plays from its own copies of its presets, so emptying the bank doesn't reach
    // it; binding the same store again makes it reload them.
    for (cInstrument* instrument = mInstruments.GetFirst(); instrument; instrument = instrument->GetNext())
        SynthOf(instrument).SetStore(mStore.get());
    return true;
}

bool cAnalogueSynthPackage::LoadProjectData(const cGenString& folder, cSampleRelocator* relocator,
                                            eGeneration generation, cGenString& errorText)
{
    cGenStringFixed<512> path(folder.CStr());
    PathAppend(path, cGenString(kProjectBankName));
    cGenStringFixed<256> reason;
    if (LoadBank(*mStore, cAnalogueSynthPresetStore::kProjectBank, path, relocator, generation, reason))
        return true;
    // Nothing of another project's bank may stay in its place.
    {
        // The inner block releases the audio lock before the message is formatted.
        cScopedAudioLock lock;
        mStore->ClearProjectBank();
    }
    errorText.Printf("Couldn't load the sound bank '%s.bnk': %s", kProjectBankName, reason.CStr());
    return false;
}

bool cAnalogueSynthPackage::SaveProjectData(const cGenString& folder, cSampleRelocator* relocator)
{
    cGenStringFixed<512> path(folder.CStr());
    PathAppend(path, cGenString(kProjectBankName));
    bool ok = SaveBank(*mStore, cAnalogueSynthPresetStore::kProjectBank, path, relocator);
    for (int32_t bank = 0; bank < cAnalogueSynthPresetStore::kGlobalBankCount; ++bank)
        if (mStore->IsBankModified(bank))
            ok = SaveGlobalBank(bank) && ok;
    return ok;
}

bool cAnalogueSynthPackage::SaveGlobalBank(int32_t bank, int* writeError)
{
    cGenStringFixed<64> path;
    GetGlobalBankPath(bank, path);
    return SaveBank(*mStore, bank, path, nullptr, writeError);
}

void cAnalogueSynthPackage::GetGlobalBankPath(int32_t bank, cGenString& path)
{
    path.Printf(kGlobalBankFormat, cAnalogueSynthPresetStore::GetBankLetter(bank));
}
