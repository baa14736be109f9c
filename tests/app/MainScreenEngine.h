/*
 * Builds the engine objects that the main screen works with and takes them down again in a fixed
 * order. cEngine makes the shared objects and three packages; Put has a package create an
 * instrument and places it in a slot. Events posted to that instrument wait in its module until a
 * test calls Take, while selections and note-offs are recorded at once on the instrument itself.
 */
#pragma once

#include <memory>
#include <vector>

#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentIcons.h"
#include "audio/InstrumentPackage.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/Transport.h"
#include "base/GenString.h"
#include "base/MessageQueue.h"
#include "midi/FakeMIDISystem.h"
#include "midi/MIDIManager.h"
#include "midi/MIDIPortSettings.h"
#include "mixer/MixerChannel.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "sequencer/Sequencer.h"
#include "ui/Widget.h"

// What the main screen reads of the engines, without an audio device: the
// song, the slot table, instrument packages whose instruments keep what
// reaches them, and a MIDI manager on a fake system with one omni keyboard.
namespace MainScreenTest
{
class cKeptEventsModule : public cAudioModule
{
public:
    explicit cKeptEventsModule(cInstrument* owner) : cAudioModule(owner, 64) {}

    int32_t HandleEvent(const cAudioEvent& event) override
    {
        events.push_back(event);
        return 0;
    }
    void GetPresetText(cGenString& text) override { text.AssignCStr(preset); }
    // Every event posted since the last call.
    std::vector<cAudioEvent> Take()
    {
        // Clearing comes first: DrainEvents hands the waiting events to HandleEvent, which fills
        // the list again. The result is a copy, so a later call does not change it.
        events.clear();
        DrainEvents();
        return events;
    }

    std::vector<cAudioEvent> events;
    // Just the pointer is held, so a test that sets another text must keep it alive as long as the
    // module may be asked for it.
    const char* preset = "Warm Pad";
};

class cKeptEventsInstrument : public cInstrument
{
public:
    explicit cKeptEventsInstrument(cInstrumentPackage* package)
    {
        mPackage = package;
        SetModule(new cKeptEventsModule(this));
        AddChannel(new cMixerChannel(cMixerChannel::kKindInstrument, 2.4f, this, 0));
    }
    // Counts the call and does nothing else; the base class's Select is not run.
    void Select() override { ++selects; }
    void AllNotesOff(uint32_t flags) override { allNotesOff.push_back(flags); }

    // The unchecked casts here and in Strip hold because the constructor installs exactly these
    // types, the strip as channel 0. A test that replaces either must not use them.
    cKeptEventsModule& Module() const { return *static_cast<cKeptEventsModule*>(GetModule()); }
    cMixerChannel& Strip() const { return *static_cast<cMixerChannel*>(GetChannel(0)); }
    void SetMenuBackdrop(bool on) { mMenuBackdrop = on ? 1 : 0; }

    int selects = 0;
    std::vector<uint32_t> allNotesOff;
};

// A package with an editor page of its own, as the later page issues give.
class cPagedPackage : public cInstrumentPackage
{
public:
    cPagedPackage(const char* name, int32_t gridIcon)
    {
        mName.AssignCStr(name);
        mGridIconSprite = gridIcon;
        mUserInterface = new cWidget();
        mUserInterface->SetName(name);
    }
    ~cPagedPackage() override
    {
        // Each instrument leaves the list before it is deleted, so the list does not hold a dead
        // pointer and the loop ends when it is empty.
        while (cInstrument* instrument = mInstruments.PopFront())
            delete instrument;
        mUserInterface->Release();
    }

    // The number passed is ignored. The new instrument joins the package's list, and the
    // destructor deletes it unless DestroyInstrument came first.
    cInstrument* CreateInstrument(int32_t) override
    {
        auto* instrument = new cKeptEventsInstrument(this);
        instrument->SetName(GetName());
        AddInstrument(instrument);
        return instrument;
    }
    void DestroyInstrument(cInstrument* instrument) override
    {
        // Taken off the list before the delete, or the destructor would delete it a second time.
        RemoveInstrument(instrument);
        delete instrument;
    }
    bool IsSampleInUse(const cGenString&) override { return false; }
    bool Reload() override { return true; }
    // Loading and saving report success without touching any data, so a project can be opened or
    // saved with these packages.
    bool LoadProjectData(const cGenString&, cSampleRelocator*, eGeneration, cGenString&) override { return true; }
    bool SaveProjectData(const cGenString&, cSampleRelocator*) override { return true; }
};

class cEngine
{
public:
    static constexpr const char* kKeyboard = "VuvozIvuvedu25 Keyboard";

    cEngine()
    {
        messages = new cMessageQueue();
        slots = new cInstrumentSlotTable();
        sequencer = new cSequencer();
        packages = new cInstrumentPackageRegistry();
        mixer = new cPagedPackage("Mixer", InstrumentIcons::kMixerGrid);
        pads = new cPagedPackage("VRX", InstrumentIcons::kPadsGrid);
        synth = new cPagedPackage("Kest", InstrumentIcons::kSynthGrid);
        for (cInstrumentPackage* package :
             {static_cast<cInstrumentPackage*>(synth), static_cast<cInstrumentPackage*>(mixer),
              static_cast<cInstrumentPackage*>(pads)})
            packages->AddPackage(package);
        // The keyboard is added while this function still owns the system; after the move the
        // pointer is empty.
        auto system = std::make_unique<cFakeMIDISystem>();
        system->inputs.push_back(kKeyboard);
        midi = new cMIDIManager(std::move(system));
        // The port has to exist before it is looked up, as the result is used without a null
        // check. The rescan must therefore come first.
        midi->RequestRescan();
        midi->FindPortByName(kKeyboard)->SetOmni(true);
    }
    ~cEngine()
    {
        // The project list goes first, and deleting it is harmless if no project was opened, since
        // the pointer is then null. The slots are cleared while the packages that made their
        // instruments still stand, and the message queue, made first, goes last.
        delete cProjectList::GetInstance();
        slots->DestroyAll();
        delete slots;
        delete midi;
        packages->DeleteAll();
        delete packages;
        delete sequencer;
        delete messages;
    }

    // A project with its default instruments: the desk in slot 0, the pads
    // in 1, the synthesizer in 2 to 5.
    cProject* OpenProject()
    {
        // The list is made at the first call and shared by later ones; the destructor deletes it.
        if (!cProjectList::GetInstance())
            new cProjectList();
        return cProjectList::GetInstance()->NewProject();
    }

    cKeptEventsInstrument* Put(int32_t slot, cPagedPackage* package)
    {
        // The cast holds because cPagedPackage creates no other kind of instrument. The caller
        // must not delete the result, which stays on the package's list.
        auto* instrument = static_cast<cKeptEventsInstrument*>(package->CreateInstrument(0));
        slots->SetSlot(slot, instrument, true);
        return instrument;
    }
    void Empty(int32_t slot) { slots->SetSlot(slot, nullptr, true); }
    cKeptEventsInstrument* At(int32_t slot) const
    {
        // Valid for instruments that came from a cPagedPackage; the cast does not check.
        return static_cast<cKeptEventsInstrument*>(slots->GetInstrument(slot));
    }

    cMessageQueue* messages;
    cInstrumentSlotTable* slots;
    cSequencer* sequencer;
    cInstrumentPackageRegistry* packages;
    // The registry deletes these three through DeleteAll, so the destructor does not delete them
    // itself.
    cPagedPackage* mixer;
    cPagedPackage* pads;
    cPagedPackage* synth;
    cMIDIManager* midi;
};
} // namespace MainScreenTest
