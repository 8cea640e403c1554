// Messages of an appliance's operating-system manager (module 2) into its client: the input is a
// sequence of messages, each u8 id (0x20000 + the byte), u8 flags (bit 0: protocol 0x1000001
// instead of 0x1000000; bit 1: a reset before it; bit 2: a new observer before it), u16 body
// length and the body. What the observers are told must match what the client holds: a clear
// hands over an empty list and a null record, every other report a live record (a deleted
// object no longer held); the index names
// only held objects under their ids; the directory-usage records sit under their own keys.

#include <algorithm>

#include "fuzz/FuzzSupport.h"
#include "sdk/appliance/OSComm.h"
#include "sdk/core/AvailableService.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

class SDiscard : public CMessageSink {
public:
    void SendMessage(CMessage* message) override { delete message; }
};

struct SChecker : COSCommObserver {
    COSComm* comm = nullptr;

    template <class T, class C>
    void List(uint32_t kind, CCursorVector<T>& list, C& container)
    {
        Require(kind <= 4, "change kind");
        if (kind == 4)
            Require(list.IsEmpty(), "a clear hands over an empty list");
        uint32_t n = 0;
        const auto& held = container.GetItems();
        for (T* item = list.GetHead(); item != nullptr; item = list.GetNext()) {
            ++n;
            const bool inTable = std::find(held.begin(), held.end(), item) != held.end();
            Require(inTable == (kind <= 2), "a reported object is held, a deleted one is not");
        }
        Require(n == list.GetCount(), "the walk covers the list");
    }
    template <class T>
    void Record(uint32_t kind, T* record)
    {
        Require(kind <= 4, "change kind");
        Require((kind == 4) == (record == nullptr), "a record with every kind but 4");
    }
    void OnBackupsChanged(uint32_t k, uint32_t, CCursorVector<COSBackup>& l) override
    {
        List(k, l, comm->GetBackupContainer());
    }
    void OnCoreDumpsChanged(uint32_t k, uint32_t, CCursorVector<COSCoreDump>& l) override
    {
        List(k, l, comm->GetCoreDumpContainer());
    }
    void OnFirmwaresChanged(uint32_t k, uint32_t, CCursorVector<COSFirmware>& l) override
    {
        List(k, l, comm->GetFirmwareContainer());
    }
    void OnApplianceStatusChanged(uint32_t k, COSApplianceStatus* r) override { Record(k, r); }
    void OnBackupStatusChanged(uint32_t k, COSBackupStatus* r) override { Record(k, r); }
    void OnFirmwareStatusChanged(uint32_t k, COSFirmwareStatus* r) override { Record(k, r); }
    void OnHostInfoReceived(uint32_t k, uint32_t, COSHostInfo* r) override { Record(k, r); }
    void OnNetworkReceived(uint32_t k, uint32_t, COSNetwork* r) override { Record(k, r); }
    void OnOpenVPNReceived(uint32_t k, uint32_t, COSOpenVPN* r) override { Record(k, r); }
    void OnOpenVPNStatusReceived(uint32_t k, uint32_t, COSOpenVPNStatus* r) override { Record(k, r); }
    void OnSecondOpenVPNReceived(uint32_t k, uint32_t, COSOpenVPN* r) override { Record(k, r); }
    void OnSecondOpenVPNStatusReceived(uint32_t k, uint32_t, COSOpenVPNStatus* r) override { Record(k, r); }
    void OnArbitrationReceived(uint32_t k, uint32_t, OSArbitration* r) override { Record(k, r); }
    void OnHardwareReceived(uint32_t k, uint32_t, OSHardware* r) override { Record(k, r); }
    void OnTimeSyncChanged(uint32_t k, uint32_t, COSTimeSync* r) override { Record(k, r); }
    void OnInfoReceived(uint32_t, COSInfo* r) override { Record(0, r); }
    void OnLeapSecondsChanged(uint32_t k, COSLeapSecondsInfo* r) override { Record(k, r); }
    void OnTimeSyncInfoChanged(uint32_t k, COSTimeSyncInfo* r) override { Record(k, r); }
    void OnGPSInfoChanged(uint32_t k, COSGPSInfo* r) override { Record(k, r); }
    void OnNTPInfoChanged(uint32_t k, COSNTPInfo* r) override { Record(k, r); }
};

// An id that comes twice keeps both objects, the index naming the newer: the index names only
// held objects of its id.
template <class C>
void CheckTable(C& container)
{
    uint32_t n = 0;
    for (auto* item = container.GetHead(); item != nullptr; item = container.GetNext()) {
        ++n;
        const auto* indexed = container.Find(item->m_block.id);
        Require(indexed == nullptr || indexed->m_block.id == item->m_block.id, "the index under the object's id");
    }
    Require(n == container.GetCount(), "the walk covers the table");
    for (const auto& [id, item] : container.GetIndex())
        Require(std::find(container.GetItems().begin(), container.GetItems().end(), item) != container.GetItems().end(),
                "the index names held objects only");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDiscard sink;
    COSComm comm(&sink);
    SChecker checker;
    checker.comm = &comm;
    checker.AttachTo(comm);
    std::vector<std::unique_ptr<SChecker>> late;
    size_t at = 0;
    while (at + 4 <= size) {
        const uint32_t id = 0x20000 + data[at];
        const uint8_t flags = data[at + 1];
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        length = std::min(length, size - at);
        if (flags & 2)
            comm.Reset();
        if ((flags & 4) && late.size() < 20) {
            late.push_back(std::make_unique<SChecker>());
            late.back()->comm = &comm;
            late.back()->AttachTo(comm);
        }
        auto* message = new CMessage(id, 0, 0, flags & 1 ? kOSManagerLastVersion : kOSManagerVersion);
        message->SetSource(kOSManagerModule, 1);
        message->WriteBlock(data + at, length);
        message->Rewind();
        at += length;
        comm.OnMessage(message);
        CheckTable(comm.GetBackupContainer());
        CheckTable(comm.GetCoreDumpContainer());
        CheckTable(comm.GetFirmwareContainer());
        for (const auto& [key, usage] : comm.GetDirectoryUsage())
            Require(usage->m_block.key == key, "a directory-usage record under its own key");
    }
    comm.SetUser("fuzz", 0);
    comm.SetUTCSyncSource(1, 2);
    return 0;
}
