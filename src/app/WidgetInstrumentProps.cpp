/*
 * Runs the dialogue that sets an instrument slot's type, name, MIDI channel and transpose. Show
 * loads the slot into working copies and pushes the dialogue onto the root widget. Type and name
 * stay in those copies until OK, when ApplyType changes the track and OnButton names the
 * instrument; channel and transpose go to the project as soon as they change. Renaming hides the
 * dialogue and the menu while the keyboard is up, and OnRenamed brings both back. Both OK and a
 * dismissal end in Close.
 */
#include "app/WidgetInstrumentProps.h"

#include <strings.h>

#include "app/MainScreenSprites.h"
#include "app/MainUI.h"
#include "app/SlotInstrument.h"
#include "app/WidgetKeyboard.h"
#include "app/WidgetMainMenu.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "editors/InstrumentTrackCommands.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/DrawHelpers.h"
#include "ui/HouseColours.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr int32_t kDialogueStyle = kDialogueCloseButton | kDialogueDim;
constexpr const char* kMixerName = "Mixer";
// Channels are stored as 0 to 15 and shown as 1 to 16.
constexpr int32_t kChannelMaximum = 15;
constexpr int32_t kTransposeRange = 36;
constexpr float kListStretch = 5.0f;
constexpr float kColumnGapStretch = 0.6f;
constexpr float kMargin = 6.0f;
constexpr float kTopGap = 10.0f; // below the title's text size
constexpr uint32_t kRowTextColour = 0xffdcdcdcu;
constexpr uint32_t kLeftCentredShortened = kTextShortenMiddle | kTextAlignCentreY;

// Null without a project list or a current project, so callers test it before use.
cProject* CurrentProject()
{
    const cProjectList* list = cProjectList::GetInstance();
    return list ? list->GetCurrentProject() : nullptr;
}

// Unchecked cast: it holds because the list gets its items from this dialogue's data source, whose
// rows are all of this type.
cInstrumentTypeRow* AsRow(cWidgetList::cItem* item) { return static_cast<cInstrumentTypeRow*>(item); }

void ShowNumber(cWidgetSpinButton* spin, int32_t shown)
{
    cGenStringFixed<16> text;
    text.Printf("%d", shown);
    spin->SetText(text.CStr());
}
} // namespace

// ------------------------------------------------------------ data source

cWidgetList::cItem* cWidgetInstrumentProps::cInstrumentListDataSource::GetFirstChild(cWidgetList::cItem* parent)
{
    // The list is flat: only the null parent, the root, has children, and a row asked for its own
    // gives null.
    return parent ? nullptr : rows.GetHead();
}

cWidgetList::cItem* cWidgetInstrumentProps::cInstrumentListDataSource::GetLastChild(cWidgetList::cItem* parent)
{
    return parent ? nullptr : rows.GetTail();
}

cWidgetList::cItem* cWidgetInstrumentProps::cInstrumentListDataSource::GetNext(cWidgetList::cItem* item)
{
    return item ? AsRow(item)->next : nullptr;
}

void cWidgetInstrumentProps::cInstrumentListDataSource::DrawItem(cWidgetList::cItem* item, cDrawList& list,
                                                                 const cRect& row)
{
    const cInstrumentTypeRow* entry = AsRow(item);
    // Drawn over the whole row before the icon and the name, so both stay on top of it.
    if (item->flags & cWidgetList::kItemSelected)
        DrawSprite(list, &gTex8888AtlasTable[MainScreenSprite::kPropertiesCheck], row, 0xffffffffu);
    // The icon is centred in a square at the row's left end: in a row 40 high its centre lies 20
    // from the left edge.
    const float side = row.yMax - row.yMin;
    if (entry->icon)
    {
        const cRect rect = SpriteRectAt(entry->icon, row.xMin + side * 0.5f, (row.yMin + row.yMax) * 0.5f);
        DrawSprite(list, entry->icon, rect, 0xffffffffu);
    }
    // The row without a package stands for an empty slot.
    const char* name = entry->package ? entry->package->GetName() : "None";
    list.GetTextBatch().DrawTextInRect({row.xMin + kNameIndent, row.yMin, row.xMax, row.yMax}, font, list.depth,
                                       kRowTextColour, kLeftCentredShortened, name);
}

// ----------------------------------------------------------------- dialogue

cWidgetInstrumentProps::cWidgetInstrumentProps(cWidgetMainMenu* menu)
    : cWidgetDialogue(kDialogueStyle)
    , mMenu(menu)
    , mOKButton(CreateButton("OK", kButtonPush, 0))
    , mRenameButton(CreateButton("Rename", kButtonPush, 0))
    , mChannelSpin(CreateSpinButton("MIDI Input Channel"))
    , mTransposeSpin(CreateSpinButton("MIDI Input Transpose"))
    , mTypeList(CreateList("Instrument Type"))
{
    SetName("Instrument");
    ModifyFlags(kWidgetAbsoluteDepth | kWidgetNoAutoLayout, 0, false);
    SetDepth(kDepth);
    mDataSource.font.Select(GetTextSize(0));
    mOKButton->SetTag(kButtonOK);
    SetButtonIconBeside(mOKButton, &gTex8888AtlasTable[MainScreenSprite::kPropertiesDone]);
    mRenameButton->SetTag(kButtonRename);
    // Both buttons share one handler, which tells them apart by the tags set above.
    for (cWidgetButton* button : {mOKButton, mRenameButton})
        button->clickDelegate = cDelegate(this, &cWidgetInstrumentProps::OnButton);
    mChannelSpin->minimum = 0;
    mChannelSpin->maximum = kChannelMaximum;
    mChannelSpin->valueDelegate = cDelegate(this, &cWidgetInstrumentProps::OnChannelChanged);
    mTransposeSpin->minimum = -kTransposeRange;
    mTransposeSpin->maximum = kTransposeRange;
    mTransposeSpin->valueDelegate = cDelegate(this, &cWidgetInstrumentProps::OnTransposeChanged);
    mTypeList->SetRowHeight(kRowHeight, cWidgetList::kDefaultMinimumRows);
    mTypeList->SetDataSource(&mDataSource);
    mTypeList->SetListener(this);
    for (cWidget* child :
         {static_cast<cWidget*>(mTypeList), static_cast<cWidget*>(mChannelSpin), static_cast<cWidget*>(mTransposeSpin),
          static_cast<cWidget*>(mRenameButton), static_cast<cWidget*>(mOKButton)})
        AddChild(child);
    BuildLayout();
    // Stays hidden until Show has loaded a slot.
    SetVisible(false);
}

cWidgetInstrumentProps::~cWidgetInstrumentProps()
{
    // The data source is a member and is destroyed before the base class, which may still hold the
    // list, so the list must let go of it first.
    mTypeList->SetDataSource(nullptr);
    for (cWidget* child :
         {static_cast<cWidget*>(mTypeList), static_cast<cWidget*>(mChannelSpin), static_cast<cWidget*>(mTransposeSpin),
          static_cast<cWidget*>(mRenameButton), static_cast<cWidget*>(mOKButton)})
        child->Release();
}

void cWidgetInstrumentProps::BuildLayout()
{
    // The 7 matches the four widgets and three gaps added to the column, as the 3 below matches
    // the row's items; keep them in step when adding one.
    auto* column = new cLayoutLinear(kAxisY, 7);
    AddWidgetItem(column, mChannelSpin, kPolicyPref, kPolicyFixed);
    AddGapItem(column, 1.0f);
    AddWidgetItem(column, mTransposeSpin, kPolicyPref, kPolicyFixed);
    AddGapItem(column, 1.0f);
    AddWidgetItem(column, mRenameButton, kPolicyPref, kPolicyPref);
    AddGapItem(column, 1.0f);
    AddWidgetItem(column, mOKButton, kPolicyPref, kPolicyPref);
    auto* row = new cLayoutLinear(kAxisX, 3);
    AddWidgetItem(row, mTypeList, kPolicyPref, kPolicyPref)->stretch = {kListStretch, 1.0f};
    AddGapItem(row, kColumnGapStretch);
    AddLayoutItem(row, column, kPolicyPref, kPolicyPref);
    row->margins[0] = {kMargin, kUnitPixels};
    // The top margin grows with the text size, to keep the content clear of the title.
    row->margins[1] = {GetTextSize(0) + kTopGap, kUnitPixels};
    row->margins[2] = {kMargin, kUnitPixels};
    row->margins[3] = {kMargin, kUnitPixels};
    SetLayout(row);
}

void cWidgetInstrumentProps::OnLayout()
{
    // The base class goes first, so that the content rectangle is read after its layout.
    cWidgetDialogue::OnLayout();
    GetLayout()->SetRect(GetContentRect());
}

bool cWidgetInstrumentProps::Draw(cDrawList& list)
{
    DrawBackdrop(list);
    DrawFrame(list);
    return false;
}

void cWidgetInstrumentProps::Show(int32_t slot, const cDelegate& afterClose)
{
    mAfterClose = afterClose;
    ResetAnimation();
    // Loaded before the dialogue becomes visible, so the previous slot's values are not seen.
    SetSlot(slot);
    SetVisible(true);
    ModifyFlags(kWidgetAllDirty, 0, true);
    cWidgetManager::GetInstance()->GetRoot()->Push(this, 0, kTransitionNone);
}

void cWidgetInstrumentProps::SetSlot(int32_t slot)
{
    // Set first because UpdateTitle and RebuildEntries read it.
    mSlot = slot;
    mInstrument = GetSlotInstrument(slot);
    // mLoadedName remembers the name that belongs to the current type, while mName is the one
    // being edited. OnTypeSelected goes back to the first when the user returns to that type.
    mLoadedName.AssignCStr(mInstrument ? mInstrument->GetName() : "");
    mName.Assign(mLoadedName);
    // Slot 0, the mixing desk, cannot be renamed.
    mRenameButton->SetEnabled(slot > 0);
    UpdateTitle();
    // Equal packages mean no change of type is pending. This must come before RebuildEntries,
    // which marks the row of the current package as selected.
    mCurrentPackage = mSelectedPackage = mInstrument ? mInstrument->GetPackage() : nullptr;
    RebuildEntries();
    cProject* project = CurrentProject();
    const int32_t channel = project ? project->GetTrackMap().GetChannel(slot) : 0;
    mChannelSpin->SetValue(channel);
    // The spin button holds the stored channel but shows one more: channel 0 reads 1. Transpose is
    // shown as it is.
    ShowNumber(mChannelSpin, channel + 1);
    const int32_t transpose = project ? project->GetMIDIInTranspose(slot) : 0;
    mTransposeSpin->SetValue(transpose);
    ShowNumber(mTransposeSpin, transpose);
}

// Numbers count from 1 and take two digits: slot 4 named Bass reads "Instrument 05. Bass", and
// without a name just "Instrument 05". The title is kept as the widget's name, which StartRename
// reuses.
void cWidgetInstrumentProps::UpdateTitle()
{
    cGenStringFixed<64> title;
    if (mName.IsEmpty())
        title.Printf("Instrument %02d", mSlot + 1);
    else
        title.Printf("Instrument %02d. %s", mSlot + 1, mName.CStr());
    SetName(title.CStr());
}

// Slot 0 is the mixing desk's alone; the others take any other package.
void cWidgetInstrumentProps::RebuildEntries()
{
    // The list may still refer to the old rows, hence the reload it is marked for at the end.
    mDataSource.rows.Clear();
    if (mSlot > 0)
        AddEntry(nullptr);
    const cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    // Both tests must agree: slot 0 lists only the package called Mixer, in upper or lower case,
    // and slot 3 lists every package but that one. Without a registry the loop does not run.
    for (cInstrumentPackage* package = packages ? packages->GetFirst() : nullptr; package; package = package->GetNext())
        if ((strcasecmp(package->GetName(), kMixerName) == 0) == (mSlot == 0))
            AddEntry(package);
    mTypeList->MarkForReload();
}

void cWidgetInstrumentProps::AddEntry(cInstrumentPackage* package)
{
    cInstrumentTypeRow* row = mDataSource.rows.Append();
    row->package = package;
    const int32_t sprite = package ? package->GetListIconSprite() : -1;
    row->icon = sprite >= 0 ? &gTex8888AtlasTable[sprite] : nullptr;
    // In an empty slot the current package is null, so the "None" row is the one selected.
    row->flags = package == mCurrentPackage ? uint32_t(cWidgetList::kItemSelected) : 0u;
}

void cWidgetInstrumentProps::OnItemSelected(cWidgetList*, cWidgetList::cItem* item)
{
    if (item)
        OnTypeSelected(AsRow(item));
}

void cWidgetInstrumentProps::OnTypeSelected(cInstrumentTypeRow* row)
{
    mSelectedPackage = row->package;
    // Returning to the current type restores its name. Another type suggests its own name with the
    // slot number, such as "Sampler 3" for a package called Sampler in slot 3, and replaces
    // whatever was typed before. "None" clears the name.
    if (mSelectedPackage == mCurrentPackage)
        mName.Assign(mLoadedName);
    else if (mSelectedPackage)
        mName.Printf("%s %d", mSelectedPackage->GetName(), mSlot);
    else
        mName.AssignCStr("");
    UpdateTitle();
}

// Written to the project at once, so closing without OK does not undo it.
void cWidgetInstrumentProps::OnChannelChanged(int32_t value, cWidgetSpinButton* spin)
{
    ShowNumber(spin, value + 1);
    if (cProject* project = CurrentProject())
        project->SetMIDIInChannel(mSlot, value);
}

void cWidgetInstrumentProps::OnTransposeChanged(int32_t value, cWidgetSpinButton* spin)
{
    ShowNumber(spin, value);
    if (cProject* project = CurrentProject())
    {
        project->SetMIDIInTranspose(mSlot, value);
        project->SetModified(true);
    }
}

void cWidgetInstrumentProps::OnButton(int32_t, cWidgetButton* button)
{
    // Renaming only edits the working name and leaves the dialogue open for OK.
    if (button->GetTag() == kButtonRename)
    {
        StartRename();
        return;
    }
    ApplyType();
    // Asked afresh because ApplyType may have removed or replaced the instrument, which leaves
    // mInstrument out of date. After a removal there is nothing to name.
    if (cInstrument* instrument = GetSlotInstrument(mSlot))
    {
        // Runs even when the type is unchanged, which is how a plain rename reaches the
        // instrument.
        instrument->SetName(mName.CStr());
        // The instrument's page may be showing the old name, so it is marked to read its state
        // again.
        if (cWidget* page = instrument->GetPackage()->GetUserInterface())
            page->ModifyFlags(kWidgetStateDirty, 0, true);
    }
    Close();
}

// Refused when the song has no room: the name then goes to nothing.
void cWidgetInstrumentProps::ApplyType()
{
    // An unchanged type must not replace the track, or OK after a rename would swap the instrument
    // for a new one.
    if (mSelectedPackage == mCurrentPackage || !mCommands)
        return;
    // No package chosen removes the track, a slot that was filled when the dialogue opened has its
    // instrument replaced, and an empty one gets a new track.
    if (!mSelectedPackage)
        mCommands->RemoveInstrumentTrack(mSlot);
    else if (mInstrument)
        mCommands->ReplaceTrackInstrument(mSelectedPackage, mName.CStr(), mSlot);
    else
        mCommands->AddInstrumentTrack(mSelectedPackage, mName.CStr(), mSlot);
}

void cWidgetInstrumentProps::StartRename()
{
    cKeyboardRequest request;
    request.maxLength = kNameCapacity;
    request.selectAll = 1;
    request.fileNameMode = 1;
    request.title.Printf("Rename %s", GetName());
    // The keyboard starts from the working name, so a suggested or already edited name can be
    // changed further.
    request.text.Assign(mName);
    HideForKeyboard(mMenu);
    HideForKeyboard(this);
    cMainUI::GetInstance()->GetKeyboard()->Prompt(request, cDelegate(this, &cWidgetInstrumentProps::OnRenamed));
}

void cWidgetInstrumentProps::HideForKeyboard(cWidget* widget)
{
    // Input is cancelled before hiding, so that a press still in progress does not outlast the
    // widget's time on screen.
    widget->CancelInputRecursive(true);
    widget->SetVisible(false);
}

void cWidgetInstrumentProps::OnRenamed(int32_t result, cWidgetKeyboard* keyboard)
{
    if (result == cWidgetKeyboard::kAccepted)
    {
        mName.Assign(keyboard->GetRequest().text);
        // When the type is unchanged the new name also becomes the one to restore, so trying
        // another type and coming back keeps it. A name typed for a different type is lost on such
        // a switch.
        if (mSelectedPackage == mCurrentPackage)
            mLoadedName.Assign(mName);
        UpdateTitle();
    }
    // Shown again whether the name was accepted or not, since StartRename hid both the menu and
    // this dialogue.
    mMenu->ShowInstantly();
    SetVisible(true);
}

// Drops a pending type and name, while changes to the channel and transpose stay.
void cWidgetInstrumentProps::OnDismiss(int32_t) { Close(); }

void cWidgetInstrumentProps::Close()
{
    // Called through a copy, so the delegate stays intact even if the callback sets mAfterClose
    // again. The callback runs while the dialogue is still on the root; only then is its input
    // cancelled and the dialogue popped.
    const cDelegate afterClose = mAfterClose;
    afterClose.Invoke(mSlot);
    CancelInputRecursive(true);
    cWidgetManager::GetInstance()->GetRoot()->Pop(this);
}
