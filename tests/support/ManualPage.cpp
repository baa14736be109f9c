#include "support/ManualPage.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "BuildPaths.h"

namespace
{
// The HTML's escapes and its emphasis undone; other tags dropped.
std::string PlainText(const std::string& html)
{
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
            const size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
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
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1))
    {
        const size_t end = html.find(close, at);
        if (end == std::string::npos)
            return;
        blocks.push_back(PlainText(html.substr(at + open.size(), end - at - open.size())));
    }
}

// Where the sentence that holds the position ends: after a full stop,
// outside quotes, that is followed by a space or ends the text.
size_t SentenceEnd(const std::string& text, size_t from)
{
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && text[i] == '.' && i >= from && (i + 1 == text.size() || text[i + 1] == ' '))
            return i + 1;
    }
    return text.size();
}

std::vector<std::string> Between(const std::string& text, char mark)
{
    std::vector<std::string> found;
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
    std::ifstream file(BuildFile("bin/Resource/Manual/" + fileName));
    const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    AddBlocks(html, "p", mBlocks);
    AddBlocks(html, "li", mBlocks);
}

std::string cManualPage::SentenceWith(const std::string& phrase) const
{
    for (const std::string& block : mBlocks)
    {
        const size_t at = block.find(phrase);
        if (at == std::string::npos)
            continue;
        size_t start = 0;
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
