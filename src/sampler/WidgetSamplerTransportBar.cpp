/*
 * Gives the sampler page its stop, play and loop buttons and drives the shared audition player
 * with them. Clicks arrive in one handler that picks the action by the button's tag, under the
 * audio lock. Each draw refreshes the lit and enabled states from the player and the page's
 * sample, and also counts down the time in which a stop changes how many taps reset the selection.
 */
#include "sampler/WidgetSamplerTransportBar.h"

#include "audio/AudioLock.h"
#include "base/FrameRequest.h"
#include "mixer/AuditionPlayer.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "sampler/SampleEditor.h"
#include "sampler/SamplerSprites.h"
#include "sampler/WidgetSampler.h"
#include "ui/WidgetButton.h"

namespace
{
// Left and top from the bar's start, then width and height.
constexpr uint32_t kAnchorsFromParent = 0x1133;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

bool IsAuditionPlaying() { return gAuditionPlayer && gAuditionPlayer->IsActive(); }
} // namespace

cWidgetSamplerTransportBar::cWidgetSamplerTransportBar(cWidgetSampler& page) : mPage(page)
{
    SetName("TransportBar");
    AddButton(kStop, kButtonPush, SamplerSprite::kStopIcon);
    AddButton(kPlay, kButtonPush, SamplerSprite::kPlayIcon);
    AddButton(kLoop, kButtonCycle, SamplerSprite::kLoopIcon);
}

// AddButton keeps the creation reference of each button, so the pointers in mButtons stay valid
// until it is released here.
cWidgetSamplerTransportBar::~cWidgetSamplerTransportBar()
{
    for (cWidgetButton* button : mButtons)
        button->Release();
}

// The index serves as both the array slot and the tag, which is how OnButton tells the buttons
// apart.
void cWidgetSamplerTransportBar::AddButton(int32_t index, int32_t mode, int icon)
{
    auto* button = new cWidgetButton(mode, Sprite(SamplerSprite::kTransportButton), nullptr);
    const cAtlasSprite* pressed = Sprite(SamplerSprite::kTransportButtonPressed);
    button->litBackground.SetSprites(pressed, pressed, nullptr);
    button->icon.SetSprites(Sprite(icon), Sprite(icon), nullptr);
    button->litIcon.SetSprites(Sprite(icon), Sprite(icon), nullptr);
    button->SetTag(index);
    button->clickDelegate = cDelegate(this, &cWidgetSamplerTransportBar::OnButton);
    mButtons[index] = button;
    AddChild(button);
}

float cWidgetSamplerTransportBar::GetBarWidth() const
{
    // Neighbours overlap by one unit, so the step is the width less one: buttons 40 wide start at
    // 0, 39 and 78. OnLayout uses the same step.
    return (Sprite(SamplerSprite::kTransportButton)->width - 1.0f) * float(kButtonCount);
}

float cWidgetSamplerTransportBar::GetBarHeight() const { return Sprite(SamplerSprite::kTransportButton)->height; }

bool cWidgetSamplerTransportBar::IsLoopOn() const { return mButtons[kLoop]->value != 0; }

void cWidgetSamplerTransportBar::OnLayout()
{
    const cAtlasSprite* image = Sprite(SamplerSprite::kTransportButton);
    for (int32_t i = 0; i < kButtonCount; ++i)
        mButtons[i]->SetAnchors(kAnchorsFromParent, float(i) * (image->width - 1.0f), 0.0f, image->width,
                                image->height);
}

bool cWidgetSamplerTransportBar::Draw(cDrawList&)
{
    FollowRewindTimer();
    const bool withSample = mPage.GetSample() != nullptr;
    // Follows the player and not the clicks, so the light also goes out when the sample ends by
    // itself.
    const int32_t lit = withSample && IsAuditionPlaying() ? 1 : 0;
    mButtons[kPlay]->value = lit;
    mButtons[kStop]->value = lit;
    for (cWidgetButton* button : mButtons)
        if (button->IsEnabled() != withSample)
            button->SetEnabled(withSample);
    return false;
}

void cWidgetSamplerTransportBar::FollowRewindTimer()
{
    // The resting tap count means that no countdown is running.
    if (mTapsNeeded == kTapsToRewind)
        return;
    mRewindTimer -= gFramePeriod;
    // Time passes just when the bar is drawn, so another frame is requested to keep the countdown
    // from stalling.
    RequestFrame();
    if (mRewindTimer <= 0.0f)
    {
        mRewindTimer = 0.0f;
        mTapsNeeded = kTapsToRewind;
    }
}

void cWidgetSamplerTransportBar::OnButton(int32_t state, cWidgetButton* button)
{
    // Start, stop and loop changes never meet the audio thread halfway.
    cScopedAudioLock lock;
    switch (button->GetTag())
    {
    case kPlay:
        mPage.PlaySample();
        break;
    case kLoop:
        // The cycle button's new state is passed on directly as the loop mode.
        if (gAuditionPlayer)
            gAuditionPlayer->SetLoopMode(state);
        break;
    case kStop:
        Stop(button);
        break;
    default:
        break;
    }
}

// While something plays, a click just stops it and sets a separate tap count for a limited time.
// With nothing playing, a click that reaches the needed count resets the editor's selection and
// ends the countdown.
void cWidgetSamplerTransportBar::Stop(const cWidgetButton* button)
{
    if (IsAuditionPlaying())
    {
        gAuditionPlayer->Stop(true);
        mTapsNeeded = kTapsAfterStop;
        mRewindTimer = kStopSeconds;
        return;
    }
    if (button->tapCount < mTapsNeeded)
        return;
    mPage.GetSampleEditor().ResetSelection();
    mTapsNeeded = kTapsToRewind;
    mRewindTimer = 0.0f;
}
