#include "app/WidgetStartup.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/GlobalSettings.h"
#include "app/MainUI.h"
#include "app/OpeningMark.h"
#include "app/WidgetIntroHelp.h"
#include "app/WidgetStatusBarScreen.h"
#include "app/WidgetMainMenu.h"
#include "app/WidgetStatusBar.h"
#include "audio/AudioManager.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/FrameRequest.h"
#include "base/JobQueue.h"
#include "base/RootPaths.h"
#include "base/StatusNotice.h"
#include "base/Thread.h"
#include "platform/FrameTiming.h"
#include "platform/GlobalSettingValues.h"
#include "project/AutoSave.h"
#include "project/Project.h"
#include "project/ProjectFolders.h"
#include "project/ProjectList.h"
#include "project/StartDecision.h"
#include "project/ui/AutoSaveOfferAlert.h"
#include "project/ui/ReadOnlyProjectAlert.h"
#include "project/ui/WidgetOpenURL.h"
#include "render/DrawList.h"
#include "render/FontHandle.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

namespace
{
constexpr float kCoverDepth = 0.2f;
constexpr float kLoadedMessageSeconds = 2.5f;
constexpr int32_t kAudioAlertStyle = kAlertIconOnNo | kAlertIconOnOK;
constexpr const char* kAudioFailedTitle = "Audio Failed to Initialize";
constexpr const char* kAudioFailedText = "Quilwright couldn't start the audio system.";
constexpr const char* kDataFolderTitle = "Can't Use the Data Folder";
constexpr const char* kSavingTo = "Saving to ";
constexpr const char* kSavingForNowTo = "Saving for now to ";
// The other window named where its holder wrote who it is, so the user can
// find it.
constexpr const char* kWaitingForWindow = "Waiting for %s to finish with '%s'";
constexpr const char* kWaitingForSave = "Waiting for another save of '%s' to end";
constexpr const char* kProjectGoneText = "'%s' was not found: a new project opened";
constexpr const char* kNoFolderTitle = "No Folder for Project '%s'";

cProject* CurrentProject()
{
    const cProjectList* list = cProjectList::GetInstance();
    return list ? list->GetCurrentProject() : nullptr;
}

cWidgetAlert* Alert() { return cMainUI::GetInstance()->GetAlert(); }

// The alert, reset, with a title that names the project of a path.
cWidgetAlert* ProjectAlert(const char* titleFormat, const cGenString& path)
{
    cGenStringFixed<260> name(path);
    GetProjectDisplayName(name);
    cGenStringFixed<300> title;
    title.Printf(titleFormat, name.CStr());
    cWidgetAlert* alert = Alert();
    alert->Reset(0);
    alert->SetName(title.CStr());
    return alert;
}

bool ImportRunning() { return cMainUI::GetInstance()->GetOpenURL()->IsImportRunning(); }

// Another save of the folder, or another run that has it open, kept the
// load from it: nothing of the folder is at fault.
bool IsAtWorkElsewhere(cProject::eFailure failure)
{
    return failure == cProject::eFailure::kSaveAtWork || failure == cProject::eFailure::kOpenElsewhere;
}

// Nothing can run the job any more: it ended, or it was taken back unrun.
bool IsIdle(JobQueue::cJob* job)
{
    const int32_t state = job->mState.load();
    return state == JobQueue::cJob::kStateFinished ||
           (state == JobQueue::cJob::kStateQueued && (!JobQueue::gJobQueue || JobQueue::gJobQueue->Withdraw(job)));
}

void RememberRecent(const char* path) { cMainUI::GetInstance()->SetRecentProject(path); }

// The start ends on the project it holds: the new project it began with
// gets its folder only now that the start keeps it.
void KeepCurrentProject()
{
    if (cProject* project = CurrentProject())
        project->MakeUntitledFolder();
}

// A recent project that is there. One that does not load is said, whatever
// it holds: one holding no save yet opens as the new project it was
// (cProject::Load), so what fails holds more.
bool ProjectExists(const cGenString& folder)
{
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    return documents && documents->Exists(folder);
}
} // namespace

void DescribeDataFolderFallback(const char* wanted, const char* reason, const char* used, const cFontHandle& font,
                                float width, cGenString& first, cGenString& second, bool forNow)
{
    first.AssignCStr(wanted[0] ? wanted : reason);
    font.TruncateMiddle(first, width);
    const char* lead = forNow ? kSavingForNowTo : kSavingTo;
    cGenStringFixed<260> folder(used);
    font.TruncateMiddle(folder, width - font.GetTextWidth(lead));
    second.AssignCStr(lead);
    second.Append(folder);
}

const char* DescribeDataFolderLoss(const char* leaf)
{
    if (std::strcmp(leaf, "Documents") == 0)
        return "Projects and settings can't be saved.";
    return "Sample edits can't be undone, nor effects rendered or MIDI files exported.";
}

cWidgetStartup::cJobLoadProject::cJobLoadProject(cProject* project, const cGenString& path, eGeneration generation,
                                                 const cGenString& autoSave)
    : project(project)
    , path(path)
    , generation(generation)
    , autoSave(autoSave)
{
}

void cWidgetStartup::cJobLoadProject::Run(JobQueue::cJobQueue*) { result = project->Load(path, generation, autoSave); }

cWidgetStartup::cJobWaitForProject::cJobWaitForProject(const cGenString& waitFor, const cWidgetProgress* shownOn)
    : path(waitFor)
    , overlay(shownOn)
{
}

// Polled, never blocked on: the other run may keep the project open for
// long, and the user may go elsewhere meanwhile.
void cWidgetStartup::cJobWaitForProject::Run(JobQueue::cJobQueue*)
{
    cGenStringFixed<260> name(path);
    GetProjectDisplayName(name);
    while (!mCancel.load() && !overlay->IsStopRequested())
    {
        heldElsewhere = lock.Take(path) == cProjectLock::eTaken::kHeldElsewhere;
        if (!heldElsewhere && !IsProjectSaveAtWork(path))
        {
            free = true;
            return;
        }
        cGenStringFixed<300> text;
        if (heldElsewhere)
            text.Printf(kWaitingForWindow, cProjectLock::WhereOpen(path).c_str(), name.CStr());
        else
            text.Printf(kWaitingForSave, name.CStr());
        cWidgetProgress::SetStatusText(text.CStr());
        Sleep(kPollMilliseconds);
    }
}

cWidgetStartup::cWidgetStartup()
{
    SetName("Startup");
    ModifyFlags(kWidgetAbsoluteDepth, 0, false);
    SetDepth(kCoverDepth);
}

// A program closed during the start-up load never runs its completion; the
// job is the page's to delete once nothing can run it. The close stopped
// that load, or it never began: it did not end the program, so its mark
// goes and the next start opens the recent project as it would have.
cWidgetStartup::~cWidgetStartup()
{
    if (mPendingLoad && IsIdle(mPendingLoad))
    {
        mOpeningMark.End();
        delete mPendingLoad;
    }
    if (mPendingWait && IsIdle(mPendingWait))
        delete mPendingWait;
    if (mIntroHelp)
    {
        mIntroHelp->Close();
        mIntroHelp->Release();
    }
}

bool cWidgetStartup::CoversTheMainScreens() const
{
    return mState != kFinished || (mIntroHelp && mIntroHelp->IsShown());
}

void cWidgetStartup::Push()
{
    cWidgetManager::GetInstance()->GetRoot()->Push(this, 0, kTransitionNone);
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cWidgetStartup::OnStateChange()
{
    if (mState == kUndecided && CurrentProject())
        Decide();
}

void cWidgetStartup::Decide()
{
    mAlpha = 255;
    mState = kFinished;
    if (ShowDataFolderFallback())
        return;
    const cAudioManager* audio = cAudioManager::Get();
    if (!audio || !audio->IsInitialised())
    {
        ShowAudioFailure();
        return;
    }
    mState = kLoading;
    const cGenStringFixed<260> recent(gSettings.recentProject);
    cOpeningMark::ReadInterrupted(mInterruptedLoad);
    if (!mInterruptedLoad.IsEmpty())
        OfferInterruptedLoad(mInterruptedLoad);
    else if (recent.IsEmpty())
        IntroHelpOrFade();
    else
        OpenRecent(recent, false);
}

// The recent project is decided on only while this run holds it and no save
// of it is at work: another run that has it open (a second window, a close
// still writing its auto-save) is waited for, so that what its close kept is
// met here.
void cWidgetStartup::OpenRecent(const cGenString& recent, bool visible)
{
    if (mRecentLock.Take(recent) == cProjectLock::eTaken::kHeldElsewhere || IsProjectSaveAtWork(recent))
    {
        WaitForProject(recent);
        return;
    }
    DecideOnRecent(recent, visible);
}

// The recent project's versions decide, on its folder as any save of it cut
// short leaves it once finished (StartDecision.h): its auto-save offered where
// it is whole, the last save said to open instead where it cannot be
// taken, else the last save opening. A save that began meanwhile is waited
// for.
void cWidgetStartup::DecideOnRecent(const cGenString& recent, bool visible)
{
    const cStartDecision decision = cStartDecision::Of(recent);
    if (decision.found == cStartDecision::eFound::kSaveUnfinished && IsProjectSaveAtWork(recent))
        WaitForProject(recent);
    else if (!AskAboutAutoSave(recent, decision))
        StartLoad(CurrentProject(), recent, visible);
}

void cWidgetStartup::WaitForProject(const cGenString& path)
{
    cGenStringFixed<260> name(path);
    GetProjectDisplayName(name);
    cWidgetProgress* overlay = cMainUI::GetInstance()->GetProgress();
    overlay->Setup(cWidgetProgress::kFlagCancel);
    cGenStringFixed<300> title;
    title.Printf("Loading Project '%s'", name.CStr());
    overlay->SetName(title.CStr());
    mPendingWait = new cJobWaitForProject(path, overlay);
    overlay->SetJob(mPendingWait);
    overlay->Start(cDelegate(this, &cWidgetStartup::OnWaitDone));
}

intptr_t cWidgetStartup::OnWaitDone(cWidgetProgress::cJob* job, cWidgetProgress*)
{
    auto* wait = static_cast<cJobWaitForProject*>(job);
    mPendingWait = nullptr;
    const cGenStringFixed<260> path(wait->path);
    const bool free = wait->free, heldElsewhere = wait->heldElsewhere;
    if (free)
        mRecentLock = std::move(wait->lock);
    delete wait;
    if (mState != kLoading)
        return 0;
    if (free)
        DecideOnRecent(path, true);
    else
        ShowProjectPageInstead(path, heldElsewhere ? "it is open in another Quilwright window"
                                                   : "another save of it was at work");
    return 0;
}

// The user went elsewhere rather than wait: the new project stays, the
// project page shows, and the bar says why the recent project did not open.
// It stays the recent project, which the next start opens.
void cWidgetStartup::ShowProjectPageInstead(const cGenString& path, const char* why)
{
    mRecentLock.Release();
    cGenStringFixed<260> name(path);
    GetProjectDisplayName(name);
    PostStatusNotice("'%s' did not open: %s", name.CStr(), why);
    cMainUI* ui = cMainUI::GetInstance();
    ui->GetMainMenu()->SelectPage(cWidgetMainMenu::kPageManage, 0);
    ui->ShowProjectSetupPage();
    IntroHelpOrFade();
}

// Told once each, before anything else: new saves go elsewhere than the
// user's earlier ones, and the screens may look like a first start; or no
// folder at all could hold a data folder, and what cannot be done.
bool cWidgetStartup::ShowDataFolderFallback()
{
    cWidgetAlert* alert = Alert();
    alert->Reset(kAlertIconOnOK);
    alert->SetName(kDataFolderTitle);
    std::string wanted, reason;
    bool forNow = false;
    if (!mDataFolderTold && GetDocumentsFolderFallback(wanted, reason, forNow))
    {
        mDataFolderTold = true;
        DescribeDataFolderFallback(wanted.c_str(), reason.c_str(), GetDocumentsFolderPath(), alert->textFont,
                                   cWidgetAlert::GetLineWidth(), alert->firstLine, alert->secondLine, forNow);
    }
    else if (std::string leaf; !mDataProblemTold && GetUnusableDataFolder(wanted, leaf))
    {
        mDataProblemTold = true;
        alert->firstLine.AssignCStr(wanted.c_str());
        alert->textFont.TruncateMiddle(alert->firstLine, cWidgetAlert::GetLineWidth());
        alert->secondLine.AssignCStr(DescribeDataFolderLoss(leaf.c_str()));
    }
    else
        return false;
    mState = kDataFolderAlert;
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
    return true;
}

void cWidgetStartup::ShowAudioFailure()
{
    mState = kAlertShowing;
    cWidgetAlert* alert = Alert();
    alert->Reset(kAudioAlertStyle);
    alert->SetName(kAudioFailedTitle);
    const cAudioManager* audio = cAudioManager::Get();
    alert->SetText(audio && audio->GetErrorText()[0] ? audio->GetErrorText() : kAudioFailedText);
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
}

// "Auto Save" takes the auto-save, the other answer opens the save it
// names and keeps the auto-save aside. "My Last Save" alone, beside one
// that cannot be taken, is a notice, no choice: it names no auto-save, and
// the start writes nothing.
bool cWidgetStartup::AskAboutAutoSave(const cGenString& recent, const cStartDecision& decision)
{
    mAutoSave.Assign(decision.found == cStartDecision::eFound::kOffered ? decision.identity : cAutoSave::tIdentity());
    mKeptOffered = decision.kept;
    mOtherAnswer = decision.hasOtherAnswer ? decision.otherAnswer : eGeneration::kLastSave;
    if (!ShowAutoSaveAlert(*Alert(), recent, decision, cDelegate(this, &cWidgetStartup::OnAlert)))
        return false;
    mAutoSaveAlert = eAutoSaveAlert::kOffer;
    return true;
}

// An auto-save that did not load is never taken in part: the last save
// opens, and the auto-save stays as it is, looked at again at the next
// start.
void cWidgetStartup::OfferLastSaveInstead(const cGenString& recent, const char* why)
{
    mAutoSaveAlert = eAutoSaveAlert::kLastSaveOnly;
    mOtherAnswer = eGeneration::kLastSave;
    mAutoSave.AssignCStr("");
    ShowLastSaveInstead(*Alert(), recent, why, cDelegate(this, &cWidgetStartup::OnAlert));
}

// Another run held the folder, or wrote another auto-save, as the one offered
// was taken: trying again decides afresh on the folder as it is then; the
// last save opens keeping nothing aside, as what the other run keeps is
// unseen.
void cWidgetStartup::OfferTryAgain(const cGenString& recent, const char* why)
{
    mAutoSaveAlert = eAutoSaveAlert::kTryAgain;
    cWidgetAlert* alert = Alert();
    SetAutoSaveAlertTitle(*alert, recent);
    alert->SetText(why);
    alert->SetButton(kAlertOK, "Try Again");
    alert->SetButton(kAlertNo, "My Last Save");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
}

// A load that never ended may crash again: it is offered, not retried
// unasked, and the project stays offered whatever is chosen.
void cWidgetStartup::OfferInterruptedLoad(const cGenString& path)
{
    cWidgetAlert* alert = ProjectAlert("Project '%s' Did Not Open", path);
    alert->firstLine.AssignCStr("Quilwright closed while opening it at the last start.");
    alert->secondLine.AssignCStr("Do you wish to open it again?");
    alert->SetButton(kAlertOK, "Open");
    alert->SetButton(kAlertNo, "New Project");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
}

intptr_t cWidgetStartup::OnAlert(intptr_t index)
{
    cProject* project = CurrentProject();
    if (!project)
        return 0;
    switch (mState)
    {
    case kIntroHelp:
        mState = kFadingOut;
        break;
    case kLoading:
    {
        if (!mInterruptedLoad.IsEmpty())
        {
            const cGenStringFixed<264> interrupted(mInterruptedLoad);
            mInterruptedLoad.AssignCStr("");
            cOpeningMark::ClearInterrupted();
            if (index == kAlertOK)
            {
                OpenRecent(interrupted, true);
                break;
            }
            // Declined, it is not loaded unasked at the next start either:
            // the new project is the recent one, and the project page still
            // lists the one that did not open.
            KeepCurrentProject();
            RememberRecent(project->GetPath().CStr());
            IntroHelpOrFade();
            break;
        }
        AnswerAutoSaveAlert(project, index);
        break;
    }
    case kAlertShowing:
        KeepCurrentProject();
        if (TellNoFolder() || TellReadOnlyProject())
            break;
        mAlpha = 255;
        mState = kFadingOut;
        break;
    case kNoFolderAlert:
    case kReadOnlyAlert:
        IntroHelpOrFade();
        break;
    case kDataFolderAlert:
        Decide();
        break;
    default:
        break;
    }
    return 0;
}

// The answer names the auto-save the alert was about: the one taken or kept
// aside, never another written meanwhile.
void cWidgetStartup::AnswerAutoSaveAlert(cProject* project, intptr_t index)
{
    const cGenStringFixed<264> recent(gSettings.recentProject);
    const eAutoSaveAlert answered = mAutoSaveAlert;
    mAutoSaveAlert = eAutoSaveAlert::kNone;
    if (answered == eAutoSaveAlert::kTryLoadAgain && index != kAlertOK)
        ShowProjectPageInstead(recent, "another save of it was at work");
    else if ((answered == eAutoSaveAlert::kTryAgain || answered == eAutoSaveAlert::kTryLoadAgain) && index == kAlertOK)
        OpenRecent(recent, true);
    else if (answered == eAutoSaveAlert::kOffer && index == kAlertOK && !mKeptOffered.empty())
        StartLoad(project, recent, true, eGeneration::kKept, cGenString::ConstructView(mKeptOffered.c_str()));
    else if (answered == eAutoSaveAlert::kOffer && !mKeptOffered.empty())
    {
        // No save of it reads: a new project stands in, and the recent one
        // stays, its kept version offered again at the next start.
        FallBackToNewProject(project, true);
        IntroHelpOrFade();
    }
    else if (answered == eAutoSaveAlert::kOffer && index == kAlertOK)
        StartLoad(project, recent, true, eGeneration::kAutoSave, mAutoSave);
    else if (answered == eAutoSaveAlert::kTryAgain)
        StartLoad(project, recent, true);
    else
        StartLoad(project, recent, true, mOtherAnswer, mAutoSave);
}

// The recent project stays as it is while its load runs; the mark of the
// load, held while it runs, tells the next start when this one never ended,
// so a load that crashes the program is offered again rather than retried
// unasked.
void cWidgetStartup::StartLoad(cProject* project, const cGenString& path, bool visible, eGeneration generation,
                               const cGenString& autoSave)
{
    cGenStringFixed<260> name(path);
    GetProjectDisplayName(name);
    if (project->IsActive())
        project->Deactivate();
    cWidgetProgress* overlay = cMainUI::GetInstance()->GetProgress();
    overlay->Setup(visible ? 0 : cWidgetProgress::kFlagInvisible);
    cGenStringFixed<300> title;
    title.Printf("Loading Project '%s'", name.CStr());
    overlay->SetName(title.CStr());
    mPendingLoad = new cJobLoadProject(project, path, generation, autoSave);
    overlay->SetJob(mPendingLoad);
    mOpeningMark.Begin(path);
    overlay->Start(cDelegate(this, &cWidgetStartup::OnLoadDone));
}

intptr_t cWidgetStartup::OnLoadDone(cWidgetProgress::cJob* job, cWidgetProgress*)
{
    auto* load = static_cast<cJobLoadProject*>(job);
    mPendingLoad = nullptr;
    mOpeningMark.End();
    cGenStringFixed<260> name(load->path);
    GetProjectDisplayName(name);
    bool failureShown = false;
    if (mState == kLoading)
    {
        cProject* project = load->project;
        if (load->result == eLoadResult::kLoaded)
        {
            cGenStringFixed<300> text;
            text.Printf("Loaded Project '%s'", name.CStr());
            // Over a handed file's prompt it would hide where the file goes: it waits.
            if (ImportRunning())
                PostStatusNotice("%s", text.CStr());
            else
                cMainUI::GetInstance()->ShowTimedMessage(text.CStr(), kLoadedMessageSeconds, false);
            RememberRecent(project->GetPath().CStr());
            project->Activate();
            if (!project->GetLoadWarning().IsEmpty())
            {
                ShowLoadWarning(project->GetLoadWarningTitle(), project->GetLoadWarning());
                failureShown = true;
            }
        }
        else if (load->generation == eGeneration::kAutoSave)
        {
            OnAutoSaveNotTaken(project);
            failureShown = true;
        }
        else
        {
            // A project that is there but does not load is said so, and
            // stays the recent project, offered again at the next start: a
            // silent swap for an empty one would look like the song was
            // lost. Looked at before the fallback, whose new project may take
            // the very folder a missing recent project named. One whose save
            // was at work is tried again at the user's word. One of the
            // user's that is not there at all (deleted, or a settings file
            // naming another machine's folder) is said too; an untitled one
            // that is not there was never saved, or the sweep took it empty:
            // nothing of it was lost.
            const bool existed = ProjectExists(load->path);
            const bool gone = !existed && !IsUntitledProjectFolder(load->path);
            const bool atWork = IsAtWorkElsewhere(project->GetFailure());
            const cGenStringFixed<256> error(project->GetErrorText());
            FallBackToNewProject(project, existed);
            if (atWork)
                OfferTryLoadAgain(load->path, error.CStr());
            else if (existed)
                ShowLoadFailure(load->path, error.CStr());
            else if (gone)
                PostStatusNotice(kProjectGoneText, name.CStr());
            failureShown = existed || atWork;
        }
    }
    mRecentLock.Release();
    delete load;
    if (!failureShown)
        IntroHelpOrFade();
    return 0;
}

void cWidgetStartup::OnAutoSaveNotTaken(cProject* project)
{
    const cGenStringFixed<260> recent(gSettings.recentProject);
    const cProject::eFailure failure = project->GetFailure();
    if (IsAtWorkElsewhere(failure) || failure == cProject::eFailure::kNewerAutoSave)
    {
        OfferTryAgain(recent, project->GetErrorText().CStr());
        return;
    }
    cGenStringFixed<320> why;
    why.Printf("The auto-saved version couldn't be loaded: %s", project->GetErrorText().CStr());
    OfferLastSaveInstead(recent, why.CStr());
}

// The last save did not read while another save of it was at work, where no
// lock told of it (another machine's, an earlier version's): trying again
// waits for that save and decides afresh; the project page is the way out.
void cWidgetStartup::OfferTryLoadAgain(const cGenString& recent, const char* why)
{
    mAutoSaveAlert = eAutoSaveAlert::kTryLoadAgain;
    cWidgetAlert* alert = ProjectAlert("Failed to load project '%s'", recent);
    alert->SetText(why);
    alert->SetButton(kAlertOK, "Try Again");
    alert->SetButton(kAlertNo, "Project Page");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
}

void cWidgetStartup::FallBackToNewProject(cProject* project, bool keepRecent)
{
    if (project->IsActive())
        project->Deactivate();
    project->NewUntitled(true);
    if (!keepRecent)
        RememberRecent(project->GetPath().CStr());
    project->Activate();
    ModifyFlags(kWidgetStateDirty, 0, true);
}

void cWidgetStartup::ShowLoadFailure(const cGenString& path, const char* errorText)
{
    cGenStringFixed<260> name(path);
    GetProjectDisplayName(name);
    cGenStringFixed<300> title;
    title.Printf("Failed to load project '%s'", name.CStr());
    mState = kAlertShowing;
    cWidgetAlert* alert = Alert();
    alert->Reset(0);
    alert->SetName(title.CStr());
    alert->SetText(errorText);
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
}

// The project loaded without a bank, or without what its MIDI song could not
// bring: said with the load's own words.
void cWidgetStartup::ShowLoadWarning(const cGenString& title, const cGenString& warning)
{
    mState = kAlertShowing;
    cWidgetAlert* alert = Alert();
    alert->Reset(0);
    alert->SetName(title.CStr());
    alert->SetText(warning.CStr());
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
}

void cWidgetStartup::IntroHelpOrFade()
{
    KeepCurrentProject();
    if (TellNoFolder() || TellReadOnlyProject() || StartIntroHelp())
        return;
    mAlpha = 255;
    mState = kFadingOut;
}

// A project the start ends on without a folder (none could be made: a
// read-only folder, a full disk, a quota) is said once, as the start ends:
// only Save As keeps its work, and a close asks before it goes.
bool cWidgetStartup::TellNoFolder()
{
    const cProject* project = CurrentProject();
    if (mNoFolderTold || !project || !project->GetPath().IsEmpty() ||
        project->GetFailure() != cProject::eFailure::kNoFolder)
        return false;
    mNoFolderTold = true;
    mState = kNoFolderAlert;
    cGenStringFixed<300> title;
    title.Printf(kNoFolderTitle, project->GetName().CStr());
    cWidgetAlert* alert = Alert();
    alert->Reset(0);
    alert->SetName(title.CStr());
    alert->firstLine.Assign(project->GetErrorText());
    alert->secondLine.AssignCStr(kKeepWorkWithSaveAs);
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cWidgetStartup::OnAlert));
    return true;
}

// A project the start ends on whose folder cannot be written is said once,
// as the start ends: the user learns it before the work the first Save
// would refuse, and what keeps that work.
bool cWidgetStartup::TellReadOnlyProject()
{
    const cProject* project = CurrentProject();
    if (mReadOnlyTold || !project ||
        !ShowReadOnlyProjectAlert(*Alert(), *project, cDelegate(this, &cWidgetStartup::OnAlert)))
        return false;
    mReadOnlyTold = true;
    mState = kReadOnlyAlert;
    return true;
}

// Drawn over the import's name prompt, the help would hide it and take its
// keys: it waits for the import, and the cover leaves at once.
bool cWidgetStartup::StartIntroHelp()
{
    if (gSettings.introHelp >= kIntroHelpShowings)
        return false;
    if (ImportRunning())
    {
        mIntroHelpAfterImport = true;
        return false;
    }
    mState = kIntroHelp;
    mAlpha = 255;
    PushIntroHelp();
    return true;
}

void cWidgetStartup::ShowIntroHelpAfterImport()
{
    if (!mIntroHelpAfterImport || ImportRunning() || Alert()->IsShown())
        return;
    mIntroHelpAfterImport = false;
    PushIntroHelp();
}

// Counted on the disk as it shows: a run a kill or a crash ends never
// reaches the close's save, and the help would come at every start.
void cWidgetStartup::PushIntroHelp()
{
    ++gSettings.introHelp;
    if (cGlobalSettings* settings = cGlobalSettings::GetInstance())
        settings->Save();
    if (!mIntroHelp)
    {
        mIntroHelp = new cWidgetIntroHelp(cMainUI::GetInstance()->GetStatusBar()->GetScreen());
        mIntroHelp->SetName("Quilwright Help");
    }
    mIntroHelp->Show(cDelegate(this, &cWidgetStartup::OnIntroHelpClosed));
}

// The help shown after an import closes over the main screens: the cover
// has long gone.
intptr_t cWidgetStartup::OnIntroHelpClosed(cWidgetIntroHelp*)
{
    if (mState == kIntroHelp)
        mState = kFadingOut;
    return 0;
}

void cWidgetStartup::Finish()
{
    mAlpha = 0;
    mState = kFinished;
    if (mIntroHelp)
    {
        mIntroHelp->Close();
        mIntroHelp->Release();
        mIntroHelp = nullptr;
    }
    cWidgetManager::GetInstance()->GetRoot()->Pop(this);
}

bool cWidgetStartup::Draw(cDrawList& list)
{
    if (mState == kFinished)
        return false;
    list.FlushAll();
    const int32_t step = int32_t(gFramePeriod * kFadePerSecond);
    if (mState == kIntroHelp)
        mAlpha = mAlpha > step ? mAlpha - step : 0;
    else if (mState == kFadingOut)
    {
        // The start has ended: the fading cover only shows it, and the
        // screens it uncovers take the taps and keys from its first frame.
        SetEnabled(false);
        mAlpha -= step;
        if (mAlpha <= 0)
        {
            Finish();
            return false;
        }
    }
    else
        mAlpha = 255;
    // The cover fades a step a frame.
    if ((mState == kIntroHelp || mState == kFadingOut) && mAlpha > 0)
        RequestFrame();
    if (mAlpha > 0)
        list.FillRect(cWidgetManager::GetInstance()->GetScreenRect(), (uint32_t(mAlpha) << 24) | kCoverRGB);
    return false;
}
