/*
 * Carries out what the song roll's toolbar, menus, side buttons, scroll bars and song tools ask
 * for. Toolbar presses arrive in OnTool and menu openings and picks in OnMenuItem; both pass
 * changes to the edit model and view changes to the timeline through the zoom methods. Commands
 * that change parts then bring the scroll ranges, toolbar and handles back in step with the model.
 * Setting the loop and clearing patterns hold the sequencer's lock, while plain reads of the
 * transport do without it.
 */
#include <algorithm>
#include <cmath>

#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "editors/EditorHost.h"
#include "editors/PartPropertiesUI.h"
#include "editors/SongEditAction.h"
#include "editors/SongRoll.h"
#include "editors/SongRollOwner.h"
#include "editors/SongToolsUI.h"
#include "project/ProjectSlots.h"
#include "sequencer/PatternTable.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetScrollBar.h"

namespace
{
// Margin for framing ticks; the row framing beside it passes 0, so the chosen rows take the full
// height.
constexpr float kZoomMargin = 0.1f;

// Adds half a bar before rounding down, so a tick halfway between two bars goes to the later one.
// With 400-tick bars, 590 gives 400 and 600 gives 800.
float NearestBar(float ticks)
{
    const float bar = float(gTransport.ticksPerBar.load());
    return bar * std::floor((ticks + 0.5f * bar) / bar);
}

void ShowStatus(const char* text) { GetEditorHost().ShowStatusMessage(text, cEditorHost::kMessageSeconds); }
} // namespace

// --- The toolbar ---

void cSongRoll::AfterCommand()
{
    CloseMenus(nullptr);
    // A fling still running would carry the view on after the command has placed it.
    mTimeline.StopFling();
    RefreshToolbar();
    UpdateScrollRanges();
    UpdateHandles();
}

void cSongRoll::RefreshToolbar()
{
    // Visibility follows the selected count alone, so this has to run again after a command that
    // can change the selection.
    const int32_t selected = mModel.GetSelectedCount();
    // "Draw", "Delete" and "Copy" take the slots from the fifth on, only
    // those shown, so with nothing selected slots 5 to 7 stay free.
    mTools[kToolDelete]->SetVisible(selected > 0);
    mTools[kToolCopy]->SetVisible(selected > 0);
    mTools[kToolMore]->SetVisible(selected > 0);
    // Edit opens a single part, so it is greyed unless exactly one is selected, whereas the three
    // above are hidden.
    mTools[kToolEdit]->SetEnabled(selected == 1);
    mTools[kToolTools]->value = mSongTools->IsShown() ? 1 : 0; // lit only while the song tools show
    // Comes last, since the slots are dealt out according to which buttons are visible at this
    // moment.
    LayoutToolbar(mToolbar);
}

intptr_t cSongRoll::OnTool(intptr_t, cWidgetButton* button)
{
    // A tag without a case here still gets the common refresh below.
    switch (button->GetTag())
    {
    case kToolTools:
        ToggleSongTools();
        break;
    case kToolDraw:
        mModel.HideInsertPreview();
        break;
    case kToolDelete:
        Delete();
        break;
    case kToolCopy:
        Copy();
        break;
    case kToolEdit:
        Edit();
        break;
    default:
        break;
    }
    AfterCommand();
    return 0;
}

void cSongRoll::Delete()
{
    // The model returns how many parts it removed; with 0 there is no message and the ranges stay
    // as they are.
    if (const int32_t deleted = mModel.DeleteSelected())
    {
        ShowSelectionCount(deleted, "deleted");
        UpdateScrollRanges();
    }
}

void cSongRoll::Copy()
{
    if (mModel.DuplicateSelected() == 0)
        return;
    // Counts the selection as it stands after the duplication, which is also what the view scrolls
    // to below. The ranges are refreshed before that scroll so that it works with the new extent.
    ShowSelectionCount(mModel.GetSelectedCount(), "copied");
    UpdateScrollRanges();
    ScrollToSelection();
}

void cSongRoll::Edit()
{
    // Takes the first selected part. An empty selection gives a null node, and a roll without an
    // owner has nobody to open the part.
    const cSongEditModel::cSelectionNode* node = mModel.GetSelection().GetFirst();
    if (node && mOwner)
        mOwner->EditPart(node->view->part);
}

void cSongRoll::OnMenuItem(int32_t tool, int32_t item)
{
    switch (tool)
    {
    case kToolHistory:
        HistoryMenu(mModel, item);
        // A negative item means the menu is just opening. A pick can undo or redo the adding or
        // removal of a track, so the row limits are worked out again.
        if (item >= 0)
            UpdateLimits(kDown);
        break;
    case kToolZoom:
        ZoomMenu(item);
        break;
    case kToolSelect:
    {
        // The methods stand in the order of the Select menu's entries, and the enabled flags below
        // use the same order; a new entry must go into both at the same index.
        static const cSelectCommands<cSongEditModel> commands = {
            {&cSongEditModel::SelectAll, &cSongEditModel::InvertSelection, &cSongEditModel::SelectTracksOfSelection,
             &cSongEditModel::SelectToEnd, &cSongEditModel::SelectToStart},
            &cSongEditModel::GetSelectedCount};
        const bool parts = mModel.GetViewCount() > 0, selected = mModel.GetSelectedCount() > 0;
        // Selecting all and inverting need some part to exist; the other three start from the
        // selection and need one.
        const bool enabled[kSelectCommands] = {parts, parts, selected, selected, selected};
        SelectMenu(mModel, commands, enabled, item);
        break;
    }
    case kToolMore:
        MoreMenu(item);
        break;
    default:
        break;
    }
}

void cSongRoll::ZoomMenu(int32_t item)
{
    switch (item)
    {
    case -1:
    {
        cWidgetComboBox* menu = GetMenu(kToolZoom);
        menu->SetSelectedItem(-1);
        menu->GetItem(kZoomSelection)->enabled = mModel.GetSelectedCount() > 0;
        menu->GetItem(kZoomAll)->enabled = mModel.GetPartRectCount() > 0;
        break;
    }
    case kZoomLoop:
    {
        const float begin = float(gTransport.loopStart.load());
        const float length = float(gTransport.loopEnd.load()) - begin;
        // A loop shorter than one bar, including an empty one, leaves the view where it is.
        if (length >= float(gTransport.ticksPerBar.load()))
            ZoomToRange(begin, length, kZoomMargin, true);
        break;
    }
    case kZoomSelection:
        if (mModel.GetSelectedCount() > 0)
        {
            const cSongEditModel::cSelectionBounds& bounds = mModel.GetBounds();
            ZoomToRange(bounds.earliestStart, mModel.GetSelectionWidth(), kZoomMargin, true);
            ZoomRows(bounds.lowestRow, mModel.GetSelectionHeight(), 0.0f, true);
            ShowStatus("Zoom selected parts");
            break;
        }
        // With nothing selected the request frames all parts instead; item still holds the
        // original choice, which picks the status text below.
        [[fallthrough]];
    case kZoomAll:
    {
        const cSongEditModel::cExtent extent = mModel.GetExtent();
        ZoomToRange(extent.earliestStart, extent.latestEnd - extent.earliestStart, kZoomMargin, true);
        ZoomRows(extent.lowestRow, extent.highestRow - extent.lowestRow, 0.0f, true);
        ShowStatus(item == kZoomAll ? "Zoom all parts" : "No parts selected");
        break;
    }
    case kZoomMin:
        ZoomOut();
        break;
    default:
        break;
    }
}

void cSongRoll::ZoomOut()
{
    // A short song still shows the minimum width: a length of 3000 ticks is framed as 8192.
    ZoomToRange(0.0f, std::max(kMinimumWidth, mModel.GetSongLength()), kZoomMargin, true);
    ZoomRows(mLowestRow, mTimeline.Axis(kDown).maximumSpan, 0.0f, true);
    ShowStatus("Zoom out");
}

void cSongRoll::MoreMenu(int32_t item)
{
    switch (item)
    {
    case -1:
    {
        // Joining needs at least two parts and properties exactly one; splitting and looping work
        // from one upwards.
        cWidgetComboBox* menu = GetMenu(kToolMore);
        const int32_t selected = mModel.GetSelectedCount();
        menu->SetSelectedItem(-1);
        menu->GetItem(kMoreProperties)->enabled = selected == 1;
        menu->GetItem(kMoreJoin)->enabled = selected > 1;
        menu->GetItem(kMoreSplit)->enabled = selected > 0;
        menu->GetItem(kMoreLoopToSelection)->enabled = selected > 0;
        break;
    }
    case kMoreJoin:
        if (mModel.MergeParts())
            ShowStatus("Parts joined");
        break;
    case kMoreSplit:
    {
        cGenStringFixed<64> text;
        // The cut is made at the play position, and the number of new parts is reported even when
        // it is 0.
        text.Printf("%d new parts created", int(mModel.SplitParts(gTransport.position.load())));
        ShowStatus(text.CStr());
        break;
    }
    case kMoreLoopToSelection:
        LoopToSelection();
        break;
    case kMoreProperties:
        if (mModel.GetSelectedCount() == 1)
            mPartProperties->Open();
        break;
    default:
        break;
    }
}

void cSongRoll::LoopToSelection()
{
    const cSongEditModel::cSelectionBounds& bounds = mModel.GetBounds();
    // Each end is rounded on its own, so a short selection can collapse. With 400-tick bars, 500
    // to 750 becomes 400 to 800, but 450 to 550 becomes 400 to 400 and is turned down below.
    const float begin = NearestBar(bounds.earliestStart);
    const float end = NearestBar(bounds.latestEnd);
    cSequencer* sequencer = cSequencer::GetInstance();
    if (end - begin < float(gTransport.ticksPerBar.load()) || !sequencer)
        return;
    // One lock spans the range, the switch and the position, so other holders of the lock see them
    // change together.
    cScopedLock lock(sequencer->GetLock());
    sequencer->SetLoopRange(int32_t(begin), int32_t(end));
    sequencer->SetLoopEnabled(true);
    // A position at or past the new end is sent back to the loop's start; an earlier one is left
    // alone.
    if (gTransport.position.load() >= int32_t(end))
        sequencer->SetPosition(int32_t(begin));
    // The loop is kept with the song.
    MarkProjectModified();
}

// --- Side controls ---

intptr_t cSongRoll::OnSideButton(intptr_t, cWidgetButton* button)
{
    // A button that is none of the three toggles is taken for a zoom button. GetZoomButton takes
    // vertical first and zooming in second, so (true, false) means fewer pixels per row.
    if (button == mPanelToggle)
        SetPanelExpanded(mPanelToggle->value != 0);
    else if (button == mScrollModeToggle || button == mFollowToggle)
        mTimeline.StopFling();
    else
        ZoomButtonPressed(button == GetZoomButton(true, true) || button == GetZoomButton(true, false),
                          button == GetZoomButton(false, true) || button == GetZoomButton(true, true));
    return 0;
}

// Across about the selection's centre, else the song position where it
// shows, else the first part when all end before the view does; down about
// the selection's rows, else all parts' rows; else the view's own centre.
void cSongRoll::ZoomButtonPressed(bool vertical, bool in)
{
    const cView view = GetView(), target = GetTargetView();
    const cSongEditModel::cExtent extent = mModel.GetExtent();
    const bool selected = mModel.GetSelectedCount() > 0;
    // The fallback centre comes from the target view, where a running ease will end, so quick
    // repeated presses build on each other. The visibility tests below use the view as it is now.
    float centre = vertical ? target.top + 0.5f * target.rows : target.left + 0.5f * target.width;
    if (vertical)
    {
        if (selected)
            centre = mModel.GetSelectionCentreRow();
        else if (mModel.GetViewCount() > 0)
            centre = 0.5f * (extent.lowestRow + extent.highestRow);
    }
    else if (const float position = float(gTransport.position.load()); selected)
        centre = mModel.GetSelectionCentreTick();
    else if (position >= view.left && position <= view.left + view.width)
        centre = position;
    else if (extent.latestEnd < view.left + view.width)
        centre = mModel.GetViewCount() > 0 ? extent.earliestStart : 0.0f;
    ZoomAround(vertical ? kDown : kAcross, centre, in);
    UpdateScrollRanges();
}

intptr_t cSongRoll::OnScrollBar(float start, cWidgetScrollBar* bar)
{
    mTimeline.StopFling();
    const bool vertical = bar == GetScrollBar(true);
    // Scrolling across by hand switches playback following off, or it would pull the view back;
    // scrolling the rows leaves it on.
    if (!vertical)
        mFollowToggle->value = 0;
    mTimeline.ScrollBarMoved(vertical ? kDown : kAcross, start);
    return 0;
}

// --- The song tools' requests ---

void cSongRoll::ToggleSongTools()
{
    if (mSongTools->IsShown())
        mSongTools->Close();
    else
        mSongTools->Open(mTracks);
}

void cSongRoll::OnClearRequest(int32_t kind)
{
    // The kind is handed on unchanged, so its values must match eSongToolsCommand.
    OnSongToolsCommand(kind);
    mSongTools->Close();
}

void cSongRoll::OnSongToolsCommand(int32_t command)
{
    cSequencer* sequencer = cSequencer::GetInstance();
    if (!sequencer)
        return;
    // Neither command can be undone, and the history goes first because its steps may refer to
    // parts or patterns about to disappear.
    mModel.ClearHistory();
    if (command == kNewSong)
    {
        sequencer->NewSong();
        CreateMissingInstrumentTracks();
        ShowStatus("New song created");
        // The list is fetched again after NewSong and the filling in of tracks, so the model is
        // bound to the finished song.
        SetTrackList(sequencer->GetTrackList(), true);
    }
    else if (command == kClearUnusedPatterns)
    {
        int32_t patterns = 0, events = 0;
        {
            // Held for the clearing alone; the message and the refill of the views follow once it
            // is released.
            cScopedLock lock(sequencer->GetLock());
            ClearUnusedPatterns(&patterns, &events);
        }
        cGenStringFixed<64> text;
        text.Printf("%d events cleared", int(events));
        ShowStatus(text.CStr());
        Refresh();
    }
    AfterCommand();
}
