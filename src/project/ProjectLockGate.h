#pragma once

#include "base/HeldFolderHost.h"

// The one gate by construction: every writer of the "Doc" mount asks it
// before it changes anything (src/base/HeldFolderHost.h), and it answers
// from the projects' locks (cProjectLock). A write inside a project another
// run holds is refused, and a folder moved or deleted whole that is or holds
// one; this run's own projects pass, and so does a folder where no lock can
// be had (a lock guards work, never blocks it). It probes only folders that
// hold a lock file, and never opens one this run holds. Installed at start,
// once the mounts are made, by the program and by the tests that hold what
// it refuses; until then nothing is refused.
class cProjectLockGate : public cHeldFolderHost
{
public:
    bool IsHeldElsewhere(const cGenString& path, eFolderWrite write, std::string& held) override;

    // The one gate, installed for the rest of the process.
    static void Install();
};
