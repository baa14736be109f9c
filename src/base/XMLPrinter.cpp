/*
 * Writes an XML node tree to a file stream as text. The document's Print walks its children, each
 * element's Print recurses into its own with the depth one higher, and attributes print inside
 * their element's start tag. All output ends in PrintBytes, either directly or through PrintF,
 * which formats first. No Print returns a result: a failed write shows only in the stream's error
 * flag, while the walk goes on.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/File.h"
#include "base/XMLDocument.h"

// The text form's writing side: no declaration, line feeds only, three
// blanks of indentation per level, one element per line.

namespace Base
{
namespace
{
constexpr int kScratchSize = 4096;

// Each thread formats into its own scratch, so documents saved on two
// threads at once never share it.
thread_local char tScratch[kScratchSize];

// Writes the blanks in pieces of at most the constant's length, so depth has no upper limit here;
// depth 0 writes nothing.
void PrintIndent(File::cFile* stream, int32_t depth, int blanksPerLevel)
{
    static const char kBlanks[] = "                                                                ";
    int remaining = depth * blanksPerLevel;
    while (remaining > 0)
    {
        const int piece = remaining < int(sizeof(kBlanks) - 1) ? remaining : int(sizeof(kBlanks) - 1);
        cXMLBase::PrintBytes(stream, kBlanks, piece);
        remaining -= piece;
    }
}

// Writes value with "&" and "<" as references, and '"' too when asked; the
// reader decodes all three.
void PrintEscaped(File::cFile* stream, const char* value, bool escapeDoubleQuote)
{
    // run marks the start of the bytes not yet written. For a&b the loop writes "a", then the
    // reference, and the tail "b" goes out after the loop.
    const char* run = value;
    for (const char* p = value; *p != 0; ++p)
    {
        const char* reference = nullptr;
        if (*p == '&')
            reference = "&amp;";
        else if (*p == '<')
            reference = "&lt;";
        else if (*p == '"' && escapeDoubleQuote)
            reference = "&quot;";
        if (reference == nullptr)
            continue;
        cXMLBase::PrintBytes(stream, run, int(p - run));
        cXMLBase::PrintBytes(stream, reference, int(std::strlen(reference)));
        run = p + 1;
    }
    cXMLBase::PrintBytes(stream, run, int(std::strlen(run)));
}
} // namespace

// Zero and negative lengths are skipped, so callers may pass empty runs or a failed format's
// result unchecked. A short write counts as a failure.
void cXMLBase::PrintBytes(File::cFile* stream, const char* bytes, int length)
{
    if (length <= 0)
        return;
    if (stream->Write(bytes, length) != length)
        stream->SetErrorFlag(1);
}

// Arguments must not point into tScratch, since formatting overwrites it.
void cXMLBase::PrintF(File::cFile* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(tScratch, kScratchSize, format, args);
    va_end(args);
    // vsnprintf returns the full length without the terminator, so 4095 bytes still fit and 4096
    // take the heap path.
    if (length < kScratchSize)
        PrintBytes(stream, tScratch, length);
    else
    {
        // A piece longer than the scratch (long base64 data) is written whole.
        std::unique_ptr<char[]> large(new char[size_t(length) + 1]);
        std::vsnprintf(large.get(), size_t(length) + 1, format, again);
        PrintBytes(stream, large.get(), length);
    }
    va_end(again);
}

void cXMLAttribute::Print(File::cFile* stream, int32_t)
{
    if (mPooled && mInPlaceValue == nullptr)
        return;
    const char* name = GetName();
    const char* value = GetValue();
    const bool hasDoubleQuote = std::strchr(value, '"') != nullptr;
    const bool hasSingleQuote = std::strchr(value, '\'') != nullptr;
    // One kind of quote needs no reference, because the value can be wrapped in the other kind:
    // a"b goes between single quotes. Only a value with both kinds, or with "&" or "<", takes the
    // escaping path.
    const bool needsReferences = std::strpbrk(value, "&<") != nullptr || (hasDoubleQuote && hasSingleQuote);
    if (!needsReferences)
    {
        if (hasDoubleQuote)
            PrintF(stream, "%s='%s'", name, value);
        else
            PrintF(stream, "%s=\"%s\"", name, value);
        return;
    }
    // With both quote kinds in the value, the double quotes become references
    // so that the value reads back whole.
    const bool singleQuoted = hasDoubleQuote && !hasSingleQuote;
    // The second character of open is the quote itself, written again at the end to close the
    // value.
    const char* open = singleQuoted ? "='" : "=\"";
    PrintF(stream, "%s%s", name, open);
    PrintEscaped(stream, value, hasDoubleQuote && hasSingleQuote);
    PrintBytes(stream, open + 1, 1);
}

// Children are printed one level deeper through the virtual-style Print of their node kind, and
// the closing tag returns to the element's own indentation.
void cXMLElement::Print(File::cFile* stream, int32_t depth)
{
    PrintIndent(stream, depth, 3);
    PrintF(stream, "<%s", GetValue());
    for (cXMLAttribute* attribute = FirstAttribute(); attribute != nullptr; attribute = attribute->Next())
    {
        PrintBytes(stream, " ", 1);
        attribute->Print(stream, depth);
    }
    // Without children the element closes itself, and no end tag follows.
    if (mFirstChild == nullptr)
    {
        PrintBytes(stream, "/>\n", 3);
        return;
    }
    PrintBytes(stream, ">\n", 2);
    for (cXMLNode* child = mFirstChild; child != nullptr; child = child->NextSibling())
        child->Print(stream, depth + 1);
    PrintIndent(stream, depth, 3);
    PrintF(stream, "</%s>\n", GetValue());
}

void cXMLComment::Print(File::cFile* stream, int32_t depth)
{
    PrintIndent(stream, depth, 4);
    PrintF(stream, "<!--%s-->", GetValue());
}

void cXMLUnknown::Print(File::cFile* stream, int32_t depth)
{
    PrintIndent(stream, depth, 4);
    PrintF(stream, "<%s>", GetValue());
}

void cXMLText::Print(File::cFile* stream, int32_t) { PrintF(stream, "%s", GetValue()); }

void cXMLDeclaration::Print(File::cFile* stream, int32_t)
{
    cGenString text;
    text.AssignCStr("<?xml ");
    // The fields refer to the members without copying them, and their order here is the order
    // written. Empty ones are left out.
    const struct
    {
        const char* name;
        const cGenString& value;
    } kFields[] = {{"version", mVersion}, {"encoding", mEncoding}, {"standalone", mStandalone}};
    for (const auto& field : kFields)
    {
        if (field.value.IsEmpty())
            continue;
        text.AppendCString(field.name);
        text.AppendCString("=\"");
        text.Append(field.value);
        text.AppendCString("\" ");
    }
    text.AppendCString("?>");
    PrintF(stream, "%s", text.CStr());
}

// The document adds no level of its own, so its children start at depth 0.
void cXMLDocument::Print(File::cFile* stream, int32_t)
{
    for (cXMLNode* child = FirstChild(); child != nullptr; child = child->NextSibling())
        child->Print(stream, 0);
}

} // namespace Base
