/*
 * Crushes a float buffer in place: it captures a stereo pair, rounds it to a coarse grid and
 * repeats it until the next capture. Both serialisers and the numbered field accessors go through
 * one field table, so they agree on names, ranges and defaults. Process reads the settings afresh
 * for each block, while the held pair and the counter last until Reset.
 */
#include "audio/BitCrusher.h"

#include <cmath>
#include <iterator>

#include "audio/AudioBuffer.h"
#include "audio/ParamTable.h"
#include "audio/SafeValues.h"
#include "base/File.h"
#include "base/Serialise.h"

namespace
{
constexpr uint32_t kHoldOne = 65536; // one whole hold period in 16.16
constexpr float kMinHoldRate = 0.012077294f;
constexpr float kHoldRateSpan = 0.98792273f;

float Fourth(float x)
{
    const float square = x * x;
    return square * square;
}

float Quantise(float x, float steps, float step) { return std::trunc(x * steps + (x > 0.0f ? 0.5f : -0.5f)) * step; }

// Bits defaults to 8, beyond its knob's range: the waveshaper sets both
// knobs before each use, and the crusher clamps them where it reads them.
using tParams = cBitCrusherParams;
const tParams kDefaults;
const cParamField kFields[] = {
    ParamFields::Int("Enable", &tParams::Enable, kDefaults, tParams::kFieldEnable, 0, 1),
    ParamFields::Float("Bits", &tParams::Bits, kDefaults, tParams::kFieldBits, 0.0f, 1.0f),
    ParamFields::Float("Freq", &tParams::Freq, kDefaults, tParams::kFieldFreq, 0.0f, 1.0f),
};
// The forms hold no version.
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), 0, &kDefaults};
} // namespace

bool cBitCrusherParams::Serialise(Base::cSerialise& s) { return SerialiseParams(s, this, kTable); }

bool cBitCrusherParams::SerialiseBinary(File::cFile& stream)
{
    // Works on a copy so that a failed transfer leaves the current settings untouched.
    cBitCrusherParams record = *this;
    if (!SerialiseParamsBinary(stream, &record, kTable))
        return false;
    *this = record;
    return true;
}

float cBitCrusherParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kTable, field); }
void cBitCrusherParams::SetParamFloat(int32_t field, float value) { ::SetParamFloat(this, kTable, field, value); }
int32_t cBitCrusherParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kTable, field); }
void cBitCrusherParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kTable, field, value); }

void cBitCrusher::Reset()
{
    // Output is silent after this until the counter completes its first hold period.
    mHeldLeft = mHeldRight = 0.0f;
    mCounter = 0;
}

void cBitCrusher::Process(const cAudioBuffer& buffer)
{
    if (!params || params->Enable == 0 || buffer.frames == 0 || buffer.channels < 2 || !buffer.data)
        return;
    const float bits = 1.0f + 15.0f * Fourth(ClampFloat(params->Bits, 0.0f, 1.0f));
    const float step = std::exp2(-bits);
    const float steps = 1.0f / step;
    const float rate = Fourth(ClampFloat(params->Freq, 0.0f, 1.0f)) * kHoldRateSpan + kMinHoldRate;
    // Freq 0 gives 791, so from a reset the first capture falls on frame 83 (83 x 791 = 65653).
    const uint32_t increment = uint32_t(rate * float(kHoldOne));
    const uint32_t stride = buffer.channels;
    float* frame = buffer.Floats();
    for (uint32_t i = 0; i < buffer.frames; ++i, frame += stride)
    {
        mCounter += increment;
        if (mCounter >= kHoldOne)
        {
            // Keeps the overshoot, so that hold lengths average out to the fractional rate.
            mCounter &= kHoldOne - 1;
            mHeldLeft = Quantise(frame[0], steps, step);
            mHeldRight = Quantise(frame[1], steps, step);
        }
        frame[0] = mHeldLeft;
        frame[1] = mHeldRight;
    }
}
