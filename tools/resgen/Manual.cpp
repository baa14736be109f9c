/*
 * Turns the manual's Markdown pages into self-contained HTML files. WriteManual reads each page
 * listed in kPages and hands its text to MarkdownToHtml, where a cConverter splits it into lines.
 * Body looks at the current line to choose a block method; that method appends to mHtml and moves
 * mAt past the lines it used, while Inline handles the marks inside a block's text. Body uses up
 * the lines, so it gives the page once per converter, whereas Title only looks at them and does
 * not depend on mAt.
 */
#include "Manual.h"

#include "TableWriter.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// The source name serves twice: WriteManual opens it as a file, and LinkTarget compares link
// targets with it.
struct cPage
{
    const char* source;
    const char* html;
};

// The home page is the one the program opens.
constexpr cPage kPages[] = {{"index.md", "QuilWeb00-Home.html"},
                            {"first-song.md", "QuilWeb01-FirstSong.html"},
                            {"pads-and-samples.md", "QuilWeb02-PadsAndSamples.html"},
                            {"two-computers.md", "QuilWeb03-TwoComputers.html"}};

// Written into the head of each page, so a page needs no stylesheet beside it.
constexpr const char* kStyle =
    R"(body { font-family: sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em; color: #202020; }
h1, h2, h3 { color: #0084ba; }
td, th { padding: 0.2em 1em 0.2em 0; text-align: left; vertical-align: top; }
td:first-child { font-weight: bold; }
code { background: #eeeeee; padding: 0 0.2em; }
li { margin: 0.3em 0; }
)";

// The quotation mark is replaced too because Inline also puts escaped text inside an href
// attribute, which a bare quote would end.
void AppendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text)
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
}

std::string Escaped(const std::string& text)
{
    std::string out;
    AppendEscaped(out, text);
    return out;
}

// Only an exact match is replaced: "first-song.md" becomes "QuilWeb01-FirstSong.html", while a web
// address or a name with an anchor behind it comes back as it was.
std::string LinkTarget(const std::string& target)
{
    for (const cPage& page : kPages)
        if (target == page.source)
            return page.html;
    return target;
}

// `code`, **strong**, *emphasis* and [text](target) within a block.
std::string Inline(const std::string& text)
{
    std::string out;
    // Each marker flips its flag, so the same mark opens an element the first time and closes it
    // the next.
    bool strong = false, emphasis = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // A backtick without a partner further on falls through and is printed as it stands. Code
        // is only escaped, so asterisks and brackets inside it stay literal.
        if (c == '`' && text.find('`', i + 1) != std::string::npos)
        {
            const size_t end = text.find('`', i + 1);
            out.append("<code>").append(Escaped(text.substr(i + 1, end - i - 1))).append("</code>");
            // Leaves i on the closing mark; the loop's own increment then steps past it.
            i = end;
        }
        else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*')
        {
            // The double asterisk has to be tested before the single one, or "**" would be read as
            // emphasis opened and closed again.
            out += strong ? "</strong>" : "<strong>";
            strong = !strong;
            ++i;
        }
        else if (c == '*')
        {
            out += emphasis ? "</em>" : "<em>";
            emphasis = !emphasis;
        }
        else if (c == '[' && text.find("](", i) != std::string::npos &&
                 text.find(')', text.find("](", i)) != std::string::npos)
        {
            // The condition has already found both marks. For "[Pads](index.md)", middle is 5 and
            // end is 15, so the target is the 8 characters from 7 and the text the 4 characters
            // from 1.
            const size_t middle = text.find("](", i), end = text.find(')', middle);
            out.append("<a href=\"").append(Escaped(LinkTarget(text.substr(middle + 2, end - middle - 2))));
            // The link text goes through Inline again, so it may hold code or strong text; that
            // call starts with flags of its own.
            out.append("\">").append(Inline(text.substr(i + 1, middle - i - 1))).append("</a>");
            i = end;
        }
        else
            AppendEscaped(out, std::string(1, c));
    }
    return out;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    // Text of nothing but spaces and tabs has no first character to keep, and substr would throw
    // if given npos as its start.
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

bool IsBlank(const std::string& line) { return Trimmed(line).empty(); }
// Two leading spaces are needed; a tab or a single space does not carry a list item on.
bool IsIndented(const std::string& line) { return line.size() > 1 && line[0] == ' ' && line[1] == ' '; }
bool IsBullet(const std::string& line) { return line.rfind("- ", 0) == 0; }
bool IsTableRow(const std::string& line) { return !line.empty() && line[0] == '|'; }

int HeadingLevel(const std::string& line)
{
    int level = 0;
    while (level < int(line.size()) && line[size_t(level)] == '#')
        ++level;
    // Accepts one to three hashes with a space behind them: "## Pads" gives 2, "#Pads" and "####
    // Pads" give 0. The length is checked before the character after the hashes is read.
    return level > 0 && level < 4 && level < int(line.size()) && line[size_t(level)] == ' ' ? level : 0;
}

// The number of an item "12. text", or 0 when the line is none; text
// gets where the item's text starts.
int ItemNumber(const std::string& line, size_t* text)
{
    size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
        ++digits;
    // For "12. text", digits is 2, the text starts at 4 and the result is 12. A line numbered 0
    // returns 0 as well, so callers do not take it for an item.
    if (digits == 0 || line.compare(digits, 2, ". ") != 0)
        return 0;
    *text = digits + 2;
    return std::stoi(line.substr(0, digits));
}

// Paragraph stops at such a line, so a heading, table or list needs no blank line before it.
bool StartsBlock(const std::string& line)
{
    size_t text = 0;
    return HeadingLevel(line) > 0 || IsTableRow(line) || IsBullet(line) || ItemNumber(line, &text) > 0;
}

std::vector<std::string> TableCells(const std::string& row)
{
    std::vector<std::string> cells;
    std::string cell;
    // Starts behind the leading pipe. A cell is stored when the pipe that closes it is reached, so
    // a row must end in a pipe to keep its last cell.
    for (size_t i = 1; i < row.size(); ++i)
    {
        if (row[i] != '|')
        {
            cell += row[i];
            continue;
        }
        cells.push_back(Trimmed(cell));
        cell.clear();
    }
    return cells;
}

// Matches the line between a table's header and its body, such as "|---|:-:|"; a row whose cells
// are all empty matches too.
bool IsRule(const std::string& row) { return row.find_first_not_of("|-: ") == std::string::npos; }

// Block by block: each reads its lines from the current one on.
class cConverter
{
public:
    explicit cConverter(const std::string& markdown)
    {
        std::istringstream stream(markdown);
        for (std::string line; std::getline(stream, line);)
            mLines.push_back(line);
    }

    std::string Body()
    {
        // Every branch must move mAt forward or this loop would not end. Blank lines are stepped
        // over here, and each block method takes at least the line it was chosen for.
        while (mAt < mLines.size())
        {
            const std::string& line = mLines[mAt];
            size_t text = 0;
            if (IsBlank(line))
                ++mAt;
            else if (const int level = HeadingLevel(line))
                Heading(level);
            else if (IsTableRow(line))
                Table();
            else if (IsBullet(line) || ItemNumber(line, &text) > 0)
                List(!IsBullet(line));
            else
                Paragraph();
        }
        return mHtml;
    }

    std::string Title() const
    {
        // The first top-level heading wins, without its "# ". Its text is not run through Inline,
        // so marks in it would show in the title.
        for (const std::string& line : mLines)
            if (HeadingLevel(line) == 1)
                return line.substr(2);
        return "Quilwright Help";
    }

private:
    void Heading(int level)
    {
        const std::string tag = std::string("h").append(std::to_string(level));
        // The text starts behind the hashes and their space: for "## Pads" the level is 2 and the
        // text begins at 3.
        mHtml.append("<").append(tag).append(">").append(Inline(mLines[mAt++].substr(size_t(level) + 1)));
        mHtml.append("</").append(tag).append(">\n");
    }

    void Table()
    {
        mHtml += "<table>\n";
        bool header = true;
        for (; mAt < mLines.size() && IsTableRow(mLines[mAt]); ++mAt)
        {
            // The rule row gives no output and leaves header as it is, so the first row with
            // content becomes the header wherever the rule stands.
            if (IsRule(mLines[mAt]))
                continue;
            const char* cell = header ? "th" : "td";
            mHtml += "<tr>";
            for (const std::string& text : TableCells(mLines[mAt]))
                mHtml.append("<").append(cell).append(">").append(Inline(text)).append("</").append(cell).append(">");
            mHtml += "</tr>\n";
            header = false;
        }
        mHtml += "</table>\n";
    }

    // Items go on over indented lines, and over blank lines to an item of
    // the same kind, so a numbered list may breathe and keep counting.
    void List(bool numbered)
    {
        size_t text = 0;
        // Only the first item's number is used; the browser counts on from there. A list that
        // resumes at 3 after another block therefore gets start="3".
        const int first = numbered ? ItemNumber(mLines[mAt], &text) : 0;
        if (!numbered)
            mHtml.append("<ul>\n");
        else if (first > 1)
            mHtml.append("<ol start=\"").append(std::to_string(first)).append("\">\n");
        else
            mHtml.append("<ol>\n");
        while (mAt < mLines.size() && IsItemOf(numbered, mLines[mAt]))
        {
            std::string item = ItemText(numbered, mLines[mAt]);
            // A line of two or more spaces counts as indented, so blank lines have to be ruled out
            // separately.
            for (++mAt; mAt < mLines.size() && IsIndented(mLines[mAt]) && !IsBlank(mLines[mAt]); ++mAt)
                item.append("\n").append(Trimmed(mLines[mAt]));
            mHtml.append("<li>").append(Inline(item)).append("</li>\n");
            // Looks past blank lines without using them up. mAt follows only if another item of
            // the same kind comes next; otherwise the list ends and Body skips the blanks.
            size_t next = mAt;
            while (next < mLines.size() && IsBlank(mLines[next]))
                ++next;
            if (next < mLines.size() && IsItemOf(numbered, mLines[next]))
                mAt = next;
        }
        mHtml += numbered ? "</ol>\n" : "</ul>\n";
    }

    static bool IsItemOf(bool numbered, const std::string& line)
    {
        size_t text = 0;
        return numbered ? ItemNumber(line, &text) > 0 : IsBullet(line);
    }

    static std::string ItemText(bool numbered, const std::string& line)
    {
        // A bullet's text follows the two characters "- "; for a numbered item, ItemNumber
        // overwrites this with the real start.
        size_t text = 2;
        if (numbered)
            ItemNumber(line, &text);
        return line.substr(text);
    }

    void Paragraph()
    {
        // The first line is taken untested, as Body has already ruled out the other blocks.
        std::string text = mLines[mAt++];
        for (; mAt < mLines.size() && !IsBlank(mLines[mAt]) && !StartsBlock(mLines[mAt]); ++mAt)
            text.append("\n").append(mLines[mAt]);
        mHtml.append("<p>").append(Inline(text)).append("</p>\n");
    }

    std::vector<std::string> mLines;
    // The next line not yet turned into HTML.
    size_t mAt = 0;
    std::string mHtml;
};
} // namespace

std::string MarkdownToHtml(const std::string& markdown)
{
    cConverter converter(markdown);
    const std::string body = converter.Body();
    // The title is still raw text and must be escaped, while the body already is HTML and would be
    // spoiled by it.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           Escaped(converter.Title()) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n" + body +
           "</body>\n</html>\n";
}

bool WriteManual(const std::string& sources, const std::string& resources)
{
    const std::filesystem::path folder = std::filesystem::path(resources) / "Manual";
    // Creates missing parent folders as well, and is content if the folder is already there.
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (const cPage& page : kPages)
    {
        std::ifstream source(std::filesystem::path(sources) / page.source, std::ios::binary);
        if (!source)
        {
            std::fprintf(stderr, "resgen: no manual page %s in %s\n", page.source, sources.c_str());
            // A missing page makes the result false, but the remaining pages are still written.
            ok = false;
            continue;
        }
        std::ostringstream markdown;
        markdown << source.rdbuf();
        // The compound assignment evaluates its right side even when ok is already false, so an
        // earlier failure does not keep this page from being written.
        ok &= WriteTextFileIfChanged((folder / page.html).string(), MarkdownToHtml(markdown.str()));
    }
    return ok;
}
