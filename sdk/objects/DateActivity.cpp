#include "sdk/objects/DateActivity.h"

#include <cstddef>

#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(SDateActivity, id, UInt32, 0x4, true),
    QUELTO_FIELD(SDateActivity, systemsetupid, UInt32, 0x8, true),
    QUELTO_FIELD(SDateActivity, transponderactivitycount, UInt32, 0x20, true),
    QUELTO_FIELD(SDateActivity, utcbegintime, Int64, 0x1, true),
    QUELTO_FIELD(SDateActivity, utcendtime, Int64, 0x2, true),
    QUELTO_FIELD(SDateActivity, localdate, UInt32, 0x10, true),
    QUELTO_FIELD(SDateActivity, flags, UInt32, 0x40, true),
};

}  // namespace

CDateActivity::CDateActivity(uint32_t systemSetupId, uint32_t id)
{
    m_typeName = "dateactivity";
    m_block.id = id;
    m_block.systemsetupid = systemSetupId;
}

void CDateActivity::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        return;
    }
    SDateActivity block;
    buffer.ReadBlock(&block, sizeof block);
    if (!buffer.IsReadFailed())
        m_block = block;
}

void CDateActivity::SerializeParameters(CParameters& parameters, bool read)
{
    if (read)
        ReadRecordFields(parameters, &m_block, kFields);
    else
        WriteRecordFields(parameters, &m_block, kFields);
}

uint32_t CDateActivity::GetWireSize(uint32_t) const { return 8 + sizeof m_block; }

}  // namespace quelto
