/*
 * Fits a sprite into a rectangle and draws it as a plain quad or as a three- or nine-patch. Layout
 * decides each axis separately through FitAxis, then stores layoutRect, drawRect and the patch
 * type. Draw relies on that type but takes its rectangle from the caller, so Layout has to run
 * again after the sprites, flags or alignment change. Blinking images share one alpha, and Draw
 * reports through gBlinkShown that it met one.
 */
#include "render/Image.h"

#include "render/AtlasSprite.h"
#include "render/DrawList.h"

#include <algorithm>
#include <cmath>

int32_t gBlinkAlpha = 0;
// Draw only sets this, even when the blink alpha is 0 at that moment.
bool gBlinkShown = false;

namespace
{
// One axis of a layout: where the image lies and whether it is patched.
struct cAxis
{
    float low, high;
    bool patched;
};

void CentreSpan(float& low, float& high, float centre, float length)
{
    low = centre - length * 0.5f;
    high = centre + length * 0.5f;
}

// Fits one axis: own size, patch or scale, by its alignment nibble.
cAxis FitAxis(float low, float high, float centre, float spriteLength, float innerLength, bool hasInner, bool ownSize,
              bool patch, float tolerance, bool shrinkToCaps)
{
    cAxis axis = {low, high, false};
    const float length = high - low;
    // A near match is drawn at its own size rather than slightly stretched: a 32 pixel sprite in a
    // 33 pixel span with tolerance 2 stays 32, centred. The comparison is strict, so a tolerance
    // of 0 never applies.
    if (ownSize || std::fabs(length - spriteLength) < tolerance)
    {
        CentreSpan(axis.low, axis.high, centre, spriteLength);
        return axis;
    }
    if (!patch)
        return axis;
    // The part that must not stretch: a 32 pixel sprite with a 12 pixel inner part has 20 pixels
    // of caps. A span of 50 is patched. A span of 15 is widened to 20 around the centre with
    // shrinkToCaps, and otherwise the whole sprite is scaled down. Without an inner sprite the
    // full length counts as fixed.
    const float fixed = hasInner ? spriteLength - innerLength : spriteLength;
    if (length >= fixed)
        axis.patched = true;
    else if (shrinkToCaps)
    {
        CentreSpan(axis.low, axis.high, centre, fixed);
        axis.patched = true;
    }
    return axis;
}

void MoveRect(cRect& rect, float dx, float dy)
{
    rect.xMin += dx;
    rect.xMax += dx;
    rect.yMin += dy;
    rect.yMax += dy;
}

// Edges are rounded one by one, so a size can change by a pixel: 0.4 to 10.5 becomes 0 to 11.
void SnapRect(cRect& rect)
{
    rect.xMin = std::floor(rect.xMin + 0.5f);
    rect.yMin = std::floor(rect.yMin + 0.5f);
    rect.xMax = std::floor(rect.xMax + 0.5f);
    rect.yMax = std::floor(rect.yMax + 0.5f);
}
} // namespace

// sprite gives the measurements and drawSprite the picture, which is the same sprite unless
// another is given.
void cImage::SetSprites(const cAtlasSprite* newSprite, const cAtlasSprite* newDrawSprite,
                        const cAtlasSprite* newInnerSprite)
{
    sprite = newSprite;
    drawSprite = newDrawSprite ? newDrawSprite : newSprite;
    innerSprite = newInnerSprite;
}

void cImage::GetSize(cVector2& minimum, cVector2& natural) const
{
    if (!sprite)
    {
        minimum = natural = {0.0f, 0.0f};
        return;
    }
    natural = {sprite->width, sprite->height};
    minimum = natural;
    // The inner part can shrink to nothing, which leaves the caps: 32 by 32 with a 12 by 12 inner
    // sprite gives a minimum of 20 by 20.
    if (innerSprite)
        minimum = {natural.X - innerSprite->width, natural.Y - innerSprite->height};
}

void cImage::Layout(const cRect& rect, const cVector2& offset)
{
    const float cx = (rect.xMin + rect.xMax) * 0.5f, cy = (rect.yMin + rect.yMax) * 0.5f;
    cRect layout = rect;
    if (!sprite)
    {
        // An empty rectangle at the centre, which the offset and edge snapping below still move.
        layout = {cx, cy, cx, cy};
        drawRect = layout;
        type = kImageTypeNone;
    }
    else if (!drawSprite)
    {
        drawRect = rect;
        type = kImageTypeQuad;
    }
    else
    {
        const cAtlasSprite& s = *sprite;
        // The low nibble rules the horizontal axis and the high one the vertical: 1 means own
        // size, 3 patched, other values scaled. 0x31 is own width with a patched height.
        const int32_t h = alignment & 0x0f, v = alignment & 0xf0;
        // Sprites under one pixel are left out, which also keeps the height from being a zero
        // divisor.
        if ((flags & kImageKeepAspect) && s.width >= 1.0f && s.height >= 1.0f)
        {
            // If one axis has its own size, the other takes the sprite's length too, which keeps
            // the ratio. If both have, FitAxis centres them without help.
            if (h == 1 && v == 0x10)
            {
            }
            else if (h == 1)
                CentreSpan(layout.yMin, layout.yMax, cy, s.height);
            else if (v == 0x10)
                CentreSpan(layout.xMin, layout.xMax, cx, s.width);
            else if (layout.yMax - layout.yMin > 0.0f)
            {
                // Fills the height first and shrinks both sides if that is too wide: a 40 by 20
                // sprite in 60 by 50 starts at 100 by 50 and ends at 60 by 30.
                float height = layout.yMax - layout.yMin, width = height * s.width / s.height;
                const float available = layout.xMax - layout.xMin;
                if (width > available)
                {
                    // Must come before width is overwritten, as the factor needs the old width.
                    height *= available / width;
                    width = available;
                }
                CentreSpan(layout.xMin, layout.xMax, cx, width);
                CentreSpan(layout.yMin, layout.yMax, cy, height);
            }
        }
        const bool shrink = (flags & kImageShrinkToCaps) != 0;
        const bool hasInner = innerSprite != nullptr;
        const cAxis x = FitAxis(layout.xMin, layout.xMax, cx, s.width, hasInner ? innerSprite->width : 0.0f, hasInner,
                                h == 1, h == 3, toleranceX, shrink);
        const cAxis y = FitAxis(layout.yMin, layout.yMax, cy, s.height, hasInner ? innerSprite->height : 0.0f, hasInner,
                                v == 0x10, v == 0x30, toleranceY, shrink);
        layout = {x.low, y.low, x.high, y.high};

        // A sprite without extent has no registration to scale.
        const float sx = x.patched || s.width <= 0.0f ? 1.0f : (layout.xMax - layout.xMin) / s.width;
        // A patched axis keeps its caps at their own size, so the offsets between the two sprites
        // are not scaled on it.
        const float sy = y.patched || s.height <= 0.0f ? 1.0f : (layout.yMax - layout.yMin) / s.height;
        const cAtlasSprite& d = *drawSprite;
        // Carries over how drawSprite's edges lie against those of sprite. If sprite spans 0 to 32
        // and drawSprite -4 to 36, a layout of 10 to 74 doubles the offsets and gives 2 to 82.
        drawRect = {layout.xMin + (d.x0 - s.x0) * sx, layout.yMin + (d.y0 - s.y0) * sy,
                    layout.xMax + (d.x1 - s.x1) * sx, layout.yMax + (d.y1 - s.y1) * sy};
        type = x.patched ? (y.patched ? kImageTypeNinePatch : kImageTypeThreePatchH)
                         : (y.patched ? kImageTypeThreePatchV : kImageTypeQuad);
    }

    // Snapping shifts the fitted image from the centre to an edge: 34 to 66 in a rectangle of 0 to
    // 100 moves to 68 to 100 for the right. Left wins over right and top over bottom. Both
    // rectangles move by the same amount, so they stay aligned.
    float dx = offset.X, dy = offset.Y;
    if (flags & kImageSnapLeft)
        dx += rect.xMin - layout.xMin;
    else if (flags & kImageSnapRight)
        dx += rect.xMax - layout.xMax;
    if (flags & kImageSnapTop)
        dy += rect.yMin - layout.yMin;
    else if (flags & kImageSnapBottom)
        dy += rect.yMax - layout.yMax;
    MoveRect(layout, dx, dy);
    MoveRect(drawRect, dx, dy);
    // Comes last, because the offset may itself hold a fraction of a pixel.
    if (!(flags & kImageNoPixelSnap))
    {
        SnapRect(layout);
        SnapRect(drawRect);
    }
    layoutRect = layout;
}

void cImage::Draw(const cRect& rect, cDrawList& list, bool pressed) const
{
    if (!drawSprite || state == kImageHidden)
        return;
    uint32_t tint = colour;
    if (state == kImageBlinking)
    {
        gBlinkShown = true;
        // The clamp keeps the scaled alpha within its byte: alpha 200 with blink 128 gives 100.
        const uint32_t blink = uint32_t(std::clamp(gBlinkAlpha, 0, 255));
        const uint32_t alpha = (tint >> 24) * blink / 255;
        tint = (tint & 0x00ffffffu) | (alpha << 24);
    }
    // Halves the colour and keeps alpha. The mask removes the bit each channel shifts into the one
    // below: 0xff804020 becomes 0xff402010.
    if (pressed)
        tint = (tint & 0xff000000u) | ((tint >> 1) & 0x007f7f7fu);

    const cAtlasSprite& d = *drawSprite;
    switch (type)
    {
    case kImageTypeNone:
        break;
    // In the patch cases innerSprite may be null, as FitAxis also patches sprites without one.
    case kImageTypeThreePatchV:
        list.DrawThreePatchV(rect, &d, innerSprite, tint);
        break;
    case kImageTypeThreePatchH:
        list.DrawThreePatchH(rect, &d, innerSprite, tint);
        break;
    case kImageTypeNinePatch:
        list.DrawNinePatch(rect, &d, innerSprite, tint, true);
        break;
    // Own-size and scaled images both end here, and only here does the turn flag have an effect.
    default:
        list.DrawQuad(rect, {d.u0, d.v0}, {d.u1, d.v1}, tint, (flags & kImageTurnAnticlockwise) ? -1 : 0);
        break;
    }
}
