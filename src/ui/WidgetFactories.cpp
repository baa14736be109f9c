/*
 * Builds the house-styled controls: a Create function allocates a widget, dresses it with sprites
 * from one colour atlas, text styles and margins, and returns it with the creation reference left
 * to the caller. CreateButton and CreateMultiButton share the skins that cButtonSkin::FromStyle
 * picks, and both label kinds share DressLabel. The SetButtonIcon functions and ClearButtonIcon
 * rearrange the icon and label of a button that already exists. Fields are mostly written
 * directly, so several functions end by marking the layout dirty.
 */
#include "ui/WidgetFactories.h"

#include <cmath>

#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/Font.h"
#include "ui/ControlHelpers.h"
#include "ui/HouseColours.h"
#include "ui/InputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetEditLabel.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetList.h"
#include "ui/WidgetMultiButton.h"
#include "ui/WidgetScrollBar.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// Colour-atlas entries of the house skins.
enum eSkinSprite : int
{
    // Where a name has a Drawn partner, the plain entry gives the size and the Drawn one is the
    // picture put on screen.
    kSmallDrawn = 11,
    kSmall = 12,
    kSmallTallDrawn = 13,
    kSmallTall = 14,
    kSmallSquareDrawn = 15,
    kSmallSquare = 16,
    kWideDrawn = 17,
    kWide = 18,
    kSmallLitDrawn = 19,
    kSmallLit = 20,
    kSmallTallLitDrawn = 21,
    kSmallTallLit = 22,
    kSmallSquareLitDrawn = 23,
    kSmallSquareLit = 24,
    kWideLitDrawn = 25,
    kWideLit = 26,
    kTabLit = 27,
    kToggleOffDrawn = 47,
    kToggleOff = 48,
    kToggleOn = 49,
    kCloseIcon = 53,
    kEffectButtonDrawn = 57,
    kEffectButton = 59,
    kEffectButtonLitDrawn = 60,
    kEffectIconMarker = 61,
    kEffectButtonLit = 62,
    kKnobDrawn = 63,
    kKnobSize = 64,
    kKnobPointer = 65,
    kKnobTick = 66,
    kKnobGlow = 223,
    kKnobGlowReference = 224,
    kLargeTrack = 326,
    kSmallTrack = 327,
    kLargeThumbAcross = 328,
    kSmallThumbAcross = 329,
    kLargeThumbUpright = 330,
    kSmallThumbUpright = 331,
    kLargeGripAcross = 332,
    kSmallGripAcross = 333,
    kLargeGripUpright = 334,
    kSmallGripUpright = 335,
    kSpinDownDrawn = 338,
    kSpinDown = 339,
    kSpinBoxDrawn = 340,
    kSpinBox = 341,
    kSpinUpDrawn = 342,
    kSpinUp = 343,
    kLabelBoxDrawn = 350,
    kLabelBox = 351,
    kLabelTextArea = 352,
};

constexpr int32_t kNaturalCentred = 0x11;
constexpr int32_t kStretchedAcross = 0x13;
constexpr int32_t kStretchedBoth = 0x33;
constexpr int32_t kLabelRightOfRect = 0x14;
constexpr int32_t kCaptionAbove = 0x40;
constexpr uint32_t kCursorColour = 0xffad880c;
constexpr float kIconTextGap = 6.0f;
// Between an icon and the label under it.
constexpr float kIconLabelGap = 3.0f;
constexpr float kIconAboveOffset = -8.0f;
constexpr float kLabelBelowIconOffset = 11.0f;
constexpr int32_t kKeyEscape = 257;
constexpr uint32_t kPressedTint = 0xff808080;
constexpr uint32_t kKnobGlowColour = 0xc83232ff;
constexpr uint32_t kListBackground = 0xff202020;
constexpr uint32_t kListEvenRow = 0xff383838;
constexpr uint32_t kListOddRow = 0xff2c2c2c;
// The menu's items are a little lower than the lit skin.
constexpr float kComboItemScale = 0.91f;
constexpr int32_t kThreePatchAcrossScaledDown = 0x23;

// The pointer leads into the atlas table, so nobody frees it. The index is not checked and must be
// an entry of that table.
const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// The order is left, top, right, bottom for touch margins and list insets alike.
void SetMargins(float margins[4], float left, float top, float right, float bottom)
{
    margins[0] = left;
    margins[1] = top;
    margins[2] = right;
    margins[3] = bottom;
}

// Offsets and alignment keep their values, so a caller that needs others sets them itself.
void SetTextStyle(cTextStyle& style, uint32_t colour, float size)
{
    style.colour = colour;
    style.font.SetSize(size);
}

// Dark, standard-size captions straddling the top edge.
void SetCaption(cTextStyle& caption)
{
    SetTextStyle(caption, HouseColour::kDarkCaption, GetStandardTextSize());
    caption.offsetX = 0.0f;
    // Negative offsets go up: at a text size of 14 the caption rises by 7.
    caption.offsetY = -GetStandardTextSize() * 0.5f;
}

// For a sprite without a separate drawn partner: the same entry gives the size and the picture.
void SetBothSprites(cImage& image, const cAtlasSprite* sprite) { image.SetSprites(sprite, sprite, nullptr); }

// The drawn entry comes first here, while SetSprites takes the size entry first. The pressed image
// uses the same pictures and differs only in its tint.
void SetSpinImages(cImage& normal, cImage& pressed, int drawn, int size)
{
    normal.SetSprites(Sprite(size), Sprite(drawn), nullptr);
    pressed.SetSprites(Sprite(size), Sprite(drawn), nullptr);
    pressed.colour = kPressedTint;
}

void DressLabel(cWidgetLabel* label, int32_t textSize)
{
    label->textAreaSprite = Sprite(kLabelTextArea);
    label->disabledColour = HouseColour::kDisabledText;
    // For an edit label this replaces the size its constructor chose; the alignment from there
    // stays.
    SetTextStyle(label->textStyle, HouseColour::kDarkText, GetTextSize(textSize));
    SetCaption(label->captionStyle);
    label->background.SetSprites(Sprite(kLabelBox), Sprite(kLabelBoxDrawn), nullptr);
    label->ModifyFlags(kWidgetLayoutDirty, 0, false);
}
} // namespace

cButtonSkin cButtonSkin::FromStyle(uint32_t style)
{
    // The wide skin is what remains when no pair of bits below matches, such as style 1 alone or 2
    // with 4.
    int drawn = kWideDrawn, size = kWide, litDrawn = kWideLitDrawn, litSize = kWideLit;
    // The first match wins: 5 gives the square skin, 9 the small one and 10 the tall one, while 13
    // has the bits of both 5 and 9 and gives the square.
    if ((style & 1) && (style & 4))
    {
        drawn = kSmallSquareDrawn, size = kSmallSquare, litDrawn = kSmallSquareLitDrawn, litSize = kSmallSquareLit;
    }
    else if ((style & 1) && (style & 8))
    {
        drawn = kSmallDrawn, size = kSmall, litDrawn = kSmallLitDrawn, litSize = kSmallLit;
    }
    else if ((style & 2) && (style & 8))
    {
        drawn = kSmallTallDrawn, size = kSmallTall, litDrawn = kSmallTallLitDrawn, litSize = kSmallTallLit;
    }
    if (style & kButtonStyleNoShadow)
    {
        // Drawing the size sprite itself leaves out what the drawn one adds around it: style 9
        // then shows entry 12 instead of 11, and 20 instead of 19 when lit.
        drawn = size;
        litDrawn = litSize;
    }
    // The values follow the order of the skin's fields, drawn before size, which is the reverse of
    // what SetSprites takes.
    return {Sprite(drawn),
            Sprite(size),
            Sprite(litDrawn),
            Sprite(litSize),
            (style & kButtonStyleStretched) ? kStretchedAcross : kNaturalCentred,
            HouseColour::kLightLabel,
            GetStandardTextSize()};
}

cWidgetButton* CreateButton(const char* label, int32_t mode, uint32_t style)
{
    const cButtonSkin skin = cButtonSkin::FromStyle(style);
    auto* button = new cWidgetButton(mode, skin.size, skin.drawn);
    button->SetName(label);
    button->litBackground.SetSprites(skin.litSize, skin.litDrawn, nullptr);
    // Both faces get the same alignment, so the picture does not shift or change its stretch when
    // the button lights up.
    button->background.alignment = skin.alignment;
    button->litBackground.alignment = skin.alignment;
    SetMargins(button->touchMargins, 5, 5, 5, 5);
    SetTextStyle(button->labelStyle, skin.labelColour, skin.labelTextSize);
    // The fields above are assigned directly, which cannot mark the widget by itself; the flag
    // asks for a layout that takes them in.
    button->ModifyFlags(kWidgetLayoutDirty, 0, false);
    return button;
}

cWidgetMultiButton* CreateMultiButton(const char* label, int32_t columns, int32_t rows, uint32_t flags, uint32_t style)
{
    const cButtonSkin skin = cButtonSkin::FromStyle(style);
    auto* multi = new cWidgetMultiButton(columns, rows, flags);
    multi->SetName(label);
    // The multi-button gets templates for its cells instead of a face of its own.
    multi->litTemplate.SetSprites(skin.litSize, skin.litDrawn, nullptr);
    multi->normalTemplate.SetSprites(skin.size, skin.drawn, nullptr);
    multi->litTemplate.alignment = skin.alignment;
    multi->normalTemplate.alignment = skin.alignment;
    // A gap of -1 lets neighbouring cells overlap by one, so their borders coincide instead of
    // doubling.
    multi->gap = {-1.0f, -1.0f};
    SetMargins(multi->touchMargins, 5, 5, 5, 5);
    SetCaption(multi->captionStyle);
    multi->captionStyle.alignment = kCaptionAbove;
    // Only the size of the cell text is set; the skin's label colour is not used here.
    multi->itemStyle.font.SetSize(GetTextSize(kTextSizeStandard));
    multi->ModifyFlags(kWidgetLayoutDirty, 0, false);
    return multi;
}

cWidgetButton* CreateToggleButton(const char* label)
{
    auto* button = new cWidgetButton(kButtonCycle, Sprite(kToggleOff), Sprite(kToggleOffDrawn));
    button->SetName(label);
    button->SetContentAlignment(kAlignStart);
    // The right margin is twice the others, which extends the touch area towards the label on that
    // side.
    SetMargins(button->touchMargins, 15, 15, 30, 15);
    // The unlit face is the off picture and the lit face the on picture, so lighting the button is
    // what shows it switched on.
    SetBothSprites(button->litBackground, Sprite(kToggleOn));
    for (cImage* image : {&button->background, &button->litBackground})
    {
        // Both pictures need the same placement, or the switch would jump when toggled.
        image->alignment = kNaturalCentred;
        image->flags = kImageSnapLeft;
    }
    SetTextStyle(button->labelStyle, HouseColour::kDarkCaption, GetTextSize(kTextSizeToggle));
    // The offset follows the on picture: one 60 wide moves the label 30 to the right, so
    // exchanging that sprite moves the label too.
    button->labelStyle.offsetX = RoundAway(Sprite(kToggleOn)->width * 0.5f);
    button->labelStyle.offsetY = 0.0f;
    button->labelStyle.alignment = kLabelRightOfRect;
    return button;
}

cWidgetButton* CreateTabButton(bool alternativeLook)
{
    auto* button = new cWidgetButton(kButtonPush, Sprite(kSmallSquare), nullptr);
    // Without margins a tab answers within its own rect, so tabs side by side do not claim each
    // other's touches.
    SetMargins(button->touchMargins, 0, 0, 0, 0);
    const int lit = alternativeLook ? kSmallTallLit : kTabLit;
    const int unlit = alternativeLook ? kSmallTall : kSmallSquare;
    SetBothSprites(button->litBackground, Sprite(lit));
    SetBothSprites(button->background, Sprite(unlit));
    // Stretching both ways lets the face fill whatever size the owner gives the tab.
    button->background.alignment = kStretchedBoth;
    button->litBackground.alignment = kStretchedBoth;
    SetTextStyle(button->labelStyle, HouseColour::kLightLabel, GetStandardTextSize());
    return button;
}

cWidgetLabel* CreateLabel(const char* caption)
{
    auto* label = new cWidgetLabel();
    label->SetName(caption);
    DressLabel(label, kTextSizeValue);
    return label;
}

cWidgetEditLabel* CreateEditLabel()
{
    auto* label = new cWidgetEditLabel();
    // The same dressing as a plain label with another text size; the edit label's cursor colour
    // has to be added after it.
    DressLabel(label, kTextSizeTitle);
    label->cursorColour = kCursorColour;
    return label;
}

cWidgetButton* CreateDialogueButton()
{
    // No face sprites: the button shows just its icon, and the lit icon is the same picture in
    // another colour.
    auto* button = new cWidgetButton(kButtonPush, nullptr, nullptr);
    SetBothSprites(button->icon, Sprite(kCloseIcon));
    SetBothSprites(button->litIcon, Sprite(kCloseIcon));
    button->icon.colour = HouseColour::kDarkText;
    button->litIcon.colour = HouseColour::kLit;
    // Wide margins make up for the small picture: an icon 24 wide answers over a width of 60.
    SetMargins(button->touchMargins, 18, 18, 18, 18);
    button->SetKeyShortcut(kKeyEscape);
    button->ModifyFlags(kWidgetLayoutDirty, 0, false);
    return button;
}

cWidgetButton* CreateEffectButton(const char* label, int32_t mode, const cAtlasSprite* icon, uint32_t labelColour)
{
    const cAtlasSprite* lit = Sprite(kEffectButtonLitDrawn);
    const cAtlasSprite* marker = Sprite(kEffectIconMarker);
    const cAtlasSprite* litSize = Sprite(kEffectButtonLit);
    auto* button = new cWidgetButton(mode, lit, nullptr);
    button->SetName(label);
    // The marker's place relative to the lit sprite in the atlas gives the icon's place on the
    // button: centres at 180 and 200 across give an offset of -20. The marker itself is not drawn,
    // so moving either sprite in the atlas moves the icon.
    button->iconOffset = {marker->centreX - lit->centreX, marker->centreY - lit->centreY};
    SetMargins(button->touchMargins, 4, 4, 4, 4);
    // The lit size fixes the widget's size; left and top stay the owner's.
    button->SetAnchors((button->GetAnchorWord() & 0xff) | 0x1100, button->GetAnchorValue(0), button->GetAnchorValue(1),
                       litSize->width, litSize->height);
    SetTextStyle(button->labelStyle, labelColour, GetTextSize(kTextSizeToggle));
    // The label moves right, away from the icon, by 12 for a marker 40 wide.
    button->labelStyle.offsetX = 0.3f * marker->width;
    button->labelStyle.offsetY = 0.0f;
    button->background.SetSprites(Sprite(kEffectButton), Sprite(kEffectButtonDrawn), nullptr);
    button->litBackground.SetSprites(litSize, lit, nullptr);
    SetBothSprites(button->icon, icon);
    SetBothSprites(button->litIcon, icon);
    // Only the unlit icon is hidden, so the icon appears together with the lit face.
    button->icon.state = kImageHidden;
    return button;
}

void SetButtonIcon(cWidgetButton* button, const cAtlasSprite* icon)
{
    SetBothSprites(button->icon, icon);
    SetBothSprites(button->litIcon, icon);
    // The icon goes 8 up and the label 11 down from their usual places, whatever the icon's
    // height.
    button->iconOffset = {0.0f, kIconAboveOffset};
    button->labelStyle.offsetX = 0.0f;
    button->labelStyle.offsetY = kLabelBelowIconOffset;
    button->ModifyFlags(kWidgetLayoutDirty, 0, false);
}

// From SetButtonIcon's offsets a tall icon reaches past the face's top and a
// label's descenders lie on its lower edge: the pair is centred instead.
void SetButtonIconOverLabel(cWidgetButton* button, const cAtlasSprite* icon)
{
    // Must come first: it sets the sprites and also the offsets that the lines below replace.
    SetButtonIcon(button, icon);
    const cFontHandle& font = button->labelStyle.font;
    // A font that has no size entry yet counts as having no height.
    const float text = font.sizeEntry ? font.sizeEntry->size : 0.0f;
    const float total = icon->height + kIconLabelGap + text;
    button->iconOffset = {0.0f, 0.0f};
    button->SetIconAboveText(kIconLabelGap);
    // The text is the lowest part of the pair, so its centre lies half of the remaining height
    // below the pair's centre. An icon of 24, the gap of 3 and a text of 12 make 39; half of 27 is
    // 13.5, rounded to 14.
    button->labelStyle.offsetY = std::round(0.5f * (total - text));
}

void SetButtonIconBeside(cWidgetButton* button, const cAtlasSprite* icon)
{
    SetBothSprites(button->icon, icon);
    SetBothSprites(button->litIcon, icon);
    // The icon and label offsets are left alone, so those from an earlier SetButtonIcon still
    // count.
    button->SetIconTextGap(kIconTextGap);
}

void ClearButtonIcon(cWidgetButton* button)
{
    button->icon.SetSprites(nullptr, nullptr, nullptr);
    button->litIcon.SetSprites(nullptr, nullptr, nullptr);
    // Puts the label back in the middle of the face; with the offset SetButtonIcon gave, it would
    // stay 11 too low without an icon above it.
    button->labelStyle.offsetX = 0.0f;
    button->labelStyle.offsetY = 0.0f;
    button->labelStyle.alignment = kNaturalCentred;
}

cWidgetList* CreateList(const char* caption)
{
    auto* list = new cWidgetList();
    list->SetName(caption);
    SetCaption(list->captionStyle);
    // Colours and images are matched by position, so the two arrays must keep the same order. One
    // solid sprite serves all three, and only the colour tells them apart.
    const uint32_t colours[3] = {kListBackground, kListEvenRow, kListOddRow};
    cImage* images[3] = {&list->backgroundImage, &list->evenRowImage, &list->oddRowImage};
    for (int i = 0; i < 3; ++i)
    {
        SetBothSprites(*images[i], Sprite(kTex8888SolidFill));
        images[i]->colour = colours[i];
    }
    cWidgetScrollBar* bar = CreateScrollBar(true, false);
    list->SetScrollBar(bar);
    // The list holds its own reference once the bar is set, so the one from creation is given up
    // here. Releasing earlier would destroy the bar before the list had it; not releasing would
    // keep it alive after the list is gone.
    bar->Release();
    // Rows stay one unit inside the left, top and bottom edges but reach the right one.
    SetMargins(list->GetScrollHelper().insets, 1, 1, 0, 1);
    return list;
}

cWidgetSpinButton* CreateSpinButton(const char* caption)
{
    auto* spin = new cWidgetSpinButton(kSpinDragAnywhere);
    SetSpinImages(spin->upImage, spin->upImagePressed, kSpinUpDrawn, kSpinUp);
    SetSpinImages(spin->downImage, spin->downImagePressed, kSpinDownDrawn, kSpinDown);
    spin->valueBoxImage.SetSprites(Sprite(kSpinBox), Sprite(kSpinBoxDrawn), nullptr);
    spin->SetName(caption);
    spin->zoneMargin = 5.0f;
    SetTextStyle(spin->valueTextStyle, HouseColour::kValue, GetTextSize(kTextSizeValue));
    SetCaption(spin->captionStyle);
    return spin;
}

cWidgetScrollBar* CreateScrollBar(bool vertical, bool large)
{
    auto* bar = new cWidgetScrollBar(vertical);
    // One track picture per size serves both directions, while the thumb and its grip have
    // separate upright and across pictures.
    bar->trackSprite = Sprite(large ? kLargeTrack : kSmallTrack);
    if (large)
    {
        bar->thumbSprite = Sprite(vertical ? kLargeThumbUpright : kLargeThumbAcross);
        bar->gripSprite = Sprite(vertical ? kLargeGripUpright : kLargeGripAcross);
    }
    else
    {
        bar->thumbSprite = Sprite(vertical ? kSmallThumbUpright : kSmallThumbAcross);
        bar->gripSprite = Sprite(vertical ? kSmallGripUpright : kSmallGripAcross);
    }
    // The insets go with the chosen sprites: the large track leaves more room around its thumb, at
    // the ends and at the sides.
    bar->thumbEndInset = large ? 5.0f : 1.0f;
    bar->thumbSideInset = large ? 6.0f : 1.0f;
    return bar;
}

cWidgetComboBox* CreateComboBox(const char* name, int32_t capacity, int32_t comboFlags, const cDelegate& change)
{
    auto* combo = new cWidgetComboBox(capacity, comboFlags);
    combo->SetName(name);
    combo->clickDelegate = change;
    combo->itemHeight = RoundAway(Sprite(kSmallTallLit)->height * kComboItemScale);
    // Depends on the item height from the line before: items 36 high give a menu at least 72 wide.
    combo->minimumMenuWidth = combo->itemHeight * 2.0f;
    combo->itemGap = -1.0f;
    SetTextStyle(combo->labelStyle, HouseColour::kLightLabel, GetTextSize(kTextSizeAlert));
    // The lit box and the highlighted menu item share one sprite, and the unlit box and the other
    // items share another, so the menu looks like a continuation of the box.
    SetBothSprites(combo->litBackground, Sprite(kSmallTallLit));
    SetBothSprites(combo->highlightedItemImage, Sprite(kSmallTallLit));
    SetBothSprites(combo->background, Sprite(kSmallTall));
    SetBothSprites(combo->itemImage, Sprite(kSmallTall));
    for (cImage* image : {&combo->litBackground, &combo->highlightedItemImage, &combo->background, &combo->itemImage})
        image->alignment = kThreePatchAcrossScaledDown;
    return combo;
}

cWidgetKnob* CreateEffectKnob(const cWidgetKnob::cParameter& parameter, uint32_t captionColour)
{
    auto* knob = new cWidgetKnob(0);
    knob->SetParameter(parameter);
    knob->highlightSprite = Sprite(kKnobGlow);
    knob->highlightReferenceSprite = Sprite(kKnobGlowReference);
    knob->highlightColour = kKnobGlowColour;
    knob->highlightScale = 1.0f;
    knob->pointerSprite = Sprite(kKnobPointer);
    knob->pointerRadius = 0.8f;
    knob->pointerStyle = kKnobPointerRotated;
    knob->tickSprite = Sprite(kKnobTick);
    knob->tickRadius = 1.15f;
    knob->knobImage.SetSprites(Sprite(kKnobSize), Sprite(kKnobDrawn), nullptr);
    knob->knobImage.alignment = kNaturalCentred;
    knob->captionStyle.colour = captionColour;
    // Uses the font size the caption already has, so a later change of font does not move it: at
    // size 10 the caption goes up by 4.
    knob->captionStyle.offsetY = -0.4f * FontSizeOf(knob->captionStyle.font);
    // Layout alone is not enough here; the state flag is raised as well, since the knob has just
    // been given its parameter.
    knob->ModifyFlags(kWidgetLayoutDirty | kWidgetStateDirty, 0, false);
    return knob;
}
