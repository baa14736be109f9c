#include "instruments/synth/ModMatrixEvaluator.h"

#include <cfloat>
#include <cstring>

#include "audio/SafeValues.h"
#include "audio/StereoLanes.h"

namespace
{
// Rows from here on read the patch's controller values, stored as they come.
constexpr int32_t kFirstController = cModMatrix::kSourceVelocity + 1;

enum eOscPar : int32_t
{
    kPan = 0,
    kMix = 1,
    kPitchA = 2,
    kPitchB = 3,
    kPitchAB = 4,
    kPitchAMinusB = 5,
};

// The sums a row of the oscillator destination adds to: one, or two for
// the pitch pairs, and the sign of the second.
struct cOscTargets
{
    float* first;
    float* second;
    float secondSign;
};

cOscTargets OscTargets(cModulationSums& sums, int32_t par)
{
    switch (par)
    {
    case kPan:
        return {&sums.oscPan, nullptr, 0.0f};
    case kMix:
        return {&sums.oscMix, nullptr, 0.0f};
    case kPitchA:
        return {&sums.oscPitchA, nullptr, 0.0f};
    case kPitchB:
        return {&sums.oscPitchB, nullptr, 0.0f};
    case kPitchAB:
        return {&sums.oscPitchA, &sums.oscPitchB, 1.0f};
    default:
        return {&sums.oscPitchA, &sums.oscPitchB, -1.0f};
    }
}

// The sum a destination's parameter addresses; the parameter is in range.
float* Target(cModulationSums& sums, int32_t dest, int32_t par)
{
    switch (dest)
    {
    case cModMatrix::kDestFilter:
        return par == 0 ? &sums.filterCutoff : &sums.filterQ;
    case cModMatrix::kDestFilterEnv:
        return &sums.filterEnv[par];
    case cModMatrix::kDestAmp:
        return &sums.ampAmount;
    case cModMatrix::kDestAmpEnv:
        return &sums.ampEnv[par];
    case cModMatrix::kDestAuxEnv:
        return &sums.auxEnv[par];
    case cModMatrix::kDestSample:
        return par == 0 ? &sums.sampleStart : &sums.sampleLength;
    default:
        return &sums.lfo[dest - cModMatrix::kDestLFO1][par];
    }
}

static_assert(sizeof(cModulationSums) == 33 * sizeof(float), "the sums are 33 four-byte words");

// Eight four-lane stores, written out: the compiler turns a clearing loop
// into a string store, slow to start for 132 bytes.
void ClearSums(cModulationSums& sums)
{
    float* lanes = reinterpret_cast<float*>(&sums);
    const cFourFrames::tLanes zero{};
    Store(lanes, zero);
    Store(lanes + 4, zero);
    Store(lanes + 8, zero);
    Store(lanes + 12, zero);
    Store(lanes + 16, zero);
    Store(lanes + 20, zero);
    Store(lanes + 24, zero);
    Store(lanes + 28, zero);
    sums.auxEnv[4] = 0.0f;
}

// Each sum that is not finite becomes +0. The length flag's word, a tiny
// number as a float, passes unchanged.
void ZeroNonFinite(cModulationSums& sums)
{
    using tBits = cFourFrames::tIndices;
    char* at = reinterpret_cast<char*>(&sums);
    for (size_t i = 0; i + 16 <= sizeof(sums); i += 16)
    {
        tBits x;
        Load(x, at + i);
        const cFourFrames::tLanes magnitude = cFourFrames::tLanes(x & 0x7fffffff);
        Store(at + i, x & tBits(magnitude <= FLT_MAX));
    }
    sums.auxEnv[4] = FiniteOr0(sums.auxEnv[4]);
}

// Every block for every voice: a branch-free compare of the rows' bytes.
bool SameRows(const cModMatrixRow* a, const cModMatrixRow* b)
{
    constexpr size_t kBytes = sizeof(cModMatrixRow) * cModMatrix::kRowCount;
    const char* x = reinterpret_cast<const char*>(a);
    const char* y = reinterpret_cast<const char*>(b);
    using tBits = cFourFrames::tIndices;
    tBits differ{};
    size_t at = 0;
    for (; at + 16 <= kBytes; at += 16)
    {
        tBits a, b;
        Load(a, x + at);
        Load(b, y + at);
        differ |= a ^ b;
    }
    uint32_t tailA = 0, tailB = 0;
    std::memcpy(&tailA, x + kBytes - sizeof(tailA), sizeof(tailA));
    std::memcpy(&tailB, y + kBytes - sizeof(tailB), sizeof(tailB));
    return (differ[0] | differ[1] | differ[2] | differ[3]) == 0 && tailA == tailB;
}
} // namespace

float cModMatrixEvaluator::VelocityValue(float velocity) { return ClampFloat((velocity - 0.2f) * 1.25f, 0.0f, 1.0f); }

uint32_t cModMatrixEvaluator::Refresh()
{
    if (matrix != mCompiledMatrix || (matrix && !SameRows(mCompiledRows, matrix->rows)))
        Compile();
    return mRoutedSources;
}

void cModMatrixEvaluator::Compile()
{
    mCompiledMatrix = matrix;
    mRouteCount = 0;
    mRoutedSources = 0;
    mLengthModulated = 0;
    sums = {};
    if (!matrix)
        return;
    std::memcpy(mCompiledRows, matrix->rows, sizeof(mCompiledRows));
    for (int32_t row = 0; row < cModMatrix::kRowCount; ++row)
    {
        const int32_t dest = matrix->GetActiveDest(row);
        if (dest == cModMatrix::kDestOff)
            continue;
        mRoutedSources |= 1u << row;
        const cModMatrixRow& r = mCompiledRows[row];
        // Any row on the length asks for the modulated length, whatever its amount.
        if (dest == cModMatrix::kDestSample && r.Par == 1)
            mLengthModulated = 1;
        if (dest < cModMatrix::kDestWaveShaper && (r.Amt != 0 || row >= kFirstController))
            AddRoute(row, dest, r);
    }
}

void cModMatrixEvaluator::AddRoute(int32_t row, int32_t dest, const cModMatrixRow& r)
{
    cRoute& route = mRoutes[mRouteCount++];
    route.amount = float(r.Amt) * 0.01f;
    route.source = uint8_t(row);
    route.second = kNoSecond;
    route.flags = 0;
    if (dest != cModMatrix::kDestOsc)
    {
        route.first = Offset(Target(sums, dest, r.Par));
        return;
    }
    if (row != cModMatrix::kSourceAuxEnv)
        route.flags |= kFlagCentred;
    const cOscTargets targets = OscTargets(sums, r.Par);
    route.first = Offset(targets.first);
    if (!targets.second)
        return;
    route.second = Offset(targets.second);
    if (targets.secondSign < 0.0f)
        route.flags |= kFlagSubtract;
}

// The byte offset of a sum in the sums.
uint8_t cModMatrixEvaluator::Offset(const float* sum) const
{
    return uint8_t(reinterpret_cast<const char*>(sum) - reinterpret_cast<const char*>(&sums));
}

// Only the sums a row adds to can come out non-finite; the others stay 0.
// Each row adds as the matrix reads: its value times (Amt / 100 x scale),
// centred sources shifted by -0.5 with the factor doubled for "Osc". A row
// of factor 0 adds a signed zero to a sum that starts at +0 and so is never
// -0 (short of an underflow to the very edge of the float range): it changes
// nothing and is skipped, as long as its value is finite.
// Only the controllers can carry any bits (0 x infinity clears their sum),
// so their rows always add.
void cModMatrixEvaluator::Evaluate(const cModSources& sources)
{
    Refresh();
    EvaluateRefreshed(sources);
}

void cModMatrixEvaluator::EvaluateRefreshed(const cModSources& sources)
{
    if (!matrix)
        return;
    ClearSums(sums);
    sums.sampleLengthModulated = mLengthModulated;
    float values[cModMatrix::kRowCount];
    float scales[cModMatrix::kRowCount];
    for (int32_t i = 0; i < 4; ++i)
    {
        values[i] = sources.lfoValue[i];
        scales[i] = sources.lfoDepth[i];
    }
    values[cModMatrix::kSourceAuxEnv] = sources.auxEnvOutput;
    scales[cModMatrix::kSourceAuxEnv] = sources.auxEnvAmount;
    values[cModMatrix::kSourceVelocity] = VelocityValue(sources.velocity);
    for (int32_t row = cModMatrix::kSourceVelocity; row < cModMatrix::kRowCount; ++row)
        scales[row] = 1.0f;
    for (int32_t row = kFirstController; row < cModMatrix::kRowCount; ++row)
        values[row] = sources.controllers ? sources.controllers[row - 2] : 0.0f;
    for (int32_t i = 0; i < mRouteCount; ++i)
    {
        const cRoute& route = mRoutes[i];
        const float scale = scales[route.source];
        if (scale == 0.0f)
            continue;
        float value = values[route.source];
        float e = route.amount * scale;
        if (route.flags & kFlagCentred)
        {
            value -= 0.5f;
            e *= 2.0f;
        }
        const float v = value * e;
        char* base = reinterpret_cast<char*>(&sums);
        *reinterpret_cast<float*>(base + route.first) += v;
        if (route.second == kNoSecond)
            continue;
        float& second = *reinterpret_cast<float*>(base + route.second);
        second = route.flags & kFlagSubtract ? second - v : second + v;
    }
    ZeroNonFinite(sums);
}
