#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/SaveGeneration.h"
#include "project/AutoSaveManifest.h"

// A project folder's two saves, the last save and the save before, each
// judged by what its documents are. A record (SaveManifest.h) is a witness,
// never a judge: a document is damaged only where it does not read, which
// the load finds; the record tells only which of the documents belong to
// one save. It is heard for the save it tells of: one that fails its own
// check, or that matches no document of a save that the other save does not
// hold alike (another save's, a stale one after an earlier version's saves,
// one whose documents were all put back from elsewhere), is no evidence, and
// that save is judged as one without a record, by its reading alone. Heard,
// the save is whole where every document the record names is there as
// written and none it does not name is; otherwise not: a document put
// back, replaced alone or changed though it still reads.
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
    // IdentityOfSave (SaveManifest.h) of its documents, as its record names
    // them or, without one, as found; the identity a record of the version
    // before gave it.
    std::string identity;
    // Its documents as found.
    tManifestEntries found;
    // Not whole: its documents that are not there as written.
    std::vector<std::string> notAsWritten;
    // Not whole: not one of its documents is there.
    bool gone = false;

    // Whole as far as its record tells: whole, or left to its reading.
    bool MayBeWhole() const { return state == eState::kWhole || state == eState::kUnrecorded; }
    // The document may be read as this save's: it is as written, or the
    // save has no record to tell.
    bool IsAsWritten(const std::string& document) const;
    // A record was heard for it.
    bool IsRecorded() const { return state == eState::kWhole || state == eState::kNotWhole; }
};

// The documents a save of a project writes: the project file, the song and
// each instrument package's own.
std::vector<std::string> SaveDocumentNames();

struct cSaveVersions
{
    sSaveVersion last, before;

    // The folder's (a native path) two saves, each document read once;
    // documents names what a save writes.
    static cSaveVersions Of(const std::string& folder, const std::vector<std::string>& documents);
    // The last save or the save before.
    const sSaveVersion& Get(eGeneration save) const { return save == eGeneration::kSaveBefore ? before : last; }
    // The save known by the identity, into save; false for neither.
    bool FindSave(const std::string& identity, eGeneration& save) const;
};
