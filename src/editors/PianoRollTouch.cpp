/*
 * Turns the touches on the piano roll into edits, scrolling and short test notes. The first finger
 * chooses a gesture by where it lands, its movement previews the result, and lifting it applies
 * the edit to the pattern model. mGesture carries that choice between the calls and is changed
 * through SetState, which also decides whether a sounding test note goes on. Positions come from
 * the timeline as ticks and values, so it has to receive the touch before anything is hit-tested,
 * and its gesture may end only after the release has been handled.
 */
#include <algorithm>
#include <cmath>

#include "audio/AudioEvent.h"
#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "editors/EditorHost.h"
#include "editors/EventTypeSelectUI.h"
#include "editors/PianoRoll.h"
#include "platform/GlobalSettingValues.h"
#include "project/ProjectList.h"
#include "project/ProjectSlots.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/QuantizeSettings.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "ui/InputManager.h"

namespace
{
constexpr float kTouchAudition = 6.0f; // seconds a touched note sounds at most
constexpr float kBandAudition = 0.2f;  // seconds for a rubber band's one pitch
constexpr int32_t kDrawVelocity = 127;
constexpr uint32_t kAuditionFlags = kAudioEventFlagAudition | kAudioEventFlagIgnoreMute;
constexpr uint32_t kStopAfterMove = 4; // StopAllInstruments' flag after the position moves
constexpr float kBeat = float(cTransport::kTicksPerBeat);

// The ruler tick under the finger plus a quarter bar, cut to whole bars.
float RepeatTick(float tick)
{
    // The last quarter of a bar counts as the next bar. With 400 ticks to a bar, tick 299 gives
    // (299 + 100) / 400, cut to 0, while tick 300 gives exactly one bar, 400. The result can be 0.
    const float bar = float(gTransport.ticksPerBar.load());
    return std::clamp(std::floor((std::round(tick) + bar * 0.25f) / bar) * bar, 0.0f, cPianoRoll::kSongEnd);
}
} // namespace

// Leaving a gesture silences the audition, unless the new one goes on with it.
void cPianoRoll::SetState(int32_t state)
{
    if (state != kDrawing && state != kNoteShift && state != kSelectTap)
        StopAudition();
    mGesture = state;
}

bool cPianoRoll::FirstFingerDown(cTouch* touch)
{
    // The timeline takes the touch first, because the tests below and the gestures they start read
    // its point.
    mTimeline.TouchDown(*touch);
    mRepeatDrag = false;
    CloseMenus(nullptr);
    const cVector2& point = mTimeline.Point();
    // Handles lie over the edit area, so they are tested before it. Where two overlap, the one
    // with the lower index wins.
    for (int32_t i = 0; i < kHandleCount; ++i)
        if (mHandles[i].visible && HandleReach(i).Contains(point))
        {
            CaptureTouch(touch->id);
            mHandleDragged = false;
            // Relies on the order of the enums: the three shift gestures follow the order of the
            // lanes, and the move and length gestures follow the order of their handles.
            SetState(i == kHandleValue ? kNoteShift + mModel.GetLane() : kMoving + i);
            return true;
        }
    if (mRuler.Contains(point))
    {
        CaptureTouch(touch->id);
        SetState(kRuler);
        return true;
    }
    if (mKeyStrip.Contains(point))
        return TouchDownOnKeyStrip(touch);
    if (mEditArea.Contains(point))
        return TouchDownInEditArea(touch);
    mTimeline.EndGesture();
    return false;
}

// The length handle rests past the selection's end, where a draw starts the
// row's next note: while drawing it reaches only to the next grid line (the
// hit radius without a grid), so a press beyond that draws.
cRect cPianoRoll::HandleReach(int32_t handle) const
{
    cRect reach = mHandles[handle].dragged;
    if (handle != kHandleLength || !IsDrawToolOn())
        return reach;
    const float end = mModel.GetSelectionBounds().latestEnd;
    const float limit = gGridQuantizeGrid.IsActive() ? TickToX(gGridQuantizeGrid.Ceil(end, true))
                                                     : TickToX(end) + cTimeline::kHitRadius;
    // The inner maximum keeps the rectangle from turning inside out. A reach of 100 to 140 with a
    // limit of 115 becomes 100 to 115; with a limit of 90 it shrinks to zero width at 100.
    reach.xMax = std::max(std::min(reach.xMax, limit), reach.xMin);
    return reach;
}

bool cPianoRoll::TouchDownOnKeyStrip(cTouch* touch)
{
    CaptureTouch(touch->id);
    if (touch->tapCount == 2)
    {
        // At the smallest span already: everything; else zoom in on the tap.
        if (mTimeline.Axis(kDown).targetSpan <= mMinimumValueSpan + 0.001f)
            ZoomToValues(mRangeLow, mRangeHigh - mRangeLow, 0.0f, true);
        else
            ZoomToValues(mTimeline.PointUnits(kDown) - mMinimumValueSpan * 0.5f, mMinimumValueSpan, 0.0f, true);
    }
    SetState(kKeyStrip);
    return true;
}

bool cPianoRoll::TouchDownInEditArea(cTouch* touch)
{
    CaptureTouch(touch->id);
    // Scroll mode goes before the draw tool, so with both on a press scrolls.
    if (IsScrollModeOn())
    {
        StartScrolling();
        return true;
    }
    if (IsDrawToolOn())
    {
        StartDrawing();
        return true;
    }
    cPatternEditModel::cEventView* hit = mModel.HitTest(mTimeline.PointUnits(kAcross), mTimeline.PointUnits(kDown),
                                                        mTimeline.HitRadius(kAcross), mTimeline.HitRadius(kDown));
    // Data2 is the velocity here, which is why controller events are left out. The note sounds
    // before the selection is settled; kSelectTap lets it go on, while a rubber band silences it.
    if (hit && hit->event && !hit->event->IsController())
        Audition(hit->note, hit->event->data2, kTouchAudition);
    if (!TapSelect(mModel, hit, &cPatternEditModel::ToggleSelect, &cPatternEditModel::Select))
    {
        SetState(kRubberBand);
        return true;
    }
    SetState(kSelectTap);
    AfterCommand();
    return true;
}

void cPianoRoll::StartScrolling()
{
    mDrawZoom.Reset();
    mTimeline.BeginScroll();
    SetState(kScrolling);
}

void cPianoRoll::StartDrawing()
{
    // Outside the lane's range there is nothing to draw on.
    const float value = mTimeline.PointUnits(kDown);
    // A note fills the row from its value up to the next, so the notes lane accepts one unit more
    // at the top. With a highest note of 127, a press at 127.6 still draws, and one at 128 does
    // not. The refused press goes idle, which callers can tell from mGesture.
    if (value < mRangeLow || value >= mRangeHigh + (mModel.GetLane() == cPatternEditModel::kLaneNotes ? 1.0f : 0.0f))
    {
        SetState(kIdle);
        return;
    }
    mModel.ClearSelection();
    mTimeline.StopEasing();
    SetState(kDrawing);
    // The pressed value keeps its height, so the row under the finger stays the row pressed.
    const cTimeline::cAxis& values = mTimeline.Axis(kDown);
    mDrawZoom.Start(values.start, values.span, mMinimumValueSpan, value);
    // The pressed note is held with 0 seconds and follows the finger from row to row in
    // FingerMoved until the draw ends.
    if (mModel.GetLane() == cPatternEditModel::kLaneNotes)
        Audition(int32_t(value), kDrawVelocity, 0.0f);
    AfterCommand();
}

bool cPianoRoll::SecondFingerDown(cTouch* touch)
{
    // Handle and ruler drags refuse a second finger, so a pending edit is not turned into a pinch
    // halfway.
    if (mGesture != kScrolling && mGesture != kDrawing && mGesture != kSelectTap && mGesture != kRubberBand &&
        mGesture != kKeyStrip)
        return false;
    // The first finger may already have changed the selection by its tap; a pinch must not keep
    // that change.
    if (mGesture == kSelectTap || mGesture == kRubberBand)
        mModel.RestoreSelection();
    mDrawZoom.Reset();
    CaptureTouch(touch->id);
    mTimeline.BeginPinch(*touch);
    SetState(kPinching);
    AfterCommand();
    return true;
}

void cPianoRoll::FingerMoved()
{
    const cVector2& point = mTimeline.Point();
    const float dy = point.Y - mTimeline.DownPoint().Y;
    // Once set, this stays set until the next handle press. A handle dragged away and back to its
    // start therefore still counts as dragged, not as a tap.
    if (mTimeline.MovedBeyondTap())
        mHandleDragged = true;
    switch (mGesture)
    {
    case kScrolling:
    case kKeyStrip:
    {
        // Out of the strip into the notes: the gesture the area would start.
        if (mGesture == kKeyStrip && point.X > mKeyStrip.xMax && mEditArea.Contains(point))
        {
            // The new gesture has to measure from where the finger entered the notes, not from
            // where it pressed the strip.
            mTimeline.RestartAt(point);
            if (IsScrollModeOn())
                StartScrolling();
            else if (IsDrawToolOn())
                StartDrawing();
            else
            {
                // This way into kSelectTap skips TouchDownInEditArea, so the selection is saved
                // here for the restore that follows when the finger moves on or a second one
                // lands.
                mModel.SaveSelection();
                SetState(kSelectTap);
            }
            return;
        }
        // Both starts are read before scrolling changes them, since the fling is measured against
        // the earlier view. The scroll mask has one bit for each axis: 3 moves both, while the key
        // strip moves values alone.
        const float firstTick = mTimeline.Axis(kAcross).start, lowestValue = mTimeline.Axis(kDown).start;
        mTimeline.Scroll(mGesture == kScrolling ? 3u : 1u << kDown);
        mTimeline.MeasureFlingFromView(kAcross, firstTick);
        mTimeline.MeasureFlingFromView(kDown, lowestValue);
        mModel.eventGeometryDirty = true;
        UpdateScrollBars();
        break;
    }
    case kDrawing:
        if (mModel.GetLane() == cPatternEditModel::kLaneNotes)
            Audition(int32_t(mTimeline.PointUnits(kDown)), kDrawVelocity, 0.0f);
        break;
    case kRuler:
        // Only a shared part has a repeat to drag. The flag holds for the rest of the gesture, and
        // without it FingerUp treats the release as a tap that moves the song.
        if (GetPart()->IsShared() && mTimeline.DraggedAlong(kAcross))
            mRepeatDrag = true;
        if (mRepeatDrag)
            mRepeatTick = RepeatTick(XToTick(point.X));
        break;
    case kMoving:
        // The offset is the whole distance since the press, not a step since the last call, so
        // constraining it to the grid does not build up error. The bounds must be updated before
        // they are constrained, and the handle is drawn from the finger itself.
        mModel.UpdateSelectionBounds(mTimeline.PointUnits(kAcross) - mTimeline.DownUnits(kAcross), 0.0f, 0.0f);
        mModel.ConstrainMove(gGridQuantizeGrid);
        DragHandle();
        break;
    case kResizing:
        mModel.UpdateSelectionBounds(0.0f, 0.0f, mTimeline.PointUnits(kAcross) - mTimeline.DownUnits(kAcross));
        mModel.ConstrainLength(gGridQuantizeGrid);
        DragHandle();
        break;
    case kNoteShift:
    case kVelocityShift:
    case kControllerShift:
    {
        const float height = std::max(mEditArea.yMax - mEditArea.yMin, 1.0f);
        // Screen y grows downwards, hence the minus sign. In an area 400 high showing 24 values, a
        // drag of 50 upwards gives 50 / 400 * 24, a shift of 3. The minimum height of 1 prevents a
        // division by zero.
        mModel.UpdateSelectionBounds(0.0f, -dy / height * mTimeline.Axis(kDown).span, 0.0f);
        if (mGesture == kNoteShift)
            mModel.ConstrainNoteShift(mRangeLow, mRangeHigh);
        else
            mModel.ConstrainValueShift(mRangeLow, mRangeHigh);
        DragHandle();
        int32_t note = 0;
        // Notes round their offset and velocities cut it towards zero, as CommitHandleDrag does,
        // so what sounds matches what will be applied. An offset of -2.6 shifts a note by -3 and a
        // velocity by -2.
        if (mGesture != kControllerShift && mModel.SelectionIsOnePitch(&note))
        {
            const cPatternEditModel::cEventView* view = mModel.GetSelection().GetFirst()->view;
            if (mGesture == kNoteShift)
                Audition(note + int32_t(std::round(mModel.GetValueOffset())), view->event->data2, 0.0f);
            else
                Audition(note, view->event->data2 + int32_t(mModel.GetValueOffset()), 0.0f);
        }
        break;
    }
    case kSelectTap:
        if (mTimeline.MovedBeyondTap())
        {
            // A finger that moves was not tapping, so the tap's selection change is undone before
            // the rubber band starts.
            mModel.RestoreSelection();
            SetState(kRubberBand);
        }
        break;
    default:
        break;
    }
}

void cPianoRoll::FingerUp()
{
    // The release is handled while the timeline still holds the press and the current point;
    // EndGesture comes after the switch for that reason.
    switch (mGesture)
    {
    case kDrawing:
        ReleaseDraw();
        break;
    case kRuler:
        if (mRepeatDrag)
            CommitRepeatLength();
        else
            TapRuler();
        break;
    case kMoving:
    case kResizing:
    case kNoteShift:
    case kVelocityShift:
    case kControllerShift:
        // With the draw tool on, a handle that was not dragged gives way to drawing. Otherwise the
        // offsets of the drag are committed.
        if (IsDrawToolOn() && !mHandleDragged)
            DrawAtHandleTap();
        else
            CommitHandleDrag();
        break;
    case kRubberBand:
    {
        mModel.SelectInRect(mTimeline.DownUnits(kAcross), mTimeline.DownUnits(kDown), mTimeline.PointUnits(kAcross),
                            mTimeline.PointUnits(kDown));
        int32_t note = 0;
        if (mModel.SelectionIsOnePitch(&note))
            Audition(note, mModel.GetSelection().GetFirst()->view->event->data2, kBandAudition);
        break;
    }
    default:
        break;
    }
    mTimeline.EndGesture();
    mRepeatDrag = false;
    // A rubber band's one pitch sounds on for its moment.
    if (mGesture == kRubberBand)
        mGesture = kIdle;
    else
        SetState(kIdle);
    AfterEdit();
}

void cPianoRoll::ReleaseDraw()
{
    mDrawZoom.Release();
    // Limits the values to the lane even if the finger left it. In the notes lane a release at
    // 127.6 with a highest note of 127 becomes 127, so the top half row still gives the top note.
    // The zoom springs back later, in StepView, so these positions still belong to the view the
    // finger saw.
    const float pressed = std::clamp(mTimeline.DownUnits(kDown), mRangeLow, mRangeHigh);
    const float released = std::clamp(mTimeline.PointUnits(kDown), mRangeLow, mRangeHigh);
    const float from = mTimeline.DownUnits(kAcross), to = mTimeline.PointUnits(kAcross);
    switch (mModel.GetLane())
    {
    case cPatternEditModel::kLaneNotes:
        mModel.DrawNotes(from, to, std::floor(released), gGridQuantizeGrid);
        break;
    case cPatternEditModel::kLaneVelocity:
        mModel.DrawVelocities(from, to, pressed, released);
        break;
    default:
        mModel.DrawControllers(from, to, pressed, released, gGridQuantizeGrid);
        break;
    }
}

void cPianoRoll::CommitHandleDrag()
{
    switch (mGesture)
    {
    case kMoving:
        mModel.Move(mModel.GetTimeOffset());
        break;
    case kResizing:
        mModel.ChangeLength(mModel.GetLengthOffset());
        break;
    case kNoteShift:
        mModel.Transpose(int32_t(std::round(mModel.GetValueOffset())));
        break;
    case kVelocityShift:
        mModel.OffsetVelocity(int32_t(mModel.GetValueOffset()));
        break;
    default:
        mModel.OffsetController(int32_t(mModel.GetValueOffset()));
        break;
    }
    // The edit is now in the events, so the preview offsets go back to zero; left in place, they
    // would count a second time.
    mModel.UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
}

// While drawing, the note just drawn stays selected, its handles on the
// rows and steps around it where the next notes of a chord or a line go: a
// tap there draws, as it does anywhere else; only a drag takes the handle.
void cPianoRoll::DrawAtHandleTap()
{
    // Drops any small offset the finger made within the tap, which would otherwise stay on the
    // selection.
    mModel.UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    if (!mEditArea.Contains(mTimeline.Point()))
        return;
    StartDrawing();
    // StartDrawing goes idle when the value lies outside the lane, and then there is nothing to
    // release.
    if (mGesture == kDrawing)
        ReleaseDraw();
}

void cPianoRoll::CommitRepeatLength()
{
    cPattern* pattern = mModel.GetPattern();
    if (!pattern || !GetPart()->IsShared())
        return;
    {
        cSequencer* sequencer = cSequencer::GetInstance();
        // The loop length is changed under the sequencer's lock when there is a sequencer. The
        // scope ends before the project is marked and the scroll bars are refreshed; the bars need
        // the new length for their range.
        cScopedLockIfAny lock(sequencer ? sequencer->GetLock() : nullptr);
        pattern->SetLoopLength(int32_t(mRepeatTick));
    }
    MarkProjectModified();
    UpdateScrollBars();
}

// A tap on the ruler moves the song to the nearest beat inside the part.
void cPianoRoll::TapRuler()
{
    const cPatternInstance* part = GetPart();
    const float beat = std::round(mTimeline.DownUnits(kAcross) / kBeat);
    // The limits come after the rounding, so the position can fall off the beat: a tap at 2.6
    // beats rounds to 3, but in a part 2.5 beats long it ends at 2.5. A shared pattern's loop
    // limits it further.
    float offset = std::min(beat * kBeat, float(part->length));
    if (part->IsShared() && part->pattern && part->pattern->loopLength > 0)
        offset = std::min(offset, float(part->pattern->loopLength));
    const int32_t position = part->start + int32_t(offset);
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->PostEvent(MakeSetIntEvent(cSequencer::kParamPosition, position));
    if (cProjectList::GetInstance() && cProjectList::GetInstance()->GetCurrentProject())
        StopAllInstruments(kStopAfterMove);
    const int32_t ticksPerBar = std::max(gTransport.ticksPerBar.load(), 1);
    cGenStringFixed<64> text;
    // Bars and beats are shown counting from 1. With 4 beats to a bar, a position 9 beats in gives
    // bar 2 and beat 1 from zero, shown as 003.02.
    text.Printf("Song position set to %03d.%02d", int(position / ticksPerBar) + 1,
                int((position % ticksPerBar) / int32_t(kBeat)) + 1);
    GetEditorHost().ShowStatusMessage(text.CStr(), cEditorHost::kMessageSeconds);
}

// --- Audition ---

// Plays a note on the part's instrument while auditioning is on. seconds 0
// holds it until the gesture ends.
void cPianoRoll::Audition(int32_t note, int32_t velocity, float seconds)
{
    const int32_t lane = mModel.GetLane();
    cInstrument* instrument = mModel.GetInstrument();
    // A refused call returns without touching a note that already sounds, so dragging outside 0 to
    // 127 leaves the last one on.
    if ((lane != cPatternEditModel::kLaneNotes && lane != cPatternEditModel::kLaneVelocity) ||
        gSettings.auditionNote != 1 || gSettings.auditionNoteVol <= 0 || note < 0 || note >= 128 || !instrument ||
        !instrument->GetModule())
        return;
    // The volume is a percentage: velocity 100 at 50 gives 50. Velocity 1 at 50 would be cut to 0,
    // so the result is kept at 1 or more.
    const int32_t scaled = std::clamp(velocity * gSettings.auditionNoteVol / 100, 1, 127);
    // Finger moves call this repeatedly, so a pitch that already sounds is not struck again, even
    // at another velocity; just its remaining time is replaced.
    if (mAudition.sounding && mAudition.note == note)
    {
        mAudition.secondsLeft = seconds;
        return;
    }
    StopAudition();
    cAudioEvent event;
    event.type = kAudioEventNoteOn;
    event.flags = kAuditionFlags;
    event.slot = uint8_t(instrument->GetSlot());
    event.SetNote(uint8_t(note), uint8_t(scaled));
    event.wordB = MakeVoiceId(kVoiceSourceSequencer);
    instrument->GetModule()->PostEvent(event);
    mAudition = {true, event.wordB, note, scaled, instrument->GetSlot(), seconds};
}

void cPianoRoll::StopAudition()
{
    if (!mAudition.sounding)
        return;
    // Cleared first, so the audition counts as over even if its instrument is gone. The instrument
    // is looked up by slot instead of through a kept pointer, and the voice id stored at note-on
    // picks the voice to cut.
    mAudition.sounding = false;
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    cInstrument* instrument = slots ? slots->GetInstrument(mAudition.slot) : nullptr;
    if (!instrument || !instrument->GetModule())
        return;
    cAudioEvent event;
    event.type = kAudioEventNoteCut;
    event.flags = kAuditionFlags;
    event.slot = uint8_t(mAudition.slot);
    event.wordB = mAudition.voice;
    instrument->GetModule()->PostEvent(event);
}
