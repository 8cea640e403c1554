#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "sdk/core/StreamProtocol.h"
#include "sdk/core/TTObject.h"

namespace quelto {

namespace ZEV {

// The public appliance record: 288 bytes, zero-filled when created (key at 0, IPv4 address at 8,
// flags at 20, port at 24, host names at 26 and 90, the texts from 122, the type at 282).
struct CAvailableAppliance {
    CAvailableAppliance() { m_record.fill(0); }
    uint8_t* Record() { return m_record.data(); }
    const uint8_t* Record() const { return m_record.data(); }
    uint64_t GetKey() const
    {
        uint64_t key = 0;
        std::memcpy(&key, m_record.data(), sizeof key);
        return key;
    }

    std::array<uint8_t, kApplianceRecordSize> m_record;
};

}  // namespace ZEV

// An appliance record as an object of the stream: written as its 8 leading bytes and the whole
// record, read as the record alone.
class CSMAvailableAppliance : public ZEV::CAvailableAppliance, public CTTObject {
public:
    CSMAvailableAppliance() { m_typeName = "appliance"; }

    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (read) {
            buffer.ReadBlock(m_record.data(), m_record.size());
            return;
        }
        buffer.WriteBlock(m_record.data(), 8).WriteBlock(m_record.data(), m_record.size());
    }
};

class CEDSAvailableAppliance : public CSMAvailableAppliance {};

// The connection information the appliance sends: an id and a 72-byte record whose first i64 is
// INT64_MAX until filled and which holds the id at offset 40. Written as the id and the record,
// read as the record alone, which keeps the id at 40.
class CEDSConnectionInfo : public CTTObject {
public:
    static constexpr size_t kIdOffset = 40;

    explicit CEDSConnectionInfo(uint32_t id = 0) : m_id(id)
    {
        m_record.fill(0);
        const int64_t unset = INT64_MAX;
        std::memcpy(m_record.data(), &unset, sizeof unset);
        std::memcpy(m_record.data() + kIdOffset, &m_id, sizeof m_id);
    }

    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (read) {
            buffer.ReadBlock(m_record.data(), m_record.size());
            std::memcpy(m_record.data() + kIdOffset, &m_id, sizeof m_id);
            return;
        }
        buffer.Write(m_id).WriteBlock(m_record.data(), m_record.size());
    }

    uint32_t GetId() const { return m_id; }
    const uint8_t* Record() const { return m_record.data(); }

private:
    uint32_t m_id;
    std::array<uint8_t, kConnectionInfoSize> m_record;
};

}  // namespace quelto
