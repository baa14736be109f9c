/*
 * Mirrors the bound tracks' parts in views and runs the roll's changes through actions kept in a
 * history. Run and GoToHistoryStep finish alike: they set the dirty flags and recompute the
 * selection bounds without a pending drag. The flags for parts, extent and highlights put off
 * rebuilding until the results are wanted. Reading the parts happens under cSongEditLock; the
 * track queries at the end take no lock themselves.
 */
#include "editors/SongEditModel.h"

#include <algorithm>

#include "audio/Transport.h"
#include "base/ProjectModified.h"
#include "editors/EditorHost.h"
#include "editors/SongEditAction.h"
#include "editors/SongEditLock.h"
#include "render/Material.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "ui/WidgetAlert.h"

namespace
{
// Fill and edge of the parts on shared pattern n, by n mod 8.
constexpr uint32_t kSharedColours[8][2] = {
    {0xb97d71f0, 0xb94b3fbb}, {0xb970e182, 0xb93cae4f}, {0xb9df73f2, 0xb9aa3dbb}, {0xb9f07171, 0xb9bb3c3c},
    {0xb9e1f173, 0xb9abbb3c}, {0xb973f2cb, 0xb93dbb9b}, {0xb9f173ba, 0xb9bb3d85}, {0xb9739df2, 0xb93e68bb},
};

cMaterial* MakeMaterial(uint32_t colour)
{
    auto* material = new cMaterial(kBlendAlpha);
    material->colour = colour;
    return material;
}
} // namespace

bool cSongViewInfo::operator==(const cSongViewInfo& other) const
{
    return rect.xMin == other.rect.xMin && rect.yMin == other.rect.yMin && rect.xMax == other.rect.xMax &&
           rect.yMax == other.rect.yMax && leftTick == other.leftTick && widthTicks == other.widthTicks &&
           topRow == other.topRow && rows == other.rows;
}

float cSongViewInfo::TickToX(float tick) const
{
    // A view without width maps every tick to the left edge instead of dividing by zero. With a
    // rect from 100 to 500, leftTick 0 and widthTicks 1000, tick 250 lands at 100 + 250 * 400 /
    // 1000 = 200.
    return widthTicks > 0.0f ? rect.xMin + (tick - leftTick) * (rect.xMax - rect.xMin) / widthTicks : rect.xMin;
}

float cSongViewInfo::RowToY(float row) const
{
    return rows > 0.0f ? rect.yMin + (row - topRow) * (rect.yMax - rect.yMin) / rows : rect.yMin;
}

cSongEditModel::cSongEditModel(cEditGeometryBatch* batch)
    : mBatch(batch)
    , mSelectionMaterial(MakeMaterial(kSelectionColour))
    , mNoteLineMaterial(MakeMaterial(kNoteLineColour))
{
}

cSongEditModel::~cSongEditModel()
{
    // The actions keep a pointer to this model, so they go while its members still exist.
    ClearHistory();
    delete mSelectionMaterial;
    delete mNoteLineMaterial;
}

void cSongEditModel::BindTracks(cTrackList* tracks)
{
    // Must come before mTracks changes: the old views and actions are let go while the old list is
    // still the bound one.
    Reset();
    mTracks = tracks;
    if (tracks)
    {
        cSongEditLock lock(cSongEditLock::kRead);
        // Both loops watch the pool, so parts beyond the last free view simply get none.
        for (int32_t index = 0; index < tracks->GetCount() && !mFreeViews.IsEmpty(); ++index)
            for (cPatternInstance* part = tracks->GetTrack(index)->GetFirstPart(); part && !mFreeViews.IsEmpty();
                 part = part->next)
                AddView(part, false);
    }
    SetChanged();
}

void cSongEditModel::RefreshAllViews()
{
    {
        // The block ends the lock as soon as the parts are read; the flags and bounds below belong
        // to the model.
        cSongEditLock lock(cSongEditLock::kRead);
        RefillViews();
    }
    SetChanged();
    // The selection keeps its pending drag; only the geometry under it moved.
    const cSelectionBounds kept = mBounds;
    // This rewrites mBounds, hence the copy. The ghost offsets are not among the arguments and are
    // put back separately.
    UpdateSelectionBounds(kept.timeOffset, kept.rowOffset, kept.lengthDelta);
    mBounds.ghostStart = kept.ghostStart;
    mBounds.ghostEnd = kept.ghostEnd;
}

void cSongEditModel::RefillViews()
{
    // FillView reads the parts, so the caller must hold the sequencer lock.
    for (cPartView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        FillView(view, view->part);
}

void cSongEditModel::Reset()
{
    FreeAllViews();
    mSavedCount = 0;
    ClearHistory();
    ClearSelection();
    SetChanged();
}

void cSongEditModel::FreeAllViews()
{
    // Freeing from the tail frees the head's view last, and the pool then hands that one out
    // first.
    while (cPartView* view = mUsedViews.GetLast())
        FreeView(view);
}

void cSongEditModel::SetChanged()
{
    mPartsDirty = true;
    mExtentDirty = true;
    mHighlightsDirty = true;
}

cSongEditModel::cPartView* cSongEditModel::AddView(cPatternInstance* part, bool select)
{
    // The part is tested first, so a null one takes no view out of the pool.
    cPartView* view = part ? TakeView() : nullptr;
    if (!view)
        return nullptr;
    FillView(view, part);
    // Bounds are left stale here; Run and GoToHistoryStep recompute them once after the whole
    // step.
    if (select)
        SelectView(view, false);
    mPartsDirty = true;
    mExtentDirty = true;
    return view;
}

void cSongEditModel::FreeView(cPartView* view)
{
    // Asked before ReleaseView, which takes the view out of the selection.
    if (view->selection)
        mHighlightsDirty = true;
    ReleaseView(view);
    mPartsDirty = true;
    mExtentDirty = true;
}

void cSongEditModel::FillView(cPartView* view, cPatternInstance* part)
{
    view->part = part;
    view->start = float(part->start);
    view->end = float(part->start) + float(part->length);
    // A part without a track falls back to row 0. The index is a copy, so it goes stale when
    // tracks shift until the view is filled again.
    view->top = part->owner ? float(part->owner->GetIndex()) : 0.0f;
    view->bottom = view->top + 1.0f;
    const int32_t number = part->patternNumber;
    // The lower bound also keeps a negative remainder from indexing the table. Number 10 takes
    // pair 10 % 8 = 2; -1 takes the private colours.
    if (number >= 0 && number < cPattern::kSharedCount)
    {
        view->fillColour = kSharedColours[number % 8][0];
        view->edgeColour = kSharedColours[number % 8][1];
    }
    else
    {
        view->fillColour = kPrivateFill;
        view->edgeColour = kPrivateEdge;
    }
}

cSongEditModel::cPartView* cSongEditModel::FindView(const cPatternInstance* part) const
{
    for (cPartView* view = mUsedViews.GetFirst(); view; view = view->GetNext())
        if (view->part == part)
            return view;
    return nullptr;
}

int32_t cSongEditModel::CountParts() const
{
    if (!mTracks)
        return 0;
    cSongEditLock lock(cSongEditLock::kRead);
    // Counts in the tracks, not the views, so parts that found no free view are included.
    return mTracks->CountParts();
}

float cSongEditModel::TicksPerBar() const { return float(gTransport.ticksPerBar.load()); }

void cSongEditModel::ShowAlert(const char* title, const char* firstLine, const char* secondLine) const
{
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    if (!alert)
        return;
    alert->Reset(kAlertIconOnNo | kAlertIconOnOK);
    alert->SetName(title);
    alert->firstLine.AssignCStr(firstLine);
    alert->secondLine.AssignCStr(secondLine);
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate());
}

// --- History ---

cSongEditAction* cSongEditModel::BeginAction()
{
    MarkProjectModified();
    return mHistory.Begin(this);
}

cSongEditAction* cSongEditModel::GoToHistoryStep(int32_t step)
{
    cSongEditAction* last = mHistory.GoTo(step);
    if (!last)
        return nullptr;
    SetChanged();
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    return last;
}

// With step 0 current this goes to -1, the state before the first action.
cSongEditAction* cSongEditModel::UndoStep() { return CanUndo() ? GoToHistoryStep(mHistory.GetCurrent() - 1) : nullptr; }

cSongEditAction* cSongEditModel::RedoStep() { return CanRedo() ? GoToHistoryStep(mHistory.GetCurrent() + 1) : nullptr; }

void cSongEditModel::ClearHistory() { mHistory.Clear(); }

cSongEditAction* cSongEditModel::Run(uint32_t kind, const cSongEditParameters& parameters)
{
    cSongEditAction* action = BeginAction();
    // Kind and parameters must be in place before Execute, which works from them.
    action->kind = cSongEditAction::eKind(kind);
    action->SetParameters(parameters);
    action->Execute();
    SetChanged();
    UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    return action;
}

int32_t cSongEditModel::GetTrackCount() const { return mTracks ? mTracks->GetCount() : 0; }

float cSongEditModel::GetSongLength() const { return mTracks ? float(mTracks->GetSongLength()) : 0.0f; }

bool cSongEditModel::CanDeleteTrack(int32_t row) const
{
    // Without tracks the count is 0 and no row passes IsTrackRow, so mTracks is not dereferenced
    // when null.
    const cTrack* track = IsTrackRow(row) ? mTracks->GetTrack(row) : nullptr;
    if (!track)
        return false;
    const cTrackList::cGroup& group = mTracks->GetGroup(track->GetChannel());
    // The group's end is exclusive: first 3 and end 4 is a single track, which has to stay.
    return group.end - group.first > 1;
}

bool cSongEditModel::CanAddTrackAfter(int32_t row) const
{
    const cTrack* track = IsTrackRow(row) ? mTracks->GetTrack(row) : nullptr;
    if (!track || GetTrackCount() >= kMaxTracks)
        return false;
    const cTrackList::cGroup& group = mTracks->GetGroup(track->GetChannel());
    // For a group from 2 to 5, three tracks, only row 4 qualifies.
    return group.end - group.first < kMaxTracksPerInstrument && row == group.end - 1;
}
