#pragma once

#include <ctime>
#include <optional>

#include "ScopedEnv.h"

// This computer's clock in another zone for one test (TZ, as POSIX writes
// one: "CET-1" is an hour ahead of universal time), read again at once,
// and the zone before put back afterwards.
class cScopedZone
{
public:
    explicit cScopedZone(const char* zone)
    {
        mZone.emplace("TZ", zone);
        tzset();
    }
    ~cScopedZone()
    {
        mZone.reset();
        tzset();
    }
    cScopedZone(const cScopedZone&) = delete;
    cScopedZone& operator=(const cScopedZone&) = delete;

private:
    std::optional<cScopedEnv> mZone;
};
