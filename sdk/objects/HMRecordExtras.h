#pragma once
// What every hardware configuration object carries beside its block: the appliance's database row,
// the validity interval and the user-data parameters, in the binary form after the block and in the
// named form under the kind's extras bit.
//
// Threads: none; owned by its object.

#include <cstdint>

#include "sdk/core/Parameters.h"
#include "sdk/core/TTBuffer.h"

namespace quelto {

inline constexpr uint32_t kUnsetId = 0xFFFFFFFF;
inline constexpr int64_t kUnsetTime = INT64_MAX;
inline constexpr int32_t kUnsetCoordinate = INT32_MAX;
inline constexpr int64_t kMicroseconds = 1000000;  // a second
// Layouts changed after this protocol version for the kinds that have a legacy form.
inline constexpr uint32_t kLegacyProtocolLast = 0x1000042;

// A user-data text as the public records hand it out: false for an absent key or null arguments
// (buffer untouched); a text of length characters or more leaves the empty text and gives false.
bool GetUserDataText(const CParameters& userData, const char* key, char* buffer, uint32_t length);

class CHMRecordExtras {
public:
    CHMRecordExtras() = default;

    // u32 databaseid, i64 utcbegintime, i64 utcendtime, the user data's binary form.
    void Write(CTTBuffer& buffer);
    // Fills this from the cursor; on a buffer that runs out (its read-failure flag) this is left
    // as it was.
    bool Read(CTTBuffer& buffer);
    // "databaseid", "utcbegintime", "utcendtime", then the user data as the blob "userdata".
    void WriteNamed(CParameters& parameters) const;

    bool GetUserData(const char* key, char* buffer, uint32_t length) const
    {
        return GetUserDataText(m_userData, key, buffer, length);
    }
    void AddUserData(const char* key, const char* value);
    bool RemoveUserData(const char* key);

    uint32_t m_databaseid = 0;
    int64_t m_utcbegintime = kUnsetTime;
    int64_t m_utcendtime = kUnsetTime;
    CParameters m_userData;
};

}  // namespace quelto
