/*
 * Checks how PVR files are decoded: which pixel format they yield, where each mip level lies, and
 * which malformed files are refused with null. Most tests start from a header that describes a
 * valid 4 x 4 image, change a few fields, build the bytes with MakeFile and pass them through
 * Decode. Uncompressed levels point into the file's own bytes, while compressed ones are unpacked
 * into buffers that the level owns.
 */
#include "render/PVRImage.h"

#include "base/File.h"
#include "render/PVRTC.h"

#include "PvrWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The defaults agree with each other: 4 x 4 pixels at 32 bits are the 64 bytes of dataSize, in one
// surface and without mip levels.
struct cHeaderFields
{
    uint32_t headerSize = 52, height = 4, width = 4, mipMapCount = 0, formatFlags = 0x12, dataSize = 64,
             bitsPerPixel = 32, surfaceCount = 1;
};

// Writes the lowest byte first, whatever the byte order of the machine.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

// A file with the given header and payload bytes after it.
std::vector<uint8_t> MakeFile(const cHeaderFields& h, size_t payload)
{
    std::vector<uint8_t> file(52 + payload, 0);
    PutU32(file, 0, h.headerSize);
    PutU32(file, 4, h.height);
    PutU32(file, 8, h.width);
    PutU32(file, 12, h.mipMapCount);
    PutU32(file, 16, h.formatFlags);
    PutU32(file, 20, h.dataSize);
    PutU32(file, 24, h.bitsPerPixel);
    PutU32(file, 44, 0x21525650);
    PutU32(file, 48, h.surfaceCount);
    for (size_t i = 0; i < payload; ++i)
        file[52 + i] = uint8_t(i);
    return file;
}

// DecodePVRImage takes ownership of its buffer, so it gets a copy and the caller's vector stays
// usable.
std::unique_ptr<cPVRImage> Decode(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return DecodePVRImage(std::move(copy), bytes.size(), flags);
}
} // namespace

TEST(PVRImage, GeneratedFilesReadBackWithTheirHeader)
{
    struct cCase
    {
        ePvrType type;
        uint32_t flags;
        uint32_t bytesPerPixel;
        uint32_t pixelFormat;
    };
    const cCase cases[] = {
        {ePvrType::RGBA8888, 0, 4, kPixelFormatRGBA8},
        {ePvrType::Intensity8, 0, 1, kPixelFormatLuminance8},
        {ePvrType::Intensity8, 1, 1, kPixelFormatAlpha8},
    };
    for (const cCase& c : cases)
    {
        const uint32_t width = 16, height = 8;
        std::vector<uint8_t> pixels(width * height * c.bytesPerPixel);
        // A changing pattern, so that shifted or swapped bytes show up in the memcmp below.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7);
        const std::vector<uint8_t> file = BuildPvrFile(c.type, width, height, pixels);

        File::cFileMemoryRead stream(file.data(), int(file.size()));
        const auto image = ReadPVRImage(stream, c.flags);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelFormat, c.pixelFormat);
        EXPECT_EQ(image->width, width);
        EXPECT_EQ(image->height, height);
        EXPECT_EQ(image->bitsPerPixel, c.bytesPerPixel * 8);
        EXPECT_EQ(image->flags, c.flags);
        ASSERT_EQ(image->surfaceCount, 1u);
        ASSERT_EQ(image->levelCount, 1u);
        const cPVRLevel& level = image->surfaces[0].levels[0];
        // Not owned means that the pixels lie in the buffer the image keeps, so they last as long
        // as the image does.
        EXPECT_FALSE(level.owned);
        EXPECT_EQ(level.rowBytes, width * c.bytesPerPixel);
        ASSERT_EQ(level.byteSize, pixels.size());
        EXPECT_EQ(std::memcmp(level.pixels, pixels.data(), pixels.size()), 0);
    }
}

TEST(PVRImage, PixelTypesMapToDecodedFormats)
{
    struct cCase
    {
        // Flag 1 matters for type 0x16, where it selects alpha in place of luminance.
        uint32_t type, bitsPerPixel, flags, pixelFormat;
    };
    const cCase cases[] = {
        {0x12, 32, 0, kPixelFormatRGBA8},           {0x15, 24, 0, kPixelFormatRGB8},
        {0x16, 8, 0, kPixelFormatLuminance8},       {0x16, 8, 1, kPixelFormatAlpha8},
        {0x17, 16, 0, kPixelFormatLuminanceAlpha8},
    };
    for (const cCase& c : cases)
    {
        cHeaderFields h;
        h.formatFlags = c.type;
        h.bitsPerPixel = c.bitsPerPixel;
        // Sixteen pixels: at 24 bits that is 48 bytes, in rows of 12 without padding.
        h.dataSize = 16 * c.bitsPerPixel / 8;
        const auto image = Decode(MakeFile(h, h.dataSize), c.flags);
        ASSERT_NE(image, nullptr) << "type " << c.type;
        EXPECT_EQ(image->pixelFormat, c.pixelFormat) << "type " << c.type;
        EXPECT_EQ(image->surfaces[0].levels[0].rowBytes, 4 * c.bitsPerPixel / 8);
    }
}

TEST(PVRImage, UncompressedMipLevelsFollowEachOtherInTheFile)
{
    cHeaderFields h;
    h.width = 5;
    h.height = 3;
    h.formatFlags = 0x12 | 0x100;
    // The count leaves out the base level, so 2 gives three levels.
    h.mipMapCount = 2;
    // Each side halves, rounding down but not below 1: 5 x 3, 2 x 1, 1 x 1. That is 15, 2 and 1
    // pixels of 4 bytes, so the levels start at 0, 60 and 68 after the header.
    h.dataSize = (15 + 2 + 1) * 4;
    const std::vector<uint8_t> file = MakeFile(h, h.dataSize);
    const auto image = Decode(file);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->levelCount, 3u);
    const cPVRLevel* levels = image->surfaces[0].levels.get();
    const uint8_t* base = image->fileContents.get();
    EXPECT_EQ(levels[0].pixels, base + 52);
    EXPECT_EQ(levels[1].pixels, base + 52 + 60);
    EXPECT_EQ(levels[2].pixels, base + 52 + 68);
    EXPECT_EQ(levels[1].byteSize, 8u); // 2 x 1
    EXPECT_EQ(levels[2].byteSize, 4u); // 1 x 1
}

TEST(PVRImage, MipCountIsIgnoredWithoutTheMipFlag)
{
    cHeaderFields h;
    // The format flags lack 0x100 here, and the payload holds the base level alone.
    h.mipMapCount = 2;
    const auto image = Decode(MakeFile(h, h.dataSize));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->levelCount, 1u);
}

TEST(PVRImage, CompressedLevelsNeverTakeLessThanTwoByTwoBlocks)
{
    // With true a pixel takes 2 bits: 64 * 32 / 4 = 512. With false it takes 4, and 4 x 4 would be
    // a single block of 8 bytes, but the minimum of 2 x 2 blocks makes it 32.
    EXPECT_EQ(PVRTCLevelSize(true, 64, 32), 512u);
    EXPECT_EQ(PVRTCLevelSize(false, 4, 4), 32u);
    EXPECT_EQ(PVRTCLevelSize(true, 1, 1), 32u);

    cHeaderFields h;
    h.width = h.height = 32;
    h.formatFlags = 0x19 | 0x100 | 0x200; // PVRTC 4 bpp, mip-mapped, twiddled
    h.bitsPerPixel = 4;
    h.mipMapCount = 5;
    // 32 x 32 takes 512 bytes and 16 x 16 takes 128; the levels of 8, 4, 2 and 1 take the minimum
    // of 32 each.
    h.dataSize = 512 + 128 + 4 * 32;
    const auto image = Decode(MakeFile(h, h.dataSize));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->levelCount, 6u);
    for (uint32_t i = 0, size = 32; i < 6; ++i, size /= 2)
    {
        const cPVRLevel& level = image->surfaces[0].levels[i];
        EXPECT_TRUE(level.owned);
        // The size after decoding, 4 bytes per pixel, so the last level has just 4 bytes although
        // it took 32 in the file.
        EXPECT_EQ(level.byteSize, size * size * 4) << "level " << i;
    }
    EXPECT_EQ(image->pixelFormat, uint32_t(kPixelFormatRGBA8));
}

TEST(PVRImage, TruncatedAndLyingFilesAreRejected)
{
    struct cCase
    {
        const char* what;
        cHeaderFields header;
        size_t payload;
    };
    // Starts from the valid defaults and applies the change, so the rejection can be traced to the
    // changed fields.
    auto with = [](auto change) {
        cHeaderFields h;
        change(h);
        return h;
    };
    // Several rows aim at 32-bit arithmetic. 0x40000000 surfaces of 64 bytes are 2^36 bytes, and
    // 0x10000 x 0x10000 pixels of 4 bytes are 2^34; both wrap to 0 and would then seem to fit.
    // Sizes must be checked in a wider type or before multiplying.
    const cCase cases[] = {
        {"pixels cut short", cHeaderFields(), 63},
        {"header size past the end", with([](cHeaderFields& h) { h.headerSize = 1000; }), 64},
        {"header size inside the header", with([](cHeaderFields& h) { h.headerSize = 8; }), 64},
        {"zero width", with([](cHeaderFields& h) { h.width = 0; }), 64},
        {"zero height", with([](cHeaderFields& h) { h.height = 0; }), 64},
        {"no surfaces", with([](cHeaderFields& h) { h.surfaceCount = 0; }), 64},
        {"more surfaces than the file holds", with([](cHeaderFields& h) { h.surfaceCount = 0x40000000; }), 64},
        {"data size smaller than the level", with([](cHeaderFields& h) { h.dataSize = 16; }), 64},
        {"data size past the end", with([](cHeaderFields& h) { h.dataSize = 0xffffffff; }), 64},
        {"bit depth that disagrees with the type", with([](cHeaderFields& h) { h.bitsPerPixel = 64; }), 64},
        {"zero bit depth", with([](cHeaderFields& h) { h.bitsPerPixel = 0; }), 64},
        {"huge size whose byte count wraps", with([](cHeaderFields& h) { h.width = h.height = 0x10000; }), 64},
        {"more mip levels than the chain has", with([](cHeaderFields& h) {
             h.formatFlags |= 0x100;
             h.mipMapCount = 40;
             // Covers the complete chain, (16 + 4 + 1) * 4 = 84 bytes, so the count is the one
             // thing wrong: 4 x 4 has two levels after the base.
             h.dataSize = 84;
         }),
         84},
        {"mip count that wraps", with([](cHeaderFields& h) {
             h.formatFlags |= 0x100;
             // Adding one for the base level would wrap to zero levels.
             h.mipMapCount = 0xffffffff;
         }),
         64},
        {"twiddled uncompressed pixels", with([](cHeaderFields& h) { h.formatFlags |= 0x200; }), 64},
        {"cube map", with([](cHeaderFields& h) { h.formatFlags |= 0x1000; }), 64},
        {"unknown pixel type", with([](cHeaderFields& h) {
             h.formatFlags = 0x10;
             // At 16 bits the pixels would need 32 of the 64 bytes, so the size gives no reason to
             // refuse; the type has to.
             h.bitsPerPixel = 16;
         }),
         64},
        {"compressed size not a power of two", with([](cHeaderFields& h) {
             h.formatFlags = 0x19;
             h.bitsPerPixel = 4;
             h.width = 12;
         }),
         64},
        {"compressed size whose byte count wraps", with([](cHeaderFields& h) {
             h.formatFlags = 0x19;
             h.bitsPerPixel = 4;
             h.width = 0x20000;
             h.height = 0x10000;
             // 0x20000 * 0x10000 pixels at 4 bits are 2^32 bytes, which wraps to 0 and would match
             // this data size.
             h.dataSize = 0;
         }),
         64},
        {"compressed data cut short", with([](cHeaderFields& h) {
             h.formatFlags = 0x19;
             h.bitsPerPixel = 4;
             h.width = h.height = 16;
             // 16 x 16 at 4 bits is 128 bytes, so the header is consistent and the file, with 100,
             // is too short.
             h.dataSize = 128;
         }),
         100},
        // The format holds one surface (cube maps are refused), and nothing
        // decodes to more than 64 MiB: a small file cannot take gigabytes.
        {"two surfaces the file holds", with([](cHeaderFields& h) { h.surfaceCount = 2; }), 128},
        {"a million surfaces the file holds", with([](cHeaderFields& h) {
             h.width = h.height = 1;
             h.formatFlags = 0x16;
             h.bitsPerPixel = 8;
             h.dataSize = 1;
             // One byte for each surface, and the payload really holds them all, so a check
             // against the file size alone would let this through.
             h.surfaceCount = 1 << 20;
         }),
         1 << 20},
        {"compressed pixels that decode past 64 MiB", with([](cHeaderFields& h) {
             h.formatFlags = 0x18;
             h.bitsPerPixel = 2;
             h.width = 8192;
             h.height = 4096;
             // The file holds 8 MiB, but 8192 x 4096 pixels at 4 bytes each would decode to 128
             // MiB.
             h.dataSize = 8192 * 4096 / 4;
         }),
         8192 * 4096 / 4},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Decode(MakeFile(c.header, c.payload)), nullptr) << c.what;

    // One byte less than the 52 of a header, so no field may be read.
    EXPECT_EQ(Decode(std::vector<uint8_t>(51, 0)), nullptr) << "shorter than a header";
    File::cFileMemoryRead empty(nullptr, 0);
    EXPECT_EQ(ReadPVRImage(empty, 0), nullptr) << "empty file";
}
