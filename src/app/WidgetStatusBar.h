#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Delegate.h"
#include "base/GenString.h"
#include "render/FontHandle.h"
#include "render/Image.h"
#include "sequencer/QuantizeSettings.h"
#include "ui/Widget.h"

class cQuantizeDialogue;
class cQuantizeSettingsUI;
class cWidgetButton;
class cSongSettingsPopup;
class cWidgetMainMenu;
class cWidgetStatusBarScreen;

// The strip across the top of the main screen: the back or menu button, the
// page buttons "SONG", "MIXER" and "MANAGE", the song-position screen in the
// free middle, the tools "BPM", "LOOP", "CLICK", "QUANTIZE" and "UNDO", and
// stop, play and record. It owns the main menu that drops below it and shows
// a message or the title in its screen. Drop-down panels take it over
// through a stack of states: while one is open the bar shows a back button
// that runs the panel's handler (and Escape presses it). Space, Home, End,
// Page Up and Page Down drive the song. Where the window is narrow the bar
// leaves out the tools, then the page buttons, but never the menu button:
// the menu holds SONG, MANAGE and the mixer's slot, and while it is open the
// bar shows every tool, in rows under it where one row cannot hold them.
// Main thread only.
class cWidgetStatusBar : public cWidget
{
public:
    // Buttons by tag.
    enum : int32_t
    {
        kBack = 0,
        kMenu = 1,
        kSong = 2,
        kMixer = 3,
        kManage = 4,
        kTempo = 5,
        kLoop = 6,
        kClick = 7,
        kQuantize = 8,
        kUndo = 9,
        kStop = 10,
        kPlay = 11,
        kRecord = 12,
        kButtonCount = 13,
    };

    // Modes.
    enum : int32_t
    {
        kModePage = 0,
        kModeMenuOpen = 1,
        kModeDialogue = 2,
        kModeDialogueWithTransport = 3,
        kModeDisabled = 4,
    };

    static constexpr int32_t kStateCapacity = 8;
    static constexpr int32_t kTextCapacity = 260;
    // Seconds a stopped transport waits for the taps that return to the start.
    static constexpr float kStopTapSeconds = 0.3f;
    static constexpr float kScreenMinimum = 90.0f;

    struct cStateEntry
    {
        cDelegate handler;
        int32_t mode;
    };
    struct cKeptNotice
    {
        std::string text;
        std::string detail;
        float seconds;
        cDelegate tapped;
        // Where the line does not hold it whole, the part of it on the
        // screen (SplitToFit) and how long that part has shown.
        size_t part = 0;
        float partShown = 0.0f;
    };

    cWidgetStatusBar();

    // Saves the handler and mode in force and shows the back button running
    // the given handler, with or without the transport. Beyond eight nested
    // states a push is counted and logged but changes nothing; its pop only
    // uncounts.
    void PushState(const cDelegate& handler, bool withTransport);
    // Puts back the handler and mode of the last push; nothing when none is
    // pushed.
    void PopState();
    // Pushes like PushState, without a handler, and disables the bar.
    void PushDisabledState();
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mMode; }
    int32_t GetStateDepth() const { return mStateDepth; }
    const cDelegate& GetStateHandler() const { return mHandler; }

    // Stores the record-quantize settings and derives the record grid.
    static void ApplyRecordQuantize(const cQuantizeSettings& settings);
    // Whether the record-quantize dialogue or the song-settings popup shows:
    // the main menu dims the whole page while one does.
    bool IsPopupOpen() const;
    cQuantizeDialogue* GetRecordQuantizeDialogue() const { return mQuantizeDialogue; }

    // A message shown for the seconds given (counted in the real time its
    // frames stand for, gFrameElapsed), blinking when asked; it takes the
    // title's place meanwhile.
    void ShowMessage(const char* text, float seconds, bool blink);
    // While held, the message's seconds stand still: what lies over the main
    // screens keeps it from being read, and its time counts from when it can
    // be.
    void HoldMessageTime(bool held);
    void ClearMessageTimer();
    float GetMessageTimer() const { return mMessageTimer; }
    bool IsMessageBlinking() const { return mMessageBlink; }
    const char* GetMessageText() const { return mMessageText.CStr(); }
    // What the screen shows while no message is up; pages write it each frame.
    cGenString& GetTitleText() { return mTitleText; }
    // A notice the user must be able to read and act on (a folder that
    // could not be shown, a version kept aside). It takes the title's place
    // whenever no message is up, so a message meanwhile only puts it off,
    // and a cleared message leaves it; its seconds count only while the bar
    // can be read (below), and a later one waits its turn. Where the line
    // cannot hold it whole it is shown whole in parts, in turn, each for its
    // share of the seconds and at least a message's time. A tap on the
    // screen's text while it shows shows its next part, or ends it and runs
    // tapped with detail, what its line leaves out.
    void KeepNotice(const char* text, const char* detail, float seconds, const cDelegate& tapped);
    // The kept notice on the screen or next to be; "" when none.
    const char* GetKeptNotice() const { return mKept.empty() ? "" : mKept.front().text.c_str(); }
    // The screen shows its text line, the message time is not held and
    // nothing lies over the main screens: an alert or the overlay holds the
    // user's eye, the start-up cover hides the bar.
    bool CanBeRead() const;

    cWidgetMainMenu* GetMainMenu() const { return mMenu; }
    cWidgetStatusBarScreen* GetScreen() const { return mScreen; }
    cWidgetButton* GetButton(int32_t tag) const { return mButtons[tag]; }
    int32_t GetLeftCount() const { return mLeftCount; }
    int32_t GetRightLimit() const { return mRightLimit; }
    // The rows the bar's buttons take: 1, or more while the menu is open in
    // a window too narrow for one; and the rectangle they cover.
    int32_t GetRowCount() const { return mRowCount; }
    cRect GetRowsRect();
    const char* GetQuantizeLabel() const { return mQuantizeLabel.CStr(); }
    const char* GetTempoLabel() const { return mTempoLabel.CStr(); }
    cSongSettingsPopup* GetTempoPopup() const { return mTempoPopup; }
    int32_t GetStopTapThreshold() const { return mStopTapThreshold; }
    // The bar's own height: its background image's.
    static float GetBarHeight();

    // The manual's page, through this opener (the system's by default).
    static void SetURLOpener(bool (*opener)(const char* address));

    void OnLayout() override;
    void OnStateChange() override;
    bool Draw(cDrawList& list) override;
    bool HandleTouch(int32_t type, cTouch* touch, cWidget* captor) override;
    bool HandleKey(const cKeyEvent* event) override;

protected:
    ~cWidgetStatusBar() override;

private:
    cWidgetButton* MakeButton(int32_t tag, const char* label, int32_t mode);
    void LayoutButtons(float rowHeight, float barHeight);
    void CountButtonRoom(float rowHeight);
    void PlaceRightButtons(int32_t mode);
    void AnchorMenu();
    void PlaceScreen();
    void ShowButtons(int32_t mode);
    intptr_t OnButton(intptr_t value, cWidgetButton* button);
    intptr_t OnHelpHold(cWidgetStatusBarScreen* screen);
    intptr_t OnScreenTap(cWidgetStatusBarScreen* screen);
    intptr_t OnUndoAlert(intptr_t index);
    void OnRecordQuantizeChanged(const cQuantizeSettings* settings, cQuantizeSettingsUI* editor);
    void ToggleRecordQuantize(bool show);
    void OnStop(int32_t tapCount);
    void ShowUndoAlert();
    bool HandleTransportKey(int32_t keyCode);
    void AdvanceTimers();
    void AdvanceKeptNotice();
    std::string KeptNoticeLine() const;
    void FollowMenu();
    void RefreshLights();
    // The record quantize's and the tempo's labels, from the model, where
    // its signal was raised (base/ChangeSignal.h), never while drawing.
    void TakeRecordQuantize();
    void TakeTempo();
    void DrawDividers(cDrawList& list);
    void DrawButtonTexts(cDrawList& list);

    void ToggleTempoPopup();

    cSongSettingsPopup* mTempoPopup;
    cQuantizeDialogue* mQuantizeDialogue = nullptr;
    cGenStringFixed<32> mQuantizeLabel;
    cGenStringFixed<16> mTempoLabel;
    cGenStringFixed<kTextCapacity> mTitleText;
    cGenStringFixed<kTextCapacity> mMessageText;
    int32_t mLastMetronomeMode = 3;
    float mScreenReserve;
    cImage mBackground;
    cRect mBackgroundRect = {0.0f, 0.0f, 0.0f, 0.0f};
    float mMessageTimer = 0.0f;
    bool mMessageBlink = false;
    bool mMessageTimeHeld = false;
    std::vector<cKeptNotice> mKept;
    int32_t mMode = kModeMenuOpen;
    int32_t mRightLimit = 9;
    int32_t mLeftCount = 4;
    int32_t mRowCount = 1;
    int32_t mLastTransportState = -1;
    int32_t mStopTapThreshold = 2;
    float mStopTapTimer = 0.0f;
    cFontHandle mLabelFont;
    cWidgetButton* mButtons[kButtonCount] = {};
    cRect mDividers[8] = {};
    cDelegate mHandler;
    cStateEntry mStates[kStateCapacity] = {};
    int32_t mStateDepth = 0;
    cWidgetStatusBarScreen* mScreen;
    cWidgetMainMenu* mMenu;
};
