/*
 * Draws an explanatory page from top to bottom: introduction, a disabled button beside a framed
 * picture, status text inside that picture, a closing note and three lights. Draw recomputes the
 * positions from the page rectangle every time, each block starting from the bottom of the one
 * before. The picture must be laid out before DrawStatus and DrawLights, since both place
 * themselves by its drawRect. The network address is fetched once per draw, so the text and the
 * first light agree.
 */
#include "app/SetupPanelDockline.h"

#include "platform/DeviceServices.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/DrawHelpers.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetDialogue.h"
#include "ui/WidgetFactories.h"

namespace
{
constexpr uint32_t kButtonStyle = 10;
constexpr int32_t kPictureAlignment = 51;
// The standard button's width and the small tall button's height.
constexpr int32_t kButtonWidthSprite = 12;
constexpr int32_t kButtonHeightSprite = 14;
constexpr float kFirstLineTop = 30.0f;
constexpr float kButtonLeft = 20.0f;
constexpr float kPictureGap = 20.0f;
constexpr float kPictureRightMargin = 40.0f;
constexpr float kStatusIndent = 10.0f;
constexpr float kLightsGap = 14.0f;
constexpr float kLightSpread = 0.4f;
constexpr uint32_t kLightColour = 0xffffffffu;
constexpr uint32_t kCentred = kTextAlignCentreX | kTextAlignCentreY;
constexpr uint32_t kLeftCentred = kTextAlignLeft | kTextAlignCentreY;

constexpr const char* kIntroduction[] = {
    "Dockline is an application for Mac or PC which allows you to upload and download ",
    "files to/from Quilwright.",
};
constexpr const char* kDesktopNote[] = {
    "Since this is the desktop version you do not need WiFi file transfer because",
    "Quilwright's files are already on your hard disk.  To see these files click",
    "the 'Open Folder...' button located on Quilwright's file dialogue.",
};

const cAtlasSprite* Sprite(int32_t index) { return &gTex8888AtlasTable[index]; }

// Gives an empty string when there is no network status object, so the drawing code tests the
// first character and not the pointer.
const char* NetworkAddress()
{
    const cNetworkStatus* network = cNetworkStatus::GetInstance();
    return network ? network->GetAddress() : "";
}

// The small text size: 8 on the desktop.
cFontHandle SmallFont()
{
    cFontHandle font;
    font.Select(GetTextSize(kTextSizeToggle));
    return font;
}
} // namespace

cSetupPanelDockline::cSetupPanelDockline() : mEnableButton(CreateButton("Enable", kButtonCycle, kButtonStyle))
{
    SetButtonIcon(mEnableButton, Sprite(kEnableIconSprite));
    AddChild(mEnableButton);
    mEnableButton->SetEnabled(false);
    mPicture.SetSprites(Sprite(kPictureSprite), Sprite(kPictureSprite), Sprite(kPictureInnerSprite));
    mPicture.alignment = kPictureAlignment;
}

cSetupPanelDockline::~cSetupPanelDockline() { mEnableButton->Release(); }

// Runs on every draw, so it sets the anchors only when the mode or one of the four values differs.
// The low 16 bits of the anchor word are compared as the mode. In this mode the last two values
// are width and height, not the far edges, hence the subtraction first.
void cSetupPanelDockline::PlaceEnableButton(const cRect& rect)
{
    const float width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
    if ((mEnableButton->GetAnchorWord() & 0xffffu) == kAnchorsAbsoluteRect &&
        mEnableButton->GetAnchorValue(0) == rect.xMin && mEnableButton->GetAnchorValue(1) == rect.yMin &&
        mEnableButton->GetAnchorValue(2) == width && mEnableButton->GetAnchorValue(3) == height)
        return;
    mEnableButton->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, width, height);
}

bool cSetupPanelDockline::Draw(cDrawList& list)
{
    DrawBackground(list);
    const cRect& page = GetRect();
    const cFontHandle font = SmallFont();
    // Two text heights per line: a size of 8 gives a spacing of 16.
    const float lineSpacing = 2.0f * GetTextSize(kTextSizeToggle);
    const float centreX = (page.xMin + page.xMax) * 0.5f;
    cTextBatch& text = list.GetTextBatch();
    const char* address = NetworkAddress();
    // Put back to unlit on every draw, whatever the button's value was before.
    mEnableButton->value = 0;

    float y = page.yMin + kFirstLineTop;
    for (const char* line : kIntroduction)
    {
        text.DrawTextAligned(centreX, y, list.depth, font, kTextColour, kCentred, line);
        y += lineSpacing;
    }
    // The loop leaves y one spacing below the last line, so this steps back and then goes one and
    // a half spacings down. With the page top at 0 and a spacing of 16, the lines are centred at
    // 30 and 46, y ends at 62 and the button starts at 70.
    const float buttonTop = y - lineSpacing + 1.5f * lineSpacing;
    const cRect button = {page.xMin + kButtonLeft, buttonTop,
                          page.xMin + kButtonLeft + Sprite(kButtonWidthSprite)->width,
                          buttonTop + Sprite(kButtonHeightSprite)->height};
    PlaceEnableButton(button);
    // Fills the width between the button and the right margin at the button's own height, and sets
    // the drawRect that the status and the lights depend on.
    mPicture.Layout({button.xMax + kPictureGap, button.yMin, page.xMax - kPictureRightMargin, button.yMax},
                    {0.0f, 0.0f});
    mPicture.Draw(mPicture.drawRect, list, false);
    DrawStatus(list, address);

    // The note's lines are centred on y, so the first one's middle lies one spacing and 5 pixels
    // under the button: 21 pixels at a spacing of 16.
    y = button.yMax + lineSpacing + 5.0f;
    for (const char* line : kDesktopNote)
    {
        text.DrawTextAligned(centreX, y, list.depth, font, kTextColour, kCentred, line);
        y += lineSpacing;
    }
    DrawLights(list, address[0] != '\0');
    SetStatusTitle("Dockline Server");
    return false;
}

// Inside the picture: the status a quarter down, the address three quarters down.
void cSetupPanelDockline::DrawStatus(cDrawList& list, const char* address)
{
    const cRect& picture = mPicture.drawRect;
    const float height = picture.yMax - picture.yMin;
    // Starts inside the frame: the picture's left edge, plus the inset between its outer and inner
    // sprites, plus a small indent.
    const float left = picture.xMin + SpriteInsets(mPicture.sprite, mPicture.innerSprite).xMin + kStatusIndent;
    const cFontHandle font = SmallFont();
    cGenStringFixed<128> line;
    line.Printf("Status : %s",
                address[0] ? "Wi-Fi connection available" : "Wi-Fi transfer is not available in this version");
    cTextBatch& text = list.GetTextBatch();
    text.DrawTextAligned(left, picture.yMin + 0.25f * height, list.depth, font, kTextColour, kLeftCentred, line.CStr());
    // Without an address only the status line is drawn, and the lower part of the picture stays
    // empty.
    if (!address[0])
        return;
    line.Printf("IP address : %s", address);
    text.DrawTextAligned(left, picture.yMin + 0.75f * height, list.depth, font, kTextColour, kLeftCentred, line.CStr());
}

void cSetupPanelDockline::DrawLights(cDrawList& list, bool connected)
{
    const cRect& picture = mPicture.drawRect;
    const float x = picture.xMax + kLightsGap;
    const float centreY = (picture.yMin + picture.yMax) * 0.5f;
    // The outer lights sit 0.4 of the picture's height from its middle. For a picture 40 high the
    // offset is 16, which puts the lights at 4, 20 and 36 from its top.
    const float spread = kLightSpread * (picture.yMax - picture.yMin);
    // Only this light follows the connection; the other two are drawn at level 0.
    DrawLED(list, 0, x, centreY - spread, connected ? 1.0f : 0.0f, kLightColour);
    DrawLED(list, 1, x, centreY, 0.0f, kLightColour);
    DrawLED(list, 2, x, centreY + spread, 0.0f, kLightColour);
}
