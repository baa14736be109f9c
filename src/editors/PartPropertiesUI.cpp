/*
 * Shows and edits the one selected part of the song in two tabs, its pattern and its preset. The
 * panels keep no pointer to the part: each handler asks SelectedPart again, since the selection
 * can change while the dialogue is up. A handler writes its change to the song and marks the state
 * dirty, and OnStateChange then reads the values back into the widgets. The preset tab borrows its
 * controls from the track's instrument, from Open until Close.
 */
#include "editors/PartPropertiesUI.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Transport.h"
#include "base/CriticalSection.h"
#include "base/ProjectModified.h"
#include "editors/SongEditModel.h"
#include "platform/DisplayMetrics.h"
#include "render/DrawList.h"
#include "render/FontHandle.h"
#include "render/TextBatch.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/SequencerPresetPanel.h"
#include "ui/UIMetrics.h"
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
// Pattern numbers from 0 to 99 are shared between parts; from 100 up a pattern belongs to one part
// alone.
constexpr int32_t kSharedPatterns = 100;
// The fields of a part's programWord: a top byte that is not 0 when the part sets its own preset,
// then 8 bits of bank and 16 of preset. 0x01020005 is on, bank 2, preset 5.
constexpr uint32_t kTopByte = 0xff000000u;
constexpr uint32_t kBankBits = 0x00ff0000u;
constexpr uint32_t kPresetBits = 0x0000ffffu;

int32_t BarOf(int32_t ticks) { return int32_t(std::lround(double(ticks) / double(gTransport.ticksPerBar.load()))); }

cInstrument* InstrumentOf(const cPatternInstance* part)
{
    cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    return slots && part->owner ? slots->GetInstrument(part->owner->GetChannel()) : nullptr;
}

cCriticalSection* SequencerLock()
{
    cSequencer* sequencer = cSequencer::GetInstance();
    return sequencer ? sequencer->GetLock() : nullptr;
}
} // namespace

// Null unless exactly one part is selected, so with several selected the handlers change nothing.
cPatternInstance* cPartPropertiesPanel::SelectedPart() const
{
    const cSongEditModel* model = mDialogue->GetModel();
    if (model->GetSelectedCount() != 1)
        return nullptr;
    return model->GetSelection().GetFirst()->view->part;
}

// --- Pattern ---

cPartPropertiesPanelPattern::cPartPropertiesPanelPattern(cPartPropertiesUI* dialogue) : cPartPropertiesPanel(dialogue)
{
    SetName("Part properties");
    mConvert = CreateButton("Convert to part", kButtonPush, kWideSkin);
    mConvert->SetTag(0);
    mConvert->clickDelegate.Bind(this, &cPartPropertiesPanelPattern::OnConvert);
    mSpin = CreateSpinButton("Using Pattern:");
    mSpin->minimum = 1;
    mSpin->maximum = kSharedPatterns - 1;
    mSpin->valueDelegate.Bind(this, &cPartPropertiesPanelPattern::OnSpin);
    AddChild(mSpin);
    // The panel now holds the widget as a child, so the creating reference is given back. mSpin is
    // valid only as long as it stays a child.
    mSpin->Release();
    AddChild(mConvert);
    mConvert->Release();

    auto* column = new cLayoutLinear(kAxisY, 3);
    AddGapItem(column, 1.0f);
    auto* row = AddLayoutItem(column, new cLayoutLinear(kAxisX, 5), kPolicyPref, kPolicyPref);
    AddGapItem(row, 0.3f);
    AddWidgetItem(row, mSpin, kPolicyPref, kPolicyPref)->stretch.X = 1.0f;
    AddGapItem(row, 0.3f);
    AddWidgetItem(row, mConvert, kPolicyPref, kPolicyPref);
    AddGapItem(row, 0.3f);
    AddGapItem(column, 1.0f);
    SetLayout(column);
}

cPartPropertiesPanelPattern::~cPartPropertiesPanelPattern() = default;

void cPartPropertiesPanelPattern::OnStateChange()
{
    const cPatternInstance* part = SelectedPart();
    if (!part)
        return;
    // OnConvert later relies on this flag for its direction. A private pattern has no number to
    // choose, so a gesture still running on the spin button is ended before it is disabled.
    mPrivate = part->patternNumber >= kSharedPatterns;
    if (mPrivate)
        mSpin->CancelInput();
    mSpin->SetEnabled(!mPrivate);
    mConvert->SetName(mPrivate ? "Convert to pattern" : "Convert to part");
    ShowNumber(part->patternNumber);
}

// The text and the value can differ: number 150 shows as "--" while the value is clamped to 99,
// and 0 shows as "00" with the value 1.
void cPartPropertiesPanelPattern::ShowNumber(int32_t number)
{
    cGenStringFixed<8> text;
    if (number >= 0 && number < kSharedPatterns)
        text.Printf("%02d", int(number));
    else
        text.AssignCStr("--");
    mSpin->SetText(text.CStr());
    mSpin->SetValue(std::clamp(number, mSpin->minimum, mSpin->maximum));
}

// Shows the number at once, then asks the model for the change. The dirty state at the end brings
// back the number the part really has afterwards.
void cPartPropertiesPanelPattern::OnSpin(int32_t value, cWidgetSpinButton*)
{
    ShowNumber(value);
    if (cPatternInstance* part = SelectedPart())
    {
        cSongEditModel* model = mDialogue->GetModel();
        model->SetPartPattern(model->FindView(part), value);
    }
    ModifyFlags(kWidgetStateDirty, 0, false);
}

intptr_t cPartPropertiesPanelPattern::OnConvert(intptr_t, cWidgetButton* button)
{
    if (button->GetTag() != 0 || !SelectedPart())
        return 0;
    cSongEditModel* model = mDialogue->GetModel();
    if (mPrivate)
        model->ConvertToPattern();
    else
        model->ConvertToPart();
    mDialogue->ModifyFlags(kWidgetStateDirty, 0, true);
    return 0;
}

// Leaves the text empty when there is nothing to describe, and Draw then draws nothing. The bars
// are a whole division: in bars of four beats, a loop of eight beats reads as 2 bars and one of
// six as 1. Private patterns get no word on repeating.
void cPartPropertiesPanelPattern::DescribePattern(cGenString& text) const
{
    text.Truncate(0);
    const cPatternInstance* part = SelectedPart();
    if (!part || !part->pattern)
        return;
    const cPattern& pattern = *part->pattern;
    if (pattern.count == 0)
        text.AssignCStr("EMPTY");
    else if (part->patternNumber >= kSharedPatterns)
        text.Printf("%d events.", int(pattern.count));
    else if (pattern.loopLength < 1)
        text.Printf("%d events, repeat OFF.", int(pattern.count));
    else
        text.Printf("%d events, repeat every %d bars.", int(pattern.count),
                    int(pattern.loopLength / (gTransport.beatsPerBar.load() * cTransport::kTicksPerBeat)));
}

bool cPartPropertiesPanelPattern::Draw(cDrawList& list)
{
    cGenStringFixed<64> text;
    DescribePattern(text);
    if (text.Length() == 0)
        return false;
    const float size = GetTextSize(kTextSizeAlert);
    const cFontHandle font = cFontHandle::CopyWithSize(list.fontHandle, size);
    const cRect& spin = mSpin->GetRect();
    list.GetTextBatch().DrawText(spin.xMin, spin.yMax + size, list.depth, font, kTextColour, text.CStr());
    return false;
}

// --- Preset ---

cPartPropertiesPanelPreset::~cPartPropertiesPanelPreset() { ReleasePresetWidget(); }

// GetPresetWidget hands over a reference, so a widget of another type must be released at once.
// The old widget goes first, since the selected part may now be on another instrument. Without a
// usable widget mPresetWidget stays null and Draw shows a message instead.
void cPartPropertiesPanelPreset::Refresh()
{
    ReleasePresetWidget();
    cScopedLockIfAny lock(SequencerLock());
    const cPatternInstance* part = SelectedPart();
    cInstrument* instrument = part ? InstrumentOf(part) : nullptr;
    if (!instrument)
        return;
    cWidget* widget = instrument->GetPresetWidget();
    mPresetWidget = dynamic_cast<cSequencerPresetPanel*>(widget);
    if (!mPresetWidget)
    {
        if (widget)
            widget->Release();
        return;
    }
    mPresetWidget->onDelegate.Bind(this, &cPartPropertiesPanelPreset::OnOn);
    mPresetWidget->bankDelegate.Bind(this, &cPartPropertiesPanelPreset::OnBank);
    mPresetWidget->presetDelegate.Bind(this, &cPartPropertiesPanelPreset::OnPreset);
    mPresetWidget->SetAnchors(kAnchorsFillParent, 3.0f, 6.0f, -4.0f, -4.0f);
    AddChild(mPresetWidget);
    ModifyFlags(kWidgetStateDirty, 0, false);
}

// Unlike the spin button, this widget is held by a reference of the panel's own, so it is still
// valid after RemoveChild. Clearing the pointer lets Refresh, Close and the destructor each call
// this in any order.
void cPartPropertiesPanelPreset::ReleasePresetWidget()
{
    if (!mPresetWidget)
        return;
    RemoveChild(mPresetWidget);
    mPresetWidget->Release();
    mPresetWidget = nullptr;
}

void cPartPropertiesPanelPreset::OnStateChange()
{
    const cPatternInstance* part = SelectedPart();
    if (!mPresetWidget || !part)
        return;
    // True when the top byte is not 0, that is, when the part sets its own preset.
    if (part->programWord > 0xffffffu)
    {
        mPresetWidget->SetValues(true, part->GetPresetKind(), part->GetPresetId());
        return;
    }
    // Off: the instrument's own bank and preset.
    cInstrument* instrument = InstrumentOf(part);
    cAudioModule* module = instrument ? instrument->GetModule() : nullptr;
    mPresetWidget->SetValues(false, module ? module->GetParamInt(0) : 0, module ? module->GetParamInt(1) : 0);
}

bool cPartPropertiesPanelPreset::Draw(cDrawList& list)
{
    if (mPresetWidget)
    {
        mPresetWidget->DrawTree(list);
        return true;
    }
    const cFontHandle font = cFontHandle::CopyWithSize(list.fontHandle, GetTextSize(kTextSizeStandard));
    const cRect& rect = GetRect();
    list.GetTextBatch().DrawTextAligned(0.5f * (rect.xMin + rect.xMax), rect.yMin + 0.3f * (rect.yMax - rect.yMin),
                                        list.depth, font, kTextColour, kTextAlignCentreX,
                                        "The instrument on this track does not support presets");
    return true;
}

// Keeps the bits in keep and adds those in set. For bank 3, 0x01020005 becomes 0x01030005. If the
// track is playing this part, the change is sent at once. The inner block ends the lock before the
// project is marked and the widgets are told.
void cPartPropertiesPanelPreset::ChangeProgram(uint32_t keep, uint32_t set)
{
    {
        cScopedLockIfAny lock(SequencerLock());
        cPatternInstance* part = SelectedPart();
        if (!part)
            return;
        part->programWord = (part->programWord & keep) | set;
        if (part->owner && part->owner->GetCurrentPart() == part)
            part->owner->SendPartProgramChange(part);
    }
    // Kept in the song file, so a save must know.
    MarkProjectModified();
    mDialogue->ModifyFlags(kWidgetStateDirty, 0, true);
}

void cPartPropertiesPanelPreset::OnOn(bool on, cSequencerPresetPanel* widget)
{
    const cPatternInstance* part = SelectedPart();
    if (!part)
        return;
    if (!on)
    {
        ChangeProgram(~kTopByte, 0);
        return;
    }
    // Setting bit 0 keeps the top byte from being 0, which would mean off. Bank and preset come
    // from what the widget shows, not from the old word: 0x00020005 with bank 1 and preset 7 on
    // show becomes 0x01010007.
    const uint32_t top = ((part->programWord >> 24) | 1u) << 24;
    ChangeProgram(0, top | (uint32_t(widget->GetBank()) & 0xffu) << 16 | (uint32_t(widget->GetPreset()) & kPresetBits));
}

void cPartPropertiesPanelPreset::OnBank(int32_t bank, cSequencerPresetPanel*)
{
    ChangeProgram(~kBankBits, (uint32_t(bank) & 0xffu) << 16);
}

void cPartPropertiesPanelPreset::OnPreset(int32_t preset, cSequencerPresetPanel*)
{
    ChangeProgram(~kPresetBits, uint32_t(preset) & kPresetBits);
}

// --- The dialogue ---

cPartPropertiesUI::cPartPropertiesUI(cSongEditModel* model)
    : cWidgetTabbedProperties(2)
    , mModel(model)
    , mPattern(new cPartPropertiesPanelPattern(this))
    , mPreset(new cPartPropertiesPanelPreset(this))
{
    SetName("Part properties");
    AddTab(kTabPattern, "Pattern", mPattern);
    AddTab(kTabPreset, "Preset", mPreset);
    GetTabView()->SelectPage(kTabPattern, true);
}

cPartPropertiesUI::~cPartPropertiesUI() = default;

// Can be called while the dialogue is already up: the preset controls are fetched again for the
// current part, but it is not pushed a second time.
void cPartPropertiesUI::Open()
{
    mPreset->Refresh();
    if (!IsShown())
    {
        ResetAnimation();
        cWidgetManager::GetInstance()->GetRoot()->Push(this, 0, kTransitionNone);
    }
    ModifyFlags(kWidgetAllDirty, 0, true);
    Show(-1);
}

void cPartPropertiesUI::Close()
{
    mPreset->ReleasePresetWidget();
    CancelInputRecursive(true);
    // Off the screen before the owner hears of it.
    if (IsShown())
        cWidgetManager::GetInstance()->GetRoot()->Pop(this);
    cWidgetTabbedProperties::Close();
}

void cPartPropertiesUI::OnStateChange()
{
    // May be null when nothing is selected, so the count is tested before it is used.
    const cSongEditModel::cSelectionNode* node = mModel->GetSelection().GetFirst();
    if (mModel->GetSelectedCount() != 1 || !node->view->part)
        return;
    const cPatternInstance* part = node->view->part;
    cGenStringFixed<48> title;
    // Bars count from 1 and the end is exclusive, so only the start gets 1 added. With 768 ticks
    // to the bar, a part from 1536 to 3072 is titled 003 - 004.
    title.Printf("Part (%03d - %03d) properties", int(BarOf(part->start) + 1), int(BarOf(part->GetEnd())));
    SetName(title.CStr());
}

void cPartPropertiesUI::GetSizePreferences(cVector2* minimum, cVector2* preferred)
{
    const bool tablet = gDisplayMetrics.deviceClass == kDeviceClassTablet;
    *minimum = {0.0f, 0.0f};
    *preferred = tablet ? cVector2{600.0f, 300.0f} : cVector2{440.0f, 220.0f};
}
