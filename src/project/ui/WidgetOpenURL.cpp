#include "project/ui/WidgetOpenURL.h"

#include <algorithm>
#include <strings.h>
#include <sys/stat.h>

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/StatusNotice.h"
#include "project/ProjectFolders.h"
#include "project/ui/BrowserSprites.h"
#include "project/ui/FileBrowserHost.h"
#include "project/ui/WidgetFileBrowser.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetModalContainer.h"

namespace
{
// The request flags of the copy's browser: save, name at once.
constexpr uint32_t kCopyRequestFlags = 6;
// As long as the start-up page's "Loaded Project" note.
constexpr float kCopiedMessageSeconds = 2.5f;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

bool SameNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Two files not taken to an alert, one a line.
constexpr size_t kRefusalsPerAlert = 2;
// The alert of a failed copy, which the files not taken join.
constexpr int32_t kImportFailedStyle = kAlertIconOnNo | kAlertIconOnOK;
constexpr const char* kImportFailedTitle = "Import Failed";

// The line that tells the user a handed file was not taken, and why, within
// the width: a long name gives up its middle, so that the reason stays whole.
void DescribeRefusal(const std::string& name, const char* why, const cFontHandle& font, float width, cGenString& line)
{
    cGenStringFixed<600> rest;
    rest.Printf("Not copied: '' %s", why);
    cGenStringFixed<300> shown(name.c_str());
    font.TruncateMiddle(shown, width - font.GetTextWidth(rest.CStr()));
    line.Printf("Not copied: '%s' %s", shown.CStr(), why);
}
} // namespace

cWidgetOpenURL::cJobCopyFile::cJobCopyFile(const std::string& source, const std::string& destination)
    : sourcePath(source)
    , destinationPath(destination)
{
}

// Through the native mount, whose writers ask the documents' gate: a copy
// never lands in a project another window has open, and says whose it is.
void cWidgetOpenURL::cJobCopyFile::Run(JobQueue::cJobQueue*)
{
    File::cFileSystem* native = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Native") : nullptr;
    success = native &&
              native->Copy(cGenString(sourcePath.c_str()), cGenString(destinationPath.c_str()), 1, &heldElsewhere);
    if (!heldElsewhere.empty())
        DescribeOpenElsewhere(errorText, cGenString::ConstructView(heldElsewhere.c_str()));
    else if (!success)
        errorText = "Couldn't copy file.";
}

cWidgetOpenURL::cWidgetOpenURL(cFileBrowserHost* host)
    : mHost(host)
    , mBrowser(new cWidgetFileBrowser(host))
    , mProgress(new cWidgetProgress())
{
    SetName("OpenURL");
}

cWidgetOpenURL::~cWidgetOpenURL()
{
    mBrowser->Release();
    mProgress->Release();
}

void cWidgetOpenURL::OnStateChange() {}

bool cWidgetOpenURL::OpenFile(const char* path)
{
    cRefusal ignored;
    return path && Offer(path, ignored);
}

bool cWidgetOpenURL::Offer(const std::string& handed, cRefusal& refusal)
{
    const size_t slash = handed.find_last_of('/');
    const std::string name = slash == std::string::npos ? handed : handed.substr(slash + 1);
    refusal.name = name;
    struct stat status;
    if (::stat(handed.c_str(), &status) != 0)
    {
        refusal.reason = "(not found)";
        return false;
    }
    if (mState != -1 || mHost->IsKeyboardOpen())
    {
        refusal.reason = "(a name was being typed)";
        return false;
    }
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    const char* start = nullptr;
    const char* root = "User";
    mBrowser->Reset();
    if (SameNoCase(extension, "qpk"))
    {
        mBrowser->AddPackageType("prj", Sprite(BrowserSprite::kProjectIcon));
        mBrowser->AddFileType("qpk", Sprite(BrowserSprite::kArchiveIcon));
        start = root = "User/Projects";
    }
    else if (SameNoCase(extension, "mid") || SameNoCase(extension, "midi"))
    {
        mBrowser->AddFileType("mid", Sprite(BrowserSprite::kMidiFileIcon));
        mBrowser->AddFileType("midi", Sprite(BrowserSprite::kMidiFileIcon));
        start = "User/MIDI Files";
    }
    else if (SameNoCase(extension, "wav"))
    {
        mBrowser->AddFileType("wav", Sprite(BrowserSprite::kAudioFileIcon));
        start = "User/Samples";
    }
    else
    {
        refusal.reason = "(not .qpk, MIDI or WAV)";
        return false;
    }
    // A data home that has never held such a file has no folder for it yet:
    // without it the browser would fall back to the root and the copy land
    // beside the user's folders.
    if (File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr)
        documents->CreateFolder(cGenString(start));
    cGenStringFixed<260> title;
    title.Printf("Copy '%s' to", name.c_str());
    mBrowser->SetName(title.CStr());
    mBrowser->rootFolder = root;
    mBrowser->extension = extension.c_str();
    mBrowser->path = start;
    // The proposed name is the file's own; one that does not fit is refused, never cut.
    if (!PathAppend(mBrowser->path, cGenString(name.c_str())))
    {
        refusal.reason = "(name too long)";
        return false;
    }
    mHandedFile = handed;
    mHost->ShowProjectSetupPage();
    if (cWidgetModalContainer* window = mHost->GetMainWindow())
        window->Push(this, 0, 0);
    mState = 0;
    mPrompted = true;
    mBrowser->Show(kCopyRequestFlags, cDelegate(this, &cWidgetOpenURL::OnBrowserDone));
    return true;
}

void cWidgetOpenURL::OfferInTurn(const std::vector<std::string>& paths)
{
    mWaiting.insert(mWaiting.end(), paths.begin(), paths.end());
    OfferWaiting();
}

// Runs whenever no file is asked about or copied.
void cWidgetOpenURL::OfferWaiting()
{
    while (mState == -1 && !mWaiting.empty())
    {
        const std::string path = mWaiting.front();
        mWaiting.pop_front();
        cRefusal refusal;
        if (Offer(path, refusal))
            return;
        mRefusals.push_back(refusal);
    }
    if (mState == -1)
        TellOutcomes();
}

// Told while a prompt was up, a line would take the place of the prompt's
// title, which names where the file goes: so all wait for the last. Without
// a prompt the start-up cover may still be up: notices wait for it.
void cWidgetOpenURL::TellOutcomes()
{
    for (size_t i = 0; i < mCopies.size(); ++i)
    {
        if (i == 0 && mPrompted)
            mHost->ShowTimedMessage(mCopies[i].c_str(), kCopiedMessageSeconds);
        else
            PostStatusNotice("%s", mCopies[i].c_str());
    }
    mCopies.clear();
    mPrompted = false;
}

// A file not taken is what a user who looked away must not miss: it stays
// on screen until OK, never over a prompt or another question.
void cWidgetOpenURL::TellRefusals()
{
    cWidgetAlert* alert = mHost->GetAlert();
    if (mRefusals.empty() || mState != -1 || !mWaiting.empty() || !alert || alert->IsShown())
        return;
    mRefusalsShown = std::min(mRefusals.size(), kRefusalsPerAlert);
    alert->Reset(kImportFailedStyle);
    alert->SetName(kImportFailedTitle);
    cGenString* lines[kRefusalsPerAlert] = {&alert->firstLine, &alert->secondLine};
    for (size_t i = 0; i < mRefusalsShown; ++i)
        DescribeRefusal(mRefusals[i].name, mRefusals[i].reason, alert->textFont, cWidgetAlert::GetLineWidth(),
                        *lines[i]);
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cWidgetOpenURL::OnRefusalsSeen));
}

// The alert has gone before this runs: the next files not taken follow.
intptr_t cWidgetOpenURL::OnRefusalsSeen(intptr_t)
{
    mRefusals.erase(mRefusals.begin(), mRefusals.begin() + std::ptrdiff_t(mRefusalsShown));
    mRefusalsShown = 0;
    TellRefusals();
    return 0;
}

intptr_t cWidgetOpenURL::OnBrowserDone(int32_t result, cWidgetFileBrowser* browser)
{
    if (mState != 0)
    {
        mState = -1;
        return 0;
    }
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    if (result != 1 || !documents)
    {
        Cancel();
        return 0;
    }
    mChosenPath = browser->path;
    const std::string destination = std::string(documents->GetRootPath()->CStr()) + "/" + browser->path.CStr();
    const std::string name = mHandedFile.substr(mHandedFile.find_last_of('/') + 1);
    cGenStringFixed<260> title;
    title.Printf("Importing '%s'", name.c_str());
    mProgress->Setup(0);
    mProgress->SetName(title.CStr());
    mProgress->SetJob(new cJobCopyFile(mHandedFile, destination));
    mProgress->Start(cDelegate(this, &cWidgetOpenURL::OnCopyDone));
    return 0;
}

intptr_t cWidgetOpenURL::OnCopyDone(cJobCopyFile* job, cWidgetProgress*)
{
    if (mState != 0)
    {
        mState = -1;
        delete job;
        return 0;
    }
    if (job->success)
        NoteCopied();
    else
        ReportFailure(*job);
    delete job;
    Cancel();
    return 0;
}

// "'<name>' to <folder>" of the path chosen in the user's folders.
std::string cWidgetOpenURL::DescribeDestination() const
{
    cGenStringFixed<260> folder(mChosenPath);
    const cGenStringFixed<260> name(PathGetFileName(folder));
    PathStripToDirectory(folder);
    folder.RemoveTrailingSeparator();
    cGenStringFixed<600> text;
    text.Printf("'%s' to %s", name.CStr(), folder.CStr());
    return text.CStr();
}

// The copy is confirmed where it went, in the user's folders.
void cWidgetOpenURL::NoteCopied() { mCopies.push_back("Copied " + DescribeDestination()); }

// Named, as the next file's prompt may already be up.
void cWidgetOpenURL::ReportFailure(const cJobCopyFile& job)
{
    cWidgetAlert* alert = mHost->GetAlert();
    if (!alert)
        return;
    alert->Reset(kImportFailedStyle);
    alert->SetName(kImportFailedTitle);
    alert->firstLine = job.errorText;
    alert->secondLine = DescribeDestination().c_str();
    alert->textFont.TruncateMiddle(alert->secondLine, cWidgetAlert::GetLineWidth());
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate());
}

void cWidgetOpenURL::Cancel()
{
    mState = -1;
    if (cWidgetModalContainer* window = mHost->GetMainWindow())
        window->Pop(this);
    OfferWaiting();
}
