// The manual's Markdown as the generator turns it into HTML, and the pages it
// wrote beside the program: each there, each link going to a page that is.
#include "BuildPaths.h"
#include "Manual.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{
// Returns what stands between the body tags, so that the cases need not repeat the page around it.
// The 7 skips "<body>" and its line break. When a tag is not found the whole HTML comes back, so a
// failed comparison prints the page.
std::string Body(const std::string& markdown)
{
    const std::string html = MarkdownToHtml(markdown);
    const size_t start = html.find("<body>\n"), end = html.find("</body>");
    return start == std::string::npos || end == std::string::npos ? html : html.substr(start + 7, end - start - 7);
}

TEST(ResgenManualTest, TheMarkdownOfThePagesBecomesHtml)
{
    // The two links both end in .md: the bare file name turns into the name of the written page,
    // while the one with a scheme stays as it is.
    const struct
    {
        const char* what;
        const char* markdown;
        const char* html;
    } cases[] = {
        {"headings", "# Help\n## Keys\n### Pads", "<h1>Help</h1>\n<h2>Keys</h2>\n<h3>Pads</h3>\n"},
        {"a paragraph over two lines", "Press *New*\nand **Return**.",
         "<p>Press <em>New</em>\nand <strong>Return</strong>.</p>\n"},
        {"code and what HTML would read", "`a <b> & \"c\"`, 1 < 2",
         "<p><code>a &lt;b&gt; &amp; &quot;c&quot;</code>, 1 &lt; 2</p>\n"},
        {"a link to another page, and one out", "[first](first-song.md) [web](https://example.org/a.md)",
         "<p><a href=\"QuilWeb01-FirstSong.html\">first</a> <a href=\"https://example.org/a.md\">web</a></p>\n"},
        {"a list whose item goes on", "- one\n  more\n- two\n\nAfter.",
         "<ul>\n<li>one\nmore</li>\n<li>two</li>\n</ul>\n<p>After.</p>\n"},
        {"numbered items apart keep counting", "3. three\n\n4. four",
         "<ol start=\"3\">\n<li>three</li>\n<li>four</li>\n</ol>\n"},
        {"a table", "| Keys | Do |\n|---|---|\n| Space | *Play* |",
         "<table>\n<tr><th>Keys</th><th>Do</th></tr>\n<tr><td>Space</td><td><em>Play</em></td></tr>\n</table>\n"},
        {"a number that starts no list", "1-4 play pads.", "<p>1-4 play pads.</p>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(c.markdown), c.html) << c.what;
    // The page title is taken from the heading even when a line of text stands before it.
    EXPECT_NE(MarkdownToHtml("text\n# Your first song\n").find("<title>Your first song</title>"), std::string::npos);
}

// The home page the program opens and every page it links to are there.
TEST(ResgenManualTest, EveryPageWrittenLinksOnlyToPagesThatAreThere)
{
    const std::filesystem::path folder = BuildFile("bin/Resource/Manual");
    // Has to stop the test here, since directory_iterator throws when the folder does not exist.
    ASSERT_TRUE(std::filesystem::exists(folder / "QuilWeb00-Home.html")) << folder << " holds no home page";
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream file(entry.path());
        std::ostringstream html;
        html << file.rdbuf();
        const std::string text = html.str();
        ++pages;
        EXPECT_NE(text.find("<h1>"), std::string::npos) << entry.path() << " has no heading";
        const std::regex link("href=\"([^\"]*)\"");
        // The iterator refers to text and link without copying them, so both must outlive the
        // loop. Group 1 is what stands between the quotes.
        for (std::sregex_iterator at(text.begin(), text.end(), link), end; at != end; ++at)
        {
            const std::string target = (*at)[1];
            // Addresses with a scheme are left unchecked. Whatever else is linked is taken whole
            // as a file name in the folder, so "page.html#keys" would fail even if page.html is
            // there.
            if (target.find("://") == std::string::npos)
            {
                EXPECT_TRUE(std::filesystem::exists(folder / target)) << entry.path() << " links to " << target;
            }
        }
    }
    // One page is the home page asserted above, so this asks for at least one more.
    EXPECT_GE(pages, 2);
}
} // namespace
