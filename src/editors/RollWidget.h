#pragma once
#include <cstdint>

#include "base/GenString.h"
#include "ui/HistoryMenuItems.h"
#include "ui/TimelineView.h"
#include "ui/Widget.h"

class cDelegate;
class cWidgetButton;
class cWidgetComboBox;
class cWidgetScrollBar;

// What the piano roll and the song roll share. A timeline of ticks across
// and lane values or track rows down fills the roll's area; along the bottom
// runs a toolbar of nine slots (the "Tools" button, the "History", "Zoom"
// and "Select" menus, the "Draw" tool, then the roll's own); scroll bars
// with their zoom buttons frame the area, and the scroll-mode toggle makes a
// drag scroll. Fingers reach the roll's gestures through one router: while
// idle a finger starts one, a second finger may start a pinch, and lifting
// one finger of a pinch goes on scrolling with the other. Each roll passes
// its controls and says what its gestures do. Main thread only.
class cRollWidget : public cWidget, protected cTimelineView<float>::cOwner
{
public:
    // The toolbar's slots both rolls fill alike; each fills the last two.
    enum eSharedTool : int32_t
    {
        kToolTools = 0,
        kToolHistory = 1,
        kToolZoom = 2,
        kToolSelect = 3,
        kToolDraw = 4,
        kToolDelete = 5,
        kToolCopy = 6,
        kToolCount = 9,
    };

    // The gestures every roll has; each numbers its others from 4.
    enum eSharedGesture : int32_t
    {
        kIdle = 0,
        kScrolling = 1,
        kPinching = 2,
        kDrawing = 3,
    };

    // The "Select" menu's entries; the third is each roll's own.
    enum eSharedSelectItem : int32_t
    {
        kSelectAll = 0,
        kSelectInverse = 1,
        kSelectToEnd = 3,
        kSelectToStart = 4,
        kSelectAddTo = 5,
    };

    // The three drag handles of a selection: the first moves it in time.
    enum eSharedHandle : int32_t
    {
        kHandleMove = 0,
        kHandleCount = 3,
    };

    // Where every song ends, in ticks: the views' time runs no farther.
    static constexpr float kSongEnd = 512000.0f;

    cWidgetButton* GetTool(int32_t slot) const { return mTools[slot]; }
    // Null for a button.
    cWidgetComboBox* GetMenu(int32_t slot) const;
    cWidgetButton* GetScrollModeToggle() const { return mScrollModeToggle; }
    cWidgetButton* GetZoomButton(bool vertical, bool in) const { return mZoomButtons[vertical ? 1 : 0][in ? 0 : 1]; }
    cWidgetScrollBar* GetScrollBar(bool vertical) const { return mBars[vertical ? 1 : 0]; }
    bool IsScrollModeOn() const;
    bool IsDrawToolOn() const;
    bool IsAddToSelection() const { return mAddToSelection; }
    const char* GetHint() const { return mHint.CStr(); }

    bool HandleTouch(int32_t type, cTouch* touch, cWidget* captor) override;

protected:
    using cTimeline = cTimelineView<float>;
    static constexpr int32_t kAcross = cTimeline::kAcross;
    static constexpr int32_t kDown = cTimeline::kDown;

    // A control of the toolbar: a button of the mode, or a menu of the
    // items; a character or a key for its shortcut; its icon.
    struct cTool
    {
        const char* name;
        int32_t mode;
        int32_t shortcut;
        bool character;
        int32_t icon;
        bool menu = false;
        const char* const* items = nullptr;
        int32_t itemCount = 0;
    };

    // The "Select" menu's five commands on the roll's model.
    static constexpr int32_t kSelectCommands = 5;
    template <class tModel>
    struct cSelectCommands
    {
        bool (tModel::*run[kSelectCommands])();
        int32_t (tModel::*count)() const;
    };

    // Where the roll's own controls go and what its menus say.
    struct cControls
    {
        int32_t scrollModeIcon;
        int32_t scrollModeTag;
        // The zoom buttons beside a bar: "+" first, or "-".
        bool plusFirst;
        // The last slot's control ends flush with the roll's right edge.
        bool lastFlushRight;
        // What is selected, one and more; what "Add To" says on and off.
        const char* thing;
        const char* things;
        const char* addToOn;
        const char* addToOff;
    };

    explicit cRollWidget(const cTimeline::cSettings& settings);

    // What a roll's toolbar has of its own: how the "Tools" button acts, the
    // "Zoom" menu's items, the "Select" menu's third item, and the controls
    // of the last two slots.
    struct cOwnTools
    {
        int32_t toolsMode;
        const char* const* zoomItems;
        int32_t zoomItemCount;
        const char* selectItem;
        cTool last[kToolCount - kToolCopy - 1];
    };

    // The toolbar's buttons in slot order, then its menus.
    void BuildToolbar(const cOwnTools& own, const cDelegate& click);
    // Then, over any controls of the roll's own: the scroll-mode toggle, the
    // bars and the zoom buttons, which report to the side delegate (the bars
    // to the scroll delegate).
    void BuildScrollControls(const cControls& controls, const cDelegate& side, const cDelegate& scroll);
    // Slots of equal width along the bottom; of the Draw tool's slot and the
    // two after it only the controls shown take slots, in order.
    void LayoutToolbar(const cRect& toolbar);
    // The bars along the area's bottom and right edges, each with its pair
    // of zoom buttons at its end where the area has room for them.
    void PlaceScrollBars(const cRect& area, float size);
    // The view's first spans; time runs from the song's start to its end,
    // shown no narrower than the least span across.
    void StartView(float across, float down, float leastAcross);
    // The toolbar's menus close, all but the one given.
    virtual void CloseMenus(const cWidget* except);
    // The "History" menu on the roll's model: -1 as it opens, then the
    // entry picked, which goes to that step ("..." undoes them all).
    template <class tModel>
    void HistoryMenu(tModel& model, int32_t item)
    {
        static_assert(tModel::kHistorySteps <= cHistoryMenuItems::kSteps);
        if (item >= 0)
        {
            model.GoToHistoryStep(cHistoryMenuItems::StepOf(item, model.GetStepCount()));
            return;
        }
        const char* names[cHistoryMenuItems::kSteps] = {};
        for (int32_t step = 0; step < model.GetStepCount(); ++step)
            names[step] = model.GetStep(step)->GetName();
        mHistoryItems.Fill(*GetMenu(kToolHistory), model.GetStepCount(), model.GetCurrentStep(), names);
    }
    // Until the sequencer has taken every event posted to it.
    static void WaitForSequencerEvents();
    // "+" halves the span about the centre, "-" doubles it, easing there.
    void ZoomAround(int32_t axis, float centre, bool in);
    // The "Select" menu: -1 as it opens, with the entries the model can
    // run now; then the entry picked, which says how many it selected.
    template <class tModel>
    void SelectMenu(tModel& model, const cSelectCommands<tModel>& commands, const bool (&enabled)[kSelectCommands],
                    int32_t item)
    {
        if (OpenSelectMenuOrToggleAddTo(item, enabled) || item >= kSelectCommands)
            return;
        // Taken out first: GCC's bounds check misreads a call through an
        // array element of member pointers and indexes wild memory.
        bool (tModel::*const run)() = commands.run[item];
        if ((model.*run)())
            ShowSelectionCount((model.*commands.count)(), "selected");
    }
    // A tap on a thing (or on nothing) in the roll's area: the selection is
    // kept aside, then with "Add To" on the thing joins or leaves it, else it
    // alone is selected. False for a tap on nothing with "Add To" on, which
    // starts a rubber band instead.
    template <class tModel, class tView>
    bool TapSelect(tModel& model, tView* hit, void (tModel::*toggle)(tView*), void (tModel::*select)(tView*, bool))
    {
        model.SaveSelection();
        if (mAddToSelection)
        {
            if (!hit)
                return false;
            (model.*toggle)(hit);
            return true;
        }
        model.ClearSelection();
        if (hit)
            (model.*select)(hit, true);
        return true;
    }
    // "%d event %s", "%d events %s" (or parts) as the status message.
    void ShowSelectionCount(int32_t count, const char* verb) const;

    // A menu of the toolbar reports -1 as it opens, then the item picked,
    // after which the roll's state catches up.
    virtual void OnMenuItem(int32_t tool, int32_t item) = 0;
    virtual void AfterCommand() = 0;

    // What the router asks of the roll.
    virtual bool IsBound() const = 0;
    virtual bool FirstFingerDown(cTouch* touch) = 0;
    virtual bool SecondFingerDown(cTouch* touch) = 0;
    virtual void FingerMoved() = 0;
    virtual void FingerUp() = 0;
    virtual void StartScrolling() = 0;
    // The longest span a pinch may show on each axis.
    virtual void GetPinchLimits(float limits[2]) const = 0;
    // The view moved by a gesture or a command: what follows it.
    virtual void OnViewMoved() = 0;

    cTimeline mTimeline;
    int32_t mGesture = kIdle;
    bool mAddToSelection = false;
    cRect mToolbar = {0.0f, 0.0f, 0.0f, 0.0f};
    cWidgetButton* mTools[kToolCount] = {};
    cWidgetButton* mScrollModeToggle = nullptr;
    cWidgetButton* mZoomButtons[2][2] = {}; // [vertical][in, out]
    cWidgetScrollBar* mBars[2] = {nullptr, nullptr};
    cGenStringFixed<160> mHint;

private:
    intptr_t OnMenu(intptr_t value, cWidgetButton* menu);
    bool OpenSelectMenuOrToggleAddTo(int32_t item, const bool (&enabled)[kSelectCommands]);

    cControls mControls = {};
    bool mIsMenu[kToolCount] = {};
    cHistoryMenuItems mHistoryItems;
};
