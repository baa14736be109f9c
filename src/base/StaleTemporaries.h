#pragma once

#include "base/Temporaries.h"

#include <string>
#include <vector>

// The sweep of stale temporaries (Temporaries.h tells which are), and the
// folders that hold nothing but the program's own files.

// True when the folder (a native path) holds nothing but, at most, the
// program's locks (a project's, a commit's: RecoveryFiles.h): a new
// project's folder, never saved, or one whose first save a kill cut short
// once the sweep took its temporaries.
bool FolderHoldsNothingButALock(const std::string& folder);
// True when the folder holds nothing but, at most, those locks and such
// temporaries (a commit's journal's among them): no save was ever committed
// there, as a first save a kill cut short before its journal leaves it.
bool FolderHoldsNoCommit(const std::string& folder);

// Everything in a temporary folder but the file that holds its lock (its
// marker): a removal takes that last, so that one a kill cuts short still
// holds the marker, and the next sweep still knows the folder for ours.
void DeleteAllButItsLock(const std::string& folder);

// What a sweep did.
struct sSweepReport
{
    int removed = 0;
    // Folders (native paths) whose interrupted commit was completed.
    std::vector<std::string> completed;
    // Commit journals (native paths) that are not of our making: left alone.
    std::vector<std::string> foreign;
};

// Removes the stale temporaries in the folder and every folder below it,
// links never followed; a folder's interrupted commit is finished first
// and its temporaries are kept while one stays pending. A commit journal or
// temporary written within the quiet time is left to its writer.
sSweepReport SweepStaleTemporaries(const char* folder);
