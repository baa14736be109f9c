/*
 * Builds the five filter controls in one row and carries their values between the widgets and the
 * module. OnStateChange reads the parameters into the widgets and tags cutoff, Q and key tracking
 * with their ids, because these three report to the handlers shared by all panels, which receive
 * only a value and the sender. Type and slope have handlers here that limit the value and post it
 * under an id built on the spot, so they need no tag.
 */
#include "instruments/synth/ui/AnalogueSynthStripFilter.h"

#include <algorithm>

#include "audio/AudioEvent.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "render/FontHandle.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"
#include "ui/WidgetSpinButton.h"

namespace
{
// The parameter's value is the index into this list, so the order is fixed: 1 shows LP. The last
// index must stay equal to kHighestType.
const char* const kTypeNames[] = {"OFF", "LP", "BP", "HP"};
// Positions of the parameters inside the filter group. They go into the ids, so they have to agree
// with the module's numbering; 4 has no control on this strip.
constexpr int32_t kTypeIndex = 0;
constexpr int32_t kSlopeIndex = 1;
constexpr int32_t kCutoffIndex = 2;
constexpr int32_t kQIndex = 3;
constexpr int32_t kTrackIndex = 5;
constexpr uint32_t kSpinStyle = 17;
constexpr int32_t kToggleMode = 2;
constexpr int32_t kToggleStyle = 3;
constexpr uint32_t kTrackFlags = 0x40000;
constexpr float kSideMargin = 17.0f;
constexpr float kTrackMargin = 12.0f;

uint32_t FilterId(int32_t index) { return MakeSynthParamId(kSynthParamSingle, kSingleGroupFilter, index); }
} // namespace

cAnalogueSynthStripFilter::cAnalogueSynthStripFilter(cAnalogueSynthUI* owner, int32_t)
    : cAnalogueSynthPanel(owner, kSingleGroupFilter)
{
    mType = CreateSynthSpin(kSpinStyle);
    mType->minimum = 0;
    mType->maximum = kHighestType;
    // The count is one more than the highest type: values 0 to 3 make four names.
    mType->SetLabelWidth(kTypeNames, kHighestType + 1);
    mType->valueDelegate.Bind(this, &cAnalogueSynthStripFilter::OnTypeChanged);
    mSlope = CreateSynthButton(kToggleMode, kToggleStyle);
    mSlope->SetName("24dB/Oct");
    mSlope->clickDelegate.Bind(this, &cAnalogueSynthStripFilter::OnSlopeChanged);
    mCutoff = CreateSynthKnob("CUTOFF", 0);
    mCutoff->valueDelegate.Bind(this, &cAnalogueSynthPanel::OnFloatChanged);
    mQ = CreateSynthKnob("Q", 0);
    mQ->valueDelegate.Bind(this, &cAnalogueSynthPanel::OnFloatChanged);
    mTrackKeys = CreateSynthLEDButton(1, kTrackFlags);
    mTrackKeys->SetName("TRACK KEYS");
    mTrackKeys->clickDelegate.Bind(this, &cAnalogueSynthPanel::OnIntChanged);
    SetTouchMargins(mTrackKeys, kTrackMargin, kTrackMargin, kTrackMargin, kTrackMargin);
    AddChild(mType);
    AddChild(mSlope);
    AddChild(mCutoff);
    AddChild(mQ);
    AddChild(mTrackKeys);
    BuildLayout();
}

cAnalogueSynthStripFilter::~cAnalogueSynthStripFilter()
{
    mCutoff->Release();
    mQ->Release();
    mType->Release();
    mSlope->Release();
    mTrackKeys->Release();
}

void cAnalogueSynthStripFilter::BuildLayout()
{
    // Nine items follow: five controls and the four gaps between them. The gaps have equal
    // stretch, so they share the spare width evenly.
    auto* row = new cLayoutLinear(kAxisX, 9);
    row->margins[0].value = kSideMargin;
    row->margins[1].value = CaptionHeight() + 5.0f;
    // The last lamp's name is wider than the lamp: it keeps the margin too.
    const float nameOverhang = std::max(
        0.0f, 0.5f * (mTrackKeys->labelStyle.font.GetTextWidth(mTrackKeys->GetName()) - PreferredSizeOf(mTrackKeys).X));
    // Half the excess hangs over on each side of a centred name. A name 80 wide over a lamp 50
    // wide gives 0.5 * 30 = 15 and a margin of 32; a name narrower than the lamp gives 0 and
    // leaves 17.
    row->margins[2].value = kSideMargin + nameOverhang;
    AddWidgetItem(row, mType, kPolicyPref, kPolicyPref);
    AddGapItem(row, 1.0f);
    AddWidgetItem(row, mSlope, kPolicyFixed, kPolicyPref);
    AddGapItem(row, 1.0f);
    AddWidgetItem(row, mCutoff, kPolicyFixed, kPolicyPref);
    AddGapItem(row, 1.0f);
    AddWidgetItem(row, mQ, kPolicyFixed, kPolicyPref);
    AddGapItem(row, 1.0f);
    AddWidgetItem(row, mTrackKeys, kPolicyFixed, kPolicyPref);
    SetLayout(row);
}

// A value the list does not name shows an empty text.
void cAnalogueSynthStripFilter::ShowType(int32_t value)
{
    // The range test comes before the lookup, which would otherwise read outside the list. The
    // spin still receives the value as it is.
    mType->SetText(value >= 0 && value <= kHighestType ? kTypeNames[value] : "");
    mType->SetValue(value);
}

void cAnalogueSynthStripFilter::OnTypeChanged(int32_t value, cWidget*)
{
    ShowType(value);
    // What goes to the module is held to 0 to 3: a 5 would be posted as 3.
    PostToModule(kAudioEventSetIntParam, int32_t(FilterId(kTypeIndex)), std::clamp(value, 0, kHighestType));
}

void cAnalogueSynthStripFilter::OnSlopeChanged(int32_t value, cWidget*)
{
    // Any value other than 0 counts as on, the same rule OnStateChange uses when it reads the
    // slope back.
    PostToModule(kAudioEventSetIntParam, int32_t(FilterId(kSlopeIndex)), value != 0 ? 1 : 0);
}

// The lamps' captions stand on the knobs' line.
void cAnalogueSynthStripFilter::OnLayout()
{
    // The knob is laid out first because its caption rectangle is read right after; the two
    // captions would otherwise be levelled to an old position.
    mCutoff->OnLayout();
    LevelCaption(*mSlope, mCutoff->GetCaptionRect());
    LevelCaption(*mTrackKeys, mCutoff->GetCaptionRect());
}

void cAnalogueSynthStripFilter::OnStateChange()
{
    // The wait stands before the first parameter read, so keep new reads below it.
    WaitForModule();
    mCutoff->SetTag(int32_t(FilterId(kCutoffIndex)));
    mQ->SetTag(int32_t(FilterId(kQIndex)));
    mTrackKeys->SetTag(int32_t(FilterId(kTrackIndex)));
    mTrackKeys->value = ReadParamInt(FilterId(kTrackIndex));
    mCutoff->SetValue(ReadParamFloat(FilterId(kCutoffIndex)));
    mQ->SetValue(ReadParamFloat(FilterId(kQIndex)));
    // Goes through ShowType so that the text and the number change together; nothing is posted
    // back.
    ShowType(ReadParamInt(FilterId(kTypeIndex)));
    mSlope->value = ReadParamInt(FilterId(kSlopeIndex)) != 0 ? 1 : 0;
}

bool cAnalogueSynthStripFilter::Draw(cDrawList&) { return false; }
