/*
 * Makes the button, knob and spin button of the pad editor's panels from one set of sprites,
 * colours and text sizes, so that they match wherever they are used. Each function creates a
 * widget, writes its images and styles straight into its fields and then raises the dirty flags,
 * so that the widget is laid out with them. Callers may still change the result, and release their
 * reference once a parent has the widget.
 */
#include "instruments/pads/ui/TriggerPadFactories.h"

#include "instruments/pads/ui/TriggerPadSprites.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "ui/ControlHelpers.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr uint32_t kButtonLabelColour = 0xff202020;
constexpr float kButtonLabelSize = 6.0f;
constexpr int32_t kCentred = 17;
constexpr uint32_t kIconColour = 0xff202020;
constexpr uint32_t kKnobGlowColour = 0xc83232ff;
constexpr uint32_t kKnobLabelColour = 0xffdcdcdc;
constexpr float kKnobLabelSize = 8.0f;
constexpr float kKnobLabelRise = 0.4f;
// Red is in the low byte and alpha in the high one: f0 red over 24 green and 24 blue.
constexpr uint32_t kSpinValueColour = 0xff2424f0;
constexpr float kSpinValueSize = 12.0f;
constexpr float kSpinCaptionSize = 8.0f;
constexpr uint32_t kSpinPressedTint = 0xff808080;
constexpr int32_t kThreePatchAcross = 19;
// The toolkit's knob pointer, tick and glow serve the pad knobs too.
constexpr int kKnobPointer = 65;
constexpr int kKnobTick = 66;
constexpr int kKnobGlow = 223;
constexpr int kKnobGlowReference = 224;
// The body's ring of marks lies this far inside its image's edge; a
// centred knob's tick covers the top mark there, clear of the caption.
constexpr float kKnobMarksInset = 1.8f;

// The pointer leads into the shared atlas table, so it is never null and nobody frees it.
const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

void SetBoth(cImage& image, const cAtlasSprite* sprite) { image.SetSprites(sprite, sprite, nullptr); }

void SetSpinImages(cImage& normal, cImage& pressed, int sprite)
{
    SetBoth(normal, Sprite(sprite));
    SetBoth(pressed, Sprite(sprite));
    // Both states use the same picture; the mid-grey tint alone tells a pressed arrow from a
    // resting one.
    pressed.colour = kSpinPressedTint;
}
} // namespace

cWidgetButton* CreatePadButton(int32_t mode, const cAtlasSprite* icon)
{
    auto* button = new cWidgetButton(mode, Sprite(TriggerPadSprite::kPad), nullptr);
    SetBoth(button->litBackground, Sprite(TriggerPadSprite::kPadLitBus1));
    // The touch area reaches 5 beyond the face on all sides. Buttons packed closely together need
    // smaller margins, which their page sets afterwards.
    for (float& margin : button->touchMargins)
        margin = 5.0f;
    button->labelStyle.colour = kButtonLabelColour;
    button->labelStyle.font.Select(kButtonLabelSize);
    button->labelStyle.alignment = kCentred;
    // With no icon given, both icon images stay as the widget made them.
    if (icon)
    {
        SetBoth(button->icon, icon);
        SetBoth(button->litIcon, icon);
        button->icon.colour = button->litIcon.colour = kIconColour;
    }
    button->ModifyFlags(kWidgetLayoutDirty, 0, false);
    return button;
}

cWidgetKnob* CreatePadKnob(uint32_t style)
{
    auto* knob = new cWidgetKnob(style);
    SetBoth(knob->knobImage, Sprite(TriggerPadSprite::kKnobBody));
    knob->knobImage.alignment = kCentred;
    knob->pointerSprite = Sprite(kKnobPointer);
    knob->pointerRadius = 0.8f;
    knob->pointerStyle = kKnobPointerRotated;
    knob->tickSprite = Sprite(kKnobTick);
    const float bodyHeight = Sprite(TriggerPadSprite::kKnobBody)->height;
    // The radius is a fraction of half the body's height, hence the factor of two: on a body 36
    // high, 1.8 of inset gives 1 - 3.6 / 36 = 0.9.
    knob->tickRadius = 1.0f - kKnobMarksInset * 2.0f / bodyHeight;
    knob->highlightSprite = Sprite(kKnobGlow);
    knob->highlightReferenceSprite = Sprite(kKnobGlowReference);
    knob->highlightColour = kKnobGlowColour;
    knob->captionStyle.colour = kKnobLabelColour;
    knob->captionStyle.font.Select(kKnobLabelSize);
    // The font has to be selected before this line, which reads its size. A size of 8 lifts the
    // caption by 3.2, as y grows downward.
    knob->captionStyle.offsetY = -kKnobLabelRise * FontSizeOf(knob->captionStyle.font);
    knob->ModifyFlags(kWidgetLayoutDirty | kWidgetStateDirty, 0, false);
    return knob;
}

cWidgetSpinButton* CreatePadSpinButton()
{
    auto* spin = new cWidgetSpinButton(kSpinDragAnywhere);
    SetSpinImages(spin->upImage, spin->upImagePressed, TriggerPadSprite::kSpinUp);
    SetSpinImages(spin->downImage, spin->downImagePressed, TriggerPadSprite::kSpinDown);
    SetBoth(spin->valueBoxImage, Sprite(TriggerPadSprite::kSpinBox));
    spin->valueBoxImage.alignment = kThreePatchAcross;
    spin->zoneMargin = 5.0f;
    spin->valueTextStyle.colour = kSpinValueColour;
    spin->valueTextStyle.font.Select(kSpinValueSize);
    spin->captionStyle.colour = kKnobLabelColour;
    spin->captionStyle.font.Select(kSpinCaptionSize);
    spin->ModifyFlags(kWidgetLayoutDirty | kWidgetStateDirty, 0, false);
    return spin;
}
