#pragma once

#include <cstdint>
#include <string>

namespace ravelo::platform {

// Local time minus UTC in seconds at the given moment (seconds since
// 1970-01-01 UTC), by the zone rules of the process (TZ), daylight saving
// time of that day included; 0 when it cannot be determined.
int64_t LocalZoneOffsetAt(int64_t utcSeconds);

// The standard-time name of the process's zone (TZ) as the C library gives it ("CET", "UTC").
std::string LocalZoneName();

// The IANA name of the process's zone: TZ when it names a zone of the zone database (":" and a
// leading ".../zoneinfo/" dropped), else the zone the system's /etc/localtime link points at;
// empty when neither gives one (TZ as a rule such as "UTC0", no link).
std::string LocalZoneIanaName();

}  // namespace ravelo::platform
