/*
 * Lays out the song roll's areas and paints it each frame. OnLayout divides the widget into ruler,
 * header column, optional header panel, roll area, scroll bars and toolbar, and the drawing turns
 * ticks and rows into pixels inside those areas, so a layout has to come before the first draw.
 * Draw first runs the per-frame update, then hands over to a short-lived cPainter that works from
 * back to front and ends with the status text. Colours are packed with alpha in the highest byte
 * and red in the lowest.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Transport.h"
#include "editors/EditorHost.h"
#include "editors/RollButton.h"
#include "editors/SongRoll.h"
#include "editors/SongRollSprites.h"
#include "platform/DisplayMetrics.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "ui/HouseColours.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetScrollBar.h"

namespace
{
// Index in the atlas table of the sprite whose height gives the thickness of both scroll bars.
constexpr int32_t kLargeScrollTrack = 326;
constexpr float kHeaderWidthPhone = 64.0f;
constexpr float kHeaderWidth = 110.0f;
constexpr float kPanelWidthTablet = 340.0f;
constexpr float kPanelWidth = 180.0f;
constexpr float kPartsTouchMargin = 10.0f; // the parts area reaches this far into the header
// Rows lower than this many pixels get no part labels.
constexpr float kLabelledRowHeight = 18.0f;
constexpr float kLabelSize = 7.0f;
constexpr float kHeaderTextSize = 9.0f;
// When bar lines would stand closer than this, some are left out until they don't.
constexpr float kMinimumBarLineGap = 6.0f;
// Upper bound on the lines or labels drawn in one pass, shared by the bar lines and the ruler.
constexpr int32_t kMaxBarLines = 255;
constexpr float kMinimumLabelGap = 30.0f;
// From this many parts the count in the toolbar changes colour; the limit printed beside it is the
// model's kMaxViews.
constexpr int32_t kPartsUsedWarning = 1000;

constexpr uint32_t kBarLineColour = 0xff000000;
constexpr uint32_t kFaintBarLineColour = 0x40000000;
constexpr uint32_t kFirstTrackTop = 0xff939393, kFirstTrackBottom = 0xff727272;
// Black: the box's mid grey is too light for the dark label grey to read on.
constexpr uint32_t kTrackNameColour = 0xff000000;
constexpr uint32_t kOtherTrackTop = 0xff555555, kOtherTrackBottom = 0xff3c3c3c;
constexpr uint32_t kPanelCell = 0xff2a2a2a;
constexpr uint32_t kRubberBandFill = 0x20ffffff;
constexpr uint32_t kSongPositionColour = 0xffdcdcdc;
constexpr uint32_t kColumnTitleColour = 0xffc8c8c8;
constexpr uint32_t kPartsUsedColour = 0xffdcdcdc;
// Red, since the lowest byte is the red one.
constexpr uint32_t kPartsUsedFullColour = 0xff4040ff;
constexpr uint32_t kLabelColour = 0xff000000;
constexpr uint32_t kLabelOnDarkColour = 0xffffffff;
// The grey level below which white reads better than black on a part.
constexpr float kDarkPartLevel = 118.0f;
// The grey level of the roll's background under the parts.
constexpr float kRollLevel = 36.0f;
// How far the song position line reaches up out of the roll area into the ruler.
constexpr float kPositionOverhang = 5.0f;
constexpr const char* kColumnTitles[cSongRoll::kColumnCount] = {"MUTE", "SOLO", "REC", "DEL", "ADD"};

// Text alignment: low nibble across (0 left, 1 centred), high nibble down (1 centred, 2 below y).
constexpr uint32_t kLeftTop = 0x20;
constexpr uint32_t kLeftMiddle = 0x10;
constexpr uint32_t kCentred = 0x11;

// The index isn't checked, so it must be a valid entry of the atlas table.
const cAtlasSprite* Sprite(int32_t index) { return &gTex8888AtlasTable[index]; }

bool IsPhone() { return GetDisplayMetrics().deviceClass == kDeviceClassPhone; }

// Loaded afresh on each call. Callers that divide by it more than once keep the result in a local,
// so one drawing pass uses a single bar length.
float BarTicks() { return float(gTransport.ticksPerBar.load()); }

void DrawSprite(cDrawList& list, const cAtlasSprite* sprite, float centreX, float centreY, uint32_t colour)
{
    // The sprite keeps its own size in pixels; the point given is its centre, not its corner.
    const cRect rect = {centreX - 0.5f * sprite->width, centreY - 0.5f * sprite->height, centreX + 0.5f * sprite->width,
                        centreY + 0.5f * sprite->height};
    list.DrawQuad(rect, {sprite->u0, sprite->v0}, {sprite->u1, sprite->v1}, colour, 0);
}

void DrawGradient(cDrawList& list, const cRect& rect, uint32_t top, uint32_t bottom)
{
    cVector2 uv0, uv1;
    // BeginSolidFill switches the list to another material and supplies the texture coordinates
    // for it. The earlier material is put back by hand below, or later quads would be drawn with
    // the wrong one.
    cMaterial* previous = list.BeginSolidFill(uv0, uv1);
    list.DrawGradientQuad(rect, uv0, uv1, top, top, bottom, bottom);
    list.currentMaterial = previous;
}

// The text cut at its end until it fits the width.
// Black on a light part, white on a dark one: pattern colours run both ways,
// and they are laid translucent over the dark roll.
uint32_t LabelColourOn(uint32_t fill)
{
    const float alpha = float(fill >> 24) / 255.0f;
    // Red, green and blue are weighted by how bright they look to the eye, with green counting
    // most. Red is read from the lowest byte.
    const float level = 0.2126f * float(fill & 0xff) + 0.7152f * float((fill >> 8) & 0xff) +
                        0.0722f * float((fill >> 16) & 0xff);
    // Blends the part's level with the background's by its alpha, as on screen. White at alpha
    // 0x80 comes to about 146 and gets a black label; at 0x40 it comes to about 91 and gets a
    // white one.
    const float shown = alpha * level + (1.0f - alpha) * kRollLevel;
    return shown < kDarkPartLevel ? kLabelOnDarkColour : kLabelColour;
}

void FormatSelectionText(cGenString& text, const cSongEditModel& model)
{
    const float bar = BarTicks();
    const cSongEditModel::cSelectionBounds& bounds = model.GetBounds();
    const int32_t count = model.GetSelectedCount();
    // Bars are numbered from 1. The end tick is exclusive, so rounding it up already gives the
    // last bar's number. With 400-tick bars, 400 to 1200 reads as 002 - 003, length 2.
    const int32_t first = int32_t(bounds.earliestStart / bar) + 1;
    const int32_t last = int32_t(std::ceil(bounds.latestEnd / bar));
    cGenStringFixed<32> parts;
    parts.Printf(count == 1 ? "1 part" : "%d parts", int(count));
    text.Printf("%s %03d - %03d (length %d)", parts.CStr(), int(first), int(last), int(last - first + 1));
}

void FitText(cGenString& text, const cFontHandle& font, float width)
{
    // Measures again after each cut character. A width of zero or less ends with an empty text,
    // which callers can test for.
    while (text.Length() > 0 && font.GetTextWidth(text.CStr()) > width)
        text.Truncate(text.Length() - 1);
}
} // namespace

// --- Layout ---

void cSongRoll::OnLayout()
{
    const cRect r = GetRect();
    const float toolbarHeight = Sprite(kRollButtonSkin)->height;
    const float rulerHeight = Sprite(kSongRollRuler)->height;
    // One thickness serves as the width of the upright bar and the height of the level one.
    const float bar = Sprite(kLargeScrollTrack)->height;
    const float header = IsPhone() ? kHeaderWidthPhone : kHeaderWidth;
    mPanelWidth = GetDisplayMetrics().deviceClass == kDeviceClassTablet ? kPanelWidthTablet : kPanelWidth;
    mPanelColumnWidth = mPanelWidth / float(kColumnCount);
    // Placed first, because the header, the roll area and the scroll bars all end at or above its
    // top edge.
    mToolbar = {r.xMin, r.yMax - toolbarHeight, r.xMax, r.yMax};
    // The open panel pushes the roll area to the right; the header column itself keeps its width.
    const float headerRight = r.xMin + header + (mPanelExpanded ? mPanelWidth : 0.0f);
    const float barsLeft = r.xMax - bar;
    const float barsTop = mToolbar.yMin - bar;
    mHeaderColumn = {r.xMin, r.yMin + rulerHeight, r.xMin + header, mToolbar.yMin};
    mHeaderWithPanel = {r.xMin, r.yMin + rulerHeight, headerRight, mToolbar.yMin};
    // Begins at the header column's edge even when the panel is open, so the strip above the panel
    // can carry the column titles.
    mRuler = {r.xMin + header, r.yMin, barsLeft, r.yMin + rulerHeight};
    mRollArea = {headerRight, r.yMin + rulerHeight, barsLeft, barsTop};
    mPartsTouchArea = {headerRight - kPartsTouchMargin, mRollArea.yMin, mRollArea.xMax, mRollArea.yMax};
    // The timeline converts between pixels and units through this area, so it must be set before
    // the scroll ranges are updated at the end.
    mTimeline.SetArea(mRollArea);
    // These calls take left, top, width and height, unlike cRect, which holds four edges.
    mPanelToggle->SetAnchors(kAnchorsAbsoluteRect, r.xMin, r.yMin, header, rulerHeight);
    mFollowToggle->SetAnchors(kAnchorsAbsoluteRect, barsLeft, r.yMin, bar, rulerHeight);
    mScrollModeToggle->SetAnchors(kAnchorsAbsoluteRect, barsLeft, barsTop, bar, bar);
    PlaceScrollBars(mRollArea, bar);
    LayoutToolbar(mToolbar);
    // What the model worked out for the old areas no longer fits, so parts and highlights are
    // rebuilt.
    mModel.MarkPartsDirty();
    mModel.MarkHighlightsDirty();
    UpdateScrollRanges();
}

void cSongRoll::SetPanelExpanded(bool expanded)
{
    // Read before OnLayout replaces the roll area; the ratio of old to new width is needed below.
    const float oldWidth = mRollArea.xMax - mRollArea.xMin;
    mPanelExpanded = expanded;
    mPanelToggle->value = expanded ? 1 : 0;
    OnLayout();
    const float newWidth = mRollArea.xMax - mRollArea.xMin;
    // The tick scale stays: the view covers what the narrower area shows.
    if (oldWidth > 0.0f && newWidth > 0.0f)
    {
        cTimeline::cAxis& ticks = mTimeline.Axis(kAcross);
        // Going from 800 to 620 pixels turns a span of 8000 ticks into 6200, still 10 ticks per
        // pixel. The target is scaled along with the current span, or the view would ease back to
        // the old one.
        ticks.span *= newWidth / oldWidth;
        ticks.targetSpan *= newWidth / oldWidth;
    }
    // The spans changed after OnLayout had marked these, so they are marked again.
    mModel.MarkPartsDirty();
    mModel.MarkHighlightsDirty();
}

cRect cSongRoll::GetPanelCell(int32_t column, float row) const
{
    // Cells are inset by 2 pixels on each side, which leaves a gap of 4 between neighbours. The
    // row may be fractional, but the column isn't checked against kColumnCount.
    const float left = mHeaderColumn.xMax + float(column) * mPanelColumnWidth;
    return {left + 2.0f, RowToY(row) + 2.0f, left + mPanelColumnWidth - 2.0f, RowToY(row + 1.0f) - 2.0f};
}

// --- The frame ---

// What the song roll draws each frame, in order, clipped where it belongs,
// and the status text it writes: a pass over the roll's state of its own.
class cSongRoll::cPainter
{
public:
    // Made on the stack for a single frame and keeps only a reference to the roll, so nothing
    // carries over between frames. As a nested class it can read the roll's private state.
    explicit cPainter(cSongRoll& roll) : mRoll(roll) {}
    void Draw(cDrawList& list);

private:
    int32_t GetGuideMode() const;
    void DrawBackground(cDrawList& list);
    void DrawBarLines(cDrawList& list);
    void DrawHeaders(cDrawList& list);
    void DrawHeaderPanel(cDrawList& list, int32_t row);
    void DrawPartLabels(cDrawList& list);
    void DrawRubberBandFill(cDrawList& list);
    void DrawRuler(cDrawList& list);
    void DrawLoopRegion(cDrawList& list);
    void DrawSongPosition(cDrawList& list);
    void DrawHandles(cDrawList& list);
    void DrawToolbarBackground(cDrawList& list);
    void UpdateStatusText();

    cSongRoll& mRoll;
};

bool cSongRoll::Draw(cDrawList& list)
{
    // Runs before the test for a track list, so the update happens even while the roll is unbound
    // and nothing is painted.
    Update();
    if (!mTracks)
        return true;
    cPainter(*this).Draw(list);
    return false;
}

void cSongRoll::cPainter::Draw(cDrawList& list)
{
    cSongEditModel& model = mRoll.mModel;
    const cTimeline& timeline = mRoll.mTimeline;
    {
        // Holds to the end of this block, so parts and lines that reach beyond the view don't
        // spill over the header or the scroll bars.
        cScopedClipRect clip(list, mRoll.mRollArea);
        DrawBackground(list);
        DrawBarLines(list);
        // The parts go over the background and bar lines, and the labels and the rubber band's
        // fill go over the parts.
        model.Draw(list, GetGuideMode(), mRoll.GetViewInfo());
        if (mRoll.mGesture == kRubberBand)
            model.DrawRubberBand(timeline.DownUnits(kAcross), timeline.DownUnits(kDown), list,
                                 timeline.PointUnits(kAcross), timeline.PointUnits(kDown), mRoll.GetViewInfo());
        else if (mRoll.mGesture == kDrawing)
            model.DrawInsertPreview(list);
        DrawPartLabels(list);
        DrawRubberBandFill(list);
    }
    {
        // The first and last rows are often half scrolled out, and without this clip their headers
        // would run into the ruler or the toolbar.
        cScopedClipRect clip(list, mRoll.mHeaderWithPanel);
        DrawHeaders(list);
    }
    // Comes after the parts, because the song position line it ends with runs down across the
    // whole roll area.
    DrawRuler(list);
    DrawHandles(list);
    // Painted after the handles, so one that hangs over the bottom edge goes behind the toolbar.
    DrawToolbarBackground(list);
    UpdateStatusText();
}

int32_t cSongRoll::cPainter::GetGuideMode() const
{
    // Guides belong to drags of parts: moving marks the start, resizing the end and track moving
    // the rows. Other gestures show none.
    switch (mRoll.mGesture)
    {
    case kMoving:
        return cSongEditModel::kGuideStart;
    case kResizing:
        return cSongEditModel::kGuideEnd;
    case kTrackMoving:
        return cSongEditModel::kGuideRows;
    default:
        return cSongEditModel::kGuideNone;
    }
}

void cSongRoll::cPainter::DrawBackground(cDrawList& list)
{
    // The background stops at the song's end; when that lies left of the roll area there is
    // nothing to paint.
    const float right = std::min(mRoll.mRollArea.xMax, mRoll.TickToX(kSongEnd));
    if (right <= mRoll.mRollArea.xMin)
        return;
    // One repeat of the texture covers two rows, so rows alternate in shade.
    const cView view = mRoll.GetView();
    const float bottomRow = view.top + view.rows;
    cScopedMaterial material(list, mRoll.mBackground);
    // Half a texture per row ties the shading to the row numbers while scrolling. A view from row
    // 3 with 6 rows uses v from 1.5 to 4.5, which is three repeats.
    list.DrawQuad({mRoll.mRollArea.xMin, mRoll.mRollArea.yMin, right, mRoll.mRollArea.yMax}, {0.0f, 0.5f * view.top},
                  {1.0f, 0.5f * bottomRow}, 0xffffffff, 0);
}

void cSongRoll::cPainter::DrawBarLines(cDrawList& list)
{
    const float bar = BarTicks();
    const cView view = mRoll.GetView();
    const float barPixels = view.width > 0.0f ? bar * (mRoll.mRollArea.xMax - mRoll.mRollArea.xMin) / view.width : 0.0f;
    // Also keeps the loop below from running on, since a width of 0 would never reach the minimum
    // gap however often it is doubled.
    if (!(barPixels > 0.0f))
        return;
    int32_t every = 1;
    // At 1 pixel per bar this goes 1, 2, 4, 8 and stops there, as 4 pixels are still too close and
    // 8 are enough.
    while (barPixels * float(every) < kMinimumBarLineGap)
        every *= 2;
    const int32_t beats = gTransport.beatsPerBar.load();
    const int32_t lastBar = int32_t(std::min(view.left + view.width, kSongEnd) / bar);
    int32_t index = int32_t(view.left / bar);
    // Goes back to a multiple of the step, so the same bars keep their lines as the view scrolls.
    // With a step of 4, a view starting in bar index 13 begins at 12.
    index -= index % every;
    for (int32_t lines = 0; index <= lastBar && lines < kMaxBarLines; index += every, ++lines)
    {
        // Rounded down to a whole pixel so that the line stays one sharp pixel wide.
        const float x = std::floor(mRoll.TickToX(float(index) * bar));
        // Strong lines appear only while each bar has its line. Bars are grouped by the number of
        // beats in a bar, so with 4 beats bar indices 0, 4 and 8 are strong; the test for beats
        // above 0 guards the remainder.
        const bool strong = every == 1 && beats > 0 && index % beats == 0;
        list.FillRect({x, mRoll.mRollArea.yMin, x + 1.0f, mRoll.mRollArea.yMax},
                      strong ? kBarLineColour : kFaintBarLineColour);
    }
}

void cSongRoll::cPainter::DrawHeaders(cDrawList& list)
{
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    const cView view = mRoll.GetView();
    // Takes in rows that show only in part. A view from row 2.5 with 6 rows gives first 2 and last
    // 9, so rows 2 to 8 are drawn, as last is exclusive.
    const int32_t first = std::max(0, int32_t(std::floor(view.top)));
    const int32_t last = std::min(mRoll.mModel.GetTrackCount(), int32_t(std::ceil(view.top + view.rows)));
    for (int32_t row = first; row < last; ++row)
    {
        const cTrack* track = mRoll.mTracks->GetTrack(row);
        const float top = mRoll.RowToY(float(row));
        const float bottom = mRoll.RowToY(float(row + 1));
        const cTrackList::cGroup& group = mRoll.mTracks->GetGroup(track->GetChannel());
        // Null when there is no slot table, and the name then prints as empty.
        const cInstrument* instrument = slots ? slots->GetInstrument(track->GetChannel()) : nullptr;
        // Tracks on one channel form a group. Its first track carries the instrument's name, and
        // the others are indented by 8 pixels without a name.
        if (track->GetIndexInGroup() == 0)
        {
            // Ending one pixel short of the next row leaves a thin gap between the headers.
            DrawGradient(list, {mRoll.mHeaderColumn.xMin, top, mRoll.mHeaderColumn.xMax, bottom - 1.0f}, kFirstTrackTop,
                         kFirstTrackBottom);
            list.DrawTextF(mRoll.mHeaderColumn.xMin + 4.0f, 0.5f * (top + bottom), kHeaderTextSize, kTrackNameColour,
                           kLeftMiddle, "%s", instrument ? instrument->GetName() : "");
            // The end of a group is exclusive, so the marker appears from two tracks upwards.
            if (group.end - group.first > 1)
                DrawSprite(list, Sprite(kSongRollGroupMarker), mRoll.mHeaderColumn.xMax - 8.0f, bottom - 6.0f,
                           HouseColour::kWhite);
        }
        else
            DrawGradient(list, {mRoll.mHeaderColumn.xMin + 8.0f, top, mRoll.mHeaderColumn.xMax, bottom - 1.0f},
                         kOtherTrackTop, kOtherTrackBottom);
        const float iconY = 0.5f * (top + bottom);
        float iconX = mRoll.mHeaderColumn.xMax - 24.0f;
        // Each icon drawn moves the place for the next one to the left by its own width plus 2
        // pixels, so the icons pack against the right edge without holes. The order of the calls
        // below is therefore their order from right to left.
        const auto icon = [&](int32_t sprite) {
            DrawSprite(list, Sprite(sprite), iconX, iconY, HouseColour::kWhite);
            iconX -= Sprite(sprite)->width + 2.0f;
        };
        if (track->GetMuteSolo() == cTrack::kMute)
            icon(kSongRollMuteIcon);
        if (track->GetMuteSolo() == cTrack::kSolo)
            icon(kSongRollSoloIcon);
        if (track->IsSelected())
            icon(kSongRollInputIcon);
        if (mRoll.mPanelExpanded)
            DrawHeaderPanel(list, row);
    }
}

void cSongRoll::cPainter::DrawHeaderPanel(cDrawList& list, int32_t row)
{
    const cTrack* track = mRoll.mTracks->GetTrack(row);
    // Both tables are indexed by ePanelColumn and must keep its order. Delete and add are plain
    // actions without a state, so they are never lit.
    const bool lit[kColumnCount] = {track->GetMuteSolo() == cTrack::kMute, track->GetMuteSolo() == cTrack::kSolo,
                                    track->IsSelected(), false, false};
    const bool shown[kColumnCount] = {true, true, true, mRoll.mModel.CanDeleteTrack(row),
                                      mRoll.mModel.CanAddTrackAfter(row)};
    // Covers the first three columns only; the test on column below keeps the index inside it.
    const int32_t icons[3] = {kSongRollMuteIcon, kSongRollSoloIcon, kSongRollInputIcon};
    for (int32_t column = 0; column < kColumnCount; ++column)
    {
        // A hidden cell leaves its place empty, so the other columns stay under their titles.
        if (!shown[column])
            continue;
        const cRect cell = mRoll.GetPanelCell(column, float(row));
        list.FillRect(cell, lit[column] ? HouseColour::kLit : kPanelCell);
        const float x = 0.5f * (cell.xMin + cell.xMax), y = 0.5f * (cell.yMin + cell.yMax);
        if (column < 3)
            DrawSprite(list, Sprite(icons[column]), x, y, HouseColour::kWhite);
        else
            list.DrawTextF(x, y, kHeaderTextSize, HouseColour::kLightLabel, kCentred, "%s",
                           column == kColumnDelete ? "-" : "+");
    }
}

void cSongRoll::cPainter::DrawPartLabels(cDrawList& list)
{
    const float rows = mRoll.GetView().rows;
    // A view without rows gives a height of 0 and so falls under the limit below.
    const float rowHeight = rows > 0.0f ? (mRoll.mRollArea.yMax - mRoll.mRollArea.yMin) / rows : 0.0f;
    if (rowHeight < kLabelledRowHeight)
        return;
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    // A copy at the label size, so that FitText measures the text at the size it is drawn.
    const cFontHandle font = cFontHandle::CopyWithSize(list.fontHandle, kLabelSize);
    cGenStringFixed<96> text;
    for (const cSongEditModel::cPartView* view = mRoll.mModel.GetViews().GetFirst(); view; view = view->GetNext())
    {
        const float x0 = mRoll.TickToX(view->start), x1 = mRoll.TickToX(view->end);
        const float y = mRoll.RowToY(view->top);
        const float width = x1 - x0;
        // Skips parts wholly outside the roll area. The vertical test allows one row height above
        // the top, as y is the upper edge of the part's row.
        if (x1 < mRoll.mRollArea.xMin || x0 > mRoll.mRollArea.xMax || y < mRoll.mRollArea.yMin - rowHeight ||
            y > mRoll.mRollArea.yMax)
            continue;
        const cPatternInstance* part = view->part;
        cInstrument* instrument = slots && part->owner ? slots->GetInstrument(part->owner->GetChannel()) : nullptr;
        // A preset name is used only when the part sets a program and its instrument has a preset
        // widget to look the name up with.
        const bool preset = part->HasProgramChange() && instrument && instrument->GetPresetWidget();
        const char* name = preset ? instrument->GetPresetName(part->GetPresetKind(), part->GetPresetId()) : "";
        // The buffer is shared by the loop's passes, so without this a part that gets no label
        // would show the one before it.
        text.AssignCStr("");
        // Shared parts show their pattern number and gain detail as they widen. For pattern 7 with
        // a preset, 20 pixels give "07", 30 give "07-" and 40 add the preset's name.
        if (part->IsShared() && part->patternNumber >= 0 && width > 15.0f)
        {
            text.Printf("%02d", int(part->patternNumber));
            if (width > 25.0f && preset)
                text.Append("-");
            if (width > 35.0f && preset)
                text.Append(name);
        }
        else if (!part->IsShared() && preset && width > 35.0f)
            text.AssignCStr(name);
        // Leaves 3 pixels free on each side, matching the offset the text is drawn at.
        FitText(text, font, width - 6.0f);
        if (text.Length() > 0)
            list.DrawTextF(x0 + 3.0f, y + 3.0f, kLabelSize, LabelColourOn(mRoll.mModel.GetShownFill(*view)), kLeftTop,
                           "%s", text.CStr());
    }
}

void cSongRoll::cPainter::DrawRubberBandFill(cDrawList& list)
{
    if (mRoll.mGesture != kRubberBand)
        return;
    // The corner where the finger went down is kept in ticks and rows, so it stays on the same
    // spot of the song when the view scrolls during the drag; the other corner is the finger's
    // pixel position.
    const float downX = mRoll.TickToX(mRoll.mTimeline.DownUnits(kAcross)),
                downY = mRoll.RowToY(mRoll.mTimeline.DownUnits(kDown));
    const cVector2& finger = mRoll.mTimeline.Point();
    // Taking the smaller and larger value lets the drag go in any direction, and the clamp holds
    // the box inside the roll area when the finger leaves it.
    const float x0 = std::clamp(std::min(downX, finger.X), mRoll.mRollArea.xMin, mRoll.mRollArea.xMax);
    const float x1 = std::clamp(std::max(downX, finger.X), mRoll.mRollArea.xMin, mRoll.mRollArea.xMax);
    const float y0 = std::clamp(std::min(downY, finger.Y), mRoll.mRollArea.yMin, mRoll.mRollArea.yMax);
    const float y1 = std::clamp(std::max(downY, finger.Y), mRoll.mRollArea.yMin, mRoll.mRollArea.yMax);
    list.FillRect({x0, y0, x1, y1}, kRubberBandFill);
}

void cSongRoll::cPainter::DrawRuler(cDrawList& list)
{
    list.DrawThreePatchH(mRoll.mRuler, Sprite(kSongRollRuler), nullptr, HouseColour::kWhite);
    {
        // The ruler's height but the roll area's width, which keeps the loop and the numbers off
        // the panel titles on the left.
        const cRect area = {mRoll.mRollArea.xMin, mRoll.mRuler.yMin, mRoll.mRollArea.xMax, mRoll.mRuler.yMax};
        cScopedClipRect clip(list, area);
        DrawLoopRegion(list);
        // At least 1, as the beat length and the numbering below divide by it.
        const int32_t beatsPerBar = std::max(1, gTransport.beatsPerBar.load());
        const float beat = BarTicks() / float(beatsPerBar);
        const cView view = mRoll.GetView();
        const float beatPixels = view.width > 0.0f ? beat * (mRoll.mRollArea.xMax - mRoll.mRollArea.xMin) / view.width
                                                   : 0.0f;
        if (beatPixels > 0.0f)
        {
            int32_t step = 1;
            // The step grows by whole bars' worth of beats, and by at least 2 so that the loop
            // ends with one beat per bar too. With 4 beats at 5 pixels each it goes 1, 4, 16: 20
            // pixels are too close and 80 are enough.
            while (beatPixels * float(step) < kMinimumLabelGap)
                step *= std::max(2, beatsPerBar);
            int32_t index = int32_t(view.left / beat);
            // Starting from a multiple of the step keeps the labels on the same beats while
            // scrolling.
            index -= index % step;
            const float end = std::min(view.left + view.width, kSongEnd);
            for (int32_t lines = 0; float(index) * beat <= end && lines < kMaxBarLines; index += step, ++lines)
            {
                const float x = mRoll.TickToX(float(index) * beat) + 2.0f;
                const float y = 0.5f * (mRoll.mRuler.yMin + mRoll.mRuler.yMax);
                // The first beat of a bar shows just the bar number, the others bar and beat, both
                // counted from 1. With 4 beats, index 8 reads "3" and index 9 reads "3.2".
                if (index % beatsPerBar == 0)
                    list.DrawTextF(x, y, kHeaderTextSize, HouseColour::kLightLabel, kLeftMiddle, "%d",
                                   int(index / beatsPerBar + 1));
                else
                    list.DrawTextF(x, y, kHeaderTextSize, HouseColour::kGreyLabel, kLeftMiddle, "%d.%d",
                                   int(index / beatsPerBar + 1), int(index % beatsPerBar + 1));
            }
        }
    }
    // Outside the ruler's clip, since the line goes on down through the roll area.
    DrawSongPosition(list);
    if (mRoll.mPanelExpanded)
        for (int32_t column = 0; column < kColumnCount; ++column)
            list.DrawTextF(mRoll.mHeaderColumn.xMax + (float(column) + 0.5f) * mRoll.mPanelColumnWidth,
                           0.5f * (mRoll.mRuler.yMin + mRoll.mRuler.yMax), kHeaderTextSize, kColumnTitleColour,
                           kCentred, "%s", kColumnTitles[column]);
}

void cSongRoll::cPainter::DrawLoopRegion(cDrawList& list)
{
    const bool dragging = mRoll.mGesture == kLoopMarker;
    // A drag shows the roll's own marker values instead of the transport's. The markers can cross
    // while dragged, so the smaller one is drawn as the begin.
    const float begin = dragging ? std::min(mRoll.mLoopBegin, mRoll.mLoopEnd) : float(gTransport.loopStart.load());
    const float end = dragging ? std::max(mRoll.mLoopBegin, mRoll.mLoopEnd) : float(gTransport.loopEnd.load());
    const cAtlasSprite* sprite = Sprite(kSongRollLoopRegion);
    const float x0 = mRoll.TickToX(begin), x1 = mRoll.TickToX(end);
    const float y = mRoll.mRuler.yMax - sprite->height;
    // Half transparent while looping is off, so the range can still be seen.
    const uint32_t colour = gTransport.loopOn.load() ? HouseColour::kWhite : 0x80ffffff;
    // A loop narrower than the sprite is drawn at the sprite's own width from its begin, so it
    // stays visible at any zoom.
    if (x1 - x0 >= sprite->width)
        list.DrawThreePatchH({x0, y, x1, mRoll.mRuler.yMax}, sprite, nullptr, colour);
    else
        list.DrawQuad({x0, y, x0 + sprite->width, mRoll.mRuler.yMax}, {sprite->u0, sprite->v0},
                      {sprite->u1, sprite->v1}, colour, 0);
}

void cSongRoll::cPainter::DrawSongPosition(cDrawList& list)
{
    const float x = std::floor(mRoll.TickToX(float(gTransport.position.load())));
    // Right of the roll nothing is drawn, not even the marker line of a loop drag further down.
    if (x > mRoll.mRollArea.xMax)
        return;
    const float top = mRoll.mRollArea.yMin - kPositionOverhang;
    // Left of the roll only the stub above it shows, at the roll's edge.
    if (x < mRoll.mRollArea.xMin)
        list.FillRect({mRoll.mRollArea.xMin, top, mRoll.mRollArea.xMin + 1.0f, mRoll.mRollArea.yMin},
                      kSongPositionColour);
    else
        list.FillRect({x, top, x + 1.0f, mRoll.mRollArea.yMax}, kSongPositionColour);
    // Appears only once the marker has moved, so a mere touch on it draws no line.
    if (mRoll.mGesture == kLoopMarker && mRoll.mLoopMarkerMoved)
    {
        const float marker = std::floor(mRoll.TickToX(mRoll.mLoopMarker == 0 ? mRoll.mLoopBegin : mRoll.mLoopEnd));
        list.FillRect({marker, mRoll.mRuler.yMin, marker + 1.0f, mRoll.mRollArea.yMax}, HouseColour::kLit);
    }
}

void cSongRoll::cPainter::DrawHandles(cDrawList& list)
{
    // The fade value goes into the top byte over white, dropping its fraction. It must not pass
    // 255: 256 would be shifted out of the word and make the handle vanish.
    for (const cHandle& handle : mRoll.mHandles)
        if (handle.alpha > 0.0f)
            DrawSprite(list, handle.sprite, handle.position.X, handle.position.Y,
                       (uint32_t(handle.alpha) << 24) | 0x00ffffffu);
}

void cSongRoll::cPainter::DrawToolbarBackground(cDrawList& list)
{
    list.DrawThreePatchH(mRoll.mToolbar, Sprite(kSongRollToolbarBackground), nullptr, HouseColour::kWhite);
    // The count uses toolbar room that is free only while nothing is selected; with a selection
    // the delete and copy buttons are shown.
    if (mRoll.mModel.GetSelectedCount() > 0)
        return;
    const int32_t used = mRoll.mModel.GetViewCount();
    // Two and a half slots in from the right edge puts the text's centre in the middle of the
    // third slot from the right.
    const float slotWidth = (mRoll.mToolbar.xMax - mRoll.mToolbar.xMin) / float(kToolCount);
    list.DrawTextF(mRoll.mToolbar.xMax - 2.5f * slotWidth, 0.5f * (mRoll.mToolbar.yMin + mRoll.mToolbar.yMax),
                   kHeaderTextSize + 2.0f, used >= kPartsUsedWarning ? kPartsUsedFullColour : kPartsUsedColour,
                   kCentred, "%d/%d parts used", int(used), int(cSongEditModel::kMaxViews));
}

// --- Status texts ---

void cSongRoll::cPainter::UpdateStatusText()
{
    const float bar = BarTicks();
    const cSongEditModel::cSelectionBounds& bounds = mRoll.mModel.GetBounds();
    // Scroll mode overrides the gesture here, so its hint shows even while no finger is down.
    switch (mRoll.IsScrollModeOn() ? int32_t(kScrolling) : mRoll.mGesture)
    {
    case kScrolling:
        mRoll.mHint.AssignCStr("Drag to scroll/Pinch to zoom");
        break;
    case kPinching:
        mRoll.mHint.AssignCStr("Pinch to zoom");
        break;
    case kDrawing:
    {
        // The span the preview covers: whole bars.
        const float down = mRoll.mTimeline.DownUnits(kAcross), finger = mRoll.mTimeline.PointUnits(kAcross);
        float start = 0.0f, stop = 0.0f;
        cSongEditModel::CoveredBars(std::max(0.0f, std::min(down, finger)), std::max(0.0f, std::max(down, finger)), bar,
                                    &start, &stop);
        // The first bar is an index from 0 and gets 1 added when printed; the end is exclusive and
        // already equals the last bar's number. Indices 2 to 4 read as 003 - 004, length 2.
        const int32_t first = int32_t(start / bar);
        const int32_t end = int32_t(stop / bar);
        // The inner maximum keeps the upper limit at 0 when there are no tracks, as std::clamp
        // needs its limits in order.
        const int32_t row =
            std::clamp(int32_t(mRoll.mTimeline.PointUnits(kDown)), 0, std::max(0, mRoll.mModel.GetTrackCount() - 1));
        mRoll.mHint.Printf("Track %d %03d - %03d (length %d)", int(row + 1), int(first + 1), int(end),
                           int(end - first));
        break;
    }
    case kLoopMarker:
        // Before the marker moves the text says what the drag will do, afterwards the bar it
        // stands on. The begin gets 1 added and the exclusive end doesn't: with 400-tick bars, 800
        // to 1600 reads as begin 003, end 004, length 2. The length takes the absolute difference
        // because the markers can cross.
        if (!mRoll.mLoopMarkerMoved)
            mRoll.mHint.AssignCStr(mRoll.mLoopMarker == 0 ? "Drag loop begin" : "Drag loop end");
        else if (mRoll.mLoopMarker == 0)
            mRoll.mHint.Printf("Loop begin = %03d (length %d)", int(mRoll.mLoopBegin / bar) + 1,
                               int(std::fabs(mRoll.mLoopEnd - mRoll.mLoopBegin) / bar));
        else
            mRoll.mHint.Printf("Loop end = %03d (length %d)", int(mRoll.mLoopEnd / bar),
                               int(std::fabs(mRoll.mLoopEnd - mRoll.mLoopBegin) / bar));
        break;
    case kMoving:
        // Rounded to the nearest bar instead of cut off, so a start of 790 with 400-tick bars
        // reads as bar 003. The offset is printed with its sign, including +0.
        mRoll.mHint.Printf("Move to bar %03d (%+d)", int(std::round(bounds.earliestStart / bar)) + 1,
                           int(std::round(bounds.timeOffset / bar)));
        break;
    case kResizing:
        mRoll.mHint.Printf("Length %d (%+d)", int(std::round((bounds.latestEnd - bounds.earliestStart) / bar)),
                           int(std::round(bounds.lengthDelta / bar)));
        break;
    case kTrackMoving:
        mRoll.mHint.Printf("Track move %+d", int(std::round(bounds.rowOffset)));
        break;
    case kHeaderDrag:
        mRoll.mHint.AssignCStr("Drag to scroll/Dbl tap to jump");
        break;
    case kMuteDrag:
        mRoll.mHint.AssignCStr("Drag to mute");
        break;
    case kSoloDrag:
        mRoll.mHint.AssignCStr("Drag to solo");
        break;
    case kRubberBand:
        mRoll.mHint.AssignCStr("Drag to select");
        break;
    default:
        // Reached when idle and by gestures without a text of their own, such as a tap. The draw
        // tool takes precedence over the selection, and the song's name is what remains.
        if (mRoll.IsDrawToolOn())
            mRoll.mHint.AssignCStr("Tap/drag to add/remove parts");
        else if (mRoll.mModel.GetSelectedCount() > 0)
            FormatSelectionText(mRoll.mHint, mRoll.mModel);
        else
        {
            const cProjectList* projects = cProjectList::GetInstance();
            const cProject* project = projects ? projects->GetCurrentProject() : nullptr;
            mRoll.mHint.Printf("Song '%s'", project ? project->GetName().CStr() : "");
        }
        break;
    }
    GetEditorHost().SetStatusHint(mRoll.mHint.CStr());
    // The drags that edit parts or the loop also get a timed message. The test relies on the
    // numeric order of the gestures: moving, resizing and track moving fall inside the range,
    // header and mute drags after it, so a new gesture's value decides which side it lands on.
    if (mRoll.mGesture >= kDrawing && mRoll.mGesture <= kTrackMoving && !mRoll.IsScrollModeOn())
        GetEditorHost().ShowStatusMessage(mRoll.mHint.CStr(), cEditorHost::kMessageSeconds);
}
