/*
 * Edits one output bus through four knobs, a filter switch and a filter type selector, shown in
 * one of two arrangements built up front. SetBus writes the bus's parameter ids into the controls'
 * tags, and the handlers and refresh code read the ids back from there, so the panel means nothing
 * until a bus is set. The sends and cutoff post module events and are polled on every draw. The
 * switch, type and Q go through the base panel's handlers and are reread on a state change.
 */
#include "instruments/pads/ui/TriggerPadPanelOutput.h"

#include "audio/AudioEvent.h"
#include "base/ProjectModified.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/pads/TriggerPadOutput.h"
#include "instruments/pads/ui/TriggerPadButtons.h"
#include "instruments/pads/ui/TriggerPadFactories.h"
#include "instruments/pads/ui/TriggerPadLayout.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "instruments/pads/ui/TriggerPadTile.h"
#include "instruments/pads/ui/TriggerPadUI.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "sequencer/Sequencer.h"
#include "ui/ControlHelpers.h"
#include "ui/DrawHelpers.h"
#include "ui/WidgetKnob.h"

using namespace TriggerPadLayout;

namespace
{
// Indexed by eKnob, so the order here must follow that enum.
const char* const kKnobLabels[cTriggerPadPanelOutput::kKnobCount] = {"SEND 1", "SEND 2", "CUTOFF", "Q"};
constexpr float kLabelSize = 9.0f;
constexpr float kBoxMargin = 6.0f;
// Above the knobs' labels: the bus's name, clear of the box's rim and of
// the labels under it.
constexpr float kCaptionRoom = 30.0f;
// A single bus needs no name, its button below is lit: the first knobs'
// labels alone stand above them.
constexpr float kTallCaptionRoom = 15.0f;
// Between the switches and the knobs under them: the switches' labels
// below them, a line's room, and the knobs' labels above, so that each
// reads as its own control's and not as one caption of two lines.
constexpr float kTallLabelsRoom = 34.0f;
// The knobs' rims leave room of their own at the bottom.
constexpr float kTallBottomMargin = 1.0f;
// Indexed by the bus clamped to 0..2, so an unset bus of -1 reads as the first name.
const char* const kBusNames[] = {"BUS 1", "BUS 2", "BUS 3"};

// Gives the pad-set id of a bus setting. These ids are read with GetParamInt and GetParamFloat,
// while the first three knobs carry module-parameter numbers read with GetParamValue, so the two
// kinds of tag must not be mixed.
uint32_t OutputParamId(int32_t bus, int32_t parameter)
{
    return cTriggerPad::MakeSetId(cTriggerPadSet::MakeAddress(cTriggerPadSet::kKindOutput, bus, parameter));
}
} // namespace

cTriggerPadPanelOutput::cTriggerPadPanelOutput(cTriggerPadUI* owner) : cTriggerPadPanel(owner)
{
    // The knobs below kModuleKnobCount are the module parameters and take the event-posting
    // handlers; Q, the last, uses the base panel's handler. A new knob has to be placed in eKnob
    // on the right side of that limit.
    for (int32_t knob = 0; knob < kKnobCount; ++knob)
    {
        mKnobs[knob] = CreatePadKnob(0);
        mKnobs[knob]->SetName(kKnobLabels[knob]);
        mKnobs[knob]->captionStyle.font.Select(kLabelSize);
        // The knob factory's light label colour: the panel is dark under it,
        // as under "FILTER" and "TYPE".
        if (knob < kModuleKnobCount)
        {
            mKnobs[knob]->valueDelegate = cDelegate(this, &cTriggerPadPanelOutput::OnModuleKnob);
            mKnobs[knob]->touchDelegate = cDelegate(this, &cTriggerPadPanelOutput::OnKnobHeld);
        }
        else
        {
            mKnobs[knob]->valueDelegate = cDelegate(this, &cTriggerPadPanel::OnFloatControl);
        }
        AddChild(mKnobs[knob]);
        // The panel keeps the knob alive as its child from here on; mKnobs is a plain pointer to
        // it.
        mKnobs[knob]->Release();
    }
    mFilter = new cTriggerPadButton1LED("FILTER");
    mFilter->maximum = 1;
    mFilterType = new cTriggerPadButton3LED("TYPE", false);
    // OnStateChange clamps the stored type to these same limits.
    mFilterType->minimum = cTriggerPadFilterSettings::kTypeLowPass;
    mFilterType->maximum = cTriggerPadFilterSettings::kTypeHighPass;
    const char* types[] = {"LP", "BP", "HP"};
    for (int32_t position = 0; position < 3; ++position)
        mFilterType->SetCaption(position, types[position]);
    for (cTriggerPadButton* button :
         {static_cast<cTriggerPadButton*>(mFilter), static_cast<cTriggerPadButton*>(mFilterType)})
    {
        button->clickDelegate = cDelegate(this, &cTriggerPadPanel::OnIntControl);
        AddChild(button);
        button->Release();
    }
    // The layouts wrap the controls, so they can be built only once all six exist.
    BuildLayouts();
    UseShortLayout(false);
}

cTriggerPadPanelOutput::~cTriggerPadPanelOutput()
{
    // The widget deletes the arrangement in use; the other is ours.
    delete (mUsesShort ? mTall : mShort);
}

// Both trees wrap the same six controls in items of their own, so switching between them moves the
// controls without creating them again. The number given to each Row or Column equals the count of
// items added to it, gaps included; keep the two in step.
void cTriggerPadPanelOutput::BuildLayouts()
{
    // Puts two items on a line with equal stretching gaps before, between and after them. That
    // makes five entries, so the line passed in must be made for five.
    auto pair = [](cLayoutLinear* line, cLayoutItem* first, cLayoutItem* second) {
        line->AddItem(Gap(1.0f));
        line->AddItem(first);
        line->AddItem(Gap(1.0f));
        line->AddItem(second);
        line->AddItem(Gap(1.0f));
        return line;
    };
    mTallBox = Column(6);
    SetMargins(mTallBox, kBoxMargin, kTallCaptionRoom, kBoxMargin, kTallBottomMargin);
    mTallBox->AddItem(pair(Row(5), Item(mKnobs[kKnobSend1]), Item(mKnobs[kKnobSend2])));
    mTallBox->AddItem(Gap(0.3f));
    mTallBox->AddItem(pair(Row(5), Item(mFilter), Item(mFilterType)));
    mTallBox->AddItem(FixedGap(kTallLabelsRoom));
    mTallBox->AddItem(Gap(0.3f));
    mTallBox->AddItem(pair(Row(5), Item(mKnobs[kKnobCutoff]), Item(mKnobs[kKnobQ])));
    mTall = Column(1);
    mTall->AddItem(mTallBox);

    // Three columns' worth of controls share one row here: the sends stacked, the switch over the
    // type, then cutoff and Q side by side.
    cLayoutLinear* sends = Column(3);
    sends->AddItem(Item(mKnobs[kKnobSend1]));
    sends->AddItem(Gap(0.2f));
    sends->AddItem(Item(mKnobs[kKnobSend2]));
    cLayoutLinear* filter = pair(Column(5), Item(mFilter), Item(mFilterType));
    mShortBox = Row(8);
    SetMargins(mShortBox, kBoxMargin, kCaptionRoom, kBoxMargin, kBoxMargin);
    mShortBox->AddItem(sends);
    mShortBox->AddItem(Gap(0.5f));
    mShortBox->AddItem(filter);
    mShortBox->AddItem(Gap(0.5f));
    mShortBox->AddItem(Item(mKnobs[kKnobCutoff]));
    mShortBox->AddItem(Gap(0.5f));
    mShortBox->AddItem(Item(mKnobs[kKnobQ]));
    mShortBox->AddItem(Gap(0.5f));
    mShort = Column(1);
    mShort->AddItem(mShortBox);
}

void cTriggerPadPanelOutput::UseShortLayout(bool shortLayout)
{
    // mUsesShort starts out false, so comparing the flag alone would make the constructor's
    // request for the tall layout return with no layout set. Testing for a layout as well lets
    // that first call through.
    if (GetLayout() && shortLayout == mUsesShort)
        return;
    // The flag must name the tree handed to the widget, because the destructor deletes the other
    // one and Draw takes the box from it.
    mUsesShort = shortLayout;
    SetLayout(shortLayout ? mShort : mTall);
    ModifyFlags(kWidgetLayoutDirty, 0, true);
}

void cTriggerPadPanelOutput::SetBus(int32_t bus)
{
    // mBus starts at -1, so the first real bus gets past this test and fills in the tags.
    if (bus == mBus)
        return;
    // The handlers read a knob's tag at the moment they are called. Input has to end before the
    // tags change, or a touch begun on one bus's parameter would be let go under another's.
    CancelInputRecursive(true);
    mBus = bus;
    // Relies on the module numbering a bus's send 1, send 2 and cutoff consecutively, in eKnob
    // order: the cutoff's tag is Send1Param(bus) + 2.
    for (int32_t knob = 0; knob < kModuleKnobCount; ++knob)
        mKnobs[knob]->SetTag(cTriggerPad::Send1Param(bus) + knob);
    mKnobs[kKnobQ]->SetTag(int32_t(OutputParamId(bus, cTriggerPadOutput::kParamQ)));
    mFilter->SetTag(int32_t(OutputParamId(bus, cTriggerPadOutput::kParamEnable)));
    mFilterType->SetTag(int32_t(OutputParamId(bus, cTriggerPadOutput::kParamType)));
    // Makes OnStateChange load the new bus's values into the controls.
    ModifyFlags(kWidgetStateDirty, 0, true);
}

int32_t cTriggerPadPanelOutput::Slot() const
{
    cTriggerPadInstrument* instrument = mOwner ? mOwner->GetInstrument() : nullptr;
    return instrument ? instrument->GetSlot() : -1;
}

// The sends and cutoff go to the bus and to the song, which records them.
void cTriggerPadPanelOutput::OnModuleKnob(float value, cWidgetKnob* knob)
{
    MarkProjectModified();
    cTriggerPad* module = Module();
    if (!module)
        return;
    cAudioEvent event;
    event.type = kAudioEventModuleParam;
    event.slot = uint8_t(Slot());
    event.wordA = 0;
    // The parameter number travels in wordB here, but in wordA in the touch event that OnKnobHeld
    // sends.
    event.wordB = uint32_t(knob->GetTag());
    event.valueF = value;
    module->PostEvent(event);
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->PostEvent(event);
}

// While a knob is held its recorded values are not played back.
void cTriggerPadPanelOutput::OnKnobHeld(int32_t held, cWidgetKnob* knob)
{
    cSequencer* sequencer = cSequencer::GetInstance();
    if (!Module() || !sequencer)
        return;
    cAudioEvent event;
    event.type = kAudioEventParamTouch;
    event.slot = uint8_t(Slot());
    event.wordA = uint32_t(knob->GetTag());
    // 1 while the knob is held, 0 once it is let go.
    event.wordB = uint32_t(held != 0);
    sequencer->PostEvent(event);
}

void cTriggerPadPanelOutput::RefreshKnob(int32_t index, bool forced)
{
    cWidgetKnob* knob = mKnobs[index];
    cTriggerPad* module = Module();
    // The touch test comes before the changed bit is taken. A value that changes while the user
    // holds the knob thus keeps its bit and shows at the first draw after release.
    if (!module || (!forced && knob->IsTouching()))
        return;
    const int32_t parameter = knob->GetTag();
    if (!forced && !module->TakeChangedBit(parameter))
        return;
    // A tag outside the module's parameters shows as zero instead of being looked up.
    knob->SetValue(parameter >= 0 && parameter < module->GetParamCount() ? module->GetParamValue(parameter) : 0.0f);
}

void cTriggerPadPanelOutput::OnStateChange()
{
    cTriggerPad* module = Module();
    // Before the first SetBus the tags hold no ids to read.
    if (!module || mBus < 0)
        return;
    // Changes posted a moment ago must have reached the module, or the controls would jump back to
    // the old values.
    module->WaitForEvents();
    for (int32_t knob = 0; knob < kModuleKnobCount; ++knob)
        RefreshKnob(knob, true);
    // The button's maximum is 1, so any nonzero setting is brought down to 1.
    mFilter->value = module->GetParamInt(uint32_t(mFilter->GetTag())) != 0 ? 1 : 0;
    mFilterType->value =
        ClampTo(module->GetParamInt(uint32_t(mFilterType->GetTag())), mFilterType->minimum, mFilterType->maximum);
    mKnobs[kKnobQ]->SetValue(module->GetParamFloat(uint32_t(mKnobs[kKnobQ]->GetTag())));
}

bool cTriggerPadPanelOutput::Draw(cDrawList& list)
{
    const cRect box = (mUsesShort ? mShortBox : mTallBox)->GetRect();
    // The bus's colour rims a plain panel, which keeps the labels readable.
    list.DrawNinePatch(box, &gTex8888AtlasTable[TriggerPadSprite::kPanelBackground], nullptr, 0xffffffffu, true);
    list.DrawNinePatch(box, &gTex8888AtlasTable[TriggerPadSprite::kBusPanelBackground], nullptr,
                       cTriggerPadTile::BusTextColour(mBus), true);
    // Which bus this is, where three stand one above the other.
    if (mUsesShort)
        list.GetTextBatch().DrawText(box.xMin + kBoxMargin, box.yMin + kBoxMargin, list.depth, mOwner->GetCaptionFont(),
                                     cTriggerPadTile::BusCaptionColour(mBus), kBusNames[ClampTo(mBus, 0, 2)]);
    // Polled before the children are drawn, so a value moved by automation shows in this same
    // frame.
    for (int32_t knob = 0; knob < kModuleKnobCount; ++knob)
        RefreshKnob(knob, false);
    DrawChildren(list);
    // Drawn after the children so that the markers lie on top of the knobs.
    for (int32_t knob = 0; knob < kModuleKnobCount; ++knob)
        if (mKnobs[knob]->IsVisible())
        {
            const cVector2 centre = RectCentre(mKnobs[knob]->knobImage.layoutRect);
            DrawRecordBlinkMarker(list, centre.X, centre.Y);
        }
    return true;
}
