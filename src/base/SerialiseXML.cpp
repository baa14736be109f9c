/*
 * Moves values between a program and an XML document through one set of calls, with IsSaving()
 * deciding the direction. Begin loads the stream into a tree, or starts a new tree with its root
 * element. The node calls then move a cursor, kept as a stack of nodes, and the value calls read
 * or write attributes of the node on top. Saving only builds the tree in memory; End or SaveTo
 * hands it to the stream. Number texts and the node paths for messages share one buffer,
 * mNodePath, so each use overwrites the last.
 */
#include "base/SerialiseXML.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/File.h"
#include "base/XMLDocument.h"

namespace Base
{
namespace
{
// The version is stored as text with six decimals, so rounding alone can move it by up to
// 0.0000005; an exact comparison could then report a matching file.
constexpr double kVersionTolerance = 1e-6;

const char* SkipNumberBlanks(const char* text)
{
    while (IsBlankChar(*text))
        ++text;
    return text;
}

// Leading blanks, an optional sign, digits; stops at the first other byte.
// No digits give 0; beyond the 32-bit range the nearest limit.
int32_t ParseSigned32(const char* text)
{
    text = SkipNumberBlanks(text);
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int64_t magnitude = 0;
    // Once past 2147483648 the magnitude stops growing and further digits are only skipped, so no
    // length of text overflows 64 bits. "99999999999" stops at 9999999999 and becomes INT32_MAX,
    // while "-2147483648" is still read exactly.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (magnitude <= int64_t(INT32_MAX) + 1)
            magnitude = magnitude * 10 + (*text - '0');
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// The same for unsigned text: beyond the range the largest value, and a
// leading minus negates modulo 2^32.
uint32_t ParseUnsigned32(const char* text)
{
    text = SkipNumberBlanks(text);
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        // Checked after each digit, long before 64 bits could overflow. The early return comes
        // before the sign is applied, so "-4294967296" gives the largest value, while "-1" gives
        // 4294967295.
        magnitude = magnitude * 10 + uint64_t(*text - '0');
        if (magnitude > UINT32_MAX)
            return UINT32_MAX;
    }
    return negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
}

bool NameIs(const cGenString& text, const char* word) { return cGenString::EqualsNoCase(text, cGenString(word)); }
} // namespace

cSerialiseXML::cSerialiseXML(float expectedVersion, File::cFile* stream, uint32_t flags)
    : cSerialise(expectedVersion, stream, flags)
{
    CreateDocument();
}

// The stack and mRoot only point into the document and the stream belongs to the caller, so
// neither is deleted here.
cSerialiseXML::~cSerialiseXML() { delete mDocument; }

// Slot 0 of the stack is the document itself, so a top of 0 means no element is open and the first
// BeginNode works on the root level.
void cSerialiseXML::CreateDocument()
{
    mTop = 0;
    mDocument = new cXMLDocument((mFlags & kFlagPooled) != 0);
    mRoot = mDocument;
    mStack[0] = mDocument;
}

bool cSerialiseXML::IsUpdating() const { return mStream != nullptr && mStream->GetMode() == File::kModeUpdate; }

cXMLElement* cSerialiseXML::CurrentElement() const { return Current()->ToElement(); }

// Takes the name as it is, so callers run it through SanitiseNodeName first. Gives null when the
// allocation fails.
cXMLElement* cSerialiseXML::AppendElement(cXMLNode* parent, const char* sanitisedName)
{
    cXMLElement* element = new (std::nothrow) cXMLElement(sanitisedName);
    if (element != nullptr)
        parent->LinkEndChild(element);
    return element;
}

// ------------------------------------------------------------ begin and end

bool cSerialiseXML::Begin()
{
    // Each failure below calls the base End to balance this call, so a caller that gets false has
    // no End of its own to make.
    cSerialise::Begin();
    if (mStream == nullptr)
    {
        cSerialise::End();
        return false;
    }
    if (IsSaving())
    {
        BeginNode("Root", true);
        float version = mExpectedVersion;
        SerialiseFloat("FileVersion", &version, -FLT_MAX, FLT_MAX);
    }
    else
    {
        if (!mDocument->LoadFile(mStream))
        {
            LogMessage(4, "Couldn't load XML file `%s': %s", mStreamName, mDocument->GetErrorText());
            PrintErrors();
            cSerialise::End();
            return false;
        }
        // A document can parse well and still fail here, when its top level has no "Root" element.
        if (!BeginNode("Root", true))
        {
            PrintErrors();
            cSerialise::End();
            return false;
        }
        SerialiseFloat("FileVersion", &mReadVersion, -FLT_MAX, FLT_MAX);
        // A different version is only logged and loading goes on, so the values that follow may be
        // missing or laid out differently. Without the attribute, mReadVersion keeps what it had.
        if (std::fabs(double(mReadVersion) - double(mExpectedVersion)) > kVersionTolerance)
            LogMessage(2, "File version of '%s' is wrong - expected '%f', got '%f'", mStreamName,
                       double(mExpectedVersion), double(mReadVersion));
    }
    mRoot = Current();
    return true;
}

bool cSerialiseXML::End()
{
    // A save the stream did not take whole, or that lost a value on the way,
    // is reported, not hidden.
    bool saved = true;
    // The tree is written even when a value was lost; the false result is what tells the caller to
    // discard the output. Loading leaves the result true.
    if (IsSaving())
        saved = mDocument->SaveFile(mStream) && !mLostValue;
    // Comes after the save, which still needs the tree. The cursor returns to the document so that
    // no deeper node stays current once the load data is released.
    if ((mFlags & kFlagPooled) && mDocument->IsPooled())
    {
        mDocument->ReleaseLoadData();
        mTop = 0;
    }
    // Closes the "Root" that Begin opened; after a pooled release the top is already 0 and this
    // changes nothing.
    EndNode(nullptr);
    cSerialise::End();
    return saved;
}

bool cSerialiseXML::SaveTo(File::cFile* stream)
{
    // Does not look at the direction, so a loaded document can be written too. The result speaks
    // for the stream alone and does not include mLostValue.
    stream->Seek(0, 0);
    return mDocument->SaveFile(stream);
}

const char* cSerialiseXML::GetDocumentError() const { return mDocument->GetErrorText(); }

// -------------------------------------------------------------------- nodes

bool cSerialiseXML::BeginNode(const char* name, bool)
{
    // With slot 0 taken by the document, 63 nodes can be open at once: at a top of 63 the next
    // index would be 64, past the array. A false result pushes nothing, so it must not be paired
    // with EndNode, which would close the parent instead.
    if (!mActive || mTop + 1 >= kStackSize)
        return false;
    cGenStringFixed<128> sanitised;
    SanitiseNodeName(name, &sanitised);
    // Saving adds a new element even if one of that name exists. Loading takes the first match, or
    // with a null or empty name the first child whatever it is called.
    cXMLNode* node;
    if (IsSaving())
        node = AppendElement(Current(), sanitised.CStr());
    else if (name == nullptr || name[0] == 0)
        node = Current()->FirstChild(nullptr, UsesComments());
    else
        node = Current()->FirstChild(sanitised.CStr(), UsesComments());
    if (node == nullptr)
        return false;
    mStack[++mTop] = node;
    return true;
}

bool cSerialiseXML::EndNode(const char*)
{
    // Slot 0 is never popped, so surplus calls leave the document current.
    if (mTop > 0)
        --mTop;
    return true;
}

int32_t cSerialiseXML::CountNodes(const char* name)
{
    cGenStringFixed<128> sanitised;
    SanitiseNodeName(name, &sanitised);
    // Only null means every child here; an empty name is searched for in its sanitised form,
    // unlike in BeginNode.
    const char* search = name ? sanitised.CStr() : nullptr;
    int32_t count = 0;
    for (cXMLNode* node = Current()->FirstChild(search, UsesComments()); node != nullptr;
         node = node->NextSibling(search, UsesComments()))
        ++count;
    return count;
}

bool cSerialiseXML::FirstNode(const char* name)
{
    // Searches among the siblings of the current node, so a node must already be open. The result
    // replaces the top entry instead of being pushed: the depth stays the same and one EndNode
    // still closes it.
    cXMLNode* parent = Current()->GetParent();
    if (mTop == 0 || parent == nullptr)
        return false;
    cGenStringFixed<128> sanitised;
    SanitiseNodeName(name, &sanitised);
    const char* search = name ? sanitised.CStr() : nullptr;
    cXMLNode* node = nullptr;
    // A plain save skips the search, which would find a sibling already written and overwrite its
    // values. An update reuses existing nodes and adds one only when none is found.
    if (!IsSaving() || IsUpdating())
        node = parent->FirstChild(search, UsesComments());
    if (node == nullptr && IsSaving())
        node = AppendElement(parent, sanitised.CStr());
    if (node == nullptr)
        return false;
    mStack[mTop] = node;
    return true;
}

bool cSerialiseXML::NextNode(const char* name)
{
    // Steps sideways like FirstNode, but from the current node onwards. When loading, false marks
    // the end of the run and the cursor stays on the last node. When saving, a missing sibling is
    // added, so the caller's own count must end the loop.
    cXMLNode* current = Current();
    cXMLNode* parent = current->GetParent();
    if (mTop == 0 || parent == nullptr)
        return false;
    cGenStringFixed<128> sanitised;
    SanitiseNodeName(name, &sanitised);
    const char* search = name ? sanitised.CStr() : nullptr;
    cXMLNode* node = nullptr;
    if (!IsSaving() || IsUpdating())
        node = current->NextSibling(search, UsesComments());
    if (node == nullptr && IsSaving())
        node = AppendElement(parent, sanitised.CStr());
    if (node == nullptr)
        return false;
    mStack[mTop] = node;
    return true;
}

const char* cSerialiseXML::GetNodeName() { return mTop == 0 ? "" : Current()->GetValue(); }

const char* cSerialiseXML::BuildNodePath()
{
    // With Root and Item open this gives the document's value followed by ":Root.Item". It
    // overwrites any value text held in mNodePath, so that must be parsed or copied first.
    mNodePath.AssignCStr(mStack[0]->GetValue());
    for (int32_t i = 1; i <= mTop; ++i)
    {
        mNodePath.AppendCString(i == 1 ? ":" : ".");
        mNodePath.AppendCString(mStack[i]->GetValue());
    }
    return mNodePath.CStr();
}

// ---------------------------------------------------------------- text values

bool cSerialiseXML::SerialiseText(const char* name, cGenString* value)
{
    // Values are attributes, so this fails when the current node is not an element, such as a
    // comment reached under kFlagComments.
    cXMLElement* element = CurrentElement();
    if (element == nullptr)
        return false;
    if (IsSaving())
        return Store(element->SetAttribute(name, value ? value->CStr() : ""));
    const cXMLAttribute* attribute = element->FindAttribute(name);
    if (attribute == nullptr)
    {
        // When value is mNodePath itself, as in ReadValueText, building the path here leaves the
        // path in it. Callers therefore check the result before they parse the text.
        LogMessage(8, "No attribute `%s' in `%s'", name ? name : "", BuildNodePath());
        return false;
    }
    // A null value makes the call a plain test for the attribute.
    if (value != nullptr)
        value->AssignCStr(attribute->GetValue());
    return true;
}

bool cSerialiseXML::SerialiseGenString(const char* name, cGenString* value)
{
    // The qualified name bypasses virtual dispatch, so a derived class that overrides
    // SerialiseText does not change this call.
    return cSerialiseXML::SerialiseText(name, value);
}

bool cSerialiseXML::SerialiseJuceString(const char* name, juce::String* value)
{
    cXMLElement* element = CurrentElement();
    if (element == nullptr)
        return false;
    // Unlike in SerialiseText, value must not be null. The name is converted explicitly because a
    // juce::String built straight from a char pointer expects plain ASCII.
    if (IsSaving())
        return Store(element->SetAttribute(juce::String::fromUTF8(name ? name : ""), *value));
    const cXMLAttribute* attribute = element->FindAttribute(name);
    if (attribute == nullptr)
    {
        LogMessage(8, "No attribute `%s' in `%s'", name ? name : "", BuildNodePath());
        return false;
    }
    *value = juce::String::fromUTF8(attribute->GetValue());
    return true;
}

bool cSerialiseXML::SerialiseChars(const char* name, char* buffer, int32_t size)
{
    cXMLElement* element = CurrentElement();
    if (element == nullptr)
        return false;
    // Saving ignores size and reads up to the terminating zero, so the buffer must hold one.
    if (IsSaving())
        return Store(element->SetAttribute(name, buffer ? buffer : ""));
    const cXMLAttribute* attribute = element->FindAttribute(name);
    // With nowhere to copy to, the call only tells whether the attribute exists. The test also
    // keeps size - 1 below from going negative.
    if (buffer == nullptr || size <= 0)
        return attribute != nullptr;
    if (attribute == nullptr)
    {
        // A missing attribute empties the buffer, whereas the string calls leave their value as it
        // was.
        buffer[0] = 0;
        LogMessage(8, "No attribute `%s' in `%s'", name ? name : "", BuildNodePath());
        return false;
    }
    // A stored text longer than the buffer is cut to fit.
    const char* text = attribute->GetValue();
    size_t length = std::strlen(text);
    // With a size of 8 and a text of 10 bytes, 7 are copied and the zero goes into buffer[7].
    if (length > size_t(size - 1))
        length = size_t(size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return true;
}

bool cSerialiseXML::SerialiseBytes(const char* name, unsigned char* buffer, int32_t size)
{
    // The bytes are handled as zero-terminated text, so saving stores nothing after the first zero
    // byte.
    return SerialiseChars(name, reinterpret_cast<char*>(buffer), size);
}

// ------------------------------------------------------------- number values

bool cSerialiseXML::ReadValueText(const char* name) { return SerialiseText(name, &mNodePath); }

bool cSerialiseXML::WriteValueText(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Meant for saving only: that branch of SerialiseText hands the buffer to the element without
    // building a path over it.
    mNodePath.FormatV(format, args);
    va_end(args);
    return SerialiseText(name, &mNodePath);
}

void cSerialiseXML::ReportOutOfRange(const char* name, const char* value, const char* min, const char* max)
{
    // Building the path overwrites mNodePath, so callers parse the value first and pass all
    // numbers in buffers of their own.
    cGenStringFixed<1024> message;
    message.AssignCStr(BuildNodePath());
    message.AppendCString(":");
    message.AppendCString(name ? name : "");
    message.AppendCString(" value ");
    message.AppendCString(value);
    message.AppendCString(" out of range ");
    message.AppendCString(min);
    message.AppendCString(" to ");
    message.AppendCString(max);
    LogMessage(2, "%s", message.CStr());
}

bool cSerialiseXML::ReadSigned(const char* name, int32_t* value, int32_t min, int32_t max)
{
    if (!ReadValueText(name))
        return false;
    // An out-of-range value is logged and clamped but still counts as read: "250" with limits 0 to
    // 100 gives 100 and true. Text without digits reads as 0 and is then checked like any number.
    // Only a missing attribute gives false and leaves the value alone.
    int32_t read = ParseSigned32(mNodePath.CStr());
    if (read < min || read > max)
    {
        cGenStringFixed<16> readText, minText, maxText;
        readText.Printf("%d", int(read));
        minText.Printf("%d", int(min));
        maxText.Printf("%d", int(max));
        ReportOutOfRange(name, readText.CStr(), minText.CStr(), maxText.CStr());
        read = read < min ? min : max;
    }
    *value = read;
    return true;
}

bool cSerialiseXML::ReadUnsigned(const char* name, uint32_t* value, uint32_t min, uint32_t max, bool signedText)
{
    if (!ReadValueText(name))
        return false;
    // Signed text is compared as read, so a negative number lies below the
    // minimum instead of wrapping round to the top of the range.
    const char* text = mNodePath.CStr();
    const int64_t read = signedText ? int64_t(ParseSigned32(text)) : int64_t(ParseUnsigned32(text));
    // 64 bits hold both readings unchanged: "-1" is -1 as signed text and clamps to the minimum,
    // but 4294967295 as unsigned text.
    if (read < int64_t(min) || read > int64_t(max))
    {
        cGenStringFixed<16> readText, minText, maxText;
        readText.Printf("%lld", static_cast<long long>(read));
        minText.Printf("%u", unsigned(min));
        maxText.Printf("%u", unsigned(max));
        ReportOutOfRange(name, readText.CStr(), minText.CStr(), maxText.CStr());
        *value = read < int64_t(min) ? min : max;
        return true;
    }
    *value = uint32_t(read);
    return true;
}

bool cSerialiseXML::SerialiseInt32(const char* name, int32_t* value, int32_t min, int32_t max)
{
    // The limits act on loading alone; saving writes the value as it is, here and in the other
    // number calls.
    if (IsSaving())
        return WriteValueText(name, "%d", int(*value));
    return ReadSigned(name, value, min, max);
}

bool cSerialiseXML::SerialiseUInt32(const char* name, uint32_t* value, uint32_t min, uint32_t max)
{
    if (IsSaving())
        return WriteValueText(name, "%u", unsigned(*value));
    // Read as unsigned text, since signed parsing would cap 3000000000 at 2147483647.
    return ReadUnsigned(name, value, min, max, false);
}

// The narrow fields clamp to their range (and to what the field can hold)
// before the value is narrowed, so an oversized text never wraps around. A
// negative minimum on an unsigned field means no lower limit.

bool cSerialiseXML::SerialiseInt16(const char* name, int16_t* value, int32_t min, int32_t max)
{
    if (IsSaving())
        return WriteValueText(name, "%d", int(*value));
    // Read through a wider copy: with a maximum of 100000, "70000" becomes 32767, where plain
    // narrowing would give 4464.
    int32_t read = *value;
    if (!ReadSigned(name, &read, std::max(min, int32_t(INT16_MIN)), std::min(max, int32_t(INT16_MAX))))
        return false;
    *value = int16_t(read);
    return true;
}

bool cSerialiseXML::SerialiseInt8(const char* name, int8_t* value, int32_t min, int32_t max)
{
    if (IsSaving())
        return WriteValueText(name, "%d", int(*value));
    // In the same way "200" with a maximum of 1000 becomes 127 and not -56.
    int32_t read = *value;
    if (!ReadSigned(name, &read, std::max(min, int32_t(INT8_MIN)), std::min(max, int32_t(INT8_MAX))))
        return false;
    *value = int8_t(read);
    return true;
}

bool cSerialiseXML::SerialiseUInt16(const char* name, uint16_t* value, int32_t min, int32_t max)
{
    if (IsSaving())
        return WriteValueText(name, "%u", unsigned(*value));
    uint32_t read = *value;
    // A negative minimum becomes 0, so "-5" loads as 0. A negative maximum turns into a huge
    // unsigned number, which leaves 65535 as the only upper limit.
    if (!ReadUnsigned(name, &read, uint32_t(std::max(min, 0)), std::min(uint32_t(max), uint32_t(UINT16_MAX)), true))
        return false;
    *value = uint16_t(read);
    return true;
}

bool cSerialiseXML::SerialiseUInt8(const char* name, uint8_t* value, int32_t min, int32_t max)
{
    if (IsSaving())
        return WriteValueText(name, "%u", unsigned(*value));
    uint32_t read = *value;
    // "300" loads as at most 255 instead of wrapping to 44, and "-1" as the minimum.
    if (!ReadUnsigned(name, &read, uint32_t(std::max(min, 0)), std::min(uint32_t(max), uint32_t(UINT8_MAX)), true))
        return false;
    *value = uint8_t(read);
    return true;
}

bool cSerialiseXML::SerialiseFloat(const char* name, float* value, float min, float max)
{
    // Six decimals are kept, so 0.1234567 is stored as 0.123457.
    if (IsSaving())
        return WriteValueText(name, "%f", double(*value));
    if (!ReadValueText(name))
        return false;
    // Checked before narrowing, so a text beyond the float range clamps
    // instead of becoming infinite; a text that is not a number clamps too.
    double read = std::strtod(mNodePath.CStr(), nullptr);
    // NaN compares false with everything, so it needs its own test, and the choice below sends it
    // to the minimum. Text with no number in it differs: strtod gives 0, which passes if the range
    // includes 0.
    if (std::isnan(read) || read < double(min) || read > double(max))
    {
        cGenStringFixed<64> readText, minText, maxText;
        readText.Printf("%f", read);
        minText.Printf("%f", double(min));
        maxText.Printf("%f", double(max));
        ReportOutOfRange(name, readText.CStr(), minText.CStr(), maxText.CStr());
        read = read > double(max) ? double(max) : double(min);
    }
    *value = float(read);
    return true;
}

bool cSerialiseXML::SerialiseBool(const char* name, bool* value)
{
    if (IsSaving())
    {
        cGenString text(*value ? "true" : "false");
        return SerialiseText(name, &text);
    }
    if (!ReadValueText(name))
        return false;
    // A copy is needed because BuildNodePath below overwrites mNodePath, and the message still
    // quotes the text.
    const cGenStringFixed<1024> text(mNodePath);
    // The whole text must match, in upper or lower case: "YES" is true, while "2" matches neither
    // list.
    for (const char* word : {"1", "true", "yes", "on"})
        if (NameIs(text, word))
        {
            *value = true;
            return true;
        }
    for (const char* word : {"0", "false", "no", "off"})
        if (NameIs(text, word))
        {
            *value = false;
            return true;
        }
    // Like any value that fails to load, an unreadable one keeps what was
    // there, and the caller hears of it.
    cGenStringFixed<1024> message;
    message.AssignCStr(BuildNodePath());
    message.AppendCString(":");
    message.AppendCString(name ? name : "");
    message.AppendCString(" not boolean: ");
    message.Append(text);
    LogMessage(2, "%s", message.CStr());
    return false;
}

} // namespace Base
