/*
 * Checks the path helpers mainly by tables, whose rows pair an input with the exact text or result
 * expected. The editing helpers change a string in place, so a row starts from a fresh buffer that
 * is read back afterwards; the queries return a view, a pointer, a count or a bool. Many rows mix
 * '/' and '\' because either may separate components. Where a helper can refuse, the tests also
 * pin that the path stays as it was.
 */
#include "base/PathUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct EditCase
{
    const char* input;
    const char* expected;
};

// Edit may be a plain function or a lambda, so helpers that need a further argument are wrapped at
// the call.
template <typename Edit>
void ExpectEdits(Edit edit, std::initializer_list<EditCase> cases)
{
    for (const EditCase& c : cases)
    {
        cGenStringFixed<260> path(c.input);
        edit(path);
        EXPECT_STREQ(path.CStr(), c.expected) << "input '" << c.input << "'";
    }
}
} // namespace

TEST(PathUtils, AppendJoinsWithOneSlash)
{
    struct Case
    {
        const char* path;
        const char* part;
        const char* expected;
    };
    // An empty path takes the part as it is, so "/abs" keeps its slash. Otherwise the part's
    // leading separators are dropped and one '/' joins the two, replacing a trailing backslash:
    // "Root\" and "\\x/y" give "Root/x/y". An empty part still adds the slash.
    const Case cases[] = {
        {"", "User/Projects", "User/Projects"},
        {"", "/abs", "/abs"},
        {"Root\\", "\\\\x/y", "Root/x/y"},
        {"a", "", "a/"},
        {"a/", "b", "a/b"},
        {"Modules/Kest", "//Wavetables", "Modules/Kest/Wavetables"},
    };
    for (const Case& c : cases)
    {
        cGenStringFixed<260> path(c.path);
        EXPECT_TRUE(PathAppend(path, c.part));
        EXPECT_STREQ(path.CStr(), c.expected) << c.path << " + " << c.part;
    }
}

TEST(PathUtils, AppendThatDoesNotFitLeavesThePathAsItWas)
{
    // The size counts the terminator, so 8 holds seven characters, and "ab/toolong" needs ten. The
    // backslash must survive the refusal: the fit has to be known before the separator is
    // rewritten.
    cGenStringFixed<8> path("ab\\");
    EXPECT_FALSE(PathAppend(path, "toolong"));
    EXPECT_STREQ(path.CStr(), "ab\\");

    cGenStringFixed<8> full("abcdefg");
    EXPECT_FALSE(PathAppend(full, "x"));
    EXPECT_STREQ(full.CStr(), "abcdefg");

    cGenStringFixed<4> empty;
    EXPECT_FALSE(PathAppend(empty, "abcd"));
    EXPECT_STREQ(empty.CStr(), "");

    // Without a fixed size the string grows, so the same call succeeds.
    cGenString growable;
    EXPECT_TRUE(PathAppend(growable, "Doc"));
    EXPECT_TRUE(PathAppend(growable, "a/very/long/relative/path/that/grows.wav"));
    EXPECT_STREQ(growable.CStr(), "Doc/a/very/long/relative/path/that/grows.wav");
}

TEST(PathUtils, InPlaceEdits)
{
    // An empty path stays empty, since a slash would turn it into the root.
    ExpectEdits(PathAddTrailingSlash, {{"", ""}, {"a/", "a/"}, {"a\\", "a/"}, {"a", "a/"}});
    // Only a dot after the last separator starts an extension, so "dir.old/file" keeps its name;
    // ".bak" is all extension and leaves nothing.
    ExpectEdits(PathRemoveExtension,
                {{".bak", ""}, {"a.b.c", "a.b"}, {"dir.old/file", "dir.old/file"}, {"x/Song.prj", "x/Song"}});
    ExpectEdits(PathStripToFileName, {{"a/b\\c.wav", "c.wav"}, {"c.wav", "c.wav"}, {"a/", ""}});
    // The separator stays, in the form it was written, so a file name can follow directly.
    ExpectEdits(PathStripToDirectory, {{"a/b/c", "a/b/"}, {"c", ""}, {"a\\b", "a\\"}});
    // The cut falls before the first separator, which stays; without one the whole text is the
    // first component and goes.
    ExpectEdits(PathStripFirstComponent, {{"a/b/c", "/b/c"}, {"abc", ""}, {"", ""}, {"a\\b", "\\b"}});
    ExpectEdits(PathToForwardSlashes, {{"C:\\Users\\x", "C:/Users/x"}, {"a/b", "a/b"}});
    // One call takes one separator: "a//" becomes "a/".
    ExpectEdits([](cGenString& p) { p.RemoveTrailingSeparator(); },
                {{"a/", "a"}, {"a\\", "a"}, {"a//", "a/"}, {"", ""}});
    // A drive letter already makes the path absolute, so "D:x" gets no separator.
    ExpectEdits([](cGenString& p) { PathEnsureLeadingSeparator(p, '/'); },
                {{"a/b", "/a/b"}, {"/a", "/a"}, {"D:x", "D:x"}});
}

TEST(PathUtils, Queries)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* fileName;
    };
    const Case cases[] = {
        {"dir.old/file", "", "file"}, {"Song.prj", "prj", "Song.prj"},
        {".bak", "bak", ".bak"},      {"a/b\\c.wav", "wav", "c.wav"},
        {"folder/", "", ""},          {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(PathGetExtension(c.path).CStr(), c.extension) << c.path;
        EXPECT_STREQ(PathGetFileName(c.path).CStr(), c.fileName) << c.path;
    }
    // Results are views into the argument's own buffer.
    const cGenStringFixed<32> path("x/y.wav");
    // Two characters in, just past "x/". The argument must therefore outlive the result.
    EXPECT_EQ(PathGetFileName(path).CStr(), path.CStr() + 2);

    for (const char* absolute : {"D:x", "/x", "\\x", "//server", "\\\\server"})
        EXPECT_TRUE(PathIsAbsolute(absolute)) << absolute;
    // A colon marks a drive only after a letter, so "1:x" and ":x" are relative.
    for (const char* relative : {"x/y", "", "1:x", ":x"})
        EXPECT_FALSE(PathIsAbsolute(relative)) << relative;
    EXPECT_TRUE(PathIsNetwork("\\\\server\\share"));
    EXPECT_FALSE(PathIsNetwork("/x"));

    // Counts the separators between components; a leading or trailing one adds no level, so
    // "/a/b/" is 1.
    EXPECT_EQ(PathDepth("a/b/c"), 2);
    EXPECT_EQ(PathDepth("/a/b/"), 1);
    EXPECT_EQ(PathDepth("/"), 0);

    // Two ways of finding nothing: null for empty text, but a pointer to the terminator for text
    // without a separator. Callers must allow for both.
    EXPECT_EQ(PathFindSeparator(""), nullptr);
    const cGenString text("ab\\c");
    EXPECT_EQ(PathFindSeparator(text), text.CStr() + 2);
    const cGenString plain("abc");
    EXPECT_EQ(*PathFindSeparator(plain), '\0');
    EXPECT_TRUE(cGenString("a\\").EndsWithSeparator());
    EXPECT_FALSE(cGenString("").EndsWithSeparator());
}

// Inside a folder, or the folder itself: its whole name, then the end or a
// separator. Case counts unless asked not to, as the disk tells names apart.
TEST(PathUtils, InsideAFolder)
{
    const struct
    {
        const char* path;
        const char* folder;
        bool exact, ignoringCase;
    } cases[] = {
        {"User/Projects/Song.prj/tom.wav", "User/Projects/Song.prj", true, true},
        {"User/Projects/Song.prj/Kit/tom.wav", "User/Projects/Song.prj/", true, true},
        {"User/Projects/Song.prj", "User/Projects/Song.prj", true, true},
        {"User/Projects/Song.prj\\tom.wav", "User/Projects/Song.prj", true, true},
        {"User/Projects/song.prj/tom.wav", "User/Projects/Song.prj", false, true},
        {"User/Projects/Song.prj2/tom.wav", "User/Projects/Song.prj", false, false},
        {"User/Samples/tom.wav", "User/Projects/Song.prj", false, false},
        {"User/Projects", "User/Projects/Song.prj", false, false},
        {"User/Samples/tom.wav", "", false, false},
        {"User/Samples/tom.wav", "/", false, false},
    };
    // A common prefix is not enough: in "Song.prj2" the folder's name is followed by '2', not by a
    // separator or the end. An empty folder or a bare "/" holds nothing here, though an empty
    // prefix would match every path.
    for (const auto& c : cases)
    {
        EXPECT_EQ(PathIsInsideFolder(c.path, c.folder), c.exact) << c.path << " in " << c.folder;
        EXPECT_EQ(PathIsInsideFolder(c.path, c.folder, true), c.ignoringCase) << c.path << " in " << c.folder;
    }
}

TEST(PathUtils, SanitizeFileNameRemovesUnsafeCharactersAndShortens)
{
    const std::string thirty(30, 'n');
    const std::string twentyFourExtension(24, 'e');
    const std::string longExtension(25, 'e');
    struct Case
    {
        std::string input;
        std::string expected;
    };
    // The usual limit is 24 characters with the extension: ".wav" takes four, leaving 20 of the 30
    // n's. It does not bound every result: an extension of 24 gives 29 + 1 + 24 = 54 characters,
    // and one of 25 is dropped while all 30 n's stay. A name made only of removed characters ends
    // up empty.
    const Case cases[] = {
        {"My:Sample?.wav", "MySample.wav"},
        {"\"#@,;:<>*^|?\\/", ""},
        {"a/b\\c", "abc"},
        {thirty + ".wav", std::string(20, 'n') + ".wav"},
        {thirty, std::string(24, 'n')},
        {thirty + ".", std::string(24, 'n')},
        {std::string(24, 'n'), std::string(24, 'n')},
        // No room for the dot: the name loses its last character.
        {thirty + "." + twentyFourExtension, std::string(29, 'n') + "." + twentyFourExtension},
        {thirty + "." + longExtension, thirty},
    };
    for (const Case& c : cases)
    {
        cGenStringFixed<260> name(c.input.c_str());
        PathSanitizeFileName(name);
        EXPECT_EQ(std::string(name.CStr()), c.expected) << c.input;
    }
}

TEST(PathUtils, WildcardMatching)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool exact;
        bool noCase;
    };
    // '*' may match nothing and also crosses separators, while '?' needs exactly one character.
    // The whole text must match: "a*b" fails on "ab-ab-" whichever b is tried, as a '-' is left
    // over. In the last row the second bytes, 89 and A9, differ by 20 hex just as ASCII cases do,
    // so folding by that bit alone would wrongly match them.
    const Case cases[] = {
        {"User/Samples/Factory*", "user/samples/factory kits/x", false, true},
        {"User/Samples/Factory*", "User/Samples/Factory kits/x", true, true},
        {"*.tmp", "a.TMP", false, true},
        {"*.tmp", "a.tmp", true, true},
        {"*", "", true, true},
        {"", "", true, true},
        {"", "a", false, false},
        {"User/Samples", "User/Samples/x", false, false},
        {"User/Samples", "User/Sample", false, false},
        {"a?c", "abc", true, true},
        {"a?c", "ac", false, false},
        {"*b*d", "abcbd", true, true},
        {"a*b*c", "aXbYbZc", true, true},
        {"a*b", "ab-ab-", false, false},
        {"**x", "yyx", true, true},
        {"*?", "", false, false},
        {"Bank_*.tmp", "bank_12.TMP", false, true},
        {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", false, false}, // only ASCII letters fold
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.exact) << c.pattern << " ~ " << c.text;
        EXPECT_EQ(WildcardMatchNoCase(c.pattern, c.text), c.noCase) << c.pattern << " ~ " << c.text;
    }
}

TEST(PathUtils, ResolveAndMakeRelative)
{
    struct Case
    {
        const char* path;
        const char* base;
        bool ok;
        const char* expected;
    };
    // The base counts as a folder with or without a trailing slash: "../../c" climbs out of both b
    // and a in "a/b" and leaves "c". Climbing above a root or a drive fails.
    const Case resolve[] = {
        {"", "a/b/", true, "a/b/"},           {".", "a/b/", true, "a/b/"},    {"/abs/x", "a/b/", true, "/abs/x"},
        {"c", "a/b/", true, "a/b/c"},         {"../c", "a/b/", true, "a/c"},  {"../../c", "a/b", true, "c"},
        {"../../c", "/a/", false, "../../c"}, {"../c", "C:/", false, "../c"},
    };
    for (const Case& c : resolve)
    {
        cGenStringFixed<260> path(c.path);
        EXPECT_EQ(PathResolveRelative(path, c.base, '/'), c.ok) << c.path << " in " << c.base;
        EXPECT_STREQ(path.CStr(), c.expected) << c.path << " in " << c.base;
    }
    // From "C:/a/d/" the shared part is "C:/a/", so one "../" leaves d and "b/c.wav" follows. Case
    // is ignored, but whole components are compared: "dd" is not "d". Different drives, or a
    // relative path, have no answer.
    const Case relative[] = {
        {"C:/a/b/c.wav", "C:/a/d/", true, "../b/c.wav"},
        {"c:/A/dd/x", "C:/a/d/", true, "../dd/x"},
        {"C:/a/d/x", "C:/a/d/", true, "x"},
        {"D:/x", "C:/a/", false, "D:/x"},
        {"rel/x", "C:/a/", false, "rel/x"},
    };
    for (const Case& c : relative)
    {
        cGenStringFixed<260> path(c.path);
        EXPECT_EQ(PathMakeRelative(path, c.base, '/'), c.ok) << c.path << " from " << c.base;
        EXPECT_STREQ(path.CStr(), c.expected) << c.path << " from " << c.base;
    }
}

TEST(PathUtils, UTF8AndUTF16Conversion)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
    };
    // The last row lies beyond 16 bits, so its four bytes become a surrogate pair, two char16_t
    // units.
    const Case cases[] = {
        {"", u""},
        {"Kick.wav", u"Kick.wav"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x8E\xB9", u"\U0001F3B9"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UTF8ToWide(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(WideToUTF8(c.utf16), std::string(c.utf8)) << c.utf8;
    }
    // Invalid input becomes the replacement character, nothing is dropped silently.
    EXPECT_EQ(UTF8ToWide("a\xFF"
                         "b"),
              u"a\uFFFDb");
    EXPECT_EQ(UTF8ToWide("\xC3"), u"\uFFFD");
    // Each rejected byte yields its own replacement character: two here, three for the surrogate
    // below.
    EXPECT_EQ(UTF8ToWide("\xC0\xAF"), u"\uFFFD\uFFFD");           // overlong '/'
    EXPECT_EQ(UTF8ToWide("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(WideToUTF8(lone), "a\xEF\xBF\xBD"
                                "b");
    EXPECT_STREQ(GetLineEnding(), "\r\n");
}
