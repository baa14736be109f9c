/*
 * Runs the import and export of MIDI files as a chain of callbacks, with mMode recording which
 * step is pending. An import may ask about the undo history, then opens the browser, reads the
 * file on a job, may ask whose tempo to keep, and adds the events on a second job. An export goes
 * from the browser to one job and then to a result alert. OnFileChosen and OnJobDone serve both
 * directions and choose their branch by mMode, so the mode must be set before a browser or job
 * starts. The parsed song passes from the reading job to mSong and on to the adding job.
 */
#include "editors/SongToolsPanelMIDIFile.h"

#include <cmath>

#include "audio/Transport.h"
#include "base/PathUtils.h"
#include "base/ProjectModified.h"
#include "base/RootPaths.h"
#include "base/UniqueFileName.h"
#include "editors/EditorHost.h"
#include "editors/SongRoll.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/FontHandle.h"
#include "render/TextBatch.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileProjectHost.h"
#include "sequencer/MIDIFileSong.h"
#include "sequencer/TrackList.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutItem.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"

namespace
{
constexpr uint32_t kTextColour = 0xff1e1e1e;
constexpr uint32_t kLineColour = 0xffba8400;
constexpr uint32_t kButtonSkin = 49;
constexpr int kImportIcon = 189;
constexpr int kExportIcon = 192;
constexpr float kNoteSize = 9.0f;
// Overlay styles: reading and writing, and adding events.
constexpr int32_t kFileOverlay = 2;
constexpr int32_t kAddingOverlay = 6;
constexpr int32_t kQuestionStyle = kAlertCancelRightmost | kAlertIconOnNo | kAlertIconOnOK;
constexpr int32_t kResultStyle = kAlertIconOnNo | kAlertIconOnOK;
// The tempos compared as the song and the file keep them.
constexpr float kSameTempo = 0.1f;

// A missing host counts as no project, which makes both the import and the export end quietly.
bool HasProject()
{
    cMIDIFileProjectHost* host = GetMIDIFileProjectHost();
    return host && host->HasCurrentProject();
}

const char* ProjectName()
{
    cProjectList* projects = cProjectList::GetInstance();
    cProject* project = projects ? projects->GetCurrentProject() : nullptr;
    return project ? project->GetName().CStr() : "Untitled";
}
} // namespace

// --- Jobs, on the job thread ---

void cSongToolsPanelMIDIFile::cJobImportOpen::Run(JobQueue::cJobQueue*) { song = LoadMIDIFile(path.CStr(), error); }

void cSongToolsPanelMIDIFile::cJobImport::Run(JobQueue::cJobQueue*)
{
    // The report is filled along with the result; EventsAdded reads both once the job has ended.
    result = ImportMIDIFileSong(song, false, &report);
    // The import has taken the song over, so the job must not keep a pointer to it.
    song = nullptr;
}

void cSongToolsPanelMIDIFile::cJobExport::Run(JobQueue::cJobQueue*)
{
    result = ExportSongToMIDIFile(path.CStr(), projectName.CStr(), error, &writeError);
}

// --- The panel ---

cSongToolsPanelMIDIFile::cSongToolsPanelMIDIFile(cSongToolsUI* dialogue) : cSongToolsPanel(dialogue)
{
    mImport = CreateButton("Import", kButtonPush, kButtonSkin);
    mExport = CreateButton("Export", kButtonPush, kButtonSkin);
    SetButtonIconBeside(mImport, &gTex8888AtlasTable[kImportIcon]);
    SetButtonIconBeside(mExport, &gTex8888AtlasTable[kExportIcon]);
    for (cWidgetButton* button : {mImport, mExport})
    {
        // OnButton is bound to both buttons and tells them apart by this tag.
        button->SetTag(button == mImport ? kImport : kExport);
        button->clickDelegate.Bind(this, &cSongToolsPanelMIDIFile::OnButton);
        AddChild(button);
        // Drops the reference from creation after AddChild, leaving the panel's child list to keep
        // the button alive.
        button->Release();
    }
    auto* column = new cLayoutLinear(kAxisY, 3);
    column->margins[0].value = 30.0f;
    column->margins[1].value = 20.0f;
    column->margins[2].value = 20.0f;
    column->margins[3].value = 20.0f;
    AddGapItem(column, 1.0f);
    auto* row = AddLayoutItem(column, new cLayoutLinear(kAxisX, 3), kPolicyPref, kPolicyPref);
    AddWidgetItem(row, mImport, kPolicyPref, kPolicyPref);
    AddGapItem(row, 0.8f);
    AddWidgetItem(row, mExport, kPolicyPref, kPolicyPref);
    AddGapItem(column, 1.0f);
    SetLayout(column);
}

// mSong is set just between the end of reading and the start of adding, chiefly while the tempo
// question is open. If the panel goes away then, the song is freed here; otherwise the pointer is
// null and the delete does nothing.
cSongToolsPanelMIDIFile::~cSongToolsPanelMIDIFile() { delete mSong; }

void cSongToolsPanelMIDIFile::OnStateChange()
{
    // Without views in the roll's model there is nothing to export.
    mExport->SetEnabled(mDialogue->GetSongRoll()->GetModel().GetViewCount() > 0);
}

bool cSongToolsPanelMIDIFile::Draw(cDrawList& list)
{
    cTextBatch& text = list.GetTextBatch();
    const cRect& panel = GetRect();
    const cRect& import = mImport->GetRect();
    const cRect& exportRect = mExport->GetRect();
    const float centreX = 0.5f * (panel.xMin + panel.xMax);
    const cFontHandle note = cFontHandle::CopyWithSize(list.fontHandle, kNoteSize);
    // Centred in the space between the panel's top edge and the buttons, so it follows the layout.
    text.DrawTextAligned(centreX, 0.5f * (panel.yMin + import.yMin), list.depth, note, kTextColour,
                         kTextAlignCentreX | kTextAlignCentreY,
                         "You can set MIDI controller mappings on the MANAGE/MIDI page.");
    const float importX = 0.5f * (import.xMin + import.xMax);
    text.DrawTextAligned(importX, import.yMax + 10.0f, list.depth, note, kTextColour, kTextAlignCentreX,
                         "Imported events are");
    text.DrawTextAligned(importX, import.yMax + 24.0f, list.depth, note, kTextColour, kTextAlignCentreX,
                         "appended to the song.");
    // Halfway between the two buttons, rounded down to a whole coordinate so that the line, one
    // unit wide, starts on it.
    const float lineX = std::floor(0.5f * (import.xMax + exportRect.xMin));
    list.FillRect({lineX, import.yMin + 1.0f, lineX + 1.0f, panel.yMax - 12.0f}, kLineColour);
    return false;
}

intptr_t cSongToolsPanelMIDIFile::OnButton(intptr_t, cWidgetButton* button)
{
    // A question, browser or job is still pending. Starting another would overwrite mMode and the
    // paths its callback relies on.
    if (mMode != kIdle)
        return 0;
    mDialogue->Close();
    if (button->GetTag() == kImport)
        StartImport();
    else
        StartExport();
    return 0;
}

void cSongToolsPanelMIDIFile::StartImport()
{
    cTrackList* tracks = mDialogue->GetTrackList();
    // Taken before anything is added, because EventsAdded later selects the new parts from this
    // position on. Without a track list it is 0.
    mSongLength = tracks ? tracks->GetSongLength() : 0;
    // At step -1 there is no undo history to lose, so the question is skipped.
    if (mDialogue->GetSongRoll()->GetModel().GetCurrentStep() == -1)
    {
        OpenImportBrowser();
        return;
    }
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    if (!alert)
        return;
    // Keeps the buttons from starting a second operation until OnHistoryAnswer runs.
    mMode = kAskingHistory;
    alert->Reset(kQuestionStyle);
    alert->SetName("Import MIDI File");
    alert->firstLine.AssignCStr("Importing a MIDI file will clear your undo history.");
    alert->secondLine.AssignCStr("Are you sure?");
    alert->SetButton(kAlertCancel, "Cancel");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cSongToolsPanelMIDIFile::OnHistoryAnswer));
}

intptr_t cSongToolsPanelMIDIFile::OnHistoryAnswer(int32_t button, cWidget*)
{
    // Any answer but OK ends the import here with nothing changed; the history itself is cleared
    // later, in AddEvents.
    mMode = kIdle;
    if (button == kAlertOK)
        OpenImportBrowser();
    return 0;
}

void cSongToolsPanelMIDIFile::OpenImportBrowser()
{
    mMode = kIdle;
    if (!HasProject())
        return;
    cEditorHost::cFileRequest request;
    request.title = "Import MIDI File";
    request.button = "Import";
    request.folder = kFolder;
    // Set before the browser opens, since OnFileChosen decides by the mode what to do with the
    // file. If the browser can't be opened, no callback is awaited and the mode goes back to idle.
    mMode = kReading;
    if (!GetEditorHost().ChooseMIDIFile(request, cDelegate(this, &cSongToolsPanelMIDIFile::OnFileChosen)))
        mMode = kIdle;
}

void cSongToolsPanelMIDIFile::StartExport()
{
    if (!HasProject())
        return;
    cGenStringFixed<260> proposed;
    // A project named "Demo" starts out as "User/MIDI Files/Demo.mid", and MakeUniqueFileName then
    // works on that name in place.
    proposed.Printf("%s/%s.mid", kFolder, ProjectName());
    MakeUniqueFileName(proposed, true);
    cEditorHost::cFileRequest request;
    request.title = "Export MIDI File";
    request.button = "Export";
    request.folder = kFolder;
    request.fileName = proposed.CStr();
    request.save = true;
    mMode = kExporting;
    if (!GetEditorHost().ChooseMIDIFile(request, cDelegate(this, &cSongToolsPanelMIDIFile::OnFileChosen)))
        mMode = kIdle;
}

intptr_t cSongToolsPanelMIDIFile::OnFileChosen(int32_t result, const void* chosen)
{
    const auto* choice = static_cast<const cEditorHost::cFileChoice*>(chosen);
    // Any result but 1, or no choice at all, ends the operation before a path is stored.
    if (result != 1 || !choice)
    {
        mMode = kIdle;
        return 0;
    }
    // Kept in the panel because the status texts, the alerts and the "Show File" answer need the
    // paths after this callback has returned.
    mPath.AssignCStr(choice->path);
    mShownPath.AssignCStr(choice->shownPath);
    cGenStringFixed<300> status;
    if (mMode == kReading)
    {
        status.Printf("Reading '%s'", FileName());
        RunJob(new cJobImportOpen(mPath.CStr()), kFileOverlay, "Importing MIDI File", status.CStr());
    }
    else if (mMode == kExporting && HasProject())
    {
        status.Printf("Writing '%s'", FileName());
        // The project was checked before the browser opened and is checked again just above, as it
        // may have gone while the user was choosing. The job copies its strings, so it doesn't
        // read the panel from the job thread.
        RunJob(new cJobExport(mPath.CStr(), mShownPath.CStr(), ProjectName()), kFileOverlay, "Exporting MIDI File",
               status.CStr());
    }
    else
        mMode = kIdle;
    return 0;
}

void cSongToolsPanelMIDIFile::RunJob(cWidgetProgress::cJob* job, int32_t flags, const char* title, const char* status)
{
    cWidgetProgress* overlay = GetEditorHost().GetProgress();
    if (!overlay)
    {
        // No screen to wait behind: the work is done here.
        job->Run(nullptr);
        // Same path as with an overlay, including the deletion of the job, so the caller must not
        // touch the job after RunJob in either case. For an import the nested calls run reading
        // and adding to the end before the first RunJob returns.
        OnJobDone(job, nullptr);
        return;
    }
    overlay->Setup(flags);
    overlay->SetName(title);
    cWidgetProgress::SetStatusText(status);
    overlay->SetJob(job);
    overlay->Start(cDelegate(this, &cSongToolsPanelMIDIFile::OnJobDone));
}

intptr_t cSongToolsPanelMIDIFile::OnJobDone(cWidgetProgress::cJob* job, cWidgetProgress*)
{
    // The mode also tells which class the job has, so the casts below hold just as long as mMode
    // isn't changed while a job runs.
    switch (mMode)
    {
    case kReading:
        FileRead(static_cast<cJobImportOpen*>(job));
        break;
    case kAdding:
    {
        const auto* import = static_cast<cJobImport*>(job);
        EventsAdded(import->result, import->report);
        break;
    }
    case kExporting:
        FileWritten(static_cast<cJobExport*>(job));
        break;
    default:
        break;
    }
    // Done for every mode. FileRead may have started the next job by now, but this parameter still
    // points to the finished one.
    delete job;
    return 0;
}

void cSongToolsPanelMIDIFile::FileRead(cJobImportOpen* job)
{
    // The panel takes the song over and clears the job's pointer, because the job is deleted when
    // this returns while the song is needed for the tempo question and the adding.
    mSong = job->song;
    job->song = nullptr;
    if (!mSong)
    {
        mMode = kIdle;
        ShowAlert("Import Failed", job->error.CStr());
        return;
    }
    const float songTempo = gTransport.tempo.load();
    const int32_t songBeats = gTransport.beatsPerBar.load();
    const bool songHasParts = mDialogue->GetSongRoll()->GetModel().GetViewCount() > 0;
    // 120.0 against 120.05 BPM counts as the same tempo, 120.0 against 121.0 does not. Of the time
    // signature just the numerator is compared, as the song keeps beats per bar.
    const bool differs = std::fabs(songTempo - mSong->tempo) > kSameTempo || songBeats != mSong->numerator;
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    // The question is worth asking only when the song has parts and the two disagree. In an empty
    // song, or with no alert to ask through, the file's tempo is used.
    if (!songHasParts || !differs || !alert)
    {
        UseFileTempo();
        AddEvents();
        return;
    }
    mMode = kAskingTempo;
    alert->Reset(0);
    alert->SetName("Tempo/Time Signature");
    alert->firstLine.Printf("The current song is %d/4 %.1f BPM but the file", int(songBeats), double(songTempo));
    alert->secondLine.Printf("is %d/4 %.1f BPM.  Which would you like to use?", int(mSong->numerator),
                             double(mSong->tempo));
    cGenStringFixed<32> label;
    label.Printf("%d/4 %.1f BPM", int(songBeats), double(songTempo));
    // The Cancel button carries the song's own values and OK the file's. Neither stops the import.
    alert->SetButton(kAlertCancel, label.CStr());
    label.Printf("%d/4 %.1f BPM", int(mSong->numerator), double(mSong->tempo));
    alert->SetButton(kAlertOK, label.CStr());
    alert->Show(cDelegate(this, &cSongToolsPanelMIDIFile::OnTempoAnswer));
}

intptr_t cSongToolsPanelMIDIFile::OnTempoAnswer(int32_t button, cWidget*)
{
    if (button == kAlertOK)
        UseFileTempo();
    // Reached for both answers: keeping the song's tempo still adds the events.
    AddEvents();
    return 0;
}

void cSongToolsPanelMIDIFile::UseFileTempo()
{
    if (mSong)
        ApplyMIDIFileTempo(*mSong);
}

void cSongToolsPanelMIDIFile::AddEvents()
{
    mMode = kAdding;
    cSongRoll* roll = mDialogue->GetSongRoll();
    // Cleared this late so that a cancelled browser or an unreadable file leaves the undo history
    // intact. It has to happen before the job changes the tracks that the history refers to.
    roll->GetModel().ClearHistory();
    roll->OnSongToolsClosed();
    cMIDIFileSong* song = mSong;
    // Ownership moves to the job. Left set, the pointer would be deleted a second time by the
    // destructor.
    mSong = nullptr;
    RunJob(new cJobImport(song), kAddingOverlay, "Importing MIDI File", "Adding new events");
}

// The roll shows the song with the new parts selected before it frames them.
// What the song had no room for is told on the alert.
void cSongToolsPanelMIDIFile::EventsAdded(bool result, const cMIDIFileImportReport& report)
{
    mMode = kIdle;
    // Done before the result is looked at: even when the import fails, the file's tempo may
    // already have been applied, and the roll has to show the tracks as they now are.
    MarkProjectModified();
    cSongRoll* roll = mDialogue->GetSongRoll();
    roll->SetTrackList(mDialogue->GetTrackList(), true);
    // Uses the length from before the import. If the song ended at 64, the selection starts at 64.
    roll->GetModel().SelectFrom(float(mSongLength));
    roll->OnSongToolsClosed();
    cGenStringFixed<300> text;
    if (!result)
    {
        text.Printf("Could not import '%s'.", FileName());
        ShowAlert("Import Failed", text.CStr());
        return;
    }
    mDialogue->Close();
    // The mode is idle again by now, so a listener may start another operation.
    importedDelegate.Invoke(this);
    text.Printf("Imported '%s'", FileName());
    GetEditorHost().ShowStatusMessage(text.CStr(), kImportedSeconds);
    cGenStringFixed<256> leftOut;
    // A successful import can still have left things out; Describe returns true when there is
    // something to tell.
    if (report.Describe(leftOut))
        ShowAlert(cMIDIFileImportReport::kTitle, leftOut.CStr());
}

void cSongToolsPanelMIDIFile::FileWritten(const cJobExport* job)
{
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    if (!job->result)
    {
        mMode = kIdle;
        // A system error gets the dedicated write alert, which receives the path and the error
        // code. Other failures come with a text from the export itself.
        if (job->writeError != 0)
            ShowWriteFailure(GetEditorHost().GetAlert(), kResultStyle, "Export Failed", "the MIDI file", job->path,
                             job->writeError);
        else
            ShowAlert("Export Failed", job->error.CStr());
        return;
    }
    mDialogue->Close();
    // The mode is still kExporting here and stays so until the alert is answered, or is reset just
    // below when there is no alert.
    exportedDelegate.Invoke(this);
    if (!alert)
    {
        mMode = kIdle;
        return;
    }
    alert->Reset(kResultStyle);
    cGenStringFixed<300> title;
    title.Printf("Exported '%s'", FileName());
    alert->SetName(title.CStr());
    alert->firstLine.Printf("File was saved to '%s'.", job->shownPath.CStr());
    alert->SetButton(kAlertOther, "Show File");
    alert->SetButton(kAlertOK, "OK");
    alert->Show(cDelegate(this, &cSongToolsPanelMIDIFile::OnExportAnswer));
}

intptr_t cSongToolsPanelMIDIFile::OnExportAnswer(int32_t button, cWidget*)
{
    mMode = kIdle;
    if (button != kAlertOther)
        return 0;
    cGenStringFixed<1024> folder;
    // mPath is joined to the documents folder, and then the file name is stripped, so the folder
    // holding the file is opened. If the joined path can't be built, nothing opens.
    folder.AssignCStr(GetDocumentsFolderPath());
    if (!PathAppend(folder, mPath))
        return 0;
    folder.RemoveTrailingSeparator();
    PathStripToDirectory(folder);
    GetEditorHost().OpenFolder(folder.CStr());
    return 0;
}

// A failure or a note after the work: one text, on two lines where it is long.
void cSongToolsPanelMIDIFile::ShowAlert(const char* title, const char* text)
{
    cWidgetAlert* alert = GetEditorHost().GetAlert();
    if (!alert)
        return;
    alert->Reset(kResultStyle);
    alert->SetName(title);
    alert->SetText(text);
    alert->SetButton(kAlertOK, "OK");
    // An empty delegate, because no step waits for the answer. The callers have already set the
    // mode to idle.
    alert->Show(cDelegate());
}

// The path after its last separator.
const char* cSongToolsPanelMIDIFile::FileName() const
{
    // The result points into mPath and holds until mPath is assigned again. "User/MIDI
    // Files/Demo.mid" gives "Demo.mid", and a path without a slash is returned whole.
    const char* name = mPath.CStr();
    for (const char* c = name; *c; ++c)
        if (*c == '/')
            name = c + 1;
    return name;
}
