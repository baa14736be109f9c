/*
 * Draws the project page's icons by combining a few base shapes with accents. The sheet, disk and
 * folder helpers paint their shape and return its rectangle, which DrawIcon uses to place a plus
 * or an arrow on top. The base must therefore be drawn before its accent. Nothing is kept between
 * calls.
 */
#include "ProjectPageArt.h"

#include <algorithm>

using namespace HouseStyle;

namespace ProjectPageArt
{
namespace
{
const cColour kInk = cColour::FromARGB(0xff303030);

// Line width for the whole icon: 9% of the box's width, but at least 1.5 pixels so that small
// icons stay readable.
float Stroke(const cRectF& r) { return std::max(1.5f, r.Width() * 0.09f); }

// A sheet with a folded corner; returns its body.
cRectF DrawSheet(cCanvas& canvas, const cRectF& r)
{
    // The sheet's width follows from the height alone, so a box narrower than 70% of its height
    // would be overrun.
    const float w = r.Height() * 0.7f;
    const cRectF page = {r.CentreX() - w * 0.5f, r.y0 + 1.0f, r.CentreX() + w * 0.5f, r.y1 - 1.0f};
    const float fold = page.Width() * 0.3f;
    // The outline leaves out the upper right corner. The darker triangle drawn next is the flap
    // folded down into the page.
    canvas.FillPolygon(
        {page.x0, page.y0, page.x1 - fold, page.y0, page.x1, page.y0 + fold, page.x1, page.y1, page.x0, page.y1},
        kLabel);
    canvas.FillPolygon({page.x1 - fold, page.y0, page.x1 - fold, page.y0 + fold, page.x1, page.y0 + fold}, kEdge);
    return page;
}

// A disk: a square body with a shutter and a label.
cRectF DrawDisk(cCanvas& canvas, const cRectF& r)
{
    // The shorter side decides, so the disk stays square and centred in an oblong box.
    const float side = std::min(r.Width(), r.Height()) * 0.8f;
    const cRectF d = {r.CentreX() - side * 0.5f, r.CentreY() - side * 0.5f, r.CentreX() + side * 0.5f,
                      r.CentreY() + side * 0.5f};
    canvas.FillRoundRect(d.x0, d.y0, d.x1, d.y1, side * 0.1f, kLabel);
    canvas.FillRect(d.x0 + side * 0.25f, d.y0, d.x1 - side * 0.25f, d.y0 + side * 0.32f, kInk);
    canvas.FillRect(d.x0 + side * 0.18f, d.y0 + side * 0.55f, d.x1 - side * 0.18f, d.y1 - side * 0.08f, kWhite);
    return d;
}

// A folder: a tab and a body.
cRectF DrawFolder(cCanvas& canvas, const cRectF& r)
{
    const float top = r.y0 + r.Height() * 0.22f, bottom = r.y1 - r.Height() * 0.12f;
    const float left = r.x0 + r.Width() * 0.08f, right = r.x1 - r.Width() * 0.08f;
    // The tab reaches two pixels below the body's top edge and the body is painted over it, so no
    // gap shows between them. The returned rectangle is the body without the tab.
    canvas.FillRoundRect(left, top - r.Height() * 0.1f, left + r.Width() * 0.4f, top + 2.0f, 1.5f, kEdge);
    canvas.FillRoundRect(left, top, right, bottom, 2.0f, kLabel);
    return {left, top, right, bottom};
}

void DrawArrow(cCanvas& canvas, float x, float y0, float y1, float head, float stroke, const cColour& colour)
{
    // The head sits at y1 and its strokes lead back towards y0: down the picture when the arrow
    // points up, up when it points down.
    const float dir = y1 < y0 ? 1.0f : -1.0f;
    canvas.FillLine(x, y0, x, y1, stroke, colour);
    canvas.FillLine(x, y1, x - head, y1 + head * dir, stroke, colour);
    canvas.FillLine(x, y1, x + head, y1 + head * dir, stroke, colour);
}

void DrawPlus(cCanvas& canvas, float cx, float cy, float half, float stroke)
{
    canvas.FillLine(cx - half, cy, cx + half, cy, stroke, kValue);
    canvas.FillLine(cx, cy - half, cx, cy + half, stroke, kValue);
}

void DrawShare(cCanvas& canvas, const cRectF& r, float stroke)
{
    const float dot = r.Width() * 0.12f;
    const float ax = r.x0 + r.Width() * 0.25f, ay = r.CentreY();
    const float bx = r.x1 - r.Width() * 0.25f, by0 = r.y0 + r.Height() * 0.25f, by1 = r.y1 - r.Height() * 0.25f;
    // The links come first so that the dots cover their ends.
    canvas.FillLine(ax, ay, bx, by0, stroke, kLabel);
    canvas.FillLine(ax, ay, bx, by1, stroke, kLabel);
    canvas.FillCircle(ax, ay, dot, kValue);
    canvas.FillCircle(bx, by0, dot, kLabel);
    canvas.FillCircle(bx, by1, dot, kLabel);
}

void DrawEnvelope(cCanvas& canvas, const cRectF& r, float stroke)
{
    const cRectF e = {r.x0 + r.Width() * 0.1f, r.y0 + r.Height() * 0.25f, r.x1 - r.Width() * 0.1f,
                      r.y1 - r.Height() * 0.2f};
    canvas.FillRect(e.x0, e.y0, e.x1, e.y1, kLabel);
    // The two flap lines run from the upper corners and meet in the envelope's centre.
    canvas.FillLine(e.x0, e.y0, e.CentreX(), e.CentreY(), stroke, kInk);
    canvas.FillLine(e.x1, e.y0, e.CentreX(), e.CentreY(), stroke, kInk);
}
} // namespace

void DrawIcon(cCanvas& canvas, const cRectF& r, eIcon icon)
{
    // Taken from the full box, so that SaveAs keeps the same line width although its disk is drawn
    // in a smaller one.
    const float stroke = Stroke(r);
    switch (icon)
    {
    case eIcon::Save:
    {
        DrawDisk(canvas, r);
        break;
    }
    case eIcon::SaveAs:
    {
        // The disk gives up 15% on the right and at the bottom to make room for the plus on its
        // corner. In a 20 x 20 box the disk ends at 15.3 and the plus, 3.6 to either side, at
        // 18.9.
        const cRectF d = DrawDisk(canvas, {r.x0, r.y0, r.x1 - r.Width() * 0.15f, r.y1 - r.Height() * 0.15f});
        DrawPlus(canvas, d.x1, d.y1, r.Width() * 0.18f, stroke);
        break;
    }
    case eIcon::New:
    {
        const cRectF page = DrawSheet(canvas, r);
        // Set a little below the centre, away from the folded corner.
        DrawPlus(canvas, page.CentreX(), page.CentreY() + page.Height() * 0.1f, page.Width() * 0.28f, stroke);
        break;
    }
    case eIcon::Export:
    {
        const cRectF f = DrawFolder(canvas, r);
        // Export and Load differ in the order of the two heights: starting in the folder and
        // ending at the box's top makes the arrow point up and out.
        DrawArrow(canvas, f.CentreX(), f.y1 - 1.0f, r.y0 + 1.0f, r.Width() * 0.18f, stroke, kValue);
        break;
    }
    case eIcon::Load:
    {
        const cRectF f = DrawFolder(canvas, r);
        // The head ends two pixels above the folder's bottom edge, so it stays inside the body.
        DrawArrow(canvas, f.CentreX(), r.y0 + 1.0f, f.y1 - 2.0f, r.Width() * 0.18f, stroke, kValue);
        break;
    }
    case eIcon::Share:
        DrawShare(canvas, r, stroke);
        break;
    case eIcon::Email:
        DrawEnvelope(canvas, r, stroke);
        break;
    }
}

// Flat, so that stretching it over a whole row keeps its edges sharp.
void DrawCheckBackground(cCanvas& canvas, const cRectF& r) { canvas.FillRect(r.x0, r.y0, r.x1, r.y1, kLit); }
} // namespace ProjectPageArt
