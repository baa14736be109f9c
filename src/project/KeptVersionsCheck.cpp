#include "project/KeptVersions.h"

#include <string>
#include <sys/stat.h>
#include <vector>

#include "project/DocumentCheck.h"
#include "project/ProjectStorage.h"
#include "project/ProjectVersions.h"
#include "project/SaveManifest.h"
#include "project/SaveReading.h"
#include "project/SaveVersions.h"

// Whether a kept version reads, for its row and its load: what its
// documents and records are, read without opening it.

using namespace ProjectStorage;

namespace
{
// The first of the documents named that is not in the kept folder; "" for
// none.
std::string FirstMissing(const std::string& folder, const std::vector<std::string>& documents)
{
    for (const std::string& document : documents)
    {
        struct stat status;
        if (::lstat((folder + "/" + document).c_str(), &status) != 0)
            return document;
    }
    return {};
}

// The documents its record names, where the record checks itself: one a
// fault changed names nothing it can be held to.
std::vector<std::string> RecordedDocuments(const std::string& folder)
{
    cSaveManifest record;
    std::vector<std::string> names;
    if (record.Read(folder, eGeneration::kLastSave) && record.checked)
        for (const cManifestEntry& recorded : record.documents)
            names.push_back(recorded.name);
    return names;
}
} // namespace

cKeptVersions::sCheck cKeptVersions::Check(const std::string& name) const
{
    sCheck check;
    const std::string title = TitleOf(name);
    tPath path;
    if (!PathOf(name, path))
    {
        check.problem.Printf("'%s' is no longer there.", title.c_str());
        check.brief.AssignCStr("No longer there");
        return check;
    }
    const std::string native = mKeptNative + "/" + name;
    const std::vector<std::string> documents = SaveDocumentNames();
    check.versions = cSaveVersions::Of(native, documents);
    check.state = sCheck::eState::kDoesNotRead;
    sDocumentFault fault;
    const cProjectVersions versions(mFolder);
    const std::string in = std::string(kFolderName) + "/" + name + "/";
    std::string missing = FirstMissing(native, RecordedDocuments(native));
    if (missing.empty() && (!versions.DocumentReads(in + kProjectFile, kProjectFile, fault) ||
                            !versions.DocumentReads(in + kSongFile, kSongFile, fault)))
    {
        check.problem.Printf("'%s' does not read: %s", title.c_str(), fault.why.CStr());
        check.brief.Printf("Does not read: %s", fault.brief);
        return check;
    }
    if (missing.empty())
        missing = FirstMissing(native, documents);
    if (!missing.empty())
    {
        check.problem.Printf("'%s' is incomplete: '%s' is missing.", title.c_str(), missing.c_str());
        check.brief.Printf("Does not read: '%s' is missing", missing.c_str());
        return check;
    }
    check.state = sCheck::eState::kReads;
    return check;
}
