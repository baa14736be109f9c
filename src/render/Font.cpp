/*
 * Loads a pre-rendered font from the "Res" file system and answers glyph, kerning and advance
 * lookups on it. Load opens the metric file, ReadTables checks and stores its tables, and the
 * texture it names becomes the material. The indices are checked at that point, so GetGlyphNumber,
 * GetGlyph and GetKerning can follow them without further tests, and GetAdvance combines the
 * three. The registry owns the fonts and publishes itself through gFontRegistry, while one
 * smallest text size is shared by all fonts. NextFontCode turns text into the codes these lookups
 * take.
 */
#include "render/Font.h"

#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/UTF8.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <strings.h>

cFontRegistry* gFontRegistry = nullptr;

namespace
{
bool ReadU32(File::cFile& file, uint32_t& value) { return file.SerialiseUInt32(&value) == 4; }

// Reads count records, refusing counts the rest of the file cannot hold;
// the check divides, so no count can wrap it. An allocation that fails is a
// refused file, never an exception out of the reader.
template <class T>
bool ReadRecords(File::cFile& file, std::unique_ptr<T[]>& out, uint64_t count)
{
    // A negative remainder must be caught before the cast, which would turn it into a huge
    // allowance. With 100 bytes left, 12 kerning records of 8 bytes pass and 13 are refused.
    const int remaining = file.GetRemaining();
    if (remaining < 0 || count > uint64_t(remaining) / sizeof(T))
        return false;
    out.reset(new (std::nothrow) T[count]);
    // Fits an int, because the check above holds the byte count to remaining, itself an int.
    const int bytes = int(count * sizeof(T));
    return out && file.Read(out.get(), bytes) == bytes;
}

// GetKerning walks from a start until it meets code 0, with no other bound. A start below count
// together with a closing 0 entry stops each such walk inside the table, so even a font without
// kerning needs one entry.
bool KerningFits(const uint32_t (&starts)[256], const cFontKerning* entries, uint32_t count)
{
    // Every run must end inside the table, so the last entry has to end one.
    if (count == 0 || entries[count - 1].code != 0)
        return false;
    for (uint32_t start : starts)
        if (start >= count)
            return false;
    return true;
}

bool GlyphNumbersFit(const uint32_t (&numbers)[256], uint32_t defaultGlyph, const cFontCodeRange* ranges,
                     uint32_t rangeCount, uint32_t glyphsPerSize)
{
    if (defaultGlyph >= glyphsPerSize)
        return false;
    for (uint32_t number : numbers)
        if (number >= glyphsPerSize)
            return false;
    for (uint32_t i = 0; i < rangeCount; ++i)
    {
        const cFontCodeRange& range = ranges[i];
        if (range.first > range.last)
            return false;
        // Wraps to 32 bits just as GetGlyphNumber does, so sign-extended byte codes can map to
        // small numbers: first 0xFFFFFF80 with offset 0x100 gives glyph 128.
        const uint64_t firstGlyph = uint32_t(range.first + uint32_t(range.offset));
        // Added in 64 bits, so a long range cannot wrap past the test. Checking the last glyph
        // covers the range, as its numbers are consecutive.
        if (firstGlyph + (range.last - range.first) >= glyphsPerSize)
            return false;
    }
    return true;
}
} // namespace

cFont::cFont() = default;

cFont::~cFont() { delete mMaterial; }

bool cFont::Load(const char* name)
{
    mName = name;
    if (!gFileSystemRegistry)
        return false;
    File::cFileSystem* res = gFileSystemRegistry->FindFileSystem("Res", nullptr);
    if (!res)
        return false;

    cGenStringFixed<260> path("Fonts/Font");
    path.AppendCString(name);
    // "Default" becomes "Fonts/FontDefault_x2.fnt" at a display scale of exactly 2, and
    // "Fonts/FontDefault.fnt" at other scales or without a renderer.
    path.AppendCString(gRenderer && gRenderer->displayScale == 2.0f ? "_x2.fnt" : ".fnt");
    File::cFile* file = res->Open(path, File::kModeRead, 0);
    if (!file)
        return false;
    cGenStringFixed<260> textureName;
    // The result is held back so that the file is closed and deleted on failure too.
    const bool read = ReadTables(*file, textureName);
    file->Close(false);
    delete file;
    if (!read)
        return false;

    cGenStringFixed<260> texturePath("Fonts");
    if (!PathAppend(texturePath, textureName))
        return false;
    cTexture* texture = cTexture::Load(texturePath.CStr(), kTextureIntensityAsAlpha | kTextureNoDoubleResolution);
    if (!texture)
        return false;
    mMaterial = new cMaterial(kBlendAlpha);
    mMaterial->SetTexture(texture);
    mMaterial->sampling = kSamplingLinear;
    ReleaseTextureReference(texture);
    return true;
}

bool cFont::ReadTables(File::cFile& file, cGenString& textureName)
{
    // Everything is read into locals and moved into the members only after the last check, so a
    // refused file leaves the font as it was. textureName may already have been written by then.
    uint32_t defaultGlyph = 0, kerningCount = 0, sizeCount = 0, glyphsPerSize = 0, rangeCount = 0;
    uint32_t kerningStarts[256];
    uint32_t glyphNumbers[256];
    std::unique_ptr<cFontKerning[]> kerning;
    std::unique_ptr<float[]> sizeValues;
    std::unique_ptr<cFontCodeRange[]> ranges;
    std::unique_ptr<cFontGlyph[]> glyphs;

    if (!file.SerialiseString(textureName) || !ReadU32(file, defaultGlyph) || !ReadU32(file, kerningCount))
        return false;
    if (file.Read(kerningStarts, sizeof(kerningStarts)) != int(sizeof(kerningStarts)))
        return false;
    if (!ReadRecords(file, kerning, kerningCount) || !ReadU32(file, sizeCount) ||
        !ReadRecords(file, sizeValues, sizeCount) || !ReadU32(file, glyphsPerSize))
        return false;
    if (file.Read(glyphNumbers, sizeof(glyphNumbers)) != int(sizeof(glyphNumbers)))
        return false;
    if (!ReadU32(file, rangeCount) || !ReadRecords(file, ranges, rangeCount))
        return false;
    // Glyphs lie size by size: 3 sizes of 200 glyphs are 600 records. The product is taken in 64
    // bits so that it cannot wrap to a small count.
    if (sizeCount == 0 || glyphsPerSize == 0 || !ReadRecords(file, glyphs, uint64_t(sizeCount) * glyphsPerSize))
        return false;
    if (!KerningFits(kerningStarts, kerning.get(), kerningCount) ||
        !GlyphNumbersFit(glyphNumbers, defaultGlyph, ranges.get(), rangeCount, glyphsPerSize))
        return false;
    // Allocated before the first member changes, since this can still fail.
    std::unique_ptr<cFontSize[]> sizes(new (std::nothrow) cFontSize[sizeCount]);
    if (!sizes)
        return false;

    mDefaultGlyph = defaultGlyph;
    for (int i = 0; i < 256; ++i)
    {
        mGlyphNumbers[i] = glyphNumbers[i];
        // These pointers stay good after the move below, which hands over the same array without
        // relocating it.
        mKerningLists[i] = kerning.get() + kerningStarts[i];
    }
    mKerningCount = kerningCount;
    mKerning = std::move(kerning);
    mCodeRangeCount = rangeCount;
    mCodeRanges = std::move(ranges);
    mGlyphsPerSize = glyphsPerSize;
    mGlyphs = std::move(glyphs);
    mSizeCount = sizeCount;
    mSizes = std::move(sizes);
    // The sizes share one glyph array: with 200 glyphs per size, the entry at index 2 starts at
    // glyph 400.
    for (uint32_t s = 0; s < sizeCount; ++s)
        mSizes[s] = {sizeValues[s], this, mGlyphs.get() + size_t(s) * glyphsPerSize};
    return true;
}

// Codes from 256 up take the first range that holds them, or the default glyph if none does.
uint32_t cFont::GetGlyphNumber(uint32_t code) const
{
    if (code < 256)
        return mGlyphNumbers[code];
    for (uint32_t i = 0; i < mCodeRangeCount; ++i)
        if (mCodeRanges[i].first <= code && code <= mCodeRanges[i].last)
            return code + uint32_t(mCodeRanges[i].offset);
    return mDefaultGlyph;
}

const cFontGlyph& cFont::GetGlyph(const cFontSize& size, uint32_t code) const
{
    // The size must belong to this font, as the glyph number was checked against this font's count
    // only.
    return size.glyphs[GetGlyphNumber(code)];
}

// Pairs with a code of 256 or more have no kerning. A code of 0 never matches, because 0 ends the
// run, so it can stand for "no next character".
float cFont::GetKerning(uint32_t previous, uint32_t code) const
{
    if (previous >= 256 || code >= 256)
        return 0.0f;
    for (const cFontKerning* entry = mKerningLists[previous]; entry->code != 0; ++entry)
        if (entry->code == code)
            return entry->amount;
    return 0.0f;
}

float cFont::GetAdvance(const cFontSize& size, uint32_t previous, uint32_t code) const
{
    // Kerning scales with the size, but the glyph's advance is already in pixels. Size 20, kerning
    // -0.05 and advance 11.3 make 10.3, which rounds to 10.
    return std::floor(size.size * GetKerning(previous, code) + GetGlyph(size, code).advance + 0.5f);
}

namespace
{
float gSmallestTextSize = 0.0f;
} // namespace

void SetSmallestTextSize(float size) { gSmallestTextSize = size; }

float GetSmallestTextSize() { return gSmallestTextSize; }

// Relies on the sizes being listed in ascending order. With 12, 16 and 24, asking for 13 gives 16
// and asking for 30 gives 24. The result points into the font and lives no longer than it.
const cFontSize* cFont::ChooseSize(float size) const
{
    if (mSizeCount == 0)
        return nullptr;
    size = std::max(size, gSmallestTextSize);
    for (uint32_t s = 0; s < mSizeCount; ++s)
        if (mSizes[s].size >= size)
            return &mSizes[s];
    return &mSizes[mSizeCount - 1];
}

cFontRegistry::cFontRegistry() { gFontRegistry = this; }

cFontRegistry::~cFontRegistry()
{
    mFonts.clear();
    // A registry created later may have replaced this one, and must stay published.
    if (gFontRegistry == this)
        gFontRegistry = nullptr;
}

bool cFontRegistry::Load(const char* name)
{
    auto* font = new cFont();
    if (!font->Load(name))
    {
        delete font;
        return false;
    }
    Add(font);
    return true;
}

void cFontRegistry::Add(cFont* font) { mFonts.emplace_back(font); }

// The match ignores case, and the oldest matching font wins.
cFont* cFontRegistry::FindDefault() const
{
    for (const auto& font : mFonts)
        if (strcasecmp(font->GetName(), "Default") == 0)
            return font.get();
    return nullptr;
}

uint32_t NextFontCode(const char* text, int32_t* length)
{
    constexpr char32_t kLastGlyphCode = 0xFF;
    char32_t code = 0;
    const int32_t bytes = ReadUTF8Character(text, &code);
    // Covers both single-byte characters and bytes that do not decode. The length is forced to 1
    // so that callers stepping through text always advance.
    if (bytes <= 1)
    {
        *length = 1;
        return FontCode(*text);
    }
    *length = bytes;
    // U+00E9 keeps its code 0xE9, while U+20AC becomes one '?' that still steps over its three
    // bytes.
    return code <= kLastGlyphCode ? uint32_t(code) : uint32_t('?');
}
