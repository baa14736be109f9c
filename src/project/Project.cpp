/*
 * Creates, activates and tears down the project, leaving its reading and writing aside. Each way
 * of making a new one goes through NewDefault, which lets go of the old folder and has MakeDefault
 * unload everything before it builds the default song and instruments. The folder's lock is handed
 * over only afterwards, as NewDefault releases whatever is held. Activate connects the finished
 * project to output, screens and MIDI, and Deactivate undoes this while the path is still known.
 */
#include "project/Project.h"

#include <algorithm>
#include <cerrno>

#include "audio/AudioDevicePort.h"
#include "audio/AudioLock.h"
#include "audio/AudioManager.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/InstrumentSlotTable.h"
#include "base/CriticalSection.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "midi/MIDIManager.h"
#include "mixer/Mixer.h"
#include "platform/GlobalSettingValues.h"
#include "project/ProjectFolders.h"
#include "project/ProjectHost.h"
#include "project/ProjectSlots.h"
#include "sequencer/Sequencer.h"

namespace
{
// A new project's name before it has a folder.
constexpr const char* kUntitledName = "Untitled";

struct cDefaultInstrument
{
    int32_t slot;
    const char* package;
    const char* name;
};

// The mixer must sit in slot 0, where the output and the unload look for it. Slot 1 is the one
// MakeDefault selects for the user's return.
constexpr cDefaultInstrument kDefaultInstruments[] = {
    {0, "Mixer", "Mixer"}, {1, "VRX", "VRX"},     {2, "Kest", "Kest 1"},
    {3, "Kest", "Kest 2"}, {4, "Kest", "Kest 3"}, {5, "Kest", "Kest 4"},
};

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

// Held for the whole of an unload, around the audio manager's lock.
class cScopedFrameLock : public cScopedLockIfAny
{
public:
    cScopedFrameLock() : cScopedLockIfAny(GetProjectHost().GetFrameLock()) {}
};
} // namespace

cProject::cProject() = default;

cProject::~cProject() { Unload(); }

void cProject::SetTranspose(int32_t semitones)
{
    // Relaxed order is enough, as no other data is published through this value.
    mTranspose.store(std::clamp(semitones, -kMaxTranspose, kMaxTranspose), std::memory_order_relaxed);
}

void cProject::SetMIDIInTranspose(int32_t slot, int32_t semitones)
{
    if (slot >= 0 && slot < kSlotCount)
        mMIDIInTransposes[slot].store(std::clamp(semitones, -kMaxMIDIInTranspose, kMaxMIDIInTranspose),
                                      std::memory_order_relaxed);
}

int32_t cProject::GetMIDIInTranspose(int32_t slot) const
{
    return slot >= 0 && slot < kSlotCount ? mMIDIInTransposes[slot].load(std::memory_order_relaxed) : 0;
}

void cProject::SetPath(const cGenString& path)
{
    mPath.Assign(path);
    mName.Assign(path);
    GetProjectDisplayName(mName);
}

void cProject::NewDefault(const cGenString& path, int32_t fresh)
{
    // Must come before MakeDefault, whose Unload empties mPath and with it the only record of
    // which folder to remove.
    DeleteFolderWhenEmpty();
    // The folder is held again only where the caller made or took it
    // (HoldNewFolder); it holds no save or auto-save of this project.
    mFolderLock.Release();
    MakeDefault(path, fresh);
    GetProjectHost().ResetToSongView();
}

void cProject::MakeDefault(const cGenString& path, int32_t fresh)
{
    // Unload empties mPath before path is read, so path must not refer to the project's own.
    Unload();
    mPath.Assign(path);
    mName.Assign(PathGetFileName(mPath));
    PathRemoveExtension(mName);
    SetTranspose(0);
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        SetMIDIInTranspose(slot, 0);
    mSaveVersion = 0;
    mTrackMap.Reset();
    if (cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance())
        for (cInstrumentPackage* package = packages->GetFirst(); package; package = package->GetNext())
            package->Reload();
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->NewSong();
    CreateDefaultInstruments(fresh);
    // Comes after NewSong and the instruments, since the tracks belong to that song and there is
    // one for each filled slot.
    CreateMissingInstrumentTracks();
    mRestoreUIPage = kPageInstrument;
    mRestoreInstrumentIndex = 1;
}

void cProject::NewUntitled(bool checkFirst)
{
    cProjectLock lock;
    cGenStringFixed<260> path;
    const bool made = MakeNewUntitledProject(path, checkFirst, lock);
    // Taken at once, because the calls NewDefault makes may change errno before the failure is
    // told.
    const int error = errno;
    if (!made)
        path.AssignCStr("");
    NewDefault(path, 0);
    // The lock waits in the local until now: given to the project earlier, it would be released by
    // NewDefault.
    HoldUntitledFolder(made, std::move(lock), error);
}

void cProject::NewUntitledUnmade()
{
    NewDefault(cGenString(), 0);
    // Name and flag are set after NewDefault, which derives an empty name from the empty path and
    // clears the flag in Unload.
    mName.AssignCStr(kUntitledName);
    mUntitledUnmade = true;
}

void cProject::MakeUntitledFolder()
{
    if (!mUntitledUnmade || !mPath.IsEmpty())
        return;
    // Cleared before the attempt, so a failed one is not repeated by a later call.
    mUntitledUnmade = false;
    cProjectLock lock;
    cGenStringFixed<260> path;
    const bool made = MakeNewUntitledProject(path, false, lock);
    const int error = errno;
    if (made)
        SetPath(path);
    HoldUntitledFolder(made, std::move(lock), error);
    // A project not yet active needs nothing here, as Activate passes the path on itself.
    if (mActive)
        GetProjectHost().SetCurrentProjectPath(mPath.CStr());
}

// Where no folder could be made the project, "Untitled", has none, so it is
// never saved over one of the user's.
void cProject::HoldUntitledFolder(bool made, cProjectLock&& lock, int error)
{
    HoldNewFolder(std::move(lock));
    if (made)
        return;
    mName.AssignCStr(kUntitledName);
    mFailure = eFailure::kNoFolder;
    DescribeFolderNotMade(mErrorText, error);
}

void cProject::HoldNewFolder(cProjectLock&& lock)
{
    mFolderLock = std::move(lock);
    mMet = MeetFolder(mPath).met;
}

// A package that is not registered leaves its slots empty.
void cProject::CreateDefaultInstruments(int32_t fresh)
{
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    if (!packages)
        return;
    for (const cDefaultInstrument& entry : kDefaultInstruments)
    {
        cInstrumentPackage* package = packages->FindPackage(entry.package);
        cInstrument* instrument = package ? package->CreateInstrument(fresh) : nullptr;
        if (!instrument)
            continue;
        instrument->SetName(entry.name);
        SetInstrumentSlot(instrument, entry.slot, true);
    }
}

// The mixer of slot 0 is what "MainOut" plays.
void cProject::AttachMixerToOutput(bool attach)
{
    cAudioManager* audio = cAudioManager::Get();
    cMixer* mixer = GetMixer();
    if (!audio || !mixer)
        return;
    cAudioDevicePort* output = audio->GetOutputPort();
    // Never listed twice, whatever the order of the calls.
    output->RemoveListener(mixer);
    if (attach)
        output->AddListener(mixer);
}

void cProject::Activate()
{
    mActive = 1;
    AttachMixerToOutput(true);
    cProjectHost& host = GetProjectHost();
    host.ResetInstrumentSelector();
    // The setting overrides only the page; the remembered instrument is selected either way.
    if (gSettings.startOnProjectPage)
        host.SelectPage(kPageSetup, mRestoreInstrumentIndex);
    else
        host.SelectPage(mRestoreUIPage, mRestoreInstrumentIndex);
    host.SetCurrentProjectPath(mPath.CStr());
    host.ResetToSongView();
    if (cAudioManager* audio = cAudioManager::Get())
    {
        // The sink is called on the audio thread, so it is changed only under the audio lock. It
        // is set last, when the mixer and the screens are ready for events.
        cScopedAudioLock lock;
        audio->MIDISink = cDelegate(this, &cProject::HandleMIDIMessage);
    }
}

void cProject::Deactivate()
{
    // The sink goes first, so that no MIDI input can start a note after the instruments have been
    // stopped.
    if (cAudioManager* audio = cAudioManager::Get())
    {
        cScopedAudioLock lock;
        audio->MIDISink.Clear();
    }
    StopAllInstruments(kStopAllForChange);
    mActive = 0;
    if (cSequencer* sequencer = cSequencer::GetInstance())
    {
        cScopedLock lock(sequencer->GetLock());
        sequencer->Stop();
    }
    AttachMixerToOutput(false);
    GetProjectHost().ResetToSongView();
    // Relies on mPath, so Deactivate has to run before Unload.
    DeleteFolderWhenEmpty();
}

// Its lock let go first, as nothing is left in the folder to hold.
void cProject::DeleteFolderWhenEmpty()
{
    if (mPath.IsEmpty() || !HoldsNothingButALock(mPath))
        return;
    mFolderLock.Release();
    cProjectLock::DeleteWhenUnused(mPath);
}

// The frame lock is taken before the audio lock, and this order must be kept. The folder's lock is
// not released here; NewDefault does that, or the project's end.
void cProject::Unload()
{
    cScopedFrameLock frame;
    mPath.AssignCStr("");
    mName.AssignCStr("");
    if (cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance())
    {
        cScopedAudioLock lock;
        // Nothing may play a mixer that is about to go.
        AttachMixerToOutput(false);
        // The slots' channels are removed while the mixer still exists: the loop below starts at
        // slot 0 and so takes the mixer away first.
        if (cMixer* mixer = GetMixer())
            for (int32_t slot = 1; slot < kSlotCount; ++slot)
                if (cInstrument* instrument = slots->GetInstrument(slot))
                    mixer->RemoveChannels(instrument);
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            slots->SetSlot(slot, nullptr, true);
    }
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->ClearSong();
    // Reset after the song is cleared, so that a change marked along the way does not outlast the
    // unload.
    mModified.store(false);
    mMet = sFolderMet();
    mUntitledUnmade = false;
}

bool cProject::FolderHasSamples() const
{
    File::cFileSystem* documents = Documents();
    // A project without a folder, or a missing "Doc" mount, counts as having no samples.
    return documents && !mPath.IsEmpty() && FolderHoldsWavFiles(*documents, mPath);
}
