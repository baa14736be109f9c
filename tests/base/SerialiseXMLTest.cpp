/*
 * Checks the XML serialiser through its common interface: small lambdas save or load fields, and
 * the tests compare the exact text or the values that come out. Save runs a lambda over a memory
 * stream and returns the text, Load runs one over given text, and a round trip feeds the first
 * into the second. The same Serialise calls work in both directions, the stream's mode deciding
 * which way a value goes. Begin comes first, End last, and a node entered by BeginNode is left
 * again by EndNode. Tests of failing or read-write streams drive the serialiser directly.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include "BuildPaths.h"
#include "base/Geometry.h"
#include "base/Math.h"
#include "base/SerialiseXML.h"
#include "base/XMLTestUtil.h"

using Base::cEnumEntry;
using Base::cEnumTable;
using Base::cSerialise;
using Base::cSerialiseXML;

namespace
{
using tBody = std::function<void(cSerialise&)>;

// The document that body writes, as text. A failed Begin or End is recorded against the test but
// does not stop it, so the text comes back even then.
std::string Save(float version, const tBody& body, uint32_t flags = 0)
{
    File::cFileMemoryWrite stream;
    cSerialiseXML serialiser(version, &stream, flags);
    EXPECT_TRUE(serialiser.Begin());
    body(serialiser);
    EXPECT_TRUE(serialiser.End());
    // Taken after End, since a stream that refuses its bytes is reported there and not by Begin.
    return StreamText(stream);
}

// Loads text and runs body when Begin succeeds; the result of Begin.
bool Load(const std::string& text, const tBody& body, float version = 1.0f, uint32_t flags = 0)
{
    File::cFileMemoryRead stream(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
    cSerialiseXML serialiser(version, &stream, flags);
    const bool begun = serialiser.Begin();
    // On a failed Begin the checks inside body never run, so a caller that expects a readable
    // document has to check the result of Load as well.
    if (begun)
        body(serialiser);
    // Called after a failed Begin too, where it has nothing to do and returns true.
    serialiser.End();
    return begun;
}

// A document of one root element, also used as the expected text of a save, so its spacing and
// final newline must match the writer's. The attributes go in as they are: the caller supplies
// quotes and any escapes.
std::string RootWith(const std::string& attributes) { return "<Root FileVersion=\"1.000000\" " + attributes + "/>\n"; }

const cEnumEntry kKnobEntries[] = {{0, "Vertical"}, {1, "Rotary"}};
// The 2 is the length of the array above and has to change with it. The enum tests use 7, -3 and
// 42 as values outside the table.
const cEnumTable kKnobTable = {kKnobEntries, 2};
} // namespace

TEST(SerialiseXML, WritesTheDocumentByteForByte)
{
    // With no children the root closes itself, and the version is there without body writing
    // anything.
    EXPECT_EQ(Save(1.0f, [](cSerialise&) {}), "<Root FileVersion=\"1.000000\"/>\n");

    const std::string saved = Save(1.0f, [](cSerialise& s) {
        float gain = 0.5f;
        int32_t latency = 2;
        bool on = true;
        s.SerialiseFloat("Gain", &gain, -FLT_MAX, FLT_MAX);
        // An ASSERT in a lambda returns from the lambda alone; the test goes on and Save still
        // calls End.
        ASSERT_TRUE(s.BeginNode("Audio", true));
        s.SerialiseInt32("Latency", &latency, INT_MIN, INT_MAX);
        s.SerialiseBool("On", &on);
        s.EndNode("Audio");
    });
    // Pins the layout: attributes in the order of the calls, floats with six decimals, bools as
    // words, and three spaces of indent per level.
    EXPECT_EQ(saved,
              "<Root FileVersion=\"1.000000\" Gain=\"0.500000\">\n   <Audio Latency=\"2\" On=\"true\"/>\n</Root>\n");
}

TEST(SerialiseXML, NodeNamesAreSanitisedAndFoundByTheirOwnName)
{
    // The space and both brackets each become an underscore, so the space and bracket before the 1
    // give two in a row: "Mix_Bus__1_".
    const std::string saved = Save(1.0f, [](cSerialise& s) {
        int32_t level = 3;
        ASSERT_TRUE(s.BeginNode("Mix Bus (1)", true));
        s.SerialiseInt32("Level", &level, INT_MIN, INT_MAX);
        s.EndNode(nullptr);
    });
    EXPECT_EQ(saved, "<Root FileVersion=\"1.000000\">\n   <Mix_Bus__1_ Level=\"3\"/>\n</Root>\n");

    int32_t level = 0;
    EXPECT_TRUE(Load(saved, [&](cSerialise& s) {
        EXPECT_STREQ(s.GetNodeName(), "Root");
        // The caller passes the unsanitised name when loading too; the lookup has to sanitise it
        // the same way to find the element.
        ASSERT_TRUE(s.BeginNode("Mix Bus (1)", true));
        EXPECT_STREQ(s.GetNodeName(), "Mix_Bus__1_");
        // Stored as "Level" and asked for as "level": attribute names match whatever their case.
        s.SerialiseInt32("level", &level, INT_MIN, INT_MAX);
        s.EndNode(nullptr);
        // A BeginNode that finds nothing leaves the current node where it was, so it must not be
        // paired with an EndNode.
        EXPECT_FALSE(s.BeginNode("Missing", true));
        EXPECT_STREQ(s.GetNodeName(), "Root");
    }));
    EXPECT_EQ(level, 3);

    cGenStringFixed<128> out;
    // The result counts the characters replaced: colon, two brackets, comma, dot, two angle
    // brackets and a space make 8.
    EXPECT_EQ(cSerialise::SanitiseNodeName("a:b(c),d.e<f>g h", &out), 8);
    EXPECT_STREQ(out.CStr(), "a_b_c__d_e_f_g_h");
    // A null name still gives a usable element name, and counts as no replacement.
    EXPECT_EQ(cSerialise::SanitiseNodeName(nullptr, &out), 0);
    EXPECT_STREQ(out.CStr(), "NoName");
}

TEST(SerialiseXML, ReadsIntegersClampedBeforeNarrowing)
{
    // One text is read into five fields of different width and range. For "300" the range stops
    // int32 at 100, the types stop int8 at 127 and uint8 at 255, and uint16 keeps 300.
    const struct
    {
        const char* stored;
        int32_t int32;   // range 0..100
        int8_t int8;     // range -128..127
        uint8_t uint8;   // range 0..255
        uint16_t uint16; // range 0..1000
        uint32_t uint32; // full range
    } cases[] = {
        {"12abc", 12, 12, 12, 12, 12u},
        {"abc", 0, 0, 0, 0, 0u},
        {"  7", 7, 7, 7, 7, 7u},
        {"250", 100, 127, 250, 250, 250u},
        {"300", 100, 127, 255, 300, 300u},
        {"-300", 0, -128, 0, 0, 4294966996u}, // below an unsigned minimum, not wrapped to the top
        {"99999999999", 100, 127, 255, 1000, 4294967295u},
        {"4294967295", 100, 127, 255, 1000, 4294967295u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // None of these starting values is expected in any row, so a field that the load leaves
        // alone shows up as a failure.
        int32_t int32 = -1;
        int8_t int8 = -1;
        uint8_t uint8 = 1;
        uint16_t uint16 = 1;
        uint32_t uint32 = 1;
        const std::string v = std::string("\"") + c.stored + "\"";
        EXPECT_TRUE(Load(RootWith("A=" + v + " B=" + v + " C=" + v + " D=" + v + " E=" + v), [&](cSerialise& s) {
            EXPECT_TRUE(s.SerialiseInt32("A", &int32, 0, 100));
            EXPECT_TRUE(s.SerialiseInt8("B", &int8, -128, 127));
            EXPECT_TRUE(s.SerialiseUInt8("C", &uint8, 0, 255));
            EXPECT_TRUE(s.SerialiseUInt16("D", &uint16, 0, 1000));
            // Over its full range this field takes the wrapped form of a negative text: -300 gives
            // 4294967296 - 300 = 4294966996, where the narrower unsigned fields stop at 0.
            EXPECT_TRUE(s.SerialiseUInt32("E", &uint32, 0, UINT32_MAX));
        }));
        EXPECT_EQ(int32, c.int32);
        EXPECT_EQ(int8, c.int8);
        EXPECT_EQ(uint8, c.uint8);
        EXPECT_EQ(uint16, c.uint16);
        EXPECT_EQ(uint32, c.uint32);
    }

    // A range wider than the field still cannot wrap the value around.
    int16_t wide = 0;
    // Cast straight to 16 bits, 70000 would become 70000 - 65536 = 4464; clamped to the field's
    // own limits first, it becomes 32767.
    EXPECT_TRUE(Load(RootWith("W=\"70000\""), [&](cSerialise& s) { s.SerialiseInt16("W", &wide, INT_MIN, INT_MAX); }));
    EXPECT_EQ(wide, INT16_MAX);

    // "Any value" for an unsigned field keeps what is stored.
    uint16_t anyUInt16 = 0;
    uint8_t anyUInt8 = 0;
    // 54321 is above INT16_MAX and 200 above INT8_MAX, so a clamp to the signed type of the same
    // width would show here.
    EXPECT_TRUE(Load(RootWith("U=\"54321\" B=\"200\""), [&](cSerialise& s) {
        s.SerialiseUInt16("U", &anyUInt16, INT_MIN, INT_MAX);
        s.SerialiseUInt8("B", &anyUInt8, INT_MIN, INT_MAX);
    }));
    EXPECT_EQ(anyUInt16, 54321);
    EXPECT_EQ(anyUInt8, 200);

    // A negative text clamps from its signed value: below the minimum.
    uint16_t count = 500;
    // Wrapped to 16 bits first, -1 would be 65535 and clamp to the maximum, 1000. The starting 500
    // is neither limit, so an untouched field shows too.
    EXPECT_TRUE(Load(RootWith("N=\"-1\""), [&](cSerialise& s) { s.SerialiseUInt16("N", &count, 1, 1000); }));
    EXPECT_EQ(count, 1);
}

// A value the document cannot hold (128 MiB and more) fails its save instead
// of writing an empty value and reporting success.
TEST(SerialiseXML, ASaveThatLosesAValueFails)
{
    // 130 MiB, just past the limit.
    std::string huge(size_t(130) << 20, 'x');
    juce::String hugeText(huge.c_str());
    // Built by hand because Save expects End to succeed, and here it must fail.
    File::cFileMemoryWrite stream;
    cSerialiseXML serialiser(1.0f, &stream, 0);
    ASSERT_TRUE(serialiser.Begin());
    // The size handed over is that of the whole buffer, so the terminating NUL adds one.
    EXPECT_FALSE(serialiser.SerialiseChars("Data", huge.data(), int32_t(huge.size() + 1)));
    EXPECT_FALSE(serialiser.SerialiseJuceString("Text", &hugeText));
    cGenString small("kept");
    // A later value that fits is still accepted, but it does not clear the earlier failure: End
    // reports it for the whole save.
    EXPECT_TRUE(serialiser.SerialiseText("Other", &small));
    EXPECT_FALSE(serialiser.End());
}

TEST(SerialiseXML, ReadsFloatsWithinTheirRange)
{
    // A text that is no number reads as 0, and one too large for a float stops at the maximum.
    // "nan" ends at the minimum, so no NaN gets through to the field.
    const struct
    {
        const char* stored;
        float expected; // range -1..1
    } cases[] = {
        {"0.25", 0.25f}, {"abc", 0.0f}, {"-2", -1.0f}, {"1e50", 1.0f}, {"nan", -1.0f}, {"-inf", -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Lies inside the range but is expected in no row, so it tells a value that was read from
        // one that was kept.
        float value = 0.5f;
        EXPECT_TRUE(Load(RootWith(std::string("F=\"") + c.stored + "\""),
                         [&](cSerialise& s) { EXPECT_TRUE(s.SerialiseFloat("F", &value, -1.0f, 1.0f)); }));
        EXPECT_EQ(value, c.expected);
    }
    float huge = 0.0f;
    EXPECT_TRUE(Load(RootWith("F=\"1e50\""), [&](cSerialise& s) { s.SerialiseFloat("F", &huge, -FLT_MAX, FLT_MAX); }));
    // With the widest range the result is the largest finite float, not infinity.
    EXPECT_EQ(huge, FLT_MAX);
}

TEST(SerialiseXML, ReadsBoolsByWord)
{
    // The words count in any mix of upper and lower case.
    const struct
    {
        const char* stored;
        bool expected;
    } cases[] = {
        {"Yes", true},  {"ON", true},  {"true", true}, {"1", true},
        {"off", false}, {"No", false}, {"0", false},   {"FALSE", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Starts as the opposite of what is expected, so a load that does nothing fails.
        bool value = !c.expected;
        EXPECT_TRUE(Load(RootWith(std::string("B=\"") + c.stored + "\""),
                         [&](cSerialise& s) { EXPECT_TRUE(s.SerialiseBool("B", &value)); }));
        EXPECT_EQ(value, c.expected);
    }

    // Any other word fails to load, and a value that fails to load keeps
    // what it was.
    for (bool before : {false, true})
    {
        bool value = before;
        // The bad word fails its own call, while Begin and so Load still succeed. Both starting
        // values are tried because a reset to false would look like a kept false.
        EXPECT_TRUE(Load(RootWith("B=\"maybe\""), [&](cSerialise& s) { EXPECT_FALSE(s.SerialiseBool("B", &value)); }));
        EXPECT_EQ(value, before);
    }
}

TEST(SerialiseXML, MissingValuesKeepThePreviousValue)
{
    // The one attribute present is asked for by none of the calls below, so each of them meets a
    // missing name in a readable document.
    EXPECT_TRUE(Load(RootWith("xMin=\"1\""), [](cSerialise& s) {
        int32_t number = 9;
        bool flag = true;
        float real = 2.5f;
        // Filled beforehand so that the emptying below can be seen.
        char chars[8] = "old";
        EXPECT_FALSE(s.SerialiseInt32("Number", &number, INT_MIN, INT_MAX));
        EXPECT_FALSE(s.SerialiseBool("Flag", &flag));
        EXPECT_FALSE(s.SerialiseFloat("Real", &real, -FLT_MAX, FLT_MAX));
        cGenString growable;
        growable.AssignCStr("kept");
        EXPECT_FALSE(s.SerialiseText("Text", &growable));
        EXPECT_EQ(number, 9);
        EXPECT_TRUE(flag);
        EXPECT_EQ(real, 2.5f);
        EXPECT_STREQ(growable.CStr(), "kept");
        // A char buffer is emptied instead.
        EXPECT_FALSE(s.SerialiseChars("Chars", chars, sizeof(chars)));
        EXPECT_STREQ(chars, "");
    }));
}

TEST(SerialiseXML, CharsAreCutToTheBuffer)
{
    char chars[4] = "";
    // The 4 includes the terminating NUL, which leaves room for three characters of "abcdef".
    // Cutting the text does not count as a failure.
    EXPECT_TRUE(Load(RootWith("C=\"abcdef\""), [&](cSerialise& s) { EXPECT_TRUE(s.SerialiseChars("C", chars, 4)); }));
    EXPECT_STREQ(chars, "abc");
}

TEST(SerialiseXML, CompoundsReportMissingPartsAndKeepTheRest)
{
    // The element lacks yMax, one of the rectangle's four parts.
    const std::string text = "<Root FileVersion=\"1.000000\">\n   <R xMin=\"1\" yMin=\"2\" xMax=\"3\"/>\n</Root>\n";
    EXPECT_TRUE(Load(text, [](cSerialise& s) {
        // The 9s mark what was not read: the three stored parts replace theirs, yMax stays 9, and
        // the call returns false for the missing one.
        cRect rect = {9, 9, 9, 9};
        EXPECT_FALSE(s.SerialiseRect("R", &rect, -FLT_MAX, FLT_MAX));
        EXPECT_EQ(rect.xMin, 1.0f);
        EXPECT_EQ(rect.yMin, 2.0f);
        EXPECT_EQ(rect.xMax, 3.0f);
        EXPECT_EQ(rect.yMax, 9.0f);
        // Here the whole element is missing, so the vector stays as it was.
        cVector2 absent = {7, 7};
        EXPECT_FALSE(s.SerialiseVector2("V", &absent, -FLT_MAX, FLT_MAX));
        EXPECT_EQ(absent.X, 7.0f);
        // A compound that fails must still come back out of its own element, or the calls after it
        // would read from the wrong node.
        EXPECT_STREQ(s.GetNodeName(), "Root");
    }));

    const std::string box = Save(1.0f, [](cSerialise& s) {
        // The initialiser gives the three minimums and then the three maximums, so XMin is 1 and
        // XMax is 4. The file instead pairs them by axis, the maximum first.
        cBox b = {1, 2, 3, 4, 5, 6};
        s.SerialiseBox("B", &b, -FLT_MAX, FLT_MAX);
    });
    EXPECT_NE(box.find("<B XMax=\"4.000000\" XMin=\"1.000000\" YMax=\"5.000000\" YMin=\"2.000000\" ZMax=\"6.000000\" "
                       "ZMin=\"3.000000\"/>"),
              std::string::npos)
        << box;
}

TEST(SerialiseXML, EnumsByNameOrNumber)
{
    const std::string saved = Save(1.0f, [](cSerialise& s) {
        // 1 is in the table and is written by its name; 7 is not, and is written as a number.
        // Without a table a value is written as a number too.
        int32_t rotary = 1, unknown = 7, negative = -3;
        s.SerialiseEnum("Knob", &rotary, &kKnobTable);
        s.SerialiseEnum("Unknown", &unknown, &kKnobTable);
        s.SerialiseEnum("Negative", &negative, nullptr);
    });
    EXPECT_EQ(saved, RootWith("Knob=\"Rotary\" Unknown=\"7\" Negative=\"-3\""));

    // Names match in any case, and a number is accepted even when the table does not hold it. "
    // 2.0" reads as 2, while "1-2" is refused whole instead of being read as 1.
    const struct
    {
        const char* stored;
        bool ok;
        int32_t expected;
    } cases[] = {
        {"Rotary", true, 1}, {"ROTARY", true, 1},  {"7", true, 7},   {"-3", true, -3},   {"", true, 0},
        {" 2.0", true, 2},   {"bogus", false, 42}, {"-", false, 42}, {"1-2", false, 42},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // In no row a value to be read, so 42 afterwards means the refused text left the field
        // alone.
        int32_t value = 42;
        EXPECT_TRUE(Load(RootWith(std::string("E=\"") + c.stored + "\""),
                         [&](cSerialise& s) { EXPECT_EQ(s.SerialiseEnum("E", &value, &kKnobTable), c.ok); }));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(SerialiseXML, EveryTypeRoundTrips)
{
    // One field for each type the test covers. A single Serialise method saves and loads them, so
    // names, order and ranges cannot differ between the two directions.
    struct cRecord
    {
        int32_t int32 = 0;
        uint32_t uint32 = 0;
        int16_t int16 = 0;
        uint16_t uint16 = 0;
        int8_t int8 = 0;
        uint8_t uint8 = 0;
        float real = 0;
        bool flag = false;
        int32_t choice = 0;
        cGenString text;
        cGenString genString;
        juce::String juceString;
        char chars[32] = "";
        unsigned char bytes[16] = "";
        cRect rect = {};
        cVector2 v2 = {};
        cVector3 v3 = {};
        cVector4 v4 = {};
        cQuaternion q = {};
        cMatrix33 m33 = {};
        cMatrix43 m43 = {};
        cMatrix44 m44 = {};
        cPlane plane = {};
        cSphere sphere = {};
        cBox box = {};

        void Serialise(cSerialise& s)
        {
            ASSERT_TRUE(s.BeginNode("Values", true));
            EXPECT_TRUE(s.SerialiseInt32("Int32", &int32, INT_MIN, INT_MAX));
            EXPECT_TRUE(s.SerialiseUInt32("UInt32", &uint32, 0, UINT32_MAX));
            EXPECT_TRUE(s.SerialiseInt16("Int16", &int16, INT16_MIN, INT16_MAX));
            EXPECT_TRUE(s.SerialiseUInt16("UInt16", &uint16, 0, UINT16_MAX));
            EXPECT_TRUE(s.SerialiseInt8("Int8", &int8, INT8_MIN, INT8_MAX));
            EXPECT_TRUE(s.SerialiseUInt8("UInt8", &uint8, 0, UINT8_MAX));
            EXPECT_TRUE(s.SerialiseFloat("Real", &real, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseBool("Flag", &flag));
            EXPECT_TRUE(s.SerialiseEnum("Choice", &choice, &kKnobTable));
            EXPECT_TRUE(s.SerialiseText("Text", &text));
            EXPECT_TRUE(s.SerialiseGenString("GenString", &genString));
            EXPECT_TRUE(s.SerialiseJuceString("Juce", &juceString));
            EXPECT_TRUE(s.SerialiseChars("Chars", chars, sizeof(chars)));
            EXPECT_TRUE(s.SerialiseBytes("Bytes", bytes, sizeof(bytes)));
            // The simple values share the element "Values"; the compounds that follow are written
            // beside it, under the root.
            s.EndNode(nullptr);
            EXPECT_TRUE(s.SerialiseRect("Rect", &rect, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseVector2("V2", &v2, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseVector3("V3", &v3, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseVector4("V4", &v4, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseQuaternion("Q", &q, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseMatrix33("M33", &m33, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseMatrix43("M43", &m43, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseMatrix44("M44", &m44, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialisePlane("Plane", &plane, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseSphere("Sphere", &sphere, -FLT_MAX, FLT_MAX));
            EXPECT_TRUE(s.SerialiseBox("Box", &box, -FLT_MAX, FLT_MAX));
        }
    };

    cRecord out;
    // The integers sit at or near the ends of their types, where a wrong sign or width would
    // change them.
    out.int32 = INT_MIN;
    out.uint32 = UINT32_MAX;
    out.int16 = -12345;
    out.uint16 = 54321;
    out.int8 = -100;
    out.uint8 = 200;
    out.real = -1234.5f;
    out.flag = true;
    out.choice = 1;
    // Holds characters that XML reserves, so it comes back intact only if writing and reading
    // agree on the escapes; the strings below do the same with both kinds of quote.
    out.text.AssignCStr("R&B; live <mix>");
    out.genString.AssignCStr("say \"hi\" it's");
    // The two escaped bytes are one accented letter in UTF-8, which checks text outside ASCII.
    out.juceString = juce::String::fromUTF8("Caf\xC3\xA9 \"Z\"");
    std::strcpy(out.chars, "chars 'q'");
    // Eight characters and their NUL; the rest of the 16 bytes stays zero.
    std::memcpy(out.bytes, "QUJD+/==", 9);
    out.rect = {1, 2, 3, 4};
    out.v2 = {5, 6};
    out.v3 = {7, 8, 9};
    out.v4 = {10, 11, 12, 13};
    // Floats are saved with six decimals, so the fractions here are ones that both binary and six
    // decimals hold exactly, such as 0.25.
    out.q = {0.5f, -0.5f, 0.25f, 1};
    out.m33 = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}};
    out.m43 = {{0, 0, 0}, {-1, 2, 3}, {-2, 4, 6}, {-3, 6, 9}};
    out.m44 = {{0, 0, 0, 0.5f}, {1, -1, 4, 1.5f}, {2, -2, 8, 2.5f}, {3, -3, 12, 3.5f}};
    out.plane = {{0, 1, 0}, -2};
    out.sphere = {{1, 2, 3}, 4};
    out.box = {-1, -2, -3, 1, 2, 3};

    const std::string saved = Save(6.0f, [&](cSerialise& s) { out.Serialise(s); });
    cRecord in;
    EXPECT_TRUE(Load(
        saved, [&](cSerialise& s) { in.Serialise(s); }, 6.0f));
    // The main check: saving what was loaded must give the same bytes. It covers the fields not
    // compared one by one below, such as the 16-bit integers and most of the compounds.
    EXPECT_EQ(Save(6.0f, [&](cSerialise& s) { in.Serialise(s); }), saved);
    EXPECT_EQ(in.int32, out.int32);
    EXPECT_EQ(in.uint32, out.uint32);
    EXPECT_EQ(in.int8, out.int8);
    EXPECT_EQ(in.real, out.real);
    EXPECT_STREQ(in.text.CStr(), out.text.CStr());
    EXPECT_STREQ(in.genString.CStr(), out.genString.CStr());
    EXPECT_TRUE(in.juceString == out.juceString);
    EXPECT_STREQ(in.chars, out.chars);
    // The last element of the matrix, where a shift in the order of its parts would show.
    EXPECT_EQ(in.m44.Row3.W, out.m44.Row3.W);
    EXPECT_EQ(in.box.ZMin, out.box.ZMin);

    // A pooled document reads the same values.
    cRecord pooled;
    // Same text, same version, only the flag differs; the second save is again compared as a
    // whole.
    EXPECT_TRUE(Load(
        saved, [&](cSerialise& s) { pooled.Serialise(s); }, 6.0f, cSerialiseXML::kFlagPooled));
    EXPECT_EQ(Save(6.0f, [&](cSerialise& s) { pooled.Serialise(s); }), saved);
}

TEST(SerialiseXML, ListsAreRunsOfSiblings)
{
    const std::string saved = Save(1.0f, [](cSerialise& s) {
        for (int32_t i = 0; i < 3; ++i)
        {
            // When saving to a write stream, BeginNode adds a new element each time, even if one
            // of that name is already there.
            s.BeginNode("Pad", true);
            s.SerialiseInt32("N", &i, INT_MIN, INT_MAX);
            s.EndNode(nullptr);
        }
        s.BeginNode("Other", true);
        s.EndNode(nullptr);
    });
    EXPECT_TRUE(Load(saved, [](cSerialise& s) {
        // Counts the children of the current node, matching the name in any case; a null name
        // counts them all, three pads and the other one.
        EXPECT_EQ(s.CountNodes("pad"), 3);
        EXPECT_EQ(s.CountNodes(nullptr), 4);
        int32_t expected = 0;
        ASSERT_TRUE(s.BeginNode("Pad", true));
        // BeginNode already stands on the first pad, hence the loop that reads before it moves.
        // NextNode goes from sibling to sibling without an EndNode in between.
        do
        {
            int32_t n = -1;
            s.SerialiseInt32("N", &n, INT_MIN, INT_MAX);
            EXPECT_EQ(n, expected++);
        } while (s.NextNode("Pad"));
        EXPECT_EQ(expected, 3);
        // After NextNode has failed the position is still among the siblings, so FirstNode can
        // move to one of another name.
        EXPECT_TRUE(s.FirstNode("Other"));
        EXPECT_STREQ(s.GetNodeName(), "Other");
        // One EndNode closes the whole walk, however many siblings it passed.
        s.EndNode(nullptr);
    }));
}

// Readers that do not know the names in advance (a rack's nodes) walk the
// children with a null name and ask each for its name.
TEST(SerialiseXML, ChildrenOfAnyNameAreWalkedInFileOrder)
{
    // SLOT2 stands before IN to tell file order from sorted order, and the comment between them
    // must not be taken for a child.
    const std::string text = "<Root FileVersion=\"1.000000\">\n   <Nodes>\n      <SLOT2 N=\"2\"/>\n      <!--x-->\n"
                             "      <IN N=\"0\"/>\n      <OUT N=\"9\"/>\n   </Nodes>\n</Root>\n";
    std::string walked;
    EXPECT_TRUE(Load(text, [&](cSerialise& s) {
        ASSERT_TRUE(s.BeginNode("Nodes", true));
        // A null name enters the first child, whatever it is called.
        ASSERT_TRUE(s.BeginNode(nullptr, true));
        do
        {
            int32_t n = -1;
            EXPECT_TRUE(s.SerialiseInt32("N", &n, INT_MIN, INT_MAX));
            walked += std::string(s.GetNodeName()) + "=" + std::to_string(n) + " ";
        } while (s.NextNode(nullptr));
        // Leaves the children and returns to "Nodes", as the name check after it shows.
        s.EndNode(nullptr);
        EXPECT_STREQ(s.GetNodeName(), "Nodes");
        s.EndNode(nullptr);
        EXPECT_FALSE(s.BeginNode("Empty", true));
    }));
    EXPECT_EQ(walked, "SLOT2=2 IN=0 OUT=9 ");
}

TEST(SerialiseXML, BeginChecksTheDocumentAndReportsTheVersion)
{
    float version = 0;
    // The file says 1.5 while Load passes 1.0, so the version reported is the one read from the
    // file.
    EXPECT_TRUE(Load("<Root FileVersion=\"1.5\"/>", [&](cSerialise& s) { version = s.GetReadVersion(); }));
    EXPECT_EQ(version, 1.5f);

    // Among these are a root that is never closed, a root of another name and without a version,
    // and a document that holds just a comment.
    const char* unreadable[] = {"", "<Root FileVersion=\"1.0\">", "<Other/>", "<!-- only -->"};
    for (const char* text : unreadable)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Load(text, [](cSerialise&) {}));
    }

    // A failed Begin leaves nothing to print and the node operations inert.
    File::cFileMemoryRead stream(reinterpret_cast<const uint8_t*>("<Root"), 5);
    // Driven directly, because Load skips its body when Begin fails and these calls would never be
    // made.
    cSerialiseXML serialiser(1.0f, &stream, 0);
    EXPECT_FALSE(serialiser.Begin());
    EXPECT_FALSE(serialiser.FirstNode("Root"));
    EXPECT_FALSE(serialiser.BeginNode("Root", true));
    int32_t untouched = 5;
    EXPECT_FALSE(serialiser.SerialiseInt32("X", &untouched, INT_MIN, INT_MAX));
    EXPECT_EQ(untouched, 5);
    // Closing is harmless with nothing open and counts as success, so a caller may call End
    // whatever Begin returned.
    EXPECT_TRUE(serialiser.EndNode(nullptr));
    EXPECT_TRUE(serialiser.End());
}

TEST(SerialiseXML, RewritingAnAttributeKeepsItsPlace)
{
    const std::string saved = Save(1.0f, [](cSerialise& s) {
        int32_t a = 1, b = 2, again = 3;
        s.SerialiseInt32("A", &a, INT_MIN, INT_MAX);
        s.SerialiseInt32("B", &b, INT_MIN, INT_MAX);
        // Matches "A" despite the case, so it replaces that value: the attribute keeps its first
        // spelling and its place before B, and 1 becomes 3.
        s.SerialiseInt32("a", &again, INT_MIN, INT_MAX);
    });
    EXPECT_EQ(saved, RootWith("A=\"3\" B=\"2\""));
}

namespace
{
// A stream opened for reading and writing: reads the given text, collects
// what is written.
class cUpdateStream : public File::cFile
{
public:
    explicit cUpdateStream(const std::string& text)
        : cFile(nullptr, "Update", int(text.size()), File::kModeUpdate, 0)
        , mText(text)
    {
    }
    int Read(void* buffer, int count) override
    {
        // Cut to what is left, so a read at the end returns 0. This relies on the position never
        // lying past the end, since the count would then be negative.
        count = std::min(count, int(mText.size()) - mPosition);
        std::memcpy(buffer, mText.data() + mPosition, size_t(count));
        mPosition += count;
        return count;
    }
    // Appends wherever the read position is, and leaves the given text unchanged, so a test sees
    // exactly what was written.
    int Write(const void* buffer, int count) override
    {
        written.append(static_cast<const char*>(buffer), size_t(count));
        return count;
    }
    // Takes the offset as counted from the start and ignores the origin.
    int Seek(int offset, int) override { return mPosition = offset; }
    int Tell() override { return mPosition; }
    int GetRemaining() override { return int(mText.size()) - mPosition; }
    bool Close(bool) override { return true; }

    std::string written;

private:
    std::string mText;
    int mPosition = 0;
};
} // namespace

TEST(SerialiseXML, UpdateModeReadsUnlessAskedToWrite)
{
    const std::string text = RootWith("A=\"4\"");
    {
        // Without the flag the serialiser loads, and even End must put nothing into the stream.
        cUpdateStream stream(text);
        cSerialiseXML serialiser(1.0f, &stream, 0);
        ASSERT_TRUE(serialiser.Begin());
        EXPECT_FALSE(serialiser.IsSaving());
        int32_t a = 0;
        EXPECT_TRUE(serialiser.SerialiseInt32("A", &a, INT_MIN, INT_MAX));
        EXPECT_EQ(a, 4);
        serialiser.End();
        EXPECT_EQ(stream.written, "");
    }
    {
        cUpdateStream stream(text);
        // With the flag the same stream is saved to. The text it already holds is not merged in:
        // the attribute A is absent from the result below.
        cSerialiseXML serialiser(1.0f, &stream, cSerialise::kFlagUpdateWrites);
        ASSERT_TRUE(serialiser.Begin());
        EXPECT_TRUE(serialiser.IsSaving());
        // Update writes reuse an element of the name before making one.
        ASSERT_TRUE(serialiser.BeginNode("Group", true));
        EXPECT_TRUE(serialiser.FirstNode("Group"));
        // FirstNode found the group that BeginNode had made, but no second one follows it, so
        // NextNode makes one. That is why the output holds two groups and not three.
        EXPECT_TRUE(serialiser.NextNode("Group"));
        serialiser.EndNode(nullptr);
        serialiser.End();
        EXPECT_EQ(stream.written, "<Root FileVersion=\"1.000000\">\n   <Group/>\n   <Group/>\n</Root>\n");
    }
}

namespace
{
// Takes no bytes: a Write that returns 0 is short of whatever was asked.
class cRefusingSaveStream : public File::cFileMemoryWrite
{
public:
    int Write(const void*, int) override { return 0; }
};
} // namespace

TEST(SerialiseXML, EndReportsASaveTheStreamRefused)
{
    cRefusingSaveStream stream;
    cSerialiseXML serialiser(1.0f, &stream, 0);
    // Begin still succeeds on such a stream, so a caller that ignores the result of End would take
    // the lost save for a good one.
    ASSERT_TRUE(serialiser.Begin());
    EXPECT_FALSE(serialiser.End());
}

// Saves on two threads at once each get their own formatting scratch.
TEST(SerialiseXML, ConcurrentSavesDoNotMixTheirText)
{
    // Each thread has its own stream and serialiser, so their text could mix only through
    // something shared inside the code under test. Long values and 200 items make the two saves
    // likely to overlap.
    auto saveMany = [](char fill, std::string* result) {
        const std::string value(3000, fill);
        *result = Save(1.0f, [&](cSerialise& s) {
            for (int i = 0; i < 200; ++i)
            {
                cGenString text;
                text.AssignCStr(value.c_str());
                s.BeginNode("Item", true);
                s.SerialiseText("V", &text);
                s.EndNode(nullptr);
            }
        });
    };
    std::string a, b;
    std::thread first(saveMany, 'a', &a);
    std::thread second(saveMany, 'b', &b);
    // Both threads must be done before their results are read.
    first.join();
    second.join();
    // The element and attribute names contain neither a small a nor a small b, so a single stray
    // letter from the other thread is enough to fail.
    EXPECT_EQ(a.find('b'), std::string::npos);
    EXPECT_EQ(b.find('a'), std::string::npos);
    // The two documents differ just in their fill letter, so unequal lengths mean lost or added
    // text.
    EXPECT_EQ(a.size(), b.size());
}

// Whatever the serialiser writes is well-formed for other XML readers too.
TEST(SerialiseXML, WrittenFilesPassAnXMLChecker)
{
    // A missing checker fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0)
        << "xmllint is not installed; scripts/setup-deps installs it";
    const std::string folder = TestScratchFolder();

    const std::string documents[] = {
        Save(1.0f, [](cSerialise&) {}),
        Save(6.0f,
             [](cSerialise& s) {
                 cGenString ampersand, quotes, lessThan, base64;
                 ampersand.AssignCStr("R&B; live");
                 quotes.AssignCStr("both \" and ' quotes");
                 lessThan.AssignCStr("<Init> > 3");
                 std::string data;
                 // Builds a long value with line breaks inside, as wrapped base64 has them.
                 for (int line = 0; line < 200; ++line)
                     data += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx\r\n";
                 base64.AssignCStr(data.c_str());
                 s.BeginNode("Mix Bus (1)", true);
                 s.SerialiseText("Name", &ampersand);
                 s.SerialiseText("Quotes", &quotes);
                 s.SerialiseText("Less", &lessThan);
                 s.BeginNode("Preset", true);
                 s.SerialiseText("Data", &base64);
                 s.EndNode(nullptr);
                 s.EndNode(nullptr);
             }),
    };
    int index = 0;
    for (const std::string& document : documents)
    {
        // Named by process too: the suite runs on several kinds of folder at once.
        const std::string path = folder + "/xml-check-" + std::to_string(getpid()) + "-" + std::to_string(index++) +
                                 ".xml";
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the checker opens it. Binary mode keeps the bytes as they were saved.
        std::ofstream(path, std::ios::binary) << document;
        // The exit status is the verdict. A failure prints at most the first 400 characters, as
        // the second document is long.
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << document.substr(0, 400);
        std::remove(path.c_str());
    }
}
