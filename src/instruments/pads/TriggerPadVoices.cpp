/*
 * Turns pad notes into voices and renders those voices one bus at a time. BeginBlock stores the
 * block's transport first, because the note handlers read it to tell whether live keys may sound.
 * A note goes through StartVoice, which chokes, takes a voice and appends it to the active list; a
 * note off or a cut finds that voice again by slot and id. Process then strikes held keys again
 * when a new repeat step has begun, renders the voices of its bus and returns the stopped ones to
 * the free list. Voices and held keys live in fixed arrays and just move between lists, so playing
 * allocates nothing here.
 */
#include "instruments/pads/TriggerPadVoices.h"

#include <algorithm>

#include "audio/AudioBuffer.h"
#include "audio/AudioEvent.h"
#include "audio/Sample.h"
#include "instruments/pads/TriggerPad.h"
#include "sequencer/Sequencer.h"

namespace
{
// A voice id carries its source in the top byte, and for a MIDI key the input in the 16 bits below
// that. The id 0xAA001305, for example, splits into source 0xAA and input 0x0013.
constexpr uint32_t kSourceShift = 24;
constexpr uint32_t kMIDISourceShift = 8;
constexpr uint32_t kMIDISourceMask = 0xffff;

uint32_t SourceOf(uint32_t id) { return id >> kSourceShift; }

// While the sequencer erases with held keys, live keys do not sound.
bool LiveInputSuppressed(const cTransportState& transport) { return transport.eraseKeys != 0; }

// Live notes go to the sequencer, which records them into the slot's track.
void PostToSequencer(const cAudioEvent& event)
{
    // Without a sequencer instance the event goes no further, and the pad sounds all the same.
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->PostEvent(event);
}

// Rounds toward minus infinity, so a count-in's negative clock steps as the
// song does.
int32_t FloorDivide(int32_t value, int32_t divisor)
{
    // C++ division truncates toward zero: -5 / 16 gives 0, and since 0 is above -5 the result
    // becomes -1. An exact -16 / 16 stays -1. The correction holds for positive divisors.
    const int32_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

bool IsPadNote(int32_t note)
{
    // Notes 48 to 63 are the sixteen pads; NoteOn drops the rest, so the pad index and bit worked
    // out later stay in range.
    return note >= cTriggerPadVoices::kFirstNote && note < cTriggerPadVoices::kFirstNote + cTriggerPadVoices::kPadCount;
}

// Note 48 gives bit 0 and note 63 bit 15. The caller must pass a pad note, as a lower one would
// make the shift negative.
uint32_t PadBit(int32_t note) { return 1u << (note - cTriggerPadVoices::kFirstNote); }
} // namespace

cTriggerPadVoices::cTriggerPadVoices(cTriggerPad& owner) : mOwner(owner)
{
    for (cTriggerPadVoice& voice : mVoices)
        mFree.PushBack(&voice);
    for (cTriggerPadHeldNote& note : mHeldNotes)
        mFreeHeld.PushBack(&note);
}

// ---------------------------------------------------------------- events

void cTriggerPadVoices::BeginBlock(const cAudioProcessInfo& info) { mBlockTransport = info.transport; }

void cTriggerPadVoices::NoteOn(const cAudioEvent& event)
{
    // Velocity 0 is dropped here rather than taken as a note off.
    if (!IsPadNote(event.GetNote()) || event.GetVelocity() == 0)
        return;
    if (SourceOf(event.wordB) == kVoiceSourceSequencer)
    {
        // Sequencer notes leave before the posting and holding below, so they are neither sent
        // back to the sequencer nor repeated.
        StartVoice(event);
        return;
    }
    // A held key plays through note repeat when it is on, on its steps only.
    const bool suppressed = LiveInputSuppressed(mBlockTransport);
    if (mRepeatLengthIndex == 0)
    {
        if (!suppressed)
            StartVoice(event);
        PostToSequencer(event);
    }
    else if (suppressed)
        PostToSequencer(event);
    // Keys are held even with repeat off, so that switching it on catches keys already down and
    // ReleaseSource can find them.
    HoldNote(event);
}

void cTriggerPadVoices::NoteOff(const cAudioEvent& event)
{
    uint32_t id = event.wordB;
    if (SourceOf(id) != kVoiceSourceSequencer)
    {
        // A repeated key's last hit is the voice to release.
        if (cTriggerPadHeldNote* held = FindHeldKey(id))
        {
            // Once a repeat has struck, the sounding voice has a newer id than the key press.
            // Freeing the record also ends the repeats of this key.
            id = held->currentId;
            FreeHeldNote(held);
        }
        // The sequencer must see the id of the last note on it was given, so the copy carries the
        // swapped id.
        cAudioEvent passed = event;
        passed.wordB = id;
        passed.flags &= ~uint32_t(kAudioEventFlagAudition);
        PostToSequencer(passed);
    }
    ReleaseVoice(event.slot, id);
}

void cTriggerPadVoices::CutVoice(const cAudioEvent& event)
{
    for (cTriggerPadVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
        if (voice->GetSlot() == event.slot && voice->GetId() == event.wordB)
        {
            // Freeing relinks the voice into the other list, so the walk must end here.
            FreeVoice(voice);
            return;
        }
}

void cTriggerPadVoices::AllNotesOff(const cAudioEvent& event)
{
    const bool keepSustaining = (event.flags & kAudioEventFlagTransportStop) != 0;
    for (cTriggerPadVoice* voice = mActive.GetFirst(); voice;)
    {
        // The next voice is read first, because FreeVoice moves this one to the free list.
        cTriggerPadVoice* next = voice->GetNext();
        if (!keepSustaining || voice->GetPad()->triggerMode == cTriggerPadData::kTrigger)
            FreeVoice(voice);
        voice = next;
    }
    while (cTriggerPadHeldNote* held = mHeld.GetFirst())
        FreeHeldNote(held);
}

void cTriggerPadVoices::ReleaseSource(int32_t source)
{
    // NoteOff unlinks keys from the held list, so the matches are gathered before any is released.
    // The array is as large as the pool of held keys and can take them all.
    cTriggerPadHeldNote* released[kHeldNoteCount];
    int32_t count = 0;
    for (cTriggerPadHeldNote* held = mHeld.GetFirst(); held && count < kHeldNoteCount; held = held->GetNext())
        if (SourceOf(held->keyId) == kVoiceSourceMIDI &&
            ((held->keyId >> kMIDISourceShift) & kMIDISourceMask) == uint32_t(source))
            released[count++] = held;
    for (int32_t i = 0; i < count; ++i)
    {
        cAudioEvent off;
        off.type = kAudioEventNoteOff;
        off.slot = uint8_t(released[i]->slot);
        off.SetNote(uint8_t(released[i]->note), uint8_t(released[i]->velocity));
        // The id of the key press is passed, not that of the latest hit, because NoteOff looks
        // keys up by it and does the swap itself.
        off.wordB = released[i]->keyId;
        NoteOff(off);
    }
}

// ---------------------------------------------------------------- voices

void cTriggerPadVoices::StartVoice(const cAudioEvent& event)
{
    const int32_t pad = event.GetNote() - kFirstNote;
    cTriggerPadData& record = mOwner.GetActivePad(pad);
    // Group 0 chokes nothing. Choked voices, earlier hits of the same pad included, are marked
    // stopped rather than freed, so that their next render can fade them out. Doing this before
    // TakeVoice makes them the first to be stolen when no voice is free.
    if (record.chokeGroup != 0)
        for (cTriggerPadVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
            if (voice->GetPad()->chokeGroup == record.chokeGroup)
                voice->SetState(cTriggerPadVoice::kStateStopped);
    cTriggerPadVoice* voice = TakeVoice();
    voice->Start(event.slot, event.GetNote(), event.wordB, event.GetVelocity(), &record, mOwner.GetSample(pad),
                 (event.flags & kAudioEventFlagIgnoreMute) != 0);
    mActive.PushBack(voice);
}

void cTriggerPadVoices::ReleaseVoice(int32_t slot, uint32_t id)
{
    for (cTriggerPadVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
        if (voice->GetState() == cTriggerPadVoice::kStatePlaying && voice->GetSlot() == slot && voice->GetId() == id)
        {
            // A "Trigger" pad plays on after its key is let go, but still moves to the back of the
            // list.
            if (voice->GetTriggerMode() != cTriggerPadData::kTrigger)
                voice->Release();
            // At the back, the voice is the last of its state that ChooseVictim would reach.
            mActive.Remove(voice);
            mActive.PushBack(voice);
            return;
        }
}

// A free voice, else a stolen one, unlinked from the active list.
cTriggerPadVoice* cTriggerPadVoices::TakeVoice()
{
    if (cTriggerPadVoice* voice = mFree.PopFront())
        return voice;
    // An empty free list means that all 32 voices are active, so there is always a victim.
    cTriggerPadVoice* victim = ChooseVictim();
    mActive.Remove(victim);
    return victim;
}

// The first stopped voice from the oldest on, else the oldest releasing one,
// else the oldest playing one.
cTriggerPadVoice* cTriggerPadVoices::ChooseVictim() const
{
    cTriggerPadVoice* releasing = nullptr;
    for (cTriggerPadVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
    {
        if (voice->GetState() == cTriggerPadVoice::kStateStopped)
            return voice;
        if (!releasing && voice->GetState() == cTriggerPadVoice::kStateReleasing)
            releasing = voice;
    }
    // With A playing, then B and C releasing, B is taken; a stopped voice anywhere in the list
    // would have been returned above.
    return releasing ? releasing : mActive.GetFirst();
}

void cTriggerPadVoices::FreeVoice(cTriggerPadVoice* voice)
{
    voice->Free();
    mActive.Remove(voice);
    mFree.PushBack(voice);
}

// ---------------------------------------------------------------- held keys

void cTriggerPadVoices::HoldNote(const cAudioEvent& event)
{
    // With 32 keys already held a further key gets no record: it is not repeated, and its note off
    // goes by the event's own id.
    cTriggerPadHeldNote* held = mFreeHeld.PopFront();
    if (!held)
        return;
    held->slot = event.slot;
    held->note = event.GetNote();
    held->velocity = event.GetVelocity();
    // Both ids start equal, so a key let go before its first repeat releases the voice NoteOn
    // started.
    held->currentId = held->keyId = event.wordB;
    mHeld.PushBack(held);
}

cTriggerPadHeldNote* cTriggerPadVoices::FindHeldKey(uint32_t keyId) const
{
    for (cTriggerPadHeldNote* held = mHeld.GetFirst(); held; held = held->GetNext())
        if (held->keyId == keyId)
            return held;
    return nullptr;
}

void cTriggerPadVoices::FreeHeldNote(cTriggerPadHeldNote* note)
{
    mHeld.Remove(note);
    mFreeHeld.PushBack(note);
}

uint32_t cTriggerPadVoices::HeldPads() const
{
    uint32_t pads = 0;
    for (cTriggerPadHeldNote* held = mHeld.GetFirst(); held; held = held->GetNext())
        pads |= PadBit(held->note);
    return pads;
}

// ---------------------------------------------------------------- repeat

void cTriggerPadVoices::SetRepeatLengthIndex(int32_t index)
{
    if (index < 0 || index >= kRepeatLengthCount)
        return;
    mRepeatLengthIndex = index;
    // Floored as the steps are, so a count-in's first hit comes on the next
    // step rather than at once.
    if (index != 0)
        mLastRepeatStep = FloorDivide(mBlockTransport.clock, kRepeatLengths[index]);
}

void cTriggerPadVoices::SetRepeatVelocity(int32_t velocity)
{
    mRepeatVelocity = velocity < 0 ? 0 : (velocity > 127 ? 127 : velocity);
}

// Every held key is struck again when the clock enters a new step: its last
// hit is released one tick before the step and a new one starts on it, both
// passed to the sequencer at those ticks. A clock that jumped into the middle
// of a step (a locate, the loop's wrap, the end of a count-in) strikes where
// the block begins, which is where the hit sounds and so where it is recorded.
void cTriggerPadVoices::RepeatTick(const cTransportState& transport)
{
    // The last step is not updated here, so keys still held when suppression ends in another step
    // are struck in that block.
    if (mRepeatLengthIndex == 0 || LiveInputSuppressed(transport))
        return;
    const int32_t length = kRepeatLengths[mRepeatLengthIndex];
    const int32_t step = FloorDivide(transport.clock, length);
    if (step == mLastRepeatStep)
        return;
    const int32_t line = step * length;
    // With length 64, a block from 126 to 130 crosses the line at 128 and strikes there. After a
    // jump, a block from 150 to 153 has its line at 128 behind it and strikes at 150.
    const int32_t tick = std::clamp(transport.blockStartClock, line, transport.clock);
    // The newest key is struck first, so the oldest key's voice ends up newest and, within a
    // shared choke group, is the one left sounding.
    for (cTriggerPadHeldNote* held = mHeld.GetLast(); held; held = held->GetPrev())
    {
        cAudioEvent event;
        event.flags = kAudioEventFlagOwnTime;
        // A hit at tick 128 ends the last one at 127; at tick 0 or below the note off is placed at
        // 0.
        event.position = tick < 1 ? 0 : tick - 1;
        event.type = kAudioEventNoteOff;
        event.slot = uint8_t(held->slot);
        event.SetNote(uint8_t(held->note), uint8_t(mRepeatVelocity));
        event.wordB = held->currentId;
        // The release needs the old id, so it must come before the new one is stored below.
        ReleaseVoice(held->slot, held->currentId);
        PostToSequencer(event);

        event.position = tick;
        event.type = kAudioEventNoteOn;
        event.wordB = held->currentId = MakeVoiceId(kVoiceSourceUser);
        StartVoice(event);
        PostToSequencer(event);
    }
    // Process runs once per bus, and storing the step keeps the block's later calls from striking
    // again.
    mLastRepeatStep = step;
}

// ---------------------------------------------------------------- render

bool cTriggerPadVoices::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer, int32_t bus, float voiceGain,
                                uint32_t muteWord)
{
    if (!info.offline)
        RepeatTick(info.transport);
    bool busHasVoice = false;
    uint32_t sounding = 0;
    for (cTriggerPadVoice* voice = mActive.GetLast(); voice; voice = voice->GetPrev())
    {
        const uint32_t bit = PadBit(voice->GetNote());
        // Pads of other buses count too, since each call overwrites the whole word.
        sounding |= bit;
        if (voice->GetPad()->bus != bus)
            continue;
        busHasVoice = true;
        cTriggerPadVoice::cModulation modulation;
        // A muted voice is still prepared and rendered with gain 0, so its stop rules go on
        // applying.
        modulation.gain = (muteWord & bit) && !voice->IgnoresMute() ? 0.0f : voiceGain;
        voice->Prepare(info, modulation);
        voice->Render(info, buffer);
    }
    if (LiveInputSuppressed(info.transport))
        sounding |= HeldPads();
    // Stopped voices are freed after rendering, which gives them their fade. Those of other buses
    // wait for their own pass.
    for (cTriggerPadVoice* voice = mActive.GetFirst(); voice;)
    {
        cTriggerPadVoice* next = voice->GetNext();
        if (voice->GetPad()->bus == bus && voice->GetState() == cTriggerPadVoice::kStateStopped)
            FreeVoice(voice);
        voice = next;
    }
    // The word stands alone and orders no other data, so a relaxed store is enough.
    mSoundingPads.store(sounding, std::memory_order_relaxed);
    return busHasVoice;
}
