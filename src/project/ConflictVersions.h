#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/KeptVersions.h"
#include "project/ManifestEntry.h"

// The whole versions of a project that lie in its folder under names the
// program did not give: two computers each saved while apart, and the sync
// tool kept one save's documents under their names and put the other's
// beside them under names of its own ("Package.sync-conflict-<when>.sng",
// "Kest (conflicted copy <when>).bnk"), its record among them. Such a
// version is found by its bytes, never by a tool's naming: a file of the
// folder's top level the program did not write under its own names (a
// stranger) that reads as a save's record (SaveManifest.h), whatever its
// name, naming documents whose bytes are all there, under any names (the
// current documents among them: a document alike on both computers has no
// copy). One whose documents are all the last save's, or all the save
// before's, is no version of its own; one a kept folder holds whole already
// (KeptVersions.h) is that kept version, listed as it.
//
// It is the user's: listed on the project page, told at a start as the
// kept versions are, kept aside into "Kept" only at the user's word, and
// its strangers let go only by the user's Delete, each while it holds the
// bytes met. Nothing here writes, renames or deletes otherwise.
//
// What it costs: the folder's listing and a status of each of its files;
// each stranger of a record's size opened and read (a few hundred bytes
// read); only where one reads as a record, each file of a size it names read
// once. Beside no record, only the small strangers are read.
class cConflictVersions
{
public:
    struct sVersion
    {
        // The record's file name within the project's folder.
        std::string record;
        // name: the document's own name ("Package.sng"); document: the file
        // within the folder holding its bytes (any name, the current
        // document's own name included).
        std::vector<cKeptVersions::sFile> documents;
        // As the record names them.
        tManifestEntries entries;
        // The record's own bytes, as met: a Delete lets it go only while it
        // holds them.
        cManifestEntry recordFile;
        // When the record was written, in seconds since 1970.
        int64_t written = 0;
        // The kept version that holds it whole already; "" for none.
        std::string kept;
    };

    // The project's folder, a "Doc" mount path as cKeptVersions takes it.
    explicit cConflictVersions(const cGenString& folder);

    // Each such whole version no kept folder holds, the newest first.
    std::vector<sVersion> List() const;
    // Every one, those kept already too.
    std::vector<sVersion> All() const;
    // The words a row names a version by, and the version they name as it
    // is now; false where it is gone or no longer the one named.
    static std::string KeyOf(const sVersion& version);
    static bool IsKey(const std::string& text);
    bool Find(const std::string& key, sVersion& version) const;
    // The rows' titles ("K.prj (from a sync conflict 17/12/2026 19:56)"),
    // each said as beside the others.
    std::vector<std::string> Titles(const std::vector<sVersion>& versions) const;
    // The version as a keep takes it: its documents from where they lie,
    // its record as the kept version's.
    static cKeptVersions::sVersion ToKeep(const sVersion& version);
    // The bytes its files hold on the disk, each file once.
    uint64_t SizeOf(const sVersion& version) const;
    // Whether it reads, as a kept version's row says it: the long words and
    // a row's few; true where it reads.
    bool Reads(const sVersion& version, cGenString& problem, cGenString& brief) const;
    // Keeps the version met into "Kept", named into kept (kAlready: a kept
    // folder held it whole); kFailed, Why() saying why, where its files no
    // longer hold the bytes met or the keep failed.
    cKeptVersions::eKept Keep(const sVersion& met, std::string& kept);
    // Lets go of the version's strangers, each only while it holds the
    // bytes met: never one of the program's own names, never a file of
    // another version. False, Why() saying why, where one of them stayed.
    bool Delete(const sVersion& met);
    const char* Why() const { return mWhy.CStr(); }

private:
    struct sFolder;
    bool IsOwnName(const std::string& name) const;
    static bool IsSaveOwn(sFolder& folder, const tManifestEntries& entries, const char* suffix);
    bool MapDocuments(sFolder& folder, sVersion& version) const;

    cGenStringFixed<260> mFolder;
    std::string mNative;
    cGenStringFixed<256> mWhy;
};
