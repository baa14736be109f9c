/*
 * Draws a bank icon above a framed box that asks the user to tap a pad. It has no child controls:
 * the constructor builds a layout of spacers that reserves the places, and Draw reads their
 * rectangles back to paint into.
 */
#include "instruments/pads/ui/TriggerPadPanelPadSelect.h"

#include "instruments/pads/ui/TriggerPadControlPanel.h"
#include "instruments/pads/ui/TriggerPadLayout.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"

using namespace TriggerPadLayout;

namespace
{
constexpr uint32_t kIconColour = 0xffdcdcdc;
constexpr uint32_t kPromptColour = 0xffdcdcdc;
constexpr uint32_t kCentred = 0x11;
constexpr float kPromptSize = 8.0f;
} // namespace

cTriggerPadPanelPadSelect::cTriggerPadPanelPadSelect(cTriggerPadUI* owner) : cTriggerPadPanel(owner)
{
    // The name is also the prompt's text, which Draw takes from GetName(); renaming the widget
    // changes what the user reads.
    SetName("TAP PAD TO EDIT");
    const cAtlasSprite* icon = &gTex8AtlasTable[TriggerPadSprite::kMonoBankIcon];
    mIcon.SetSprites(icon, icon, nullptr);
    mIcon.colour = kIconColour;
    const float buttonHeight = gTex8888AtlasTable[TriggerPadSprite::kPadButton].height;
    // The fixed part keeps the box at least as tall as a pad button; the gaps around it stretch.
    mBox = Column(3);
    mBox->AddItem(Gap(0.8f));
    mBox->AddItem(FixedGap(buttonHeight));
    mBox->AddItem(Gap(1.0f));
    // Reserves exactly the icon's size in pixels, so the icon is neither stretched nor squeezed.
    mIconItem =
        new cLayoutItemSpacer(kPolicyFixed, kPolicyFixed, {icon->width, kUnitPixels}, {icon->height, kUnitPixels});
    cLayoutLinear* column = Column(4);
    column->AddItem(Gap(0.2f));
    column->AddItem(mIconItem);
    column->AddItem(Gap(0.2f));
    column->AddItem(mBox);
    SetLayout(column);
}

cTriggerPadPanelPadSelect::~cTriggerPadPanelPadSelect() = default;

cRect cTriggerPadPanelPadSelect::GetBoxRect() const { return mBox->GetRect(); }

bool cTriggerPadPanelPadSelect::ShowsPrompt() const { return !mOwner->IsMuteMode(); }

bool cTriggerPadPanelPadSelect::Draw(cDrawList& list)
{
    const cRect iconRect = mIconItem->GetRect();
    mIcon.Layout(iconRect, {0.0f, 0.0f});
    {
        // The icon comes from the mono atlas and needs its material. The scope ends before the
        // nine-patch, which uses the colour atlas.
        cScopedMaterial mono(list, mOwner->GetMonoMaterial());
        mIcon.Draw(mIcon.drawRect, list, false);
    }
    list.DrawNinePatch(GetBoxRect(), &gTex8888AtlasTable[TriggerPadSprite::kPanelBackground], nullptr, 0xffffffffu,
                       true);
    if (ShowsPrompt())
        list.GetTextBatch().DrawTextInRect(GetBoxRect(),
                                           cFontHandle::CopyWithSize(mOwner->GetCaptionFont(), kPromptSize), list.depth,
                                           kPromptColour, kCentred, GetName());
    return false;
}
