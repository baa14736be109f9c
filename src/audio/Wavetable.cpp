#include "audio/Wavetable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>

#include "audio/AudioBuffer.h"
#include "audio/WaveList.h"
#include "audio/StereoLanes.h"
#include "audio/WideVectors.h"
#include "base/File.h"
#include "base/FileSystemRegistry.h"

namespace
{
constexpr float kPhaseOne = 65536.0f; // 1.0 in 16.16
constexpr float kPhaseScale = 1.0f / 65536.0f;

cWavetable* gWaveBank[kWaveCount] = {};

// A float turned into a phase step or span: clamped in float first, so no
// pitch, however wild, converts out of range.
uint32_t ToPhase(float value, uint32_t limit)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(limit))
        return limit;
    return static_cast<uint32_t>(value);
}

// Whole samples of a phase offset, wrapped into the cycle's 16.16 range.
uint32_t OffsetPhase(float cycles, uint32_t length)
{
    if (cycles == 0.0f)
        return 0;
    float samples = static_cast<float>(length) * cycles;
    if (!std::isfinite(samples))
        return 0;
    samples = std::fmod(samples, static_cast<float>(length));
    return static_cast<uint32_t>(static_cast<int32_t>(samples)) << 16;
}

template <bool kInterpolate>
float ReadTable(const cWavetable::cLevel& level, uint32_t phase)
{
    const uint32_t i = phase >> 16;
    if constexpr (!kInterpolate)
        return level.samples[i];
    const float fraction = static_cast<float>(phase & 0xffff);
    if (level.steps)
        return level.steps[2 * i] + level.steps[2 * i + 1] * fraction;
    const float a = level.samples[i];
    const float b = level.samples[(i + 1) & (level.length - 1)];
    return a + (b - a) * fraction * kPhaseScale;
}

template <bool kInterpolate>
uint32_t ReadFree(const cWavetable::cLevel& level, uint32_t phase, uint32_t increment, cAudioBuffer& buffer)
{
    float* out = buffer.Floats();
    for (uint32_t f = 0; f < buffer.frames; ++f)
    {
        out[f * buffer.channels] = ReadTable<kInterpolate>(level, phase);
        phase = (phase + increment) & level.phaseMask;
    }
    return phase;
}

// The same into a contiguous channel, a width's frames at a time: frame
// n's phase is (phase + n x increment) masked, whichever way it is summed,
// as the mask keeps the low bits of a power of two. Every lane computes
// what the frame-by-frame read does, in the same single precision.

// One oscillator's read through a wave level: its tables and mask held
// here, where the stores into the block cannot alias them, its lanes'
// phases and their step.
template <class tWidth>
struct cTableLanes
{
    using tLanes = typename tWidth::tLanes;
    using tUints = typename tWidth::tUints;
    static constexpr int32_t kLanes = tWidth::kLanes;

    const float* steps;
    const float* samples;
    tUints mask, phases, step;

    __attribute__((always_inline)) cTableLanes(const cWavetable::cLevel& level, uint32_t phase, uint32_t increment)
        : steps(level.steps)
        , samples(level.samples)
        , mask(tUints{} + level.phaseMask)
        , phases((tUints(tWidth::kFrames) * increment + phase) & level.phaseMask)
        , step(tUints{} + increment * kLanes)
    {
    }

    // The lanes' whole sample indices. Four lanes go through memory, where
    // loads cost less than moving each lane out of its register; eight are
    // faster moved out of the register.
    __attribute__((always_inline)) void Indices(uint32_t (&at)[kLanes]) const
    {
        Store(at, tUints(phases >> 16));
        if constexpr (kLanes == 4)
            asm("" : "+m"(at));
    }

    // Samples and their steps, one load of a pair each, the pair moved as
    // one double so that it stays in a register. The pairs go in so that
    // each 128-bit half splits into values and steps by itself.
    __attribute__((always_inline)) void ReadInterpolated(tLanes& y) const
    {
        uint32_t at[kLanes];
        Indices(at);
        typename tWidth::tPairs front, back;
        for (int32_t j = 0; j < kLanes / 2; ++j)
        {
            const int32_t k = (j / 2) * 4 + j % 2;
            double pair;
            Load(pair, steps + 2 * size_t(at[k]));
            front[j] = pair;
            Load(pair, steps + 2 * size_t(at[k + 2]));
            back[j] = pair;
        }
        const tLanes low = (tLanes)front, high = (tLanes)back;
        tLanes values, differences;
        tWidth::Evens(low, high, values);
        tWidth::Odds(low, high, differences);
        const tLanes fraction = __builtin_convertvector(typename tWidth::tIndices(phases & 0xffff), tLanes);
        y = values + differences * fraction;
    }

    __attribute__((always_inline)) void ReadNearest(tLanes& y) const
    {
        uint32_t at[kLanes];
        Indices(at);
        for (int32_t k = 0; k < kLanes; ++k)
            y[k] = samples[at[k]];
    }

    template <bool kInterpolate>
    __attribute__((always_inline)) void Next(tLanes& y)
    {
        if constexpr (kInterpolate)
            ReadInterpolated(y);
        else
            ReadNearest(y);
        phases = (phases + step) & mask;
    }
};

// Whole groups of a width's frames into out; returns the phase after them.
template <class tWidth, bool kInterpolate>
__attribute__((always_inline)) inline uint32_t ReadContiguous(const cWavetable::cLevel& level, uint32_t phase,
                                                              uint32_t increment, float* out, uint32_t frames)
{
    cTableLanes<tWidth> lanes(level, phase, increment);
    for (uint32_t f = 0; f + tWidth::kLanes <= frames; f += tWidth::kLanes)
    {
        typename tWidth::tLanes y;
        lanes.template Next<kInterpolate>(y);
        Store(out + f, y);
    }
    return lanes.phases[0];
}

template <bool kInterpolate>
__attribute__((target("avx2"))) uint32_t ReadContiguousWide(const cWavetable::cLevel& level, uint32_t phase,
                                                            uint32_t increment, float* out, uint32_t frames)
{
    return ReadContiguous<cEightFrames, kInterpolate>(level, phase, increment, out, frames);
}

template <bool kInterpolate>
uint32_t ReadFreeContiguous(const cWavetable::cLevel& level, uint32_t phase, uint32_t increment, float* out,
                            uint32_t frames)
{
    uint32_t f = 0;
    if (!kInterpolate || level.steps)
    {
        if (frames >= 8 && HasWideVectors())
        {
            f = frames & ~7u;
            phase = ReadContiguousWide<kInterpolate>(level, phase, increment, out, f);
        }
        if (frames - f >= 4)
        {
            const uint32_t groups = (frames - f) & ~3u;
            phase = ReadContiguous<cFourFrames, kInterpolate>(level, phase, increment, out + f, groups);
            f += groups;
        }
    }
    for (; f < frames; ++f)
    {
        out[f] = ReadTable<kInterpolate>(level, phase);
        phase = (phase + increment) & level.phaseMask;
    }
    return phase;
}

// As the oscillators' separate reads and their combination compute it,
// lane by lane in the same single precision: a x b when ring, else
// a x (1 - mix) + b x mix. frames is a whole number of the width's.
template <class tWidth, bool kInterpolateA, bool kInterpolateB, bool kRing>
__attribute__((always_inline)) inline void ReadPair(cTableLanes<tWidth>& a, cTableLanes<tWidth>& b, float mix,
                                                    float* out, uint32_t frames)
{
    const float mixA = 1.0f - mix, mixB = mix;
    for (uint32_t f = 0; f < frames; f += tWidth::kLanes)
    {
        typename tWidth::tLanes ya, yb;
        a.template Next<kInterpolateA>(ya);
        b.template Next<kInterpolateB>(yb);
        if constexpr (kRing)
            Store(out + f, ya * yb);
        else
            Store(out + f, ya * mixA + yb * mixB);
    }
}

template <class tWidth, bool kInterpolateA, bool kInterpolateB>
__attribute__((always_inline)) inline void ReadPairMode(cTableLanes<tWidth>& a, cTableLanes<tWidth>& b, bool ring,
                                                        float mix, float* out, uint32_t frames)
{
    if (ring)
        ReadPair<tWidth, kInterpolateA, kInterpolateB, true>(a, b, mix, out, frames);
    else
        ReadPair<tWidth, kInterpolateA, kInterpolateB, false>(a, b, mix, out, frames);
}

// The pair's reads from the phases given; the phases after them come back.
template <class tWidth>
__attribute__((always_inline)) inline void
ReadPairOfWidth(const cWavetable::cLevel& levelA, const cWavetable::cLevel& levelB, uint32_t& phaseA, uint32_t& phaseB,
                uint32_t incrementA, uint32_t incrementB, const cWavetableOsc::cPair& pair, float* out, uint32_t frames)
{
    cTableLanes<tWidth> a(levelA, phaseA, incrementA), b(levelB, phaseB, incrementB);
    if (pair.interpolateA)
    {
        if (pair.interpolateB)
            ReadPairMode<tWidth, true, true>(a, b, pair.ring, pair.mix, out, frames);
        else
            ReadPairMode<tWidth, true, false>(a, b, pair.ring, pair.mix, out, frames);
    }
    else if (pair.interpolateB)
        ReadPairMode<tWidth, false, true>(a, b, pair.ring, pair.mix, out, frames);
    else
        ReadPairMode<tWidth, false, false>(a, b, pair.ring, pair.mix, out, frames);
    phaseA = a.phases[0];
    phaseB = b.phases[0];
}

__attribute__((target("avx2"))) void ReadPairWide(const cWavetable::cLevel& levelA, const cWavetable::cLevel& levelB,
                                                  uint32_t& phaseA, uint32_t& phaseB, uint32_t incrementA,
                                                  uint32_t incrementB, const cWavetableOsc::cPair& pair, float* out,
                                                  uint32_t frames)
{
    ReadPairOfWidth<cEightFrames>(levelA, levelB, phaseA, phaseB, incrementA, incrementB, pair, out, frames);
}

template <bool kInterpolate>
uint32_t ReadFreeInto(const cWavetable::cLevel& level, uint32_t phase, uint32_t increment, cAudioBuffer& buffer)
{
    if (buffer.channels == 1)
        return ReadFreeContiguous<kInterpolate>(level, phase, increment, buffer.Floats(), buffer.frames);
    return ReadFree<kInterpolate>(level, phase, increment, buffer);
}

template <bool kInterpolate>
void ReadSynced(const cWavetable::cLevel& level, cWavetableReader& reader, uint32_t increment, uint32_t period,
                cAudioBuffer& buffer)
{
    float* out = buffer.Floats();
    for (uint32_t f = 0; f < buffer.frames; ++f)
    {
        out[f * buffer.channels] = ReadTable<kInterpolate>(level, reader.phase);
        reader.syncCounter += increment;
        if (reader.syncCounter > period)
        {
            reader.syncCounter -= period;
            reader.phase = 0;
        }
        else
            reader.phase = (reader.phase + increment) & level.phaseMask;
    }
}

void WriteSilence(cAudioBuffer& buffer)
{
    float* out = buffer.Floats();
    for (uint32_t f = 0; f < buffer.frames; ++f)
        out[f * buffer.channels] = 0.0f;
}
} // namespace

cWavetable::cWavetable(const char* name) : mName(name) {}

bool cWavetable::Load()
{
    cGenStringFixed<260> path("Modules/Kest/Wavetables/");
    path.AppendCString(mName.CStr());
    path.AppendCString(".tbl");
    if (!gFileSystemRegistry)
        return false;
    std::unique_ptr<File::cFile> stream(gFileSystemRegistry->OpenIn("Res", path, File::kModeRead, 0));
    if (!stream)
        return false;
    const bool read = Read(*stream);
    stream->Close(false);
    return read;
}

bool cWavetable::Read(File::cFile& stream)
{
    Clear();
    uint32_t levelCount = 0, length = 0, total = 0;
    stream.SerialiseUInt32(&levelCount);
    stream.SerialiseUInt32(&length);
    stream.SerialiseUInt32(&total);
    if (length < kMinLength || length > kMaxLength || !std::has_single_bit(length) || total != 2 * length - 1)
        return false;
    const int bytes = static_cast<int>(total * sizeof(float));
    if (stream.GetLength() != kHeaderBytes + bytes)
        return false;
    AllocateLevels(length);
    bool sound = stream.Read(mSamples.GetData(), bytes) == bytes;
    for (uint32_t i = 0; sound && i < total; ++i)
    {
        const float magnitude = std::fabs(mSamples[i]);
        sound = magnitude <= kMaxSample; // false for a non-number too
        if (magnitude < kMinSample)
            mSamples[i] = 0.0f;
    }
    if (!sound)
        Clear();
    else
        FinishLevels();
    return sound;
}

void cWavetable::AllocateLevels(uint32_t length)
{
    uint32_t count = 0, total = 0;
    for (uint32_t n = length; n >= 1; n /= 2)
    {
        ++count;
        total += n;
    }
    mLevels.Resize(count, kHeapArrayForce);
    mSamples.Resize(total, kHeapArrayForce);
    mSteps.Free();
    std::fill_n(mSamples.GetData(), total, 0.0f);
    const float* start = mSamples.GetData();
    uint32_t n = length;
    for (uint32_t i = 0; i < count; ++i, n /= 2)
    {
        mLevels[i] = {static_cast<int32_t>(i), n * 65536u - 1u, n, start};
        start += n;
    }
}

float* cWavetable::GetLevelSamples(int32_t index)
{
    return mSamples.GetData() + (GetLevel(index).samples - mSamples.GetData());
}

// The step is the difference a read would take, b - a, in the same single
// precision, already in units of the phase's fraction: 2^-16 is a power of
// two, so step x fraction rounds as (b - a) x fraction x 2^-16 does and a read
// through it gives the same value, with one multiply fewer. (Only steps below
// 2^-110 would round apart; a table read from a file has none, see
// kMinSample.)
void cWavetable::FinishLevels()
{
    mSteps.Resize(mSamples.GetCount() * 2, kHeapArrayForce);
    float* out = mSteps.GetData();
    for (uint32_t i = 0; i < mLevels.GetCount(); ++i)
    {
        cLevel& level = mLevels[i];
        for (uint32_t n = 0; n < level.length; ++n)
        {
            const float a = level.samples[n];
            out[2 * n] = a;
            out[2 * n + 1] = (level.samples[(n + 1) & (level.length - 1)] - a) * kPhaseScale;
        }
        level.steps = out;
        out += 2 * level.length;
    }
}

void cWavetable::Clear()
{
    mLevels.Free();
    mSamples.Free();
    mSteps.Free();
}

int32_t cWavetableReader::ClampLevel(int32_t wanted) const
{
    const int32_t highest = table->GetLevelCount() - 3;
    if (wanted > highest)
        wanted = highest;
    if (wanted < 0)
        wanted = 0;
    return wanted;
}

void cWavetableReader::SelectLevel(int32_t wanted)
{
    wanted = ClampLevel(wanted);
    if (wanted == level)
        return;
    const uint64_t from = table->GetLevel(level).length;
    const uint64_t to = table->GetLevel(wanted).length;
    const uint64_t whole = (phase >> 16) * to / from;
    const uint64_t fraction = (phase & 0xffff) * to / from;
    phase = static_cast<uint32_t>((whole << 16) + fraction);
    level = wanted;
}

int32_t ChooseWaveLevel(float step)
{
    const uint32_t bits = std::bit_cast<uint32_t>(step);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xff) - 128;
    const float mantissa = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f800000u); // 1..2
    return static_cast<int32_t>(static_cast<float>(exponent) + mantissa - 0.5f);
}

void cWavetableOsc::Reset()
{
    mWantedLevel = 0;
    mReader = cWavetableReader();
    mLevelCache = cLevelCache();
}

void cWavetableOsc::SetTable(const cWavetable* table)
{
    mReader.table = table;
    mReader.phase = 0;
    mReader.syncCounter = 0;
    mReader.level = 0;
    mLevelCache = cLevelCache();
}

// A level changes only when the wanted one moves by more than one, so small
// pitch movements do not flip between tables.
int32_t cWavetableOsc::ChooseLevel(float cyclesPerSample)
{
    const float step = static_cast<float>(mReader.table->GetLevel(0).length) * cyclesPerSample;
    const int32_t wanted = ChooseWaveLevel(step);
    const int32_t moved = wanted - mWantedLevel;
    if (moved > 1 || moved < -1 || mReader.phase == 0)
    {
        mReader.SelectLevel(wanted);
        mWantedLevel = wanted;
    }
    return wanted;
}

const cWavetable::cLevel* cWavetableOsc::BeginBlock(float cyclesPerSample, cAudioBuffer& buffer, uint32_t& increment)
{
    const cWavetable::cLevel* level = BeginLevel(cyclesPerSample, increment);
    if (!level)
        WriteSilence(buffer);
    return level;
}

const cWavetable::cLevel* cWavetableOsc::BeginLevel(float cyclesPerSample, uint32_t& increment)
{
    if (!mReader.table || mReader.table->IsEmpty())
        return nullptr;
    // With the wanted level settled and the reader on its clamped level,
    // choosing again at the same pitch is a no-op, phase or not.
    const uint32_t cyclesBits = std::bit_cast<uint32_t>(cyclesPerSample);
    cLevelCache& cache = mLevelCache;
    if (cache.table == mReader.table && cache.cyclesBits == cyclesBits && cache.level == mReader.level &&
        cache.wanted == mWantedLevel)
    {
        increment = cache.increment;
        return &mReader.table->GetLevel(mReader.level);
    }
    const int32_t wanted = ChooseLevel(cyclesPerSample);
    const cWavetable::cLevel& level = mReader.table->GetLevel(mReader.level);
    increment = ToPhase(static_cast<float>(level.length) * cyclesPerSample * kPhaseOne, level.phaseMask);
    const bool settled = mWantedLevel == wanted && mReader.level == mReader.ClampLevel(wanted);
    cache = settled ? cLevelCache{mReader.table, cyclesBits, mWantedLevel, mReader.level, increment} : cLevelCache();
    return &level;
}

// Choosing a level twice at one pitch chooses the same, so a refusal after
// the levels are chosen leaves the separate reads what they would have had.
bool cWavetableOsc::RenderPair(cWavetableOsc& a, cWavetableOsc& b, const cPair& pair, float* out, uint32_t frames)
{
    if (frames == 0 || frames % 4 != 0)
        return false;
    uint32_t incrementA = 0, incrementB = 0;
    const cWavetable::cLevel* levelA = a.BeginLevel(pair.cyclesA, incrementA);
    const cWavetable::cLevel* levelB = levelA ? b.BeginLevel(pair.cyclesB, incrementB) : nullptr;
    if (!levelB || !levelA->steps || !levelB->steps)
        return false;
    const uint32_t offsetB = OffsetPhase(pair.offsetB, levelB->length);
    uint32_t phaseA = a.mReader.phase & levelA->phaseMask;
    uint32_t phaseB = (b.mReader.phase + offsetB) & levelB->phaseMask;
    if (frames % 8 == 0 && HasWideVectors())
        ReadPairWide(*levelA, *levelB, phaseA, phaseB, incrementA, incrementB, pair, out, frames);
    else
        ReadPairOfWidth<cFourFrames>(*levelA, *levelB, phaseA, phaseB, incrementA, incrementB, pair, out, frames);
    a.mReader.phase = phaseA;
    // The offset belongs to this block only.
    b.mReader.phase = (phaseB - offsetB) & levelB->phaseMask;
    return true;
}

void cWavetableOsc::Render(float cyclesPerSample, cAudioBuffer& buffer, float phaseOffset, bool interpolate)
{
    uint32_t increment = 0;
    const cWavetable::cLevel* read = BeginBlock(cyclesPerSample, buffer, increment);
    if (!read)
        return;
    const cWavetable::cLevel& level = *read;
    const uint32_t offset = OffsetPhase(phaseOffset, level.length);
    uint32_t phase = (mReader.phase + offset) & level.phaseMask;
    phase = interpolate ? ReadFreeInto<true>(level, phase, increment, buffer)
                        : ReadFreeInto<false>(level, phase, increment, buffer);
    // The offset belongs to this block only.
    mReader.phase = (phase - offset) & level.phaseMask;
}

void cWavetableOsc::RenderRatio(float cyclesPerSample, cAudioBuffer& buffer, float ratio, bool interpolate)
{
    uint32_t increment = 0;
    const cWavetable::cLevel* read = BeginBlock(cyclesPerSample, buffer, increment);
    if (!read)
        return;
    const cWavetable::cLevel& level = *read;
    // Kept below 2^31 so the sync counter plus a step cannot wrap.
    const uint32_t period = ToPhase(static_cast<float>(level.length) * ratio, 32767) << 16;
    if (interpolate)
        ReadSynced<true>(level, mReader, increment, period, buffer);
    else
        ReadSynced<false>(level, mReader, increment, period, buffer);
}

void BuildWaveTables()
{
    int32_t missing = 0;
    for (int32_t wave = 0; wave < kWaveCount; ++wave)
    {
        if (!WaveHasTable(wave))
            continue;
        delete gWaveBank[wave];
        gWaveBank[wave] = new cWavetable(kWaveNames[wave]);
        if (!gWaveBank[wave]->Load())
            ++missing;
    }
    // Those waves stay silent; the program goes on.
    if (missing > 0)
        std::fprintf(stderr, "%d wave tables are missing or damaged under Modules/Kest/Wavetables\n", int(missing));
}

void FreeWaveTables()
{
    for (cWavetable*& table : gWaveBank)
    {
        delete table;
        table = nullptr;
    }
}

const cWavetable* GetWaveTable(int32_t wave)
{
    if (wave < 0 || wave >= kWaveCount)
        return nullptr;
    return gWaveBank[wave];
}
