#include "project/SaveManifest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/RecoveryFiles.h"

namespace
{
// The records' first lines; anything else is not a record of ours.
constexpr const char* kHeader = "save manifest 1";
constexpr const char* kCheckedHeader = "save manifest 2";
constexpr const char* kIdentityField = "id\t";
constexpr const char* kCheckField = "check\t";

bool StartsWith(const std::string& line, const char* field) { return line.compare(0, std::strlen(field), field) == 0; }

bool NamesItAlready(const tManifestEntries& documents, const std::string& name)
{
    return std::any_of(documents.begin(), documents.end(),
                       [&](const cManifestEntry& document) { return document.name == name; });
}

std::string CheckLine(const std::string& text)
{
    char line[32];
    std::snprintf(line, sizeof(line), "%s%08lx\n", kCheckField, DescribeText("", text).checksum);
    return line;
}

// Each document once.
bool ParseDocument(const std::string& line, cSaveManifest& manifest)
{
    cManifestEntry document;
    if (!ParseManifestEntry(line, document) || !IsPlainDocumentName(document.name) ||
        NamesItAlready(manifest.documents, document.name))
        return false;
    manifest.documents.push_back(document);
    return true;
}

// The identity line, then the documents: checked where the identity is
// theirs.
bool ParseIdentified(const std::vector<std::string>& lines, cSaveManifest& manifest)
{
    if (lines.size() < 3 || !StartsWith(lines[1], kIdentityField))
        return false;
    const std::string identity = lines[1].substr(std::strlen(kIdentityField));
    for (size_t i = 2; i < lines.size(); ++i)
        if (!ParseDocument(lines[i], manifest))
            return false;
    manifest.identity = IdentityOfSave(manifest.documents);
    manifest.checked = identity == manifest.identity;
    return IsManifestIdentity(identity);
}

// The documents, then the check of every byte before it.
bool ParseCheckLine(const std::string& text, const std::vector<std::string>& lines, cSaveManifest& manifest)
{
    const size_t checked = text.size() - lines.back().size() - 1;
    if (lines.size() < 3 || text.compare(checked, std::string::npos, CheckLine(text.substr(0, checked))) != 0)
        return false;
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        if (!ParseDocument(lines[i], manifest))
            return false;
    manifest.identity = IdentityOfSave(manifest.documents);
    manifest.checked = true;
    return true;
}
} // namespace

std::string cSaveManifest::Format() const
{
    std::string text = std::string(kHeader) + "\n" + kIdentityField + IdentityOfSave(documents) + "\n";
    for (const cManifestEntry& document : documents)
        text += FormatManifestEntry(document);
    return text;
}

bool cSaveManifest::Parse(const std::string& text)
{
    cSaveManifest read;
    std::vector<std::string> lines;
    const bool parsed = SplitManifestLines(text, lines) &&
                        (lines[0] == kHeader ? ParseIdentified(lines, read)
                                             : lines[0] == kCheckedHeader && ParseCheckLine(text, lines, read));
    *this = parsed ? read : cSaveManifest();
    return parsed;
}

bool cSaveManifest::Read(const std::string& folder, eGeneration save)
{
    return ReadFile(folder + "/" + kSaveManifestName + SuffixOf(save));
}

bool cSaveManifest::ReadFile(const std::string& path)
{
    std::string text;
    return ReadSmallFile(path, kMaxAutoSaveManifestBytes, text) && Parse(text);
}

std::string IdentityOfSave(const tManifestEntries& documents)
{
    tManifestEntries sorted = documents;
    std::sort(sorted.begin(), sorted.end(),
              [](const cManifestEntry& a, const cManifestEntry& b) { return a.name < b.name; });
    std::string text;
    for (const cManifestEntry& document : sorted)
        text += FormatManifestEntry(document);
    return FingerprintIdentity("", text);
}
