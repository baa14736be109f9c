#pragma once

#include "base/HeldFolderHost.h"

// The one gate by construction: every writer of the documents (the "Doc"
// mount's, and the native one's below them: src/base/FileSystem.h) asks it
// before it changes anything (src/base/HeldFolderHost.h), and it answers
// from the projects' locks (cProjectLock). A write inside a project another
// run holds is refused, and a folder moved or deleted whole that is or holds
// one; this run's own projects pass, and so does a folder where no lock can
// be had (a lock guards work, never blocks it). It looks only at folders
// that hold a lock file, takes nothing and writes nothing there, and never
// opens one this run holds. Installed at start,
// once the mounts are made, by the program and by the tests that hold what
// it refuses; until then nothing is refused.
class cProjectLockGate : public cHeldFolderHost
{
public:
    bool IsHeldElsewhere(const cGenString& path, eFolderWrite write, std::string& held) override;

    // The one gate, installed for the rest of the process.
    static void Install();
};
