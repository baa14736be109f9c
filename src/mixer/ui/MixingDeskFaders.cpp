/*
 * Shows mixer channels as strips with a volume slider, a pan knob and a meter, and sends the
 * user's moves back to the audio side. Bind turns a position into a channel and forces a Refresh;
 * after that Draw polls Refresh, which picks up changes made elsewhere. Moves go to the module of
 * the channel's owner and to the sequencer, or to the mixer when there is no such module. The
 * input row reuses a few faders for a long list by rebinding them as it scrolls, and the insert
 * area and output fader look up their channels in the same way.
 */
#include "mixer/ui/MixingDeskFaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/AudioEvent.h"
#include "audio/Instrument.h"
#include "base/ProjectModified.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "mixer/MixingDeskInstrument.h"
#include "mixer/ui/EffectRackUI.h"
#include "mixer/ui/MixingDeskPanelMixer.h"
#include "mixer/ui/MixingDeskSprites.h"
#include "mixer/ui/MixingDeskUIHost.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "sequencer/Sequencer.h"
#include "ui/InputManager.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetSlider.h"

namespace
{
constexpr float kMasterFloor = -26.0f, kMasterTop = 0.0f;
constexpr float kChannelFloor = -26.0f, kChannelTop = 6.0f;
constexpr float kClipLampLevel = 0.1f;
constexpr float kGap = 6.0f;
constexpr float kMeterWidth = 12.0f;
constexpr float kPanCentreTolerance = 1e-6f;
constexpr uint32_t kSeparatorColour = 0xff000000u;
constexpr uint32_t kCaptionColour = 0xffc8c8c8u;
// The owner-less identifiers' selector of the pan.
constexpr uint32_t kPanSelector = 0x10000u;
// The track's image alignments: its art's own size, or its own width and
// the slider's height.
constexpr int32_t kNaturalSize = 0x11, kNaturalWidthFullHeight = 0x01;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// A list channel's volume as the mixer names it when no instrument owns the
// channel; the pan adds its selector.
uint32_t OwnerlessVolumeId(int32_t position) { return cMixer::kIdListChannel | (uint32_t(position) << 8); }
} // namespace

// ---------------------------------------------------------------- fader

cMixingDeskFader::cMixingDeskFader(cMixingDeskPanelMixer* panel, int32_t position)
    : cMixingDeskStrip(panel)
    , mPosition(position)
{
    // Only the widgets are built here. The strip has no channel until Bind is called, and until
    // then Draw paints just its background.
    mSlider = new cWidgetSlider();
    mSlider->trackImage.SetSprites(Sprite(MixingDeskSprite::kFaderTrack), nullptr, nullptr);
    mSlider->thumbImage.SetSprites(Sprite(MixingDeskSprite::kFaderThumb), nullptr, nullptr);
    mSlider->glowSprite = Sprite(MixingDeskSprite::kFaderGlow);
    mSlider->glowWidth = Sprite(MixingDeskSprite::kFaderGlow)->width;
    mSlider->valueDelegate = cDelegate(this, &cMixingDeskFader::OnVolumeChanged);
    mSlider->touchDelegate = cDelegate(this, &cMixingDeskFader::OnControlTouched);
    mSlider->ModifyFlags(kWidgetTouchWholeRect, 0, false);
    AddChild(mSlider);
    const cWidgetKnob::cParameter pan = {
        "Pan", kKnobContinuous, 0, 0, nullptr, 0, kKnobBipolar | kKnobLettersLR | kKnobNoValueText};
    mKnob = CreateEffectKnob(pan, kCaptionColour);
    mKnob->valueDelegate = cDelegate(this, &cMixingDeskFader::OnPanChanged);
    mKnob->touchDelegate = cDelegate(this, &cMixingDeskFader::OnControlTouched);
    // The knob's touch area ends where the slider begins: a press on the
    // handle at the top of its travel moves the gain, not the pan.
    mKnob->touchMargins[3] = kGap;
    AddChild(mKnob);
    mMeter.flags |= kMeterClipLEDs;
}

cMixingDeskFader::~cMixingDeskFader()
{
    mSlider->Release();
    mKnob->Release();
}

void cMixingDeskFader::Bind(int32_t position)
{
    mPosition = position;
    cMixingDeskInstrument* desk = mPanel->GetInstrument();
    cMixer* mixer = mPanel->GetMixer();
    // Cleared first, so a strip with neither desk nor mixer does not keep the channel of its
    // previous binding.
    mChannel = nullptr;
    // With a desk, a negative position selects the desk's channel 0; other positions are looked up
    // in the mixer's list.
    if (desk && position < 0)
        mChannel = static_cast<cMixerChannel*>(desk->GetChannel(0));
    else if (mixer)
        mChannel = mixer->GetChannel(position);
    const bool master = mChannel && mChannel->kind == cMixerChannel::kKindMaster;
    // Set on every bind, because a reused strip can move between channel kinds with different
    // meter ranges.
    mMeter.SetRange(master ? kMasterFloor : kChannelFloor, master ? kMasterTop : kChannelTop);
    // Forced because the controls still show the previous channel, and the new channel's values
    // may not be flagged as changed.
    Refresh(true);
}

void cMixingDeskFader::Refresh(bool force)
{
    if (!mChannel)
        return;
    cInstrument* owner = mChannel->owner;
    cAudioModule* module = owner ? owner->GetModule() : nullptr;
    if (module)
    {
        const int32_t volume = mChannel->volumeParamIndex, pan = mChannel->panParamIndex;
        // TakeChangedBit comes before force, so it is called on a forced refresh too. The held
        // flag keeps a value from the module from moving the slider under the user's finger, and
        // the count check keeps the read within the module's parameters.
        if ((module->TakeChangedBit(volume) || force) && !mSliderHeld && volume < module->GetParamCount())
            mSlider->SetValue(module->GetParamValue(volume));
        if ((module->TakeChangedBit(pan) || force) && !mKnobHeld && pan < module->GetParamCount())
            mKnob->SetValue(module->GetParamValue(pan));
        return;
    }
    cMixer* mixer = mPanel->GetMixer();
    // Without an owner's module there are no change bits to poll, so these values are read only on
    // a forced refresh, such as the one in Bind.
    if (!mixer || !force)
        return;
    // Position 3 gives the list channel base combined with 0x300 for the volume; the pan selector
    // adds 0x10000 to that.
    const uint32_t id = OwnerlessVolumeId(mPosition);
    mSlider->SetValue(mixer->GetParamFloat(id));
    mKnob->SetValue(mixer->GetParamFloat(id | kPanSelector));
}

void cMixingDeskFader::FormatGain(char* text, int32_t capacity, float value)
{
    // The slider's value is scaled by kUnityValue first, so a slider standing at kUnityValue
    // enters VolumeGain as 1.
    const float decibels = FastGainToDecibels(cMixerChannel::VolumeGain(value / kUnityValue));
    std::snprintf(text, size_t(capacity), "Gain = %.1fdB", double(decibels));
}

void cMixingDeskFader::FormatPan(char* text, int32_t capacity, float value)
{
    // The pan runs from 0 to 1 with its centre at 0.5, and the distance from the centre is doubled
    // into a percentage: 0.25 reads "Left 50%" and 1.0 reads "Right 100%". The tolerance lets a
    // value a rounding error away from 0.5 still read as centre.
    if (std::fabs(value - 0.5f) < kPanCentreTolerance)
        std::snprintf(text, size_t(capacity), "Pan = Centre");
    else if (value < 0.5f)
        std::snprintf(text, size_t(capacity), "Pan = Left %.0f%%", double((0.5f - value) * 200.0f));
    else
        std::snprintf(text, size_t(capacity), "Pan = Right %.0f%%", double((value - 0.5f) * 200.0f));
}

void cMixingDeskFader::OnVolumeChanged(float value, cWidgetSlider*)
{
    char text[48];
    FormatGain(text, int32_t(sizeof(text)), value);
    GetMixingDeskUIHost().ShowStatusMessage(text, kStatusSeconds);
    // The project counts as modified even when no channel is bound and nothing is posted.
    MarkProjectModified();
    if (mChannel)
        PostParam(mChannel->volumeParamIndex, 0, value);
}

void cMixingDeskFader::OnPanChanged(float value, cWidgetKnob*)
{
    char text[48];
    FormatPan(text, int32_t(sizeof(text)), value);
    GetMixingDeskUIHost().ShowStatusMessage(text, kStatusSeconds);
    MarkProjectModified();
    if (mChannel)
        PostParam(mChannel->panParamIndex, kPanSelector, value);
}

// The owner's module takes the move, and the song, which records it.
void cMixingDeskFader::PostParam(int32_t paramIndex, uint32_t selector, float value)
{
    // The caller must have checked mChannel. The selector matters only on the mixer path below;
    // the module path uses the parameter index instead.
    cInstrument* owner = mChannel->owner;
    cAudioModule* module = owner ? owner->GetModule() : nullptr;
    if (!module)
    {
        if (cMixer* mixer = mPanel->GetMixer())
            mixer->PostEvent(MakeSetFloatEvent(OwnerlessVolumeId(mPosition) | selector, value));
        return;
    }
    // One event serves both receivers: the slot names the instrument, wordB the parameter and
    // valueF the new value.
    cAudioEvent event;
    event.type = kAudioEventModuleParam;
    event.slot = uint8_t(owner->GetSlot());
    event.wordA = 0;
    event.wordB = uint32_t(paramIndex);
    event.valueF = value;
    module->PostEvent(event);
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->PostEvent(event);
}

// While a control is held the song does not play its recorded moves back.
void cMixingDeskFader::OnControlTouched(int32_t state, cWidget* control)
{
    (control == mSlider ? mSliderHeld : mKnobHeld) = state != 0;
    // The held flag is already set at this point, so Refresh respects it even when the checks
    // below find nobody to tell.
    cSequencer* sequencer = cSequencer::GetInstance();
    if (!mPanel->GetInstrument() || !mChannel || !mChannel->owner || !sequencer)
        return;
    cAudioEvent event;
    event.type = kAudioEventParamTouch;
    event.slot = uint8_t(mChannel->owner->GetSlot());
    // Here the parameter index is in wordA and the touch state in wordB, unlike the parameter
    // event in PostParam, which has its index in wordB.
    event.wordA = uint32_t(control == mSlider ? mChannel->volumeParamIndex : mChannel->panParamIndex);
    event.wordB = uint32_t(state != 0);
    sequencer->PostEvent(event);
}

void cMixingDeskFader::OnLayout()
{
    const cRect& rect = GetRect();
    const float width = rect.xMax - rect.xMin;
    cVector2 minimum, knobSize;
    mKnob->GetSizePreferences(&minimum, &knobSize);
    const float knobLeft = std::floor(rect.xMin + (width - knobSize.X) * 0.5f);
    mKnob->SetAnchors(kAnchorsAbsoluteRect, knobLeft, rect.yMin + kGap, knobSize.X, knobSize.Y);
    // A gap lies above and below the knob. In a strip 300 high with a knob 52 high, the slider
    // starts 64 down and gets 300 - 6 - 64 = 230; a strip too short for that gives it zero height.
    const float top = rect.yMin + kGap * 2.0f + knobSize.Y;
    const float height = std::max(0.0f, rect.yMax - kGap - top);
    // The handle stands under the knob, at the strip's centre, and the
    // slider is as wide as the handle, so a press anywhere on it takes it.
    const float sliderWidth = Sprite(MixingDeskSprite::kFaderThumb)->width;
    const float sliderLeft = std::floor(rect.xMin + (width - sliderWidth) * 0.5f);
    mSlider->SetAnchors(kAnchorsAbsoluteRect, sliderLeft, top, sliderWidth, height);
    FitTrack(height);
    const float meterLeft = sliderLeft + sliderWidth + kGap;
    // The bottom is held at or below the top, so a very short strip gives an empty meter and not
    // an inverted one.
    mMeter.SetRect(
        {meterLeft, top + kGap * 2.0f, meterLeft + kMeterWidth, std::max(top + kGap * 2.0f, rect.yMax - kGap * 2.0f)});
    mKnob->ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
    mSlider->ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
}

// The track keeps its art's height where the strip has room for it, as on
// the desktop. A phone's or a tablet's strip leaves less under the knob:
// there the track is as tall as the slider and the handle travels within
// it, so it never stands under the knob.
void cMixingDeskFader::FitTrack(float height)
{
    const cAtlasSprite* track = Sprite(MixingDeskSprite::kFaderTrack);
    const cAtlasSprite* thumb = Sprite(MixingDeskSprite::kFaderThumb);
    // Take a track 200 high and a handle 40 high. A slider of 230 keeps the track at 200 with a
    // travel of 160, while a slider of 150 shrinks the track to 150 and the travel to 110.
    const bool fits = height >= track->height;
    const float trackHeight = fits ? track->height : height;
    mSlider->trackImage.alignment = fits ? kNaturalSize : kNaturalWidthFullHeight;
    mSlider->thumbOffset = {track->width * 0.5f, trackHeight * 0.5f};
    // A track shorter than the handle gives no travel instead of a negative one.
    mSlider->travel = std::max(0.0f, trackHeight - thumb->height);
}

bool cMixingDeskFader::Draw(cDrawList& list)
{
    // Polling here is what makes changes from outside the strip appear, as the other refreshes
    // come only from binding.
    Refresh(false);
    const cRect& rect = GetRect();
    const bool master = mChannel && mChannel->kind == cMixerChannel::kKindMaster;
    list.DrawNinePatch(rect, Sprite(master ? MixingDeskSprite::kMasterStrip : MixingDeskSprite::kStrip), nullptr,
                       0xffffffffu, true);
    if (!mChannel)
        return true;
    cMixer* mixer = mPanel->GetMixer();
    // Only the master strip lights its clip lamps, and each side stays lit while its hold value is
    // above the threshold.
    const bool clipLeft = master && mixer && mixer->GetClipHoldLeft() > kClipLampLevel;
    const bool clipRight = master && mixer && mixer->GetClipHoldRight() > kClipLampLevel;
    mMeter.Draw(mChannel->meterLeft, mChannel->meterRight, list, clipLeft, clipRight, 255);
    if (!master)
        list.FillRect({rect.xMax - 1.0f, rect.yMin, rect.xMax, rect.yMax}, kSeparatorColour);
    DrawChildren(list);
    // Drawn after the children so that the highlight lies over the slider and knob.
    mSlider->DrawTouchHighlight(list);
    return true;
}

bool cMixingDeskFader::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    // The base class gets the touch first, and one it takes does not select the channel.
    if (cWidget::HandleTouch(type, touch, captor))
        return true;
    if (type != kTouchDown || captor || !HasFlags(kWidgetShown) || !GetRect().Contains(touch->position))
        return false;
    // A press on a strip without a channel is still consumed, but selects nothing.
    if (mChannel)
        mPanel->SelectChannel(mPosition);
    return true;
}

// ---------------------------------------------------------------- input faders

cMixingDeskInputFaders::~cMixingDeskInputFaders()
{
    for (cMixingDeskFader* fader : mFaders)
        fader->Release();
}

void cMixingDeskInputFaders::SetStripCount(int32_t count)
{
    // One spare fader fills the gap at the right edge while the row is between positions: 8 strips
    // need 9 faders, and a count of zero or less needs none.
    const size_t wanted = size_t(std::max(0, count) + (count > 0 ? 1 : 0));
    while (mFaders.size() > wanted)
    {
        // Faders leave from the back, so the remaining ones keep their index and with it their
        // channel.
        RemoveChild(mFaders.back());
        mFaders.back()->Release();
        mFaders.pop_back();
    }
    while (mFaders.size() < wanted)
    {
        // The size before push_back is the new fader's index, so it continues the run of positions
        // that starts at mFirst.
        auto* fader = new cMixingDeskFader(mPanel, mFirst + int32_t(mFaders.size()));
        AddChild(fader);
        fader->Bind(mFirst + int32_t(mFaders.size()));
        mFaders.push_back(fader);
    }
    PlaceFaders();
}

void cMixingDeskInputFaders::SetPosition(float position, bool force)
{
    // Position 2.25 binds the first fader to 2 and shifts the row left by a quarter strip. Tiny
    // fractions become zero, so a row that has come to rest is neither clipped nor shows its spare
    // fader.
    const int32_t whole = int32_t(std::floor(position));
    const float fraction = position - float(whole);
    mOffset = fraction < 1e-6f ? 0.0f : fraction;
    // While the whole part stays the same, a glide only moves the faders; they are rebound when it
    // changes or when the caller forces it.
    if (whole != mFirst || force)
    {
        mFirst = whole;
        for (size_t i = 0; i < mFaders.size(); ++i)
            mFaders[i]->Bind(whole + int32_t(i));
    }
    PlaceFaders();
}

void cMixingDeskInputFaders::OnLayout() { PlaceFaders(); }

// Keeps the scroll position but forces the rebind, because the same positions may now stand for
// other channels.
void cMixingDeskInputFaders::OnStateChange() { SetPosition(float(mFirst) + mOffset, true); }

void cMixingDeskInputFaders::PlaceFaders()
{
    const cRect& rect = GetRect();
    const int32_t shown = GetStripCount();
    // Rounded to whole units, so the strips may not fill the row exactly: a width of 1003 for 8
    // strips gives 125 each, 1000 in all.
    mStripWidth = shown > 0 ? std::round((rect.xMax - rect.xMin) / float(shown)) : 0.0f;
    const int32_t listSize = mPanel->GetListSize();
    for (size_t i = 0; i < mFaders.size(); ++i)
    {
        cMixingDeskFader* fader = mFaders[i];
        // With an offset of 0.25 and strips 125 wide, the first fader starts 31.25 left of the row
        // and the second 93.75 inside it.
        const float left = rect.xMin + (float(i) - mOffset) * mStripWidth;
        fader->SetAnchors(kAnchorsAbsoluteRect, left, rect.yMin, mStripWidth, rect.yMax - rect.yMin);
        fader->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
        const bool inList = fader->GetPosition() < listSize;
        // The spare fader has the index just past the shown strips, so it appears only during a
        // glide and, like the others, only if its position is within the list.
        const bool extra = int32_t(i) == shown;
        fader->SetVisible(inList && (!extra || mOffset != 0.0f));
    }
}

// The row glides between pages inside its own rectangle.
bool cMixingDeskInputFaders::Draw(cDrawList& list)
{
    // Clipping is needed only while strips hang over the edges, and the pop must match a push that
    // succeeded.
    const bool clipped = mOffset != 0.0f && list.PushClipRect(GetRect());
    DrawChildren(list);
    if (clipped)
        list.PopClipRect();
    return true;
}

// ---------------------------------------------------------------- insert area

cMixingDeskInputInsertFX::cMixingDeskInputInsertFX(cMixingDeskPanelMixer* panel) : cMixingDeskStrip(panel)
{
    mChainEditor = new cEffectRackUI();
    AddChild(mChainEditor);
}

cMixingDeskInputInsertFX::~cMixingDeskInputInsertFX() { mChainEditor->Release(); }

void cMixingDeskInputInsertFX::Bind(int32_t position)
{
    cMixingDeskInstrument* desk = mPanel->GetInstrument();
    cMixer* mixer = mPanel->GetMixer();
    cMixerChannel* channel = nullptr;
    if (desk && position < 0)
        channel = desk->GetMaster();
    else if (mixer)
        channel = mixer->GetChannel(position);
    // The rack is a member of the channel, so the editor's pointer is valid only as long as the
    // channel is; Bind must run again when the channel changes. Without a channel the editor is
    // given a null rack.
    cEffectRack* rack = channel ? &channel->insertRack : nullptr;
    mChainEditor->SetRack(rack);
}

void cMixingDeskInputInsertFX::OnLayout()
{
    mChainEditor->ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
    mPanel->RefreshButtons();
}

// ---------------------------------------------------------------- output fader

cMixingDeskOutputFader::cMixingDeskOutputFader(cMixingDeskPanelMixer* panel) : cMixingDeskStrip(panel)
{
    // Position -1 selects the desk's own channel in Bind; the lookup waits for the state change.
    mFader = new cMixingDeskFader(panel, -1);
    AddChild(mFader);
}

cMixingDeskOutputFader::~cMixingDeskOutputFader() { mFader->Release(); }

// Values posted just before are in the mixer before the fader reads them.
void cMixingDeskOutputFader::OnStateChange()
{
    if (cMixer* mixer = mPanel->GetMixer())
        mixer->WaitForEvents();
    // A full Bind and not just a Refresh, so that the channel is looked up again if the panel's
    // desk or mixer has changed.
    mFader->Bind(-1);
}
