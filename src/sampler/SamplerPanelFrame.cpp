/*
 * Arranges a record button, four controls and a status area inside a panel, then paints the
 * backdrop and the message lines. Layout measures the widgets and stores the divider and status
 * rectangles; Draw only reads them, so Layout has to run first and again whenever the panel's rect
 * changes. Until then both rectangles are empty and the text collapses onto the origin.
 */
#include "sampler/SamplerPanelFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "sampler/SamplerPanelSprites.h"
#include "ui/HouseColours.h"
#include "ui/LayoutBuilders.h"
#include "ui/UIMetrics.h"
#include "ui/Widget.h"

namespace
{
constexpr float kMargin = 16.0f;
constexpr float kColumnGap = 24.0f;
constexpr float kRowGap = 10.0f;
// Room above a spin button for its caption, in standard text heights.
constexpr float kCaptionRoom = 1.6f;
// The two status lines stay close enough to read as one message.
constexpr float kMostStatusHeight = 140.0f;
constexpr uint32_t kDividerColour = 0xff5a5a5a;
constexpr uint32_t kStatusTextColour = HouseColour::kLightLabel;
// The two status lines and a note of up to three.
constexpr int kMostLines = 5;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }
} // namespace

void cSamplerPanelFrame::Layout(cWidget* panel, cWidget* rec, cWidget* const (&controls)[4])
{
    const cRect& rect = panel->GetRect();
    const float width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
    const float caption = std::round(GetTextSize(kTextSizeStandard) * kCaptionRoom);
    const cVector2 recSize = PreferredSizeOf(rec);
    PlaceInParent(rec, kMargin, kMargin + caption, recSize);

    // The tallest control sets the height of both rows, so the two columns stay aligned.
    float rowHeight = 0.0f;
    for (cWidget* control : controls)
        rowHeight = std::max(rowHeight, PreferredSizeOf(control).Y);
    const float left = kMargin + recSize.X + kColumnGap;
    for (int i = 0; i < 4; ++i)
    {
        const cVector2 preferred = PreferredSizeOf(controls[i]);
        // The width is capped at the column's but never stretched, so a narrower control sits at
        // the column's left edge.
        const cVector2 size = {std::min(preferred.X, kColumnWidth), preferred.Y};
        // Indices 0 and 1 fill the left column and 2 and 3 the right: i = 3 gives column 1, row 1.
        const float x = left + float(i / 2) * (kColumnWidth + kColumnGap);
        const float rowTop = kMargin + caption + float(i % 2) * (rowHeight + kRowGap + caption);
        PlaceInParent(controls[i], x, rowTop + (rowHeight - size.Y) * 0.5f, size);
    }
    const float controlsBottom = kMargin + 2.0f * (caption + rowHeight) + kRowGap;
    // Widget positions are offsets from the panel's corner, while the divider and status
    // rectangles are drawn directly and so need rect.xMin and rect.yMin added.
    const float dividerX = rect.xMin + left + kColumnWidth + kColumnGap * 0.5f;
    mDivider = {dividerX, rect.yMin + kMargin, dividerX + 1.0f, rect.yMin + controlsBottom};
    const float statusTop = std::max(controlsBottom, kMargin + caption + recSize.Y) + kMargin;
    // In a panel too small for the status area, the max and the clamp collapse it to zero size
    // instead of inverting it.
    mStatus = {rect.xMin + kMargin, rect.yMin + statusTop, rect.xMin + std::max(width - kMargin, kMargin),
               rect.yMin + std::clamp(height - kMargin, statusTop, statusTop + kMostStatusHeight)};
}

void cSamplerPanelFrame::Draw(cDrawList& list, const cRect& panelRect, const char* firstLine, const char* secondLine,
                              const char* note) const
{
    namespace S = SamplerPanelSprite;
    list.DrawNinePatch(panelRect, Sprite(S::kBackground), Sprite(S::kBackgroundInner), 0xffffffffu, true);
    list.DrawNinePatch(mStatus, Sprite(S::kShadowRect), Sprite(S::kShadowRectInner), 0xffffffffu, true);
    list.FillRect(mDivider, kDividerColour);

    std::string lines[kMostLines] = {firstLine, secondLine};
    int count = 2;
    // The note must not be null. An empty one leaves count at 2, blank lines inside it take a
    // slot, a final line break adds none, and text past its third line is dropped.
    for (const char* start = note; *start && count < kMostLines; ++count)
    {
        const char* end = std::strchr(start, '\n');
        lines[count].assign(start, end ? size_t(end - start) : std::strlen(start));
        start = end ? end + 1 : start + lines[count].size();
    }
    const float centreX = (mStatus.xMin + mStatus.xMax) * 0.5f;
    const float spacing = (mStatus.yMax - mStatus.yMin) / float(count);
    const float size = GetTextSize(kTextSizeAlert);
    const uint32_t centred = kTextAlignCentreX | kTextAlignCentreY;
    for (int line = 0; line < count; ++line)
        list.DrawTextSized(centreX, mStatus.yMin + spacing * (float(line) + 0.5f), kStatusTextColour, centred,
                           lines[line].c_str(), size);
}
