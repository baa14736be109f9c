/*
 * Builds texture files in memory and writes byte buffers to disk. BuildPvrFile checks the sizes,
 * then emits the header as 32-bit words followed by the untouched pixels; WriteBinaryFile is
 * independent of the format. Invalid input throws, while file errors come back as false.
 */
#include "PvrWriter.h"

#include <cstdio>
#include <stdexcept>

namespace
{
constexpr uint32_t kHeaderSize = 52;
// Written low byte first, this value puts the letters P, V, R, ! in the file in that order.
constexpr uint32_t kTag = 0x21525650; // "PVR!"

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
}

// Subtracting 1 flips the lowest set bit and those below it: 8 & 7 is 0, but 12 & 11 is 8. Zero
// needs its own test, as it would pass otherwise.
bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::vector<uint8_t> BuildPvrFile(ePvrType type, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels)
{
    const uint32_t bitsPerPixel = type == ePvrType::RGBA8888 ? 32 : 8;
    const uint32_t dataSize = width * height * bitsPerPixel / 8;
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        throw std::invalid_argument("texture sizes must be powers of two");
    if (pixels.size() != dataSize)
        throw std::invalid_argument("pixel data does not match the texture size");

    std::vector<uint8_t> file;
    file.reserve(kHeaderSize + dataSize);
    // The header is 13 words, which makes the 52 bytes; height comes before width.
    PutU32(file, kHeaderSize);
    PutU32(file, height);
    PutU32(file, width);
    PutU32(file, 0); // no mip-maps
    PutU32(file, uint32_t(type));
    PutU32(file, dataSize);
    PutU32(file, bitsPerPixel);
    if (type == ePvrType::RGBA8888)
    {
        // The masks match bytes in the order R, G, B, A when a pixel is read as a little-endian
        // word.
        PutU32(file, 0x000000ff);
        PutU32(file, 0x0000ff00);
        PutU32(file, 0x00ff0000);
        PutU32(file, 0xff000000);
    }
    else
    {
        // The four mask words are still written, to keep the header's length.
        for (int mask = 0; mask < 4; ++mask)
            PutU32(file, 0);
    }
    PutU32(file, kTag);
    PutU32(file, 1); // one surface
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        std::fprintf(stderr, "resgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing can be what flushes the last buffered bytes, so its result counts too. It runs even
    // after a short write, so the handle is released.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        std::fprintf(stderr, "resgen: writing %s failed\n", path.c_str());
    return written && closed;
}
