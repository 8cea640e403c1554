#pragma once
// The public records of the application manager: an interface, then the C header's struct of the
// kind, whose address the C interface hands out.
//
// Threads: none; records live in their containers on the thread that pumps the SDK object.

#include <cstdint>

#include "QueltoSDK.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto::ZEV {

using CSystemSetup = CConfigRecord<kor_systemsetup>;
using CModifySystemSetup = CModifyRecord<kor_systemsetup>;
using CCompetitor = CLegacyConfigRecord<kor_competitor>;

class CModifyCompetitor : public CModifyRecord<kor_competitor> {
public:
    // The GUID field cleared, then at most 39 characters of text (null: left empty).
    void SetGUID(const char* text);
};

// The zone's name; the destructor and the offset at a time.
class CTimezone {
public:
    using BlockType = kor_timezone;
    CTimezone() : m_block{} {}
    virtual ~CTimezone() = default;
    // The UTC offset (local minus UTC, microseconds) at a UTC time in microseconds.
    virtual int64_t GetOffset(int64_t utcTime) = 0;

    kor_timezone m_block;
};

}  // namespace quelto::ZEV
