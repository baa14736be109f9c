/*
 * Converts sample paths between their full and stored forms, and gathers the copies a save has to
 * make. Derived relocators pick new paths and record each with its source in mCopyMap, which
 * CopyFiles then works through. Relocating therefore comes before CopyFiles, as a path recorded
 * later would not be copied.
 */
#include "project/SampleRelocator.h"

#include <cstring>
#include <strings.h>

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/UniqueFileName.h"

namespace
{
// Counters run from 2 to 99, so one file name has the plain form and 98 numbered ones.
constexpr int kLastCounter = 99;

bool BeginsWithNoCase(const cGenString& text, const char* prefix)
{
    return strncasecmp(text.CStr(), prefix, std::strlen(prefix)) == 0;
}
} // namespace

// mBaseLength is measured on the stored mBaseFolder, so it must stay declared after it.
cSampleRelocator::cSampleRelocator(const cGenString& baseFolder, bool keepPaths)
    : mKeepPaths(keepPaths ? 1 : 0)
    , mBaseFolder(baseFolder)
    , mBaseLength(mBaseFolder.Length())
{
}

cSampleRelocator::~cSampleRelocator() = default;

void cSampleRelocator::Relocate(cGenString&) {}

// A folder whose name merely starts like the base ("Song.prjx" beside
// "Song.prj") is not below it: the base must end at a separator.
bool cSampleRelocator::IsBelowBase(const cGenString& path, int* prefix) const
{
    if (std::strncmp(path.CStr(), mBaseFolder.CStr(), size_t(mBaseLength)) != 0)
        return false;
    // The first mBaseLength characters matched, so this index reaches the terminator at most. For
    // base "Song.prj" and path "Song.prj/Kick.wav" it is the '/' at 8, and prefix becomes 9.
    const char next = path.CStr()[mBaseLength];
    if (mBaseLength > 0 && !IsPathSeparator(mBaseFolder.CharAt(mBaseLength - 1)) && next != 0 && !IsPathSeparator(next))
        return false;
    *prefix = mBaseLength + (IsPathSeparator(next) ? 1 : 0);
    return true;
}

void cSampleRelocator::MakeRelative(cGenString& path) const
{
    if (path.IsEmpty())
        return;
    int prefix = 0;
    if (IsBelowBase(path, &prefix))
    {
        // Copied first, because the rest points into the buffer of the path being assigned.
        const cGenString rest = cGenString::ConstructGrowableFromCStr(path.CStr() + prefix);
        path.Assign(rest);
        return;
    }
    // The leading '/' marks a path outside the base: "Drums/Kick.wav" is stored as
    // "/Drums/Kick.wav", and MakeAbsolute takes the mark off again.
    if (!IsPathSeparator(path.CharAt(0)))
        path.PrependChar('/');
}

void cSampleRelocator::MakeAbsolute(cGenString& path) const
{
    PathToForwardSlashes(path);
    if (PathHasParentPart(path))
        path.AssignCStr("");
    // A path below "User/", in any case of letters, is returned as it is and not joined to the
    // base.
    if (path.IsEmpty() || BeginsWithNoCase(path, "User/"))
        return;
    if (IsPathSeparator(path.CharAt(0)))
    {
        const cGenString rest = cGenString::ConstructGrowableFromCStr(path.CStr() + 1);
        path.Assign(rest);
        return;
    }
    cGenString joined = cGenString::ConstructGrowableCopy(mBaseFolder);
    // When the joined path can't be built, path keeps its relative form.
    if (PathAppend(joined, path))
        path.Assign(joined);
}

void cSampleRelocator::MapCopy(const cGenString& newPath, const cGenString& oldPath)
{
    mCopyMap[newPath.CStr()] = oldPath.CStr();
}

const char* cSampleRelocator::FindCopySource(const cGenString& newPath) const
{
    const auto found = mCopyMap.find(newPath.CStr());
    // The pointer leads into the map's own string, so it holds only until that entry is given
    // another source.
    return found == mCopyMap.end() ? nullptr : found->second.c_str();
}

void cSampleRelocator::MoveIntoBase(cGenString& path)
{
    cGenStringFixed<260> wanted(mBaseFolder);
    if (!PathAppend(wanted, PathGetFileName(path)))
        return;
    cGenStringFixed<260> target(wanted);
    for (int counter = 2;; ++counter)
    {
        const char* source = FindCopySource(target);
        // A name is usable when it is free or already has this source. "A/Kick.wav" takes
        // "Kick.wav", "B/Kick.wav" takes "Kick-02.wav", and "A/Kick.wav" met again gets "Kick.wav"
        // once more.
        if (!source || std::strcmp(source, path.CStr()) == 0)
            break;
        if (counter > kLastCounter || !PathWithCounter(wanted, counter, target))
            return;
    }
    // Recorded before the assignment, while path still names the source.
    MapCopy(target, path);
    path.Assign(target);
}

bool cSampleRelocator::CopyFiles() const
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    bool ok = documents != nullptr;
    // ok stands last in the condition, so a copy that failed earlier doesn't stop the later ones.
    for (const auto& [newPath, oldPath] : mCopyMap)
        ok = documents && documents->Copy(cGenString(oldPath.c_str()), cGenString(newPath.c_str()), 1) && ok;
    return ok;
}
