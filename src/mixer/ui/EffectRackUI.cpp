/*
 * Shows a rack's effect slots as a grid that scrolls by rows, and applies effect swaps and node
 * moves to the chain. SetRack matches editors to the rack's effects; LayoutEditors then walks the
 * nodes in chain order and gives each slot a cell, counted from the whole row in mCurrentRow. The
 * rest of the scroll, mScrollFraction, is added as a vertical shift while drawing and undone when
 * a touch is tested. Cells depend on the column count and on mEditorArea's rectangle from
 * OnLayout, so those must be current first, and a change to the chain needs a new layout after it.
 */
#include "mixer/ui/EffectRackUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AudioLock.h"
#include "base/FrameRequest.h"
#include "base/ProjectModified.h"
#include "mixer/Effect.h"
#include "mixer/EffectRack.h"
#include "mixer/ui/EffectRackNodeUI.h"
#include "mixer/ui/EffectSelectUI.h"
#include "mixer/ui/EffectUI.h"
#include "mixer/ui/MixingDeskSprites.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/InputManager.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr float kIconInset = 12.0f;
constexpr float kTouchGrowth = 6.0f;
constexpr float kStripGap = 3.0f;
constexpr float kTextOffset = 7.0f;
constexpr float kTitleSize = 10.0f;
constexpr float kHintSize = 8.0f;
constexpr uint32_t kPlaceholderTextColour = 0xffb4b4b4u;
constexpr uint32_t kSeparatorColour = 0xff000000u;
constexpr float kFractionFloor = 1e-6f;

// A bit test, so the kind may carry other flags too; nodes without this bit get neither a cell nor
// a slot number.
bool IsSlot(const cEffectRackNode* node) { return (node->GetKind() & cEffectRackNode::kFlagEffect) != 0; }

const cAtlasSprite& Sprite(int index) { return gTex8888AtlasTable[index]; }

float StripButtonHeight() { return Sprite(MixingDeskSprite::kSlotButton).height; }

// Both comparisons are strict: a rectangle that ends exactly at the top of the band does not
// overlap it.
bool Overlaps(const cRect& a, float top, float bottom) { return a.yMax > top && a.yMin < bottom; }

cMatrix44 VerticalShift(float dy) { return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, dy, 0, 1}}; }
} // namespace

cEffectRackUI::cEffectRackUI()
{
    // The reference from new is kept beside the one the parent takes, and the destructor gives it
    // back, so both child pointers stay valid for this widget's whole life.
    mEditorArea = new cWidget();
    mEditorArea->SetName("PanelScroller");
    AddChild(mEditorArea);
    mNodeStrip = new cEffectRackNodeUI(this);
    mNodeStrip->SetName("NodeUI");
    AddChild(mNodeStrip);
    mFont.Select(kTitleSize);
}

cEffectRackUI::~cEffectRackUI()
{
    mNodeStrip->Release();
    mEditorArea->Release();
}

void cEffectRackUI::SetRack(cEffectRack* rack)
{
    CancelInputRecursive(true);
    mRack = rack;
    // For the same rack, as after a chain is loaded into it, this call is skipped; the state flag
    // set on the strip at the end covers that case.
    if (mNodeStrip->GetRack() != rack)
        mNodeStrip->SetRack(rack);
    std::vector<cEffectUI*> pool;
    while (cWidget* child = mEditorArea->GetFirstChild())
    {
        // AddEditor is what puts children into this area, and it adds effect editors, which is
        // what makes this cast and the one in FindEditor valid.
        auto* editor = static_cast<cEffectUI*>(child);
        editor->CancelInputRecursive(true);
        if (int32_t(pool.size()) < kPoolCapacity)
        {
            // RemoveChild drops the area's reference, so the pool needs its own first. Editors
            // past kPoolCapacity get none and cannot be reused.
            editor->AddRef();
            pool.push_back(editor);
        }
        mEditorArea->RemoveChild(editor);
    }
    mSlotCount = 0;
    for (cEffectRackNode* node = rack ? rack->GetFirst() : nullptr; node; node = node->GetNext())
    {
        if (!IsSlot(node))
            continue;
        ++mSlotCount;
        cEffect* effect = node->GetEffect();
        if (!effect)
            continue;
        // Any editor of the same package fits, as AddEditor binds it to the new effect. Taking the
        // match out of the pool keeps it from serving two slots: with one pooled editor and two
        // slots of its package, the second slot gets a new editor.
        auto reused = std::find_if(pool.begin(), pool.end(),
                                   [&](cEffectUI* editor) { return editor->GetPackage() == effect->GetPackage(); });
        cEffectUI* editor = nullptr;
        if (reused != pool.end())
        {
            editor = *reused;
            pool.erase(reused);
        }
        else
            editor = effect->GetPackage()->CreateEditor();
        // A package may make no editor. Its slot is still counted and keeps its cell, which then
        // shows nothing.
        if (editor)
            AddEditor(editor, node);
    }
    UpdateLastRow();
    for (cEffectUI* editor : pool)
        editor->Release();
    // The rows go back to zero before LayoutEditors, which places the cells relative to
    // mCurrentRow.
    mTargetRow = 0;
    mScrollPosition = 0.0f;
    mCurrentRow = 0;
    LayoutEditors();
    mScrollFraction = 0.0f;
    mNodeStrip->ModifyFlags(kWidgetStateDirty, 0, false);
}

// Takes over the caller's reference.
void cEffectRackUI::AddEditor(cEffectUI* editor, cEffectRackNode* node)
{
    // The node must already hold its effect here. After the Release the editor area's reference
    // keeps the editor alive, so removing it from the area is enough to let it go.
    editor->SetEffect(node->GetEffect(), 0);
    mEditorArea->AddChild(editor);
    editor->ModifyFlags(kWidgetNoScreenClip, 0, true);
    editor->Release();
}

cEffectUI* cEffectRackUI::FindEditor(const void* effect) const
{
    // Without this test an empty slot's null effect could match an editor that is bound to
    // nothing.
    if (!effect)
        return nullptr;
    for (cWidget* child = mEditorArea->GetFirstChild(); child; child = child->GetNext())
        if (static_cast<cEffectUI*>(child)->GetEffect() == effect)
            return static_cast<cEffectUI*>(child);
    return nullptr;
}

void cEffectRackUI::UpdateLastRow()
{
    // Rounds the rows up, so a half-filled row counts: 3 slots in 2 columns make (3 + 1) / 2 = 2
    // rows, and with 1 visible the last top row is 1. If everything fits it is 0.
    mLastRow = std::max(0, (mSlotCount + mColumns - 1) / mColumns - mVisibleRows);
    mTargetRow = std::clamp(mTargetRow, 0, mLastRow);
}

void cEffectRackUI::SetTargetRow(int32_t row) { mTargetRow = std::clamp(row, 0, mLastRow); }

void cEffectRackUI::OnLayout()
{
    const cRect& own = GetRect();
    const float width = own.xMax - own.xMin, height = own.yMax - own.yMin;
    mColumns = width > kTwoColumnsAbove ? 2 : 1;
    // Whole rows are counted after room for the strip is set aside, and the strip then gets what
    // is left. If button and gap take 67 of 400 pixels, 333 / 84 gives 3 rows, an area of 3 * 84 +
    // 1 = 253 and a strip of 147. The extra pixel is for the line above the first row.
    mVisibleRows = std::max(0, int32_t(std::floor((height - (StripButtonHeight() + kStripGap)) / kRowHeight)));
    const float areaHeight = float(mVisibleRows) * kRowHeight + 1.0f;
    mEditorArea->SetAnchors(kAnchorsAbsoluteRect, own.xMin, own.yMin, width, areaHeight);
    // LayoutEditors below reads this rectangle in the same pass, so it cannot wait for the next
    // update.
    mEditorArea->UpdateRect();
    mNodeStrip->SetAnchors(kAnchorsAbsoluteRect, own.xMin, own.yMin + areaHeight, width,
                           std::max(0.0f, height - areaHeight));
    UpdateLastRow();
    LayoutEditors();
}

// Without a rack there is nothing to place: no placeholders, no lines.
void cEffectRackUI::LayoutEditors()
{
    mPlaceholderCount = 0;
    mSeparatorCount = 0;
    if (!mRack)
        return;
    const cRect& area = mEditorArea->GetRect();
    const cRect& own = GetRect();
    mSeparators[mSeparatorCount++] = {area.xMin, area.yMin, area.xMax, area.yMin + 1.0f};
    const float w = (own.xMax - own.xMin) / float(mColumns);
    // Rows scrolled past lie above the area. With mCurrentRow 1 the first row starts 83 pixels
    // above the area and ends at its top edge, and the second starts one pixel below that edge,
    // under the line.
    float y = area.yMin - float(mCurrentRow) * kRowHeight + 1.0f;
    int32_t column = 0, slotNumber = 1;
    for (cEffectRackNode* node = mRack->GetFirst(); node; node = node->GetNext())
    {
        if (!IsSlot(node))
            continue;
        // The second column starts one pixel late and is one pixel narrower, which leaves room for
        // the middle line. In an area 1000 wide the cells run 0 to 500 and 501 to 1000.
        const float offset = column == 0 ? 0.0f : float(column) * (w + 1.0f);
        const cRect cell = {std::floor(area.xMin + offset + 0.5f), std::floor(y + 0.5f),
                            std::floor(area.xMin + offset + (column == 0 ? w : w - 1.0f) + 0.5f),
                            std::floor(y + kCellHeight + 0.5f)};
        PlaceCell(node, slotNumber, cell);
        ++slotNumber;
        if (++column == mColumns)
        {
            column = 0;
            y += kRowHeight;
        }
    }
}

void cEffectRackUI::PlaceCell(cEffectRackNode* node, int32_t slotNumber, const cRect& cell)
{
    if (cEffectUI* editor = FindEditor(node->GetEffect()))
    {
        editor->SetAnchors(kAnchorsAbsoluteRect, cell.xMin, cell.yMin, cell.xMax - cell.xMin, cell.yMax - cell.yMin);
        editor->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
    }
    else if (!node->GetEffect() && mPlaceholderCount < kMaxSlots)
    {
        // Placeholders are rebuilt by each layout, so a pressed one goes back to its normal colour
        // here. Empty slots beyond kMaxSlots get none, as the array is full.
        const cAtlasSprite& icon = Sprite(MixingDeskSprite::kEmptySlot);
        cPlaceholder& placeholder = mPlaceholders[mPlaceholderCount++];
        placeholder.node = node;
        placeholder.slotNumber = slotNumber;
        placeholder.colour = kPlaceholderColour;
        placeholder.iconRect = {cell.xMin + kIconInset, cell.yMin + kIconInset, cell.xMin + kIconInset + icon.width,
                                cell.yMin + kIconInset + icon.height};
        placeholder.touchRect = {placeholder.iconRect.xMin - kTouchGrowth, placeholder.iconRect.yMin - kTouchGrowth,
                                 placeholder.iconRect.xMax + kTouchGrowth, placeholder.iconRect.yMax + kTouchGrowth};
        placeholder.centre = {(cell.xMin + cell.xMax) * 0.5f, (cell.yMin + cell.yMax) * 0.5f};
    }
    // The capacity is one line per slot plus the line at the top that LayoutEditors adds first.
    if (mSeparatorCount < kMaxSeparators)
        mSeparators[mSeparatorCount++] = {cell.xMin, cell.yMax, cell.xMax, cell.yMax + 1.0f};
}

void cEffectRackUI::SetNodeEffect(cEffectRackNode* node, cEffectPackage* package)
{
    cEffect* old = node->GetEffect();
    if (old && old->GetPackage() == package)
        return;
    cEffect* effect = package ? package->CreateEffect() : nullptr;
    // A package that cannot make its effect leaves the slot as it was.
    if (package && !effect)
        return;
    // The editor lets go of the old effect before the node replaces it, so it never shows an
    // effect that is gone.
    if (cEffectUI* editor = FindEditor(old))
    {
        editor->SetEffect(nullptr, 0);
        mEditorArea->RemoveChild(editor);
    }
    node->SetEffect(effect, true);
    // The new editor comes after the node has its effect, because AddEditor reads the effect from
    // the node.
    if (effect)
        if (cEffectUI* editor = package->CreateEditor())
            AddEditor(editor, node);
    LayoutEditors();
    mNodeStrip->ModifyFlags(kWidgetStateDirty, 0, false);
    MarkProjectModified();
}

void cEffectRackUI::MoveNode(cEffectRackNode* node, cEffectRackNode* before)
{
    // Nothing is done if the node already stands there. For the last node and a null target both
    // sides of the first comparison are null, so that case ends here as well.
    if (!mRack || node->GetNext() == before || node == before)
        return;
    mRack->MoveNodeBefore(node, before);
    LayoutEditors();
    mNodeStrip->ModifyFlags(kWidgetStateDirty, 0, false);
    MarkProjectModified();
}

void cEffectRackUI::SetScrollPosition(float position, bool force)
{
    // Splits the position into a whole row for the layout and a fraction for drawing: 1.25 gives
    // row 1 and a shift of 0.25 * 84 = 21 pixels. Cells are placed again just when the row changes
    // or the caller forces it.
    const int32_t row = int32_t(std::floor(position));
    mScrollPosition = position;
    const bool rowChanged = row != mCurrentRow;
    mCurrentRow = row;
    mScrollFraction = position - float(row);
    if (mScrollFraction < kFractionFloor)
        mScrollFraction = 0.0f;
    if (force || rowChanged)
        LayoutEditors();
}

intptr_t cEffectRackUI::OnPlaceholderChooserResult(cEffectRackNode* node, cEffectPackage* package)
{
    // The pressed placeholder's index is not kept, so all of them are reset. A null node means the
    // chooser ended without a choice for the slot, while a null package with a node empties it.
    for (int32_t i = 0; i < mPlaceholderCount; ++i)
        mPlaceholders[i].colour = kPlaceholderColour;
    if (node)
        SetNodeEffect(node, package);
    mNodeStrip->SelectNode(nullptr);
    return 0;
}

void cEffectRackUI::AdvanceScroll()
{
    const float target = float(mTargetRow);
    if (mScrollPosition == target)
        return;
    // The step shrinks with the distance, and the constant part makes the view arrive. With a
    // frame period of 1/60 and one row to go it is 0.067 + 0.033 = 0.1 rows. The min and max stop
    // it exactly on the target, which the equality test above relies on.
    const float step = std::fabs(target - mScrollPosition) * (4.0f * gFramePeriod) + 2.0f * gFramePeriod;
    const float position = mScrollPosition < target ? std::min(target, mScrollPosition + step)
                                                    : std::max(target, mScrollPosition - step);
    SetScrollPosition(position, false);
    RequestFrame();
}

bool cEffectRackUI::Draw(cDrawList& list)
{
    AdvanceScroll();
    const float offset = -(mScrollFraction * kRowHeight);
    const cRect& area = mEditorArea->GetRect();
    // The band is the area in unshifted layout coordinates, so the cells' rectangles can be
    // compared with it directly.
    const float bandTop = area.yMin - offset, bandBottom = area.yMax - offset;
    for (cWidget* child = mEditorArea->GetFirstChild(); child; child = child->GetNext())
    {
        child->UpdateRect();
        child->SetVisible(Overlaps(child->GetRect(), bandTop, bandBottom));
    }
    // Rows partly out of the area stay inside it, even at rest: a short
    // screen cuts the last row, which must not show through the strip below.
    const bool shifted = std::fabs(offset) > 0.5f;
    // The clip is pushed before the shift, so it stays fixed on the screen while the rows move.
    // The pops below run in the opposite order.
    const bool clipped = list.PushClipRect(area);
    if (shifted)
        list.PushTransform(VerticalShift(offset));
    DrawPlaceholders(list, offset);
    for (int32_t i = 0; i < mSeparatorCount; ++i)
        if (Overlaps(mSeparators[i], bandTop, bandBottom + 1.0f))
            list.FillRect(mSeparators[i], kSeparatorColour);
    if (mColumns == 2)
    {
        const float middle = std::floor(area.xMin + (area.xMax - area.xMin) * 0.5f + 0.5f);
        list.FillRect({middle, area.yMin, middle + 1.0f, area.yMax}, kSeparatorColour);
    }
    mEditorArea->DrawTree(list);
    if (shifted)
        list.PopMatrix();
    if (clipped)
        list.PopClipRect();
    mNodeStrip->DrawTree(list);
    return true;
}

void cEffectRackUI::DrawPlaceholders(cDrawList& list, float offset)
{
    const cRect& area = mEditorArea->GetRect();
    const cAtlasSprite* icon = &Sprite(MixingDeskSprite::kEmptySlot);
    list.fontHandle = mFont;
    for (int32_t i = 0; i < mPlaceholderCount; ++i)
    {
        const cPlaceholder& placeholder = mPlaceholders[i];
        // The icon sits at the top of its cell and the text lower down, so the test allows one row
        // more on each side; otherwise the text would vanish as soon as the icon left the area.
        if (!Overlaps(placeholder.iconRect, area.yMin - offset - kRowHeight, area.yMax - offset + kRowHeight))
            continue;
        list.DrawQuad(placeholder.iconRect, {icon->u0, icon->v0}, {icon->u1, icon->v1}, placeholder.colour, 0);
        list.DrawTextF(placeholder.centre.X, placeholder.centre.Y - kTextOffset, kTitleSize, kPlaceholderTextColour,
                       kTextAlignCentreX | kTextAlignCentreY, "%d. NO FX", placeholder.slotNumber);
        list.DrawTextSized(placeholder.centre.X, placeholder.centre.Y + kTextOffset, kPlaceholderTextColour,
                           kTextAlignCentreX | kTextAlignCentreY, "Hold a button on the effect chain to manage effects",
                           kHintSize);
    }
}

// The editors take touches first; a press on an empty slot's icon opens the
// chooser for that slot.
bool cEffectRackUI::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    if (cWidget::HandleTouch(type, touch, captor))
        return true;
    if (type != kTouchDown || !mRack)
        return false;
    const float offset = -(mScrollFraction * kRowHeight);
    // Undoes the drawing shift: with a fraction of 0.25 a touch at y 100 is tested at y 121. The
    // area test below uses the unshifted touch, so an icon scrolled out of the area cannot be
    // pressed through the strip.
    const cVector2 point = {touch->position.X, touch->position.Y - offset};
    for (int32_t i = 0; i < mPlaceholderCount; ++i)
    {
        cPlaceholder& placeholder = mPlaceholders[i];
        if (!placeholder.touchRect.Contains(point) || !mEditorArea->GetRect().Contains(touch->position))
            continue;
        mNodeStrip->SelectNode(placeholder.node);
        placeholder.colour = kPlaceholderPressedColour;
        mNodeStrip->OpenChooser(placeholder.node, cDelegate(this, &cEffectRackUI::OnPlaceholderChooserResult));
        return true;
    }
    return false;
}
