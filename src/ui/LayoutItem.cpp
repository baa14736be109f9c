/*
 * Works out how large layout items want to be and passes the rectangles they get on to their
 * widgets. An item's GetSizePreferences resolves its limits to pixels and runs them through
 * ApplyConstraints for each axis, which yields a consistent minimum, preferred and maximum size.
 * SetRect later stores the rectangle granted and calls Apply, where a widget item anchors its
 * widgets. Layouts own their items and add margins around them.
 */
#include "ui/LayoutItem.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "base/Serialise.h"
#include "platform/DisplayMetrics.h"
#include "ui/Widget.h"
#include "ui/WidgetManager.h"

namespace
{
// The density units measure against a 480 x 320 screen at 163 dpi.
constexpr float kReferenceWidth = 480.0f;
constexpr float kReferenceHeight = 320.0f;
constexpr float kReferenceDpi = 163.0f;

const Base::cEnumEntry kPolicyNames[] = {
    {kPolicyFixed, "FIXED"}, {kPolicyMin, "MIN"},       {kPolicyMax, "MAX"},
    {kPolicyPref, "PREF"},   {kPolicyShrink, "SHRINK"}, {kPolicyExpand, "EXPAND"},
};
const Base::cEnumTable kPolicyTable = {kPolicyNames, int32_t(std::size(kPolicyNames))};

cVector2 ScreenSize()
{
    // Without a widget manager the size is zero, so every unit based on the screen resolves to 0.
    const cWidgetManager* manager = cWidgetManager::GetInstance();
    return manager ? manager->GetScreenRect().GetSize() : cVector2{0.0f, 0.0f};
}
} // namespace

float cLayoutValue::Resolve() const
{
    switch (unit)
    {
    case kUnitScreenWidth:
        return value * ScreenSize().X;
    case kUnitScreenHeight:
        return value * ScreenSize().Y;
    case kUnitDensityWidth:
        // On the reference screen the value comes out unchanged. A screen 960 wide at 326 dpi
        // doubles both factors, so 10 becomes 40.
        return value * ScreenSize().X * gDisplayMetrics.dpi / (kReferenceWidth * kReferenceDpi);
    case kUnitDensityHeight:
        return value * ScreenSize().Y * gDisplayMetrics.dpi / (kReferenceHeight * kReferenceDpi);
    default:
        return value;
    }
}

// Leaves low <= preferred <= high in the result, whatever comes in. Where limits conflict the
// lower one wins: preferred 50, minimum 80 and maximum 60 give 80 for all three sizes, with the
// shrink and grow bits both cleared.
void ApplyConstraints(cSizePreferences& out, int axis, float preferred, int32_t policy, float lowerBound, float minimum,
                      float maximum)
{
    float low = (policy & kPolicyMinIsPreferred) ? preferred : 0.0f;
    float high = (policy & kPolicyMaxIsPreferred) ? preferred : FLT_MAX;
    low = std::max(std::max(low, lowerBound), minimum);
    high = std::max(std::min(high, maximum), low);
    if (preferred <= low)
    {
        // At its lower limit the item has nothing to give up, so the layout must not see it as
        // able to shrink.
        preferred = low;
        policy &= ~kPolicyShrinkBits;
    }
    // Tests the preferred size as raised above, so an item whose limits meet loses its grow bits
    // as well.
    if (high <= preferred)
    {
        preferred = high;
        policy &= ~kPolicyGrowBits;
    }
    out.policy[axis] = policy;
    AxisOf(out.preferred, axis) = preferred;
    AxisOf(out.minimum, axis) = low;
    AxisOf(out.maximum, axis) = high;
}

void cLayoutItem::SetRect(const cRect& rect)
{
    // Stored before Apply, which reads mRect.
    mRect = rect;
    Apply();
}

void cLayoutItem::ApplyOwnConstraints(cSizePreferences& out, int axis, float preferred, float lowerBound) const
{
    // The policy goes in by value, so bits cleared in the result stay set in the item. Limits are
    // resolved on each call and so follow the current screen size and density.
    ApplyConstraints(out, axis, preferred, policy[axis], lowerBound, minimum[axis].Resolve(), maximum[axis].Resolve());
}

bool cLayoutItem::Serialise(Base::cSerialise& serialiser)
{
    serialiser.SerialiseVector2("Stretch", &stretch, -FLT_MAX, FLT_MAX);
    if (serialiser.BeginNode("SizePolicy", true))
    {
        serialiser.SerialiseEnum("X", &policy[kAxisX], &kPolicyTable);
        serialiser.SerialiseEnum("Y", &policy[kAxisY], &kPolicyTable);
        serialiser.EndNode("SizePolicy");
    }
    return true;
}

// Putting the address in the name tells items of one kind apart. On a 64-bit build a spacer is
// named Spacer0x followed by 16 hex digits.
void cLayoutItem::FormatNodeName(char* out, int size, const char* kind, bool withAt) const
{
    // The whole address, however wide a pointer is.
    std::snprintf(out, size_t(size), "%s%s0x%0*" PRIxPTR, kind, withAt ? "@" : "", int(sizeof(void*) * 2),
                  reinterpret_cast<uintptr_t>(this));
}

bool cLayoutItem::BeginNamedNode(Base::cSerialise& serialiser, const char* kind, bool withAt)
{
    char name[64];
    FormatNodeName(name, int(sizeof(name)), kind, withAt);
    return serialiser.BeginNode(name, true);
}

bool cLayoutItem::EndNamedNode(Base::cSerialise& serialiser, const char* kind, bool withAt)
{
    // The name is built again, so kind and withAt must be the same as in BeginNamedNode for the
    // two to match.
    char name[64];
    FormatNodeName(name, int(sizeof(name)), kind, withAt);
    return serialiser.EndNode(name);
}

// The layout owns its items; one that must survive it has to be taken out with TakeItem first.
cLayout::~cLayout()
{
    for (cLayoutItem* item : mItems)
        delete item;
}

cLayoutItem* cLayout::TakeItem(int32_t index)
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    cLayoutItem* item = mItems[size_t(index)];
    // Only the pointer leaves the list, so the caller now owns the item. Items after it move down
    // by one index.
    mItems.erase(mItems.begin() + index);
    return item;
}

cLayoutItem* cLayout::GetItem(int32_t index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return mItems[size_t(index)];
}

void cLayout::Notify(int32_t notice)
{
    for (cLayoutItem* item : mItems)
        item->Notify(notice);
}

cVector2 cLayout::GetMarginTotals() const
{
    // Margins are ordered left, top, right, bottom: 4, 2, 6, 3 give totals of 10 across and 5
    // down.
    return {margins[0].Resolve() + margins[2].Resolve(), margins[1].Resolve() + margins[3].Resolve()};
}

// Uses mRect, so it has to run again whenever the rectangle or a margin changes.
void cLayout::UpdateContentRect()
{
    mContentRect = {mRect.xMin + margins[0].Resolve(), mRect.yMin + margins[1].Resolve(),
                    mRect.xMax - margins[2].Resolve(), mRect.yMax - margins[3].Resolve()};
}

bool cLayout::SerialiseItems(Base::cSerialise& serialiser)
{
    for (cLayoutItem* item : mItems)
        item->Serialise(serialiser);
    return true;
}

cLayoutItemSpacer::cLayoutItemSpacer(int32_t policyX, int32_t policyY, cLayoutValue preferredX, cLayoutValue preferredY)
{
    SetSize(preferredX, preferredY, policyX, policyY);
}

void cLayoutItemSpacer::SetSize(cLayoutValue preferredX, cLayoutValue preferredY, int32_t policyX, int32_t policyY)
{
    preferredSize[kAxisX] = preferredX;
    preferredSize[kAxisY] = preferredY;
    policy[kAxisX] = policyX;
    policy[kAxisY] = policyY;
}

void cLayoutItemSpacer::GetSizePreferences(cSizePreferences* out)
{
    // A spacer has no content to protect, so its lower bound is 0 and only its own minimum holds
    // it open.
    for (int axis = kAxisX; axis <= kAxisY; ++axis)
        ApplyOwnConstraints(*out, axis, preferredSize[axis].Resolve(), 0.0f);
}

bool cLayoutItemSpacer::Serialise(Base::cSerialise& serialiser)
{
    if (BeginNamedNode(serialiser, "Spacer", false))
    {
        cLayoutItem::Serialise(serialiser);
        EndNamedNode(serialiser, "Spacer", false);
    }
    return true;
}

cLayoutItemWidget::cLayoutItemWidget(cWidget* widget, int32_t policyX, int32_t policyY)
{
    policy[kAxisX] = policyX;
    policy[kAxisY] = policyY;
    // A null widget leaves the item empty, and it is then measured as one with nothing to show.
    if (widget)
        mWidgets.push_back(widget);
}

void cLayoutItemWidget::GetSizePreferences(cSizePreferences* out)
{
    cVector2 largestMinimum = {0.0f, 0.0f};
    cVector2 largestPreferred = {0.0f, 0.0f};
    int asked = 0;
    for (cWidget* widget : mWidgets)
    {
        // Hidden widgets still count towards the size unless the item carries this flag.
        if ((itemFlags & kItemVisibleOnly) && !widget->IsVisible())
            continue;
        cVector2 widgetMinimum, widgetPreferred;
        widget->GetSizePreferences(&widgetMinimum, &widgetPreferred);
        // The widgets share one rectangle, so each axis takes its largest need separately: 40 x 10
        // and 20 x 30 ask for 40 x 30.
        largestMinimum = {std::max(largestMinimum.X, widgetMinimum.X), std::max(largestMinimum.Y, widgetMinimum.Y)};
        largestPreferred = {std::max(largestPreferred.X, widgetPreferred.X),
                            std::max(largestPreferred.Y, widgetPreferred.Y)};
        ++asked;
    }
    for (int axis = kAxisX; axis <= kAxisY; ++axis)
    {
        // An item with nothing to show collapses to its own minimum.
        const float itemMaximum = asked > 0 ? maximum[axis].Resolve() : 0.0f;
        // The scale affects the preferred size but not the widgets' minimum: preferred 100 at
        // scale 0.5 with a minimum of 60 gives 60, not 50.
        ApplyConstraints(*out, axis, AxisOf(sizePrefScale, axis) * AxisOf(largestPreferred, axis), policy[axis],
                         AxisOf(largestMinimum, axis), minimum[axis].Resolve(), itemMaximum);
    }
}

void cLayoutItemWidget::Apply()
{
    // Every widget gets the whole rectangle, hidden ones too, so one shown later is already in
    // place.
    for (cWidget* widget : mWidgets)
        widget->SetAnchors(kAnchorsAbsoluteRect, mRect.xMin, mRect.yMin, mRect.xMax - mRect.xMin,
                           mRect.yMax - mRect.yMin);
}

bool cLayoutItemWidget::Serialise(Base::cSerialise& serialiser)
{
    if (BeginNamedNode(serialiser, "Widget", true))
    {
        cLayoutItem::Serialise(serialiser);
        serialiser.SerialiseVector2("SizePrefScale", &sizePrefScale, -FLT_MAX, FLT_MAX);
        EndNamedNode(serialiser, "Widget", true);
    }
    return true;
}
