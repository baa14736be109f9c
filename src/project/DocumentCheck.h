#pragma once

#include "base/GenString.h"

// Whether a version's documents read as the load would read them, checked
// without opening anything: the project file names its instruments in a
// format this version reads, and the song file is sound. For what a start
// decides before a load, and what a kept version's row says.

// The project file's format this version writes, and the newest it reads.
constexpr float kProjectFileVersion = 6.0f;

// Why a document does not read: the long words, and a row's few.
struct sDocumentFault
{
    cGenStringFixed<200> why;
    const char* brief = "";
    // A newer version wrote it: nothing is damaged, only not this version's.
    bool newer = false;
    // The document that is not there, where that is why.
    cGenStringFixed<64> missing;

    bool Set(const char* text, const char* briefly, bool newerVersion = false)
    {
        why.AssignCStr(text);
        brief = briefly;
        newer = newerVersion;
        return false;
    }
};

// path: a project file ("Package.prj" in some save), a "Doc" path.
bool ProjectFileReads(const cGenString& path, sDocumentFault& fault);
// path: a song file ("Package.sng" in some save), a "Doc" path.
bool SongFileReads(const cGenString& path, sDocumentFault& fault);
