/*
 * Feeds one stream of queued buffers to an SDL audio device, or to a thread that takes them at a
 * device's pace when none is opened. Submit puts buffers in a lock-free ring of kMaxQueued slots;
 * Fill, run by the device's callback or the null pump, copies them out, advances mRead and signals
 * the buffer-end event. Start, Stop and Flush change what Fill uses under cFillLock. Fill also
 * counts frames and the gaps between buffers, which Release writes out for the disk device once it
 * is closed.
 */
#include "platform/os/AudioVoice.h"

#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Frames the device asks for per callback; a few of our buffers' worth.
constexpr Uint16 kDeviceFrames = 256;

// Returns 0, which stands for no SDL format, for sizes it does not support: 24-bit integers and
// 64-bit floats, for example, make Init fail.
SDL_AudioFormat ToSDLFormat(int bitsPerSample, bool isFloat)
{
    if (isFloat)
        return bitsPerSample == 32 ? AUDIO_F32SYS : 0;
    switch (bitsPerSample)
    {
    case 8:
        return AUDIO_S8;
    case 16:
        return AUDIO_S16SYS;
    case 32:
        return AUDIO_S32SYS;
    default:
        return 0;
    }
}
} // namespace

// Holds off the device's fill: SDL's lock, or the null output's.
class cAudioVoice::cFillLock
{
public:
    explicit cFillLock(cAudioVoice& voice) : mVoice(voice)
    {
        if (mVoice.mDevice != 0)
            SDL_LockAudioDevice(mVoice.mDevice);
        // With a device open the callback runs under SDL's lock; for the null output mDevice is 0
        // and this mutex alone holds off the pump. The mutex is not recursive, so a holder must
        // not take a second cFillLock.
        mVoice.mNullLock.lock();
    }
    ~cFillLock()
    {
        mVoice.mNullLock.unlock();
        if (mVoice.mDevice != 0)
            SDL_UnlockAudioDevice(mVoice.mDevice);
    }
    cFillLock(const cFillLock&) = delete;
    cFillLock& operator=(const cFillLock&) = delete;

private:
    cAudioVoice& mVoice;
};

cAudioVoice::~cAudioVoice() { Release(); }

void cAudioVoice::SetError(const char* format, const char* reason)
{
    std::snprintf(mError, sizeof(mError), format, reason);
}

bool cAudioVoice::Init(int sampleRate, int channels, int bitsPerSample, bool isFloat)
{
    Release();
    mError[0] = 0;
    const SDL_AudioFormat format = ToSDLFormat(bitsPerSample, isFloat);
    if (format == 0 || channels <= 0 || sampleRate <= 0)
    {
        SetError("Couldn't open the audio device: %s", "unsupported sample format");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        SetError("Couldn't start the audio system: %s", SDL_GetError());
        return false;
    }
    mSubsystemStarted = true;

    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = sampleRate;
    wanted.format = format;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = kDeviceFrames;
    wanted.callback = &cAudioVoice::FillCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained;
    // No changes allowed: SDL converts to whatever the hardware wants.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (mDevice == 0)
    {
        // The reason is copied before Release, whose SDL calls could replace SDL's error text;
        // Release leaves mError alone.
        SetError("Couldn't open the audio device: %s", SDL_GetError());
        Release();
        return false;
    }
    // SDL opens a device paused, so the callback cannot run yet and these fields need no lock
    // until the unpause below.
    mSilence = obtained.silence;
    mRead.store(0);
    mWrite.store(0);
    mPlayedBytes = 0;
    StartAccount(channels, bitsPerSample, obtained.samples);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "disk") == 0)
    {
        // Where SDL's disk device writes, and its own default.
        const char* file = SDL_getenv("SDL_DISKAUDIOFILE");
        mDropoutsPath = std::string(file ? file : "sdlaudio.raw") + ".dropouts";
        std::remove(mDropoutsPath.c_str());
    }
    // The device runs from now on, playing silence while the voice is
    // stopped, so every frame it takes passes through the fill and is counted.
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

void cAudioVoice::StartAccount(int channels, int bitsPerSample, uint32_t requestFrames)
{
    // 16-bit stereo gives 2 * 2 = 4 bytes. The lower bounds of 1 keep Fill from dividing by zero.
    mBytesPerFrame = uint32_t(std::max(channels, 1) * std::max(bitsPerSample / 8, 1));
    mRequestFrames = requestFrames;
    mDeviceFrames = 0;
    mStreamBegun = false;
    mSilenceRun = {};
    mDropoutCount = 0;
}

void cAudioVoice::InitNull(int sampleRate, int channels, int bitsPerSample)
{
    Release();
    const int bytesPerFrame = std::max(channels, 1) * std::max(bitsPerSample / 8, 1);
    mNullRequest.assign(size_t(kDeviceFrames) * size_t(bytesPerFrame), 0);
    // At 48000 Hz, 256 frames last 5333333 ns.
    mNullPeriodNs = int64_t(kDeviceFrames) * 1000000000 / std::max(sampleRate, 1);
    mNullOpen = true;
    mRead.store(0);
    mWrite.store(0);
    mPlayedBytes = 0;
    StartAccount(channels, bitsPerSample, kDeviceFrames);
}

void cAudioVoice::StartNullPump()
{
    if (mNullPumping.exchange(true))
        return;
    mNullPump = std::thread(&cAudioVoice::RunNullPump, this);
}

void cAudioVoice::StopNullPump()
{
    // The exchange lets only a call that finds the pump running join it. The thread may first
    // finish its sleep and fill one last request.
    if (!mNullPumping.exchange(false))
        return;
    mNullPump.join();
}

// Asks for one request's bytes each period, on absolute deadlines so the
// pace never drifts.
void cAudioVoice::RunNullPump()
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (mNullPumping.load())
    {
        deadline.tv_nsec += long(mNullPeriodNs);
        while (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_nsec -= 1000000000L;
            ++deadline.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        std::lock_guard<std::mutex> lock(mNullLock);
        Fill(mNullRequest.data(), uint32_t(mNullRequest.size()));
    }
}

void cAudioVoice::Release()
{
    StopNullPump();
    mNullOpen = false;
    if (mDevice != 0)
    {
        // Closing waits for the callback to end, so WriteDropouts can read the account without a
        // lock.
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
        WriteDropouts();
    }
    mStarted.store(false);
    if (mSubsystemStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mSubsystemStarted = false;
    }
    // Wake a waiter so it sees the device gone.
    SignalBufferEnd();
}

bool cAudioVoice::Submit(const void* data, uint32_t bytes)
{
    const uint32_t write = mWrite.load(std::memory_order_relaxed);
    // Unsigned subtraction stays right when the indices wrap: write 2 less read 0xFFFFFFFF is 3.
    // As kMaxQueued divides 2^32, the slots stay in step too. The acquire pairs with Fill's
    // release, so Fill has finished with a freed slot before it is overwritten.
    if (write - mRead.load(std::memory_order_acquire) >= kMaxQueued)
        return false;
    mQueue[write % kMaxQueued] = {static_cast<const uint8_t*>(data), bytes};
    // Published after the slot is written, or Fill could read a stale pointer and size.
    mWrite.store(write + 1, std::memory_order_release);
    return true;
}

uint32_t cAudioVoice::GetBuffersQueued() const
{
    // The read index first: it never passes the write index, so a flush
    // between the two loads cannot make the count wrap around.
    const uint32_t read = mRead.load(std::memory_order_acquire);
    return mWrite.load(std::memory_order_acquire) - read;
}

bool cAudioVoice::IsQueued(const void* data) const
{
    const uint32_t write = mWrite.load(std::memory_order_relaxed);
    for (uint32_t i = mRead.load(std::memory_order_acquire); i != write; ++i)
        if (mQueue[i % kMaxQueued].data == data)
            return true;
    return false;
}

void cAudioVoice::Flush()
{
    {
        cFillLock lock(*this);
        // Catching up with mWrite empties the ring. mPlayedBytes must go back to 0 too, or the
        // next buffer would start partway in.
        mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release);
        mPlayedBytes = 0;
        // What the device plays next begins a new stream.
        ForgetSilence();
    }
    SignalBufferEnd();
}

void cAudioVoice::Start()
{
    {
        cFillLock lock(*this);
        mStarted.store(true);
        ForgetSilence();
    }
    if (mDevice == 0 && mNullOpen)
        StartNullPump();
}

void cAudioVoice::Stop()
{
    // Done before taking the lock: the pump needs mNullLock for its last request, so joining it
    // under the lock would deadlock.
    if (mDevice == 0)
        StopNullPump();
    cFillLock lock(*this);
    mStarted.store(false);
    ForgetSilence();
}

// Flush and Release raise the event too, so true does not prove that a buffer played; the caller
// has to check the queue.
bool cAudioVoice::WaitForBufferEnd(uint32_t timeoutMs) { return mBufferEnd.Wait(timeoutMs); }

void cAudioVoice::SignalBufferEnd() { mBufferEnd.Signal(); }

void cAudioVoice::FillCallback(void* user, uint8_t* stream, int length)
{
    static_cast<cAudioVoice*>(user)->Fill(stream, length > 0 ? static_cast<uint32_t>(length) : 0);
}

void cAudioVoice::Fill(uint8_t* stream, uint32_t length)
{
    const uint64_t at = mDeviceFrames;
    mDeviceFrames += length / mBytesPerFrame;
    if (!mStarted.load(std::memory_order_acquire))
    {
        std::memset(stream, mSilence, length);
        return;
    }
    uint32_t filled = 0;
    while (filled < length)
    {
        const uint32_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
        {
            // Underrun: play silence until the next buffer arrives.
            std::memset(stream + filled, mSilence, length - filled);
            // Silence before the first buffer is no dropout. With 4-byte frames, a 1024-byte
            // request that runs dry at byte 600 is noted from frame at + 150, for 106 frames.
            if (mStreamBegun)
                CountSilence(at + filled / mBytesPerFrame, (length - filled) / mBytesPerFrame);
            return;
        }
        EndSilence();
        mStreamBegun = true;
        const cQueued& buffer = mQueue[read % kMaxQueued];
        // A request may span several buffers and a buffer several requests; mPlayedBytes carries
        // the position over. A buffer of 0 bytes copies nothing and is retired at once.
        const uint32_t count = std::min(length - filled, buffer.bytes - mPlayedBytes);
        std::memcpy(stream + filled, buffer.data + mPlayedBytes, count);
        filled += count;
        mPlayedBytes += count;
        if (mPlayedBytes >= buffer.bytes)
        {
            mPlayedBytes = 0;
            // The slot is freed before the signal, so a woken producer finds room.
            mRead.store(read + 1, std::memory_order_release);
            SignalBufferEnd();
        }
    }
}

// Silence runs on until a buffer plays again; only then is it a dropout.
void cAudioVoice::CountSilence(uint64_t at, uint64_t frames)
{
    // Only the first piece sets the place: 106 frames, then a whole silent request of 256, make
    // one run of 362.
    if (mSilenceRun.frames == 0)
        mSilenceRun.at = at;
    mSilenceRun.frames += frames;
}

void cAudioVoice::EndSilence()
{
    if (mSilenceRun.frames == 0)
        return;
    // The count goes on past the array, so WriteDropouts lists at most kPlacedDropouts entries but
    // reports the full number.
    if (mDropoutCount < kPlacedDropouts)
        mDropouts[mDropoutCount] = mSilenceRun;
    ++mDropoutCount;
    mSilenceRun = {};
}

void cAudioVoice::ForgetSilence()
{
    mSilenceRun = {};
    mStreamBegun = false;
}

// Once per open device, after its thread has ended. A list that cannot be
// written is missing, which a reader takes as unknown, never as clean.
void cAudioVoice::WriteDropouts()
{
    if (mDropoutsPath.empty())
        return;
    if (FILE* file = std::fopen(mDropoutsPath.c_str(), "w"))
    {
        std::fprintf(file, "frames %llu\nrequest %u\ndropouts %u\n", static_cast<unsigned long long>(mDeviceFrames),
                     mRequestFrames, mDropoutCount);
        for (uint32_t i = 0; i < std::min(mDropoutCount, kPlacedDropouts); ++i)
            std::fprintf(file, "%llu %llu\n", static_cast<unsigned long long>(mDropouts[i].at),
                         static_cast<unsigned long long>(mDropouts[i].frames));
        if (std::fclose(file) != 0)
            std::remove(mDropoutsPath.c_str());
    }
    // Cleared so that closing a later device of another kind does not write to this path.
    mDropoutsPath.clear();
}
