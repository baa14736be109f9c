/*
 * Runs the sampler page from opening to leaving, with mSaveState deciding which answers count.
 * ConfirmClose either closes at once or asks; the answer discards, saves in place or opens the
 * file browser, and both ways of saving meet in StartSave. The job writes behind the overlay and
 * OnSaveDone takes its result back, closing the page on success and keeping it open with the edits
 * on failure. The page holds the counted reference to the sample, which the edit panel and the
 * save job borrow, so it must outlive their use of it.
 */
#include "sampler/WidgetSampler.h"

#include <algorithm>

#include "audio/AudioLock.h"
#include "audio/Sample.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/WriteFailure.h"
#include "mixer/AuditionPlayer.h"
#include "project/ui/BrowserSprites.h"
#include "project/ui/FileBrowserHost.h"
#include "project/ui/WidgetFileBrowser.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "sampler/SampleEditor.h"
#include "sampler/WidgetSamplerPanelEdit.h"
#include "sampler/WidgetSamplerPanelEffects.h"
#include "sampler/WidgetSamplerPanelResample.h"
#include "sampler/WidgetSamplerPanelSample.h"
#include "sampler/WidgetSamplerTransportBar.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetTabView.h"

namespace
{
// Icons on the alert's first and last buttons.
constexpr int32_t kAlertStyle = kAlertIconOnNo | kAlertIconOnOK;
// The overlay shows no button: a save cannot be cancelled.
constexpr int32_t kSaveOverlayStyle = 2;
// A bit tested in the mask from GetFolderProtection, not a level to compare with.
constexpr int32_t kFolderReadOnly = 4;
// The transport bar at the page's top right edge.
constexpr uint32_t kAnchorsFromRightEdge = 0x1135;

// Null without a registry or a "Tmp" mount; callers then go on without a work folder.
File::cFileSystem* TempMount() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Tmp") : nullptr; }

// The question when OK would write over a file outside the project.
constexpr const char* kOverFileQuestion = "Save the changes over '%s'?";
constexpr const char* kOverFileWarning = "Other projects may use that file: Save As... leaves it as it is.";

// A path's file name without folder and extension.
cGenStringFixed<260> DisplayName(const char* path)
{
    cGenStringFixed<260> name;
    name = PathGetFileName(cGenString(path));
    PathRemoveExtension(name);
    return name;
}

// Names the file as the user knows it ("User/Samples/My Kit/tom.wav"),
// shortened in its middle where the line is too narrow for all of it.
void AskAboutTheFileOutside(cWidgetAlert& alert, const char* path)
{
    cGenStringFixed<64> bare;
    // The question is measured with an empty name first; what is left of the line width is the
    // room the path is shortened to.
    bare.Printf(kOverFileQuestion, "");
    cGenStringFixed<260> shown(path);
    alert.textFont.TruncateMiddle(shown, cWidgetAlert::GetLineWidth() - alert.textFont.GetTextWidth(bare.CStr()));
    alert.firstLine.Printf(kOverFileQuestion, shown.CStr());
    alert.secondLine.AssignCStr(kOverFileWarning);
}
} // namespace

// ------------------------------------------------------------- save job

cWidgetSampler::cJobSaveSample::cJobSaveSample(cSample* sample, const char* path) : mPath(path), mSample(sample) {}

// A result nobody took still carries its reference, for example when OnSaveDone finds the page no
// longer in the running state.
cWidgetSampler::cJobSaveSample::~cJobSaveSample()
{
    if (mResult)
        mResult->Release();
}

void cWidgetSampler::cJobSaveSample::Run(JobQueue::cJobQueue*)
{
    // Null means the save failed. Saving in place can return mSample itself, and then nothing
    // needs reading back.
    mResult = cSample::SaveAs(mSample, mPath.CStr(), &mHeld, &mWriteError);
    // Saved under a new path, the old path's sample holds what its file
    // holds again; a save that failed keeps the changes for the next try.
    if (mResult && mResult != mSample)
        mSample->Reload(nullptr);
}

cSample* cWidgetSampler::cJobSaveSample::TakeResult()
{
    // Clearing the field hands the reference over; otherwise the destructor would release it a
    // second time.
    cSample* result = mResult;
    mResult = nullptr;
    return result;
}

// ------------------------------------------------------------------ page

cWidgetSampler::cWidgetSampler(cFileBrowserHost& host)
    : mHost(host)
    , mTabView(new cWidgetSystemTabView(kTabCount, false))
{
    SetName("Sampler");
    mTabView->tabSpacing = kTabSpacing;
    mTabView->tabSize = kTabWidth;
    AddChild(mTabView);
    // The page keeps its own reference to each panel beside the one the tab view uses, and
    // releases it in the destructor.
    mPanelSample = new cWidgetSamplerPanelSample(*this);
    mPanelResample = new cWidgetSamplerPanelResample(*this);
    mPanelEdit = new cWidgetSamplerPanelEdit(*this);
    mPanelEffects = new cWidgetSamplerPanelEffects(*this);
    AddTab(kTabSample, "Sample", mPanelSample);
    AddTab(kTabResample, "Resample", mPanelResample);
    AddTab(kTabEdit, "Edit", mPanelEdit);
    AddTab(kTabEffects, "Effects", mPanelEffects);
    mTabView->pageChanged = cDelegate(this, &cWidgetSampler::OnTabChanged);
    mTransportBar = new cWidgetSamplerTransportBar(*this);
    AddChild(mTransportBar);
    // Nothing below the page needs drawing.
    ModifyFlags(kWidgetOpaqueLayer, 0, false);
    mTabView->SelectPage(kTabSample, true);
}

cWidgetSampler::~cWidgetSampler()
{
    // Must come first: SetSample still reaches the tab view and the edit panel, which are released
    // below.
    SetSample(nullptr);
    mTransportBar->Release();
    mTabView->Release();
    mPanelSample->Release();
    mPanelResample->Release();
    mPanelEdit->Release();
    mPanelEffects->Release();
}

// The button's creation reference is dropped once the page is added; from then on the tab view
// keeps it.
void cWidgetSampler::AddTab(int32_t index, const char* title, cWidget* panel)
{
    cWidgetButton* tab = CreateTabButton(false);
    mTabView->AddPage(index, title, panel, tab);
    tab->Release();
}

void cWidgetSampler::Show(const cDelegate& completion, const char* keepNote)
{
    // The sample has to be set before Show: it decides the first tab and which tabs are enabled,
    // and later whether the save browser gets kFlagNameAtOnce. Changes marked before this call are
    // forgotten.
    mOpenedWithSample = mSample != nullptr;
    mSaveState = kSaveIdle;
    mModified = false;
    mCompletion = completion;
    mKeepNote.AssignCStr(keepNote ? keepNote : "");
    mPanelSample->UpdateSongRange();
    mPanelResample->ResetFromSong();
    mTabView->SelectPage(mOpenedWithSample ? kTabEdit : kTabResample, false);
    EnableTabs(mOpenedWithSample);
    OpenWorkFolder();
    mHost.GetMainWindow()->Push(this, 0, 0);
    mHost.PushStatusState(cDelegate(this, &cWidgetSampler::ConfirmClose), true);
    mShown = true;
}

// With a sample it can be edited and rendered; without, only made.
void cWidgetSampler::EnableTabs(bool withSample)
{
    mTabView->GetTab(kTabSample)->SetEnabled(!withSample);
    mTabView->GetTab(kTabResample)->SetEnabled(!withSample);
    mTabView->GetTab(kTabEdit)->SetEnabled(withSample);
    mTabView->GetTab(kTabEffects)->SetEnabled(withSample);
}

// A run killed while the page showed left its work files behind.
void cWidgetSampler::OpenWorkFolder()
{
    File::cFileSystem* temp = TempMount();
    if (!temp)
        return;
    // Deleting and creating anew guarantees the page starts with an empty folder, whatever an
    // earlier run left.
    const cGenString folder(kWorkFolder);
    if (temp->Exists(folder))
        temp->Delete(folder);
    temp->CreateFolder(folder);
}

void cWidgetSampler::DeleteWorkFolder()
{
    if (File::cFileSystem* temp = TempMount())
        temp->Delete(cGenString(kWorkFolder));
}

// Swaps the page's sample. The same sample returns early and keeps its modified mark; a different
// one starts unmodified. Edit and Effects follow whether there is a sample, while Sample and
// Resample stay as Show left them, so a sample made here can be replaced by another take.
void cWidgetSampler::SetSample(cSample* sample)
{
    if (sample == mSample)
        return;
    if (sample)
        sample->AddRef();
    cSample* old = mSample;
    mSample = sample;
    mModified = false;
    mTabView->GetTab(kTabEdit)->SetEnabled(sample != nullptr);
    mTabView->GetTab(kTabEffects)->SetEnabled(sample != nullptr);
    // The edit panel holds its pointer uncounted, so it gets the new sample before the old one is
    // released below; the other order could leave the editor with a dead sample.
    mPanelEdit->SetSample(sample);
    if (old)
        old->Release();
}

void cWidgetSampler::SelectEditTab() { mTabView->SelectPage(kTabEdit, false); }

cSampleEditor& cWidgetSampler::GetSampleEditor() { return mPanelEdit->GetEditor(); }

void cWidgetSampler::OnEditorModified(cSampleEditor*) { MarkModified(); }

void cWidgetSampler::ConfirmClose()
{
    // While the question, the browser or the save is still open, another back action does nothing.
    if (mSaveState != kSaveIdle)
        return;
    if (gAuditionPlayer)
        gAuditionPlayer->Stop(true);
    // Without a sample, or with one that was not changed, there is nothing to ask about.
    if (!mSample || !mModified)
        Close(kResultNothingKept);
    else
        ShowKeepChangesQuestion();
}

void cWidgetSampler::ShowKeepChangesQuestion()
{
    cWidgetAlert* alert = mHost.GetAlert();
    if (!alert)
        return;
    // Set only once there is an alert to show; without one the state stays idle and the page can
    // be left later.
    mSaveState = kSaveAsking;
    alert->Reset(kAlertStyle);
    alert->SetName("Sample Modified");
    if (SavesOverAFileOutsideTheProject())
        AskAboutTheFileOutside(*alert, mSample->GetPath());
    else
        alert->firstLine.Printf("Keep changes to '%s'?", DisplayName(mSample->GetPath()).CStr());
    alert->SetButton(kAlertNo, "Discard");
    alert->SetButton(kAlertOther, "Save As...");
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cWidgetSampler::OnKeepChangesAnswer));
}

intptr_t cWidgetSampler::OnKeepChangesAnswer(intptr_t button, cWidgetAlert*)
{
    if (mSaveState == kSaveRunning)
        mSaveState = kSaveIdle;
    if (mSaveState != kSaveAsking)
        return 0;
    switch (button)
    {
    case kAlertOther:
        // Set before the browser opens, because OnSaveAsChosen accepts a path only in this state,
        // and ShowSaveAsBrowser can still put it back to idle when there is no browser.
        mSaveState = kSaveRunning;
        ShowSaveAsBrowser();
        break;
    case kAlertOK:
        mSaveState = kSaveRunning;
        SaveInPlace();
        break;
    case kAlertNo:
        mSaveState = kSaveIdle;
        // The edits were made in the sample itself, so discarding means reading it back from its
        // file, and doing so before Close lets the completion see it.
        mSample->Reload(nullptr);
        Close(kResultNothingKept);
        break;
    default:
        // Cancel, or any other answer, returns to the page with the edits untouched.
        mSaveState = kSaveIdle;
        break;
    }
    return 0;
}

// The installed factory samples are shared by every project: never written
// over; the user names a copy instead.
void cWidgetSampler::SaveInPlace()
{
    if (IsReadOnly(mSample->GetPath()))
        ShowSaveAsBrowser();
    else
        StartSave(mSample->GetPath());
}

// Protection is asked per folder: for "User/Samples/tom.wav" the host is asked about
// "User/Samples", without the trailing separator.
bool cWidgetSampler::IsReadOnly(const char* path)
{
    cGenStringFixed<260> folder(path);
    PathStripToDirectory(folder);
    folder.RemoveTrailingSeparator();
    return (mHost.GetFolderProtection(folder.CStr()) & kFolderReadOnly) != 0;
}

// OK saves in place: outside the project that is a file of the user's own
// (a pad loaded without copying plays it), which other projects may play
// too. Installed samples are never written over (OK asks for a name).
bool cWidgetSampler::SavesOverAFileOutsideTheProject()
{
    const char* path = mSample->GetPath();
    // A sample without a path has no file to write over, so it gets the plain question.
    return *path && !IsReadOnly(path) && !PathIsInsideFolder(cGenString(path), cGenString(mHost.GetProjectFolder()));
}

void cWidgetSampler::ShowSaveAsBrowser()
{
    cWidgetFileBrowser* browser = mHost.GetFileBrowser();
    if (!mSample || !browser)
    {
        mSaveState = kSaveIdle;
        return;
    }
    browser->Reset();
    browser->SetName("Save Sample");
    browser->rootFolder.AssignCStr("User");
    // Starts at the sample's own file, or in the last used folder when it has no path yet.
    browser->path.AssignCStr(*mSample->GetPath() ? mSample->GetPath() : mHost.GetLastFolder());
    browser->AddFileType("wav", &gTex8888AtlasTable[BrowserSprite::kAudioFileIcon]);
    browser->extension.AssignCStr("wav");
    const uint32_t flags = cWidgetFileBrowser::kFlagSave | cWidgetFileBrowser::kFlagAudition |
                           (mOpenedWithSample ? 0u : uint32_t(cWidgetFileBrowser::kFlagNameAtOnce));
    browser->Show(flags, cDelegate(this, &cWidgetSampler::OnSaveAsChosen));
}

intptr_t cWidgetSampler::OnSaveAsChosen(intptr_t result, cWidgetFileBrowser* browser)
{
    // Anything but a chosen path (result 1) goes back to idle: the page stays open and the edits
    // remain for another try.
    if (mSaveState != kSaveRunning || result != 1)
    {
        mSaveState = kSaveIdle;
        return 0;
    }
    mHost.SetLastFolder(browser->path.CStr());
    StartSave(browser->path.CStr());
    return 0;
}

void cWidgetSampler::StartSave(const char* path)
{
    // Has to happen before the job starts, so that the job writes the sample at its edited length
    // and the editor is done changing it.
    mPanelEdit->CommitEdits(mSample);
    cWidgetProgress* overlay = mHost.GetProgress();
    auto* job = new cJobSaveSample(mSample, path);
    overlay->Setup(kSaveOverlayStyle);
    overlay->SetName("Saving Sample");
    overlay->SetJob(job);
    overlay->Start(cDelegate(this, &cWidgetSampler::OnSaveDone));
}

// Ends every save, and owns the job from here: it is deleted on each path, whatever the state. A
// result closes the page; without one, a held folder tells a refusal from an ordinary write
// failure.
intptr_t cWidgetSampler::OnSaveDone(cWidgetProgress::cJob* job, cWidgetProgress*)
{
    auto* save = static_cast<cJobSaveSample*>(job);
    if (mSaveState == kSaveRunning)
    {
        mSaveState = kSaveIdle;
        if (cSample* result = save->TakeResult())
        {
            // Copied now because the sample may be gone by the time the message is shown: Close
            // drops the page's reference.
            const cGenStringFixed<260> name = DisplayName(result->GetPath());
            // The page takes its own reference before the job's is released, and must hold the
            // saved sample before Close, whose completion reads it from the page.
            SetSample(result);
            result->Release();
            Close(kResultSaved);
            cGenStringFixed<300> message;
            message.Printf("Saved Sample '%s'", name.CStr());
            // Comes after Close, which clears the timed message and would wipe this one.
            mHost.ShowTimedMessage(message.CStr(), kSavedMessageSeconds);
        }
        else if (!save->GetHeldFolder().empty())
            ShowSaveRefused(save->GetPath(), save->GetHeldFolder());
        else
            ShowSaveFailed(save->GetPath(), save->GetWriteError());
    }
    delete save;
    return 0;
}

// A file the save could not write says why and what helps, once on the
// error output too.
void cWidgetSampler::ShowSaveFailed(const char* path, int writeError)
{
    cGenStringFixed<300> first, second;
    // With a system error the shared report fills both lines; with 0 there is no reason to give,
    // so only the first line is set.
    if (writeError != 0)
        ReportWriteFailure("the sample", cGenString::ConstructView(path), writeError, first, second);
    else
        first.Printf("Couldn't save sample file '%s'", DisplayName(path).CStr());
    TellSaveNotDone("Save Failed", first.CStr(), second.CStr());
}

// A sample inside a project another window has open (which it may be
// playing) is left as it is, in the words of every refusal of that project.
void cWidgetSampler::ShowSaveRefused(const char* path, const std::string& held)
{
    cGenStringFixed<260> folder(path);
    PathStripToDirectory(folder);
    folder.RemoveTrailingSeparator();
    TellSaveNotDone("Save Sample", cWidgetFileBrowser::OpenElsewhereLine(held, folder.CStr()).c_str(),
                    "nothing was saved.");
}

void cWidgetSampler::TellSaveNotDone(const char* title, const char* first, const char* second)
{
    // Edits are kept: the user may try another name or discard.
    mModified = mSample != nullptr;
    cWidgetAlert* alert = mHost.GetAlert();
    if (!alert)
        return;
    alert->Reset(kAlertStyle);
    alert->SetName(title);
    alert->firstLine.AssignCStr(first);
    alert->secondLine.AssignCStr(second);
    alert->SetButton(kAlertOK, "OK");
    // Needs no answer: OnSaveDone has already set the state to idle, so the user is simply back on
    // the page and can leave it again.
    alert->Show(cDelegate());
}

// Takes the page down, then reports. The completion runs after the page is popped and before the
// sample is dropped, so a requester that wants to keep the sample must take its own reference
// during that call.
void cWidgetSampler::Close(int32_t result)
{
    DeleteWorkFolder();
    mHost.RestoreStatusState();
    mHost.GetMainWindow()->Pop(this);
    mHost.ClearTimedMessage();
    mShown = false;
    // Copied and cleared before the call, so it cannot fire twice and nothing the completion
    // stores in mCompletion is wiped afterwards.
    const cDelegate completion = mCompletion;
    mCompletion.Clear();
    completion.Invoke(result, this);
    SetSample(nullptr);
}

void cWidgetSampler::PlaySample()
{
    if (!mSample || !gAuditionPlayer)
        return;
    if (IsTabShown(kTabEffects))
    {
        // One lock spans both calls, so the switch to the effects and the start of the sample take
        // effect together. This tab plays the whole sample and takes looping from the player, not
        // from the transport bar.
        cScopedAudioLock lock;
        gAuditionPlayer->SetUseEffects(true);
        gAuditionPlayer->PlaySample(mSample, gAuditionPlayer->IsLooping() ? 1 : 0, 0, cAuditionPlayer::kEndOfSample, 0);
        return;
    }
    const cSampleEditModel& model = GetSampleEditor().GetModel();
    const int32_t loop = mTransportBar->IsLoopOn() ? 1 : 0;
    const int32_t start = model.GetSelectionStart();
    const int32_t end = model.GetSelectionEnd();
    // An empty selection is just a position: 500 to 500 in a sample of 2000 frames plays the range
    // 0 to 2000 starting at 500, while a selection of 500 to 900 plays only that range.
    if (start == end)
        gAuditionPlayer->PlaySample(mSample, loop, 0, model.GetFrames(), start);
    else
        gAuditionPlayer->PlaySample(mSample, loop, start, end, start);
}

int32_t cWidgetSampler::GetSampleMode() const { return IsTabShown(kTabSample) ? mPanelSample->GetMode() : 0; }

bool cWidgetSampler::IsTabShown(int32_t tab) const
{
    // The tab view keeps its selected page after the page closes, so mShown is needed as well.
    return mShown && IsVisible() && mTabView->GetSelectedPage() == tab;
}

intptr_t cWidgetSampler::OnTabChanged(intptr_t page, cWidgetSystemTabView*)
{
    if (!gAuditionPlayer)
        return 0;
    // The rack the Effects tab edits is heard only there.
    cScopedAudioLock lock;
    // Changing tabs switches the effects on only for a sound already playing; otherwise PlaySample
    // does it when it starts one.
    gAuditionPlayer->SetUseEffects(page == kTabEffects && gAuditionPlayer->IsActive());
    return 0;
}

void cWidgetSampler::OnLayout()
{
    const cRect& rect = GetRect();
    const float barWidth = mTransportBar->GetBarWidth();
    mTransportBar->SetAnchors(kAnchorsFromRightEdge, -barWidth, 0.0f, barWidth, mTransportBar->GetBarHeight());
    const float width = rect.xMax - rect.xMin;
    // The tabs share what the bar leaves, up to kTabWidth. The spacing of -1 widens each by one:
    // at width 800 with a bar of 300 they get 500 / 4 + 1 = 126, and at width 1000 the 176 is
    // capped to 160.
    mTabView->tabSize = std::min((width - barWidth) / float(kTabCount) - kTabSpacing, kTabWidth);
}
