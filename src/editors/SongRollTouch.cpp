/*
 * Turns finger input on the song roll into gestures and carries them out. The first finger's
 * place, tap count and the toolbar's tools choose mGesture; movement is then dispatched on it, and
 * lifting the finger commits the result and goes back to kIdle. A second finger can turn some
 * gestures into a pinch. mTimeline holds the touch and converts it to ticks and rows, so it must
 * receive the touch before anything reads a position. Edits to parts go through mModel, while
 * mute, loop range and song position go to the sequencer.
 */
#include <algorithm>
#include <cmath>

#include "audio/AudioEvent.h"
#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "editors/EditorHost.h"
#include "editors/SongRoll.h"
#include "editors/SongRollOwner.h"
#include "project/Project.h"
#include "project/ProjectHost.h"
#include "project/ProjectList.h"
#include "project/ProjectSlots.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "ui/InputManager.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr float kLoopMarkerReach = 30.0f; // pixels from a loop marker that grab it
constexpr float kRulerDeadZone = 20.0f;   // pixels left of the header's edge the ruler ignores
constexpr uint32_t kStopAfterMove = 4;    // StopAllInstruments' flag after the position moves

// Adds half a bar and rounds down, so the midpoint goes to the later bar: with 100 ticks a bar,
// 149 gives 100 and 150 gives 200. ticksPerBar must not be zero.
float NearestBar(float ticks)
{
    const float bar = float(gTransport.ticksPerBar.load());
    return bar * std::floor((ticks + 0.5f * bar) / bar);
}

cTrack* TrackAt(cTrackList* tracks, int32_t row) { return tracks ? tracks->GetTrack(row) : nullptr; }
} // namespace

// The timeline takes the touch first because the point and the units used below come from it. The
// refusal carried by an earlier drag is cleared here too, or it would shift the next one.
bool cSongRoll::FirstFingerDown(cTouch* touch)
{
    mTimeline.TouchDown(*touch);
    mDragAccumulator = 0.0f;
    mSelectionChanged = false;
    const cVector2& point = mTimeline.Point();
    // The handles lie over the parts, so they are tested first. A handle that is fading out has
    // visible unset and no longer takes the touch.
    if (touch->tapCount == 1 && mModel.GetSelectedCount() > 0)
        for (int32_t i = 0; i < kHandleCount; ++i)
            if (mHandles[i].visible && mHandles[i].touchRect.Contains(point))
            {
                CaptureTouch(touch->id);
                // Relies on kMoving, kResizing and kTrackMoving following each other in the order
                // of the handles. UpdateHandles uses the same sum to find the dragged handle.
                mGesture = kMoving + i;
                return true;
            }
    bool handled = false;
    if (mPartsTouchArea.Contains(point))
        handled = TouchDownInParts(touch);
    else if (!mRuler.Contains(point))
        handled = mHeaderWithPanel.Contains(point) && TouchDownInHeader(touch);
    else
        handled = TouchDownInRuler(touch);
    // Some touches are finished as soon as they land, such as a tap that sets the song position or
    // a double tap that opens a part. No gesture was set, so the capture is given back here.
    if (mGesture == kIdle)
        EndGesture();
    return handled;
}

// The order of the tests is the priority: the draw tool, then scroll mode, then a double tap on a
// part, then selection. With either tool on, a tap does not select.
bool cSongRoll::TouchDownInParts(cTouch* touch)
{
    CaptureTouch(touch->id);
    const float row = mTimeline.PointUnits(kDown);
    cSongEditModel::cPartView* hit =
        mModel.HitTest(mTimeline.PointUnits(kAcross), row, mTimeline.HitRadius(kAcross), mTimeline.HitRadius(kDown));
    if (IsDrawToolOn())
    {
        // Below the last track there is nothing to draw on.
        if (mModel.IsTrackRow(int32_t(row)))
            StartDrawing();
        return true;
    }
    if (IsScrollModeOn())
    {
        StartScrolling();
        return true;
    }
    mTimeline.StopEasing();
    if (touch->tapCount == 2 && hit)
    {
        if (mOwner)
            mOwner->EditPart(hit->part);
        return true;
    }
    // With nothing for TapSelect to act on, the touch starts a rubber band straight away.
    // Otherwise it stays kTapped until FingerMoved sees it leave the tap's reach.
    if (!TapSelect(mModel, hit, &cSongEditModel::ToggleSelected, &cSongEditModel::SelectView))
    {
        mGesture = kRubberBand;
        return true;
    }
    // Lets SecondFingerDown take the selection back if this tap proves to be the start of a pinch.
    mSelectionChanged = true;
    mGesture = kTapped;
    RefreshToolbar();
    return true;
}

bool cSongRoll::TouchDownInHeader(cTouch* touch)
{
    CaptureTouch(touch->id);
    // Rounds down instead of cutting off the fraction, so a point just above the first row gives
    // -1 and not 0.
    const int32_t row = int32_t(std::floor(mTimeline.PointUnits(kDown)));
    if (mTimeline.Point().X < mHeaderColumn.xMax)
    {
        if (touch->tapCount != 2)
        {
            mGesture = kHeaderDrag;
            return true;
        }
        // A double tap opens the instrument page for the track's channel, provided that an
        // instrument sits in that slot. The gesture stays idle.
        cTrack* track = mModel.IsTrackRow(row) ? TrackAt(mTracks, row) : nullptr;
        const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
        if (track && slots && slots->GetInstrument(track->GetChannel()))
            GetProjectHost().SelectPage(cProject::kPageInstrument, track->GetChannel());
        return true;
    }
    // With columns 40 pixels wide, a point 50 pixels into the panel gives column 1. The clamp
    // keeps a point on the panel's right edge in the last column.
    const int32_t column =
        std::clamp(int32_t((mTimeline.Point().X - mHeaderColumn.xMax) / mPanelColumnWidth), 0, kColumnCount - 1);
    PanelTap(column, row);
    return true;
}

void cSongRoll::PanelTap(int32_t column, int32_t row)
{
    // Rows below the last track stand for no track: nothing to change.
    cTrack* track = mModel.IsTrackRow(row) ? TrackAt(mTracks, row) : nullptr;
    if (!track)
        return;
    switch (column)
    {
    // The tapped row is toggled now and remembered, so that DragMuteSolo carries on from the next
    // row and does not toggle this one back.
    case kColumnMute:
        ToggleMuteSolo(row, cTrack::kMute);
        mGesture = kMuteDrag;
        mLastMuteRow = row;
        break;
    case kColumnSolo:
        ToggleMuteSolo(row, cTrack::kSolo);
        mGesture = kSoloDrag;
        mLastMuteRow = row;
        break;
    case kColumnInput:
        if (cSequencer* sequencer = cSequencer::GetInstance())
        {
            // The sequencer's lock is held just for the change of track and is released before the
            // project is marked.
            cScopedLock lock(sequencer->GetLock());
            mTracks->SelectChannelTrack(row);
        }
        MarkProjectModified();
        break;
    case kColumnDelete:
        if (mModel.CanDeleteTrack(row))
        {
            mModel.DeleteTrack(row);
            UpdateLimits(kDown);
            AfterCommand();
        }
        break;
    case kColumnAdd:
        if (mModel.CanAddTrackAfter(row))
        {
            // The new track takes the channel of the tapped one. The row limits are updated before
            // scrolling, so that they already count the added row.
            mModel.AddTrack(track->GetChannel());
            UpdateLimits(kDown);
            BringRowIntoView(float(row + 1));
            AfterCommand();
        }
        break;
    default:
        break;
    }
}

// Choosing the state a track already has returns it to kNormal; another state replaces it, so solo
// on a muted track leaves it soloed. The row is checked again because DragMuteSolo can pass rows
// outside the tracks.
void cSongRoll::ToggleMuteSolo(int32_t row, int32_t state)
{
    cTrack* track = mModel.IsTrackRow(row) ? TrackAt(mTracks, row) : nullptr;
    cSequencer* sequencer = cSequencer::GetInstance();
    if (!track || !sequencer)
        return;
    sequencer->SetTrackMuteSolo(row, track->GetMuteSolo() == state ? cTrack::kNormal : state);
    MarkProjectModified();
    // Parts of tracks that are not heard draw grey.
    mModel.MarkPartsDirty();
}

bool cSongRoll::TouchDownInRuler(cTouch* touch)
{
    const float x = mTimeline.Point().X;
    // With the header's edge at 200, a touch left of 180 is refused before it is captured. From
    // 180 on it belongs to the ruler.
    if (x < mHeaderWithPanel.xMax - kRulerDeadZone)
        return false;
    CaptureTouch(touch->id);
    const float begin = float(gTransport.loopStart.load());
    const float end = float(gTransport.loopEnd.load());
    const float toBegin = std::fabs(x - TickToX(begin));
    const float toEnd = std::fabs(x - TickToX(end));
    // The nearer marker is grabbed, and a tie goes to the end marker. At 25 pixels from the begin
    // and 10 from the end, the end moves.
    if (std::min(toBegin, toEnd) <= kLoopMarkerReach)
    {
        // The drag works on these copies; the sequencer's loop stays as it is until
        // CommitLoopMarker.
        mLoopBegin = begin;
        mLoopEnd = end;
        mLoopMarker = toEnd <= toBegin ? 1 : 0;
        mLoopMarkerMoved = false;
        mGesture = kLoopMarker;
        return true;
    }
    SetSongPosition(mTimeline.PointUnits(kAcross));
    return true;
}

// The tick is held to the view, snapped to a bar and then held to the song. With 100 ticks a bar
// and the view from 0 to 1000, tick 260 becomes 300 and the message says bar 4, since bars are
// counted from one.
void cSongRoll::SetSongPosition(float tick)
{
    const cView view = GetView();
    const float bar = NearestBar(std::clamp(tick, view.left, view.left + view.width));
    const int32_t position = int32_t(std::clamp(bar, 0.0f, kSongEnd));
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->PostEvent(MakeSetIntEvent(cSequencer::kParamPosition, position));
    if (cProjectList::GetInstance() && cProjectList::GetInstance()->GetCurrentProject())
        StopAllInstruments(kStopAfterMove);
    cGenStringFixed<64> text;
    text.Printf("Song position set to bar %d", int(position / gTransport.ticksPerBar.load()) + 1);
    GetEditorHost().ShowStatusMessage(text.CStr(), cEditorHost::kMessageSeconds);
}

bool cSongRoll::SecondFingerDown(cTouch* touch)
{
    // Handle, loop marker, header and mute drags go on undisturbed by a second finger, which is
    // then not captured.
    if (mGesture != kScrolling && mGesture != kDrawing && mGesture != kTapped && mGesture != kRubberBand)
        return false;
    if (mSelectionChanged)
        mModel.RestoreSelection();
    // A part being drawn is dropped: once the gesture is kPinching, lifting the finger no longer
    // reaches DrawPart.
    mModel.HideInsertPreview();
    CaptureTouch(touch->id);
    mFollowToggle->value = 0;
    mTimeline.BeginPinch(*touch);
    mGesture = kPinching;
    return true;
}

void cSongRoll::StartScrolling()
{
    mGesture = kScrolling;
    // With follow left on, Update would pull the view back to the play position as soon as the
    // finger lifts.
    mFollowToggle->value = 0;
    mTimeline.BeginScroll();
}

void cSongRoll::StartDrawing()
{
    mTimeline.StopEasing();
    mModel.ClearSelection();
    mGesture = kDrawing;
    // The inner max keeps the upper bound at 0 when there are no tracks, since std::clamp needs
    // bounds in order. What is set here is a preview; the part is made in FingerUp.
    const float row = std::clamp(mTimeline.PointUnits(kDown), 0.0f, float(std::max(0, mModel.GetTrackCount() - 1)));
    mModel.SetInsertPreview(row, GetViewInfo(), mTimeline.DownUnits(kAcross), mTimeline.PointUnits(kAcross));
}

// From the roll's left edge, at the height the finger went down.
void cSongRoll::StartRubberBand()
{
    // Saved before the band can change anything, so that a second finger can restore it.
    mModel.SaveSelection();
    mSelectionChanged = true;
    mTimeline.RestartAt({mRollArea.xMin, mTimeline.DownPoint().Y});
    mGesture = kRubberBand;
}

void cSongRoll::FingerMoved()
{
    switch (mGesture)
    {
    case kScrolling:
        // The mask has one bit per axis, so 3 scrolls ticks and rows together.
        mTimeline.Scroll(3u);
        break;
    case kDrawing:
        mModel.SetInsertPreview(
            std::clamp(mTimeline.PointUnits(kDown), 0.0f, float(std::max(0, mModel.GetTrackCount() - 1))),
            GetViewInfo(), mTimeline.DownUnits(kAcross), mTimeline.PointUnits(kAcross));
        break;
    case kLoopMarker:
        DragLoopMarker();
        break;
    case kMoving:
    case kResizing:
    case kTrackMoving:
        Drag();
        break;
    case kHeaderDrag:
        DragHeader();
        break;
    case kMuteDrag:
    case kSoloDrag:
        DragMuteSolo();
        break;
    case kTapped:
        // A slightly unsteady tap keeps its selection; past the tap's reach it becomes a rubber
        // band.
        if (mTimeline.MovedBeyondTap())
            mGesture = kRubberBand;
        break;
    default:
        break;
    }
}

void cSongRoll::Drag()
{
    // What the limits refuse is carried, so the drag turns back at once.
    const float ticks = mTimeline.PointUnits(kAcross) - mTimeline.DownUnits(kAcross);
    const float rows = mTimeline.PointUnits(kDown) - mTimeline.DownUnits(kDown);
    float refused = 0.0f;
    if (mGesture == kMoving)
        refused = mModel.ConstrainMove(ticks + mDragAccumulator);
    else if (mGesture == kResizing)
        refused = mModel.ConstrainResize(ticks + mDragAccumulator);
    else if (mGesture == kTrackMoving)
        refused = mModel.ConstrainTrackMove(rows + mDragAccumulator, 0.0f, float(mModel.GetTrackCount()));
    // If a move of 100 ticks has 30 refused, -30 is carried and the next call asks for 70. When
    // the finger goes back to 90, the parts move to 60 at once instead of waiting for it to return
    // to 70.
    mDragAccumulator -= refused;
}

// After an auto-scroll the finger stands over other ticks and rows.
void cSongRoll::ReapplyDrag()
{
    mTimeline.Remember(mTimeline.Point());
    if (mGesture == kMoving || mGesture == kResizing || mGesture == kTrackMoving)
        Drag();
    else if (mGesture == kDrawing)
        mModel.SetInsertPreview(
            std::clamp(mTimeline.PointUnits(kDown), 0.0f, float(std::max(0, mModel.GetTrackCount() - 1))),
            GetViewInfo(), mTimeline.DownUnits(kAcross), mTimeline.PointUnits(kAcross));
}

// Over the header the rows scroll; out of it the gesture the parts would start.
void cSongRoll::DragHeader()
{
    const cVector2& point = mTimeline.Point();
    if (point.X <= mHeaderWithPanel.xMax)
    {
        mTimeline.Scroll(1u << kDown);
        return;
    }
    // The new gesture measures from where the finger left the header, not from where it went down.
    // mGesture changes as well, so going back over the header does not resume row scrolling.
    mTimeline.RestartAt(point);
    if (IsDrawToolOn())
        StartDrawing();
    else if (IsScrollModeOn())
        StartScrolling();
    else
        StartRubberBand();
}

void cSongRoll::DragMuteSolo()
{
    const int32_t row = int32_t(std::floor(mTimeline.PointUnits(kDown)));
    const int32_t state = mGesture == kMuteDrag ? cTrack::kMute : cTrack::kSolo;
    const int32_t step = row > mLastMuteRow ? 1 : -1;
    // A fast finger can skip rows, so those between are toggled too: from row 2 to 5 this does 3,
    // 4 and 5, and from 5 to 3 it does 4 and 3. Staying on the row does nothing.
    for (int32_t passed = mLastMuteRow + step; row != mLastMuteRow && passed != row + step; passed += step)
        ToggleMuteSolo(passed, state);
    mLastMuteRow = row;
}

void cSongRoll::DragLoopMarker()
{
    const float value = std::clamp(NearestBar(mTimeline.PointUnits(kAcross)), 0.0f, kSongEnd);
    (mLoopMarker == 0 ? mLoopBegin : mLoopEnd) = value;
    // Stays set once the finger has moved, so dragging a marker away and back still counts as a
    // drag and not as a tap.
    if (mTimeline.DraggedAlong(kAcross))
        mLoopMarkerMoved = true;
}

void cSongRoll::CommitLoopMarker()
{
    // A tap on a marker acts like a tap elsewhere on the ruler and moves the song position.
    if (!mLoopMarkerMoved)
    {
        SetSongPosition(mTimeline.DownUnits(kAcross));
        return;
    }
    // Both markers on one bar would make an empty loop, so the old range is kept.
    if (mLoopBegin == mLoopEnd)
        return;
    // A marker may be dragged past the other: begin at 800 and end at 400 are sent as 400 to 800.
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->SetLoopRange(int32_t(std::min(mLoopBegin, mLoopEnd)), int32_t(std::max(mLoopBegin, mLoopEnd)));
    MarkProjectModified();
}

void cSongRoll::FingerUp()
{
    switch (mGesture)
    {
    case kDrawing:
    {
        const int32_t row =
            std::clamp(int32_t(mTimeline.PointUnits(kDown)), 0, std::max(0, mModel.GetTrackCount() - 1));
        mModel.HideInsertPreview();
        mModel.DrawPart(row, mTimeline.DownUnits(kAcross), mTimeline.PointUnits(kAcross));
        AfterCommand();
        break;
    }
    case kLoopMarker:
        CommitLoopMarker();
        break;
    case kMoving:
    case kResizing:
    case kTrackMoving:
        CommitDrag();
        break;
    case kRubberBand:
        mModel.SelectInRect(mTimeline.DownUnits(kAcross), mTimeline.DownUnits(kDown), mTimeline.PointUnits(kAcross),
                            mTimeline.PointUnits(kDown));
        AfterCommand();
        break;
    default:
        break;
    }
    // Comes after the commits because CommitDrag still reads mGesture.
    EndGesture();
}

void cSongRoll::CommitDrag()
{
    const cSongEditModel::cSelectionBounds bounds = mModel.GetBounds();
    if (mGesture == kMoving)
        mModel.MoveSelected(std::round(bounds.timeOffset), 0.0f);
    else if (mGesture == kResizing)
        mModel.ResizeSelected(std::round(bounds.lengthDelta));
    else
        mModel.MoveSelected(0.0f, std::round(bounds.rowOffset));
    // The offsets are now part of the parts' own positions, so they are cleared or they would
    // count twice.
    mModel.UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    AfterCommand();
}

void cSongRoll::EndGesture()
{
    mGesture = kIdle;
    mTimeline.EndGesture();
    if (cWidgetManager* manager = cWidgetManager::GetInstance())
        manager->ReleaseCapture(this);
}
