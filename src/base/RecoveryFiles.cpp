#include "base/RecoveryFiles.h"

#include "base/Temporaries.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace
{
// Case aside, as a name typed elsewhere may have it.
bool EndsWith(const char* name, const char* end)
{
    const size_t length = std::strlen(name), endLength = std::strlen(end);
    return length > endLength && strcasecmp(name + length - endLength, end) == 0;
}
} // namespace

bool IsAutoSaveFileName(const char* name)
{
    // ".as.bak": the generation before, which earlier versions kept.
    return EndsWith(name, kAutoSaveSuffix) || EndsWith(name, ".as.bak");
}

bool IsOwnHiddenName(const char* name)
{
    return std::strcmp(name, kProjectLockName) == 0 || std::strcmp(name, kCommitLockName) == 0 ||
           IsTemporaryName(name) || std::strcmp(name, kTemporaryFolderMarker) == 0;
}

bool IsRecoveryFileName(const char* name)
{
    return IsAutoSaveFileName(name) || strcasecmp(name, kSaveManifestName) == 0 ||
           strcasecmp(name, (std::string(kSaveManifestName) + ".bak").c_str()) == 0 ||
           strcasecmp(name, (std::string(kSaveManifestName) + kKeptSuffix).c_str()) == 0 ||
           strcasecmp(name, kAutoSaveManifestName) == 0 || strcasecmp(name, kAutoSaveDeclinedName) == 0 ||
           strcasecmp(name, kCommitJournalName) == 0 || IsOwnHiddenName(name);
}
