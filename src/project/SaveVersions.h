#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/SaveGeneration.h"

// A project folder's two saves, the last save and the save before, each
// judged against its own record (SaveManifest.h): whole where every document
// the record names is there as written; not whole where one is missing, cut
// short, put back from another save, replaced alone or changed by a fault
// that still parses, whatever still reads of it. A save without a record (an
// earlier version's, an archive's) is judged by its reading alone, as
// before. Where the record names a last save that a save without one has
// since made the save before (an earlier version saved the folder), it is
// that save's record.
struct sSaveVersion
{
    enum class eState : uint8_t
    {
        // No document of it is there, and no record.
        kAbsent,
        kWhole,
        kNotWhole,
        // No record of it: only its reading tells.
        kUnrecorded,
    };
    eState state = eState::kAbsent;
    // Its record's identity; for one without, one its documents' names,
    // sizes and checksums make.
    std::string identity;
    // Not whole: its documents that are not there as written.
    std::vector<std::string> notAsWritten;
    // Not whole: not one of its documents is there.
    bool gone = false;

    // Whole as far as its record tells: whole, or left to its reading.
    bool MayBeWhole() const { return state == eState::kWhole || state == eState::kUnrecorded; }
    // The document may be read as this save's: it is as written, or the
    // save has no record to tell.
    bool IsAsWritten(const std::string& document) const;
    // It has a record, and so an identity an auto-save can name.
    bool IsRecorded() const { return state == eState::kWhole || state == eState::kNotWhole; }
};

// The documents a save of a project writes: the project file, the song and
// each instrument package's own.
std::vector<std::string> SaveDocumentNames();

struct cSaveVersions
{
    sSaveVersion last, before;

    // The folder's (a native path) two saves; documents names what a save
    // writes, for a save without a record.
    static cSaveVersions Of(const std::string& folder, const std::vector<std::string>& documents);
    // The last save or the save before.
    const sSaveVersion& Get(eGeneration save) const { return save == eGeneration::kSaveBefore ? before : last; }
};
