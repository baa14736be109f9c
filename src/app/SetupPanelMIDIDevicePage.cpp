/*
 * Lists the MIDI ports and edits their switches and channel masks. A row carries its port's name
 * rather than a pointer, so drawing, taps and cell presses look the port up again and cope with
 * its being gone. A port change merely marks the page dirty; OnStateChange then rebuilds the rows,
 * finds the selection by name and calls OnItemSelected, which loads the grid from the port's mask.
 * Edits go straight into the port record, and drawing reads them back from there. mSelectedRow
 * points into the data source's rows, so it must be dropped whenever they are cleared.
 */
#include "app/SetupPanelMIDIDevicePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/FrameRequest.h"
#include "midi/MIDIManager.h"
#include "midi/MIDIPortSettings.h"
#include "platform/DisplayMetrics.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutLinear.h"
#include "ui/SetupPanel.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetMultiButton.h"

namespace
{
// Eight by two covers the 16 MIDI channels. Cells, mask bits and lights share one zero-based
// numbering, row * 8 + column, so a new shape must keep the product at 16.
constexpr int32_t kColumns = 8;
constexpr int32_t kRows = 2;
// Toggle cells tracked to the release, deselectable, dimmed while disabled,
// as high as the lit cell sprite; small square cells stretched across.
constexpr uint32_t kGridFlags = 0x2d01;
constexpr uint32_t kGridStyle = 37;
constexpr const char* kGridTitle = "Channel Enable";
constexpr const char* kNotSelected = "<NotSelected>";
constexpr const char* kNoPorts = "No MIDI input devices found";
constexpr float kRowHeight = 30.0f;
constexpr float kTabletRowHeight = 50.0f;
constexpr int32_t kMinimumRows = 3;
constexpr float kGapMillimetres[2] = {2.0f, 4.0f};
constexpr float kPresentAlpha = 255.0f;
constexpr float kAbsentAlpha = 100.0f;
constexpr float kNameIndent = 10.0f;
constexpr uint32_t kCentred = kTextAlignCentreX | kTextAlignCentreY;
constexpr uint32_t kLeftCentredShortened = kTextShortenMiddle | kTextAlignCentreY;
// A light shows a channel busier than this.
constexpr float kActivityThreshold = 0.1f;
constexpr float kLightInset = 2.0f;
constexpr float kLightSize = 7.0f;

const cAtlasSprite* Sprite(int32_t index) { return &gTex8888AtlasTable[index]; }

// Gives null when there is no manager, so a caller has to test the result before using it.
cMIDIPortSettings* FindPort(const cGenString& name)
{
    cMIDIManager* midi = cMIDIManager::GetInstance();
    return midi ? midi->FindPortByName(name.CStr()) : nullptr;
}

// The cast holds because the list's data source hands out nothing but cPortRow items. A null item
// stays null, which OnItemSelected relies on.
cPortRow* AsRow(cWidgetList::cItem* item) { return static_cast<cPortRow*>(item); }

// All four edges count as inside, so a point on the pixel column shared by two buttons is inside
// both; the caller's order of tests decides between them.
bool Inside(const cRect& rect, const cVector2& point)
{
    return point.X >= rect.xMin && point.X <= rect.xMax && point.Y >= rect.yMin && point.Y <= rect.yMax;
}

void DrawRowButton(cDrawList& list, const cFontHandle& font, const cRect& rect, bool on, const char* label,
                   uint32_t imageColour, uint32_t textColour)
{
    const int32_t sprite = on ? cSetupPanelMIDIDevicePage::kOmniOnSprite : cSetupPanelMIDIDevicePage::kOmniOffSprite;
    list.DrawNinePatch(rect, Sprite(sprite), nullptr, imageColour, true);
    list.GetTextBatch().DrawTextInRect(rect, font, list.depth, textColour, kCentred, label);
}
} // namespace

// The width is a fifth of the row, capped at 60 from 300 pixels on; the height is 80% of the row,
// capped at 40. For a row from 0 to 400 and 30 high, ENABLE comes out as x 340 to 400, y 4 to 28.
// Offset 1 shifts it left by 59, so OMNI spans 281 to 341 and overlaps it by one pixel. DrawItem
// and OnItemTapped both call this, which keeps the picture and the touch area the same.
cRect GetPortRowButtonRect(const cRect& row, int32_t offset)
{
    const float rowHeight = row.yMax - row.yMin;
    const float width = std::min(0.2f * (row.xMax - row.xMin), 60.0f);
    const float height = std::min(0.8f * rowHeight, 40.0f);
    // The button's centre lies half a row height plus 15 pixels in from the row's right end.
    // Adding 0.5 before floor rounds to the nearest whole pixel.
    const float x0 = std::floor(row.xMax - rowHeight * 0.5f - 15.0f - width * 0.5f + 0.5f);
    const float y0 = std::floor((row.yMin + row.yMax) * 0.5f + 0.5f - height * 0.5f + 0.5f);
    const float x1 = std::floor(x0 + width + 0.5f);
    const float y1 = std::floor(y0 + height + 0.5f);
    const float shift = float(offset) * (width - 1.0f);
    return {x0 - shift, y0, x1 - shift, y1};
}

// ------------------------------------------------------------ data source

cWidgetList::cItem* cSetupPanelMIDIDevicePage::cListDataSource::GetFirstChild(cWidgetList::cItem* parent)
{
    // The list is flat: the rows are children of the null parent, and a row has no children of its
    // own.
    return parent ? nullptr : rows.GetHead();
}

cWidgetList::cItem* cSetupPanelMIDIDevicePage::cListDataSource::GetLastChild(cWidgetList::cItem* parent)
{
    return parent ? nullptr : rows.GetTail();
}

cWidgetList::cItem* cSetupPanelMIDIDevicePage::cListDataSource::GetNext(cWidgetList::cItem* item)
{
    return item ? AsRow(item)->next : nullptr;
}

// A port the last scan did not see is dimmed; a port gone from the manager
// shows only its name.
void cSetupPanelMIDIDevicePage::cListDataSource::DrawItem(cWidgetList::cItem* item, cDrawList& list, const cRect& row)
{
    const cPortRow* portRow = AsRow(item);
    const cMIDIPortSettings* port = FindPort(portRow->name);
    // The alpha ends up in the top byte of both colours, so an absent port dims its highlight,
    // buttons and name together.
    const uint32_t alpha = uint32_t(port && port->IsPresent() ? kPresentAlpha : kAbsentAlpha);
    const uint32_t imageColour = (alpha << 24) | 0xffffffu;
    const uint32_t textColour = (alpha << 24) | kTextColour;
    // The highlight is drawn first so that the buttons and the name come on top of it.
    if (item->flags & cWidgetList::kItemSelected)
    {
        const cAtlasSprite* selection = Sprite(kSelectionSprite);
        list.DrawQuad(row, {selection->u0, selection->v0}, {selection->u1, selection->v1}, imageColour, 0);
    }
    if (port)
    {
        DrawRowButton(list, font, GetPortRowButtonRect(row, 1), port->IsOmni(), "OMNI", imageColour, textColour);
        DrawRowButton(list, font, GetPortRowButtonRect(row, 0),
                      (port->GetEnableFlags() & cMIDIPortSettings::kEnableBit) != 0, "ENABLE", imageColour, textColour);
    }
    list.GetTextBatch().DrawTextInRect({row.xMin + kNameIndent, row.yMin, row.xMax, row.yMax}, font, list.depth,
                                       textColour, kLeftCentredShortened, portRow->name.CStr());
}

// ------------------------------------------------------------------- page

cSetupPanelMIDIDevicePage::cSetupPanelMIDIDevicePage()
    : mList(CreateList(""))
    , mChannelGrid(CreateMultiButton("", kColumns, kRows, kGridFlags, kGridStyle))
{
    // DrawItem draws with this font, so it is chosen before the list is given the data source.
    mDataSource.font.Select(GetStandardTextSize());
    mList->SetListener(this);
    mList->ModifyFlags(kWidgetStateDirty, 0, false);
    mList->SetRowHeight(gDisplayMetrics.deviceClass == kDeviceClassTablet ? kTabletRowHeight : kRowHeight,
                        kMinimumRows);
    mList->SetDataSource(&mDataSource);
    mList->MarkForReload();
    AddChild(mList);

    mChannelGrid->SetName(kGridTitle);
    mChannelGrid->selectionDelegate = cDelegate(this, &cSetupPanelMIDIDevicePage::OnChannelCell);
    AddChild(mChannelGrid);
    // Labels count from 1 while cells count from 0: cell 9 reads "10" and stands for bit 9 of the
    // mask.
    for (int32_t channel = 0; channel < kColumns * kRows; ++channel)
    {
        cGenStringFixed<4> label;
        label.Printf("%d", channel + 1);
        mChannelGrid->items[size_t(channel)].text.Assign(label);
    }

    BuildLayout();
    // The destructor has to pass a delegate with the same object and method to take this
    // registration back.
    if (cMIDIManager* midi = cMIDIManager::GetInstance())
        midi->AddChangeListener(cDelegate(this, &cSetupPanelMIDIDevicePage::OnPortsChanged));
}

cSetupPanelMIDIDevicePage::~cSetupPanelMIDIDevicePage()
{
    // Unregistered first, so a port change cannot call into a page that is being torn down.
    if (cMIDIManager* midi = cMIDIManager::GetInstance())
        midi->RemoveChangeListener(cDelegate(this, &cSetupPanelMIDIDevicePage::OnPortsChanged));
    // The data source is a member and dies with the page, so the list's pointer to it is cleared
    // before the page lets the list go.
    mList->SetDataSource(nullptr);
    mList->Release();
    mChannelGrid->Release();
}

void cSetupPanelMIDIDevicePage::BuildLayout()
{
    auto* column = new cLayoutLinear(kAxisY, 3);
    AddWidgetItem(column, mList, kPolicyPref, kPolicyPref);
    // The limits are given in millimetres and converted, so the gap keeps its physical size on
    // screens of different density.
    AddGapItem(column, 0.5f, MillimetresToPixels(kGapMillimetres[0]), MillimetresToPixels(kGapMillimetres[1]));
    AddWidgetItem(column, mChannelGrid, kPolicyExpand, kPolicyFixed);
    SetLayout(column);
}

// The rows are rebuilt at the next frame the page is drawn.
void cSetupPanelMIDIDevicePage::OnPortsChanged(cMIDIManager*) { ModifyFlags(kWidgetStateDirty, 0, false); }

// Adds one group of ports in the manager's order. Presence is ignored for outputs, so a single
// call takes them all, while inputs need one call for each state. With an absent input A, an
// output B and a present input C, the three calls in OnStateChange give B, C, A.
void cSetupPanelMIDIDevicePage::AppendPorts(bool outputs, bool present)
{
    const cMIDIManager* midi = cMIDIManager::GetInstance();
    for (int32_t i = 0; midi && i < midi->GetPortCount(); ++i)
    {
        const cMIDIPortSettings* port = midi->GetPort(i);
        if (port->IsOutput() != outputs || (!outputs && port->IsPresent() != present))
            continue;
        mDataSource.rows.Append()->name.Assign(port->GetName());
    }
}

// Outputs, then the ports present, then those only the settings know; the
// selection stays on the port of the same name.
void cSetupPanelMIDIDevicePage::OnStateChange()
{
    // The name is taken before Clear, which sends the rows back to their pool and lets their names
    // go.
    cGenString remembered(mSelectedRow ? mSelectedRow->name : cGenString(kNotSelected));
    // Besides dangling after Clear, the old pointer could equal a row the pool hands out again;
    // OnItemSelected would then see no change and leave the grid showing the old port.
    mSelectedRow = nullptr;
    mDataSource.rows.Clear();
    AppendPorts(true, false);
    AppendPorts(false, true);
    AppendPorts(false, false);
    // The first row is the fallback when the remembered name is not found, as on the first show or
    // after its port has gone. If two rows carry the name, the upper one wins.
    cPortRow* selected = mDataSource.rows.GetHead();
    for (cPortRow* row = selected; row; row = row->next)
        if (std::strcmp(row->name.CStr(), remembered.CStr()) == 0)
        {
            selected = row;
            break;
        }
    // The selection is made by hand here, so the flag that DrawItem reads is set directly and
    // OnItemSelected is called below to bring the grid in line.
    if (selected)
        selected->flags |= cWidgetList::kItemSelected;
    mList->MarkForReload();
    OnItemSelected(mList, selected);
}

void cSetupPanelMIDIDevicePage::OnItemSelected(cWidgetList*, cWidgetList::cItem* item)
{
    cPortRow* row = AsRow(item);
    // Selecting the current row again leaves the grid untouched.
    if (row == mSelectedRow)
        return;
    mSelectedRow = row;
    if (!row)
    {
        mChannelGrid->SetEnabled(false);
        mChannelGrid->SetName(kGridTitle);
        return;
    }
    mChannelGrid->SetName(row->name.CStr());
    const cMIDIPortSettings* port = FindPort(row->name);
    // A port that is known but absent still shows its stored mask, in a disabled grid. A port the
    // manager no longer finds shows an empty one.
    mChannelGrid->SetEnabled(port && port->IsPresent());
    ShowChannelMask(port ? port->GetChannels() : 0);
}

// Looks the port up afresh on each call, so the result is for immediate use and may be null even
// while a row is selected.
cMIDIPortSettings* cSetupPanelMIDIDevicePage::SelectedPort() const
{
    return mSelectedRow ? FindPort(mSelectedRow->name) : nullptr;
}

void cSetupPanelMIDIDevicePage::ShowChannelMask(uint32_t mask)
{
    // Bit n lights cell n: a mask of 0x0005 lights cells 0 and 2, labelled 1 and 3.
    for (size_t cell = 0; cell < mChannelGrid->items.size(); ++cell)
        mChannelGrid->items[cell].on = (mask >> cell) & 1u;
}

// The grid toggles its own cell; the port's mask decides what stays lit, so
// a press with no port behind the grid leaves nothing lit.
void cSetupPanelMIDIDevicePage::OnChannelCell(int32_t index, cWidgetMultiButton*)
{
    cMIDIPortSettings* port = SelectedPort();
    if (!port || index < 0)
    {
        ShowChannelMask(0);
        return;
    }
    // Flips one channel and leaves the others: 0x0003 with cell 2 pressed becomes 0x0007. The
    // remainder keeps the shift below the mask's 32 bits. The mask is then read back from the
    // port, so the grid shows what was stored.
    port->SetChannels(port->GetChannels() ^ (1u << (index % 32)));
    ShowChannelMask(port->GetChannels());
}

// ENABLE wins the pixel column it shares with OMNI. A row whose port has
// gone takes the touch and changes nothing.
bool cSetupPanelMIDIDevicePage::OnItemTapped(cWidgetList*, cWidgetList::cItem* item, const cRect& row,
                                             const cVector2& point)
{
    if (!item)
        return false;
    cMIDIPortSettings* port = FindPort(AsRow(item)->name);
    if (!port)
        return true;
    // With ENABLE at 340 to 400 and OMNI at 281 to 341, a tap at x 340 lies in both and toggles
    // ENABLE. The exclusive-or changes that one bit and keeps the port's other enable flags.
    if (Inside(GetPortRowButtonRect(row, 0), point))
        port->SetEnableFlags(port->GetEnableFlags() ^ cMIDIPortSettings::kEnableBit);
    else if (Inside(GetPortRowButtonRect(row, 1), point))
        port->SetOmni(!port->IsOmni());
    return true;
}

bool cSetupPanelMIDIDevicePage::Draw(cDrawList& list)
{
    cSetupPanel::SetStatusTitle("MIDI Devices");
    // The children are drawn from here so that the lights come after the grid cells they sit on.
    DrawChildren(list);
    DrawActivityLights(list);
    // An empty list would read as a broken page.
    if (mDataSource.rows.GetCount() == 0)
        list.GetTextBatch().DrawTextInRect(mList->GetRect(), mDataSource.font, list.depth, 0xff000000u | kTextColour,
                                           kCentred, kNoPorts);
    return true;
}

void cSetupPanelMIDIDevicePage::DrawActivityLights(cDrawList& list)
{
    const cRect& grid = mChannelGrid->GetRect();
    // The cells are taken to divide the grid evenly. In a grid 400 wide and 80 high placed at the
    // origin, channel index 9 is row 1, column 1, and its light starts at x 52, y 42.
    const float cellWidth = (grid.xMax - grid.xMin) / float(kColumns);
    const float cellHeight = (grid.yMax - grid.yMin) / float(kRows);
    const cMIDIPortSettings* port = SelectedPort();
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const float x = grid.xMin + kLightInset + float(c) * cellWidth;
            const float y = grid.yMin + kLightInset + float(r) * cellHeight;
            // Both edges are rounded alike and the size is a whole number, so lights stay 7 pixels
            // wide wherever their cell falls.
            const cRect light = {std::floor(x + 0.5f), std::floor(y + 0.5f), std::floor(x + kLightSize + 0.5f),
                                 std::floor(y + kLightSize + 0.5f)};
            list.FillRect(light, kLightFrameColour);
            // Without a port the level is zero: the dark frames are still drawn, but no further
            // frame is requested.
            const float level = port ? port->GetActivity(r * kColumns + c) : 0.0f;
            // A lit channel fades as its activity decays.
            if (level > 0.0f)
                RequestFrame();
            // The level becomes the alpha byte: 0.5 gives 127. It must not exceed 1.0, which gives
            // 255, the most that byte holds. The fill is inset by a pixel so the frame stays
            // visible around it.
            if (level > kActivityThreshold)
                list.FillRect({light.xMin + 1.0f, light.yMin + 1.0f, light.xMax - 1.0f, light.yMax - 1.0f},
                              (uint32_t(level * 255.0f) << 24) | kActivityColour);
        }
}
