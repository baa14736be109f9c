/*
 * Assembles the piano roll and keeps its view in step with the part, the lane and the window. A
 * lane change goes to the model first, then to the limits of the timeline and last to the zoom,
 * because each step reads what the one before has set. Layout splits the widget into strips around
 * the edit area, and both layout and state changes mark the event geometry dirty. Binding a part,
 * changing lane, refreshing the state and cancelling input all stop the audition note.
 */
#include "editors/PianoRoll.h"

#include <algorithm>
#include <cmath>

#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "base/Delegate.h"
#include "editors/EventTypeSelectUI.h"
#include "editors/PatternToolsUI.h"
#include "editors/PianoRollOwner.h"
#include "editors/PianoRollSprites.h"
#include "editors/QuantizeDialogue.h"
#include "editors/QuantizeSettingsUI.h"
#include "editors/RollButton.h"
#include "platform/DisplayMetrics.h"
#include "platform/os/KeyTable.h"
#include "render/Material.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "ui/ToolbarIcons.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetScrollBar.h"

namespace
{
constexpr float kToolbarHeight = 44.0f;
constexpr float kToolbarHeightPhone = 36.0f;
constexpr float kStripWidth = 48.0f;
constexpr float kStripWidthPhone = 32.0f;
// Pad rows carry their names ("3. Closed Hat"), which a keyboard's column is
// too narrow to hold.
constexpr float kNamedRowsStripWidth = 96.0f;
constexpr float kNamedRowsStripWidthPhone = 64.0f;
constexpr float kRulerHeight = 24.0f;
constexpr float kRulerHeightPhone = 18.0f;
constexpr float kScrollBarSize = 24.0f;
constexpr float kScrollBarSizePhone = 18.0f;
constexpr float kChooserMargin = 4.0f;

const char* const kZoomItems[] = {"Selection", "All", "Min"};

bool IsPhone() { return GetDisplayMetrics().deviceClass == kDeviceClassPhone; }

float RoundHalfAway(float value) { return std::round(value); }

// Ticks across, lane values up the screen; a glide covers 60 % of the way
// a frame and lands within a tick or a fifth of a value; a fling moves,
// then slows.
constexpr cTimelineView<float>::cSettings kTickTimeline = {
    .ease = cTimelineView<float>::cSettings::kEaseThenSnap,
    .snap = {1.0f, 0.2f},
    .fling = cTimelineView<float>::cSettings::kStepThenDecay,
    .pinch = cTimelineView<float>::cSettings::kUnderFingers,
    .upward = {false, true},
};
} // namespace

cPianoRoll::cPianoRoll(cPianoRollOwner* owner)
    : cRollWidget(kTickTimeline)
    , mOwner(owner)
    , mSelectionMaterial(new cMaterial(kBlendAlpha))
{
    SetName("PianoRoll");
    // Its buttons answer their shortcut keys.
    ModifyFlags(kWidgetAcceptsKeys, 0, false);
    const cOwnTools tools = {kButtonPush,
                             kZoomItems,
                             3,
                             "Note",
                             {{"Qtz", kButtonCycle, 'Q', true, PianoRollSprite::kQuantizeIcon},
                              {"Done", kButtonPush, kKeyEnter, false, kToolbarDoneIcon}}};
    const cControls controls = {PianoRollSprite::kScrollModeIcon,
                                -1,
                                true,
                                false,
                                "event",
                                "events",
                                "Add to selection ON",
                                "Add to selection OFF"};
    BuildToolbar(tools, cDelegate(this, &cPianoRoll::OnTool));
    BuildScrollControls(controls, cDelegate(this, &cPianoRoll::OnSideButton),
                        cDelegate(this, &cPianoRoll::OnScrollBar));
    // The corner above the key strip is lower than the skin: at the skin's
    // own height the face would hang over the strip's top row.
    FitRollButtonSkin(mScrollModeToggle);
    BuildDialogues();
    const cView view;
    StartView(view.tickSpan, view.valueSpan, kMinimumTickSpan);
    SetLaneRange();
    RefreshButtons();
}

cPianoRoll::~cPianoRoll()
{
    StopAudition();
    mModel.ClearHistory();
    // The quantize dialogue is not added as a child: BuildDialogues keeps the reference it was
    // created with, so it is hidden and released here, unlike the chooser and the pattern tools,
    // whose references were given up once the roll had them as children.
    mQuantize->Hide();
    mQuantize->Release();
    delete mSelectionMaterial;
}

void cPianoRoll::BuildDialogues()
{
    mChooser = new cEventTypeSelectUI();
    mChooser->choiceDelegate = cDelegate(this, &cPianoRoll::OnLaneChoice);
    AddChild(mChooser);
    mChooser->Release();
    mPatternTools = new cPatternToolsUI();
    mPatternTools->GetGridPanel()->requestDelegate = cDelegate(this, &cPianoRoll::OnGridRequest);
    mPatternTools->GetCopyPanel()->requestDelegate = cDelegate(this, &cPianoRoll::OnCopyRequest);
    mPatternTools->GetCleanPanel()->requestDelegate = cDelegate(this, &cPianoRoll::OnCleanRequest);
    mPatternTools->resultDelegate = cDelegate(this, &cPianoRoll::OnPatternToolsClosed);
    AddChild(mPatternTools);
    mPatternTools->Release();
    mQuantize = new cQuantizeDialogue(cQuantizeSettingsUI::kQuantizeButton | cQuantizeSettingsUI::kTypeSpin);
    mQuantize->SetName("Quantize");
    mQuantize->GetSettingsUI()->changeDelegate = cDelegate(this, &cPianoRoll::OnQuantizeChosen);
}

// --- The page's calls ---

void cPianoRoll::BindPart(cPatternInstance* part)
{
    StopAudition();
    mModel.Bind(part);
    // A note view saved for the old part must not be restored over the new part's notes.
    mHasSavedNoteView = false;
    // The key strip's width follows the part's instrument.
    ModifyFlags(kWidgetLayoutDirty | kWidgetStateDirty, 0, false);
}

void cPianoRoll::RebuildForPart(bool refreshChooser)
{
    WaitForSequencerEvents();
    mModel.RebuildViews();
    if (refreshChooser)
    {
        mChooser->Fill(GetPart(), mModel.GetPianoRollBlock());
        mChooser->SelectKey(kLaneKeyNotes);
    }
    RefreshButtons();
}

void cPianoRoll::ResetViewForPart()
{
    // SwitchLane sets the range itself, so only a roll already on notes needs SetLaneRange; either
    // way the range fits the new part before ZoomOut runs.
    if (mModel.GetLane() != cPatternEditModel::kLaneNotes)
        SwitchLane(kLaneKeyNotes);
    else
        SetLaneRange();
    mHasSavedNoteView = false;
    ZoomOut(false);
}

void cPianoRoll::RefreshFromRecorder()
{
    mModel.RefreshViews();
    RefreshButtons();
}

void cPianoRoll::ForgetHistory()
{
    mModel.ClearHistory();
    GetMenu(kToolHistory)->CancelInput();
}

// --- Lanes ---

// Values start no lower than the floor; the note lane's floor leaves room
// below the lowest note in proportion to what is shown.
void cPianoRoll::UpdateLimits(int32_t axis)
{
    if (axis == kDown)
        mTimeline.SetLimits(kDown, ScrollFloor(), mRangeHigh);
}

// Notes span the package's key range; velocities always show 0..128 whole;
// a controller its entry's range. Without a package every MIDI note.
void cPianoRoll::SetLaneRange()
{
    const auto setRange = [this](float low, float high, float minimumSpan) {
        mRangeLow = low;
        mRangeHigh = high;
        // The minimum is cut to the range, so a range of 4 with a requested minimum of 7 gives 4
        // and the lane is simply shown whole.
        mMinimumValueSpan = std::min(minimumSpan, high - low);
        mTimeline.SetSpanLimits(kDown, mMinimumValueSpan, std::max(mMinimumValueSpan, high - low));
        UpdateLimits(kDown);
    };
    const cInstrumentPackage* block = mModel.GetPianoRollBlock();
    switch (mModel.GetLane())
    {
    case cPatternEditModel::kLaneVelocity:
        setRange(0.0f, 128.0f, 128.0f);
        break;
    case cPatternEditModel::kLaneController:
        // A controller without an entry falls through to the key range, so the limits are set in
        // every case.
        if (const cInstrumentPackage::cControllerParam* entry = mModel.GetControllerEntry())
        {
            const float scale = entry->scale > 0.0f ? entry->scale : 1.0f;
            // The scale divides the range into the smallest span: 0 to 127 at a scale of 4 gives
            // 31.75, rounded to 32. A scale of zero or less would divide by zero or turn the span
            // negative, so it counts as 1.
            setRange(entry->minimum, entry->maximum, RoundHalfAway((entry->maximum - entry->minimum) / scale));
            break;
        }
        [[fallthrough]];
    default:
        if (block)
        {
            // The key step works the same way: keys 0 to 96 with the fallback step of 8 can be
            // zoomed in to a span of 12.
            const float step = block->GetKeyStep() > 0.0f ? block->GetKeyStep() : 8.0f;
            const float low = block->GetKeyRangeLow(), high = block->GetKeyRangeHigh();
            setRange(low, high, RoundHalfAway((high - low) / step));
        }
        else
            setRange(0.0f, 127.0f, 7.0f);
        break;
    }
}

void cPianoRoll::SwitchLane(int32_t key)
{
    // Two keys name the note and velocity lanes; another key is taken as a controller and handed
    // to the model, with negative keys sent as 0.
    const int32_t lane = key == kLaneKeyNotes      ? cPatternEditModel::kLaneNotes
                         : key == kLaneKeyVelocity ? cPatternEditModel::kLaneVelocity
                                                   : cPatternEditModel::kLaneController;
    // Read before SetLane replaces the lane, since both the saving and the restoring below depend
    // on where the roll came from.
    const bool wasNotes = mModel.GetLane() == cPatternEditModel::kLaneNotes;
    mModel.SetLane(lane, key >= 0 ? key : 0, true);
    mChooser->Close();
    mChooser->SelectKey(key);
    StopAudition();
    SetState(kIdle);
    bool restored = false;
    if (mModel.GetPianoRollBlock())
    {
        if (wasNotes && lane != cPatternEditModel::kLaneNotes)
        {
            // The target is saved, not the position on screen, so leaving during a glide keeps the
            // place it was heading for. Only the value axis matters; the first two fields stay 0
            // and are not used when the view is restored.
            mSavedNoteView = {0.0f, 0.0f, mTimeline.Axis(kDown).targetStart, mTimeline.Axis(kDown).targetSpan};
            mHasSavedNoteView = true;
        }
        // The note range has to be in place before the saved view is set, or the target would meet
        // the limits of the lane just left.
        SetLaneRange();
        if (lane == cPatternEditModel::kLaneNotes && !wasNotes && mHasSavedNoteView)
        {
            mTimeline.SetTarget(kDown, mSavedNoteView.lowestValue, mSavedNoteView.valueSpan);
            mTimeline.Show(kDown);
            restored = true;
        }
    }
    else
        SetLaneRange();
    // Without a restored view the lane opens on the selection if there is one, from its lowest
    // bottom to its highest top, otherwise on the whole range.
    if (!restored)
    {
        if (mModel.GetSelectionCount() > 0)
        {
            const cPatternEditModel::cSelectionBounds& b = mModel.GetSelectionBounds();
            ZoomToValues(b.lowestBottom, b.highestTop - b.lowestBottom, 0.0f, false);
        }
        else
            ZoomToValues(mRangeLow, mRangeHigh - mRangeLow, 0.0f, false);
    }
    UpdateScrollBars();
    UpdateHandles();
}

// --- Widget ---

void cPianoRoll::OnLayout()
{
    const cRect r = GetRect();
    const bool phone = IsPhone();
    const float toolbar = phone ? kToolbarHeightPhone : kToolbarHeight;
    const float strip = StripWidth();
    const float ruler = phone ? kRulerHeightPhone : kRulerHeight;
    const float bar = phone ? kScrollBarSizePhone : kScrollBarSize;
    LayoutToolbar({r.xMin, r.yMax - toolbar, r.xMax, r.yMax});
    // The areas are cut out of each other, starting from the toolbar's top, so the toolbar is laid
    // out first. On a non-phone 1000 wide with its origin at 0, mToolbar.yMin at 656 and no named
    // rows, the edit area runs from x 48 to 976 and y 24 to 632: strip 48, ruler 24 and scroll
    // bars 24 are taken off.
    mKeyStrip = {r.xMin, r.yMin + ruler, r.xMin + strip, mToolbar.yMin - bar};
    mRuler = {mKeyStrip.xMax, r.yMin, r.xMax - bar, r.yMin + ruler};
    mEditArea = {mKeyStrip.xMax, mRuler.yMax, r.xMax - bar, mKeyStrip.yMax};
    mTimeline.SetArea(mEditArea);
    mScrollModeToggle->SetAnchors(kAnchorsAbsoluteRect, r.xMin, r.yMin, strip, ruler);
    // The chooser's button stands on its top edge: taller than the ruler, it
    // would reach up under the status bar, so the chooser starts below it.
    const float chooserTop = std::max(mEditArea.yMin, r.yMin + mChooser->GetButtonSize().Y) + kChooserMargin;
    mChooser->SetAnchors(kAnchorsAbsoluteRect, mEditArea.xMin + kChooserMargin, chooserTop,
                         mEditArea.xMax - mEditArea.xMin - 2.0f * kChooserMargin,
                         mEditArea.yMax - chooserTop - kChooserMargin);
    cVector2 minimum, preferred;
    mPatternTools->GetSizePreferences(&minimum, &preferred);
    const float toolsWidth = std::min(preferred.X, r.xMax - r.xMin);
    // At least 320 high, but limited by the room above the toolbar: a preferred height of 200
    // becomes 320, or 280 if only that much is free.
    const float toolsHeight = std::min(std::max(preferred.Y, 320.0f), mToolbar.yMin - r.yMin);
    mPatternTools->SetAnchors(kAnchorsAbsoluteRect, std::floor((r.xMin + r.xMax - toolsWidth) * 0.5f),
                              std::floor((r.yMin + mToolbar.yMin - toolsHeight) * 0.5f), toolsWidth, toolsHeight);
    PlaceScrollBars(mEditArea, bar);
    mModel.eventGeometryDirty = true;
    UpdateScrollBars();
    UpdateHandles();
}

float cPianoRoll::StripWidth() const
{
    // A non-zero drum layout means rows with names, so the strip doubles, from 48 to 96 or from 32
    // to 64 on a phone; no package gives the narrow one.
    const cInstrumentPackage* package = mModel.GetPianoRollBlock();
    const bool named = package && package->GetDrumLayout() != 0;
    if (IsPhone())
        return named ? kNamedRowsStripWidthPhone : kStripWidthPhone;
    return named ? kNamedRowsStripWidth : kStripWidth;
}

void cPianoRoll::OnStateChange()
{
    // A state refresh ends in the idle state, so the draw button is switched off before the
    // handles and buttons are brought up to date.
    mTools[kToolDraw]->value = 0;
    UpdateScrollBars();
    mModel.eventGeometryDirty = true;
    StopAudition();
    SetState(kIdle);
    UpdateHandles();
    RefreshButtons();
}

void cPianoRoll::CancelInput()
{
    StopAudition();
    // The draw zoom is released only while it runs; an idle one is left alone.
    if (mDrawZoom.GetState() != cZoomEasing::kIdle)
        mDrawZoom.Release();
    mGesture = kIdle;
    mTimeline.RestartAt(mTimeline.Point());
    mTimeline.EndGesture();
    mRepeatDrag = false;
}
