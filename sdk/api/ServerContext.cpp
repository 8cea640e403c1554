/*
 * Carries messages between one context and its appliance, and keeps the context's service binding,
 * requested system setup and clock conversion. Incoming messages enter OnMessage, which filters
 * them by time and version, and go through Route to the client of their source module. Outgoing
 * ones enter Push, which picks the local queue or the connection. CKORContext adds more clients
 * and handles their modules before falling back to the base. CKORSwitcher observes those clients
 * and hands a subscribed setup to the ones bound to their module. Functions that take a raw
 * message pointer own it from then on.
 */
#include "sdk/api/ServerContext.h"

#include <cstring>

#include "sdk/api/KORConnection.h"
#include "sdk/appliance/TransponderText.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/TextHelpers.h"

namespace quelto {

namespace {

// 315 964 781 s: the GPS epoch less 19 seconds, in microseconds.
constexpr int64_t kGpsEpoch = 315964781000000;

// Both ends are inclusive: module 3 takes 0x1000042 to 0x1000045, so 0x1000046 is refused and
// logged against 0x1000042.
struct SModuleVersions {
    uint16_t module;
    uint32_t low, high;
};

// What a context accepts of each module; the low end is the version a wrong one is logged against.
constexpr SModuleVersions kModules[] = {
    {2, 0x1000000, 0x1000001},    {3, 0x1000042, 0x1000045},    {0x10, 0x100000A, 0x100000B},
    {0x13, 0x1000008, 0x1000008}, {0x29, 0x1000006, 0x1000006}, {0x2A, 0x1000004, 0x1000004},
    {0x2B, 0x1000008, 0x1000008},
};

// The outgoing counterpart of kModules, kept separately: 0x11 may be sent to, but has no row
// there, so OnMessage drops what comes from it.
bool SentToAppliance(uint16_t module)
{
    switch (module) {
    case 2:
    case 3:
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x29:
    case 0x2A:
    case 0x2B:
        return true;
    default:
        return false;
    }
}

}  // namespace

// -- CServerContext ----------------------------------------------------------------------------

CServerContext::CServerContext(uint32_t contextId, CKORConnection* connection, CBaseMessageQueue* sdkQueue)
    : CEDSClient(contextId),
      m_connection(connection),
      m_sdkQueue(sdkQueue),
      m_am(std::make_unique<CAMComm>(&m_sink)),
      m_os(std::make_unique<COSComm>(&m_sink))
{
    // Without a connection the context still works as an object, but Push discards what it is
    // given and SendBinding does nothing.
    if (connection != nullptr) {
        SetConnectionId(connection->GetConnectionId());
        uint16_t level = 0;
        // The level is two bytes at offset 4 of the account data; copying them makes no demand on
        // the alignment of that address.
        std::memcpy(&level, connection->GetAccount() + 4, 2);
        SetUserLevel(level);
        m_serverVersion = connection->GetApplianceVersion();
    }
    // No leap seconds known yet: GPS time is UTC less the epoch.
    m_clockOffset = GetSystemUTC() - kGpsEpoch - MonotonicMicroseconds();
}

CServerContext::~CServerContext() = default;

// Takes ownership. Each early return frees the message through the unique_ptr, and release()
// happens only where a queue or the connection takes it over.
void CServerContext::Push(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    if (m_connection == nullptr)
        return;
    const uint16_t module = message->GetDestinationModule();
    // 0xFFFF marks a message for the SDK's own queue instead of the appliance. It gets the
    // connection id here, because the reader of that queue no longer has this context at hand.
    if (module == 0xFFFF) {
        message->SetConnectionId(m_connection->GetConnectionId());
        if (m_sdkQueue != nullptr)
            m_sdkQueue->Push(owned.release());
        return;
    }
    if (!SentToAppliance(module))
        return;
    // Appliances before 4.6 take the time-sync change only in the module's first version.
    if (module == 2 && message->GetId() == kOSTimeSyncMessage && m_serverVersion < kOSTimeSyncVersion)
        message->SetVersion(kOldOSVersion);
    m_connection->SendToContext(*this, owned.release());
}

// Applies the rights and the start time of a confirmed binding. The service id is taken over only
// while none is set (-1), so an id chosen through SelectService stays. From here on OnMessage
// accepts messages stamped at boundStamp or later.
void CServerContext::OnServiceBound(const std::string& userName, uint16_t level, int32_t serviceId,
                                    uint32_t serverVersion, int64_t boundStamp)
{
    m_am->SetUserLevel(level);
    m_os->SetUser(userName, level);
    SetUserLevel(level);
    if (GetBoundServiceId() == -1)
        SetBoundServiceId(serviceId);
    m_serverVersion = serverVersion;
    m_boundStamp = boundStamp;
}

void CServerContext::SendBinding(bool bind)
{
    if (m_connection != nullptr)
        m_connection->BindService(bind, *this);
}

// Returns whether a binding request was issued. Choosing the service already bound changes nothing
// except that m_bound is set.
bool CServerContext::SelectService(bool on, int32_t serviceId)
{
    if (on) {
        m_bound = true;
        if (serviceId != -1 && serviceId == GetBoundServiceId())
            return false;
        // Moving from one service to another unbinds first, while the old id is still stored,
        // because BindService is given this context and not an id. The requested setup belongs to
        // the old service and is cleared with it.
        if (GetBoundServiceId() != -1) {
            SendBinding(false);
            SetRequestedSetup(kNoSetup);
        }
        SetBoundServiceId(serviceId);
        SendBinding(true);
        return true;
    }
    if (GetBoundServiceId() == -1)
        return false;
    m_bound = false;
    // Same order as above: the unbind goes out before the id is reset to -1.
    SendBinding(false);
    SetRequestedSetup(kNoSetup);
    SetBoundServiceId(-1);
    return true;
}

// Refuses a setup that is not listed or is already the requested one, so repeated calls cause no
// second subscription.
bool CServerContext::SwitchSystemSetup(uint32_t setupId, bool stopFollowing)
{
    if (!m_am->AreSystemSetupsAvailable() || m_am->FindSystemSetup(setupId) == nullptr ||
        setupId == GetRequestedSystemSetup())
        return false;
    // Comes after the checks, so a refused call leaves following as it was.
    if (stopFollowing)
        Switcher()->StopFollowing();
    SetRequestedSetup(setupId);
    m_am->SubscribeSystemSetup(static_cast<int32_t>(setupId));
    return true;
}

// True only if the subscribed setup is listed and active. A false answer also writes the log line,
// so this suits guarding a call better than polling.
bool CServerContext::IsCurrentSystemSetup() const
{
    if (m_am->AreSystemSetupsAvailable()) {
        const CAMSystemSetup* setup = m_am->FindSystemSetup(static_cast<uint32_t>(m_am->GetSubscribedSetupId()));
        if (setup != nullptr && setup->IsActive())
            return true;
    }
    WriteSdkLog("[SDK] This function can only be called for the current system-setup.\n");
    return false;
}

uint32_t CServerContext::GetRequestedSystemSetup() const { return Switcher()->GetRequestedSetup(); }

bool CServerContext::IsFollowingSwitches() const { return Switcher()->IsFollowing(); }

void CServerContext::OnMessage(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    const int64_t received = message->GetTimestamp();
    m_lastStamp = received;
    // A message stamped before the binding belongs to an earlier state of the connection and must
    // not reach the clients. With bound at 500, a stamp of 499 is skipped and 500 passes.
    if (received < m_boundStamp) {
        const int64_t bound = m_boundStamp;
        // Unbound, the stamp is the largest value: it is shown as it is, not moved past it.
        const auto shown = [this](int64_t stamp) {
            int64_t moved = 0;
            return __builtin_add_overflow(stamp, m_clockOffset, &moved) ? stamp : moved;
        };
        WriteSdkLog(
            "[SDK] Received message SKIPPED (message:0x%08X, received:%s (%lld), bound:%s (%lld) (diff: "
            "%lld))\n",
            message->GetId(), TimeAsString(shown(received), false, 4).c_str(), static_cast<long long>(received),
            TimeAsString(shown(bound), false, 4).c_str(), static_cast<long long>(bound),
            static_cast<long long>(received - bound));
        return;
    }
    const uint16_t module = message->GetSourceModule();
    // A module without a row falls out of the loop, and its message is freed without a log line.
    for (const SModuleVersions& served : kModules) {
        if (served.module != module)
            continue;
        const uint32_t version = message->GetVersion();
        if (version < served.low || version > served.high) {
            WriteSdkLog("[SDK] Received message %08X with wrong version [%08X != %08X]\n", message->GetId(), version,
                        served.low);
            return;
        }
        // Virtual, so a derived context sees the module first. Ownership passes with the call,
        // whatever it returns.
        Route(module, owned.release());
        return;
    }
}

// The last stop for a message: either a client receives the pointer or it is deleted here, so an
// override must end in this call for modules it does not know.
bool CServerContext::Route(uint16_t module, CMessage* message)
{
    switch (module) {
    case 2:
        m_os->OnMessage(message);
        return true;
    case 0x10:
        m_am->OnMessage(message);
        return true;
    default:
        delete message;
        return false;
    }
}

void CServerContext::OnModuleStopped(uint16_t module)
{
    if (module == 2)
        m_os->ResetModule();
    else if (module == 0x10)
        m_am->OnModuleStopped();
}

// Replaces the offset that the constructor estimated from the system clock; GetGPS and the
// conversions use the new one from the next call.
void CServerContext::NotifyTimeSync(bool synced, int64_t clockOffset, uint32_t syncSource)
{
    m_synced = synced;
    m_clockOffset = clockOffset;
    m_syncSource = syncSource;
}

// switchTime is on the appliance's scale, as GpsToUtc compares it directly with an appliance time.
// The two counts are whole seconds.
void CServerContext::NotifyLeapSeconds(int64_t switchTime, uint8_t before, uint8_t after)
{
    m_leapSwitch = switchTime;
    m_leapBefore = before;
    m_leapAfter = after;
}

void CServerContext::CommitChanges(uint32_t requestId) { m_am->CommitChanges(requestId); }

void CServerContext::RollbackChanges() { m_am->DiscardChanges(); }

int64_t CServerContext::GetGPS() { return WrappingAdd(MonotonicMicroseconds(), m_clockOffset); }

int64_t CServerContext::GetUTC() { return GpsToUtc(GetGPS()); }

int64_t CServerContext::MonotonicToUTC(int64_t monotonic) { return GpsToUtc(WrappingAdd(monotonic, m_clockOffset)); }

// As the stream connection's copy of these conversions: an appliance time wraps.
int64_t CServerContext::GpsToUtc(int64_t applianceTime)
{
    // The switch moment itself already takes the new count. With a switch at 1000 s, before 18 and
    // after 19, 999 s gives 981 s past kGpsEpoch, and 1000 s gives 981 s again.
    const int64_t leap = applianceTime >= m_leapSwitch ? m_leapAfter : m_leapBefore;
    return WrappingAdd(applianceTime, kGpsEpoch - leap * 1000000);
}

int64_t CServerContext::UtcToGps(int64_t utc)
{
    const int64_t t0 = WrappingAdd(utc, -kGpsEpoch);
    // The switch is on the appliance's scale, so the old count is added before comparing. With a
    // switch at 1000 s and counts 18 and 19, t0 = 981 s gives 999 and keeps 18, while t0 = 982 s
    // reaches 1000 and takes 19, giving 1001. The repeated second 981 thus resolves to its first
    // pass, 999.
    const int64_t leap = WrappingAdd(t0, int64_t{m_leapBefore} * 1000000) >= m_leapSwitch ? m_leapAfter : m_leapBefore;
    return WrappingAdd(t0, leap * 1000000);
}

// -- CKORContext -------------------------------------------------------------------------------

CKORContext::CKORContext(uint32_t contextId, CKORConnection* connection, CBaseMessageQueue* sdkQueue)
    : CServerContext(contextId, connection, sdkQueue),
      m_bm(std::make_unique<CBMComm>(&m_sink)),
      m_gm(std::make_unique<CGMComm>()),
      m_hm(std::make_unique<CHMComm>(*this, this)),
      m_mm(std::make_unique<CMMComm>(&m_sink)),
      m_tm(std::make_unique<CTMComm>(&m_sink)),
      m_switcher(std::make_unique<CKORSwitcher>(AM(), *m_bm, *m_hm, *m_mm, *m_tm))
{
}

// The AM client lives in the base class and outlasts this body, so the switcher can still remove
// itself from it.
CKORContext::~CKORContext()
{
    // The switcher leaves its clients before they go.
    m_switcher.reset();
    m_mm.reset();
    m_tm.reset();
}

// Clears the requested setup first, then returns each client of this class to its unconnected
// state. The base's clients are not touched here.
void CKORContext::Reset()
{
    m_switcher->SetRequestedSetup(kNoSetup);
    m_bm->OnConnectionLost();
    m_hm->Reset(true);
    m_gm->Disconnect();
    m_mm->Reset(false);
    m_tm->Reset(true);
}

void CKORContext::OnLinkLost() { m_hm->ForgetModule(); }

// The base runs first and sets the level for its own clients; the three here that also check
// rights follow.
void CKORContext::OnServiceBound(const std::string& userName, uint16_t level, int32_t serviceId, uint32_t serverVersion,
                                 int64_t boundStamp)
{
    CServerContext::OnServiceBound(userName, level, serviceId, serverVersion, boundStamp);
    m_bm->SetUserLevel(level);
    m_hm->SetUserLevel(level);
    m_tm->SetUserLevel(level);
}

// Modules 2 and 0x10 reach the base through the default case, which also frees what nobody takes.
bool CKORContext::Route(uint16_t module, CMessage* message)
{
    switch (module) {
    case 3:
        m_hm->OnMessage(message);
        return true;
    case 0x13:
        m_tm->OnMessage(message);
        return true;
    case 0x29:
        m_bm->OnMessage(message);
        return true;
    case CGMComm::kModule:
        m_gm->OnMessage(message);
        return true;
    case CMMComm::kModule:
        m_mm->OnMessage(message);
        return true;
    default:
        return CServerContext::Route(module, message);
    }
}

void CKORContext::OnModuleStopped(uint16_t module)
{
    switch (module) {
    case 3:
        m_hm->HandleModuleStopped();
        break;
    case 0x13:
        m_tm->HandleModuleStopped();
        break;
    case 0x29:
        m_bm->HandleModuleReset();
        break;
    case CGMComm::kModule:
        m_gm->Reset();
        break;
    case CMMComm::kModule:
        m_mm->Reset(true);
        break;
    default:
        CServerContext::OnModuleStopped(module);
        break;
    }
}

// All four clients get the same request id, the base's AM first. A new client with pending edits
// must be added both here and in RollbackChanges.
void CKORContext::CommitChanges(uint32_t requestId)
{
    CServerContext::CommitChanges(requestId);
    m_bm->CommitChanges(requestId);
    m_hm->CommitChanges(requestId);
    m_tm->CommitChanges(requestId);
}

void CKORContext::RollbackChanges()
{
    CServerContext::RollbackChanges();
    m_bm->RollbackChanges();
    m_hm->DiscardChanges();
    m_tm->RollbackChanges();
}

void CKORContext::SetRequestedSetup(uint32_t setupId) { m_switcher->SetRequestedSetup(setupId); }

// Flag 0x80 says that the label is in use; without it, or for an unknown id, the text is built
// from the id.
std::string CKORContext::TransponderToText(uint32_t id) const
{
    if (const CHMTransponder* transponder = m_hm->FindTransponder(id);
        transponder != nullptr && (transponder->m_block.flags & 0x80) != 0)
        return transponder->m_block.label;
    char text[64];
    return TransponderToString(text, sizeof text, id, 0);
}

bool CKORContext::HasTransponderLabel(uint32_t id) const
{
    const CHMTransponder* transponder = m_hm->FindTransponder(id);
    return transponder != nullptr && (transponder->m_block.flags & 0x80) != 0;
}

// Names win over the coded form. A parse result of 0 means no transponder and becomes kUnsetId, so
// callers have one value to test.
uint32_t CKORContext::TextToTransponder(const char* text)
{
    if (const CHMTransponder* transponder = m_hm->FindTransponderByName(text))
        return transponder->m_block.id;
    const uint32_t id = StringToTransponder(text, 0);
    return id == 0 ? kUnsetId : id;
}

std::string CKORContext::RFTransponderToText(uint32_t id) const
{
    if (const CHMRFTransponder* transponder = m_hm->FindRFTransponder(id);
        transponder != nullptr && (transponder->m_block.flags & 0x01) != 0)
        return transponder->m_block.label;
    // Both 0 and kUnsetId stand for no transponder and give an empty text instead of a number.
    return id == 0 || id == kUnsetId ? std::string() : std::to_string(id);
}

bool CKORContext::HasRFTransponderLabel(uint32_t id) const
{
    const CHMRFTransponder* transponder = m_hm->FindRFTransponder(id);
    return transponder != nullptr && (transponder->m_block.flags & 0x01) != 0;
}

uint32_t CKORContext::TextToRFTransponder(const char* text)
{
    if (text == nullptr || *text == '\0')
        return kUnsetId;
    // A name made of digits wins: if some RF transponder is named 12, the text 12 gives that one's
    // id, not the number.
    if (const CHMRFTransponder* transponder = m_hm->FindRFTransponderByName(text))
        return transponder->m_block.id;
    // strtoul stops at the first character that is no digit, so 12ab gives 12, while abc gives 0
    // and so kUnsetId.
    const uint32_t id = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    return id == 0 ? kUnsetId : id;
}

// -- CKORSwitcher ------------------------------------------------------------------------------

CKORSwitcher::CKORSwitcher(CAMComm& am, CBMComm& bm, CHMComm& hm, CMMComm& mm, CTMComm& tm)
    : m_am(am), m_bm(bm), m_hm(hm), m_mm(mm), m_tm(tm)
{
    // The clients are held by reference and keep a pointer to this object, so they must outlive
    // it; the destructor takes back each registration made here.
    m_am.AddObserver(this);
    m_mm.AddObserver(&m_mirror);
    m_bm.AddObserver(this);
    m_hm.AddObserver(this);
    CTMCommObserver::Attach(m_tm);
}

CKORSwitcher::~CKORSwitcher()
{
    m_am.RemoveObserver(this);
    m_bm.RemoveObserver(this);
    m_hm.RemoveObserver(this);
    m_mm.RemoveObserver(&m_mirror);
    m_tm.RemoveObserver(this);
}

// Spreads a subscription to the other clients. One not yet bound to its module is skipped and
// catches up later through OnModuleStarted or OnMirrorReady.
void CKORSwitcher::OnSystemSetupSubscribed(int32_t setupId)
{
    const auto id = static_cast<uint32_t>(setupId);
    if (m_hm.GetInstance() != CHMComm::kNoInstance)
        m_hm.SubscribeSystemSetup(id);
    if (m_bm.GetConnectionId() != kUnsetId)
        m_bm.SubscribeSystemSetup(id);
    if (m_tm.GetModuleConnectionId() != 0xFFFFFFFF)
        m_tm.SubscribeSystemSetup(id);
    if (m_mm.GetConnectionId() != CMMComm::kNone)
        m_mm.SubscribeSystemSetup(id);
}

void CKORSwitcher::OnSystemSetupSwitched(int32_t setupId)
{
    const auto id = static_cast<uint32_t>(setupId);
    // An id missing from the list, or already requested, causes no subscription, and neither does
    // a switch while following is off.
    if (m_following && m_am.AreSystemSetupsAvailable() && m_am.FindSystemSetup(id) != nullptr && id != m_requested) {
        m_requested = id;
        m_am.SubscribeSystemSetup(setupId);
    }
    m_requested = kNoSetup;
}

// Gives kNoSetup while the list is unavailable or lacks the subscribed id, so callers never pass
// on a setup that AM does not know.
uint32_t CKORSwitcher::CurrentListedSetup() const
{
    const auto current = static_cast<uint32_t>(m_am.GetSubscribedSetupId());
    return m_am.AreSystemSetupsAvailable() && m_am.FindSystemSetup(current) != nullptr ? current : kNoSetup;
}

void CKORSwitcher::OnModuleStarted()
{
    // One slot hears the three modules: each client bound to its module takes the current setup,
    // which those already on it ignore.
    const uint32_t current = CurrentListedSetup();
    if (current == kNoSetup)
        return;
    OnSystemSetupSubscribed(static_cast<int32_t>(current));
}

// Only the mirror client became ready, so it alone is subscribed, without going through the others
// again.
void CKORSwitcher::OnMirrorReady()
{
    if (const uint32_t current = CurrentListedSetup(); current != kNoSetup)
        m_mm.SubscribeSystemSetup(current);
}

}  // namespace quelto
