/*
 * Draws the glyphs, bar backgrounds, loop region and drag handles of a roll view as vector shapes.
 * DrawRollGlyph reduces its box to a centre, a half side h and a stroke width w, then hands these
 * to one helper per glyph. The helpers express their points as multiples of h around the centre,
 * so offsets between -1 and 1 stay within the largest centred square. Drag handles use the same
 * measures on top of a common disc. There is no state between calls, and later shapes cover
 * earlier ones.
 */
#include "RollArt.h"

#include <algorithm>
#include <cmath>

using namespace HouseStyle;

namespace RollArt
{
namespace
{
// The mute, solo and input glyphs use these fixed colours in place of the one the caller passes.
const cColour kMuteOrange = cColour::FromARGB(0xffe68a1e);
const cColour kSoloGreen = cColour::FromARGB(0xff3cd25a);
const cColour kInputRed = cColour::FromARGB(0xffe6282d);
// Slightly translucent, so a little of what lies behind a drag handle shows through.
const cColour kHandleFace = cColour::FromARGB(0xe0303a44);
const cColour kLoopFace = cColour::FromARGB(0xff2a7fb8);

// A tenth of the size, but never under 1.5 pixels. From a size of 15 up, w is therefore exactly
// 0.2 h.
float Stroke(float size) { return std::max(1.5f, size * 0.1f); }

// Traces the four sides in turn, each line starting where the last one ended. The centre lines lie
// on the given coordinates.
void DrawFrame(cCanvas& canvas, float x0, float y0, float x1, float y1, float w, const cPaint& paint)
{
    canvas.FillLine(x0, y0, x1, y0, w, paint);
    canvas.FillLine(x1, y0, x1, y1, w, paint);
    canvas.FillLine(x1, y1, x0, y1, w, paint);
    canvas.FillLine(x0, y1, x0, y0, w, paint);
}

// A wrench across the box.
void DrawWrench(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    // The handle ends about 0.21 h from the ring's centre, inside its radius of 0.35 h, so the two
    // parts join without a gap.
    canvas.FillLine(cx - h * 0.6f, cy + h * 0.6f, cx + h * 0.25f, cy - h * 0.25f, w * 1.6f, colour);
    canvas.StrokeCircle(cx + h * 0.4f, cy - h * 0.4f, h * 0.35f, w, colour);
}

// A clock face with an arrow turning back round it.
void DrawHistory(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    canvas.StrokeCircle(cx, cy, h * 0.75f, w, colour);
    canvas.FillLine(cx, cy, cx, cy - h * 0.45f, w, colour);
    canvas.FillLine(cx, cy, cx + h * 0.35f, cy + h * 0.2f, w, colour);
    // The arrow's box is centred on the ring's leftmost point, 0.75 h from the centre. Pointing
    // down on that side makes the turn read as anticlockwise.
    DrawArrow(canvas, {cx - h * 1.0f, cy - h * 0.2f, cx - h * 0.5f, cy + h * 0.3f}, eDirection::Down, colour);
}

void DrawMagnifier(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    canvas.StrokeCircle(cx - h * 0.2f, cy - h * 0.2f, h * 0.5f, w, colour);
    // The handle starts 0.15 - (-0.2) = 0.35 h from the lens centre along both axes, which is
    // about 0.49 h along the diagonal and so lies on the ring of radius 0.5 h.
    canvas.FillLine(cx + h * 0.15f, cy + h * 0.15f, cx + h * 0.75f, cy + h * 0.75f, w * 1.6f, colour);
}

// A dashed frame with a pointer in its corner.
void DrawSelection(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    const float x0 = cx - h * 0.8f, y0 = cy - h * 0.6f, x1 = cx + h * 0.5f, y1 = cy + h * 0.4f;
    constexpr int kDashes = 4;
    for (int i = 0; i < kDashes; ++i)
    {
        // Each side is split into quarters, with 55% of a quarter drawn and the rest left as a
        // gap. For i = 1 the dash runs from 0.25 to 0.3875 of the side. One pair of fractions
        // serves all four sides, so opposite dashes line up.
        const float a = float(i) / kDashes, b = (float(i) + 0.55f) / kDashes;
        canvas.FillLine(x0 + (x1 - x0) * a, y0, x0 + (x1 - x0) * b, y0, w, colour);
        canvas.FillLine(x0 + (x1 - x0) * a, y1, x0 + (x1 - x0) * b, y1, w, colour);
        canvas.FillLine(x0, y0 + (y1 - y0) * a, x0, y0 + (y1 - y0) * b, w, colour);
        canvas.FillLine(x1, y0 + (y1 - y0) * a, x1, y0 + (y1 - y0) * b, w, colour);
    }
    // The pointer's tip lies inside the frame at (0.2 h, 0.1 h) and its body covers the lower
    // right corner.
    canvas.FillPolygon({cx + h * 0.2f, cy + h * 0.1f, cx + h * 0.9f, cy + h * 0.55f, cx + h * 0.45f, cy + h * 0.6f,
                        cx + h * 0.35f, cy + h * 0.95f},
                       colour);
}

void DrawPencil(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    canvas.FillLine(cx - h * 0.45f, cy + h * 0.45f, cx + h * 0.6f, cy - h * 0.6f, w * 2.2f, colour);
    // The triangle's point is at the lower left, and the middle of its base is at about 0.43 h on
    // the diagonal, where the thick shaft begins. Moving one part means moving the other.
    canvas.FillPolygon({cx - h * 0.75f, cy + h * 0.75f, cx - h * 0.6f, cy + h * 0.25f, cx - h * 0.25f, cy + h * 0.6f},
                       colour);
}

void DrawBin(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    // The wide line is the lid and the short one above it the grip. The body's frame starts 0.15 h
    // below the lid, which leaves a gap between them as long as the stroke is thinner than that
    // distance.
    canvas.FillLine(cx - h * 0.75f, cy - h * 0.55f, cx + h * 0.75f, cy - h * 0.55f, w, colour);
    canvas.FillLine(cx - h * 0.25f, cy - h * 0.75f, cx + h * 0.25f, cy - h * 0.75f, w, colour);
    DrawFrame(canvas, cx - h * 0.5f, cy - h * 0.4f, cx + h * 0.5f, cy + h * 0.8f, w, colour);
    // The ribs are drawn a little thinner than the outline, so that the inside of the bin stays
    // open at small sizes.
    for (float dx : {-0.2f, 0.2f})
        canvas.FillLine(cx + h * dx, cy - h * 0.15f, cx + h * dx, cy + h * 0.55f, w * 0.8f, colour);
}

void DrawCopies(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    DrawFrame(canvas, cx - h * 0.8f, cy - h * 0.7f, cx + h * 0.2f, cy + h * 0.2f, w, colour);
    // The solid front block is drawn second and covers the lower right corner of the outlined one
    // behind it.
    canvas.FillRoundRect(cx - h * 0.2f, cy - h * 0.1f, cx + h * 0.8f, cy + h * 0.8f, 1.0f, colour);
}

void DrawDots(cCanvas& canvas, float cx, float cy, float h, const cColour& colour)
{
    // Centres 0.6 h apart with a radius of 0.17 h leave 0.26 h between neighbouring dots.
    for (float dx : {-0.6f, 0.0f, 0.6f})
        canvas.FillCircle(cx + h * dx, cy, h * 0.17f, colour);
}

// A part with notes in it and a pencil over it: open in the piano roll.
void DrawEditPart(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    DrawFrame(canvas, cx - h * 0.85f, cy - h * 0.6f, cx + h * 0.85f, cy + h * 0.6f, w, colour);
    // The three notes step upwards to the right, at 0.25 h below the centre, then 0.05 h and 0.3 h
    // above it.
    canvas.FillLine(cx - h * 0.6f, cy + h * 0.25f, cx - h * 0.2f, cy + h * 0.25f, w, colour);
    canvas.FillLine(cx - h * 0.1f, cy - h * 0.05f, cx + h * 0.3f, cy - h * 0.05f, w, colour);
    canvas.FillLine(cx + h * 0.35f, cy - h * 0.3f, cx + h * 0.65f, cy - h * 0.3f, w, colour);
}

// A speaker with a cross: muted.
void DrawSpeaker(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour, bool crossed)
{
    // The outline runs along the top of the small box, out to the cone's mouth and back along the
    // bottom. It ends left of the centre, which frees the right half for the cross or the sound
    // bars.
    canvas.FillPolygon({cx - h * 0.8f, cy - h * 0.3f, cx - h * 0.45f, cy - h * 0.3f, cx - h * 0.05f, cy - h * 0.7f,
                        cx - h * 0.05f, cy + h * 0.7f, cx - h * 0.45f, cy + h * 0.3f, cx - h * 0.8f, cy + h * 0.3f},
                       colour);
    if (crossed)
    {
        canvas.FillLine(cx + h * 0.2f, cy - h * 0.35f, cx + h * 0.8f, cy + h * 0.35f, w, colour);
        canvas.FillLine(cx + h * 0.2f, cy + h * 0.35f, cx + h * 0.8f, cy - h * 0.35f, w, colour);
    }
    else
    {
        // Two upright bars stand for sound waves; the outer one is the taller, 1.1 h against 0.6
        // h.
        canvas.FillLine(cx + h * 0.2f, cy - h * 0.3f, cx + h * 0.2f, cy + h * 0.3f, w, colour);
        canvas.FillLine(cx + h * 0.5f, cy - h * 0.55f, cx + h * 0.5f, cy + h * 0.55f, w, colour);
    }
}

// Five columns of buttons: the header panel.
void DrawColumns(cCanvas& canvas, float cx, float cy, float h, const cColour& colour)
{
    for (int i = 0; i < 3; ++i)
    {
        // The columns are centred at -0.6 h, 0 and 0.6 h and are 0.4 h wide, which leaves gaps of
        // 0.2 h.
        const float x = cx + h * (float(i) - 1.0f) * 0.6f;
        canvas.FillRoundRect(x - h * 0.2f, cy - h * 0.7f, x + h * 0.2f, cy + h * 0.7f, 1.0f, colour);
    }
}

// A play head with an arrow to its right: the view follows.
void DrawFollow(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    canvas.FillLine(cx - h * 0.6f, cy - h * 0.8f, cx - h * 0.6f, cy + h * 0.8f, w, colour);
    canvas.FillLine(cx - h * 0.4f, cy, cx + h * 0.5f, cy, w, colour);
    // The arrow's box starts at 0.3 h while the shaft runs on to 0.5 h, so the line reaches into
    // the head.
    DrawArrow(canvas, {cx + h * 0.3f, cy - h * 0.4f, cx + h * 0.9f, cy + h * 0.4f}, eDirection::Right, colour);
}

// Arrows to all four sides: drags scroll.
void DrawFourWays(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    canvas.FillLine(cx - h * 0.6f, cy, cx + h * 0.6f, cy, w, colour);
    canvas.FillLine(cx, cy - h * 0.6f, cx, cy + h * 0.6f, w, colour);
    const float a = h * 0.3f;
    // The heads' boxes start at 0.55 h and the arms end at 0.6 h. This small overlap keeps the
    // shafts joined to the heads; a is half the width of a head.
    DrawArrow(canvas, {cx - h, cy - a, cx - h * 0.55f, cy + a}, eDirection::Left, colour);
    DrawArrow(canvas, {cx + h * 0.55f, cy - a, cx + h, cy + a}, eDirection::Right, colour);
    DrawArrow(canvas, {cx - a, cy - h, cx + a, cy - h * 0.55f}, eDirection::Up, colour);
    DrawArrow(canvas, {cx - a, cy + h * 0.55f, cx + a, cy + h}, eDirection::Down, colour);
}

// A bracket down the side: the instrument's tracks belong together.
void DrawBracket(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    canvas.FillLine(cx, cy - h * 0.8f, cx, cy + h * 0.8f, w, colour);
    // Both arms point left from the upright, so the bracket opens to the left.
    canvas.FillLine(cx, cy - h * 0.8f, cx - h * 0.5f, cy - h * 0.8f, w, colour);
    canvas.FillLine(cx, cy + h * 0.8f, cx - h * 0.5f, cy + h * 0.8f, w, colour);
}
// A wave with the bars it is cut to: keep what lies between them.
void DrawTrim(cCanvas& canvas, float cx, float cy, float h, float w, const cColour& colour)
{
    for (float side : {-0.8f, 0.8f})
        canvas.FillLine(cx + h * side, cy - h * 0.8f, cx + h * side, cy + h * 0.8f, w, colour);
    // Heights of the wave as multiples of h, negative being up. It starts and ends on the centre
    // line.
    const float peaks[] = {0.0f, -0.45f, 0.3f, -0.25f, 0.5f, 0.0f};
    // Six points make five segments, so the loop stops one early and i + 1 stays within the array.
    // The points are 0.22 h apart and run from -0.55 h to 0.55 h, clear of the bars at 0.8 h.
    // Adding a peak means changing the limit and the spacing as well.
    for (int i = 0; i + 1 < 6; ++i)
    {
        const float x0 = cx + h * (-0.55f + 0.22f * float(i)), x1 = cx + h * (-0.55f + 0.22f * float(i + 1));
        canvas.FillLine(x0, cy + h * peaks[i], x1, cy + h * peaks[i + 1], w, colour);
    }
}

// A wedge rising to the right: the level of what is selected.
void DrawVolume(cCanvas& canvas, float cx, float cy, float h, const cColour& colour)
{
    canvas.FillPolygon({cx - h * 0.85f, cy + h * 0.6f, cx + h * 0.85f, cy - h * 0.7f, cx + h * 0.85f, cy + h * 0.6f},
                       colour);
}
} // namespace

void DrawRollGlyph(cCanvas& canvas, const cRectF& box, eRollGlyph glyph, const cColour& colour)
{
    // The shorter side sets the scale, so a glyph keeps its proportions and is centred in an
    // oblong box. A 40 x 20 box gives s = 20, h = 10 and w = 2.
    const float s = std::min(box.Width(), box.Height());
    const float cx = box.CentreX(), cy = box.CentreY(), h = s * 0.5f, w = Stroke(s);
    // There is no default case, so a value outside the enumeration draws nothing.
    switch (glyph)
    {
    case eRollGlyph::Tools:
        DrawWrench(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::History:
        DrawHistory(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Zoom:
        DrawMagnifier(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Select:
        DrawSelection(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Draw:
        DrawPencil(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Delete:
        DrawBin(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Copy:
        DrawCopies(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::More:
        DrawDots(canvas, cx, cy, h, colour);
        break;
    case eRollGlyph::Edit:
        DrawEditPart(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Mute:
        // Mute and Solo share one drawing; the last argument chooses between the cross and the
        // sound bars.
        DrawSpeaker(canvas, cx, cy, h, w, kMuteOrange, true);
        break;
    case eRollGlyph::Solo:
        DrawSpeaker(canvas, cx, cy, h, w, kSoloGreen, false);
        break;
    case eRollGlyph::Input:
        canvas.FillCircle(cx, cy, h * 0.6f, kInputRed);
        break;
    case eRollGlyph::Panel:
        DrawColumns(canvas, cx, cy, h, colour);
        break;
    case eRollGlyph::Follow:
        DrawFollow(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::ScrollMode:
        DrawFourWays(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::GroupMarker:
        DrawBracket(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Trim:
        DrawTrim(canvas, cx, cy, h, w, colour);
        break;
    case eRollGlyph::Volume:
        DrawVolume(canvas, cx, cy, h, colour);
        break;
    }
}

void DrawToolbarBackground(cCanvas& canvas, const cRectF& box)
{
    canvas.FillRect(box.x0, box.y0, box.x1, box.y1,
                    cPaint::Vertical(cColour::FromARGB(0xff333333), cColour::FromARGB(0xff121212), box.y0, box.y1));
    // A lighter line one pixel high along the top edge. It has to follow the gradient, which would
    // otherwise cover it.
    canvas.FillRect(box.x0, box.y0, box.x1, box.y0 + 1.0f, cColour::FromARGB(0xff505050));
}

void DrawRulerBackground(cCanvas& canvas, const cRectF& box)
{
    canvas.FillRect(box.x0, box.y0, box.x1, box.y1,
                    cPaint::Vertical(cColour::FromARGB(0xff3c3c3c), cColour::FromARGB(0xff262626), box.y0, box.y1));
    // Here the line is dark and lies along the bottom, setting the ruler off from what is below
    // it.
    canvas.FillRect(box.x0, box.y1 - 1.0f, box.x1, box.y1, cColour::FromARGB(0xff101010));
}

void DrawLoopRegion(cCanvas& canvas, const cRectF& box)
{
    canvas.FillRoundRect(box.x0, box.y0, box.x1, box.y1, box.Height() * 0.3f, kLoopFace);
    // The end caps take 12% of the width each but at least 2 pixels: a region 50 pixels wide gets
    // caps of 6, one of 10 pixels gets 2. They are painted over the face, with square corners.
    const float cap = std::max(2.0f, box.Width() * 0.12f);
    canvas.FillRect(box.x0, box.y0, box.x0 + cap, box.y1, kWhite);
    canvas.FillRect(box.x1 - cap, box.y0, box.x1, box.y1, kWhite);
}

void DrawDragHandle(cCanvas& canvas, const cRectF& box, eHandle handle)
{
    const float s = std::min(box.Width(), box.Height());
    const float cx = box.CentreX(), cy = box.CentreY(), h = s * 0.5f, w = Stroke(s);
    // The disc and its lit ring are common to all handles; the switch only adds the white symbol.
    canvas.FillCircle(cx, cy, h * 0.95f, kHandleFace);
    canvas.StrokeCircle(cx, cy, h * 0.9f, w * 0.8f, kLit);
    const float a = h * 0.3f;
    switch (handle)
    {
    case eHandle::Move:
        canvas.FillLine(cx - h * 0.45f, cy, cx + h * 0.45f, cy, w, kWhite);
        // The shaft reaches 0.45 h to either side and the heads begin at 0.35 h, so they overlap
        // and the double arrow looks like one piece.
        DrawArrow(canvas, {cx - h * 0.75f, cy - a, cx - h * 0.35f, cy + a}, eDirection::Left, kWhite);
        DrawArrow(canvas, {cx + h * 0.35f, cy - a, cx + h * 0.75f, cy + a}, eDirection::Right, kWhite);
        break;
    case eHandle::Resize:
        // An upright bar on the left and an arrow leading away from it to the right, in contrast
        // to the symmetrical Move symbol.
        canvas.FillLine(cx - h * 0.35f, cy - h * 0.45f, cx - h * 0.35f, cy + h * 0.45f, w, kWhite);
        canvas.FillLine(cx - h * 0.3f, cy, cx + h * 0.4f, cy, w, kWhite);
        DrawArrow(canvas, {cx + h * 0.3f, cy - a, cx + h * 0.75f, cy + a}, eDirection::Right, kWhite);
        break;
    case eHandle::TrackMove:
        // The Move symbol turned by 90 degrees, with the same distances along y.
        canvas.FillLine(cx, cy - h * 0.45f, cx, cy + h * 0.45f, w, kWhite);
        DrawArrow(canvas, {cx - a, cy - h * 0.75f, cx + a, cy - h * 0.35f}, eDirection::Up, kWhite);
        DrawArrow(canvas, {cx - a, cy + h * 0.35f, cx + a, cy + h * 0.75f}, eDirection::Down, kWhite);
        break;
    }
}
} // namespace RollArt
