#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/AudioBuffer.h"
#include "audio/WaveList.h"
#include "audio/Wavetable.h"
#include "WideVectorsComparison.h"
#include "base/File.h"

namespace
{
// A table file: level count, N, total, then the samples.
std::vector<uint8_t> TableFile(uint32_t levels, uint32_t length, uint32_t total, const std::vector<float>& samples)
{
    std::vector<uint8_t> bytes(12 + samples.size() * 4);
    const uint32_t header[3] = {levels, length, total};
    std::memcpy(bytes.data(), header, 12);
    if (!samples.empty())
        std::memcpy(bytes.data() + 12, samples.data(), samples.size() * 4);
    return bytes;
}

// Sample i of a counting table holds i units: exact in float, and below full scale.
constexpr float kUnit = 1.0f / 4096.0f;

// A valid pyramid of length N whose sample i holds i units.
std::vector<uint8_t> CountingTable(uint32_t length)
{
    std::vector<float> samples(2 * length - 1);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i) * kUnit;
    return TableFile(uint32_t(std::bit_width(length)), length, 2 * length - 1, samples);
}

// The samples of a pyramid of length N: a wobble with a step pattern, so
// that neighbouring reads and their interpolations all differ.
std::vector<float> WobblingSamples(uint32_t length)
{
    std::vector<float> samples(2 * length - 1);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(0.37 * double(i)) * 0.9 + 0.05 * double(i % 7));
    return samples;
}

bool ReadTable(cWavetable& table, const std::vector<uint8_t>& bytes)
{
    File::cFileMemoryRead stream(bytes.data(), int(bytes.size()));
    return table.Read(stream);
}

void Describe(cAudioBuffer& buffer, std::vector<float>& data, uint32_t frames, uint32_t channels = 1)
{
    data.assign(size_t(frames) * channels, -9.0f);
    buffer.Describe(kAudioFormatFloat, frames, channels, data.data());
}
} // namespace

TEST(WavetableTest, LevelsHalveDownToOneSampleOverTwiceTheLengthLessOne)
{
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, CountingTable(2048)));
    ASSERT_EQ(table.GetLevelCount(), 12);
    const float* start = table.GetLevel(0).samples;
    uint32_t offset = 0;
    for (int32_t i = 0; i < 12; ++i)
    {
        const cWavetable::cLevel& level = table.GetLevel(i);
        EXPECT_EQ(level.index, i);
        EXPECT_EQ(level.length, 2048u >> i);
        EXPECT_EQ(level.phaseMask, (2048u >> i) * 65536u - 1u);
        EXPECT_EQ(level.samples, start + offset);
        EXPECT_EQ(level.samples[0], float(offset) * kUnit);
        offset += level.length;
    }
    EXPECT_EQ(offset, 4095u);
}

// Damaged files must never size the pyramid: the table stays empty (and the
// wave silent) unless N is a power of two in 4..32768, the total is 2N - 1,
// the file holds exactly that many samples and every sample is a number of
// sane size.
TEST(WavetableTest, DamagedFilesLeaveTheTableEmpty)
{
    std::vector<float> four(7, 0.5f);
    std::vector<float> withNaN = four;
    withNaN[3] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> withInfinity = four;
    withInfinity[6] = std::numeric_limits<float>::infinity();
    std::vector<float> huge = four;
    huge[0] = -1e30f;
    std::vector<float> loudest = four;
    loudest[1] = -cWavetable::kMaxSample;
    struct cCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    std::vector<uint8_t> oneShort = TableFile(3, 4, 7, four);
    oneShort.pop_back();
    std::vector<uint8_t> oneLong = TableFile(3, 4, 7, four);
    oneLong.push_back(0);
    const cCase cases[] = {
        {"smallest valid table", TableFile(3, 4, 7, four), true},
        {"level count is not read", TableFile(99, 4, 7, four), true},
        {"N of 2", TableFile(2, 2, 3, std::vector<float>(3, 0.5f)), false},
        {"N not a power of two", TableFile(3, 6, 11, std::vector<float>(11, 0.5f)), false},
        {"N of 65536", TableFile(17, 65536, 131071, {}), false},
        {"N of 2^31", TableFile(32, 0x80000000u, 0xffffffffu, {}), false},
        {"N of 0", TableFile(0, 0, 0, {}), false},
        {"total not 2N - 1", TableFile(3, 4, 8, std::vector<float>(8, 0.5f)), false},
        {"one byte short", oneShort, false},
        {"one byte long", oneLong, false},
        {"header only", TableFile(3, 4, 7, {}), false},
        {"not a number", TableFile(3, 4, 7, withNaN), false},
        {"infinite", TableFile(3, 4, 7, withInfinity), false},
        {"far beyond full scale", TableFile(3, 4, 7, huge), false},
        {"loud but sane", TableFile(3, 4, 7, loudest), true},
        {"empty file", {}, false},
    };
    for (const cCase& c : cases)
    {
        cWavetable table("Test");
        ASSERT_TRUE(ReadTable(table, CountingTable(16))) << c.what;
        EXPECT_EQ(ReadTable(table, c.bytes), c.loads) << c.what;
        EXPECT_EQ(table.IsEmpty(), !c.loads) << c.what;
        if (c.loads)
        {
            EXPECT_EQ(table.GetLevelCount(), 3) << c.what;
        }
    }
}

// A step from a sample to the next, per 1/65536 of a sample, is a normal
// number only for samples no nearer zero than kMinSample; nearer, it may be
// sub-normal and round an interpolating read a third past both neighbours.
// Such samples load as zero; from kMinSample up they load as they are, and
// every read stays within the table's peak.
TEST(WavetableTest, SamplesNearerZeroThanTheSmallestKeptLoadAsZero)
{
    constexpr float kMin = cWavetable::kMinSample;
    const struct
    {
        const char* what;
        float first, second;         // the table's samples, alternating
        float firstRead, secondRead; // as they load
    } cases[] = {
        {"sub-normal beside zero", 0.0f, 0x1.8p-134f, 0.0f, 0.0f},
        {"smallest normal", 0x1p-126f, -0x1p-125f, 0.0f, 0.0f},
        {"normal but below the smallest kept", 0x1p-100f, 0x1.8p-100f, 0.0f, 0.0f},
        {"just below the smallest kept", std::nextafter(kMin, 0.0f), kMin, 0.0f, kMin},
        {"the smallest kept beside zero", -kMin, 0.0f, -kMin, 0.0f},
        {"quiet", 1e-20f, -3e-20f, 1e-20f, -3e-20f},
        {"full scale", 1.0f, -0.5f, 1.0f, -0.5f},
    };
    const float cycles[] = {0.001f, 0.02f, 0.49f, 3.0f, -0.1f};
    for (const auto& c : cases)
    {
        std::vector<float> samples(63);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = i % 2 ? c.second : c.first;
        cWavetable table("Test");
        ASSERT_TRUE(ReadTable(table, TableFile(6, 32, 63, samples))) << c.what;
        EXPECT_EQ(table.GetLevel(0).samples[0], c.firstRead) << c.what;
        EXPECT_EQ(table.GetLevel(0).samples[1], c.secondRead) << c.what;
        const float* loaded = table.GetLevel(0).samples;
        const float peak = std::max(std::fabs(loaded[0]), std::fabs(loaded[1]));
        for (float cycle : cycles)
        {
            cWavetableOsc osc;
            osc.SetTable(&table);
            std::vector<float> data;
            cAudioBuffer buffer;
            Describe(buffer, data, 64);
            osc.Render(cycle, buffer, 0.25f, true);
            for (size_t f = 0; f < data.size(); ++f)
                ASSERT_LE(std::fabs(data[f]), peak * 1.00001f) << c.what << ", " << cycle << " cycles, frame " << f;
        }
    }
}

TEST(WavetableTest, LevelChoiceFromTheStepInLevelZeroSamples)
{
    struct cCase
    {
        float step;
        int32_t wanted;
        int32_t played; // clamped to 0..9 for N = 2048
    };
    const cCase cases[] = {
        {0.5f, -1, 0}, {1.0f, 0, 0},  {2.0f, 0, 0},    {2.99f, 0, 0}, {3.0f, 1, 1},
        {6.0f, 2, 2},  {12.0f, 3, 3}, {0.0f, -127, 0}, {1e9f, 29, 9},
    };
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, CountingTable(2048)));
    for (const cCase& c : cases)
    {
        EXPECT_EQ(ChooseWaveLevel(c.step), c.wanted) << c.step;
        cWavetableOsc osc;
        osc.SetTable(&table);
        std::vector<float> data;
        cAudioBuffer buffer;
        Describe(buffer, data, 4);
        osc.Render(c.step / 2048.0f, buffer, 0.0f, false);
        EXPECT_EQ(osc.GetReader().level, c.played) << c.step;
        EXPECT_EQ(osc.GetWantedLevel(), c.wanted) << c.step;
    }
    // The shortest level played has four samples.
    EXPECT_EQ(table.GetLevel(9).length, 4u);
}

TEST(WavetableTest, LevelChangesOnlyWhenTheWantedOneMovesByMoreThanOne)
{
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, CountingTable(2048)));
    cWavetableOsc osc;
    osc.SetTable(&table);
    std::vector<float> data;
    cAudioBuffer buffer;
    Describe(buffer, data, 3);
    osc.Render(3.0f / 2048.0f, buffer, 0.0f, false); // level 1 from phase 0
    ASSERT_EQ(osc.GetReader().level, 1);
    osc.Render(6.0f / 2048.0f, buffer, 0.0f, false); // wants 2: kept
    EXPECT_EQ(osc.GetReader().level, 1);
    osc.Render(1.0f / 2048.0f, buffer, 0.0f, false); // wants 0: kept
    EXPECT_EQ(osc.GetReader().level, 1);
    osc.Render(12.0f / 2048.0f, buffer, 0.0f, false); // wants 3: taken
    EXPECT_EQ(osc.GetReader().level, 3);
}

TEST(WavetableTest, LevelChangeRescalesThePhase)
{
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, CountingTable(2048)));
    cWavetableReader reader;
    reader.table = &table;
    reader.phase = (1000u << 16) + 0x8000; // 1000.5 of 2048
    reader.SelectLevel(2);                 // 512 samples
    EXPECT_EQ(reader.level, 2);
    EXPECT_EQ(reader.phase, (250u << 16) + 0x2000);
}

// Reading steps the 16.16 phase and, with interpolation, blends neighbours
// (the last sample with the first).
TEST(WavetableTest, ReadsWithAndWithoutInterpolation)
{
    const std::vector<float> samples = {0.0f, 1.0f, 0.0f, -1.0f, 0.5f, -0.5f, 0.25f};
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, TableFile(3, 4, 7, samples)));
    for (bool interpolate : {false, true})
    {
        cWavetableOsc osc;
        osc.SetTable(&table);
        std::vector<float> data;
        cAudioBuffer buffer;
        Describe(buffer, data, 8, 2);
        osc.Render(0.5f / 4.0f, buffer, 0.0f, interpolate); // half a sample per frame
        const float plain[8] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, -1.0f};
        const float blended[8] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -0.5f};
        for (int f = 0; f < 8; ++f)
        {
            EXPECT_FLOAT_EQ(data[size_t(f) * 2], interpolate ? blended[f] : plain[f]) << f;
            EXPECT_EQ(data[size_t(f) * 2 + 1], -9.0f) << "the second channel is left alone";
        }
    }
}

// A contiguous channel is read four frames at a time, through the samples'
// stored steps; a strided one frame by frame from the samples. Both give the
// same values bit for bit, at pitches whose phase wraps mid-block, over
// blocks of every remainder, and so does a table made by the tools before
// and after its levels are finished.
TEST(WavetableTest, ContiguousAndStridedReadsAgreeExactly)
{
    const std::vector<float> samples = WobblingSamples(64);
    cWavetable loaded("Test");
    ASSERT_TRUE(ReadTable(loaded, TableFile(7, 64, 127, samples)));
    cWavetable made("Made");
    made.AllocateLevels(64);
    std::copy(samples.begin(), samples.end(), made.GetLevelSamples(0));
    for (const cWavetable* table : {&loaded, &made})
        for (bool interpolate : {false, true})
            for (float cycles : {0.0031f, 0.0457f, 0.21f})
            {
                cWavetableOsc contiguous, strided;
                contiguous.SetTable(table);
                strided.SetTable(table);
                for (uint32_t frames : {128u, 7u, 61u, 4u, 3u, 92u})
                {
                    std::vector<float> one, two;
                    cAudioBuffer a, b;
                    Describe(a, one, frames);
                    Describe(b, two, frames, 2);
                    contiguous.Render(cycles, a, 0.0f, interpolate);
                    strided.Render(cycles, b, 0.0f, interpolate);
                    for (uint32_t f = 0; f < frames; ++f)
                        ASSERT_EQ(std::bit_cast<uint32_t>(one[f]), std::bit_cast<uint32_t>(two[f * 2]))
                            << table->GetName() << " frame " << f << " of " << frames << " at " << cycles;
                }
                EXPECT_EQ(contiguous.GetReader().phase, strided.GetReader().phase);
            }
    const auto block = [](const cWavetable& table) {
        cWavetableOsc osc;
        osc.SetTable(&table);
        std::vector<float> data;
        cAudioBuffer buffer;
        Describe(buffer, data, 128);
        osc.Render(0.0457f, buffer, 0.0f, true);
        std::vector<uint32_t> bits(data.size());
        std::transform(data.begin(), data.end(), bits.begin(), [](float x) { return std::bit_cast<uint32_t>(x); });
        return bits;
    };
    const std::vector<uint32_t> fromSamples = block(made);
    made.FinishLevels();
    ASSERT_NE(made.GetLevel(0).steps, nullptr);
    EXPECT_EQ(block(made), fromSamples);
    EXPECT_EQ(block(loaded), fromSamples);
}

// A pair read gives, bit for bit, what the two separate reads and their
// combination give, and leaves both phases where they leave them; a block
// that is not a whole number of fours, or a table without steps, is refused
// untouched.
TEST(WavetableTest, PairReadMatchesTheSeparateReads)
{
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, TableFile(9, 256, 511, WobblingSamples(256))));
    struct cCase
    {
        bool interpolateA, interpolateB, ring;
        float mix, offsetB;
    };
    const cCase cases[] = {{true, true, false, 0.3f, 0.0f},  {true, false, false, 0.0f, 0.0f},
                           {false, true, false, 1.0f, 0.0f}, {false, false, false, 0.71f, 0.0f},
                           {true, true, true, 0.4f, 0.4f},   {false, true, true, 0.9f, 0.9f}};
    for (const cCase& c : cases)
    {
        cWavetableOsc pairA, pairB, soloA, soloB;
        for (cWavetableOsc* osc : {&pairA, &pairB, &soloA, &soloB})
            osc->SetTable(&table);
        for (float cyclesA : {0.0031f, 0.0457f, 0.013f})
        {
            const float cyclesB = cyclesA * 1.4983f;
            std::vector<float> pair, a, b;
            cAudioBuffer pairBuffer, aBuffer, bBuffer;
            Describe(pairBuffer, pair, 128);
            Describe(aBuffer, a, 128);
            Describe(bBuffer, b, 128);
            cWavetableOsc::cPair read{cyclesA, cyclesB, c.offsetB, c.mix, c.interpolateA, c.interpolateB, c.ring};
            ASSERT_TRUE(cWavetableOsc::RenderPair(pairA, pairB, read, pair.data(), 128));
            soloA.Render(cyclesA, aBuffer, 0.0f, c.interpolateA);
            soloB.Render(cyclesB, bBuffer, c.offsetB, c.interpolateB);
            for (size_t f = 0; f < 128; ++f)
            {
                const float expected = c.ring ? a[f] * b[f] : a[f] * (1.0f - c.mix) + b[f] * c.mix;
                ASSERT_EQ(std::bit_cast<uint32_t>(pair[f]), std::bit_cast<uint32_t>(expected)) << f;
            }
            EXPECT_EQ(pairA.GetReader().phase, soloA.GetReader().phase);
            EXPECT_EQ(pairB.GetReader().phase, soloB.GetReader().phase);
        }
    }
    cWavetableOsc a, b;
    a.SetTable(&table);
    b.SetTable(&table);
    std::vector<float> out(61, -9.0f);
    EXPECT_FALSE(cWavetableOsc::RenderPair(a, b, {0.01f, 0.02f, 0.0f, 0.5f, true, true, false}, out.data(), 61));
    cWavetable made("Made");
    made.AllocateLevels(256);
    b.SetTable(&made);
    EXPECT_FALSE(cWavetableOsc::RenderPair(a, b, {0.01f, 0.02f, 0.0f, 0.5f, true, true, false}, out.data(), 60));
    EXPECT_EQ(out, std::vector<float>(61, -9.0f));
    EXPECT_EQ(a.GetReader().phase, 0u);
    EXPECT_EQ(b.GetReader().phase, 0u);
}

// The 256-bit reads give, bit for bit, the four-frame reads' samples and
// phases, block after block, for every read mode; blocks of a whole number
// of fours or of no fours mix both builds within one block.
TEST(WavetableTest, WideReadsMatchTheFourFrameReads)
{
    ASSERT_TRUE(WideVectorsToCompare());
    const cRestoreWideVectors restore;
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, TableFile(9, 256, 511, WobblingSamples(256))));
    struct cRun
    {
        std::vector<float> out;
        uint32_t phaseA = 0, phaseB = 0;
    };
    const auto render = [&](bool wide, bool interpolateA, bool interpolateB, bool ring, uint32_t frames) {
        AllowWideVectors(wide);
        cWavetableOsc a, b, solo;
        for (cWavetableOsc* osc : {&a, &b, &solo})
            osc->SetTable(&table);
        cRun run;
        for (int block = 0; block < 3; ++block)
        {
            std::vector<float> pair(frames), single(frames);
            const float cycles = 0.0123f + 0.0217f * float(block);
            const cWavetableOsc::cPair read{cycles, cycles * 1.4983f, 0.3f, 0.37f, interpolateA, interpolateB, ring};
            if (!cWavetableOsc::RenderPair(a, b, read, pair.data(), frames))
                pair.clear();
            cAudioBuffer buffer;
            Describe(buffer, single, frames);
            solo.Render(cycles, buffer, 0.25f, interpolateA);
            run.out.insert(run.out.end(), pair.begin(), pair.end());
            run.out.insert(run.out.end(), single.begin(), single.end());
        }
        run.phaseA = a.GetReader().phase + solo.GetReader().phase;
        run.phaseB = b.GetReader().phase;
        return run;
    };
    for (uint32_t frames : {128u, 136u, 132u, 23u, 7u})
        for (int mode = 0; mode < 8; ++mode)
        {
            const bool interpolateA = mode & 1, interpolateB = mode & 2, ring = mode & 4;
            const cRun narrow = render(false, interpolateA, interpolateB, ring, frames);
            const cRun wide = render(true, interpolateA, interpolateB, ring, frames);
            ASSERT_EQ(wide.out.size(), narrow.out.size()) << frames << " frames, mode " << mode;
            ASSERT_EQ(std::memcmp(wide.out.data(), narrow.out.data(), narrow.out.size() * sizeof(float)), 0)
                << frames << " frames, mode " << mode;
            EXPECT_EQ(wide.phaseA, narrow.phaseA);
            EXPECT_EQ(wide.phaseB, narrow.phaseB);
        }
}

// Held pitches reuse the last block's level choice and step; a pitch that
// moves, or a phase restarted under a pending level change, is taken up as a
// reader of an identical table choosing afresh from the same state would.
TEST(WavetableTest, HeldPitchBlocksMatchAFreshChoice)
{
    const std::vector<uint8_t> file = TableFile(12, 2048, 4095, WobblingSamples(2048));
    cWavetable table("Test"), twin("Twin");
    ASSERT_TRUE(ReadTable(table, file));
    ASSERT_TRUE(ReadTable(twin, file));
    const float level1 = 3.0f / 2048.0f, level2 = 6.0f / 2048.0f, level4 = 24.0f / 2048.0f;
    struct cCase
    {
        const char* name;
        std::vector<float> cycles; // one per block
        int restartAt;             // the block before which the phase returns to 0, or -1
    };
    const cCase cases[] = {
        {"held", {level1, level1, level1, level1}, -1},
        {"small glide", {level1, level1, level1 * 1.01f, level1 * 1.01f, level1}, -1},
        {"jump of levels", {level1, level1, level4, level4, level1, level1}, -1},
        {"one level, then restart", {level1, level1, level2, level2, level2, level2}, 4},
        {"restart while held", {level2, level2, level2, level2}, 2},
    };
    for (bool interpolate : {false, true})
        for (const cCase& c : cases)
        {
            cWavetableOsc osc;
            osc.SetTable(&table);
            for (size_t block = 0; block < c.cycles.size(); ++block)
            {
                if (int(block) == c.restartAt)
                    osc.GetReader().phase = 0;
                // The same state over a different table pointer: nothing kept applies.
                cWavetableOsc fresh = osc;
                fresh.GetReader().table = &twin;
                std::vector<float> kept, chosen;
                cAudioBuffer keptBuffer, chosenBuffer;
                Describe(keptBuffer, kept, 128);
                Describe(chosenBuffer, chosen, 128);
                osc.Render(c.cycles[block], keptBuffer, 0.0f, interpolate);
                fresh.Render(c.cycles[block], chosenBuffer, 0.0f, interpolate);
                ASSERT_EQ(std::memcmp(kept.data(), chosen.data(), kept.size() * sizeof(float)), 0)
                    << c.name << " block " << block;
                EXPECT_EQ(osc.GetReader().level, fresh.GetReader().level) << c.name << " block " << block;
                EXPECT_EQ(osc.GetReader().phase, fresh.GetReader().phase) << c.name << " block " << block;
            }
        }
}

// An offset moves this block only; the next block carries on from the
// unshifted phase.
TEST(WavetableTest, PhaseOffsetAppliesToOneBlock)
{
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, CountingTable(2048)));
    const float cycles = 2.0f / 2048.0f; // two samples of level 0 per frame
    cWavetableOsc plain, shifted;
    plain.SetTable(&table);
    shifted.SetTable(&table);
    std::vector<float> a, b;
    cAudioBuffer ba, bb;
    Describe(ba, a, 16);
    Describe(bb, b, 16);
    plain.Render(cycles, ba, 0.0f, false);
    shifted.Render(cycles, bb, 0.0f, false);
    plain.Render(cycles, ba, 0.0f, false);
    shifted.Render(cycles, bb, 0.5f, false);
    for (int f = 0; f < 16; ++f)
        EXPECT_EQ(b[size_t(f)], std::fmod(a[size_t(f)] + 1024.0f * kUnit, 2048.0f * kUnit)) << f;
    plain.Render(cycles, ba, 0.0f, false);
    shifted.Render(cycles, bb, 0.0f, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(plain.GetReader().phase, shifted.GetReader().phase);
}

// However wild the pitch, the step, the offset and the sync period are
// clamped before they become integers.
TEST(WavetableTest, ExtremePitchesStayInsideTheTable)
{
    cWavetable table("Test");
    ASSERT_TRUE(ReadTable(table, CountingTable(2048)));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float cycles : {inf, -inf, nan, 1e30f, -1.0f, 0.0f})
        for (float extra : {inf, nan, 1e30f, -1e30f, 0.25f})
        {
            cWavetableOsc osc;
            osc.SetTable(&table);
            std::vector<float> data;
            cAudioBuffer buffer;
            Describe(buffer, data, 32);
            osc.Render(cycles, buffer, extra, true);
            osc.RenderRatio(cycles, buffer, extra, true);
            for (float x : data)
                EXPECT_TRUE(x >= 0.0f && x < 4095.0f * kUnit) << cycles << " " << extra;
        }
}
