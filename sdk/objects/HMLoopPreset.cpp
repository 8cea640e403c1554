#include "sdk/objects/HMLoopPreset.h"

#include <cstddef>

#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_looppreset, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_looppreset, flags, UInt32, 0x2, true),
    QUELTO_FIELD(kor_looppreset, timingflags, UInt32, 0x4, true),
    QUELTO_FIELD(kor_looppreset, name, Text, 0x8, true),
    QUELTO_FIELD(kor_looppreset, description, Text, 0x10, true),
    QUELTO_FIELD(kor_looppreset, gatetime, UInt16, 0x20, true),
};

}  // namespace

CHMLoopPreset::CHMLoopPreset(uint32_t, uint32_t id)
{
    m_typeName = "looppreset";
    m_block.id = id;
}

void CHMLoopPreset::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(kUnsetId).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        return;
    }
    kor_looppreset block;
    buffer.ReadBlock(&block, sizeof block);
    if (buffer.IsReadFailed())
        return;
    TerminateRecordTexts(&block, kFields);
    block.id = m_block.id;
    m_block = block;
}

void CHMLoopPreset::SerializeParameters(CParameters& parameters, bool read)
{
    if (read)
        ReadRecordFields(parameters, &m_block, kFields);
    else
        WriteRecordFields(parameters, &m_block, kFields);
}

}  // namespace quelto
