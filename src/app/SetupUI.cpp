/*
 * Builds the setup screen in its constructor: a tab view becomes its child, each page goes in
 * under its fixed index, and the project page is selected last, once the view holds it.
 */
#include "app/SetupUI.h"

#include "app/SetupPanelGlobal.h"
#include "app/SetupPanelHelp.h"
#include "app/SetupPanelMIDI.h"
#include "project/ui/SetupPanelProject.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetTabView.h"

namespace
{
// The view keeps its own references to the page and the tab.
void AddTab(cWidgetTabView* view, int32_t index, const char* title, cWidget* page)
{
    cWidgetButton* tab = CreateTabButton(false);
    view->AddPage(index, title, page, tab);
    tab->Release();
    if (page)
        page->Release();
}
} // namespace

cSetupUI::cSetupUI(cFileBrowserHost& host)
    : mTabView(new cWidgetSystemTabView(kTabCount, false))
    , mProjectPage(new cSetupPanelProject(&host))
{
    AddChild(mTabView);
    // AddTab gives up the reference made by new, so mProjectPage stays usable only because the
    // view holds the page.
    AddTab(mTabView, kProjectTab, "Project", mProjectPage);
    AddTab(mTabView, kSettingsTab, "Settings", new cSetupPanelGlobal());
    AddTab(mTabView, kHelpTab, "Help", new cSetupPanelHelp());
    AddTab(mTabView, kMIDITab, "MIDI", new cSetupPanelMIDI());
    mTabView->SelectPage(kProjectTab, true);
}

cSetupUI::~cSetupUI() { mTabView->Release(); }
