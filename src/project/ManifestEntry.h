#pragma once

#include <string>
#include <vector>

// A document as a record tells it: a line of a save's record
// (SaveManifest.h), of an auto-save's manifest (AutoSaveManifest.h), and what
// a kept version is checked against (KeptVersions.h). Each names a plain
// document of a project's folder, its size and the CRC-32 of its bytes.
struct cManifestEntry
{
    std::string name;
    unsigned long long size = 0;
    unsigned long checksum = 0;

    bool operator==(const cManifestEntry&) const = default;
};
using tManifestEntries = std::vector<cManifestEntry>;

// "<name>\t<size>\t<crc-32 hex>\n", as a record's line ends.
std::string FormatManifestEntry(const cManifestEntry& entry);
// The same, read back: false for anything but a plain name, a size and a
// checksum.
bool ParseManifestEntry(const std::string& line, cManifestEntry& entry);
// A document of the folder itself, named plainly.
bool IsPlainDocumentName(const std::string& name);
// The file's size and checksum, read once; false when it cannot be read.
bool DescribeFile(const std::string& path, cManifestEntry& entry);
// The regular file at path holds the bytes the entry names, read now, never
// through a link: how every act knows a file by its bytes before it lets
// it go.
bool FileHolds(const std::string& path, const cManifestEntry& entry);
// The same of a file's bytes read already, or about to be written.
cManifestEntry DescribeText(const std::string& name, const std::string& text);
