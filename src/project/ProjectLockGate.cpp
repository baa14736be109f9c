/*
 * Picks the project-lock check for each kind of folder write and installs one gate for the
 * process; each kind refuses a path inside a held project.
 */
#include "project/ProjectLockGate.h"

#include "project/ProjectLock.h"

bool cProjectLockGate::IsHeldElsewhere(const cGenString& path, eFolderWrite write, std::string& held)
{
    switch (write)
    {
    case eFolderWrite::kInto:
        return cProjectLock::IsAtOrInsideHeldElsewhere(path, held);
    case eFolderWrite::kWhole:
        // The enclosing project is looked for first, so held names it before one further down.
        return cProjectLock::IsInsideHeldElsewhere(path, held) || cProjectLock::IsAnyHeldElsewhereWithin(path, held);
    case eFolderWrite::kAt:
        break;
    }
    return cProjectLock::IsInsideHeldElsewhere(path, held);
}

void cProjectLockGate::Install()
{
    static cProjectLockGate sGate;
    SetHeldFolderHost(&sGate);
}
