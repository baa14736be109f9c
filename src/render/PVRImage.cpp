/*
 * Turns a texture file held in memory into an image whose mip levels can be uploaded. ReadPVRImage
 * pulls the bytes from a stream and passes them to DecodePVRImage, which parses the header,
 * settles the pixel type and level count, and has HeaderFitsFile compare the header with the file
 * length before any level is touched. DecodeLevel then walks the chain from largest to smallest,
 * pointing uncompressed levels into the file bytes and expanding compressed ones into buffers of
 * their own. The image finally takes over the file bytes, because its levels may point into them.
 */
#include "render/PVRImage.h"

#include "base/File.h"
#include "render/PVRTC.h"

#include <cstring>

namespace
{
// Covers the last field ParseHeader reads, the surface count at bytes 48 to 51.
constexpr size_t kHeaderBytes = 52;
// Far beyond any texture of the program (its largest decodes to 2 MiB): a
// file that would decode to more is damaged or hostile, not content.
constexpr uint64_t kMaxDecodedBytes = uint64_t(64) << 20;

constexpr uint32_t kFlagMipMaps = 0x100;
constexpr uint32_t kFlagTwiddled = 0x200;
constexpr uint32_t kFlagCubeMap = 0x1000;

// Values of the low byte of the format flags; the flag bits above lie outside that byte.
enum : uint32_t
{
    kTypeRGBA8888 = 0x12,
    kTypeRGB888 = 0x15,
    kTypeI8 = 0x16,
    kTypeAI88 = 0x17,
    kTypePVRTC2 = 0x18,
    kTypePVRTC4 = 0x19,
};

struct cHeader
{
    uint32_t headerSize, height, width, mipMapCount, formatFlags, dataSize, bitsPerPixel;
    uint32_t surfaceCount;
};

uint32_t ReadU32(const uint8_t* p)
{
    // Assembled byte by byte as little-endian, so neither the host's byte order nor the alignment
    // of p matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

cHeader ParseHeader(const uint8_t* p)
{
    cHeader h;
    h.headerSize = ReadU32(p + 0);
    // Height comes before width in the file. The caller has already made sure that 52 bytes are
    // there.
    h.height = ReadU32(p + 4);
    h.width = ReadU32(p + 8);
    h.mipMapCount = ReadU32(p + 12);
    h.formatFlags = ReadU32(p + 16);
    h.dataSize = ReadU32(p + 20);
    h.bitsPerPixel = ReadU32(p + 24);
    h.surfaceCount = ReadU32(p + 48);
    return h;
}

// Decoded pixel format of a pixel type, or 0 when the type is not one we read.
uint32_t PixelFormatOf(uint32_t type, uint32_t loadFlags)
{
    switch (type)
    {
    case kTypeRGBA8888:
        return kPixelFormatRGBA8;
    case kTypeRGB888:
        return kPixelFormatRGB8;
    case kTypeI8:
        // The file does not say what a single 8-bit channel means, so bit 0 of the caller's load
        // flags picks alpha over luminance.
        return (loadFlags & 1u) ? kPixelFormatAlpha8 : kPixelFormatLuminance8;
    case kTypeAI88:
        return kPixelFormatLuminanceAlpha8;
    case kTypePVRTC2:
    case kTypePVRTC4:
        return kPixelFormatRGBA8;
    default:
        return 0;
    }
}

// The bit depth each type implies; a header that claims another would make the
// upload read past its levels.
uint32_t BitsPerPixelOf(uint32_t type)
{
    switch (type)
    {
    case kTypeRGBA8888:
        return 32;
    case kTypeRGB888:
        return 24;
    case kTypeI8:
        return 8;
    case kTypeAI88:
        return 16;
    case kTypePVRTC2:
        return 2;
    case kTypePVRTC4:
        return 4;
    default:
        return 0;
    }
}

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

uint32_t FullChainLevels(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    // Counts halvings of the longer side down to 1: 256 x 64 gives 9 levels, the base included.
    for (uint32_t size = width > height ? width : height; size > 1; size /= 2)
        ++levels;
    return levels;
}

bool IsCompressed(uint32_t type) { return type == kTypePVRTC2 || type == kTypePVRTC4; }

// Bytes a level occupies in the file, in 64 bits so that lying sizes cannot wrap.
uint64_t StoredLevelBytes(uint32_t type, uint32_t bpp, uint32_t width, uint32_t height)
{
    if (IsCompressed(type))
        return PVRTCLevelSize(type == kTypePVRTC2, width, height);
    // Rows are packed without padding: 3 x 2 pixels at 24 bits take 18 bytes.
    return (uint64_t(width) * height * bpp + 7) / 8;
}

bool HeaderFitsFile(const cHeader& h, uint32_t type, size_t length, uint32_t levelCount)
{
    // The format holds one surface: cube maps, the only use for more, are
    // refused, and each further surface would cost memory for nothing.
    if (h.headerSize < kHeaderBytes || h.width == 0 || h.height == 0 || h.surfaceCount != 1)
        return false;
    if (h.bitsPerPixel != BitsPerPixelOf(type))
        return false;
    // The PVRTC decoder wraps block positions with a bit mask, which works only for power-of-two
    // grids.
    if (IsCompressed(type) && (!IsPowerOfTwo(h.width) || !IsPowerOfTwo(h.height)))
        return false;
    // Compressed levels are expanded to RGBA; their size must fit a level's byte count.
    if (IsCompressed(type) && uint64_t(h.width) * h.height * 4 > UINT32_MAX)
        return false;
    // Also bounds the loop below and the level array, since the count comes straight from the
    // file.
    if (levelCount > FullChainLevels(h.width, h.height))
        return false;

    uint64_t chainBytes = 0;
    uint64_t decodedBytes = 0;
    for (uint32_t level = 0, w = h.width, hgt = h.height; level < levelCount; ++level)
    {
        chainBytes += StoredLevelBytes(type, h.bitsPerPixel, w, hgt);
        decodedBytes += IsCompressed(type) ? uint64_t(w) * hgt * 4 : StoredLevelBytes(type, h.bitsPerPixel, w, hgt);
        // Each side stops at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        // DecodePVRImage has to step in the same way, or the sizes summed here would not be those
        // it reads.
        w = w > 1 ? w / 2 : 1;
        hgt = hgt > 1 ? hgt / 2 : 1;
    }
    if (chainBytes > h.dataSize || decodedBytes > kMaxDecodedBytes)
        return false;
    // The header states its own size, which may exceed 52, and the pixel data starts after it.
    return uint64_t(h.headerSize) + uint64_t(h.surfaceCount) * h.dataSize <= length;
}

void DecodeLevel(cPVRLevel& level, uint32_t type, uint32_t bpp, const uint8_t* at, uint32_t width, uint32_t height)
{
    level.rowBytes = uint32_t((uint64_t(width) * bpp + 7) / 8);
    if (!IsCompressed(type))
    {
        // A view only: it stays valid as long as the image keeps the file contents.
        level.pixels = at;
        level.owned = false;
        level.byteSize = uint32_t(StoredLevelBytes(type, bpp, width, height));
        return;
    }
    level.byteSize = width * height * 4;
    level.ownedPixels.reset(new uint8_t[level.byteSize]());
    DecompressPVRTC(at, type == kTypePVRTC2, width, height, level.ownedPixels.get());
    level.pixels = level.ownedPixels.get();
    level.owned = true;
}
} // namespace

std::unique_ptr<cPVRImage> DecodePVRImage(std::unique_ptr<uint8_t[]> contents, size_t length, uint32_t loadFlags)
{
    if (!contents || length < kHeaderBytes)
        return nullptr;

    const cHeader h = ParseHeader(contents.get());
    const uint32_t type = h.formatFlags & 0xffu;
    // Uncompressed levels are handed on as plain rows, so a twiddled one is refused; for
    // compressed types the flag changes nothing.
    if (((h.formatFlags & kFlagTwiddled) && !IsCompressed(type)) || (h.formatFlags & kFlagCubeMap))
        return nullptr;
    const uint32_t pixelFormat = PixelFormatOf(type, loadFlags);
    if (pixelFormat == 0)
        return nullptr;

    const bool hasMipMaps = (h.formatFlags & kFlagMipMaps) != 0;
    // The stored count leaves out the base level, so one is added below; this value would wrap to
    // zero levels.
    if (hasMipMaps && h.mipMapCount == 0xffffffffu)
        return nullptr;
    const uint32_t levelCount = hasMipMaps ? h.mipMapCount + 1 : 1;
    if (!HeaderFitsFile(h, type, length, levelCount))
        return nullptr;

    auto image = std::make_unique<cPVRImage>();
    image->flags = loadFlags;
    image->pixelFormat = pixelFormat;
    image->width = h.width;
    image->height = h.height;
    image->bitsPerPixel = h.bitsPerPixel;
    image->surfaceCount = h.surfaceCount;
    image->levelCount = levelCount;
    image->surfaces.reset(new cPVRSurface[h.surfaceCount]);

    const uint8_t* base = contents.get();
    for (uint32_t s = 0; s < h.surfaceCount; ++s)
    {
        cPVRSurface& surface = image->surfaces[s];
        surface.levelCount = levelCount;
        surface.levels.reset(new cPVRLevel[levelCount]);
        const uint8_t* at = base + h.headerSize + size_t(s) * h.dataSize;
        for (uint32_t level = 0, w = h.width, hgt = h.height; level < levelCount; ++level)
        {
            DecodeLevel(surface.levels[level], type, h.bitsPerPixel, at, w, hgt);
            // Advances by the stored size, not the decoded one: a 16 x 16 level at 4 bits takes
            // 128 bytes here but expands to 1024.
            at += StoredLevelBytes(type, h.bitsPerPixel, w, hgt);
            w = w > 1 ? w / 2 : 1;
            hgt = hgt > 1 ? hgt / 2 : 1;
        }
    }
    // Moving the pointer leaves the bytes where they are, so the level views set above still hold.
    // On the earlier returns the contents are freed with the parameter.
    image->fileContents = std::move(contents);
    image->fileLength = length;
    return image;
}

std::unique_ptr<cPVRImage> ReadPVRImage(File::cFile& file, uint32_t loadFlags)
{
    void* data = nullptr;
    const int read = file.ReadAll(&data, file.GetRemaining());
    // Owns the buffer before the result is tested, so a failed read frees it as well.
    std::unique_ptr<uint8_t[]> contents(static_cast<uint8_t*>(data));
    if (read <= 0)
        return nullptr;
    return DecodePVRImage(std::move(contents), size_t(read), loadFlags);
}
