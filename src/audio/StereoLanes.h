#pragma once
#include <cstdint>

// Vector widths for loops over interleaved stereo frames, one frame per
// lane: kEvens and kOdds take the left and right samples of 2 x kLanes
// floats apart; kLows and kHighs put them back together, lows first. A loop
// written over a width builds for 128-bit vectors and, in a function marked
// for AVX2, for 256-bit ones, with the same operations lane by lane.
struct cFourFrames
{
    using tLanes = float __attribute__((vector_size(16)));
    using tIndices = int32_t __attribute__((vector_size(16)));
    static constexpr int32_t kLanes = 4;
    static constexpr tIndices kEvens = {0, 2, 4, 6}, kOdds = {1, 3, 5, 7}, kLows = {0, 4, 1, 5},
                              kHighs = {2, 6, 3, 7}, kCounts = {1, 2, 3, 4};
};

struct cEightFrames
{
    using tLanes = float __attribute__((vector_size(32)));
    using tIndices = int32_t __attribute__((vector_size(32)));
    static constexpr int32_t kLanes = 8;
    static constexpr tIndices kEvens = {0, 2, 4, 6, 8, 10, 12, 14}, kOdds = {1, 3, 5, 7, 9, 11, 13, 15},
                              kLows = {0, 8, 1, 9, 2, 10, 3, 11}, kHighs = {4, 12, 5, 13, 6, 14, 7, 15},
                              kCounts = {1, 2, 3, 4, 5, 6, 7, 8};
};
