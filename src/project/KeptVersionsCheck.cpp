#include "project/KeptVersions.h"

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/File.h"
#include "base/FileSystem.h"
#include "base/SerialiseXML.h"
#include "project/ProjectStorage.h"
#include "project/SaveManifest.h"
#include "project/SaveReading.h"
#include "project/SaveVersions.h"
#include "sequencer/SongFileCheck.h"

// Whether a kept version reads, for its row and its load: what its
// documents and records are, read without opening it.

using namespace ProjectStorage;

namespace
{
// Why a document does not read: the long words, and a row's few.
struct sFault
{
    cGenStringFixed<200> why;
    const char* brief = "";

    bool Set(const char* text, const char* briefly)
    {
        why.AssignCStr(text);
        brief = briefly;
        return false;
    }
};

std::unique_ptr<File::cFile> OpenDocument(const cGenString& path)
{
    File::cFileSystem* documents = Documents();
    return std::unique_ptr<File::cFile>(documents ? documents->Open(path, File::kModeRead, 0) : nullptr);
}

// The project file reads as one: a document of this version, or of an
// earlier one, that names its instruments.
bool ProjectFileReads(const cGenString& path, sFault& fault)
{
    constexpr float kVersion = cSaveReading::kProjectFileVersion;
    const std::unique_ptr<File::cFile> stream = OpenDocument(path);
    if (!stream)
        return fault.Set("The project file could not be opened.", "its project file is missing");
    Base::cSerialiseXML reader(kVersion, stream.get(), 0);
    if (!reader.Begin())
        return fault.Set("The project file is corrupted.", "its project file is damaged");
    if (reader.GetReadVersion() > kVersion)
        return fault.Set("This project was saved with a newer version of Quilwright.", "a newer version saved it");
    if (!reader.BeginNode("Instruments", false))
        return fault.Set("The project file is corrupted.", "its project file is damaged");
    return true;
}

bool SongReads(const cGenString& path, sFault& fault)
{
    const std::unique_ptr<File::cFile> stream = OpenDocument(path);
    if (!stream)
        return fault.Set("The song file could not be opened.", "its song is missing");
    const cSongFileCheck::eResult result = cSongFileCheck(*stream).Check();
    if (result == cSongFileCheck::eResult::kSound)
        return true;
    return fault.Set(cSongFileCheck::GetMessage(result), result == cSongFileCheck::eResult::kNewerVersion
                                                             ? "a newer version saved it"
                                                             : "its song is damaged");
}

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

std::vector<std::string> RecordedDocuments(const std::string& folder)
{
    cSaveManifest record;
    std::vector<std::string> names;
    if (record.Read(folder, eGeneration::kLastSave))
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
    sFault fault;
    std::string missing = FirstMissing(native, RecordedDocuments(native));
    if (missing.empty() && (!ProjectFileReads(InFolder(path, cSaveReading::kProjectFile), fault) ||
                            !SongReads(InFolder(path, cSaveReading::kSongFile), fault)))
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
