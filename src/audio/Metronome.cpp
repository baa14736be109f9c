/*
 * Trigger only arms the click by setting its envelope to 1; later Render calls spend it while
 * adding the oscillator's wave to the block. An envelope of 0 is the idle state, in which Render
 * returns without taking a buffer.
 */
#include "audio/Metronome.h"

#include "audio/AudioBuffer.h"
#include "audio/AudioBufferPool.h"
#include "audio/AudioManager.h"
#include "audio/WaveList.h"

cMetronome gMetronome;

void cMetronome::Init()
{
    mSettings.Wave = kWaveSquare;
    mSettings.Trans = 0.0f;
    mSettings.Tune = 0.0f;
    mClick = cClickState();
    // Must follow the assignment above, which replaces the oscillator with one that lacks these
    // settings.
    mClick.oscillator.SetParams(&mSettings);
}

void cMetronome::Trigger(int32_t beat, float level)
{
    if (beat == kBeatNone)
        return;
    mClick.level = level;
    mClick.note = beat == kBeatFirst ? kDownbeatNote : kBeatNote;
    mClick.envelope = 1.0f;
}

void cMetronome::Render(const cAudioProcessInfo& info, cAudioBuffer& block)
{
    const cAudioManager* manager = cAudioManager::Get();
    if (mClick.envelope > 0.0f && manager)
        Render(info, block, manager->GetBufferPool());
}

void cMetronome::Render(const cAudioProcessInfo& info, cAudioBuffer& block, cAudioBufferPool* pool)
{
    if (mClick.envelope <= 0.0f || !pool)
        return;
    const cAudioBufferPool::cHandle scratch = pool->Acquire(kAudioFormatFloat, block.frames, 1);
    if (!scratch.node)
        return;
    cAudioBuffer& wave = scratch.node->buffer;
    mClick.oscillator.Render(info, wave, mClick.note, 0.0f);
    // At 48 kHz the step is 50 / 48000, so a click lasts about 960 frames and may span several
    // blocks.
    const float step = info.secondsPerSample * kDecayPerSecond;
    const float* in = wave.Floats();
    float* out = block.Floats();
    for (uint32_t f = 0; f < block.frames; ++f)
    {
        mClick.envelope -= step;
        // Leaves the loop rather than the method, so the scratch buffer still goes back to the
        // pool.
        if (mClick.envelope <= 0.0f)
            break;
        const float s = in[f] * mClick.level * mClick.envelope;
        out[f * block.channels] += s;
        if (block.channels > 1)
            out[f * block.channels + 1] += s;
    }
    pool->Release(scratch);
    // The next click starts at the beginning of the wave.
    if (mClick.envelope <= 0.0f)
    {
        mClick.oscillator.GetTableOsc().GetReader().phase = 0;
        mClick.oscillator.GetTableOsc().GetReader().syncCounter = 0;
        mClick.envelope = 0.0f;
    }
}
