// Feeds arbitrary bytes to the settings files as "GlobalSettings.dat" or
// "MIDISettings.dat" (by the first byte): whatever they hold, a load leaves
// every value in its range, and what is then saved loads again to the same
// values. A damaged file must change nothing and cost nothing but a report;
// run with -close_fd_mask=2 to keep those reports off the screen.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzScratch.h"
#include "app/GlobalSettings.h"
#include "app/MIDISettings.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/MIDIControllerMap.h"
#include "audio/TestInstrument.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "midi/FakeMIDISystem.h"
#include "midi/MIDIManager.h"
#include "midi/MIDIPortSettings.h"
#include "platform/GlobalSettingValues.h"
#include "ui/InputManager.h"
#include "ui/WidgetManager.h"

namespace
{
// Aborting makes the fuzzer stop and keep the input that broke the rule; unlike assert, the test
// stays in builds that define NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The program's settings objects over a "Doc" mount of their own, made once.
struct cWorld
{
    // The objects made here with plain new are not kept in members: the rest of the code reaches
    // them through gFileSystemRegistry and the GetInstance() calls. The scratch member is built
    // before this body runs, so its path is ready for the mount.
    cWorld()
    {
        new cFileSystemRegistry();
        // The registry has to exist first, because this call goes through the global pointer to
        // it.
        gFileSystemRegistry->Mount(new File::cFileSystemDisk("Doc", scratch.Path().c_str()));
        new cInputManager();
        new cWidgetManager();
        new cInstrumentPackageRegistry();
        for (const char* name : {"Kest", "Mixer", "VRX"})
        {
            // Each package needs its controller map before it is registered: cMIDISnapshot walks
            // the registry and uses every map without testing for null.
            auto* package = new cTestPackage(name);
            package->CreateControllerMap();
            cInstrumentPackageRegistry::GetInstance()->AddPackage(package);
        }
        new cMIDIManager(std::make_unique<cFakeMIDISystem>());
        new cGlobalSettings();
        new cMIDISettings();
    }

    // Puts the input's bytes in place as the named settings file; a size of 0 leaves an empty
    // file.
    void Write(const char* name, const uint8_t* data, size_t size) const
    {
        // The saves made for an earlier input leave files in this folder, so the file and its
        // ".bak" are both removed before writing. A name that is not there makes unlink fail,
        // which does not matter here.
        const std::string& folder = scratch.Path();
        for (const char* suffix : {"", ".bak"})
            unlink((folder + "/" + name + suffix).c_str());
        std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
    }

    cFuzzScratch scratch{"settings-fuzz"};
};

// The values of one moment, copied out of the two places where they live, gSettings and the widget
// manager, so that later resets and loads cannot change them.
struct cGlobalSnapshot
{
    cGlobalSnapshot()
        : values(gSettings)
        , knobControl(cWidgetManager::GetInstance()->knobControl)
        , sensitivity(cWidgetManager::GetInstance()->sensitivity)
    {
    }

    // Compares field by field, and the project path as text, so bytes behind its terminator do not
    // count. A setting left out here would not be covered by the reload check.
    bool operator==(const cGlobalSnapshot& o) const
    {
        const cGlobalSettingValues& a = values;
        const cGlobalSettingValues& b = o.values;
        return std::strcmp(a.recentProject.CStr(), b.recentProject.CStr()) == 0 && a.autoSaved == b.autoSaved &&
               a.normalizeSample == b.normalizeSample && a.normalizeResample == b.normalizeResample &&
               a.installerVersion == b.installerVersion && a.introHelp == b.introHelp && a.keyWidth == b.keyWidth &&
               a.auditionNote == b.auditionNote && a.auditionNoteVol == b.auditionNoteVol &&
               a.stopSamples == b.stopSamples && a.lockOrientation == b.lockOrientation &&
               a.startOnProjectPage == b.startOnProjectPage && a.dynamicCPUBoost == b.dynamicCPUBoost &&
               a.backgroundAudio == b.backgroundAudio && a.currentOrientation == b.currentOrientation &&
               a.audioQuality == b.audioQuality && a.bufferLatency == b.bufferLatency && knobControl == o.knobControl &&
               sensitivity == o.sensitivity;
    }

    void CheckRanges() const
    {
        const cGlobalSettingValues& v = values;
        Check(Within(v.keyWidth, 0, 3) && Within(v.auditionNote, 0, 1) && Within(v.auditionNoteVol, 0, 100));
        Check(Within(v.lockOrientation, 0, 1) && Within(v.startOnProjectPage, 0, 1));
        Check(Within(v.dynamicCPUBoost, 0, 1) && Within(v.backgroundAudio, 0, 1));
        Check(Within(v.audioQuality, 0, 2) && Within(v.bufferLatency, 0, 4));
        Check(Within(knobControl, 0, 1) && Within(sensitivity, 0, 2));
        Check(std::strlen(v.recentProject.CStr()) < 260);
    }

    cGlobalSettingValues values;
    int32_t knobControl;
    int32_t sensitivity;
};

// Holds its own copy of the port's name, so a record stays valid whatever a later load does to the
// port it came from.
struct cPortRecord
{
    std::string name;
    uint32_t flags, channels;
    bool omni;
    bool operator==(const cPortRecord&) const = default;
};

struct cMIDISnapshot
{
    // Flattens all maps into one list, package after package in registry order: slot 2 of the
    // second package lands at index kSlotCount + 2. Two snapshots are comparable because the
    // packages are registered once, in cWorld.
    cMIDISnapshot()
    {
        for (cInstrumentPackage* p = cInstrumentPackageRegistry::GetInstance()->GetFirst(); p; p = p->GetNext())
            for (int32_t slot = 0; slot < cMIDIControllerMap::kSlotCount; ++slot)
                assignments.push_back(p->GetControllerMap()->GetAssignment(slot));
        const cMIDIManager* midi = cMIDIManager::GetInstance();
        for (int32_t i = 0; i < midi->GetPortCount(); ++i)
        {
            const cMIDIPortSettings* port = midi->GetPort(i);
            ports.push_back({port->GetName().CStr(), port->GetEnableFlags(), port->GetChannels(), port->IsOmni()});
        }
    }

    bool operator==(const cMIDISnapshot&) const = default;

    // Every reverse list names slots of the map that listen to its controller.
    static void CheckRanges()
    {
        for (cInstrumentPackage* p = cInstrumentPackageRegistry::GetInstance()->GetFirst(); p; p = p->GetNext())
        {
            const cMIDIControllerMap& map = *p->GetControllerMap();
            for (int32_t controller = 0; controller < cMIDIControllerMap::kControllerCount; ++controller)
            {
                const cMIDIControllerMap::cSlotList& list = map.GetReverseList(controller);
                // The count is checked before the loop below uses it as the bound for reading
                // list.slots.
                Check(Within(list.count, 0, cMIDIControllerMap::kSlotCount));
                // For each entry the slot's range is tested first, and && then keeps GetAssignment
                // from being asked about a slot outside it.
                for (int32_t i = 0; i < list.count; ++i)
                    Check(Within(list.slots[i], 0, 19) && map.GetAssignment(list.slots[i]) == controller);
            }
        }
    }

    std::vector<int32_t> assignments;
    std::vector<cPortRecord> ports;
};

// Load, snapshot, save, disturb, load, compare. The result of the first load is ignored, since a
// damaged file may be refused, but the values must be in range either way, and the save and second
// load must succeed.
void FuzzGlobalSettings(const cWorld& world, const uint8_t* data, size_t size)
{
    world.Write(cGlobalSettings::kFileName, data, size);
    cGlobalSettings& settings = *cGlobalSettings::GetInstance();
    // gSettings outlives each input, so it is reset to keep the previous input's values out of
    // this one.
    gSettings.Reset();
    settings.Load();
    const cGlobalSnapshot first;
    first.CheckRanges();
    Check(settings.Save());
    // Moves the live values away from the snapshot, so that the second load has to bring them back
    // from the file. If the first load gave a sensitivity of 2, it becomes 1 here, and only a
    // saved and reread 2 makes the comparison hold.
    gSettings.Reset();
    // These two belong to the widget manager, not to gSettings, so they are set by hand.
    cWidgetManager::GetInstance()->knobControl = 0;
    cWidgetManager::GetInstance()->sensitivity = 1;
    Check(settings.Load());
    Check(cGlobalSnapshot() == first);
}

// Nothing is reset between the save and the second load: the rule checked is that reading back
// what was just saved changes no assignment and no port.
void FuzzMIDISettings(const cWorld& world, const uint8_t* data, size_t size)
{
    world.Write(cMIDISettings::kFileName, data, size);
    cMIDISettings& settings = *cMIDISettings::GetInstance();
    settings.Load();
    const cMIDISnapshot first;
    cMIDISnapshot::CheckRanges();
    Check(settings.Save());
    Check(settings.Load());
    Check(cMIDISnapshot() == first);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call and kept for the whole run, so the settings objects carry their
    // state from one input to the next.
    static const cWorld world;
    // An empty input has no byte to choose the file by.
    if (size == 0)
        return 0;
    // Only the lowest bit counts: 3 picks the MIDI settings, 2 the global ones. The bytes after it
    // are the file, so a one-byte input tests an empty file.
    if (data[0] & 1)
        FuzzMIDISettings(world, data + 1, size - 1);
    else
        FuzzGlobalSettings(world, data + 1, size - 1);
    return 0;
}
