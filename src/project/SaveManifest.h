#pragma once

#include <string>

#include "base/SaveGeneration.h"
#include "project/AutoSaveManifest.h"

// The format of a save's record, "Save.manifest" (RecoveryFiles.h): written
// in the save's own commit beside its documents, it names each as written
// and gives the save an identity of its own. The commit keeps the record it
// replaces as "Save.manifest.bak", beside the documents' ".bak" files: the
// record of the save before. What the records mean is
// src/project/SaveVersions.h's. Text, a line each, read from the user's
// folder and held to exactly this:
//
//   save manifest 1
//   id\t<16 hex digits>                 the save's identity
//   <document>\t<size>\t<crc-32 hex>    each document, as the save wrote it
//
// Names are plain names of the folder: no path, no control character, none
// of the program's recovery files.
struct cSaveManifest
{
    std::string identity;
    tManifestEntries documents;

    std::string Format() const;
    // False for anything but a whole record.
    bool Parse(const std::string& text);
    // The record of the folder's (a native path) last save or save before;
    // false when it is missing or is no record.
    bool Read(const std::string& folder, eGeneration save);
};
