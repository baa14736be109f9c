/*
 * Lays out, shows and draws the message box and reports which button was tapped. The four buttons
 * are made once and reused: Reset empties their labels and icons, SetButton fills in the wanted
 * ones, and Show places those with a label and pushes the alert unless it is already up. The order
 * matters, because Show cuts the lines to the width and fixes the buttons' places from what was
 * set before it. A tap comes back through OnButton, which finds the index in the button's tag,
 * hides the alert and then calls the delegate.
 */
#include "ui/WidgetAlert.h"

#include <cstring>

#include "base/WriteFailure.h"
#include "platform/DisplayMetrics.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/HouseColours.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

namespace
{
// Indices into gTex8888AtlasTable. The two size sprites are read here only for the width and
// height of a button.
enum eAlertSprite : int
{
    kButtonHeightSprite = 12,
    kButtonWidthSprite = 18,
    kNoIcon = 197,
    kOKIcon = 222,
};

// Indexed by eAlertButton, so the order must match it. The third button has no default label.
constexpr const char* kDefaultLabels[kAlertButtonCount] = {"No", "Cancel", "", "OK"};
constexpr uint32_t kButtonStyle = 0x11;
// Left from the parent's centre, top from its top, width and height absolute.
constexpr uint32_t kCentredNearTheTop = 0x1134;
// Every edge from the parent's far edges.
constexpr uint32_t kFromFarEdges = 0x5555;
// An alert that starts faded in (one that follows an overlay, which already
// shades the page) shades the page at full strength at once; the others fade
// the shade in with themselves. Every alert shades what lies beneath it.
constexpr int32_t kDimAtOnceMode = kDimBeneath | kDimAtOnce;
constexpr int32_t kDimFadingMode = kDimBeneath;
constexpr float kEdgeMargin = 10.0f;
// Both sides together: it is taken off the width once, and the centred text leaves half of it on
// each side.
constexpr float kTextMargin = 20.0f;
constexpr float kTextTop = 50.0f;
constexpr float kSecondLineSpacing = 1.6f;
// A single line sits lower, nearer the middle of the two-line block.
constexpr float kSingleLineDrop = 4.5f;
constexpr float kIconTextGap = 6.0f;
constexpr int32_t kCentred = 17;

struct cAlertBox
{
    float left, top, width, height, gap;
};

cAlertBox BoxOfDeviceClass()
{
    // Left is minus half the width, which centres the box: -305 + 610 / 2 = 0, and likewise -215 +
    // 430 / 2 = 0.
    if (gDisplayMetrics.deviceClass == kDeviceClassTablet)
        return {-305.0f, 80.0f, 610.0f, 220.0f, 20.0f};
    return {-215.0f, 40.0f, 430.0f, 180.0f, 10.0f};
}

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

void SetIconImages(cWidgetButton* button, const cAtlasSprite* icon)
{
    button->icon.SetSprites(icon, icon, nullptr);
    button->litIcon.SetSprites(icon, icon, nullptr);
}
} // namespace

cWidgetAlert::cWidgetAlert() : cWidgetDialogue(kDialogueDim)
{
    textFont.Select(GetTextSize(kTextSizeAlert));
    for (int32_t i = 0; i < kAlertButtonCount; ++i)
    {
        // The creator's reference is kept in mButtons until the destructor; AddChild below takes a
        // second one for the child list.
        mButtons[i] = CreateButton(kDefaultLabels[i], kButtonPush, kButtonStyle);
        mButtons[i]->SetTag(i);
        mButtons[i]->clickDelegate = cDelegate(this, &cWidgetAlert::OnButton);
        AddChild(mButtons[i]);
    }
}

cWidgetAlert::~cWidgetAlert()
{
    // Gives back the creator's references. The child list still holds its own, which the cWidget
    // destructor drops later.
    for (cWidgetButton* button : mButtons)
        button->Release();
}

void cWidgetAlert::Reset(int32_t style)
{
    mStyle = style | kDialogueDim;
    SetName("");
    firstLine.AssignCStr("");
    secondLine.AssignCStr("");
    for (int32_t i = 0; i < kAlertButtonCount; ++i)
    {
        // An empty name is what PlaceButtons takes as unwanted, so the button disappears at the
        // next Show, not here.
        mButtons[i]->SetName("");
        mButtonIcons[i] = nullptr;
    }
}

void cWidgetAlert::SetButton(int32_t index, const char* label)
{
    if (index < 0 || index >= kAlertButtonCount)
        return;
    mButtons[index]->SetName(label);
}

float cWidgetAlert::GetLineWidth() { return BoxOfDeviceClass().width - kTextMargin; }

void cWidgetAlert::SetText(const char* text)
{
    // A text that is too wide but has no ": " stays whole on the first line, and Show cuts its
    // end.
    SplitAlertText(text, textFont.GetTextWidth(text) <= GetLineWidth(), firstLine, secondLine);
}

void SplitAlertText(const char* text, bool fitsOnALine, cGenString& first, cGenString& second)
{
    first.AssignCStr(text);
    second.AssignCStr("");
    const char* split = std::strstr(text, ": ");
    if (!split || fitsOnALine)
        return;
    // The colon stays on the first line and the space is dropped: "Save failed: disk full" splits
    // at 11, so 12 characters give "Save failed:" and the second line gets "disk full".
    first.AssignChars(text, int32_t(split - text) + 1);
    second.AssignCStr(split + 2);
}

void ShowWriteFailure(cWidgetAlert* alert, int32_t style, const char* title, const char* what, const cGenString& path,
                      int error)
{
    cGenStringFixed<cWidgetAlert::kLineCapacity> cause, advice;
    // Comes before the null test, so the failure is reported even where there is no alert to show
    // it.
    ReportWriteFailure(what, path, error, cause, advice);
    if (!alert)
        return;
    alert->Reset(style);
    alert->SetName(title);
    alert->firstLine.Assign(cause);
    alert->secondLine.Assign(advice);
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate());
}

void cWidgetAlert::Show(const cDelegate& resultDelegate)
{
    const cAlertBox box = BoxOfDeviceClass();
    // In a parent of 0..1024 the tablet box runs from 512 - 305 = 207 to 207 + 610 = 817.
    SetAnchors(kCentredNearTheTop, box.left, box.top, box.width, box.height);
    ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
    ModifyChildFlags(kWidgetRectAndLayoutDirty, 0);
    mResultDelegate = resultDelegate;
    const bool shown = IsShown();
    // An alert already on screen does not start its animation again.
    if (!shown)
        ResetAnimation();
    UpdateRect();
    // Taken from the rect and not from box.width, because clipping to the screen can make the
    // alert narrower.
    const float textWidth = GetRect().xMax - GetRect().xMin - kTextMargin;
    textFont.TruncateEnd(firstLine, textWidth);
    textFont.TruncateEnd(secondLine, textWidth);
    // Must come before PlaceButtons, which hands these icons to the buttons. Reset has cleared
    // them, so without the style bit there is none.
    if (mStyle & kAlertIconOnNo)
        mButtonIcons[kAlertNo] = Sprite(kNoIcon);
    if (mStyle & kAlertIconOnOK)
        mButtonIcons[kAlertOK] = Sprite(kOKIcon);
    PlaceButtons(box.gap);
    // A second push would leave a layer behind that the next tap cannot pop.
    if (shown)
        return;
    cWidgetManager::GetInstance()->GetRoot()->Push(this, (mStyle & kDialogueFadedIn) ? kDimAtOnceMode : kDimFadingMode,
                                                   kTransitionZoom);
}

// Right to left from the bottom right corner; a button without a label
// takes no place.
void cWidgetAlert::PlaceButtons(float gap)
{
    // Listed from the right edge leftwards: on screen the usual order reads No, Cancel, Other, OK
    // from left to right.
    static constexpr int32_t kOrder[kAlertButtonCount] = {kAlertOK, kAlertOther, kAlertCancel, kAlertNo};
    static constexpr int32_t kCancelFirst[kAlertButtonCount] = {kAlertCancel, kAlertOther, kAlertOK, kAlertNo};
    const int32_t* order = (mStyle & kAlertCancelRightmost) ? kCancelFirst : kOrder;
    float right = -kEdgeMargin;
    for (int i = 0; i < kAlertButtonCount; ++i)
    {
        cWidgetButton* button = mButtons[order[i]];
        if (*button->GetName() == '\0')
        {
            HideButton(button);
            continue;
        }
        ShowButton(button, mButtonIcons[order[i]], right);
        // With a sprite 100 wide and a gap of 10, the first button spans -110..-10 and the next
        // one ends at -120. A skipped button does not get here, so the rest close up.
        right -= gap + Sprite(kButtonWidthSprite)->width;
    }
}

void cWidgetAlert::ShowButton(cWidgetButton* button, const cAtlasSprite* icon, float right)
{
    if (!button->IsVisible())
    {
        // Does for a hidden button what SetVisible(true) does, marking the children too, since
        // they were not drawn meanwhile.
        button->ModifyFlags(kWidgetVisible | kWidgetStateDirty | kWidgetNotYetDrawn, 0, false);
        button->ModifyChildFlags(kWidgetStateDirty | kWidgetNotYetDrawn, 0);
    }
    const float width = Sprite(kButtonWidthSprite)->width, height = Sprite(kButtonHeightSprite)->height;
    // All four values are offsets from the parent's right and bottom edges, so they are negative
    // and the left one is the button's right minus its width.
    button->SetAnchors(kFromFarEdges, right - width, -kEdgeMargin - height, right, -kEdgeMargin);
    button->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
    button->ModifyChildFlags(kWidgetRectAndLayoutDirty, 0);
    SetIconImages(button, icon);
    if (icon)
    {
        button->SetIconTextGap(kIconTextGap);
        return;
    }
    // The buttons are reused, so one that had an icon at an earlier Show gets its plain centred
    // label back.
    button->labelStyle.offsetX = 0.0f;
    button->labelStyle.offsetY = 0.0f;
    button->labelStyle.alignment = kCentred;
}

void cWidgetAlert::HideButton(cWidgetButton* button)
{
    if (!button->IsVisible())
        return;
    // A press in progress is abandoned while the button is still visible, so it does not end in a
    // click on a hidden button.
    button->CancelInput();
    button->CancelInputRecursive(true);
    cWidgetManager::GetInstance()->ReleaseCapture(button);
    button->ModifyFlags(0, kWidgetVisible | kWidgetNotYetDrawn, false);
}

void cWidgetAlert::Hide()
{
    if (IsShown())
        cWidgetManager::GetInstance()->GetRoot()->Pop(this);
}

// The alert leaves before the delegate runs, so the delegate may show it again.
intptr_t cWidgetAlert::OnButton(intptr_t, cWidgetButton* button)
{
    const int32_t index = button->GetTag();
    Hide();
    mResultDelegate.Invoke(index, this);
    return 0;
}

bool cWidgetAlert::Draw(cDrawList& list)
{
    // The frame goes first so that the text lies over it.
    DrawFrame(list);
    UpdateRect();
    const cRect& rect = GetRect();
    const float centre = (rect.xMin + rect.xMax) / 2.0f;
    const float y = rect.yMin + kTextTop;
    list.fontHandle = textFont;
    cTextBatch& text = list.GetTextBatch();
    const uint32_t colour = HouseColour::kDarkCaption;
    auto drawCentred = [&](const cGenString& line, float top) {
        if (!line.IsEmpty())
            text.DrawText(centre - textFont.GetTextWidth(line.CStr()) / 2.0f, top, list.depth, textFont, colour,
                          line.CStr());
    };
    if (!secondLine.IsEmpty())
    {
        drawCentred(firstLine, y);
        // The spacing follows the font: at size 20 the second line starts 32 below the first.
        drawCentred(secondLine, y + kSecondLineSpacing * FontSizeOf(textFont));
    }
    else
    {
        drawCentred(firstLine, y + kSingleLineDrop);
    }
    // False leaves the buttons, which are children, to be drawn by DrawTree after the frame and
    // text.
    return false;
}
