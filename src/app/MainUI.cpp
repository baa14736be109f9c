/*
 * Builds the object that ties the user interface together and passes requests between its parts.
 * The constructor makes the shared dialogues, then the main window, status bar and setup screen,
 * and last registers itself with the toolkit as host and hook; the destructor withdraws those
 * registrations first. Engine messages enter through HandleMessage and end as a status line or as
 * a page choice given to the main menu. ShowPage does the visible switching by walking the main
 * window's children. Many host methods just forward to a dialogue, the main window or the bar.
 */
#include "app/MainUI.h"

#include <cstring>

#include "app/AppMixdownHost.h"
#include "app/GlobalSettings.h"
#include "app/SetupUI.h"
#include "app/WidgetStartup.h"
#include "app/SlotInstrument.h"
#include "app/WidgetKeyboard.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "app/WidgetStatusBarScreen.h"
#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "audio/InstrumentSlotTable.h"
#include "base/PathUtils.h"
#include "platform/GlobalSettingValues.h"
#include "platform/PlatformServices.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "project/ui/WidgetCloudShare.h"
#include "project/ui/WidgetFileBrowser.h"
#include "project/ui/WidgetOpenURL.h"
#include "project/ui/WidgetPasteboard.h"
#include "project/ui/WidgetWebViewPopup.h"
#include "sampler/WidgetSampler.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetProgress.h"
#include "ui/WidgetTabView.h"

namespace
{
// One row of the table below. Rows are tried from the top and the first match decides, so a
// narrower pattern has to stand above a wider one that would also match.
struct cProtection
{
    const char* pattern;
    int32_t value;
};

// Bits: 1 folders may be made inside, 2 delete or rename, 4 read-only.
constexpr cProtection kProtectedFolders[] = {
    {"User", 0},
    {"User/Projects", 1},
    {"User/FX Favourites", 1},
    {"User/Mixdowns", 1},
    {"User/Samples", 1},
    {"User/MIDI Files", 1},
    {"User/VRX Banks", 1},
    {"User/VRX Banks/Default*", 4},
    {"User/VRX Banks/Veldmoor", 1},
    {"User/Samples/Kest Factory*", 4},
};
// Bits 1 and 2 together: folders may be made inside, and the item may be deleted or renamed.
constexpr int32_t kUnlistedProtection = 3;

// Filling the parent below the status bar; across the parent's top, the bar's height tall.
constexpr uint32_t kBelowTheBar = 0x5533;
constexpr uint32_t kAcrossTheTop = 0x1533;

// The module of an instrument in the slot table now; a message may name a
// module that has gone since it was posted.
cInstrument* InstrumentOfModule(const void* module)
{
    // Only the pointer is compared, so a stale module address is never dereferenced. Empty slots
    // are passed over.
    for (int32_t slot = 0; slot < cInstrumentSlotTable::kSlotCount; ++slot)
        if (cInstrument* instrument = GetSlotInstrument(slot); instrument && instrument->GetModule() == module)
            return instrument;
    return nullptr;
}
} // namespace

int32_t GetFolderProtection(const char* text)
{
    if (!text || *text == '\0')
        return 0;
    cGenStringFixed<cMainUI::kPathCapacity> path;
    path.AssignCStr(text);
    // The patterns have no separator at the end: "User/Samples/" must become "User/Samples" to
    // find its row and return 1.
    path.RemoveTrailingSeparator();
    for (const cProtection& entry : kProtectedFolders)
        if (WildcardMatchNoCase(entry.pattern, path))
            return entry.value;
    // The open project is checked after the table, so a listed folder keeps its own value even if
    // it lies inside the project. Without a cMainUI this check is skipped.
    const cMainUI* ui = cMainUI::GetInstance();
    if (ui)
    {
        cGenStringFixed<cMainUI::kPathCapacity> project;
        project.AssignCStr(ui->GetCurrentProjectPath());
        project.RemoveTrailingSeparator();
        if (PathIsInsideFolder(path, project, true))
            return 0;
    }
    return kUnlistedProtection;
}

cMainUI::cMainUI() : Base::cSingleton<cMainUI>(this)
{
    SetupUIMetrics();
    mFileBrowser = new cWidgetFileBrowser(this);
    mKeyboard = new cWidgetKeyboard();
    mAlert = new cWidgetAlert();
    mProgress = new cWidgetProgress();
    mSampler = new cWidgetSampler(*this);
    mPasteboardPage = new cWidgetPasteboard(this);
    // The dialogue takes the host by reference, so the host is made before it and deleted after
    // the dialogue's release.
    mMixdownHost = new cAppMixdownHost();
    mMixdown = new cWidgetMixdown(*mMixdownHost);
    mStartup = new cWidgetStartup();
    mSharePage = new cWidgetCloudShare(this);
    mWebViewPopup = new cWidgetWebViewPopup();
    mOpenURL = new cWidgetOpenURL(this);
    // The main window has to exist before BuildSetupScreen, which inserts its page there.
    BuildMainWindow();
    BuildStatusBar();
    BuildSetupScreen();
    // From here on the toolkit holds pointers to this object, so each registration needs its
    // counterpart in the destructor.
    cWidgetDialogueDropDown::SetHost(this);
    cWidgetDialogue::SetTitleScreenHook(this);
    cWidgetKnob::SetValueTextDelegate(cDelegate(this, &cMainUI::ShowStatusMessage));
    SetStatusBarHost(this);
}

cMainUI::~cMainUI()
{
    // Withdrawn in reverse order, before any widget goes, so that no callback reaches a member
    // already released.
    SetStatusBarHost(nullptr);
    cWidgetKnob::SetValueTextDelegate(cDelegate());
    cWidgetDialogue::SetTitleScreenHook(nullptr);
    cWidgetDialogueDropDown::SetHost(nullptr);
    // The page fields hold no reference of their own. Removing the child ends the main window's
    // hold, and the field is cleared instead of released.
    for (cWidget** page : {&mSetupPage, &mSequencerPage})
        if (*page)
        {
            mMainWindow->RemoveChild(*page);
            *page = nullptr;
        }
    // The widget manager may already be gone at shutdown; then there is no root to detach from,
    // and the releases below still run.
    if (cWidgetManager* manager = cWidgetManager::GetInstance(); manager && manager->GetRoot())
    {
        manager->GetRoot()->RemoveChild(mMainWindow);
        manager->GetRoot()->RemoveChild(mStatusBar);
    }
    mMainWindow->Release();
    mStatusBar->Release();
    mOpenURL->Release();
    mWebViewPopup->Release();
    mSharePage->Release();
    mFileBrowser->Release();
    mKeyboard->Release();
    mAlert->Release();
    mProgress->Release();
    mSampler->Release();
    mPasteboardPage->Release();
    mMixdown->Release();
    delete mMixdownHost;
    mStartup->Release();
}

void cMainUI::PromptName(const cKeyboardRequest& request, const cDelegate& completion)
{
    // There is room for one completion, so a second prompt made before the first has answered
    // replaces the first caller's.
    mNameCompletion = completion;
    mKeyboard->Prompt(request, cDelegate(this, &cMainUI::OnNameEntered));
}

// The browsers read the typed text with its extension put back.
void cMainUI::ShowSharePage(float startValue) { mSharePage->Show(startValue); }

intptr_t cMainUI::OnNameEntered(int32_t result, cWidgetKeyboard* keyboard)
{
    // Copied and cleared before the call, because the completion may prompt for another name.
    // Clearing afterwards would wipe the delegate that new prompt had just stored.
    const cDelegate completion = mNameCompletion;
    mNameCompletion.Clear();
    return completion.Invoke(result, keyboard->GetRequest().text.CStr());
}

bool cMainUI::IsKeyboardOpen() { return mKeyboard->IsOpen(); }

// The leading :: selects the free function; without it the method would call itself without end.
int32_t cMainUI::GetFolderProtection(const char* path) { return ::GetFolderProtection(path); }

void cMainUI::ShowProjectSetupPage()
{
    // The field is a plain cWidget pointer. The cast gives null for an empty field or another kind
    // of page, and then nothing happens.
    if (auto* setup = dynamic_cast<cSetupUI*>(mSetupPage))
        setup->GetTabView()->SelectPage(cSetupUI::kProjectTab, false);
}

void cMainUI::SetRecentProject(const char* path)
{
    gSettings.recentProject.AssignCStr(path);
    // The path and this flag change together and are saved at once. With no settings object, they
    // change in memory only.
    gSettings.autoSaved = false;
    if (cGlobalSettings* settings = cGlobalSettings::GetInstance())
        settings->Save();
}

void cMainUI::ShowMixdown() { mMixdown->Show(); }

void cMainUI::ShowSampler(cSample* sample, const cDelegate& completion, const char* keepNote)
{
    // A fresh edit even of the sample the page held last.
    mSampler->SetSample(nullptr);
    mSampler->SetSample(sample);
    mSampler->Show(completion, keepNote);
}

// Folders go to the same opener as web pages, with the path passed on unchanged.
void cMainUI::OpenFolder(const char* nativePath) { OpenURLInBrowser(nativePath); }

void cMainUI::BuildMainWindow()
{
    mMainWindow = new cWidgetModalContainer();
    mMainWindow->SetName("MainWin");
    mMainWindow->ModifyFlags(kWidgetAcceptsKeys, 0, false);
    // The top offset equals the bar's height, so pages start right below the status bar.
    mMainWindow->SetAnchors(kBelowTheBar, 0.0f, cWidgetStatusBar::GetBarHeight(), 0.0f, 0.0f);
    mMainWindow->ModifyChildFlags(kWidgetRectAndLayoutDirty, 0);
    if (cWidgetManager* manager = cWidgetManager::GetInstance())
        manager->GetRoot()->AddChild(mMainWindow);
}

// Over "MainWin": drawn on it and offered touches first.
void cMainUI::BuildStatusBar()
{
    mStatusBar = new cWidgetStatusBar();
    mStatusBar->SetAnchors(kAcrossTheTop, 0.0f, 0.0f, 0.0f, cWidgetStatusBar::GetBarHeight());
    if (cWidgetManager* manager = cWidgetManager::GetInstance())
        manager->GetRoot()->AddChild(mStatusBar);
}

// The setup screen "MANAGE" shows, hidden until then.
void cMainUI::BuildSetupScreen()
{
    auto* setup = new cSetupUI(*this);
    // Hidden before it joins the main window, so it doesn't appear until ShowPage picks it.
    setup->SetVisible(false);
    SetSetupPage(setup);
    // Gives up the reference from new. The main window keeps the page alive, and mSetupPage merely
    // points to it.
    setup->Release();
}

// The menu belongs to the status bar, so this is valid only once BuildStatusBar has run.
cWidgetMainMenu* cMainUI::GetMainMenu() const { return mStatusBar->GetMainMenu(); }

// ------------------------------------------------------------------ pages

bool cMainUI::IsPage(const cWidget* widget) const { return widget && mMainWindow->IsChild(widget); }

void cMainUI::ShowPage(cWidget* page)
{
    // Null and widgets outside the main window both fall back to the sequencer page. If that is
    // null too, no child matches below and each visible one is hidden.
    if (!IsPage(page))
        page = mSequencerPage;
    for (cWidget* child = mMainWindow->GetFirstChild(); child; child = child->GetNext())
    {
        if (child == page)
        {
            // A page already showing is left alone, so asking for it again doesn't mark it for a
            // fresh draw.
            if (!child->IsVisible())
            {
                child->SetVisible(true);
                child->ModifyFlags(kWidgetStateDirty | kWidgetNotYetDrawn, 0, true);
            }
        }
        else if (child->IsVisible())
        {
            // Input is cancelled while the page is still visible, before its visible flag is
            // cleared, so a press in progress doesn't live on in a hidden page.
            child->CancelInputRecursive(true);
            child->ModifyFlags(0, kWidgetVisible | kWidgetNotYetDrawn, false);
        }
    }
}

void cMainUI::ShowInstrumentPage(cInstrument* instrument)
{
    instrument->Select();
    // The page is asked of the package, not the instrument, so the Select call is the one step
    // here that says which instrument is meant.
    ShowPage(instrument->GetPackage()->GetUserInterface());
}

void cMainUI::InsertPage(cWidget*& field, cWidget* page, cWidget* before)
{
    // The old page leaves before the field is overwritten, since the field is the only record here
    // of which child to remove. A null page just empties the place.
    if (field)
        mMainWindow->RemoveChild(field);
    field = page;
    if (!page)
        return;
    // Going in at the start puts the page ahead of the packages' pages. Moving the other page to
    // the start again then restores its lead: with children S, A, inserting M gives M, S, A and
    // then S, M, A.
    mMainWindow->AddChildAtStart(page);
    if (before && mMainWindow->IsChild(before))
        mMainWindow->AddChildAtStart(before);
}

void cMainUI::SetSequencerPage(cWidget* page) { InsertPage(mSequencerPage, page, nullptr); }

// After the sequencer page, before the packages' pages.
void cMainUI::SetSetupPage(cWidget* page) { InsertPage(mSetupPage, page, mSequencerPage); }

void cMainUI::AddPage(cWidget* page)
{
    if (page)
        mMainWindow->AddChild(page);
}

void cMainUI::RemovePage(cWidget* page)
{
    if (page)
        mMainWindow->RemoveChild(page);
}

// --------------------------------------------------------------- messages

intptr_t cMainUI::HandleMessage(const cMessageQueue::cMessage* message)
{
    cWidgetMainMenu* menu = GetMainMenu();
    switch (message->type)
    {
    case cMessageQueue::kTypePresetChanged:
        if (cInstrument* instrument = InstrumentOfModule(message->sender))
        {
            cGenStringFixed<128> preset, text;
            instrument->GetModule()->GetPresetText(preset);
            text.Printf("%s : %s", instrument->GetName(), preset.CStr());
            ShowStatusMessage(text.CStr());
        }
        break;
    case cMessageQueue::kTypeMIDIChannel:
    {
        cGenStringFixed<64> text;
        // Channels count from 0 in the message and from 1 on screen, so value 0 reads as channel
        // 1.
        text.Printf("VuvozIvuvedu MIDI Channel %d", message->value + 1);
        ShowStatusMessage(text.CStr());
        break;
    }
    case cMessageQueue::kTypeStepTrack:
        StepToTrack(message->value);
        break;
    case cMessageQueue::kTypeSelectInstrument:
        StepInstrument(message->value != 0);
        break;
    case cMessageQueue::kTypeShowSequencer:
        // Page changes go through the menu instead of ShowPage, because StepToTrack and
        // StepInstrument read the selected slot back from it.
        menu->SelectPage(cWidgetMainMenu::kPageSong, 0);
        break;
    case cMessageQueue::kTypeShowSetup:
        menu->SelectPage(cWidgetMainMenu::kPageManage, 0);
        break;
    default:
        break;
    }
    return 0;
}

// To the next slot listening to the MIDI channel, after the one shown.
void cMainUI::StepToTrack(int32_t channel)
{
    const cProjectList* projects = cProjectList::GetInstance();
    cProject* project = projects ? projects->GetCurrentProject() : nullptr;
    // The channel counts from 0 and is checked here, before it is used as an index into the track
    // map.
    if (!project || channel < 0 || channel >= cTrackMap::kChannelCount)
        return;
    const cTrackMap::cChannelList& list = project->GetTrackMap().GetChannelList(channel);
    if (list.count <= 0)
        return;
    cWidgetMainMenu* menu = GetMainMenu();
    const int32_t current = menu->GetSelectedSlot();
    int32_t start = 0;
    for (int32_t i = 0; current > 0 && i < list.count; ++i)
        if (list.items[i] == current)
            start = i + 1;
    // Tries each entry once, wrapping at the end. With slots 2, 5, 7 and 5 selected, start is 2
    // and the order is 7, 2, 5, so the shown slot comes last.
    for (int32_t n = 0; n < list.count; ++n)
    {
        const int32_t slot = list.items[(start + n) % list.count];
        // The list may name a slot that is out of range or holds no instrument; such entries are
        // skipped.
        if (slot >= 0 && slot < cInstrumentSlotTable::kSlotCount && GetSlotInstrument(slot))
        {
            menu->SelectPage(cWidgetMainMenu::kPageInstrument, slot);
            return;
        }
    }
}

void cMainUI::StepInstrument(bool forward)
{
    cWidgetMainMenu* menu = GetMainMenu();
    const int32_t current = menu->GetSelectedSlot();
    const int32_t step = forward ? 1 : -1;
    // With a slot selected, the search begins at its neighbour; with none, the menu's current slot
    // is itself the first candidate. From slot 3 going forward with 4 empty and 5 filled, it stops
    // at 5.
    int32_t slot = current >= 0 ? current + step : menu->GetCurrentSlot();
    for (; slot >= 0 && slot < cInstrumentSlotTable::kSlotCount; slot += step)
        if (GetSlotInstrument(slot))
            break;
    // There is no wrapping: a search that runs off either end leaves the slot out of range, and
    // the page stays as it is.
    if (slot >= 0 && slot < cInstrumentSlotTable::kSlotCount && slot != current)
        menu->SelectPage(cWidgetMainMenu::kPageInstrument, slot);
}

void cMainUI::ShowStatusMessage(const char* text) { ShowTimedMessage(text, kMessageSeconds, false); }

void cMainUI::SetTitleText(const char* text) { mStatusBar->GetTitleText().AssignCStr(text); }

void cMainUI::ShowTimedMessage(const char* text, float seconds, bool blink)
{
    mStatusBar->ShowMessage(text, seconds, blink);
}

// ---------------------------------------------------------------- folders

void cMainUI::SetLastFolder(const char* path)
{
    mLastFolder.AssignCStr(path);
    // "User/Samples/Kit/a.wav" leaves "User/Samples/Kit/".
    PathStripToDirectory(mLastFolder);
}

// GetFolderProtection reads this path afresh on each call, so its answers follow a change at once.
void cMainUI::SetCurrentProjectPath(const char* path) { mProjectPath.AssignCStr(path); }

// ------------------------------------------------------ drop-down service

void cMainUI::PushPanel(cWidget* panel, int32_t dimMode, int32_t transition)
{
    mMainWindow->Push(panel, dimMode, transition);
}

void cMainUI::PopPanel(cWidget* panel) { mMainWindow->Pop(panel); }

// Goes in a pair with RestoreStatusState, which pops what was pushed here.
void cMainUI::PushStatusState(const cDelegate& handler, bool threeExtraButtons)
{
    mStatusBar->PushState(handler, threeExtraButtons);
}

void cMainUI::RestoreStatusState() { mStatusBar->PopState(); }

void cMainUI::ClearTimedMessage() { mStatusBar->ClearMessageTimer(); }

cWidget* cMainUI::CreateTitleScreen(bool songPositionOption)
{
    // Returned with the reference from new; nothing is kept here, so letting go of the screen is
    // up to the caller.
    auto* screen = new cWidgetStatusBarScreen();
    screen->SetSongPositionOption(songPositionOption);
    return screen;
}

void cMainUI::SetTitleScreenText(cWidget* screen, const char* text, uint32_t colour)
{
    // The cast is unchecked, so the widget must be a screen made by CreateTitleScreen, and not
    // null.
    static_cast<cWidgetStatusBarScreen*>(screen)->SetText(text, colour);
}
