#pragma once

#include <cstdint>
#include <vector>

// The left channel of interleaved stereo 16-bit frames.
inline std::vector<int16_t> LeftChannel(const std::vector<int16_t>& stereo)
{
    std::vector<int16_t> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i];
    return left;
}
