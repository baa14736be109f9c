/*
 * Turns a page of simple HTML into plain-text blocks and picks sentences and marked names out of
 * them, by string searches rather than an HTML parser. The constructor reads the file once and
 * fills two views of it: the whole page's blocks, and the blocks grouped by h2 heading. The const
 * queries then cut those blocks with SentenceEnd, so all of them agree on where a sentence stops.
 * Quotes and Emphasised expect text already made plain, since they look for the marks PlainText
 * leaves.
 */
#include "support/ManualPage.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "BuildPaths.h"

namespace
{
// The HTML's escapes and its emphasis undone; other tags dropped.
std::string PlainText(const std::string& html)
{
    // Matched against the raw HTML before the tag test below, so em becomes an asterisk instead of
    // being dropped. What a match writes is not scanned again: "&amp;lt;" gives "&lt;", not "<".
    static const std::pair<const char*, const char*> kReplacements[] = {
        {"<em>", "*"}, {"</em>", "*"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"},
    };
    std::string text;
    for (size_t i = 0; i < html.size();)
    {
        bool replaced = false;
        for (const auto& [from, to] : kReplacements)
            if (html.compare(i, std::char_traits<char>::length(from), from) == 0)
            {
                text += to;
                i += std::char_traits<char>::length(from);
                replaced = true;
                break;
            }
        if (replaced)
            continue;
        if (html[i] == '<')
        {
            // A tag that is never closed swallows the rest of the text.
            const size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
        // The comparison is with the output, not the input, so spaces on both sides of a dropped
        // tag also become one, and leading spaces vanish. One trailing space can remain.
        const char c = html[i] == '\n' ? ' ' : html[i];
        if (c != ' ' || (!text.empty() && text.back() != ' '))
            text += c;
        ++i;
    }
    return text;
}

// The texts of every element that opens with the tag and closes with its end.
void AddBlocks(const std::string& html, const std::string& tag, std::vector<std::string>& blocks)
{
    // Only a bare tag matches; one with attributes is passed over.
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1))
    {
        const size_t end = html.find(close, at);
        if (end == std::string::npos)
            return;
        blocks.push_back(PlainText(html.substr(at + open.size(), end - at - open.size())));
    }
}

// A quote that is a sentence of its own ends the one it stands in where a
// capital follows it: '"... the save before." When the sound bank ...'.
bool EndsWithAQuotedSentence(const std::string& text, size_t closing)
{
    return closing > 0 && std::strchr(".?!", text[closing - 1]) && closing + 2 < text.size() &&
           text[closing + 1] == ' ' && std::isupper(static_cast<unsigned char>(text[closing + 2]));
}

// Where the sentence that holds the position ends: after a full stop,
// outside quotes, that is followed by a space or ends the text, or after a
// quoted sentence followed by a capital.
size_t SentenceEnd(const std::string& text, size_t from)
{
    // Scans from the start of the text even when from lies further on, because whether a position
    // is quoted depends on all the quote marks before it. The result lies past from as long as
    // from is inside the text, which keeps the callers' loops moving.
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '"')
        {
            quoted = !quoted;
            if (!quoted && i >= from && EndsWithAQuotedSentence(text, i))
                return i + 1;
        }
        else if (!quoted && text[i] == '.' && i >= from && (i + 1 == text.size() || text[i + 1] == ' '))
            return i + 1;
    }
    return text.size();
}

// Each sentence of a block, as SentenceWith reads one.
void AddSentences(const std::string& block, std::vector<std::string>& sentences)
{
    for (size_t start = 0; start < block.size();)
    {
        const size_t end = SentenceEnd(block, start);
        // After the first sentence, start stands on the space before the next one. A block that
        // ends in a space adds no empty sentence.
        const size_t first = block.find_first_not_of(' ', start);
        if (first != std::string::npos && first < end)
            sentences.push_back(block.substr(first, end - first));
        start = end;
    }
}

std::vector<std::string> Between(const std::string& text, char mark)
{
    std::vector<std::string> found;
    // Marks are taken in pairs, so the text between one pair and the next is not returned; a last
    // mark without a partner is ignored.
    for (size_t start = text.find(mark); start != std::string::npos;)
    {
        const size_t end = text.find(mark, start + 1);
        if (end == std::string::npos)
            break;
        found.push_back(text.substr(start + 1, end - start - 1));
        start = text.find(mark, end + 1);
    }
    return found;
}
} // namespace

cManualPage::cManualPage(const std::string& fileName)
{
    // A file that cannot be opened reads as an empty string, and both lists stay empty.
    std::ifstream file(BuildFile("bin/Resource/Manual/" + fileName));
    const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    AddBlocks(html, "p", mBlocks);
    AddBlocks(html, "li", mBlocks);
    const std::string open = "<h2>", close = "</h2>";
    for (size_t at = html.find(open); at != std::string::npos;)
    {
        const size_t named = html.find(close, at);
        if (named == std::string::npos)
            break;
        // The section runs from this heading's end tag to the next h2, or to the end of the page.
        // Blocks before the first h2 are in mBlocks alone.
        const size_t next = html.find(open, named);
        const std::string body = html.substr(named, next == std::string::npos ? std::string::npos : next - named);
        cSection& section = mSections.emplace_back();
        section.heading = PlainText(html.substr(at + open.size(), named - at - open.size()));
        AddBlocks(body, "p", section.blocks);
        AddBlocks(body, "li", section.blocks);
        at = next;
    }
}

std::string cManualPage::SentenceWith(const std::string& phrase) const
{
    for (const std::string& block : mBlocks)
    {
        const size_t at = block.find(phrase);
        if (at == std::string::npos)
            continue;
        size_t start = 0;
        // Steps over the sentences that end before the phrase. In "One. Two three." the phrase
        // "Two" is at 5: the first end, 4, becomes start, the next, 15, stops the loop, and
        // skipping the space gives "Two three.".
        for (size_t end = SentenceEnd(block, 0); end < at; end = SentenceEnd(block, end))
            start = end;
        while (start < block.size() && block[start] == ' ')
            ++start;
        return block.substr(start, SentenceEnd(block, at) - start);
    }
    return "";
}

std::vector<std::string> cManualPage::Quotes(const std::string& text) { return Between(text, '"'); }

std::vector<std::string> cManualPage::Emphasised(const std::string& text) { return Between(text, '*'); }

std::vector<std::string> cManualPage::SentencesUnder(const std::string& heading) const
{
    std::vector<std::string> sentences;
    for (const cSection& section : mSections)
    {
        // Headings are compared as plain text, emphasis asterisks included. Sections that share a
        // heading are all gathered.
        if (section.heading != heading)
            continue;
        for (const std::string& block : section.blocks)
            AddSentences(block, sentences);
    }
    return sentences;
}

std::vector<std::string> cManualPage::Sentences() const
{
    std::vector<std::string> sentences;
    // Paragraphs come first and list items after them, as the constructor added them, not in page
    // order.
    for (const std::string& block : mBlocks)
        AddSentences(block, sentences);
    return sentences;
}
