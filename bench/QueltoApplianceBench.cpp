// QueltoSDK's appliance module clients (OS, beacon, service and graphics managers), beside the
// same blocks read by the record readers alone (no dispatch, no observers, no checks of a whole
// body):
//   10,000 status messages of ten mixed ids (statuses, time records, VPN state, host, hardware)
//   through COSComm with one observer;
//   a full list of 1,000 firmware packages (with their two texts) through COSComm, beside reading
//   the items into a vector of COSFirmware;
//   a beacon-download status stream (a full load of 100,000 records, then 1,000 change batches of
//   10) through CBMComm to an event-data handle, with the index on and off, beside a std::map of
//   the same blocks;
//   a full load of 10,000 appliance users (1,394-byte records with a line of user data) through
//   CServiceComm to one observer, beside reading the items into a vector of CApplianceUser;
//   a 5 MB chart image (0x2A0004) through CGMComm to one observer, beside a memcpy of its bytes
//   into a buffer of their own.
// Each case works on copies of messages made before its clock starts; medians of the rounds.

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "sdk/appliance/BMComm.h"
#include "sdk/appliance/OSComm.h"
#include "sdk/appliance/ServiceComm.h"
#include "sdk/trackmodel/GMComm.h"

using namespace ravelo::bench;
using namespace quelto;

namespace {

// Times message clients against plainer handling of the same bytes, both sides fed from one
// prebuilt set. A builder makes the set once and leaves it const; Timed copies it kRepeats times
// before starting the clock, then passes the copies to a worker that uses up the messages and
// returns a count of what it took in. The workers that go through a client build it afresh,
// register an observer and only then deliver messages, so the observer's tally is the count. main
// sums the counts over the repeats, prints a line when the client's and the baseline's totals
// differ, and adds both times to the report.
constexpr uint32_t kStatusMessages = 10000;
constexpr uint32_t kFirmwares = 1000;
constexpr uint32_t kUsers = 10000;
// A reported time is the total of these passes, not their mean: the status case covers 20 x 10,000
// = 200,000 messages per side.
constexpr int kRepeats = 20;

// The body size goes with the id because StatusMessages fills a body of exactly that many bytes
// without using the record's own writer.
struct SKind {
    uint32_t id;
    size_t size;
};
// The order is shared with the records array in StatusReadersAlone, which is indexed by position
// here. Adding, removing or moving an entry means doing the same there, or a body is read by
// another record's reader.
constexpr SKind kKinds[] = {{0x20064, 264}, {0x20065, 272}, {0x20066, 272}, {0x20051, 80}, {0x20052, 64},
                            {0x20053, 40},  {0x20054, 16},  {0x20038, 80},  {0x20030, 40}, {0x2006D, 8}};

using Messages = std::vector<std::unique_ptr<CMessage>>;

// WriteBlock leaves the cursor behind the body, so the message is rewound before it is returned; a
// reader starting from there would otherwise find nothing left.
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
        // The kinds take turns, so 10,000 messages hold 1,000 of each. Message 13 takes entry 13 %
        // 10 = 3, id 0x20051, with 80 bytes of value 13; the fill wraps at 256, so message 256 is
        // all zeros.
        const SKind& kind = kKinds[i % std::size(kKinds)];
        messages.push_back(Message(kind.id, std::vector<uint8_t>(kind.size, static_cast<uint8_t>(i))));
    }
    return messages;
}

// Builds a single message: the item count, then the items one after another. The count has to come
// first, as FirmwareReadersAlone reads it to know how many items to expect.
Messages FirmwareList()
{
    auto message = std::make_unique<CMessage>(0x2002A, 0, 0, kOSManagerLastVersion);
    message->SetSource(kOSManagerModule, 1);
    message->Write(kFirmwares);
    for (uint32_t i = 0; i < kFirmwares; ++i) {
        // Ids run from 1 to 1,000, all different, under one setup value. Nothing here writes the
        // two keys separately, while the reader takes them off the body before it calls Serialize.
        COSFirmware firmware(0xFFFFFFFF, i + 1);
        // The texts vary in length with the number, so the items are not all of one size and can
        // only be found by reading them in order.
        firmware.m_text1 = "firmware-4.1." + std::to_string(i);
        firmware.m_text2 = "release notes of package " + std::to_string(i);
        firmware.Serialize(*message, false);
    }
    message->Rewind();
    Messages messages;
    messages.push_back(std::move(message));
    return messages;
}

// Deep enough to be consumed: the workers release or reset the messages they get, so the originals
// must stay untouched for later passes and rounds. Id, source and context id are set explicitly
// after Assign, since the clients and the baselines choose what to do by them, and the copy is
// rewound to be read from its start.
Messages Copies(const Messages& messages)
{
    Messages copies;
    for (const auto& m : messages) {
        auto copy = std::make_unique<CMessage>();
        copy->Assign(*m);
        copy->SetId(m->GetId());
        copy->SetSource(m->GetSourceModule(), m->GetSourceAddress());
        copy->SetContextId(m->GetContextId());
        copy->Rewind();
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Tallies records rather than calls, so that the total can be set against a reader's count. A
// status callback adds one, while a firmware list adds its length: one call with 1,000 items
// counts 1,000.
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
    // All copies exist before the clock starts, so copying costs no measured time but the memory
    // for kRepeats sets is held at once; for the chart that is 20 x 5 MB. The elapsed time is
    // worked out before the vector itself is destroyed, so that teardown is not measured either.
    std::vector<Messages> copies;
    for (int r = 0; r < kRepeats; ++r)
        copies.push_back(Copies(messages));
    const int64_t start = NowNs();
    for (Messages& c : copies)
        work(c);
    return static_cast<double>(NowNs() - start) / 1e6;
}

// Building the client and registering the observer fall inside the measured time, once per pass.
// The observer is added before the first message so that no report is missed. release() gives each
// message away and leaves a null pointer in the vector, so a set can go through only once.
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
    // One record of each type serves the whole pass and is overwritten by the next message of its
    // kind, so the baseline makes no record allocation per message.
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
    // Position k must be the reader for kKinds[k]: index 3, for example, pairs id 0x20051 with the
    // time sync record.
    CTTObject* records[] = {&appliance, &firmware, &backup, &info, &gps, &ntp, &leap, &vpn, &host, &hardware};
    uint64_t read = 0;
    for (auto& m : messages) {
        // A linear search over ten ids stands in for the client's dispatch. Only a message whose
        // id is found is counted, so an unknown id would show up as a difference between reads and
        // reports.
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

// Reads only messages[0], since FirmwareList puts the whole list in one message. Every item gets a
// heap object of its own, and these are destroyed on return, inside the measured time.
uint64_t FirmwareReadersAlone(Messages& messages)
{
    std::vector<std::unique_ptr<COSFirmware>> items;
    CMessage& m = *messages[0];
    uint32_t count = 0;
    m.Read(count);
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t setup = 0, id = 0;
        // The keys are needed to construct the item, so they are read first; Serialize then
        // carries on from the cursor with the rest of the item. Changing this order would shift
        // every later field.
        m.Read(setup).Read(id);
        items.push_back(std::make_unique<COSFirmware>(setup, id));
        items.back()->Serialize(m, true);
    }
    messages[0].reset();
    return items.size();
}

constexpr uint32_t kStatuses = 100000;
constexpr uint32_t kChangeBatches = 1000;
constexpr uint32_t kChangeSize = 10;

// The full load (0x29000A), then the change batches (0x29000C), to event-data handle 1.
Messages StatusStream()
{
    Messages messages;
    // Writes one batch as a count followed by its records. idOf maps a position in the batch to a
    // record id, which lets the full load and the change batches share this code.
    auto batch = [&](uint32_t id, uint32_t count, auto idOf) {
        auto message = std::make_unique<CMessage>(id, 0, 0, kBMVersion);
        message->SetSource(kBMModule, 1);
        message->SetContextId(1);
        message->Write(count);
        for (uint32_t i = 0; i < count; ++i) {
            CBMBeaconDownloadStatus status(3, idOf(i));
            status.m_block.createdtime = i;
            status.m_block.status = static_cast<uint8_t>(i);
            status.Serialize(*message, false);
        }
        message->Rewind();
        messages.push_back(std::move(message));
    };
    // The full load goes first with ids 1 to 100,000, so the changes that follow find their
    // records already held.
    batch(0x29000A, kStatuses, [](uint32_t i) { return i + 1; });
    // The multipliers scatter the changes over the loaded ids. Batch 2, position 3 gives (15,838 +
    // 314,187) % 100,000 + 1 = 30,026. The modulo plus one keeps ids within 1 to 100,000, the ten
    // ids of a batch differ, and the largest sum, about 8.9 million, is far from overflowing 32
    // bits.
    for (uint32_t b = 0; b < kChangeBatches; ++b)
        batch(0x29000C, kChangeSize, [b](uint32_t i) { return (b * 7919 + i * 104729) % kStatuses + 1; });
    return messages;
}

// Counts list entries so that the total can be compared with the blocks StatusesIntoMap reads.
// Lists reported as kind 4 are left out of that sum.
struct SStatusCounter : CBMEventDataObserver {
    uint64_t records = 0;
    void OnBeaconDownloadStatus(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadStatus>& list) override
    {
        if (kind != 4)
            records += list.GetCount();
    }
};

// The observer and the options are in place before the first message. indexed is the one setting
// that differs between the two timed variants, so their gap shows what it costs or saves.
uint64_t StatusesThroughComm(Messages& messages, bool indexed)
{
    CBMComm comm(nullptr);
    SStatusCounter counter;
    CBMEventData* eventData = comm.CreateEventData();
    eventData->AddObserver(&counter);
    eventData->SetOptions(BM_STATUS, indexed, true, kUnsetId);
    for (auto& m : messages)
        comm.OnMessage(m.release());
    return counter.records;
}

// The same blocks into a map by id: the full load inserted, the changes assigned.
uint64_t StatusesIntoMap(Messages& messages)
{
    // records counts blocks read, not entries held: one pass reads 100,000 + 1,000 x 10 = 110,000
    // blocks, while the map stays at 100,000 entries. A change to an id that is not in the map is
    // dropped but still counted.
    std::map<uint32_t, kor_beacondownloadstatus> held;
    uint64_t records = 0;
    for (auto& m : messages) {
        uint32_t count = 0;
        m->Read(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t setup = 0, id = 0;
            kor_beacondownloadstatus block;
            m->Read(setup).Read(id).ReadBlock(&block, sizeof block);
            if (m->GetId() == 0x29000A)
                held.emplace(id, block);
            else if (auto at = held.find(id); at != held.end())
                at->second = block;
            ++records;
        }
        m.reset();
    }
    return records;
}

// Ids start at 1 while names start at 0, so user 1 is "user0". Companies repeat every 17 users and
// teams every 40. snprintf is given the size of the field, so a longer text would be cut and still
// terminated.
Messages UserList()
{
    auto message = std::make_unique<CMessage>(CServiceComm::kUsers, 0, 0, kSMVersion);
    message->SetSource(kSMModule, 0);
    message->Write(kUsers);
    for (uint32_t i = 0; i < kUsers; ++i) {
        CApplianceUser user(i + 1);
        std::snprintf(user.m_block.username, sizeof user.m_block.username, "user%u", i);
        std::snprintf(user.m_block.company, sizeof user.m_block.company, "Track Co %u", i % 17);
        user.m_userData.SetString("team", std::to_string(i % 40));
        user.Serialize(*message, false);
    }
    message->Rewind();
    Messages messages;
    messages.push_back(std::move(message));
    return messages;
}

// Only lists reported as kind 0 are counted; the sum must come to the 10,000 users per pass that
// UsersReadersAlone reads.
struct SUserCounter : CServiceCommObserver {
    uint64_t users = 0;
    void OnUsersChanged(uint32_t kind, uint32_t, const CCursorVector<CApplianceUser>& list) override
    {
        if (kind == 0)
            users += list.GetCount();
    }
};

uint64_t UsersThroughComm(Messages& messages)
{
    CServiceComm comm(nullptr);
    SUserCounter counter;
    comm.AddObserver(&counter);
    // Subscribes before any message is delivered, so that the full load finds the list already
    // subscribed.
    comm.Users().SubscribeList();
    for (auto& m : messages)
        comm.OnMessage(m.release());
    return counter.users;
}

uint64_t UsersReadersAlone(Messages& messages)
{
    uint64_t read = 0;
    for (auto& m : messages) {
        uint32_t count = 0;
        m->Read(count);
        // The vector lives inside the loop, so destroying the users is part of the measured time,
        // as it is for the firmware baseline.
        std::vector<std::unique_ptr<CApplianceUser>> users;
        users.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t setup = 0, id = 0;
            m->Read(setup).Read(id);
            users.push_back(std::make_unique<CApplianceUser>(id));
            users.back()->Serialize(*m, true);
        }
        read += users.size();
        m.reset();
    }
    return read;
}

// 5 x 2^20 = 5,242,880 bytes.
constexpr uint32_t kChartBytes = 5u << 20;

Messages ChartImage()
{
    auto message = std::make_unique<CMessage>(CGMComm::kChartImage, 0, 0, CGMComm::kVersion);
    message->SetSource(CGMComm::kModule, 1);
    CGMChartImage image;
    image.width = 2560;
    image.height = 1440;
    std::vector<uint8_t> bytes(kChartBytes);
    // A repeating pattern of period 256: bytes 0, 1 and 9 are 0, 31 and 23 (279 - 256). The data
    // is not a real picture and its length does not follow from the width and height set above.
    for (uint32_t i = 0; i < kChartBytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31);
    image.SetData(bytes.data(), kChartBytes);
    image.Serialize(*message, false);
    message->Rewind();
    Messages messages;
    messages.push_back(std::move(message));
    return messages;
}

struct SChartCounter : CGMCommObserver {
    uint64_t bytes = 0;
    void OnChartImage(uint32_t, const CGMChartImage& image) override
    {
        // Reading the last byte makes the result depend on the data as well as on the length. That
        // byte is 225, which is odd, so one image adds 5,242,880 + 1. ChartByMemcpy uses the same
        // formula, and both need a length of at least one.
        bytes += image.GetLength() + (image.GetData()[image.GetLength() - 1] & 1);
    }
};

uint64_t ChartThroughComm(Messages& messages)
{
    CGMComm comm;
    SChartCounter counter;
    comm.AddObserver(&counter);
    for (auto& m : messages)
        comm.OnMessage(m.release());
    return counter.bytes;
}

uint64_t ChartByMemcpy(Messages& messages)
{
    uint64_t bytes = 0;
    for (auto& m : messages) {
        uint32_t length = 0;
        // Skips the fixed block in front of the length word. After the length is read the cursor
        // stands on the first data byte, which is where the memcpy starts.
        m->SetCursor(CGMChartImage::kBlockSize);
        m->Read(length);
        // The buffer is left uninitialised, so the baseline pays for the copy alone and not for
        // zeroing 5 MB first.
        auto copy = std::make_unique_for_overwrite<uint8_t[]>(length);
        std::memcpy(copy.get(), m->GetBody() + m->GetCursor(), length);
        bytes += length + (copy[length - 1] & 1);
        m.reset();
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    quelto::SetSdkLogToStderr(false);
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK appliance module clients");
    // The sets are built once and reused in all rounds. The beacon and chart sets are built only
    // when their case is selected; otherwise they stay empty and their case below is skipped too.
    const Messages statuses = StatusMessages();
    const Messages firmware = FirmwareList();
    const Messages stream = arguments.Runs("beacon") ? StatusStream() : Messages();
    const Messages users = UserList();
    const Messages chart = arguments.Runs("chart") ? ChartImage() : Messages();
    if (!chart.empty()) {
        // The allocator moves its mmap threshold above 5 MB after the first such free: settled
        // here, so that neither side pays the first page faults.
        Messages warm = Copies(chart);
        ChartThroughComm(warm);
    }
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        if (arguments.Runs("statuses")) {
            uint64_t reports = 0;
            uint64_t reads = 0;
            // The lambdas add up the counts over all 20 passes, so the totals compared afterwards
            // are 20 times those of one set. A difference is only printed to stderr; the times are
            // reported all the same.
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
        if (arguments.Runs("beacon")) {
            uint64_t indexed = 0, plain = 0, mapped = 0;
            const double withIndex = Timed(stream, [&](Messages& m) { indexed += StatusesThroughComm(m, true); });
            const double withoutIndex = Timed(stream, [&](Messages& m) { plain += StatusesThroughComm(m, false); });
            // One map run per round is the baseline for both report lines, index on and index off.
            const double map = Timed(stream, [&](Messages& m) { mapped += StatusesIntoMap(m); });
            report.Add("100,000 beacon statuses + 1,000 change batches of 10, index on, x20", "ms", EBetter::kLower,
                       "std::map of the same blocks", withIndex, map);
            report.Add("100,000 beacon statuses + 1,000 change batches of 10, index off, x20", "ms", EBetter::kLower,
                       "std::map of the same blocks", withoutIndex, map);
            if (indexed != mapped)
                std::fprintf(stderr, "statuses told %llu, mapped %llu\n", static_cast<unsigned long long>(indexed),
                             static_cast<unsigned long long>(mapped));
        }
        if (arguments.Runs("users")) {
            uint64_t told = 0, read = 0;
            const double comm = Timed(users, [&](Messages& m) { told += UsersThroughComm(m); });
            const double alone = Timed(users, [&](Messages& m) { read += UsersReadersAlone(m); });
            if (told != read)
                std::fprintf(stderr, "users told %llu, read %llu\n", static_cast<unsigned long long>(told),
                             static_cast<unsigned long long>(read));
            report.Add("10,000 appliance users full load, x20", "ms", EBetter::kLower, "record readers alone", comm,
                       alone);
        }
        if (arguments.Runs("chart")) {
            uint64_t told = 0, copied = 0;
            const double comm = Timed(chart, [&](Messages& m) { told += ChartThroughComm(m); });
            const double copy = Timed(chart, [&](Messages& m) { copied += ChartByMemcpy(m); });
            if (told != copied)
                std::fprintf(stderr, "chart bytes told %llu, copied %llu\n", static_cast<unsigned long long>(told),
                             static_cast<unsigned long long>(copied));
            report.Add("5 MB chart image to the observer, x20", "ms", EBetter::kLower, "memcpy of its bytes", comm,
                       copy);
        }
    }
    report.Print();
    return 0;
}
