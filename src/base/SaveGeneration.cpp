/*
 * Turns a save generation into the suffix under which a document's file is found, looking at the
 * disk only when an auto-save is asked for.
 */
#include "base/SaveGeneration.h"

#include "base/FileSystem.h"
#include "base/GenString.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"

namespace
{
constexpr const char* kBackupSuffix = ".bak";
} // namespace

const char* SuffixOf(eGeneration generation)
{
    switch (generation)
    {
    case eGeneration::kSaveBefore:
        return kBackupSuffix;
    case eGeneration::kAutoSave:
        return kAutoSaveSuffix;
    // kLastSave and kKept both arrive here and share the plain name.
    default:
        return "";
    }
}

const char* SuffixToRead(File::cFileSystem& files, const char* document, eGeneration generation)
{
    if (generation != eGeneration::kAutoSave)
        return SuffixOf(generation);
    cGenString autoSave = cGenString::ConstructGrowableFromCStr(document);
    autoSave.AppendCString(kAutoSaveSuffix);
    if (files.Exists(autoSave))
        return kAutoSaveSuffix;
    // A manifest in the document's folder marks the auto-save as complete in itself, so a document
    // without an auto-save file is reported absent, not read from the last save.
    cGenString manifest = cGenString::ConstructGrowableFromCStr(document);
    PathStripToDirectory(manifest);
    PathAppend(manifest, cGenString::ConstructView(kAutoSaveManifestName));
    return files.Exists(manifest) ? nullptr : SuffixOf(eGeneration::kLastSave);
}
