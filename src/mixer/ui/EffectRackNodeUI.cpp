/*
 * Shows an effect rack as a centred row of buttons, and lets the user hold a slot to choose its
 * effect or drag it to another place. RebuildButtons turns the rack's node list into mButtons, and
 * the held, selected and drag indices all point into that array. HandleTouch arms a hold, a drag
 * or both on one press; Draw advances the hold timer, and whichever finishes first cancels the
 * other. Changes to the rack go through mOwner, not to the nodes directly.
 */
#include "mixer/ui/EffectRackNodeUI.h"

#include <algorithm>
#include <cmath>

#include "base/FrameRequest.h"
#include "mixer/Effect.h"
#include "mixer/EffectRack.h"
#include "mixer/ui/EffectRackUI.h"
#include "mixer/ui/EffectSelectUI.h"
#include "mixer/ui/MixingDeskSprites.h"
#include "mixer/ui/MixingDeskUIHost.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/InputManager.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr float kFontSize = 10.0f;
constexpr float kSmallFontSize = 7.0f;
constexpr float kLabelGap = 2.0f;
constexpr float kHitExtension = 4.0f;
constexpr float kMarkerOffset = 8.0f;
constexpr uint32_t kLabelColour = 0xff141414u;
constexpr uint32_t kLabel1Colour = 0xff000000u;
constexpr uint32_t kLabel2Colour = 0xff323232u;
// Alpha is zero here because DrawHoldHighlight puts in its own as the hold progresses.
constexpr uint32_t kHoldColour = 0x00c8c8c8u;
constexpr float kHoldAlpha = 120.0f;
constexpr int kHoldEasePower = 5;
// The chooser's rectangle: centred on the strip on phones, on the screen
// otherwise, and kept this far inside the screen.
constexpr float kPhoneChooserWidth = 380.0f, kPhoneChooserHeight = 240.0f;
constexpr float kChooserWidth = 440.0f, kChooserHeight = 366.0f;
constexpr float kChooserDrop = 40.0f;
constexpr float kScreenInset = 20.0f;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// Given several flags joined together, this is true when at least one of them is set.
bool HasFlag(const cEffectRackNode* node, int32_t flag) { return (node->GetKind() & flag) != 0; }

cRect Lerp(const cRect& a, const cRect& b, float t)
{
    return {a.xMin + (b.xMin - a.xMin) * t, a.yMin + (b.yMin - a.yMin) * t, a.xMax + (b.xMax - a.xMax) * t,
            a.yMax + (b.yMax - a.yMax) * t};
}

// How far to move a span so that it lies within the screen's span: 5 to 100 against a lower limit
// of 20 gives 15. The low edge is tested first, so it wins when both edges stick out.
float Shift(float low, float high, float screenLow, float screenHigh)
{
    if (low < screenLow)
        return screenLow - low;
    if (high > screenHigh)
        return screenHigh - high;
    return 0.0f;
}
} // namespace

cEffectRackNodeUI::cEffectRackNodeUI(cEffectRackUI* owner) : mOwner(owner)
{
    // RebuildButtons measures the end labels with this font, so its size has to be the one
    // DrawButton uses for them.
    mFont.Select(kFontSize);
    mChooser = new cEffectSelectUI();
}

cEffectRackNodeUI::~cEffectRackNodeUI() { mChooser->Release(); }

void cEffectRackNodeUI::SetRack(cEffectRack* rack)
{
    mRack = rack;
    // Only marks the state dirty; the buttons are made anew in OnStateChange. A null rack gives an
    // empty strip.
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cEffectRackNodeUI::SelectNode(cEffectRackNode* node)
{
    // A null node, or one without a button, leaves nothing selected.
    mSelectedIndex = -1;
    for (size_t i = 0; node && i < mButtons.size(); ++i)
        if (mButtons[i].node == node)
            mSelectedIndex = int32_t(i);
}

void cEffectRackNodeUI::OnStateChange() { RebuildButtons(); }

void cEffectRackNodeUI::RebuildButtons()
{
    // These index mButtons, which is about to be refilled, so none may outlive it. A touch still
    // down keeps its id, but with mDragSource at -1 it can neither start a drag nor move a node.
    mHeldIndex = mSelectedIndex = mDragSource = mDragTarget = mDragLow = mDragHigh = -1;
    mDragging = false;
    mHoldTime = 0.0f;
    mButtons.clear();
    if (!mRack)
        return;
    const cRect& own = GetRect();
    const float stripWidth = own.xMax - own.xMin;
    const float height = Sprite(MixingDeskSprite::kSlotButton)->height;
    // Adding 0.5 before the floor rounds to a whole pixel, here and for the widths and arrows
    // below.
    const float top = std::floor((own.yMin + own.yMax) * 0.5f - height * 0.5f + 0.5f);
    float x = own.xMin + kLeftMargin;
    for (cEffectRackNode* node = mRack->GetFirst(); node; node = node->GetNext())
    {
        cButton button = {};
        button.node = node;
        cEffect* effect = node->GetEffect();
        // A filled slot gets two labels, an empty slot the fixed text, and any other node its own
        // name. DrawButton tells the layouts apart by whether label2 is empty.
        if (HasFlag(node, cEffectRackNode::kFlagEffect) && effect)
        {
            button.label1 = effect->GetPackage()->GetShortName();
            button.label2 = effect->GetPackage()->GetDisplayName();
        }
        else if (HasFlag(node, cEffectRackNode::kFlagEffect))
            button.label1 = "NO FX";
        else
            button.label1 = node->GetName().CStr();
        // The input and output are as wide as their names; the nodes between them take a fixed
        // share of the strip.
        const bool end = HasFlag(node, cEffectRackNode::kFlagInput | cEffectRackNode::kFlagOutput);
        const float width = end ? mFont.GetTextWidth(button.label1.CStr())
                                : std::floor(stripWidth * kSlotWidthShare + 0.5f);
        button.rect = {x, top, x + width, top + height};
        // The output ends the chain, so no arrow follows it.
        button.connector = !HasFlag(node, cEffectRackNode::kFlagOutput);
        const cAtlasSprite* arrow = Sprite(MixingDeskSprite::kConnector);
        const float arrowX = std::floor(button.rect.xMax + kButtonGap * 0.5f - arrow->width * 0.5f + 0.5f);
        const float arrowY = std::floor((top + top + height) * 0.5f - arrow->height * 0.5f + 0.5f);
        button.connectorRect = {arrowX, arrowY, arrowX + arrow->width, arrowY + arrow->height};
        mButtons.push_back(button);
        x = button.rect.xMax + kButtonGap;
    }
    if (mButtons.empty())
        return;
    const float used = mButtons.back().rect.xMax - mButtons.front().rect.xMin;
    // The row was laid out from kLeftMargin, so that margin is taken off again while centring. A
    // row of 400 px in a strip of 480 starts 40 px in; one wider than the strip overhangs both
    // sides.
    const float shift = std::trunc((stripWidth - used) * 0.5f) - kLeftMargin;
    for (cButton& button : mButtons)
    {
        button.rect.xMin += shift;
        button.rect.xMax += shift;
        button.connectorRect.xMin += shift;
        button.connectorRect.xMax += shift;
        // Set after the shift so that it matches the final place. It reaches 4 px into the gap on
        // the left only.
        button.hitRect = {button.rect.xMin - kHitExtension, button.rect.yMin, button.rect.xMax, button.rect.yMax};
    }
}

cRect cEffectRackNodeUI::ChooserRect()
{
    const cRect screen = cWidgetManager::GetInstance()->GetScreenRect();
    cRect rect;
    if (gDisplayMetrics.deviceClass == kDeviceClassPhone)
    {
        const cRect& own = GetRect();
        const float cx = (own.xMin + own.xMax) * 0.5f, cy = (own.yMin + own.yMax) * 0.5f;
        rect = {cx - kPhoneChooserWidth * 0.5f, cy - kPhoneChooserHeight * 0.5f, cx + kPhoneChooserWidth * 0.5f,
                cy + kPhoneChooserHeight * 0.5f};
    }
    else
    {
        const float cx = (screen.xMin + screen.xMax) * 0.5f;
        const float top = (screen.yMin + screen.yMax) * 0.5f + kChooserDrop - kChooserHeight * 0.5f;
        rect = {cx - kChooserWidth * 0.5f, top, cx + kChooserWidth * 0.5f, top + kChooserHeight};
    }
    // Rounded before the screen check, so the shift is worked out from the pixel edges. On a 1024
    // by 768 screen, other than a phone's, the chooser spans 292 to 732 across and 241 to 607 down
    // and needs no shift.
    rect = {std::round(rect.xMin), std::round(rect.yMin), std::round(rect.xMax), std::round(rect.yMax)};
    const float dx = Shift(rect.xMin, rect.xMax, screen.xMin + kScreenInset, screen.xMax - kScreenInset);
    const float dy = Shift(rect.yMin, rect.yMax, screen.yMin + kScreenInset, screen.yMax - kScreenInset);
    return {rect.xMin + dx, rect.yMin + dy, rect.xMax + dx, rect.yMax + dy};
}

// The buttons stand where the strip is; they are placed on the next pass.
void cEffectRackNodeUI::OnLayout()
{
    PlaceChooser();
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cEffectRackNodeUI::PlaceChooser()
{
    const cRect rect = ChooserRect();
    mChooser->SetAnchors(kAnchorsAbsoluteRect, rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
    mChooser->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
}

void cEffectRackNodeUI::OpenChooser(cEffectRackNode* node, const cDelegate& result)
{
    // Placed again just before showing, so that it follows the strip and screen as they are now.
    PlaceChooser();
    mChooser->Show(mOwner, node, result);
}

intptr_t cEffectRackNodeUI::OnChooserResult(cEffectRackNode* node, cEffectPackage* package)
{
    // The selection is cleared with or without a node, so the slot does not stay lit once the
    // chooser has answered.
    if (node)
        mOwner->SetNodeEffect(node, package);
    mSelectedIndex = -1;
    return 0;
}

void cEffectRackNodeUI::CancelInput()
{
    // mSelectedIndex is left alone: the slot whose chooser is open stays lit when input is
    // cancelled.
    mHeldIndex = mDragSource = mDragTarget = -1;
    mHoldTime = 0.0f;
    mDragging = false;
    mTouchId = -1;
}

int32_t cEffectRackNodeUI::HitButton(const cVector2& point) const
{
    // Returns -1 for a point outside every button, such as one in a gap.
    for (size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].hitRect.Contains(point))
            return int32_t(i);
    return -1;
}

int32_t cEffectRackNodeUI::NearestButton(float x) const
{
    int32_t nearest = -1;
    float best = 0.0f;
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        // Measures to left edges, since the insert marker stands to the left of the target. On a
        // tie the earlier button wins, and an empty strip gives -1.
        const float distance = std::fabs(mButtons[i].rect.xMin - x);
        if (nearest < 0 || distance < best)
        {
            nearest = int32_t(i);
            best = distance;
        }
    }
    return nearest;
}

// The run of movable buttons holding the pressed one bounds where it may
// land; the node after the run (the output) is a place too.
void cEffectRackNodeUI::BeginDrag(int32_t index)
{
    GetMixingDeskUIHost().ShowStatusMessage("HOLD or DRAG FX chain", kHintSeconds);
    // Source and target start equal, so a release without movement changes nothing. mDragging
    // stays false until the finger has gone far enough.
    mDragSource = mDragTarget = index;
    const auto movable = [&](int32_t i) { return HasFlag(mButtons[i].node, cEffectRackNode::kFlagDraggable); };
    mDragLow = index;
    while (mDragLow > 0 && movable(mDragLow - 1))
        --mDragLow;
    mDragHigh = index;
    const int32_t last = int32_t(mButtons.size()) - 1;
    // Tests the button at mDragHigh itself, so the loop stops one past the run. With input, A, B,
    // C, output and B pressed at index 2, the range becomes 1 to 4, where 4 is the output.
    while (mDragHigh < last && movable(mDragHigh))
        ++mDragHigh;
}

bool cEffectRackNodeUI::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    // The base class gets the touch first unless this strip has captured it.
    if (captor != this && cWidget::HandleTouch(type, touch, captor))
        return true;
    if (type == kTouchDown)
    {
        // One touch at a time: a second finger is refused while the first is held or a drag is
        // running.
        if (captor == this || !HasFlags(kWidgetShown) || mTouchId >= 0 || mDragging)
            return false;
        const int32_t index = HitButton(touch->position);
        if (index < 0)
            return false;
        cEffectRackNode* node = mButtons[index].node;
        const bool slot = HasFlag(node, cEffectRackNode::kFlagEffect);
        const bool movable = HasFlag(node, cEffectRackNode::kFlagDraggable);
        // A button that is neither a slot nor draggable lets the press through unhandled.
        if (!slot && !movable)
            return false;
        if (slot && mHeldIndex < 0)
        {
            mHeldIndex = index;
            mHoldTime = 0.0f;
        }
        // A draggable slot has both the hold and the drag armed now; moving far enough sideways
        // ends the hold.
        if (movable)
            BeginDrag(index);
        mTouchId = touch->id;
        mDownPoint = touch->position;
        // Capturing brings the later moves and the release here with this widget as captor, which
        // the check below depends on.
        CaptureTouch(touch->id);
        return true;
    }
    if (captor != this || touch->id != mTouchId)
        return false;
    if (type == kTouchMove)
    {
        const int32_t candidate = NearestButton(touch->position.X);
        // Once started, a drag goes on even if the finger returns to where it went down; the
        // target is kept within the run found by BeginDrag.
        if (mDragging)
            mDragTarget = std::clamp(candidate, mDragLow, mDragHigh);
        else if (mDragSource >= 0 && std::fabs(touch->position.X - mDownPoint.X) > kDragDistance)
        {
            mDragging = true;
            mDragTarget = std::clamp(candidate, mDragLow, mDragHigh);
            // Stops the hold, or the chooser would open in the middle of the drag.
            mHeldIndex = -1;
            mHoldTime = 0.0f;
        }
        return true;
    }
    // Whatever is neither a press nor a move ends the touch here. The nodes are taken from
    // mButtons before the indices are reset, and a drop on the source itself is ignored.
    if (mDragging && mDragTarget != mDragSource)
        mOwner->MoveNode(mButtons[mDragSource].node, mButtons[mDragTarget].node);
    mDragging = false;
    // Clearing the held index means that a press released too early opens no chooser.
    mDragSource = mDragTarget = mHeldIndex = -1;
    mHoldTime = 0.0f;
    mTouchId = -1;
    return true;
}

void cEffectRackNodeUI::AdvanceHold()
{
    if (mHeldIndex < 0)
        return;
    mHoldTime += gFramePeriod;
    // The hold time grows only when Draw runs, so each step asks for the next frame.
    RequestFrame();
    if (mHoldTime < kHoldSeconds)
        return;
    // Copied before the cancel, since cancelling input resets mHeldIndex. The selection is set
    // afterwards and keeps the slot lit while the chooser is open.
    const int32_t index = mHeldIndex;
    CancelInputRecursive(false);
    mSelectedIndex = index;
    OpenChooser(mButtons[index].node, cDelegate(this, &cEffectRackNodeUI::OnChooserResult));
}

bool cEffectRackNodeUI::Draw(cDrawList& list)
{
    // Runs before any painting, so a hold that completes in this frame is already drawn as a
    // selection and without the highlight.
    AdvanceHold();
    const cRect& own = GetRect();
    list.fontHandle = mFont;
    const cAtlasSprite* background = Sprite(MixingDeskSprite::kNodeStrip);
    list.DrawQuad(own, {background->u0, background->v0}, {background->u1, background->v1}, 0xffffffffu, 0);
    for (size_t i = 0; i < mButtons.size(); ++i)
        DrawButton(list, int32_t(i));
    if (mDragging && mDragTarget >= 0)
    {
        const cAtlasSprite* marker = Sprite(MixingDeskSprite::kInsertMarker);
        const cRect& target = mButtons[mDragTarget].rect;
        const float cx = target.xMin - kMarkerOffset, cy = (target.yMin + target.yMax) * 0.5f;
        const float left = std::floor(cx - marker->width * 0.5f + 0.5f);
        const float top = std::floor(cy - marker->height * 0.5f + 0.5f);
        list.DrawQuad({left, top, left + marker->width, top + marker->height}, {marker->u0, marker->v0},
                      {marker->u1, marker->v1}, 0xffffffffu, 0);
    }
    // Last, so that the growing highlight covers the buttons.
    DrawHoldHighlight(list);
    return true;
}

void cEffectRackNodeUI::DrawButton(cDrawList& list, int32_t index)
{
    const cButton& button = mButtons[index];
    // Nodes with neither flag have no button face and show only their text.
    if (HasFlag(button.node, cEffectRackNode::kFlagEffect | cEffectRackNode::kFlagCallback))
    {
        const bool lit = index == mHeldIndex || index == mSelectedIndex || index == mDragSource;
        list.DrawNinePatch(button.rect, Sprite(lit ? MixingDeskSprite::kSlotButtonLit : MixingDeskSprite::kSlotButton),
                           nullptr, 0xffffffffu, true);
    }
    // Arrows are hidden during a drag, leaving the gaps to the insert marker.
    if (!mDragging && button.connector)
    {
        const cAtlasSprite* arrow = Sprite(MixingDeskSprite::kConnector);
        list.DrawQuad(button.connectorRect, {arrow->u0, arrow->v0}, {arrow->u1, arrow->v1}, 0xffffffffu, 0);
    }
    const float cx = (button.rect.xMin + button.rect.xMax) * 0.5f, cy = (button.rect.yMin + button.rect.yMax) * 0.5f;
    if (!button.label2.IsEmpty())
    {
        // The two labels are stacked about the middle: the first ends 2 px above it and the second
        // begins at it.
        list.DrawTextSized(cx, cy - kLabelGap, kLabel1Colour, kTextAlignCentreX | kTextAlignBottom,
                           button.label1.CStr(), kFontSize);
        list.DrawTextSized(cx, cy, kLabel2Colour, kTextAlignCentreX | kTextAlignTop, button.label2.CStr(),
                           kSmallFontSize);
    }
    else
        list.DrawTextSized(cx, cy, kLabelColour, kTextAlignCentreX | kTextAlignCentreY, button.label1.CStr(),
                           kFontSize);
}

void cEffectRackNodeUI::DrawHoldHighlight(cDrawList& list)
{
    if (mHeldIndex < 0 || mHoldTime <= 0.0f)
        return;
    const float progress = std::min(1.0f, mHoldTime / kHoldSeconds);
    // The fifth power keeps the highlight near the button for most of the hold, then sends it
    // quickly to the chooser's place. Halfway through, it has covered about 3% of the way (0.5 to
    // the fifth is 0.03125).
    const float eased = std::pow(progress, float(kHoldEasePower));
    const cRect rect = Lerp(mButtons[mHeldIndex].rect, ChooserRect(), eased);
    // The alpha grows evenly with time instead: halfway it is 60, giving 0x3cc8c8c8, and it ends
    // at 120.
    const uint32_t alpha = uint32_t(progress * kHoldAlpha) << 24;
    list.FillRect(rect, alpha | kHoldColour);
}
