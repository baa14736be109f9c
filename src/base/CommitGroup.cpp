#include "base/CommitGroup.h"

#include "base/DeletableRoots.h"
#include "base/DiskFiles.h"
#include "base/HeldFiles.h"
#include "base/RecoveryFiles.h"
#include "base/SafeWrite.h"
#include "base/Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The journal's first line; anything else is not a journal of ours.
constexpr const char* kJournalHeader = "commit journal 1";
// A journal lists a handful of files; a bigger one is not ours.
constexpr off_t kMaxJournalBytes = 65536;
// The longest name a folder entry can have.
constexpr size_t kMaxNameBytes = 255;
// The letters after the dot of an earlier version's temporaries.
constexpr size_t kEarlierLetterCount = 8;

// The commit group of this thread's save. A save gathers writes made far
// below it (the packages' banks, the song, the project file), each through
// a file stream that knows nothing of saves; rather than handing the group
// through every package's save, the group announces itself to its own
// thread while it lives, groups nesting, and the streams and deletes of that
// thread look here when they close. Thread-local, so a save on the job
// thread never gathers what the main thread writes meanwhile.
thread_local cCommitGroup* tGatheringGroup = nullptr;

// The folders a group of this process saves into, by their identity.
std::mutex sAtWorkLock;
std::set<std::pair<uint64_t, uint64_t>> sAtWork;

// One step of a journal: a temporary made its file, a delete, or a folder
// moved (from temp to target). A delete names the bytes the file held when
// it was asked for; an earlier version's journal named none (recorded
// false).
struct cStep
{
    bool remove = false;
    bool move = false;
    eCommitBackup backup = eCommitBackup::kKeep;
    std::string temp;
    std::string target;
    bool recorded = false;
    uint64_t size = 0;
    uint32_t checksum = 0;
};

// A delete or a move may name an entry a few folders down: a kept version,
// an auto-save's folder.
constexpr size_t kMostPathParts = 4;

// The journal's letter for what a step does with the file it replaces.
constexpr char kBackupLetters[] = {'0', '1', '2', '3'};

std::string JournalPath(const std::string& folder) { return folder + "/" + kCommitJournalName; }

// A name the journal may hold: exactly one entry of the folder itself. Every
// byte counts, since the name becomes a C string: a NUL would cut it short
// to the folder itself.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '/')
            return false;
    return true;
}

// Plain names joined by "/", a few deep: never above the folder, never
// through "." or "..".
bool IsPlainPath(const std::string& path)
{
    size_t parts = 0;
    for (size_t start = 0, slash;; start = slash + 1)
    {
        slash = path.find('/', start);
        if (++parts > kMostPathParts || !IsPlainName(path.substr(start, slash - start)))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "<target>.<8 letters or digits>.tmp", as an earlier version named its
// temporaries: a journal it left still names them.
bool IsEarlierTemporaryName(const std::string& name, std::string& target)
{
    constexpr size_t kTail = 1 + kEarlierLetterCount + 4;
    if (name.size() <= kTail || name.compare(name.size() - 4, 4, ".tmp") != 0 || name[name.size() - kTail] != '.')
        return false;
    for (size_t i = name.size() - kTail + 1; i < name.size() - 4; ++i)
        if (!IsLetterOrDigit(name[i]))
            return false;
    target = name.substr(0, name.size() - kTail);
    return true;
}

// A temporary the journal may make its target: one written for exactly it.
bool IsTemporaryFor(const std::string& temp, const std::string& target)
{
    std::string written;
    if (!IsPlainName(temp))
        return false;
    return (IsTemporaryName(temp.c_str(), &written) || IsEarlierTemporaryName(temp, written)) && written == target;
}

// "<size>\t<crc-32 in 8 hex digits>", as FormatJournal writes a delete's
// bytes.
bool ParseBytes(const std::string& size, const std::string& checksum, cStep& step)
{
    constexpr size_t kMostSizeDigits = 19;
    constexpr size_t kChecksumDigits = 8;
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (size.empty() || size.size() > kMostSizeDigits ||
        !std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        checksum.size() != kChecksumDigits || !std::all_of(checksum.begin(), checksum.end(), isHex))
        return false;
    step.recorded = true;
    step.size = std::stoull(size);
    step.checksum = uint32_t(std::stoul(checksum, nullptr, 16));
    return true;
}

std::string FormatBytes(const cStep& step)
{
    char checksum[9];
    std::snprintf(checksum, sizeof(checksum), "%08x", unsigned(step.checksum));
    return std::to_string(step.size) + "\t" + checksum;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// A journal is read from the user's folder: every name is checked, and a
// temporary is only ever made the file it was written for.
bool ParseStep(const std::string& line, cStep& step)
{
    const std::vector<std::string> fields = SplitFields(line);
    if ((fields.size() == 2 || fields.size() == 4) && fields[0] == "D")
    {
        step.remove = true;
        step.target = fields[1];
        return IsPlainPath(step.target) && (fields.size() == 2 || ParseBytes(fields[2], fields[3], step));
    }
    if (fields.size() == 3 && fields[0] == "M")
    {
        step.move = true;
        step.temp = fields[1];
        step.target = fields[2];
        return IsPlainPath(step.temp) && IsPlainPath(step.target);
    }
    if (fields.size() != 4 || fields[0] != "C" || fields[1].size() != 1)
        return false;
    const char* letter = std::find(std::begin(kBackupLetters), std::end(kBackupLetters), fields[1][0]);
    if (letter == std::end(kBackupLetters))
        return false;
    step.backup = eCommitBackup(letter - kBackupLetters);
    step.temp = fields[2];
    step.target = fields[3];
    return IsPlainName(step.target) && IsTemporaryFor(step.temp, step.target);
}

bool ParseJournal(const std::string& text, std::vector<cStep>& steps)
{
    size_t start = 0;
    bool header = true;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    {
        const std::string line = text.substr(start, end - start);
        cStep step;
        if (header ? line != kJournalHeader : !ParseStep(line, step))
            return false;
        if (!header)
            steps.push_back(step);
        header = false;
    }
    return !header && start == text.size();
}

std::string FormatJournal(const std::vector<cStep>& steps)
{
    std::string text = std::string(kJournalHeader) + "\n";
    for (const cStep& step : steps)
    {
        if (step.remove)
            text += "D\t" + step.target + "\t" + FormatBytes(step) + "\n";
        else if (step.move)
            text += "M\t" + step.temp + "\t" + step.target + "\n";
        else
            text += std::string("C\t") + kBackupLetters[int(step.backup)] + "\t" + step.temp + "\t" + step.target +
                    "\n";
    }
    return text;
}

// A write the commit could not put in place is left to its writer to fail
// at once, before the journal promises it.
bool CanReplace(const std::string& target, eCommitBackup backup)
{
    const char* kept = backup == eCommitBackup::kKeep ? ".bak" : backup == eCommitBackup::kAside ? kKeptSuffix : "";
    return !IsRealFolder(target.c_str()) && (*kept == 0 || !IsRealFolder((target + kept).c_str()));
}

bool CommitStep(const std::string& temp, const std::string& target, eCommitBackup backup)
{
    if (backup == eCommitBackup::kLeave || backup == eCommitBackup::kAside)
        return CommitSafeWriteLeavingBackup(temp.c_str(), target.c_str(),
                                            backup == eCommitBackup::kAside ? kKeptSuffix : nullptr);
    return CommitSafeWriteFrom(temp.c_str(), target.c_str(), backup == eCommitBackup::kDrop);
}

// What a commit of ours can have left: a delete names a file, never a
// folder; a temporary still there is a file, and what it replaces is not a
// folder. Anything else was not written by a commit of ours.
bool StepsFitTheFolder(const std::string& folder, const std::vector<cStep>& steps)
{
    for (const cStep& step : steps)
    {
        const std::string target = folder + "/" + step.target;
        if (step.remove)
        {
            if (IsRealFolder(target.c_str()))
                return false;
            continue;
        }
        struct stat moved;
        if (step.move && ::lstat((folder + "/" + step.temp).c_str(), &moved) == 0 && !S_ISDIR(moved.st_mode))
            return false;
        if (step.move)
            continue;
        struct stat status;
        if (::lstat((folder + "/" + step.temp).c_str(), &status) == 0 &&
            (!S_ISREG(status.st_mode) || !CanReplace(target, step.backup)))
            return false;
    }
    return true;
}

// A folder moved into place, never over another: where another took its
// name meanwhile, the first free one of "<name> 2" and on, which a replay
// of the step finds the same way. True where it was moved, or is no longer
// where it was, moved before.
bool MoveFolder(const std::string& from, const std::string& to)
{
    constexpr int kMostNames = 9;
    if (!IsRealFolder(from.c_str()))
        return true;
    for (int again = 1; again <= kMostNames; ++again)
    {
        const std::string name = again == 1 ? to : to + " " + std::to_string(again);
        if (RenameNoReplace(from.c_str(), name.c_str()))
            return true;
        if (errno != EEXIST && errno != ENOTEMPTY)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool HoldsRecordedBytes(const std::string& path, const cStep& step)
{
    uint64_t size = 0;
    uint32_t checksum = 0;
    return step.recorded && ChecksumFile(path.c_str(), size, checksum) && size == step.size &&
           checksum == step.checksum;
}

// A commit's deletes are one act's, of the files it met: they go only where
// each file still holds the bytes recorded with it, or is gone already. One
// come under such a name since (another version written under the same
// names, through a sync) may share a file alike with what the act met, and
// leaves every one of them; so does a delete an earlier version's journal
// recorded no bytes for.
bool DeletesAsRecorded(const std::string& folder, const std::vector<cStep>& steps)
{
    for (const cStep& step : steps)
    {
        const std::string target = folder + "/" + step.target;
        struct stat status;
        if (step.remove && ::lstat(target.c_str(), &status) == 0 && !HoldsRecordedBytes(target, step))
            return false;
    }
    return true;
}

// Every step in order; a temporary already gone was put in place before.
// The system's error of a step that fails, else 0.
int ApplySteps(const std::string& folder, const std::vector<cStep>& steps)
{
    const bool deleting = DeletesAsRecorded(folder, steps);
    for (const cStep& step : steps)
    {
        const std::string target = folder + "/" + step.target;
        if (step.remove)
        {
            if (deleting)
                DeleteFileSafe(target.c_str());
            continue;
        }
        const std::string temp = folder + "/" + step.temp;
        struct stat status;
        errno = 0;
        if (step.move ? !MoveFolder(temp, target)
                      : ::lstat(temp.c_str(), &status) == 0 && !CommitStep(temp, target, step.backup))
            return errno ? errno : EIO;
    }
    SyncToDisk(folder.c_str());
    return 0;
}

// The journal in place, whole and on the disk; its descriptor, still held,
// or -1.
int WriteJournal(const std::string& folder, const std::string& text)
{
    std::string temp;
    const int fd = CreateTemporaryFile(JournalPath(folder), temp);
    if (fd < 0)
        return -1;
    if (WriteWhole(fd, text.data(), text.size()) && ::fsync(fd) == 0 &&
        std::rename(temp.c_str(), JournalPath(folder).c_str()) == 0)
    {
        SyncToDisk(folder.c_str());
        return fd;
    }
    ::unlink(temp.c_str());
    CloseHeld(fd);
    return -1;
}

bool ReadJournal(int fd, off_t size, std::string& text)
{
    text.resize(size_t(size));
    return ::pread(fd, text.data(), text.size(), 0) == ssize_t(text.size());
}

// The journal opened without waiting (a pipe of that name would wait for a
// writer forever) and without following a link; -1 with errno set, ELOOP
// for a link, EBUSY for the journal of a commit of this process at work
// (HeldFiles.h). For writing, as a network mount locks only a file open for
// writing, where the folder allows it.
int OpenJournal(const std::string& path, struct stat& status)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | kFlags);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EISDIR))
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd >= 0 && ::fstat(fd, &status) != 0)
    {
        ::close(fd);
        return -1;
    }
    if (fd >= 0 && S_ISREG(status.st_mode) && KeepIfHeldHere(fd, status))
    {
        errno = EBUSY;
        return -1;
    }
    return fd;
}

// Whether the journal's writer may still be at work: it holds the lock, or
// the file system has no locks to tell and the journal is recent, or the
// caller leaves recent ones alone. Recent means within the quiet time on
// either side of the clock, so no journal is waited for longer than that.
// The lock taken stays with the descriptor.
sInterruptedCommit CheckWriterGone(int fd, const struct stat& status, bool leaveRecent)
{
    bool lockless = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EWOULDBLOCK)
            return {eInterruptedCommit::kPending, EWOULDBLOCK};
        lockless = true;
    }
    const bool recent = !IsBeforeQuietTime(status.st_mtim, leaveRecent) && !IsDatedBeyondQuietTime(status.st_mtim);
    if ((lockless || leaveRecent) && recent)
        return {eInterruptedCommit::kPending, lockless ? ENOLCK : 0};
    return {eInterruptedCommit::kNone, 0};
}

sInterruptedCommit Replay(const std::string& folder, int fd, const struct stat& status, bool leaveRecent)
{
    if (!S_ISREG(status.st_mode) || status.st_size > kMaxJournalBytes)
        return {eInterruptedCommit::kForeign, 0};
    const sInterruptedCommit writer = CheckWriterGone(fd, status, leaveRecent);
    if (writer.state != eInterruptedCommit::kNone)
        return writer;
    std::string text;
    std::vector<cStep> steps;
    if (!ReadJournal(fd, status.st_size, text) || !ParseJournal(text, steps) || !StepsFitTheFolder(folder, steps))
        return {eInterruptedCommit::kForeign, 0};
    if (const int error = ApplySteps(folder, steps))
        return {eInterruptedCommit::kFailed, error};
    ::unlink(JournalPath(folder).c_str());
    SyncToDisk(folder.c_str());
    return {eInterruptedCommit::kFinished, 0};
}
} // namespace

cCommitGroup::cCommitGroup(const char* folder) : mFolder(folder), mOuter(tGatheringGroup)
{
    while (mFolder.size() > 1 && mFolder.back() == '/')
        mFolder.pop_back();
    tGatheringGroup = this;
    LockFolder();
}

cCommitGroup::~cCommitGroup()
{
    Release(!mCommitted);
    mFolderLock.Release();
    if (mMarkedAtWork)
    {
        std::lock_guard<std::mutex> guard(sAtWorkLock);
        sAtWork.erase(mFolderKey);
    }
    tGatheringGroup = mOuter;
}

// Not waited for: a save at work elsewhere may take long, or hang, and the
// user is better told at once. Two groups of this process are kept apart
// here, as no lock of a network mount keeps them apart and a mount without
// locks keeps nothing apart; the lock file keeps apart two processes
// (LockFile.h), and where the file system gives no lock the group goes on
// unguarded.
void cCommitGroup::LockFolder()
{
    struct stat status;
    if (::stat(mFolder.c_str(), &status) == 0)
    {
        std::lock_guard<std::mutex> guard(sAtWorkLock);
        mFolderKey = {uint64_t(status.st_dev), uint64_t(status.st_ino)};
        mFolderTaken = !sAtWork.insert(mFolderKey).second;
        mMarkedAtWork = !mFolderTaken;
    }
    if (!mFolderTaken)
        mFolderTaken = mFolderLock.Take(mFolder + "/" + kCommitLockName) == cLockFile::eTaken::kHeldElsewhere;
}

cCommitGroup* cCommitGroup::Gathering() { return tGatheringGroup; }

std::string cCommitGroup::WrittenTarget(const std::string& target) const
{
    if (mAutoSaveFolder.empty())
        return target;
    const std::string name = NameInFolder(target);
    if (name.empty() || IsRecoveryFileName(name.c_str()))
        return target;
    return mAutoSaveFolder + "/" + name + kAutoSaveSuffix;
}

bool cCommitGroup::IsBuiltAside(const std::string& target) const
{
    return !mAutoSaveFolder.empty() && target.compare(0, mAutoSaveFolder.size() + 1, mAutoSaveFolder + "/") == 0;
}

bool cCommitGroup::IsSynced(const std::string& path) const
{
    return std::find(mSynced.begin(), mSynced.end(), path) != mSynced.end();
}

void cCommitGroup::NoteWritten(const std::string& target, uint64_t size, uint32_t checksum)
{
    mWritten.push_back({target, size, checksum});
}

bool cCommitGroup::WrittenAs(const std::string& target, uint64_t& size, uint32_t& checksum) const
{
    // The last write of a file is what it holds.
    for (auto written = mWritten.rbegin(); written != mWritten.rend(); ++written)
        if (written->target == target)
        {
            size = written->size;
            checksum = written->checksum;
            return true;
        }
    return false;
}

std::string cCommitGroup::PathInFolder(const std::string& path) const
{
    if (path.size() <= mFolder.size() + 1 || path.compare(0, mFolder.size(), mFolder) != 0 ||
        path[mFolder.size()] != '/')
        return {};
    const std::string inside = path.substr(mFolder.size() + 1);
    return IsPlainPath(inside) ? inside : std::string();
}

std::string cCommitGroup::NameInFolder(const std::string& path) const
{
    const std::string inside = PathInFolder(path);
    return inside.find('/') == std::string::npos ? inside : std::string();
}

bool cCommitGroup::Adopt(FILE* handle, const std::string& temp, const std::string& target, bool dropBackup)
{
    const std::string name = NameInFolder(target);
    std::string written;
    const std::string tempName = NameInFolder(temp);
    const eCommitBackup backup = dropBackup ? eCommitBackup::kDrop : eCommitBackup::kKeep;
    if (mCommitted || name.empty() || tempName.empty() || !IsTemporaryName(tempName.c_str(), &written) ||
        written != name || !CanReplace(target, backup))
        return false;
    // A second save of one file in the group supersedes the first.
    for (cWrite& earlier : mWrites)
    {
        if (earlier.target != target)
            continue;
        ::unlink(earlier.temp.c_str());
        CloseHeldStream(earlier.handle);
        earlier = {handle, temp, target, backup};
        return true;
    }
    mWrites.push_back({handle, temp, target, backup});
    return true;
}

void cCommitGroup::SetBackups(const std::vector<std::string>& names, eCommitBackup backup)
{
    for (cWrite& write : mWrites)
        if (write.backup == eCommitBackup::kKeep &&
            std::find(names.begin(), names.end(), NameInFolder(write.target)) != names.end())
            write.backup = backup;
}

bool cCommitGroup::AdoptFolderMoveHolding(const std::string& from, const std::string& to, cHeldUntilCommit* held)
{
    const std::string source = PathInFolder(from), target = PathInFolder(to);
    if (mCommitted || source.empty() || target.empty())
        return false;
    mMoves.push_back({source, target, nullptr});
    // Owned once it is in the list: a push that fails leaves it the caller's.
    mMoves.back().aside.reset(held);
    return true;
}

bool cCommitGroup::AdoptDelete(const char* path)
{
    const std::string name = PathInFolder(path);
    if (mCommitted || name.empty() || IsRealFolder(path))
        return false;
    // Known by the bytes it holds as the delete is asked for: the commit
    // deletes it only while it still holds them (DeletesAsRecorded). One
    // not there has nothing to delete; one that cannot be read is not known
    // so, and stays.
    cDelete remove{name, 0, 0};
    if (ChecksumFile(path, remove.size, remove.checksum))
        mDeletes.push_back(remove);
    return true;
}

void cCommitGroup::NoteWriteError(const std::string& target, int error)
{
    if (mWriteError == 0 && (IsBuiltAside(target) || !NameInFolder(target).empty()))
        mWriteError = error;
}

std::vector<std::pair<std::string, std::string>> cCommitGroup::GetWrites() const
{
    std::vector<std::pair<std::string, std::string>> writes;
    for (const cWrite& write : mWrites)
        writes.emplace_back(write.temp, write.target);
    return writes;
}

bool cCommitGroup::ChecksumWrite(const std::string& temp, uint64_t& size, uint32_t& checksum) const
{
    for (const cWrite& write : mWrites)
        if (write.temp == temp)
            return std::fflush(write.handle) == 0 && ChecksumDescriptor(fileno(write.handle), size, checksum);
    return false;
}

bool cCommitGroup::Commit()
{
    mCommitted = true;
    if (mFolderTaken)
    {
        Release(true);
        return false;
    }
    if (mWrites.empty() && mDeletes.empty() && mMoves.empty())
        return true;
    std::vector<cStep> steps;
    for (const cMove& move : mMoves)
        steps.push_back({false, true, eCommitBackup::kKeep, move.from, move.to});
    for (const cWrite& write : mWrites)
        steps.push_back({false, false, write.backup, NameInFolder(write.temp), NameInFolder(write.target)});
    for (const cDelete& remove : mDeletes)
        steps.push_back({true, false, eCommitBackup::kKeep, {}, remove.name, true, remove.size, remove.checksum});
    const int journal = WriteJournal(mFolder, FormatJournal(steps));
    if (journal < 0)
    {
        Release(true);
        return false;
    }
    // The journal stays held until it is gone, so no one else finishes it;
    // the temporaries it names are its to finish from here.
    for (const cWrite& write : mWrites)
        ForgetHeld(fileno(write.handle));
    const bool ok = ApplySteps(mFolder, steps) == 0;
    if (ok)
    {
        ::unlink(JournalPath(mFolder).c_str());
        SyncToDisk(mFolder.c_str());
    }
    CloseHeld(journal);
    Release(false);
    return ok;
}

void cCommitGroup::Release(bool removeTemporaries)
{
    for (cWrite& write : mWrites)
    {
        if (removeTemporaries)
            ::unlink(write.temp.c_str());
        CloseHeldStream(write.handle);
    }
    mWrites.clear();
    mDeletes.clear();
    mMoves.clear();
}

namespace
{
// The journal of the folder (native path), opened as OpenJournal opens it;
// the folder without trailing separators goes to root.
int OpenFolderJournal(const char* folder, std::string& root, struct stat& status)
{
    root = folder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return OpenJournal(JournalPath(root), status);
}
} // namespace

bool RemoveUnheldCommitLock(const char* folder)
{
    const std::string path = std::string(folder) + "/" + kCommitLockName;
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    cLockFile lock;
    switch (lock.Take(path))
    {
    case cLockFile::eTaken::kTaken:
        return true;
    case cLockFile::eTaken::kHeldElsewhere:
        return false;
    default:
        return S_ISREG(status.st_mode) && (::unlink(path.c_str()) == 0 || errno == ENOENT);
    }
}

sInterruptedCommit FinishInterruptedCommit(const char* folder, bool leaveRecent)
{
    std::string root;
    struct stat status;
    const int fd = OpenFolderJournal(folder, root, status);
    if (fd < 0)
    {
        if (errno == EBUSY)
            return {eInterruptedCommit::kPending, EWOULDBLOCK};
        if (errno == ENOENT || errno == ENOTDIR)
            return {eInterruptedCommit::kNone, 0};
        // A link of the journal's name is never followed, nor replayed.
        return {errno == ELOOP ? eInterruptedCommit::kForeign : eInterruptedCommit::kFailed, errno};
    }
    const sInterruptedCommit found = Replay(root, fd, status, leaveRecent);
    ::close(fd);
    return found;
}

bool IsCommitAtWork(const char* folder)
{
    std::string root;
    struct stat status;
    const int fd = OpenFolderJournal(folder, root, status);
    if (fd < 0)
        return errno == EBUSY;
    const bool atWork = S_ISREG(status.st_mode) &&
                        CheckWriterGone(fd, status, false).state == eInterruptedCommit::kPending;
    ::close(fd);
    return atWork;
}
