/*
 * Holds the binary form, the init values and the parameter access of one synthesizer sound and its
 * sample layer. Two field tables describe the plain numeric fields, and the same rows serve both
 * the stream and the editor's get and set calls. A record is stored as version word, name, table
 * fields and then each section in a fixed order; the version word comes first because it can mark
 * the stream legacy for everything read after it. Reading works on a copy that replaces the record
 * only once the whole of it has succeeded. Parameter calls are routed by group to a section, or to
 * the single's own table when no section matches.
 */
#include "instruments/synth/AnalogueSynthSingle.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "audio/ParamTable.h"
#include "audio/SectionVersion.h"
#include "base/File.h"
#include "instruments/synth/SynthParamId.h"

namespace
{
constexpr float kMaxGlideSeconds = 5.0f; // GlideTime = 5 v^4 from the knob

// The version a legacy record stands for: bank files name it by their own
// version, the project's edit data by the project file's.
int32_t LegacyPatchVersion(const File::cFile& stream)
{
    // The same file version can mean different patch versions: 2 gives patch version 2 in a stream
    // whose name contains ".bnk", but 1 in any other, where 2 starts at file version 3.
    const int32_t fileVersion = stream.GetFileVersion();
    if (std::strstr(stream.GetName(), ".bnk"))
        return fileVersion > 1 ? 2 : 1;
    return fileVersion < 3 ? 1 : 2;
}

bool SerialisePatchVersion(File::cFile& stream)
{
    // On writing this is the word that goes out; on reading it is overwritten by the stream's, and
    // the checks below apply to that.
    uint32_t word = cAnalogueSynthSingle::kPatchVersion;
    if (stream.SerialiseUInt32(&word) != 4)
        return false;
    if (!stream.IsReading())
        return true;
    if (word == cAnalogueSynthSingle::kLegacyMarker)
    {
        // Must happen before the sections are read, since they follow in the same stream and have
        // no marker of their own here.
        stream.SetLegacyPatchVersion(LegacyPatchVersion(stream));
        return true;
    }
    return int32_t(word) <= int32_t(cAnalogueSynthSingle::kPatchVersion);
}

// Both decay and release start out curved; the stages not set here keep the defaults of
// cEnvelopeParams.
cEnvelopeParams InitEnvelope(float release, float amount)
{
    cEnvelopeParams envelope;
    envelope.Flags = cEnvelopeParams::kFlagCurvedDecay | cEnvelopeParams::kFlagCurvedRelease;
    envelope.R = release;
    envelope.Amount = amount;
    return envelope;
}

cLFOParams InitLFO()
{
    cLFOParams lfo;
    lfo.Shape = cLFOParams::kShapeRandomStep;
    lfo.Rate = 4.41f;
    return lfo;
}

float GlideFromKnob(float v) { return kMaxGlideSeconds * v * v * v * v; }
// The clamp at 0 matters because pow of a negative base with exponent 0.25 is NaN; a negative time
// thus reads as knob position 0.
float KnobFromGlide(float seconds) { return std::pow(std::fmax(seconds / kMaxGlideSeconds, 0.0f), 0.25f); }
const cParamKnob kGlideKnob = {GlideFromKnob, KnobFromGlide};

// Stored with Loop before Dir; NoteSlice from the section's version 2 on.
using tLayer = cSampleLayerParams;
// Supplies the default of each row below, so it has to be defined before the table: objects in one
// file are initialised in the order they appear.
const tLayer kLayerDefaults;
// Row order is the stored order, so the rows must not be sorted by field number: Loop is field 4
// yet stands before Dir, field 3. The last argument of NoteSlice is the section version that
// introduced it.
const cParamField kLayerFields[] = {
    ParamFields::Int("Transpose", &tLayer::Transpose, kLayerDefaults, tLayer::kFieldTranspose, INT_MIN, INT_MAX),
    ParamFields::Int("Pitch", &tLayer::Pitch, kLayerDefaults, tLayer::kFieldPitch, INT_MIN, INT_MAX),
    ParamFields::Float("Level", &tLayer::Level, kLayerDefaults, tLayer::kFieldLevel, 0.0f, 1.0f),
    ParamFields::Int("Loop", &tLayer::Loop, kLayerDefaults, tLayer::kFieldLoop, INT_MIN, INT_MAX),
    ParamFields::Int("Dir", &tLayer::Dir, kLayerDefaults, tLayer::kFieldDir, 0, 3),
    ParamFields::Int("NoteSlice", &tLayer::NoteSlice, kLayerDefaults, tLayer::kFieldNoteSlice, INT_MIN, INT_MAX, 2),
};
const cParamTable kLayerTable = {kLayerFields, int32_t(std::size(kLayerFields)), tLayer::kVersion, &kLayerDefaults};

// The single's own fields, after its version word and name; the editor
// reaches them by group, and Octave and Accel by the module's sections.
using tSingle = cAnalogueSynthSingle;
// Built by the constructor, so the defaults in the table are those of the init single, such as
// Polyphony 4 and BendRange 2.
const tSingle kSingleDefaults;
// The index in each row is a group number, because the parameter calls pass their group as the
// field when they fall through to this table. The row order is part of the stored form.
const cParamField kSingleFields[] = {
    ParamFields::Int("Polyphony", &tSingle::Polyphony, kSingleDefaults, kSingleGroupPolyphony, INT_MIN, INT_MAX),
    ParamFields::Int("Octave", &tSingle::Octave, kSingleDefaults, cParamField::kNoIndex, INT_MIN, INT_MAX),
    ParamFields::Float("GlideTime", &tSingle::GlideTime, kSingleDefaults, kSingleGroupGlideTime, 0.0f, kMaxGlideSeconds,
                       &kGlideKnob),
    ParamFields::Int("BendRange", &tSingle::BendRange, kSingleDefaults, kSingleGroupBendRange, INT_MIN, INT_MAX),
    ParamFields::Float("Send1", &tSingle::Send1, kSingleDefaults, kSingleGroupSend1, 0.0f, 1.0f),
    ParamFields::Float("Send2", &tSingle::Send2, kSingleDefaults, kSingleGroupSend2, 0.0f, 1.0f),
    ParamFields::Int("Accel", &tSingle::Accel, kSingleDefaults, cParamField::kNoIndex, INT_MIN, INT_MAX),
};
// The 0 stands where the layer table has its section version; the single's version is the word
// SerialisePatchVersion handles.
const cParamTable kSingleTable = {kSingleFields, int32_t(std::size(kSingleFields)), 0, &kSingleDefaults};
} // namespace

bool cSampleLayerParams::SerialiseBinary(File::cFile& stream)
{
    // Working on a copy leaves the layer untouched when a read fails halfway. On writing, copying
    // it back changes nothing.
    cSampleLayerParams record = *this;
    if (!SerialiseParamsBinary(stream, &record, kLayerTable))
        return false;
    *this = record;
    return true;
}

// The leading :: is needed in these four: inside the member the plain name would find the member
// itself and not the table function.
float cSampleLayerParams::GetParamFloat(int32_t field) const { return ::GetParamFloat(this, kLayerTable, field); }
void cSampleLayerParams::SetParamFloat(int32_t field, float value) { ::SetParamFloat(this, kLayerTable, field, value); }
int32_t cSampleLayerParams::GetParamInt(int32_t field) const { return ::GetParamInt(this, kLayerTable, field); }
void cSampleLayerParams::SetParamInt(int32_t field, int32_t value) { ::SetParamInt(this, kLayerTable, field, value); }

// FilterEnv starts with a release of 0.25 and AuxEnv with an amount of 0; sections not listed take
// their own defaults.
cAnalogueSynthSingle::cAnalogueSynthSingle()
    : FilterEnv(InitEnvelope(0.25f, 1.0f))
    , AmpEnv(InitEnvelope(0.0f, 1.0f))
    , LFO1(InitLFO())
    , LFO2(InitLFO())
    , LFO3(InitLFO())
    , LFO4(InitLFO())
    , AuxEnv(InitEnvelope(0.0f, 0.0f))
{
    Osc.Osc1.Wave = 3;
    Osc.Osc2.Wave = 3;
    SetName("<EMPTY>");
}

void cAnalogueSynthSingle::Clear()
{
    // Saved first because the assignment below replaces the whole record, name included, so the
    // name becomes "<EMPTY>" again.
    const cControllerValues kept = Ctrl;
    *this = cAnalogueSynthSingle();
    Ctrl = kept;
}

cLFOParams& cAnalogueSynthSingle::GetLFO(int32_t index)
{
    cLFOParams* const lfos[4] = {&LFO1, &LFO2, &LFO3, &LFO4};
    // The mask wraps any index into 0 to 3, so 5 gives LFO2 and -1 gives LFO4, and the reference
    // is always to a real member.
    return *lfos[index & 3];
}

const cLFOParams& cAnalogueSynthSingle::GetLFO(int32_t index) const
{
    // Casting const away is harmless here, as the other overload only picks a member and the
    // result goes out as const again.
    return const_cast<cAnalogueSynthSingle*>(this)->GetLFO(index);
}

bool cAnalogueSynthSingle::SerialiseBinary(File::cFile& stream)
{
    if (!stream.IsReading())
        return SerialiseFields(stream);
    // Fields are read into a copy of the current record, so a failure in a late section discards
    // the earlier ones too.
    cAnalogueSynthSingle read = *this;
    if (!read.SerialiseFields(stream))
        return false;
    *this = read;
    return true;
}

bool cAnalogueSynthSingle::SerialiseFields(File::cFile& stream)
{
    // The order of this chain is the file format, for reading and writing alike; moving a section
    // would make existing records unreadable. The first failure stops the chain, so no later
    // section reads from a wrong position.
    return SerialisePatchVersion(stream) && SerialisePresetName(stream, Name) &&
           SerialiseParamsBinary(stream, this, kSingleTable) && Osc.SerialiseBinary(stream) &&
           Sample.SerialiseBinary(stream) && Filter.SerialiseBinary(stream) && FilterEnv.SerialiseBinary(stream) &&
           AmpEnv.SerialiseBinary(stream) && LFO1.SerialiseBinary(stream) && LFO2.SerialiseBinary(stream) &&
           LFO3.SerialiseBinary(stream) && LFO4.SerialiseBinary(stream) && AuxEnv.SerialiseBinary(stream) &&
           Mod.SerialiseBinary(stream) && WS.SerialiseBinary(stream) && CD.SerialiseBinary(stream) &&
           Ctrl.SerialiseBinary(stream);
}

float cAnalogueSynthSingle::GetParamFloat(int32_t group, int32_t index, int32_t field) const
{
    switch (group)
    {
    // The oscillator section needs both index and field; the other sections in this switch are
    // addressed by index alone.
    case kSingleGroupOsc:
        return Osc.GetParamFloat(index, field);
    case kSingleGroupSample:
        return Sample.GetParamFloat(index);
    case kSingleGroupFilter:
        return Filter.GetParamFloat(index);
    case kSingleGroupFilterEnv:
        return FilterEnv.GetParamFloat(index);
    case kSingleGroupAmpEnv:
        return AmpEnv.GetParamFloat(index);
    // The four LFOs occupy consecutive groups, so the difference from kSingleGroupLFO1 is the LFO
    // index: kSingleGroupLFO1 + 2 gives 2, which is LFO3.
    case kSingleGroupLFO1:
    case kSingleGroupLFO1 + 1:
    case kSingleGroupLFO1 + 2:
    case kSingleGroupLFO1 + 3:
        return GetLFO(group - kSingleGroupLFO1).GetParamFloat(index);
    case kSingleGroupAuxEnv:
        return AuxEnv.GetParamFloat(index);
    case kSingleGroupWS:
        return WS.GetParamFloat(index);
    case kSingleGroupCD:
        return CD.GetParamFloat(index);
    case kSingleGroupCtrl:
        return Ctrl.GetParamFloat(index);
    // Here the group itself names the field, and index and field are ignored. kSingleGroupMod also
    // ends up here, since the matrix has no float case.
    default:
        return ::GetParamFloat(this, kSingleTable, group);
    }
}

// Mirrors the cases of GetParamFloat; a section added to one needs adding to the other, or its
// values could be read but not set.
void cAnalogueSynthSingle::SetParamFloat(int32_t group, int32_t index, int32_t field, float value)
{
    switch (group)
    {
    case kSingleGroupOsc:
        Osc.SetParamFloat(index, field, value);
        break;
    case kSingleGroupSample:
        Sample.SetParamFloat(index, value);
        break;
    case kSingleGroupFilter:
        Filter.SetParamFloat(index, value);
        break;
    case kSingleGroupFilterEnv:
        FilterEnv.SetParamFloat(index, value);
        break;
    case kSingleGroupAmpEnv:
        AmpEnv.SetParamFloat(index, value);
        break;
    case kSingleGroupLFO1:
    case kSingleGroupLFO1 + 1:
    case kSingleGroupLFO1 + 2:
    case kSingleGroupLFO1 + 3:
        GetLFO(group - kSingleGroupLFO1).SetParamFloat(index, value);
        break;
    case kSingleGroupAuxEnv:
        AuxEnv.SetParamFloat(index, value);
        break;
    case kSingleGroupWS:
        WS.SetParamFloat(index, value);
        break;
    case kSingleGroupCD:
        CD.SetParamFloat(index, value);
        break;
    case kSingleGroupCtrl:
        Ctrl.SetParamFloat(index, value);
        break;
    default:
        ::SetParamFloat(this, kSingleTable, group, value);
        break;
    }
}

// Differs from the float version in two groups: the modulation matrix is reached here, by index
// and field, while kSingleGroupCtrl has no case and goes to the table.
int32_t cAnalogueSynthSingle::GetParamInt(int32_t group, int32_t index, int32_t field) const
{
    switch (group)
    {
    case kSingleGroupOsc:
        return Osc.GetParamInt(index, field);
    case kSingleGroupSample:
        return Sample.GetParamInt(index);
    case kSingleGroupFilter:
        return Filter.GetParamInt(index);
    case kSingleGroupFilterEnv:
        return FilterEnv.GetParamInt(index);
    case kSingleGroupAmpEnv:
        return AmpEnv.GetParamInt(index);
    case kSingleGroupLFO1:
    case kSingleGroupLFO1 + 1:
    case kSingleGroupLFO1 + 2:
    case kSingleGroupLFO1 + 3:
        return GetLFO(group - kSingleGroupLFO1).GetParamInt(index);
    case kSingleGroupAuxEnv:
        return AuxEnv.GetParamInt(index);
    case kSingleGroupMod:
        return Mod.GetParamInt(index, field);
    case kSingleGroupWS:
        return WS.GetParamInt(index);
    case kSingleGroupCD:
        return CD.GetParamInt(index);
    default:
        return ::GetParamInt(this, kSingleTable, group);
    }
}

// Has the same cases as GetParamInt, so each group that reads from a section also writes to it.
void cAnalogueSynthSingle::SetParamInt(int32_t group, int32_t index, int32_t field, int32_t value)
{
    switch (group)
    {
    case kSingleGroupOsc:
        Osc.SetParamInt(index, field, value);
        break;
    case kSingleGroupSample:
        Sample.SetParamInt(index, value);
        break;
    case kSingleGroupFilter:
        Filter.SetParamInt(index, value);
        break;
    case kSingleGroupFilterEnv:
        FilterEnv.SetParamInt(index, value);
        break;
    case kSingleGroupAmpEnv:
        AmpEnv.SetParamInt(index, value);
        break;
    case kSingleGroupLFO1:
    case kSingleGroupLFO1 + 1:
    case kSingleGroupLFO1 + 2:
    case kSingleGroupLFO1 + 3:
        GetLFO(group - kSingleGroupLFO1).SetParamInt(index, value);
        break;
    case kSingleGroupAuxEnv:
        AuxEnv.SetParamInt(index, value);
        break;
    case kSingleGroupMod:
        Mod.SetParamInt(index, field, value);
        break;
    case kSingleGroupWS:
        WS.SetParamInt(index, value);
        break;
    case kSingleGroupCD:
        CD.SetParamInt(index, value);
        break;
    // Polyphony and BendRange arrive here with their group as the field; Octave and Accel have no
    // index in the table, so no group reaches them.
    default:
        ::SetParamInt(this, kSingleTable, group, value);
        break;
    }
}
