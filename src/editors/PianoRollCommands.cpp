/*
 * Carries out what the user asks for through the toolbar, the zoom buttons, the menus and the
 * dialogues. A handler typically closes whatever is open, passes the change to the edit model,
 * shows the count the model returns as a status message and ends in AfterCommand, which brings
 * buttons, scroll bars and handles back in step with the events. Commands that need an answer
 * return at once and finish in a callback, so that callback has to call AfterCommand itself.
 * Zooming reads the selection or the visible events from the model and sends the view gliding
 * there.
 */
#include <algorithm>

#include "audio/Transport.h"
#include "base/Delegate.h"
#include "editors/EditorHost.h"
#include "editors/EventTypeSelectUI.h"
#include "editors/PatternEditAction.h"
#include "editors/PianoRoll.h"
#include "editors/PatternToolsUI.h"
#include "editors/PianoRollOwner.h"
#include "editors/QuantizeDialogue.h"
#include "editors/QuantizeSettingsUI.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/QuantizeSettings.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"

namespace
{
// Passed for the time axis by the zoom menu; the value axis gets 0 there.
constexpr float kZoomMargin = 0.05f;

void ShowStatus(const char* text) { GetEditorHost().ShowStatusMessage(text, cEditorHost::kMessageSeconds); }

// Counts by walking the event list, since a pattern stores only its total. A null pattern counts
// as 0.
int32_t CountControllers(const cPattern* pattern)
{
    int32_t count = 0;
    for (const cPatternEvent* event = pattern ? pattern->head : nullptr; event; event = event->next)
        count += event->IsController() ? 1 : 0;
    return count;
}
} // namespace

// The dialogues close with the menus, and a fling stops.
void cPianoRoll::CloseMenus(const cWidget* except)
{
    // The widget passed as "except" stays open. The quantize button relies on this: its dialogue
    // must still be shown when ToggleQuantize looks at it.
    cRollWidget::CloseMenus(except);
    mTimeline.StopFling();
    if (except != mQuantize && mQuantize->IsShown())
        mQuantize->Hide();
    if (except != mChooser && mChooser->IsOpen())
        mChooser->Close();
}

void cPianoRoll::AfterEdit()
{
    RefreshButtons();
    UpdateScrollBars();
    UpdateHandles();
}

// Ends a command. A sounding note is cut off unless the gesture is drawing, a select tap or one of
// the three value shifts (states 7 to 9), where the finger is still choosing what is heard. Moving
// and resizing (5 and 6) do stop it.
void cPianoRoll::AfterCommand()
{
    mTimeline.StopFling();
    AfterEdit();
    if (mGesture != kDrawing && mGesture != kSelectTap && (mGesture < kNoteShift || mGesture > kControllerShift))
        StopAudition();
}

void cPianoRoll::RefreshButtons()
{
    // Delete, copy and quantize need a selection. The two values show whether their dialogue is
    // up, so they are read from the dialogues and not remembered here.
    const bool selected = mModel.GetSelectionCount() > 0;
    mTools[kToolDelete]->SetEnabled(selected);
    mTools[kToolCopy]->SetEnabled(selected);
    mTools[kToolQuantize]->SetEnabled(selected);
    mTools[kToolQuantize]->value = mQuantize->IsShown() ? 1 : 0;
    mTools[kToolTools]->value = mPatternTools->IsVisible() ? 1 : 0;
}

intptr_t cPianoRoll::OnTool(intptr_t, cWidgetButton* button)
{
    const int32_t tool = button->GetTag();
    // Were the quantize dialogue closed here as well, ToggleQuantize would find it hidden and open
    // it again, and the button could never close it.
    CloseMenus(tool == kToolQuantize ? mQuantize : nullptr);
    switch (tool)
    {
    case kToolDraw:
        // AfterCommand lets a note ring on during a drawing gesture, so turning the tool off stops
        // it explicitly.
        if (!IsDrawToolOn())
            StopAudition();
        break;
    case kToolDelete:
        Delete();
        break;
    case kToolCopy:
        Copy();
        break;
    case kToolQuantize:
        ToggleQuantize();
        break;
    case kToolDone:
        // Done calls AfterCommand itself when it only changes lane, and otherwise leaves for the
        // song view, so the shared ending is skipped.
        Done();
        return 0;
    case kToolTools:
        mPatternTools->Show(GetPart() ? GetPart()->patternNumber : -1);
        break;
    default:
        break;
    }
    AfterCommand();
    return 0;
}

// The zoom buttons halve or double a span about the selection's centre;
// else across about the song position where it shows, or the first event
// when the view reaches past the last, and down about the events shown;
// else about the view's own centre.
intptr_t cPianoRoll::OnSideButton(intptr_t, cWidgetButton* button)
{
    CloseMenus(nullptr);
    const int32_t tag = button->GetTag();
    // Tags 0 to 3 are across in, across out, down in and down out: bit 0 means out, and 2 or more
    // means the value axis. A negative tag only closes the menus.
    if (tag >= 0)
    {
        const bool vertical = tag >= 2;
        const bool in = (tag & 1) == 0;
        const bool selected = mModel.GetSelectionCount() > 0;
        const cPatternEditModel::cSelectionBounds& b = mModel.GetSelectionBounds();
        float earliest = 0.0f, latest = 0.0f, lowest = 0.0f, highest = 0.0f;
        mModel.GetVisibleBounds(&earliest, &latest, &lowest, &highest);
        const bool shown = latest > earliest || highest > lowest;
        // Works from the target of the view, not from where a glide has got to, so quick presses
        // build on one another.
        const cTimeline::cAxis& axis = mTimeline.Axis(vertical ? kDown : kAcross);
        const float viewEnd = axis.targetStart + axis.targetSpan;
        float centre = axis.targetStart + axis.targetSpan * 0.5f;
        if (selected)
            centre = vertical ? (b.lowestBottom + b.highestTop) * 0.5f : (b.earliestStart + b.latestEnd) * 0.5f;
        else if (vertical)
            centre = shown ? (lowest + highest) * 0.5f : centre;
        else if (const float position = GetPart() ? float(gTransport.position.load() - GetPart()->start) : -1.0f;
                 position >= axis.targetStart && position <= viewEnd)
            centre = position;
        else if (!shown || viewEnd > latest)
            centre = shown ? earliest : 0.0f;
        ZoomAround(vertical ? kDown : kAcross, centre, in);
        OnViewMoved();
    }
    AfterCommand();
    return 0;
}

void cPianoRoll::OnLaneChoice(const void* cell, cEventTypeSelectUI*)
{
    if (!cell)
    {
        // The grid opened: nothing else may stay open over it.
        CloseMenus(mChooser);
        StopAudition();
        return;
    }
    // The choice arrives as an untyped pointer to the chooser's cell, whose key is the lane key
    // SwitchLane takes.
    SwitchLane(static_cast<const cEventTypeSelectUI::cCell*>(cell)->key);
    AfterCommand();
}

// --- Delete and copy ---

void cPianoRoll::Delete()
{
    const int32_t selected = mModel.GetSelectionCount();
    if (selected == 0)
        return;
    const cPattern* pattern = mModel.GetPattern();
    const int32_t controllers = CountControllers(pattern);
    const int32_t notes = pattern ? pattern->count - controllers : 0;
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    // In the note and velocity lanes, selecting every note suggests emptying the pattern, so the
    // user is asked about the controllers left behind. With 12 events of which 4 are controllers,
    // selecting 8 asks and selecting 7 deletes at once. Without an alert, only the selection goes.
    if (alert && mModel.GetLane() != cPatternEditModel::kLaneController && selected >= notes && controllers > 0)
    {
        alert->Reset(0);
        alert->SetName("Delete All Notes");
        alert->firstLine.Printf("This pattern contains %d control events.", int(controllers));
        alert->secondLine.AssignCStr("Would you like to delete those too?");
        alert->SetButton(kAlertNo, "No");
        alert->SetButton(kAlertCancel, "Cancel");
        alert->SetButton(kAlertOK, "OK");
        alert->Show(cDelegate(this, &cPianoRoll::OnDeleteAnswer));
        return;
    }
    ShowSelectionCount(mModel.DeleteSelected(), "deleted");
}

// "No" removes just the selected notes, "OK" the controllers too, and "Cancel" nothing. The
// command that opened the alert ended long before, so AfterCommand runs again here.
intptr_t cPianoRoll::OnDeleteAnswer(intptr_t button, void*)
{
    if (button == kAlertNo)
        ShowSelectionCount(mModel.DeleteSelected(), "deleted");
    else if (button == kAlertOK)
        ShowSelectionCount(mModel.DeleteAll(), "deleted");
    AfterCommand();
    return 0;
}

void cPianoRoll::Copy()
{
    // The global grid goes to the model with the copy. A result of 0 ends the command without a
    // message or a scroll.
    const int32_t copied = mModel.CopySelection(gGridQuantizeGrid);
    if (copied == 0)
        return;
    ShowSelectionCount(copied, "copied");
    const cPatternEditModel::cSelectionBounds& b = mModel.GetSelectionBounds();
    const float centre = (b.earliestStart + b.latestEnd) * 0.5f;
    const cTimeline::cAxis& ticks = mTimeline.Axis(kAcross);
    // Scrolls only if the middle of the selection bounds is out of view, and keeps the zoom. With
    // a view of 0 to 1024 and a centre of 1500, the view glides to start at 1500 - 512 = 988.
    if (centre < ticks.targetStart || centre > ticks.targetStart + ticks.targetSpan)
        ZoomToTicks(centre - ticks.targetSpan * 0.5f, ticks.targetSpan, 0.0f, true);
}

// --- Quantize ---

void cPianoRoll::ToggleQuantize()
{
    if (mQuantize->IsShown())
    {
        mQuantize->Hide();
        return;
    }
    const int32_t selected = mModel.GetSelectionCount();
    cGenStringFixed<48> title;
    title.Printf(selected == 1 ? "Quantize %d Event" : "Quantize %d Events", int(selected));
    mQuantize->SetName(title.CStr());
    // Edits a copy, so opening the dialogue leaves the global grid settings alone. Quantizing with
    // the grid off would do nothing, so the copy is turned on and falls back to 16ths.
    cQuantizeSettings shown = gGridQuantizeSettings;
    shown.on = 1;
    if (shown.interval == cQuantizeSettings::kIntervalOff)
        shown.interval = cQuantizeSettings::kInterval16th;
    mQuantize->GetSettingsUI()->SetSettings(shown);
    mQuantize->Show();
}

void cPianoRoll::OnQuantizeChosen(const cQuantizeSettings* settings, void*) { QuantizeSelection(*settings); }

void cPianoRoll::QuantizeSelection(const cQuantizeSettings& settings)
{
    mQuantize->Hide();
    // Settings that are off, or an empty selection, change no event, but the dialogue is already
    // hidden and the buttons still have to follow.
    if (settings.on == 0 || mModel.GetSelectionCount() == 0)
    {
        AfterCommand();
        return;
    }
    // Built from the chosen settings alone, so the global grid used for drawing is not touched.
    cQuantizeGrid grid;
    grid.Apply(settings);
    const int32_t count = mModel.Quantize(settings.on, grid.interval, grid.swingOffset);
    cGenStringFixed<48> gridText;
    QuantizeSettingsToText(gridText, settings, true);
    cGenStringFixed<64> verb;
    verb.Printf("quantized to %s", gridText.CStr());
    ShowSelectionCount(count, verb.CStr());
    AfterCommand();
}

// --- Done ---

void cPianoRoll::Done()
{
    // Works in two steps: from the velocity or a controller lane it goes back to the notes, and
    // only from the notes does it leave the roll.
    if (mModel.GetLane() != cPatternEditModel::kLaneNotes)
    {
        SwitchLane(kLaneKeyNotes);
        AfterCommand();
        return;
    }
    StopAudition();
    if (mOwner)
        mOwner->ShowSongView();
}

// --- The pattern tools' requests ---

void cPianoRoll::OnGridRequest(const cQuantizeSettings* settings, cPatternToolsPanel*)
{
    // Changes no event, so the panel stays open and AfterCommand is not needed, unlike the copy
    // and clean requests below.
    SetGridQuantizeSettings(*settings);
}

void cPianoRoll::OnCopyRequest(int32_t patternNumber, cWidgetButton*)
{
    mPatternTools->Close();
    ShowSelectionCount(mModel.CopyPattern(patternNumber), "copied");
    AfterCommand();
}

void cPianoRoll::OnCleanRequest(int32_t kind, cWidgetButton*)
{
    mPatternTools->Close();
    CleanPattern(kind);
}

void cPianoRoll::OnPatternToolsClosed(int32_t, cWidgetTabbedProperties*)
{
    ModifyFlags(kWidgetStateDirty, 0, false);
    AfterCommand();
}

void cPianoRoll::CleanPattern(int32_t kind)
{
    static const char* const kNames[] = {"Identical Events", "Redundant Ctrl", "All Controller"};
    // The model gets the kind as it came; the clamp further down only keeps the title lookup
    // inside the table. The result is shown as a status message first, so it is reported even when
    // there is no alert.
    const int32_t removed = mModel.Clean(kind);
    ShowSelectionCount(removed, "cleaned");
    AfterCommand();
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    if (!alert)
        return;
    alert->Reset(0);
    cGenStringFixed<48> title;
    title.Printf("Clean %s", kNames[std::clamp(kind, 0, 2)]);
    alert->SetName(title.CStr());
    if (removed == 0)
        alert->firstLine.AssignCStr("No events were found to clean.");
    else if (removed == 1)
        alert->firstLine.AssignCStr("1 event was removed.");
    else
        alert->firstLine.Printf("%d events were removed.", int(removed));
    alert->secondLine.AssignCStr("");
    alert->SetButton(kAlertOK, "OK");
    // An empty delegate, because the alert only informs and nothing waits for its answer.
    alert->Show(cDelegate());
}

// --- Menus ---

void cPianoRoll::OnMenuItem(int32_t tool, int32_t item)
{
    switch (tool)
    {
    case kToolHistory:
        HistoryMenu(mModel, item);
        break;
    case kToolZoom:
        ZoomMenu(item);
        break;
    case kToolSelect:
    {
        static const cSelectCommands<cPatternEditModel> commands = {
            {&cPatternEditModel::SelectAll, &cPatternEditModel::SelectInverse, &cPatternEditModel::SelectSameNotes,
             &cPatternEditModel::SelectToEnd, &cPatternEditModel::SelectToStart},
            &cPatternEditModel::GetSelectionCount};
        const bool selected = mModel.GetSelectionCount() > 0;
        // In the same order as the commands above: all, inverse, same notes, to end, to start.
        // Keep both lists in step. The last three start from a selection, and "same notes" has no
        // meaning among controllers.
        const bool enabled[kSelectCommands] = {
            true, true, selected && mModel.GetLane() != cPatternEditModel::kLaneController, selected, selected};
        SelectMenu(mModel, commands, enabled, item);
        break;
    }
    default:
        break;
    }
}

void cPianoRoll::ZoomMenu(int32_t item)
{
    float earliest = 0.0f, latest = 0.0f, lowest = 0.0f, highest = 0.0f;
    switch (item)
    {
    case -1:
    {
        cWidgetComboBox* menu = GetMenu(kToolZoom);
        menu->SetSelectedItem(-1);
        menu->GetItem(kZoomSelection)->enabled = mModel.GetSelectionCount() > 0;
        menu->GetItem(kZoomAll)->enabled = mDrawnEvents > 0;
        break;
    }
    case kZoomSelection:
        // Falls back to the bounds of the visible events when nothing is selected, and says so in
        // the status.
        if (mModel.GetSelectionCount() > 0)
        {
            const cPatternEditModel::cSelectionBounds& b = mModel.GetSelectionBounds();
            ZoomToTicks(b.earliestStart, b.latestEnd - b.earliestStart, kZoomMargin, true);
            ZoomToValues(b.lowestBottom, b.highestTop - b.lowestBottom, 0.0f, true);
            ShowStatus("Zoom selected events");
            break;
        }
        mModel.GetVisibleBounds(&earliest, &latest, &lowest, &highest);
        ZoomToTicks(earliest, latest - earliest, kZoomMargin, true);
        ZoomToValues(lowest, highest - lowest, 0.0f, true);
        ShowStatus("No events selected");
        break;
    case kZoomAll:
        mModel.GetVisibleBounds(&earliest, &latest, &lowest, &highest);
        ZoomToTicks(earliest, latest - earliest, kZoomMargin, true);
        ZoomToValues(lowest, highest - lowest, 0.0f, true);
        ShowStatus("Zoom all events");
        break;
    case kZoomMin:
        ZoomOut(true);
        ShowStatus("Zoom out");
        break;
    default:
        break;
    }
}
