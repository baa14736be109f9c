#include "project/VersionFolderNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "project/AutoSaveManifest.h"

namespace
{
// A tag is the microsecond within its second, so that names sort as they
// were made, then random digits, so that no two computers make one name:
// eight hex digits in all.
constexpr size_t kTagDigits = 8;
constexpr int kMicrosecondDigits = 5;

// When a version was made, read from its folder's name, and what follows
// the time: a tag, or an earlier version's count.
struct sMadeTime
{
    int year, month, day, hour, minute, second;
    std::string tag;
};

bool IsTag(const std::string& text)
{
    const auto digits = [&](int (*kind)(int)) {
        return std::all_of(text.begin(), text.end(), [&](char c) { return kind(static_cast<unsigned char>(c)) != 0; });
    };
    return (text.size() == kTagDigits && digits(&isxdigit)) || (!text.empty() && text[0] != '0' && digits(&isdigit));
}

bool ReadMadeTime(const std::string& name, sMadeTime& time)
{
    int used = 0;
    if (std::sscanf(name.c_str(), "%4d-%2d-%2d %2d.%2d.%2d%n", &time.year, &time.month, &time.day, &time.hour,
                    &time.minute, &time.second, &used) != 6)
        return false;
    const std::string rest = name.substr(size_t(used));
    time.tag = rest.empty() ? rest : rest.substr(1);
    return rest.empty() || (rest[0] == ' ' && IsTag(time.tag));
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
    char text[48];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d", time.day, time.month, time.year, time.hour,
                  time.minute);
    sWhen when{text, text, text};
    std::snprintf(text, sizeof(text), ":%02d", time.second);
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
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char second[32], microsecond[8];
    std::strftime(second, sizeof(second), "%Y-%m-%d %H.%M.%S", &local);
    std::snprintf(microsecond, sizeof(microsecond), "%0*lx", kMicrosecondDigits, long(now.tv_nsec / 1000));
    return std::string(second) + " " + microsecond + NewManifestIdentity().substr(0, kTagDigits - kMicrosecondDigits);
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
