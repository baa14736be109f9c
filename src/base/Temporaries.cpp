/*
 * Builds and recognises the names of temporaries and judges their age by the wall clock.
 * IsTemporaryName checks the same pieces that TemporaryPrefix and the suffix put into a name, so a
 * change to the mark or the suffix must reach both.
 */
#include "base/Temporaries.h"

#include <cstring>
#include <ctime>
#include <string>

namespace
{
constexpr const char* kMark = ".quil-";
// Must stay the length of kMark, as kSuffixLength must for kTemporarySuffix: the name test counts
// back from the end with them.
constexpr size_t kMarkLength = 6;
constexpr size_t kLetterCount = 8;
constexpr size_t kSuffixLength = 4;

timespec Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

timespec sProgramStart = Now();

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool IsEarlier(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
} // namespace

const char* const kTemporarySuffix = ".tmp";
const char* const kTemporaryFolderMarker = ".quil-temporary";

void MarkProgramStart(int laterBySeconds)
{
    sProgramStart = Now();
    sProgramStart.tv_sec += laterBySeconds;
}

bool IsBeforeQuietTime(const struct timespec& written, bool ofProgramStart)
{
    // With a start at second 1000 the limit is 700: a file written at 699 lies before it, one
    // written at exactly 700 does not.
    timespec quiet = ofProgramStart ? sProgramStart : Now();
    quiet.tv_sec -= kTemporaryQuietSeconds;
    return IsEarlier(written, quiet);
}

bool IsDatedBeyondQuietTime(const struct timespec& written)
{
    timespec latest = Now();
    latest.tv_sec += kTemporaryQuietSeconds;
    return IsEarlier(latest, written);
}

std::string TemporaryPrefix(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    // "songs/Kick.wav" becomes "songs/.Kick.wav.quil-", so the temporary lands in the target's own
    // folder.
    return target.substr(0, leaf) + "." + target.substr(leaf) + kMark;
}

bool IsTemporaryName(const char* name, std::string* target)
{
    const size_t length = std::strlen(name);
    // The dot, at least one character of target, the mark, the letters and the suffix.
    constexpr size_t kTail = kMarkLength + kLetterCount + kSuffixLength;
    // The tail is 6 + 8 + 4 = 18 characters, so the shortest name has 20. The length is tested
    // first, as the pointers below would otherwise start before the name.
    if (length < 2 + kTail || name[0] != '.' || std::strcmp(name + length - kSuffixLength, kTemporarySuffix) != 0 ||
        std::strncmp(name + length - kTail, kMark, kMarkLength) != 0)
        return false;
    for (size_t i = length - kLetterCount - kSuffixLength; i < length - kSuffixLength; ++i)
        if (!IsLetterOrDigit(name[i]))
            return false;
    if (target)
        target->assign(name + 1, length - 1 - kTail);
    return true;
}
