/*
 * Builds a modal dialogue of four tabbed panels and handles the input of the clear and preferences
 * panels. The tempo panel only hosts a settings widget. The clear panel remembers a kind, asks for
 * confirmation through the editor host's alert and passes the confirmed kind to requestDelegate;
 * it erases nothing itself. The preferences panel writes straight to gTransport and marks the
 * project modified, and reads gTransport back on a state change. Open stores the track list and
 * puts the dialogue on the root widget, and Close takes it off again.
 */
#include "editors/SongToolsUI.h"

#include <algorithm>
#include <cmath>

#include "audio/Transport.h"
#include "base/GenString.h"
#include "base/ProjectModified.h"
#include "editors/EditorHost.h"
#include "editors/SongSettingsUI.h"
#include "editors/SongToolsPanelMIDIFile.h"
#include "render/DrawList.h"
#include "render/FontHandle.h"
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
#include "ui/WidgetSpinButton.h"
#include "ui/WidgetTabView.h"

namespace
{
constexpr uint32_t kTextColour = 0xff1e1e1e;
constexpr uint32_t kWideSkin = 37;
// The range matches the 0.25 to 1.0 clamp in SetMetronome, so the two must change together.
constexpr int32_t kQuietestMetronome = 25; // percent
constexpr int32_t kLoudestMetronome = 100;
constexpr int32_t kMostCountInBars = 4;

// The texts of one kind of clearing: the name shows in the spin button, the description is drawn
// above it and the title heads the alert.
struct cClearKind
{
    const char* name;
    const char* description;
    const char* title;
};
// Indexed directly by eKind, so the rows must stay in the order of its values. A further kind
// needs a row here and a new upper bound in the clamps and the spin button's maximum.
constexpr cClearKind kClearKinds[] = {
    {"Song", "Erases the song and all patterns.", "Clear Song"},
    {"Patterns", "Erases any patterns not in use by the song.", "Clear Unused Patterns"},
};

// Two controls in a row, centred top to bottom, inside the panels' margins.
cLayoutLinear* TwoControlRow(cWidget* first, float firstStretch, cWidget* second)
{
    auto* column = new cLayoutLinear(kAxisY, 3);
    column->margins[0].value = 30.0f;
    column->margins[1].value = 20.0f;
    column->margins[2].value = 20.0f;
    column->margins[3].value = 20.0f;
    // This gap and the one after the row have the same weight, which is what centres the row;
    // change both or neither.
    AddGapItem(column, 1.0f);
    auto* row = AddLayoutItem(column, new cLayoutLinear(kAxisX, 3), kPolicyPref, kPolicyPref);
    AddWidgetItem(row, first, kPolicyPref, kPolicyPref)->stretch.X = firstStretch;
    AddGapItem(row, 0.5f);
    AddWidgetItem(row, second, kPolicyPref, kPolicyPref);
    AddGapItem(column, 1.0f);
    return column;
}

void Adopt(cWidget* parent, cWidget* child)
{
    // The parent must hold the child before the creator's reference goes, or Release could drop
    // the last one. The panels' own pointers are then borrowed and count on the child staying in
    // the tree.
    parent->AddChild(child);
    child->Release();
}
} // namespace

// --- Tempo ---

cSongToolsPanelTempo::cSongToolsPanelTempo(cSongToolsUI* dialogue)
    : cSongToolsPanel(dialogue)
    , mSettings(new cSongSettingsUI())
{
    Adopt(this, mSettings);
    auto* column = new cLayoutLinear(kAxisY, 3);
    column->margins[0].value = 30.0f;
    column->margins[1].value = 20.0f;
    column->margins[2].value = 20.0f;
    column->margins[3].value = 20.0f;
    AddGapItem(column, 0.3f);
    AddWidgetItem(column, mSettings, kPolicyPref, kPolicyPref)->stretch = {1.0f, 1.0f};
    AddGapItem(column, 0.3f);
    SetLayout(column);
}

// --- Clear ---

cSongToolsPanelClear::cSongToolsPanelClear(cSongToolsUI* dialogue) : cSongToolsPanel(dialogue)
{
    mSpin = CreateSpinButton("");
    // The spin button's value is the kind itself, so its range runs from the first to the last
    // enum value and OnSpin needs no conversion.
    mSpin->minimum = kClearSong;
    mSpin->maximum = kClearPatterns;
    mSpin->valueDelegate.Bind(this, &cSongToolsPanelClear::OnSpin);
    mClear = CreateButton("Clear", kButtonPush, kWideSkin);
    mClear->clickDelegate.Bind(this, &cSongToolsPanelClear::OnClear);
    Adopt(this, mSpin);
    Adopt(this, mClear);
    SetLayout(TwoControlRow(mSpin, 2.0f, mClear));
}

const char* cSongToolsPanelClear::GetDescription(int32_t kind)
{
    // Callers may pass any number: -1 gives the text for the song, 7 the one for the patterns.
    return kClearKinds[std::clamp(kind, int32_t(kClearSong), int32_t(kClearPatterns))].description;
}

// Each state change returns the choice to the whole song, whatever was picked before.
void cSongToolsPanelClear::OnStateChange() { ShowKind(kClearSong); }

void cSongToolsPanelClear::ShowKind(int32_t kind)
{
    // mKind is stored clamped, so it can index kClearKinds here and in OnClear without another
    // check.
    mKind = std::clamp(kind, int32_t(kClearSong), int32_t(kClearPatterns));
    mSpin->SetText(kClearKinds[mKind].name);
    mSpin->SetValue(mKind);
}

void cSongToolsPanelClear::OnSpin(int32_t value, cWidgetSpinButton*) { ShowKind(value); }

intptr_t cSongToolsPanelClear::OnClear(intptr_t, cWidgetButton*)
{
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    // Without an alert there is no way to confirm, so nothing is requested.
    if (!alert)
        return 0;
    alert->Reset(kAlertCancelRightmost | kAlertIconOnNo | kAlertIconOnOK);
    alert->SetName(kClearKinds[mKind].title);
    alert->firstLine.AssignCStr("This operation cannot be undone.");
    alert->secondLine.AssignCStr("Are you sure?");
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    // The kind is not passed along: OnAlert reads mKind when the answer arrives, so it must still
    // be the one the title named.
    alert->Show(cDelegate(this, &cSongToolsPanelClear::OnAlert));
    return 0;
}

intptr_t cSongToolsPanelClear::OnAlert(int32_t button, cWidget*)
{
    // Any other button, Cancel included, ends here without a request.
    if (button == kAlertOK)
        requestDelegate.Invoke(mKind, int32_t(kAlertOK));
    return 0;
}

bool cSongToolsPanelClear::Draw(cDrawList& list)
{
    const cFontHandle font = cFontHandle::CopyWithSize(list.fontHandle, GetTextSize(kTextSizeStandard));
    const cRect& panel = GetRect();
    const cRect& spin = mSpin->GetRect();
    // The text starts at the spin button's left edge, halfway between the panel's yMin and the
    // spin button's: 100 and 180 give 140.
    list.GetTextBatch().DrawTextAligned(spin.xMin, 0.5f * (panel.yMin + spin.yMin), list.depth, font, kTextColour,
                                        kTextAlignLeft | kTextAlignCentreY, GetDescription(mKind));
    return false;
}

// --- Preferences ---

cSongToolsPanelPreferences::cSongToolsPanelPreferences(cSongToolsUI* dialogue) : cSongToolsPanel(dialogue)
{
    mMetronome = CreateSpinButton("Metronome volume");
    mMetronome->minimum = kQuietestMetronome;
    mMetronome->maximum = kLoudestMetronome;
    mMetronome->valueDelegate.Bind(this, &cSongToolsPanelPreferences::OnMetronome);
    mCountIn = CreateSpinButton("Record count in");
    mCountIn->minimum = 0;
    mCountIn->maximum = kMostCountInBars;
    mCountIn->valueDelegate.Bind(this, &cSongToolsPanelPreferences::OnCountIn);
    Adopt(this, mMetronome);
    Adopt(this, mCountIn);
    SetLayout(TwoControlRow(mMetronome, 1.0f, mCountIn));
}

// Uses the Show methods rather than the Set ones, because merely displaying the stored values must
// not mark the project modified.
void cSongToolsPanelPreferences::OnStateChange()
{
    // Rounds to the nearest percent, so a level a hair under 0.57 shows as 57 and not as 56.
    ShowMetronome(int32_t(std::lround(gTransport.metronomeLevel.load() * 100.0f)));
    ShowCountIn(gTransport.countInBars.load());
}

void cSongToolsPanelPreferences::ShowMetronome(int32_t percent)
{
    cGenStringFixed<8> text;
    text.Printf("%d", int(percent));
    mMetronome->SetText(text.CStr());
    mMetronome->SetValue(percent);
}

void cSongToolsPanelPreferences::ShowCountIn(int32_t bars)
{
    cGenStringFixed<16> text;
    if (bars == 0)
        text.AssignCStr("None");
    else if (bars == 1)
        text.AssignCStr("1 Bar");
    else
        text.Printf("%d Bars", int(bars));
    mCountIn->SetText(text.CStr());
    mCountIn->SetValue(bars);
}

// Both are kept in the song file, so each change marks the project.
void cSongToolsPanelPreferences::SetMetronome(int32_t percent)
{
    // Turns percent into a fraction within the allowed range: 80 becomes 0.8, and 10 is held at
    // 0.25.
    gTransport.metronomeLevel = std::clamp(float(percent) * 0.01f, 0.25f, 1.0f);
    ShowMetronome(percent);
    MarkProjectModified();
}

void cSongToolsPanelPreferences::SetCountIn(int32_t bars)
{
    // The clamped count goes to both the transport and the display, so a request for 7 stores 4
    // and shows "4 Bars".
    const int32_t kept = std::clamp(bars, 0, kMostCountInBars);
    gTransport.countInBars = kept;
    ShowCountIn(kept);
    MarkProjectModified();
}

// --- The dialogue ---

cSongToolsUI::cSongToolsUI(cSongRoll* roll)
    : cWidgetTabbedProperties(4)
    , mRoll(roll)
    , mTempo(new cSongToolsPanelTempo(this))
    , mPreferences(new cSongToolsPanelPreferences(this))
    , mClear(new cSongToolsPanelClear(this))
    , mMIDIFile(new cSongToolsPanelMIDIFile(this))
{
    // The panels receive this dialogue while it is still being built, so their constructors may
    // keep the pointer but must not call through it.
    SetName("Song Tools");
    AddTab(kTabTempo, "Tempo", mTempo);
    AddTab(kTabClear, "Clear", mClear);
    AddTab(kTabPreferences, "Preferences", mPreferences);
    AddTab(kTabMIDIFile, "MIDI File", mMIDIFile);
    GetTabView()->SelectPage(kTabTempo, true);
}

cSongToolsUI::~cSongToolsUI() = default;

void cSongToolsUI::Open(cTrackList* tracks)
{
    // Stored even when the dialogue is already up, so a second Open switches it to another track
    // list without pushing it twice.
    mTracks = tracks;
    if (!IsShown())
    {
        ResetAnimation();
        cWidgetManager::GetInstance()->GetRoot()->Push(this, 0, kTransitionNone);
    }
    ModifyFlags(kWidgetAllDirty, 0, true);
    Show(-1);
}

void cSongToolsUI::Close()
{
    // Input is cancelled first, while the dialogue is still on the root.
    CancelInputRecursive(true);
    // Off the screen before the owner hears of it.
    if (IsShown())
        cWidgetManager::GetInstance()->GetRoot()->Pop(this);
    cWidgetTabbedProperties::Close();
}

void cSongToolsUI::OnStateChange()
{
    // Selects the page only when another one is showing.
    if (GetTabView()->GetSelectedPage() != kTabTempo)
        GetTabView()->SelectPage(kTabTempo, false);
}
