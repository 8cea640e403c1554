// QueltoSDK's operating-system manager client, beside the same blocks read by the record readers
// alone (no dispatch, no observers, no checks of a whole body):
//   10,000 status messages of ten mixed ids (statuses, time records, VPN state, host, hardware)
//   through COSComm with one observer;
//   a full list of 1,000 firmware packages (with their two texts) through COSComm, beside reading
//   the items into a vector of COSFirmware.
// Each case works on copies of messages made before its clock starts; medians of the rounds.

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "sdk/appliance/OSComm.h"

using namespace ravelo::bench;
using namespace quelto;

namespace {

constexpr uint32_t kStatusMessages = 10000;
constexpr uint32_t kFirmwares = 1000;
constexpr int kRepeats = 20;

struct SKind {
    uint32_t id;
    size_t size;
};
constexpr SKind kKinds[] = {{0x20064, 264}, {0x20065, 272}, {0x20066, 272}, {0x20051, 80}, {0x20052, 64},
                            {0x20053, 40},  {0x20054, 16},  {0x20038, 80},  {0x20030, 40}, {0x2006D, 8}};

using Messages = std::vector<std::unique_ptr<CMessage>>;

std::unique_ptr<CMessage> Message(uint32_t id, const std::vector<uint8_t>& body)
{
    auto message = std::make_unique<CMessage>(id, 0, 0, kOSManagerLastVersion);
    message->SetSource(kOSManagerModule, 1);
    message->WriteBlock(body.data(), body.size());
    message->Rewind();
    return message;
}

Messages StatusMessages()
{
    Messages messages;
    for (uint32_t i = 0; i < kStatusMessages; ++i) {
        const SKind& kind = kKinds[i % std::size(kKinds)];
        messages.push_back(Message(kind.id, std::vector<uint8_t>(kind.size, static_cast<uint8_t>(i))));
    }
    return messages;
}

Messages FirmwareList()
{
    auto message = std::make_unique<CMessage>(0x2002A, 0, 0, kOSManagerLastVersion);
    message->SetSource(kOSManagerModule, 1);
    message->Write(kFirmwares);
    for (uint32_t i = 0; i < kFirmwares; ++i) {
        COSFirmware firmware(0xFFFFFFFF, i + 1);
        firmware.m_text1 = "firmware-4.1." + std::to_string(i);
        firmware.m_text2 = "release notes of package " + std::to_string(i);
        firmware.Serialize(*message, false);
    }
    message->Rewind();
    Messages messages;
    messages.push_back(std::move(message));
    return messages;
}

Messages Copies(const Messages& messages)
{
    Messages copies;
    for (const auto& m : messages) {
        auto copy = std::make_unique<CMessage>();
        copy->Assign(*m);
        copy->SetId(m->GetId());
        copy->SetSource(m->GetSourceModule(), m->GetSourceAddress());
        copy->Rewind();
        copies.push_back(std::move(copy));
    }
    return copies;
}

struct SCounter : COSCommObserver {
    uint64_t reports = 0;
    void OnApplianceStatusChanged(uint32_t, COSApplianceStatus*) override { ++reports; }
    void OnBackupStatusChanged(uint32_t, COSBackupStatus*) override { ++reports; }
    void OnFirmwareStatusChanged(uint32_t, COSFirmwareStatus*) override { ++reports; }
    void OnTimeSyncInfoChanged(uint32_t, COSTimeSyncInfo*) override { ++reports; }
    void OnGPSInfoChanged(uint32_t, COSGPSInfo*) override { ++reports; }
    void OnNTPInfoChanged(uint32_t, COSNTPInfo*) override { ++reports; }
    void OnLeapSecondsChanged(uint32_t, COSLeapSecondsInfo*) override { ++reports; }
    void OnOpenVPNStatusReceived(uint32_t, uint32_t, COSOpenVPNStatus*) override { ++reports; }
    void OnHostInfoReceived(uint32_t, uint32_t, COSHostInfo*) override { ++reports; }
    void OnHardwareReceived(uint32_t, uint32_t, OSHardware*) override { ++reports; }
    void OnFirmwaresChanged(uint32_t, uint32_t, CCursorVector<COSFirmware>& list) override
    {
        reports += list.GetCount();
    }
};

// The time of work over kRepeats fresh copies of the messages, in ms.
template <class Work>
double Timed(const Messages& messages, Work work)
{
    std::vector<Messages> copies;
    for (int r = 0; r < kRepeats; ++r)
        copies.push_back(Copies(messages));
    const int64_t start = NowNs();
    for (Messages& c : copies)
        work(c);
    return static_cast<double>(NowNs() - start) / 1e6;
}

uint64_t ThroughComm(Messages& messages)
{
    COSComm comm(nullptr);
    SCounter counter;
    comm.AddObserver(&counter);
    for (auto& m : messages)
        comm.OnMessage(m.release());
    return counter.reports;
}

// One record per kind, read in place by its own reader.
uint64_t StatusReadersAlone(Messages& messages)
{
    COSApplianceStatus appliance;
    COSFirmwareStatus firmware;
    COSBackupStatus backup;
    COSTimeSyncInfo info;
    COSGPSInfo gps;
    COSNTPInfo ntp;
    COSLeapSecondsInfo leap;
    COSOpenVPNStatus vpn;
    COSHostInfo host;
    OSHardware hardware;
    CTTObject* records[] = {&appliance, &firmware, &backup, &info, &gps, &ntp, &leap, &vpn, &host, &hardware};
    uint64_t read = 0;
    for (auto& m : messages) {
        for (size_t k = 0; k < std::size(kKinds); ++k) {
            if (kKinds[k].id == m->GetId()) {
                records[k]->Serialize(*m, true);
                ++read;
                break;
            }
        }
        m.reset();  // as the client releases what it is handed
    }
    return read;
}

uint64_t FirmwareReadersAlone(Messages& messages)
{
    std::vector<std::unique_ptr<COSFirmware>> items;
    CMessage& m = *messages[0];
    uint32_t count = 0;
    m.Read(count);
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t setup = 0, id = 0;
        m.Read(setup).Read(id);
        items.push_back(std::make_unique<COSFirmware>(setup, id));
        items.back()->Serialize(m, true);
    }
    messages[0].reset();
    return items.size();
}

}  // namespace

int main(int argc, char** argv)
{
    quelto::SetSdkLogToStderr(false);
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK OS-manager client");
    const Messages statuses = StatusMessages();
    const Messages firmware = FirmwareList();
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        if (arguments.Runs("statuses")) {
            uint64_t reports = 0;
            uint64_t reads = 0;
            const double comm = Timed(statuses, [&](Messages& m) { reports += ThroughComm(m); });
            const double alone = Timed(statuses, [&](Messages& m) { reads += StatusReadersAlone(m); });
            if (reports != reads)
                std::fprintf(stderr, "reports %llu, reads %llu\n", static_cast<unsigned long long>(reports),
                             static_cast<unsigned long long>(reads));
            report.Add("10,000 status messages of mixed ids, x20", "ms", EBetter::kLower, "record readers alone", comm,
                       alone);
        }
        if (arguments.Runs("firmware")) {
            uint64_t reports = 0;
            uint64_t reads = 0;
            const double comm = Timed(firmware, [&](Messages& m) { reports += ThroughComm(m); });
            const double alone = Timed(firmware, [&](Messages& m) { reads += FirmwareReadersAlone(m); });
            if (reports != reads)
                std::fprintf(stderr, "firmware reports %llu, reads %llu\n", static_cast<unsigned long long>(reports),
                             static_cast<unsigned long long>(reads));
            report.Add("1,000-item firmware list, x20", "ms", EBetter::kLower, "record readers alone", comm, alone);
        }
    }
    report.Print();
    return 0;
}
