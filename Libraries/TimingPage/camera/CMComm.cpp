/*
 * Follows one camera server from its start report to its loss and turns its messages into stored
 * state and observer calls. A running report binds the server's kernel and computer and sends a
 * hello; only the server's own hello marks the link connected and brings its identity, server
 * information and date list. The bound pair is shared by both directions: HandleMessage drops what
 * comes from anyone else, and NewRequest addresses outgoing messages with it. Handlers check
 * counts and reads before they notify. Reset ends the binding, after which another server can be
 * bound.
 */
#include "Libraries/TimingPage/camera/CMComm.h"

#include "console/controls/Profile.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

constexpr const char* kProfileSection = "CameraServer";
constexpr const char* kProfileAddress = "IPAddress";

// These three helpers also work without a package. OwnComputer then gives 0, so computer 0 is the
// one treated as local.
uint16_t CameraServerPort() { return g_pPackage != nullptr ? g_pPackage->GetPort(0, CCMComm::kProductId) : 51686; }
uint32_t OwnAddress() { return g_pPackage != nullptr ? g_pPackage->GetIpAddress() : 0; }
int64_t OwnComputer() { return g_pPackage != nullptr ? static_cast<int64_t>(g_pPackage->GetComputerId()) : 0; }

// A count of records no shorter than minSize each that the rest of the message can hold.
bool CountFits(const CMessage& message, uint32_t count, uint32_t minSize)
{
    // Dividing avoids the 32-bit overflow a product could have: 0x20000000 records of 144 bytes
    // would wrap to 0 and pass. With 300 bytes left, 300 / 144 = 2, so a count of 3 is refused.
    // The test uses minimum sizes, so records with longer texts or blocks can still run past the
    // end and callers check IsReadFailed afterwards.
    return !message.IsReadFailed() && count <= message.GetRemaining() / minSize;
}

// count x frames, or false when the count or a frame claims more than the payload holds.
bool ReadFrames(CMessage& message, CameraFrames& frames)
{
    uint32_t count = 0;
    message.Read(count);
    if (!CountFits(message, count, CBaseFrameData::kMinWireSize))
        return false;
    // Reserved only after the count has passed, so a false count cannot ask for a huge allocation.
    frames.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto frame = std::make_unique<CBaseFrameData>(0);
        frame->Serialize(message, true);
        if (message.IsReadFailed())
            return false;
        frames.push_back(std::move(frame));
    }
    return true;
}

void LogNotImplemented(const CMessage& message)
{
    DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(message.GetType()),
               static_cast<unsigned>(message.GetSourceModule()), static_cast<unsigned>(message.GetDestModule()));
}

}  // namespace

// Only opens the link. Binding and the hello wait for OnModuleState, and the rest of the
// descriptor is filled in by Hello.
CCMComm::CCMComm(CBaseModule* module) : m_module(module)
{
    m_descriptor.module = module;
    if (g_pPackage != nullptr && g_pPackage->GetProductId() == kProductId)
        return;
    const int stored = AppProfile().GetProfileInt(kProfileSection, kProfileAddress, 0);
    if (stored != 0 && m_module != nullptr)
        m_module->OpenConnection(static_cast<uint32_t>(stored), CameraServerPort());
}

// Observers that outlive the proxy are unlinked here, which is what lets their later Detach see
// that they are no longer attached.
CCMComm::~CCMComm() { DetachAllObservers(this); }

// Example with own computer 3 and a binding to 7: a start on 8 is ignored, a stop on 7 resets, and
// a start on 3 says goodbye to 7 and binds 3. A repeated start report for the bound computer sends
// no second hello.
void CCMComm::OnModuleState(uint16_t moduleId, uint32_t kernelId, int64_t computerId, bool running)
{
    if (moduleId != kModuleId)
        return;
    const int64_t own = OwnComputer();
    // A remote server never takes over from a bound one; the bound one's own stop still counts,
    // or the proxy would stay connected to a server that is gone.
    if (computerId != own && IsBound() && computerId != m_boundComputer)
        return;
    if (!running) {
        if (computerId == m_boundComputer)
            Reset();
        return;
    }
    if (computerId == m_boundComputer)
        return;
    // The goodbye has to be built before Reset, because NewRequest takes the destination from the
    // bound pair that Reset wipes.
    if (IsBound() && m_boundComputer != own) {
        auto* goodbye = NewRequest(kGoodbye);
        goodbye->Write(OwnAddress());
        Send(goodbye);
        Reset();
    }
    if (IsBound())
        return;
    // Set before the hello is built, as it is addressed from these fields, and needed for the
    // server's reply to pass the check in HandleMessage. m_connected stays false until that reply.
    m_boundKernel = kernelId;
    m_boundComputer = computerId;
    auto* hello = NewRequest(kHello);
    hello->Write(OwnAddress()).Write(kHelloValue);
    Send(hello);
}

// A server seen again is updated in its existing object, so pointers obtained through GetServers
// stay valid. Reset leaves this map alone: what discovery found does not depend on the binding.
void CCMComm::OnKernelAvailable(const CKernelInfo& info)
{
    if (info.GetProductId() != kProductId || info.GetProgramType() != 0)
        return;
    auto& entry = m_servers[info.GetKey()];
    if (!entry)
        entry = std::make_unique<CKernelInfo>(info.GetKey());
    *entry = info;
    Notify([&](CCMCommObserver* o) { o->OnKernelInfo(*entry); });
}

// Recorded for every computer, bound or not, since the link is there before a hello can arrive
// over it.
void CCMComm::OnConnectionOpened(int64_t computerId, uint32_t address) { m_linkAddresses[computerId] = address; }

void CCMComm::OnConnectionClosed(int64_t computerId) { m_linkAddresses.erase(computerId); }

int CCMComm::HandleMessage(CMessage& message)
{
    // Only the bound camera server speaks here; another one that was not chosen is not listened to.
    if (!IsBound() || message.GetSourceComputer() != m_boundComputer || message.GetSourceKernel() != m_boundKernel)
        return 0;
    // Turns false only when a handler could not read its payload; the refusal is then logged once,
    // below the switch. An unknown type gets its own log line and does not count as refused.
    bool read = true;
    switch (message.GetType()) {
    case kHello:
        Hello(message);
        break;
    case kGoodbye:
        Reset();
        break;
    case kServerInfo:
        if ((read = ReadServerInfo(message)))
            Notify([](CCMCommObserver* o) { o->OnServerInfo(); });
        break;
    case kStatus:
        message.Read(m_statusValue).Read(m_statusTime1).Read(m_statusTime2);
        if ((read = !message.IsReadFailed()))
            Notify([](CCMCommObserver* o) { o->OnStatus(); });
        break;
    case kDateDataCleared:
        m_dateData.clear();
        Notify([](CCMCommObserver* o) { o->OnDateDataCleared(); });
        break;
    case kValues: {
        uint32_t a = 0;
        uint32_t b = 0;
        message.Read(a).Read(b);
        if ((read = !message.IsReadFailed()))
            Notify([&](CCMCommObserver* o) { o->OnValues(a, b); });
        break;
    }
    case kSetupImage:
    case kTimingImage:
    case kBoxText:
    case kBoxStatus:
        read = HandleBoxMessage(message);
        break;
    case kFrames:
    case kFrames545:
    case kFrameImages:
    case kFrames549:
    case kFrames551:
    case kFrame:
    case kEvents:
    case kNewFrames:
    case kStartPulse:
        read = HandleFrames(message);
        break;
    case kDateList:
        if ((read = ReadDateList(message)))
            Notify([](CCMCommObserver* o) { o->OnDateData(0, nullptr); });
        break;
    case kDateAdded:
    case kDateChanged:
        read = HandleDate(message);
        break;
    case kBoxList:
    case kBoxesAdded:
        read = ReadList(message, message.GetType() == kBoxList);
        // Emptied whether or not the read succeeded, so nothing from this message is left for the
        // next one.
        m_changed.clear();
        break;
    case kBoxesChanged:
        read = ReadChanges(message);
        m_changed.clear();
        break;
    default:
        LogNotImplemented(message);
        break;
    }
    if (!read)
        DebugPrint("Camera server message %u refused: its counts pass its payload\n",
                   static_cast<unsigned>(message.GetType()));
    return 0;
}

// The fields are read into locals first, so a truncated hello changes no state and leaves the
// proxy unconnected.
void CCMComm::Hello(CMessage& message)
{
    std::string name;
    std::string text;
    uint8_t product = 0;
    uint32_t claimedAddress = 0;
    uint32_t value = 0;
    message.ReadText(name).ReadText(text).Read(product).Read(claimedAddress).Read(value);
    if (message.IsReadFailed())
        return;
    m_serverName = name;
    m_serverText = text;
    m_serverProductId = product;
    m_serverAddress = claimedAddress;
    m_serverValue = value;
    // Set before the observers are called, so IsConnected is already true inside OnConnected.
    m_connected = true;
    m_descriptor.kernel = m_boundKernel;
    m_descriptor.computer = m_boundComputer;
    m_descriptor.parameter = -1;
    RequestList();
    // Name, text, product, address and value are in place at this point, but the server
    // information and date list of this same message are not yet read. Observers that need those
    // wait for OnServerInfo and OnDateData.
    Notify([](CCMCommObserver* o) { o->OnConnected(); });
    // Both parts follow in the hello's payload and must be read in this order.
    if (ReadServerInfo(message))
        Notify([](CCMCommObserver* o) { o->OnServerInfo(); });
    if (ReadDateList(message))
        Notify([](CCMCommObserver* o) { o->OnDateData(0, nullptr); });
    // The hello's own address field is the peer's word; the next start links to the address the
    // hello actually came over.
    const auto link = m_linkAddresses.find(message.GetSourceComputer());
    // Without a recorded link the stored address stays as it was. The cast to int is undone by the
    // cast in the constructor.
    if (link != m_linkAddresses.end())
        AppProfile().WriteProfileInt(kProfileSection, kProfileAddress, static_cast<int>(link->second));
}

// Runs when the server says goodbye, when its module stops and when a local server takes over; it
// sends nothing itself. Everything is cleared before the observers are told, so in OnDisconnected
// they find the proxy unbound and without date data.
void CCMComm::Reset()
{
    m_boundKernel = kUnboundKernel;
    m_boundComputer = kUnboundComputer;
    m_connected = false;
    Clear();
    m_dateData.clear();
    m_serverName.clear();
    Notify([](CCMCommObserver* o) { o->OnDisconnected(); });
}

bool CCMComm::ReadServerInfo(CMessage& message)
{
    std::string info;
    uint32_t discarded[4] = {};
    uint32_t values[4] = {};
    message.ReadText(info);
    // These four values are not kept, but they have to be read to reach the ones behind them, and
    // in a hello the date list after those.
    for (uint32_t& v : discarded)
        message.Read(v);
    for (uint32_t& v : values)
        message.Read(v);
    if (message.IsReadFailed())
        return false;
    // Stored only once the whole record was read, so a short message leaves the previous
    // information in place.
    m_serverInfoText = info;
    std::copy(std::begin(values), std::end(values), std::begin(m_serverInfoValues));
    return true;
}

// Merges by key: a listed key replaces its record and unlisted ones stay, since emptying the map
// is left to kDateDataCleared and Reset. An entry takes at least 4 + 16 = 20 bytes, so with 100
// bytes left a count of 6 is refused.
bool CCMComm::ReadDateList(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    if (!CountFits(message, count, 4 + CBaseDateData::kBodySize))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = 0;
        message.Read(key);
        auto record = std::make_unique<CBaseDateData>(key);
        record->Serialize(message, true);
        m_dateData[key] = std::move(record);
    }
    return !message.IsReadFailed();
}

bool CCMComm::HandleDate(CMessage& message)
{
    uint32_t key = 0;
    message.Read(key);
    // Read into a local record, so a failed read does not touch the stored one.
    CBaseDateData record(key);
    record.Serialize(message, true);
    if (message.IsReadFailed())
        return false;
    auto& stored = m_dateData[key];
    if (message.GetType() == kDateChanged) {
        if (!stored) {
            // The lookup above inserted an empty pointer for the unknown key. It is removed again
            // so that users of GetDateData do not meet a null record. The message itself was
            // readable, hence true.
            m_dateData.erase(key);
            return true;
        }
        *stored = record;
        Notify([&](CCMCommObserver* o) { o->OnDateData(2, stored.get()); });
        return true;
    }
    // An added key that already exists gets a new object, which ends the life of the old one; a
    // change, by contrast, writes into the existing object.
    stored = std::make_unique<CBaseDateData>(record);
    Notify([&](CCMCommObserver* o) { o->OnDateData(1, stored.get()); });
    return true;
}

bool CCMComm::HandleBoxMessage(CMessage& message)
{
    int64_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return false;
    RequestList();
    CCameraBox* box = FindBox(id);
    // A message for an unknown box is dropped without being logged as refused.
    return box == nullptr || box->HandleMessage(message);
}

bool CCMComm::HandleFrames(CMessage& message)
{
    const uint16_t type = message.GetType();
    uint64_t request = 0;
    // kNewFrames has no request id. Reading one would swallow the frame count and the start of the
    // first frame.
    if (type != kNewFrames)
        message.Read(request);
    if (type == kStartPulse) {
        uint32_t value = 0;
        int64_t rtc = 0;
        int64_t utc = 0;
        message.Read(value).Read(rtc).Read(utc);
        if (message.IsReadFailed())
            return false;
        Notify([&](CCMCommObserver* o) { o->OnStartPulse(request, value, rtc, utc); });
        return true;
    }
    if (type == kFrame) {
        // The frame lives only for this call, as do the event and frame lists below, so an
        // observer copies what it wants to keep.
        CBaseFrameData frame(0);
        frame.Serialize(message, true);
        if (message.IsReadFailed())
            return false;
        Notify([&](CCMCommObserver* o) { o->OnFrame(request, frame); });
        return true;
    }
    if (type == kEvents) {
        uint32_t count = 0;
        message.Read(count);
        // At 53 bytes per event, 1000 remaining bytes allow at most 18.
        if (!CountFits(message, count, CBaseFrameDataEvent::kMinWireSize))
            return false;
        CameraEvents events;
        events.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto event = std::make_unique<CBaseFrameDataEvent>();
            event->Serialize(message, true);
            events.push_back(std::move(event));
        }
        // One check after the loop is enough, because the count is already bounded and a failed
        // list is discarded before any observer sees it.
        if (message.IsReadFailed())
            return false;
        Notify([&](CCMCommObserver* o) { o->OnEvents(request, events); });
        return true;
    }
    CameraFrames frames;
    if (!ReadFrames(message, frames))
        return false;
    Notify([&](CCMCommObserver* o) {
        switch (type) {
        case kFrames:
            o->OnFrames(request, frames);
            break;
        case kFrames545:
            o->OnFrames545(request, frames);
            break;
        case kFrameImages:
            o->OnFrameImages(request, frames);
            break;
        case kFrames549:
            o->OnFrames549(request, frames);
            break;
        case kFrames551:
            o->OnFrames551(request, frames);
            break;
        // Only kNewFrames gets here: HandleMessage passes nine types, three returned above and
        // five have their own case.
        default:
            o->OnNewFrames(frames);
            break;
        }
    });
    return true;
}

// The destination is fixed when the message is created, so a later change of binding does not
// redirect it. The caller passes the result to Send.
CMessage* CCMComm::NewRequest(uint16_t type) const
{
    return new CMessage(type, kModuleId, m_boundKernel, m_boundComputer);
}

// Ends the caller's use of the message: it goes to the module, or is deleted when there is none.
void CCMComm::Send(CMessage* message) const
{
    if (m_module != nullptr)
        m_module->SendMessage(message);
    else
        delete message;
}

// A call while connected is ignored. As in the constructor, opening the link does not bind a
// server.
void CCMComm::Connect(uint32_t address, uint16_t port)
{
    if (!m_connected && m_module != nullptr)
        m_module->OpenConnection(address, port);
}

// Only asks for the link to be closed; the state here is cleared by Reset when the stop report or
// goodbye arrives.
void CCMComm::Disconnect()
{
    if (m_connected && m_module != nullptr)
        m_module->CloseConnection(m_boundComputer, m_boundKernel);
}

void CCMComm::ResolveServers()
{
    if (m_module != nullptr)
        m_module->ResolveKernels();
}

// The order of the Write calls is the message layout. HandleFrames reads a request id first from
// the incoming kFrames and hands it to OnFrames, so an observer can tell which request it belongs
// to.
void CCMComm::RequestFrames(uint64_t requestId, uint32_t cameraId, uint32_t timeBase, int64_t time)
{
    auto* message = NewRequest(kFrames);
    message->Write(requestId).Write(cameraId).Write(timeBase).Write(time);
    Send(message);
}

// Selects by frame number instead of camera and time; incoming images are reported through
// OnFrameImages.
void CCMComm::RequestFrameImages(uint64_t requestId, uint32_t frameNumber, uint32_t count)
{
    auto* message = NewRequest(kFrameImages);
    message->Write(requestId).Write(frameNumber).Write(count);
    Send(message);
}

void CCMComm::RequestEvents(uint64_t requestId, uint32_t cameraId, uint32_t timeBase, int64_t from, int64_t to)
{
    auto* message = NewRequest(kEvents);
    message->Write(requestId).Write(cameraId).Write(timeBase).Write(from).Write(to);
    Send(message);
}

// Reported through OnStartPulse, with a value and the pulse's RTC and UTC times.
void CCMComm::RequestStartPulse(uint64_t requestId, uint32_t cameraId, uint32_t timeBase, int64_t time)
{
    auto* message = NewRequest(kStartPulse);
    message->Write(requestId).Write(cameraId).Write(timeBase).Write(time);
    Send(message);
}

// Unlinking here keeps a later notification walk from calling a destroyed observer.
CCMCommObserver::~CCMCommObserver() { UnlinkAllSubjects(this); }

void CCMCommObserver::Attach(CCMComm* comm)
{
    if (comm != nullptr)
        comm->AddObserver(this);
}

void CCMCommObserver::Detach(CCMComm* comm)
{
    // A client deleted first has left this observer's list already (its module stopped before the
    // window went): the pointer is not followed then.
    if (comm != nullptr && IsAttachedTo(comm))
        comm->RemoveObserver(this);
}

}  // namespace ravelo
