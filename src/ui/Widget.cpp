/*
 * Keeps the tree of user interface elements: it works out rectangles, links children, passes input
 * down and draws. Setters mark dirty flags and ask for a frame; DrawTree then walks from parent to
 * child, refreshes what is marked, draws and clears the marks. Rects are lazy: GetRect recomputes
 * a marked one, asking the parent for its rect first. Input travels the child list from last to
 * first, the reverse of drawing, and stops at the first widget that takes it. Hiding, disabling or
 * removing a widget cancels its subtree's input before the flag or link changes.
 */
#include "ui/Widget.h"

#include <cmath>

#include "base/FrameRequest.h"
#include "render/DrawList.h"
#include "ui/InputManager.h"
#include "ui/LayoutItem.h"
#include "ui/WidgetManager.h"

// SetDefault copies this value, so a change reaches an existing style only when its defaults are
// set again.
uint32_t gDefaultTextColour = 0xffffffffu;

namespace
{
constexpr float kDefaultFontSize = 10.0f;
constexpr float kDefaultLabelSize = 9.0f;
constexpr int32_t kAlignCentreBoth = 17;

// For anchors 0x1134, edge 0 (left) gives 4, edge 1 (top) gives 3, and edges 2 and 3 give 1.
uint32_t AnchorKind(uint32_t anchors, int edge) { return (anchors >> (edge * 4)) & 0xf; }

// Left or top edge by its kind, against the parent span start..end.
float LeadingEdge(uint32_t kind, float value, float start, float end)
{
    // In a parent span of 100..300 the size is 200: fraction 0.25 gives 150, centre with -20 gives
    // 180, end with -10 gives 290.
    const float size = end - start;
    switch (kind)
    {
    case kAnchorAbsolute:
        return value;
    case kAnchorFraction:
        return start + value * size;
    case kAnchorParentStart:
        return start + value;
    case kAnchorParentCentre:
        return start + size * 0.5f + value;
    case kAnchorParentEnd:
        return end + value;
    default:
        return 0.0f;
    }
}

// Right or bottom edge: kinds 1 and 2 measure a size from the leading edge.
float TrailingEdge(uint32_t kind, float value, float start, float end, float leading)
{
    // With the leading edge at 150 in a span of 100..300, absolute 40 gives 190 and fraction 0.5
    // gives 250.
    if (kind == kAnchorAbsolute)
        return leading + value;
    if (kind == kAnchorFraction)
        return leading + value * (end - start);
    return LeadingEdge(kind, value, start, end);
}

// Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3.
float RoundPixel(float x) { return std::floor(x + 0.5f); }

// Returns how far to move the content, not where it ends up. For a span of 0..100 and content at
// 10..30, start gives -10, end gives 70 and centre gives 50 - 20 = 30.
float AlignedOffset(uint32_t alignment, float low, float high, float contentLow, float contentHigh)
{
    if (alignment == kAlignStart)
        return low - contentLow;
    if (alignment == kAlignEnd)
        return high - contentHigh;
    return (low + high) * 0.5f - (contentLow + contentHigh) * 0.5f;
}
} // namespace

cTextStyle::cTextStyle()
{
    font.Select(kDefaultFontSize);
    SetDefault();
}

void cTextStyle::SetDefault()
{
    offsetX = 0.0f;
    offsetY = 0.0f;
    font.SetSize(kDefaultLabelSize);
    colour = gDefaultTextColour;
    alignment = kAlignCentreBoth;
}

cWidget::cWidget() = default;

// The derived parts are gone by now, so there is no input left to cancel;
// what remains is to let go of the captures, the layout and the children.
cWidget::~cWidget()
{
    ReleaseCaptures();
    delete mLayout;
    RemoveAllChildren();
}

void cWidget::FitToContent(const cVector2*, cRect*) {}

void cWidget::OnLayout() {}

void cWidget::OnStateChange() {}

// False lets DrawTree go on to the children, so a plain widget serves as a container.
bool cWidget::Draw(cDrawList&) { return false; }

void cWidget::CancelInput() {}

bool cWidget::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    // A hidden or disabled widget keeps the touch from its whole subtree, whatever flags the
    // children carry.
    if (!HasFlags(kWidgetShown))
        return false;
    return OfferTouchToChildren(type, touch, captor);
}

bool cWidget::HandleKey(const cKeyEvent* event)
{
    // kWidgetAcceptsKeys is not among the default flags, so a container must be given it before
    // keys reach its descendants.
    if (!HasFlags(kWidgetTakesKeys))
        return false;
    return OfferKeyToChildren(event, 0);
}

bool cWidget::HandleCancel(int32_t kind, int32_t param)
{
    // Being enabled is not asked for: a disabled widget still passes the cancel on to its
    // children.
    if (kind != 0 || !IsVisible())
        return false;
    CancelInput();
    ReleaseCaptures();
    for (cWidget* child = GetLastChild(); child; child = child->GetPrev())
        if (child->HandleCancel(0, param))
            return true;
    return false;
}

void cWidget::GetSizePreferences(cVector2* minimum, cVector2* preferred)
{
    // Without a layout the widget asks for no room, even when it has children.
    if (!mLayout)
    {
        *minimum = {0.0f, 0.0f};
        *preferred = {0.0f, 0.0f};
        return;
    }
    cSizePreferences preferences;
    mLayout->GetSizePreferences(&preferences);
    *minimum = preferences.minimum;
    *preferred = preferences.preferred;
}

bool cWidget::OfferTouchToChildren(int32_t type, cTouch* touch, cWidget* captor)
{
    for (cWidget* child = GetLastChild(); child; child = child->GetPrev())
        if (child->HandleTouch(type, touch, captor))
            return true;
    return false;
}

bool cWidget::OfferKeyToChildren(const cKeyEvent* event, uint32_t requiredFlags)
{
    for (cWidget* child = GetLastChild(); child; child = child->GetPrev())
        if (child->HasFlags(requiredFlags) && child->HandleKey(event))
            return true;
    return false;
}

// What the draw pass clears (a widget brought up to date, drawn) asks for
// nothing; any other change asks for the frame that shows it.
void cWidget::ModifyFlags(uint32_t set, uint32_t clear, bool subtree)
{
    constexpr uint32_t kClearedByDrawing = kWidgetAllDirty | kWidgetNotYetDrawn;
    // Bits that are already as asked do not count, so repeating a call does not ask for another
    // frame.
    if ((set & ~mFlags) || (clear & ~kClearedByDrawing & mFlags))
        RequestFrame();
    // A bit given in both masks ends up clear.
    mFlags = (mFlags | set) & ~clear;
    if (subtree)
        ModifyChildFlags(set, clear);
}

void cWidget::ModifyChildFlags(uint32_t set, uint32_t clear)
{
    for (cWidget* child = GetFirstChild(); child; child = child->GetNext())
        child->ModifyFlags(set, clear, true);
}

void cWidget::UpdateRect()
{
    cWidgetManager* manager = cWidgetManager::GetInstance();
    // The parent's GetRect refreshes a marked parent first, so the update climbs as far up as it
    // needs to.
    const cRect parent = mParent ? mParent->GetRect() : (manager ? manager->GetScreenRect() : cRect{0, 0, 0, 0});
    cRect rect;
    // The leading edges come first because the trailing ones may be sizes measured from them. The
    // default kinds 0x5533 with values 10, 10, -10, -10 in a parent of 0..200 by 0..100 give
    // 10..190 by 10..90.
    rect.xMin = LeadingEdge(AnchorKind(mAnchors, 0), mAnchorValues[0], parent.xMin, parent.xMax);
    rect.yMin = LeadingEdge(AnchorKind(mAnchors, 1), mAnchorValues[1], parent.yMin, parent.yMax);
    rect.xMax = TrailingEdge(AnchorKind(mAnchors, 2), mAnchorValues[2], parent.xMin, parent.xMax, rect.xMin);
    rect.yMax = TrailingEdge(AnchorKind(mAnchors, 3), mAnchorValues[3], parent.yMin, parent.yMax, rect.yMin);
    // Insets that cross leave one unit: 60 and -60 in a parent 100 wide give 60..40, which becomes
    // 60..61. Doing this before rounding keeps the rounded edges apart as well.
    if (rect.xMax - rect.xMin < 1.0f)
        rect.xMax = rect.xMin + 1.0f;
    if (rect.yMax - rect.yMin < 1.0f)
        rect.yMax = rect.yMin + 1.0f;
    if (!(mFlags & kWidgetNoRounding))
        rect = {RoundPixel(rect.xMin), RoundPixel(rect.yMin), RoundPixel(rect.xMax), RoundPixel(rect.yMax)};
    // Clipped to the screen, never to the parent: a widget may reach out of
    // its parent, but not off the screen (without a manager there is none).
    if (manager && !(mFlags & kWidgetNoScreenClip))
    {
        const cRect& screen = manager->GetScreenRect();
        rect.xMin = std::fmax(rect.xMin, screen.xMin);
        rect.xMax = std::fmin(rect.xMax, screen.xMax);
        rect.yMin = std::fmax(rect.yMin, screen.yMin);
        rect.yMax = std::fmin(rect.yMax, screen.yMax);
        // A widget wholly off the screen ends up empty, not inverted: 500..600 on a screen of
        // 0..480 is clipped to 500..480 and then becomes 500..500.
        rect.xMax = std::fmax(rect.xMax, rect.xMin);
        rect.yMax = std::fmax(rect.yMax, rect.yMin);
    }
    mRect = rect;
    // kWidgetLayoutDirty stays set: the rect is current now, but the layout has yet to be given it
    // by DrawTree.
    mFlags &= ~kWidgetRectDirty;
}

const cRect& cWidget::GetRect()
{
    if (mFlags & kWidgetRectDirty)
        UpdateRect();
    return mRect;
}

void cWidget::SetAnchors(uint32_t kinds, float left, float top, float right, float bottom)
{
    mAnchorValues[0] = left;
    mAnchorValues[1] = top;
    mAnchorValues[2] = right;
    mAnchorValues[3] = bottom;
    // The bits above the four edge kinds hold the content alignment and are kept.
    mAnchors = (mAnchors & ~0xffffu) | (kinds & 0xffffu);
    // The whole subtree is marked, since the children's rects are computed from this one.
    ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
}

void cWidget::SetAnchorsLeftTop(uint32_t kinds, float left, float top)
{
    mAnchorValues[0] = left;
    mAnchorValues[1] = top;
    // The right and bottom kinds and values stay. Where they are sizes (kinds 1 and 2), this moves
    // the widget without resizing it.
    mAnchors = (mAnchors & ~0xffu) | (kinds & 0xffu);
    ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
}

void cWidget::SetContentAlignment(uint32_t alignment)
{
    const uint32_t anchors = (mAnchors & ~0xff0000u) | ((alignment & 0xffu) << 16);
    if (anchors == mAnchors)
        return;
    mAnchors = anchors;
    ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
}

void cWidget::GetAlignedOffset(cVector2* out, const cRect& content)
{
    const cRect& rect = GetRect();
    out->X = AlignedOffset((mAnchors >> 16) & 0xf, rect.xMin, rect.xMax, content.xMin, content.xMax);
    out->Y = AlignedOffset((mAnchors >> 20) & 0xf, rect.yMin, rect.yMax, content.yMin, content.yMax);
    if (!(mFlags & kWidgetNoRounding))
        *out = {RoundPixel(out->X), RoundPixel(out->Y)};
}

void cWidget::ApplyDescriptor(const cWidgetDescriptor& descriptor)
{
    mName = descriptor.name;
    mTag = descriptor.tag;
    // Replaces the whole flags word, so a flag the descriptor lacks is lost, apart from the two
    // dirty bits added here. The direct write bypasses ModifyFlags, hence the explicit
    // RequestFrame.
    mFlags = descriptor.flags | kWidgetRectAndLayoutDirty;
    RequestFrame();
    for (int edge = 0; edge < 4; ++edge)
        mAnchorValues[edge] = descriptor.anchorValues[edge];
    mAnchors = (mAnchors & ~0xffffu) | descriptor.anchors;
    ModifyChildFlags(kWidgetRectAndLayoutDirty, 0);
}

void cWidget::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    RequestFrame();
    if (visible)
    {
        mFlags |= kWidgetVisible | kWidgetStateDirty | kWidgetNotYetDrawn;
        // The children's own visible bits are left alone, so a child hidden by itself stays hidden
        // when its parent returns.
        ModifyChildFlags(kWidgetStateDirty | kWidgetNotYetDrawn, 0);
        return;
    }
    // Comes before the flag is cleared, so the CancelInput overrides still find the widget
    // visible.
    CancelInputRecursive(true);
    mFlags &= ~(kWidgetVisible | kWidgetNotYetDrawn);
}

void cWidget::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled())
        return;
    RequestFrame();
    if (enabled)
    {
        mFlags |= kWidgetEnabled | kWidgetStateDirty;
        return;
    }
    CancelInputRecursive(true);
    mFlags = (mFlags & ~kWidgetEnabled) | kWidgetStateDirty;
}

bool cWidget::IsChild(const cWidget* widget) const
{
    return widget && widget->mParent == this && widget->IsInChildList();
}

// Layer widgets have their container as parent without being in its list.
bool cWidget::IsInChildList() const { return mParent && (GetPrev() || mParent->GetFirstChild() == this); }

void cWidget::AddChild(cWidget* child) { LinkChild(child, false); }

void cWidget::AddChildAtStart(cWidget* child) { LinkChild(child, true); }

void cWidget::LinkChild(cWidget* child, bool atStart)
{
    if (!child || child == this)
        return;
    if (IsChild(child))
    {
        if (atStart)
            LowerChild(child);
        else
            RaiseChild(child);
        return;
    }
    // This list's reference is taken first, so leaving the old list cannot
    // delete the widget on its way here.
    child->AddRef();
    // RemoveChild also nulls the child's parent, which makes the test below mark its subtree dirty
    // for the new parent.
    if (child->IsInChildList())
        child->mParent->RemoveChild(child);
    // A layer widget of this container already has it as parent; its rect keeps the same reference
    // frame, so nothing is marked.
    if (child->mParent != this)
    {
        child->mParent = this;
        child->ModifyFlags(kWidgetAllDirty, 0, true);
    }
    if (atStart)
        mChildren.PushFront(child);
    else
        mChildren.PushBack(child);
    RequestFrame();
}

void cWidget::RemoveChild(cWidget* child)
{
    if (!IsChild(child))
        return;
    child->CancelInputRecursive(true);
    mChildren.Remove(child);
    child->mParent = nullptr;
    // May delete the child, so it comes after the last use of it.
    child->Release();
    RequestFrame();
}

void cWidget::RemoveAllChildren()
{
    // Takes the first child afresh each time, because RemoveChild may delete the one just handled,
    // and its list links with it.
    while (cWidget* child = GetFirstChild())
        RemoveChild(child);
}

void cWidget::RaiseChild(cWidget* child)
{
    if (!IsChild(child) || child == GetLastChild())
        return;
    // The list's reference moves along with the child, so there is no AddRef or Release here.
    mChildren.Remove(child);
    mChildren.PushBack(child);
    RequestFrame();
}

void cWidget::LowerChild(cWidget* child)
{
    if (!IsChild(child) || child == GetFirstChild())
        return;
    mChildren.Remove(child);
    mChildren.PushFront(child);
    RequestFrame();
}

void cWidget::BringToFront()
{
    if (mParent)
        mParent->RaiseChild(this);
}

bool cWidget::SetParent(cWidget* parent)
{
    if (parent && parent->IsChild(this))
        return false;
    // RemoveChild may drop the last other reference; this one keeps the widget alive until
    // AddChild has taken its own.
    Base::cRefPtr<cWidget> keep(this);
    if (IsInChildList())
        mParent->RemoveChild(this);
    if (parent)
        parent->AddChild(this);
    return true;
}

void cWidget::SetLayout(cLayout* layout)
{
    if (layout == mLayout)
        return;
    mLayout = layout;
    if (layout)
        layout->SetOwner(this);
    ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
}

void cWidget::SetLayoutRect(const cRect& rect)
{
    if (mLayout)
        mLayout->SetRect(rect);
}

void cWidget::CaptureTouch(int32_t touchId)
{
    if (cWidgetManager* manager = cWidgetManager::GetInstance())
        manager->CaptureTouch(this, touchId);
}

void cWidget::ReleaseCaptures()
{
    if (cWidgetManager* manager = cWidgetManager::GetInstance())
        manager->ReleaseCapture(this);
}

void cWidget::CancelInputRecursive(bool subtree)
{
    // The widget's own input is abandoned first and its captures go last, so its CancelInput runs
    // while they are still held.
    CancelInput();
    if (subtree)
        for (cWidget* child = GetLastChild(); child; child = child->GetPrev())
            child->CancelInputRecursive(true);
    ReleaseCaptures();
}

void cWidget::DrawTree(cDrawList& list)
{
    // Returns before any flag is cleared, so changes made while hidden stay marked until the
    // widget is shown.
    if (!IsVisible())
        return;
    if (mFlags & kWidgetLayoutDirty)
    {
        if (!(mFlags & kWidgetNoAutoLayout))
        {
            // Called for its effect: it refreshes mRect, which the layout takes next.
            GetRect();
            if (mLayout)
                mLayout->SetRect(mRect);
        }
        OnLayout();
    }
    if (mFlags & kWidgetStateDirty)
        OnStateChange();
    // Cleared after both hooks, so marks they put on this widget go too. Marks they put on
    // children are handled further down in this same pass.
    mFlags &= ~(kWidgetLayoutDirty | kWidgetStateDirty);

    cScopedDrawListValue depth(list);
    // Depths add up down the tree: under a parent drawn at 2, a child with depth 3 draws at 5, or
    // at 3 with kWidgetAbsoluteDepth.
    list.depth = (mFlags & kWidgetAbsoluteDepth) ? mDepth : list.depth + mDepth;
    cScopedMaterial material(list, mMaterial);
    const bool handledChildren = Draw(list);
    // Cleared after Draw, which can therefore still tell that it is the first one.
    mFlags &= ~kWidgetNotYetDrawn;
    if (!handledChildren)
        DrawChildren(list);
}

void cWidget::DrawChildren(cDrawList& list)
{
    for (cWidget* child = GetFirstChild(); child; child = child->GetNext())
        child->DrawTree(list);
}
