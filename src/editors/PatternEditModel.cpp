/*
 * Turns the events of the bound pattern into views and keeps them in step with the current lane.
 * Bind lets go of the last part and takes the new one, RebuildViews walks its pattern and gives
 * events their views, and SetLane works the geometry out again for another lane. All of these
 * paths end in UpdateView, which alone decides how an event looks and whether it can be selected.
 * AddView and UpdateView read events without taking the lock, so their caller must hold it.
 */
#include "editors/PatternEditModel.h"

#include <algorithm>
#include <functional>

#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "editors/PatternEditAction.h"
#include "editors/SongEditLock.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"

namespace
{
// Controller bars and the grey note bars behind them in the controller lane.
constexpr uint32_t kControllerBottomColour = 0xC8EBE1E1;
// The bytes are packed as in VelocityColour, and the two bar colours equal its results for 127 and
// 0. A change to that ramp needs the same change here if the lanes are to keep matching.
constexpr uint32_t kControllerTopColour = 0xC8CCB258;
constexpr uint32_t kNoteBehindControllerColour = 0xFF404040;

// Light and pale for soft notes, deep blue for loud ones.
uint32_t VelocityColour(int32_t velocity)
{
    // Each channel falls in a straight line from velocity 0 to 127: red goes from 225 to 88, and
    // velocity 64 gives 225 - 69 = 156. Red ends up in the lowest byte and the fixed alpha of 200
    // in the highest.
    const uint32_t red = uint32_t(225 - 137 * velocity / 127);
    const uint32_t green = uint32_t(225 - 47 * velocity / 127);
    const uint32_t blue = uint32_t(235 - 31 * velocity / 127);
    return 200u << 24 | blue << 16 | green << 8 | red;
}

cInstrument* InstrumentOf(const cPatternInstance* part)
{
    // The instrument depends on the channel of the part's track, so it is looked up on each call
    // and not kept.
    const cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    if (!slots || !part || !part->owner)
        return nullptr;
    return slots->GetInstrument(part->owner->GetChannel());
}
} // namespace

cInstrument* cPatternEditModel::GetInstrument() const { return InstrumentOf(mPart); }

cPatternEditModel::~cPatternEditModel()
{
    ClearHistory();
    DropBackup();
}

cPattern* cPatternEditModel::GetPattern() const { return mPart ? mPart->pattern : nullptr; }

const cInstrumentPackage::cControllerParam* cPatternEditModel::GetControllerEntry() const
{
    return mPianoRollBlock ? mPianoRollBlock->GetControllerParam(mControllerIndex) : nullptr;
}

void cPatternEditModel::Bind(cPatternInstance* part)
{
    // The old state goes before mPart changes, because the views still point at events of the old
    // part's pattern.
    DropBackup();
    Reset();
    mPart = part;
    const cInstrument* instrument = InstrumentOf(part);
    mPianoRollBlock = instrument ? instrument->GetPackage() : nullptr;
}

void cPatternEditModel::Reset()
{
    ClearSelection();
    FreeAllViews();
    ForgetSelection();
    ClearHistory();
}

void cPatternEditModel::FreeAllViews()
{
    // FreeView takes the view out of mUsedViews, which is what ends this loop.
    while (cEventView* view = mUsedViews.GetLast())
        FreeView(view);
}

void cPatternEditModel::RebuildViews()
{
    Reset();
    if (cPattern* pattern = GetPattern())
    {
        cSongEditLock lock(cSongEditLock::kRead);
        // The pool is tested before each event, so a pattern with more events than views shows its
        // first 1000 and the walk stops there.
        for (cPatternEvent* event = pattern->head; event && !mFreeViews.IsEmpty(); event = event->next)
            AddView(event, false);
    }
    eventGeometryDirty = true;
    visibleBoundsDirty = true;
}

void cPatternEditModel::RefreshViews()
{
    {
        cSongEditLock lock(cSongEditLock::kRead);
        // This rereads the events the views already point at. Added or removed events are not
        // noticed here and need RebuildViews.
        UpdateAllViews();
    }
    SetDirty();
}

void cPatternEditModel::UpdateAllViews()
{
    for (cEventView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        UpdateView(view, view->event);
}

void cPatternEditModel::SetDirty()
{
    eventGeometryDirty = true;
    visibleBoundsDirty = true;
    selectionGeometryDirty = true;
}

bool cPatternEditModel::SetLane(int32_t lane, int32_t controllerIndex, bool keepSelection)
{
    const int32_t previous = mLane;
    mLane = lane;
    mControllerIndex = controllerIndex;
    // The entry is looked up through mControllerIndex, so the new index has to be stored first.
    const cInstrumentPackage::cControllerParam* entry = GetControllerEntry();
    // Height of one key in controller values. With a controller from 0 to 120 and keys 36 to 96
    // the scale is 2, so UpdateView puts note 48 at (48 - 36) * 2 = 24 and its top at 26.
    mNoteScale = entry ? (entry->maximum - entry->minimum) /
                             (mPianoRollBlock->GetKeyRangeHigh() - mPianoRollBlock->GetKeyRangeLow())
                       : 0.0f;

    bool kept = false;
    {
        cSongEditLock lock(cSongEditLock::kRead);
        if (keepSelection && previous == kLaneVelocity && lane == kLaneNotes)
            kept = true;
        else if (keepSelection && previous == kLaneNotes && lane == kLaneVelocity)
        {
            kept = true;
            if (!mSelection.IsEmpty())
            {
                // Only the selected notes are shown and editable as velocities.
                for (cEventView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
                    view->flags &= ~kViewShown;
                // UpdateView sets the flags afresh, so the selected notes become visible again
                // after the loop above has hidden every view.
                for (cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
                    UpdateView(node->view, node->view->event);
            }
        }
        if (!kept)
            ClearSelection();
        // Skipped when a selection was carried into the velocity lane, since updating every view
        // would show the unselected notes again. Going back to notes does need it, to bring those
        // notes back.
        if (!kept || mSelection.IsEmpty() || lane == kLaneNotes)
            UpdateAllViews();
    }
    SetDirty();
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    return kept;
}

cPatternEditModel::cEventView* cPatternEditModel::AddView(cPatternEvent* event, bool select)
{
    cEventView* view = event ? TakeView() : nullptr;
    if (!view)
        return nullptr;
    // The flags must be set before the test below: an event the lane does not show gets a view but
    // is not selected.
    UpdateView(view, event);
    if (select && (view->flags & kViewSelectable))
        Select(view, false);
    return view;
}

void cPatternEditModel::FreeView(cEventView* view) { ReleaseView(view); }

cPatternEditModel::cEventView* cPatternEditModel::FindViewOfEvent(const cPatternEvent* event) const
{
    for (cEventView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        if (view->event == event)
            return view;
    return nullptr;
}

void cPatternEditModel::IndexViewsByEvent()
{
    mIndexCount = 0;
    for (cEventView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        mIndex[mIndexCount++] = {view->event, view};
    // The events are separate objects, and std::less gives their pointers a total order where a
    // plain comparison need not. FindIndexedView must search with the same order.
    std::sort(mIndex, mIndex + mIndexCount, [](const cIndexEntry& a, const cIndexEntry& b) {
        return std::less<const cPatternEvent*>()(a.event, b.event);
    });
}

cPatternEditModel::cEventView* cPatternEditModel::FindIndexedView(const cPatternEvent* event) const
{
    const cIndexEntry* end = mIndex + mIndexCount;
    const cIndexEntry* found =
        std::lower_bound(mIndex, end, event, [](const cIndexEntry& entry, const cPatternEvent* e) {
            return std::less<const cPatternEvent*>()(entry.event, e);
        });
    // The index is a snapshot. The last test rejects a view that was freed, or given to another
    // event, after the index was built.
    return found != end && found->event == event && found->view->event == event ? found->view : nullptr;
}

void cPatternEditModel::UpdateView(cEventView* view, cPatternEvent* event)
{
    view->event = event;
    view->start = float(event->time);
    view->end = float(event->time) + float(event->length);
    view->note = event->IsController() ? 0 : event->data1;
    // Cleared first, so each early return below leaves a hidden view without height.
    view->bottom = 0.0f;
    view->top = 0.0f;
    view->flags = 0;
    if (event->IsController())
    {
        const cInstrumentPackage::cControllerParam* entry = GetControllerEntry();
        if (mLane != kLaneController || !entry)
            return;
        // A centred controller from -64 to 64 has its base at 0, so a value of -20 puts top below
        // bottom. Code that needs the lower edge has to take the smaller of the two.
        view->bottom = entry->centred ? (entry->minimum + entry->maximum) * 0.5f : entry->minimum;
        view->top = float(event->GetControllerValue());
        view->bottomColour = kControllerBottomColour;
        view->topColour = kControllerTopColour;
        view->flags = uint32_t(event->data3) == uint32_t(entry->paramIndex) ? uint32_t(kViewShown) : 0u;
        return;
    }
    if (mLane == kLaneController)
    {
        const cInstrumentPackage::cControllerParam* entry = GetControllerEntry();
        if (!entry)
            return;
        // The instrument's note range stretched over the controller's range.
        view->bottom = float(event->data1 - mPianoRollBlock->GetKeyRangeLow()) * mNoteScale + entry->minimum;
        view->top = view->bottom + mNoteScale;
        view->bottomColour = view->topColour = kNoteBehindControllerColour;
        // Drawn but not selectable, so the notes behind a controller cannot be picked or edited in
        // this lane.
        view->flags = kViewDrawn;
        return;
    }
    view->bottomColour = view->topColour = VelocityColour(event->data2);
    view->flags = kViewShown;
    // In the velocity lane bottom keeps the 0 set above and the bar rises to the velocity.
    if (mLane == kLaneNotes)
    {
        view->bottom = float(event->data1);
        view->top = float(event->data1 + 1);
    }
    else
        view->top = float(event->data2);
}
