/*
 * Moves a settings record's fields between memory, named and binary storage, and parameter
 * controls, guided by a table of offsets, types and ranges. Loading writes raw values straight
 * into the record and then runs CheckParams over it, while the setters check a value before they
 * store it. Both ways end in CheckedFloat or CheckedInt, so a loaded value and a set value obey
 * the same limits. The defaults are a record of the same layout, read at the same offsets.
 */
#include "audio/ParamTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "audio/SectionVersion.h"
#include "base/File.h"
#include "base/Serialise.h"

namespace
{
// A field's place in a record; the table says what it holds.
template <class tValue>
tValue Read(const void* record, const cParamField& field)
{
    // The copy reads the bytes at the offset without treating the record as a tValue.
    tValue value;
    std::memcpy(&value, static_cast<const char*>(record) + field.offset, sizeof(value));
    return value;
}

template <class tValue>
void Write(void* record, const cParamField& field, tValue value)
{
    std::memcpy(static_cast<char*>(record) + field.offset, &value, sizeof(value));
}

// Gives the serialiser the field itself to read or fill, so what it loads lands in the record
// unchecked.
template <class tValue>
tValue* At(void* record, const cParamField& field)
{
    return reinterpret_cast<tValue*>(static_cast<char*>(record) + field.offset);
}

bool NamesValue(const Base::cEnumTable& names, int32_t value)
{
    for (int32_t i = 0; i < names.count; ++i)
        if (names.entries[i].value == value)
            return true;
    return false;
}

// Compared in double, where every bound and every value is exact; a value
// inside the range keeps its bits, a negative zero too.
float CheckedFloat(const cParamField& field, float value, float fallback)
{
    // Infinity takes the fallback too, rather than the nearer bound.
    if (!std::isfinite(value))
        return fallback;
    if (double(value) < field.lo)
        return float(field.lo);
    if (double(value) > field.hi)
        return float(field.hi);
    return value;
}

int32_t CheckedInt(const cParamField& field, int32_t value, int32_t fallback)
{
    // Enum and bit fields carry 0 for both bounds, so they must return before the clamp, which
    // would turn every value into 0.
    if (field.type == eParamType::kEnum)
        return NamesValue(*field.names, value) ? value : fallback;
    if (field.type == eParamType::kBits)
        return value;
    if (double(value) < field.lo)
        return int32_t(field.lo);
    if (double(value) > field.hi)
        return int32_t(field.hi);
    return value;
}

// A flag word passes through as an int32 with its bits unchanged.
void CheckField(void* record, const cParamField& field, const void* defaults)
{
    if (field.type == eParamType::kFloat)
        Write(record, field, CheckedFloat(field, Read<float>(record, field), Read<float>(defaults, field)));
    else
        Write(record, field, CheckedInt(field, Read<int32_t>(record, field), Read<int32_t>(defaults, field)));
}

const cParamField* FindField(const cParamTable& table, int32_t index, bool floats)
{
    // Fields without an index all hold kNoIndex, so a search for it would wrongly return the first
    // of them.
    if (index == cParamField::kNoIndex)
        return nullptr;
    for (int32_t i = 0; i < table.count; ++i)
    {
        const cParamField& field = table.fields[i];
        // The first field with the index settles the search. Asking for a float at the index of an
        // enum gives null, not a later match.
        if (field.index == index)
            return (field.type == eParamType::kFloat) == floats ? &field : nullptr;
    }
    return nullptr;
}

bool SerialiseField(Base::cSerialise& s, void* record, const cParamField& field)
{
    switch (field.type)
    {
    case eParamType::kFloat:
        return s.SerialiseFloat(field.name, At<float>(record, field), float(field.lo), float(field.hi));
    case eParamType::kInt:
        return s.SerialiseInt32(field.name, At<int32_t>(record, field), int32_t(field.lo), int32_t(field.hi));
    case eParamType::kEnum:
        return s.SerialiseEnum(field.name, At<int32_t>(record, field), field.names);
    case eParamType::kBits:
        return s.SerialiseUInt32(field.name, At<uint32_t>(record, field), 0, UINT_MAX);
    }
    return false;
}

// Every type takes four bytes here. An enum is stored by number, unlike the named form, so
// renumbering its entries changes what old binary data means.
bool SerialiseFieldBinary(File::cFile& stream, void* record, const cParamField& field)
{
    if (field.type == eParamType::kFloat)
        return stream.SerialiseFloat(At<float>(record, field)) == 4;
    return stream.SerialiseInt32(At<int32_t>(record, field)) == 4;
}

bool IsStored(const cParamField& field) { return field.flags & cParamField::kStored; }
} // namespace

bool SerialiseParams(Base::cSerialise& s, void* record, const cParamTable& table)
{
    if (table.version != 0)
    {
        int32_t version = int32_t(table.version);
        // The result is left out of ok, so a failure here alone does not fail the record.
        s.SerialiseInt32("Version", &version, INT_MIN, INT_MAX);
    }
    bool ok = true;
    for (int32_t i = 0; i < table.count; ++i)
        if (IsStored(table.fields[i]))
            ok &= SerialiseField(s, record, table.fields[i]);
    if (s.IsLoading())
        CheckParams(record, table);
    return ok;
}

bool SerialiseParamsBinary(File::cFile& stream, void* record, const cParamTable& table, uint32_t* version)
{
    uint32_t read = 1;
    if (table.version != 0 && !SerialiseSectionVersion(stream, table.version, &read))
        return false;
    // Writing uses the table's own version. With version 0 that makes read 0, and fields with
    // sinceVersion 0 still pass the test below.
    if (!stream.IsReading())
        read = table.version;
    for (int32_t i = 0; i < table.count; ++i)
    {
        const cParamField& field = table.fields[i];
        // When version 1 data is read, a field with sinceVersion 2 takes no bytes and keeps the
        // value the record already had. A failed field ends the loop, because the position of the
        // next one is then lost.
        if (IsStored(field) && read >= field.sinceVersion && !SerialiseFieldBinary(stream, record, field))
            return false;
    }
    if (stream.IsReading())
        CheckParams(record, table);
    if (version)
        *version = read;
    return true;
}

float GetParamFloat(const void* record, const cParamTable& table, int32_t index)
{
    const cParamField* field = FindField(table, index, true);
    if (!field)
        return 0.0f;
    const float stored = Read<float>(record, *field);
    // For a knob mapping v to 2v - 1, a stored 0.5 returns 0.75.
    return field->knob ? field->knob->toKnob(stored) : stored;
}

void SetParamFloat(void* record, const cParamTable& table, int32_t index, float value)
{
    const cParamField* field = FindField(table, index, true);
    if (!field)
        return;
    // A knob's position lies in 0..1; beyond, its curve would fold back.
    const float position = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : value;
    // Without a knob the raw value goes on, limited by the field's range alone.
    const float stored = field->knob ? field->knob->toStored(position) : value;
    Write(record, *field, CheckedFloat(*field, stored, Read<float>(table.defaults, *field)));
}

int32_t GetParamInt(const void* record, const cParamTable& table, int32_t index)
{
    const cParamField* field = FindField(table, index, false);
    return field ? Read<int32_t>(record, *field) : 0;
}

void SetParamInt(void* record, const cParamTable& table, int32_t index, int32_t value)
{
    if (const cParamField* field = FindField(table, index, false))
        Write(record, *field, CheckedInt(*field, value, Read<int32_t>(table.defaults, *field)));
}

// Covers unstored fields as well. Values already in range stay as they are, so running it again
// changes nothing.
void CheckParams(void* record, const cParamTable& table)
{
    for (int32_t i = 0; i < table.count; ++i)
        CheckField(record, table.fields[i], table.defaults);
}
