#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/SaveGeneration.h"
#include "project/AutoSaveManifest.h"
#include "project/DocumentNames.h"

struct cSaveManifest;

// A project folder's two saves, the last save and the save before, each
// judged by what its documents are. A record (SaveManifest.h) is a witness,
// never a judge: a document is damaged only where it does not read, which
// the load finds; a record tells only which documents belong to one save,
// heard by three rules, each a row of tests/project/SaveVersionsTest.cpp:
//
// 1. A record is heard for a save whose documents it names exactly (each
//    as the save holds it, and no other), wherever the record stands: that
//    save is whole.
// 2. Else a save's own record that checks itself is heard for it where
//    exactly one of the documents it names or the save holds differs: that
//    one is not as the save wrote it, and the save is not whole.
// 3. Else no record is heard for the save: its reading alone judges it.
//    Its own record, where it checks itself and is heard for no save (or
//    for the other save, whose own record it is too), still tells what it
//    sees: where it names some of the save's documents as they are and
//    others otherwise, those others are told as changed, whatever opens,
//    and the save opens as it is only told so. Another record that names
//    it so (another save's, or its own heard for the other save alone)
//    tells nothing of its documents: the save may be whole (a version that
//    writes no record saved it) or part of a save still arriving, and only
//    that its record does not tell is said.
//
// (Part of a synced save, a document put back, and an earlier version's
// Save, which writes no record, can look alike here: each opens as it is,
// never without a word.) A record that does not check itself (cut at a
// line, or an earlier version's) may name a save in part: only rule 1
// hears it.
struct sSaveVersion
{
    enum class eState : uint8_t
    {
        // No document of it is there, and no record.
        kAbsent,
        kWhole,
        kNotWhole,
        // No record heard for it: only its reading tells.
        kUnrecorded,
    };
    eState state = eState::kAbsent;
    // IdentityOfSave (SaveManifest.h) of its documents as found, or, not
    // whole, as its record names them: the same save whatever changed.
    std::string identity;
    // Its documents as found, and as the record heard for it names them.
    tManifestEntries found;
    tManifestEntries recorded;
    // Not whole: its documents that are not there as written.
    std::vector<std::string> notAsWritten;
    // Unrecorded: its documents its own record names otherwise; or, where
    // only another record names some of them as they are and others not,
    // that no record tells of it.
    std::vector<std::string> told;
    bool untold = false;
    // Not one of its documents is there.
    bool gone = false;

    // Whole as far as its record tells: whole, or left to its reading.
    bool MayBeWhole() const { return state == eState::kWhole || state == eState::kUnrecorded; }
    // The document may be read as this save's: it is as written, or the
    // save has no record to tell.
    bool IsAsWritten(const std::string& document) const;
    // A record vouches for all of it.
    bool IsVouched() const { return state == eState::kWhole; }
};

struct cSaveVersions
{
    sSaveVersion last, before;

    // The folder's (a native path) two saves, each document read once;
    // documents names what a save writes.
    static cSaveVersions Of(const std::string& folder, const std::vector<std::string>& documents);
    // The rules above, on the records that check themselves (null where
    // none) and the documents found.
    static cSaveVersions Hear(const cSaveManifest* lastRecord, const cSaveManifest* beforeRecord, tManifestEntries last,
                              tManifestEntries before);
    // The last save or the save before.
    const sSaveVersion& Get(eGeneration save) const { return save == eGeneration::kSaveBefore ? before : last; }
};
