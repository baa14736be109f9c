/*
 * Runs one two-pole filter design over both channels of a block. Events and loaded settings only
 * change mParams and mark what is stale in its changes field; BeginBlock acts on the marks at the
 * start of the next block it lets through, clearing history and recomputing coefficients as
 * needed. FilterBlock then filters in place, with a crossfade when Enable has just changed, and
 * EndBlock records the state that the next block compares with. Process keeps these three in that
 * order.
 */
#include "mixer/Effect1BandFilter.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "audio/AudioBuffer.h"
#include "audio/EffectCrossfade.h"
#include "base/Serialise.h"

namespace
{
constexpr float kCutoffSpan = 2.13f;     // decades from the lowest cutoff to the highest
constexpr float kCutoffBase = 2.079181f; // log10 of the lowest cutoff
constexpr float kPositionPerDecade = 0.46948355f;
constexpr float kQSpan = 11.0f;
constexpr float kPositionPerQ = 0.09090909f;
// A high-pass stands this far below its cutoff.
constexpr float kHighPassOffset = 100.0f;
constexpr float kReportedTop = 16000.0f;

const Base::cEnumEntry kTypeNames[] = {{cOneBandFilterParams::kTypeOff, "OFF"},
                                       {cOneBandFilterParams::kTypeLowPass, "LP"},
                                       {cOneBandFilterParams::kTypeBandPass, "BP"},
                                       {cOneBandFilterParams::kTypeHighPass, "HP"}};
const Base::cEnumTable kTypeTable = {kTypeNames, 4};

// Only the parameter number in the low byte counts.
uint32_t ParamOf(uint32_t id) { return id & 0xffu; }
} // namespace

cEffect1BandFilter::cEffect1BandFilter(cEffectPackage* package) : cEffect(package) {}

// Equal knob steps multiply the cutoff by equal factors: 0 gives 120 Hz, 0.5 about 1394 Hz and 1
// about 16187 Hz.
float cEffect1BandFilter::CutoffFromPosition(float position)
{
    return std::pow(10.0f, kCutoffSpan * std::clamp(position, 0.0f, 1.0f) + kCutoffBase);
}

// Inverts CutoffFromPosition up to 16000 Hz, which reads about 0.998; anything higher reads as a
// full 1.
float cEffect1BandFilter::PositionFromCutoff(float hertz)
{
    if (hertz < kMinCutoff)
        return 0.0f;
    if (hertz > kReportedTop)
        return 1.0f;
    return (std::log10(hertz) - kCutoffBase) * kPositionPerDecade;
}

float cEffect1BandFilter::QFromPosition(float position) { return kQSpan * std::clamp(position, 0.0f, 1.0f) + kMinQ; }

// Needs no clamp because events and loading keep q within kMinQ..kMaxQ: 6.5 gives 5.5 / 11 = 0.5.
float cEffect1BandFilter::PositionFromQ(float q) { return (q - kMinQ) * kPositionPerQ; }

float cEffect1BandFilter::GetParamFloat(uint32_t id)
{
    switch (ParamOf(id))
    {
    case kParamCutoff:
        return PositionFromCutoff(mParams.cutoff);
    case kParamQ:
        return PositionFromQ(mParams.q);
    default:
        return 0.0f;
    }
}

int32_t cEffect1BandFilter::GetParamInt(uint32_t id)
{
    switch (ParamOf(id))
    {
    case kParamEnable:
        return mParams.enable;
    case kParamType:
        return mParams.type;
    default:
        return 0;
    }
}

// Non-finite positions are refused; everything else is held to the ranges
// the filter designs for.
int32_t cEffect1BandFilter::HandleEvent(const cAudioEvent& event)
{
    const uint32_t parameter = ParamOf(event.wordA);
    if (event.type == kAudioEventSetFloatParam && (parameter == kParamCutoff || parameter == kParamQ))
    {
        const float position = event.GetFloatValue();
        if (!std::isfinite(position))
            return 0;
        if (parameter == kParamCutoff)
            mParams.cutoff = CutoffFromPosition(position);
        else
            mParams.q = QFromPosition(position);
        // Setting the bit with "or" keeps a pending kChangeAll. On its own the bit recomputes
        // without clearing the history, so a turning knob does not restart the filter.
        mParams.changes |= cOneBandFilterParams::kChangeCoefficients;
    }
    else if (event.type == kAudioEventSetIntParam && (parameter == kParamEnable || parameter == kParamType))
    {
        if (parameter == kParamEnable)
            mParams.enable = event.GetIntValue() != 0 ? 1 : 0;
        else
            mParams.type = std::clamp(event.GetIntValue(), int32_t(cOneBandFilterParams::kTypeOff),
                                      int32_t(cOneBandFilterParams::kTypeHighPass));
        // These events also clear the filter history, even when the value they bring equals the
        // old one.
        mParams.changes = cOneBandFilterParams::kChangeAll;
    }
    return 0;
}

bool cEffect1BandFilter::BeginBlock(const cAudioProcessInfo& info, const cAudioBuffer& buffer)
{
    // Events are drained even while the unit is off; the changes they mark stay pending until a
    // block passes the checks below.
    DrainEvents();
    if (!mParams.enable && !mWasEnabled)
        return false;
    // The rate test is negated so that a NaN is refused too. This return leaves mWasEnabled as it
    // was, so a pending switch still gets its fade in the next usable block.
    if (!buffer.data || buffer.channels != 2 || !(info.secondsPerSample > 0.0f))
        return false;
    if (mParams.changes == cOneBandFilterParams::kChangeAll)
        Reset();
    if (mParams.changes != cOneBandFilterParams::kChangeNone)
        Recompute(info.secondsPerSample);
    mParams.changes = cOneBandFilterParams::kChangeNone;
    return true;
}

void cEffect1BandFilter::Recompute(float secondsPerSample)
{
    const float corner = mParams.cutoff * secondsPerSample;
    switch (mParams.type)
    {
    case cOneBandFilterParams::kTypeLowPass:
        mSections[0].SetLowPass(corner, mParams.q, 1.0f);
        break;
    case cOneBandFilterParams::kTypeBandPass:
        mSections[0].SetBandPass(corner, mParams.q, 1.0f);
        break;
    case cOneBandFilterParams::kTypeHighPass:
        // The lowest cutoff of 120 Hz still leaves 20 Hz, so the corner stays above zero. A cutoff
        // of 1600 Hz at 48000 Hz gives 1500 / 48000 = 0.03125.
        mSections[0].SetHighPass((mParams.cutoff - kHighPassOffset) * secondsPerSample, mParams.q, 1.0f);
        break;
    default:
        // The old coefficients stay, but FilterBlock does not run them while the type is off; the
        // event that picks another type sets kChangeAll, which brings a new design.
        return;
    }
    mSections[1].CopySettings(mSections[0]);
}

void cEffect1BandFilter::FilterBlock(cAudioBuffer& buffer)
{
    if (mParams.type == cOneBandFilterParams::kTypeOff)
        return;
    cEffectCrossfade fade;
    // One block bridges the switch. The fade begins before the sections overwrite the buffer, and
    // after a switch-off the filter runs this one block more.
    if ((mParams.enable != 0) != (mWasEnabled != 0))
        fade.Begin(buffer, mParams.enable ? cEffectCrossfade::kModeFadeIn : cEffectCrossfade::kModeFadeOut);
    cBiquad* const sections[2] = {&mSections[0], &mSections[1]};
    ProcessBiquadChannels(buffer, sections, 2);
    fade.Mix();
    fade.End();
}

int32_t cEffect1BandFilter::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer)
{
    if (!BeginBlock(info, buffer))
        return 0;
    FilterBlock(buffer);
    EndBlock();
    return 0;
}

bool cEffect1BandFilter::Serialise(Base::cSerialise& serialise)
{
    serialise.SerialiseInt32("Enable", &mParams.enable, INT_MIN, INT_MAX);
    serialise.SerialiseEnum("Type", &mParams.type, &kTypeTable);
    serialise.SerialiseFloat("Cutoff", &mParams.cutoff, -FLT_MAX, FLT_MAX);
    serialise.SerialiseFloat("Q", &mParams.q, -FLT_MAX, FLT_MAX);
    if (!serialise.IsSaving())
    {
        // A file is untrusted: what it holds is brought into range.
        mParams.enable = mParams.enable != 0 ? 1 : 0;
        mParams.type = std::clamp(mParams.type, int32_t(cOneBandFilterParams::kTypeOff),
                                  int32_t(cOneBandFilterParams::kTypeHighPass));
        // std::clamp would let a NaN through, so the finite test comes first; the fallback is the
        // default cutoff.
        mParams.cutoff = std::isfinite(mParams.cutoff) ? std::clamp(mParams.cutoff, kMinCutoff, kMaxCutoff) : 1600.0f;
        mParams.q = std::isfinite(mParams.q) ? std::clamp(mParams.q, kMinQ, kMaxQ) : kMinQ;
        mParams.changes = cOneBandFilterParams::kChangeAll;
    }
    return true;
}

void cEffect1BandFilter::Reset()
{
    mSections[0].ClearHistory();
    mSections[1].ClearHistory();
}

// Takes effect without the event ring and marks no change; the next block notices the switch by
// comparing with mWasEnabled.
void cEffect1BandFilter::SetEnabled(bool enabled) { mParams.enable = enabled ? 1 : 0; }

bool cEffect1BandFilter::IsEnabled() const { return mParams.enable != 0; }

cEffect1BandFilterPackage::cEffect1BandFilterPackage() : cEffectPackage("FILTER-1B", "Filter", "Single band filter") {}

cEffect* cEffect1BandFilterPackage::CreateEffect() { return new cEffect1BandFilter(this); }
