/*
 * Computes the samples of wavetable levels in place, from closed forms, harmonic series, recipes
 * or imported integers, and can write a finished table out. Each fill takes its length from the
 * level itself, so the pyramid must be sized before the call. Import reads its whole file before
 * it touches the table, then settles level after level with the same sine fill and normalising
 * that callers can use directly.
 */
#include "instruments/synth/WavetableTools.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/Wavetable.h"
#include "base/File.h"
#include "base/FileSystemRegistry.h"

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kSilentPeak = 1e-6f;
constexpr double kFullScale = 2147483648.0; // 2^31
constexpr float kSmallFirstSample = 0.1f;

uint32_t LevelLength(const cWavetable& table, int32_t level) { return table.GetLevel(level).length; }

// Fills a level with the sum over j of weight(j) x wave(j theta), theta
// running over one cycle from `start`.
template <class tWeight, class tWave>
void FillSeries(cWavetable& table, int32_t level, int32_t harmonics, double start, tWeight weight, tWave wave)
{
    const uint32_t n = LevelLength(table, level);
    float* out = table.GetLevelSamples(level);
    for (uint32_t i = 0; i < n; ++i)
    {
        // The product with kTwoPi comes first, so i / n is not an integer division. With n = 4 and
        // a start of -pi, theta takes -pi, -pi/2, 0 and pi/2.
        const double theta = kTwoPi * i / n + start;
        double sum = 0.0;
        // Nothing here limits harmonics to what the level's length can hold, so the caller picks
        // the count for each level. A count of 0 leaves the level silent.
        for (int32_t j = 1; j <= harmonics; ++j)
            sum += weight(j) * wave(j * theta);
        out[i] = float(sum);
    }
}

double Sine(double x) { return std::sin(x); }

double Cosine(double x) { return std::cos(x); }

bool IsOdd(int32_t j) { return (j & 1) != 0; }
} // namespace

void FillSineLevel(cWavetable& table, int32_t level)
{
    const uint32_t n = LevelLength(table, level);
    float* out = table.GetLevelSamples(level);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = float(std::sin(kTwoPi * i / n));
}

void FillSquareLevel(cWavetable& table, int32_t level)
{
    const uint32_t n = LevelLength(table, level);
    float* out = table.GetLevelSamples(level);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = i < n / 2 ? -1.0f : 1.0f;
}

void FillRampLevel(cWavetable& table, int32_t level)
{
    const uint32_t n = LevelLength(table, level);
    float* out = table.GetLevelSamples(level);
    // Ends one step short of +1: for n = 4 the samples are -1, -0.5, 0 and 0.5, and the wrap to
    // the next cycle makes the jump.
    for (uint32_t i = 0; i < n; ++i)
        out[i] = float(2.0 * i / n - 1.0);
}

void FillSawtoothLevel(cWavetable& table, int32_t level, int32_t harmonics)
{
    // Starting at -pi puts the first sample at a zero crossing and the jump, at theta 0, in the
    // middle of the level. The sum can pass 1 from two harmonics on, so a unit peak needs
    // NormaliseLevel afterwards.
    FillSeries(
        table, level, harmonics, -std::numbers::pi, [](int32_t j) { return 1.0 / j; }, Sine);
}

void FillBandLimitedSquareLevel(cWavetable& table, int32_t level, int32_t harmonics)
{
    // With the minus sign the first half, theta from -pi to 0, comes out positive, near pi/4, and
    // the second half negative.
    FillSeries(
        table, level, harmonics, -std::numbers::pi, [](int32_t j) { return IsOdd(j) ? -1.0 / j : 0.0; }, Sine);
}

void FillTriangleLevel(cWavetable& table, int32_t level, int32_t harmonics)
{
    // Starts at its trough and peaks at theta 0, mid-level, near pi^2/8 or 1.23 either way. The
    // square of j is taken in double because it would overflow int32_t above j = 46340.
    FillSeries(
        table, level, harmonics, -std::numbers::pi, [](int32_t j) { return IsOdd(j) ? 1.0 / (double(j) * j) : 0.0; },
        Cosine);
}

void FillHarmonicLevel(cWavetable& table, int32_t level, const cHarmonic* recipe, int32_t count, int32_t harmonics,
                       double gain)
{
    const uint32_t n = LevelLength(table, level);
    // The smaller limit keeps the loop inside the recipe and within the level's band; at 0 the
    // level becomes silent.
    const int32_t highest = std::min(count, harmonics);
    // One cycle of sine and cosine; harmonic h reads it at (h i) mod n.
    std::vector<double> sine(n), cosine(n), sum(n, 0.0);
    for (uint32_t i = 0; i < n; ++i)
    {
        sine[i] = std::sin(kTwoPi * i / n);
        cosine[i] = std::cos(kTwoPi * i / n);
    }
    for (int32_t h = 1; h <= highest; ++h)
    {
        const cHarmonic& a = recipe[h - 1];
        if (a.sine == 0.0 && a.cosine == 0.0)
            continue;
        for (uint32_t i = 0; i < n; ++i)
        {
            // Harmonic h moves h whole steps per sample, so its phase falls exactly on a table
            // entry: with n = 8, h = 3 and i = 5, 15 mod 8 reads entry 7. The product is 64-bit
            // because h times i may pass 32 bits.
            const size_t k = size_t((uint64_t(h) * i) % n);
            sum[i] += a.sine * sine[k] + a.cosine * cosine[k];
        }
    }
    float* out = table.GetLevelSamples(level);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = float(sum[i] * gain);
}

float NormaliseLevel(cWavetable& table, int32_t level)
{
    const uint32_t n = LevelLength(table, level);
    const float* samples = table.GetLevelSamples(level);
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    // The threshold avoids dividing by zero and raising rounding noise to full level. A peak of
    // 0.25 gives a gain of 4.
    const float gain = peak < kSilentPeak ? 0.0f : 1.0f / peak;
    ScaleLevel(table, level, gain);
    return gain;
}

void ScaleLevel(cWavetable& table, int32_t level, float gain)
{
    const uint32_t n = LevelLength(table, level);
    float* samples = table.GetLevelSamples(level);
    for (uint32_t i = 0; i < n; ++i)
        samples[i] *= gain;
}

bool ImportWavetable(cWavetable& table, const char* path)
{
    if (table.IsEmpty() || !gFileSystemRegistry)
        return false;
    std::unique_ptr<File::cFile> stream(
        gFileSystemRegistry->OpenIn("Assets", cGenStringFixed<260>(path), File::kModeRead, 0));
    if (!stream)
        return false;
    // Only whole samples that fit the pyramid are read.
    const uint32_t total = table.GetSampleCount();
    // A negative length counts as 0, and the division drops a trailing part of a sample: 4099
    // bytes give 1024 words.
    const uint32_t stored = uint32_t(std::max(stream->GetLength(), 0)) / 4;
    std::vector<int32_t> words(std::min(stored, total));
    const int bytes = int(words.size() * 4);
    // An empty file counts as read and leads to a table of sines; a read that comes up short
    // fails, before the table has changed.
    const bool read = bytes == 0 || stream->Read(words.data(), bytes) == bytes;
    stream->Close(false);
    if (!read)
        return false;

    // Relies on the levels lying one after another from level 0's samples, so that one pass puts
    // each word into its level.
    float* samples = table.GetLevelSamples(0);
    std::fill_n(samples, total, 0.0f);
    for (size_t i = 0; i < words.size(); ++i)
        samples[i] = float(double(words[i]) / kFullScale);
    // Covered is the offset of the current level. With levels of 4, 2 and 1 samples and 5 words,
    // level 0 ends at 4 and is kept, level 1 would end at 6 and is replaced, and level 2 is set to
    // 0.
    uint32_t covered = 0;
    const int32_t levels = table.GetLevelCount();
    for (int32_t level = 0; level < levels; ++level)
    {
        const uint32_t n = LevelLength(table, level);
        if (n == 1)
            table.GetLevelSamples(level)[0] = 0.0f;
        else if (covered + n <= words.size())
            NormaliseLevel(table, level);
        else
        {
            // A sine of few samples may miss its crest, as with 6 samples, whose peak is 0.866,
            // hence the normalising. Two samples are sin 0 and sin pi, both practically 0, so that
            // level ends silent.
            FillSineLevel(table, level);
            NormaliseLevel(table, level);
        }
        covered += n;
        // Tested after normalising, so the limit of 0.1 is relative to a peak of 1.
        float& first = table.GetLevelSamples(level)[0];
        if (std::fabs(first) < kSmallFirstSample)
            first = 0.0f;
    }
    return true;
}

bool ExportWavetable(const cWavetable& table)
{
    if (table.IsEmpty() || !gFileSystemRegistry)
        return false;
    cGenStringFixed<260> path("Modules/Kest/Wavetables/");
    path.AppendCString(table.GetName());
    path.AppendCString(".tbl");
    std::unique_ptr<File::cFile> stream(
        gFileSystemRegistry->OpenIn("Res", path, File::kModeWrite, File::kFlagSafeWrite | File::kFlagDropBackup));
    if (!stream)
        return false;
    uint32_t header[3] = {uint32_t(table.GetLevelCount()), table.GetLevel(0).length, table.GetSampleCount()};
    const int bytes = int(table.GetSampleCount() * sizeof(float));
    bool written = stream->Write(header, sizeof header) == int(sizeof header);
    // The samples are skipped once the header has failed, and a count short of the full size is a
    // failure too.
    written = written && stream->Write(table.GetSamples(), bytes) == bytes;
    // A failed write is discarded, so the previous file stays.
    return stream->Close(!written) && written;
}
