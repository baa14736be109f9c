/*
 * Turns strings into textured quads, gathers them in one vertex array and draws each run with one
 * indexed call. The aligned and rect variants work out a top-left position and go through
 * DrawText, which offers the text to the observer, selects the font's material and appends a quad
 * for each glyph laid out. The box shown to the observer comes from the same layout code, so both
 * agree on positions. Quads stay pending until Flush, which runs when the material changes, when
 * the array is full or when a caller asks for it.
 */
#include "render/TextBatch.h"

#include "render/DrawList.h"
#include "render/Font.h"
#include "render/FontHandle.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/VertexLayouts.h"

#include <algorithm>
#include <cmath>

cTextBatch::cTextBatch(cDrawList* owner)
    : mOwner(owner)
    , mIndices(new uint16_t[kGlyphCapacity * 6])
    , mVertices(new cVertexXYZColourTex1[kVertexCapacity])
{
    // Glyph corners are written top-left, top-right, bottom-left, bottom-right.
    for (uint32_t g = 0; g < kGlyphCapacity; ++g)
    {
        // The pattern is the same for each quad, so it is built once: glyph 1 gets 4, 7, 5 and 7,
        // 4, 6. The highest index is 2047 * 4 + 3 = 8191, which fits 16 bits.
        uint16_t* index = mIndices.get() + g * 6;
        const uint16_t first = uint16_t(g * 4);
        index[0] = first;
        index[1] = uint16_t(first + 3);
        index[2] = uint16_t(first + 1);
        index[3] = uint16_t(first + 3);
        index[4] = first;
        index[5] = uint16_t(first + 2);
    }
}

cTextBatch::~cTextBatch() = default;

void cTextBatch::SetMaterial(cMaterial* material)
{
    if (material == mMaterial)
        return;
    // Pending quads belong to the old material and must be drawn before it is replaced.
    if (mVertexCount > 0)
        Flush();
    mMaterial = material;
}

void cTextBatch::AppendGlyphQuad(float x0, float y0, float x1, float y1, const float* uv, float depth, uint32_t colour)
{
    // Room is not checked here: the append that fills the array, glyph 2048, flushes at once, so
    // the count is below capacity on entry. A longer text is split over several draws.
    cVertexXYZColourTex1* v = mVertices.get() + mVertexCount;
    v[0] = {x0, y0, depth, colour, uv[0], uv[1]};
    v[1] = {x1, y0, depth, colour, uv[2], uv[1]};
    v[2] = {x0, y1, depth, colour, uv[0], uv[3]};
    v[3] = {x1, y1, depth, colour, uv[2], uv[3]};
    mVertexCount += 4;
    if (mVertexCount >= kVertexCapacity)
        Flush();
}

namespace
{
// Not owned; it must stay alive until it is replaced or cleared.
cTextObserver* sObserver = nullptr;

// Places each glyph of the text with its top-left at (x, y): the pen, line
// breaks and kerning as the font gives them.
template <class tPlace>
void LayOutGlyphs(float x, float y, const cFont& font, const cFontSize& size, const char* text, tPlace&& place)
{
    // Lines start on whole pixels: 10.4 becomes 10 and 10.5 becomes 11.
    const float x0 = std::floor(x + 0.5f);
    float pen = x0;
    float line = std::floor(y + 0.5f);
    uint32_t previous = 0;
    int32_t length = 0;
    for (const char* at = text; *at != '\0'; at += length)
    {
        const uint32_t code = NextFontCode(at, &length);
        if (code == ' ')
        {
            // The advance is added unrounded, so the fractions of successive spaces add up: two of
            // 4.3 from 10 give 18.6, and an unkerned glyph then lands on 19.
            pen += font.GetGlyph(size, ' ').advance;
            previous = 0;
            continue;
        }
        if (code == '\n')
        {
            pen = x0;
            line += size.size + 2.0f;
            previous = 0;
            continue;
        }
        // Bytes outside any character have codes from 2^32 - 128 up: they
        // never kern and are found through the code ranges.
        const float kerning = font.GetKerning(previous, code);
        // Kerning is a fraction of the font size, and each glyph snaps to a whole pixel: pen 10,
        // kerning -0.05 and size 20 give floor(9.5) = 9. The next pen continues from the snapped
        // position.
        const float k = std::floor(pen + kerning * size.size + 0.5f);
        const cFontGlyph& glyph = font.GetGlyph(size, code);
        place(k + glyph.xOffset, line + glyph.yOffset, glyph);
        pen = k + glyph.advance;
        previous = code;
    }
}
} // namespace

void cTextBatch::SetObserver(cTextObserver* observer) { sObserver = observer; }

cRect cTextBatch::ScreenBox(float x, float y, const cFontHandle& handle, const char* text) const
{
    // Starts inside out so that the first corner sets each side; a text without glyphs, such as
    // one of spaces, returns it unchanged.
    cRect box = {1e9f, 1e9f, -1e9f, -1e9f};
    const cMatrix44& view = mOwner->GetRenderer()->viewStack.Top();
    LayOutGlyphs(x, y, *handle.font, *handle.sizeEntry, text, [&](float left, float top, const cFontGlyph& glyph) {
        for (const cVector2& corner : {cVector2{left, top}, cVector2{left + glyph.width, top + glyph.height}})
        {
            const cVector3 at = view.TransformPoint({corner.X, corner.Y, 0.0f});
            box.xMin = std::min(box.xMin, at.X);
            box.yMin = std::min(box.yMin, at.Y);
            box.xMax = std::max(box.xMax, at.X);
            box.yMax = std::max(box.yMax, at.Y);
        }
    });
    return box;
}

void cTextBatch::DrawText(float x, float y, float depth, const cFontHandle& handle, uint32_t colour, const char* text)
{
    if (!text || !handle.IsValid())
        return;
    // The box costs a second layout, so it is worked out only with an observer set. A refused text
    // returns before SetMaterial and so causes no flush.
    if (sObserver &&
        !sObserver->OnText(
            {ScreenBox(x, y, handle, text), {x, y}, mOwner->GetRenderer()->viewStack.Top(), handle, colour, text}))
        return;
    const cFont& font = *handle.font;
    SetMaterial(font.GetMaterial());
    LayOutGlyphs(x, y, font, *handle.sizeEntry, text, [&](float left, float top, const cFontGlyph& glyph) {
        const float uv[4] = {glyph.u0, glyph.v0, glyph.u1, glyph.v1};
        AppendGlyphQuad(left, top, left + glyph.width, top + glyph.height, uv, depth, colour);
    });
}

void cTextBatch::DrawTextAligned(float x, float y, float depth, const cFontHandle& handle, uint32_t colour,
                                 uint32_t alignment, const char* text)
{
    if (!text || *text == '\0' || !handle.IsValid())
        return;
    const uint32_t horizontal = alignment & 0x0f, vertical = alignment & 0xf0;
    // With x = 100 and a width of 40, centred text starts at 80 and right-aligned text at 60;
    // other codes leave x as it is.
    if (horizontal == kTextAlignCentreX)
        x -= handle.GetTextWidth(text) * 0.5f;
    else if (horizontal == kTextAlignRight)
        x -= handle.GetTextWidth(text);
    const float size = handle.sizeEntry->size;
    // Bottom is code 0, so an alignment without vertical bits also moves the text up by one font
    // size. Only one line's height is counted, whatever line breaks the text holds.
    if (vertical == kTextAlignBottom)
        y -= size;
    else if (vertical == kTextAlignCentreY)
        y -= size * 0.5f;
    DrawText(x, y, depth, handle, colour, text);
}

void cTextBatch::DrawTextInRect(const cRect& rect, const cFontHandle& handle, float depth, uint32_t colour,
                                uint32_t alignment, const char* text)
{
    if (!text || *text == '\0' || !handle.IsValid())
        return;
    const uint32_t horizontal = alignment & 0x0f, vertical = alignment & 0xf0, shorten = alignment & 0xf00;
    // Text placed outside the rect is not bound by its width, so it is never shortened.
    if (shorten != 0 && horizontal != kTextAlignOutsideLeft && horizontal != kTextAlignOutsideRight)
    {
        // The caller's text is const, so a copy is shortened. The widths below are measured on
        // that copy, to align what is really drawn.
        mScratch = text;
        const float width = rect.xMax - rect.xMin;
        if (shorten == kTextShortenStart)
            handle.TruncateStart(mScratch, width);
        else if (shorten == kTextShortenMiddle)
            handle.TruncateMiddle(mScratch, width);
        else if (shorten == kTextShortenEnd)
            handle.TruncateEnd(mScratch, width);
        text = mScratch.CStr();
    }

    float x = rect.xMin;
    switch (horizontal)
    {
    case kTextAlignCentreX:
        x = (rect.xMin + rect.xMax) * 0.5f - handle.GetTextWidth(text) * 0.5f;
        break;
    case kTextAlignRight:
        x = rect.xMax - handle.GetTextWidth(text);
        break;
    case kTextAlignOutsideLeft:
        x = rect.xMin - handle.GetTextWidth(text);
        break;
    case kTextAlignOutsideRight:
        x = rect.xMax;
        break;
    default:
        break;
    }
    const float size = handle.sizeEntry->size;
    float y = rect.yMin;
    // With yMin 20, yMax 60 and size 16, the text starts at 44 for bottom, 32 for centre, 60 for
    // below and 4 for above; top takes the default and stays at 20.
    switch (vertical)
    {
    case kTextAlignBottom:
        y = rect.yMax - size;
        break;
    case kTextAlignCentreY:
        y = (rect.yMin + rect.yMax) * 0.5f - size * 0.5f;
        break;
    case kTextAlignBelow:
        y = rect.yMax;
        break;
    case kTextAlignAbove:
        y = rect.yMin - size;
        break;
    default:
        break;
    }
    DrawText(x, y, depth, handle, colour, text);
}

void cTextBatch::Flush()
{
    if (mVertexCount == 0)
        return;
    cMaterial* previous = mOwner->currentMaterial;
    // Without a material of its own the batch draws with the owner's current one.
    if (mMaterial)
        mOwner->currentMaterial = mMaterial;
    const uint32_t vertexCount = mVertexCount;
    // Cleared before the calls below, so a Flush reached again from them finds nothing pending.
    mVertexCount = 0;
    mOwner->FlushVertexBatch();
    // Applied after FlushVertexBatch, so that this material is the last one set here before the
    // text is drawn.
    if (mOwner->currentMaterial)
        mOwner->currentMaterial->Apply();
    mOwner->GetRenderer()->DrawIndexed(kPrimitiveTriangles, cVertexXYZColourTex1::kFormat, mVertices.get(), vertexCount,
                                       mIndices.get(), vertexCount / 4 * 6);
    mOwner->currentMaterial = previous;
}
