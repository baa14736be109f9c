#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/GenString.h"
#include "project/KeptVersions.h"
#include "project/ManifestEntry.h"

struct sDocumentFault;

// The versions of a project within the user's reach, each one value
// wherever it lies, and the verbs every act asks of them: does it read,
// who needs these bytes, keep aside, let go. The one rule, asked by every
// act (a Save's rotation, a close, a take, a row's Delete) and written only
// here: a file is let go only where no version within the user's reach
// needs its bytes, save the version the user's answer named. Where an act
// would move or delete a file another version needs, that version first
// goes aside whole into "Kept" (KeptVersions.h), which every earlier
// version leaves alone, and the act says so; or the file stays.
//
// A version is its place, the record that tells of it and each document:
// its name, the file that holds its bytes there, their size and CRC-32.
// Each place's finder makes the values of the versions that lie there: the
// saves (SaveVersions.h), the auto-saves (AutoSave.h), the kept versions
// (KeptVersions.h) and the versions from a sync conflict
// (ConflictVersions.h), whose finder this file declares below, as it asks
// it, and the place defines.
struct sVersionFile
{
    // A path within the project's folder ("Package.sng",
    // "Kept/<name>/Package.sng"), and the bytes it held as the finder met
    // it, named as the version names them (a document's own name, or a
    // record's, "Save.manifest").
    std::string file;
    cManifestEntry bytes;
};

struct sProjectVersion
{
    enum class ePlace : uint8_t
    {
        kLastSave,
        kSaveBefore,
        kAutoSave,
        kKept,
        kFromSyncConflict,
    };
    ePlace place = ePlace::kLastSave;
    // Where it lies within the project's folder: "" for the saves, the
    // auto-save's slot, "Kept/<name>", or a version from a sync conflict's
    // record.
    std::string where;
    std::vector<sVersionFile> documents;
    // Each copy of the record that tells of it (records alike in bytes tell
    // of one version).
    std::vector<sVersionFile> records;
    // When it was made, in seconds since 1970: the name a keep gives it.
    int64_t made = 0;

    // One of its files is the file named.
    bool Needs(const std::string& file) const;
    // Its documents as a record names them.
    tManifestEntries Entries() const;
};

class cProjectVersions
{
public:
    // The project's folder, a "Doc" mount path.
    explicit cProjectVersions(const cGenString& folder);

    // Does it read: every document a save writes is there, and its project
    // file and song read as a load reads them (DocumentReads). Where the
    // places differ they do on purpose: an auto-save holds only what it
    // names, the last save standing in for the rest (a bank, or a song the
    // project had none of as it closed), so only its project file must be
    // there; a kept version's row first names a document its record
    // names that is missing (KeptVersionsCheck.cpp); and a start judges a
    // save's documents one by one, as the load falls back file by file to
    // the other save or the folder's MIDI file (StartDecision.cpp), where
    // every other place takes a version all or none.
    bool Reads(const sProjectVersion& version, sDocumentFault& fault) const;
    // One document (a path within the folder: a project file, or a song,
    // as document names it) reads as a load reads it.
    bool DocumentReads(const std::string& file, const std::string& document, sDocumentFault& fault) const;
    // The file (a path within the folder) holds the bytes named, read now.
    bool Holds(const std::string& file, const cManifestEntry& bytes) const;

    // Who needs these bytes: every version within reach that needs one of
    // the files (paths within the folder). The saves need the files of their own names; an auto-save,
    // those of its slot; a kept version, those of its folder; a version from
    // a sync conflict, the files its documents were found in, wherever they
    // lie, unless a kept version holds it whole already.
    std::vector<sProjectVersion> Needing(const std::vector<std::string>& files) const;
    // The version, aside whole into "Kept", named by when it was made:
    // kKept into kept, kAlready where a kept folder holds it whole, kFailed
    // (Why() saying why) where its files no longer hold the bytes met or the
    // keep failed. Its files stay where they are.
    cKeptVersions::eKept KeepAside(const sProjectVersion& version, std::string& kept);
    // Before an act moves or deletes the files: each version of another
    // place that needs one goes aside whole, each one kept now added to
    // kept, for the act's words; false, Why() saying why, where one could
    // not, and the act then moves nothing. The saves, an auto-save and a
    // kept version stay within reach by the act's own rule (a Save's
    // rotation, a slot's own letting go).
    bool KeepAsideNeeding(const std::vector<std::string>& files, std::vector<sProjectVersion>& kept);
    // Of the files named, those a version other than this one needs.
    std::set<std::string> NeededByOthers(const sProjectVersion& version, const std::vector<std::string>& files) const;
    // Lets go of the files of the version named (a file holding one of its
    // documents' or its record's bytes): each only while it holds those
    // bytes and no other version needs it. How many stayed. File by file on
    // purpose: where a commit's journal (CommitGroup.h) lets go of all its
    // deletes or none, as they are one act's, asked of this rule before the
    // journal was written, and one no longer as recorded means another
    // version came under the names since, a version's own files are each
    // known alone, and one changed takes no other with it.
    size_t LetGo(const sProjectVersion& version, const std::vector<sVersionFile>& files);

    // The bar's words on the folder's kept versions and versions from a
    // sync conflict: "'K' holds 2 kept versions: the project page lists
    // them."; false where it holds none.
    bool Describe(cGenString& text) const;
    // An earlier version's ".kept" files become a kept version, their
    // record with them, then go; false where some stay.
    bool TakeInEarlierKept();

    const char* Why() const { return mWhy.CStr(); }

private:
    std::string Native(const std::string& file) const;
    bool EarlierKeptIsWhole(std::vector<std::string>& documents) const;

    cGenStringFixed<260> mFolder;
    std::string mNative;
    cGenStringFixed<256> mWhy;
};

// The versions from a sync conflict of the folder, each with the kept
// version that holds it whole already ("" for none), the newest first: the
// finder of that place, defined with it (ConflictVersions.cpp).
struct sFoundVersion
{
    sProjectVersion version;
    std::string kept;
};
std::vector<sFoundVersion> FindVersionsFromSyncConflict(const cGenString& folder);
