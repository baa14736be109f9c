#include "project/AutoSaveManifest.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "base/DiskFiles.h"
#include "base/RecoveryFiles.h"

namespace
{
// The manifests' first lines; anything else is not a manifest of ours. An
// earlier version's names only the auto-save's files.
constexpr const char* kManifestHeader = "auto-save manifest 2";
constexpr const char* kEarlierManifestHeader = "auto-save manifest 1";
constexpr const char* kIdentityField = "id\t";
constexpr const char* kLastSaveField = "over\t";
constexpr const char* kDamagedLastSaveLine = "instead of a damaged last save";
constexpr size_t kIdentityDigits = 16;

// "<name>\t<size>\t<checksum>", the name plain.
bool ParseEntry(const std::string& line, cAutoSaveEntry& entry)
{
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    entry.name = line.substr(0, tab);
    char end = 0;
    return entry.name.find('/') == std::string::npos &&
           std::sscanf(line.c_str() + tab, "\t%llu\t%8lx%c", &entry.size, &entry.checksum, &end) == 2;
}

bool IsIdentity(const std::string& text)
{
    return text.size() == kIdentityDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool StartsWith(const std::string& line, const char* field) { return line.compare(0, std::strlen(field), field) == 0; }

// Each line must be the identity, a document of the last save or one of the
// auto-save's own files, with a size and a checksum, or the mark of a
// damaged last save, once; an earlier version's holds only the files.
bool ParseLine(const std::string& line, bool earlier, cAutoSaveManifest& manifest)
{
    cAutoSaveEntry entry;
    if (!earlier && line == kDamagedLastSaveLine)
    {
        const bool again = manifest.insteadOfDamagedSave;
        manifest.insteadOfDamagedSave = true;
        return !again;
    }
    if (!earlier && StartsWith(line, kIdentityField))
    {
        const std::string identity = line.substr(std::strlen(kIdentityField));
        if (!manifest.identity.empty() || !IsIdentity(identity))
            return false;
        manifest.identity = identity;
        return true;
    }
    if (!earlier && StartsWith(line, kLastSaveField))
    {
        if (!ParseEntry(line.substr(std::strlen(kLastSaveField)), entry) || !IsPlainDocumentName(entry.name))
            return false;
        manifest.lastSave.push_back(entry);
        return true;
    }
    if (!ParseEntry(line, entry) || !IsAutoSaveFileOfThisGeneration(entry.name))
        return false;
    manifest.files.push_back(entry);
    return true;
}

// The last save's documents it names are documents of the auto-save.
bool NamesOnlyItsDocuments(const cAutoSaveManifest& manifest)
{
    return std::all_of(manifest.lastSave.begin(), manifest.lastSave.end(), [&](const cAutoSaveEntry& document) {
        return std::any_of(manifest.files.begin(), manifest.files.end(), [&](const cAutoSaveEntry& file) {
            return DocumentOfAutoSaveFile(file.name) == document.name;
        });
    });
}
} // namespace

std::string cAutoSaveManifest::Format() const
{
    std::string text = std::string(kManifestHeader) + "\n" + kIdentityField + identity + "\n";
    for (const cAutoSaveEntry& document : lastSave)
        text += kLastSaveField + FormatAutoSaveEntry(document);
    if (insteadOfDamagedSave)
        text += std::string(kDamagedLastSaveLine) + "\n";
    for (const cAutoSaveEntry& file : files)
        text += FormatAutoSaveEntry(file);
    return text;
}

bool cAutoSaveManifest::Parse(const std::string& text)
{
    *this = cAutoSaveManifest();
    size_t start = 0;
    bool header = true, earlier = false;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    {
        const std::string line = text.substr(start, end - start);
        if (header)
        {
            earlier = line == kEarlierManifestHeader;
            if (!earlier && line != kManifestHeader)
                return false;
        }
        else if (!ParseLine(line, earlier, *this))
            return false;
        header = false;
    }
    return !header && start == text.size() && (earlier || !identity.empty()) && NamesOnlyItsDocuments(*this);
}

bool cAutoSaveManifest::Read(const std::string& folder)
{
    std::string text;
    return ReadSmallFile(folder + "/" + kAutoSaveManifestName, kMaxAutoSaveManifestBytes, text) && Parse(text);
}

std::string FormatAutoSaveEntry(const cAutoSaveEntry& entry)
{
    char fields[64];
    std::snprintf(fields, sizeof(fields), "\t%llu\t%08lx\n", entry.size, entry.checksum);
    return entry.name + fields;
}

bool IsAutoSaveFileOfThisGeneration(const std::string& name)
{
    const size_t suffix = std::strlen(kAutoSaveSuffix);
    return IsAutoSaveFileName(name.c_str()) && name.size() > suffix &&
           name.compare(name.size() - suffix, suffix, kAutoSaveSuffix) == 0;
}

std::string DocumentOfAutoSaveFile(const std::string& name)
{
    return name.substr(0, name.size() - std::strlen(kAutoSaveSuffix));
}

// Never a path, a control character or one of the program's recovery files.
bool IsPlainDocumentName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || IsRecoveryFileName(name.c_str()))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string NewAutoSaveIdentity()
{
    std::random_device random;
    const uint64_t bits = (uint64_t(random()) << 32) ^ uint64_t(random());
    char text[kIdentityDigits + 1];
    std::snprintf(text, sizeof(text), "%016" PRIx64, bits);
    return text;
}

bool DescribeFile(const std::string& path, cAutoSaveEntry& entry)
{
    uint64_t size = 0;
    uint32_t checksum = 0;
    if (!ChecksumFile(path.c_str(), size, checksum))
        return false;
    entry.size = size;
    entry.checksum = checksum;
    return true;
}

bool IsAsWritten(const std::string& folder, const cAutoSaveEntry& written)
{
    cAutoSaveEntry found;
    return DescribeFile(folder + "/" + written.name, found) && found.size == written.size &&
           found.checksum == written.checksum;
}

bool ReadSmallFile(const std::string& path, long limit, std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenFileUTF8(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    text.assign(size_t(limit + 1), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    return text.size() <= size_t(limit) && std::ferror(file.get()) == 0;
}
