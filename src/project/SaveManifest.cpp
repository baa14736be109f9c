#include "project/SaveManifest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/RecoveryFiles.h"

namespace
{
// The record's first line; anything else is not a record of ours.
constexpr const char* kHeader = "save manifest 1";
constexpr const char* kIdentityField = "id\t";

bool NamesItAlready(const tManifestEntries& documents, const std::string& name)
{
    return std::any_of(documents.begin(), documents.end(),
                       [&](const cManifestEntry& document) { return document.name == name; });
}

// The identity once, then each document once.
bool ParseLine(const std::string& line, cSaveManifest& manifest)
{
    const size_t field = std::strlen(kIdentityField);
    if (line.compare(0, field, kIdentityField) == 0)
    {
        const std::string identity = line.substr(field);
        if (!manifest.identity.empty() || !IsManifestIdentity(identity))
            return false;
        manifest.identity = identity;
        return true;
    }
    cManifestEntry document;
    if (!ParseManifestEntry(line, document) || !IsPlainDocumentName(document.name) ||
        NamesItAlready(manifest.documents, document.name))
        return false;
    manifest.documents.push_back(document);
    return true;
}
} // namespace

std::string cSaveManifest::Format() const
{
    std::string text = std::string(kHeader) + "\n" + kIdentityField + identity + "\n";
    for (const cManifestEntry& document : documents)
        text += FormatManifestEntry(document);
    return text;
}

bool cSaveManifest::Parse(const std::string& text)
{
    *this = cSaveManifest();
    std::vector<std::string> lines;
    if (!SplitManifestLines(text, lines) || lines[0] != kHeader)
        return false;
    for (size_t i = 1; i < lines.size(); ++i)
        if (!ParseLine(lines[i], *this))
            return false;
    return !identity.empty() && !documents.empty();
}

bool cSaveManifest::Read(const std::string& folder, eGeneration save)
{
    std::string text;
    const std::string path = folder + "/" + kSaveManifestName + SuffixOf(save);
    return ReadSmallFile(path, kMaxAutoSaveManifestBytes, text) && Parse(text);
}
