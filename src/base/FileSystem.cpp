#include "base/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace File
{
void cFileSystem::GuardHeldFolders(const char* documents)
{
    mGuarded = true;
    mDocuments = documents;
}

bool cFileSystem::MayWrite(const cGenString& path, eFolderWrite write, std::string* heldElsewhere)
{
    if (!mGuarded)
        return true;
    const char* inDocuments = path.CStr();
    if (!mDocuments.empty())
    {
        if (std::strncmp(inDocuments, mDocuments.c_str(), mDocuments.size()) != 0 ||
            inDocuments[mDocuments.size()] != '/')
            return true;
        inDocuments += mDocuments.size() + 1;
    }
    std::string held;
    if (!GetHeldFolderHost().IsHeldElsewhere(cGenString::ConstructView(inDocuments), write, held))
        return true;
    if (heldElsewhere)
        *heldElsewhere = held;
    // No cause of the system's: a writer's caller that reads errno words
    // the refusal as its own.
    errno = 0;
    return false;
}
} // namespace File
