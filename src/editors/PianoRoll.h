#pragma once
#include <cstdint>

#include "base/GenString.h"
#include "editors/PatternEditModel.h"
#include "editors/RollWidget.h"
#include "editors/ZoomEasing.h"

class cEventTypeSelectUI;
class cInstrument;
class cMaterial;
class cPatternToolsPanel;
class cPatternToolsUI;
class cPianoRollOwner;
class cQuantizeDialogue;
class cWidgetButton;
class cWidgetScrollBar;
class cWidgetTabbedProperties;
struct cQuantizeGrid;
struct cQuantizeSettings;

// The editor of one part's events: notes on key rows, their velocities, or
// one controller of the part's instrument, in a window of ticks by lane
// values. One finger scrolls, selects, draws, moves, resizes and shifts
// values; two pinch to zoom; the mouse stands in for a finger. Every change
// goes through the embedded pattern edit model and its four-step history.
// Notes touched or drawn are heard on the part's instrument while
// "AuditionNote" is on. The sequencer page makes it, binds parts to it and
// is told when the user is done. Main thread only.
class cPianoRoll : public cRollWidget
{
public:
    // Gestures: idle, scrolling, pinching and drawing are every roll's.
    enum eState : int32_t
    {
        kRuler = 4,
        kMoving = 5,
        kResizing = 6,
        kNoteShift = 7,
        kVelocityShift = 8,
        kControllerShift = 9,
        kSelectTap = 10,
        kRubberBand = 11,
        kKeyStrip = 12,
    };

    // The toolbar's own controls, by column, after those every roll has.
    enum eTool : int32_t
    {
        kToolQuantize = 7,
        kToolDone = 8,
    };

    // The handles after the move handle.
    enum eHandle : int32_t
    {
        kHandleLength = 1,
        kHandleValue = 2,
    };

    enum eZoomItem : int32_t
    {
        kZoomSelection = 0,
        kZoomAll = 1,
        kZoomMin = 2,
    };
    // The "Select" menu's own entry.
    static constexpr int32_t kSelectNote = 2;

    // The lane chooser's keys.
    static constexpr int32_t kLaneKeyNotes = -2;
    static constexpr int32_t kLaneKeyVelocity = -1;

    static constexpr float kMinimumTickSpan = 256.0f;
    static constexpr int32_t kEventLimit = 1000;

    struct cView
    {
        float firstTick = 0.0f;
        float tickSpan = 1024.0f;
        float lowestValue = 0.0f;
        float valueSpan = 127.0f;
    };

    struct cHandle
    {
        cRect rect = {0.0f, 0.0f, 0.0f, 0.0f};    // where it rests
        cRect dragged = {0.0f, 0.0f, 0.0f, 0.0f}; // where it is drawn and touched
        bool visible = false;
    };

    explicit cPianoRoll(cPianoRollOwner* owner);

    // The sequencer page's calls.
    void BindPart(cPatternInstance* part);
    // After the sequencer has taken every posted event: views rebuilt, and
    // the lane chooser filled again for the part (or only the buttons).
    void RebuildForPart(bool refreshChooser);
    // The note lane, zoomed to the whole part at once.
    void ResetViewForPart();
    void RefreshFromRecorder();
    void ForgetHistory();

    // Frames a range with a margin on each side, gliding there when asked.
    void ZoomToTicks(float start, float length, float margin, bool glide);
    void ZoomToValues(float start, float length, float margin, bool glide);
    // A chooser key: notes, velocities or a controller index.
    void SwitchLane(int32_t key);

    // The pattern tools' request to clean, and the quantize dialogue's result.
    void CleanPattern(int32_t kind);
    void QuantizeSelection(const cQuantizeSettings& settings);

    // Widget.
    void OnLayout() override;
    void OnStateChange() override;
    bool Draw(cDrawList& list) override;
    void CancelInput() override;

    // State, for the page and tests.
    cPatternEditModel& GetModel() { return mModel; }
    cPatternInstance* GetPart() const { return mModel.GetPart(); }
    int32_t GetState() const { return mGesture; }
    int32_t GetLane() const { return mModel.GetLane(); }
    cView GetView() const;
    float GetValueRangeLow() const { return mRangeLow; }
    float GetValueRangeHigh() const { return mRangeHigh; }
    float GetMinimumValueSpan() const { return mMinimumValueSpan; }
    bool IsAuditioning() const { return mAudition.sounding; }
    const cRect& GetEditArea() const { return mEditArea; }
    const cRect& GetKeyStrip() const { return mKeyStrip; }
    const cRect& GetRuler() const { return mRuler; }
    const cHandle& GetHandle(int32_t handle) const { return mHandles[handle]; }
    cEventTypeSelectUI* GetLaneChooser() const { return mChooser; }
    cQuantizeDialogue* GetQuantizeDialogue() const { return mQuantize; }
    cPatternToolsUI* GetPatternTools() const { return mPatternTools; }
    int32_t GetDrawnEventCount() const { return mDrawnEvents; }
    float TickToX(float tick) const { return mTimeline.ToPixel(kAcross, tick); }
    float ValueToY(float value) const { return mTimeline.ToPixel(kDown, value); }
    // Clamped into the view.
    float XToTick(float x) const { return mTimeline.ToUnits(kAcross, x); }
    float YToValue(float y) const { return mTimeline.ToUnits(kDown, y); }

protected:
    ~cPianoRoll() override;

private:
    struct cAudition
    {
        bool sounding = false;
        uint32_t voice = 0;
        int32_t note = -1;
        int32_t velocity = 0;
        int32_t slot = 0;
        float secondsLeft = 0.0f;
    };

    // Construction and lanes (PianoRoll.cpp).
    void BuildDialogues();
    void SetLaneRange();
    void UpdateLimits(int32_t axis) override;
    // The key strip's width: a keyboard's, or wider for rows with names.
    float StripWidth() const;

    // View (PianoRollView.cpp).
    void ApplyTarget(bool glide);
    void OnViewMoved() override;
    void UpdateScrollBars();
    intptr_t OnScrollBar(float start, cWidgetScrollBar* bar);
    float ScrollFloor() const;
    float ScrollRangeEnd() const;
    void GetPinchLimits(float limits[2]) const override;
    void ZoomOut(bool glide);
    void StepView();
    void EdgeScroll();
    void UpdateHandles();
    void DragHandle();

    // Touches (PianoRollTouch.cpp).
    bool IsBound() const override { return GetPart() != nullptr; }
    bool FirstFingerDown(cTouch* touch) override;
    bool TouchDownInEditArea(cTouch* touch);
    bool TouchDownOnKeyStrip(cTouch* touch);
    cRect HandleReach(int32_t handle) const;
    bool SecondFingerDown(cTouch* touch) override;
    void FingerMoved() override;
    void FingerUp() override;
    void StartScrolling() override;
    void StartDrawing();
    void CommitHandleDrag();
    void DrawAtHandleTap();
    void ReleaseDraw();
    void TapRuler();
    void CommitRepeatLength();
    void SetState(int32_t state);

    // Audition (PianoRollTouch.cpp).
    void Audition(int32_t note, int32_t velocity, float seconds);
    void StopAudition();

    // Commands (PianoRollCommands.cpp).
    intptr_t OnTool(intptr_t value, cWidgetButton* button);
    void OnMenuItem(int32_t tool, int32_t item) override;
    intptr_t OnSideButton(intptr_t value, cWidgetButton* button);
    void OnLaneChoice(const void* cell, cEventTypeSelectUI* chooser);
    void OnQuantizeChosen(const cQuantizeSettings* settings, void* widget);
    void OnGridRequest(const cQuantizeSettings* settings, cPatternToolsPanel* panel);
    void OnCopyRequest(int32_t patternNumber, cWidgetButton* button);
    void OnCleanRequest(int32_t kind, cWidgetButton* button);
    void OnPatternToolsClosed(int32_t page, cWidgetTabbedProperties* dialogue);
    void CloseMenus(const cWidget* except) override;
    void AfterCommand() override;
    // Buttons, handles and scroll range after the events or selection changed.
    void AfterEdit();
    void RefreshButtons();
    void Delete();
    intptr_t OnDeleteAnswer(intptr_t button, void* alert);
    void Copy();
    void ToggleQuantize();
    void Done();
    // -1 as the menu opens, then the item picked.
    void ZoomMenu(int32_t item);

    // Drawing and the status hint (PianoRollDraw.cpp).
    class cPainter;

    cPianoRollOwner* mOwner;
    cPatternEditModel mModel;

    float mRangeLow = 0.0f;
    float mRangeHigh = 127.0f;
    float mMinimumValueSpan = 7.0f;
    cView mSavedNoteView;
    bool mHasSavedNoteView = false;

    bool mRepeatDrag = false;
    // A handle's press went further than a tap.
    bool mHandleDragged = false;
    float mRepeatTick = 0.0f;

    // Areas, in pixels.
    cRect mEditArea = {0.0f, 0.0f, 0.0f, 0.0f};
    cRect mKeyStrip = {0.0f, 0.0f, 0.0f, 0.0f};
    cRect mRuler = {0.0f, 0.0f, 0.0f, 0.0f};
    cHandle mHandles[kHandleCount];

    cAudition mAudition;

    // The zoom of a held draw.
    cZoomEasing mDrawZoom;

    // What the last frame drew.
    int32_t mDrawnEvents = 0;
    int32_t mNoteCount = 0;
    int32_t mControllerCount = 0;

    // Children.
    cEventTypeSelectUI* mChooser = nullptr;
    cQuantizeDialogue* mQuantize = nullptr;
    cPatternToolsUI* mPatternTools = nullptr;
    cMaterial* mSelectionMaterial = nullptr;
};
