#include "instruments/synth/OscillatorSection.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "audio/AudioBufferPool.h"
#include "audio/AudioManager.h"
#include "audio/ParamTable.h"
#include "audio/SafeValues.h"
#include "audio/SectionVersion.h"
#include "base/File.h"
#include "base/Serialise.h"
#include "instruments/synth/ModMatrixEvaluator.h"

namespace
{
using Base::cEnumEntry;
using Base::cEnumTable;

const cEnumEntry kModeEntries[] = {{0, "MIX"}, {1, "RING1"}, {2, "RING2"}, {3, "SYNC"}, {4, "SAMPLE"}};
const cEnumTable kModeTable = {kModeEntries, 5};

constexpr float kPitchRange = 24.0f; // semitones of a modulation sum of 1
constexpr float kFixedRingNote = 60.0f;
// Trans is set and read as whole semitones; wider values read clamped.
constexpr float kTransLimit = 1.0e6f;

float DetuneFromKnob(float v) { return v * 0.5f; }
float KnobFromDetune(float detune) { return detune * 2.0f; }
const cParamKnob kDetuneKnob = {DetuneFromKnob, KnobFromDetune};

// After the two oscillators' own forms; no version key in the XML form.
using tParams = cOscSectionParams;
const tParams kDefaults;
const cParamField kFields[] = {
    ParamFields::Enum("Mod", &tParams::Mod, kDefaults, tParams::kIndexMod, kModeTable),
    ParamFields::Float("Detune", &tParams::Detune, kDefaults, tParams::kIndexDetune, 0.0f, 0.5f, &kDetuneKnob),
    ParamFields::Float("Mix", &tParams::Mix, kDefaults, tParams::kIndexMix, 0.0f, 1.0f),
};
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), 0, &kDefaults};

// A (in the output, stride apart) and B (contiguous) into the output:
// ring-modulated or mixed. The scratch and the output never overlap; saying
// so lets the loops run without reloading after every store. Called with a
// literal stride of 1 for a contiguous channel, so that loop goes in vectors.
inline void Combine(float* __restrict out, const float* __restrict b, uint32_t frames, uint32_t stride, bool ring,
                    float mix)
{
    if (ring)
        for (uint32_t f = 0; f < frames; ++f)
            out[f * stride] = out[f * stride] * b[f];
    else
    {
        const float mixA = 1.0f - mix, mixB = mix;
        for (uint32_t f = 0; f < frames; ++f)
            out[f * stride] = out[f * stride] * mixA + b[f] * mixB;
    }
}

void WriteSilence(const cAudioBuffer& output)
{
    float* out = output.Floats();
    for (uint32_t f = 0; f < output.frames; ++f)
        out[f * output.channels] = 0.0f;
}
} // namespace

const cEnumTable& cOscSectionParams::GetModeNames() { return kModeTable; }

bool cOscSectionParams::Serialise(Base::cSerialise& s)
{
    bool ok = true;
    if (s.BeginNode("Osc1", true))
    {
        ok &= Osc1.Serialise(s);
        s.EndNode("Osc1");
    }
    if (s.BeginNode("Osc2", true))
    {
        ok &= Osc2.Serialise(s);
        s.EndNode("Osc2");
    }
    return SerialiseParams(s, this, kTable) && ok;
}

bool cOscSectionParams::SerialiseBinary(File::cFile& stream)
{
    cOscSectionParams r = *this;
    uint32_t version = 0;
    const bool legacy = IsLegacyPatchData(stream);
    const bool ok = SerialiseSectionVersion(stream, kVersion, &version) && r.Osc1.SerialiseBinary(stream, legacy) &&
                    r.Osc2.SerialiseBinary(stream, legacy) && SerialiseParamsBinary(stream, &r, kTable);
    if (ok)
        *this = r;
    return ok;
}

// Indexes 0 and 1 name an oscillator and byte 3 its field; Trans is held
// as a float but set and read as whole semitones.
float cOscSectionParams::GetParamFloat(int32_t index, int32_t field) const
{
    if (index == kIndexOsc1 || index == kIndexOsc2)
        return (index == kIndexOsc1 ? Osc1 : Osc2).GetParamFloat(field);
    return ::GetParamFloat(this, kTable, index);
}

void cOscSectionParams::SetParamFloat(int32_t index, int32_t field, float value)
{
    if (index == kIndexOsc1 || index == kIndexOsc2)
        (index == kIndexOsc1 ? Osc1 : Osc2).SetParamFloat(field, value);
    else
        ::SetParamFloat(this, kTable, index, value);
}

int32_t cOscSectionParams::GetParamInt(int32_t index, int32_t field) const
{
    if (index != kIndexOsc1 && index != kIndexOsc2)
        return ::GetParamInt(this, kTable, index);
    const cOscillatorParams& osc = index == kIndexOsc1 ? Osc1 : Osc2;
    return field == kFieldTrans ? TruncClamped(osc.Trans, -kTransLimit, kTransLimit) : osc.GetParamInt(field);
}

void cOscSectionParams::SetParamInt(int32_t index, int32_t field, int32_t value)
{
    if (index != kIndexOsc1 && index != kIndexOsc2)
        ::SetParamInt(this, kTable, index, value);
    else if (field == kFieldTrans)
        (index == kIndexOsc1 ? Osc1 : Osc2).Trans = float(value);
    else
        (index == kIndexOsc1 ? Osc1 : Osc2).SetParamInt(field, value);
}

void cOscSection::Reset()
{
    mOscA.Reset();
    mOscB.Reset();
    mParams = nullptr;
    mPitchA = mPitchB = mMix = 0.0f;
    mControlValid = false;
}

void cOscSection::SetParams(cOscSectionParams* params)
{
    mParams = params;
    mOscA.SetParams(params ? &params->Osc1 : nullptr);
    mOscB.SetParams(params ? &params->Osc2 : nullptr);
}

void cOscSection::Control(const cModulationSums& sums, float note)
{
    if (!mParams)
        return;
    const cControlInputs in = {sums.oscMix,  sums.oscPitchA,  sums.oscPitchB, note,
                               mParams->Mix, mParams->Detune, mParams->Mod,   mParams->Osc2.Wave};
    // Compared bit for bit: NaNs and signed zeros count as themselves.
    if (mControlValid && std::memcmp(&in, &mControlInputs, sizeof(in)) == 0)
        return;
    mControlInputs = in;
    mControlValid = true;
    ComputeControl(in);
}

void cOscSection::ComputeControl(const cControlInputs& in)
{
    const float mixMod = FiniteOr0(in.oscMix);
    const float modA = FiniteOr0(in.pitchModA) * kPitchRange;
    const float modB = FiniteOr0(in.pitchModB) * kPitchRange;
    const float mix = in.mix;
    const float note = FiniteOr0(in.note);
    float pitchA, pitchB;
    if (in.mod == cOscSectionParams::kModeSync)
    {
        mMix = 0.0f;
        pitchA = note + kPitchRange * (mix + mixMod) + modA;
        pitchB = note + modB;
    }
    else if (in.waveB == kWaveOff)
    {
        mMix = 0.0f;
        pitchA = note + modA;
        pitchB = note + modB;
    }
    else
    {
        mMix = ClampFloat(mix + mixMod, 0.0f, 1.0f);
        // The spread is full at an even mix and vanishes at either end.
        const float spread = (1.0f - 2.0f * std::fabs(mMix - 0.5f)) * in.detune;
        const float noteB = in.mod == cOscSectionParams::kModeRingFixed ? kFixedRingNote : note;
        pitchA = note + modA - spread;
        pitchB = noteB + modB + spread;
    }
    mPitchA = FiniteOr0(pitchA);
    mPitchB = FiniteOr0(pitchB);
}

void cOscSection::Render(const cAudioProcessInfo& info, const cAudioBuffer& output)
{
    Render(info, output, cAudioManager::Get() ? cAudioManager::Get()->GetBufferPool() : nullptr);
}

void cOscSection::Render(const cAudioProcessInfo& info, const cAudioBuffer& output, cAudioBufferPool* pool)
{
    if (!mParams || output.frames == 0 || !output.data || mParams->Mod == cOscSectionParams::kModeSample)
        return;
    // Described afresh rather than copied whole: the voice has only just
    // described its channel field by field, and reading that back in wider
    // pieces would wait for the writes to land.
    cAudioBuffer out;
    out.Describe(output.format, output.frames, output.channels, output.data);
    if (mParams->Mod == cOscSectionParams::kModeSync)
    {
        mOscA.RenderSynced(info, out, mPitchA, mPitchB, mParams->Osc2);
        return;
    }
    const cAudioBufferPool::cHandle scratch = pool ? pool->Acquire(kAudioFormatFloat, output.frames, 1)
                                                   : cAudioBufferPool::cHandle{};
    if (!scratch.node)
    {
        WriteSilence(output);
        return;
    }
    // A plays straight into the output, B into the scratch beside it.
    cAudioBuffer b;
    b.Describe(kAudioFormatFloat, output.frames, 1, scratch.node->buffer.Floats());
    const bool ring =
        (mParams->Mod == cOscSectionParams::kModeRing || mParams->Mod == cOscSectionParams::kModeRingFixed) &&
        mParams->Osc2.Wave != kWaveOff;
    // Noise draws in the order A, B, as the separate renders made it.
    const uint32_t preparedA = mOscA.Prepare(out);
    const uint32_t preparedB = mOscB.Prepare(b);
    const float offsetB = ring ? mMix : 0.0f;
    if (!((preparedA | preparedB) & cOscillator::kPreparedDone) && output.channels == 1)
    {
        cWavetableOsc::cPair pair;
        pair.cyclesA = mOscA.CyclesPerSample(info, mPitchA);
        pair.cyclesB = mOscB.CyclesPerSample(info, mPitchB);
        pair.offsetB = offsetB;
        pair.mix = mMix;
        pair.interpolateA = mOscA.Interpolates(info, preparedA);
        pair.interpolateB = mOscB.Interpolates(info, preparedB);
        pair.ring = ring;
        if (cWavetableOsc::RenderPair(mOscA.GetTableOsc(), mOscB.GetTableOsc(), pair, output.Floats(), output.frames))
        {
            pool->Release(scratch);
            return;
        }
    }
    if (!(preparedA & cOscillator::kPreparedDone))
        mOscA.RenderPrepared(info, out, mPitchA, 0.0f, preparedA);
    if (!(preparedB & cOscillator::kPreparedDone))
        mOscB.RenderPrepared(info, b, mPitchB, offsetB, preparedB);
    if (output.channels == 1)
        Combine(output.Floats(), b.Floats(), output.frames, 1, ring, mMix);
    else
        Combine(output.Floats(), b.Floats(), output.frames, output.channels, ring, mMix);
    pool->Release(scratch);
}
