#pragma once
#include <cstdint>

// An order of lanes taken from two vectors, the second's lanes numbered
// after the first's. The order is a type because the shuffle builtin that
// GCC and clang share takes its indices as constants, not as a vector.
template <int32_t... kIndices>
struct cLaneOrder
{
};

// The lanes of a and b in an order, as one vector of their type.
template <class tLanes, int32_t... kIndices>
    requires(sizeof(tLanes) == 16)
__attribute__((always_inline)) inline tLanes Shuffle(tLanes a, tLanes b, cLaneOrder<kIndices...>)
{
    return __builtin_shufflevector(a, b, kIndices...);
}

// The same for 256-bit vectors, in functions marked for AVX2 only: passing
// such a vector by value between a function marked for AVX2 and one that is
// not changes the calling convention, which both compilers reject or warn
// of.
template <class tLanes, int32_t... kIndices>
    requires(sizeof(tLanes) == 32)
__attribute__((target("avx2"), always_inline)) inline tLanes Shuffle(tLanes a, tLanes b, cLaneOrder<kIndices...>)
{
    return __builtin_shufflevector(a, b, kIndices...);
}

// Vector widths for loops over interleaved stereo frames, one frame per
// lane: Split takes the left and right samples of 2 x kLanes floats apart;
// Join puts them back together. A loop written over a width builds for
// 128-bit vectors and, in a function marked for AVX2, for 256-bit ones,
// with the same operations lane by lane.
//
// Split and Join take and give their vectors by reference, so that the
// width's loop, which is not marked for AVX2 itself, may call them.
struct cFourFrames
{
    using tLanes = float __attribute__((vector_size(16)));
    using tIndices = int32_t __attribute__((vector_size(16)));
    static constexpr int32_t kLanes = 4;
    static constexpr tIndices kCounts = {1, 2, 3, 4};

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
};

struct cEightFrames
{
    using tLanes = float __attribute__((vector_size(32)));
    using tIndices = int32_t __attribute__((vector_size(32)));
    static constexpr int32_t kLanes = 8;
    static constexpr tIndices kCounts = {1, 2, 3, 4, 5, 6, 7, 8};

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
};
