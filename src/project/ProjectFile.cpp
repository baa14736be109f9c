/*
 * Saves and loads a project's settings and instruments as one XML document. Serialise picks the
 * direction; reading fills the project's fields first, then hands the "Instr" entries one by one
 * to ReadInstrument, which builds an instrument and puts it in its slot. Afterwards an empty slot
 * 0 is given a mixer, and older documents have their mixer settings imported. Writing walks the
 * slot table under the same element names, so a name changed on one side must be changed on the
 * other.
 */
#include "project/Project.h"

#include <climits>
#include <cstring>
#include <strings.h>

#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/InstrumentSlotTable.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/JobQueue.h"
#include "base/SerialiseXML.h"
#include "project/LegacyMixerSettings.h"
#include "project/ProjectHost.h"
#include "project/ProjectSlots.h"

// "Package.prj": the "Root" element with "FileVersion" 6.0, "Transpose",
// "SaveVersion", "RestoreUIPage" and "RestoreInstrumentIndex", then
// "TrackMap" and "Instruments" with one "Instr" per occupied slot.

namespace
{
constexpr float kLegacyMixerVersion = 3.0f;
constexpr const char* kMixerType = "Mixer";

// Earlier names of today's packages.
void ApplyOldTypeNames(cGenString& type)
{
    if (strcasecmp(type.CStr(), "MixingDesk") == 0)
        type.AssignCStr(kMixerType);
    else if (strcasecmp(type.CStr(), "TriggerPad") == 0 || strcasecmp(type.CStr(), "VRX-16") == 0)
        type.AssignCStr("VRX");
}

bool IsMixerPackage(const cInstrumentPackage* package)
{
    return package && std::strcmp(package->GetName(), kMixerType) == 0;
}

// A load that brought no mixer still gets one: slot 0 is what the output
// and offline renders play.
void EnsureMixerInSlotZero()
{
    cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    if (!slots || !packages || slots->GetInstrument(0))
        return;
    if (cInstrument* desk = packages->CreateInstrument(kMixerType, 0))
    {
        desk->SetName(kMixerType);
        SetInstrumentSlot(desk, 0, true);
    }
}
} // namespace

// Any direction but kRead writes. The version is set only on success: the one found in the
// document after a read, kFileVersion after a write.
bool cProject::Serialise(File::cFileSystem* fileSystem, const cGenString& path, int32_t direction,
                         cSampleRelocator* relocator, float* version)
{
    if (!fileSystem)
        return false;
    if (direction == kRead)
        return ReadFile(fileSystem, path, relocator, version);
    if (!WriteFile(fileSystem, path, relocator))
        return false;
    if (version)
        *version = kFileVersion;
    return true;
}

bool cProject::ReadFile(File::cFileSystem* fileSystem, const cGenString& path, cSampleRelocator* relocator,
                        float* version)
{
    File::cFile* stream = fileSystem->Open(path, File::kModeRead, 0);
    if (!stream)
        return false;
    Base::cSerialiseXML serialise(kFileVersion, stream, 0);
    const bool begun = serialise.Begin();
    bool ok = begun;
    if (!begun)
        mErrorText.AssignCStr("The project file is corrupted.");
    else if (serialise.GetReadVersion() > kFileVersion)
    {
        mErrorText.AssignCStr("This project was saved with a newer version of Quilwright.");
        ok = false;
    }
    if (ok)
    {
        // Set before reading, so a document without these elements restores the setup page and
        // instrument 0, not what the previous project left.
        mRestoreUIPage = kPageSetup;
        mRestoreInstrumentIndex = 0;
        int32_t transpose = GetTranspose();
        serialise.SerialiseInt32("Transpose", &transpose, -kMaxTranspose, kMaxTranspose);
        SetTranspose(transpose);
        serialise.SerialiseInt32("SaveVersion", &mSaveVersion, INT32_MIN, INT32_MAX);
        serialise.SerialiseInt32("RestoreUIPage", &mRestoreUIPage, kPageSong, kPageInstrument);
        serialise.SerialiseInt32("RestoreInstrumentIndex", &mRestoreInstrumentIndex, 0, kSlotCount - 1);
        mTrackMap.Serialise(serialise);
        // A document without this node fails to load; one with the node but no entries is accepted
        // and goes on to the mixer steps.
        ok = serialise.BeginNode("Instruments", false);
    }
    if (ok)
    {
        if (serialise.BeginNode("Instr", false))
        {
            // A load asked to stop reads no further instrument, nor its samples.
            int32_t index = 0;
            // BeginNode already stands on the first entry, so that one is read before NextNode is
            // asked for another. A stop request ends the loop but not the load: the mixer steps
            // still run and the result is true.
            do
                ReadInstrument(serialise, relocator, index);
            while (!JobQueue::IsCancelRequested() && serialise.NextNode("Instr"));
            serialise.EndNode("Instr");
        }
        serialise.EndNode("Instruments");
        EnsureMixerInSlotZero();
        if (serialise.GetReadVersion() < kLegacyMixerVersion)
        {
            cLegacyMixerSettings legacy;
            if (ImportLegacyProjectMixer(serialise, legacy))
                ApplyLegacyProjectMixer(legacy);
        }
        if (version)
            *version = serialise.GetReadVersion();
    }
    if (begun)
        serialise.End();
    stream->Close(false);
    delete stream;
    return ok;
}

// One "Instr": its slot comes from "Index" (the previous entry's when
// missing); an entry outside the slots, of a type no package has, or that
// would put the mixer anywhere but slot 0 or anything else there, is skipped.
void cProject::ReadInstrument(Base::cSerialise& serialise, cSampleRelocator* relocator, int32_t& index)
{
    cGenStringFixed<32> type;
    serialise.SerialiseText("Type", &type);
    ApplyOldTypeNames(type);
    // The full range lets the check below see an odd value as written. An "Index" of -1 is
    // skipped, and a following entry without one still has -1 and is skipped as well.
    serialise.SerialiseInt32("Index", &index, INT32_MIN, INT32_MAX);
    if (index < 0 || index >= kSlotCount)
        return;
    int32_t midiInTranspose = GetMIDIInTranspose(index);
    serialise.SerialiseInt32("MIDIInTranspose", &midiInTranspose, -kMaxMIDIInTranspose, kMaxMIDIInTranspose);
    // Set before the package is looked up, so an entry whose type is unknown still leaves its
    // transpose on the slot.
    SetMIDIInTranspose(index, midiInTranspose);
    cInstrumentPackageRegistry* packages = cInstrumentPackageRegistry::GetInstance();
    cInstrumentPackage* package = packages ? packages->FindPackage(type.CStr()) : nullptr;
    // Mixer in slot 2 gives true != false and is skipped, VRX in slot 0 gives false != true and is
    // skipped; Mixer in slot 0 gives true != true and goes on.
    if (!package || IsMixerPackage(package) != (index == 0))
        return;
    cInstrument* instrument = package->CreateInstrument(0);
    if (!instrument)
        return;
    instrument->Serialise(serialise, relocator);
    SetInstrumentSlot(instrument, index, true);
}

bool cProject::WriteFile(File::cFileSystem* fileSystem, const cGenString& path, cSampleRelocator* relocator)
{
    File::cFile* stream = fileSystem->Open(path, File::kModeWrite, File::kFlagSafeWrite);
    if (!stream)
        return false;
    Base::cSerialiseXML serialise(kFileVersion, stream, 0);
    bool ok = serialise.Begin();
    if (ok)
    {
        // Raised before it is written, so the document carries the new number: 7 in memory is
        // saved as 8. A write that fails later does not take it back.
        ++mSaveVersion;
        GetProjectHost().GetRestorePage(mRestoreUIPage, mRestoreInstrumentIndex);
        int32_t transpose = GetTranspose();
        serialise.SerialiseInt32("Transpose", &transpose, INT32_MIN, INT32_MAX);
        serialise.SerialiseInt32("SaveVersion", &mSaveVersion, INT32_MIN, INT32_MAX);
        serialise.SerialiseInt32("RestoreUIPage", &mRestoreUIPage, INT32_MIN, INT32_MAX);
        serialise.SerialiseInt32("RestoreInstrumentIndex", &mRestoreInstrumentIndex, INT32_MIN, INT32_MAX);
        mTrackMap.Serialise(serialise);
        if (serialise.BeginNode("Instruments", true))
        {
            WriteInstruments(serialise, relocator);
            serialise.EndNode("Instruments");
        }
        // Close stands left of the && below so that it runs after a failed End too; the other way
        // round, the stream would be deleted without being closed.
        ok = serialise.End();
    }
    // Only a whole document is committed; the previous file stays otherwise.
    ok = stream->Close(!ok) && ok;
    delete stream;
    return ok;
}

void cProject::WriteInstruments(Base::cSerialise& serialise, cSampleRelocator* relocator)
{
    cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    for (int32_t slot = 0; slots && slot < kSlotCount; ++slot)
    {
        cInstrument* instrument = slots->GetInstrument(slot);
        // Empty slots leave no entry, so instruments in slots 0 and 5 give two entries with
        // "Index" 0 and 5, and an empty slot's transpose is not saved.
        if (!instrument || !serialise.BeginNode("Instr", true))
            continue;
        // The package's present name is stored, so a mixer loaded as "MixingDesk" is saved as
        // "Mixer".
        const cGenString type = cGenString::ConstructView(instrument->GetPackage()->GetName());
        serialise.SerialiseTextConst("Type", &type);
        int32_t index = slot;
        serialise.SerialiseInt32("Index", &index, 0, kSlotCount - 1);
        int32_t midiInTranspose = GetMIDIInTranspose(slot);
        serialise.SerialiseInt32("MIDIInTranspose", &midiInTranspose, INT32_MIN, INT32_MAX);
        instrument->Serialise(serialise, relocator);
        serialise.EndNode("Instr");
    }
}
