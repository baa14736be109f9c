/*
 * Dresses buttons and combo boxes alike for the rolls' toolbars. A button is constructed here and
 * a menu comes from the combo box factory; both then get the skin, the label colour and the tag by
 * which a shared delegate can tell them apart. FitRollButtonSkin is a later step for a single
 * button and undoes part of what CreateRollButton set.
 */
#include "editors/RollButton.h"

#include <algorithm>

#include "base/Delegate.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetFactories.h"

namespace
{
constexpr int32_t kAcrossNaturalHeight = 0x13; // three-patch across, the sprite's own height
constexpr int32_t kStretchedBothWays = 0x33;
constexpr uint32_t kLabelColour = 0xffdcdcdc;
constexpr int32_t kMenuCapacity = 8;
constexpr float kMenuWidth = 160.0f;

const cAtlasSprite* Sprite(int32_t index) { return &gTex8888AtlasTable[index]; }
} // namespace

cWidgetButton* CreateRollButton(const char* name, int32_t mode, int32_t id, const cDelegate& click, int32_t skinSprite,
                                int32_t litSprite)
{
    auto* button = new cWidgetButton(mode, Sprite(skinSprite), Sprite(skinSprite));
    button->SetName(name);
    button->clickDelegate = click;
    button->SetTag(id);
    button->litBackground.SetSprites(Sprite(litSprite), Sprite(litSprite), nullptr);
    button->background.alignment = kAcrossNaturalHeight;
    button->litBackground.alignment = kAcrossNaturalHeight;
    button->iconOffset = {0.0f, 0.0f};
    button->labelStyle.offsetX = 0.0f;
    button->labelStyle.offsetY = 0.0f;
    button->labelStyle.colour = kLabelColour;
    // The first of the font's sizes at least as large, else its largest.
    button->labelStyle.font.Select(GetStandardTextSize());
    // The fields above are written directly, so the layout has to be marked dirty by hand.
    button->ModifyFlags(kWidgetLayoutDirty, 0, false);
    return button;
}

void SetRollButtonIcon(cWidgetButton* button, int32_t sprite) { SetButtonIcon(button, Sprite(sprite)); }

cWidgetComboBox* CreateRollMenu(const char* name, int32_t id, int32_t capacity, int32_t shortcut, int32_t icon,
                                const cDelegate& change)
{
    // A menu of 5 items gets room for 8, one of 12 room for 12. A menu made with no items can
    // therefore still be filled later.
    cWidgetComboBox* menu = CreateComboBox(name, std::max(capacity, kMenuCapacity), kComboOpensUpwards, change);
    menu->background.SetSprites(Sprite(kRollButtonSkin), Sprite(kRollButtonSkin), nullptr);
    menu->litBackground.SetSprites(Sprite(kRollButtonSkinLit), Sprite(kRollButtonSkinLit), nullptr);
    menu->background.alignment = kAcrossNaturalHeight;
    menu->litBackground.alignment = kAcrossNaturalHeight;
    menu->minimumMenuWidth = kMenuWidth;
    SetRollButtonIcon(menu, icon);
    menu->labelStyle.colour = kLabelColour;
    menu->SetTag(id);
    menu->SetCharShortcut(shortcut);
    return menu;
}

void FitRollButtonSkin(cWidgetButton* button)
{
    // Call this after CreateRollButton, which sets the alignment that keeps the sprite's own
    // height.
    button->background.alignment = kStretchedBothWays;
    button->litBackground.alignment = kStretchedBothWays;
    button->ModifyFlags(kWidgetLayoutDirty, 0, false);
}
