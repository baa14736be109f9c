/*
 * Turns an oscillator's stored settings and a note into one block of samples, and carries those
 * settings to and from files and parameter controls through a field table. Rendering takes two
 * steps: Prepare follows the wave setting and writes silence or noise itself, then the table
 * oscillator reads other waves at a step worked out from the note. The flags Prepare returns steer
 * the second step, so they belong to that block alone. After a Reset the settings must be set
 * again before Prepare, which reads them unconditionally.
 */
#include "audio/Oscillator.h"

#include <cfloat>
#include <cmath>
#include <iterator>

#include "audio/AudioBuffer.h"
#include "audio/ParamTable.h"
#include "audio/SoundRandom.h"
#include "audio/WaveList.h"
#include "base/File.h"
#include "base/Serialise.h"

namespace
{
constexpr float kNoiseScale = 1.0f / 536870912.0f; // 2^-29: the 30-bit state spans -1..1
constexpr uint32_t kParamsVersion = 1;

// The entries are static because the table still points to them after the lambda returns.
const Base::cEnumTable kWaveTable = [] {
    static Base::cEnumEntry entries[kWaveCount];
    for (int32_t i = 0; i < kWaveCount; ++i)
        entries[i] = {i, kWaveNames[i]};
    return Base::cEnumTable{entries, kWaveCount};
}();

// Positions 0, 0.5 and 1 give -1, 0 and 1 semitones. KnobFromTune undoes it: a stored 0.5 reads
// back as 0.75.
float TuneFromKnob(float v) { return 2.0f * v - 1.0f; }
float KnobFromTune(float tune) { return tune * 0.5f + 0.5f; }
const cParamKnob kTuneKnob = {TuneFromKnob, KnobFromTune};

// The fields' indexes as the synthesizer's parameter ids give them.
enum : int32_t
{
    kFieldWave = 0,
    kFieldTune = 2,
};

// Both forms' version word is written by the record itself: the binary one
// is left out by the caller's legacy flag, not by the stream.
const cOscillatorParams kDefaults;
// The binary form has no field names, so reordering these entries would misread stored patches.
const cParamField kFields[] = {
    ParamFields::Enum("Wave", &cOscillatorParams::Wave, kDefaults, kFieldWave, kWaveTable),
    // Whole semitones from the editor; any finite value from a file.
    ParamFields::Float("Trans", &cOscillatorParams::Trans, kDefaults, cParamField::kNoIndex, -FLT_MAX, FLT_MAX),
    ParamFields::Float("Tune", &cOscillatorParams::Tune, kDefaults, kFieldTune, -1.0f, 1.0f, &kTuneKnob),
};
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), 0, &kDefaults};

bool IsSmoothWave(int32_t wave)
{
    return wave == kWaveSine || wave == kWaveTriangle || wave == kWaveBass1 || wave == kWaveBass3 || wave == kWaveEP1 ||
           wave == kWaveOrgan1;
}

// Frames are interleaved: stepping by the channel count fills the first channel and leaves the
// others untouched.
void WriteChannel(cAudioBuffer& buffer, float value)
{
    float* out = buffer.Floats();
    for (uint32_t f = 0; f < buffer.frames; ++f)
        out[f * buffer.channels] = value;
}

// Each frame advances the shared generator once, so oscillators playing noise draw from one
// sequence and their order of rendering matters.
void WriteNoise(cAudioBuffer& buffer)
{
    float* out = buffer.Floats();
    for (uint32_t f = 0; f < buffer.frames; ++f)
        out[f * buffer.channels] = static_cast<float>(gSoundRandom.noise.Step()) * kNoiseScale - 1.0f;
}
} // namespace

// Note 81 is 12 above 69, so it gives 440 x 2 = 880 Hz.
float NoteToFrequency(float note) { return 440.0f * powf(2.0f, (note - 69.0f) * 0.083333336f); }

bool cOscillatorParams::Serialise(Base::cSerialise& serialise)
{
    int32_t version = static_cast<int32_t>(kParamsVersion);
    const bool ok = serialise.SerialiseInt32("Version", &version, 0, INT32_MAX);
    // The fields stand first in the condition, so they are serialised even when the version
    // failed.
    return SerialiseParams(serialise, this, kTable) && ok;
}

bool cOscillatorParams::SerialiseBinary(File::cFile& stream, bool legacy)
{
    uint32_t version = kParamsVersion;
    if (!legacy && stream.SerialiseUInt32(&version) != 4)
        return false;
    return SerialiseParamsBinary(stream, this, kTable);
}

// The leading :: reaches the table's free function; the bare name would find this member instead.
float cOscillatorParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kTable, field); }
void cOscillatorParams::SetParamFloat(int32_t field, float value) { ::SetParamFloat(this, kTable, field, value); }
int32_t cOscillatorParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kTable, field); }
void cOscillatorParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kTable, field, value); }

// The same note gives the same frequency, so only a change is worked out.
float cOscillator::cPitchMemo::Frequency(float wanted)
{
    // Without the known flag, a first request for note 0 would match the initial note and return a
    // frequency of 0.
    if (!known || wanted != note)
    {
        note = wanted;
        frequency = NoteToFrequency(wanted);
        known = true;
    }
    return frequency;
}

// The pitch memos survive, since a frequency depends on its note alone and not on the settings.
void cOscillator::Reset()
{
    mParams = nullptr;
    mTableOsc.Reset();
    mWave = kWaveNone;
}

uint32_t cOscillator::Prepare(cAudioBuffer& buffer)
{
    int32_t wave = mParams->Wave;
    // A number outside the list, such as -1 or kWaveCount, must not reach the table lookup.
    if (wave < 0 || wave >= kWaveCount)
        wave = kWaveOff;
    if (wave != mWave)
    {
        mWave = wave;
        const cWavetable* table = GetWaveTable(wave);
        // Two waves that give the same table can be swapped without restarting the phase.
        if (table != mTableOsc.GetReader().table)
            mTableOsc.SetTable(table);
    }
    if (mWave == kWaveOff)
    {
        WriteChannel(buffer, 0.0f);
        return kPreparedDone;
    }
    if (mWave == kWaveNoise)
    {
        WriteNoise(buffer);
        return kPreparedDone;
    }
    // A wave whose table did not load stays silent.
    const cWavetable* table = mTableOsc.GetReader().table;
    if (!table || table->IsEmpty())
    {
        WriteChannel(buffer, 0.0f);
        return kPreparedDone;
    }
    if (IsSmoothWave(mWave))
        return kPreparedSmooth;
    return 0;
}

bool cOscillator::Interpolates(const cAudioProcessInfo& info, uint32_t prepared) const
{
    // Quality 2 and up interpolates every table wave, 1 just the smooth ones, and lower values
    // none.
    if (info.quality >= 2)
        return true;
    return info.quality == 1 && (prepared & kPreparedSmooth) != 0;
}

void cOscillator::Render(const cAudioProcessInfo& info, cAudioBuffer& buffer, float note, float phaseOffset)
{
    const uint32_t prepared = Prepare(buffer);
    if (!(prepared & kPreparedDone))
        RenderPrepared(info, buffer, note, phaseOffset, prepared);
}

void cOscillator::RenderPrepared(const cAudioProcessInfo& info, cAudioBuffer& buffer, float note, float phaseOffset,
                                 uint32_t prepared)
{
    mTableOsc.Render(CyclesPerSample(info, note), buffer, phaseOffset, Interpolates(info, prepared));
}

float cOscillator::CyclesPerSample(const cAudioProcessInfo& info, float note)
{
    // With Tune 0, Trans 12 and note 69 this is 880 Hz; at 48000 samples a second, about 0.0183
    // cycles per sample.
    return mPitch.Frequency(mParams->Tune + mParams->Trans + note) * info.secondsPerSample;
}

void cOscillator::RenderSynced(const cAudioProcessInfo& info, cAudioBuffer& buffer, float note, float masterNote,
                               const cOscillatorParams& master)
{
    const uint32_t prepared = Prepare(buffer);
    if (prepared & kPreparedDone)
        return;
    const float own = mPitch.Frequency(mParams->Tune + mParams->Trans + note);
    // The master has a memo of its own; sharing one would recompute both powers whenever the two
    // notes differ.
    const float masterFrequency = mMasterPitch.Frequency(master.Tune + master.Trans + masterNote);
    // An own pitch of 880 Hz over a master of 440 Hz gives 2 cycles per master cycle. A master
    // near 0 Hz would blow up the division, so it counts as ratio 1.
    const float ratio = std::fabs(masterFrequency) < 1e-6f ? 1.0f : own / masterFrequency;
    mTableOsc.RenderRatio(own * info.secondsPerSample, buffer, ratio, Interpolates(info, prepared));
}
