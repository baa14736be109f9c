/*
 * Defines the shared palette and paints the basic parts of the look onto a canvas. Map turns a
 * rectangle of a group into canvas coordinates, and the drawing functions take such rectangles and
 * derive their shapes from them. Nothing is remembered between calls: a result depends on the
 * arguments, the constants and what the canvas already holds. Shapes are built back to front, so
 * within a function the order of the calls matters: rim before face, face before highlight.
 * DrawIcon works on a centred square and borrows DrawArrow for its arrow heads.
 */
#include "HouseStyle.h"

#include <algorithm>
#include <cmath>

namespace HouseStyle
{
// The header's extern declarations give these constants external linkage; without them a const at
// namespace scope would be private to this file.
const cColour kDark = cColour::FromARGB(0xff202020);
const cColour kDarker = cColour::FromARGB(0xff1e1e1e);
const cColour kPanel = cColour::FromARGB(0xff2c2c2c);
const cColour kEdge = cColour::FromARGB(0xff3a3a3a);
// This word and the next are read as ABGR, so the low byte is red. Read as ARGB, 0xffba8400 would
// turn from blue into an orange brown (186, 132, 0).
const cColour kLit = cColour::FromABGR(0xffba8400);
const cColour kValue = cColour::FromABGR(0xffe5b000);
const cColour kLabel = cColour::FromARGB(0xffdcdcdc);
const cColour kWhite = cColour::FromARGB(0xffffffff);
const cColour kBlack = cColour::FromARGB(0xff000000);

namespace
{
constexpr float kPi = 3.14159265f;
}

// Each edge is mapped by itself, not as an origin plus a size, so two rectangles that share an
// edge in the group still share it on the canvas. The result may hold fractions, as nothing is
// rounded here.
cRectF Map(const cPlace& place, const cRectI& rect)
{
    return {place.X(float(rect.x0)), place.Y(float(rect.y0)), place.X(float(rect.x1)), place.Y(float(rect.y1))};
}

// Call this before painting the body, which must cover the middle of the shadow. The widest layer
// passes the body by 1.5 pixels at each side and 2.5 below, so the caller needs that much margin.
// No layer starts above the body's top edge.
void DrawShadow(cCanvas& canvas, const cRectF& body, float radius)
{
    // Three widening layers fake a blur that reaches two pixels down and one sideways.
    const cColour shade = kBlack.WithAlpha(0.22f);
    // The radius grows by the same amount as the sides, which keeps the corners of the layers
    // concentric.
    canvas.FillRoundRect(body.x0 - 1.5f, body.y0 + 0.5f, body.x1 + 1.5f, body.y1 + 2.5f, radius + 1.5f, shade);
    canvas.FillRoundRect(body.x0 - 0.75f, body.y0 + 0.75f, body.x1 + 0.75f, body.y1 + 1.75f, radius + 0.75f, shade);
    canvas.FillRoundRect(body.x0, body.y0 + 1.0f, body.x1, body.y1 + 1.0f, radius, shade);
}

// The rim is a full rounded shape, and the face painted over it one pixel smaller leaves a one
// pixel outline. Pass a radius of at least 1, since the face uses radius - 1 unclamped.
void DrawButtonFace(cCanvas& canvas, const cRectF& body, float radius, bool lit)
{
    // Lit faces are a deep blue: the light labels (0xffdcdcdc) read on them
    // at over 4.5:1, as on the unlit grey.
    const cColour top = lit ? cColour::FromARGB(0xff006496) : cColour::FromARGB(0xff4a4a4a);
    const cColour bottom = lit ? cColour::FromARGB(0xff004e7a) : cColour::FromARGB(0xff2a2a2a);
    const cColour rim = lit ? cColour::FromARGB(0xff00415c) : cColour::FromARGB(0xff121212);
    canvas.FillRoundRect(body.x0, body.y0, body.x1, body.y1, radius, rim);
    canvas.FillRoundRect(body.x0 + 1, body.y0 + 1, body.x1 - 1, body.y1 - 1, radius - 1,
                         cPaint::Vertical(top, bottom, body.y0 + 1, body.y1 - 1));
    // Bevel: a light top edge and a darker bottom edge inside the rim.
    canvas.FillRect(body.x0 + radius, body.y0 + 1, body.x1 - radius, body.y0 + 2,
                    kWhite.WithAlpha(lit ? 0.45f : 0.16f));
    // Both bevel strips stop a radius short of each side, so they stay on the straight part of the
    // edge and don't cut across the rounded corners.
    canvas.FillRect(body.x0 + radius, body.y1 - 2, body.x1 - radius, body.y1 - 1, kBlack.WithAlpha(0.25f));
}

void DrawPanel(cCanvas& canvas, const cRectF& body, float radius, const cColour& face, const cColour& rim)
{
    canvas.FillRoundRect(body.x0, body.y0, body.x1, body.y1, radius, rim);
    // The clamp serves square panels: a radius of 0 would otherwise give the face a radius of -1.
    canvas.FillRoundRect(body.x0 + 1, body.y0 + 1, body.x1 - 1, body.y1 - 1, std::max(0.0f, radius - 1), face);
}

void DrawKnobBody(cCanvas& canvas, const cRectF& body, float margin)
{
    const float cx = body.CentreX(), cy = body.CentreY();
    const float r = std::min(body.Width(), body.Height()) * 0.5f;
    // Eleven marks from 40 to 320 degrees, measured clockwise from straight down.
    for (int mark = 0; mark <= 10; ++mark)
    {
        // Mark 0 lies at 40 degrees, mark 5 at 40 + 5 * 28 = 180, straight up, and mark 10 at 320.
        // With y growing downwards, minus sine and plus cosine run the marks from lower left over
        // the top to lower right.
        const float angle = (40.0f + 28.0f * float(mark)) * kPi / 180.0f;
        const float radius = r + margin * 0.55f;
        canvas.FillCircle(cx - std::sin(angle) * radius, cy + std::cos(angle) * radius, std::max(0.6f, margin * 0.22f),
                          cColour::FromARGB(0xffb4b4b4));
    }
    canvas.FillCircle(cx, cy, r, cColour::FromARGB(0xff101010));
    canvas.StrokeCircle(cx, cy, r - 1.0f, std::max(1.5f, r * 0.08f), kLit);
    // The cap covers the inner 78% of the disc, leaving the lit ring visible around it. Its
    // gradient spans the whole disc, so the cap shows only the middle part of the ramp, from about
    // 11% to 89%.
    canvas.FillCircle(cx, cy, r * 0.78f,
                      cPaint::Vertical(cColour::FromARGB(0xff505050), cColour::FromARGB(0xff262626), cy - r, cy + r));
    canvas.StrokeCircle(cx, cy, r * 0.78f, 1.0f, kBlack.WithAlpha(0.6f));
    // A soft highlight on the upper half of the cap.
    canvas.FillCircle(cx, cy - r * 0.22f, r * 0.45f, kWhite.WithAlpha(0.07f));
}

// The lens has a radius of 0.7 r in both states, so it doesn't change size when switched. Only the
// lit state uses the outer 30%, for its halo.
void DrawLed(cCanvas& canvas, const cRectF& body, bool lit, const cColour& colour)
{
    const float cx = body.CentreX(), cy = body.CentreY();
    const float r = std::min(body.Width(), body.Height()) * 0.5f;
    if (lit)
    {
        canvas.FillCircle(cx, cy, r, colour.WithAlpha(0.25f));
        canvas.FillCircle(cx, cy, r * 0.7f, colour);
        canvas.FillCircle(cx - r * 0.15f, cy - r * 0.2f, r * 0.3f, kWhite.WithAlpha(0.7f));
    }
    else
    {
        canvas.FillCircle(cx, cy, r * 0.7f, cColour::FromARGB(0xff0c0c0c));
        // Smaller than the near black disc below it, so a thin dark ring of 0.1 r remains as a
        // bezel.
        canvas.FillCircle(cx, cy, r * 0.6f, colour.Scaled(0.3f));
        canvas.FillCircle(cx - r * 0.15f, cy - r * 0.2f, r * 0.22f, kWhite.WithAlpha(0.18f));
    }
}

// The triangle fills the box exactly: the tip is the middle of one edge and the base is the whole
// opposite edge. Width and height count separately, so a box that isn't square gives a stretched
// arrow.
void DrawArrow(cCanvas& canvas, const cRectF& box, eDirection direction, const cColour& colour)
{
    const float cx = box.CentreX(), cy = box.CentreY();
    const float hw = box.Width() * 0.5f, hh = box.Height() * 0.5f;
    // Flat list of x, y pairs. All four directions list their corners clockwise as seen on screen.
    std::vector<float> points;
    switch (direction)
    {
    case eDirection::Up:
        points = {cx, cy - hh, cx + hw, cy + hh, cx - hw, cy + hh};
        break;
    case eDirection::Down:
        points = {cx - hw, cy - hh, cx + hw, cy - hh, cx, cy + hh};
        break;
    case eDirection::Left:
        points = {cx - hw, cy, cx + hw, cy - hh, cx + hw, cy + hh};
        break;
    case eDirection::Right:
        points = {cx - hw, cy - hh, cx + hw, cy, cx - hw, cy + hh};
        break;
    }
    canvas.FillPolygon(points, colour);
}

// Shapes are given as fractions of h, half the side of the largest centred square, so icons scale
// with the box and keep their proportions. For a 20 by 30 box, s is 20, h is 10 and the stroke w
// is 2.4; below a side of 12.5 the stroke stays at 1.5.
void DrawIcon(cCanvas& canvas, const cRectF& box, eIcon icon, const cColour& colour)
{
    const float s = std::min(box.Width(), box.Height());
    const float cx = box.CentreX(), cy = box.CentreY();
    const float w = std::max(1.5f, s * 0.12f); // stroke width
    const float h = s * 0.5f;
    switch (icon)
    {
    case eIcon::Close:
    case eIcon::Cross:
        canvas.FillLine(cx - h * 0.6f, cy - h * 0.6f, cx + h * 0.6f, cy + h * 0.6f, w * 1.2f, colour);
        canvas.FillLine(cx + h * 0.6f, cy - h * 0.6f, cx - h * 0.6f, cy + h * 0.6f, w * 1.2f, colour);
        break;
    case eIcon::Check:
        // Both strokes use the same point, 0.2 h left of and 0.5 h below the centre, so the tick
        // has no gap at its corner.
        canvas.FillLine(cx - h * 0.7f, cy, cx - h * 0.2f, cy + h * 0.5f, w * 1.2f, colour);
        canvas.FillLine(cx - h * 0.2f, cy + h * 0.5f, cx + h * 0.7f, cy - h * 0.55f, w * 1.2f, colour);
        break;
    case eIcon::Share:
        canvas.FillCircle(cx + h * 0.5f, cy - h * 0.55f, h * 0.22f, colour);
        canvas.FillCircle(cx + h * 0.5f, cy + h * 0.55f, h * 0.22f, colour);
        canvas.FillCircle(cx - h * 0.5f, cy, h * 0.22f, colour);
        canvas.FillLine(cx - h * 0.5f, cy, cx + h * 0.5f, cy - h * 0.55f, w * 0.8f, colour);
        canvas.FillLine(cx - h * 0.5f, cy, cx + h * 0.5f, cy + h * 0.55f, w * 0.8f, colour);
        break;
    case eIcon::Import:
    case eIcon::Export:
    {
        // A tray with an arrow going into it (import) or out of it (export).
        canvas.FillLine(cx - h * 0.75f, cy + h * 0.2f, cx - h * 0.75f, cy + h * 0.75f, w, colour);
        canvas.FillLine(cx - h * 0.75f, cy + h * 0.75f, cx + h * 0.75f, cy + h * 0.75f, w, colour);
        canvas.FillLine(cx + h * 0.75f, cy + h * 0.75f, cx + h * 0.75f, cy + h * 0.2f, w, colour);
        const bool in = icon == eIcon::Import;
        // The shaft runs into the arrow head instead of stopping at its base. For import the head
        // spans cy to cy + 0.4 h and the shaft ends at cy + 0.1 h.
        canvas.FillLine(cx, cy - h * 0.8f, cx, cy + (in ? h * 0.1f : h * 0.35f), w, colour);
        // The tip is the bottom of the head for import and its top for export, so the box below
        // extends 0.4 h up or down from it.
        const float tipY = in ? cy + h * 0.4f : cy - h * 0.85f;
        DrawArrow(canvas, {cx - h * 0.4f, tipY - (in ? h * 0.4f : 0.0f), cx + h * 0.4f, tipY + (in ? 0.0f : h * 0.4f)},
                  in ? eDirection::Down : eDirection::Up, colour);
        break;
    }
    case eIcon::Power:
        canvas.StrokeCircle(cx, cy, h * 0.6f + w * 0.5f, w, colour);
        // Open the ring at the top, where the stroke stands.
        canvas.MaskShape(int(cx - h * 0.3f), int(box.y0), int(std::ceil(cx + h * 0.3f)), int(cy - h * 0.1f),
                         [](float, float) { return 1.0f; });
        // This has to follow the opening of the ring, which covers the place where the stroke
        // stands.
        canvas.FillLine(cx, cy - h * 0.8f, cx, cy - h * 0.05f, w, colour);
        break;
    case eIcon::MidiFile:
    case eIcon::AudioFile:
    {
        // A page with a folded corner and a mark for its content.
        const float x0 = cx - h * 0.6f, x1 = cx + h * 0.6f, y0 = cy - h * 0.85f, y1 = cy + h * 0.85f;
        canvas.FillPolygon({x0, y0, x1 - h * 0.4f, y0, x1, y0 + h * 0.4f, x1, y1, x0, y1}, colour);
        // The fold lies inside the page outline, whose corner is cut by the same 0.4 h, and so
        // must be painted after the page.
        canvas.FillPolygon({x1 - h * 0.4f, y0, x1, y0 + h * 0.4f, x1 - h * 0.4f, y0 + h * 0.4f}, colour.Scaled(0.6f));
        // The mark sits on a page already filled with the icon's colour, so it needs a contrasting
        // one.
        const cColour mark = kDark;
        if (icon == eIcon::MidiFile)
        {
            canvas.FillCircle(cx - h * 0.1f, cy + h * 0.4f, h * 0.18f, mark);
            canvas.FillLine(cx + h * 0.06f, cy + h * 0.4f, cx + h * 0.06f, cy - h * 0.35f, w * 0.7f, mark);
        }
        else
        {
            // Four level bars: a sound.
            const float heights[] = {0.2f, 0.45f, 0.32f, 0.15f};
            for (int i = 0; i < 4; ++i)
            {
                // Subtracting 1.5 centres the four bars: their middles lie at -0.39, -0.13, 0.13
                // and 0.39 h from the centre.
                const float x = cx + (i - 1.5f) * h * 0.26f;
                canvas.FillRect(x - h * 0.07f, cy + h * 0.25f - heights[i] * h, x + h * 0.07f,
                                cy + h * 0.25f + heights[i] * h, mark);
            }
        }
        break;
    }
    case eIcon::Effect:
        // Three sliders: the effect rack's mark.
        for (int i = -1; i <= 1; ++i)
        {
            const float x = cx + i * h * 0.55f;
            // The alpha is scaled from the caller's, not set outright, so a translucent icon keeps
            // its rails fainter than its knobs.
            canvas.FillLine(x, cy - h * 0.75f, x, cy + h * 0.75f, w * 0.6f, colour.WithAlpha(colour.a * 0.6f));
            const float knobY = cy + (i == 0 ? -0.35f : i < 0 ? 0.3f : 0.05f) * h;
            canvas.FillRoundRect(x - h * 0.2f, knobY - h * 0.12f, x + h * 0.2f, knobY + h * 0.12f, 1.0f, colour);
        }
        break;
    case eIcon::Dotted:
        canvas.FillCircle(cx - h * 0.2f, cy + h * 0.35f, h * 0.3f, colour);
        canvas.FillLine(cx + h * 0.08f, cy + h * 0.35f, cx + h * 0.08f, cy - h * 0.7f, w * 0.7f, colour);
        canvas.FillCircle(cx + h * 0.55f, cy + h * 0.35f, h * 0.12f, colour);
        break;
    case eIcon::Triplet:
        for (int i = -1; i <= 1; ++i)
        {
            const float x = cx + i * h * 0.55f;
            canvas.FillCircle(x - h * 0.08f, cy + h * 0.45f, h * 0.17f, colour);
            canvas.FillLine(x + h * 0.06f, cy + h * 0.45f, x + h * 0.06f, cy - h * 0.35f, w * 0.5f, colour);
        }
        // The beam runs from just left of the first stem, at -0.49 h, almost to the last, at 0.61
        // h, and joins the three stem tops.
        canvas.FillLine(cx - h * 0.5f, cy - h * 0.35f, cx + h * 0.6f, cy - h * 0.35f, w * 0.6f, colour);
        break;
    case eIcon::Spinner:
        for (int i = 0; i < 8; ++i)
        {
            const float angle = i * kPi / 4.0f;
            // Angle 0 points up and grows clockwise, since y runs downwards. The spokes brighten
            // in that order from 25% to 100% of the caller's alpha, which puts the brightest
            // beside the faintest at the top.
            const float dx = std::sin(angle), dy = -std::cos(angle);
            canvas.FillLine(cx + dx * h * 0.45f, cy + dy * h * 0.45f, cx + dx * h * 0.85f, cy + dy * h * 0.85f, w,
                            colour.WithAlpha(colour.a * (0.25f + 0.75f * float(i) / 7.0f)));
        }
        break;
    case eIcon::Folder:
    case eIcon::Project:
    {
        // A folder with its tab; a project folder carries a note.
        const float x0 = cx - h * 0.85f, x1 = cx + h * 0.85f, y0 = cy - h * 0.55f, y1 = cy + h * 0.7f;
        // The tab goes first because the body covers its lower half, hiding the rounded corners
        // there.
        canvas.FillRoundRect(x0, y0 - h * 0.2f, cx - h * 0.1f, y0 + h * 0.2f, 1.0f, colour.Scaled(0.75f));
        canvas.FillRoundRect(x0, y0, x1, y1, 1.5f, colour);
        if (icon == eIcon::Project)
        {
            canvas.FillCircle(cx - h * 0.12f, cy + h * 0.35f, h * 0.16f, kDark);
            canvas.FillLine(cx + h * 0.02f, cy + h * 0.35f, cx + h * 0.02f, cy - h * 0.3f, w * 0.7f, kDark);
        }
        break;
    }
    case eIcon::InUse:
        // A small filled dot with a dark rim: the sample is in the project.
        canvas.FillCircle(cx, cy, h * 0.55f, kDark);
        canvas.FillCircle(cx, cy, h * 0.4f, colour);
        break;
    case eIcon::UpArrow:
        DrawArrow(canvas, {cx - h * 0.6f, cy - h * 0.7f, cx + h * 0.6f, cy}, eDirection::Up, colour);
        canvas.FillLine(cx, cy - h * 0.1f, cx, cy + h * 0.75f, w * 1.4f, colour);
        break;
    case eIcon::Archive:
    {
        // A box with a zip running down it.
        canvas.FillRoundRect(cx - h * 0.7f, cy - h * 0.8f, cx + h * 0.7f, cy + h * 0.8f, 1.5f, colour);
        for (int i = 0; i < 5; ++i)
        {
            // The teeth are 0.15 h high and 0.3 h apart, with even ones left of the centre line
            // and odd ones right of it. The last ends at 0.7 h, inside the box's 0.8 h.
            const float y = cy - h * 0.65f + float(i) * h * 0.3f;
            canvas.FillRect(cx - h * ((i & 1) ? 0.0f : 0.15f), y, cx + h * ((i & 1) ? 0.15f : 0.0f), y + h * 0.15f,
                            kDark);
        }
        break;
    }
    case eIcon::Chain:
        // Two linked rings.
        canvas.StrokeCircle(cx - h * 0.3f, cy + h * 0.3f, h * 0.38f, w, colour);
        canvas.StrokeCircle(cx + h * 0.3f, cy - h * 0.3f, h * 0.38f, w, colour);
        break;
    }
}

void DrawPlaceholder(cCanvas& canvas, const cRectF& box)
{
    canvas.FillRoundRect(box.x0, box.y0, box.x1, box.y1, 1.5f, cColour::FromARGB(0xff606060).WithAlpha(0.5f));
}
}
