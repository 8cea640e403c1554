#include "sdk/appliance/Country.h"

#include "sdk/appliance/AMListObject.h"

namespace quelto {

namespace {

constexpr SRecordField kFields[] = {
    QUELTO_FIELD(SCountryBlock, numcode, UInt32, 0x1, false),
    QUELTO_FIELD(SCountryBlock, iso, Text, 0x2, false),
    QUELTO_FIELD(SCountryBlock, name, Text, 0x4, false),
    QUELTO_FIELD(SCountryBlock, printablename, Text, 0x8, false),
    QUELTO_FIELD(SCountryBlock, iso3, Text, 0x10, false),
};
constexpr STextMember kTexts[] = {QUELTO_TEXT_MEMBER(SCountryBlock, iso), QUELTO_TEXT_MEMBER(SCountryBlock, name),
                                  QUELTO_TEXT_MEMBER(SCountryBlock, printablename),
                                  QUELTO_TEXT_MEMBER(SCountryBlock, iso3)};

}  // namespace

CCountry::CCountry(uint32_t, uint32_t numcode) { m_block.numcode = numcode; }

void CCountry::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(kUnsetId).Write(m_block.numcode).WriteBlock(&m_block, sizeof m_block);
        return;
    }
    SCountryBlock block;
    buffer.ReadBlock(&block, sizeof block);
    if (buffer.IsReadFailed())
        return;
    TerminateTexts(&block, kTexts);
    m_block = block;
}

void CCountry::SerializeParameters(CParameters& parameters, bool read)
{
    if (!read)
        WriteRecordFields(parameters, &m_block, kFields);
}

}  // namespace quelto
