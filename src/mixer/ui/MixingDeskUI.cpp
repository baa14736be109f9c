/*
 * Builds the mixing desk's page, lays out its panel, cheeks and buttons, and passes buttons and
 * keys on to the panel. The mixer's list version tells when channels have changed: drawing and
 * touch both compare it first and bind again before going on. Each drawn frame also feeds the left
 * cheek's meter from the selected channel or the master. After every step the buttons are
 * refreshed, since the panel alone knows which directions remain.
 */
#include "mixer/ui/MixingDeskUI.h"

#include <algorithm>
#include <cmath>

#include "base/CriticalSection.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "mixer/MixingDeskInstrument.h"
#include "mixer/ui/MixingDeskPanelCheek.h"
#include "mixer/ui/MixingDeskPanelMixer.h"
#include "mixer/ui/MixingDeskUIHost.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "ui/InputManager.h"
#include "ui/NavButtonSprites.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetNavButtonUpDown.h"

namespace
{
// A clip hold of the mixer above this lights the lamp.
constexpr float kClipLampLevel = 0.1f;
// The buttons' arrows point across the desk's cheeks.
constexpr int32_t kArrowFlip = 1;
constexpr float kButtonTop = 12.0f;

// Null while there is no widget manager; the callers then go on without a lock.
cCriticalSection* FrameLock()
{
    cWidgetManager* manager = cWidgetManager::GetInstance();
    return manager ? manager->GetFrameLock() : nullptr;
}

// The button sits in the cheek, but the desk keeps the pointer and releases it in its destructor.
cWidgetNavButtonUpDown* MakeButton(cWidget* cheek)
{
    auto* button = new cWidgetNavButtonUpDown();
    button->arrowFlip = kArrowFlip;
    cheek->AddChild(button);
    return button;
}
} // namespace

cMixingDeskUI::cMixingDeskUI()
{
    SetName("MixingDesk");
    ModifyFlags(kWidgetAcceptsKeys, 0, false);
    mPanel = new cMixingDeskPanelMixer(this);
    AddChild(mPanel);
    mLeftCheek = new cMixingDeskPanelCheek(cMixingDeskPanelCheek::kLeft);
    AddChild(mLeftCheek);
    mRightCheek = new cMixingDeskPanelCheek(cMixingDeskPanelCheek::kRight);
    AddChild(mRightCheek);
    mPageButton = MakeButton(mLeftCheek);
    // Of each button's two delegates, repeatDelegate gets the single steps and swipeDelegate the
    // jumps all the way to one end.
    mPageButton->repeatDelegate = cDelegate(this, &cMixingDeskUI::OnPageButton);
    mPageButton->swipeDelegate = cDelegate(this, &cMixingDeskUI::OnPageButtonHeld);
    mViewButton = MakeButton(mRightCheek);
    mViewButton->repeatDelegate = cDelegate(this, &cMixingDeskUI::OnViewButton);
    mViewButton->swipeDelegate = cDelegate(this, &cMixingDeskUI::OnViewButtonHeld);
}

// Releases what the constructor made, the buttons before the cheeks they sit in.
cMixingDeskUI::~cMixingDeskUI()
{
    mPageButton->Release();
    mViewButton->Release();
    mLeftCheek->Release();
    mRightCheek->Release();
    mPanel->Release();
}

cMixingDeskEditor* cMixingDeskUI::Create() { return new cMixingDeskUI(); }

// A deleted instrument stops being shown at once, whichever thread deletes it.
void cMixingDeskUI::ShowInstrument(cMixingDeskInstrument* instrument)
{
    cScopedLockIfAny lock(FrameLock());
    // Showing the same instrument again changes nothing, so touches in progress and the selection
    // survive.
    if (instrument == mInstrument)
        return;
    mInstrument = instrument;
    // Noting the version now keeps the next frame from binding a second time.
    mListVersion = instrument ? instrument->GetMixer()->GetListVersion() : 0;
    // INT32_MAX is no possible selection, whereas -1 is the master, so UpdateCheekMeter is sure to
    // see a change and set the meter's range again.
    mLastSelection = INT32_MAX;
    // Touches under way belong to the old instrument's strips. They are dropped before the panel
    // is brought up to date, which happens here under the lock and doesn't wait for the dirty
    // flag.
    CancelInputRecursive(true);
    mPanel->OnStateChange();
    ModifyFlags(kWidgetStateDirty, 0, true);
}

void cMixingDeskUI::ResetSelection()
{
    cScopedLockIfAny lock(FrameLock());
    if (mInstrument)
        mPanel->ResetSelection();
}

// Runs before drawing and before touches are passed on, because the titles keep pointers to
// channels that a changed list may no longer hold. Input is cancelled first, then OnStateChange
// brings the insert channel into range, and only then does the panel read the new list.
void cMixingDeskUI::RebindIfChanged()
{
    if (!mInstrument || mInstrument->GetMixer()->GetListVersion() == mListVersion)
        return;
    mListVersion = mInstrument->GetMixer()->GetListVersion();
    CancelInputRecursive(true);
    OnStateChange();
    mPanel->OnStateChange();
}

intptr_t cMixingDeskUI::OnPageButton(bool forward, cWidgetNavButtonUpDown*)
{
    forward ? mPanel->PageForward() : mPanel->PageBack();
    RefreshButtons();
    return 0;
}

intptr_t cMixingDeskUI::OnPageButtonHeld(bool forward, cWidgetNavButtonUpDown*)
{
    forward ? mPanel->PageToEnd() : mPanel->PageToStart();
    RefreshButtons();
    return 0;
}

intptr_t cMixingDeskUI::OnViewButton(bool up, cWidgetNavButtonUpDown*)
{
    up ? mPanel->ShowFaders() : mPanel->ShowInsertChain();
    RefreshButtons();
    return 0;
}

intptr_t cMixingDeskUI::OnViewButtonHeld(bool up, cWidgetNavButtonUpDown*)
{
    up ? mPanel->ShowFadersAtTop() : mPanel->ShowInsertChainAtEnd();
    RefreshButtons();
    return 0;
}

// For paging, up means forward and down means back; for the view, up means the faders and down the
// insert chain. A button turns inactive only when neither direction is left.
void cMixingDeskUI::RefreshButtons()
{
    mPageButton->upEnabled = mPanel->CanPageForward();
    mPageButton->downEnabled = mPanel->CanPageBack();
    mPageButton->SetActive(mPageButton->upEnabled || mPageButton->downEnabled);
    mViewButton->upEnabled = mPanel->CanShowFaders();
    mViewButton->downEnabled = mPanel->CanShowInsertChain();
    mViewButton->SetActive(mViewButton->upEnabled || mViewButton->downEnabled);
}

// Both cheeks take the left one's preferred width and the panel gets what remains: with 1024
// pixels and cheeks of 60 it starts at 60 and is 904 wide. On a page narrower than two cheeks its
// width stops at 0.
void cMixingDeskUI::OnLayout()
{
    const cRect& rect = GetRect();
    cVector2 minimum, cheek;
    mLeftCheek->GetSizePreferences(&minimum, &cheek);
    const float height = rect.yMax - rect.yMin;
    mLeftCheek->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, cheek.X, height);
    mRightCheek->SetAnchors(kAnchorsAbsoluteRect, rect.xMax - cheek.X, rect.yMin, cheek.X, height);
    mPanel->SetAnchors(kAnchorsAbsoluteRect, rect.xMin + cheek.X, rect.yMin,
                       std::max(0.0f, rect.xMax - rect.xMin - 2.0f * cheek.X), height);
    const cAtlasSprite& body = gTex8888AtlasTable[NavButtonSprite::kBackground];
    // The buttons are placed in the page's coordinates although they are children of the cheeks,
    // hence the cheek's own position in the sums.
    const float buttonLeft = std::floor((cheek.X - body.width) * 0.5f);
    mPageButton->SetAnchors(kAnchorsAbsoluteRect, rect.xMin + buttonLeft, rect.yMin + kButtonTop, body.width,
                            body.height);
    mViewButton->SetAnchors(kAnchorsAbsoluteRect, rect.xMax - cheek.X + buttonLeft, rect.yMin + kButtonTop, body.width,
                            body.height);
    for (cWidget* child :
         {static_cast<cWidget*>(mPanel), static_cast<cWidget*>(mLeftCheek), static_cast<cWidget*>(mRightCheek),
          static_cast<cWidget*>(mPageButton), static_cast<cWidget*>(mViewButton)})
        child->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
    RefreshButtons();
}

// "InsertFX" is kept inside the list as it is now.
void cMixingDeskUI::OnStateChange()
{
    if (mInstrument)
    {
        // An empty list gives -1, which still is a valid range and leaves the master chosen. With
        // 5 channels an insert channel of 7 becomes 4.
        const int32_t last = mInstrument->GetMixer()->GetChannelCount() - 1;
        mInstrument->SetInsertChannel(std::clamp(mInstrument->GetInsertChannel(), -1, last));
        GetMixingDeskUIHost().SetTitle("Mixer");
    }
    mPanel->ModifyFlags(kWidgetStateDirty, 0, false);
    RefreshButtons();
    mLastSelection = INT32_MAX;
}

void cMixingDeskUI::UpdateCheekMeter()
{
    // The meter shows only beside the insert chain; in the other views it is made transparent but
    // still fed.
    mLeftCheek->SetMeterOpacity(mPanel->GetViewMode() == cMixingDeskPanelMixer::kModeInsert ? 255 : 0);
    const int32_t selection = mPanel->GetSelectedChannel();
    if (selection != mLastSelection)
    {
        mLastSelection = selection;
        // The master and the channels use different ranges, so this is set only when the selection
        // changes.
        mLeftCheek->SetMeterRange(selection < 0);
        RefreshButtons();
    }
    if (!mInstrument)
        return;
    cMixer* mixer = mInstrument->GetMixer();
    const cMixerChannel* channel = selection < 0 ? mInstrument->GetMaster() : mixer->GetChannel(selection);
    if (!channel)
        return;
    // The clip holds belong to the mixer's output, so for a channel both lamps stay dark.
    const bool master = selection < 0;
    mLeftCheek->SetMeterValues(channel->meterLeft, channel->meterRight,
                               master && mixer->GetClipHoldLeft() > kClipLampLevel,
                               master && mixer->GetClipHoldRight() > kClipLampLevel);
}

// Draws nothing itself but does the work of each frame; binding comes first so that the meter
// reads from the current list.
bool cMixingDeskUI::Draw(cDrawList&)
{
    RebindIfChanged();
    UpdateCheekMeter();
    return false;
}

// Hidden, the desk binds again when next drawn: rebinding here would write
// its title over the page shown.
bool cMixingDeskUI::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    RebindIfChanged();
    return cWidget::HandleTouch(type, touch, captor);
}

bool cMixingDeskUI::HandleKey(const cKeyEvent* event)
{
    // Only events with action 1 count as steps; the rest, and all keys while the flag is off, go
    // to the base class.
    if (!HasFlags(kWidgetTakesKeys) || event->action != 1)
        return cWidget::HandleKey(event);
    switch (event->keyCode)
    {
    case kKeyUp:
        mPanel->ShowFaders();
        break;
    case kKeyDown:
        mPanel->ShowInsertChain();
        break;
    case kKeyLeft:
        mPanel->PageBack();
        break;
    case kKeyRight:
        mPanel->PageForward();
        break;
    default:
        // An unknown key leaves before the refresh, as nothing has moved.
        return cWidget::HandleKey(event);
    }
    RefreshButtons();
    return true;
}

void InstallMixingDeskEditorFactory() { SetMixingDeskEditorFactory(&cMixingDeskUI::Create); }
