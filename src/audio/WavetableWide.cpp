#include "audio/WavetableWide.h"

#include <cstring>
#include <immintrin.h>

// Every function here is built for AVX2 without fused multiply-add, so each
// lane rounds as the four-frame reads do. None calls out, so the vectors'
// upper halves are cleared once, on return.
#define WIDE __attribute__((target("avx2")))

namespace
{
// Eight frames' phases of one oscillator and their step.
struct cLanes
{
    __m256i phases;
    __m256i step;
    __m256i mask;

    WIDE explicit cLanes(const cWideTableRead& read)
    {
        const __m256i frame = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        mask = _mm256_set1_epi32(int32_t(read.mask));
        phases = _mm256_add_epi32(_mm256_mullo_epi32(frame, _mm256_set1_epi32(int32_t(read.increment))),
                                  _mm256_set1_epi32(int32_t(read.phase)));
        phases = _mm256_and_si256(phases, mask);
        step = _mm256_set1_epi32(int32_t(read.increment * 8));
    }

    WIDE void Advance() { phases = _mm256_and_si256(_mm256_add_epi32(phases, step), mask); }

    WIDE uint32_t First() const { return uint32_t(_mm256_cvtsi256_si32(phases)); }
};

// The lanes' whole sample indices, through memory: eight loads cost less
// than moving each lane out of its register.
struct cIndices
{
    alignas(32) uint32_t at[8];

    WIDE explicit cIndices(__m256i phases) { _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_srli_epi32(phases, 16)); }
};

WIDE inline double LoadPair(const float* steps, uint32_t index)
{
    double pair;
    std::memcpy(&pair, steps + 2 * size_t(index), sizeof(pair));
    return pair;
}

// Value + step x fraction, the pairs loaded as doubles so that each stays in
// one register: frames 0, 1, 4, 5 in one vector and 2, 3, 6, 7 in the
// other, so that one shuffle puts the values and the steps in frame order.
WIDE __m256 ReadInterpolated(const float* steps, __m256i phases)
{
    const cIndices index(phases);
    const __m256 low = _mm256_castpd_ps(_mm256_setr_pd(LoadPair(steps, index.at[0]), LoadPair(steps, index.at[1]),
                                                       LoadPair(steps, index.at[4]), LoadPair(steps, index.at[5])));
    const __m256 high = _mm256_castpd_ps(_mm256_setr_pd(LoadPair(steps, index.at[2]), LoadPair(steps, index.at[3]),
                                                        LoadPair(steps, index.at[6]), LoadPair(steps, index.at[7])));
    const __m256 values = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 differences = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 fraction = _mm256_cvtepi32_ps(_mm256_and_si256(phases, _mm256_set1_epi32(0xffff)));
    return _mm256_add_ps(values, _mm256_mul_ps(differences, fraction));
}

WIDE __m256 ReadNearest(const float* samples, __m256i phases)
{
    const cIndices index(phases);
    return _mm256_setr_ps(samples[index.at[0]], samples[index.at[1]], samples[index.at[2]], samples[index.at[3]],
                          samples[index.at[4]], samples[index.at[5]], samples[index.at[6]], samples[index.at[7]]);
}

template <bool kInterpolate>
WIDE __m256 Read(const cWideTableRead& read, const cLanes& lanes)
{
    return kInterpolate ? ReadInterpolated(read.steps, lanes.phases) : ReadNearest(read.samples, lanes.phases);
}

template <bool kInterpolate>
WIDE void ReadContiguous(cWideTableRead& read, float* out, uint32_t frames)
{
    cLanes lanes(read);
    for (uint32_t f = 0; f < frames; f += 8)
    {
        _mm256_storeu_ps(out + f, Read<kInterpolate>(read, lanes));
        lanes.Advance();
    }
    read.phase = lanes.First();
}

template <bool kInterpolateA, bool kInterpolateB, bool kRing>
WIDE void ReadPair(cWideTableRead& a, cWideTableRead& b, float mix, float* out, uint32_t frames)
{
    const __m256 mixA = _mm256_set1_ps(1.0f - mix), mixB = _mm256_set1_ps(mix);
    cLanes lanesA(a), lanesB(b);
    for (uint32_t f = 0; f < frames; f += 8)
    {
        const __m256 ya = Read<kInterpolateA>(a, lanesA);
        const __m256 yb = Read<kInterpolateB>(b, lanesB);
        const __m256 y = kRing ? _mm256_mul_ps(ya, yb) : _mm256_add_ps(_mm256_mul_ps(ya, mixA), _mm256_mul_ps(yb, mixB));
        _mm256_storeu_ps(out + f, y);
        lanesA.Advance();
        lanesB.Advance();
    }
    a.phase = lanesA.First();
    b.phase = lanesB.First();
}

template <bool kInterpolateA, bool kInterpolateB>
WIDE void ReadPairMode(cWideTableRead& a, cWideTableRead& b, bool ring, float mix, float* out, uint32_t frames)
{
    if (ring)
        ReadPair<kInterpolateA, kInterpolateB, true>(a, b, mix, out, frames);
    else
        ReadPair<kInterpolateA, kInterpolateB, false>(a, b, mix, out, frames);
}
} // namespace

WIDE void ReadContiguousWide(cWideTableRead& read, bool interpolate, float* out, uint32_t frames)
{
    if (interpolate)
        ReadContiguous<true>(read, out, frames);
    else
        ReadContiguous<false>(read, out, frames);
}

WIDE void ReadPairWide(cWideTableRead& a, cWideTableRead& b, bool interpolateA, bool interpolateB, bool ring,
                       float mix, float* out, uint32_t frames)
{
    if (interpolateA)
    {
        if (interpolateB)
            ReadPairMode<true, true>(a, b, ring, mix, out, frames);
        else
            ReadPairMode<true, false>(a, b, ring, mix, out, frames);
    }
    else if (interpolateB)
        ReadPairMode<false, true>(a, b, ring, mix, out, frames);
    else
        ReadPairMode<false, false>(a, b, ring, mix, out, frames);
}
