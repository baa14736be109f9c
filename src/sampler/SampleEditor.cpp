/*
 * Builds the sample editor's widgets, lays them out and turns their callbacks into edits and view
 * changes. mModel holds the edited sound, its selection and its history, while mTimeline holds the
 * range of frames in view and has the scroll bar attached. A typical command closes the other
 * menus, acts on mModel or the view, reports through the status bar and then brings scroll range,
 * handles or mode into line. mHost may be null; it hears of edits and of Done. OnLayout has to fix
 * the shared rectangles before its helpers run, since they place the children from them.
 */
#include "sampler/SampleEditor.h"

#include <algorithm>
#include <cmath>

#include "audio/Sample.h"
#include "base/Delegate.h"
#include "base/PathUtils.h"
#include "platform/DisplayMetrics.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "sampler/SampleEditorHost.h"
#include "sampler/SampleEditorSprites.h"
#include "ui/HouseColours.h"
#include "ui/StatusBarHost.h"
#include "ui/ToolbarIcons.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetScrollBar.h"

namespace
{
namespace S = SampleEditorSprite;

// The children are placed from the editor's top-left corner with their size.
constexpr uint32_t kAnchorsFromParent = 0x1133;
// Done hangs from the editor's right edge.
constexpr uint32_t kAnchorsFromRightEdge = 0x1135;
// Width patched, height scaled: the skin fits any strip.
constexpr int32_t kPatchedAcross = 0x23;
// Columns count from 0. Done takes the ninth from the right edge, and columns 0 and 4 stay empty
// as gaps.
constexpr int32_t kBottomColumns = 9;
constexpr int32_t kHistoryColumn = 1;
constexpr int32_t kZoomColumn = 2;
constexpr int32_t kSelectColumn = 3;
constexpr int32_t kDeleteColumn = 5;
constexpr int32_t kTrimColumn = 6;
constexpr int32_t kVolumeColumn = 7;
constexpr int32_t kMaxAmplitudeZoom = 16;
constexpr float kRulerMenuWidthInBoxes = 2.0f;

// AddItems numbers the entries by their place in these arrays, and the callbacks receive that
// number. Reordering a list means reordering its enum or the tests in its callback too.
const char* const kRulerUnits[] = {"Time", "Bars", "Frames"};
const char* const kZoomItems[] = {"Selection", "All"};
const char* const kSelectItems[] = {"All", "None", "To End", "To Start"};
const char* const kVolumeItems[] = {"Silence", "Normalize", "Fade In", "Fade Out"};

enum eSelectItem : int32_t
{
    kSelectAll = 0,
    kSelectNone = 1,
    kSelectToEnd = 2,
    kSelectToStart = 3,
};

// OnVolumeMenu tests for a range from the first to the last of these, so they must stay
// contiguous.
enum eVolumeItem : int32_t
{
    kVolumeSilence = 0,
    kVolumeNormalize = 1,
    kVolumeFadeIn = 2,
    kVolumeFadeOut = 3,
};

// The editor's own sprites and the toolbar icons are indices into this same table.
const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// How the handles rest and how far their touch reaches, by device class:
// gap from the centre, lift from the bottom, touch margin beside and above,
// touch margin below.
struct cHandleMetrics
{
    float gap, lift, side, below;
};

cHandleMetrics HandleMetrics()
{
    if (GetDisplayMetrics().deviceClass == kDeviceClassTablet)
        return {26.0f, 12.0f, 14.0f, 14.0f};
    return {10.0f, 4.0f, 7.0f, 0.0f};
}

// Takes x and y in the same space as the parent's rectangle and turns them into offsets from its
// corner, so callers can work with the rectangles OnLayout computed.
void Place(cWidget* child, const cRect& parent, float x, float y, float width, float height)
{
    child->SetAnchors(kAnchorsFromParent, x - parent.xMin, y - parent.yMin, width, height);
}

void Skin(cImage& image, const cAtlasSprite* sprite)
{
    image.SetSprites(sprite, sprite, nullptr);
    image.alignment = kPatchedAcross;
}

// Whole frames that halve towards their targets; flings and edge scrolls
// move from what is shown, by up to 5 % of it a frame at an edge.
constexpr cTimelineView<double>::cSettings kFrameTimeline = {
    .ease = cTimelineView<double>::cSettings::kHalveWhole,
    .fling = cTimelineView<double>::cSettings::kDecayThenStep,
    .pinch = cTimelineView<double>::cSettings::kEngagedStretch,
    .edgeRate = {cSampleEditor::kEdgeRate, 0.0f},
    .wholeUnits = true,
    .fromShown = true,
    .scrollCarries = true,
    .lastUnit = {false, false},
};

void AddItems(cWidgetComboBox* menu, const char* const* items, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        menu->AddItem(items[i], i, true);
}
} // namespace

// The caller receives a reference of its own: BuildChildren adds the button to the editor and then
// releases it.
cWidgetButton* CreateSampleEditorButton(const char* label, int32_t mode, int32_t tag, const cDelegate& callback,
                                        const cAtlasSprite* normal, const cAtlasSprite* pressed)
{
    cWidgetButton* button = CreateButton(label, mode, 0);
    button->SetTag(tag);
    button->clickDelegate = callback;
    Skin(button->background, normal);
    Skin(button->litBackground, pressed);
    // The buttons sit edge to edge, so a touch margin would reach into a neighbour.
    for (float& margin : button->touchMargins)
        margin = 0.0f;
    return button;
}

cSampleEditor::cSampleEditor(cSampleEditorHost* host) : mHost(host), mTimeline(kFrameTimeline, this)
{
    SetName("SampleEditor");
    for (int i = 0; i < 2; ++i)
        mHandles[i].image = Sprite(i == 0 ? S::kStartHandle : S::kEndHandle);
    // The start handle's size serves both handles, so the two sprites have to match in size.
    mHandleWidth = mHandles[0].image->width;
    mHandleHeight = mHandles[0].image->height;
    for (cVertexXYZColour& vertex : mGridLines)
        vertex = {0.0f, 0.0f, 0.05f, 0x80808080};
    // The children come first, because the scroll bar is attached to mTimeline in there, before
    // the first view length and start are set.
    BuildChildren();
    SetViewLength(kMinimumLength, false);
    SetViewStart(0, false);
    SetMode(kModeIdle, true);
}

cSampleEditor::~cSampleEditor() = default;

void cSampleEditor::BuildChildren()
{
    mScrollBar = CreateScrollBar(false, true);
    mScrollBar->windowMovedDelegate = cDelegate(this, &cSampleEditor::OnScroll);
    AddChild(mScrollBar);
    // AddChild keeps the widget, so the creating reference is given up here. The member pointers
    // are plain borrowed ones from then on, valid while the editor keeps its children.
    mScrollBar->Release();
    mTimeline.AttachScrollBar(cTimelineView<double>::kAcross, mScrollBar);

    const cAtlasSprite* normal = Sprite(S::kButton);
    const cAtlasSprite* pressed = Sprite(S::kButtonPressed);
    auto button = [&](const char* label, int32_t mode, int32_t tag, const cDelegate& callback) {
        cWidgetButton* made = CreateSampleEditorButton(label, mode, tag, callback, normal, pressed);
        AddChild(made);
        made->Release();
        return made;
    };
    mScrollModeToggle = button("", kButtonCycle, 0, cDelegate(this, &cSampleEditor::OnScrollModeToggle));
    SetButtonIcon(mScrollModeToggle, Sprite(S::kScrollMode));
    mScrollModeToggle->iconOffset = {0.0f, 0.0f};
    // The tag carries the direction. The callbacks only test for 1, so any other tag means zooming
    // out or down.
    mZoomIn = button("+", kButtonPush, 1, cDelegate(this, &cSampleEditor::OnZoomButton));
    mZoomOut = button("-", kButtonPush, -1, cDelegate(this, &cSampleEditor::OnZoomButton));
    mAmplitudeUp = button("+", kButtonPush, 1, cDelegate(this, &cSampleEditor::OnAmplitudeButton));
    mAmplitudeDown = button("-", kButtonPush, -1, cDelegate(this, &cSampleEditor::OnAmplitudeButton));

    mRulerUnit = AddMenu("", 3, kComboSelection, cDelegate());
    AddItems(mRulerUnit, kRulerUnits, 3);
    // AddMenu leaves a menu without a selected item; this one shows a setting, not commands, and
    // so needs a choice.
    mRulerUnit->SetSelectedItem(kRulerTime);
    // No items are added here: RebuildHistoryMenu fills the list from the history when
    // OnHistoryMenu is called with a negative item.
    mHistoryMenu =
        AddMenu("History", kHistoryItems, kComboOpensUpwards, cDelegate(this, &cSampleEditor::OnHistoryMenu));
    mZoomMenu = AddMenu("Zoom", 2, kComboOpensUpwards, cDelegate(this, &cSampleEditor::OnZoomMenu));
    AddItems(mZoomMenu, kZoomItems, 2);
    mSelectMenu = AddMenu("Select", 4, kComboOpensUpwards, cDelegate(this, &cSampleEditor::OnSelectMenu));
    AddItems(mSelectMenu, kSelectItems, 4);
    mVolumeMenu = AddMenu("Volume", 4, kComboOpensUpwards, cDelegate(this, &cSampleEditor::OnVolumeMenu));
    AddItems(mVolumeMenu, kVolumeItems, 4);

    // Delete and Trim share a callback, which tells them apart by the tag: 1 is Trim.
    mDeleteButton = button("Delete", kButtonPush, 0, cDelegate(this, &cSampleEditor::OnDeleteTrim));
    mTrimButton = button("Trim", kButtonPush, 1, cDelegate(this, &cSampleEditor::OnDeleteTrim));
    mDoneButton = button("Done", kButtonPush, 0, cDelegate(this, &cSampleEditor::OnDone));
    ShowToolbarIcons();
}

// The bottom bar's commands carry the rolls' icons for the same commands.
void cSampleEditor::ShowToolbarIcons()
{
    const struct
    {
        cWidgetButton* control;
        int32_t icon;
    } icons[] = {
        {mHistoryMenu, kRollHistoryIcon}, {mZoomMenu, kRollZoomIcon},      {mSelectMenu, kRollSelectIcon},
        {mDeleteButton, kRollDeleteIcon}, {mTrimButton, kToolbarTrimIcon}, {mVolumeMenu, kToolbarVolumeIcon},
        {mDoneButton, kToolbarDoneIcon},
    };
    for (const auto& entry : icons)
        SetButtonIcon(entry.control, Sprite(entry.icon));
}

// The command menus show no chosen item: they are lists of commands.
cWidgetComboBox* cSampleEditor::AddMenu(const char* name, int32_t capacity, int32_t flags, const cDelegate& change)
{
    cWidgetComboBox* menu = CreateComboBox(name, capacity, flags, change);
    Skin(menu->background, Sprite(S::kButton));
    Skin(menu->litBackground, Sprite(S::kButtonPressed));
    // Lettered like the buttons beside them.
    menu->labelStyle.font.SetSize(GetStandardTextSize());
    menu->SetSelectedItem(-1);
    AddChild(menu);
    menu->Release();
    return menu;
}

// The editor and its model must point at the same sample, so both are set here. Name, zoom and
// view are left to OnStateChange.
void cSampleEditor::SetSample(cSample* sample)
{
    mSample = sample;
    mModel.SetSample(sample);
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cSampleEditor::ResetSelection()
{
    mModel.ClearSelection();
    ShowStatusMessage("Reset Selection");
    mModel.SyncAudition(true);
    SetMode(mMode, true);
}

// The view, handles and scroll bar are refitted whatever the outcome; the caller learns of a
// failure from the result alone, as no status message is shown.
bool cSampleEditor::ReplaceSampleFromFile(const char* nativePath)
{
    const bool done = mModel.ReplaceFromFile(nativePath);
    UpdateViewLimits();
    ApplyHandleDrag();
    UpdateScrollRange();
    FollowViewWithScrollBar();
    return done;
}

// Drops the undo steps first, even when the sample then needs no change. Only a shortened sound
// has to be cut: with 1000 frames stored and 600 left after edits, the sample is truncated to 600.
// A different sample, none at all, or an unchanged length counts as success.
bool cSampleEditor::CommitEdits(cSample* sample)
{
    mModel.GetHistory().Clear();
    if (!mSample || sample != mSample || mModel.GetFrames() >= mSample->GetFrames())
        return true;
    return mSample->Truncate(mModel.GetFrames());
}

void cSampleEditor::ClearHistory() { mModel.GetHistory().Clear(); }

void cSampleEditor::OnStateChange()
{
    mDisplayName.AssignCStr("");
    if (mSample)
    {
        // Shows the bare name: a path ending in "kick.wav" gives "kick".
        mDisplayName = PathGetFileName(cGenString(mSample->GetPath()));
        PathRemoveExtension(mDisplayName);
    }
    mAmplitudeZoom = 1;
    UpdateViewLimits();
    ApplyHandleDrag();
    UpdateScrollRange();
    mLastHandle = kHandleNone;
    // The length is held at kMinimumLength or more, so a very short sample does not give a tiny
    // view.
    ZoomTo(0.1f, GetMinimumStart(), std::max(kMinimumLength, GetMaximumEnd()), false);
    SetMode(kModeIdle, true);
}

// From the top: the strip of the scroll bar, as high as the amplitude box;
// the ruler; the waveform with the amplitude column at its right; the bar of
// menus and buttons.
void cSampleEditor::OnLayout()
{
    const cRect rect = GetRect();
    const cAtlasSprite* box = Sprite(S::kAmplitudeBox);
    const float rulerTop = rect.yMin + box->height;
    const float waveformTop = rulerTop + Sprite(S::kRuler)->height;
    const float barTop = rect.yMax - Sprite(S::kBottomBar)->height;
    mRulerRect = {rect.xMin, rulerTop, rect.xMax, waveformTop};
    // An editor narrower than the amplitude box, or too low for all its strips, gets an empty
    // waveform rather than one with negative size.
    mWaveformRect = {rect.xMin, waveformTop, std::fmax(rect.xMax - box->width, rect.xMin),
                     std::fmax(barTop, waveformTop)};
    mTimeline.SetArea(mWaveformRect);
    mClipRect = {rect.xMin, rulerTop, rect.xMax, mWaveformRect.yMax};
    mBottomBarRect = {rect.xMin, barTop, rect.xMax, rect.yMax};
    // The helpers read mWaveformRect and mBottomBarRect, so they follow the assignments above.
    LayoutTopStrip(rect, rect.yMin, box->height);
    LayoutAmplitudeColumn(rect, box->width);
    LayoutBottomBar(rect);
    LayoutHandles();
    // Adding a half rounds to the nearest whole column: a width of 799.6 gives 800.
    mModel.SetColumns(int32_t(mWaveformRect.xMax - mWaveformRect.xMin + 0.5f));
    mModel.SetOverviewDirty(true);
    SetMode(mMode, true);
}

// The scroll-mode toggle, the scroll bar, the zoom buttons while the
// waveform has room for them, and the ruler's unit at the right end.
void cSampleEditor::LayoutTopStrip(const cRect& rect, float top, float height)
{
    const float buttonWidth = Sprite(S::kAmplitudeBox)->width;
    const float menuWidth = buttonWidth * kRulerMenuWidthInBoxes;
    Place(mScrollModeToggle, rect, rect.xMin, top, height, height);
    const float menuLeft = rect.xMax - menuWidth;
    Place(mRulerUnit, rect, menuLeft, top, menuWidth, height);
    const float waveformWidth = mWaveformRect.xMax - mWaveformRect.xMin;
    // The two zoom buttons must take less than half the waveform's width. With a box 40 wide they
    // need 80, so they appear once the waveform is wider than 160; otherwise the scroll bar gets
    // their room.
    const bool zoomShown = waveformWidth > 2.0f * (2.0f * buttonWidth);
    mZoomIn->SetVisible(zoomShown);
    mZoomOut->SetVisible(zoomShown);
    float barRight = menuLeft;
    if (zoomShown)
    {
        Place(mZoomIn, rect, menuLeft - buttonWidth, top, buttonWidth, height);
        Place(mZoomOut, rect, menuLeft - 2.0f * buttonWidth, top, buttonWidth, height);
        barRight -= 2.0f * buttonWidth;
    }
    const float barLeft = rect.xMin + height;
    // The bar keeps its track sprite's height and is centred in the strip: a track of 20 in a
    // strip of 30 leaves 5 above it. Without a sprite it fills the strip.
    const float track = std::fmin(height, mScrollBar->trackSprite ? mScrollBar->trackSprite->height : height);
    Place(mScrollBar, rect, barLeft, top + (height - track) * 0.5f, std::fmax(barRight - barLeft, 1.0f), track);
}

// "+" and "-" at the column's top, the "x%d" box below them.
void cSampleEditor::LayoutAmplitudeColumn(const cRect& rect, float width)
{
    const float height = Sprite(S::kAmplitudeBox)->height;
    const float left = mWaveformRect.xMax;
    Place(mAmplitudeUp, rect, left, mWaveformRect.yMin, width, height);
    Place(mAmplitudeDown, rect, left, mWaveformRect.yMin + height, width, height);
    // The box is the third cell of the column: with cells 30 high it runs from 60 to 90 below the
    // waveform's top.
    mAmplitudeBoxRect = {left, mWaveformRect.yMin + 2.0f * height, left + width, mWaveformRect.yMin + 3.0f * height};
}

// Nine columns; neighbours share their border pixel.
void cSampleEditor::LayoutBottomBar(const cRect& rect)
{
    PlaceInColumn(mHistoryMenu, kHistoryColumn);
    PlaceInColumn(mZoomMenu, kZoomColumn);
    PlaceInColumn(mSelectMenu, kSelectColumn);
    PlaceInColumn(mVolumeMenu, kVolumeColumn);
    PlaceInColumn(mDeleteButton, kDeleteColumn);
    PlaceInColumn(mTrimButton, kTrimColumn);
    const float width = (rect.xMax - rect.xMin) / float(kBottomColumns);
    // The offset is negative because it is measured from the right edge. The extra pixel matches
    // PlaceInColumn, so Done overlaps the column before it in the same way.
    mDoneButton->SetAnchors(kAnchorsFromRightEdge, -(width + 1.0f), mBottomBarRect.yMin - rect.yMin, width + 1.0f,
                            mBottomBarRect.yMax - mBottomBarRect.yMin);
}

// Starts one pixel early and is one pixel wider, so borders coincide. In an editor 900 wide at x
// 0, column 2 covers 199 to 300 and column 3 starts at 299.
void cSampleEditor::PlaceInColumn(cWidget* child, int32_t column)
{
    const cRect& rect = GetRect();
    const float width = (rect.xMax - rect.xMin) / float(kBottomColumns);
    Place(child, rect, rect.xMin + float(column) * width - 1.0f, mBottomBarRect.yMin, width + 1.0f,
          mBottomBarRect.yMax - mBottomBarRect.yMin);
}

// Side by side at the waveform's bottom centre, clear of the selection.
void cSampleEditor::LayoutHandles()
{
    const cHandleMetrics metrics = HandleMetrics();
    const float centre = (mWaveformRect.xMin + mWaveformRect.xMax) * 0.5f;
    // Rounding puts the handles on whole pixels. With the centre at 400, a gap of 10 and handles
    // 30 wide, the left one covers 360 to 390 and the right one starts at 410.
    const float bottom = std::round(mWaveformRect.yMax - metrics.lift);
    const float lefts[2] = {std::round(centre - metrics.gap - mHandleWidth), std::round(centre + metrics.gap)};
    for (int i = 0; i < 2; ++i)
    {
        cHandle& handle = mHandles[i];
        handle.resting = {lefts[i], bottom - mHandleHeight, lefts[i] + mHandleWidth, bottom};
        // A new layout puts both handles back at rest, wherever they were before.
        handle.current = handle.resting;
        handle.touch = handle.resting;
        handle.touch.Grow(metrics.side, metrics.side, metrics.side, metrics.below);
    }
}

// A plain button passed as the exception is not in the list, so all five menus close; a menu
// passes itself to stay as it is.
void cSampleEditor::CloseMenus(const cWidget* except)
{
    for (cWidgetComboBox* menu : {mHistoryMenu, mVolumeMenu, mZoomMenu, mSelectMenu, mRulerUnit})
        if (menu != except)
            menu->value = 0;
}

void cSampleEditor::ShowStatusMessage(const char* text)
{
    if (cStatusBarHost* host = GetStatusBarHost())
        host->ShowStatusMessage(text);
}

// A failed edit shows the model's error text, and when that is empty it shows nothing.
void cSampleEditor::ReportEdit(bool done, const char* message)
{
    if (done)
        ShowStatusMessage(message);
    else if (*mModel.GetErrorText())
        ShowStatusMessage(mModel.GetErrorText());
}

void cSampleEditor::OnScrollModeToggle(int32_t, cWidgetButton* button) { CloseMenus(button); }

// Halves or doubles the length around a fixed centre. A view from 1000 with length 400 has its
// centre at 1200; zooming in gives length 200 from 1100.
void cSampleEditor::OnZoomButton(int32_t, cWidgetButton* button)
{
    CloseMenus(button);
    const int32_t length = button->GetTag() == 1 ? GetViewLength() / 2 : GetViewLength() * 2;
    int32_t centre = GetViewStart() + GetViewLength() / 2;
    // Both ends at 0 count as no selection, and the view's own centre is kept. Otherwise the zoom
    // homes in on the handle used last, or on the selection's middle if there is none.
    if (mModel.GetSelectionStart() != 0 || mModel.GetSelectionEnd() != 0)
    {
        if (mLastHandle == kHandleStart)
            centre = mModel.GetSelectionStart();
        else if (mLastHandle == kHandleEnd)
            centre = mModel.GetSelectionEnd();
        else
            centre = mModel.GetSelectionCentre();
    }
    ZoomTo(0.0f, centre - length / 2, length, true);
}

void cSampleEditor::OnAmplitudeButton(int32_t, cWidgetButton* button)
{
    CloseMenus(button);
    const int32_t zoom = button->GetTag() == 1 ? mAmplitudeZoom * 2 : mAmplitudeZoom / 2;
    // The steps are 1, 2, 4, 8 and 16. Halving 1 gives 0 and doubling 16 gives 32, and the clamp
    // brings both back.
    mAmplitudeZoom = std::clamp(zoom, 1, kMaxAmplitudeZoom);
}

void cSampleEditor::OnHistoryMenu(int32_t item, cWidgetButton* menu)
{
    CloseMenus(menu);
    // A negative item picks no step; it is the moment to refill the list, so that its rows match
    // the history before one is chosen.
    if (item < 0)
    {
        RebuildHistoryMenu();
        return;
    }
    cSampleEditHistory& history = mModel.GetHistory();
    // Menu rows are not history steps, so StepOf converts the row using the current count, the
    // same count the menu was filled with.
    history.GoTo(cHistoryMenuItems::StepOf(item, history.GetCount()));
    FollowHistory();
    if (*mModel.GetErrorText())
        ShowStatusMessage(mModel.GetErrorText());
}

void cSampleEditor::RebuildHistoryMenu()
{
    // The names array has kSteps entries and is indexed by history slot, so a larger history would
    // write past its end.
    static_assert(cSampleEditHistory::Capacity <= cHistoryMenuItems::kSteps);
    const cSampleEditHistory& history = mModel.GetHistory();
    const char* names[cHistoryMenuItems::kSteps] = {};
    for (int32_t i = 0; i < history.GetCount(); ++i)
        names[i] = history.GetSlot(i)->GetName();
    mHistoryItems.Fill(*mHistoryMenu, history.GetCount(), history.GetCurrent(), names);
}

// After an undo or redo the view, the handles and the preview catch up.
void cSampleEditor::FollowHistory()
{
    UpdateViewLimits();
    ApplyHandleDrag();
    UpdateScrollRange();
    FollowViewWithScrollBar();
    // The selection may have moved with the step, so its centre is read only now, after the limits
    // and handles are up to date.
    EnsureFrameVisible(mModel.GetSelectionCentre());
    mModel.SyncAudition(false);
    SetMode(mMode, true);
}

// Other items, negative ones included, only close the other menus.
void cSampleEditor::OnZoomMenu(int32_t item, cWidgetButton* menu)
{
    CloseMenus(menu);
    if (item == 0)
    {
        ZoomPreset(0, true);
        ShowStatusMessage("Zoom Selection");
    }
    else if (item == 1)
    {
        ZoomPreset(1, true);
        ShowStatusMessage("Zoom All");
    }
}

void cSampleEditor::OnSelectMenu(int32_t item, cWidgetButton* menu)
{
    CloseMenus(menu);
    if (item < 0)
    {
        // A negative item selects nothing but refreshes the entries: with no frames left, all of
        // them are disabled.
        for (int32_t i = 0; i < mSelectMenu->GetItemCount(); ++i)
            mSelectMenu->GetItem(i)->enabled = mModel.GetFrames() > 0 ? 1 : 0;
        return;
    }
    switch (item)
    {
    case kSelectAll:
        mModel.SelectAll();
        ShowStatusMessage("Select All");
        break;
    case kSelectNone:
        mModel.ClearSelection();
        ShowStatusMessage("Select None");
        break;
    case kSelectToEnd:
        mModel.SelectToEnd();
        break;
    case kSelectToStart:
        mModel.SelectToStart();
        break;
    default:
        // An unknown item leaves before the preview and the mode are touched, as the selection has
        // not changed.
        return;
    }
    mModel.SyncAudition(true);
    SetMode(mMode, true);
}

// The page hears of a volume edit before it is made.
void cSampleEditor::OnVolumeMenu(int32_t item, cWidgetButton* menu)
{
    CloseMenus(menu);
    // This also turns away negative items, so the host is not told of an edit when nothing was
    // chosen.
    if (item < kVolumeSilence || item > kVolumeFadeOut)
        return;
    if (mHost)
        mHost->OnEditorModified(this);
    switch (item)
    {
    case kVolumeSilence:
        ReportEdit(mModel.Silence(), "Silence Selection");
        break;
    case kVolumeNormalize:
        ReportEdit(mModel.Normalize(), "Normalize Selection");
        break;
    case kVolumeFadeIn:
        ReportEdit(mModel.FadeIn(), "Fade-in Selection");
        break;
    // After the range check above, only kVolumeFadeOut can arrive here.
    default:
        ReportEdit(mModel.FadeOut(), "Fade-out Selection");
        break;
    }
    UpdateScrollRange();
    SetMode(mMode, true);
}

// The page hears of a Delete or Trim once it is made.
void cSampleEditor::OnDeleteTrim(int32_t, cWidgetButton* button)
{
    CloseMenus(button);
    const bool trim = button->GetTag() == 1;
    const bool done = trim ? mModel.Trim() : mModel.Delete();
    // A failed edit is not announced to the host, though the view is still brought up to date
    // below.
    if (done && mHost)
        mHost->OnEditorModified(this);
    ReportEdit(done, trim ? "Trim Selection" : "Delete Selection");
    UpdateScrollRange();
    // The edit may have changed the length, so the start is set again as the target and shown
    // before the scroll bar is made to follow it.
    mTimeline.SetTargetStart(cTimelineView<double>::kAcross, Across().start);
    mTimeline.ShowStart(cTimelineView<double>::kAcross);
    FollowViewWithScrollBar();
    SetMode(mMode, true);
}

// Commits nothing itself: closing is the host's decision, and the sample is cut to length in
// CommitEdits.
void cSampleEditor::OnDone(int32_t, cWidgetButton* button)
{
    CloseMenus(button);
    if (mHost)
        mHost->ConfirmClose();
}
