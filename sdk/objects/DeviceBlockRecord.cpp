#include "sdk/objects/DeviceBlockRecord.h"

namespace quelto {

DMKInterfaceDiagnostics::DMKInterfaceDiagnostics(uint32_t low, uint32_t high)
    : CDeviceBlockRecord("dmkinterfacediagnostics", low, high)
{
    StoreLittle(m_block, 88, kUnsetId);
    StoreLittle(m_block, 92, kUnsetId);
}

namespace {

// Bytes of the GPS block at their legacy places: (legacy offset, block offset, width).
struct SMove {
    uint8_t legacy;
    uint8_t current;
    uint8_t width;
};
constexpr SMove kGpsLegacy[] = {{0, 0, 8},   {8, 8, 16},  {48, 24, 8}, {56, 35, 1}, {57, 36, 8},
                                {65, 44, 4}, {69, 48, 8}, {77, 56, 4}, {81, 60, 8}, {89, 68, 4}};

}  // namespace

void CDeviceGPSInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (buffer.GetVersion() <= kLegacyProtocolLast)
        SerializeLegacy(buffer, read);
    else
        CDeviceBlockRecord::Serialize(buffer, read);
}

void CDeviceGPSInfo::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    uint8_t legacy[kLegacyBlockSize] = {};
    if (!read) {
        for (const SMove& move : kGpsLegacy)
            std::memcpy(legacy + move.legacy, m_block + move.current, move.width);
        for (int i = 0; i < 3; ++i)
            StoreLittle(legacy, 24 + 8 * i, int64_t{m_block[32 + i]} * kMicroseconds);
        buffer.Write(GetDeviceId()).WriteBlock(legacy, sizeof legacy);
        return;
    }
    buffer.ReadBlock(legacy, sizeof legacy);
    if (buffer.IsReadFailed())
        return;
    for (const SMove& move : kGpsLegacy)
        std::memcpy(m_block + move.current, legacy + move.legacy, move.width);
    for (int i = 0; i < 3; ++i)
        m_block[32 + i] = static_cast<uint8_t>(LoadLittle<int64_t>(legacy, 24 + 8 * i) / kMicroseconds);
}

// The type name keeps the appliance's spelling.
CCANMessageBoxDiagnostics::CCANMessageBoxDiagnostics() { m_typeName = "canmessageboxdiangostics"; }

void CCANMessageBoxDiagnostics::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.WriteBlock(m_block, sizeof m_block);
        return;
    }
    uint8_t block[kBlockSize];
    buffer.ReadBlock(block, sizeof block);
    if (buffer.IsReadFailed())
        return;
    std::memcpy(m_block, block, sizeof block);
    StoreLittle(m_block, 8, LocalTime(LoadLittle<int64_t>(m_block, 0), static_cast<int8_t>(m_block[kZoneByte])));
}

}  // namespace quelto
