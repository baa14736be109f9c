/*
 * Turns a raw MIDI message into an audio event and delivers it to the instruments that should hear
 * it. System messages go to the sequencer alone; channel messages are recorded as the last event,
 * then routed by the source port's omni setting or by the track map's channel lists. On the way to
 * an instrument an event is rewritten for it: notes are transposed and folded, controllers become
 * module parameters, and parameter changes go to the sequencer as well. An event's slot holds the
 * MIDI channel until that last step, which puts the instrument's slot there.
 */
#include "project/Project.h"

#include <bit>

#include "audio/AudioModule.h"
#include "audio/Instrument.h"
#include "audio/InstrumentPackage.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/MIDIControllerMap.h"
#include "base/ProjectModified.h"
#include "midi/MIDIManager.h"
#include "midi/MIDIMessage.h"
#include "midi/MIDIPortSettings.h"
#include "project/ProjectHost.h"
#include "sequencer/Sequencer.h"

// Everything here but SetMIDIInChannel runs on the audio thread under the
// audio manager's lock: no allocation, no lock, only array lookups.

namespace
{
// Lies outside the channels 0 to 15 that a status byte can carry, so a transport event names none
// of them.
constexpr uint8_t kNoChannel = 255;
constexpr int32_t kLowestNote = 24;
constexpr int32_t kHighestNote = 100;

enum : uint32_t
{
    kTransportStart = 0,
    kTransportStop = 1,
    kTransportContinue = 2,
    kTransportClock = 3,
    kTransportSongPosition = 4,
};

cInstrument* InstrumentInSlot(int32_t slot)
{
    cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
    return slots ? slots->GetInstrument(slot) : nullptr;
}

void PostToSequencer(const cAudioEvent& event)
{
    if (cSequencer* sequencer = cSequencer::GetInstance())
        sequencer->PostEvent(event);
}

// A note below 24 rises, one above 100 falls, by whole octaves into range.
int32_t FoldIntoPlayableRange(int32_t note)
{
    // The division counts the extra octaves beyond the first: note 10 gives 13 / 12 = 1, so it
    // rises 12 + 12 to 34, while 23 gives 0 and rises only to 35. Notes already in range are left
    // alone.
    if (note < kLowestNote)
        return note + 12 * ((kLowestNote - 1 - note) / 12) + 12;
    // Mirrors the case above: 101 falls one octave to 89, and 113 falls two, also to 89.
    if (note > kHighestNote)
        return note - 12 * ((note - kHighestNote - 1) / 12) - 12;
    return note;
}

// The top byte of a voice id tells its source; BuildNoteEvent writes it there, and
// PostEventToInstrument asks for it before it adds the MIDI-in transpose.
bool IsLiveVoice(uint32_t voiceId) { return (voiceId >> 24) == kVoiceSourceMIDI; }

// System real-time and song position: for the sequencer alone.
bool BuildTransportEvent(const uint8_t* bytes, int32_t size, cAudioEvent& event)
{
    event.slot = kNoChannel;
    event.type = kAudioEventMIDITransport;
    switch (bytes[0])
    {
    case 0xFA:
        event.wordA = kTransportStart;
        return true;
    case 0xFC:
        event.wordA = kTransportStop;
        return true;
    case 0xFB:
        event.wordA = kTransportContinue;
        return true;
    case 0xF8:
        event.wordA = kTransportClock;
        return true;
    case 0xF2:
        // The position needs both data bytes, so a cut-off message is dropped before they are
        // read.
        if (size < 3)
            return false;
        event.wordA = kTransportSongPosition;
        // Two 7-bit halves, the low one first: data bytes 16 and 2 give 2 * 128 + 16 = 272.
        event.wordB = uint32_t(bytes[2] & 0x7F) * 128 + (bytes[1] & 0x7F);
        return true;
    default:
        return false;
    }
}

void BuildNoteEvent(uint8_t type, const uint8_t* bytes, int32_t source, cAudioEvent& event)
{
    event.type = type;
    const uint8_t note = bytes[1] & 0x7F;
    event.SetNote(note, bytes[2] & 0x7F);
    // The voice id packs the note as received in bits 0 to 7, the source in 8 to 15 and the MIDI
    // mark from 24 up. Transposing later changes the event's note but not this id, so a key's on
    // and off carry the same id even when the transpose changes between them.
    event.wordB = note | (uint32_t(source & 0xFF) << 8) | (uint32_t(kVoiceSourceMIDI) << 24);
}

void BuildControllerEvent(const uint8_t* bytes, int32_t source, cAudioEvent& event)
{
    const uint8_t controller = bytes[1] & 0x7F;
    const uint8_t value = bytes[2] & 0x7F;
    // All notes off and all sound off are treated alike. Only the source goes along, since
    // HandleMIDIMessage sends this event to every filled slot, whatever the channel.
    if (controller == 123 || controller == 120)
    {
        event.type = kAudioEventReleaseLiveNotes;
        event.wordA = uint32_t(source & 0xFF);
    }
    else if (controller == 32)
    {
        event.type = kAudioEventSelectPreset;
        event.flags = kAudioEventFlagReportPreset;
        event.wordA = value;
        // Bank select fills wordA and program change fills wordB; each sets the other word to -1,
        // which no 7-bit value can equal, to mark it as not given.
        event.wordB = uint32_t(-1);
    }
    else
    {
        event.type = kAudioEventModuleParam;
        event.wordB = controller;
        event.valueF = float(value) / 127.0f;
    }
}

// A channel message's event; false for the messages the sink drops.
bool BuildChannelEvent(const uint8_t* bytes, int32_t size, int32_t source, cAudioEvent& event)
{
    const uint8_t status = bytes[0];
    event.slot = status & 0x0F;
    // The length check comes before any data byte is read, as the cases below index bytes[1] and
    // bytes[2] unchecked.
    const int32_t needed = cMIDIMessage::GetStatusLength(status);
    if (size < needed)
        return false;
    switch (status & 0xF0)
    {
    case 0x90:
        // By the MIDI convention, a note-on with velocity 0 is a note-off.
        BuildNoteEvent((bytes[2] & 0x7F) > 0 ? kAudioEventNoteOn : kAudioEventNoteOff, bytes, source, event);
        return true;
    case 0x80:
        BuildNoteEvent(kAudioEventNoteOff, bytes, source, event);
        return true;
    case 0xB0:
        BuildControllerEvent(bytes, source, event);
        return true;
    case 0xC0:
        event.type = kAudioEventSelectPreset;
        event.flags = kAudioEventFlagReportPreset;
        event.wordA = uint32_t(-1);
        event.wordB = bytes[1] & 0x7F;
        return true;
    case 0xE0:
    {
        event.type = kAudioEventPitchBend;
        // Centred on 8192: data bytes 0 and 64 give 0, and the ends give -1.0 and 8191 / 8192,
        // just under 1. The float travels as raw bits in wordA until PostEventToInstrument turns
        // it back.
        const int32_t bend = int32_t(bytes[2] & 0x7F) * 128 + (bytes[1] & 0x7F) - 8192;
        event.wordA = std::bit_cast<uint32_t>(float(bend) / 8192.0f);
        return true;
    }
    default:
        return false;
    }
}
} // namespace

void cProject::HandleMIDIMessage(const cMIDIMessage& message, int32_t source)
{
    const uint8_t* bytes = message.GetData();
    const int32_t size = message.GetSize();
    // A message must begin with a status byte; one that starts with a data byte is dropped.
    if (size <= 0 || bytes[0] < 0x80)
        return;
    cAudioEvent event;
    if (bytes[0] >= 0xF0)
    {
        if (BuildTransportEvent(bytes, size, event))
            PostToSequencer(event);
        return;
    }
    if (!BuildChannelEvent(bytes, size, source, event))
        return;
    mLastMIDIEvent = event;
    // Raised after the event is stored, with release order, so a thread that reads the new count
    // with acquire order also sees that store. Events that reach no instrument are counted too.
    mMIDIEventCounter.fetch_add(1, std::memory_order_release);
    // Handled before the port lookup, so notes are released even when the source has no port
    // settings, and on instruments that listen to another channel.
    if (event.type == kAudioEventReleaseLiveNotes)
    {
        SendEventToAllSlots(event);
        return;
    }
    cMIDIManager* midi = cMIDIManager::GetInstance();
    const cMIDIPortSettings* port = midi ? midi->PortForSlot(source) : nullptr;
    if (port)
        RouteEvent(event, port->IsOmni());
}

void cProject::SendEventToAllSlots(const cAudioEvent& event)
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (cInstrument* instrument = InstrumentInSlot(slot))
            PostEventToInstrument(event, instrument);
}

void cProject::RouteEvent(const cAudioEvent& event, bool omni)
{
    // An omni port ignores the channel and plays the selected instrument alone; otherwise each
    // instrument listening to the channel gets the event, which may be several or none.
    if (omni)
    {
        if (cInstrument* instrument = InstrumentInSlot(gSelectedInstrumentSlot.load(std::memory_order_relaxed)))
            PostEventToInstrument(event, instrument);
        return;
    }
    const cTrackMap::cChannelList& listeners = mTrackMap.GetChannelList(event.slot);
    for (int32_t i = 0; i < listeners.count; ++i)
        if (cInstrument* instrument = InstrumentInSlot(listeners.items[i]))
            PostEventToInstrument(event, instrument);
}

void cProject::PostEventToInstrument(const cAudioEvent& event, cInstrument* instrument)
{
    cAudioModule* module = instrument->GetModule();
    if (!module)
        return;
    // Each instrument gets its own copy, as the slot, note and parameter are rewritten below while
    // the caller goes on to the next instrument with the same event.
    cAudioEvent copy = event;
    copy.slot = uint8_t(instrument->GetSlot());
    switch (copy.type)
    {
    case kAudioEventNoteOn:
    case kAudioEventNoteOff:
    {
        int32_t note = copy.GetNote();
        if (instrument->IsTransposable())
            note += GetTranspose();
        if (IsLiveVoice(copy.wordB))
            note += GetMIDIInTranspose(instrument->GetSlot());
        // Folding comes after both transposes and before the narrowing to uint8_t, so a sum below
        // 0 is raised into range instead of wrapping round.
        copy.SetNote(uint8_t(FoldIntoPlayableRange(note)), copy.GetVelocity());
        module->PostEvent(copy);
        return;
    }
    case kAudioEventAllNotesOff:
    case kAudioEventReleaseLiveNotes:
    case kAudioEventSelectPreset:
    case kAudioEventStepPreset:
        module->PostEvent(copy);
        return;
    case kAudioEventModuleParam:
    {
        const cMIDIControllerMap* map = instrument->GetPackage() ? instrument->GetPackage()->GetControllerMap()
                                                                 : nullptr;
        if (!map)
            return;
        // One controller may drive several parameters: wordB comes in as the controller number and
        // is replaced by each parameter's number in turn. A controller mapped to nothing posts
        // nothing.
        const cMIDIControllerMap::cSlotList& parameters = map->GetReverseList(int32_t(copy.wordB));
        for (int32_t i = 0; i < parameters.count; ++i)
        {
            copy.wordB = uint32_t(parameters.slots[i]);
            module->PostEvent(copy);
            PostToSequencer(copy);
        }
        return;
    }
    case kAudioEventPitchBend:
    {
        cAudioEvent bend;
        bend.type = kAudioEventModuleParam;
        bend.slot = copy.slot;
        // Pitch bend bypasses the controller map and always sets parameter 0, with a value from -1
        // up to just under 1, where controllers give 0 to 1.
        bend.wordB = 0;
        bend.valueF = std::bit_cast<float>(copy.wordA);
        module->PostEvent(bend);
        PostToSequencer(bend);
        return;
    }
    default:
        return;
    }
}

void cProject::SetMIDIInChannel(int32_t slot, int32_t channel)
{
    // A slot without a channel stays without one, and setting the channel it already has neither
    // releases notes nor marks the project modified.
    if (mTrackMap.GetChannel(slot) < 0 || channel < 0 || channel >= cTrackMap::kChannelCount ||
        mTrackMap.GetChannel(slot) == channel)
        return;
    cInstrument* instrument = InstrumentInSlot(slot);
    // Live notes are released before the channel changes: once it has, a note-off on the old
    // channel no longer reaches this slot through the channel list, and a held note could hang.
    if (cMIDIManager* midi = cMIDIManager::GetInstance(); instrument && instrument->GetModule() && midi)
        midi->PostReleaseLiveNotes(instrument->GetModule(), false);
    mTrackMap.SetChannel(slot, channel);
    mModified.store(true);
}
