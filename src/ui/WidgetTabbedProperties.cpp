/*
 * Wraps a column tab view in a dialogue that hides on closing instead of being destroyed, so the
 * selected page carries over to the next Show. AddTab fills the view, Show selects and reveals,
 * and a dismissal runs through Close, which reports first and hides afterwards.
 */
#include "ui/WidgetTabbedProperties.h"

#include <algorithm>

#include "platform/DisplayMetrics.h"
#include "render/AtlasSprite.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetTabView.h"

cWidgetTabbedProperties::cWidgetTabbedProperties(int32_t pageCount)
    : cWidgetDialogue(kDialogueCloseButton)
    , mTabView(new cWidgetSystemTabView(pageCount, true))
{
    AddChild(mTabView);
    SetVisible(false);
}

cWidgetTabbedProperties::~cWidgetTabbedProperties() { mTabView->Release(); }

void cWidgetTabbedProperties::AddTab(int32_t index, const char* title, cWidget* page)
{
    // AddPage takes its own references, so the new button's and the caller's are both given back
    // here. The page must not be null, and its reference is used up even when the index is out of
    // range.
    cWidgetButton* tab = CreateTabButton(false);
    mTabView->AddPage(index, title, page, tab);
    tab->Release();
    page->Release();
}

void cWidgetTabbedProperties::Show(int32_t tab)
{
    // A negative tab keeps the page selected last.
    if (tab >= 0)
        mTabView->SelectPage(tab, false);
    ModifyFlags(kWidgetStateDirty, 0, false);
    if (!IsVisible())
        SetVisible(true);
}

void cWidgetTabbedProperties::Close()
{
    resultDelegate.Invoke(mTabView->GetSelectedPage(), this);
    SetVisible(false);
}

void cWidgetTabbedProperties::OnDismiss(int32_t) { Close(); }

void cWidgetTabbedProperties::OnLayout()
{
    // The base layout comes first because the content rect is read from it.
    cWidgetDialogue::OnLayout();
    const cRect& content = GetContentRect();
    mTabView->SetAnchors(kAnchorsAbsoluteRect, content.xMin, content.yMin, content.xMax - content.xMin,
                         content.yMax - content.yMin);
}

void cWidgetTabbedProperties::GetSizePreferences(cVector2* minimum, cVector2* preferred)
{
    float tabHeight = 0.0f;
    // Stops at the first tab with a sprite height. Tabs of 40 on six pages add 39 * 6 = 234 to the
    // frame's insets.
    for (int32_t i = 0; i < mTabView->GetPageCount() && tabHeight == 0.0f; ++i)
        if (const cWidgetButton* tab = mTabView->GetTab(i); tab && tab->background.sprite)
            tabHeight = tab->background.sprite->height;
    const cRect insets = GetFrameInsets();
    const float width = gDisplayMetrics.deviceClass == kDeviceClassTablet ? kTabletMaximumWidth : kMaximumWidth;
    *minimum = {0.0f, 0.0f};
    *preferred = {width,
                  insets.yMin + insets.yMax + std::max(tabHeight - 1.0f, 0.0f) * float(mTabView->GetPageCount())};
}
