#include "support/ControlOverlaps.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "ui/Widget.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetList.h"
#include "ui/WidgetMultiButton.h"
#include "ui/WidgetScrollBar.h"
#include "ui/WidgetSlider.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// Neighbours in a grid or a row of buttons share their edge pixel.
constexpr float kSharedEdge = 1.0f;
// Captions of two controls, one over the other, closer than a capital's
// height read as one caption of two lines.
constexpr float kCaptionsApart = cLegibilityProbe::kSmallestCapital;
// Captions whose baselines stand this close are level: a layout rounds to
// whole pixels.
constexpr float kLevel = 0.5f;
// How far, in lines, a caption may hang below its control and still be
// found out of line: farther, it reads as no caption of it.
constexpr float kOutOfLineReach = 2.0f;
// Captions whose baselines stand a line or more apart, about one and a half
// capitals in this font, read as two rows.
constexpr float kRowInCapitals = 1.5f;
// How many levels below the widget that lays a row out its controls may
// stand: in a group of its own (a chooser's spins, a strip's) and no deeper.
constexpr int kRowDepth = 2;

std::string ClassName(const cWidget& widget)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : typeid(widget).name();
}

std::string Describe(const std::string& path, cWidget& widget)
{
    const cRect& r = widget.GetRect();
    char rect[96];
    std::snprintf(rect, sizeof(rect), " [%.0f,%.0f - %.0f,%.0f]", r.xMin, r.yMin, r.xMax, r.yMax);
    return path + rect;
}

std::string PathOf(const std::string& parent, cWidget& widget)
{
    std::string path = parent;
    const char* name = widget.GetName();
    if (name && *name)
        path.append("/").append(name);
    else
        path.append("/<").append(ClassName(widget)).append(">");
    return path;
}

bool HasArea(const cRect& r) { return r.xMax - r.xMin > kSharedEdge && r.yMax - r.yMin > kSharedEdge; }

bool Overlap(const cRect& a, const cRect& b)
{
    return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kSharedEdge &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kSharedEdge;
}

bool WasDrawn(const cWidget& widget) { return widget.IsVisible() && !(widget.GetFlags() & kWidgetNotYetDrawn); }

bool HasDrawnChildren(const cWidget& widget)
{
    for (cWidget* child = widget.GetFirstChild(); child; child = child->GetNext())
        if (WasDrawn(*child))
            return true;
    return false;
}

bool IsControl(cWidget& widget)
{
    return dynamic_cast<cWidgetButton*>(&widget) || dynamic_cast<cWidgetKnob*>(&widget) ||
           dynamic_cast<cWidgetSlider*>(&widget) || dynamic_cast<cWidgetSpinButton*>(&widget) ||
           dynamic_cast<cWidgetLabel*>(&widget) || dynamic_cast<cWidgetMultiButton*>(&widget) ||
           dynamic_cast<cWidgetList*>(&widget) || dynamic_cast<cWidgetScrollBar*>(&widget) || !HasDrawnChildren(widget);
}

std::vector<cWidget*> Layers(cWidget& widget)
{
    std::vector<cWidget*> layers;
    if (auto* container = dynamic_cast<cWidgetModalContainer*>(&widget))
        for (int i = 0; i < container->GetLayerCount(); ++i)
            layers.push_back(container->GetLayer(i).widget);
    return layers;
}

std::vector<cWidget*> DrawnLayers(cWidget& widget)
{
    std::vector<cWidget*> layers = Layers(widget);
    layers.erase(std::remove_if(layers.begin(), layers.end(), [](cWidget* layer) { return !WasDrawn(*layer); }),
                 layers.end());
    return layers;
}

void Walk(cWidget& parent, const std::string& path, std::string& report)
{
    std::vector<cWidget*> drawn;
    for (cWidget* child = parent.GetFirstChild(); child; child = child->GetNext())
        if (WasDrawn(*child) && HasArea(child->GetRect()))
            drawn.push_back(child);
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
            if (IsControl(*drawn[i]) && IsControl(*drawn[j]) && Overlap(drawn[i]->GetRect(), drawn[j]->GetRect()))
                report += Describe(PathOf(path, *drawn[i]), *drawn[i]) + " and " +
                          Describe(PathOf(path, *drawn[j]), *drawn[j]) + "\n";
    for (cWidget* child : drawn)
        Walk(*child, PathOf(path, *child), report);
    // Dialogues and pages pushed as layers lie over the rest by design; each
    // is walked on its own.
    for (cWidget* layer : DrawnLayers(parent))
        Walk(*layer, PathOf(path, *layer), report);
}
bool Inside(const cRect& inner, const cRect& outer)
{
    return inner.xMin >= outer.xMin - kSharedEdge && inner.yMin >= outer.yMin - kSharedEdge &&
           inner.xMax <= outer.xMax + kSharedEdge && inner.yMax <= outer.yMax + kSharedEdge;
}

// The face and the icon a button shows as it looks now, lit or not; null
// for a widget that is no button or shows no icon.
struct cShownIcon
{
    const cImage* face;
    const cImage* icon;
};

cShownIcon ShownIcon(cWidget& widget)
{
    auto* button = dynamic_cast<cWidgetButton*>(&widget);
    if (!button)
        return {nullptr, nullptr};
    const bool lit = button->LooksLit();
    const cImage* icon = lit ? &button->litIcon : &button->icon;
    return {lit ? &button->litBackground : &button->background, icon->sprite ? icon : nullptr};
}

void CollectIconsOutside(cWidget& parent, const std::string& path, std::string& report)
{
    for (cWidget* child = parent.GetFirstChild(); child; child = child->GetNext())
    {
        if (!WasDrawn(*child))
            continue;
        const std::string childPath = PathOf(path, *child);
        const auto [face, icon] = ShownIcon(*child);
        if (icon && face->sprite && !Inside(icon->drawRect, face->drawRect))
        {
            char rects[160];
            std::snprintf(rects, sizeof(rects),
                          ": icon [%.0f,%.0f - %.0f,%.0f] past its face [%.0f,%.0f - %.0f,%.0f]\n", icon->drawRect.xMin,
                          icon->drawRect.yMin, icon->drawRect.xMax, icon->drawRect.yMax, face->drawRect.xMin,
                          face->drawRect.yMin, face->drawRect.xMax, face->drawRect.yMax);
            report += childPath + rects;
        }
        CollectIconsOutside(*child, childPath, report);
    }
    for (cWidget* layer : DrawnLayers(parent))
        CollectIconsOutside(*layer, PathOf(path, *layer), report);
}

// The bar's own icons, and those of what it holds, lie on it by design.
void CollectIconsAcross(cWidget& parent, cWidget& bar, const std::string& path, std::string& report)
{
    for (cWidget* child = parent.GetFirstChild(); child; child = child->GetNext())
    {
        if (!WasDrawn(*child) || child == &bar)
            continue;
        const std::string childPath = PathOf(path, *child);
        const cImage* icon = ShownIcon(*child).icon;
        if (icon && Overlap(icon->drawRect, bar.GetRect()) && !Inside(icon->drawRect, bar.GetRect()))
        {
            const cRect& r = icon->drawRect;
            const cRect& b = bar.GetRect();
            char rects[160];
            std::snprintf(rects, sizeof(rects),
                          ": icon [%.0f,%.0f - %.0f,%.0f] across the edge of [%.0f,%.0f - %.0f,%.0f]\n", r.xMin, r.yMin,
                          r.xMax, r.yMax, b.xMin, b.yMin, b.xMax, b.yMax);
            report += childPath + rects;
        }
        CollectIconsAcross(*child, bar, childPath, report);
    }
    for (cWidget* layer : DrawnLayers(parent))
        CollectIconsAcross(*layer, bar, PathOf(path, *layer), report);
}

void CollectDisabled(cWidget& parent, std::vector<cRect>& rects)
{
    for (cWidget* child = parent.GetFirstChild(); child; child = child->GetNext())
    {
        if (!WasDrawn(*child))
            continue;
        if (!child->IsEnabled() && IsControl(*child))
            rects.push_back(child->GetRect());
        CollectDisabled(*child, rects);
    }
    for (cWidget* layer : DrawnLayers(parent))
        CollectDisabled(*layer, rects);
}

// How far the box lies from the rect: 0 along an axis where they meet.
cVector2 Distance(const cRect& box, const cRect& rect)
{
    return {std::max({0.0f, rect.xMin - box.xMax, box.xMin - rect.xMax}),
            std::max({0.0f, rect.yMin - box.yMax, box.yMin - rect.yMax})};
}

// The nearest visible text of the control's name beside it, within that many
// of its own heights, or null.
const cLegibilityProbe::cText* CaptionOf(cWidget& control, const std::vector<cLegibilityProbe::cText>& texts,
                                         float reachInLines)
{
    const cLegibilityProbe::cText* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const cLegibilityProbe::cText& text : texts)
    {
        if (text.hidden || text.text != control.GetName())
            continue;
        const cVector2 d = Distance(text.box, control.GetRect());
        const float reach = reachInLines * (text.box.yMax - text.box.yMin);
        if (d.X > reach || d.Y > reach)
            continue;
        if (!nearest || d.X + d.Y < nearestDistance)
            nearest = &text, nearestDistance = d.X + d.Y;
    }
    return nearest;
}

// A drawn control and the caption found for it.
struct cCaptioned
{
    std::string path;
    cWidget* control;
    const cLegibilityProbe::cText* caption;
};

void CollectCaptions(cWidget& parent, const std::vector<cLegibilityProbe::cText>& texts, float reachInLines,
                     const std::string& path, std::vector<cCaptioned>& found)
{
    for (cWidget* child = parent.GetFirstChild(); child; child = child->GetNext())
    {
        if (!WasDrawn(*child))
            continue;
        const std::string childPath = PathOf(path, *child);
        if (*child->GetName() && IsControl(*child))
            if (const cLegibilityProbe::cText* caption = CaptionOf(*child, texts, reachInLines))
                found.push_back({childPath, child, caption});
        CollectCaptions(*child, texts, reachInLines, childPath, found);
    }
    for (cWidget* layer : DrawnLayers(parent))
        CollectCaptions(*layer, texts, reachInLines, PathOf(path, *layer), found);
}

// Each drawn control's caption: within a line of it, or the lines given.
std::vector<cCaptioned> Captions(cWidget* root, const std::vector<cLegibilityProbe::cText>& texts,
                                 float reachInLines = 1.0f)
{
    std::vector<cCaptioned> found;
    CollectCaptions(*root, texts, reachInLines, "", found);
    return found;
}

// How many levels below the ancestor the widget stands; -1 when it does not.
int LevelsBelow(const cWidget& ancestor, const cWidget* widget)
{
    for (int levels = 0; widget; widget = widget->GetParent(), ++levels)
        if (widget == &ancestor)
            return levels;
    return -1;
}

// Two controls stand in one row when they stand side by side, their spans
// down the screen overlapping, and the nearest widget that holds both lays
// them out, each at most two levels below it: a strip's knobs beside its
// lamps, a panel's buttons beside the spins of a chooser it holds, a knob
// beside the spins of a strip. Controls of two panels side by side keep
// rows of their own.
bool InOneRow(cWidget& a, cWidget& b)
{
    const cRect& ra = a.GetRect();
    const cRect& rb = b.GetRect();
    if (std::min(ra.yMax, rb.yMax) <= std::max(ra.yMin, rb.yMin))
        return false;
    for (const cWidget* holder = a.GetParent(); holder; holder = holder->GetParent())
    {
        const int fromB = LevelsBelow(*holder, &b);
        if (fromB >= 0)
            return fromB <= kRowDepth && LevelsBelow(*holder, &a) <= kRowDepth;
    }
    return false;
}

std::string Where(const cLegibilityProbe::cText& text)
{
    char where[64];
    std::snprintf(where, sizeof(where), " at %.0f,%.0f", text.box.xMin, text.box.yMin);
    return "\"" + text.text + "\"" + where;
}
} // namespace

void MarkControlsUndrawn(cWidget* root)
{
    for (cWidget* child = root->GetFirstChild(); child; child = child->GetNext())
    {
        child->ModifyFlags(kWidgetNotYetDrawn, 0, false);
        MarkControlsUndrawn(child);
    }
    for (cWidget* layer : Layers(*root))
    {
        layer->ModifyFlags(kWidgetNotYetDrawn, 0, false);
        MarkControlsUndrawn(layer);
    }
}

std::string FindOverlappingControls(cWidget* root)
{
    std::string report;
    Walk(*root, "", report);
    return report;
}

std::string FindIconsOutsideTheirButtons(cWidget* root)
{
    std::string report;
    CollectIconsOutside(*root, "", report);
    return report;
}

std::string FindIconsAcrossEdgeOf(cWidget* root, cWidget& bar)
{
    std::string report;
    CollectIconsAcross(*root, bar, "", report);
    return report;
}

std::vector<cRect> FindDisabledControls(cWidget* root)
{
    std::vector<cRect> rects;
    CollectDisabled(*root, rects);
    return rects;
}

std::string FindCaptionsOffTheirControls(cWidget* root, const std::vector<cLegibilityProbe::cText>& texts)
{
    std::string report;
    for (const cCaptioned& found : Captions(root, texts))
    {
        const cRect& r = found.control->GetRect();
        const cVector2 centre = {0.5f * (found.caption->box.xMin + found.caption->box.xMax),
                                 0.5f * (found.caption->box.yMin + found.caption->box.yMax)};
        if ((centre.X < r.xMin || centre.X > r.xMax) && (centre.Y < r.yMin || centre.Y > r.yMax))
            report += Describe(found.path, *found.control) + ": " + Where(*found.caption) + " stands off it\n";
    }
    return report;
}

std::string FindCrowdedCaptions(cWidget* root, const std::vector<cLegibilityProbe::cText>& texts)
{
    std::string report;
    const std::vector<cCaptioned> captions = Captions(root, texts);
    for (size_t i = 0; i < captions.size(); ++i)
        for (size_t j = i + 1; j < captions.size(); ++j)
        {
            const cRect& a = captions[i].caption->box;
            const cRect& b = captions[j].caption->box;
            const bool across = std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin);
            const float apart = std::max(a.yMin, b.yMin) - std::min(a.yMax, b.yMax);
            if (captions[i].caption != captions[j].caption && across && apart < kCaptionsApart)
                report += Where(*captions[i].caption) + " of " + captions[i].path + " and " +
                          Where(*captions[j].caption) + " of " + captions[j].path + ": " + std::to_string(int(apart)) +
                          " px apart\n";
        }
    return report;
}

std::string FindCaptionsOutOfLine(cWidget* root, const std::vector<cLegibilityProbe::cText>& texts)
{
    std::string report;
    // A caption that hangs lower than its row's may stand more than a line
    // from its control.
    const std::vector<cCaptioned> captions = Captions(root, texts, kOutOfLineReach);
    for (size_t i = 0; i < captions.size(); ++i)
        for (size_t j = i + 1; j < captions.size(); ++j)
        {
            const cLegibilityProbe::cText& a = *captions[i].caption;
            const cLegibilityProbe::cText& b = *captions[j].caption;
            const float off = std::fabs(a.baseline - b.baseline);
            if (&a != &b && a.capital == b.capital && off > kLevel && off < kRowInCapitals * a.capital &&
                InOneRow(*captions[i].control, *captions[j].control))
                report += Where(a) + " of " + Describe(captions[i].path, *captions[i].control) + " and " + Where(b) +
                          " of " + Describe(captions[j].path, *captions[j].control) + ": " +
                          std::to_string(int(std::lround(off))) + " px apart in height\n";
        }
    return report;
}
