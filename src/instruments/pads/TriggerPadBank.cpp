// The pad module's bank packages: a folder whose name ends in ".vrx", holding
// "Package.vrx" and a copy of every sample the bank plays.
#include "instruments/pads/TriggerPad.h"

#include "audio/AudioLock.h"
#include "audio/SampleRegistry.h"
#include "base/DiskFiles.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/HeldFiles.h"
#include "base/PathUtils.h"
#include "base/SafeWrite.h"
#include "base/StatusNotice.h"
#include "base/StatusText.h"
#include "base/UniqueFileName.h"
#include "project/SampleRelocator.h"
#include "project/SampleRelocatorAll.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
using tPath = cGenStringFixed<260>;

constexpr int kLastCounter = 99;
constexpr const char* kPackageFileName = "Package.vrx";
// Names, on a backup the program made, the bank it backs up: a bank of the
// user's that carries a backup's name has no such mark and is never
// replaced. An attribute, not a file, so a backup holds only what a bank
// holds.
constexpr const char* kBackupOfAttribute = "user.quilwright.backup-of";

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

bool WithSuffix(const cGenString& path, const char* suffix, cGenString& out)
{
    out.Assign(path);
    out.AppendCString(suffix);
    return out.Length() == path.Length() + cGenString(suffix).Length();
}

void GetBankDisplayName(cGenString& path)
{
    const cGenString name = PathGetFileName(path);
    path.Assign(name);
    PathRemoveExtension(path);
}

// "Package.vrx" from the document made in memory, written safely.
bool WritePackageFile(File::cFileSystem& documents, const cGenString& folder, const File::cFileMemoryWrite& image)
{
    tPath path(folder);
    if (!PathAppend(path, cGenString(kPackageFileName)))
        return false;
    std::unique_ptr<File::cFile> stream(documents.Open(path, File::kModeWrite, File::kFlagSafeWrite));
    if (!stream)
        return false;
    const bool written = stream->Write(image.GetData(), image.GetLength()) == image.GetLength();
    return stream->Close(!written) && written;
}

std::string NativePath(File::cFileSystem& documents, const cGenString& path)
{
    tPath native(*documents.GetRootPath());
    return PathAppend(native, path) ? native.CStr() : "";
}

bool MarkBackup(const std::string& folder, const std::string& bank)
{
    return ::lsetxattr(folder.c_str(), kBackupOfAttribute, bank.data(), bank.size(), 0) == 0;
}

bool IsBackupOf(const std::string& folder, const std::string& bank)
{
    struct stat status;
    char value[256];
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    const ssize_t length = ::lgetxattr(folder.c_str(), kBackupOfAttribute, value, sizeof(value));
    return length == ssize_t(bank.size()) && std::memcmp(value, bank.data(), bank.size()) == 0;
}

bool IsFree(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The first of "<name>.bak.vrx", "<name>.bak-02.vrx", "-03", ... that is
// free or an earlier backup of the bank; only the first where the backup
// carries no mark, as later ones could not be told apart from the user's
// banks. False when none is.
bool FindBackupName(File::cFileSystem& documents, const cGenString& kept, const std::string& bank, bool marked,
                    cGenString& name)
{
    name.Assign(kept);
    for (int counter = 2;; ++counter)
    {
        const std::string target = NativePath(documents, name);
        if (target.empty())
            return false;
        if (IsFree(target) || IsBackupOf(target, bank))
            return true;
        if (!marked || counter > kLastCounter || !PathWithCounter(kept, counter, name))
            return false;
    }
}

// The bank a save just replaced (the commit's "<path>.bak") becomes the
// bank's backup "<name>.bak.vrx", itself a package, in place of an earlier
// backup of this bank. A bank of the user's of that name is never touched:
// the backup goes beside it under a numbered name. With no name for it, it
// stays at "<path>.bak", which the next save replaces.
void KeepBackup(File::cFileSystem& documents, const cGenString& packagePath, const cGenString& backup)
{
    tPath base(packagePath), kept, name;
    PathRemoveExtension(base);
    const std::string bank = PathGetFileName(packagePath).CStr();
    const std::string nativeBackup = NativePath(documents, backup);
    if (!WithSuffix(base, ".bak.vrx", kept) || nativeBackup.empty())
        return;
    const bool marked = MarkBackup(nativeBackup, bank);
    if (!FindBackupName(documents, kept, bank, marked, name))
        return;
    const std::string target = NativePath(documents, name);
    if (IsFree(target))
        documents.Rename(backup, name);
    else
        CommitSafeFolderFrom(nativeBackup.c_str(), target.c_str(), true);
}

bool HaveSameBytes(File::cFileSystem& documents, const cGenString& a, const cGenString& b)
{
    const std::string nativeA = NativePath(documents, a), nativeB = NativePath(documents, b);
    return !nativeA.empty() && !nativeB.empty() && FilesHaveSameBytes(nativeA.c_str(), nativeB.c_str());
}

// Where a copying load puts a sample: its file name in the folder, or that
// name numbered ("Kick-02.wav") when a different file or a loaded sample
// holds it already. A file with the same bytes is used as it is.
bool ChooseCopyTarget(File::cFileSystem& documents, const cGenString& source, const cGenString& folder,
                      cGenString& target)
{
    tPath wanted(folder);
    if (!PathAppend(wanted, PathGetFileName(source)))
        return false;
    target.Assign(wanted);
    for (int counter = 2;; ++counter)
    {
        const bool exists = documents.Exists(target);
        if (exists ? HaveSameBytes(documents, source, target) : !cSampleRegistry::IsLoaded(target.CStr()))
            return true;
        if (counter > kLastCounter || !PathWithCounter(wanted, counter, target))
            return false;
    }
}
} // namespace

bool cTriggerPad::LoadBank(const cGenString& destinationFolder, const cGenString& packageFolder, bool copySamples)
{
    RecoverBank(packageFolder);
    cSampleRelocator relocator(packageFolder, false);
    if (!InactiveSet().Load(packageFolder, &relocator))
        return false;
    {
        cScopedAudioLock lock;
        for (int32_t pad = 0; pad < kPadCount; ++pad)
            SwapSlot(pad, nullptr);
        FlipSets();
    }
    ReleaseRetiredSamples();
    ApplyState();
    if (!copySamples)
        LoadSamples(false);
    else
        CopyPackageSamples(destinationFolder);
    return true;
}

// Each pad's sample is copied into the folder and the pad plays the copy.
bool cTriggerPad::CopyPackageSamples(const cGenString& destinationFolder)
{
    File::cFileSystem* documents = Documents();
    bool ok = documents != nullptr;
    for (int32_t pad = 0; documents && pad < kPadCount; ++pad)
    {
        tPath source, target;
        {
            cScopedAudioLock lock;
            source.Assign(GetActiveSet().pads[pad].samplePath);
        }
        if (source.IsEmpty())
            continue;
        ok = ChooseCopyTarget(*documents, source, destinationFolder, target) &&
             ImportPadSample(pad, source.CStr(), target.CStr()) && ok;
    }
    return ok;
}

// The package is written whole in a folder of its own beside the path (its
// missing folders made first), its samples first and "Package.vrx" last,
// and only then changes places with the earlier package in one step; any
// failure removes the temporary folder and leaves the earlier package as it
// was. A folder or link already named like a temporary is never touched.
bool cTriggerPad::SaveBank(const cGenString& packagePath, std::string* heldElsewhere, int* writeError)
{
    int cause = 0;
    if (!writeError)
        writeError = &cause;
    *writeError = 0;
    File::cFileSystem* documents = Documents();
    tPath native, backup;
    // The folder aside is made beside the package: asked first, as a writer
    // of the documents.
    if (!documents || packagePath.IsEmpty() || !WithSuffix(packagePath, ".bak", backup) ||
        !documents->MayWrite(packagePath, eFolderWrite::kAt, heldElsewhere))
        return false;
    native.Assign(*documents->GetRootPath());
    if (!PathAppend(native, packagePath))
        return false;
    std::string tempFolder;
    const int held = CreateTemporaryFolder(native.CStr(), tempFolder);
    if (held < 0)
    {
        *writeError = errno;
        return false;
    }
    tPath temp(packagePath);
    PathStripToDirectory(temp);
    if (!PathAppend(temp, tempFolder.c_str() + tempFolder.find_last_of('/') + 1))
    {
        CloseHeld(held);
        return false;
    }
    cSampleRelocatorAll relocator(temp);
    File::cFileMemoryWrite image;
    bool ok = ActiveSet().Write(image, &relocator);
    // Only a bank this save replaces makes a backup; without one, nothing
    // named like a backup is touched.
    struct stat status;
    const bool replaces = ::lstat(native.CStr(), &status) == 0 && S_ISDIR(status.st_mode);
    if (ok)
    {
        SetStatusText("Copying samples");
        ok = relocator.CopyFiles();
        // Each write's cause is read at once, before anything else can set it.
        errno = 0;
        ok = ok && WritePackageFile(*documents, temp, image) &&
             CommitSafeFolderFrom(tempFolder.c_str(), native.CStr(), false);
        if (!ok)
            *writeError = errno;
    }
    // Let go of first, so a network mount keeps nothing of the marker that
    // would hold the folder back.
    CloseHeld(held);
    if (!ok)
    {
        documents->Delete(temp);
        return false;
    }
    if (replaces && documents->Exists(backup))
        KeepBackup(*documents, packagePath, backup);
    return true;
}

// A bank whose save was cut short between its two renames, on a file system
// that cannot swap folders in one step, is put back from the whole version
// beside it.
void cTriggerPad::RecoverBank(const cGenString& packageFolder)
{
    File::cFileSystem* documents = Documents();
    tPath native;
    if (!documents || packageFolder.IsEmpty() || documents->Exists(packageFolder))
        return;
    native.Assign(*documents->GetRootPath());
    std::string from;
    if (!PathAppend(native, packageFolder) || !RecoverMissingFolder(native.CStr(), kPackageFileName, &from))
        return;
    tPath name(packageFolder);
    GetBankDisplayName(name);
    PostStatusNotice("Recovered bank '%s' from '%s'", name.CStr(), from.c_str() + from.find_last_of('/') + 1);
}
