#include "base/HeldFolderHost.h"

#include <atomic>

namespace
{
cHeldFolderHost sNothingHeld;
std::atomic<cHeldFolderHost*> sHost{&sNothingHeld};
} // namespace

bool cHeldFolderHost::IsHeldElsewhere(const cGenString&, eFolderWrite, std::string&) { return false; }

cHeldFolderHost& GetHeldFolderHost() { return *sHost.load(); }

void SetHeldFolderHost(cHeldFolderHost* host) { sHost.store(host ? host : &sNothingHeld); }
