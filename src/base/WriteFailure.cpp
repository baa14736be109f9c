/*
 * Turns the error code of a failed write into a cause and advice for the user and a line with the
 * native path on stderr. ReportWriteFailure does both from one code. The code comes in as an
 * argument, so callers must save errno before another call changes it.
 */
#include "base/WriteFailure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/RootPaths.h"

namespace
{
// The path on the disk of a "Doc" path; the path itself without the mount.
void NativeDocumentPath(const cGenString& path, cGenString& native)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    if (documents)
    {
        native.Assign(*documents->GetRootPath());
        if (PathAppend(native, path))
            return;
    }
    // Reached without the mount, or when the append fails; it then replaces the root already put
    // into native.
    native.Assign(path);
}
} // namespace

// A used-up quota and a file beyond the size limit count as lack of space too, and so get the same
// advice.
bool IsNoSpaceError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool IsNotWritableError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

bool IsHeldByAnotherProgram(int error) { return error == EBUSY || error == ETXTBSY; }

void DescribeWriteFailure(int error, const cGenString& path, cGenString& cause, cGenString& advice)
{
    // Tested first, as this case names the file itself and another folder would be no answer to
    // it.
    if (IsHeldByAnotherProgram(error))
    {
        cause.Printf("Couldn't open '%s'", path.CStr());
        advice.AssignCStr("Is the file open in another application?");
        return;
    }
    cGenStringFixed<260> folder(path);
    // Goes before the strip, so that for a path with a closing slash the last name is taken off,
    // not the empty piece after it.
    folder.RemoveTrailingSeparator();
    PathStripToDirectory(folder);
    PathToForwardSlashes(folder);
    cause.Printf("Couldn't write into '%s': %s.", ShownDocumentPath(folder.CStr()).c_str(), std::strerror(error));
    if (IsNoSpaceError(error))
        advice.AssignCStr("Free some space, or choose a folder on another disk.");
    else if (IsNotWritableError(error))
        advice.AssignCStr("Choose another folder, or make this one writable.");
    else
        advice.AssignCStr("Choose another folder.");
}

void TellWriteFailure(const char* what, const cGenString& path, int error)
{
    cGenStringFixed<1024> native;
    NativeDocumentPath(path, native);
    std::fprintf(stderr, "Quilwright: couldn't write %s %s: %s\n", what, native.CStr(), std::strerror(error));
}

void ReportWriteFailure(const char* what, const cGenString& path, int error, cGenString& cause, cGenString& advice)
{
    TellWriteFailure(what, path, error);
    DescribeWriteFailure(error, path, cause, advice);
}
