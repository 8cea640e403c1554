// Event and device-information records from an appliance: the bytes as the binary form of every
// event kind, device-information record, hit group, diagnostics group and transponder activity at
// each protocol version from 0x1000042 to 0x1000045 (behind the key words, which the batch reader
// takes), and as a caller's JSON text through the named reader. What a binary read takes is
// written and read again and must come back the same; a read that fails must leave the object as
// it was.

#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordRoundTrip.h"
#include "sdk/core/Message.h"
#include "sdk/objects/DeviceBlockRecord.h"
#include "sdk/objects/DeviceInfoRecords.h"
#include "sdk/objects/HitGroup.h"
#include "sdk/objects/ObjectJson.h"
#include "sdk/objects/RFBaseStationTransponderDiagnosticsGroup.h"
#include "sdk/objects/TransponderActivity.h"
#include "tests/sdk/support/EventRecordKinds.h"

using namespace quelto;
using ravelo::test::SEventKind;

namespace {

constexpr uint32_t kVersions[] = {0x1000042, 0x1000043, 0x1000044, 0x1000045};

bool Same(const SEventKind& kind, CTTObject& a, CTTObject& b)
{
    const auto x = kind.block(a);
    const auto y = kind.block(b);
    if (x.size() != y.size() || std::memcmp(x.data(), y.data(), x.size()) != 0)
        return false;
    if (auto* passing = dynamic_cast<CHMPassing*>(&a))
        return passing->GetAlgorithm() == dynamic_cast<CHMPassing&>(b).GetAlgorithm();
    if (auto* status = dynamic_cast<CHMDeviceStatus*>(&a)) {
        const SHMDeviceSync& s = status->Sync();
        const SHMDeviceSync& t = dynamic_cast<CHMDeviceStatus&>(b).Sync();
        return s.syncrecordid == t.syncrecordid && s.sync_fpga_time == t.sync_fpga_time &&
               s.sync_gps_offset == t.sync_gps_offset && s.sync_gps_drift == t.sync_gps_drift &&
               s.sync_gps_accuracy == t.sync_gps_accuracy && s.sync_ntp_offset == t.sync_ntp_offset &&
               s.sync_ntp_drift == t.sync_ntp_drift && s.sync_ntp_accuracy == t.sync_ntp_accuracy;
    }
    return true;
}

void Binary(const SEventKind& kind, uint32_t version, const uint8_t* data, size_t size)
{
    auto read = ravelo::fuzz::RecordRoundTrip([&] { return kind.make(7, 9); },
                                              [&](CTTObject& a, CTTObject& b) { return Same(kind, a, b); }, 8, version,
                                              data, size);
    if (!read)
        return;
    CMessage written(0x30021, 3, 0, version);
    read->Serialize(written, false);
    ravelo::fuzz::Require(written.GetBodyLength() == kind.wireSize(*read, version), "a record writes its wire size");
}

// The records read behind a key of their own (the device id, or the group id), compared by the
// bytes they write.
template <class T, class... Keys>
void Keyed(size_t key, uint32_t version, const uint8_t* data, size_t size, Keys... keys)
{
    const auto bytes = [&](CTTObject& record) {
        CMessage out(0x30057, 3, 0, version);
        record.Serialize(out, false);
        return std::string(reinterpret_cast<const char*>(out.GetBody()), out.GetBodyLength());
    };
    ravelo::fuzz::RecordRoundTrip([&] { return std::make_unique<T>(keys...); },
                                  [&](CTTObject& a, CTTObject& b) { return bytes(a) == bytes(b); }, key, version, data,
                                  size);
}

void DeviceRecords(uint32_t version, const uint8_t* data, size_t size)
{
    Keyed<DMKInterfaceDiagnostics>(8, version, data, size, 1u, 2u);
    Keyed<CDeviceNTPInfo>(8, version, data, size, 1u, 2u);
    Keyed<CDeviceConnectionInfo>(8, version, data, size, 1u, 2u);
    Keyed<CRFBaseStationReceiverInfo>(8, version, data, size, 1u, 2u);
    Keyed<CRFBaseStationDiagnostics>(8, version, data, size, 1u, 2u);
    Keyed<CRFBaseStationReceiverDiagnostics>(8, version, data, size, 1u, 2u);
    Keyed<CDeviceSystemInfo>(8, version, data, size, 1u, 2u);
    Keyed<CDeviceGPSInfo>(8, version, data, size, 1u, 2u);
    Keyed<CCANMessageBoxDiagnostics>(0, version, data, size);
    Keyed<CDeviceFirmwareUpdateInfo>(8, version, data, size, 1u, 2u);
    Keyed<CDeviceResendDataInfo>(8, version, data, size, 1u, 2u);
    Keyed<CDeviceVersionInfo>(8, version, data, size, 1u, 2u);
    Keyed<CLoopReceiverInfo>(8, version, data, size, 1u, 2u);
    Keyed<CDeviceLogInfo>(8, version, data, size, 1u, 2u);
    Keyed<CLatencyHistogram>(8, version, data, size, 1u, 2u);
    Keyed<CPassingInfo>(8, version, data, size, 1u, 2u);
    Keyed<HMDeviceConnectParams>(0, version, data, size);
    Keyed<CHitGroup>(4, version, data, size, 1u);
    Keyed<CRFBaseStationTransponderDiagnosticsGroup>(8, version, data, size, uint64_t{1});
    Keyed<CTransponderActivity>(8, version, data, size, 1u, 2u);
}

void Json(const SEventKind& kind, const uint8_t* data, size_t size)
{
    auto read = kind.make(kUnsetId, kUnsetId);
    if (!ObjectFromJson(*read, reinterpret_cast<const char*>(data), size))
        return;
    static char text[8192];
    ravelo::fuzz::Require(ObjectToJson(*read, CParameters::kAllFields, text, sizeof text), "a read event writes JSON");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const SEventKind& kind : ravelo::test::EventKinds()) {
        for (uint32_t version : kVersions)
            Binary(kind, version, data, size);
        Json(kind, data, size);
    }
    for (uint32_t version : kVersions)
        DeviceRecords(version, data, size);
    return 0;
}
