/*
 * Draws the mixdown icon and the icons of the three file formats from lines and filled shapes,
 * nearly all sized as fractions of the given rectangle. The format icons share a sheet of paper:
 * DrawPage paints it and returns the area left for the symbol, so it has to run before the symbol
 * is drawn on top. DrawWave supplies the waveform for two of them.
 */
#include "MixdownArt.h"

#include <algorithm>
#include <cmath>

using namespace HouseStyle;

namespace MixdownArt
{
namespace
{
const cColour kPage = cColour::FromARGB(0xffe8e8e8);
const cColour kPageFold = cColour::FromARGB(0xffa8a8a8);
const cColour kInk = cColour::FromARGB(0xff303030);

// The page's body; the art goes inside the returned rectangle.
cRectF DrawPage(cCanvas& canvas, const cRectF& r)
{
    // The width follows from the height alone: 32 high gives a page 24 wide, centred in the
    // rectangle.
    const float w = r.Height() * 0.75f;
    const cRectF page = {r.CentreX() - w * 0.5f, r.y0 + 1.0f, r.CentreX() + w * 0.5f, r.y1 - 1.0f};
    const float fold = page.Width() * 0.32f;
    // The outline cuts off the top right corner, and the darker triangle below fills part of the
    // cut as the turned-down paper.
    canvas.FillPolygon(
        {page.x0, page.y0, page.x1 - fold, page.y0, page.x1, page.y0 + fold, page.x1, page.y1, page.x0, page.y1},
        kPage);
    canvas.FillPolygon({page.x1 - fold, page.y0, page.x1 - fold, page.y0 + fold, page.x1, page.y0 + fold}, kPageFold);
    // Starts below the fold, so the symbol cannot run into it.
    return {page.x0 + page.Width() * 0.14f, page.y0 + fold + 1.0f, page.x1 - page.Width() * 0.14f,
            page.y1 - page.Width() * 0.14f};
}

void DrawWave(cCanvas& canvas, const cRectF& box, const cColour& colour)
{
    const float stroke = std::max(1.0f, box.Width() * 0.08f);
    const int steps = 12;
    float px = box.x0, py = box.CentreY();
    for (int i = 1; i <= steps; ++i)
    {
        const float t = float(i) / float(steps);
        const float x = box.x0 + t * box.Width();
        // One and a half periods, with a swing that shrinks from 40 to about 20 percent of the
        // height. The minus sign makes the wave rise first, since y grows downwards; at t = 0 the
        // sine is 0, which is why the line can start at the centre.
        const float y = box.CentreY() - std::sin(t * 6.2831853f * 1.5f) * box.Height() * 0.4f * (1.0f - t * 0.5f);
        canvas.FillLine(px, py, x, y, stroke, colour);
        px = x;
        py = y;
    }
}
} // namespace

void DrawMixdownIcon(cCanvas& canvas, const cRectF& r)
{
    const float stroke = std::max(1.5f, r.Width() * 0.1f);
    const float cx = r.CentreX();
    // In an icon 100 high the arrow's tip is at 62 and the tray's rim at 70, so the two stay
    // apart.
    const float top = r.y0 + r.Height() * 0.1f, tip = r.y0 + r.Height() * 0.62f;
    const float head = r.Width() * 0.22f;
    canvas.FillLine(cx, top, cx, tip, stroke, kValue);
    canvas.FillLine(cx, tip, cx - head, tip - head, stroke, kValue);
    canvas.FillLine(cx, tip, cx + head, tip - head, stroke, kValue);
    const float trayTop = r.y0 + r.Height() * 0.7f, trayBottom = r.y1 - r.Height() * 0.1f;
    const float left = r.x0 + r.Width() * 0.12f, right = r.x1 - r.Width() * 0.12f;
    canvas.FillLine(left, trayTop, left, trayBottom, stroke, kLabel);
    canvas.FillLine(left, trayBottom, right, trayBottom, stroke, kLabel);
    canvas.FillLine(right, trayBottom, right, trayTop, stroke, kLabel);
}

void DrawWavIcon(cCanvas& canvas, const cRectF& r) { DrawWave(canvas, DrawPage(canvas, r), kLit); }

void DrawOggIcon(cCanvas& canvas, const cRectF& r)
{
    const cRectF box = DrawPage(canvas, r);
    // The shorter side decides, so the ring stays round and inside the page.
    const float radius = std::min(box.Width(), box.Height()) * 0.5f;
    canvas.StrokeCircle(box.CentreX(), box.CentreY(), radius, std::max(1.0f, radius * 0.16f), kValue);
    DrawWave(canvas, box.Inset(radius * 0.35f), kLit);
}

void DrawZipIcon(cCanvas& canvas, const cRectF& r)
{
    const cRectF box = DrawPage(canvas, r);
    const float cx = box.CentreX(), tooth = std::max(1.0f, box.Width() * 0.16f);
    const int teeth = 5;
    for (int i = 0; i < teeth; ++i)
    {
        // Dividing by one more than the number of teeth keeps the bottom free for the slider: the
        // last tooth sits at 4.5 / 6, or 75 percent of the height.
        const float y = box.y0 + (float(i) + 0.5f) * box.Height() / float(teeth + 1);
        // Even teeth lie left of the centre line and odd ones right of it, so they interlock.
        const float side = i % 2 == 0 ? -tooth : 0.0f;
        canvas.FillRect(cx + side, y - tooth * 0.4f, cx + side + tooth, y + tooth * 0.4f, kInk);
    }
    canvas.FillRoundRect(cx - tooth, box.y1 - tooth * 2.2f, cx + tooth, box.y1, tooth * 0.4f, kLit);
}
} // namespace MixdownArt
