/*
 * Paints the strip beside the piano roll in three passes: a textured quad for the rows, a label
 * for each visible pad, and the separators with the edge line. One mapping from note to y, derived
 * from the view's lowest note and span, places the labels and lines, and the quad's texture
 * coordinates come from the same two values, so all of them scroll and zoom together. The lines
 * gather in a member array during the loop and are drawn in one call at the end.
 */
#include "instruments/pads/ui/TriggerPadKeyStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/KeyStripView.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/TextBatch.h"
#include "render/Texture.h"

namespace
{
constexpr float kFirstNote = 48.0f;
constexpr float kRowV = 0.0625f; // one of the texture's 16 rows
constexpr float kLineDepth = 0.01f;
// "16. " and a pad's name of up to 48 characters.
constexpr size_t kLabelCapacity = 64;
constexpr float kLabelInset = 4.0f;
// Left, centred on the row; a name too long for the strip is shortened at
// its end, never drawn on into the notes.
constexpr uint32_t kLabelAlignment = kTextAlignLeft | kTextAlignCentreY | kTextShortenEnd;
// The texture repeats across the strip and is sampled without smoothing.
constexpr eSampling kRowSampling = eSampling(272);
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

float TextSize(float rowHeight)
{
    // Steps rather than scales: rows 12 high get size 6, rows of 20 get 8, and from 25 up it is
    // 10.
    if (rowHeight < 15.0f)
        return 6.0f;
    return rowHeight < 25.0f ? 8.0f : 10.0f;
}
} // namespace

cTriggerPadKeyStrip::cTriggerPadKeyStrip() : mMaterial(std::make_unique<cMaterial>(kBlendOff))
{
    mMaterial->sampling = kRowSampling;
    // Without the file the material simply stays untextured.
    if (cTexture* texture = cTexture::Load("Textures/PianoRollBGPads.pvr", 0))
    {
        mMaterial->SetTexture(texture);
        ReleaseTextureReference(texture);
    }
    // The depth is the same for all lines and is set once here; AddLine writes just the position
    // and colour.
    for (cVertexXYZColour& vertex : mLines)
        vertex.z = kLineDepth;
}

cTriggerPadKeyStrip::~cTriggerPadKeyStrip() = default;

void cTriggerPadKeyStrip::AddLine(int32_t& count, float x0, float y0, float x1, float y1, uint32_t colour)
{
    // Forty vertices make 20 lines. Sixteen pads and the edge need 17, and a line that does not
    // fit is left out whole.
    if (count + 2 > kLineVertexCount)
        return;
    mLines[count].x = x0, mLines[count].y = y0, mLines[count].colour = colour;
    ++count;
    mLines[count].x = x1, mLines[count].y = y1, mLines[count].colour = colour;
    ++count;
}

// Notes grow upward from the strip's bottom edge, where the lowest visible
// note lies; the texture's rows line up with them (note 48 at v 0).
void cTriggerPadKeyStrip::Draw(cDrawList& drawList, const cKeyStripView& view, const cTriggerPadInstrument& instrument)
{
    const cRect& strip = view.strip;
    const float height = strip.yMax - strip.yMin;
    // Written as negated comparisons so that a NaN is turned away along with zero and negative
    // sizes, before the division below.
    if (!(view.noteSpan > 0.0f) || !(height > 0.0f))
        return;
    const float rowHeight = height / view.noteSpan;
    // With the strip's bottom at 160, rows 20 high and 48 as the lowest note, note 50 lies at 160
    // - 2 * 20 = 120.
    const auto noteY = [&](float note) { return strip.yMax - (note - view.lowestNote) * rowHeight; };
    {
        cScopedMaterial material(drawList, mMaterial.get());
        const float topNote = view.lowestNote + view.noteSpan;
        drawList.DrawQuad(strip, {0.0f, (topNote - kFirstNote) * kRowV}, {1.0f, (view.lowestNote - kFirstNote) * kRowV},
                          kOpaqueWhite, 0);
    }
    const cTriggerPadSet& set = instrument.GetPads()->GetActiveSet();
    const cFontHandle font = cFontHandle::CopyWithSize(drawList.fontHandle, TextSize(rowHeight));
    int32_t count = 0;
    // Rounding down keeps a pad that is partly scrolled off: a lowest note of 50.5 starts at index
    // 2. Views that begin below note 48 start at 0.
    const int32_t first = std::max(0, int32_t(std::floor(view.lowestNote - kFirstNote)));
    for (int32_t pad = first; pad < cTriggerPadSet::kPadCount; ++pad)
    {
        const float bottom = noteY(kFirstNote + float(pad));
        const float top = noteY(kFirstNote + float(pad + 1));
        // Rows climb, so once one begins at or above the strip's top the rest are out of sight
        // too.
        if (bottom <= strip.yMin)
            break;
        char label[kLabelCapacity];
        std::snprintf(label, sizeof(label), "%d. %s", int(pad + 1), set.pads[pad].name.CStr());
        drawList.GetTextBatch().DrawTextInRect({strip.xMin + kLabelInset, top, strip.xMax - kLabelInset, bottom}, font,
                                               drawList.depth, kLabelColour, kLabelAlignment, label);
        // The line above pads 4, 8, 12 and 16 takes the group colour.
        const uint32_t colour = (pad + 1) % 4 == 0 ? kGroupSeparatorColour : kSeparatorColour;
        AddLine(count, strip.xMin, top, view.noteArea.xMax, top, colour);
    }
    AddLine(count, strip.xMax, strip.yMin, strip.xMax, strip.yMax, kEdgeColour);
    cScopedMaterial plain(drawList, drawList.GetUntexturedMaterial());
    drawList.DrawDirect(kPrimitiveLines, cVertexXYZColour::kFormat, mLines, uint32_t(count));
}
