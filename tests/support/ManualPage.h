#pragma once

#include <string>
#include <vector>

// A page of the manual as the program's help shows it, the HTML that
// tools/resgen wrote beside the program, read as plain text: so a test can
// hold what the page tells the user against the screen it describes, and a
// change to either that breaks their agreement fails. Emphasis, the page's
// mark for a control's name, is kept as "*Name*".
class cManualPage
{
public:
    // The page's file, "QuilWeb02-PadsAndSamples.html" say; a page that is
    // not there leaves the page empty.
    explicit cManualPage(const std::string& fileName);

    bool IsRead() const { return !mBlocks.empty(); }
    // The first sentence of a paragraph or list item that holds the phrase,
    // whole; empty when none does. A full stop inside quotes ("1. Trim")
    // ends no sentence.
    std::string SentenceWith(const std::string& phrase) const;

    // Each sentence of the paragraphs and list items under a heading of the
    // page's ("When Quilwright starts again"), up to the next, read as
    // SentenceWith reads one; none where the page has no such heading.
    std::vector<std::string> SentencesUnder(const std::string& heading) const;
    // Each sentence of the page's paragraphs and list items, read so.
    std::vector<std::string> Sentences() const;

    // The texts between double quotes, in the order they stand.
    static std::vector<std::string> Quotes(const std::string& text);
    // The emphasised names, "*OK*" read as "OK", in the order they stand.
    static std::vector<std::string> Emphasised(const std::string& text);

private:
    // Each paragraph's and list item's text, white space as single spaces.
    std::vector<std::string> mBlocks;
    // The same, heading by heading.
    struct cSection
    {
        std::string heading;
        std::vector<std::string> blocks;
    };
    std::vector<cSection> mSections;
};
