/*
 * Builds and places the controls both rolls share, and routes their input. A derived roll calls
 * BuildToolbar and BuildScrollControls before the layout methods, which use the controls made
 * there. Menu events pass through OnMenu to the roll's OnMenuItem, and picks are followed by
 * AfterCommand. Touches pass through HandleTouch, which feeds finger positions to the timeline and
 * calls the roll's virtual methods according to mGesture, the state shared between router and
 * roll.
 */
#include "editors/RollWidget.h"

#include <cmath>

#include "base/Delegate.h"
#include "editors/EditorHost.h"
#include "editors/RollButton.h"
#include "platform/os/KeyTable.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "sequencer/Sequencer.h"
#include "ui/InputManager.h"
#include "ui/ToolbarIcons.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetScrollBar.h"

// The derived roll is not built yet at this point, so its overrides cannot answer calls made from
// here.
cRollWidget::cRollWidget(const cTimeline::cSettings& settings) : mTimeline(settings, this) {}

void cRollWidget::StartView(float across, float down, float leastAcross)
{
    // Span and target are set together, so the view starts at this size with nothing left to ease.
    // Only time gets limits here, not the axis down.
    mTimeline.Axis(kAcross).span = mTimeline.Axis(kAcross).targetSpan = across;
    mTimeline.Axis(kDown).span = mTimeline.Axis(kDown).targetSpan = down;
    mTimeline.SetLimits(kAcross, 0.0f, kSongEnd);
    mTimeline.SetSpanLimits(kAcross, leastAcross, kSongEnd);
}

cWidgetComboBox* cRollWidget::GetMenu(int32_t slot) const
{
    // The cast holds because BuildToolbar sets the flag only where it stores a combo box. The slot
    // must be from 0 to 8, as it is not checked.
    return mIsMenu[slot] ? static_cast<cWidgetComboBox*>(mTools[slot]) : nullptr;
}

bool cRollWidget::IsScrollModeOn() const { return mScrollModeToggle->value != 0; }
bool cRollWidget::IsDrawToolOn() const { return mTools[kToolDraw]->value != 0; }

// --- Controls ---

void cRollWidget::BuildToolbar(const cOwnTools& own, const cDelegate& click)
{
    // The order must match eSharedSelectItem, since an item's index is what the menu code
    // compares: "To End" is 3, "Add To" is 5.
    const char* const selectItems[] = {"All", "Inverse", own.selectItem, "To End", "To Start", "Add To"};
    // A row's index is its slot and becomes the control's tag, so the rows must keep the order of
    // eSharedTool.
    const cTool tools[kToolCount] = {
        {"Tools", own.toolsMode, 'T', true, kRollToolsIcon},
        {"History", 0, 'H', true, kRollHistoryIcon, true},
        {"Zoom", 0, 'Z', true, kRollZoomIcon, true, own.zoomItems, own.zoomItemCount},
        {"Select", 0, 'S', true, kRollSelectIcon, true, selectItems, 6},
        {"Draw", kButtonCycle, 'D', true, kRollDrawIcon},
        {"Delete", kButtonPush, kKeyDelete, false, kRollDeleteIcon},
        {"Copy", kButtonPush, 'C', true, kRollCopyIcon},
        own.last[0],
        own.last[1],
    };
    // Menus report to OnMenu, not to the click delegate the buttons get.
    const cDelegate menu(this, &cRollWidget::OnMenu);
    for (int32_t slot = 0; slot < kToolCount; ++slot)
    {
        const cTool& tool = tools[slot];
        // Menus wait for the second pass, so they follow all the buttons as children, while each
        // control still lands in its own slot of mTools.
        if (tool.menu)
            continue;
        cWidgetButton* button =
            CreateRollButton(tool.name, tool.mode, slot, click, kRollButtonSkin, kRollButtonSkinLit);
        SetRollButtonIcon(button, tool.icon);
        if (tool.character)
            button->SetCharShortcut(tool.shortcut);
        else
            button->SetKeyShortcut(tool.shortcut);
        AddChild(button);
        button->Release();
        mTools[slot] = button;
    }
    for (int32_t slot = 0; slot < kToolCount; ++slot)
    {
        const cTool& tool = tools[slot];
        if (!tool.menu)
            continue;
        cWidgetComboBox* list = CreateRollMenu(tool.name, slot, tool.itemCount, tool.shortcut, tool.icon, menu);
        // "History" has no items here, so the loop is skipped; HistoryMenu fills the list each
        // time it opens.
        for (int32_t item = 0; item < tool.itemCount; ++item)
            list->AddItem(tool.items[item], item, true);
        AddChild(list);
        list->Release();
        mTools[slot] = list;
        mIsMenu[slot] = true;
    }
}

void cRollWidget::BuildScrollControls(const cControls& controls, const cDelegate& side, const cDelegate& scroll)
{
    // Kept for later: the layout methods and the status messages read it.
    mControls = controls;
    // No label: the toggle is known by its place and its key, and its icon
    // keeps to the middle of its corner, where no bar beside it covers any.
    mScrollModeToggle =
        CreateRollButton("", kButtonCycle, controls.scrollModeTag, side, kRollButtonSkin, kRollButtonSkinLit);
    const cAtlasSprite* icon = &gTex8888AtlasTable[controls.scrollModeIcon];
    mScrollModeToggle->icon.SetSprites(icon, icon, nullptr);
    mScrollModeToggle->litIcon.SetSprites(icon, icon, nullptr);
    mScrollModeToggle->SetCharShortcut('P');
    AddChild(mScrollModeToggle);
    mScrollModeToggle->Release();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        mBars[axis] = CreateScrollBar(axis == kDown, true);
        mBars[axis]->windowMovedDelegate = scroll;
        AddChild(mBars[axis]);
        mBars[axis]->Release();
        mTimeline.AttachScrollBar(axis, mBars[axis]);
    }
    for (int32_t vertical = 0; vertical < 2; ++vertical)
        for (int32_t in = 0; in < 2; ++in)
        {
            // The tags are 0 and 1 for "+" and "-" across, 2 and 3 for the same down. The toggle's
            // tag goes to the same delegate, so it needs another number. Despite its name, an "in"
            // of 0 is the button that zooms in.
            cWidgetButton* button = CreateRollButton(in == 0 ? "+" : "-", kButtonPush, vertical * 2 + in, side,
                                                     kRollButtonSkin, kRollButtonSkinLit);
            FitRollButtonSkin(button);
            AddChild(button);
            button->Release();
            mZoomButtons[vertical][in] = button;
        }
}

void cRollWidget::LayoutToolbar(const cRect& toolbar)
{
    mToolbar = toolbar;
    const float slotWidth = (toolbar.xMax - toolbar.xMin) / float(kToolCount);
    const float height = toolbar.yMax - toolbar.yMin;
    const auto place = [&](cWidget* control, int32_t slot) {
        // Starts are rounded down, and the extra pixel closes the gaps this could leave. On a
        // toolbar 1000 wide from 0, slot 1 runs from 111 to 223 and slot 2 starts at 222.
        control->SetAnchors(kAnchorsAbsoluteRect, std::floor(toolbar.xMin + float(slot) * slotWidth), toolbar.yMin,
                            std::floor(slotWidth) + 1.0f, height);
    };
    // Draw, Delete and Copy close up: with Draw hidden, Delete takes slot 4 and Copy slot 5. Lay
    // out again after showing or hiding one of them.
    int32_t next = kToolDraw;
    for (int32_t slot = 0; slot < kToolCount - 1; ++slot)
    {
        if (slot < kToolDraw || slot > kToolDraw + 2)
            place(mTools[slot], slot);
        else if (mTools[slot]->IsVisible())
            place(mTools[slot], next++);
    }
    cWidgetButton* last = mTools[kToolCount - 1];
    if (mControls.lastFlushRight)
        last->SetAnchors(kAnchorsAbsoluteRect, std::floor(toolbar.xMax - slotWidth), toolbar.yMin,
                         std::floor(slotWidth), height);
    else
        place(last, kToolCount - 1);
}

void cRollWidget::PlaceScrollBars(const cRect& area, float size)
{
    const float width = area.xMax - area.xMin;
    const float height = area.yMax - area.yMin;
    // Buttons need a bar longer than the two of them. With a size of 20, a width of 300 leaves a
    // bar of 260 and buttons at 260 and 280; a width of 40 gives the bar everything and hides
    // them.
    const bool across = width > 2.0f * size;
    const bool down = height > 2.0f * size;
    const float barWidth = across ? width - 2.0f * size : width;
    const float barHeight = down ? height - 2.0f * size : height;
    // The bars start at the area's edges and lie outside it, so the caller must leave a strip of
    // this size below and to the right.
    mBars[kAcross]->SetAnchors(kAnchorsAbsoluteRect, area.xMin, area.yMax, barWidth, size);
    mBars[kDown]->SetAnchors(kAnchorsAbsoluteRect, area.xMax, area.yMin, size, barHeight);
    for (int32_t in = 0; in < 2; ++in)
    {
        const float place = float(mControls.plusFirst ? in : 1 - in) * size;
        mZoomButtons[0][in]->SetVisible(across);
        mZoomButtons[1][in]->SetVisible(down);
        mZoomButtons[0][in]->SetAnchors(kAnchorsAbsoluteRect, area.xMin + barWidth + place, area.yMax, size, size);
        mZoomButtons[1][in]->SetAnchors(kAnchorsAbsoluteRect, area.xMax, area.yMin + barHeight + place, size, size);
    }
}

void cRollWidget::CloseMenus(const cWidget* except)
{
    // GetMenu gives null for the plain buttons, which skips them. A null exception closes every
    // open menu.
    for (int32_t slot = 0; slot < kToolCount; ++slot)
        if (cWidgetComboBox* menu = GetMenu(slot); menu && menu != except && menu->IsMenuOpen())
            menu->CancelInput();
}

intptr_t cRollWidget::OnMenu(intptr_t value, cWidgetButton* menu)
{
    const int32_t item = int32_t(value);
    if (item < 0)
    {
        // An open menu hangs over the roll's other controls and takes their touches.
        RaiseChild(menu);
        CloseMenus(menu);
    }
    // The tag is the slot BuildToolbar gave the menu. Opening is passed on too, so the roll can
    // refresh the entries, but only a pick counts as a command.
    OnMenuItem(menu->GetTag(), item);
    if (item >= 0)
        AfterCommand();
    return 0;
}

void cRollWidget::WaitForSequencerEvents()
{
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->WaitForEvents();
}

void cRollWidget::ZoomAround(int32_t axis, float centre, bool in)
{
    // Works from the target, not the span shown, so quick presses add up while the view still
    // eases: 1000, 500, 250. Around a centre of 600, the step to 500 shows 350 to 850.
    const float span = mTimeline.Axis(axis).targetSpan * (in ? 0.5f : 2.0f);
    mTimeline.ZoomTo(axis, centre - span * 0.5f, span, 0.0f, true);
}

// "Add To" shows its mode as the menu opens and says so when toggled.
bool cRollWidget::OpenSelectMenuOrToggleAddTo(int32_t item, const bool (&enabled)[kSelectCommands])
{
    cWidgetComboBox* menu = GetMenu(kToolSelect);
    if (item < 0)
    {
        // Covers the first five entries only; "Add To" is not among them and keeps its state.
        for (int32_t entry = 0; entry < kSelectCommands; ++entry)
            menu->GetItem(entry)->enabled = enabled[entry];
        menu->SetSelectedItem(mAddToSelection ? kSelectAddTo : -1);
        return true;
    }
    // False hands the pick back to SelectMenu, which runs the command with that index.
    if (item != kSelectAddTo)
        return false;
    mAddToSelection = !mAddToSelection;
    GetEditorHost().ShowStatusMessage(mAddToSelection ? mControls.addToOn : mControls.addToOff,
                                      cEditorHost::kMessageSeconds);
    return true;
}

void cRollWidget::ShowSelectionCount(int32_t count, const char* verb) const
{
    cGenStringFixed<96> text;
    // Zero takes the plural, as in "0 events".
    text.Printf("%d %s %s", int(count), count == 1 ? mControls.thing : mControls.things, verb);
    GetEditorHost().ShowStatusMessage(text.CStr(), cEditorHost::kMessageSeconds);
}

// --- Fingers ---

bool cRollWidget::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // Child controls get the touch first, unless the roll itself has captured it.
    if (captor != this && cWidget::HandleTouch(type, touch, captor))
        return true;
    if (!IsBound())
        return false;
    // Read before the switch, because the calls below may change which fingers the timeline holds.
    const bool mine = mTimeline.IsGestureTouch(touch->id);
    switch (type)
    {
    case kTouchDown:
        if (mGesture == kIdle)
            return FirstFingerDown(touch);
        return !mine && SecondFingerDown(touch);
    case kTouchMove:
        // A finger the timeline still knows is swallowed while idle, without any effect.
        if (!mine || mGesture == kIdle)
            return mine;
        if (touch->id == mTimeline.SecondTouch())
            mTimeline.MoveSecond(touch->position);
        else
            mTimeline.Remember(touch->position);
        if (mGesture == kPinching)
        {
            float limits[2];
            GetPinchLimits(limits);
            mTimeline.Pinch(mTimeline.Point(), mTimeline.SecondPoint(), limits);
            OnViewMoved();
        }
        else
            FingerMoved();
        return true;
    case kTouchUp:
        // A finger outside the gesture is left for others to handle.
        if (!mine)
            return false;
        if (mGesture == kPinching)
        {
            // The other finger goes on scrolling.
            mTimeline.LiftPinchFinger(touch->id);
            StartScrolling();
        }
        else if (touch->id == mTimeline.FirstTouch())
        {
            // The last position is stored first, so that FingerUp sees where the finger left. A
            // second finger lifted outside a pinch is taken but does nothing.
            mTimeline.Remember(touch->position);
            FingerUp();
        }
        return true;
    default:
        return false;
    }
}
