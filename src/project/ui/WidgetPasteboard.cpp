/*
 * Shows the rows of one of two data sources in a single list and turns the chosen rows into a
 * paste. SelectTab swaps the source and rebuilds its rows, and the list then calls back into that
 * source to walk and draw them. The selected bit in each row's flags is the only record of a
 * multiple choice; it is read once to word the question and again to build the request. A paste
 * runs from OnButton through AskToPaste, the host's alert and OnConfirmPaste to OnPasteDone, which
 * closes the page, calls the completion and words the result. The target folder has to be set
 * before that chain starts.
 */
#include "project/ui/WidgetPasteboard.h"

#include <cmath>

#include "base/PathUtils.h"
#include "mixer/AuditionPlayer.h"
#include "project/ui/BrowserSprites.h"
#include "project/ui/FileBrowserHost.h"
#include "project/ui/PasteboardSprites.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/LayoutBuilders.h"
#include "ui/StatusBarHost.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

namespace
{
using tLine = cGenStringFixed<cWidgetAlert::kLineCapacity>;

constexpr int32_t kDialogueStyle = kDialogueCloseButton | kDialogueDim;
// Left, top from the screen's near edges; right, bottom from its far ones.
constexpr uint32_t kInsetFromScreen = 0x5533;
constexpr float kScreenLeft = 15.0f, kScreenTop = 40.0f, kScreenRight = -15.0f, kScreenBottom = -15.0f;
constexpr uint32_t kButtonStyle = 0x11;
constexpr float kRowHeight = 50.0f;
constexpr int32_t kRowsAsked = 6;
constexpr float kMargin = 10.0f;
constexpr float kListTop = 40.0f;
constexpr float kTabGap = 1.4f; // in button heights
constexpr int32_t kInfoAlert = 0x600;
constexpr int32_t kQuestionAlert = 0x700;
constexpr int32_t kReadOnly = 4;
// Whole megabytes by integer division, used only in the wording of the truncation messages.
constexpr int32_t kSampleLimitMB = cPasteboard::kSampleSizeLimit / (1024 * 1024);
constexpr uint32_t kNameColour = 0xffdcdcdcu;
constexpr uint32_t kInfoColour = 0xff9a9a9au;
constexpr uint32_t kLeftShortened = kTextAlignLeft | kTextAlignCentreY | kTextShortenEnd;
constexpr float kTextIndent = 10.0f;
constexpr float kIconSize = 40.0f;
constexpr float kPastedSeconds = 2.5f;

// The index is not range checked, so pass only the sprite constants that belong to this atlas.
const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// Called wherever the clip being heard may stop being the one in question: a tab change, a new
// file selection, a paste and leaving the page. The player is a global that may be absent, hence
// the test.
void StopAudition()
{
    if (gAuditionPlayer)
        gAuditionPlayer->Stop(false);
}

// Stretches the whole sprite over the rectangle, so a caller that wants its natural size must
// build the rectangle from the sprite's width and height.
void DrawSprite(cDrawList& list, const cRect& rect, const cAtlasSprite* sprite, uint32_t colour)
{
    list.DrawQuad(rect, {sprite->u0, sprite->v0}, {sprite->u1, sprite->v1}, colour, 0);
}

// "User/Samples" reads "Samples": the folder as the user knows it.
const char* WithoutFirstComponent(const char* path)
{
    // Drops only the first component, so "User/Samples/Drums" gives "Samples/Drums", and a path
    // with no slash comes back whole. The result points into the argument and lasts only as long
    // as it does.
    const char* slash = std::strchr(path, '/');
    return slash ? slash + 1 : path;
}
} // namespace

// ------------------------------------------------------------- data sources

cWidgetList::cItem* cWidgetPasteboard::cRowSource::GetFirstChild(cWidgetList::cItem* parent)
{
    // The list is flat: a null parent asks for the top level, and a row has no children.
    return parent ? nullptr : rows.GetHead();
}

cWidgetList::cItem* cWidgetPasteboard::cRowSource::GetLastChild(cWidgetList::cItem* parent)
{
    return parent ? nullptr : rows.GetTail();
}

cWidgetList::cItem* cWidgetPasteboard::cRowSource::GetNext(cWidgetList::cItem* item)
{
    // The cast relies on each item of these sources being a cRow from the source's own row list; a
    // null return ends the walk.
    return item ? static_cast<cRow*>(item)->next : nullptr;
}

void cWidgetPasteboard::cFileListDataSource::DrawItem(cWidgetList::cItem* item, cDrawList& list, const cRect& row)
{
    const cRow* fileRow = static_cast<cRow*>(item);
    // The selection goes down first so that the frame and the text lie over it. A row without an
    // entry still gets its frame, but no text.
    if (item->flags & cWidgetList::kItemSelected)
        DrawSprite(list, row, Sprite(BrowserSprite::kSelection), 0xffffffffu);
    list.DrawNinePatch(row, Sprite(PasteboardSprite::kRowFrame), nullptr, 0xffffffffu, false);
    if (!fileRow->entry)
        return;
    // The name takes the upper half and the description the lower: a row 50 high starting at 100
    // puts them in 100 to 125 and 125 to 150.
    const float middle = (row.yMin + row.yMax) * 0.5f;
    cTextBatch& text = list.GetTextBatch();
    text.DrawTextInRect({row.xMin + kTextIndent, row.yMin, row.xMax - kTextIndent, middle}, nameFont, list.depth,
                        kNameColour, kLeftShortened, fileRow->entry->displayName.CStr());
    text.DrawTextInRect({row.xMin + kTextIndent, middle, row.xMax - kTextIndent, row.yMax}, infoFont, list.depth,
                        kInfoColour, kLeftShortened, fileRow->entry->description.CStr());
}

void cWidgetPasteboard::cCompatibleAppDataSource::DrawItem(cWidgetList::cItem* item, cDrawList& list, const cRect& row)
{
    const cApp* app = static_cast<cRow*>(item)->app;
    if (item->flags & cWidgetList::kItemSelected)
        DrawSprite(list, row, Sprite(BrowserSprite::kSelection), 0xffffffffu);
    if (!app)
        return;
    if (app->flags & kAppInstalled)
        list.DrawNinePatch(row, Sprite(PasteboardSprite::kHighlightBox), nullptr, 0xffffffffu, false);
    const float middle = (row.yMin + row.yMax) * 0.5f;
    if (app->icon)
        DrawSprite(list,
                   {row.xMin + kTextIndent, middle - kIconSize * 0.5f, row.xMin + kTextIndent + kIconSize,
                    middle + kIconSize * 0.5f},
                   app->icon, 0xffffffffu);
    // The name starts 60 units in (two indents of 10 and the icon's 40) whether or not there is an
    // icon, so the names line up down the list.
    list.GetTextBatch().DrawTextInRect({row.xMin + 2.0f * kTextIndent + kIconSize, row.yMin, row.xMax, row.yMax},
                                       nameFont, list.depth, kNameColour, kLeftShortened, app->name.CStr());
    // Markers are set from the right edge inwards, and each one drawn moves the edge for the next.
    // With the row ending at 300 and marker B 20 wide, B covers 270 to 290 and A ends at 260;
    // without B, A takes the outer place and ends at 290.
    float right = row.xMax - kTextIndent;
    for (const auto& [bit, sprite] :
         {std::pair{kAppMarkerB, PasteboardSprite::kAppMarkerB}, std::pair{kAppMarkerA, PasteboardSprite::kAppMarkerA}})
        if (app->flags & bit)
        {
            const cAtlasSprite* marker = Sprite(sprite);
            const float width = marker->width, height = marker->height;
            DrawSprite(list, {right - width, middle - height * 0.5f, right, middle + height * 0.5f}, marker,
                       0xffffffffu);
            right -= width + kTextIndent;
        }
}

// ------------------------------------------------------------------ the page

cWidgetPasteboard::cWidgetPasteboard(cFileBrowserHost* host) : cWidgetDialogue(kDialogueStyle), mHost(host)
{
    SetName("Pasteboard");
    SetAnchors(kInsetFromScreen, kScreenLeft, kScreenTop, kScreenRight, kScreenBottom);
    // OnLayout places the list and the buttons by hand.
    ModifyFlags(kWidgetNoAutoLayout, 0, false);
    mList = CreateList("");
    mList->SetListener(this);
    mList->SetRowHeight(kRowHeight, kRowsAsked);
    mList->SetDataSource(&mFiles);
    AddChild(mList);
    // Gives up the creator's reference; from here the page, as parent, keeps the list alive and
    // mList is a plain pointer to it. MakeButtons treats its buttons the same way.
    mList->Release();
    for (cRowSource* source : {static_cast<cRowSource*>(&mFiles), static_cast<cRowSource*>(&mApps)})
    {
        source->nameFont.Select(GetStandardTextSize());
        source->infoFont.Select(GetTextSize(kTextSizeStandard - 1));
    }
    MakeButtons();
}

cWidgetPasteboard::~cWidgetPasteboard()
{
    // The list points at this page and at a source that is one of its members. Members are
    // destroyed before the base class is, so both links are cut while their targets still exist.
    mList->SetDataSource(nullptr);
    mList->SetListener(nullptr);
}

void cWidgetPasteboard::MakeButtons()
{
    struct cButtonDef
    {
        int32_t id;
        const char* label;
        int32_t mode;
    };
    // The id is both the button's tag and its slot in mButtons. Each id below kButtonCount needs
    // an entry here, because OnLayout goes through all the slots without a null test.
    static const cButtonDef kButtons[] = {
        {kButtonPaste, "Paste", kButtonPush},        {kButtonFiles, "Files", kButtonCycle},
        {kButtonApps, "Apps", kButtonCycle},         {kButtonClear, "Clear", kButtonPush},
        {kButtonAudition, "Audition", kButtonCycle},
    };
    for (const cButtonDef& def : kButtons)
    {
        cWidgetButton* button = CreateButton(def.label, def.mode, kButtonStyle);
        button->SetTag(def.id);
        // One handler serves all the buttons; it tells them apart by the tag set above.
        button->clickDelegate = cDelegate(this, &cWidgetPasteboard::OnButtonClicked);
        AddChild(button);
        button->Release();
        mButtons[def.id] = button;
    }
    SetButtonIcon(mButtons[kButtonPaste], Sprite(PasteboardSprite::kPasteIcon));
    SetButtonIcon(mButtons[kButtonAudition], Sprite(PasteboardSprite::kAuditionIcon));
    // Hidden, though OnLayout still gives it a place in the column.
    mButtons[kButtonClear]->SetVisible(false);
    mButtons[kButtonAudition]->value = 1;
}

// Null is stored as an empty path. The path is read when the question is put and again when it is
// answered, so it must not change while the alert is up.
void cWidgetPasteboard::SetTargetFolder(const char* path) { mTargetFolder.AssignCStr(path ? path : ""); }

void cWidgetPasteboard::Show(const cDelegate& completion)
{
    mCompletion = completion;
    mSelectedFile = nullptr;
    mSelectedApp = nullptr;
    ResetAnimation();
    // Forced, because mTab may already be kTabFiles and the rows would then be left as they were.
    SelectTab(kTabFiles, true);
    ModifyFlags(kWidgetAllDirty, 0, true);
    // A call while the page is already on screen replaces the completion and rebuilds the rows,
    // but does not push the page a second time.
    if (!IsShown())
        cWidgetManager::GetInstance()->GetRoot()->Push(this, 0, kTransitionNone);
}

void cWidgetPasteboard::SelectTab(int32_t tab, bool force)
{
    // Without force, pressing the current tab keeps its rows and the selection in them.
    if (tab == mTab && !force)
        return;
    mTab = tab;
    StopAudition();
    if (tab == kTabApps)
    {
        mApps.rows.Clear();
        // The pointer refers to one of the rows just cleared, so it has to go with them; the same
        // holds for mSelectedFile below.
        mSelectedApp = nullptr;
        mList->SetDataSource(&mApps);
        mList->MarkForReload();
        SetName("Compatible Apps");
        mButtons[kButtonAudition]->SetEnabled(false);
    }
    else
    {
        // The rows hold pointers to the pasteboard's entries, not copies, so they are cleared
        // before Refresh and then filled from the new entries. With no pasteboard the list stays
        // empty and the title says so.
        mFiles.rows.Clear();
        mSelectedFile = nullptr;
        if (cPasteboard* pasteboard = cPasteboard::GetInstance())
        {
            pasteboard->Refresh();
            for (int32_t i = 0; i < pasteboard->GetEntryCount(); ++i)
                mFiles.rows.Append()->entry = pasteboard->GetEntry(i);
        }
        mList->SetDataSource(&mFiles);
        mList->MarkForReload();
        const int32_t count = mFiles.rows.GetCount();
        cGenStringFixed<16> items;
        if (count == 1)
            items = "1 item";
        else if (count == 0)
            items = "empty";
        else
            items.Printf("%d items", count);
        // Three clips give "Pasteboard (3 items)", one gives "Pasteboard (1 item)" and none gives
        // "Pasteboard (empty)".
        mTitle.Printf("Pasteboard (%s)", items.CStr());
        SetName(mTitle.CStr());
        mButtons[kButtonAudition]->SetEnabled(true);
    }
    mButtons[kButtonFiles]->value = tab == kTabFiles ? 1 : 0;
    mButtons[kButtonApps]->value = tab == kTabApps ? 1 : 0;
    // Comes last because it reloads the list and picks the paste label from the tab and source set
    // above.
    UpdateButtons();
}

void cWidgetPasteboard::UpdateButtons()
{
    // Reloaded before the count below, so that CountRows reflects the current source.
    mList->Reload();
    cWidgetButton* paste = mButtons[kButtonPaste];
    // Depends on there being rows, not on a selection; AskToPaste returns quietly when nothing is
    // selected.
    paste->SetEnabled(mList->CountRows() > 0);
    if (mTab == kTabFiles)
        paste->SetName("Paste");
    else
        paste->SetName(mSelectedApp && mSelectedApp->app && !(mSelectedApp->app->flags & kAppInstalled) ? "Store"
                                                                                                        : "Launch");
    paste->ModifyFlags(kWidgetAllDirty, 0, false);
}

intptr_t cWidgetPasteboard::OnButtonClicked(int32_t, cWidgetButton* button)
{
    OnButton(button->GetTag());
    return 0;
}

void cWidgetPasteboard::OnButton(int32_t id)
{
    switch (id)
    {
    case kButtonPaste:
        StopAudition();
        if (mTab == kTabFiles)
            AskToPaste();
        break;
    case kButtonFiles:
        SelectTab(kTabFiles, false);
        break;
    case kButtonApps:
        SelectTab(kTabApps, false);
        break;
    case kButtonAudition:
        StopAudition();
        break;
    default:
        break;
    }
    // A tab button shows the tab it stands for, pressed again or not.
    mButtons[kButtonFiles]->value = mTab == kTabFiles ? 1 : 0;
    mButtons[kButtonApps]->value = mTab == kTabApps ? 1 : 0;
}

int32_t cWidgetPasteboard::CountSelectedFiles() const
{
    // Counts flags rather than using mSelectedFile, which holds just the row last reported by the
    // list while several may be selected.
    int32_t count = 0;
    for (const cRow* row = mFiles.rows.GetHead(); row; row = row->next)
        if (row->flags & cWidgetList::kItemSelected)
            ++count;
    return count;
}

void cWidgetPasteboard::AskToPaste()
{
    // Tested before the selection, so a read-only folder is reported even when no file is chosen.
    // Without a host the test is skipped, but ShowAlert then shows nothing either and no paste can
    // follow.
    if (mHost && (mHost->GetFolderProtection(mTargetFolder.CStr()) & kReadOnly))
    {
        tLine first;
        first.Printf("Cannot paste to '%s'.", mTargetFolder.CStr());
        ShowAlert(kInfoAlert, "Paste Files", first.CStr(), "This folder is read only.", cDelegate());
        return;
    }
    const int32_t count = CountSelectedFiles();
    if (count == 0)
        return;
    tLine first, second;
    if (count == 1)
    {
        // The loop needs no end test, since a count of one guarantees that a selected row will be
        // found.
        const cRow* only = mFiles.rows.GetHead();
        while (!(only->flags & cWidgetList::kItemSelected))
            only = only->next;
        first.Printf("Do you want to paste '%s' to", only->entry ? only->entry->fileName.CStr() : "");
    }
    else
        first.Printf("Do you want to paste %d files to", count);
    // The question runs over both lines: with three files and "User/Samples" it reads "Do you want
    // to paste 3 files to" and "the 'Samples' folder?".
    second.Printf("the '%s' folder?", WithoutFirstComponent(mTargetFolder.CStr()));
    ShowAlert(kQuestionAlert, "Confirm Paste", first.CStr(), second.CStr(),
              cDelegate(this, &cWidgetPasteboard::OnConfirmPaste));
}

void cWidgetPasteboard::ShowAlert(int32_t style, const char* title, const char* first, const char* second,
                                  const cDelegate& answer)
{
    // Without a host or an alert the call returns at once and the answer delegate is never
    // invoked, so a question counts as not confirmed.
    cWidgetAlert* alert = mHost ? mHost->GetAlert() : nullptr;
    if (!alert)
        return;
    // Reset comes before the texts and buttons because the alert belongs to the host and may carry
    // settings from an earlier use.
    alert->Reset(style);
    alert->SetName(title);
    alert->firstLine.AssignCStr(first);
    alert->secondLine.AssignCStr(second);
    // An empty answer marks a plain notice, which gets only "OK"; a question also gets "Cancel".
    if (!answer.IsEmpty())
        alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(answer);
}

// The page carries the pasteboard's own paste steps: its completion is this
// page's, called at once with nothing pasted.
intptr_t cWidgetPasteboard::OnConfirmPaste(int32_t button, cWidget*)
{
    // Any other button leaves the page open with its selection intact.
    if (button != kAlertOK)
        return 0;
    // Built from the row flags at the moment of the answer, in list order.
    cPasteboard::cPasteRequest request;
    for (const cRow* row = mFiles.rows.GetHead(); row; row = row->next)
        if (row->flags & cWidgetList::kItemSelected)
            request.Add(row->entry);
    cPasteboard* pasteboard = cPasteboard::GetInstance();
    const cDelegate done(this, &cWidgetPasteboard::OnPasteDone);
    if (pasteboard)
        pasteboard->Paste(request, mTargetFolder.CStr(), done);
    else
    {
        // With no pasteboard a result is made up here, so that the outcome still goes through
        // OnPasteDone and the user is told.
        cPasteboard::cPasteResult result;
        result.requested = request.GetCount();
        result.targetFolder = mTargetFolder.CStr();
        done.Invoke(&result);
    }
    return 0;
}

intptr_t cWidgetPasteboard::OnPasteDone(const cPasteboard::cPasteResult* result)
{
    // The page closes only when everything asked for was pasted; otherwise it stays open with its
    // rows. Members are still used after Leave, so the page must be kept alive by its owner beyond
    // the pop.
    if (result->pasted == result->requested)
        Leave();
    // A local copy, because the strip below changes the string in place.
    cGenStringFixed<kPathCapacity> fileName(result->targetFolder);
    PathStripToFileName(fileName);
    // Called after Leave and before any alert is shown; a paste that took no files does not call
    // it, and the page can still be dismissed later.
    if (result->pasted > 0)
        mCompletion.Invoke(1, fileName.CStr());
    // A complete paste also comes here if a file was cut short, so the user gets an alert instead
    // of the brief message. With 5 asked, 3 pasted and 2 truncated, the lines are "Pasted 3 out of
    // 5 files." and the one that counts 2 truncated files; with none truncated the second line
    // stays empty.
    if (result->pasted != result->requested || result->truncated > 0)
    {
        tLine first, second;
        const char* title;
        if (result->pasted > 0)
        {
            title = result->cancelled ? "Paste Cancelled" : "Paste Complete";
            if (result->requested == 1 && result->pasted == 1)
                first.Printf("Pasted '%s'.", result->targetFolder);
            else
                first.Printf("Pasted %d out of %d files.", result->pasted, result->requested);
            if (result->truncated == 1)
                second.Printf("The file was truncated to the %dMB sample limit.", kSampleLimitMB);
            else if (result->truncated > 1)
                second.Printf("%d files were truncated to the %dMB sample limit.", result->truncated, kSampleLimitMB);
        }
        else
        {
            title = result->cancelled ? "Paste Cancelled" : "Paste Failed";
            first = "No files were pasted.";
        }
        ShowAlert(kInfoAlert, title, first.CStr(), second.CStr(), cDelegate());
        return 0;
    }
    // Reached only when every requested file was pasted at full length.
    if (mHost)
    {
        tLine message;
        message.Printf("Pasted %d files", result->pasted);
        mHost->ShowTimedMessage(message.CStr(), kPastedSeconds);
    }
    return 0;
}

void cWidgetPasteboard::OnItemSelected(cWidgetList*, cWidgetList::cItem* item)
{
    // The list reports to this one listener for both tabs, so mTab decides which pointer the row
    // belongs in.
    if (mTab == kTabFiles)
    {
        mSelectedFile = static_cast<cRow*>(item);
        StopAudition();
    }
    else
        mSelectedApp = static_cast<cRow*>(item);
    // The selection may change the label between "Store" and "Launch".
    UpdateButtons();
}

void cWidgetPasteboard::Leave()
{
    // Stops the player before the shown test, so it falls silent even if the page is already off
    // the screen.
    StopAudition();
    if (IsShown())
        cWidgetManager::GetInstance()->GetRoot()->Pop(this);
}

void cWidgetPasteboard::OnDismiss(int32_t)
{
    // Leaves first, so the completion runs with the page already popped.
    Leave();
    mCompletion.Invoke(0, "");
}

// The list fills the dialogue left of a column of buttons: "Paste" in the
// bottom corner, "Files" on "Apps" like tabs higher up, "Audition" level with
// the list's top.
void cWidgetPasteboard::OnLayout()
{
    cWidgetDialogue::OnLayout();
    const cRect& rect = GetRect();
    const float width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
    cVector2 button = {0.0f, 0.0f};
    // All buttons share one size, the largest preferred width and the largest preferred height,
    // which may come from different buttons.
    for (cWidgetButton* each : mButtons)
    {
        const cVector2 size = PreferredSizeOf(each);
        button = {std::max(button.X, size.X), std::max(button.Y, size.Y)};
    }
    // Positions are relative to the dialogue. At 600 by 400 with buttons of 80 by 30, the column
    // starts at 510 and the list spans 10 to 500, leaving a margin between them; the bottom is
    // 390, so the list is 350 high.
    const float column = width - kMargin - button.X;
    const float bottom = height - kMargin;
    PlaceInParent(mList, kMargin, kListTop, {column - 2.0f * kMargin, bottom - kListTop});
    // With buttons 30 high the step is 42. Measured from the bottom at 390, "Paste" starts at 360,
    // "Apps" at 318, "Files" directly above it at 288 and "Clear" at 216, one step clear of
    // "Files".
    const float tabStep = std::round(kTabGap * button.Y);
    const float appsTop = bottom - tabStep - button.Y;
    PlaceInParent(mButtons[kButtonPaste], column, bottom - button.Y, button);
    PlaceInParent(mButtons[kButtonApps], column, appsTop, button);
    PlaceInParent(mButtons[kButtonFiles], column, appsTop - button.Y, button);
    PlaceInParent(mButtons[kButtonClear], column, appsTop - button.Y - tabStep - button.Y, button);
    PlaceInParent(mButtons[kButtonAudition], column, kListTop, button);
}

// One image under "Audition"; the page draws no clip of its own, so it pops
// none.
bool cWidgetPasteboard::Draw(cDrawList& list)
{
    cWidgetDialogue::Draw(list);
    cWidgetButton* audition = mButtons[kButtonAudition];
    const cRect& under = audition->GetRect();
    const cAtlasSprite* image = Sprite(PasteboardSprite::kUnderAudition);
    // The image keeps its own size, centred on the button and starting at its lower edge: a button
    // from 510 to 590 puts an image 60 wide at 520 to 580.
    const float centre = (under.xMin + under.xMax) * 0.5f;
    DrawSprite(list,
               {centre - image->width * 0.5f, under.yMax, centre + image->width * 0.5f, under.yMax + image->height},
               image, 0xffffffffu);
    return false;
}
