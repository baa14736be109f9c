/*
 * Ties together three lists: the port records found by name, the open devices, and a slot table
 * that maps the small number carried by each message back to its device and record. Scans and
 * setting changes open and close devices; a message passes the suspend check, the lock and the
 * port's filter into the collector, and DeliverBlock later drains it without taking this manager's
 * lock. Whatever stops a device, a channel or all input also queues All Notes Off, because the
 * note-offs that would have followed no longer get through. Public methods call each other with
 * the lock held, so it must be re-entrant.
 */
#include "midi/MIDIManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "audio/AudioEvent.h"
#include "audio/AudioModule.h"
#include "base/FrameRequest.h"
#include "base/Serialise.h"
#include "midi/MIDIMessage.h"
#include "midi/MIDIPortSettings.h"
#include "platform/os/OsMIDI.h"

namespace
{
// How long the input thread naps between tries for a busy lock.
constexpr auto kLockRetryPause = std::chrono::microseconds(100);

// System messages that run the transport of a MIDI clock master; the
// studio keeps its own.
bool IsTransportMessage(uint8_t status)
{
    // Song position, clock, start, continue and stop. Other system messages, such as sysex and
    // active sensing (0xFE), are not listed and pass the filter.
    return status == 0xF2 || status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC;
}

// Compares the objects byte for byte, so a listener is removed only with an identical copy of the
// delegate that was added.
bool SameDelegate(const cDelegate& a, const cDelegate& b) { return std::memcmp(&a, &b, sizeof(cDelegate)) == 0; }
} // namespace

cMIDIManager::cMIDIManager() : cMIDIManager(CreateSystemMIDI()) {}

cMIDIManager::cMIDIManager(std::unique_ptr<cOsMIDI> system)
    : Base::cSingleton<cMIDIManager>(this)
    , mSystem(std::move(system))
{
    mCollector.Reset(kSampleRate);
    // A 3-byte message takes 10 bytes with its header, so the 16384 bytes hold 1638 of them before
    // the block must grow.
    mDeliveryBuffer.Reserve(kDeliveryBufferBytes);
}

// The devices go first, under the lock, so that a delivery in progress gives
// up before the lock and the collector go away.
cMIDIManager::~cMIDIManager()
{
    cScopedLock lock(&mLock);
    mInputs.clear();
    mPorts.clear();
}

// Returns false, with the records untouched, when there is no "Inputs" node. Loading fills the
// fields directly and opens nothing: the next scan opens what the settings enable. Presence is not
// stored either; the scan sets it.
bool cMIDIManager::SerialiseSettings(Base::cSerialise& serialiser)
{
    cScopedLock lock(&mLock);
    if (!serialiser.BeginNode("Inputs", true))
        return false;
    if (serialiser.IsSaving())
    {
        for (const auto& port : mPorts)
        {
            serialiser.BeginNode("Port", true);
            serialiser.SerialiseGenString("Name", &port->mName);
            serialiser.SerialiseUInt32("EnableFlags", &port->mEnableFlags, 0, UINT32_MAX);
            serialiser.SerialiseUInt32("Channels", &port->mChannels, 0, UINT32_MAX);
            serialiser.SerialiseBool("Omni", &port->mOmni);
            serialiser.EndNode(nullptr);
        }
    }
    else
    {
        // Frees records the slots still point at. The lock keeps deliveries out until
        // ReattachSlots has replaced those pointers; record pointers obtained earlier from GetPort
        // are no longer valid.
        mPorts.clear();
        if (serialiser.BeginNode("Port", false))
        {
            do
            {
                auto port = std::make_unique<cMIDIPortSettings>(this, "", false);
                serialiser.SerialiseGenString("Name", &port->mName);
                serialiser.SerialiseUInt32("EnableFlags", &port->mEnableFlags, 0, UINT32_MAX);
                serialiser.SerialiseUInt32("Channels", &port->mChannels, 0, UINT32_MAX);
                serialiser.SerialiseBool("Omni", &port->mOmni);
                mPorts.push_back(std::move(port));
            } while (serialiser.NextNode("Port"));
            serialiser.EndNode(nullptr);
        }
        ReattachSlots();
    }
    serialiser.EndNode(nullptr);
    return true;
}

// Open devices keep pointing at a record of their name, not at a freed one.
void cMIDIManager::ReattachSlots()
{
    for (cDeviceSlot& slot : mSlots)
        if (slot.device)
            slot.port = &FindOrCreatePort(slot.device->GetName().c_str(), false);
}

// The reference stays good while mPorts grows, since the vector holds pointers to the records.
// isOutput counts only when a record is created.
cMIDIPortSettings& cMIDIManager::FindOrCreatePort(const char* name, bool isOutput)
{
    if (cMIDIPortSettings* port = FindPortByName(name))
        return *port;
    mPorts.push_back(std::make_unique<cMIDIPortSettings>(this, name, isOutput));
    return *mPorts.back();
}

void cMIDIManager::ScanDevices()
{
    cScopedLock lock(&mLock);
    const std::vector<std::string> listed = cMIDIInput::GetDevices(*mSystem);
    const auto isListed = [&listed](const char* name) {
        return std::find(listed.begin(), listed.end(), name) != listed.end();
    };
    bool changed = false;
    for (const std::string& name : listed)
    {
        cMIDIPortSettings& port = FindOrCreatePort(name.c_str(), false);
        port.mIsOutput = 0;
        if (!port.mPresent)
        {
            port.mPresent = 1;
            changed = true;
        }
        // A device that failed to open or start is tried again here on each scan, as long as its
        // record has a flag set.
        if (port.mEnableFlags != 0 && !FindOpenInput(name.c_str()))
            OpenInput(name);
    }
    for (const auto& port : mPorts)
        if (port->mPresent && !isListed(port->mName.CStr()))
        {
            port->mPresent = 0;
            changed = true;
        }
    // A device that has been unplugged is closed, but its record stays in mPorts with its
    // settings, ready for when the name is listed again.
    for (size_t i = 0; i < mInputs.size();)
    {
        if (isListed(mInputs[i]->GetName().c_str()))
            ++i;
        else
            RemoveInputAt(i); // the next device moves to this index
    }
    // Told once, after opening and closing are done, so listeners see the final state. They run
    // with the lock held.
    if (changed)
    {
        NotifyChangeListeners();
        RequestFrame();
    }
}

void cMIDIManager::RequestRescan()
{
    mStarted = true;
    ScanDevices();
}

void cMIDIManager::Update(float elapsedSeconds)
{
    if (!mStarted)
        return;
    DecayActivity(elapsedSeconds);
    // The timer is set back to the full interval rather than topped up, so one long stall leads to
    // one scan, not several.
    mRescanTimer -= elapsedSeconds;
    if (mRescanTimer < 0.0f)
    {
        ScanDevices();
        mRescanTimer = kRescanSeconds;
    }
}

void cMIDIManager::DecayActivity(float elapsedSeconds)
{
    // A light set to 1.0 falls by 2.0 a second and is out after half a second; a 0.016 s frame
    // takes off 0.032.
    const float step = kActivityDecayPerSecond * elapsedSeconds;
    for (const auto& port : mPorts)
        for (std::atomic<float>& level : port->mActivity)
            level.store(std::max(0.0f, level.load(std::memory_order_relaxed) - step), std::memory_order_relaxed);
}

// True means the caller now holds the lock and must leave it. Without a source there is no stop
// flag to watch, so the wait has no end but the lock.
bool cMIDIManager::EnterForDelivery(const cMIDIInput* source)
{
    while (!mLock.TryEnter())
    {
        if (source && !source->IsStarted())
            return false;
        std::this_thread::sleep_for(kLockRetryPause);
    }
    return true;
}

void cMIDIManager::HandleIncomingMessage(cMIDIInput* source, const cMIDIMessage& message)
{
    if (mSuspendCount.load() > 0)
        return;
    if (!EnterForDelivery(source))
        return;
    // A device that is not registered also reports slot 0, which may belong to another one.
    // Comparing the device itself keeps its messages from passing under that port's settings.
    cMIDIPortSettings* port = source && mSlots[source->GetSlot()].device == source ? mSlots[source->GetSlot()].port
                                                                                   : nullptr;
    if (port && PassesFilter(*port, message))
        mCollector.addMessageToQueue(message, source->GetSlot());
    mLock.Leave();
}

// Lights the channel's activity even when the channel is then dropped, but
// not for notes of a port whose note input is off.
bool cMIDIManager::PassesFilter(cMIDIPortSettings& port, const cMIDIMessage& message)
{
    const uint8_t status = message.GetStatus();
    if (status < 0x80)
        return false;
    // Only notes depend on this bit: a port kept open by another flag still passes its controllers
    // and pitch bend.
    if (!(port.mEnableFlags & cMIDIPortSettings::kEnableBit) && message.IsNoteOnOrOff())
        return false;
    if (status >= 0xF0)
        return !IsTransportMessage(status);
    // Status 0x93 gives index 3, so light 3 and mask bit 0x08, which is MIDI channel 4. System
    // messages have no channel and returned above.
    const int32_t channelIndex = status & 0x0F;
    port.mActivity[channelIndex].store(1.0f, std::memory_order_relaxed);
    RequestFrame();
    return (port.mChannels & (1u << channelIndex)) != 0;
}

void cMIDIManager::DeliverBlock(const cDelegate& sink, uint32_t frames)
{
    mDeliveryBuffer.Clear();
    mCollector.RemoveNextBlock(mDeliveryBuffer, int32_t(frames));
    cMIDIBuffer::cIterator events(mDeliveryBuffer);
    cMIDIMessage message;
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    int32_t position = 0;
    uint8_t source = 0;
    while (events.Next(bytes, size, position, source))
    {
        // One message object is reused and its bytes lie in the hand-over buffer, so a sink must
        // not keep the pointer after the call.
        message.AssignView(bytes, size, double(position));
        sink.Invoke(&message, int32_t(source));
    }
}

void cMIDIManager::Suspend()
{
    // The count goes up before the queue is emptied, so a message arriving from then on is turned
    // away instead of landing behind the queued All Notes Off.
    if (mSuspendCount.fetch_add(1) == 0)
        Reset(false);
}

void cMIDIManager::Resume()
{
    // fetch_sub returns the old count: from 2 it leaves 1 and input stays off, from 1 it leaves 0
    // and goes on.
    if (mSuspendCount.fetch_sub(1) - 1 > 0)
        return;
    // A message that passed the suspend check before has finished.
    mLock.Enter();
    mLock.Leave();
    // An unmatched Resume would leave -1; set back to 0, the next Suspend still counts as the
    // first and resets.
    mSuspendCount.store(0);
}

// The hand-over buffer is left to DeliverBlock, which empties it first
// thing: the audio thread may be using it right now.
void cMIDIManager::Reset(bool keep)
{
    cScopedLock lock(&mLock);
    if (keep)
        return;
    // The queue is emptied first; the other way round, the note-offs queued below would be thrown
    // away.
    mCollector.ResetKeepingRate();
    for (const auto& input : mInputs)
        SendAllNotesOff(kAllChannels, input->GetSlot());
}

// Only queues: the messages reach the sink with a later DeliverBlock. They carry just the slot
// number, so they remain good after RemoveInputAt has destroyed the device.
void cMIDIManager::SendAllNotesOff(int32_t channel, uint8_t slot)
{
    if (channel >= 1 && channel <= cMIDIPortSettings::kChannelCount)
    {
        mCollector.AddMessageNow(cMIDIMessage::AllNotesOff(channel), slot);
        return;
    }
    for (int32_t c = 1; c <= cMIDIPortSettings::kChannelCount; ++c)
        mCollector.AddMessageNow(cMIDIMessage::AllNotesOff(c), slot);
}

void cMIDIManager::PostReleaseLiveNotes(cAudioModuleBase* module, bool omniOnly)
{
    if (!module)
        return;
    cScopedLock lock(&mLock);
    for (const auto& input : mInputs)
    {
        const cMIDIPortSettings* port = PortForSlot(input->GetSlot());
        // With omniOnly, a device without a record counts as not omni and is passed over.
        if (omniOnly && (!port || !port->mOmni))
            continue;
        cAudioEvent event;
        event.type = kAudioEventReleaseLiveNotes;
        event.wordA = input->GetSlot();
        module->PostEvent(event); // a full ring drops it
    }
}

// Three changes matter for an open or closed device. Flags going to 0 close it, and RemoveInputAt
// silences it on the way; losing only the note bit leaves it open but releases its notes; flags
// leaving 0 open it.
void cMIDIManager::OnEnableFlagsChanged(cMIDIPortSettings* port, uint32_t oldFlags, uint32_t newFlags)
{
    cScopedLock lock(&mLock);
    const bool noteInputSwitchedOff = (oldFlags & cMIDIPortSettings::kEnableBit) &&
                                      !(newFlags & cMIDIPortSettings::kEnableBit);
    if (cMIDIInput* input = FindOpenInput(port->mName.CStr()))
    {
        if (oldFlags != 0 && newFlags == 0)
            CloseDevice(input);
        else if (noteInputSwitchedOff)
            SendAllNotesOff(kAllChannels, input->GetSlot());
    }
    else if (oldFlags == 0 && newFlags != 0)
        OpenInput(port->mName.CStr());
}

void cMIDIManager::OnChannelMaskChanged(cMIDIPortSettings* port, uint32_t oldMask, uint32_t newMask)
{
    cScopedLock lock(&mLock);
    const cMIDIInput* input = FindOpenInput(port->mName.CStr());
    if (!input)
        return;
    // Only channels switched off need silencing, because the filter will now drop their note-offs.
    // A mask going from 0xFFFF to 0xFFFD clears bit 1 and silences channel 2.
    for (int32_t channel = 1; channel <= cMIDIPortSettings::kChannelCount; ++channel)
    {
        const uint32_t bit = 1u << (channel - 1);
        if ((oldMask & bit) && !(newMask & bit))
            SendAllNotesOff(channel, input->GetSlot());
    }
}

void cMIDIManager::ReleasePortNotes(cMIDIPortSettings* port)
{
    cScopedLock lock(&mLock);
    if (const cMIDIInput* input = FindOpenInput(port->mName.CStr()))
        SendAllNotesOff(kAllChannels, input->GetSlot());
}

// The slot is checked before the device opens: with all 128 in use a new
// device would have no slot of its own; the next scan tries again.
cMIDIInput* cMIDIManager::OpenInput(const std::string& name)
{
    // Does not check whether the device is already open; the callers in this class ask
    // FindOpenInput first. The list is read afresh because the position in it is the index the
    // system port is opened by.
    cScopedLock lock(&mLock);
    const std::vector<std::string> listed = cMIDIInput::GetDevices(*mSystem);
    const auto found = std::find(listed.begin(), listed.end(), name);
    if (found == listed.end() || FindFreeSlot() < 0)
        return nullptr;
    std::unique_ptr<cMIDIInput> input = cMIDIInput::Open(*mSystem, int32_t(found - listed.begin()), name, this);
    if (!input)
        return nullptr;
    // The slot must be set before Start, since messages may arrive at once and are dropped unless
    // the slot table knows their device.
    input->SetSlot(uint8_t(RegisterDeviceSlot(input.get())));
    mInputs.push_back(std::move(input));
    // A device the system will not start is closed again, so that the next
    // scan retries it rather than keeping it open and silent.
    if (!mInputs.back()->Start())
    {
        RemoveInputAt(mInputs.size() - 1);
        return nullptr;
    }
    return mInputs.back().get();
}

// A pointer that is not among the open devices is ignored. After a match the device is destroyed,
// so the caller's pointer is dead.
void cMIDIManager::CloseDevice(cMIDIInput* device)
{
    cScopedLock lock(&mLock);
    for (size_t i = 0; i < mInputs.size(); ++i)
        if (mInputs[i].get() == device)
        {
            RemoveInputAt(i);
            return;
        }
}

// Silences what the device left sounding, frees its slot and destroys it.
void cMIDIManager::RemoveInputAt(size_t index)
{
    const uint8_t slot = mInputs[index]->GetSlot();
    SendAllNotesOff(kAllChannels, slot);
    // The slot is emptied before the device is destroyed, so no slot points at a dead one. Callers
    // hold the lock; a delivery waiting for it gives up once the device's destructor clears its
    // started flag.
    mSlots[slot] = cDeviceSlot();
    mInputs.erase(mInputs.begin() + std::ptrdiff_t(index));
}

int32_t cMIDIManager::FindFreeSlot() const
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (!mSlots[slot].device)
            return slot;
    return -1;
}

int32_t cMIDIManager::RegisterDeviceSlot(cMIDIInput* device)
{
    // The caller must have made sure a slot is free, under the same lock: with none, the -1 would
    // index outside the table.
    const int32_t slot = FindFreeSlot();
    mSlots[slot].device = device;
    mSlots[slot].port = &FindOrCreatePort(device->GetName().c_str(), device->IsOutput());
    return slot;
}

// Matches the case exactly, unlike FindPortByName.
cMIDIInput* cMIDIManager::FindOpenInput(const char* name) const
{
    for (const auto& input : mInputs)
        if (input->GetName() == name)
            return input.get();
    return nullptr;
}

cMIDIPortSettings* cMIDIManager::FindPortByName(const char* name) const
{
    for (const auto& port : mPorts)
        if (cGenString::EqualsNoCase(port->mName, cGenString(name)))
            return port.get();
    return nullptr;
}

cMIDIPortSettings* cMIDIManager::PortForSlot(int32_t slot) const
{
    return slot >= 0 && slot < kSlotCount ? mSlots[slot].port : nullptr;
}

void cMIDIManager::AddChangeListener(const cDelegate& listener) { mChangeListeners.push_back(listener); }

void cMIDIManager::RemoveChangeListener(const cDelegate& listener)
{
    // Removes the first match only; a listener added twice is called twice and must be removed
    // twice.
    const auto found = std::find_if(mChangeListeners.begin(), mChangeListeners.end(),
                                    [&listener](const cDelegate& entry) { return SameDelegate(entry, listener); });
    if (found != mChangeListeners.end())
        mChangeListeners.erase(found);
}

void cMIDIManager::NotifyChangeListeners()
{
    // A listener must not add or remove listeners during the call, as that would change the vector
    // being walked.
    for (const cDelegate& listener : mChangeListeners)
        listener.Invoke(this);
}
