/*
 * Serves the pad editor from the main UI, looked up on each call, with null, false, an empty
 * string or no action when it is absent. File requests pass through mBrowserRequest and sampler
 * requests through mSamplerCompletion; each keeps the editor's delegate until the shared widget
 * answers, and then hands over a path.
 */
#include "app/AppTriggerPadHost.h"

#include "app/MainUI.h"
#include "audio/Sample.h"
#include "project/ui/BrowserSprites.h"
#include "project/ui/WidgetFileBrowser.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "sampler/WidgetSampler.h"

void cAppTriggerPadHost::SetTitle(const char* text)
{
    if (cMainUI* ui = cMainUI::GetInstance())
        ui->SetTitleText(text);
}

void cAppTriggerPadHost::ShowStatusMessage(const char* text, float seconds)
{
    if (cMainUI* ui = cMainUI::GetInstance())
        ui->ShowTimedMessage(text, seconds, false);
}

cWidgetAlert* cAppTriggerPadHost::GetAlert()
{
    cMainUI* ui = cMainUI::GetInstance();
    return ui ? ui->GetAlert() : nullptr;
}

cWidgetProgress* cAppTriggerPadHost::GetProgress()
{
    cMainUI* ui = cMainUI::GetInstance();
    return ui ? ui->GetProgress() : nullptr;
}

const char* cAppTriggerPadHost::GetLastFolder()
{
    cMainUI* ui = cMainUI::GetInstance();
    return ui ? ui->GetLastFolder() : "";
}

void cAppTriggerPadHost::SetLastFolder(const char* path)
{
    if (cMainUI* ui = cMainUI::GetInstance())
        ui->SetLastFolder(path);
}

// No project is open while the main UI holds no folder for it.
const char* cAppTriggerPadHost::GetProjectFolder()
{
    cMainUI* ui = cMainUI::GetInstance();
    // An empty path becomes null here, unlike GetLastFolder, which answers with an empty string.
    // Callers must test for null before using the result.
    return ui && *ui->GetCurrentProjectPath() ? ui->GetCurrentProjectPath() : nullptr;
}

// The browser draws its rows from the colour atlas, so a package row gets
// its archive icon rather than the editor's mono bank icon.
bool cAppTriggerPadHost::ShowFileBrowser(const cTriggerPadBrowserRequest& request, const cDelegate& completion)
{
    cWidgetFileBrowser* browser = mBrowserRequest.Open(request.title, request.rootFolder);
    if (!browser)
        return false;
    // These fields are filled between Open, which resets the browser, and Show.
    browser->path.Assign(request.path);
    browser->extension = request.extension;
    browser->actionLabel = request.actionLabel;
    // Counts of zero are fine: the loops add nothing, so a request may list only files or only
    // packages.
    for (int32_t index = 0; index < request.fileTypeCount; ++index)
        browser->AddFileType(request.fileTypes[index].extension, request.fileTypes[index].icon);
    const cAtlasSprite* packageIcon = &gTex8888AtlasTable[BrowserSprite::kArchiveIcon];
    for (int32_t index = 0; index < request.packageTypeCount; ++index)
        browser->AddPackageType(request.packageTypes[index].extension, packageIcon);
    mBrowserRequest.Show(request.flags, completion);
    return true;
}

bool cAppTriggerPadHost::HasSampler()
{
    const cMainUI* ui = cMainUI::GetInstance();
    // The main UI can exist without a sampler page, so both are tested.
    return ui && ui->GetSampler();
}

void cAppTriggerPadHost::ShowSampler(cSample* sample, const char* keepNote, const cDelegate& result)
{
    cMainUI* ui = cMainUI::GetInstance();
    // Without a main UI the result delegate is neither stored nor called.
    if (!ui)
        return;
    // Only the latest request is remembered; another call before the page answers replaces this
    // delegate.
    mSamplerCompletion = result;
    ui->ShowSampler(sample, cDelegate(this, &cAppTriggerPadHost::OnSamplerDone), keepNote);
}

// The pad reloads from the file the page kept; the page still holds it here.
intptr_t cAppTriggerPadHost::OnSamplerDone(int32_t result, cWidgetSampler* page)
{
    // The slot is emptied before the call, so a result handler that opens the sampler again keeps
    // the delegate it stores.
    const cDelegate completion = mSamplerCompletion;
    mSamplerCompletion.Clear();
    const cSample* sample = page->GetSample();
    const bool kept = result == cWidgetSampler::kResultSaved && sample;
    // The answer is (1, path) only for a saved sample that is still there; anything else gives (0,
    // ""). The path is read from the page's sample, so the receiver should use or copy it during
    // the call.
    completion.Invoke(kept ? 1 : 0, kept ? sample->GetPath() : "");
    return 0;
}
