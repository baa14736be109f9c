/*
 * Carries edits from controls to the synthesizer module and values back to the controls. The
 * module is looked up afresh through the editor and its instrument on each use, so without a
 * binding posts fail and reads give 0. Posted changes take effect later, which is why a refresh
 * waits for the module before it reads. The caption helpers measure one layout and correct it with
 * a second.
 */
#include "instruments/synth/ui/AnalogueSynthPanel.h"

#include <algorithm>
#include <bit>

#include "audio/AudioEvent.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/ui/AnalogueSynthSprites.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "render/TextBatch.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"

namespace
{
constexpr uint32_t kVerticalAlignMask = 0xf0;

// How far a caption set against the placed rect moves to stand level with
// one set against the line: a caption below its rect starts at the rect's
// bottom, one above it ends at its top.
float ShiftOntoLine(int32_t alignment, const cRect& placed, const cRect& line)
{
    // Just the vertical bits choose the edge to match, and whatever is not below is treated as
    // above. For a caption below, a placed bottom of 50 against a line bottom of 46 gives -4, a
    // move upwards.
    const bool below = (uint32_t(alignment) & kVerticalAlignMask) == kTextAlignBelow;
    return below ? line.yMax - placed.yMax : line.yMin - placed.yMin;
}
} // namespace

cAnalogueSynthPanel::cAnalogueSynthPanel(cAnalogueSynthUI* owner, int32_t group) : mGroup(group), mOwner(owner) {}

bool cAnalogueSynthPanel::Draw(cDrawList& list)
{
    // The background is drawn at this rect, so a stale one is brought up to date first.
    if (GetFlags() & kWidgetRectDirty)
        UpdateRect();
    list.DrawNinePatch(GetRect(), SynthSprite(kSynthPanelBackground), nullptr, 0xffffffffu, true);
    return false;
}

void cAnalogueSynthPanel::SetWide(bool) {}

cAnalogueSynthInstrument* cAnalogueSynthPanel::GetInstrument() const
{
    return mOwner ? mOwner->GetInstrument() : nullptr;
}

cAnalogueSynth* cAnalogueSynthPanel::GetModule() const
{
    cAnalogueSynthInstrument* instrument = GetInstrument();
    return instrument ? instrument->GetSynth() : nullptr;
}

bool cAnalogueSynthPanel::PostToModule(uint8_t type, int32_t wordA, int32_t wordB) const
{
    cAnalogueSynth* module = GetModule();
    if (!module)
        return false;
    cAudioEvent event;
    event.type = type;
    event.wordA = uint32_t(wordA);
    event.wordB = uint32_t(wordB);
    return module->PostEvent(event);
}

void cAnalogueSynthPanel::OnFloatChanged(float value, cWidget* sender)
{
    // The float travels as its bit pattern, not as a converted number: 0.5 is sent as 0x3F000000.
    // The casts through int32_t and back keep the bits.
    PostToModule(kAudioEventSetFloatParam, sender->GetTag(), int32_t(std::bit_cast<uint32_t>(value)));
}

void cAnalogueSynthPanel::OnIntChanged(int32_t value, cWidget* sender)
{
    PostToModule(kAudioEventSetIntParam, sender->GetTag(), value);
}

void cAnalogueSynthPanel::WaitForModule() const
{
    if (cAnalogueSynth* module = GetModule())
        module->WaitForEvents();
}

float cAnalogueSynthPanel::ReadParamFloat(uint32_t id) const
{
    cAnalogueSynth* module = GetModule();
    return module ? std::clamp(module->GetParamFloat(id), 0.0f, 1.0f) : 0.0f;
}

// Unlike ReadParamFloat, this applies no range, so the caller must handle whatever the module
// holds.
int32_t cAnalogueSynthPanel::ReadParamInt(uint32_t id) const
{
    cAnalogueSynth* module = GetModule();
    return module ? module->GetParamInt(id) : 0;
}

float cAnalogueSynthPanel::CaptionHeight() const
{
    constexpr float kFallbackLineHeight = 9.0f;
    const cFontHandle* font = mOwner ? &mOwner->GetLabelFont() : nullptr;
    return font && font->sizeEntry ? font->sizeEntry->size : kFallbackLineHeight;
}

void cAnalogueSynthPanel::LevelCaption(cWidgetButton& button, const cRect& line)
{
    // The first layout places the label so that its rect can be measured, and the second applies
    // the corrected offset. The shift is added to the present offset because it is only the
    // distance still missing.
    button.OnLayout();
    button.labelStyle.offsetY += ShiftOntoLine(button.labelStyle.alignment, button.GetLabelRect(), line);
    button.OnLayout();
}

void cAnalogueSynthPanel::LevelCaption(cWidgetKnob& knob, const cRect& line)
{
    knob.OnLayout();
    knob.captionStyle.offsetY += ShiftOntoLine(knob.captionStyle.alignment, knob.GetCaptionRect(), line);
    knob.OnLayout();
}
