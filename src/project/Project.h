#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/AudioEvent.h"
#include "base/GenString.h"
#include "base/IntrusiveList.h"
#include "base/SaveGeneration.h"
#include "project/AutoSave.h"
#include "project/DocumentCheck.h"
#include "project/FolderMet.h"
#include "project/KeptVersions.h"
#include "project/LoadResult.h"
#include "project/ProjectLock.h"
#include "project/SaveVersions.h"
#include "project/TrackMap.h"

class cCommitGroup;
class cInstrument;
struct cSaveManifest;
class cMIDIMessage;
class cSampleRelocator;
class cSaveReading;
class cSequencer;
namespace Base
{
class cSerialise;
}
namespace File
{
class cFileSystem;
}

// The song, the instruments of the 16 slots, each slot's MIDI input channel
// and transposes, and where the user was: the unit the user creates, saves and
// loads. On disk a folder "<name>.prj" in the "Doc" mount holding
// "Package.prj", "Package.sng", the instruments' banks and samples.
//
// Load, Save and Export run on the job thread; everything else on the main
// thread, except the MIDI sink, which runs on the audio thread while the
// project is active.
class cProject : public Base::cIntrusiveListItem<cProject, 1>
{
public:
    static constexpr float kFileVersion = kProjectFileVersion;
    static constexpr int32_t kSlotCount = 16;
    static constexpr int32_t kMaxTranspose = 11;
    static constexpr int32_t kMaxMIDIInTranspose = 36;

    // Serialise directions.
    enum : int32_t
    {
        kRead = 1,
        kWrite = 2,
    };

    // Main-menu pages a project returns to.
    enum : int32_t
    {
        kPageSong = 0,
        kPageSetup = 1,
        kPageInstrument = 2,
    };

    cProject();
    // Unloads.
    ~cProject();
    cProject(const cProject&) = delete;
    cProject& operator=(const cProject&) = delete;

    // A new project at the path with the default instruments: the mixer,
    // the pads and four synthesizers. fresh goes to each package (1 when the
    // user asked for a new project).
    void NewDefault(const cGenString& path, int32_t fresh);
    // NewDefault in a new untitled folder of its own (fresh 0), made and
    // held from this moment (MakeNewUntitledProject, checkFirst as there).
    // Where none can be made (no name free, a read-only folder, a full
    // disk) the project, "Untitled", has no folder, so it is never saved
    // over one of the user's: its failure is kNoFolder and its error text
    // says why, until Save As gives it one.
    void NewUntitled(bool checkFirst);
    // NewUntitled's project, "Untitled", its folder not made yet: the one a
    // start begins with, which the recent project replaces before anyone
    // works on it, so that no folder is made, held and removed for a
    // project the user never sees.
    void NewUntitledUnmade();
    // For the project NewUntitledUnmade made, still without a folder: the
    // folder NewUntitled makes (Untitled-01.prj and on), made and held now,
    // or its failure kNoFolder as there; its content stays. Nothing for any
    // other project.
    void MakeUntitledFolder();
    // Takes the folder a new project named by the user goes into: a new
    // one made and held as one step, or the existing project the user chose
    // to overwrite, held from now on. False, with the refusal's text, when
    // another run has that one open or the folder cannot be made; the
    // project stays as it was.
    bool TakeFolderForNew(const cGenString& folder, cProjectLock& lock);
    // After NewDefault at the folder TakeFolderForNew took: the project holds
    // it to its end, and meets the last save there, so that its close keeps
    // the new work beside that save as an auto-save the next start offers.
    void HoldNewFolder(cProjectLock&& lock);
    // Loads a project folder: the packages' banks, "Package.prj" and the
    // song, all of the last save, or of the save before (the ".bak" files).
    // Where a document of that save does not read, or is not as the save's
    // record says it wrote it (SaveVersions.h), the other save is opened if
    // it is whole, else each document from the first save that holds it as
    // written, else as found; either way the load warning says so
    // (SaveReading.h), and Save keeps what opened in the last save's place:
    // a close too, where it is no save on the disk as it is, or once it is
    // changed. A document a newer version wrote fails the load: nothing
    // opens. The auto-save generation takes the folder's auto-save whole or
    // not at all (AutoSave.h), the one named by autoSave or, named by none,
    // the one there, and the project then counts as modified. Loading a
    // save, autoSave names the auto-save the user chose it over: once the
    // save has opened, it is kept aside and its files go (AutoSave.h). The
    // folder is taken for this run before anything is read (ProjectLock.h):
    // one another run has open fails the load (eFailure::kOpenElsewhere),
    // the record as it was. A folder that holds no save yet (a New never
    // saved, or whose first save a kill cut short before its commit: nothing
    // but the program's locks and temporaries, which the sweep takes by its
    // rules) opens as the new project New made there, which its first save
    // goes into. A save of the folder that was cut short is finished first. On
    // failure the error text says why. A bank that does not load fails
    // nothing: the project loads without it and the load warning says why.
    // Run by a job that is asked to stop (a close), it stops between its
    // steps, leaves the record unloaded and says it was stopped.
    eLoadResult Load(const cGenString& folder, eGeneration generation = eGeneration::kLastSave,
                     const cGenString& autoSave = cGenString());
    // Ends a load that was asked to stop, as Load does, also one stopped
    // before the folder was read (an archive's unpack): what was read goes,
    // so that nothing, the exit's auto-save above all, takes a half-read
    // project for the project. Always false.
    bool StopLoad();
    // Writes the project into its own folder or a new one (then copying its
    // samples along), the last save or an auto-save: an auto-save writes the
    // same documents in an auto-save's commit group, which puts each under
    // its name plus ".as" (CommitGroup.h), and its manifest (AutoSave.h),
    // made over the last save this run met, leaving the last save as it was.
    // A save replaces the auto-save this run took or wrote, and keeps any
    // other aside first (KeptVersions.h), saying so. A folder another run has open is not written
    // (kOpenElsewhere); one saved into becomes this run's. The folder's files
    // are replaced together or not at all; a save's record of them goes in
    // the same commit (SaveManifest.h), and the last save becomes the save
    // before only where it is the one this run opened whole or wrote,
    // unchanged since; any other is kept aside, the save before staying, and
    // a save before that no record vouched its last save over goes aside too.
    // True only when every file was written; otherwise the error text says
    // what was not, the folder's files stay as they were and the project
    // stays modified. A project saved into a new folder lets go of the one
    // it leaves, which goes when it holds no save (a new project's).
    bool Save(const cGenString& folder, eGeneration generation);
    // A self-contained copy in a new folder: every sample gathered into it,
    // paths stored relative to it. The project's own path, name and modified
    // flag stay.
    bool Export(const cGenString& folder);
    // Reads "Package.prj" (direction kRead) or writes it safely (kWrite)
    // with the instruments' sample paths passed through the relocator; the
    // version read, or 6.0 written, goes to version when given.
    bool Serialise(File::cFileSystem* fileSystem, const cGenString& path, int32_t direction,
                   cSampleRelocator* relocator, float* version);
    // Connects the project to the output, MIDI input and the screens.
    void Activate();
    // Disconnects it; an untouched new project's folder, which holds nothing
    // but its lock, goes.
    void Deactivate();
    // Destroys every instrument and clears the song.
    void Unload();

    // The MIDI sink (audio thread): turns one message from a device slot into
    // an event and routes it to the instruments and the sequencer.
    void HandleMIDIMessage(const cMIDIMessage& message, int32_t source);
    void SendEventToAllSlots(const cAudioEvent& event);
    // Omni: to the main menu's selected slot; else to the event channel's slots.
    void RouteEvent(const cAudioEvent& event, bool omni);
    void PostEventToInstrument(const cAudioEvent& event, cInstrument* instrument);
    // The instrument properties page: releases the slot's live notes first.
    void SetMIDIInChannel(int32_t slot, int32_t channel);

    bool IsActive() const { return mActive != 0; }
    bool FolderHasSamples() const;

    const cGenString& GetPath() const { return mPath; }
    const cGenString& GetName() const { return mName; }
    const cGenString& GetErrorText() const { return mErrorText; }
    // Why the last save or load failed, where the program can tell.
    enum class eFailure : uint8_t
    {
        kOther,
        // Another save of the folder was at work (this program's, another
        // instance's, another computer's): it may be tried again once ended.
        kSaveAtWork,
        // Another run wrote the folder's auto-save since this one read it, or
        // since it was offered.
        kNewerAutoSave,
        // The disk, or the room the user is allowed, is full: freeing some
        // helps, or Save As onto another disk.
        kNoSpace,
        // Another run has the project open (ProjectLock.h): nothing of it
        // was read or written.
        kOpenElsewhere,
        // The folder's last save is not the one this run read or wrote (a
        // run on a mount without locks saved it): an auto-save made over
        // another would never be offered, so none is written.
        kUnmetLastSave,
        // The project has no folder: none could be made for it (a read-only
        // folder, a full disk, a quota), or a save named none. Only Save As
        // keeps its work.
        kNoFolder,
        // The project's folder may not be written: the user has no right
        // to, or it lies on a read-only mount. Only Save As keeps its work.
        kNotWritable,
    };
    eFailure GetFailure() const { return mFailure; }
    // No answer can come (the session ends): the next auto-save keeps the
    // changes beside a last save another window made since this run met
    // one, as made over the one it met, instead of refusing (kUnmetLastSave).
    void KeepBesideAnotherWindowsSave() { mBesideAnotherWindowsSave = true; }
    // What the last successful load left out (a bank that did not load, the
    // part of a MIDI song the song had no room for), and the title it is told
    // under; empty when nothing.
    const cGenString& GetLoadWarning() const { return mLoadWarning; }
    const cGenString& GetLoadWarningTitle() const { return mLoadWarningTitle; }
    cTrackMap& GetTrackMap() { return mTrackMap; }
    int32_t GetRestoreUIPage() const { return mRestoreUIPage; }
    int32_t GetRestoreInstrumentIndex() const { return mRestoreInstrumentIndex; }
    // Clamped to -11..11.
    void SetTranspose(int32_t semitones);
    int32_t GetTranspose() const { return mTranspose.load(std::memory_order_relaxed); }
    // Clamped to -36..36; a slot outside 0..15 changes nothing.
    void SetMIDIInTranspose(int32_t slot, int32_t semitones);
    int32_t GetMIDIInTranspose(int32_t slot) const;
    int32_t GetSaveVersion() const { return mSaveVersion; }
    // Holds what its last save does not: edits, or an auto-save it was read
    // from or written to.
    bool IsModified() const { return mModified.load() || mMet.aheadOfLastSave; }
    // Edited since it was read or last written: only then has a close
    // anything to write.
    bool HasUnwrittenChanges() const { return mModified.load(); }
    // Cleared, the project is as its last save.
    void SetModified(bool modified)
    {
        mModified.store(modified);
        mMet.aheadOfLastSave = mMet.aheadOfLastSave && modified;
    }
    std::atomic<bool>& GetModifiedFlag() { return mModified; }
    // The last event made from MIDI input and how many there have been: read
    // the counter, then the event.
    uint32_t GetMIDIEventCounter() const { return mMIDIEventCounter.load(std::memory_order_acquire); }
    cAudioEvent GetLastMIDIEvent() const { return mLastMIDIEvent; }

private:
    bool ReadFile(File::cFileSystem* fileSystem, const cGenString& path, cSampleRelocator* relocator, float* version);
    bool WriteFile(File::cFileSystem* fileSystem, const cGenString& path, cSampleRelocator* relocator);
    bool Fail(const char* text, bool& ok);
    bool ImportSongFromMIDIFile(cGenString& error);
    // The first warning of a load stays; later ones are left out.
    void SetLoadWarning(const char* title, const cGenString& warning);
    void LoadSong(cSequencer& sequencer, File::cFileSystem& documents, cSaveReading& reading);
    bool LoadProjectData(cSaveReading& reading, cSampleRelocator& relocator);
    // A load at work: the folder's saves as it read them, each judged by
    // its record, and what it meets, the project's where the load ends.
    struct sLoading
    {
        cSaveVersions saves;
        sFolderMet met;
    };
    bool ReadFolder(const cGenString& folder, eGeneration generation, const cGenString& autoSave);
    bool OpenNeverSaved(const cGenString& folder);
    bool ReadAutoSave(const cAutoSave::sState& taking, cSampleRelocator& relocator, sLoading& loading);
    bool ReadKept(const cGenString& name, const cKeptVersions& kept, cSampleRelocator& relocator, sLoading& loading);
    void NameKeptVersions();
    bool ReadOneSave(eGeneration wanted, cSampleRelocator& relocator, sLoading& loading);
    // The save opened whole.
    bool EndWholeRead(eGeneration opened, sLoading& loading);
    // Told under title, or else under the damaged save's own.
    bool EndDamagedRead(eGeneration wanted, const cGenString& text, sLoading& loading, const char* title = nullptr);
    bool RefuseNewerSave();
    bool ReadDocuments(cSaveReading& reading, cSampleRelocator& relocator);
    bool ReadProjectFile(cSaveReading& reading, cSampleRelocator& relocator);
    void RestartRead();
    // A read that opened a project: its name, and a track for each instrument.
    bool EndRead();
    void TellOtherSave(const char* title, const cGenString& text);
    bool CheckAutoSaveToTake(const cGenString& autoSave, cAutoSave::sState& taking);
    bool TookAutoSave(const cAutoSave::sState& taken, sLoading& loading);
    void KeepDeclinedAutoSave(const cGenString& declined);
    void KeepOtherAutoSavesAside(const cAutoSave::sMet& taken);
    bool FinishInterruptedSave(const cGenString& folder);
    // The refusal of a load or a save, its text's "%s" the project's name,
    // and a second "%s", where it has one, the detail.
    void Refuse(eFailure failure, const char* format, const cGenString& folder, const char* detail = "");
    // Another run holds the folder: its holder named where it can be.
    void RefuseOpenElsewhere(const cGenString& folder);
    // The same for a folder inside held, the project another run has open
    // (a "Doc" path); false.
    bool RefuseInsideHeld(const std::string& held);
    bool KeepAside(cKeptVersions& kept, cKeptVersions::sVersion& version, const char* what);
    bool IsLastSaveMet(const cGenString& folder);
    // Save's parts: the folder it may write, then its writing, recording
    // and committing, then the folder taken as the project's.
    File::cFileSystem* TakeFolderToSave(const cGenString& folder, cProjectLock& lock, cGenStringFixed<260>& native);
    bool MayWriteInto(const cGenString& folder, const cCommitGroup& group, bool autoSave);
    bool WriteSave(File::cFileSystem& documents, const cGenString& folder, const cGenStringFixed<260>& native,
                   eGeneration generation, bool& songSaved, sFolderMet& written);
    bool WriteAutoSave(File::cFileSystem& documents, const cGenString& folder, cCommitGroup& group, bool& songSaved,
                       sFolderMet& written);
    bool WriteDocuments(File::cFileSystem& documents, const cGenString& folder, bool& ok);
    void EnterSavedFolder(const cGenString& folder, bool named, cProjectLock& lock);
    bool RecordSave(const cGenString& folder, cCommitGroup& group, cKeptVersions& kept, cSaveManifest& record);
    bool Rotate(const cGenString& folder, cCommitGroup& group, cKeptVersions& kept);
    bool KeepAsideWhatTheCommitMoves(const cGenString& folder, cCommitGroup& group,
                                     std::vector<struct sProjectVersion>& kept);
    bool KeepLastSaveAside(cKeptVersions& kept, cKeptVersions::sVersion& lastSave,
                           const std::vector<struct sProjectVersion>& others);
    void TellKeptAside(const cGenString& folder);
    static sLoading MeetFolder(const cGenString& folder);
    // Takes the folder for this run (ProjectLock.h) into lock unless the
    // project holds it already; false, with the refusal's text, when another
    // run has it open.
    bool TakeFolder(const cGenString& folder, cProjectLock& lock);
    File::cFileSystem* BeginWriting(const cGenString& folder);
    bool WriteSong(const cGenString& folder, const char* failure, bool& ok);
    // A write into the folder failed with the system's error: the save says
    // that cause, and knows a lasting one.
    void TellWriteError(int error);
    void TellFolderError(int error);
    bool CopySample(File::cFileSystem& documents, const cGenString& from, const cGenString& to, bool& ok);
    // A save under a new name: the old folder's top-level WAV files (unless
    // the new folder lies inside it) and every sample the relocator moved.
    void CopyRelocatedSamples(const cGenString& folder, const cSampleRelocator& relocator, bool& ok);
    void ReadInstrument(Base::cSerialise& serialise, cSampleRelocator* relocator, int32_t& index);
    void WriteInstruments(Base::cSerialise& serialise, cSampleRelocator* relocator);
    // NewDefault's project, but for the folder's hold and the screens.
    void MakeDefault(const cGenString& path, int32_t fresh);
    void CreateDefaultInstruments(int32_t fresh);
    void AttachMixerToOutput(bool attach);
    void DeleteFolderWhenEmpty();
    void HoldUntitledFolder(bool made, cProjectLock&& lock, int error);
    void SetPath(const cGenString& path);

    cGenStringFixed<260> mPath;
    // Where a load reads the documents: the folder, or a kept version's.
    cGenStringFixed<260> mReadFrom;
    cTrackMap mTrackMap;
    int32_t mRestoreUIPage = 0;
    int32_t mRestoreInstrumentIndex = 0;
    cGenStringFixed<128> mName;
    cGenStringFixed<256> mErrorText;
    cGenStringFixed<256> mLoadWarning;
    cGenStringFixed<64> mLoadWarningTitle;
    std::atomic<int32_t> mTranspose{0};
    std::atomic<int32_t> mMIDIInTransposes[kSlotCount] = {};
    int32_t mSaveVersion = 0;
    uint8_t mActive = 0;
    eFailure mFailure = eFailure::kOther;
    std::atomic<bool> mModified{false};
    // What this run met of its folder: set whole where a load or a save
    // ends (FolderMet.h).
    sFolderMet mMet;
    // What the save at work kept aside, in the bar's words; empty for none.
    std::vector<const char*> mKeptAside;
    bool mBesideAnotherWindowsSave = false;
    // Made by NewUntitledUnmade, its folder not made yet.
    bool mUntitledUnmade = false;
    // The folder this run has open as this project's: from before its load
    // reads anything, or from its first save into it, to the project's end.
    cProjectLock mFolderLock;
    cAudioEvent mLastMIDIEvent;
    std::atomic<uint32_t> mMIDIEventCounter{0};
};
