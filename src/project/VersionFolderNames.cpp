#include "project/VersionFolderNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <tuple>

#include "project/AutoSaveManifest.h"

namespace
{
// A tag is the microsecond within its second, so that names sort as they
// were made, then random digits, so that no two computers make one name:
// eight hex digits in all.
constexpr size_t kTagDigits = 8;
constexpr int kMicrosecondDigits = 5;

// What follows the time in a name made in universal time; a name without it
// is in the time of the computer that made it.
constexpr const char* kUniversal = " UTC";
constexpr const char* kTimeFormat = "%Y-%m-%d %H.%M.%S";

// When a version was made, read from its folder's name: the time as the
// name writes it, whether that is universal time, the second it names, and
// what follows the time: a tag, or an earlier version's count.
struct sMadeTime
{
    std::tm written{};
    bool universal = false;
    time_t at = 0;
    std::string tag;
};

bool IsTag(const std::string& text)
{
    const auto digits = [&](int (*kind)(int)) {
        return std::all_of(text.begin(), text.end(), [&](char c) { return kind(static_cast<unsigned char>(c)) != 0; });
    };
    return (text.size() == kTagDigits && digits(&isxdigit)) || (!text.empty() && text[0] != '0' && digits(&isdigit));
}

// A time of this computer's zone as the second it names, as mktime finds
// it, but from the zone this run has read already: mktime reads the zone's
// file again at each call, a system call for each name read.
time_t LocalSecondOf(std::tm fields)
{
    const time_t asUniversal = timegm(&fields);
    time_t at = asUniversal;
    // The zone's offset at the second guessed, then at the one that gives,
    // which differs beside a change of offset.
    for (int guess = 0; guess < 2; ++guess)
    {
        std::tm local{};
        if (!localtime_r(&at, &local))
            return asUniversal;
        at = asUniversal - local.tm_gmtoff;
    }
    return at;
}

// The second the name's time names: universal time as it is, a time
// without its zone as this computer's, as earlier versions read it.
time_t SecondOf(const sMadeTime& time)
{
    std::tm fields = time.written;
    return time.universal ? timegm(&fields) : LocalSecondOf(fields);
}

bool ReadMadeTime(const std::string& name, sMadeTime& time)
{
    int year = 0, month = 0, used = 0;
    std::tm& written = time.written;
    if (std::sscanf(name.c_str(), "%4d-%2d-%2d %2d.%2d.%2d%n", &year, &month, &written.tm_mday, &written.tm_hour,
                    &written.tm_min, &written.tm_sec, &used) != 6)
        return false;
    written.tm_year = year - 1900;
    written.tm_mon = month - 1;
    std::string rest = name.substr(size_t(used));
    time.universal = rest.rfind(kUniversal, 0) == 0;
    if (time.universal)
        rest.erase(0, std::strlen(kUniversal));
    time.tag = rest.empty() ? rest : rest.substr(1);
    if (!rest.empty() && (rest[0] != ' ' || !IsTag(time.tag)))
        return false;
    time.at = SecondOf(time);
    return true;
}

// Where a name ranks among its project's: one that tells its time by that
// second, then by its tag, the microsecond leading it (an earlier version's
// count by its value, and none before any); one that tells none after them
// all; the name itself last, so that no two names rank alike. The greater
// is made after.
using tRank = std::tuple<bool, time_t, size_t, std::string, std::string>;

tRank RankOf(std::string name)
{
    sMadeTime time;
    const bool timed = ReadMadeTime(name, time);
    if (!timed)
        time = {};
    return {timed, time.at, time.tag.size(), std::move(time.tag), std::move(name)};
}

// A version's time to the minute, to the second, and to the second
// with its tag, as the rows' details give times ("16/12/2026 16:01"); a
// name of another form as it is, at each.
struct sWhen
{
    std::string minute, second, tagged;
};

sWhen WhenOf(const std::string& name)
{
    sMadeTime time;
    if (!ReadMadeTime(name, time))
        return {name, name, name};
    // Said in this computer's time: a name in universal time turned into
    // it, one in the time of the computer that made it as it is written.
    std::tm shown = time.written;
    if (time.universal)
        localtime_r(&time.at, &shown);
    char text[48];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d", shown.tm_mday, shown.tm_mon + 1, shown.tm_year + 1900,
                  shown.tm_hour, shown.tm_min);
    sWhen when{text, text, text};
    std::snprintf(text, sizeof(text), ":%02d", shown.tm_sec);
    when.second += text;
    when.tagged = time.tag.empty() ? when.second : when.second + " (" + time.tag + ")";
    return when;
}

template <class tField>
bool IsShared(const std::vector<sWhen>& whens, const sWhen& when, tField field)
{
    return std::count_if(whens.begin(), whens.end(), [&](const sWhen& other) { return other.*field == when.*field; }) >
           1;
}
} // namespace

std::string NewVersionFolderName()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char microsecond[8];
    std::snprintf(microsecond, sizeof(microsecond), "%0*lx", kMicrosecondDigits, long(now.tv_nsec / 1000));
    return VersionFolderNameAt(now.tv_sec) + " " + microsecond +
           NewManifestIdentity().substr(0, kTagDigits - kMicrosecondDigits);
}

std::string RetaggedVersionFolderName(const std::string& name)
{
    sMadeTime time;
    if (!ReadMadeTime(name, time))
        return NewVersionFolderName();
    const size_t tag = time.tag.empty() ? name.size() : name.size() - time.tag.size() - 1;
    return name.substr(0, tag) + " " + NewManifestIdentity().substr(0, kTagDigits);
}

std::string VersionFolderNameAt(time_t seconds)
{
    std::tm universal{};
    char second[32] = "";
    if (gmtime_r(&seconds, &universal))
        std::strftime(second, sizeof(second), kTimeFormat, &universal);
    return second + std::string(kUniversal);
}

bool IsMadeAfter(const std::string& a, const std::string& b) { return RankOf(a) > RankOf(b); }

void SortByMade(std::vector<std::string>& names)
{
    std::vector<tRank> ranks;
    ranks.reserve(names.size());
    for (std::string& name : names)
        ranks.push_back(RankOf(std::move(name)));
    std::sort(ranks.begin(), ranks.end(), std::greater<>());
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(std::get<4>(ranks[i]));
}

cMadeOrder::cMadeOrder(std::vector<std::string> names)
{
    SortByMade(names);
    for (size_t place = 0; place < names.size(); ++place)
        mPlaces.emplace(std::move(names[place]), place);
}

bool cMadeOrder::operator()(const std::string& a, const std::string& b) const
{
    const auto aPlace = mPlaces.find(a), bPlace = mPlaces.find(b);
    if (aPlace == mPlaces.end() || bPlace == mPlaces.end())
        return IsMadeAfter(a, b);
    return aPlace->second < bPlace->second;
}

std::vector<std::string> VersionTitles(const std::string& project, const char* what,
                                       const std::vector<std::string>& names)
{
    std::vector<sWhen> whens;
    for (const std::string& name : names)
        whens.push_back(WhenOf(name));
    std::vector<std::string> titles;
    for (const sWhen& when : whens)
    {
        const std::string& said = !IsShared(whens, when, &sWhen::minute)   ? when.minute
                                  : !IsShared(whens, when, &sWhen::second) ? when.second
                                                                           : when.tagged;
        titles.push_back(project + " (" + what + " " + said + ")");
    }
    return titles;
}

std::string VersionTimeOf(const std::string& name) { return WhenOf(name).minute; }
