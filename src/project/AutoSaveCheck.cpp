#include "project/AutoSave.h"

#include <cstring>

#include "base/FileSystem.h"
#include "base/RecoveryFiles.h"
#include "project/DocumentCheck.h"
#include "project/ProjectStorage.h"
#include "project/ProjectVersions.h"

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
    // Its project file and the song where there is one, as the one check of
    // a version's reading has them.
    sProjectVersion version;
    version.place = sProjectVersion::ePlace::kAutoSave;
    version.where = autoSave.slot;
    const std::string in = autoSave.slot.empty() ? std::string() : autoSave.slot + "/";
    File::cFileSystem* documents = Documents();
    for (const std::string& document : SaveDocumentNames())
        if (document == kProjectFile ||
            (documents && documents->Exists(InFolder(folder, (in + document + kAutoSaveSuffix).c_str()))))
            version.documents.push_back({in + document + kAutoSaveSuffix, {document, 0, 0}});
    sDocumentFault fault;
    if (!cProjectVersions(folder).Reads(version, fault))
    {
        check.problem.Printf("The auto-saved version does not read: %s", fault.why.CStr());
        check.brief.Printf("Does not read: %s", fault.brief);
        return check;
    }
    check.reads = true;
    return check;
}
