#include "project/ui/SetupPanelProject.h"

#include <cerrno>
#include <string>
#include <strings.h>

#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/FolderAside.h"
#include "base/PathUtils.h"
#include "base/UniqueFileName.h"
#include "base/WriteFailure.h"
#include "base/Zip.h"
#include "project/KeptVersions.h"
#include "project/Project.h"
#include "project/ProjectFolders.h"
#include "project/ProjectHost.h"
#include "sequencer/MIDIFileOperations.h"

namespace
{
constexpr const char* kDecompressFailed = "Couldn't decompress file.";
constexpr const char* kCompressFailed = "Couldn't compress file.";

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

// The path without its extension, with another.
void ReplaceExtension(cGenString& path, const char* extension)
{
    PathRemoveExtension(path);
    path.AppendCString(extension);
}

// Where the "Doc" mount keeps a path on the disk.
bool NativePath(File::cFileSystem& documents, const cGenString& docPath, cGenString& native)
{
    native.Assign(*documents.GetRootPath());
    return PathAppend(native, docPath);
}

// Why a folder aside could not be had: a project another run holds that it
// would lie in, the disk's refusal, or a path too long for it.
void DescribeNoFolderAside(const cFolderAside& aside, cGenString& text)
{
    if (!aside.GetHeldElsewhere().empty())
        DescribeOpenElsewhere(text, cGenString::ConstructView(aside.GetHeldElsewhere().c_str()));
    else
        DescribeFolderNotMade(text, aside.GetError() != 0 ? aside.GetError() : ENAMETOOLONG);
}

// The presets the imported banks brought are taken over.
void ApplyAllExportMaps()
{
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    for (cInstrumentPackage* package = packages ? packages->GetFirst() : nullptr; package; package = package->GetNext())
        package->ExportMapApply();
}
} // namespace

// ------------------------------------------------------------------- load

cSetupPanelProject::cJobLoadProject::cJobLoadProject(cProject* loadInto, const cGenString& chosen,
                                                     eGeneration chosenGeneration, const cGenString& chosenAutoSave)
    : project(loadInto)
    , path(chosen)
    , generation(chosenGeneration)
    , autoSave(chosenAutoSave)
{
}

void cSetupPanelProject::cJobLoadProject::Run(JobQueue::cJobQueue*)
{
    const bool archive = strcasecmp(PathGetExtension(path).CStr(), "qpk") == 0;
    const int32_t unpacked = archive ? Unpack() : Zip::kResultOk;
    if (unpacked == Zip::kResultFailed)
    {
        if (errorText.IsEmpty())
            errorText.AssignCStr(kDecompressFailed);
        result = 0;
        return;
    }
    // A close that stopped the unpack stopped the load: the project is left
    // empty, as by a stopped load of a folder (the changes it held were saved
    // or kept aside before).
    eLoadResult loaded = eLoadResult::kStopped;
    if (unpacked == Zip::kResultOk)
        loaded = project->Load(path, archive ? eGeneration::kLastSave : generation, autoSave);
    else
        project->StopLoad();
    result = loaded == eLoadResult::kLoaded ? 1 : 0;
    if (!result)
        errorText.Assign(project->GetErrorText());
    else if (archive)
        ApplyAllExportMaps();
}

// Into a folder no one had, built aside and taking its name only whole: a
// kill meanwhile leaves a hidden temporary that no listing shows and a later
// start sweeps, and a second import of the archive still takes the name.
// The unpacked folder stays when the project in it does not load. The
// extractor's result: cancelled when a close stopped it.
int32_t cSetupPanelProject::cJobLoadProject::Unpack()
{
    File::cFileSystem* documents = Documents();
    cGenStringFixed<260> folder(path);
    ReplaceExtension(folder, ".prj");
    nameChanged = MakeUniqueFileName(folder, true) ? 1 : 0;
    cGenStringFixed<260> nativeArchive, unpacked, nativeUnpacked;
    if (!documents || documents->Exists(folder) || !NativePath(*documents, path, nativeArchive))
        return Zip::kResultFailed;
    const cGenStringFixed<260> leaf(PathGetFileName(folder));
    cFolderAside aside(folder);
    if (!aside.PathOf(leaf.CStr(), unpacked) || !NativePath(*documents, unpacked, nativeUnpacked))
    {
        DescribeNoFolderAside(aside, errorText);
        return Zip::kResultFailed;
    }
    GetProjectHost().SetStatusText("Decompressing ...");
    void* handle = Zip::OpenArchiveForReading(nativeArchive.CStr());
    Zip::cZipExtractor extractor = {};
    extractor.progress = cDelegate(this, &cJobLoadProject::OnUnpackProgress);
    const int32_t extracted = handle ? extractor.ExtractAll(handle, nativeUnpacked.CStr(), false) : Zip::kResultFailed;
    if (handle)
        Zip::CloseArchiveForReading(handle);
    if (extracted != Zip::kResultOk)
        return extracted;
    // Held before it takes its name: no other run meets it there unheld.
    unpackedLock.Take(unpacked);
    if (!TakeFreeName(aside, leaf.CStr(), folder))
        return Zip::kResultFailed;
    unpackedLock.Follow(folder);
    path.Assign(folder);
    return Zip::kResultOk;
}

// The unpacked folder takes the chosen name, or the next free one when
// another import took that meanwhile, or a move to it is under way (or was,
// killed): a rename never replaces a folder.
bool cSetupPanelProject::cJobLoadProject::TakeFreeName(const cFolderAside& aside, const char* leaf, cGenString& folder)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        std::string held;
        if (aside.MoveOut(leaf, folder, &held))
            return true;
        if (!held.empty())
            DescribeOpenElsewhere(errorText, cGenString::ConstructView(held.c_str()));
        if (!held.empty() || !MakeUniqueFileName(folder, true))
            return false;
        nameChanged = 1;
    }
    return false;
}

void cSetupPanelProject::cJobLoadProject::OnUnpackProgress(Zip::sProgress* progress)
{
    progress->cancel = mCancel.load();
}

// ------------------------------------------------------------------- save

cSetupPanelProject::cJobSaveProject::cJobSaveProject(cProject* saved, const cGenString& folder)
    : project(saved)
    , path(folder)
{
}

void cSetupPanelProject::cJobSaveProject::Run(JobQueue::cJobQueue*)
{
    result = project->Save(path, eGeneration::kLastSave) ? 1 : 0;
    if (!result)
        errorText.Assign(project->GetErrorText());
}

// ----------------------------------------------------------------- export

cSetupPanelProject::cJobExportProject::cJobExportProject(cProject* exported, const cGenString& chosenPath)
    : name(PathGetFileName(chosenPath))
    , archivePath(chosenPath)
    , project(exported)
{
    PathRemoveExtension(name);
    ReplaceExtension(archivePath, ".qpk");
}

// The project is exported into a work folder built aside, which no listing
// shows and a later start sweeps when a kill leaves it; whatever the
// outcome, it goes when the job ends.
void cSetupPanelProject::cJobExportProject::Run(JobQueue::cJobQueue*)
{
    cGenStringFixed<260> target(archivePath);
    ReplaceExtension(target, ".prj");
    const cGenStringFixed<260> folderName(PathGetFileName(target));
    const cFolderAside aside(target);
    cGenStringFixed<260> midiName(name);
    midiName.AppendCString(".mid");
    if (!aside.PathOf(folderName.CStr(), workFolder) || !aside.PathOf(folderName.CStr(), midiPath) ||
        !PathAppend(midiPath, midiName))
    {
        if (!aside.GetHeldElsewhere().empty())
            DescribeNoFolderAside(aside, errorText);
        else
        {
            // The archive's own folder refused the work folder beside it.
            const int error = aside.GetError() != 0 ? aside.GetError() : ENAMETOOLONG;
            ReportWriteFailure("the export", archivePath, error, errorText, adviceText);
        }
        result = 0;
        return;
    }
    result = project->Export(workFolder) ? 1 : 0;
    if (!result)
        errorText.Assign(project->GetErrorText());
    else
    {
        // The archive is the project as it is now; its kept versions stay
        // in its folder, and the alert says how many.
        keptLeftOut = cKeptVersions(project->GetPath()).List().size();
        AddMIDIFile();
        std::string held;
        int error = 0;
        if (!Compress(held, error))
        {
            if (!held.empty())
                DescribeOpenElsewhere(errorText, cGenString::ConstructView(held.c_str()));
            else if (error != 0)
                ReportWriteFailure("the export", archivePath, error, errorText, adviceText);
            else
                errorText.AssignCStr(kCompressFailed);
            result = 0;
        }
    }
}

// The song as a MIDI file beside the project, for players elsewhere; the
// archive is worth having without it.
void cSetupPanelProject::cJobExportProject::AddMIDIFile()
{
    GetProjectHost().SetStatusText("Adding MIDI File");
    cGenStringFixed<128> error;
    ExportSongToMIDIFile(midiPath.CStr(), name.CStr(), error);
}

bool cSetupPanelProject::cJobExportProject::Compress(std::string& held, int& error)
{
    Zip::cZipCompressor compressor = {};
    compressor.progress = cDelegate(this, &cJobExportProject::OnCompressProgress);
    const bool packed = compressor.Compress(workFolder.CStr(), archivePath.CStr(), &held) == Zip::kResultOk;
    error = compressor.GetWriteError();
    return packed;
}

void cSetupPanelProject::cJobExportProject::OnCompressProgress(Zip::sProgress* progress)
{
    cProjectHost& host = GetProjectHost();
    if (mCancel.load() || host.IsCancelPressed())
    {
        progress->cancel = true;
        return;
    }
    cGenStringFixed<260> text;
    text.Printf("Compressing '%s'", progress->text ? progress->text : "");
    host.SetStatusText(text.CStr());
    host.SetProgress(progress->progress);
}
