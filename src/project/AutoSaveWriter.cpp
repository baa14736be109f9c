#include "project/AutoSaveWriter.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "base/CommitGroup.h"
#include "base/DiskFiles.h"
#include "base/FolderAside.h"
#include "base/FolderFinder.h"
#include "base/RecoveryFiles.h"
#include "project/AutoSaveManifest.h"
#include "project/ProjectFolders.h"
#include "project/ProjectStorage.h"
#include "project/SaveManifest.h"
#include "project/VersionFolderNames.h"

namespace
{
using ProjectStorage::InFolder;
using ProjectStorage::tPath;

// The entry the auto-save is built as inside its temporary, and the name
// the temporary is made for.
constexpr const char* kBuiltName = "auto-save";
// A name another computer's auto-save took in the same microsecond is
// tried again with other random digits, a few times.
constexpr int kNameTries = 4;

// A document as its writer counted it going out, else as it reads back.
bool DescribeWritten(const cCommitGroup& group, const std::string& path, cManifestEntry& file)
{
    uint64_t size = 0;
    uint32_t checksum = 0;
    if (!group.WrittenAs(path, size, checksum))
        return DescribeFile(path, file);
    file.size = size;
    file.checksum = checksum;
    return true;
}

} // namespace

cAutoSaveWriter::cAutoSaveWriter(const cGenString& folder) : mFolder(folder)
{
    std::string project;
    if (!NativeProjectPath(mFolder, project))
    {
        Fail("its folder's path is too long", ENAMETOOLONG);
        return;
    }
    // Missing, it is made with the first auto-save; anything but a folder
    // of the project's own (a link to elsewhere, a file) is refused.
    if (!IsRealFolderOrMissing((project + "/" + cAutoSave::kFolderName).c_str()))
    {
        mWhy.Printf("'%s' in the project's folder is not a folder of its own", cAutoSave::kFolderName);
        return;
    }
    mAside = std::make_unique<cFolderAside>(InFolder(InFolder(mFolder, cAutoSave::kFolderName), kBuiltName));
    // Inside the temporary, which is ours from its first moment: nothing
    // else to make, nor to ask.
    tPath built;
    std::string into;
    if (!mAside->IsMade() || !mAside->PathOf(kBuiltName, built) || !NativeProjectPath(built, into) ||
        ::mkdir(into.c_str(), 0777) != 0)
    {
        Fail("its folder could not be made", mAside->GetError() ? mAside->GetError() : errno ? errno : EACCES);
        return;
    }
    mInto = into;
}

cAutoSaveWriter::~cAutoSaveWriter() = default;

bool cAutoSaveWriter::Seal(const cCommitGroup& group, const tManifestEntries& lastSave, bool insteadOfDamagedSave)
{
    cAutoSaveManifest manifest;
    cFolderFinder entries(mInto.c_str());
    for (bool more = entries.First(); more; more = entries.Next())
    {
        cManifestEntry file;
        file.name = entries.GetName();
        if (!IsAutoSaveFileOfThisGeneration(file.name))
            continue;
        if (!DescribeWritten(group, mInto + "/" + file.name, file))
            return Fail("a file of it could not be read back", errno ? errno : EIO);
        manifest.files.push_back(file);
    }
    // The last save met, as met: a document it did not meet there goes
    // unnamed, so that one there now tells of another save.
    for (const cManifestEntry& file : manifest.files)
        for (const cManifestEntry& met : lastSave)
            if (met.name == DocumentOfAutoSaveFile(file.name))
                manifest.lastSave.push_back(met);
    manifest.identity = NewManifestIdentity();
    manifest.lastSaveIdentity = IdentityOfSave(lastSave);
    manifest.insteadOfDamagedSave = insteadOfDamagedSave;
    tPath built;
    mAside->PathOf(kBuiltName, built);
    const std::string text = manifest.Format();
    if (!WriteSmallFile(InFolder(built, kAutoSaveManifestName), text, true))
        return Fail("its manifest could not be written", errno ? errno : EIO);
    mFiles = manifest.files;
    mFiles.push_back(DescribeText(kAutoSaveManifestName, text));
    mIdentity = manifest.identity;
    return true;
}

bool cAutoSaveWriter::Place(cAutoSave::sMet& met)
{
    for (int tries = 0; tries < kNameTries; ++tries)
    {
        const std::string slot = std::string(cAutoSave::kFolderName) + "/" + NewVersionFolderName();
        if (mAside->MoveOut(kBuiltName, InFolder(mFolder, slot.c_str())))
        {
            met.identity.AssignCStr(mIdentity.c_str());
            met.slot = slot;
            met.files = mFiles;
            return true;
        }
    }
    return Fail("it could not take its name", errno ? errno : EEXIST);
}

bool cAutoSaveWriter::LetGoOf(const cAutoSave::sMet& earlier)
{
    return cAutoSave::LetGo(mFolder, earlier, mAside.get());
}

bool cAutoSaveWriter::Fail(const char* what, int error)
{
    mWhy.Printf("%s: %s", what, std::strerror(error));
    mError = error;
    errno = error;
    return false;
}
