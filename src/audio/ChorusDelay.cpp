#include "audio/ChorusDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "audio/AudioBuffer.h"
#include "audio/AudioManager.h"
#include "audio/ParamTable.h"
#include "audio/SafeValues.h"
#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"
#include "base/File.h"
#include "base/Serialise.h"

// The chorus types read each line as a ring of 16384 samples at a delay that
// glides linearly, in 16.16 fixed point, from last block's target to this
// block's: x in 0..1 maps to 0.36 ms .. 46 ms. The LFOs sweep x around the
// base delay by the depth. The output is the delayed signal alone; owners mix
// it. The delay types echo at whole samples within the one-second line.
// Feedback tails into the denormals are the render thread's to flush
// (audio/FlushDenormals.h).

namespace
{
using Base::cEnumEntry;
using Base::cEnumTable;

const cEnumEntry kTypeEntries[] = {{0, "Chorus"}, {1, "Flanger"}, {2, "Delay"}, {3, "X-Delay"}};
const cEnumEntry kBeatTimeEntries[] = {{0, "1/16"}, {1, "1/8"}, {2, "1/8D"}, {3, "1/4"}, {4, "1/4D"}, {5, "1/2"}};
const cEnumTable kTypeTable = {kTypeEntries, 4};
const cEnumTable kBeatTimeTable = {kBeatTimeEntries, 6};

// Lengths of the beat times in bars of four beats.
constexpr float kBeatLengths[6] = {0.0625f, 0.125f, 0.1875f, 0.25f, 0.375f, 0.5f};
constexpr int32_t kRingMask = 0x3FFF;
constexpr int32_t kRingFrames = kRingMask + 1;
constexpr float kMinDelaySeconds = 0.00036f;
constexpr float kDelaySpanSeconds = 0.04564f;
constexpr float kFixedOne = 65536.0f;
constexpr float kFractionScale = 1.5259022e-05f; // 1 / 65535
constexpr float kMaxDelayFeedback = 0.9f;
// Rates outside this range are not audio rates; they keep the lines as they are.
constexpr float kMaxSampleRate = 1.0e6f;

float Pow(float x, float e) { return std::pow(std::fmax(x, 0.0f), e); }

// The knobs' curves: rate v^5, delay and depth v^4, time v^2, echo feedback
// 0.9 v, and the amount's gentle start below the half-way point.
float Fifth(float v) { return Pow(v, 5.0f); }
float FifthRoot(float s) { return Pow(s, 0.2f); }
float Fourth(float v) { return Pow(v, 4.0f); }
float FourthRoot(float s) { return Pow(s, 0.25f); }
float Square(float v) { return v * v; }
float SquareRoot(float s) { return Pow(s, 0.5f); }
float EchoFeedback(float v) { return kMaxDelayFeedback * v; }
float EchoFeedbackKnob(float s) { return s / kMaxDelayFeedback; }
float Amount(float v) { return v < 0.5f ? 0.5f * Pow(2.0f * v, 2.5f) : v; }
float AmountKnob(float s) { return s < 0.5f ? 0.5f * Pow(2.0f * s, 0.4f) : s; }
const cParamKnob kRateKnob = {Fifth, FifthRoot};
const cParamKnob kFourthKnob = {Fourth, FourthRoot};
const cParamKnob kTimeKnob = {Square, SquareRoot};
const cParamKnob kFeedbackKnob = {EchoFeedback, EchoFeedbackKnob};
const cParamKnob kAmountKnob = {Amount, AmountKnob};

using tParams = cChorusDelayParams;
const tParams kDefaults;
const cParamField kFields[] = {
    ParamFields::Enum("Type", &tParams::Type, kDefaults, tParams::kFieldType, kTypeTable),
    ParamFields::Int("Enable", &tParams::Enable, kDefaults, tParams::kFieldEnable, 0, 1),
    ParamFields::Int("Sync", &tParams::Sync, kDefaults, tParams::kFieldSync, 0, 1),
    ParamFields::Float("CRate", &tParams::CRate, kDefaults, tParams::kFieldCRate, 0.0f, 1.0f, &kRateKnob),
    ParamFields::Float("CDelay", &tParams::CDelay, kDefaults, tParams::kFieldCDelay, 0.0f, 1.0f, &kFourthKnob),
    ParamFields::Float("CDepth", &tParams::CDepth, kDefaults, tParams::kFieldCDepth, 0.0f, 1.0f, &kFourthKnob),
    ParamFields::Float("CFeedback", &tParams::CFeedback, kDefaults, tParams::kFieldCFeedback, 0.0f, 1.0f),
    ParamFields::Float("DTime", &tParams::DTime, kDefaults, tParams::kFieldDTime, 0.0f, 1.0f, &kTimeKnob),
    ParamFields::Enum("DBeatTime", &tParams::DBeatTime, kDefaults, tParams::kFieldDBeatTime, kBeatTimeTable),
    ParamFields::Float("DFeedback", &tParams::DFeedback, kDefaults, tParams::kFieldDFeedback, 0.0f, kMaxDelayFeedback,
                       &kFeedbackKnob),
    ParamFields::Float("DAmount", &tParams::DAmount, kDefaults, tParams::kFieldDAmount, 0.0f, 1.0f, &kAmountKnob),
};
const cParamTable kTable = {kFields, int32_t(std::size(kFields)), tParams::kVersion, &kDefaults};

int32_t LineFramesFor(float sampleRate, float seconds)
{
    return TruncClamped(sampleRate * seconds + 0.5f, 0.0f, 1.0e8f) + 4;
}

// One line's gliding read and feedback write, frame by frame.
struct cGlide
{
    float* line;
    int32_t current; // delay in 16.16
    int32_t step;
    int32_t write;
    float feedback;

    __attribute__((always_inline)) float Frame(float in)
    {
        current += step;
        write = (write + 1) & kRingMask;
        const int32_t read = write - (current >> 16);
        const float a = line[read & kRingMask];
        const float b = line[(read - 1) & kRingMask];
        const float y = a + (b - a) * float(current & 0xFFFF) * kFractionScale;
        line[write] = y * feedback + in;
        return y;
    }

    // A width's frames as Frame runs them, lane by lane. While the delay's
    // whole samples stay the same, at least the width, and neither the
    // reads nor the writes wrap round the ring, both reads are runs of the
    // line that lie behind the writes, so reading them first changes
    // nothing. steps: the step times 1 to the width. The vectors go by
    // reference: by value, a 256-bit one would take an ABI that differs
    // between builds with and without AVX.
    template <class tWidth>
    __attribute__((always_inline)) void Frames(const typename tWidth::tLanes& x, const typename tWidth::tIndices& steps,
                                               typename tWidth::tLanes& y)
    {
        using tLanes = typename tWidth::tLanes;
        constexpr int32_t kLanes = tWidth::kLanes;
        const typename tWidth::tIndices delay = current + steps;
        const int32_t whole = delay[0] >> 16;
        const int32_t from = (write - whole) & kRingMask;
        const int32_t to = (write + 1) & kRingMask;
        if (whole != delay[kLanes - 1] >> 16 || whole < kLanes || from > kRingMask - kLanes ||
            to > kRingMask - (kLanes - 1))
        {
            for (int k = 0; k < kLanes; ++k)
                y[k] = Frame(x[k]);
            return;
        }
        tLanes b, a;
        Load(b, line + from);
        Load(a, line + from + 1);
        const tLanes fraction = __builtin_convertvector(delay & 0xFFFF, tLanes);
        y = a + (b - a) * fraction * kFractionScale;
        const tLanes fed = y * feedback + x;
        Store(line + to, fed);
        current = delay[kLanes - 1];
        write = to + (kLanes - 1);
    }
};

// Both lines over whole groups of a width's stereo frames; returns the
// frames done.
template <class tWidth>
__attribute__((always_inline)) inline int32_t GlideStereo(cGlide* glides, const float* in, float* out, int32_t frames)
{
    using tLanes = typename tWidth::tLanes;
    constexpr int32_t kLanes = tWidth::kLanes;
    typename tWidth::tIndices steps[2];
    for (int c = 0; c < 2; ++c)
        steps[c] = tWidth::kCounts * glides[c].step;
    int32_t i = 0;
    for (; i + kLanes <= frames; i += kLanes, in += 2 * kLanes, out += 2 * kLanes)
    {
        tLanes front, back, inL, inR, left, right;
        Load(front, in);
        Load(back, in + kLanes);
        tWidth::Split(front, back, inL, inR);
        glides[0].Frames<tWidth>(inL, steps[0], left);
        glides[1].Frames<tWidth>(inR, steps[1], right);
        tWidth::Join(left, right, front, back);
        Store(out, front);
        Store(out + kLanes, back);
    }
    return i;
}

// The same loop eight frames at a time in 256-bit vectors.
__attribute__((target("avx2"))) int32_t GlideStereoWide(cGlide* glides, const float* in, float* out, int32_t frames)
{
    return GlideStereo<cEightFrames>(glides, in, out, frames);
}

// The two lines' echoes at whole samples, straight or crossed, frame by
// frame.
struct cEcho
{
    float* lineL;
    float* lineR;
    int32_t length;
    int32_t writeL, writeR, readL, readR;
    float straight, crossed, wet, dry;

    void Frame(float* frame)
    {
        const float yL = lineL[readL], yR = lineR[readR];
        const float inL = frame[0], inR = frame[1];
        lineL[writeL] = yL * straight + inL + yR * crossed;
        lineR[writeR] = yR * straight + inR + yL * crossed;
        frame[0] = yL * wet + inL * dry;
        frame[1] = yR * wet + inR * dry;
        for (int32_t* index : {&writeL, &writeR, &readL, &readR})
            if (++*index == length)
                *index = 0;
    }

    // Four stereo frames as Frame runs them, lane by lane, where no index
    // wraps within them; otherwise frame by frame. The reads lie 4 samples
    // or more behind the writes, so reading them first changes nothing.
    void FourFrames(float* frame)
    {
        if (std::max({writeL, writeR, readL, readR}) + 4 >= length)
        {
            for (int k = 0; k < 4; ++k, frame += 2)
                Frame(frame);
            return;
        }
        using tLanes = cFourFrames::tLanes;
        tLanes front, back, yL, yR, inL, inR;
        Load(front, frame);
        Load(back, frame + 4);
        Load(yL, lineL + readL);
        Load(yR, lineR + readR);
        cFourFrames::Split(front, back, inL, inR);
        const tLanes fedL = yL * straight + inL + yR * crossed;
        const tLanes fedR = yR * straight + inR + yL * crossed;
        const tLanes outL = yL * wet + inL * dry;
        const tLanes outR = yR * wet + inR * dry;
        Store(lineL + writeL, fedL);
        Store(lineR + writeR, fedR);
        cFourFrames::Join(outL, outR, front, back);
        Store(frame, front);
        Store(frame + 4, back);
        writeL += 4, writeR += 4, readL += 4, readR += 4;
    }
};
} // namespace

const cEnumTable& cChorusDelayParams::GetTypeNames() { return kTypeTable; }
const cEnumTable& cChorusDelayParams::GetBeatTimeNames() { return kBeatTimeTable; }

bool cChorusDelayParams::Serialise(Base::cSerialise& s) { return SerialiseParams(s, this, kTable); }

bool cChorusDelayParams::SerialiseBinary(File::cFile& stream)
{
    cChorusDelayParams r = *this;
    if (!SerialiseParamsBinary(stream, &r, kTable))
        return false;
    if (stream.IsReading() && stream.GetLegacyPatchVersion() == 1)
    {
        r.DAmount *= 0.5f;
        r.CDelay = std::clamp(r.CDelay + 0.25f, 0.0f, 1.0f);
    }
    *this = r;
    return true;
}

float cChorusDelayParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kTable, field); }
void cChorusDelayParams::SetParamFloat(int32_t field, float v) { ::SetParamFloat(this, kTable, field, v); }
int32_t cChorusDelayParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kTable, field); }
void cChorusDelayParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kTable, field, value); }

cChorusDelay::cChorusDelay(float lineSeconds)
    : mSampleRate(cAudioManager::Get() ? cAudioManager::Get()->GetSettings().sampleRate : 44100.0f)
    , mLineSeconds(lineSeconds)
{
    BindSweeps();
    ResizeLines();
    Reset();
}

cChorusDelay::~cChorusDelay() = default;

bool cChorusDelay::ResizeLines()
{
    const int32_t frames = LineFramesFor(mSampleRate, mLineSeconds);
    // The chorus types index a fixed ring of 16384 samples in each line,
    // whatever the rate.
    const int32_t allocated = std::max(frames, kRingFrames);
    mLineFrames = frames;
    if (allocated == mAllocatedFrames)
        return false;
    for (auto& line : mLines)
        line.reset(new float[size_t(allocated)]);
    mAllocatedFrames = allocated;
    return true;
}

void cChorusDelay::BindSweeps()
{
    for (int c = 0; c < 2; ++c)
    {
        mRun.sweepParams[c].Shape = cLFOParams::kShapeSine;
        mRun.sweepParams[c].Sync = cLFOParams::kSyncOff;
        mRun.sweeps[c].params = &mRun.sweepParams[c];
    }
}

void cChorusDelay::ClearLines()
{
    for (auto& line : mLines)
        std::memset(line.get(), 0, size_t(mAllocatedFrames) * sizeof(float));
}

void cChorusDelay::Reset()
{
    mRun.write[0] = mRun.write[1] = 0;
    mRun.chorusDelay[0] = mRun.chorusDelay[1] = 0;
    mRun.restartSweep = true;
    ClearLines();
}

// The sweep LFOs run free: a restart takes its phase from the block's time.
void cChorusDelay::RestartSweep(const cAudioProcessInfo& info)
{
    if (!mRun.restartSweep)
        return;
    mRun.restartSweep = false;
    mRun.sweeps[0].Trigger(info);
    mRun.sweeps[1].Trigger(info);
}

void cChorusDelay::Restart()
{
    mRun = cRunState();
    BindSweeps();
    ClearLines();
}

float cChorusDelay::Process(const cAudioProcessInfo& info, const cAudioBuffer& input, const cAudioBuffer& output,
                            const float* chorusSums, const float* delaySums)
{
    if (!params)
        return 1.0f;
    if (output.frames == 0 || input.frames < output.frames || input.channels < 2 || output.channels < 2 ||
        !input.data || !output.data)
        return mRun.level;

    bool changed = false;
    const int32_t enable = params->Enable != 0;
    if (enable != mRun.active)
    {
        mRun.active = enable;
        changed = true;
    }
    if (params->Type != mRun.cachedType)
    {
        mRun.cachedType = params->Type;
        changed = true;
    }
    bool resized = false;
    if (info.sampleRate != mSampleRate && info.sampleRate > 0.0f && info.sampleRate <= kMaxSampleRate)
    {
        mSampleRate = info.sampleRate;
        resized = ResizeLines();
    }
    if (resized || changed)
        Reset();
    RestartSweep(info);
    if (!mRun.active)
        return mRun.level = 1.0f;

    switch (params->Type)
    {
    case cChorusDelayParams::kTypeChorus:
    case cChorusDelayParams::kTypeFlanger:
        mRun.level = ProcessChorus(info, input, output, chorusSums);
        break;
    case cChorusDelayParams::kTypeDelay:
    case cChorusDelayParams::kTypeCrossDelay:
        ProcessDelay(info, output, delaySums);
        mRun.level = 1.0f;
        break;
    default:
        mRun.level = 1.0f;
        break;
    }
    return mRun.level;
}

float cChorusDelay::ProcessChorus(const cAudioProcessInfo& info, const cAudioBuffer& input, const cAudioBuffer& output,
                                  const float* sums)
{
    const float delayMod = sums ? FiniteOr0(sums[0]) : 0.0f;
    const float rateMod = sums ? FiniteOr0(sums[1]) : 0.0f;
    const float depthMod = sums ? FiniteOr0(sums[2]) : 0.0f;
    const float feedbackMod = sums ? FiniteOr0(sums[3]) : 0.0f;
    const float rate = FiniteOr0(params->CRate + rateMod * rateMod * rateMod);
    const float depth = FiniteOr0(params->CDepth + depthMod * depthMod * depthMod * depthMod);
    const float feedback = params->CFeedback + feedbackMod;
    const float base = params->CDelay + delayMod;

    const float r = ClampFloat(rate, 0.0f, 1.0f);
    const float depthEff = ClampFloat((1.0f - 0.01f * r) * depth * 0.5f, 0.0f, 0.5f);
    const float dt = FiniteOr0(info.duration);
    float x[2];
    float fb;
    float level = 1.0f;
    if (params->Type == cChorusDelayParams::kTypeFlanger)
    {
        mRun.sweepParams[0].Rate = 10.0f * r;
        fb = ClampFloat(-0.8f - 0.18f * feedback, -0.98f, 0.0f);
        const float sweep = mRun.sweeps[0].Process(info, nullptr, dt);
        x[0] = x[1] = ClampFloat(sweep * depthEff + (1.0f - depthEff) * base, 0.0f, 1.0f);
        level = 0.75f - 0.25f * std::fabs(fb);
    }
    else
    {
        mRun.sweepParams[0].Rate = 8.0f * r;
        mRun.sweepParams[1].Rate = 12.0f * r;
        fb = ClampFloat(0.8f * feedback, 0.0f, 0.8f);
        for (int c = 0; c < 2; ++c)
            x[c] =
                ClampFloat(mRun.sweeps[c].Process(info, nullptr, dt) * depthEff + (1.0f - depthEff) * base, 0.0f, 1.0f);
    }

    const int32_t frames = int32_t(output.frames);
    const float maxDelay = float(kRingMask) * kFixedOne;
    cGlide glides[2];
    for (int c = 0; c < 2; ++c)
    {
        const int32_t target =
            TruncClamped((x[c] * kDelaySpanSeconds + kMinDelaySeconds) * mSampleRate * kFixedOne, 0.0f, maxDelay);
        const int32_t step = (target - mRun.chorusDelay[c]) / frames;
        glides[c] = {mLines[c].get(), mRun.chorusDelay[c], step, mRun.write[c] & kRingMask, fb};
    }
    int32_t done = 0;
    if (input.channels == 2 && output.channels == 2 && frames >= 4)
    {
        done = HasWideVectors() ? GlideStereoWide(glides, input.Floats(), output.Floats(), frames) : 0;
        done += GlideStereo<cFourFrames>(glides, input.Floats() + done * 2, output.Floats() + done * 2, frames - done);
    }
    for (int c = 0; c < 2; ++c)
    {
        const float* in = input.Floats() + done * input.channels + c;
        float* out = output.Floats() + done * output.channels + c;
        for (int32_t i = done; i < frames; ++i, in += input.channels, out += output.channels)
            *out = glides[c].Frame(*in);
        mRun.chorusDelay[c] = glides[c].current;
        mRun.write[c] = glides[c].write;
    }
    return level;
}

int32_t cChorusDelay::DelayFrames(const cAudioProcessInfo& info, const float* sums) const
{
    const float timeMod = sums ? FiniteOr0(sums[0]) : 0.0f;
    const float len = float(mLineFrames);
    if (params->Sync == 0)
    {
        // The offset is squared, so it always lengthens.
        const float t = params->DTime + timeMod * timeMod;
        return TruncClamped(len * t + 0.5f, 0.0f, len);
    }
    const float beatsPerSecond = FiniteOr0(info.transport.tempo) / 60.0f;
    if (!(beatsPerSecond >= 1e-6f))
        return mLineFrames - 1;
    const float step = std::trunc(ClampFloat(5.0f * timeMod, -10.0f, 10.0f));
    const int32_t index = TruncClamped(float(params->DBeatTime) + step, 0.0f, 5.0f);
    int32_t d = TruncClamped(kBeatLengths[index] * 4.0f / beatsPerSecond * mSampleRate + 0.5f, 0.0f, 1.0e9f);
    while (d > mLineFrames - 1)
        d >>= 1;
    return d;
}

void cChorusDelay::ProcessDelay(const cAudioProcessInfo& info, const cAudioBuffer& buffer, const float* sums)
{
    const int32_t len = mLineFrames;
    const int32_t left = std::clamp(DelayFrames(info, sums), 1, len - 1);
    const bool cross = params->Type == cChorusDelayParams::kTypeCrossDelay;
    const int32_t right = cross ? std::clamp(left >> 1, 1, len - 1) : left;

    const float feedbackMod = sums ? FiniteOr0(sums[1]) : 0.0f;
    const float amountMod = sums ? FiniteOr0(sums[2]) : 0.0f;
    // The knob ranges: feedback above 1 would grow the lines without bound.
    const float fb = ClampFloat(params->DFeedback + 0.9f * feedbackMod, 0.0f, kMaxDelayFeedback);
    const float amount = ClampFloat(params->DAmount + amountMod, 0.0f, 1.0f);
    const float straight = cross ? 0.0f : fb;
    const float crossed = cross ? fb : 0.0f;
    const float wet = amount <= 0.5f ? 2.0f * amount : 1.0f;
    const float dry = amount <= 0.5f ? 1.0f : 2.0f * (1.0f - amount);

    const int32_t writeL = mRun.write[0] % len;
    const int32_t writeR = mRun.write[1] % len;
    cEcho echo{mLines[0].get(), mLines[1].get(), len, writeL, writeR, 0, 0, straight, crossed, wet, dry};
    echo.readL = echo.writeL - left;
    echo.readR = echo.writeR - right;
    echo.readL += echo.readL < 0 ? len : 0;
    echo.readR += echo.readR < 0 ? len : 0;
    float* frame = buffer.Floats();
    uint32_t i = 0;
    // Four frames at once read only what earlier blocks wrote when both
    // delays are 4 samples or more.
    if (buffer.channels == 2 && left >= 4 && right >= 4)
        for (; i + 4 <= buffer.frames; i += 4, frame += 8)
            echo.FourFrames(frame);
    for (; i < buffer.frames; ++i, frame += buffer.channels)
        echo.Frame(frame);
    mRun.write[0] = echo.writeL;
    mRun.write[1] = echo.writeR;
}
