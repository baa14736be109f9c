/*
 * Edits the settings and the sample of one pad, the one the selector's value names. Refresh ties
 * the controls to that pad by giving each a parameter id as its tag and then reading its value
 * from the module; a moved control reports through its delegate with that tag. The action buttons
 * remember their pad in mActionPad, because the alert, browser, sampler or load job they start may
 * answer after the selector has moved. mPending says which answer is awaited. Loads and pastes
 * with a sample both pass through StartLoadJob and end in OnJobDone, which must run once for each
 * job.
 */
#include "instruments/pads/ui/TriggerPadEditControls.h"

#include <cmath>

#include "audio/Instrument.h"
#include "audio/Sample.h"
#include "audio/Transport.h"
#include "base/PathUtils.h"
#include "base/ProjectModified.h"
#include "base/UniqueFileName.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/pads/ui/TriggerPadButtons.h"
#include "instruments/pads/ui/TriggerPadFactories.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "instruments/pads/ui/TriggerPadTile.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "instruments/pads/ui/TriggerPadUIHost.h"
#include "instruments/pads/ui/TriggerPadWidget.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/LayoutItem.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// Indexed by action number, which is also the button's tag. DrawHeaders spans its captions from a
// first to a last action, so a new order here and in the enum affects it too.
const char* const kActionLabels[cTriggerPadEditControls::kActionCount] = {
    "CLEAR", "COPY", "PASTE", "LOAD", "EDIT", "RECORD", "AUTO BPM",
};
const char* const kKnobLabels[cTriggerPadEditControls::kKnobCount] = {"VOL", "PAN", "ATTACK", "RELEASE"};
// Runs parallel to kKnobLabels: entry n is the parameter that knob n edits.
constexpr int32_t kKnobParams[cTriggerPadEditControls::kKnobCount] = {
    cTriggerPadData::kParamVolume, cTriggerPadData::kParamPan, cTriggerPadData::kParamAttack,
    cTriggerPadData::kParamRelease};

constexpr int32_t kLastPad = cTriggerPad::kPadCount - 1;
constexpr float kMessageSeconds = 1.5f;
constexpr float kLoadedMessageSeconds = 2.5f;
constexpr int32_t kAlertStyle = 0x700;
constexpr int32_t kPasteStyle = 0x600;

// Whole bars a sample may be stretched or squeezed to.
constexpr int32_t kBarCounts[] = {1, 2, 4, 8, 16};

// What the controls read when no pad has a name.
const char* PadName(const cTriggerPadData& pad)
{
    return pad.name.IsEmpty() ? cTriggerPadTile::kEmptyName : pad.name.CStr();
}

const char* InstrumentName(cTriggerPadUI* owner)
{
    cTriggerPadInstrument* instrument = owner ? owner->GetInstrument() : nullptr;
    return instrument ? instrument->GetName() : "";
}

// The sample's name for messages: its file name without the extension.
cGenStringFixed<260> SampleTitle(const char* path)
{
    cGenStringFixed<260> title(path);
    PathStripToFileName(title);
    PathRemoveExtension(title);
    return title;
}
} // namespace

// ----------------------------------------------------------------------- job

cTriggerPadEditControls::cJobLoadSample::cJobLoadSample(cTriggerPad* padModule, int32_t padIndex,
                                                        const char* sourcePath, const char* destinationPath,
                                                        bool fromPaste)
    : module(padModule)
    , pad(padIndex)
    , source(sourcePath)
    , destination(destinationPath)
    , paste(fromPaste)
{
}

// Leaves its outcome in result and errorText, which OnJobDone reads after the run. A failure
// always ends with some text, so the alert has something to show.
void cTriggerPadEditControls::cJobLoadSample::Run(JobQueue::cJobQueue*)
{
    result = module->ImportPadSample(pad, source.CStr(), destination.CStr());
    if (result)
        return;
    // A copy that fails never reaches the loader, which then has no reason.
    if (cGenString::EqualsNoCase(source, destination))
        errorText.AssignCStr(cSample::GetErrorText());
    // Covers a failed copy as well as a loader that gave no reason.
    if (errorText.IsEmpty())
        errorText.Printf("Couldn't read '%s'", PathGetFileName(source).CStr());
}

// ------------------------------------------------------------------ controls

cTriggerPadEditControls::cTriggerPadEditControls(cTriggerPadUI* owner) : cTriggerPadPanel(owner)
{
    // Each control is released after AddChild, so the panel's child list keeps it alive and the
    // member pointers do not own it. Tags set here on the action buttons are final, while the
    // parameter controls get theirs in BindControls.
    for (int32_t action = 0; action < kActionCount; ++action)
    {
        auto* button = new cTriggerPadButton(kActionLabels[action]);
        button->SetTag(action);
        button->clickDelegate = cDelegate(this, &cTriggerPadEditControls::OnAction);
        if (action == kActionRecord)
            button->SetIcon(&gTex8888AtlasTable[TriggerPadSprite::kRecordImage]);
        AddChild(button);
        button->Release();
        mActions[action] = button;
    }
    for (int32_t knob = 0; knob < kKnobCount; ++knob)
    {
        // Pan is the one knob whose value runs both ways from a centre.
        mKnobs[knob] = CreatePadKnob(knob == kKnobPan ? uint32_t(kKnobBipolar) : 0u);
        mKnobs[knob]->SetName(kKnobLabels[knob]);
        mKnobs[knob]->valueDelegate = cDelegate(this, &cTriggerPadPanel::OnFloatControl);
        AddChild(mKnobs[knob]);
        mKnobs[knob]->Release();
    }
    mPadSelector = CreatePadSpinButton();
    // The selector works with pad numbers from 0; only its text counts from 1.
    mPadSelector->minimum = 0;
    mPadSelector->maximum = kLastPad;
    // Room for a pad's number and most of its name.
    const char* const widest[] = {"16. WWWWWWWWW"};
    mPadSelector->SetLabelWidth(widest, 1);
    mPadSelector->valueDelegate = cDelegate(this, &cTriggerPadEditControls::OnPadSelector);
    AddChild(mPadSelector);
    mPadSelector->Release();

    mGroup = new cTriggerPadButton3LED("GROUP", true);
    const char* groups[] = {"OFF", "1", "2"};
    mKeyMode = new cTriggerPadButton3LED("KEY MODE", false);
    const char* modes[] = {"TRIG", "HOLD", "LOOP"};
    for (int32_t position = 0; position < 3; ++position)
    {
        mGroup->SetCaption(position, groups[position]);
        mKeyMode->SetCaption(position, modes[position]);
    }
    mDirection = new cTriggerPadButtonDirection("DIRECTION");
    // The casts give the three buttons one common type, which the braced list needs.
    for (cTriggerPadButton* button :
         {static_cast<cTriggerPadButton*>(mGroup), static_cast<cTriggerPadButton*>(mKeyMode),
          static_cast<cTriggerPadButton*>(mDirection)})
    {
        button->clickDelegate = cDelegate(this, &cTriggerPadPanel::OnIntControl);
        AddChild(button);
        button->Release();
    }

    mTranspose = CreatePadSpinButton();
    mTranspose->SetName("TRANSPOSE");
    // Both spin buttons run evenly about 0. FitToTempo relies on the same transpose limit when it
    // decides whether a result fits.
    mTranspose->minimum = -cTriggerPadData::kTransposeLimit;
    mTranspose->maximum = cTriggerPadData::kTransposeLimit;
    mPitch = CreatePadSpinButton();
    mPitch->SetName("PITCH");
    mPitch->minimum = -cTriggerPadData::kFineTuneLimit;
    mPitch->maximum = cTriggerPadData::kFineTuneLimit;
    for (cWidgetSpinButton* spin : {mTranspose, mPitch})
    {
        // Spin buttons go through OnSpinControl and not straight to OnIntControl because their
        // text has to be rewritten as well.
        spin->valueDelegate = cDelegate(this, &cTriggerPadEditControls::OnSpinControl);
        AddChild(spin);
        spin->Release();
    }
}

cTriggerPadEditControls::~cTriggerPadEditControls() = default;

// Packs the pad and parameter into an address and that into a module id. The same id serves as a
// control's tag and as the target of a posted change.
uint32_t cTriggerPadEditControls::PadParamId(int32_t pad, int32_t parameter)
{
    return cTriggerPad::MakeSetId(cTriggerPadSet::MakeAddress(cTriggerPadSet::kKindPad, pad, parameter));
}

// The selector's value is the panel's one record of the edited pad, counted from 0; there is no
// second copy to keep in step.
int32_t cTriggerPadEditControls::GetPad() const { return mPadSelector->GetValue(); }

// Numbers outside the range go to the nearest pad, so 20 selects the last one. Choosing the pad
// already shown returns early and causes no refresh.
void cTriggerPadEditControls::SelectPad(int32_t pad)
{
    pad = ClampTo(pad, 0, kLastPad);
    if (pad == GetPad())
        return;
    mPadSelector->SetValue(pad);
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cTriggerPadEditControls::OnPadSelector(int32_t value, cWidgetSpinButton*)
{
    ModifyFlags(kWidgetStateDirty, 0, false);
    // Refresh takes its pad from the selector, so the new value must be stored there before the
    // refresh runs.
    mPadSelector->SetValue(value);
}

// Writes the number as the button's text, then passes the value on as a parameter change.
// FitToTempo calls this directly to get both effects.
void cTriggerPadEditControls::OnSpinControl(int32_t value, cWidgetSpinButton* spin)
{
    cGenStringFixed<16> text;
    text.Printf("%d", int(value));
    spin->SetText(text.CStr());
    OnIntControl(value, spin);
}

void cTriggerPadEditControls::SetSeparatorRows(cLayout* const* rows, int32_t count)
{
    // Rows beyond kMaxSeparators are dropped. The pointers are kept, not the rows, so the layouts
    // must live as long as the panel draws them.
    mSeparatorCount = ClampTo(count, 0, kMaxSeparators);
    for (int32_t i = 0; i < mSeparatorCount; ++i)
        mSeparatorRows[i] = rows[i];
}

// ------------------------------------------------------------------ refresh

void cTriggerPadEditControls::OnStateChange() { Refresh(); }

// Forgets any question still open: an alert or browser that answers after a refresh finds
// kPendingNone and changes no pad. The sampler is not affected, since its mode is held separately
// in mSamplerMode.
void cTriggerPadEditControls::Refresh()
{
    mPending = kPendingNone;
    cTriggerPad* module = Module();
    if (!module)
        return;
    // Control changes reach the module as posted events; waiting for them keeps the values read
    // below from being older than the last edit.
    module->WaitForEvents();
    const int32_t pad = GetPad();
    cGenStringFixed<128> title;
    title.Printf("%s - Edit pad %02d", InstrumentName(mOwner), int(pad + 1));
    GetTriggerPadUIHost().SetTitle(title.CStr());
    BindControls(pad);
    UpdateVisibility(pad);
}

// Moves every parameter control to the given pad. A control's tag must be set before its value is
// read, since the spin buttons and LED buttons look up their parameter by that tag; a tag left
// from the previous pad would send later edits to the wrong one.
void cTriggerPadEditControls::BindControls(int32_t pad)
{
    cTriggerPad* module = Module();
    for (int32_t knob = 0; knob < kKnobCount; ++knob)
    {
        const uint32_t id = PadParamId(pad, kKnobParams[knob]);
        mKnobs[knob]->SetTag(int32_t(id));
        // Stored values are limited to the knob's range of 0 to 1.
        mKnobs[knob]->SetValue(ClampTo(module->GetParamFloat(id), 0.0f, 1.0f));
    }
    const struct
    {
        cWidget* control;
        int32_t parameter;
    } integers[] = {
        {mTranspose, cTriggerPadData::kParamTranspose}, {mPitch, cTriggerPadData::kParamFineTune},
        {mGroup, cTriggerPadData::kParamChokeGroup},    {mDirection, cTriggerPadData::kParamDirection},
        {mKeyMode, cTriggerPadData::kParamTriggerMode},
    };
    for (const auto& binding : integers)
        binding.control->SetTag(int32_t(PadParamId(pad, binding.parameter)));
    for (cWidgetSpinButton* spin : {mTranspose, mPitch})
    {
        spin->SetValue(module->GetParamInt(uint32_t(spin->GetTag())));
        cGenStringFixed<16> text;
        text.Printf("%d", int(spin->GetValue()));
        spin->SetText(text.CStr());
    }
    // The stored number is limited to the positions the button has.
    for (cTriggerPadButton* button :
         {static_cast<cTriggerPadButton*>(mGroup), static_cast<cTriggerPadButton*>(mDirection),
          static_cast<cTriggerPadButton*>(mKeyMode)})
        button->value = ClampTo(module->GetParamInt(uint32_t(button->GetTag())), button->minimum, button->maximum);

    const cTriggerPadData& record = module->GetActiveSet().pads[pad];
    cGenStringFixed<80> text;
    // Pad 4 named "Snare" reads "05. Snare". Copy and AskPaste quote this text in their messages.
    text.Printf("%02d. %s", int(pad + 1), PadName(record));
    mPadSelector->SetText(text.CStr());
}

// Cancels input on a control before it disappears, so a press in progress does not stay with a
// button that can no longer be seen.
void cTriggerPadEditControls::ShowControl(cWidget* control, bool show)
{
    if (!show && control->IsVisible())
        control->CancelInputRecursive(true);
    control->SetVisible(show);
}

// Offers the actions that can work on this pad. Edit and record need a sampler in the host, and
// auto BPM needs a loaded sample longer than the minimum.
void cTriggerPadEditControls::UpdateVisibility(int32_t pad)
{
    cTriggerPad* module = Module();
    const cSample* sample = module->GetSample(pad);
    const bool sampler = GetTriggerPadUIHost().HasSampler();
    ShowControl(mActions[kActionEdit], sampler && sample);
    ShowControl(mActions[kActionRecord], sampler);
    ShowControl(mActions[kActionAutoBpm], sample && sample->GetDuration() > kAutoBpmMinimumSeconds);
    ShowControl(mActions[kActionPaste], mClipboardSource >= 0);
    // Tests the path in the record, not the loaded sample, so a pad whose file did not load can
    // still be cleared.
    ShowControl(mActions[kActionClear], !module->GetActiveSet().pads[pad].samplePath.IsEmpty());
}

// ------------------------------------------------------------------ actions

void cTriggerPadEditControls::OnAction(int32_t, cWidget* button)
{
    if (!Module())
        return;
    MarkProjectModified();
    // Fixed here for the whole action: the dialogs answer later, when the selector may show
    // another pad.
    mActionPad = GetPad();
    switch (button->GetTag())
    {
    case kActionClear:
        AskClear();
        break;
    case kActionCopy:
        Copy();
        break;
    case kActionPaste:
        AskPaste();
        break;
    case kActionLoad:
        Load();
        break;
    case kActionEdit:
        OpenSampler(false);
        break;
    case kActionRecord:
        OpenSampler(true);
        break;
    case kActionAutoBpm:
        FitToTempo();
        break;
    default:
        break;
    }
}

void cTriggerPadEditControls::AskClear()
{
    cWidgetAlert* alert = GetTriggerPadUIHost().GetAlert();
    if (!alert)
        return;
    // Set before the alert is shown, because OnAlertDone uses it to tell a clear from a paste.
    mPending = kPendingClear;
    cTriggerPadData record;
    Module()->GetPad(mActionPad, record);
    cGenStringFixed<64> title;
    title.Printf("Clear Pad %02d", int(mActionPad + 1));
    alert->Reset(kAlertStyle);
    alert->SetName(title.CStr());
    alert->firstLine.Printf("Unload sample '%s'?", record.name.CStr());
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cTriggerPadEditControls::OnAlertDone));
}

// Takes the pad's record, not its audio, so later edits to the source pad do not change what is
// pasted. The paste itself loads the sample again from the recorded path.
void cTriggerPadEditControls::Copy()
{
    Module()->GetPad(mActionPad, mClipboard);
    // Also marks the clipboard as filled: a negative value means nothing has been copied and keeps
    // PASTE hidden.
    mClipboardSource = mActionPad;
    cGenStringFixed<128> message;
    message.Printf("Copied '%s'", mPadSelector->GetText());
    GetTriggerPadUIHost().ShowStatusMessage(message.CStr(), kMessageSeconds);
    // Shown at once, as copying does not mark the panel for a refresh.
    ShowControl(mActions[kActionPaste], true);
}

void cTriggerPadEditControls::AskPaste()
{
    cWidgetAlert* alert = GetTriggerPadUIHost().GetAlert();
    if (mClipboardSource < 0 || !alert)
        return;
    mPending = kPendingPaste;
    cGenStringFixed<256> title;
    alert->Reset(kPasteStyle);
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    // A named record gives three answers: OK for a new copy of the file, No to share the existing
    // one, and Cancel. Copying pad 2 named "Kick" onto pad 4 named "Snare" asks "Paste '3. Kick'
    // to '05. Snare'".
    if (!mClipboard.name.IsEmpty())
    {
        title.Printf("Paste '%d. %s' to '%s'", int(mClipboardSource + 1), mClipboard.name.CStr(),
                     mPadSelector->GetText());
        alert->firstLine.AssignCStr("Do you wish to make a new copy of the sample?");
        alert->SetButton(kAlertNo, "No");
    }
    else
    {
        // Here there is no No button, so the choice is just to overwrite or to cancel.
        title.Printf("Paste '%d. <EMPTY>' to '%s'", int(mClipboardSource + 1), mPadSelector->GetText());
        alert->firstLine.AssignCStr("Do you wish to overwrite the pad's current settings?");
    }
    alert->SetName(title.CStr());
    alert->Show(cDelegate(this, &cTriggerPadEditControls::OnAlertDone));
}

// Takes the pending question and clears it first, so one answer is used once. For a paste, OK asks
// for a fresh copy and No reuses the file; if the question was dropped meanwhile, the pad is only
// redrawn.
void cTriggerPadEditControls::OnAlertDone(int32_t button, cWidgetAlert*)
{
    const int32_t pending = mPending;
    mPending = kPendingNone;
    cTriggerPad* module = Module();
    if (!module)
        return;
    if (pending == kPendingClear && button == kAlertOK)
        module->ClearPad(mActionPad);
    else if (pending == kPendingPaste && button != kAlertCancel)
        Paste(button == kAlertOK);
    RefreshPadShown();
}

// The pad takes the copied record and then its sample: a fresh copy in
// the project folder, or the same file. Its own record is kept until the
// sample has loaded, so a failure leaves the pad as it was; an empty record
// leaves it empty and silent.
void cTriggerPadEditControls::Paste(bool freshCopy)
{
    cTriggerPad* module = Module();
    // With no sample to load there is no job: the pad is cleared and then takes the remaining
    // settings at once.
    if (mClipboard.samplePath.IsEmpty())
    {
        module->ClearPad(mActionPad);
        module->SetPad(mActionPad, mClipboard);
        return;
    }
    // Starts out equal to the source, which means no file is copied. It stays so if sharing was
    // chosen or the host has no project folder.
    cGenStringFixed<260> destination(mClipboard.samplePath);
    const char* projectFolder = GetTriggerPadUIHost().GetProjectFolder();
    if (freshCopy && projectFolder)
    {
        destination.AssignCStr(projectFolder);
        PathAppend(destination, PathGetFileName(mClipboard.samplePath));
        // The copy keeps the source's file name unless the project folder calls for another, so it
        // does not land on an existing file.
        MakeUniqueSampleFileName(destination);
    }
    // Must come before SetPad, which overwrites the record that OnJobDone puts back after a failed
    // load.
    module->GetPad(mActionPad, mPasteKept);
    module->SetPad(mActionPad, mClipboard);
    StartLoadJob(mClipboard.samplePath.CStr(), destination.CStr(), true);
}

void cTriggerPadEditControls::Load()
{
    cTriggerPadUIHost& host = GetTriggerPadUIHost();
    cTriggerPadBrowserRequest request;
    request.title = "Load Sample";
    request.rootFolder = "User";
    const cTriggerPadData& record = Module()->GetActiveSet().pads[mActionPad];
    // Browsing starts at the pad's present sample, or in the last folder used when the pad has
    // none.
    if (record.samplePath.IsEmpty())
        request.path.AssignCStr(host.GetLastFolder());
    else
        request.path.Assign(record.samplePath);
    request.AddFileType("wav", nullptr);
    request.flags = 0x19;
    // Pending is set only if the browser opened; otherwise no answer is expected.
    if (host.ShowFileBrowser(request, cDelegate(this, &cTriggerPadEditControls::OnBrowserDone)))
        mPending = kPendingLoad;
}

void cTriggerPadEditControls::OnBrowserDone(int32_t result, const char* path)
{
    const int32_t pending = mPending;
    mPending = kPendingNone;
    // Acts only on a result of 1 with a path, and only if no refresh has dropped the request
    // since.
    if (pending != kPendingLoad || result != 1 || !path || !*path || !Module())
        return;
    GetTriggerPadUIHost().SetLastFolder(path);
    // Equal paths load the file where it lies, without a copy into the project.
    StartLoadJob(path, path, false);
}

void cTriggerPadEditControls::OpenSampler(bool record)
{
    cTriggerPadUIHost& host = GetTriggerPadUIHost();
    if (!host.HasSampler())
        return;
    // Two fields hold the mode because Refresh clears mPending while the sampler may still be
    // open; OnSamplerDone goes by mSamplerMode.
    mPending = mSamplerMode = record ? kPendingRecord : kPendingEdit;
    // Said where the recording is started, since keeping it changes more than the sample.
    cGenStringFixed<256> note;
    if (record)
        note.Printf("When kept, the new sample replaces the sample of pad %02d,\n"
                    "resets its volume and pan to 0.5 and its transpose,\n"
                    "fine tune, attack, release and direction to 0.",
                    int(mActionPad + 1));
    // A recording starts with no sample, an edit with the pad's current one.
    host.ShowSampler(record ? nullptr : Module()->GetSample(mActionPad), note.CStr(),
                     cDelegate(this, &cTriggerPadEditControls::OnSamplerDone));
}

void cTriggerPadEditControls::OnSamplerDone(int32_t result, const char* path)
{
    // Read before both fields are cleared, since the mode still decides below whether the pad's
    // settings are reset.
    const int32_t mode = mSamplerMode;
    mSamplerMode = mPending = kPendingNone;
    cTriggerPad* module = Module();
    if (mode == kPendingNone || result != 1 || !path || !*path || !module)
        return;
    // Lets changes posted earlier finish before the sample is replaced.
    module->WaitForEvents();
    module->ImportPadSample(mActionPad, path, path);
    // An edited sample keeps the pad's settings; only a recording resets them. This list and the
    // note in OpenSampler must name the same parameters.
    if (mode == kPendingRecord)
    {
        // A recording starts from a neutral pad.
        for (int32_t parameter : {cTriggerPadData::kParamVolume, cTriggerPadData::kParamPan})
            PostFloat(PadParamId(mActionPad, parameter), 0.5f);
        for (int32_t parameter : {cTriggerPadData::kParamAttack, cTriggerPadData::kParamRelease})
            PostFloat(PadParamId(mActionPad, parameter), 0.0f);
        for (int32_t parameter :
             {cTriggerPadData::kParamFineTune, cTriggerPadData::kParamTranspose, cTriggerPadData::kParamDirection})
            Post(PadParamId(mActionPad, parameter), 0);
    }
    RefreshPadShown();
}

// Marks the pad grid as well as this panel, since the grid shows the same pad; either the owner or
// its grid may be absent.
void cTriggerPadEditControls::RefreshPadShown()
{
    ModifyFlags(kWidgetStateDirty, 0, false);
    if (cTriggerPadWidget* grid = mOwner ? mOwner->GetPadGrid() : nullptr)
        grid->ModifyFlags(kWidgetStateDirty, 0, false);
}

// Re-pitches a loop to fill the nearest power-of-two count of bars at the
// song's tempo.
void cTriggerPadEditControls::FitToTempo()
{
    // With 4 beats at tempo 120 a bar lasts 2 s. A loop of 3.6 s gives 1.8 for one bar, 0.9 for
    // two and 0.45 for four, so two bars win. 12 * log2(0.9) is about -1.82 semitones: transpose
    // -2, and fine tune 0.176 * 50, cut to 8. Played about 0.9 times as fast, the loop fills 4 s.
    const cSample* sample = Module()->GetSample(mActionPad);
    if (!sample)
        return;
    const double length = sample->GetDuration();
    const double bar = double(gTransport.beatsPerBar.load()) * 60.0 / double(gTransport.tempo.load());
    double ratio = length / bar;
    for (int32_t bars : kBarCounts)
    {
        const double candidate = length / (double(bars) * bar);
        // The strict comparison keeps the smaller number of bars when two are equally close.
        if (std::fabs(candidate - 1.0) < std::fabs(ratio - 1.0))
            ratio = candidate;
    }
    const double semitones = 12.0 * std::log2(ratio);
    const double transpose = std::round(semitones);
    // A tempo, beat count or length of 0 makes the logarithm infinite; like a shift beyond the
    // limit, that leaves the pad unchanged.
    if (!std::isfinite(transpose) || std::fabs(transpose) > cTriggerPadData::kTransposeLimit)
        return;
    // Fine tune is counted in fiftieths of a semitone. Rounding leaves at most half a semitone, so
    // the result stays within -25 to 25.
    const int32_t fine = int32_t((semitones - transpose) * 50.0);
    // The spin buttons' tags belong to the pad shown, which is still mActionPad because OnAction
    // has just read it from the selector.
    for (const auto& [spin, value] : {std::pair{mTranspose, int32_t(transpose)}, std::pair{mPitch, fine}})
    {
        spin->SetValue(value);
        OnSpinControl(value, spin);
    }
}

// ----------------------------------------------------------------- load job

void cTriggerPadEditControls::StartLoadJob(const char* source, const char* destination, bool paste)
{
    // The job belongs to this panel until OnJobDone deletes it.
    auto* job = new cJobLoadSample(Module(), mActionPad, source, destination, paste);
    // The panel waits for its job's completion.
    AddRef();
    cWidgetProgress* overlay = GetTriggerPadUIHost().GetProgress();
    // A host without a progress overlay gets the load done on the spot, followed by the same
    // completion call, so the job and the added reference are released either way.
    if (!overlay)
    {
        JobQueue::RunJob(job, nullptr);
        OnJobDone(job, nullptr);
        return;
    }
    overlay->Setup(0);
    overlay->SetName("Loading Sample");
    overlay->SetJob(job);
    overlay->Start(cDelegate(this, &cTriggerPadEditControls::OnJobDone));
}

void cTriggerPadEditControls::ShowLoadFailed(const char* reason)
{
    cWidgetAlert* alert = GetTriggerPadUIHost().GetAlert();
    if (!alert)
        return;
    alert->Reset(kPasteStyle);
    alert->SetName("Load Failed");
    alert->firstLine.AssignCStr(reason);
    alert->SetButton(kAlertOK, "OK");
    // The empty delegate means that nothing waits for the answer.
    alert->Show(cDelegate());
}

void cTriggerPadEditControls::OnJobDone(cWidgetProgress::cJob* finished, cWidgetProgress*)
{
    auto* job = static_cast<cJobLoadSample*>(finished);
    // A failed paste puts back the record Paste kept. A failed plain load has nothing to restore,
    // as its settings were not replaced beforehand.
    if (job->paste && !job->result)
        job->module->SetPad(job->pad, mPasteKept);
    if (!job->result)
    {
        // The reason is a string inside the job, so the alert must be filled before the job is
        // deleted.
        ShowLoadFailed(job->errorText.CStr());
    }
    else if (!job->paste)
    {
        cGenStringFixed<300> message;
        message.Printf("Loaded Sample '%s'", SampleTitle(job->source.CStr()).CStr());
        GetTriggerPadUIHost().ShowStatusMessage(message.CStr(), kLoadedMessageSeconds);
    }
    delete job;
    ModifyFlags(kWidgetStateDirty, 0, false);
    if (mOwner)
        mOwner->ModifyFlags(kWidgetStateDirty, 0, true);
    // Gives back the reference StartLoadJob took. It may be the last one, so no member may be
    // touched after it.
    Release();
}

// ------------------------------------------------------------------ drawing

bool cTriggerPadEditControls::Draw(cDrawList& list)
{
    // The background goes first so that the lines, captions and map lie on top of it.
    list.DrawNinePatch(GetRect(), &gTex8888AtlasTable[TriggerPadSprite::kPanelBackground], nullptr, 0xffffffffu, true);
    DrawSeparators(list);
    DrawHeaders(list);
    DrawPadMap(list);
    return false;
}

void cTriggerPadEditControls::DrawSeparators(cDrawList& list)
{
    const cAtlasSprite* separator = &gTex8888AtlasTable[TriggerPadSprite::kSeparator];
    // Draws one line between each pair of neighbouring rows, so none for zero rows or one.
    for (int32_t i = 0; i + 1 < mSeparatorCount; ++i)
    {
        const cRect above = mSeparatorRows[i]->GetRect(), below = mSeparatorRows[i + 1]->GetRect();
        // Rounding down puts the centre on a whole coordinate: rows ending at 100 and starting at
        // 107 give 103, not 103.5.
        const float y = std::floor((above.yMax + below.yMin) * 0.5f);
        const cRect line = {above.xMin, y - separator->height * 0.5f, above.xMax, y + separator->height * 0.5f};
        list.DrawThreePatchH(line, separator, nullptr, 0xffffffffu);
    }
}

// "PAD" over CLEAR to PASTE, "SAMPLE" over LOAD to RECORD.
void cTriggerPadEditControls::DrawHeaders(cDrawList& list)
{
    const struct
    {
        const char* text;
        int32_t first, last;
    } headers[] = {{"PAD", kActionClear, kActionPaste}, {"SAMPLE", kActionLoad, kActionRecord}};
    const cFontHandle& font = mOwner->GetCaptionFont();
    for (const auto& header : headers)
    {
        // Only the outer two buttons are measured, so the actions of a group must stand side by
        // side in order, from first to last.
        const cRect first = mActions[header.first]->GetRect(), last = mActions[header.last]->GetRect();
        const float y = first.yMin - 3.0f;
        list.FillRect({first.xMin, y, last.xMax, y + 1.0f}, cTriggerPadButton::kLabelColour);
        list.GetTextBatch().DrawTextAligned((first.xMin + last.xMax) * 0.5f, y - 1.0f, list.depth, font,
                                            cTriggerPadButton::kLabelColour, kTextAlignCentreX | kTextAlignBottom,
                                            header.text);
    }
}

// A 4 x 4 map of the pads beside the selector, the edited one marked.
void cTriggerPadEditControls::DrawPadMap(cDrawList& list)
{
    constexpr float kSquare = 4.0f, kPitch = 5.0f;
    const cRect selector = mPadSelector->GetRect();
    // Four rows at a pitch of 5 make 20, so starting 10 above the selector's centre centres the
    // map on it.
    const float left = selector.xMax + 4.0f, top = RectCentre(selector).Y - 2.0f * kPitch;
    const int32_t edited = GetPad();
    for (int32_t pad = 0; pad < cTriggerPad::kPadCount; ++pad)
    {
        // Rows count upwards, with pad 0 at the bottom left. Pad 5 lands at left + 5, top + 10,
        // and pad 15 at left + 15, top + 0.
        const float x = left + float(pad % 4) * kPitch, y = top + float(3 - pad / 4) * kPitch;
        list.FillRect({x, y, x + kSquare, y + kSquare}, pad == edited ? 0xff2424f0u : 0xff505050u);
    }
}
