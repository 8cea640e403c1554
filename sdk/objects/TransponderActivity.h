#pragma once
// When a transponder was active, with its competitor and local date ("transponderactivity"); the
// exports hand out its block. CModifyTransponderActivity is its edit form.
//
// Threads: none; activities live in their container on the thread that pumps the SDK object.

#include <cstdint>

#include "QueltoSDK.h"
#include "sdk/core/TTObject.h"

namespace quelto {

class CTransponderActivity : public CTTObject {
public:
    static constexpr uint32_t kWireSize = 56;

    CTransponderActivity(uint32_t systemSetupId, uint32_t id);

    // The key words, then the block; reading copies the block whole, its ids included. A block
    // that does not fit leaves the activity as it was.
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;

    uint32_t GetId() const { return m_block.id; }
    uint32_t GetSystemSetupId() const { return m_block.systemsetupid; }
    uint32_t GetTransponderId() const { return m_block.transponderid; }
    uint32_t GetCompetitorId() const { return m_block.competitorid; }
    int64_t GetUtcBeginTime() const { return m_block.utcbegintime; }
    int64_t GetUtcEndTime() const { return m_block.utcendtime; }
    // In seconds.
    int32_t GetBeginTimeZoneOffset() const;
    int32_t GetEndTimeZoneOffset() const;
    // The UTC time plus its offset; an unset time stays unset.
    int64_t GetLocalBeginTime() const;
    int64_t GetLocalEndTime() const;
    uint32_t GetFirstTrackOffset() const { return m_block.firsttrackoffset; }
    uint32_t GetFlagsNumber() const { return (m_block.flags >> 12) & 0xF; }
    bool HasNoCompetitor() const { return m_block.competitorid == 0xFFFFFFFF; }
    bool GetFlag0() const { return (m_block.flags & 1) != 0; }
    bool GetFlag1() const { return (m_block.flags & 2) != 0; }
    virtual uint32_t GetWireSize(uint32_t version) const;

    kor_transponderactivity m_block{};
};

class CModifyTransponderActivity final : public CTransponderActivity {
public:
    // Ids, competitor and first-track offset unset, the rest 0.
    CModifyTransponderActivity();
    CModifyTransponderActivity(const CModifyTransponderActivity&) = delete;
    CModifyTransponderActivity& operator=(const CModifyTransponderActivity&) = delete;

    kor_transponderactivity* m_data;
};

}  // namespace quelto
