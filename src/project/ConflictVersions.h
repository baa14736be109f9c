#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/KeptVersions.h"
#include "project/ProjectVersions.h"

// The whole versions of a project that lie in its folder under names the
// program did not give: two computers each saved while apart, and the sync
// tool kept one save's documents under their names and put the other's
// beside them under names of its own ("Package.sync-conflict-<when>.sng",
// "Kest (conflicted copy <when>).bnk"), its record among them, or under the
// program's name with a document of it under the tool's. Such a version is
// found by its bytes, never by a tool's naming: a record (SaveManifest.h)
// of the folder's top level, the save's own or a file the program did not
// write under its own names (a stranger), whatever its name, naming
// documents whose bytes are all there, under any names, in the top level
// or, where a Save kept part of a save still arriving aside, in a kept
// folder (the current documents among them: a document alike on both
// computers has no copy). One whose documents are all the last save's, or
// all the save before's, is no version of its own; one a kept folder holds
// whole already (KeptVersions.h) is that kept version, listed as it.
// Records alike in bytes (the tool's second copy of one, two tools on one
// folder) tell of one version.
//
// It is the user's: listed on the project page, told at a start as the
// kept versions are, kept aside into "Kept" at the user's word or where an
// act would move or delete a file it needs (ProjectVersions.h). Its Delete
// lets go of the files the tool made for it: each copy of its record, and
// each document under the name the tool made of the document's name as it
// made the record's; never a file under a name the user gave (a copy of
// one's own), the program's own names, or a file another version needs,
// each only while it holds the bytes met. Nothing here writes, renames or
// deletes otherwise.
//
// What it costs: the folder's listing and a status of each of its files;
// each stranger of a record's size opened and read (a few hundred bytes
// read); only where one reads as a record, each file of a size it names read
// once, and the kept folders listed only for a document the top level lacks.
// Beside no record, only the small strangers are read.
class cConflictVersions
{
public:
    // A version (where: its first record's file), and the kept version that
    // holds it whole already; "" for none.
    using sVersion = sFoundVersion;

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
    // The bytes its files hold on the disk, each file once.
    uint64_t SizeOf(const sVersion& version) const;
    // Whether it reads, as a kept version's row says it: the long words and
    // a row's few; true where it reads.
    bool Reads(const sVersion& version, cGenString& problem, cGenString& brief) const;
    // Keeps the version met into "Kept", named into kept (kAlready: a kept
    // folder held it whole); kFailed, Why() saying why, where its files no
    // longer hold the bytes met or the keep failed.
    cKeptVersions::eKept Keep(const sVersion& met, std::string& kept);
    // What its Delete lets go of, and the other files of it there, which
    // stay (a copy under a name the user gave, the saves' own files, a file
    // of a kept folder).
    std::vector<sVersionFile> ToolFiles(const sProjectVersion& version) const;
    std::vector<std::string> Staying(const sProjectVersion& version) const;
    // Lets go of the tool's files of the version met, each only while it
    // holds the bytes met and no other version needs it. False, Why()
    // saying why, where one of them stayed.
    bool Delete(const sProjectVersion& met);
    // The versions the kept version named holds whole, as they lie in the
    // folder: what its Delete offers to let go too.
    std::vector<sVersion> KeptIn(const std::string& kept) const;
    // The user's Delete of the kept version named: a version that needs a
    // file of its folder goes aside whole first (added to keptFirst), then
    // the folder goes, then the tool's files of each version it held
    // (KeptIn). False, Why() saying why, where the kept version stays; true
    // where only some of the tool's files stayed, Why() saying so.
    bool DeleteKept(const std::string& kept, std::vector<sProjectVersion>& keptFirst);
    const char* Why() const { return mWhy.CStr(); }

private:
    cGenStringFixed<260> mFolder;
    cGenStringFixed<256> mWhy;
};
