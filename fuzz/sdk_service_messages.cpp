// Messages of an appliance's service manager (module 0x11) into its client, and of the graphics
// and mirror managers (modules 0x2A and 0x2B) into theirs: the input is a sequence of messages,
// each u8 id (the module's id + the byte), u8 flags (bit 0: a forced-disconnect reset before it;
// bit 1: a new observer before it; bit 2: a commit before it; bits 3 and 4: the module, 0 the
// service manager, 1 the graphics manager, 2 and 3 the mirror manager; bit 5: the mirror manager
// asked for the setup of the id byte before it), u16 body length and the body. Every list is
// wanted, so the greeting asks for all of them. What the observers are told must match what the
// client holds: a clear hands over an empty list, a full load, an addition or a change only held
// objects, a deletion none; no id stands twice in a table, and the index names held objects under
// their own ids. A chart image's bytes lie within its body (none for length 0); the mirror
// records reported are the ones held; no setup request goes out while one is outstanding.

#include <algorithm>
#include <set>

#include "fuzz/FuzzSupport.h"
#include "sdk/appliance/ServiceComm.h"
#include "sdk/objects/MessageSink.h"
#include "sdk/trackmodel/GMComm.h"
#include "sdk/trackmodel/MMComm.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

class SDiscard : public CBaseMessageQueue {
public:
    void Push(CMessage* message) override { delete message; }
    uint64_t GetQueuedBytes() override { return 0; }
};

template <class C>
void CheckTable(C& container)
{
    std::set<uint32_t> ids;
    uint32_t n = 0;
    for (auto* item : container.GetItems()) {
        ++n;
        const uint32_t id = C::KeyOf(*item);
        Require(ids.insert(id).second, "no id stands twice in a table");
        Require(container.Find(id) == item, "the index names the held object of its id");
    }
    Require(n == container.GetCount(), "the walk covers the table");
    Require(container.GetIndex().GetCount() == n, "the index names held objects only");
}

struct SChecker : CServiceCommObserver {
    CServiceComm* comm = nullptr;

    template <class T, class C>
    void List(uint32_t kind, const CCursorVector<T>& list, C& container)
    {
        Require(kind <= 4, "change kind");
        if (kind == 4)
            Require(list.IsEmpty(), "a clear hands over an empty list");
        const auto& held = container.GetItems();
        for (T* item : list) {
            const bool inTable = std::find(held.begin(), held.end(), item) != held.end();
            Require(inTable == (kind <= 2), "a reported object is held, a deleted one is not");
        }
    }
    void OnCountriesChanged(uint32_t k, uint32_t, const CCursorVector<CCountry>& l) override
    {
        List(k, l, comm->Countries());
    }
    void OnServicesChanged(uint32_t k, uint32_t, const CCursorVector<CKORService>& l) override
    {
        List(k, l, comm->Services());
    }
    void OnServiceDevicesChanged(uint32_t k, uint32_t, const CCursorVector<CKORServiceDevice>& l) override
    {
        List(k, l, comm->ServiceDevices());
    }
    void OnServiceUsersChanged(uint32_t k, uint32_t, const CCursorVector<CKORServiceUser>& l) override
    {
        List(k, l, comm->ServiceUsers());
    }
    void OnSubscriptionsChanged(uint32_t k, uint32_t, const CCursorVector<CSubscription>& l) override
    {
        List(k, l, comm->Subscriptions());
    }
    void OnUsersChanged(uint32_t k, uint32_t, const CCursorVector<CApplianceUser>& l) override
    {
        List(k, l, comm->Users());
    }
    void OnUserServicesReceived(uint32_t, const CApplianceUser&, const std::vector<CKORServiceUser*>& l) override
    {
        for (CKORServiceUser* item : l)
            Require(item != nullptr, "service users of a user are objects");
    }
};

struct SMirrorChecker : CMMCommObserver {
    CMMComm* mirror = nullptr;
    void OnMirrorSettingsChanged(uint32_t kind, uint32_t, const CMirrorSettings& settings) override
    {
        Require(kind == 0 || kind == 2, "settings kind");
        Require(&settings == mirror->GetSettings(), "the settings reported are the ones held");
    }
    void OnMirrorStatusChanged(uint32_t kind, uint32_t, const CMirrorStatus& status) override
    {
        Require(kind == 0 || kind == 2, "status kind");
        Require(&status == mirror->GetStatus(), "the status reported is the one held");
    }
};

struct SChartChecker : CGMCommObserver {
    size_t bodyLength = 0;
    void OnChartImage(uint32_t, const CGMChartImage& image) override
    {
        Require(size_t{image.GetLength()} + CGMChartImage::kBlockSize + 4 <= bodyLength,
                "a chart image's bytes lie within its body");
        Require((image.GetData() == nullptr) == (image.GetLength() == 0), "no bytes without a length");
    }
};

// Counts the mirror manager's requests; one sent while another is outstanding breaks the rule.
class SMirrorSink : public CMessageSink {
public:
    CMMComm* mirror = nullptr;
    bool outstanding = false;
    void SendMessage(CMessage* message) override
    {
        std::unique_ptr<CMessage> owned(message);
        Require(!outstanding, "no setup request while one is outstanding");
        outstanding = true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDiscard queue;
    CServiceComm comm(&queue);
    SChecker checker;
    checker.comm = &comm;
    checker.AttachTo(comm);
    comm.Countries().SubscribeList();
    comm.Services().SubscribeList();
    comm.ServiceDevices().SubscribeList();
    comm.ServiceUsers().SubscribeList();
    comm.Subscriptions().SubscribeList();
    comm.Users().SubscribeList();
    std::vector<std::unique_ptr<SChecker>> late;
    SMirrorSink mirrorSink;
    CMMComm mirror(&mirrorSink);
    mirrorSink.mirror = &mirror;
    SMirrorChecker mirrorChecker;
    mirrorChecker.mirror = &mirror;
    mirror.AddObserver(&mirrorChecker);
    CGMComm graphics;
    SChartChecker chartChecker;
    graphics.AddObserver(&chartChecker);
    size_t at = 0;
    while (at + 4 <= size) {
        const uint32_t id = 0x110000 + data[at];
        const uint8_t flags = data[at + 1];
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        length = std::min(length, size - at);
        if (flags & 1) {
            comm.Reset();
            // The context's silent reset of its clients on the same event.
            mirror.Reset(false);
            graphics.Disconnect();
            mirrorSink.outstanding = false;
        }
        if ((flags & 2) && late.size() < 40) {
            late.push_back(std::make_unique<SChecker>());
            late.back()->comm = &comm;
            late.back()->AttachTo(comm);
        }
        if (flags & 4) {
            comm.Users().Update(1);
            comm.CommitChanges(3);
        }
        const uint32_t module = (flags >> 3) & 3;
        if (module != 0) {
            if (flags & 32)
                mirror.SubscribeSystemSetup(data[at - 4]);
            const bool toMirror = module >= 2;
            auto* message = new CMessage((toMirror ? 0x2B0000u : 0x2A0000u) + data[at - 4], 0, 0,
                                         toMirror ? CMMComm::kVersion : CGMComm::kVersion);
            message->SetSource(toMirror ? CMMComm::kModule : CGMComm::kModule, 5);
            message->WriteBlock(data + at, length);
            message->Rewind();
            at += length;
            chartChecker.bodyLength = length;
            // The request is answered or forgotten by these; a reply may send the one asked for since.
            const uint32_t mid = message->GetId();
            if (toMirror &&
                (mid == CMMComm::kSubscribeSetup || (mid >= CMMComm::kGreeting && mid <= CMMComm::kRestarted)))
                mirrorSink.outstanding = false;
            if (toMirror)
                mirror.OnMessage(message);
            else
                graphics.OnMessage(message);
            Require(mirror.IsSubscriptionPending() == mirrorSink.outstanding,
                    "the request outstanding is the one sent");
            continue;
        }
        auto* message = new CMessage(id, 0, 0, kSMVersion);
        message->SetSource(kSMModule, 0);
        message->WriteBlock(data + at, length);
        message->Rewind();
        at += length;
        comm.OnConnectionMessage(message);
        CheckTable(comm.Countries());
        CheckTable(comm.Services());
        CheckTable(comm.ServiceDevices());
        CheckTable(comm.ServiceUsers());
        CheckTable(comm.Subscriptions());
        CheckTable(comm.Users());
    }
    return 0;
}
