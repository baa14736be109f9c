/*
 * Keeps pages and their tab buttons in two parallel vectors of fixed length, shows one page at a
 * time and arranges the tabs beside or above the pages. AddPage fills a slot and ties its tab to
 * the index through the tag; a click comes back through OnTabClicked to SelectPage, which updates
 * every page and tab and then reports. OnLayout places tabs and pages through their anchors, and
 * only the strip behind the tabs is laid out and drawn by the view itself. The system variant sets
 * its own sizes, spacing and strip sprite.
 */
#include "ui/WidgetTabView.h"

#include <algorithm>

#include "platform/DisplayMetrics.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "ui/ControlHelpers.h"
#include "ui/WidgetButton.h"

namespace
{
constexpr int32_t kColumnBackgroundAlignment = 0x33;
constexpr int32_t kRowBackgroundAlignment = 0x13;
// Left and top from the view's top-left, width and height as sizes.
constexpr uint32_t kTabAnchors = 0x1133;
// A column keeps its tabs at the top while more than this is left over.
constexpr float kColumnSlack = 6.0f;
constexpr float kSystemTabSpacing = -1.0f;
// The colour atlas's tab strips behind a row and a column of tabs.
constexpr int kHorizontalTabStrip = 445;
constexpr int kVerticalTabStrip = 423;

float SpriteHeight(const cImage& image) { return image.sprite ? image.sprite->height : 0.0f; }

// A slot filled again lets its old widget go from the view.
template <class T>
void Replace(cWidget* view, T*& slot, T* widget)
{
    // Putting the same widget in again must not touch its count or take it out of the view.
    if (slot == widget)
        return;
    // The new widget is secured before the old one is let go, in case that release is what kept it
    // alive.
    if (widget)
        widget->AddRef();
    if (slot)
    {
        // The child is removed while the slot's reference still keeps it alive; released first, it
        // might already be gone. A null widget simply empties the slot.
        view->RemoveChild(slot);
        slot->Release();
    }
    slot = widget;
}
} // namespace

// A negative count makes a view without pages, whose every index is refused. Both vectors keep
// this one length, so IsIndex, which looks at mPages, guards mTabs as well.
cWidgetTabView::cWidgetTabView(int32_t pageCount, bool tabColumn)
    : mPages(size_t(std::max(pageCount, 0)), nullptr)
    , mTabs(size_t(std::max(pageCount, 0)), nullptr)
    , mTabColumn(tabColumn)
{
    background.alignment = tabColumn ? kColumnBackgroundAlignment : kRowBackgroundAlignment;
}

// Gives back the references Replace took, one for each filled slot.
cWidgetTabView::~cWidgetTabView()
{
    for (cWidget* page : mPages)
        if (page)
            page->Release();
    for (cWidgetButton* tab : mTabs)
        if (tab)
            tab->Release();
}

cWidget* cWidgetTabView::GetPage(int32_t index) const { return IsIndex(index) ? mPages[size_t(index)] : nullptr; }

cWidgetButton* cWidgetTabView::GetTab(int32_t index) const { return IsIndex(index) ? mTabs[size_t(index)] : nullptr; }

// Either widget may be null, which clears that slot and removes what was in it. A page put in the
// selected slot stays hidden too, until SelectPage is called with force.
void cWidgetTabView::AddPage(int32_t index, const char* name, cWidget* page, cWidgetButton* tab)
{
    if (!IsIndex(index))
        return;
    if (tab)
    {
        tab->SetName(name);
        // OnTabClicked finds the page by this tag, so the owner must not reuse it. The tab's click
        // delegate is taken over as well.
        tab->SetTag(index);
        tab->clickDelegate = cDelegate(this, &cWidgetTabView::OnTabClicked);
    }
    Replace(this, mTabs[size_t(index)], tab);
    if (tab)
        AddChild(tab);
    if (page)
    {
        page->SetVisible(false);
        page->SetName(name);
    }
    Replace(this, mPages[size_t(index)], page);
    if (page)
        AddChild(page);
}

void cWidgetTabView::SelectPage(int32_t index, bool force)
{
    // mSelectedPage starts at 0 while pages start hidden, so the first showing of page 0 needs
    // force.
    if (!IsIndex(index) || (!force && index == mSelectedPage))
        return;
    mSelectedPage = index;
    // A tab whose page is yet to come still shows that it is chosen.
    for (size_t i = 0; i < mPages.size(); ++i)
    {
        const bool selected = int32_t(i) == index;
        if (mPages[i])
            mPages[i]->SetVisible(selected);
        if (mTabs[i])
            mTabs[i]->value = selected ? 1 : 0;
    }
    // Reported last, when GetSelectedPage, the pages and the tabs already agree on the new index.
    pageChanged.Invoke(index, this);
}

void cWidgetTabView::OnTabClicked(int32_t, cWidgetButton* tab) { SelectPage(tab->GetTag(), false); }

cWidgetButton* cWidgetTabView::FirstTab() const
{
    for (cWidgetButton* tab : mTabs)
        if (tab)
            return tab;
    return nullptr;
}

int32_t cWidgetTabView::CountTabs() const
{
    return int32_t(std::count_if(mTabs.begin(), mTabs.end(), [](const cWidgetButton* tab) { return tab != nullptr; }));
}

void cWidgetTabView::OnLayout()
{
    cWidgetButton* first = FirstTab();
    const bool hasPage = std::any_of(mPages.begin(), mPages.end(), [](const cWidget* page) { return page != nullptr; });
    // Past this point there is at least one tab, so LayOutRow can divide by CountTabs.
    if (!first || !hasPage)
        return;
    const cRect& rect = GetRect();
    if (mTabColumn)
        LayOutColumn(rect, first);
    else
        LayOutRow(rect);
}

// Tabs stack from the top while they fit with room to spare; otherwise the
// stack is centred, reaching past both ends alike.
void cWidgetTabView::LayOutColumn(const cRect& rect, cWidgetButton* first)
{
    // The first tab's sprite sets the height of every tab in the column. tabSize is used as it
    // stands and starts as the largest float, so a column needs it set before layout; a row takes
    // it only as an upper limit.
    const float tabHeight = SpriteHeight(first->background);
    const float count = float(CountTabs());
    const float height = rect.yMax - rect.yMin;
    // With a height of 300, tabs of 40 and a spacing of -1, seven tabs leave 300 - 273 = 27 and
    // start at the top. Eight leave -12, so the first starts at (300 - 320) / 2 = -10.
    const bool room = height - (tabSpacing + tabHeight) * count > kColumnSlack;
    const float firstTop = room ? 0.0f : RoundAway((height - count * tabHeight) * 0.5f);
    float top = firstTop;
    for (cWidgetButton* tab : mTabs)
    {
        if (!tab)
            continue;
        tab->SetAnchors(kTabAnchors, 0.0f, top, tabSize, tabHeight);
        top += tabSpacing + tabHeight;
    }
    for (cWidget* page : mPages)
        if (page)
            page->SetAnchors(kAnchorsFillParent, tabSize, 0.0f, 0.0f, 0.0f);
    const cRect strip =
        room ? cRect{rect.xMin, rect.yMin, rect.xMin + tabSize, rect.yMax}
             : cRect{rect.xMin, rect.yMin + firstTop, rect.xMin + tabSize, rect.yMin + firstTop + tabHeight};
    background.Layout(strip, {0.0f, 0.0f});
}

void cWidgetTabView::LayOutRow(const cRect& rect)
{
    // Four tabs in a width of 500 get 125 each; two would get 250 but stop at a tabSize of 160,
    // leaving the rest of the row empty.
    const float tabWidth = std::min(tabSize, RoundAway((rect.xMax - rect.xMin) / float(CountTabs())));
    float rowHeight = SpriteHeight(background);
    float left = 0.0f;
    for (cWidgetButton* tab : mTabs)
    {
        if (!tab)
            continue;
        const float height = SpriteHeight(tab->background);
        tab->SetAnchors(kTabAnchors, left, 0.0f, tabWidth, height);
        left += tabSpacing + tabWidth;
        // Tabs in a row keep their own heights, so the pages start below the tallest of the tabs
        // and the strip.
        rowHeight = std::max(rowHeight, height);
    }
    for (cWidget* page : mPages)
        if (page)
            page->SetAnchors(kAnchorsFillParent, 0.0f, rowHeight, 0.0f, 0.0f);
    background.Layout({rect.xMin, rect.yMin, rect.xMax, rect.yMin + SpriteHeight(background)}, {0.0f, 0.0f});
}

bool cWidgetTabView::Draw(cDrawList& list)
{
    background.Draw(background.drawRect, list, false);
    return false;
}

void cWidgetTabView::GetSizePreferences(cVector2* minimumSize, cVector2* preferredSize)
{
    cVector2 pagesMinimum = {0.0f, 0.0f}, pagesPreferred = {0.0f, 0.0f};
    // Hidden pages count too, so the preferences don't change with the selection. Widths and
    // heights are taken separately: pages of 300 by 200 and 250 by 260 ask for 300 by 260.
    for (cWidget* page : mPages)
    {
        if (!page)
            continue;
        cVector2 minimum, preferred;
        page->GetSizePreferences(&minimum, &preferred);
        pagesMinimum = {std::max(pagesMinimum.X, minimum.X), std::max(pagesMinimum.Y, minimum.Y)};
        pagesPreferred = {std::max(pagesPreferred.X, preferred.X), std::max(pagesPreferred.Y, preferred.Y)};
    }
    cVector2 tabMinimum = {0.0f, 0.0f}, tabPreferred = {0.0f, 0.0f};
    // The first tab stands for all of them; without tabs the pages' sizes stand alone.
    if (cWidgetButton* first = FirstTab())
        first->GetSizePreferences(&tabMinimum, &tabPreferred);
    if (mTabColumn)
        *minimumSize = {tabMinimum.X + pagesMinimum.X, pagesMinimum.Y};
    else
        *minimumSize = {pagesMinimum.X, tabMinimum.Y + pagesMinimum.Y};
    *preferredSize = {tabPreferred.X + pagesPreferred.X, pagesPreferred.Y};
}

cWidgetSystemTabView::cWidgetSystemTabView(int32_t pageCount, bool tabColumn) : cWidgetTabView(pageCount, tabColumn)
{
    tabSpacing = kSystemTabSpacing;
    int sprite = kHorizontalTabStrip;
    tabSize = kRowTabWidth;
    if (tabColumn)
    {
        sprite = kVerticalTabStrip;
        // The device class is read once, here; the width doesn't follow a later change.
        tabSize = gDisplayMetrics.deviceClass == kDeviceClassPhone ? kPhoneColumnWidth : kColumnWidth;
    }
    const cAtlasSprite* strip = &gTex8888AtlasTable[sprite];
    background.SetSprites(strip, strip, nullptr);
    // tabSpacing and tabSize are plain fields that trigger nothing when set, so the layout is
    // marked dirty by hand.
    ModifyFlags(kWidgetLayoutDirty, 0, false);
}

cWidgetSystemTabView::~cWidgetSystemTabView() = default;
