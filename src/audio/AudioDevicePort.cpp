/*
 * Passes device buffers to the listening modules, or fills them with zeros when the port is
 * disabled or has no listeners. The input port calls its listeners directly on the device buffer;
 * the output port goes through a block adapter that is given RenderBlock as its callback. Process
 * holds mLock throughout, so a listener cannot be added or removed while a buffer is being
 * rendered.
 */
#include "audio/AudioDevicePort.h"

#include <cstring>

#include "audio/AudioModule.h"

cAudioDevicePort::cAudioDevicePort(int32_t direction, const char* name) : mName(name), mDirection(direction) {}

cAudioDevicePort::~cAudioDevicePort() = default;

bool cAudioDevicePort::SetEnabled(bool enabled)
{
    cScopedLock lock(&mLock);
    const bool previous = mEnabled;
    mEnabled = enabled;
    return previous;
}

void cAudioDevicePort::AddListener(cAudioModuleBase* module)
{
    cScopedLock lock(&mLock);
    mListeners.Append(module);
}

void cAudioDevicePort::RemoveListener(cAudioModuleBase* module)
{
    cScopedLock lock(&mLock);
    mListeners.RemoveFirst(module);
}

void cAudioDevicePort::RecordStreamFormat(const cAudioProcessInfo& info, const cAudioBuffer& buffer)
{
    // Recorded before CanRender is asked, so the getters report the stream even while the port is
    // silent.
    mStreamFormat = buffer.format;
    mStreamSampleRate = info.sampleRate;
    mStreamChannels = buffer.channels;
}

bool cAudioDevicePort::CanRender(const cAudioBuffer& buffer) const
{
    return mEnabled && mListeners.GetCount() > 0 && buffer.frames * buffer.channels != 0;
}

void cAudioDevicePort::RenderListeners(const cAudioProcessInfo& info, cAudioBuffer& block)
{
    // All listeners get the same block, so a later one finds what earlier ones wrote.
    for (uint32_t i = 0; i < mListeners.GetCount(); ++i)
        static_cast<cAudioModuleBase*>(mListeners[i])->Process(info, block);
}

cAudioDeviceInputPort::cAudioDeviceInputPort() : cAudioDevicePort(kDirectionInput, "Record") {}

void cAudioDeviceInputPort::Process(cAudioProcessInfo& info, cAudioBuffer& buffer, uint32_t)
{
    cScopedLock lock(&mLock);
    RecordStreamFormat(info, buffer);
    if (CanRender(buffer))
        RenderListeners(info, buffer);
    else if (buffer.data)
        std::memset(buffer.data, 0, buffer.bytes);
}

// The adapter's delegate keeps a pointer to this port, which copying would leave aimed at the old
// object; the base class forbids copies.
cAudioDeviceOutputPort::cAudioDeviceOutputPort(uint32_t blockFrames)
    : cAudioDevicePort(kDirectionOutput, "MainOut")
    , mAdapter(blockFrames, cDelegate(this, &cAudioDeviceOutputPort::RenderBlock))
{
}

bool cAudioDeviceOutputPort::SetEnabled(bool enabled)
{
    // Racing callers with the same value do no harm: both see no change.
    if (enabled == mEnabled)
        return mEnabled;
    cScopedLock lock(&mLock);
    const bool previous = mEnabled;
    mEnabled = enabled;
    // Done under the lock because Process uses the same adapter.
    mAdapter.ClearFifo();
    return previous;
}

void cAudioDeviceOutputPort::Process(cAudioProcessInfo& info, cAudioBuffer& buffer, uint32_t largestBlock)
{
    cScopedLock lock(&mLock);
    RecordStreamFormat(info, buffer);
    if (CanRender(buffer))
        mAdapter.Process(info, buffer, largestBlock);
    else if (buffer.data)
        std::memset(buffer.data, 0, buffer.bytes);
}

void cAudioDeviceOutputPort::RenderBlock(cAudioProcessInfo& info, cAudioBuffer& block) { RenderListeners(info, block); }
