#pragma once

#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "base/GenString.h"
#include "project/SaveReading.h"

namespace File
{
class cFileSystem;
}

// What a project's load (ProjectLoad.cpp), its save (ProjectSave.cpp) and the
// folder both take and finish first (ProjectStorage.cpp) share: the
// documents' names, the folder's paths, the packages, and the words of a
// refusal both give.
namespace ProjectStorage
{
constexpr const char* kProjectFile = cSaveReading::kProjectFile;
constexpr const char* kSongFile = cSaveReading::kSongFile;
constexpr const char* kMIDIFile = cSaveReading::kMIDIFile;
// Why a load or a save of the folder was refused, the project named.
constexpr const char* kSaveAtWorkText = "Another save of '%s' is at work at this moment: try again once it has ended.";
constexpr const char* kNewerAutoSaveText = "Another run of Quilwright auto-saved '%s' meanwhile.";

using tPath = cGenStringFixed<260>;

// The "Doc" mount, where project folders live; null before it is mounted.
File::cFileSystem* Documents();
// Where the mount keeps path on the disk; false for a path too long.
bool NativePath(File::cFileSystem& documents, const cGenString& path, tPath& native);
// "<folder>/<name><suffix>" in the mount.
tPath InFolder(const cGenString& folder, const char* name, const char* suffix = "");

// Each registered instrument package, in the registry's order.
template <class tVisit>
void ForEachPackage(tVisit&& visit)
{
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    for (cInstrumentPackage* package = packages ? packages->GetFirst() : nullptr; package; package = package->GetNext())
        visit(*package);
}
} // namespace ProjectStorage
