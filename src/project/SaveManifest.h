#pragma once

#include <string>

#include "base/SaveGeneration.h"
#include "project/AutoSaveManifest.h"

// The format of a save's record, "Save.manifest" (RecoveryFiles.h): written
// in the save's own commit beside its documents, it names each as written.
// The commit keeps the record it replaces as "Save.manifest.bak", beside
// the documents' ".bak" files: the record of the save before. A record is a
// witness, never a judge: what it is worth is src/project/SaveVersions.h's.
// Text, a line each, read from the user's folder and held to exactly this:
//
//   save manifest 1
//   id\t<16 hex digits>                 IdentityOfSave of the documents below
//   <document>\t<size>\t<crc-32 hex>    each document, as the save wrote it
//
// The identity is the record's own check: one cut short, changed or missing
// a line names other documents than its identity tells, and checks no more.
// Earlier versions read it as their own: one wrote a random identity there,
// whose record reads but does not check itself; another wrote "save
// manifest 2", its documents followed by "check\t<crc-32 hex>" of every
// byte above, which still reads and checks. Names are plain names of the
// folder: no path, no control character, none of the program's recovery
// files.
struct cSaveManifest
{
    tManifestEntries documents;
    // IdentityOfSave of its documents, whatever its identity line says.
    std::string identity;
    // The record checked itself: it names the documents its save wrote.
    bool checked = false;

    std::string Format() const;
    // False for anything but a whole record.
    bool Parse(const std::string& text);
    // The record of the folder's (a native path) last save or save before;
    // false when it is missing or is no record.
    bool Read(const std::string& folder, eGeneration save);
    // The record at path (a native path); false as Read.
    bool ReadFile(const std::string& path);
};

// A save's identity, the same wherever its documents are told (its record,
// the documents found, an auto-save's manifest naming what it was made
// over): 16 hex digits of their names, sizes and checksums.
std::string IdentityOfSave(const tManifestEntries& documents);
