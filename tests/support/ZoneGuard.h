#pragma once
// The process's time zone (TZ) set for the life of an object; the zone before comes back
// afterwards.

#include <ctime>
#include <string>

#include "tests/support/EnvironmentGuard.h"

namespace ravelo::test {

class ZoneGuard {
public:
    ZoneGuard() = default;
    explicit ZoneGuard(const std::string& zone) { Use(zone); }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;
    ~ZoneGuard()
    {
        m_env.Restore();
        ::tzset();
    }

    // A POSIX TZ text ("CET-1CEST,M3.5.0,M10.5.0/3") or a zone name ("Europe/Berlin").
    void Use(const std::string& zone)
    {
        m_env.Set("TZ", zone);
        ::tzset();
    }

private:
    EnvironmentGuard m_env;
};

}  // namespace ravelo::test
