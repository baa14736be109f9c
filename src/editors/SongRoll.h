#pragma once
#include <cstdint>

#include "base/GenString.h"
#include "editors/InstrumentTrackCommands.h"
#include "editors/RollWidget.h"
#include "editors/SongEditModel.h"

class cInstrumentPackage;
class cMaterial;
class cPartPropertiesUI;
class cPattern;
class cSongRollOwner;
class cSongToolsUI;
class cTrackList;
class cWidgetButton;
class cWidgetScrollBar;
struct cAtlasSprite;

// The arrangement editor: the song's tracks as rows and their parts as
// coloured bars on a time axis, with a bar ruler above, a track header column
// on the left and a toolbar along the bottom. One finger scrolls, selects,
// moves, resizes, draws and splits parts; two pinch to zoom; the mouse
// stands in for a finger. Every change goes through the embedded song edit
// model and its history. The sequencer page makes it, binds it to the
// song's track list and refreshes it when recording changed parts; the main
// UI adds, swaps and removes instruments through it. Main thread only.
class cSongRoll : public cRollWidget, public cInstrumentTrackCommands
{
public:
    // Gestures: idle, scrolling, pinching and drawing are every roll's.
    enum eTouchMode : int32_t
    {
        kLoopMarker = 4,
        kMoving = 5,
        kResizing = 6,
        kTrackMoving = 7,
        kHeaderDrag = 8,
        kMuteDrag = 9,
        kSoloDrag = 10,
        kTapped = 11,
        kRubberBand = 12,
    };

    // The toolbar's own controls, by slot, after those every roll has.
    enum eTool : int32_t
    {
        kToolMore = 7,
        kToolEdit = 8,
    };

    // The header panel's columns.
    enum ePanelColumn : int32_t
    {
        kColumnMute = 0,
        kColumnSolo = 1,
        kColumnInput = 2,
        kColumnDelete = 3,
        kColumnAdd = 4,
        kColumnCount = 5,
    };

    // The handles after the move handle.
    enum eHandle : int32_t
    {
        kHandleResize = 1,
        kHandleTrackMove = 2,
    };

    // The entries of the menus.
    enum eZoomItem : int32_t
    {
        kZoomLoop = 0,
        kZoomSelection = 1,
        kZoomAll = 2,
        kZoomMin = 3,
    };
    // The "Select" menu's own entry.
    static constexpr int32_t kSelectTrack = 2;
    enum eMoreItem : int32_t
    {
        kMoreProperties = 0,
        kMoreJoin = 1,
        kMoreSplit = 2,
        kMoreLoopToSelection = 3,
    };
    // The song tools' requests.
    enum eSongToolsCommand : int32_t
    {
        kNewSong = 0,
        kClearUnusedPatterns = 1,
    };

    struct cView
    {
        float left = 0.0f; // ticks
        float top = 0.0f;  // rows
        float width = 1024.0f;
        float rows = 6.0f;
    };

    struct cHandle
    {
        const cAtlasSprite* sprite = nullptr;
        cVector2 home = {0.0f, 0.0f};
        cVector2 position = {0.0f, 0.0f};
        cRect touchRect = {0.0f, 0.0f, 0.0f, 0.0f};
        bool visible = false;
        float alpha = 0.0f; // 0..255
    };

    static constexpr float kMinimumWidth = 8192.0f;
    static constexpr float kMinimumRows = 6.0f;
    static constexpr int32_t kMaxTracks = cSongEditModel::kMaxTracks;
    static constexpr int32_t kMaxTracksPerInstrument = cSongEditModel::kMaxTracksPerInstrument;

    explicit cSongRoll(cSongRollOwner* owner);

    // Binding and the page's calls.
    // Binds the model (which forgets its history); with resetView the rows
    // start again from the top.
    void SetTrackList(cTrackList* tracks, bool resetView);
    // Recording changed parts: every view refilled.
    void Refresh();
    void CommitPatternEdit(cPattern* edited, const cPattern* backup);
    // The main UI's instrument changes, each an undoable step. Adding is
    // refused (false) when the song has 64 tracks.
    bool AddInstrumentTrack(cInstrumentPackage* package, const char* name, int32_t slot) override;
    void ReplaceTrackInstrument(cInstrumentPackage* package, const char* name, int32_t slot) override;
    bool RemoveInstrumentTrack(int32_t slot) override;
    // Frames a range with a margin on each side, eased when animated.
    void ZoomToRange(float start, float length, float margin, bool animate);
    void ZoomRows(float top, float rows, float margin, bool animate);
    void SetPanelExpanded(bool expanded);

    // The song tools' and part properties' results.
    void OnSongToolsCommand(int32_t command);
    void OnSongToolsClosed();
    void OnSongToolsZoom() { ZoomOut(); }

    // Widget.
    void OnLayout() override;
    void OnStateChange() override;
    bool Draw(cDrawList& list) override;
    void CancelInput() override;

    // View and state, for the page and tests.
    cSongEditModel& GetModel() { return mModel; }
    cTrackList* GetTrackList() const { return mTracks; }
    cView GetView() const { return ViewOf(false); }
    cView GetTargetView() const { return ViewOf(true); }
    int32_t GetTouchMode() const { return mGesture; }
    bool IsPanelExpanded() const { return mPanelExpanded; }
    const cRect& GetRollArea() const { return mRollArea; }
    const cRect& GetRuler() const { return mRuler; }
    const cRect& GetHeaderColumn() const { return mHeaderColumn; }
    const cHandle& GetHandle(int32_t handle) const { return mHandles[handle]; }
    cSongToolsUI* GetSongTools() const { return mSongTools; }
    cPartPropertiesUI* GetPartProperties() const { return mPartProperties; }
    cWidgetButton* GetPanelToggle() const { return mPanelToggle; }
    // Pixels of the header panel's column for a row, for the page and tests.
    cRect GetPanelCell(int32_t column, float row) const;
    float TickToX(float tick) const;
    float RowToY(float row) const;
    float XToTick(float x) const { return mTimeline.ToUnits(kAcross, x); }

protected:
    ~cSongRoll() override;

private:
    // Construction and layout.
    void BuildSideControls();
    cView ViewOf(bool target) const;
    cSongViewInfo GetViewInfo() const;

    // View.
    void UpdateLimits(int32_t axis) override;
    void OnViewMoved() override { UpdateScrollRanges(); }
    void GetPinchLimits(float limits[2]) const override;
    void SetStart(int32_t axis, float start, bool animate);
    void UpdateScrollRanges();
    void BringRowIntoView(float row);
    void ScrollToSelection();
    void ZoomOut();

    // The per-frame update.
    void Update();
    void FollowPlayback();
    void EdgeScroll();
    void ReapplyDrag();
    void UpdateHandles();

    // Touches.
    bool IsBound() const override { return mTracks != nullptr; }
    bool FirstFingerDown(cTouch* touch) override;
    bool TouchDownInParts(cTouch* touch);
    bool TouchDownInHeader(cTouch* touch);
    bool TouchDownInRuler(cTouch* touch);
    void FingerMoved() override;
    void FingerUp() override;
    bool SecondFingerDown(cTouch* touch) override;
    void StartScrolling() override;
    void StartDrawing();
    void StartRubberBand();
    void Drag();
    void CommitDrag();
    void DragHeader();
    void DragMuteSolo();
    void DragLoopMarker();
    void CommitLoopMarker();
    void ToggleMuteSolo(int32_t row, int32_t state);
    void PanelTap(int32_t column, int32_t row);
    void SetSongPosition(float tick);
    void EndGesture();

    // Commands (the toolbar and menus).
    intptr_t OnTool(intptr_t value, cWidgetButton* button);
    void OnMenuItem(int32_t tool, int32_t item) override;
    intptr_t OnSideButton(intptr_t value, cWidgetButton* button);
    intptr_t OnScrollBar(float start, cWidgetScrollBar* bar);
    void AfterCommand() override;
    void RefreshToolbar();
    void Delete();
    void Copy();
    void Edit();
    // -1 as the menu opens, then the entry picked.
    void ZoomMenu(int32_t item);
    void MoreMenu(int32_t item);
    void LoopToSelection();
    void ZoomButtonPressed(bool vertical, bool in);
    void BuildDialogues();
    void ToggleSongTools();
    void OnClearRequest(int32_t kind);

    // Drawing and the status text (SongRollDraw.cpp).
    class cPainter;

    cSongRollOwner* mOwner;
    cSongToolsUI* mSongTools = nullptr;
    cPartPropertiesUI* mPartProperties = nullptr;
    cSongEditModel mModel;
    cTrackList* mTracks = nullptr;
    cMaterial* mBackground = nullptr;

    // Header panel metrics.
    float mPanelWidth = 0.0f;
    float mPanelColumnWidth = 0.0f;
    float mLowestRow = 0.0f;
    bool mPanelExpanded = false;

    // The gesture.
    bool mSelectionChanged = false; // the gesture changed the saved selection
    float mDragAccumulator = 0.0f;
    int32_t mLastMuteRow = -1;

    // Areas, in pixels.
    cRect mHeaderColumn = {0.0f, 0.0f, 0.0f, 0.0f};
    cRect mHeaderWithPanel = {0.0f, 0.0f, 0.0f, 0.0f};
    cRect mRuler = {0.0f, 0.0f, 0.0f, 0.0f};
    cRect mRollArea = {0.0f, 0.0f, 0.0f, 0.0f};
    cRect mPartsTouchArea = {0.0f, 0.0f, 0.0f, 0.0f};

    cHandle mHandles[kHandleCount];

    // Loop-marker drag.
    float mLoopBegin = 0.0f;
    float mLoopEnd = 0.0f;
    int32_t mLoopMarker = 0; // 0 begin, 1 end
    bool mLoopMarkerMoved = false;

    // Children.
    cWidgetButton* mPanelToggle = nullptr;
    cWidgetButton* mFollowToggle = nullptr;
};
