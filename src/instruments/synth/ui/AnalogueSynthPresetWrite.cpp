/*
 * Runs the dialogue that stores the current sound in a preset slot. OnStateChange loads the mode,
 * id and name from the module and its package; renaming then changes only the dialogue's copy.
 * Write passes the name to the module directly but sends the destination as an event, which the
 * audio thread handles later. For a global bank, mUnsavedBank remembers that a file is due, and
 * SaveWrittenBank writes it once no events are pending. That step may come after the dialogue has
 * closed.
 */
#include "instruments/synth/ui/AnalogueSynthPresetWrite.h"

#include "audio/AudioEvent.h"
#include "base/UTF8.h"
#include "base/WriteFailure.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/AnalogueSynthPackage.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "instruments/synth/PresetName.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "instruments/synth/ui/AnalogueSynthUIHost.h"
#include "instruments/synth/ui/WidgetBankPreset.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "ui/KeyboardRequest.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutLinear.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"

namespace
{
// No dim: the dialogue is drawn inside the editor's pass, and a dim drawn
// there would blacken what the editor draws after it.
constexpr int32_t kStyle = kDialogueCloseButton;
constexpr int32_t kButtonStyle = 3;
constexpr int32_t kNoticeStyle = kAlertIconOnNo | kAlertIconOnOK;
// Indexed by the three bank bits of a preset id, so it needs eight letters: banks 0 to 6 read A to
// G and bank 7 reads P.
constexpr char kBankLetters[] = "ABCDEFGP";
constexpr int32_t kConfirmed = 2;
// The order follows eButton, whose values serve as tag and as index.
constexpr const char* kButtonNames[2] = {"RENAME", "WRITE"};
constexpr float kMargin = 5.0f;
constexpr float kTopMargin = 10.0f;
constexpr float kGapStretch = 0.3f;
// Room for a lamp button's caption above it.
constexpr float kButtonGap = 20.0f;

void MarkProjectModified()
{
    cProjectList* projects = cProjectList::GetInstance();
    if (cProject* project = projects ? projects->GetCurrentProject() : nullptr)
        project->SetModified(true);
}
} // namespace

cAnalogueSynthPresetWrite::cAnalogueSynthPresetWrite(cAnalogueSynthUI* owner) : cWidgetDialogue(kStyle), mOwner(owner)
{
    // OnLayout places the content itself, inside the dialogue's content rectangle.
    ModifyFlags(kWidgetNoAutoLayout, 0, false);
    mChooser = new cWidgetBankPreset();
    mChooser->SetDestinationLabels();
    AddChild(mChooser);
    // The tag is also the index into the names and mButtons. A third button would need both arrays
    // enlarged, a Release in the destructor and a wider mask in GetButton.
    for (int32_t tag = kRename; tag <= kWrite; ++tag)
    {
        cWidgetButton* button = CreateSynthButton(kButtonPush, kButtonStyle);
        button->SetName(kButtonNames[tag]);
        button->SetTag(tag);
        button->clickDelegate.Bind(this, &cAnalogueSynthPresetWrite::OnButton);
        AddChild(button);
        mButtons[tag] = button;
    }
    // The blinking belongs to the lit state, which OnStateChange turns on by setting the button's
    // value to 1.
    mButtons[kWrite]->litBackground.state = kImageBlinking;

    auto* column = new cLayoutLinear(kAxisY, 3);
    column->margins[0] = {kMargin, kUnitPixels};
    column->margins[1] = {kTopMargin, kUnitPixels};
    column->margins[2] = {kMargin, kUnitPixels};
    column->margins[3] = {kMargin, kUnitPixels};
    AddGapItem(column, kGapStretch);
    auto* row = AddLayoutItem(column, new cLayoutLinear(kAxisX, 3), kPolicyExpand, kPolicyExpand);
    AddGapItem(column, kGapStretch);
    AddWidgetItem(row, mChooser, kPolicyExpand, kPolicyExpand);
    AddGapItem(row, 0.1f, kButtonGap);
    auto* buttons = AddLayoutItem(row, new cLayoutLinear(kAxisY, 2), kPolicyFixed, kPolicyFixed);
    buttons->itemSpacing = kButtonGap;
    AddWidgetItem(buttons, mButtons[kRename], kPolicyFixed, kPolicyFixed);
    AddWidgetItem(buttons, mButtons[kWrite], kPolicyFixed, kPolicyFixed);
    SetLayout(column);
    SetVisible(false);
}

cAnalogueSynthPresetWrite::~cAnalogueSynthPresetWrite()
{
    mChooser->Release();
    mButtons[0]->Release();
    mButtons[1]->Release();
}

// Null when there is no owner or no instrument, so callers test the result.
cAnalogueSynth* cAnalogueSynthPresetWrite::GetModule() const
{
    cAnalogueSynthInstrument* instrument = mOwner ? mOwner->GetInstrument() : nullptr;
    return instrument ? instrument->GetSynth() : nullptr;
}

// The cast is not checked at run time: the instrument's package must be a cAnalogueSynthPackage.
cAnalogueSynthPackage* cAnalogueSynthPresetWrite::GetPackage() const
{
    cAnalogueSynthInstrument* instrument = mOwner ? mOwner->GetInstrument() : nullptr;
    return instrument ? static_cast<cAnalogueSynthPackage*>(instrument->GetPackage()) : nullptr;
}

// The base class runs first; the content is then fitted into the rectangle the dialogue leaves for
// it.
void cAnalogueSynthPresetWrite::OnLayout()
{
    cWidgetDialogue::OnLayout();
    SetLayoutRect(GetContentRect());
}

void cAnalogueSynthPresetWrite::OnStateChange()
{
    ResetAnimation();
    cAnalogueSynth* module = GetModule();
    if (!module)
        return;
    // Changes still queued must reach the module first, or the mode and preset read below could be
    // old.
    module->WaitForEvents();
    mMode = module->GetParamInt(MakeSynthParamId(kSynthParamMode));
    mPresetId = module->GetParamInt(MakeSynthParamId(kSynthParamPreset));
    mChooser->kind = mMode;
    mChooser->SetPresetId(mPresetId);
    cAnalogueSynthPackage* package = GetPackage();
    // The store is asked for a name in single and multi mode only; in another mode, or without a
    // package, the name starts empty.
    const bool named = package && (mMode == cAnalogueSynth::kModeSingle || mMode == cAnalogueSynth::kModeMulti);
    // Replaces a name typed earlier, so a rename that was not written is dropped here.
    mName.AssignCStr(named ? package->GetStore().GetPresetName(mMode, mPresetId) : "");
    UpdateTitle();
    mButtons[kWrite]->value = 1;
}

// The preset as the chooser and the status bar write it ("A01.Saw Bass").
void cAnalogueSynthPresetWrite::UpdateTitle()
{
    cGenStringFixed<80> title;
    // The bank sits in bits 8 to 10 and the slot in the low six bits: id 515 is 0x203, bank 2 and
    // slot 3, shown as "C03.". This is the current preset, not the destination picked in the
    // chooser.
    title.Printf("Write '%c%02d. %s'", kBankLetters[(mPresetId >> 8) & 7], mPresetId & 63, mName.CStr());
    SetName(title.CStr());
}

void cAnalogueSynthPresetWrite::OnButton(int32_t, cWidget* sender)
{
    if (sender->GetTag() == kRename)
        Rename();
    else if (sender->GetTag() == kWrite)
        Write();
}

// Returns before the user has typed; OnRenamed takes the answer. The new name stays in the
// dialogue until Write hands it to the module.
void cAnalogueSynthPresetWrite::Rename()
{
    cKeyboardRequest request;
    request.maxLength = kNameCharacters;
    request.selectAll = 1;
    request.fileNameMode = 0;
    request.title.Printf("Rename Preset '%s'", mName.CStr());
    request.text.AssignCStr(mName.CStr());
    GetAnalogueSynthUIHost().PromptName(request, cDelegate(this, &cAnalogueSynthPresetWrite::OnRenamed));
}

// Anything but a confirmed text leaves the name and title as they were.
void cAnalogueSynthPresetWrite::OnRenamed(int32_t result, const char* text)
{
    if (result != kConfirmed || !text)
        return;
    mName.AssignCStr(text);
    UpdateTitle();
}

// The same event is offered twice at most. False means that neither attempt was accepted, so
// nothing will be stored.
bool cAnalogueSynthPresetWrite::PostWrite(cAnalogueSynth& module, int32_t id)
{
    const cAudioEvent event = MakeSetIntEvent(MakeSynthParamId(kSynthParamWritePreset), id);
    if (module.PostEvent(event))
        return true;
    module.WaitForEvents();
    return module.PostEvent(event);
}

void cAnalogueSynthPresetWrite::Write()
{
    cAnalogueSynth* module = GetModule();
    if (!module)
        return;
    MarkProjectModified();
    // A name is kept in 23 bytes; a cut inside a character would store
    // text that is not UTF-8.
    cGenStringFixed<kPresetNameSize> name;
    // Twelve two-byte letters take 24 bytes, one too many, so the name is cut to eleven letters in
    // 22 bytes and not in the middle of the twelfth.
    name.AssignChars(mName.CStr(), UTF8PrefixWithin(mName.CStr(), kPresetNameSize - 1));
    // Must come before the event is posted: from then on the audio thread may store the preset at
    // any moment, with the name it finds.
    module->SetPresetName(name.CStr());
    const int32_t destination = mChooser->GetPresetId();
    if (!PostWrite(*module, destination))
    {
        // Closing now would lose the user's sound without a word.
        if (cStatusBarHost* host = GetStatusBarHost())
            host->ShowStatusMessage("The synthesizer is busy: press WRITE again");
        // The dialogue stays open with its name and destination, so pressing WRITE again repeats
        // the same request.
        return;
    }
    // A global bank is the user's library, kept apart from any project: its
    // file is written as soon as the module has stored the preset. The
    // project bank is saved with the project that uses it.
    const int32_t bank = (destination >> 8) & 7;
    if (bank < cAnalogueSynthPresetStore::kGlobalBankCount)
        mUnsavedBank = bank;
    // If the queue empties during this wait, the file is written straight away. If events are
    // still pending, SaveWrittenBank leaves mUnsavedBank set and a later call finishes the work.
    module->WaitForEvents();
    SaveWrittenBank();
    Close();
    // Lets the editor refresh itself after the write.
    if (mOwner)
        mOwner->ModifyFlags(kWidgetStateDirty, 0, true);
}

// Only once the module's ring is empty has the audio thread stored the
// preset; until then the store still holds the bank as it was.
void cAnalogueSynthPresetWrite::SaveWrittenBank()
{
    // Without a module there are no events to wait for, so a bank still due is saved at once.
    cAnalogueSynth* module = GetModule();
    if (mUnsavedBank < 0 || (module && module->HasPendingEvents()))
        return;
    const int32_t bank = mUnsavedBank;
    // Cleared before the save, so a failure is reported once instead of on each later call.
    mUnsavedBank = -1;
    cAnalogueSynthPackage* package = GetPackage();
    int writeError = 0;
    if (package && !package->SaveGlobalBank(bank, &writeError))
        ReportBankNotSaved(bank, writeError);
}

// The bank's own folder is the program's: the cause says what to mend, and
// the preset is not lost.
void cAnalogueSynthPresetWrite::ReportBankNotSaved(int32_t bank, int writeError)
{
    // This path is built only for the message; SaveGlobalBank was given the bank number.
    cGenStringFixed<64> path;
    cAnalogueSynthPackage::GetGlobalBankPath(bank, path);
    path.AppendCString(".bnk");
    cGenStringFixed<cWidgetAlert::kLineCapacity> first, advice;
    // A zero code means the save failed without a known cause, so the message can only name the
    // file.
    if (writeError != 0)
        ReportWriteFailure("the preset bank", path, writeError, first, advice);
    else
        first.Printf("Couldn't write '%s'.", path.CStr());
    cWidgetAlert* alert = GetAnalogueSynthUIHost().GetAlert();
    if (!alert)
        return;
    // The alert belongs to the host, so it is reset before its texts and button are set.
    alert->Reset(kNoticeStyle);
    alert->SetName("Preset Not Saved");
    alert->firstLine.Assign(first);
    alert->secondLine.AssignCStr("It is written again with the next project save.");
    alert->SetButton(kAlertOK, "OK");
    // The delegate is empty because OK is the only choice and nothing here depends on the answer.
    alert->Show(cDelegate());
}

// mUnsavedBank is left untouched, so a bank still due is saved even after the dialogue is hidden.
void cAnalogueSynthPresetWrite::Close()
{
    if (IsVisible())
        SetVisible(false);
}

void cAnalogueSynthPresetWrite::OnDismiss(int32_t) { Close(); }
