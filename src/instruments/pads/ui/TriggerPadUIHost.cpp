/*
 * Holds the one host pointer through which the pad editor reaches the screens around it. The
 * pointer starts at a static object of the base class, whose methods do nothing or answer null,
 * false or "", so callers have a usable reference before a host is installed.
 */
#include "instruments/pads/ui/TriggerPadUIHost.h"

#include "base/Delegate.h"

namespace
{
cTriggerPadUIHost gQuietHost;
cTriggerPadUIHost* gHost = &gQuietHost;
} // namespace

void cTriggerPadBrowserRequest::AddFileType(const char* type, const cAtlasSprite* icon)
{
    // A type beyond the capacity is dropped: a ninth call leaves the count at 8.
    if (fileTypeCount < kFileTypeCapacity)
        fileTypes[fileTypeCount++] = {type, icon};
}

void cTriggerPadBrowserRequest::AddPackageType(const char* type, const cAtlasSprite* icon)
{
    if (packageTypeCount < kPackageTypeCapacity)
        packageTypes[packageTypeCount++] = {type, icon};
}

void cTriggerPadUIHost::SetTitle(const char*) {}
void cTriggerPadUIHost::ShowStatusMessage(const char*, float) {}
cWidgetAlert* cTriggerPadUIHost::GetAlert() { return nullptr; }
cWidgetProgress* cTriggerPadUIHost::GetProgress() { return nullptr; }
// Keeps no reference to the completion, so the caller must not wait for it after a false.
bool cTriggerPadUIHost::ShowFileBrowser(const cTriggerPadBrowserRequest&, const cDelegate&) { return false; }
const char* cTriggerPadUIHost::GetLastFolder() { return ""; }
void cTriggerPadUIHost::SetLastFolder(const char*) {}
const char* cTriggerPadUIHost::GetProjectFolder() { return nullptr; }
bool cTriggerPadUIHost::HasSampler() { return false; }
void cTriggerPadUIHost::ShowSampler(cSample*, const char*, const cDelegate&) {}

cTriggerPadUIHost& GetTriggerPadUIHost() { return *gHost; }

void SetTriggerPadUIHost(cTriggerPadUIHost* host) { gHost = host ? host : &gQuietHost; }
