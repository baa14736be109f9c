/*
 * Lists the parameters of the instrument packages and changes the controller assigned to the
 * selected one. The first OnStateChange builds the rows, and selecting a row copies its controller
 * from the package's map into the spin button. Spin changes and learnt messages both end in
 * cMappingRow::SetController, which writes the map under the audio lock. Teach has no callback for
 * incoming messages: Draw polls the project's event counter and compares it with mSeenEventCount.
 * Showing the page, selecting a row and pressing Teach bring that count up to date, so older
 * messages are passed over.
 */
#include "app/SetupPanelMIDIMappingPage.h"

#include "audio/AudioEvent.h"
#include "audio/AudioLock.h"
#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/MIDIControllerMap.h"
#include "base/GenString.h"
#include "platform/DisplayMetrics.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutLinear.h"
#include "ui/SetupPanel.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetSpinButton.h"

namespace
{
constexpr float kRowHeight = 30.0f;
constexpr float kTabletRowHeight = 50.0f;
constexpr int32_t kMinimumRows = 4;
constexpr uint32_t kTeachStyle = 17;
constexpr float kGapMillimetres = 4.0f;
constexpr float kPackageIndent = 10.0f;
constexpr float kParameterIndent = 80.0f;
// The controller text starts this many text sizes left of the row's end.
constexpr float kControllerTextSizes = 11.0f;

// May be null, as no project need be open; the callers test for it.
cProject* CurrentProject()
{
    const cProjectList* projects = cProjectList::GetInstance();
    return projects ? projects->GetCurrentProject() : nullptr;
}

uint32_t CurrentEventCount()
{
    const cProject* project = CurrentProject();
    return project ? project->GetMIDIEventCounter() : 0;
}

cMappingRow* AsRow(cWidgetList::cItem* item) { return static_cast<cMappingRow*>(item); }

// Read access for drawing and lookup; SetController fetches the writable map itself.
const cMIDIControllerMap* MapOf(const cMappingRow& row)
{
    return row.package ? row.package->GetControllerMap() : nullptr;
}

// Guards the map lookup in GetController: the slot index must lie in 0 to kSlotCount - 1, and a
// row without a package or a map counts as outside.
bool IsInsideMap(const cMappingRow& row)
{
    return MapOf(row) && row.parameterIndex >= 0 && row.parameterIndex < cMIDIControllerMap::kSlotCount;
}

void DrawRowText(cDrawList& list, const cFontHandle& font, const cRect& row, float left, const char* text)
{
    list.GetTextBatch().DrawTextInRect({left, row.yMin, row.xMax, row.yMax}, font, list.depth,
                                       cSetupPanelMIDIMappingPage::kTextColour, kTextAlignCentreY, text);
}
} // namespace

// ------------------------------------------------------------------- rows

int32_t cMappingRow::GetController() const
{
    return IsInsideMap(*this) ? MapOf(*this)->GetAssignment(parameterIndex) : cMIDIControllerMap::kUnassigned;
}

void cMappingRow::SetController(int32_t controller) const
{
    cMIDIControllerMap* map = package ? package->GetControllerMap() : nullptr;
    // Storing the value already held stops here, before the lock, so the audio thread is not held
    // up for nothing.
    if (!map || map->GetAssignment(parameterIndex) == controller)
        return;
    // The lock is held to the end of the method and so covers the whole of SetAssignment.
    cScopedAudioLock lock;
    map->SetAssignment(parameterIndex, controller);
}

void cMappingRow::GetControllerText(cGenString& out) const
{
    // Zero is a real controller and reads "MIDI Ctrl CC 0"; a negative value means unassigned.
    const int32_t controller = GetController();
    if (controller >= 0)
        out.Printf("MIDI Ctrl CC %d", controller);
    else
        out.AssignCStr("None");
}

// ------------------------------------------------------------ data source

cWidgetList::cItem* cSetupPanelMIDIMappingPage::cListDataSource::GetFirstChild(cWidgetList::cItem* parent)
{
    // As on the device page the list is flat, so a row reports no children.
    return parent ? nullptr : rows.GetHead();
}

cWidgetList::cItem* cSetupPanelMIDIMappingPage::cListDataSource::GetLastChild(cWidgetList::cItem* parent)
{
    return parent ? nullptr : rows.GetTail();
}

cWidgetList::cItem* cSetupPanelMIDIMappingPage::cListDataSource::GetNext(cWidgetList::cItem* item)
{
    return item ? AsRow(item)->next : nullptr;
}

void cSetupPanelMIDIMappingPage::cListDataSource::DrawItem(cWidgetList::cItem* item, cDrawList& list, const cRect& row)
{
    const cMappingRow* mapping = AsRow(item);
    if (item->flags & cWidgetList::kItemSelected)
    {
        const cAtlasSprite* selection = &gTex8888AtlasTable[kSelectionSprite];
        list.DrawQuad(row, {selection->u0, selection->v0}, {selection->u1, selection->v1}, 0xffffffffu, 0);
    }
    // The columns start at fixed distances from the left end, the middle and the right end. In a
    // row from 0 to 400 with a text size of 14, the package starts at 10, the parameter at 80,
    // "(Fixed)" at 200 and the controller at 400 - 11 * 14 = 246.
    DrawRowText(list, font, row, row.xMin + kPackageIndent, mapping->package ? mapping->package->GetName() : "");
    DrawRowText(list, font, row, row.xMin + kParameterIndent, mapping->parameterName);
    if (mapping->fixed)
        DrawRowText(list, font, row, (row.xMin + row.xMax) * 0.5f, "(Fixed)");
    // The longest text, "MIDI Ctrl CC 127", has 16 characters and fits the fixed buffer.
    cGenStringFixed<32> controller;
    mapping->GetControllerText(controller);
    DrawRowText(list, font, row, row.xMax - kControllerTextSizes * GetStandardTextSize(), controller.CStr());
}

// ------------------------------------------------------------------- page

cSetupPanelMIDIMappingPage::cSetupPanelMIDIMappingPage()
    : mList(CreateList(""))
    , mControllerSpin(CreateSpinButton(""))
    , mTeachButton(CreateButton("Teach", kButtonCycle, kTeachStyle))
{
    mDataSource.font.Select(GetStandardTextSize());
    mList->SetListener(this);
    mList->ModifyFlags(kWidgetStateDirty, 0, false);
    mList->SetRowHeight(gDisplayMetrics.deviceClass == kDeviceClassTablet ? kTabletRowHeight : kRowHeight,
                        kMinimumRows);
    mList->SetDataSource(&mDataSource);
    mList->MarkForReload();
    AddChild(mList);

    // The lowest step is "unassigned", one below controller 0, so the spin button can also clear a
    // mapping.
    mControllerSpin->minimum = cMIDIControllerMap::kUnassigned;
    mControllerSpin->maximum = cMIDIControllerMap::kControllerCount - 1;
    // Sets the current value again now that the bounds stand. This comes before the delegate is
    // attached, so OnSpinChanged cannot run from it.
    mControllerSpin->SetValue(mControllerSpin->GetValue());
    mControllerSpin->valueDelegate = cDelegate(this, &cSetupPanelMIDIMappingPage::OnSpinChanged);
    AddChild(mControllerSpin);

    // OnTeachButton acts on tag 0 alone, so the two must be changed together.
    mTeachButton->SetTag(0);
    mTeachButton->clickDelegate = cDelegate(this, &cSetupPanelMIDIMappingPage::OnTeachButton);
    AddChild(mTeachButton);
    BuildLayout();
}

cSetupPanelMIDIMappingPage::~cSetupPanelMIDIMappingPage()
{
    // The list points at a member of this page, so that pointer is cleared before the list is
    // released.
    mList->SetDataSource(nullptr);
    mList->Release();
    mControllerSpin->Release();
    mTeachButton->Release();
}

void cSetupPanelMIDIMappingPage::BuildLayout()
{
    // Teach and the spin button form a row of their own, which is then placed under the list as
    // one item of the column.
    auto* bottom = new cLayoutLinear(kAxisX, 3);
    AddWidgetItem(bottom, mTeachButton, kPolicyFixed, kPolicyPref);
    AddGapItem(bottom, 0.2f);
    AddWidgetItem(bottom, mControllerSpin, kPolicyPref, kPolicyPref);
    auto* page = new cLayoutLinear(kAxisY, 3);
    AddWidgetItem(page, mList, kPolicyPref, kPolicyPref);
    AddGapItem(page, 0.2f, 0.0f, MillimetresToPixels(kGapMillimetres));
    AddLayoutItem(page, bottom, kPolicyPref, kPolicyFixed);
    SetLayout(page);
}

void cSetupPanelMIDIMappingPage::OnStateChange()
{
    // Teach is switched off on each show, so a controller moved later cannot overwrite a mapping
    // unless the user asks for it again.
    mTeachButton->value = 0;
    // Messages that came in while the page was hidden count as seen.
    mSeenEventCount = CurrentEventCount();
    if (mNeedsRebuild)
        BuildRows();
}

// Every controllable parameter of every package, in registration order.
void cSetupPanelMIDIMappingPage::BuildRows()
{
    mNeedsRebuild = false;
    // The pointer leads into the rows about to be cleared, and a null here lets OnItemSelected
    // treat the new first row as a change and load its controller.
    mSelectedRow = nullptr;
    mDataSource.rows.Clear();
    const cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    // Without a registry the loop does not run and the list stays empty.
    for (cInstrumentPackage* package = packages ? packages->GetFirst() : nullptr; package; package = package->GetNext())
    {
        const cInstrumentPackage::cControllerAssignment* parameters = package->GetDefaultAssignments();
        for (int32_t i = 0; i < package->GetDefaultAssignmentCount(); ++i)
        {
            cMappingRow* row = mDataSource.rows.Append();
            row->package = package;
            row->parameterIndex = parameters[i].paramIndex;
            // The row keeps the package's own pointer to the name, so the package has to outlive
            // the row. A missing name becomes an empty string because DrawItem passes it on
            // untested.
            const char* name = package->GetControllerName(parameters[i].paramIndex);
            row->parameterName = name ? name : "";
            row->fixed = parameters[i].flag;
        }
    }
    cMappingRow* first = mDataSource.rows.GetHead();
    // The flag makes DrawItem highlight the row; the call to OnItemSelected below sets the page's
    // own selection to match.
    if (first)
        first->flags |= cWidgetList::kItemSelected;
    mList->MarkForReload();
    OnItemSelected(mList, first);
}

// A message that arrived before a selection is never learnt into it.
void cSetupPanelMIDIMappingPage::OnItemSelected(cWidgetList*, cWidgetList::cItem* item)
{
    cMappingRow* row = AsRow(item);
    if (row != mSelectedRow)
    {
        // The row is stored before the spin button is set. Should SetValue report through
        // OnSpinChanged, the new row gets its own controller back and nothing changes; in the
        // other order the old row would be given it.
        mSelectedRow = row;
        mControllerSpin->SetValue(row ? row->GetController() : 0);
    }
    // Outside the test above, so selecting the same row again also discards messages not yet
    // looked at.
    mSeenEventCount = CurrentEventCount();
}

void cSetupPanelMIDIMappingPage::OnSpinChanged(int32_t value, cWidgetSpinButton*)
{
    // Fixed rows are not tested for here; ShowSelectedController keeps the spin button disabled
    // for them.
    if (mSelectedRow)
        mSelectedRow->SetController(value);
}

// Only messages after the press are learnt.
void cSetupPanelMIDIMappingPage::OnTeachButton(int32_t, cWidgetButton* button)
{
    if (CurrentProject() && button->GetTag() == 0)
        mSeenEventCount = CurrentEventCount();
}

// The newest event of the frame decides: a controller followed by a note in
// the same frame is not learnt. The sink writes the event and its counter
// holding the audio manager's lock, so they are read under it too.
void cSetupPanelMIDIMappingPage::PollTeach()
{
    // Fixed rows are not learnt into, even with Teach on. While Teach is off the seen count falls
    // behind, and OnTeachButton catches it up at the press.
    if (!mSelectedRow || mSelectedRow->fixed || mTeachButton->value == 0)
        return;
    cProject* project = CurrentProject();
    if (!project)
        return;
    uint32_t count;
    cAudioEvent event;
    {
        // One lock covers both reads, so the event belongs to the count. It ends with this block,
        // before SetController takes the lock again.
        cScopedAudioLock lock;
        count = project->GetMIDIEventCounter();
        event = project->GetLastMIDIEvent();
    }
    // Testing for a difference rather than for a larger count also holds when the counter wraps.
    // If 7 was seen and the count is now 9, two messages came in and the event is the second.
    if (count == mSeenEventCount)
        return;
    if (event.type == kAudioEventModuleParam)
    {
        mSelectedRow->SetController(int32_t(event.wordB));
        // The spin button gets the value read back from the map, so it shows what was stored
        // rather than what was received.
        mControllerSpin->SetValue(mSelectedRow->GetController());
    }
    // Other kinds of event are marked as seen too, so they are looked at once. Teach stays on, and
    // a later controller message replaces the one just learnt.
    mSeenEventCount = count;
}

// Needs a selected row, which Draw checks. The spin button's text is replaced so that it reads
// like the list, with "None" in place of a negative number.
void cSetupPanelMIDIMappingPage::ShowSelectedController()
{
    cGenStringFixed<32> text;
    mSelectedRow->GetControllerText(text);
    mControllerSpin->SetText(text.CStr());
    mControllerSpin->SetEnabled(!mSelectedRow->fixed);
}

bool cSetupPanelMIDIMappingPage::Draw(cDrawList&)
{
    // Polling comes first, so a controller learnt now already shows in this frame's text. It also
    // means that nothing is learnt unless the page is being drawn.
    PollTeach();
    cSetupPanel::SetStatusTitle("MIDI Mappings");
    if (mSelectedRow)
        ShowSelectedController();
    // Nothing is drawn here, and the result is false; the device page, which draws its children
    // itself, returns true.
    return false;
}
