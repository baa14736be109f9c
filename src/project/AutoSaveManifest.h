#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/ManifestEntry.h"

class cCommitGroup;
class cGenString;

// The format of an auto-save's manifest, "AutoSave.manifest", and of the
// files it names; what they mean is src/project/AutoSave.h's. Text, a line
// each, read from the user's folder and held to exactly this:
//
//   auto-save manifest 3
//   id\t<16 hex digits>                       the auto-save's identity
//   save\t<16 hex digits>                     the identity of the last save
//                                             it was made over
//                                             (IdentityOfSave, SaveManifest.h)
//   over\t<document>\t<size>\t<crc-32 hex>   each document of that last
//                                             save, as then: where one of
//                                             the two is lost or damaged,
//                                             the other tells
//   instead of a damaged last save            only where that last save did
//                                             not read whole, and the
//                                             auto-save holds changes made
//                                             to what opened in its place
//   <document>.as\t<size>\t<crc-32 hex>      each of its own files
//
// Earlier versions wrote "auto-save manifest 2", without the save's
// identity, and "auto-save manifest 1", with the last kind of line alone;
// both still read. The earliest of those that read version 2 cannot read
// version 3, whose save line its parse refuses; the one after reads only
// version 3 as made over the last save it recorded, so version 3 is the one
// written. Names are plain names of the folder: no path, no control
// character, none of the program's recovery files but the auto-save's own.

// A manifest names a handful of files; a bigger file is not ours.
constexpr long kMaxAutoSaveManifestBytes = 16384;

struct cAutoSaveManifest
{
    // Empty in the first version's manifest.
    std::string identity;
    // The identity of the last save it was made over; empty in an earlier
    // version's manifest.
    std::string lastSaveIdentity;
    // The auto-save's own files.
    tManifestEntries files;
    // The documents of the last save it was made over.
    tManifestEntries lastSave;
    // That last save did not read whole: the auto-save holds what opened
    // in its place, older than it (the save before, or part of it).
    bool insteadOfDamagedSave = false;

    std::string Format() const;
    // False for anything but a whole manifest of either version.
    bool Parse(const std::string& text);
    // The manifest of the folder (a native path); false when it is missing
    // or is no manifest.
    bool Read(const std::string& folder);
};

// Sixteen hex digits, as NewManifestIdentity makes them.
bool IsManifestIdentity(const std::string& text);
// A manifest's lines, its header first: false for a text that is not lines,
// each ended.
bool SplitManifestLines(const std::string& text, std::vector<std::string>& lines);
// "Package.sng.as": an auto-save's own file of this generation, not the
// ".as.bak" an earlier version kept.
bool IsAutoSaveFileOfThisGeneration(const std::string& name);
// "Package.sng" for "Package.sng.as".
std::string DocumentOfAutoSaveFile(const std::string& name);
// A new identity: 64 random bits in hex.
std::string NewManifestIdentity();
// "<prefix><16 hex digits>": the same identity for the same text on every
// machine, for what names none of its own (an earlier version's file).
std::string FingerprintIdentity(const char* prefix, const std::string& text);
// A small file of the folder, whole; false for anything but a regular file
// within the limit.
bool ReadSmallFile(const std::string& path, long limit, std::string& text);
// A manifest, a mark: a small file at the "Doc" path, written safely, its
// earlier file kept as the ".bak" unless dropBackup. In a commit group's
// thread, it goes in that group's commit. False when not all of it was
// written.
bool WriteSmallFile(const cGenString& path, const std::string& text, bool dropBackup);
// Each write the group holds that wanted takes by its name in the folder, as
// its temporary holds it: what a manifest of the same commit names. False
// when one cannot be read.
bool DescribeWrites(const cCommitGroup& group, const std::function<bool(const std::string& name)>& wanted,
                    tManifestEntries& written);
