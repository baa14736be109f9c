#include "base/FileSystem.h"

namespace File
{
bool cFileSystem::MayWrite(const cGenString& path, eFolderWrite write)
{
    std::string held;
    if (!mGuarded || !GetHeldFolderHost().IsHeldElsewhere(path, write, held))
        return true;
    cScopedLock lock(&mHeldLock);
    mHeldFolder = held;
    mLastError = kErrorHeldElsewhere;
    return false;
}

bool cFileSystem::WasRefusedForHold(std::string& held) const
{
    cScopedLock lock(&mHeldLock);
    if (mLastError != kErrorHeldElsewhere)
        return false;
    held = mHeldFolder;
    return true;
}
} // namespace File
