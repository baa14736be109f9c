#include "project/AutoSave.h"

#include <cstring>

#include "base/FileSystem.h"
#include "base/RecoveryFiles.h"
#include "project/DocumentCheck.h"
#include "project/ProjectStorage.h"

// Whether an auto-save reads, for its row and its load: what its files are,
// read without taking it.

using namespace ProjectStorage;

cAutoSave::sCheck cAutoSave::Check(const cGenString& folder, const sState& autoSave)
{
    sCheck check;
    if (!autoSave.there)
    {
        check.problem.AssignCStr("The auto-saved version is no longer there.");
        check.brief.AssignCStr("No longer there");
        return check;
    }
    if (!autoSave.whole)
    {
        // Its problem says why after what: "The auto-saved version is
        // incomplete: 'Package.sng.as' is missing."
        check.problem.Assign(autoSave.problem);
        const char* why = std::strstr(autoSave.problem.CStr(), ": ");
        why = why ? why + 2 : autoSave.problem.CStr();
        const size_t length = std::strlen(why);
        check.brief.Printf("Does not read: %.*s", int(length > 0 && why[length - 1] == '.' ? length - 1 : length), why);
        return check;
    }
    const tPath slot = autoSave.slot.empty() ? tPath(folder) : InFolder(folder, autoSave.slot.c_str());
    const tPath song = InFolder(slot, kSongFile, kAutoSaveSuffix);
    File::cFileSystem* documents = Documents();
    sDocumentFault fault;
    if (!ProjectFileReads(InFolder(slot, kProjectFile, kAutoSaveSuffix), fault) ||
        (documents && documents->Exists(song) && !SongFileReads(song, fault)))
    {
        check.problem.Printf("The auto-saved version does not read: %s", fault.why.CStr());
        check.brief.Printf("Does not read: %s", fault.brief);
        return check;
    }
    check.reads = true;
    return check;
}
