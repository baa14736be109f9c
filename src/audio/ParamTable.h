#pragma once
#include <cstddef>
#include <cstdint>

namespace Base
{
class cSerialise;
struct cEnumTable;
}
namespace File
{
class cFile;
}

// A settings record's fields, each listed once in a table: its stored name,
// its member, its type, its range, its default and its parameter field
// index. The table writes and reads the record's XML and binary forms in
// the order it lists the fields, answers the parameter access and checks
// every value that is set or loaded:
//
// - a value that is not finite, or an enumeration number no entry has,
//   takes the field's default;
// - any other value is clamped into the field's range.
//
// So the engine reads only sound values from a record and guards none of
// them where it reads them. The records stay plain aggregates; their
// default member values are the defaults.

enum class eParamType : uint8_t
{
    kFloat,
    kInt,
    kEnum, // an int stored by its entry's name
    kBits, // a flag word: any value
};

// A control position v in 0..1 and the value the field stores for it.
struct cParamKnob
{
    float (*toStored)(float v);
    float (*toKnob)(float stored);
};

struct cParamField
{
    enum : int8_t
    {
        kNoIndex = -1,
    };
    enum : uint8_t
    {
        kStored = 1u << 0, // written in both forms; else held in memory only
    };

    const char* name;
    uint16_t offset;
    eParamType type;
    int8_t index;
    uint8_t flags;
    // The binary form holds the field from this section version on.
    uint8_t sinceVersion;
    // Holds every int32 and every float bound exactly.
    double lo, hi;
    const Base::cEnumTable* names;
    const cParamKnob* knob;
};

struct cParamTable
{
    const cParamField* fields;
    int32_t count;
    // The section version both forms begin with; 0: they hold none.
    uint32_t version;
    // A record holding every field's default.
    const void* defaults;
};

// The record's forms, one routine for both directions. A read changes the
// record only when it reads whole; binary reads report the section version
// read (1 in legacy patch data, which holds none).
bool SerialiseParams(Base::cSerialise& s, void* record, const cParamTable& table);
bool SerialiseParamsBinary(File::cFile& stream, void* record, const cParamTable& table, uint32_t* version = nullptr);

// By field index; a field of another type, or none, reads 0 and writes
// nothing. Floats set through the field's knob, from a position clamped into
// 0..1, and read through its inverse.
float GetParamFloat(const void* record, const cParamTable& table, int32_t index);
void SetParamFloat(void* record, const cParamTable& table, int32_t index, float value);
int32_t GetParamInt(const void* record, const cParamTable& table, int32_t index);
void SetParamInt(void* record, const cParamTable& table, int32_t index, int32_t value);

// Brings every field into its range, as a read does.
void CheckParams(void* record, const cParamTable& table);

// The entries of a table. The member is named as a pointer to member and
// found in the record's defaults; its type must be the entry's.
namespace ParamFields
{
template <class tRecord, class tValue>
uint16_t OffsetOf(tValue tRecord::*member, const tRecord& defaults)
{
    return uint16_t(reinterpret_cast<const char*>(&(defaults.*member)) - reinterpret_cast<const char*>(&defaults));
}

template <class tRecord>
cParamField Float(const char* name, float tRecord::*member, const tRecord& defaults, int32_t index, float lo, float hi,
                  const cParamKnob* knob = nullptr)
{
    return {name,
            OffsetOf(member, defaults),
            eParamType::kFloat,
            int8_t(index),
            cParamField::kStored,
            0,
            double(lo),
            double(hi),
            nullptr,
            knob};
}

template <class tRecord>
cParamField Int(const char* name, int32_t tRecord::*member, const tRecord& defaults, int32_t index, int32_t lo,
                int32_t hi, uint8_t sinceVersion = 0)
{
    return {name,
            OffsetOf(member, defaults),
            eParamType::kInt,
            int8_t(index),
            cParamField::kStored,
            sinceVersion,
            double(lo),
            double(hi),
            nullptr,
            nullptr};
}

template <class tRecord>
cParamField Enum(const char* name, int32_t tRecord::*member, const tRecord& defaults, int32_t index,
                 const Base::cEnumTable& names)
{
    return {
        name,   OffsetOf(member, defaults), eParamType::kEnum, int8_t(index), cParamField::kStored, 0, 0.0, 0.0, &names,
        nullptr};
}

template <class tRecord>
cParamField Bits(const char* name, uint32_t tRecord::*member, const tRecord& defaults)
{
    return {name,
            OffsetOf(member, defaults),
            eParamType::kBits,
            cParamField::kNoIndex,
            cParamField::kStored,
            0,
            0.0,
            0.0,
            nullptr,
            nullptr};
}

// A field held in memory only, in neither form.
inline cParamField Unstored(cParamField field)
{
    field.flags &= uint8_t(~cParamField::kStored);
    return field;
}
} // namespace ParamFields
