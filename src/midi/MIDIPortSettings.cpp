/*
 * Holds one port's enable flags, channel mask and omni switch, and tells the owning manager of
 * changes. Each setter keeps the manager's lock through comparison, change and call, so the
 * manager's methods run with it held. An unchanged value returns early without a call.
 */
#include "midi/MIDIPortSettings.h"

#include <cstring>

#include "midi/MIDIManager.h"

namespace
{
// Devices the program knows to be keyboards meant for it.
constexpr const char* kEnabledByDefault[] = {"Pocket MIDI Interface", "VuvozIvuvedu25 Keyboard"};

uint32_t DefaultEnableFlags(const char* name)
{
    // The whole name has to match, case included; a null name gives no flags.
    for (const char* known : kEnabledByDefault)
        if (name && std::strcmp(name, known) == 0)
            return cMIDIPortSettings::kEnableBit;
    return 0;
}
} // namespace

cMIDIPortSettings::cMIDIPortSettings(cMIDIManager* owner, const char* name, bool isOutput)
    : mOwner(owner)
    , mName(cGenString::ConstructGrowableFromCStr(name))
    , mIsOutput(isOutput ? 1 : 0)
    , mEnableFlags(DefaultEnableFlags(name))
{
}

float cMIDIPortSettings::GetActivity(int32_t channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= kChannelCount)
        return 0.0f;
    // Relaxed order is enough because the level stands alone and guards no other data.
    return mActivity[channelIndex].load(std::memory_order_relaxed);
}

// The input thread reads the settings under the manager's lock.
void cMIDIPortSettings::SetEnableFlags(uint32_t flags)
{
    cScopedLock lock(mOwner->GetLock());
    if (flags == mEnableFlags)
        return;
    const uint32_t old = mEnableFlags;
    mEnableFlags = flags;
    mOwner->OnEnableFlagsChanged(this, old, flags);
}

void cMIDIPortSettings::SetChannels(uint32_t channels)
{
    cScopedLock lock(mOwner->GetLock());
    if (channels == mChannels)
        return;
    const uint32_t old = mChannels;
    mChannels = channels;
    mOwner->OnChannelMaskChanged(this, old, channels);
}

void cMIDIPortSettings::SetOmni(bool omni)
{
    cScopedLock lock(mOwner->GetLock());
    if (omni == mOmni)
        return;
    // Unlike the other setters, this one calls the manager before storing the value, so the notes
    // are released while the old setting still holds.
    mOwner->ReleasePortNotes(this);
    mOmni = omni;
}
