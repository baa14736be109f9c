/*
 * Switches note repeat, sets the playing velocity and flashes a lamp on the repeat grid. The
 * repeat length index ties the parts together: it is a button's tag and its place in both the
 * label table and the engine's length table, with 0 for off. A button press stores the index and
 * posts it to the module, entering the panel reads it back, and each draw uses it to turn the song
 * clock into a lamp step. The velocity goes to the editor instead of being posted from here.
 */
#include "instruments/pads/ui/TriggerPadPanelAutoBeat.h"

#include "audio/Transport.h"
#include "base/FrameRequest.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadVoices.h"
#include "instruments/pads/ui/TriggerPadFactories.h"
#include "instruments/pads/ui/TriggerPadLayout.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"

using namespace TriggerPadLayout;

namespace
{
constexpr uint32_t kLabelColour = 0xff202020;
constexpr uint32_t kCaptionColour = 0xffdcdcdc;
constexpr float kCaptionSize = 9.0f;
constexpr uint32_t kLampColour = 0xffffffff;
// Columns of the button block: 1/1, 1/4, 1/16 and 1/2, 1/8, 1/32.
constexpr int32_t kLeftColumn[] = {1, 3, 5};
constexpr int32_t kRightColumn[] = {2, 4, 6};

int32_t RepeatLength(int32_t index)
{
    // Index 0 means off and gives 0, as does an index outside the table, so callers test for a
    // length above 0 before they divide by it.
    return index > 0 && index < cTriggerPadVoices::kRepeatLengthCount ? cTriggerPadVoices::kRepeatLengths[index] : 0;
}

// Steps of the grid; the clock runs below zero during a count-in.
int32_t StepOf(int32_t clock, int32_t length)
{
    // Rounds down on both sides of zero. With a length of 24, clock 23 gives step 0, -1 gives -(24
    // / 24) = -1, -24 gives -(47 / 24) = -1 and -25 gives -2. Plain division would give 0 from -23
    // to 23, and the lamp would miss the step change at zero.
    return clock >= 0 ? clock / length : -((-clock + length - 1) / length);
}
} // namespace

const char* const cTriggerPadPanelAutoBeat::kLengthLabels[kLengthLabelCount] = {
    "OFF", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64",
};

cTriggerPadPanelAutoBeat::cTriggerPadPanelAutoBeat(cTriggerPadUI* owner) : cTriggerPadPanel(owner)
{
    SetName("AUTO BEAT");
    for (int32_t index = 1; index <= kButtonCount; ++index)
    {
        cWidgetButton* button = CreatePadButton(kButtonCycle, nullptr);
        button->SetName(kLengthLabels[index]);
        // Tags start at 1 and the array at 0, so "1/1" with tag 1 lands in mButtons[0]. The label
        // "1/64" has no button.
        button->SetTag(index);
        for (float& margin : button->touchMargins)
            margin = 2.0f;
        button->labelStyle.colour = kLabelColour;
        button->labelStyle.font.Select(GetTextSize(kTextSizeAlert));
        button->clickDelegate = cDelegate(this, &cTriggerPadPanelAutoBeat::OnLengthButton);
        AddChild(button);
        button->Release();
        mButtons[index - 1] = button;
    }
    mKnob = CreatePadKnob(0);
    mKnob->SetName("VELOCITY");
    mKnob->captionStyle.font.Select(GetTextSize(kTextSizeToggle));
    // The knob's name stands on the dark panel beside "AUTOBEAT": in the
    // same light caption colour, where dark text would not read.
    mKnob->captionStyle.colour = kCaptionColour;
    mKnob->valueDelegate = cDelegate(this, &cTriggerPadPanelAutoBeat::OnVelocityKnob);
    mKnob->SetValue(float(cTriggerPadUI::kDefaultVelocity) / 127.0f);
    AddChild(mKnob);
    mKnob->Release();
    BuildLayout();
}

cTriggerPadPanelAutoBeat::~cTriggerPadPanelAutoBeat() = default;

void cTriggerPadPanelAutoBeat::BuildLayout()
{
    cLayoutLinear* block = Row(3);
    SetMargins(block, 0.0f, 20.0f, 0.0f, 0.0f);
    for (const int32_t* column : {kLeftColumn, kRightColumn})
    {
        if (column == kRightColumn)
            block->AddItem(Gap(0.2f));
        cLayoutLinear* buttons = Column(3);
        // The column tables hold length indices, hence the 1 taken off: the left column 1, 3, 5
        // picks mButtons[0], [2] and [4].
        for (int32_t i = 0; i < 3; ++i)
            buttons->AddItem(Item(mButtons[column[i] - 1]));
        block->AddItem(buttons);
    }
    cLayoutLinear* knobColumn = Column(3);
    knobColumn->AddItem(Gap(1.0f));
    knobColumn->AddItem(Item(mKnob));
    knobColumn->AddItem(Gap(1.0f));
    mLayout = Row(4);
    mLayout->AddItem(block);
    mLayout->AddItem(Gap(0.3f));
    mLayout->AddItem(knobColumn);
    mLayout->AddItem(Gap(0.2f));
    SetLayout(mLayout);
}

void cTriggerPadPanelAutoBeat::OnLengthButton(int32_t on, cWidgetButton* button)
{
    mRepeatLengthIndex = on ? button->GetTag() : 0;
    // Taking the current step as already seen keeps the press itself from flashing the lamp; the
    // next flash comes when the clock enters another step.
    if (const int32_t length = RepeatLength(mRepeatLengthIndex); length > 0)
        mLampStep = StepOf(gTransport.clock.load(std::memory_order_relaxed), length);
    // At most one button stays lit, and switching the lit one off leaves all of them dark.
    for (cWidgetButton* other : mButtons)
        other->value = other == button && on ? 1 : 0;
    // Note repeat is a way of playing, not an edit of the project.
    if (cTriggerPad* module = Module())
        module->PostEvent(MakeSetIntEvent(cTriggerPad::kClassRepeatLength, mRepeatLengthIndex));
}

void cTriggerPadPanelAutoBeat::OnVelocityKnob(float value, cWidgetKnob*)
{
    mOwner->SetVelocity(int32_t(value * 127.0f));
}

void cTriggerPadPanelAutoBeat::OnStateChange()
{
    cTriggerPad* module = Module();
    if (!module)
        return;
    // Lengths reach the module as posted events, so the wait comes before the read; reading first
    // could return a length older than the last one posted.
    module->WaitForEvents();
    mRepeatLengthIndex = module->GetParamInt(cTriggerPad::kClassRepeatLength);
    for (cWidgetButton* button : mButtons)
        button->value = button->GetTag() == mRepeatLengthIndex ? 1 : 0;
    mOwner->SetVelocity(cTriggerPadUI::kDefaultVelocity);
    const float knobValue = float(cTriggerPadUI::kDefaultVelocity) / 127.0f;
    if (mKnob->GetValue() != knobValue)
        mKnob->SetValue(knobValue);
    mLampAlpha = 0;
}

void cTriggerPadPanelAutoBeat::UpdateLamp()
{
    const int32_t length = RepeatLength(mRepeatLengthIndex);
    if (length <= 0)
    {
        mLampAlpha = 0;
        return;
    }
    // The lamp follows the song's clock, which runs on while the song stands.
    RequestFrame();
    const int32_t step = StepOf(gTransport.clock.load(std::memory_order_relaxed), length);
    if (step != mLampStep)
    {
        mLampStep = step;
        mLampAlpha = 255;
    }
    else
    {
        // A flash starts at 255 and loses 32 a frame: 223, 191 and so on down to 31, then 0 on the
        // eighth frame, where the max holds it.
        mLampAlpha = std::max(mLampAlpha - kLampFade, 0);
    }
}

cVector2 cTriggerPadPanelAutoBeat::GetLampCentre()
{
    return {mButtons[1]->GetRect().xMax - 5.0f, GetRect().yMin + 15.0f};
}

bool cTriggerPadPanelAutoBeat::Draw(cDrawList& list)
{
    const cRect area = mLayout->GetRect();
    list.DrawNinePatch(area, &gTex8888AtlasTable[TriggerPadSprite::kPanelBackground], nullptr, 0xffffffffu, true);
    const cFontHandle caption = cFontHandle::CopyWithSize(mOwner->GetCaptionFont(), kCaptionSize);
    list.GetTextBatch().DrawText(mButtons[0]->GetRect().xMin + 2.0f, area.yMin + 10.0f - FontSizeOf(caption) * 0.5f,
                                 list.depth, caption, kCaptionColour, "AUTOBEAT");
    // The lamp advances here, once per draw, so its fade is counted in drawn frames and not in
    // seconds.
    UpdateLamp();
    const cVector2 lamp = GetLampCentre();
    DrawLED(list, 0, lamp.X, lamp.Y, float(mLampAlpha) / 255.0f, kLampColour);
    return false;
}
