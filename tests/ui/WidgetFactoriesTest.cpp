/*
 * Checks what the widget factories hand out for a given device class or style: text sizes, skins,
 * icons, margins and the address of the manual page. Widgets are built directly and never added to
 * a parent, so each test releases its own. Sprites are compared by address, which means a widget
 * must point at the very entry of the sprite table.
 */
#include <gtest/gtest.h>

#include "base/GenString.h"
#include "render/Font.h"
#include "ui/DialogueFixture.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetFactories.h"

namespace
{
class WidgetFactoriesTest : public DialogueFixture
{
};

TEST_F(WidgetFactoriesTest, TextSizesAndRowHeightFollowTheDeviceClass)
{
    struct cCase
    {
        int32_t deviceClass;
        // Indexed by the text size constants, so the order of the numbers must follow theirs.
        float sizes[kTextSizeCount];
        float rowHeight;
    } cases[] = {
        {kDeviceClassDesktop, {10, 11, 9, 12, 6, 7, 8}, 53},
        {kDeviceClassPhone, {10, 11, 9, 12, 6, 7, 8}, 53},
        {kDeviceClassTablet, {12, 13, 11, 15, 7, 8, 9}, 63},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.deviceClass);
        UseDeviceClass(c.deviceClass);
        // The sizes below 9 are expected back unchanged here; only GetSmallestTextSize below gives
        // the raised value.
        for (int i = 0; i < kTextSizeCount; ++i)
            EXPECT_EQ(GetTextSize(i), c.sizes[i]) << "text size " << i;
        EXPECT_EQ(GetStandardTextSize(), c.sizes[kTextSizeStandard]);
        EXPECT_EQ(GetRowHeight(), c.rowHeight);
        // Every class raises the smaller sizes to a 9 px line.
        EXPECT_EQ(GetSmallestTextSize(), 9.0f);
    }
}

// In these rows 0x04 wins over 0x08, and with 0x08 set 0x01 wins over 0x02. Adding 0x10 changes
// nothing, 0x20 turns the alignment to 0x13, and 0x40 draws the size sprite itself. The lit
// sprites are the plain ones plus 8, as 17 and 25.
TEST_F(WidgetFactoriesTest, ButtonStylesChooseTheirSkins)
{
    struct cCase
    {
        uint32_t style;
        // "drawn" is expected in drawSprite and "size" in sprite; they differ except where 0x40 is
        // set.
        int drawn, size, litDrawn, litSize;
        int32_t alignment;
    } cases[] = {
        {0x00, 17, 18, 25, 26, 0x11}, {0x01, 17, 18, 25, 26, 0x11}, {0x11, 17, 18, 25, 26, 0x11},
        {0x05, 15, 16, 23, 24, 0x11}, {0x0d, 15, 16, 23, 24, 0x11}, {0x09, 11, 12, 19, 20, 0x11},
        {0x19, 11, 12, 19, 20, 0x11}, {0x0a, 13, 14, 21, 22, 0x11}, {0x0b, 11, 12, 19, 20, 0x11},
        {0x25, 15, 16, 23, 24, 0x13}, {0x65, 16, 16, 24, 24, 0x13}, {0x31, 17, 18, 25, 26, 0x13},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.style);
        cWidgetButton* button = CreateButton("Go", kButtonPush, c.style);
        EXPECT_EQ(button->background.drawSprite, &Sprite(c.drawn));
        EXPECT_EQ(button->background.sprite, &Sprite(c.size));
        EXPECT_EQ(button->litBackground.drawSprite, &Sprite(c.litDrawn));
        EXPECT_EQ(button->litBackground.sprite, &Sprite(c.litSize));
        EXPECT_EQ(button->background.alignment, c.alignment);
        EXPECT_EQ(button->litBackground.alignment, c.alignment);
        // Label colour and touch margin do not depend on the style, so they are no part of the
        // table.
        EXPECT_EQ(button->labelStyle.colour, 0xffdcdcdcu);
        EXPECT_EQ(button->touchMargins[2], 5.0f);
        button->Release();
    }
}

TEST_F(WidgetFactoriesTest, ComboItemsAreAlmostAsHighAsTheLitSkinAndTheMenuTwiceAsWide)
{
    // The numbers below rest on this height: 44 less 4 is 40, and twice 40 is 80. If the sprite
    // changes, the test stops here.
    ASSERT_EQ(Sprite(22).height, 44);
    cWidgetComboBox* combo = CreateComboBox("Mode", 4, 0, cDelegate());
    EXPECT_EQ(combo->itemHeight, 40);
    EXPECT_EQ(combo->minimumMenuWidth, 80);
    EXPECT_EQ(combo->itemGap, -1);
    combo->Release();
}

TEST_F(WidgetFactoriesTest, TheManualPageIsAFileAddressWithThreeSlashesAndEncodedBlanks)
{
    cGenString url = cGenString::ConstructGrowable();
    BuildManualPageURL("/opt/Quil Studio/Resource", url);
    EXPECT_STREQ(url.CStr(), "file:///opt/Quil%20Studio/Resource/Manual/QuilWeb00-Home.html");
    // A bare # or ? would end the path and a bare % would start an escape, so all three are
    // encoded. The accented letter is encoded byte by byte, and slashes stay as separators. The
    // string is reused, so building must replace the old address and not append to it.
    BuildManualPageURL("/srv/a#b?c%d/\xc3\xa9", url);
    EXPECT_STREQ(url.CStr(), "file:///srv/a%23b%3Fc%25d/%C3%A9/Manual/QuilWeb00-Home.html");
    // The folder depends on where the test runs, so only the start is compared; rfind with
    // position 0 matches nowhere else.
    GetManualPageURL(url);
    EXPECT_EQ(std::string(url.CStr()).rfind("file:///", 0), 0u) << url.CStr();
    // The growable string is freed by hand, after the last use of CStr.
    url.FreeGrowable();
}

TEST_F(WidgetFactoriesTest, TheDialogueButtonShowsTheCloseIconAndTakesEscape)
{
    cWidgetButton* close = CreateDialogueButton();
    EXPECT_EQ(close->icon.sprite, &Sprite(53));
    EXPECT_EQ(close->icon.colour, 0xff202020u);
    EXPECT_EQ(close->litIcon.colour, 0xffba8400u);
    // Without a background sprite only the icon's colour tells the lit state from the plain one.
    EXPECT_EQ(close->background.sprite, nullptr);
    EXPECT_EQ(close->touchMargins[0], 18.0f);
    EXPECT_TRUE(close->HasFlags(kWidgetAcceptsKeys));
    close->Release();
}
} // namespace
