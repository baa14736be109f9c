/*
 * Runs the modal effect chooser, which lists the registered effects below a "None" row and also
 * loads, saves or clears a whole chain. Show fills the list and stores the node and the result
 * delegate; selecting a row just records the package, and OK passes node and package to the
 * delegate. The other ways out go through Finish, which reports null for both. mMode tells the
 * file browser's shared callback whether to load or save, and Close resets it together with the
 * node and the delegate, so whatever is still needed has to be read before that.
 */
#include "mixer/ui/EffectSelectUI.h"

#include <algorithm>

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/ProjectModified.h"
#include "mixer/Effect.h"
#include "mixer/EffectChainFile.h"
#include "mixer/EffectRack.h"
#include "mixer/EffectRegistry.h"
#include "mixer/ui/EffectRackUI.h"
#include "mixer/ui/MixingDeskSprites.h"
#include "mixer/ui/MixingDeskUIHost.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

namespace
{
constexpr int32_t kStyle = kDialogueCloseButton | kDialogueDim;
constexpr uint32_t kExtraFlags = kWidgetAbsoluteDepth | kWidgetNoAutoLayout;
constexpr float kDepth = 0.2f;
constexpr float kItemSpacing = 12.0f;
constexpr float kRowSpacing = 6.0f;
constexpr float kMargin = 6.0f;
constexpr float kTitleRoom = 10.0f;
constexpr float kListStretch = 5.0f;
constexpr float kGapStretch = 0.6f;
constexpr float kTextLeft = 10.0f;
constexpr float kNameSize = 11.0f;
constexpr float kDescriptionSize = 8.0f;
constexpr float kDescriptionGap = 4.0f;
constexpr uint32_t kNameColour = 0xffffffffu;
constexpr uint32_t kDescriptionColour = 0xffc8c8c8u;
constexpr int32_t kAlertStyle = 0x700;
// A failure's title says what failed, as the pad banks' do.
constexpr const char* kLoadFailedTitle = "Effects Chain Load Failed";
constexpr const char* kSaveFailedTitle = "Effects Chain Save Failed";

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// Null while there is no file system registry, so callers must allow for that.
File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

// The name the user knows the file by: the path without its folders.
const char* FileName(const char* path)
{
    // A path without a slash is returned whole, and one that ends in a slash gives an empty name.
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/')
            name = c + 1;
    return name;
}
} // namespace

// ---------------------------------------------------------------- item pool

cEffectListItemPool::~cEffectListItemPool()
{
    for (cBlock* block : mBlocks)
        delete block;
}

cEffectListItem* cEffectListItemPool::Take()
{
    // Blocks with room stand before the full ones, so a full front block means that all are full
    // and a new one is needed. Take and Return both keep this order.
    if (mBlocks.empty() || mBlocks.front()->usedCount == kBlockSize)
        mBlocks.insert(mBlocks.begin(), new cBlock());
    cBlock* block = mBlocks.front();
    // The search always finds a free entry, because the front block is known to have one.
    const int32_t index = int32_t(std::find(block->used, block->used + kBlockSize, false) - block->used);
    block->used[index] = true;
    if (++block->usedCount == kBlockSize)
    {
        // The block has just become full, so it moves behind those that still have room.
        mBlocks.erase(mBlocks.begin());
        mBlocks.push_back(block);
    }
    // Wipes what the last user left, above all the old links; Append relies on next being null.
    block->items[index] = cEffectListItem();
    return &block->items[index];
}

void cEffectListItemPool::Return(cEffectListItem* item)
{
    // The owning block is found by address range. An item that lies in no block is ignored.
    const auto holds = [item](const cBlock* block) { return item >= block->items && item < block->items + kBlockSize; };
    const auto found = std::find_if(mBlocks.begin(), mBlocks.end(), holds);
    if (found == mBlocks.end())
        return;
    cBlock* block = *found;
    block->used[item - block->items] = false;
    // The block leaves its place either way: an empty one is deleted, and one with room goes to
    // the front, where Take looks first.
    mBlocks.erase(found);
    if (--block->usedCount == 0)
        delete block;
    else
        mBlocks.insert(mBlocks.begin(), block);
}

// ---------------------------------------------------------------- data source

cEffectSelectUI::cEffectListDataSource::cEffectListDataSource() : cDataSource(0) { mFont.Select(kNameSize); }

cEffectSelectUI::cEffectListDataSource::~cEffectListDataSource() { Clear(); }

void cEffectSelectUI::cEffectListDataSource::Clear()
{
    while (cEffectListItem* item = mFirst)
    {
        // The link is read before the item is returned, since Return may delete the block that
        // holds it.
        mFirst = item->next;
        mPool.Return(item);
    }
    mLast = nullptr;
    mCount = 0;
}

void cEffectSelectUI::cEffectListDataSource::Append(cEffectPackage* package, const cAtlasSprite* icon, bool selected)
{
    cEffectListItem* item = mPool.Take();
    item->package = package;
    item->icon = icon;
    item->flags = selected ? uint32_t(cWidgetList::kItemSelected) : 0u;
    // Items are linked in the order they are added, which is the order the list walks them in.
    item->previous = mLast;
    if (mLast)
        mLast->next = item;
    else
        mFirst = item;
    mLast = item;
    ++mCount;
}

cWidgetList::cItem* cEffectSelectUI::cEffectListDataSource::GetFirstChild(cWidgetList::cItem* parent)
{
    // The list is flat: rows exist just at the top level, so no item has children.
    return parent ? nullptr : mFirst;
}

cWidgetList::cItem* cEffectSelectUI::cEffectListDataSource::GetNext(cWidgetList::cItem* item)
{
    return item ? static_cast<cEffectListItem*>(item)->next : nullptr;
}

void cEffectSelectUI::cEffectListDataSource::DrawItem(cWidgetList::cItem* item, cDrawList& list, const cRect& row)
{
    const auto* effect = static_cast<const cEffectListItem*>(item);
    list.fontHandle = mFont;
    if (effect->flags & cWidgetList::kItemSelected)
        list.DrawNinePatch(row, Sprite(MixingDeskSprite::kHighlight), nullptr, 0xffffffffu, true);
    const float x = row.xMin + kTextLeft, centre = (row.yMin + row.yMax) * 0.5f;
    // A null package is the "None" row, with a single line centred in it.
    if (!effect->package)
    {
        list.DrawTextSized(x, centre, kNameColour, kTextAlignLeft | kTextAlignCentreY, "None", kNameSize);
        return;
    }
    // The two lines meet near the row's centre. In a row from 0 to 40 the name ends at 20 and the
    // description starts at 24.
    list.DrawTextSized(x, centre, kNameColour, kTextAlignLeft | kTextAlignBottom, effect->package->GetShortName(),
                       kNameSize);
    list.DrawTextSized(x, centre + kDescriptionGap, kDescriptionColour, kTextAlignLeft | kTextAlignTop,
                       effect->package->GetDescription(), kDescriptionSize);
}

// ---------------------------------------------------------------- dialogue

cEffectSelectUI::cEffectSelectUI() : cWidgetDialogue(kStyle)
{
    SetName("Select Effect");
    ModifyFlags(kExtraFlags, 0, false);
    SetDepth(kDepth);
    // The index doubles as the button's tag, which OnButton compares with the button constants, so
    // both tables must follow the order of those constants. An icon of -1 means none.
    static const char* const kLabels[kButtonCount] = {"OK", "Load Chain", "Save Chain", "Clear Chain"};
    static const int kIcons[kButtonCount] = {MixingDeskSprite::kOkIcon, MixingDeskSprite::kLoadIcon,
                                             MixingDeskSprite::kSaveIcon, -1};
    for (int32_t i = 0; i < kButtonCount; ++i)
    {
        mButtons[i] = CreateButton(kLabels[i], 0, 0);
        mButtons[i]->SetTag(i);
        if (kIcons[i] >= 0)
            SetButtonIconBeside(mButtons[i], Sprite(kIcons[i]));
        mButtons[i]->clickDelegate = cDelegate(this, &cEffectSelectUI::OnButton);
        AddChild(mButtons[i]);
    }
    mList = CreateList("Effect Type");
    mList->SetRowHeight(kRowHeight, cWidgetList::kDefaultMinimumRows);
    mList->SetDataSource(&mItems);
    mList->SetListener(this);
    AddChild(mList);
    BuildLayout();
}

cEffectSelectUI::~cEffectSelectUI()
{
    // The list is still a child of this dialogue and can outlive mItems, which is destroyed before
    // the base class, so it must stop pointing there first.
    mList->SetDataSource(nullptr);
    mList->Release();
    for (cWidgetButton* button : mButtons)
        button->Release();
}

void cEffectSelectUI::BuildLayout()
{
    // The column takes three items: the list, a gap and the button row. The row takes seven, its
    // four buttons and the three gaps between them.
    auto* column = new cLayoutLinear(kAxisY, 3);
    column->itemSpacing = kItemSpacing;
    column->margins[0].value = kMargin;
    // Leaves room above the list for the dialogue's title.
    column->margins[1].value = GetTextSize(kTextSizeTitle) + kTitleRoom;
    column->margins[2].value = kMargin;
    column->margins[3].value = kMargin;
    AddWidgetItem(column, mList, kPolicyPref, kPolicyPref)->stretch = {1.0f, kListStretch};
    AddGapItem(column, kGapStretch);
    auto* row = new cLayoutLinear(kAxisX, 7);
    row->itemSpacing = kRowSpacing;
    // The order on screen differs from the tag order: OK comes last.
    const int32_t order[kButtonCount] = {kButtonLoad, kButtonSave, kButtonClear, kButtonOK};
    for (int32_t i = 0; i < kButtonCount; ++i)
    {
        if (i > 0)
            AddGapItem(row, 1.0f);
        AddWidgetItem(row, mButtons[order[i]], kPolicyPref, kPolicyPref);
    }
    AddLayoutItem(column, row, kPolicyPref, kPolicyPref);
    SetLayout(column);
}

void cEffectSelectUI::OnLayout()
{
    cWidgetDialogue::OnLayout();
    // The base class goes first, so the content rectangle is read after the dialogue itself has
    // been laid out.
    GetLayout()->SetRect(GetContentRect());
}

void cEffectSelectUI::Show(cEffectRackUI* chainEditor, cEffectRackNode* node, const cDelegate& result)
{
    mChainEditor = chainEditor;
    mNode = node;
    mResult = result;
    mMode = kModeIdle;
    ResetAnimation();
    // The choice starts at the effect the slot holds, so pressing OK without touching the list
    // hands back the same package. For a null node or an empty slot it starts at "None".
    mChosen = node && node->GetEffect() ? node->GetEffect()->GetPackage() : nullptr;
    mItems.Clear();
    mItems.Append(nullptr, Sprite(MixingDeskSprite::kNoneIcon), mChosen == nullptr);
    for (cEffectPackage* package = gEffectRegistry ? gEffectRegistry->GetFirst() : nullptr; package;
         package = package->GetNext())
        mItems.Append(package, Sprite(package->GetIconSprite()), package == mChosen);
    // Clear has returned the items the list knew, so it must fetch the rows again.
    mList->MarkForReload();
    SetVisible(true);
    ModifyFlags(kWidgetAllDirty, 0, true);
    cWidgetManager::GetInstance()->GetRoot()->Push(this, 0, kTransitionNone);
}

void cEffectSelectUI::OnItemSelected(cWidgetList*, cWidgetList::cItem* item)
{
    // No item counts as "None". The chain stays as it is until OK is pressed.
    mChosen = item ? static_cast<cEffectListItem*>(item)->package : nullptr;
}

intptr_t cEffectSelectUI::OnButton(intptr_t, cWidgetButton* button)
{
    switch (button->GetTag())
    {
    case kButtonOK:
    {
        // Close clears the delegate and the node, so they are copied first. The callback runs
        // last, when the chooser is already gone and may be shown again.
        const cDelegate result = mResult;
        cEffectRackNode* node = mNode;
        cEffectPackage* chosen = mChosen;
        Close();
        result.Invoke(node, chosen);
        break;
    }
    case kButtonLoad:
    case kButtonSave:
        // The mode is set before the browser opens, because OpenChainBrowser calls
        // OnChainFileChosen at once if no browser can be shown.
        mMode = button->GetTag() == kButtonLoad ? kModeLoad : kModeSave;
        if (IsVisible())
        {
            CancelInputRecursive(true);
            SetVisible(false);
        }
        OpenChainBrowser(mMode == kModeSave);
        break;
    case kButtonClear:
        mMode = kModeClear;
        AskToClear();
        break;
    default:
        break;
    }
    return 0;
}

void cEffectSelectUI::OpenChainBrowser(bool save)
{
    // The folder is created first, so that the browser has a root to open even before a chain was
    // ever saved.
    if (File::cFileSystem* documents = Documents())
        documents->CreateFolder(cGenString::ConstructView(EffectChainFile::kFolder));
    cChainBrowserRequest request;
    request.title = save ? "Save Effects Chain" : "Load Effects Chain";
    request.rootFolder = EffectChainFile::kFolder;
    request.startFile = mLastChainPath.CStr();
    request.extension = EffectChainFile::kExtension;
    request.icon = Sprite(MixingDeskSprite::kChainIcon);
    request.save = save;
    // A browser that does not open is treated like a cancelled one, which brings the hidden
    // chooser back.
    if (!GetMixingDeskUIHost().ShowChainBrowser(request, cDelegate(this, &cEffectSelectUI::OnChainFileChosen)))
        OnChainFileChosen(0, nullptr);
}

intptr_t cEffectSelectUI::OnChainFileChosen(int32_t result, const char* path)
{
    SetVisible(true);
    // On a cancel the node and the delegate are kept, so the user can go on choosing an effect.
    if (result != 1 || !path)
    {
        mMode = kModeIdle;
        return 0;
    }
    mLastChainPath = path;
    // Read before Finish, which sets the mode back to idle.
    const bool load = mMode == kModeLoad;
    int writeError = 0;
    const bool done = load ? LoadChain(path) : SaveChain(path, writeError);
    // The chooser leaves first, so that the alert is the top layer.
    Finish();
    if (!done && load)
        ShowFailure(kLoadFailedTitle, "Couldn't load effects chain '%s'", path);
    else if (!done && writeError != 0)
        ShowWriteFailure(GetMixingDeskUIHost().GetAlert(), 0, kSaveFailedTitle, "the effects chain",
                         cGenString::ConstructView(path), writeError);
    else if (!done)
        ShowFailure(kSaveFailedTitle, "Couldn't save effects chain '%s'", path);
    return 0;
}

// A chain read in is a change of the project like any swap in the editor.
bool cEffectSelectUI::LoadChain(const char* path)
{
    // Without a chain editor or a rack this counts as a failed load, and the caller shows the
    // alert.
    cEffectRack* rack = mChainEditor ? mChainEditor->GetRack() : nullptr;
    if (!rack || !EffectChainFile::Load(Documents(), path, *rack))
        return false;
    // The rack is the same but its effects are new, so the editors have to be matched to them
    // again. This also scrolls back to the first row.
    mChainEditor->SetRack(rack);
    MarkProjectModified();
    // The 16 extra characters hold the fixed text: "Loaded ''" takes 9 and "Saved ''" in SaveChain
    // takes 8.
    cGenStringFixed<kPathCapacity + 16> text;
    text.Printf("Loaded '%s'", FileName(path));
    GetMixingDeskUIHost().ShowStatusMessage(text.CStr(), kMessageSeconds);
    return true;
}

bool cEffectSelectUI::SaveChain(const char* path, int& writeError)
{
    cEffectRack* rack = mChainEditor ? mChainEditor->GetRack() : nullptr;
    // writeError stays 0 when there is no rack, and the caller then shows the general message
    // instead of the write failure.
    if (!rack || !EffectChainFile::Save(Documents(), path, *rack, &writeError))
        return false;
    cGenStringFixed<kPathCapacity + 16> text;
    text.Printf("Saved '%s'", FileName(path));
    GetMixingDeskUIHost().ShowStatusMessage(text.CStr(), kMessageSeconds);
    return true;
}

void cEffectSelectUI::ShowFailure(const char* title, const char* format, const char* path)
{
    // Without an alert widget the failure is not shown. The format must have exactly one %s, which
    // gets the file's name without its folders.
    cWidgetAlert* alert = GetMixingDeskUIHost().GetAlert();
    if (!alert)
        return;
    alert->Reset(0);
    alert->SetName(title);
    alert->firstLine.Printf(format, FileName(path));
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate());
}

void cEffectSelectUI::AskToClear()
{
    cWidgetAlert* alert = GetMixingDeskUIHost().GetAlert();
    // If the question cannot be asked, nothing is cleared and the chooser stays open.
    if (!alert)
    {
        mMode = kModeIdle;
        return;
    }
    alert->Reset(kAlertStyle);
    alert->SetName("Clear Effects Chain");
    alert->firstLine = "Are you sure you want to remove all";
    alert->secondLine = "effects from the chain?";
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cEffectSelectUI::OnClearConfirmed));
}

intptr_t cEffectSelectUI::OnClearConfirmed(int32_t result, cWidgetAlert*)
{
    mMode = kModeIdle;
    cEffectRack* rack = mChainEditor ? mChainEditor->GetRack() : nullptr;
    // Any answer but OK leaves the chain alone and the chooser open.
    if (result != kAlertOK || !rack)
        return 0;
    rack->RemoveEffects();
    // The slots remain but are empty now, so this replaces their editors with placeholders.
    mChainEditor->SetRack(rack);
    MarkProjectModified();
    Finish();
    return 0;
}

// Dismissing the dialogue reports null for node and package, which the chain editor takes as no
// change to the slot.
void cEffectSelectUI::OnDismiss(int32_t) { Finish(); }

void cEffectSelectUI::Finish()
{
    // The delegate is copied because Close clears the member.
    const cDelegate result = mResult;
    Close();
    result.Invoke(static_cast<cEffectRackNode*>(nullptr), static_cast<cEffectPackage*>(nullptr));
}

void cEffectSelectUI::Close()
{
    mMode = kModeIdle;
    mResult.Clear();
    mNode = nullptr;
    CancelInputRecursive(true);
    if (cWidgetManager* manager = cWidgetManager::GetInstance())
        manager->GetRoot()->Pop(this);
}
