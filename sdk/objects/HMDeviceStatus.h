#pragma once
// A device's state ("devicestatus") with the synchronisation figures that follow its block on the
// wire; the named form is write-only and the public record has only a destructor.

#include <cstddef>
#include <cstdint>

#include "sdk/core/TTObject.h"
#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

// In the order of the binary form.
struct SHMDeviceSync {
    uint32_t syncrecordid = 0;
    int64_t sync_fpga_time = 0;
    int64_t sync_gps_offset = kUnsetTime;
    int64_t sync_gps_drift = kUnsetTime;
    uint32_t sync_gps_accuracy = kUnsetId;
    int64_t sync_ntp_offset = kUnsetTime;
    int64_t sync_ntp_drift = kUnsetTime;
    uint32_t sync_ntp_accuracy = kUnsetId;
};

class CHMDeviceStatus final : public ZEV::CDeviceStatus, public CTTObject {
public:
    static constexpr size_t kZoneByte = 33;
    static constexpr uint32_t kWireSize = 100;

    CHMDeviceStatus(uint32_t systemSetupId, uint32_t id);

    // The key words, the block, the synchronisation figures; reading keeps the keys and derives the
    // time of day. A record that does not fit leaves the status as it was.
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;

    SHMDeviceSync& Sync() { return m_sync; }
    const SHMDeviceSync& Sync() const { return m_sync; }

private:
    SHMDeviceSync m_sync;
};

}  // namespace quelto
