#include "base/FileDisk.h"

#include "base/CommitGroup.h"
#include "base/HeldFiles.h"
#include "base/SafeWrite.h"

#include <cerrno>
#include <unistd.h>
#include <zlib.h>

namespace File
{
cFileDisk::cFileDisk(cFileSystem* owner, cTempFileCommitter* committer, const char* name, int length, int mode,
                     uint32_t flags, FILE* handle, std::string tempPath, std::string targetPath)
    : cFile(owner, name, length, mode, flags)
    , mCommitter(committer)
    , mHandle(handle)
    , mTempPath(std::move(tempPath))
    , mTargetPath(std::move(targetPath))
{
    // A save streams through a large buffer: a mixdown hands over a few
    // hundred bytes a block, and a system call for each 4 KB cost more
    // than copying them.
    if (mHandle && !mTempPath.empty())
    {
        constexpr size_t kWriteBufferBytes = 1 << 17;
        mWriteBuffer = std::make_unique_for_overwrite<char[]>(kWriteBufferBytes);
        std::setvbuf(mHandle, mWriteBuffer.get(), _IOFBF, kWriteBufferBytes);
    }
}

cFileDisk::~cFileDisk() { Close(false); }

int cFileDisk::Read(void* buffer, int count)
{
    if (!mHandle || count <= 0)
        return 0;
    return int(std::fread(buffer, 1, size_t(count), mHandle));
}

int cFileDisk::Write(const void* buffer, int count)
{
    if (!mHandle || count <= 0)
        return 0;
    const int written = int(std::fwrite(buffer, 1, size_t(count), mHandle));
    if (written != count)
        FailWrite();
    mWrittenChecksum = uint32_t(crc32(mWrittenChecksum, static_cast<const Bytef*>(buffer), uInt(written)));
    mWrittenBytes += uint64_t(written);
    return written;
}

void cFileDisk::FailWrite()
{
    if (mWriteError == 0)
        mWriteError = errno;
    SetErrorFlag(1);
}

int cFileDisk::Seek(int offset, int origin)
{
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!mHandle || origin < 0 || origin > 2 || std::fseek(mHandle, offset, kWhence[origin]) != 0)
        return -1;
    const long position = std::ftell(mHandle);
    mWrittenInOrder = mWrittenInOrder && (IsReading() || uint64_t(position) == mWrittenBytes);
    return int(position);
}

int cFileDisk::Tell() { return mHandle ? int(std::ftell(mHandle)) : 0; }

int cFileDisk::GetRemaining() { return GetLength() - Tell(); }

bool cFileDisk::CommitsOnClose() const
{
    // Only mode 2 writes to a temporary; an update stream with the flag writes
    // to the target itself and must not commit.
    return GetMode() == kModeWrite && (GetFlags() & kFlagSafeWrite) != 0 && mCommitter != nullptr && !mTempPath.empty();
}

bool cFileDisk::Close(bool discard)
{
    if (!mHandle)
        return true;
    // Buffered data reaches the disk only now: a full disk shows here.
    if (!IsReading() && (std::ferror(mHandle) || std::fflush(mHandle) != 0))
        FailWrite();
    if (!CommitsOnClose())
    {
        const bool closed = std::fclose(mHandle) == 0;
        mHandle = nullptr;
        if (!closed && !IsReading())
            FailWrite();
        return IsReading() ? closed : LeaveCause(closed && GetErrorFlag() == 0);
    }
    // A committed file must be on the disk before it replaces the old one;
    // one in a folder built aside is synced so too, the folder's sync
    // leaving it, and the gate is the folder's, as it takes its name.
    cCommitGroup* group = cCommitGroup::Gathering();
    const bool aside = group && group->IsBuiltAside(mTargetPath);
    const bool sync = !discard && (GetFlags() & kFlagNoSync) == 0;
    if (sync && GetErrorFlag() == 0 && ::fsync(fileno(mHandle)) != 0)
        FailWrite();
    FILE* handle = mHandle;
    mHandle = nullptr;
    if (group && mWriteError != 0)
        group->NoteWriteError(mTargetPath, mWriteError);
    if (discard || GetErrorFlag() != 0)
    {
        // A truncated temporary must never replace the file it was meant for.
        ::unlink(mTempPath.c_str());
        CloseHeldStream(handle);
        return LeaveCause(discard && GetErrorFlag() == 0);
    }
    const bool dropBackup = (GetFlags() & kFlagDropBackup) != 0;
    if (group && group->Adopt(handle, mTempPath, mTargetPath, dropBackup))
        return true;
    // Committed while still open: a temporary is never left unheld while
    // its writer lives. Under the target's name it is no temporary at work.
    ForgetHeld(fileno(handle));
    const bool committed =
        aside ? CommitSafeWriteFrom(mTempPath.c_str(), mTargetPath.c_str(), dropBackup)
              : mCommitter->CommitTempFile(mTempPath.c_str(), mTargetPath.c_str(), dropBackup, &mHeldElsewhere);
    if (committed && group && mWrittenInOrder)
        group->NoteWritten(mTargetPath, mWrittenBytes, mWrittenChecksum);
    if (committed && aside && sync)
        group->NoteSynced(mTargetPath);
    if (!committed)
    {
        FailWrite();
        // No one finds it again: left, it would take the disk's room
        // until the next start's sweep.
        ::unlink(mTempPath.c_str());
    }
    std::fclose(handle);
    return LeaveCause(committed);
}

bool cFileDisk::LeaveCause(bool closed) const
{
    if (!closed)
        errno = mWriteError;
    return closed;
}

} // namespace File
