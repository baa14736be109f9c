#include "project/ManifestEntry.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <zlib.h>

#include "base/DiskFiles.h"
#include "base/RecoveryFiles.h"

namespace
{
// A size no file reaches has more digits than this; a CRC-32 has eight.
constexpr size_t kMaxSizeDigits = 19;
constexpr size_t kChecksumDigits = 8;
} // namespace

// "<name>\t<size>\t<checksum>", the name plain, the size in decimal digits
// and the checksum in exactly eight hex digits: nothing a scanner would skip
// or take in part.
bool ParseManifestEntry(const std::string& line, cManifestEntry& entry)
{
    const size_t first = line.find('\t');
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos)
        return false;
    entry.name = line.substr(0, first);
    const std::string size = line.substr(first + 1, second - first - 1);
    const std::string checksum = line.substr(second + 1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (entry.name.find('/') != std::string::npos || size.empty() || size.size() > kMaxSizeDigits ||
        !std::all_of(size.begin(), size.end(), isDigit) || checksum.size() != kChecksumDigits ||
        !std::all_of(checksum.begin(), checksum.end(), isHex))
        return false;
    entry.size = std::strtoull(size.c_str(), nullptr, 10);
    entry.checksum = std::strtoul(checksum.c_str(), nullptr, 16);
    return true;
}

std::string FormatManifestEntry(const cManifestEntry& entry)
{
    char fields[64];
    std::snprintf(fields, sizeof(fields), "\t%llu\t%08lx\n", entry.size, entry.checksum);
    return entry.name + fields;
}

// Never a path, a control character or one of the program's recovery files.
bool IsPlainDocumentName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || IsRecoveryFileName(name.c_str()))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool DescribeFile(const std::string& path, cManifestEntry& entry)
{
    uint64_t size = 0;
    uint32_t checksum = 0;
    if (!ChecksumFile(path.c_str(), size, checksum))
        return false;
    entry.size = size;
    entry.checksum = checksum;
    return true;
}

bool FileHolds(const std::string& path, const cManifestEntry& entry)
{
    sFileRead found;
    return ReadFileComparing(path.c_str(), nullptr, found) && found.size == entry.size &&
           found.checksum == entry.checksum;
}

cManifestEntry DescribeText(const std::string& name, const std::string& text)
{
    cManifestEntry entry;
    entry.name = name;
    entry.size = text.size();
    entry.checksum = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    return entry;
}
