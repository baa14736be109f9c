/*
 * Builds the sharing page once, in the constructor, and then drives it through callbacks. Show
 * resets the page for each opening, and Draw polls the network and refreshes the account line on
 * every frame. The file browser, name prompt, alert, progress overlay and web popup come from the
 * host and answer later through delegates. mState carries the upload and group steps between those
 * answers: OnShareJobDone sets it before an alert appears, and OnAlertDone reads it when the alert
 * is answered.
 */
#include "project/ui/WidgetCloudShare.h"

#include <cstring>

#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/FrameRequest.h"
#include "base/PathUtils.h"
#include "base/Thread.h"
#include "platform/DeviceServices.h"
#include "project/ui/FileBrowserHost.h"
#include "project/ui/WidgetFileBrowser.h"
#include "project/ui/WidgetWebViewPopup.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "ui/HouseColours.h"
#include "ui/KeyboardRequest.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetLabel.h"
#include "ui/WidgetSpinButton.h"

namespace
{
using tLine = cGenStringFixed<cWidgetAlert::kLineCapacity>;

constexpr uint32_t kWideButtonStyle = 0x11;
constexpr uint32_t kSmallButtonStyle = 0x5;
// The two icon numbers are indices into gTex8888AtlasTable, so they must follow any change in that
// table's order.
constexpr int kShareIcon = 218;
constexpr int kAudioFileIcon = 461;
constexpr float kShareIconGap = 6.0f;
constexpr int32_t kResultAlert = 0x404;
// These three are button numbers for the alert: ShowResult passes them to SetButton, and
// OnAlertDone compares the number it gets back with kOKButton.
constexpr int32_t kCopyURLButton = 0;
constexpr int32_t kCancelButton = 1;
constexpr int32_t kOKButton = 3;
constexpr uint32_t kBrowseFlags = 0x11;
// Limits what the name prompt accepts. A default name taken from the file is not cut to this
// length.
constexpr int32_t kTrackNameLength = 32;
constexpr int32_t kGroupOverlay = 0x10006;
// Length of the prefix "User/" that SetUploadFile leaves out of the file label.
constexpr int32_t kUserPrefix = 5; // "User/"
constexpr uint32_t kWaitMilliseconds = 100;
constexpr float kMarginMM = 3.0f, kGapMM = 8.0f;

// Indexed by the value of mPublishAs, so 1 means public; OnShareJobDone tests for that same 1.
const char* const kPublishTexts[] = {"Private", "Public"};

// Pairs the identifier of a licence with the text shown for it. Keeping both in one row means that
// one index always yields a matching pair.
struct cLicence
{
    const char* identifier;
    const char* text;
};
// The row number is the value of the licence spin button, so a new row needs no other change: the
// count, the spin button's maximum and the label width are all derived from this table.
const cLicence kLicences[] = {
    {"all-rights-reserved", "All Rights Reserved"},
    {"no-rights-reserved", "No Rights Reserved"},
    {"cc-by", "Creative Commons"},
    {"cc-by-nc", "CC-Noncommercial"},
    {"cc-by-nd", "CC-No Derivative"},
    {"cc-by-sa", "CC-Share Alike"},
    {"cc-by-nc-nd", "CC-NC No Derivative"},
    {"cc-by-nc-sa", "CC-NC Share Alike"},
};
constexpr int32_t kLicenceCount = int32_t(sizeof(kLicences) / sizeof(kLicences[0]));

// Brings any number into the table's range. With eight rows, -1 becomes 0 and 9 becomes 7, so the
// two lookups by value cannot index outside kLicences.
int32_t ClampLicence(int32_t value) { return value < 0 ? 0 : value >= kLicenceCount ? kLicenceCount - 1 : value; }

// The tag is also the button's index in mButtons, and OnButton switches on it.
cWidgetButton* MakeButton(const char* label, int32_t mode, uint32_t style, int32_t tag)
{
    cWidgetButton* button = CreateButton(label, mode, style);
    button->SetTag(tag);
    return button;
}

// A fixed-size item of its preferred size.
void AddFixed(cLayoutLinear* row, cWidget* widget) { AddWidgetItem(row, widget, kPolicyFixed, kPolicyFixed); }

void AddStretched(cLayoutLinear* row, cWidget* widget, float stretch)
{
    AddWidgetItem(row, widget, kPolicyExpand, kPolicyPref)->stretch = {stretch, 1.0f};
}
} // namespace

// ------------------------------------------------------------- the wait job

void cWidgetCloudShare::cJobWaitForCloudShare::Run(JobQueue::cJobQueue*)
{
    // Polls until some result is stored, whether by OnServiceEvent or by the cancel branch here.
    // The result is atomic because this loop runs on the job thread while the report may come from
    // another one. A cancel is noticed after the current sleep, so within about 100 milliseconds.
    while (result.load() == kResultNone)
    {
        // The job can be cancelled directly or through its overlay. The overlay may be null, and
        // then only mCancel counts.
        if (mCancel.load() || (mOverlay && mOverlay->IsStopRequested()))
            result.store(kResultCancelled);
        else
            Sleep(kWaitMilliseconds);
    }
}

void cWidgetCloudShare::cJobWaitForCloudShare::OnServiceEvent(int32_t kind, float value)
{
    // Progress leaves the result alone, so Run goes on waiting; only kinds 1 and 2 end the wait.
    // Progress without an overlay falls through the other tests and does nothing.
    if (kind == 0 && mOverlay)
        mOverlay->SetProgress(value);
    else if (kind == 1)
        result.store(kResultSucceeded);
    else if (kind == 2)
        result.store(kResultFailed);
}

// ------------------------------------------------------------------ the page

cWidgetCloudShare::cWidgetCloudShare(cFileBrowserHost* host) : mHost(host)
{
    // Draw shows this name as the status bar title.
    SetName("Share with Quilcloud");
    MakeControls();
    BuildLayout();
}

cWidgetCloudShare::~cWidgetCloudShare() = default;

void cWidgetCloudShare::MakeControls()
{
    mButtons[kButtonConnect] = MakeButton("Connect", kButtonCycle, kWideButtonStyle, kButtonConnect);
    mButtons[kButtonFile] = MakeButton("...", kButtonPush, kSmallButtonStyle, kButtonFile);
    mButtons[kButtonTrackName] = MakeButton("...", kButtonPush, kSmallButtonStyle, kButtonTrackName);
    mButtons[kButtonShare] = MakeButton("Share", kButtonPush, kWideButtonStyle, kButtonShare);
    // The icon is a pointer into the static atlas table, so the button has nothing to free.
    SetButtonIconBeside(mButtons[kButtonShare], &gTex8888AtlasTable[kShareIcon]);
    mButtons[kButtonShare]->SetIconTextGap(kShareIconGap);

    mPublishAs = CreateSpinButton("Publish As");
    mPublishAs->minimum = 0;
    mPublishAs->maximum = 1;
    // The width is measured over every text the control can show, so changing the value does not
    // change the room its text needs.
    mPublishAs->SetLabelWidth(kPublishTexts, 2);
    mPublishAs->valueDelegate = cDelegate(this, &cWidgetCloudShare::OnPublishAsChanged);
    mLicence = CreateSpinButton("Licence");
    mLicence->minimum = 0;
    // The maximum is the last index, not the count: eight licences give values 0 to 7.
    mLicence->maximum = kLicenceCount - 1;
    const char* licenceTexts[kLicenceCount];
    for (int32_t i = 0; i < kLicenceCount; ++i)
        licenceTexts[i] = kLicences[i].text;
    mLicence->SetLabelWidth(licenceTexts, kLicenceCount);
    mLicence->valueDelegate = cDelegate(this, &cWidgetCloudShare::OnLicenceChanged);
    // Calls the change handlers directly to set the first values, Public and the first licence,
    // because they also write the matching text. Both ranges must be set by now.
    OnPublishAsChanged(1, mPublishAs);
    OnLicenceChanged(0, mLicence);

    mAccountLabel = CreateLabel("Account");
    mFileLabel = CreateLabel("File");
    mTrackNameLabel = CreateLabel("Track Name");
    // The panel is dark: light captions.
    for (cWidgetLabel* label : {mAccountLabel, mFileLabel, mTrackNameLabel})
        label->captionStyle.colour = HouseColour::kLightLabel;

    // All buttons share one handler, which tells them apart by tag.
    for (cWidgetButton* button : mButtons)
        button->clickDelegate = cDelegate(this, &cWidgetCloudShare::OnButtonClicked);
    // Each widget is created with a reference of its own. Once AddChild has made the page its
    // parent, that reference is released, and the member pointers stay usable only as long as the
    // page keeps its children.
    for (cWidget* child :
         {static_cast<cWidget*>(mAccountLabel), static_cast<cWidget*>(mFileLabel),
          static_cast<cWidget*>(mTrackNameLabel), static_cast<cWidget*>(mPublishAs), static_cast<cWidget*>(mLicence),
          static_cast<cWidget*>(mButtons[0]), static_cast<cWidget*>(mButtons[1]), static_cast<cWidget*>(mButtons[2]),
          static_cast<cWidget*>(mButtons[3])})
    {
        AddChild(child);
        child->Release();
    }
}

// Four rows: the account and Connect; the file and its "..."; the track name,
// its "..." and "Publish As"; "Licence" and "Share".
void cWidgetCloudShare::BuildLayout()
{
    const float margin = MillimetresToPixels(kMarginMM), gap = MillimetresToPixels(kGapMM);
    auto* column = new cLayoutLinear(kAxisY, 4);
    column->itemSpacing = margin;
    for (cLayoutValue& side : column->margins)
        side.value = margin;
    // Each call appends one more row to the column, so the order of the calls below is the order
    // of the rows from top to bottom.
    auto row = [column] {
        auto* inner = new cLayoutLinear(kAxisX, 6);
        AddLayoutItem(column, inner, kPolicyExpand, kPolicyPref);
        return inner;
    };
    cLayoutLinear* account = row();
    // This must stay the first item of its row, because the minimum width set next is applied to
    // item 0.
    AddStretched(account, mAccountLabel, 1.0f);
    // The account line's longest text reads whole.
    static_cast<cLayoutItem*>(account->GetItem(0))->minimum[0].value =
        mAccountLabel->textStyle.font.GetTextWidth(kNotAvailable) + 2.0f * margin;
    AddFixedGapItem(account, gap);
    AddFixed(account, mButtons[kButtonConnect]);
    cLayoutLinear* file = row();
    AddStretched(file, mFileLabel, 1.0f);
    AddFixedGapItem(file, gap);
    AddFixed(file, mButtons[kButtonFile]);
    cLayoutLinear* name = row();
    AddStretched(name, mTrackNameLabel, 1.0f);
    AddFixedGapItem(name, gap);
    AddFixed(name, mButtons[kButtonTrackName]);
    AddGapItem(name, 0.2f);
    // The label, the gap and this control have the weights 1.0, 0.2 and 0.6, so the track name is
    // favoured when the row has width to share.
    AddStretched(name, mPublishAs, 0.6f);
    cLayoutLinear* licence = row();
    AddStretched(licence, mLicence, 1.4f);
    AddGapItem(licence, 1.0f);
    AddFixed(licence, mButtons[kButtonShare]);
    // Handed over last, when all rows are in place; OnLayout reaches the column again through
    // GetLayout.
    SetLayout(column);
}

void cWidgetCloudShare::OnLayout()
{
    // Measures the column first, fits the dialogue around its preferred size and takes back the
    // content rectangle. The column gets that rectangle only after the base class has done its own
    // layout, so the fitted size is the one that stands.
    cSizePreferences preferences;
    GetLayout()->GetSizePreferences(&preferences);
    cRect content;
    FitToContent(&preferences.preferred, &content);
    cWidgetDialogueDropDown::OnLayout();
    GetLayout()->SetRect(content);
}

bool cWidgetCloudShare::InternetReachable()
{
    // A missing network status object counts as no connection.
    const cNetworkStatus* network = cNetworkStatus::GetInstance();
    return network && network->IsInternetReachable();
}

void cWidgetCloudShare::Show(float startValue)
{
    // Opening the page abandons any earlier step, so a state left from a previous visit cannot
    // steer the next alert.
    mState = kStateIdle;
    mStartValue = startValue;
    Open(cDelegate(this, &cWidgetCloudShare::OnBack));
    // SetUploadFile writes to mFilePath, so it is given a copy rather than the member's own text.
    // Passing the old path through it again checks that the file still exists, and it also puts
    // the file's default track name back.
    const cGenStringFixed<kPathCapacity> stored(mFilePath);
    SetUploadFile(stored.CStr());
    mInternetReachable = InternetReachable();
    // Online, the retry flag is cleared, so a first refused sign-in shows the plain prompt to
    // connect. Offline, it is set at once. OnServiceError reads the flag.
    if (mInternetReachable)
    {
        ShowNotAvailable();
        mRetry = false;
    }
    else
    {
        mStatusText = kTapConnect;
        mRetry = true;
    }
    mAccountLabel->SetText(mInternetReachable ? mStatusText.CStr() : "No internet connection");
    ModifyFlags(kWidgetAllDirty, 0, true);
}

intptr_t cWidgetCloudShare::OnBack()
{
    Close();
    return 0;
}

// Every frame follows the network and keeps the controls a service would
// need hidden: while the page shows, each frame is made.
bool cWidgetCloudShare::Draw(cDrawList& list)
{
    // Asks for the next frame at each draw, because the network is polled here and a change would
    // otherwise go unseen until something else caused a redraw.
    RequestFrame();
    cWidgetDialogueDropDown::Draw(list);
    if (cStatusBarHost* bar = GetStatusBarHost())
        bar->SetTitleText(GetName());
    mInternetReachable = InternetReachable();
    cWidgetButton* connect = mButtons[kButtonConnect];
    connect->SetEnabled(mInternetReachable);
    connect->SetName("Connect");
    // Connect is a cycling button that keeps a value after a click. Clearing it on each frame
    // stops it from staying switched on.
    connect->value = 0;
    for (cWidget* hidden :
         {static_cast<cWidget*>(mButtons[kButtonFile]), static_cast<cWidget*>(mButtons[kButtonTrackName]),
          static_cast<cWidget*>(mButtons[kButtonShare]), static_cast<cWidget*>(mPublishAs),
          static_cast<cWidget*>(mLicence)})
        hidden->SetVisible(false);
    mFileLabel->SetEnabled(false);
    mTrackNameLabel->SetEnabled(false);
    const char* account = mInternetReachable ? mStatusText.CStr() : "No internet connection";
    // Sets the text only when it differs, so an unchanged account line costs one comparison per
    // frame.
    if (std::strcmp(mAccountLabel->GetText(), account) != 0)
        mAccountLabel->SetText(account);
    return false;
}

intptr_t cWidgetCloudShare::OnButtonClicked(int32_t, cWidgetButton* button)
{
    OnButton(button->GetTag());
    return 0;
}

void cWidgetCloudShare::OnButton(int32_t tag)
{
    switch (tag)
    {
    case kButtonConnect:
        mState = kStateIdle;
        break;
    case kButtonFile:
        BrowseForFile();
        break;
    case kButtonTrackName:
        PromptTrackName();
        break;
    case kButtonShare:
        FileExists(mFilePath.CStr());
        break;
    default:
        break;
    }
}

void cWidgetCloudShare::BrowseForFile()
{
    cWidgetFileBrowser* browser = mHost ? mHost->GetFileBrowser() : nullptr;
    if (!browser)
        return;
    // The browser keeps its last request, so it is reset before anything is filled in. A reset
    // after the AddFileType calls would drop the types again.
    browser->Reset();
    browser->SetName("Upload file");
    browser->rootFolder = "User";
    // A chosen file is preselected in its own folder. Otherwise the browser starts in the
    // "User/Mixdowns" folder, which lies below its root "User".
    browser->path = mFileChosen && !mFilePath.IsEmpty() ? mFilePath.CStr() : "User/Mixdowns";
    browser->actionLabel = "OK";
    browser->AddFileType("wav", &gTex8888AtlasTable[kAudioFileIcon]);
    browser->AddFileType("ogg", &gTex8888AtlasTable[kAudioFileIcon]);
    browser->Show(kBrowseFlags, cDelegate(this, &cWidgetCloudShare::OnUploadBrowserDone));
}

void cWidgetCloudShare::PromptTrackName()
{
    if (!mHost)
        return;
    cKeyboardRequest request;
    // The prompt starts from the current track name with all of it selected, so typing replaces it
    // at once.
    request.maxLength = kTrackNameLength;
    request.selectAll = 1;
    request.fileNameMode = 0;
    request.browse = 0;
    request.showPath = 0;
    request.title = "Please choose a name for your track";
    request.text.AssignCStr(mTrackNameLabel->GetText());
    mHost->PromptName(request, cDelegate(this, &cWidgetCloudShare::OnTrackNameEntered));
}

intptr_t cWidgetCloudShare::OnUploadBrowserDone(int32_t result, cWidgetFileBrowser* browser)
{
    // The browser completes with 1 for a choice and 0 for a cancel. A cancel keeps the file and
    // track name as they were.
    if (result != 1)
        return 0;
    const cGenStringFixed<kPathCapacity> picked(browser->path);
    SetUploadFile(picked.CStr());
    mStartValue = 0.0f;
    return 0;
}

intptr_t cWidgetCloudShare::OnTrackNameEntered(int32_t result, const char* text)
{
    if (result != cFileBrowserHost::kPromptEntered)
        return 0;
    // Entering an empty name is the way back to the default one, made from the file name.
    if (text && *text)
        mTrackNameLabel->SetText(text);
    else
        SetDefaultTrackName();
    return 0;
}

bool cWidgetCloudShare::FileExists(const char* path) const
{
    // Paths are looked up in the "Doc" file system. Without a registry or that file system the
    // answer is false, and SetUploadFile then clears the choice.
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    return documents && documents->Exists(cGenString(path));
}

void cWidgetCloudShare::ClearFile(const char* fileText)
{
    // Path, track name, label and flag change together, so mFileChosen is never true beside an
    // empty path.
    mFilePath = "";
    mTrackNameLabel->SetText("");
    mFileLabel->SetText(fileText);
    mFileChosen = false;
}

void cWidgetCloudShare::SetUploadFile(const char* path)
{
    if (!path || !*path)
    {
        ClearFile("Please choose the file you wish to upload.");
        return;
    }
    // Skips the copy when the path is already stored.
    if (std::strcmp(path, mFilePath.CStr()) != 0)
        mFilePath.AssignCStr(path);
    if (!FileExists(mFilePath.CStr()))
    {
        ClearFile("Choose a file.");
        return;
    }
    mFileChosen = true;
    // The browser is rooted at "User", so its paths start with that prefix: "User/Mixdowns/a.wav"
    // is shown as "Mixdowns/a.wav". A path shorter than the prefix is shown whole.
    mFileLabel->SetText(mFilePath.Length() >= kUserPrefix ? mFilePath.CStr() + kUserPrefix : mFilePath.CStr());
    SetDefaultTrackName();
}

void cWidgetCloudShare::SetDefaultTrackName()
{
    // Works on a copy, since both path helpers edit their argument in place: "User/Mixdowns/a.wav"
    // becomes "a.wav" and then "a", while mFilePath keeps the full path.
    cGenStringFixed<kPathCapacity> name(mFilePath);
    PathStripToFileName(name);
    PathRemoveExtension(name);
    mTrackNameLabel->SetText(name.CStr());
}

intptr_t cWidgetCloudShare::OnPublishAsChanged(int32_t value, cWidgetSpinButton* spin)
{
    spin->SetValue(value);
    // The text is chosen by the value read back from the control, so the two agree. The table is
    // indexed without a clamp and relies on the range 0 to 1 set in MakeControls.
    spin->SetText(kPublishTexts[spin->GetValue()]);
    return 0;
}

intptr_t cWidgetCloudShare::OnLicenceChanged(int32_t value, cWidgetSpinButton* spin)
{
    spin->SetValue(value);
    spin->SetText(GetLicenceText(spin->GetValue()));
    return 0;
}

const char* cWidgetCloudShare::GetLicenceIdentifier(int32_t value) { return kLicences[ClampLicence(value)].identifier; }

const char* cWidgetCloudShare::GetLicenceText(int32_t value) { return kLicences[ClampLicence(value)].text; }

void cWidgetCloudShare::ShowNotAvailable()
{
    // Account details already set by SetAccountInfo are kept; only the status line is always
    // replaced.
    if (mAccountText.IsEmpty())
        mAccountText = kNotAvailable;
    mStatusText = kNotAvailable;
}

// ---------------------------------------------- the flow no control reaches

void cWidgetCloudShare::StartConnect()
{
    mState = kStateConnecting;
    cWidgetWebViewPopup* popup = mHost ? mHost->GetWebViewPopup() : nullptr;
    if (!popup)
        return;
    // The dismiss delegate is set before the popup is shown, so that closing it always leads back
    // to OnConnectClosed.
    popup->SetDismissDelegate(cDelegate(this, &cWidgetCloudShare::OnConnectClosed));
    popup->SetName("Connect with Quilcloud");
    popup->Show();
}

intptr_t cWidgetCloudShare::OnConnectClosed()
{
    mStatusText = kTapConnect;
    mState = kStateIdle;
    return 0;
}

void cWidgetCloudShare::OnAuthorizationReturned(const char* address)
{
    // The popup is closed first. Should closing it run OnConnectClosed, the status that sets is
    // replaced by the one chosen below.
    if (cWidgetWebViewPopup* popup = mHost ? mHost->GetWebViewPopup() : nullptr)
        popup->Close();
    cGenString lower = cGenString::ConstructGrowableFromCStr(address ? address : "");
    lower.ToLower();
    // The address is lowered first, so "CODE=" matches as well. A null address was turned into an
    // empty one and counts as a failed authorization.
    mStatusText = std::strstr(lower.CStr(), "code=") ? kNotAvailable : kAuthorizationFailed;
    mState = kStateIdle;
}

void cWidgetCloudShare::OnServiceError(int32_t kind, int32_t code)
{
    mStatusText = kTapConnect;
    // Only a repeated 401 of kind 1 reads as a failure. After an online Show the flag is false, so
    // the first 401 leaves the prompt to connect and sets the flag, and the second one shows the
    // failed text.
    if (kind == 1 && code == 401 && mRetry)
        mStatusText = kAuthorizationFailed;
    mRetry = true;
}

void cWidgetCloudShare::SetAccountInfo(const char* userName, int32_t trackCount)
{
    mStatusText = kTapConnect;
    cGenStringFixed<32> tracks;
    if (trackCount == 0)
        tracks = "no tracks";
    else
        tracks.Printf("%d tracks", trackCount);
    // With the name "Ann", a count of 0 gives "Ann (no tracks)" and 3 gives "Ann (3 tracks)".
    mAccountText.Printf("%s (%s)", userName, tracks.CStr());
}

void cWidgetCloudShare::DescribePublishing(cGenString& out) const
{
    // With the values 1 and 0 this writes "(Public, All Rights Reserved)."
    out.Printf("(%s, %s).", kPublishTexts[mPublishAs->GetValue()], GetLicenceText(mLicence->GetValue()));
}

void cWidgetCloudShare::ShowResult(const char* title, const char* first, const char* second, bool withQuestion,
                                   bool copyURL)
{
    cWidgetAlert* alert = mHost ? mHost->GetAlert() : nullptr;
    if (!alert)
        return;
    // The alert is shared through the host, so its former buttons and lines are cleared before new
    // ones are set. Without an alert nothing is shown and mState stays as the caller left it.
    alert->Reset(kResultAlert);
    alert->SetName(title);
    alert->firstLine.AssignCStr(first);
    alert->secondLine.AssignCStr(second);
    alert->SetButton(kOKButton, "OK");
    if (withQuestion)
        alert->SetButton(kCancelButton, "Cancel");
    if (copyURL)
        alert->SetButton(kCopyURLButton, "Copy URL");
    alert->Show(cDelegate(this, &cWidgetCloudShare::OnAlertDone));
}

intptr_t cWidgetCloudShare::OnShareJobDone(cJobWaitForCloudShare* job, cWidgetProgress*)
{
    // The page owns the finished job. The result must be read before the delete, and the job must
    // not be touched after it.
    const int32_t result = job->result.load();
    delete job;
    const char* track = mTrackNameLabel->GetText();
    tLine first, second;
    if (mState == kStateUploading)
    {
        if (result == cJobWaitForCloudShare::kResultSucceeded)
        {
            ShowNotAvailable();
            const bool isPublic = mPublishAs->GetValue() == 1;
            // The state is set before the alert is shown, because OnAlertDone decides by it. A
            // public upload goes to kStateGroup and asks a question, while a private one is
            // finished and its alert only informs.
            mState = isPublic ? kStateGroup : kStateFinished;
            if (isPublic)
            {
                first.Printf("Do you want to submit '%s'", track);
                second = "to the Quilwright group?";
            }
            else
            {
                first.Printf("'%s' was successfully uploaded.", track);
                DescribePublishing(second);
            }
            ShowResult("Upload Successful", first.CStr(), second.CStr(), isPublic, true);
            return 0;
        }
        // No further step follows an upload that did not succeed. A job that ended without any
        // result falls through both tests and shows nothing.
        mState = kStateIdle;
        if (result == cJobWaitForCloudShare::kResultFailed)
        {
            first.Printf("Failed to upload '%s'.", track);
            ShowResult("Upload Failed", first.CStr(), "", false, false);
        }
        else if (result == cJobWaitForCloudShare::kResultCancelled)
        {
            first.Printf("Upload of '%s' was cancelled.", track);
            ShowResult("Upload Cancelled", first.CStr(), "", false, false);
        }
        return 0;
    }
    // Only the uploading and group steps have results to report; any other state is simply put
    // back to idle.
    if (mState != kStateGroup)
    {
        mState = kStateIdle;
        return 0;
    }
    mState = kStateIdle;
    if (result == cJobWaitForCloudShare::kResultFailed)
    {
        first.Printf("Couldn't add '%s' to the Quilwright group.", track);
        ShowResult("Add to Group Failed", first.CStr(), "", false, false);
    }
    else if (result == cJobWaitForCloudShare::kResultCancelled)
    {
        first.Printf("'%s' may not have been", track);
        ShowResult("Add to Group Cancelled", first.CStr(), "added to the Quilwright group.", false, false);
    }
    else if (result == cJobWaitForCloudShare::kResultSucceeded)
    {
        mState = kStateFinished;
        first.Printf("'%s' added to the Quilwright group.", track);
        DescribePublishing(second);
        ShowResult("Add to Group Successful", first.CStr(), second.CStr(), false, true);
    }
    return 0;
}

intptr_t cWidgetCloudShare::OnAlertDone(int32_t button, cWidget*)
{
    cWidgetProgress* overlay = mHost ? mHost->GetProgress() : nullptr;
    // Going on takes all three: the group question was asked, OK was the answer, and there is an
    // overlay to show progress. Otherwise the flow ends here, for instance when OK closes a plain
    // result message.
    if (mState != kStateGroup || button != kOKButton || !overlay)
    {
        mState = kStateIdle;
        return 0;
    }
    // The job passes to the overlay and comes back through OnShareJobDone, which deletes it.
    // mState is still kStateGroup then, so the result is reported as that of the group step.
    auto* job = new cJobWaitForCloudShare(overlay);
    overlay->Setup(kGroupOverlay);
    overlay->SetName("Adding to Group");
    cWidgetProgress::SetStatusText(mTrackNameLabel->GetText());
    overlay->SetJob(job);
    overlay->Start(cDelegate(this, &cWidgetCloudShare::OnShareJobDone));
    return 0;
}
