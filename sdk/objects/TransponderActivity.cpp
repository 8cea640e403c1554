#include "sdk/objects/TransponderActivity.h"

#include <cstddef>

#include "sdk/objects/HMEventObject.h"
#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_transponderactivity, utcbegintime, Int64, 0x1, true),
    QUELTO_FIELD(kor_transponderactivity, utcendtime, Int64, 0x2, true),
    QUELTO_FIELD(kor_transponderactivity, id, UInt32, 0x4, true),
    QUELTO_FIELD(kor_transponderactivity, systemsetupid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_transponderactivity, transponderid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_transponderactivity, competitorid, UInt32, 0x20, true),
    QUELTO_FIELD(kor_transponderactivity, localdate, UInt32, 0x40, true),
    QUELTO_FIELD(kor_transponderactivity, firsttrackoffset, UInt32, 0x80, true),
    QUELTO_FIELD(kor_transponderactivity, flags, UInt32, 0x100, true),
};

int8_t Quarters(uint32_t flags, int shift) { return static_cast<int8_t>(flags >> shift); }

}  // namespace

CTransponderActivity::CTransponderActivity(uint32_t systemSetupId, uint32_t id)
{
    m_typeName = "transponderactivity";
    m_block.id = id;
    m_block.systemsetupid = systemSetupId;
    m_block.competitorid = kUnsetId;
    m_block.firsttrackoffset = kUnsetId;
}

void CTransponderActivity::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        return;
    }
    kor_transponderactivity block;
    buffer.ReadBlock(&block, sizeof block);
    if (!buffer.IsReadFailed())
        m_block = block;
}

void CTransponderActivity::SerializeParameters(CParameters& parameters, bool read)
{
    if (read)
        ReadRecordFields(parameters, &m_block, kFields);
    else
        WriteRecordFields(parameters, &m_block, kFields);
}

int32_t CTransponderActivity::GetBeginTimeZoneOffset() const { return Quarters(m_block.flags, 16) * 900; }
int32_t CTransponderActivity::GetEndTimeZoneOffset() const { return Quarters(m_block.flags, 24) * 900; }

int64_t CTransponderActivity::GetLocalBeginTime() const
{
    return LocalTimeOrUnset(m_block.utcbegintime, Quarters(m_block.flags, 16));
}

int64_t CTransponderActivity::GetLocalEndTime() const
{
    return LocalTimeOrUnset(m_block.utcendtime, Quarters(m_block.flags, 24));
}

uint32_t CTransponderActivity::GetWireSize(uint32_t) const { return kWireSize; }

CModifyTransponderActivity::CModifyTransponderActivity() : CTransponderActivity(kUnsetId, kUnsetId), m_data(&m_block) {}

}  // namespace quelto
