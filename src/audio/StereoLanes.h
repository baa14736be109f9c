#pragma once
#include <emmintrin.h>

#include <cstdint>

// The engine's vector vocabulary: lanes of 4 and 8 floats and the few
// operations its loops need, written with the vector extensions that GCC
// and clang share (an intrinsic only where neither finds the one
// instruction), so that no loop outside this header spells an intrinsic.
//
// The rule for the 256-bit build: a wide loop is written once, as a
// template over a width, cFourFrames (128-bit vectors of four lanes) or
// cEightFrames (256-bit vectors of eight). The 128-bit build instantiates it
// plainly; the 256-bit build instantiates it in a short wrapper marked
// __attribute__((target("avx2"))), which the caller takes only where
// HasWideVectors() (audio/WideVectors.h) says so. AVX2 comes without fused
// multiply-add, so every lane rounds as it does in the 128-bit build, and a
// test holds each loop's two builds to the same bits. A 256-bit vector
// passed or returned by value between a function marked for AVX2 and one
// that is not changes the calling convention, so the widths' operations take
// and give vectors by reference and are always inlined.
//
// A width's lanes are frames of one channel, or interleaved stereo frames
// (left and right in turn), or one voice or comb each. Its operations:
// - Load and Store, between a vector and unaligned memory;
// - Split and Join, interleaved stereo frames apart and back together;
// - the shuffles within each 128-bit half (UnpackLow and UnpackHigh,
//   PairLow and PairHigh, Evens and Odds), which cost one instruction at
//   either width, and Transpose, a square of lanes turned (TurnFours,
//   below, turns the four-by-four squares in each half instead);
// - ToGroups and FromGroups, a vector as groups of four lanes: the 8-lane
//   build of a loop over groups of four runs two groups side by side;
// - for four lanes, LoadLow and StoreLow (one stereo frame), LoadShorts
//   and StoreShorts (16-bit samples) and ClampUnit.

// A value at any address that may hold any type: the loads and stores
// below stay single vector moves, which a loop of them can unroll, where a
// copy of bytes into an array of vectors may go through the stack.
template <class tValue>
struct __attribute__((packed, may_alias)) cUnaligned
{
    tValue value;
};

// A vector's lanes from memory, and back.
template <class tVector, class tElement>
__attribute__((always_inline)) inline void Load(tVector& x, const tElement* from)
{
    x = reinterpret_cast<const cUnaligned<tVector>*>(from)->value;
}

template <class tVector, class tElement>
__attribute__((always_inline)) inline void Store(tElement* to, const tVector& x)
{
    reinterpret_cast<cUnaligned<tVector>*>(to)->value = x;
}

struct cFourFrames
{
    using tLanes = float __attribute__((vector_size(16)));
    using tIndices = int32_t __attribute__((vector_size(16)));
    using tUints = uint32_t __attribute__((vector_size(16)));
    // Two floats each, moved as one.
    using tPairs = double __attribute__((vector_size(16)));
    using tGroup = tLanes;
    static constexpr int32_t kLanes = 4;
    static constexpr int32_t kGroups = 1;
    static constexpr tIndices kFrames = {0, 1, 2, 3};
    static constexpr tIndices kCounts = {1, 2, 3, 4};
    // The frame of each lane of interleaved stereo frames.
    static constexpr tLanes kStereoFrames = {0.0f, 0.0f, 1.0f, 1.0f};

    __attribute__((always_inline)) static void Split(const tLanes& front, const tLanes& back, tLanes& left,
                                                     tLanes& right)
    {
        left = __builtin_shufflevector(front, back, 0, 2, 4, 6);
        right = __builtin_shufflevector(front, back, 1, 3, 5, 7);
    }

    __attribute__((always_inline)) static void Join(const tLanes& left, const tLanes& right, tLanes& front,
                                                    tLanes& back)
    {
        front = __builtin_shufflevector(left, right, 0, 4, 1, 5);
        back = __builtin_shufflevector(left, right, 2, 6, 3, 7);
    }

    // a0 b0 a1 b1, and a2 b2 a3 b3.
    __attribute__((always_inline)) static void UnpackLow(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    }
    __attribute__((always_inline)) static void UnpackHigh(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    }

    // a0 a1 b0 b1, and a2 a3 b2 b3.
    __attribute__((always_inline)) static void PairLow(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    }
    __attribute__((always_inline)) static void PairHigh(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    }

    // a0 a2 b0 b2, and a1 a3 b1 b3.
    __attribute__((always_inline)) static void Evens(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 0, 2, 4, 6);
    }
    __attribute__((always_inline)) static void Odds(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 1, 3, 5, 7);
    }

    // Of kLanes rows, row r holds what was column r.
    __attribute__((always_inline)) static void Transpose(tLanes* rows)
    {
        tLanes t[4];
        UnpackLow(rows[0], rows[1], t[0]);
        UnpackHigh(rows[0], rows[1], t[1]);
        UnpackLow(rows[2], rows[3], t[2]);
        UnpackHigh(rows[2], rows[3], t[3]);
        PairLow(t[0], t[2], rows[0]);
        PairHigh(t[0], t[2], rows[1]);
        PairLow(t[1], t[3], rows[2]);
        PairHigh(t[1], t[3], rows[3]);
    }

    // Two floats, one stereo frame, into the low lanes (the others 0), and
    // the low lanes back: one move each way.
    __attribute__((always_inline)) static void LoadLow(const float* from, tLanes& x)
    {
        x = tLanes(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(from)));
    }
    __attribute__((always_inline)) static void StoreLow(float* to, const tLanes& x)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(to), __m128(x));
    }

    // Eight 16-bit values from memory as two vectors of four floats: each
    // value doubled into a 32-bit lane and shifted down, which keeps its
    // sign, where a conversion of the vector may go lane by lane.
    __attribute__((always_inline)) static void LoadShorts(const int16_t* from, tLanes& low, tLanes& high)
    {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        low = tLanes(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16)));
        high = tLanes(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(packed, packed), 16)));
    }

    // Four floats truncated toward zero into 16-bit values, saturating.
    __attribute__((always_inline)) static void StoreShorts(int16_t* to, const tLanes& x)
    {
        const __m128i whole = _mm_cvttps_epi32(__m128(x));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packs_epi32(whole, whole));
    }

    // Each lane into -1..1; a lane that is not a number becomes 0. The
    // minimum and maximum give the lane of x where it is not a number, and
    // the ordered mask then clears it.
    __attribute__((always_inline)) static void ClampUnit(const tLanes& x, tLanes& to)
    {
        const __m128 clamped = _mm_max_ps(_mm_set1_ps(-1.0f), _mm_min_ps(_mm_set1_ps(1.0f), __m128(x)));
        to = tLanes(_mm_and_ps(clamped, _mm_cmpord_ps(__m128(x), __m128(x))));
    }

    __attribute__((always_inline)) static void ToGroups(const tLanes& x, tGroup (&groups)[kGroups]) { groups[0] = x; }
    __attribute__((always_inline)) static void FromGroups(const tGroup (&groups)[kGroups], tLanes& x) { x = groups[0]; }
};

struct cEightFrames
{
    using tLanes = float __attribute__((vector_size(32)));
    using tIndices = int32_t __attribute__((vector_size(32)));
    using tUints = uint32_t __attribute__((vector_size(32)));
    using tPairs = double __attribute__((vector_size(32)));
    using tGroup = cFourFrames::tLanes;
    static constexpr int32_t kLanes = 8;
    static constexpr int32_t kGroups = 2;
    static constexpr tIndices kFrames = {0, 1, 2, 3, 4, 5, 6, 7};
    static constexpr tIndices kCounts = {1, 2, 3, 4, 5, 6, 7, 8};
    static constexpr tLanes kStereoFrames = {0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f, 3.0f};

    __attribute__((always_inline)) static void Split(const tLanes& front, const tLanes& back, tLanes& left,
                                                     tLanes& right)
    {
        left = __builtin_shufflevector(front, back, 0, 2, 4, 6, 8, 10, 12, 14);
        right = __builtin_shufflevector(front, back, 1, 3, 5, 7, 9, 11, 13, 15);
    }

    __attribute__((always_inline)) static void Join(const tLanes& left, const tLanes& right, tLanes& front,
                                                    tLanes& back)
    {
        front = __builtin_shufflevector(left, right, 0, 8, 1, 9, 2, 10, 3, 11);
        back = __builtin_shufflevector(left, right, 4, 12, 5, 13, 6, 14, 7, 15);
    }

    // The four-lane shuffles in each 128-bit half.
    __attribute__((always_inline)) static void UnpackLow(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    }
    __attribute__((always_inline)) static void UnpackHigh(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    }
    __attribute__((always_inline)) static void PairLow(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13);
    }
    __attribute__((always_inline)) static void PairHigh(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15);
    }
    __attribute__((always_inline)) static void Evens(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14);
    }
    __attribute__((always_inline)) static void Odds(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
    }

    // The low halves of a and b side by side, and their high halves.
    __attribute__((always_inline)) static void LowHalves(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
    }
    __attribute__((always_inline)) static void HighHalves(const tLanes& a, const tLanes& b, tLanes& to)
    {
        to = __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
    }

    // Of kLanes rows, row r holds what was column r: the four-lane turn in
    // each half, then the halves crossed.
    __attribute__((always_inline)) static void Transpose(tLanes* rows)
    {
        tLanes t[8], s[8];
        for (int k = 0; k < 8; k += 2)
        {
            UnpackLow(rows[k], rows[k + 1], t[k]);
            UnpackHigh(rows[k], rows[k + 1], t[k + 1]);
        }
        for (int k = 0; k < 8; k += 4)
        {
            PairLow(t[k], t[k + 2], s[k]);
            PairHigh(t[k], t[k + 2], s[k + 1]);
            PairLow(t[k + 1], t[k + 3], s[k + 2]);
            PairHigh(t[k + 1], t[k + 3], s[k + 3]);
        }
        for (int k = 0; k < 4; ++k)
        {
            LowHalves(s[k], s[k + 4], rows[k]);
            HighHalves(s[k], s[k + 4], rows[k + 4]);
        }
    }

    __attribute__((always_inline)) static void ToGroups(const tLanes& x, tGroup (&groups)[kGroups])
    {
        groups[0] = __builtin_shufflevector(x, x, 0, 1, 2, 3);
        groups[1] = __builtin_shufflevector(x, x, 4, 5, 6, 7);
    }
    __attribute__((always_inline)) static void FromGroups(const tGroup (&groups)[kGroups], tLanes& x)
    {
        x = __builtin_shufflevector(groups[0], groups[1], 0, 1, 2, 3, 4, 5, 6, 7);
    }
};

// Four rows of four lanes turned in each half of a width: row r then holds
// what was column r.
template <class tWidth>
__attribute__((always_inline)) inline void TurnFours(typename tWidth::tLanes (&rows)[4])
{
    typename tWidth::tLanes t[4];
    tWidth::UnpackLow(rows[0], rows[1], t[0]);
    tWidth::UnpackLow(rows[2], rows[3], t[1]);
    tWidth::UnpackHigh(rows[0], rows[1], t[2]);
    tWidth::UnpackHigh(rows[2], rows[3], t[3]);
    tWidth::PairLow(t[0], t[1], rows[0]);
    tWidth::PairHigh(t[0], t[1], rows[1]);
    tWidth::PairLow(t[2], t[3], rows[2]);
    tWidth::PairHigh(t[2], t[3], rows[3]);
}
