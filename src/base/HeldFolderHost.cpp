/*
 * Keeps the process-wide host that tells which folders are held, and a per-thread cache of such
 * answers that lives as long as the thread's outermost cHeldFolderAct.
 */
#include "base/HeldFolderHost.h"

#include <atomic>
#include <unordered_map>

namespace
{
cHeldFolderHost sNothingHeld;
std::atomic<cHeldFolderHost*> sHost{&sNothingHeld};

// This thread's act: how deep acts nest, and the folders answered in it.
thread_local int tActDepth = 0;
thread_local std::unordered_map<std::string, bool> tAnswers;
} // namespace

bool cHeldFolderHost::IsHeldElsewhere(const cGenString&, eFolderWrite, std::string&) { return false; }

cHeldFolderHost& GetHeldFolderHost() { return *sHost.load(); }

void SetHeldFolderHost(cHeldFolderHost* host) { sHost.store(host ? host : &sNothingHeld); }

cHeldFolderAct::cHeldFolderAct() { ++tActDepth; }

cHeldFolderAct::~cHeldFolderAct()
{
    // An inner act only lowers the depth, so the answers stay for the acts around it.
    if (--tActDepth == 0)
        tAnswers.clear();
}

bool cHeldFolderAct::Recall(const std::string& folder, bool& heldElsewhere)
{
    const auto found = tAnswers.find(folder);
    if (found == tAnswers.end())
        return false;
    heldElsewhere = found->second;
    return true;
}

void cHeldFolderAct::Keep(const std::string& folder, bool heldElsewhere)
{
    // Outside an act no destructor would clear the entry, and a later act would recall it.
    if (tActDepth > 0)
        tAnswers[folder] = heldElsewhere;
}
