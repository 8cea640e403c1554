/*
 * Serves the clients' decoder and connection requests and passes on what the link reports.
 * HandleMessage sends each message through one route table, and its handlers work on two maps
 * keyed by line id. m_decoders holds the lines known from the track configuration;
 * m_activeDecoders holds copies of those that a client has put on a timeline, and only these make
 * passings. A disconnect empties both, so the next configuration announces its lines afresh.
 */
#include "server/connectors/N6LinkManager.h"

#include <cstdio>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMMessages.h"
#include "platform/ProcessInfo.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/N6LinkConnector.h"
#include "server/connectors/N6LinkDecoder.h"
#include "server/connectors/N6LinkPassing.h"

namespace ravelo {

namespace {

unsigned ThreadId() { return platform::CurrentThreadId(); }

// One row of the dispatch table: a message type and the member function that handles it. A handler
// returns a new reply, or null when nothing goes back to the sender.
struct SRoute {
    uint16_t type;
    CMessage* (N6LinkManager::*handler)(CMessage&);
    bool fromConnector;  // only the connector's own messages count
};

}  // namespace

CBaseModule* CreateN6LinkManagerModule() { return new N6LinkManager(); }

ModuleDescriptor GetN6LinkManagerModule()
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = CDecoderManagerModule::kModuleId;
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "N6 Link Manager");
    descriptor.threadFlag = 0;
    descriptor.factory = &CreateN6LinkManagerModule;
    return descriptor;
}

N6LinkManager::N6LinkManager() : m_connector(std::make_unique<N6LinkConnector>(this)) {}

N6LinkManager::~N6LinkManager()
{
    // The connector keeps a plain pointer to this module, so its thread has to end while the
    // module's members still exist.
    m_connector->Stop();
    m_connector.reset();
}

void N6LinkManager::OnInitialize() { DebugPrint("[0x%04X] OnInitializationComplete()\r\n", ThreadId()); }

bool N6LinkManager::OnShutdownRequested()
{
    DebugPrint("[0x%04X] OnShutdownRequested()\r\n", ThreadId());
    m_connector->Stop();
    return true;
}

CMessage* N6LinkManager::HandleMessage(CMessage* msg)
{
    // The decoder maps have no lock; they rely on each handler running on this one thread.
    RAVELO_CHECK_THREAD(m_thread);
    if (msg == nullptr)
        return nullptr;
    // clang-format off
    static constexpr SRoute kRoutes[] = {
        {DM_REGISTER, &N6LinkManager::OnRegister, false},
        {DM_UNREGISTER, &N6LinkManager::OnUnregister, false},
        {DM_DECODER_LIST, &N6LinkManager::OnDecoderList, false},
        {DM_DECODER_MODIFY, &N6LinkManager::UpdateDecoder, false},
        {DM_CONNECTION_SETTINGS, &N6LinkManager::OnConnectionRecordRequest, false},
        {DM_CONNECTION_STATE, &N6LinkManager::OnStateRequest, false},
        {DM_APPLIANCE_CONNECT, &N6LinkManager::Connect, false},
        {DM_APPLIANCE_DISCONNECT, &N6LinkManager::Disconnect, false},
        {N6_LINK_GEOTRIGGER, &N6LinkManager::OnNewPassing, true},
        {N6_LINK_STATE, &N6LinkManager::OnLinkState, true},
        {N6_LINK_CONNECTION, &N6LinkManager::OnConnectionRecord, true},
        {N6_LINK_CONFIGURATION, &N6LinkManager::OnTrackConfiguration, true},
    };
    // clang-format on
    for (const SRoute& route : kRoutes) {
        if (route.type != msg->GetType())
            continue;
        // A peer that sends the connector's numbers is not the connector.
        if (route.fromConnector && !m_connector->IsOwnMessage(*msg))
            break;
        // Types are unique in the table, so the first match decides. A message that fails the
        // ownership test leaves the loop and is treated like an unknown type.
        return (this->*route.handler)(*msg);
    }
    return OnUnknown(*msg);
}

CMessage* N6LinkManager::OnDecoderList(CMessage& request)
{
    auto* reply = new CMessage(DM_DECODER_LIST, request);
    // The count goes before the records. With no lines it is 0, and the closing fields below are
    // still written.
    reply->Write(static_cast<uint32_t>(m_decoders.size()));
    for (const auto& [id, decoder] : m_decoders) {
        decoder->Write(*reply);
        WriteDecoderExtraRecord(*reply, *decoder);
    }
    reply->Write(static_cast<uint8_t>(0)).Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(0));
    reply->WriteText("");
    return reply;
}

CMessage* N6LinkManager::UpdateDecoder(CMessage& request)
{
    uint32_t id = 0;
    request.Read(id);
    // The id is read first and the settings follow it in the same buffer. A missing id is handled
    // like an unknown one: nothing changes and nothing is broadcast.
    const auto found = request.IsReadFailed() ? m_decoders.end() : m_decoders.find(id);
    if (found == m_decoders.end())
        return nullptr;
    N6LinkDecoder& decoder = *found->second;
    if (!decoder.ReadSettings(request))
        return nullptr;
    if (decoder.m_timelineId != 0) {
        // Done before the copy below, so the active copy also carries the connected flag and port
        // 1. A later request for the same line overwrites the existing copy.
        decoder.SetActive(true);
        std::unique_ptr<N6LinkDecoder>& active = m_activeDecoders[id];
        if (active == nullptr)
            active = std::make_unique<N6LinkDecoder>();
        active->CopyFrom(decoder);
    } else {
        // Timeline 0 means unassigned: the line stays known and enabled, but without its active
        // copy its triggers are dropped.
        decoder.SetActive(false);
        decoder.m_enabled = 1;
        m_activeDecoders.erase(id);
    }
    // Built after the changes, so clients receive the resulting state. The sender gets no direct
    // reply.
    CMessage changed(DM_DECODER_MODIFY, 0, 0, 0);
    decoder.Write(changed);
    Broadcast(changed);
    return nullptr;
}

CMessage* N6LinkManager::OnConnectionRecordRequest(CMessage& request)
{
    SConnectionRecord record;
    record.applianceVersion = 1;
    // Only the streaming state counts as connected; a link that is still connecting or
    // authenticating reports 0.
    record.connected = m_connector->GetState() == N6LinkConnector::kStreaming ? 1 : 0;
    auto* reply = new CMessage(DM_CONNECTION_SETTINGS, request);
    record.Write(*reply);
    return reply;
}

CMessage* N6LinkManager::OnStateRequest(CMessage& request)
{
    auto* reply = new CMessage(DM_CONNECTION_STATE, request);
    reply->Write(m_connector->GetState());
    return reply;
}

CMessage* N6LinkManager::Connect(CMessage& request)
{
    SConnectRequest connect;
    // A request that cannot be read completely leaves the present link and its settings untouched.
    if (connect.Read(request))
        m_connector->Connect(connect);
    return nullptr;
}

CMessage* N6LinkManager::Disconnect(CMessage&)
{
    // Stopping comes first because it also begins a new mark: a track configuration still in the
    // queue is then refused and cannot refill the maps cleared below.
    m_connector->Stop();
    for (auto& [id, decoder] : m_decoders) {
        decoder->SetActive(false);
        decoder->m_enabled = 0;
        // Each line is announced as inactive and disabled while its record still exists; the map
        // is cleared only after the loop.
        CMessage changed(DM_DECODER_MODIFY, 0, 0, 0);
        decoder->Write(changed);
        Broadcast(changed);
    }
    m_decoders.clear();
    // The clients see every line unassigned from here: none may go on making passings with the
    // timeline it had before.
    m_activeDecoders.clear();
    return nullptr;
}

CMessage* N6LinkManager::OnNewPassing(CMessage& message)
{
    uint32_t geoline = 0;
    uint32_t transponder = 0;
    std::string timelineName;
    uint64_t time = 0;
    message.Read(geoline).Read(transponder).ReadText(timelineName).Read(time);
    if (message.IsReadFailed())
        return nullptr;
    DebugPrint("[0x%04X] OnNewPassing() --> GeoLineId: %d, CorvaneId: %d, TimelineName: %s, Timestamp: %lld\r\n",
               ThreadId(), static_cast<int>(geoline), static_cast<int>(transponder), timelineName.c_str(),
               static_cast<long long>(time));
    const auto active = m_activeDecoders.find(geoline);
    // A trigger on a line without a timeline ends here, before a passing number is taken, so
    // dropped triggers use up no numbers.
    if (active == m_activeDecoders.end())
        return nullptr;
    // The bias is passed with its sign reversed, so -60 becomes 60; without a package the offset
    // is 0.
    const int64_t localOffset = g_pPackage != nullptr ? -g_pPackage->GetTimeZoneBias() : 0;
    N6LinkPassing passing(N6LinkPassing::NextNumber(), transponder, static_cast<int64_t>(time), localOffset,
                          *active->second);
    CMessage passings(DM_PASSINGS, 0, 0, 0);
    WriteSinglePassing(passings, passing);
    Broadcast(passings);
    return nullptr;
}

CMessage* N6LinkManager::OnLinkState(CMessage& message)
{
    uint32_t state = 0;
    message.Read(state);
    if (message.IsReadFailed())
        return nullptr;
    // The connector's report becomes the client message type here. OnStateRequest asks the
    // connector directly, so no state is stored in this module.
    CMessage broadcast(DM_CONNECTION_STATE, 0, 0, 0);
    broadcast.Write(state);
    Broadcast(broadcast);
    return nullptr;
}

CMessage* N6LinkManager::OnConnectionRecord(CMessage& message)
{
    SConnectionRecord record;
    if (!record.Read(message))
        return nullptr;
    CMessage broadcast(DM_CONNECTION_SETTINGS, 0, 0, 0);
    record.Write(broadcast);
    Broadcast(broadcast);
    return nullptr;
}

CMessage* N6LinkManager::OnTrackConfiguration(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    // The count comes from the message, so the loop also ends at the first failed read; a count
    // larger than the content adds only the lines that are there.
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        std::string name;
        std::string type;
        message.Read(id).ReadText(name).ReadText(type);
        // Known lines are skipped, so a configuration repeated after a reconnect keeps their names
        // and timelines. For ids 3, 3, 7 on an empty map, one message goes out for 3 and one for
        // 7.
        if (message.IsReadFailed() || m_decoders.count(id) != 0)
            continue;
        auto decoder = std::make_unique<N6LinkDecoder>();
        decoder->SetLine(id, name);
        CMessage added(DM_DECODER_ADD, 0, 0, 0);
        // Written before the move below, which leaves this pointer empty. The new line has no
        // active copy yet, so it makes no passings until UpdateDecoder assigns it.
        decoder->Write(added);
        m_decoders.emplace(id, std::move(decoder));
        Broadcast(added);
    }
    return nullptr;
}

}  // namespace ravelo
