#include "project/AutoSaveManifest.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "base/CommitGroup.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/GenString.h"
#include "base/RecoveryFiles.h"

namespace
{
// The manifests' first lines; anything else is not a manifest of ours.
// Earlier versions' name no save's identity, or only the auto-save's files.
constexpr const char* kManifestHeader = "auto-save manifest 3";
constexpr const char* kManifest2Header = "auto-save manifest 2";
constexpr const char* kManifest1Header = "auto-save manifest 1";
constexpr const char* kIdentityField = "id\t";
constexpr const char* kLastSaveIdentityField = "save\t";
constexpr const char* kLastSaveField = "over\t";
constexpr const char* kDamagedLastSaveLine = "instead of a damaged last save";
constexpr size_t kIdentityDigits = 16;

bool StartsWith(const std::string& line, const char* field) { return line.compare(0, std::strlen(field), field) == 0; }

// An identity field, once.
bool ParseIdentity(const std::string& line, const char* field, std::string& identity)
{
    const std::string value = line.substr(std::strlen(field));
    if (!identity.empty() || !IsManifestIdentity(value))
        return false;
    identity = value;
    return true;
}

// Each line must be an identity, a document of the last save or one of the
// auto-save's own files, with a size and a checksum, or the mark of a
// damaged last save, once; version 2 names no save's identity, version 1
// holds only the files.
bool ParseLine(const std::string& line, int version, cAutoSaveManifest& manifest)
{
    cManifestEntry entry;
    if (version >= 2 && line == kDamagedLastSaveLine)
    {
        const bool again = manifest.insteadOfDamagedSave;
        manifest.insteadOfDamagedSave = true;
        return !again;
    }
    if (version >= 2 && StartsWith(line, kIdentityField))
        return ParseIdentity(line, kIdentityField, manifest.identity);
    if (version >= 3 && StartsWith(line, kLastSaveIdentityField))
        return ParseIdentity(line, kLastSaveIdentityField, manifest.lastSaveIdentity);
    if (version >= 2 && StartsWith(line, kLastSaveField))
    {
        if (!ParseManifestEntry(line.substr(std::strlen(kLastSaveField)), entry) || !IsPlainDocumentName(entry.name))
            return false;
        manifest.lastSave.push_back(entry);
        return true;
    }
    if (!ParseManifestEntry(line, entry) || !IsAutoSaveFileOfThisGeneration(entry.name))
        return false;
    manifest.files.push_back(entry);
    return true;
}

int VersionOf(const std::string& header)
{
    if (header == kManifestHeader)
        return 3;
    if (header == kManifest2Header)
        return 2;
    return header == kManifest1Header ? 1 : 0;
}

// The last save's documents it names are documents of the auto-save.
bool NamesOnlyItsDocuments(const cAutoSaveManifest& manifest)
{
    return std::all_of(manifest.lastSave.begin(), manifest.lastSave.end(), [&](const cManifestEntry& document) {
        return std::any_of(manifest.files.begin(), manifest.files.end(), [&](const cManifestEntry& file) {
            return DocumentOfAutoSaveFile(file.name) == document.name;
        });
    });
}
} // namespace

std::string cAutoSaveManifest::Format() const
{
    std::string text = std::string(kManifestHeader) + "\n" + kIdentityField + identity + "\n";
    if (!lastSaveIdentity.empty())
        text += kLastSaveIdentityField + lastSaveIdentity + "\n";
    for (const cManifestEntry& document : lastSave)
        text += kLastSaveField + FormatManifestEntry(document);
    if (insteadOfDamagedSave)
        text += std::string(kDamagedLastSaveLine) + "\n";
    for (const cManifestEntry& file : files)
        text += FormatManifestEntry(file);
    return text;
}

bool cAutoSaveManifest::Parse(const std::string& text)
{
    *this = cAutoSaveManifest();
    std::vector<std::string> lines;
    const int version = SplitManifestLines(text, lines) ? VersionOf(lines[0]) : 0;
    bool whole = version != 0;
    for (size_t i = 1; whole && i < lines.size(); ++i)
        whole = ParseLine(lines[i], version, *this);
    whole = whole && (version == 1 || !identity.empty()) && NamesOnlyItsDocuments(*this);
    // Refused, it names nothing: not the lines that read before its fault,
    // which would tell of a save it was made over and none of its files.
    if (!whole)
        *this = cAutoSaveManifest();
    return whole;
}

bool cAutoSaveManifest::Read(const std::string& folder)
{
    std::string text;
    return ReadSmallFile(folder + "/" + kAutoSaveManifestName, kMaxAutoSaveManifestBytes, text) && Parse(text);
}

bool SplitManifestLines(const std::string& text, std::vector<std::string>& lines)
{
    lines.clear();
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return !lines.empty() && start == text.size();
}

bool IsManifestIdentity(const std::string& text)
{
    return text.size() == kIdentityDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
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

std::string NewManifestIdentity()
{
    std::random_device random;
    const uint64_t bits = (uint64_t(random()) << 32) ^ uint64_t(random());
    char text[kIdentityDigits + 1];
    std::snprintf(text, sizeof(text), "%016" PRIx64, bits);
    return text;
}

// FNV-1a: the same for the same bytes on every machine.
std::string FingerprintIdentity(const char* prefix, const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[kIdentityDigits + 1];
    std::snprintf(digits, sizeof(digits), "%016" PRIx64, hash);
    return prefix + std::string(digits);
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

bool WriteSmallFile(const cGenString& path, const std::string& text, bool dropBackup)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    const uint32_t flags = File::kFlagSafeWrite | (dropBackup ? uint32_t(File::kFlagDropBackup) : 0u);
    std::unique_ptr<File::cFile> file(documents ? documents->Open(path, File::kModeWrite, flags) : nullptr);
    if (!file)
        return false;
    const bool written = file->Write(text.data(), int(text.size())) == int(text.size());
    return file->Close(!written) && written;
}

bool DescribeWrites(const cCommitGroup& group, const std::function<bool(const std::string& name)>& wanted,
                    tManifestEntries& written)
{
    for (const auto& [temp, target] : group.GetWrites())
    {
        cManifestEntry file;
        file.name = target.substr(target.find_last_of('/') + 1);
        if (!wanted(file.name))
            continue;
        uint64_t size = 0;
        uint32_t checksum = 0;
        if (!group.ChecksumWrite(temp, size, checksum))
            return false;
        file.size = size;
        file.checksum = checksum;
        written.push_back(file);
    }
    return true;
}
