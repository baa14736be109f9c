#pragma once

#include "base/GenString.h"

// Why a file or folder of the user's could not be written (a mixdown, an
// export, a sample, a preset), said as a save says it: the system's error
// named, then what helps against it. Every writer below the screens hands
// the error (errno, read where the write failed) up to where the alert is
// worded; 0 means the program refused on its own, which keeps its own
// words. Any thread.

// A full disk or a quota: space, or another disk, helps.
bool IsNoSpaceError(int error);
// A folder the user may not write, or a disk mounted read-only: another
// folder, or the folder's rights, helps.
bool IsNotWritableError(int error);
// A file another program holds, busy, or running as a program.
bool IsHeldByAnotherProgram(int error);

// The two lines of an alert for what was to be written at path (a "Doc"
// path): "Couldn't write into 'Mixdowns': <the system's words>.", the
// folder named as the user knows it (ShownDocumentPath), then what to
// do; for a file another program holds, that it could not be opened and
// may be open elsewhere.
void DescribeWriteFailure(int error, const cGenString& path, cGenString& cause, cGenString& advice);
// The same on the error output, what ("the mixdown") and the path on the
// disk named.
void TellWriteFailure(const char* what, const cGenString& path, int error);
// Both: told once on the error output, and the alert's lines filled.
void ReportWriteFailure(const char* what, const cGenString& path, int error, cGenString& cause, cGenString& advice);
