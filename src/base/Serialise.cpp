/*
 * Carries the direction-neutral half of saving and loading: compound values and enumerations are
 * broken down into virtual calls for nodes, floats and texts, which a derived class overrides for
 * its format. Begin fixes the direction from the stream's mode, the values follow, and End drops
 * the stream, after which IsSaving is false. The node and primitive calls here return false and
 * touch nothing, so a compound on the bare base fails at its BeginNode. The outcome travels back
 * as a bool through each level.
 */
#include "base/Serialise.h"

#include <cmath>

#include "base/File.h"
#include "base/Geometry.h"
#include "base/Math.h"

namespace Base
{
namespace
{
// An absolute tolerance, so it absorbs rounding only for small versions: near 1.0 neighbouring
// floats lie about 1.2e-7 apart, but from 16 upwards the gap is wider than this and only identical
// values match.
constexpr float kVersionTolerance = 1e-6f;

// Enumeration texts that read as numbers: an optional leading minus, then
// only digits, blanks and full stops (the empty text reads as 0).
bool IsEnumNumber(const char* text)
{
    while (IsBlankChar(*text))
        ++text;
    // A digit must follow the minus at once, so "-" and "- 5" are not numbers.
    if (*text == '-')
    {
        ++text;
        if (*text < '0' || *text > '9')
            return false;
    }
    for (; *text != 0; ++text)
        if (!((*text >= '0' && *text <= '9') || *text == '.' || IsBlankChar(*text)))
            return false;
    return true;
}

// Reads the leading whole number and stops at the first other character: "12.7" gives 12 and a
// text without digits gives 0. Values beyond 32 bits are clamped to the nearest limit.
int32_t EnumNumber(const char* text)
{
    while (IsBlankChar(*text))
        ++text;
    const bool negative = *text == '-';
    if (negative)
        ++text;
    int64_t value = 0;
    // Growth stops once the value passes INT32_MAX, which keeps the 64-bit sum from overflowing
    // however long the text is. "99999999999" stops at 9999999999 and is clamped below.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT32_MAX)
            value = value * 10 + (*text - '0');
    // The sign is applied before the clamp, while still in 64 bits, so "-2147483648" comes out as
    // exactly INT32_MIN.
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}
} // namespace

// The stream is borrowed: nothing in this class closes or deletes it. Its name is kept as a
// pointer, not a copy, so that text has to outlive the uses of mStreamName.
cSerialise::cSerialise(float expectedVersion, File::cFile* stream, uint32_t flags)
    : mFlags(flags)
    , mExpectedVersion(expectedVersion)
    , mStreamName(stream ? stream->GetName() : "")
    , mStream(stream)
{
    // Without the flag mErrorText stays null and GetErrorText answers with an empty text.
    if (mFlags & kFlagKeepErrors)
    {
        mErrorText = new cGenString();
        mErrorText->Reserve(2048);
    }
}

cSerialise::~cSerialise() { delete mErrorText; }

bool cSerialise::Begin()
{
    // Without a stream the mode is taken as 0. A mode that matches no branch leaves mWriting as it
    // was, false from construction.
    const int mode = mStream ? mStream->GetMode() : 0;
    if (mode == File::kModeRead)
    {
        mFlags |= kFlagReading;
        mWriting = false;
    }
    else if (mode == File::kModeWrite)
        mWriting = true;
    else if (mode == File::kModeUpdate)
        mWriting = (mFlags & kFlagUpdateWrites) != 0;
    // An update stream without kFlagUpdateWrites loads, yet kFlagReading is set only for read
    // mode; IsLoading is therefore the test that covers both.
    mActive = true;
    return true;
}

bool cSerialise::End()
{
    // The message comes before the stream is cleared because IsSaving needs a non-null mStream;
    // the other way round, a finished save would be reported as a load.
    if (mVerbose != 0)
    {
        if (IsSaving())
            LogMessage(1, "Finished save to '%s'", mStreamName);
        else
            LogMessage(1, "Finished load from '%s'", mStreamName);
    }
    mActive = false;
    PrintErrors();
    // mWriting is left alone, so after a save both IsSaving and IsLoading are false.
    mStream = nullptr;
    return true;
}

// Forwards to the virtual BeginNode, so a derived class need only override that one; a null string
// is passed on as a null name.
bool cSerialise::BeginNodeString(const cGenString* name, bool flag)
{
    return BeginNode(name ? name->CStr() : nullptr, flag);
}

bool cSerialise::BeginNode(const char*, bool) { return false; }

bool cSerialise::EndNodeString(const cGenString* name) { return EndNode(name ? name->CStr() : nullptr); }

bool cSerialise::EndNode(const char*) { return false; }

int32_t cSerialise::CountNodes(const char*) { return 0; }

bool cSerialise::FirstNode(const char*) { return false; }

bool cSerialise::NextNode(const char*) { return false; }

const char* cSerialise::GetNodeName() { return nullptr; }

bool cSerialise::SerialiseBytes(const char*, unsigned char*, int32_t) { return false; }

bool cSerialise::SerialiseChars(const char*, char*, int32_t) { return false; }

bool cSerialise::SerialiseJuceStringConst(const char* name, const juce::String* value)
{
    // Saving only reads the string; loading into a constant is the caller's
    // mistake, as with the other constant forms.
    return SerialiseJuceString(name, const_cast<juce::String*>(value));
}

bool cSerialise::SerialiseJuceString(const char*, juce::String*) { return false; }

bool cSerialise::SerialiseGenStringConst(const char* name, const cGenString* value)
{
    return SerialiseGenString(name, const_cast<cGenString*>(value));
}

bool cSerialise::SerialiseGenString(const char*, cGenString*) { return false; }

bool cSerialise::SerialiseTextConst(const char* name, const cGenString* value)
{
    return SerialiseText(name, const_cast<cGenString*>(value));
}

bool cSerialise::SerialiseText(const char*, cGenString*) { return false; }

bool cSerialise::SerialiseBool(const char*, bool*) { return false; }

// The range is only handed down by the compound methods; applying it is left to the override.
bool cSerialise::SerialiseFloat(const char*, float*, float, float) { return false; }

bool cSerialise::SerialiseInt32(const char*, int32_t*, int32_t, int32_t) { return false; }

bool cSerialise::SerialiseUInt32(const char*, uint32_t*, uint32_t, uint32_t) { return false; }

bool cSerialise::SerialiseInt16(const char*, int16_t*, int32_t, int32_t) { return false; }

bool cSerialise::SerialiseUInt16(const char*, uint16_t*, int32_t, int32_t) { return false; }

bool cSerialise::SerialiseInt8(const char*, int8_t*, int32_t, int32_t) { return false; }

bool cSerialise::SerialiseUInt8(const char*, uint8_t*, int32_t, int32_t) { return false; }

// ------------------------------------------------------------ compound types
// Each opens a node, serialises every element (all are attempted even after
// one fails) and reports whether all of them succeeded.

bool cSerialise::SerialiseRect(const char* name, cRect* value, float min, float max)
{
    // When the node does not open, the method leaves without EndNode and the value is untouched.
    // Once it is open, EndNode runs even after a failed element, keeping the nodes balanced.
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseFloat("xMin", &value->xMin, min, max);
    // The &= evaluates its right side even when ok is already false, where && would skip it. After
    // a partial failure the value is a mix: if yMin alone fails to load, it stays old while the
    // other three are new.
    ok &= SerialiseFloat("yMin", &value->yMin, min, max);
    ok &= SerialiseFloat("xMax", &value->xMax, min, max);
    ok &= SerialiseFloat("yMax", &value->yMax, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseVector2(const char* name, cVector2* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseFloat("X", &value->X, min, max);
    ok &= SerialiseFloat("Y", &value->Y, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseVector3(const char* name, cVector3* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseFloat("X", &value->X, min, max);
    ok &= SerialiseFloat("Y", &value->Y, min, max);
    ok &= SerialiseFloat("Z", &value->Z, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseVector4(const char* name, cVector4* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseFloat("X", &value->X, min, max);
    ok &= SerialiseFloat("Y", &value->Y, min, max);
    ok &= SerialiseFloat("Z", &value->Z, min, max);
    ok &= SerialiseFloat("W", &value->W, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseQuaternion(const char* name, cQuaternion* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseFloat("X", &value->X, min, max);
    ok &= SerialiseFloat("Y", &value->Y, min, max);
    ok &= SerialiseFloat("Z", &value->Z, min, max);
    // The element names are handed to the derived class as keys, so renaming one, such as this
    // "S", can stop existing data from being found.
    ok &= SerialiseFloat("S", &value->S, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseMatrix33(const char* name, cMatrix33* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    // Each row opens a node of its own inside the matrix node, so a row that fails to open costs
    // three floats while the other rows are still attempted.
    bool ok = SerialiseVector3("Row0", &value->Row0, min, max);
    ok &= SerialiseVector3("Row1", &value->Row1, min, max);
    ok &= SerialiseVector3("Row2", &value->Row2, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseMatrix43(const char* name, cMatrix43* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseVector3("Row0", &value->Row0, min, max);
    ok &= SerialiseVector3("Row1", &value->Row1, min, max);
    ok &= SerialiseVector3("Row2", &value->Row2, min, max);
    ok &= SerialiseVector3("Row3", &value->Row3, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseMatrix44(const char* name, cMatrix44* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseVector4("Row0", &value->Row0, min, max);
    ok &= SerialiseVector4("Row1", &value->Row1, min, max);
    ok &= SerialiseVector4("Row2", &value->Row2, min, max);
    ok &= SerialiseVector4("Row3", &value->Row3, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialisePlane(const char* name, cPlane* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseVector3("Norm", &value->Norm, min, max);
    ok &= SerialiseFloat("Dist", &value->Dist, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseSphere(const char* name, cSphere* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    bool ok = SerialiseVector3("Pos", &value->Pos, min, max);
    ok &= SerialiseFloat("Rad", &value->Rad, min, max);
    EndNode(nullptr);
    return ok;
}

bool cSerialise::SerialiseBox(const char* name, cBox* value, float min, float max)
{
    if (!BeginNode(name, true))
        return false;
    // The maximum goes before the minimum on each axis, unlike in SerialiseRect. A derived class
    // that stores values in sequence relies on this order staying the same.
    bool ok = SerialiseFloat("XMax", &value->XMax, min, max);
    ok &= SerialiseFloat("XMin", &value->XMin, min, max);
    ok &= SerialiseFloat("YMax", &value->YMax, min, max);
    ok &= SerialiseFloat("YMin", &value->YMin, min, max);
    ok &= SerialiseFloat("ZMax", &value->ZMax, min, max);
    ok &= SerialiseFloat("ZMin", &value->ZMin, min, max);
    EndNode(nullptr);
    return ok;
}

// -------------------------------------------------------------- enumerations

bool cSerialise::SerialiseEnum(const char* name, int32_t* value, const cEnumTable* table)
{
    if (IsSaving())
    {
        // When several entries share a value, the first in the table supplies the name written.
        if (table != nullptr)
            for (int32_t i = 0; i < table->count; ++i)
                if (table->entries[i].value == *value)
                {
                    const cGenString entryName(table->entries[i].name);
                    return SerialiseTextConst(name, &entryName);
                }
        // The longest 32-bit number, "-2147483648", takes 11 characters, so 16 leave room for the
        // terminator.
        cGenStringFixed<16> digits;
        digits.Printf("%d", int(*value));
        return SerialiseTextConst(name, &digits);
    }

    // Read into a local first, so a failed or unrecognised text leaves *value as it was.
    cGenString text;
    if (!SerialiseGenString(name, &text))
        return false;
    // Names are tried before numbers, so an entry {5, "10"} turns the text "10" into 5, not 10.
    if (table != nullptr)
        for (int32_t i = 0; i < table->count; ++i)
            if (cGenString::EqualsNoCase(text, cGenString(table->entries[i].name)))
            {
                *value = table->entries[i].value;
                return true;
            }
    // Takes back values that were saved as decimals for want of an entry. The number is not
    // checked against the table, so a caller can receive a value that no entry lists.
    if (IsEnumNumber(text.CStr()))
    {
        *value = EnumNumber(text.CStr());
        return true;
    }
    LogMessage(16, "Unrecognised enum value `%s' in node `%s' in `%s'", text.CStr(), name ? name : "", mStreamName);
    return false;
}

// ---------------------------------------------------------------- accessors

const char* cSerialise::GetStreamName() const { return mStream ? mStream->GetName() : ""; }

const char* cSerialise::GetErrorText() const { return mErrorText ? mErrorText->CStr() : ""; }

// No method of this class sets mReadVersion, so it stays 0 until a derived class does, and a load
// expecting 1.0 is not current before then. A save always counts as current.
bool cSerialise::IsVersionCurrent() const
{
    return IsSaving() || std::fabs(mReadVersion - mExpectedVersion) <= kVersionTolerance;
}

int cSerialise::CompareVersion(float v) const
{
    // Near-equality is settled before the ordering, so a version that differs only by rounding
    // gives 0 instead of 1 or -1.
    if (std::fabs(mReadVersion - v) <= kVersionTolerance)
        return 0;
    return mReadVersion > v ? 1 : -1;
}

// For "a:b (c)" the result is "a_b__c_" and the count 4. Different names can end up the same, as
// "a b" and "a.b" do, and a null name returns 0 although "NoName" was put in.
int cSerialise::SanitiseNodeName(const char* name, cGenString* out)
{
    if (name == nullptr)
    {
        out->AssignCStr("NoName");
        return 0;
    }
    out->AssignCStr(name);
    return out->ReplaceChars(cGenString(" :(),.<>"));
}

// Callers' arguments are still evaluated, and the format attribute in the class has them checked
// against the format.
void cSerialise::LogMessage(int32_t, const char*, ...) {}

void cSerialise::PrintErrors()
{
    // Nothing appends to the error text and the hook shows nothing, so the
    // walk over its lines has nothing to do.
}

} // namespace Base
