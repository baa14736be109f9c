/*
 * Finds a free file name by trying "-NN" counters in turn and asking a taken test about each
 * candidate. Both makers go through MakeUnique and differ in that test: the one for samples also
 * asks the installed lookup. Nothing here creates or reserves the name found, so it is free only
 * as of the check.
 */
#include "base/UniqueFileName.h"

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/NameReservation.h"
#include "base/PathUtils.h"

#include <cstdio>
#include <cstring>

namespace
{
// Counted without the folder, the counter and the extension.
constexpr int kMaxStemLength = 29;
constexpr int kLastCounter = 99;

// Null until a lookup is set; the sample test then looks at files only.
tSampleLoadedLookup sSampleLoadedLookup = nullptr;

using tTakenTest = bool (*)(File::cFileSystem& documents, const cGenString& path);

// A name a move is going to (or a killed move was) is taken too: the move
// would refuse to replace what another took it for.
bool IsFileTaken(File::cFileSystem& documents, const cGenString& path)
{
    return documents.Exists(path) ||
           documents.Exists(cGenString::ConstructView(ReservationNameOf(path.CStr()).c_str()));
}

bool IsSampleTaken(File::cFileSystem& documents, const cGenString& path)
{
    return IsFileTaken(documents, path) || (sSampleLoadedLookup && sSampleLoadedLookup(path.CStr()));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the part of base that stays in front of the counter.
int StemEnd(const cGenStringFixed<260>& base)
{
    int n = base.Length();
    // An earlier counter is dropped so that counters don't pile up: with "Song-02" taken the next
    // name is "Song-03", not "Song-02-03".
    if (n > 3 && base.CharAt(n - 3) == '-' && IsDigit(base.CharAt(n - 2)) && IsDigit(base.CharAt(n - 1)))
        n -= 3;
    // Finds where the last path component begins, so that the folders in front don't count towards
    // the length limit.
    int stemStart = n;
    while (stemStart > 0 && !IsPathSeparator(base.CharAt(stemStart - 1)))
        --stemStart;
    const int stemLength = n - stemStart;
    // A stem of 35 characters loses 6 and keeps 29, which makes 32 with the counter.
    if (stemLength >= kMaxStemLength + 1)
        n -= stemLength - kMaxStemLength;
    return n;
}

bool MakeUnique(cGenString& path, int firstCounter, tTakenTest isTaken)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    if (!documents)
        return false;
    // Candidates are built in a copy, so path keeps its name while the search runs and when it
    // fails.
    cGenStringFixed<260> base(path);
    cGenStringFixed<260> ext;
    const cGenString extension = PathGetExtension(path);
    if (!extension.IsEmpty())
    {
        ext.AssignCStr(".");
        ext.Append(extension);
    }
    PathRemoveExtension(base);
    const int n = StemEnd(base);
    for (int i = firstCounter; i <= kLastCounter; ++i)
    {
        // Cuts off the counter and extension of the round before.
        base.Truncate(n);
        // Room for any int: the counter runs to 99, but the compiler cannot see that.
        char counter[16];
        std::snprintf(counter, sizeof(counter), "-%02d", i);
        base.AppendCString(counter);
        base.Append(ext);
        // A candidate that does not fit its buffer would be a different name.
        if (base.Length() != n + 3 + ext.Length())
            return false;
        if (!isTaken(*documents, base))
        {
            path.Assign(base);
            return path.Length() == base.Length();
        }
    }
    // Every counter up to 99 is taken.
    return false;
}
} // namespace

bool MakeUniqueFileName(cGenString& path, bool onlyWhenTaken)
{
    if (onlyWhenTaken)
    {
        File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
        if (!documents || !IsFileTaken(*documents, path))
            return false;
        // The taken name itself counts as the first, so numbering begins at 2.
        return MakeUnique(path, 2, &IsFileTaken);
    }
    return MakeUnique(path, 1, &IsFileTaken);
}

bool MakeUniqueSampleFileName(cGenString& path)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    // A free name gives false as well and stays as it is, so false alone doesn't tell a caller
    // that the search failed.
    if (!documents || !IsSampleTaken(*documents, path))
        return false;
    return MakeUnique(path, 2, &IsSampleTaken);
}

bool PathWithCounter(const cGenString& path, int counter, cGenString& out)
{
    cGenStringFixed<260> base(path);
    PathRemoveExtension(base);
    // Taken before the counter is cut, because it indexes the untouched path. For "Song-02.prj"
    // and counter 3 it is 7, base shrinks to "Song", and out becomes "Song-03.prj".
    const int extensionStart = base.Length();
    const int n = base.Length();
    if (n > 3 && base.CharAt(n - 3) == '-' && IsDigit(base.CharAt(n - 2)) && IsDigit(base.CharAt(n - 1)))
        base.Truncate(n - 3);
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "-%02d", counter);
    out.Assign(base);
    out.AppendCString(suffix);
    out.AppendCString(path.CStr() + extensionStart);
    // A cut anywhere shows as a shorter result. In the example above 4 + 3 + 11 - 7 = 11, the full
    // length.
    return out.Length() == base.Length() + int(std::strlen(suffix)) + path.Length() - extensionStart;
}

void SetSampleLoadedLookup(tSampleLoadedLookup lookup) { sSampleLoadedLookup = lookup; }
