/*
 * Shares a fixed set of voices among the patch layers and mixes them into the module's buffer.
 * Each voice sits in the free list or in the active list, which runs from newest to oldest, and
 * the per-layer counts follow the active list. Note events start, retarget, release or cut voices,
 * while a list of held notes lets mono and legato play return to an earlier key. The render
 * applies the limits from the latest layer setup, runs each voice's control step, mixes the voices
 * in groups of four with equal filter stage counts, and finally returns finished voices to the
 * free list.
 */
#include "instruments/synth/AnalogueSynthVoiceEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/AudioBufferPool.h"
#include "audio/AudioEvent.h"
#include "audio/AudioManager.h"
#include "audio/Biquad.h"
#include "audio/Sample.h"
#include "audio/WideVectors.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthMulti.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "instruments/synth/AnalogueSynthSampleManager.h"
#include "instruments/synth/AnalogueSynthSingle.h"
#include "instruments/synth/VoiceGroupMix.h"
#include "sequencer/Sequencer.h"

namespace
{
constexpr int32_t kGroupSize = 4;
constexpr int32_t kMaxNote = 127;
constexpr int32_t kLegato = 0;
// These two are Polyphony values as well as modes: 0 and 1 both allow one voice, but only 1 starts
// the envelopes again.
constexpr int32_t kRetrigger = 1;
// In multi mode a layer plays at most four voices; any more gives three.
constexpr int32_t kMultiLayerMaximum = 4;
constexpr int32_t kMultiLayerReduced = 3;
constexpr float kMultiLayerGainStep = 0.125f;

// The top byte of a voice id tells where the note came from; 0x02003C05 gives 2.
uint32_t SourceOf(uint32_t voiceId) { return voiceId >> 24; }

// Polyphony as the voices use it: 0 glides legato, and a value below 0
// counts as one voice retriggered.
int32_t Polyphony(const cAnalogueSynthSingle& patch) { return patch.Polyphony < 0 ? kRetrigger : patch.Polyphony; }

bool IsLiveFromSlot(uint32_t voiceId, int32_t slot)
{
    // A live id carries its slot in bits 8 to 23, so a middle part of 0x0003 means slot 3; the low
    // byte plays no part in the match.
    return SourceOf(voiceId) == kVoiceSourceMIDI && int32_t((voiceId >> 8) & 0xFFFF) == slot;
}

// The planes past count, which a group of four lanes reads, silent.
void SilenceUnusedPlanes(float* samples, uint32_t frames, int32_t count)
{
    // The planes lie back to back, each frames floats long. With 3 voices and 256 frames this
    // clears 256 floats from index 768.
    std::memset(samples + size_t(count) * frames, 0, size_t(frames) * size_t(kGroupSize - count) * sizeof(float));
}

// Each voice writes its plane whole.
void GenerateVoices(const cAudioProcessInfo& info, float* samples, uint32_t frames, cAnalogueSynthVoice* const* voices,
                    int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        cAudioBuffer channel;
        // Describes the plane in place, so the voice writes straight into the scratch block and
        // nothing is copied.
        channel.Describe(kAudioFormatFloat, frames, 1, samples + i * frames);
        voices[i]->Generate(info, channel);
    }
}

// Each voice's gains ramp over the block from the last block's to this
// one's; unused lanes have no gain.
cVoiceGroupGains RampGains(cAnalogueSynthVoice* const* voices, int32_t count, uint32_t frames)
{
    // Lanes past count stay zero at both ends of the ramp, so they add nothing to the mix.
    cBiquadLanes::tLanes fromLeft{}, fromRight{}, toLeft{}, toRight{};
    for (int32_t i = 0; i < count; ++i)
    {
        fromLeft[i] = voices[i]->previousLeft;
        fromRight[i] = voices[i]->previousRight;
        toLeft[i] = voices[i]->currentLeft;
        toRight[i] = voices[i]->currentRight;
    }
    using tRamp = cGainRamp<cBiquadLanes::tLanes>;
    return {tRamp::Across(fromLeft, toLeft, frames), tRamp::Across(fromRight, toRight, frames)};
}

// The voices' filter stages; unused lanes keep null, silent sections.
void FindSections(cAnalogueSynthVoice* const* voices, int32_t count, int32_t stages,
                  cBiquad* (&sections)[2][kGroupSize])
{
    for (int32_t stage = 0; stage < stages; ++stage)
        for (int32_t i = 0; i < count; ++i)
            sections[stage][i] = voices[i]->GetFilter().GetStage(stage);
}

// The lanes' history back into the voices' sections.
void StoreSections(const cBiquadLanes* lanes, cBiquad* const (&sections)[2][kGroupSize], int32_t count, int32_t stages)
{
    // The lanes work on copies of the filter memories; without this step each block would begin
    // from stale history. Limited to count, as the other sections are null.
    for (int32_t stage = 0; stage < stages; ++stage)
        lanes[stage].Store(sections[stage], count);
}
} // namespace

cAnalogueSynthVoiceEngine::cAnalogueSynthVoiceEngine(cAnalogueSynth& module) : mModule(module)
{
    for (cAnalogueSynthVoice& voice : mVoices)
        mFree.PushBack(&voice);
}

// ------------------------------------------------------------------ layers

void cAnalogueSynthVoiceEngine::SetupSingle(cAnalogueSynthSingle* patch)
{
    mMode = 0;
    mLayers[0].patch = patch;
    mLayers[0].transpose = 0.0f;
    mLayers[0].volume = 1.0f;
    mLayers[0].pan = 0.5f;
    mLayers[0].trackKeys = 1;
    mLayers[0].keyMin = 0;
    mLayers[0].keyMax = kMaxNote;
    // A layer without a patch gets a limit of 0, so ApplyVoiceLimits cuts voices still sounding on
    // it, for instance after a change from multi mode.
    for (int32_t layer = 1; layer < kLayerCount; ++layer)
        mLayers[layer].patch = nullptr;
    mLayerGain = 1.0f;
    mVoiceMaximum = kVoiceCount;
    SetLimits();
}

void cAnalogueSynthVoiceEngine::SetupMulti(cAnalogueSynthPresetStore* store, const cAnalogueSynthMulti& multi)
{
    mMode = 1;
    int32_t on = 0;
    for (int32_t n = 0; n < kLayerCount; ++n)
    {
        const cAnalogueSynthMulti::cLayer& source = multi.layers[n];
        cLayer& layer = mLayers[n];
        // Without a store every layer is off.
        layer.patch = store && source.Index != cAnalogueSynthMulti::kLayerOff ? &store->GetSingle(source.Index)
                                                                              : nullptr;
        if (!layer.patch)
            continue;
        ++on;
        layer.volume = source.Vol;
        layer.pan = 0.5f;
        layer.transpose = float(source.Trans);
        layer.trackKeys = source.TrackKeys;
        layer.keyMin = source.KeyMin;
        layer.keyMax = source.KeyMax;
    }
    // More layers leave less gain for each: one layer gives 0.875, three give 0.625.
    mLayerGain = 1.0f - kMultiLayerGainStep * float(on);
    mVoiceMaximum = kVoiceCount;
    SetLimits();
}

// The limits the layers' patches give; a layer that is off plays nothing.
void cAnalogueSynthVoiceEngine::SetLimits()
{
    for (cLayer& layer : mLayers)
    {
        layer.limit = 0;
        if (!layer.patch)
            continue;
        // Legato and negative polyphony still need one voice, so the limit of a layer with a patch
        // is at least 1.
        layer.limit = std::max(layer.patch->Polyphony, 1);
        // A Polyphony of 4 keeps four voices, while 6 drops to three.
        if (mMode == 1 && layer.limit > kMultiLayerMaximum)
            layer.limit = kMultiLayerReduced;
    }
}

// A limit that fell below a layer's count cuts the layer's oldest voices.
void cAnalogueSynthVoiceEngine::ApplyVoiceLimits()
{
    for (int32_t n = 0; n < kLayerCount; ++n)
    {
        const int32_t limit = mLayers[n].limit;
        // Only a changed limit cuts. StartVoice may leave a layer one over its limit until the cut
        // voice is collected, and without this test that would cost the layer another voice.
        const bool changed = limit != mNotes.appliedLimits[n];
        mNotes.appliedLimits[n] = limit;
        if (!changed || limit >= mNotes.layerVoices[n])
            continue;
        // Cut voices stay in the active list and in the count until CollectFinished, so the excess
        // is counted down here instead of reading layerVoices again.
        int32_t excess = mNotes.layerVoices[n] - limit;
        for (cAnalogueSynthVoice* voice = mActive.GetLast(); voice && excess > 0; voice = voice->GetPrev())
            if (voice->layer == n)
            {
                voice->Cut();
                --excess;
            }
    }
}

// ------------------------------------------------------------- held notes

void cAnalogueSynthVoiceEngine::AddHeldNote(const cHeldNote& entry)
{
    // When the list is full, the last and oldest entry is dropped to make room at the front.
    const int32_t kept = std::min(mNotes.heldCount, kHeldNoteCount - 1);
    for (int32_t i = kept; i > 0; --i)
        mNotes.held[i] = mNotes.held[i - 1];
    mNotes.held[0] = entry;
    mNotes.heldCount = kept + 1;
}

void cAnalogueSynthVoiceEngine::RemoveHeldNote(uint8_t sourceSlot, uint32_t voiceId)
{
    for (int32_t i = 0; i < mNotes.heldCount; ++i)
        if (mNotes.held[i].sourceSlot == sourceSlot && mNotes.held[i].voiceId == voiceId)
        {
            // Closes the gap and keeps the rest newest first, the order FindNearestHeldNote relies
            // on for ties.
            for (int32_t j = i + 1; j < mNotes.heldCount; ++j)
                mNotes.held[j - 1] = mNotes.held[j];
            --mNotes.heldCount;
            return;
        }
}

const cHeldNote* cAnalogueSynthVoiceEngine::FindNearestHeldNote(const cAnalogueSynthVoice& voice) const
{
    const cHeldNote* nearest = nullptr;
    int32_t distance = 0;
    for (int32_t i = 0; i < mNotes.heldCount; ++i)
    {
        const cHeldNote& entry = mNotes.held[i];
        // Skips the voice's own entry, which is still listed while its note off is handled, as
        // well as other sources and further presses of the same key.
        if (entry.sourceSlot != voice.sourceSlot || entry.note == voice.note || entry.voiceId == voice.voiceId)
            continue;
        // For a voice on 60 with 64, 57 and 56 held, the distances are 4, 3 and 4, so 57 is
        // chosen.
        const int32_t d = std::abs(int32_t(entry.note) - voice.note);
        // Newest first, so only a nearer note replaces one found.
        if (!nearest || d < distance)
        {
            nearest = &entry;
            distance = d;
        }
    }
    return nearest;
}

uint32_t cAnalogueSynthVoiceEngine::GetHeldKeys(uint32_t first) const
{
    uint32_t bits = 0;
    // The bound is written with the subtraction so that a large first cannot wrap round in first +
    // i; bits past the last key stay 0.
    for (uint32_t i = 0; i < 32 && first < uint32_t(kKeyCount) - i; ++i)
    {
        const uint32_t key = first + i;
        // Key 40 is bit 8 of word 1; with first at 40 it comes out as bit 0.
        bits |= ((mNotes.heldKeys[key / 32] >> (key % 32)) & 1u) << i;
    }
    return bits;
}

// ------------------------------------------------------------------ notes

void cAnalogueSynthVoiceEngine::PostToSequencer(const cAudioEvent& event) const
{
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->PostEvent(event);
}

void cAnalogueSynthVoiceEngine::NoteOn(const cAudioEvent& event)
{
    // Live notes go to the song too, so that recording hears them; a key
    // held to erase notes does not sound.
    if (SourceOf(event.wordB) != kVoiceSourceSequencer)
    {
        PostToSequencer(event);
        if (mBlock.transport.eraseKeys)
            return;
    }
    const uint8_t note = event.GetNote();
    const uint8_t velocity = event.GetVelocity();
    // Such a note is neither remembered nor played, though a live one has already gone to the
    // sequencer.
    if (velocity == 0 || note > kMaxNote)
        return;
    cHeldNote entry;
    entry.sourceSlot = event.slot;
    entry.note = note;
    entry.voiceId = event.wordB;
    entry.velocity = velocity;
    // Remembered before any voice is looked for, so a key that gets no voice can still be returned
    // to later.
    AddHeldNote(entry);
    for (int32_t n = 0; n < kLayerCount; ++n)
    {
        const cLayer& layer = mLayers[n];
        // Both ends of the key range count, and layers whose ranges overlap each start a voice of
        // their own.
        if (layer.patch && layer.keyMin <= note && note <= layer.keyMax)
            StartVoice(n, entry);
    }
}

cAnalogueSynthVoice* cAnalogueSynthVoiceEngine::FindStealCandidate() const
{
    // Walks from the oldest voice over all layers. A released voice wins at once, and the oldest
    // held one is kept as second choice. Finished voices are passed over, so the result can be
    // null.
    cAnalogueSynthVoice* held = nullptr;
    for (cAnalogueSynthVoice* voice = mActive.GetLast(); voice; voice = voice->GetPrev())
    {
        if (voice->state == cAnalogueSynthVoice::kReleased)
            return voice;
        if (voice->state == cAnalogueSynthVoice::kHeld && !held)
            held = voice;
    }
    return held;
}

void cAnalogueSynthVoiceEngine::Steal(cAnalogueSynthVoice* voice)
{
    // Leaves the list and the count at once, without a fade, so the caller must start the voice
    // again and put it back in the list.
    --mNotes.layerVoices[voice->layer];
    mActive.Remove(voice);
}

void cAnalogueSynthVoiceEngine::MakeNewest(cAnalogueSynthVoice* voice)
{
    mActive.Remove(voice);
    mActive.PushFront(voice);
}

void cAnalogueSynthVoiceEngine::StartVoice(int32_t n, const cHeldNote& entry)
{
    cLayer& layer = mLayers[n];
    if (!layer.patch)
        return;
    cAnalogueSynthVoice* candidate = FindStealCandidate();
    cAnalogueSynthVoice* voice = nullptr;
    // Finished voices that are not yet collected still count, since they are not back in the free
    // list.
    const bool full = int32_t(mActive.GetCount()) >= mVoiceMaximum;
    if (mNotes.layerVoices[n] < layer.limit)
    {
        // Each voice is in one list or the other, so while the active list is not full the free
        // list has one to give.
        if (!full)
            voice = mFree.PopFront();
        else if (candidate)
            Steal(voice = candidate);
    }
    else if (Polyphony(*layer.patch) == kLegato && candidate && candidate->state == cAnalogueSynthVoice::kHeld &&
             candidate->note != entry.note)
    {
        // The voice moves to this layer's count when it came from another.
        --mNotes.layerVoices[candidate->layer];
        // When the candidate already belongs to this layer, the two counts cancel out.
        ++mNotes.layerVoices[n];
        candidate->Retarget(entry, n);
        MakeNewest(candidate);
        return;
    }
    else if (full)
    {
        if (candidate)
            Steal(voice = candidate);
    }
    else
    {
        // The old voice fades out while a fresh one starts beside it. With a limit of 1, the layer
        // may count two voices until CollectFinished runs.
        if (candidate)
            candidate->Cut();
        voice = mFree.PopFront();
    }
    // Reached when the list is full of finished voices and there was nothing to steal: the note
    // stays silent but remains in the held list.
    if (!voice)
        return;
    voice->Start(mBlock, entry, n, layer.trackKeys, layer.patch, mModule.GetSampleManager().GetSample(n));
    // The front of the list means newest, and the count must rise with it, because Steal and
    // CollectFinished each take one off again.
    mActive.PushFront(voice);
    ++mNotes.layerVoices[n];
}

void cAnalogueSynthVoiceEngine::NoteOff(const cAudioEvent& event)
{
    if (SourceOf(event.wordB) != kVoiceSourceSequencer)
        PostToSequencer(event);
    HandleNoteOff(event.slot, event.wordB);
}

void cAnalogueSynthVoiceEngine::HandleNoteOff(uint8_t sourceSlot, uint32_t voiceId)
{
    for (cAnalogueSynthVoice* voice = mActive.GetLast(); voice; voice = voice->GetPrev())
    {
        if (voice->state != cAnalogueSynthVoice::kHeld || voice->sourceSlot != sourceSlot || voice->voiceId != voiceId)
            continue;
        // The layer's present patch decides the play mode; the voice's own serves when the layer
        // has since been turned off.
        const cAnalogueSynthSingle* patch = mLayers[voice->layer].patch ? mLayers[voice->layer].patch : voice->patch;
        // Points into the held list, so it has to be used before RemoveHeldNote shifts the
        // entries.
        const cHeldNote* next = FindNearestHeldNote(*voice);
        // Moved before the release, so that released voices are ordered by when they were let go
        // and the longest released is stolen first.
        MakeNewest(voice);
        if (Polyphony(*patch) == kLegato && next)
            voice->Retarget(*next, voice->layer);
        else
        {
            voice->Release(mBlock);
            // With 60 held and 64 pressed and let go, 60 sounds again as a new voice, at the
            // velocity it was first played with.
            if (Polyphony(*patch) == kRetrigger && next)
                StartVoice(voice->layer, cHeldNote(*next));
        }
        break;
    }
    // Done even if no voice matched: a note whose voice was stolen is still in the list and would
    // otherwise be returned to after its key is up.
    RemoveHeldNote(sourceSlot, voiceId);
}

void cAnalogueSynthVoiceEngine::Cut(const cAudioEvent& event)
{
    // Forgotten first, so no later note off can bring it back. Unlike a note off, a cut does not
    // return to another held note.
    RemoveHeldNote(event.slot, event.wordB);
    for (cAnalogueSynthVoice* voice = mActive.GetLast(); voice; voice = voice->GetPrev())
        if (voice->sourceSlot == event.slot && voice->voiceId == event.wordB)
        {
            voice->Cut();
            return;
        }
}

void cAnalogueSynthVoiceEngine::AllNotesOff()
{
    // The voices remain in the active list to fade out in the next render, which then collects
    // them.
    for (cAnalogueSynthVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
        voice->Cut();
    mNotes.heldCount = 0;
}

void cAnalogueSynthVoiceEngine::Restart()
{
    // The list links live in the voices themselves, so both lists are emptied before any voice is
    // reset and added again.
    while (mActive.PopFront())
    {
    }
    while (mFree.PopFront())
    {
    }
    for (cAnalogueSynthVoice& voice : mVoices)
    {
        voice.Restart();
        mFree.PushBack(&voice);
    }
    // Counts, held notes and held keys are reset together, to agree with the now empty active
    // list.
    mNotes = cNoteState();
}

void cAnalogueSynthVoiceEngine::ReleaseSource(int32_t slot)
{
    // Runs backwards because a removal shifts the later entries down. The source's notes go first,
    // so that the note offs below cannot return to one of them.
    for (int32_t i = mNotes.heldCount - 1; i >= 0; --i)
        if (IsLiveFromSlot(mNotes.held[i].voiceId, slot))
            RemoveHeldNote(mNotes.held[i].sourceSlot, mNotes.held[i].voiceId);
    int32_t count = 0;
    // Gathered before any is released: NoteOff moves voices within the active list and may start
    // new ones, which would upset this walk.
    for (cAnalogueSynthVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
        if (voice->state == cAnalogueSynthVoice::kHeld && IsLiveFromSlot(voice->voiceId, slot))
            mScratch[count++] = voice;
    for (int32_t i = 0; i < count; ++i)
    {
        cAudioEvent off;
        off.type = kAudioEventNoteOff;
        off.slot = mScratch[i]->sourceSlot;
        off.SetNote(uint8_t(mScratch[i]->note), uint8_t(mScratch[i]->velocity * 127.0f));
        off.wordB = mScratch[i]->voiceId;
        NoteOff(off);
    }
}

// ----------------------------------------------------------------- render

void cAnalogueSynthVoiceEngine::ControlVoices(const cAudioProcessInfo& info, float gain)
{
    cVoiceLayerSetup setup;
    setup.bend = mModule.GetParamCount() > 0 ? mModule.GetParamValue(0) : 0.0f;
    for (cAnalogueSynthVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
    {
        const cLayer& layer = mLayers[voice->layer];
        setup.transpose = layer.transpose;
        // With two layers on and a volume of 0.8, the factor is 0.75 * 0.8 = 0.6 of the render
        // gain.
        setup.gain = mLayerGain * gain * layer.volume;
        setup.pan = layer.pan;
        voice->Control(info, setup);
        // Checked after Control, so a voice that finishes in this block is left out. Note 60 sets
        // bit 28 of word 1, and bits add up over blocks until Render is told to clear them.
        if (voice->state == cAnalogueSynthVoice::kHeld)
            mNotes.heldKeys[voice->note / 32] |= 1u << (voice->note % 32);
    }
}

void cAnalogueSynthVoiceEngine::Render(const cAudioProcessInfo& info, cAudioBuffer& buffer, float gain)
{
    // Cleared ahead of every early exit, so a block without a deferred voice does not offer the
    // last one again.
    mNotes.loneDeferred = 0;
    // Before the control step, so that voices cut here ramp to zero within this same block.
    ApplyVoiceLimits();
    if (mClearKeys)
    {
        std::memset(mNotes.heldKeys, 0, sizeof(mNotes.heldKeys));
        mClearKeys = 0;
    }
    ControlVoices(info, gain);
    if (!mActive.IsEmpty())
        RenderGroups(info, buffer);
    // Comes after the mix, since a finished voice still has its closing ramp to play.
    CollectFinished();
}

// Without a scratch block nothing sounds this block; the voices go on.
// Where the processor has 256-bit vectors, two groups of the same stage
// count mix in one pass, the second from a second scratch block; without
// that block they mix one by one. A voice alone in the last group may be
// left to the caller: added last, it changes no sum's order.
void cAnalogueSynthVoiceEngine::RenderGroups(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    cAudioManager* manager = cAudioManager::Get();
    cAudioBufferPool* pool = manager ? manager->GetBufferPool() : nullptr;
    if (!pool || buffer.frames == 0 || !buffer.data)
        return;
    const cAudioBufferPool::cHandle handle = pool->Acquire(kAudioFormatFloat, buffer.frames, kGroupSize);
    if (!handle.node)
        return;
    int32_t counts[3] = {};
    for (cAnalogueSynthVoice* voice = mActive.GetFirst(); voice; voice = voice->GetNext())
    {
        // Voices are sorted by filter stage count because a group runs the same number of stages
        // on all its lanes.
        const int32_t stages = std::clamp(voice->GetStageCount(), 0, 2);
        mRenderLists[stages][counts[stages]++] = voice;
    }
    // The voices' oscillators borrow a block while they render: the second
    // scratch block leaves one free for them.
    const bool pairs = HasWideVectors() && std::max({counts[0], counts[1], counts[2]}) > kGroupSize &&
                       pool->GetFreeCount() >= 2;
    const cAudioBufferPool::cHandle second = pairs ? pool->Acquire(kAudioFormatFloat, buffer.frames, kGroupSize)
                                                   : cAudioBufferPool::cHandle();
    float* const planes[2] = {handle.node->buffer.Floats(), second.node ? second.node->buffer.Floats() : nullptr};
    // The highest stage count in use is rendered last, so only a leftover voice there can come at
    // the very end of the sum.
    const int32_t lastStages = counts[2] > 0 ? 2 : counts[1] > 0 ? 1 : 0;
    const bool deferLast = info.deferVoiceMix && buffer.frames <= kLonePlaneFrames;
    for (int32_t stages = 0; stages < 3; ++stages)
        for (int32_t first = 0; first < counts[stages];)
        {
            cAnalogueSynthVoice* const* voices = &mRenderLists[stages][first];
            const int32_t left = counts[stages] - first;
            // Eleven voices in a list give one pair of eight and then a group of three; thirteen
            // give a pair of eight and a pair of four and one.
            if (second.node && left > kGroupSize)
            {
                const int32_t count = std::min(left, 2 * kGroupSize);
                RenderGroupPair(info, planes, buffer, voices, count, stages);
                first += count;
            }
            else if (deferLast && stages == lastStages && left == 1)
            {
                // Nine voices of one stage count, for example, leave one over after the pair, or
                // after two single groups.
                DeferVoice(info, buffer, voices[0], stages);
                ++first;
            }
            else
            {
                const int32_t count = std::min(left, kGroupSize);
                RenderGroup(info, planes[0], buffer, voices, count, stages);
                first += count;
            }
        }
    pool->Release(second);
    pool->Release(handle);
}

void cAnalogueSynthVoiceEngine::RenderGroup(const cAudioProcessInfo& info, float* samples, cAudioBuffer& buffer,
                                            cAnalogueSynthVoice* const* voices, int32_t count, int32_t stages)
{
    const uint32_t frames = buffer.frames;
    // A voice alone is mixed from its own plane only.
    if (count > 1)
        SilenceUnusedPlanes(samples, frames, count);
    GenerateVoices(info, samples, frames, voices, count);
    cBiquad* sections[2][kGroupSize] = {};
    FindSections(voices, count, stages, sections);
    // Built in place: clearing the pair first and copying over it took a
    // long block fill every group.
    cBiquadLanes lanes[2] = {cBiquadLanes(sections[0], stages >= 1 ? count : 0),
                             cBiquadLanes(sections[1], stages >= 2 ? count : 0)};
    MixVoiceGroup(samples, count, stages, lanes, RampGains(voices, count, frames), buffer.Floats(), frames);
    // Must follow the mix, which advances the filter history held in the lanes.
    StoreSections(lanes, sections, count, stages);
}

void cAnalogueSynthVoiceEngine::RenderGroupPair(const cAudioProcessInfo& info, float* const* planes,
                                                cAudioBuffer& buffer, cAnalogueSynthVoice* const* voices, int32_t count,
                                                int32_t stages)
{
    const uint32_t frames = buffer.frames;
    // The caller passes more than four voices, so the first group is full and only the second can
    // have unused planes: seven voices split into 4 and 3.
    const int32_t counts[2] = {kGroupSize, count - kGroupSize};
    SilenceUnusedPlanes(planes[1], frames, counts[1]);
    cBiquad* sections[2][2][kGroupSize] = {};
    for (int32_t g = 0; g < 2; ++g)
    {
        GenerateVoices(info, planes[g], frames, voices + g * kGroupSize, counts[g]);
        FindSections(voices + g * kGroupSize, counts[g], stages, sections[g]);
    }
    cBiquadLanes lanes[2][2] = {{cBiquadLanes(sections[0][0], stages >= 1 ? counts[0] : 0),
                                 cBiquadLanes(sections[0][1], stages >= 2 ? counts[0] : 0)},
                                {cBiquadLanes(sections[1][0], stages >= 1 ? counts[1] : 0),
                                 cBiquadLanes(sections[1][1], stages >= 2 ? counts[1] : 0)}};
    cVoiceGroup groups[2];
    for (int32_t g = 0; g < 2; ++g)
    {
        groups[g].samples = planes[g];
        groups[g].count = counts[g];
        groups[g].lanes = lanes[g];
        groups[g].gains = RampGains(voices + g * kGroupSize, counts[g], frames);
    }
    MixVoiceGroupPair(groups[0], groups[1], stages, buffer.Floats(), frames);
    for (int32_t g = 0; g < 2; ++g)
        StoreSections(lanes[g], sections[g], counts[g], stages);
}

void cAnalogueSynthVoiceEngine::DeferVoice(const cAudioProcessInfo& info, cAudioBuffer& buffer,
                                           cAnalogueSynthVoice* voice, int32_t stages)
{
    const uint32_t frames = buffer.frames;
    // Uses the engine's own plane, as the scratch blocks go back to the pool before the caller
    // gets to mix this voice.
    GenerateVoices(info, mLonePlane, frames, &voice, 1);
    mLone.samples = mLonePlane;
    mLone.out = buffer.Floats();
    mLone.stages = stages;
    // Pointers to the voice's own filter stages, not copies, and the output is a pointer too; both
    // must stay valid until the caller has mixed the voice.
    for (int32_t stage = 0; stage < 2; ++stage)
        mLone.sections[stage] = stage < stages ? voice->GetFilter().GetStage(stage) : nullptr;
    const cVoiceGroupGains gains = RampGains(&voice, 1, frames);
    mLone.start[0] = gains.left.start[0], mLone.start[1] = gains.right.start[0];
    mLone.step[0] = gains.left.step[0], mLone.step[1] = gains.right.step[0];
    mNotes.loneDeferred = 1;
}

void cAnalogueSynthVoiceEngine::CollectFinished()
{
    cAnalogueSynthVoice* voice = mActive.GetFirst();
    while (voice)
    {
        // Fetched first, because removing the voice changes its links.
        cAnalogueSynthVoice* next = voice->GetNext();
        if (voice->state == cAnalogueSynthVoice::kFinished)
        {
            // A voice whose envelope ran out has not been through Cut yet, so this is where it
            // lets go of its sample.
            voice->Cut();
            --mNotes.layerVoices[voice->layer];
            mActive.Remove(voice);
            mFree.PushBack(voice);
        }
        voice = next;
    }
}
