/*
 * Links the server to a timing appliance through its SDK: callbacks become broadcast messages, and
 * console requests become changes on the appliance. InitSdk registers the callbacks,
 * ProcessSdkMessages works off the SDK's queue, and Supervise does the timed work on role, stale
 * loops and clock. m_decoders holds the live decoders by loop id, or by device id without a loop;
 * m_configuredDecoders holds their settings and decides whose passings go out. Resent passings
 * from before the stream's start wait in the historical maps until a console restores them.
 * Creating or deleting decoders and setting the sport need m_masterState 1.
 */
#include "server/connectors/KORConnector.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/DMMessages.h"
#include "platform/DataProtection.h"
#include "platform/LocalZone.h"
#include "platform/MessageBox.h"
#include "platform/SteadyClock.h"
#include "server/connectors/CompetitorExportRecord.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/SDKLoopTrigger.h"

namespace ravelo {

namespace {

// The SDK handle, the appliance handle and the event stream are each allocated with `this` as
// their context, which is what makes this cast valid in the callbacks.
CKORConnector& Of(void* context) { return *static_cast<CKORConnector*>(context); }

// Object kinds the connector follows, in the order it subscribes them.
constexpr uint32_t kObjectKinds[] = {0, 2, 7, 14, 1, 18, 16};

// The last three arguments of kor_eventdata_subscribe for one kind of event; SubscribeEventData
// hands them on unchanged.
struct SEventSubscription {
    uint32_t kind;
    uint32_t interval;
    bool flag;
};
constexpr SEventSubscription kEventKinds[] = {
    {15, 0, false},   {4, 0, false},     {1, 100, true}, {6, 50000, true},
    {2, 50000, true}, {13, 50000, true}, {5, 0, true},   {14, 1000, true},
};

// Takes a notification and does nothing with it. As a template it fits the callback signature of
// whichever record type it is registered for.
template <class T>
void Ignore(kor_handle*, uint32_t, const T**, uint32_t, void*)
{
}
template <class T>
void IgnoreEvents(kor_eventdata_handle*, uint32_t, const T**, uint32_t, void*)
{
}

// The appliance's manual event has no members of its own for what the consoles keep in it, so they
// live in the members left to the caller: the value is the low word of `userdata` (its high word
// zero), the three flags are the low three bytes of `userflags` and the kind byte its high byte.
// `flags` stays the appliance's (its zone byte).
// A passing trigger's own flag, bit 0 of its flags (bytes 2 and 3 are the zone and the transponder
// type): set, the trigger is not relayed.
constexpr uint32_t kTriggerOwnFlag = 1u << 0;

// For example, userflags 0x01000101 holds kind 1 in the high byte and the flags 1, 1 and 0 in the
// three bytes below, counted from the lowest.
constexpr uint32_t kManualKindShift = 24;
constexpr uint8_t kManualKindOperator = 1;

uint8_t ManualEventKind(const kor_manualevent& event)
{
    return static_cast<uint8_t>(event.userflags >> kManualKindShift);
}

constexpr const char* kMultipleLoops = "lgobsLabel_Multiple_Loops_On_Timeline";

}  // namespace

// WriteApplianceList and the single messages of OnAppliance both use this form, so a change here
// alters both.
void WriteApplianceRecord(CTTBuffer& buffer, const zev_available_appliance& appliance)
{
    buffer.Write(appliance.key).WriteText(appliance.fullhostname).Write(appliance.ipaddress).Write(appliance.type);
}

// The clock counts milliseconds in 32 bits and wraps after about 49.7 days. Ages are taken as
// unsigned differences, which stay right across the wrap: a start at 0xFFFFFFF0 and a Now() of
// 0x10 give 32 ms. It is held as a member, so it can be replaced.
CKORConnector::CKORConnector(IKORConnectorOwner* owner)
    : m_owner(owner), m_ticks([] { return static_cast<uint32_t>(platform::SteadyMicroseconds() / 1000); })
{
}

// The handles are released in the reverse order of their making: the event stream belongs to the
// appliance handle, and that handle to the SDK. Freeing an outer one first would leave the inner
// call with a dead handle.
CKORConnector::~CKORConnector()
{
    m_decoders.clear();
    m_configuredDecoders.clear();
    m_ports.clear();
    if (m_eventData != nullptr)
        kor_eventdata_handle_dealloc(m_kor, m_eventData);
    if (m_sdk != nullptr && m_kor != nullptr)
        kor_handle_dealloc(m_sdk, m_kor);
    if (m_sdk != nullptr)
        zev_sdk_dealloc(m_sdk);
}

// Allocates the SDK and the appliance handle and wires up the callbacks. When either allocation
// fails the method just returns; m_kor then stays null, which many of the methods below test
// before they touch the appliance.
void CKORConnector::InitSdk()
{
    std::string name = m_owner->SdkName();
    if (name.size() > 127)
        name.resize(127);
    m_sdk = zev_sdk_alloc(name.c_str(), this);
    if (m_sdk == nullptr)
        return;
    // The callback does not process the queue itself. It calls the owner's PostSdkMessage, and the
    // queued notifications are delivered when ProcessSdkMessages runs.
    zev_sdk_notify_messagequeue(m_sdk, [](zev_sdk*, void* c) {
        Of(c).m_owner->PostSdkMessage();
        return 0;
    });
    zev_sdk_notify_appliance(
        m_sdk, [](zev_sdk*, uint32_t kind, const zev_available_appliance* a, void* c) { Of(c).OnAppliance(kind, a); });
    m_kor = kor_handle_alloc(m_sdk, this);
    if (m_kor == nullptr)
        return;
    kor_notify_connect(m_kor, [](kor_handle*, bool connected, void* c) { Of(c).OnConnect(connected); });
    kor_notify_connectionstate(m_kor, [](kor_handle*, uint32_t state, void* c) { Of(c).OnConnectionState(state); });
    kor_notify_device(m_kor, [](kor_handle*, uint32_t kind, const kor_device** r, uint32_t n, void* c) {
        Of(c).OnDevice(kind, r, n);
    });
    kor_notify_loop(
        m_kor, [](kor_handle*, uint32_t kind, const kor_loop** r, uint32_t n, void* c) { Of(c).OnLoop(kind, r, n); });
    // Competitor notifications change nothing: the list is read when a client asks.
    kor_notify_transponder(m_kor, [](kor_handle*, uint32_t kind, const kor_transponder** r, uint32_t n, void* c) {
        Of(c).OnTransponders(kind, r, n);
    });
    kor_notify_systemsetup(m_kor, [](kor_handle*, uint32_t kind, const kor_systemsetup**, uint32_t, void* c) {
        Of(c).OnSystemSetup(kind);
    });
    kor_notify_competitor(m_kor, &Ignore<kor_competitor>);
    kor_notify_ioterminal(m_kor, [](kor_handle*, uint32_t kind, const kor_ioterminal** r, uint32_t n, void* c) {
        Of(c).OnIOTerminals(kind, r, n);
    });
    // Subscribed after the callbacks are registered, so the first notifications already find their
    // handlers.
    for (uint32_t kind : kObjectKinds)
        kor_objectdata_subscribe(m_kor, kind);
    // An id that was set before is kept. It is the key of this server's entry in the appliance's
    // connection list, so two servers must not share one.
    if (m_computerId.empty())
        m_computerId = std::to_string(OwnComputerId());
    ApplyTimeZone();
}

// The Etc zones count their sign westwards, as the bias does: a computer one hour ahead of UTC has
// a bias of -3600000000 and gets "Etc/GMT-1", one five hours behind gets "Etc/GMT+5". The %+
// prints the sign for positive values and zero too.
std::string CKORConnector::EtcZoneName(int64_t biasUs)
{
    char name[32];
    std::snprintf(name, sizeof name, "Etc/GMT%+lld", static_cast<long long>(biasUs / 3600000000LL));
    return name;
}

// Uses the platform's zone name when it has one; otherwise it builds a fixed-offset name from the
// offset that is in force now.
void CKORConnector::ApplyTimeZone()
{
    m_timeZoneName = platform::LocalZoneIanaName();
    if (!m_timeZoneName.empty())
        return;
    // LocalZoneOffsetAt counts seconds east of UTC, while EtcZoneName wants microseconds west of
    // it, hence the minus and the factor.
    const int64_t bias = -platform::LocalZoneOffsetAt(static_cast<int64_t>(std::time(nullptr))) * 1000000;
    m_timeZoneName = EtcZoneName(bias);
}

// Compares the appliance's zone correction with the computer's offset at this moment, both in
// microseconds. It compares offsets and not names, so two differently named zones with the same
// offset pass without a notice.
void CKORConnector::CheckTimeZone()
{
    if (m_kor == nullptr)
        return;
    const int64_t correction = kor_time_get_timezone_correction(m_kor, kor_time_get_utc(m_kor));
    const int64_t local = platform::LocalZoneOffsetAt(static_cast<int64_t>(std::time(nullptr))) * 1000000;
    if (correction == local)
        return;
    // The box only informs: it must not hold up the module's passings.
    platform::ShowMessageBox(nullptr, m_owner->Translate("lgLabel_Wrong_Timezone"), m_owner->SdkName(),
                             MB_OK | MB_ICONWARNING);
    m_owner->LogItem("wrongtimezone", "Wrong timezone: '" + m_timeZoneName + "'", 100, 0);
}

// Puts this computer's zone name into the update record of the setup in use. Only the master does
// so; a slave logs the refusal. Without a setup in use, or when the SDK gives no update record,
// nothing happens.
void CKORConnector::SetApplianceTimeZone()
{
    if (m_masterState != 1) {
        m_owner->LogItem("settimezone", "This Ravelo is not the master", 100, 0);
        return;
    }
    const kor_systemsetup* setup = m_kor != nullptr ? kor_systemsetup_in_use(m_kor) : nullptr;
    kor_systemsetup* record = setup != nullptr ? kor_systemsetup_update(m_kor, setup->id) : nullptr;
    if (record == nullptr)
        return;
    std::snprintf(record->timezoneid, sizeof record->timezoneid, "%s", m_timeZoneName.c_str());
    m_owner->LogItem("settimezone", "Set timezone to '" + m_timeZoneName + "'", 100, 0);
}

namespace {

// Seconds with three decimals, the sign in front.
std::string OffsetText(int64_t offset)
{
    char text[48];
    // FormatTime gets the magnitude and the sign is put in front by hand: an offset of -1500000 is
    // formatted as 1500000 and then gets its "-".
    FormatTime(text, sizeof text, offset < 0 ? -offset : offset, true, 3, false);
    return (offset < 0 ? "-" : "") + std::string(text);
}

}  // namespace

// Runs at each supervision tick while the appliance's time is synced. The first run after a
// connect or a setup load logs the setup, zone and sync source; later runs report an offset beyond
// one second. In both cases the package's time base is then moved to the appliance's UTC. Without
// a setup in use nothing is adjusted.
void CKORConnector::SyncClock(int64_t offset, int64_t zoneCorrection)
{
    const kor_systemsetup* setup = m_kor != nullptr ? kor_systemsetup_in_use(m_kor) : nullptr;
    if (setup == nullptr) {
        m_owner->LogItem("systemsetupfailed", "Error: failed to determine the system-setup", 10, 0);
        return;
    }
    // The SDK's texts are fixed-size arrays, so strnlen bounds the read in case a text fills its
    // field without a closing zero.
    const std::string setupZone(setup->timezoneid, strnlen(setup->timezoneid, sizeof setup->timezoneid));
    if (m_firstSyncPending != 0) {
        m_owner->LogItem("firstsyncinfo1",
                         "System-setup: '" +
                             std::string(setup->description, strnlen(setup->description, sizeof setup->description)) +
                             "'",
                         100, 0);
        m_owner->LogItem("firstsyncinfo2", "Timezone information: '" + setupZone + "'", 100, 0);
        static const char* const kSources[] = {"RTC", "GPS", "NTP", "DSMA"};
        const uint32_t source = kor_time_get_utcsyncsource(m_kor);
        // Guards the index into the four names; a source number from 4 up gets no line.
        if (source < 4)
            m_owner->LogItem("firstsyncinfo3", std::string("N6 Server synchronization source: ") + kSources[source],
                             100, 0);
        m_owner->LogItem(
            "firstsyncinfo4",
            "Syncing the computer clock. Initial offset relative to N6 Server: " + OffsetText(offset) + " sec.", 100,
            0);
        // The first sync stays pending while this server is asked to be master and the zones
        // differ. SetApplianceTimeZone is then tried again at the following syncs, until the setup
        // carries this zone's name. A server without a master request is done after one pass.
        if (m_timeZoneName == setupZone || m_roleRequest != 2)
            m_firstSyncPending = 0;
        else
            SetApplianceTimeZone();
    } else if (offset < -1000000 || offset > 1000000) {
        m_owner->LogItem("timesyncerror", "Computer clock out of sync: " + OffsetText(offset) + " sec.", 10, 0);
    }
    // The server's clock is its shared time base, never the computer's: it follows the appliance's
    // UTC and takes the appliance's zone correction.
    if (g_pPackage != nullptr) {
        // The base is UTC less the steady clock, so base plus steady clock gives the time later.
        // If the server reckons 100 s and the appliance 103 s, the offset is 3 s, and the new base
        // makes the server read 103 s at this moment.
        const int64_t utc = g_pPackage->GetCurrentTime() + g_pPackage->GetTimeZoneBias();
        g_pPackage->SetTimeBase(utc - CPackage::GetSteadyMicroseconds() + offset, zoneCorrection);
    }
}

// Maps a sport number to the code kept in the low four bits of the setup's mode. -1 means there is
// no sport to set, which is given for 0 only; numbers without a case of their own fall to code 0.
// Several numbers can share a code, as 2 and 999 both give 4.
int32_t CKORConnector::SportCode(uint32_t sport)
{
    switch (sport) {
    case 0:
        return -1;
    case 2:
    case 999:
        return 4;
    case 4:
        return 1;
    case 6:
        return 8;
    case 7:
        return 6;
    case 8:
    case 12:
        return 9;
    case 10:
        return 7;
    case 11:
        return 5;
    case 996:
        return 2;
    case 997:
        return 3;
    default:
        return 0;
    }
}

// A code past the ten names is given as its number, so the log line still tells what was found.
std::string CKORConnector::GetSportName(uint32_t code)
{
    static const char* const kNames[] = {"Car Racing", "Bike Racing",      "Competition Karting", "Rental Karting",
                                         "Motocross",  "Stock Car Racing", "Ice Skating",         "Inline Skating",
                                         "Cycling",    "Running"};
    return code < 10 ? kNames[code] : std::to_string(code);
}

void CKORConnector::SetSport(uint32_t sport)
{
    const int32_t code = SportCode(sport);
    if (code < 0) {
        m_owner->LogItem("setsportsetting", "No sport to set", 100, 0);
        return;
    }
    SetApplianceSport(static_cast<uint32_t>(code), sport);
}

// Returns the sport code in force afterwards: the new one, or the old one when the update was
// refused. Without mastership, connection or setup it returns 0, which is also the code of a real
// sport, so 0 alone does not tell a failure.
uint32_t CKORConnector::SetApplianceSport(uint32_t code, uint32_t sport)
{
    if (m_masterState != 1 || m_connected == 0 || m_kor == nullptr)
        return 0;
    const kor_systemsetup* setup = kor_systemsetup_in_use(m_kor);
    if (setup == nullptr) {
        m_owner->LogItem("getn6sportsetting", "No 'in use' systemsetup found while getting sport setting", 10, 0);
        return 0;
    }
    // The sport is the low four bits. Mode 0x36 reads as 6; setting code 8 later writes 0x38 and
    // leaves the 3 alone. An equal code returns here, before a change is opened on the appliance.
    const uint32_t current = setup->mode & 0x0F;
    if (current == code)
        return current;
    const uint32_t setupId = setup->id;
    kor_systemsetup* record = kor_systemsetup_update(m_kor, setupId);
    if (record == nullptr) {
        m_owner->LogItem("setn6sportsetting", "Could not modify system setup while setting sport setting", 10, 0);
        return current;
    }
    m_owner->LogItem("setn6sportsetting",
                     "Changing N6 sport type from " + GetSportName(current) + " to " + GetSportName(code) + " (" +
                         std::to_string(static_cast<int>(sport)) + ")",
                     50, 0);
    // The high four bits of the byte are not the sport's.
    record->mode = static_cast<uint8_t>((record->mode & 0xF0) | code);
    kor_changes_commit(m_kor);
    return code;
}

// Role request 3 records that this server gave way. UpdateConnections can still promote it from
// there when it becomes the longest-connected server and may change the appliance. The zone is
// only compared, since a slave does not set it.
void CKORConnector::MakeSlave()
{
    m_roleRequest = 3;
    m_owner->LogItem("masterslave", "This Ravelo is a slave", 100, 0);
    m_masterState = 2;
    CheckTimeZone();
}

// An empty text, broken XML or another root element gives an empty map, the same as a list without
// servers. An entry without an id is passed over, and of two entries with one id the later counts.
std::map<std::string, CKORConnector::SConnectionEntry> CKORConnector::ReadConnectionList(const std::string& text)
{
    std::map<std::string, SConnectionEntry> entries;
    CXmlDocument document;
    if (text.empty() || !document.SetDocumentUtf8(text) || !document.FindElement(u"connections") ||
        !document.EnterElement())
        return entries;
    while (document.FindElement(u"ravelo")) {
        const std::string id = document.GetAttributeText("id");
        if (id.empty())
            continue;
        SConnectionEntry entry;
        // WriteConnectionList prints these seconds as signed int, so values from 2147483648 up
        // appear negative in the text. Reading them with strtoll and casting back restores them:
        // -1 becomes 4294967295 again.
        entry.first = static_cast<uint32_t>(std::strtoll(document.GetAttributeText("first").c_str(), nullptr, 10));
        entry.last = static_cast<uint32_t>(std::strtoll(document.GetAttributeText("last").c_str(), nullptr, 10));
        entries[id] = entry;
    }
    return entries;
}

std::string CKORConnector::WriteConnectionList(const std::map<std::string, SConnectionEntry>& entries)
{
    // The ids are what the appliance gave: escaped and never cut, so the list always reads back.
    std::string text = "<connections>";
    for (const auto& [id, entry] : entries)
        text += "<ravelo id=\"" + EscapeXml(id) + "\" first=\"" + std::to_string(static_cast<int>(entry.first)) +
                "\" last=\"" + std::to_string(static_cast<int>(entry.last)) + "\"/>";
    return text + "</connections>";
}

// Elects the master through a list that the servers share in the setup's user data. Each entry
// holds when a server first connected and when it was last seen. The method drops stale entries,
// refreshes its own, lets the earliest first win and writes the list back. With removeSelf the
// server leaves its own entry out, so that another can take over without waiting for it to expire.
void CKORConnector::UpdateConnections(bool removeSelf)
{
    if (m_connected == 0 || m_kor == nullptr)
        return;
    // Whole seconds of the appliance's clock and not of the computer's, so the times that
    // different servers write can be compared.
    const uint32_t t = static_cast<uint32_t>(kor_time_get_utc(m_kor) / 1000000);
    const kor_systemsetup* setup = kor_systemsetup_in_use(m_kor);
    if (setup == nullptr)
        return;
    const uint32_t setupId = setup->id;
    // The update record is asked for before any election. A server that gets none cannot write the
    // list, so it becomes a slave and tells the consoles.
    kor_systemsetup* record = kor_systemsetup_update(m_kor, setupId);
    if (record == nullptr) {
        if (m_masterState != 2)
            MakeSlave();
        BroadcastMasterState();
        return;
    }
    char text[1024] = {};
    if (!kor_systemsetup_get_userdata(m_kor, setupId, "RaveloConnections", text, sizeof text))
        text[0] = 0;
    std::map<std::string, SConnectionEntry> kept;
    uint32_t minFirst = 0xFFFFFFFF;
    SConnectionEntry own;
    bool ownFound = false;
    for (const auto& [id, entry] : ReadConnectionList(text)) {
        // Entries unseen for 60 seconds are dropped. With t 1000, a last of 941 is kept and 940 is
        // dropped; a last of 1001 wraps to a huge age and goes as well. Supervise refreshes the
        // own entry about every 20 seconds, well within the limit.
        if (t - entry.last >= 60)
            continue;
        if (id == m_computerId) {
            own = entry;
            ownFound = true;
        } else {
            kept[id] = entry;
        }
        minFirst = std::min(minFirst, entry.first);
    }
    own.last = t;
    // A server not in the list, or dropped from it as stale, starts anew with the present time as
    // its first. It thereby loses its seniority to servers that stayed.
    if (!ownFound) {
        own.first = t;
        minFirst = std::min(minFirst, t);
    }
    // An equal first goes to the smaller id, so two servers never both win.
    bool candidate = own.first == minFirst;
    // The ids are compared as text. With equal firsts, "12" beats "9" because '1' sorts before
    // '9'. Any rule would do as long as each server applies the same one.
    if (candidate)
        for (const auto& [id, entry] : kept)
            if (entry.first == minFirst && id < m_computerId)
                candidate = false;
    if (candidate) {
        if (m_masterState != 1) {
            // A slave that has become the longest-connected server takes over when it may change
            // the appliance (the backup after the master went away); else it stays a slave.
            if (m_roleRequest == 0 || (m_roleRequest == 3 && m_allowN6ServerChanges != 0)) {
                if (m_allowN6ServerChanges != 0)
                    m_roleRequest = 2;
                else
                    MakeSlave();
            }
            if (m_roleRequest == 2) {
                // Reached by an explicit request for the role or by the promotion just above. A
                // candidate that may not change the appliance has been made a slave there and
                // skips this.
                m_owner->LogItem("masterslave", "This Ravelo is the master", 100, 0);
                m_masterState = 1;
            }
        }
    } else if (m_masterState != 2) {
        MakeSlave();
    }
    BroadcastMasterState();
    if (!removeSelf)
        kept[m_computerId] = own;
    // The list is written back whole, so the entries found stale above disappear from the
    // appliance with this commit.
    kor_systemsetup_add_userdata(m_kor, record, "RaveloConnections", WriteConnectionList(kept).c_str());
    kor_changes_commit(m_kor);
}

// The value sent is 0 while the role is undecided or after a disconnect, 1 for the master and 2
// for a slave.
void CKORConnector::BroadcastMasterState()
{
    CMessage message(DM_MANAGER_VALUE, 0, 0, 0);
    message.Write(static_cast<uint32_t>(m_masterState));
    m_owner->BroadcastMessage(message);
}

// Reads the connection, the configured decoders and the flag inputs. Each text setting falls back
// on the value the member already has.
void CKORConnector::LoadSettings()
{
    m_hostName = m_owner->GetTextSetting("KOR/Hostname", m_hostName);
    m_hostAddress = m_owner->GetTextSetting("KOR/HostIP", m_hostAddress);
    m_userName = m_owner->GetTextSetting("KOR/Username", m_userName);
    const std::string stored = m_owner->GetTextSetting("KOR/Password", m_password);
    // Remembers a non-empty password without the protection prefix, so that SaveSettings rewrites
    // it. An empty one does not count as plain text.
    m_passwordStoredPlain = !stored.empty() && stored.rfind(platform::kProtectedPrefix, 0) != 0;
    // A text that cannot be unprotected leaves the password empty; loading goes on with the other
    // settings.
    m_password = platform::UnprotectText(m_owner->PasswordKeyFile(), stored).value_or("");
    m_allowN6ServerChanges = static_cast<uint32_t>(m_owner->GetIntSetting("KOR/AllowN6ServerChanges", 0));
    const int count = m_owner->GetIntSetting("KOR/Decoders/Count", 0);
    for (int i = 0; i < count; ++i) {
        auto decoder = std::make_unique<CSDKDecoder>(m_owner);
        // An entry that does not load is skipped. The map is keyed by the decoder's own id and not
        // by the position in the settings, so of two entries with the same id the later one stays.
        if (decoder->LoadFromSettings("KOR/Decoders/Decoder" + std::to_string(i))) {
            // No port until the appliance reports the decoder and it is applied to the live one.
            decoder->m_portId = kDMNone;
            const uint32_t id = decoder->m_id;
            m_configuredDecoders[id] = std::move(decoder);
        }
    }
    m_ioTerminalId = m_owner->GetIntSetting("KOR/IOTerminalID", -1);
    m_restrictAutomaticFlags = static_cast<uint32_t>(m_owner->GetIntSetting("KOR/RestrictAutomaticFlags", 0));
    for (int i = 0; i < 8; ++i)
        m_channelFlags[i] = m_owner->GetIntSetting("KOR/IOChannel" + std::to_string(i), -1);
}

// Takes this server out of the appliance's connection list first and then writes the settings. The
// host, address and user name are not written here; StoreConnectionSettings does that.
void CKORConnector::SaveSettings()
{
    UpdateConnections(true);
    m_owner->SetIntSetting("KOR/Decoders/Count", static_cast<int>(m_configuredDecoders.size()));
    // The entries are numbered afresh from 0 in map order, so they run without gaps up to the
    // count that LoadSettings reads them by.
    int position = 0;
    for (const auto& [id, decoder] : m_configuredDecoders)
        decoder->SaveToSettings("KOR/Decoders/Decoder" + std::to_string(position++));
    m_owner->SetIntSetting("KOR/IOTerminalID", m_ioTerminalId);
    m_owner->SetIntSetting("KOR/RestrictAutomaticFlags", static_cast<int>(m_restrictAutomaticFlags));
    for (int i = 0; i < 8; ++i)
        m_owner->SetIntSetting("KOR/IOChannel" + std::to_string(i), m_channelFlags[i]);
    // An older file's plain password leaves it protected.
    if (m_passwordStoredPlain) {
        m_owner->SetTextSetting("KOR/Password", platform::ProtectText(m_owner->PasswordKeyFile(), m_password));
        m_passwordStoredPlain = false;
    }
}

// OnConnect calls this once a connection stands, so data that did not lead to a connection is not
// stored by that path.
void CKORConnector::StoreConnectionSettings()
{
    m_owner->SetTextSetting("KOR/Hostname", m_hostName);
    m_owner->SetTextSetting("KOR/HostIP", m_hostAddress);
    m_owner->SetTextSetting("KOR/Username", m_userName);
    m_owner->SetTextSetting("KOR/Password", platform::ProtectText(m_owner->PasswordKeyFile(), m_password));
    m_passwordStoredPlain = false;
    m_owner->SetIntSetting("KOR/AllowN6ServerChanges", static_cast<int>(m_allowN6ServerChanges));
}

// Takes over the connection data of a console and starts connecting. A request that ends early
// changes nothing. The outcome arrives later through OnConnectionState and OnConnect.
void CKORConnector::Connect(CTTBuffer& request)
{
    SConnectRequest connect;
    if (m_kor == nullptr || !connect.Read(request))
        return;
    // Has to come before the members are overwritten: it compares the request with the connection
    // used until now, and afterwards the two would be equal whatever was asked.
    connect.KeepStoredPassword(m_hostName, m_hostAddress, m_userName, m_password);
    m_hostName = connect.hostName;
    m_hostAddress = connect.hostAddress;
    m_userName = connect.userName;
    m_password = connect.password;
    m_requestMaster = connect.requestMaster;
    m_allowN6ServerChanges = connect.allowN6ServerChanges;
    // The handle may still be in the failed state from the last attempt. The flag makes Supervise
    // send that state once more if it is still the same at the next tick, so a console that tries
    // again is not left without an answer.
    if (kor_get_connectionstate(m_kor) == kAuthenticationFailed)
        m_authFailurePending = true;
    kor_connect(m_kor, m_hostAddress.c_str(), m_userName.c_str(), m_password.c_str(), 1);
}

// The own entry is removed while the connection still stands, because UpdateConnections does
// nothing once m_connected is 0. Only then is the handle disconnected and the role set back to
// undecided.
void CKORConnector::Disconnect()
{
    if (m_kor == nullptr)
        return;
    UpdateConnections(true);
    m_roleRequest = 0;
    kor_disconnect(m_kor);
    // 0xFFFFFFFF stands for "no setup loaded yet" and makes Supervise wait for the next setup
    // notification.
    m_lastSetupChangeTick = 0xFFFFFFFF;
    m_masterState = 0;
    BroadcastMasterState();
}

void CKORConnector::WriteConnectionRecord(CTTBuffer& buffer) const
{
    SConnectionRecord record;
    record.hostName = m_hostName;
    record.hostAddress = m_hostAddress;
    record.applianceVersion = m_applianceVersion;
    record.userName = m_userName;
    record.connected = m_connected;
    record.applianceMac = m_applianceMac;
    record.allowN6ServerChanges = m_allowN6ServerChanges;
    record.Write(buffer);
}

// The count goes out before the records, so the appliances are collected first. Those with bit 0
// of their flags clear are left out of both.
void CKORConnector::WriteApplianceList(CTTBuffer& buffer)
{
    std::vector<const zev_available_appliance*> listed;
    for (const zev_available_appliance* a = zev_sdk_appliance_get_head(m_sdk); a != nullptr;
         a = zev_sdk_appliance_get_next(m_sdk))
        if ((a->flags & 1) != 0)
            listed.push_back(a);
    buffer.Write(static_cast<uint32_t>(listed.size()));
    for (const zev_available_appliance* a : listed)
        WriteApplianceRecord(buffer, *a);
}

void CKORConnector::WritePortList(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_ports.size()));
    for (const auto& [id, port] : m_ports)
        port->WriteFullForm(buffer);
}

// Each decoder record is followed directly by its extra record. After the list come a byte telling
// whether a setup is in use, two zero words and the setup's zone name, which is empty without a
// setup.
void CKORConnector::WriteDecoderList(CTTBuffer& buffer)
{
    buffer.Write(static_cast<uint32_t>(m_decoders.size()));
    for (const auto& [id, decoder] : m_decoders) {
        decoder->Write(buffer);
        WriteDecoderExtraRecord(buffer, *decoder);
    }
    const kor_systemsetup* setup = kor_systemsetup_in_use(m_kor);
    buffer.Write(static_cast<uint8_t>(setup != nullptr ? 1 : 0)).Write(static_cast<uint32_t>(0));
    buffer.Write(static_cast<uint32_t>(0));
    buffer.WriteText(setup != nullptr ? setup->timezoneid : "");
}

uint32_t CKORConnector::GetConnectionState() const { return m_kor != nullptr ? kor_get_connectionstate(m_kor) : 0; }

void CKORConnector::ProcessSdkMessages()
{
    if (m_sdk != nullptr)
        zev_sdk_messagequeue_process(m_sdk, false, 0);
}

// The callbacks of the new stream are set before the subscriptions at the end, so the first events
// already have a receiver. A new event stream starts without any, so OpenLiveData calls this each
// time.
void CKORConnector::SubscribeEventData()
{
    kor_notify_devicestatus(m_eventData, [](kor_eventdata_handle*, uint32_t kind, const kor_devicestatus* s, void* c) {
        Of(c).OnDeviceStatus(kind, s);
    });
    kor_notify_loopstatus(m_eventData, [](kor_eventdata_handle*, uint32_t kind, const kor_loopstatus* s, void* c) {
        Of(c).OnLoopStatus(kind, s);
    });
    // Triggers and events reach the clients in a later step; the callbacks are in place.
    kor_notify_ioevent(m_eventData, [](kor_eventdata_handle*, uint32_t kind, const kor_ioevent** e, uint32_t n,
                                       void* c) { Of(c).OnIOEvents(kind, e, n); });
    kor_notify_passingtrigger(m_eventData, [](kor_eventdata_handle*, uint32_t kind, const kor_passingtrigger** t,
                                              uint32_t n, void* c) { Of(c).OnPassingTriggers(kind, t, n); });
    kor_notify_passing(m_eventData, [](kor_eventdata_handle*, uint32_t kind, const kor_passing** p, uint32_t n,
                                       void* c) { Of(c).OnPassings(kind, p, n); });
    kor_notify_looptrigger(m_eventData, [](kor_eventdata_handle*, uint32_t kind, const kor_looptrigger* t, void* c) {
        Of(c).OnLoopTrigger(kind, t);
    });
    kor_notify_manualevent(m_eventData, [](kor_eventdata_handle*, uint32_t kind, const kor_manualevent** e, uint32_t n,
                                           void* c) { Of(c).OnManualEvents(kind, e, n); });
    for (const SEventSubscription& s : kEventKinds)
        kor_eventdata_subscribe(m_eventData, s.kind, s.interval, s.flag);
}

// Replaces the event stream by one that reaches backUs microseconds into the past. What was
// already sent on is recognised by its id in the forwarded lists, so reopening does not send it
// twice.
void CKORConnector::OpenLiveData(int64_t backUs)
{
    if (m_eventData != nullptr)
        kor_eventdata_handle_dealloc(m_kor, m_eventData);
    // The moment of the request divides old from new: OnPassings and OnIOEvents hold back resent
    // items from before it and treat later ones as live. It is taken once, so the stream's start
    // and the border rest on the same time.
    m_liveFromUtc = kor_time_get_utc(m_kor);
    m_eventData = kor_eventdata_handle_alloc_live_with_resend(m_kor, m_liveFromUtc - backUs, this);
    SubscribeEventData();
}

// On connect it reads the appliance's identity, opens the stream and stores the connection data;
// on disconnect it closes the stream and forgets what belonged to it. Either way the consoles get
// the new connection record.
void CKORConnector::OnConnect(bool connected)
{
    m_connected = connected ? 1 : 0;
    if (connected) {
        // Only a wish for mastership is noted here; whether it is granted is decided in
        // UpdateConnections.
        if (m_requestMaster == 1)
            m_roleRequest = 2;
        m_applianceVersion = kor_get_version(m_kor);
        m_applianceMac = static_cast<uint32_t>(kor_get_macaddress(m_kor));
        // Passing ids count within one appliance. After a reconnect to the same one the lists must
        // stay, or its resent passings would go out a second time; for another appliance they
        // would wrongly suppress new ones.
        if (m_applianceMac != m_forwardedMac) {
            m_forwardedPassings.clear();
            m_forwardedIOPassings.clear();
            m_forwardedMac = m_applianceMac;
        }
        m_firstSyncPending = 1;
        OpenLiveData(kResendDayUs);
        StoreConnectionSettings();
    } else {
        if (m_eventData != nullptr)
            kor_eventdata_handle_dealloc(m_kor, m_eventData);
        // The pointer is cleared with the handle, since other methods take a non-null m_eventData
        // for an open stream.
        m_eventData = nullptr;
        m_liveFromUtc = kNoStream;
        m_applianceVersion = 0xFFFFFFFF;
        m_applianceMac = 0xFFFFFFFF;
        ForgetHistoricalPassings();
    }
    BroadcastConnectionRecord();
    char text[512];
    std::snprintf(text, sizeof text, "%s '%s' (%s) using username '%s'",
                  connected ? "Connected to" : "Disconnected from", m_hostName.c_str(), m_hostAddress.c_str(),
                  m_userName.c_str());
    m_owner->LogItem("connectchanged", text, 100, m_applianceMac == 0xFFFFFFFF ? 0 : m_applianceMac);
}

// States 7 and 8 drop the decoders. Each state, handled above or not, is passed on to the
// consoles.
void CKORConnector::OnConnectionState(uint32_t state)
{
    if (state == 2) {
        DebugPrint("Connect failed\n");
    } else if (state == 4) {
        DebugPrint("User authentication failed\n");
        // The failure has now been reported by the SDK itself and goes out below, so Supervise
        // need not repeat it.
        m_authFailurePending = false;
    } else if (state == 5) {
        DebugPrint("User successfully authenticated\n");
        DebugPrint("Now streaming data\n");
    } else if (state == 7 || state == 8) {
        ClearDecoders();
    }
    BroadcastState();
}

void CKORConnector::BroadcastState()
{
    CMessage message(DM_CONNECTION_STATE, 0, 0, 0);
    message.Write(GetConnectionState());
    m_owner->BroadcastMessage(message);
}

void CKORConnector::BroadcastConnectionRecord()
{
    CMessage message(DM_CONNECTION_SETTINGS, 0, 0, 0);
    WriteConnectionRecord(message);
    m_owner->BroadcastMessage(message);
}

// Kind 0 sends the whole list again, while kinds 1 to 3 send the one appliance concerned.
void CKORConnector::OnAppliance(uint32_t kind, const zev_available_appliance* appliance)
{
    if (kind == 0) {
        CMessage message(DM_APPLIANCE_LIST, 0, 0, 0);
        WriteApplianceList(message);
        m_owner->BroadcastMessage(message);
        return;
    }
    if (kind > 3 || appliance == nullptr)
        return;
    // The type is computed from the kind, so the three message types for single appliances must
    // follow DM_APPLIANCE_LIST directly and in the order of the kinds.
    CMessage message(static_cast<uint16_t>(DM_APPLIANCE_LIST + kind), 0, 0, 0);
    WriteApplianceRecord(message, *appliance);
    m_owner->BroadcastMessage(message);
}

// Only a load of the setups counts. It starts the first-sync log afresh and restarts the waiting
// time in Supervise; single changes, among them those made by this server, do neither.
void CKORConnector::OnSystemSetup(uint32_t kind)
{
    if (kind != 0)
        return;
    m_firstSyncPending = 1;
    m_lastSetupChangeTick = Now();
}

// The timed step: it reports dropped events and, while connected, looks after the role, the stale
// loops and the clock. Without a connection only a pending authentication failure is still sent.
void CKORConnector::Supervise()
{
    ReportDrops();
    if (m_connected == 0) {
        if (m_authFailurePending && m_kor != nullptr && kor_get_connectionstate(m_kor) == kAuthenticationFailed) {
            BroadcastState();
            m_authFailurePending = false;
        }
        return;
    }
    // Nothing is deleted on the appliance before its setup has settled: a loop may still be
    // coming with the setup's loads.
    if (m_lastSetupChangeTick == 0xFFFFFFFF)
        return;
    const uint32_t since = Now() - m_lastSetupChangeTick;
    // With 1999 ms since the last load the tick ends here. At 5000 ms with a known role the
    // connection list is left alone, but loops and clock are seen to.
    if (since < 2000)
        return;
    // An undecided role is settled as soon as the two seconds are over; afterwards the list is
    // refreshed when 20 seconds have passed. Resetting the tick starts both waits again.
    if (since > 20000 || m_masterState == 0) {
        UpdateConnections(false);
        m_lastSetupChangeTick = Now();
    }
    DeleteStaleLoops();
    if (kor_time_get_utcsyncsource(m_kor) == 0)
        m_owner->LogItem("timesyncerror",
                         "Error: N6 server synchronization source is RTC. Is there a GPS antenna connected to the N6 "
                         "Server?",
                         10, 0);
    else if (kor_time_is_synced(m_kor)) {
        const int64_t utc = kor_time_get_utc(m_kor);
        const int64_t serverUtc =
            g_pPackage != nullptr ? g_pPackage->GetCurrentTime() + g_pPackage->GetTimeZoneBias() : utc;
        // The first value is how far the server lags behind the appliance, positive when it is
        // late. The second is UTC less local time, so it is negative east of Greenwich: one hour
        // ahead gives -3600000000.
        SyncClock(utc - serverUtc, utc - kor_time_get_local(m_kor, utc));
    } else
        m_owner->LogItem("timesyncerror", "Error: N6 server time is not synced", 10, 0);
}

void CKORConnector::SetConnectedForTest(bool connected, uint32_t lastSetupChange)
{
    m_connected = connected ? 1 : 0;
    m_lastSetupChangeTick = lastSetupChange;
}

// --- decoders ------------------------------------------------------------------------------

const kor_device* CKORConnector::DeviceServingLoop(uint32_t loopId) const
{
    // This walk moves the SDK's device cursor, so it must not be called from inside another walk
    // over the devices. The same holds for DeviceByLowId.
    for (const kor_device* d = kor_device_get_head(m_kor); d != nullptr; d = kor_device_get_next(m_kor))
        if (d->loopid == loopId)
            return d;
    return nullptr;
}

// Device ids have 64 bits, while decoders and messages carry the low 32. Id 0x0000001200000034 is
// therefore found as 0x34. The first match is taken, and null means that the appliance does not
// list the device.
const kor_device* CKORConnector::DeviceByLowId(uint32_t id) const
{
    for (const kor_device* d = kor_device_get_head(m_kor); d != nullptr; d = kor_device_get_next(m_kor))
        if (static_cast<uint32_t>(d->id) == id)
            return d;
    return nullptr;
}

// A device without a loop is filed under the low word of its own id, in the same map as the
// decoders filed by loop id. A known one is returned as it is; a new one is made only when
// DeviceSyncState is not 0.
CSDKDecoder* CKORConnector::GetOrCreateDecoderForDevice(const kor_device& device)
{
    const uint32_t key = static_cast<uint32_t>(device.id);
    if (auto found = m_decoders.find(key); found != m_decoders.end())
        return found->second.get();
    if (DeviceSyncState(device) == 0)
        return nullptr;
    auto decoder = std::make_unique<CSDKDecoder>(m_owner);
    decoder->InitFromAppliance(device, nullptr);
    return (m_decoders[key] = std::move(decoder)).get();
}

// Makes a decoder only when a device serves the loop, and returns null otherwise. Callers must
// test the result.
CSDKDecoder* CKORConnector::GetOrCreateDecoderForLoop(const kor_loop& loop)
{
    if (auto found = m_decoders.find(loop.id); found != m_decoders.end())
        return found->second.get();
    const kor_device* device = LoopHasDevice(loop) ? DeviceServingLoop(loop.id) : nullptr;
    if (device == nullptr)
        return nullptr;
    auto decoder = std::make_unique<CSDKDecoder>(m_owner);
    decoder->InitFromAppliance(*device, &loop);
    return (m_decoders[loop.id] = std::move(decoder)).get();
}

// OnDevice and OnLoop both call this on their list notification, and it does nothing until both
// lists are available. Whichever comes second does the work, so the order of their arrival does
// not matter.
void CKORConnector::BuildAllDecoders()
{
    if (!kor_objectdata_is_available(m_kor, 2) || !kor_objectdata_is_available(m_kor, 0))
        return;
    // The walks share the SDK's cursors: collect first, then build.
    std::vector<const kor_loop*> loops;
    for (const kor_loop* l = kor_loop_get_head(m_kor); l != nullptr; l = kor_loop_get_next(m_kor))
        loops.push_back(l);
    for (const kor_loop* loop : loops)
        if (CSDKDecoder* decoder = GetOrCreateDecoderForLoop(*loop)) {
            ApplyConfiguredSettings(*decoder);
            SendDecoder(DM_DECODER_ADD, *decoder, nullptr, loop);
        }
    // The second pass covers decoders that are not on a loop yet. They get no configured settings,
    // because nothing is assigned to them before they have a loop.
    std::vector<const kor_device*> devices;
    for (const kor_device* d = kor_device_get_head(m_kor); d != nullptr; d = kor_device_get_next(m_kor))
        if (d->loopid == kDMNone && IsDecoderDeviceType(d->type))
            devices.push_back(d);
    for (const kor_device* device : devices)
        if (CSDKDecoder* decoder = GetOrCreateDecoderForDevice(*device))
            SendDecoder(DM_DECODER_ADD, *decoder, device, nullptr);
}

CSDKPort* CKORConnector::PortForAddress(const std::string& host)
{
    for (auto& [id, port] : m_ports)
        if (port->m_host == host)
            return port.get();
    return nullptr;
}

// Joins a live decoder with its stored settings. The timeline and the input functions come from
// the configuration, the rest from the appliance, and the result is copied back so that both maps
// agree. A decoder without a configuration is left unchanged.
void CKORConnector::ApplyConfiguredSettings(CSDKDecoder& decoder)
{
    auto configured = m_configuredDecoders.find(decoder.m_id);
    if (configured != m_configuredDecoders.end()) {
        CSDKPort* port = PortForAddress(DottedAddress(decoder.m_ipAddress));
        // Decoders at the same address share one port. A new port is announced before the decoder
        // that refers to it is sent, so the consoles already know its id.
        if (port == nullptr) {
            const uint32_t id = m_nextPortId++;
            port = (m_ports[id] = std::make_unique<CSDKPort>(CSDKPort::ForDecoder(id, decoder))).get();
            BroadcastPort(DM_PORT_ADD, *port);
        }
        decoder.SetConnected(1);
        decoder.m_portId = port->m_id;
        const CSDKDecoder& from = *configured->second;
        decoder.m_timelineId = from.m_timelineId;
        decoder.m_photocell1Function = from.m_photocell1Function;
        decoder.m_photocell2Function = from.m_photocell2Function;
        decoder.m_externalStartFunction = from.m_externalStartFunction;
        *configured->second = decoder;
    }
    CheckTimelineLoops();
}

void CKORConnector::BroadcastDecoder(uint16_t type, const CSDKDecoder& decoder)
{
    CMessage message(type, 0, 0, 0);
    decoder.Write(message);
    m_owner->BroadcastMessage(message);
}

void CKORConnector::BroadcastExtra(const CSDKDecoder& decoder)
{
    CMessage message(DM_DECODER_SYNC, 0, 0, 0);
    message.Write(decoder.m_id);
    WriteDecoderExtraRecord(message, decoder);
    m_owner->BroadcastMessage(message);
}

void CKORConnector::BroadcastPort(uint16_t type, const CSDKPort& port)
{
    CMessage message(type, 0, 0, 0);
    port.WriteFullForm(message);
    m_owner->BroadcastMessage(message);
}

// Sends a decoder and, when it was added or modified, its sync record and status after it. The
// status is looked up from the device when one is given, else from the loop, else from the device
// id stored in the decoder.
void CKORConnector::SendDecoder(uint16_t type, CSDKDecoder& decoder, const kor_device* device, const kor_loop* loop)
{
    BroadcastDecoder(type, decoder);
    if (type != DM_DECODER_ADD && type != DM_DECODER_MODIFY)
        return;
    BroadcastExtra(decoder);
    if (device != nullptr) {
        SendDecoderStatus(decoder, device);
    } else if (loop != nullptr) {
        const kor_loopstatus* loopStatus = kor_loopstatus_current_find(m_eventData, loop->id);
        const kor_device* serving = DeviceServingLoop(loop->id);
        // With neither a loop status nor a serving device there is nothing to build a status from,
        // so the decoder goes out without one.
        if (loopStatus == nullptr && serving == nullptr)
            return;
        const kor_devicestatus* deviceStatus =
            serving != nullptr ? kor_devicestatus_current_find(m_eventData, static_cast<int64_t>(serving->id))
                               : nullptr;
        SendStatus(decoder, BuildDecoderStatus(serving, loop, deviceStatus, loopStatus));
    } else {
        SendDecoderStatus(decoder, DeviceByLowId(decoder.m_deviceId));
    }
}

void CKORConnector::SendDecoderStatus(CSDKDecoder& decoder, const kor_device* device)
{
    const kor_loop* loop = device != nullptr ? kor_loop_find(m_kor, device->loopid) : nullptr;
    const kor_loopstatus* loopStatus =
        device != nullptr ? kor_loopstatus_current_find(m_eventData, device->loopid) : nullptr;
    const kor_devicestatus* deviceStatus =
        device != nullptr ? kor_devicestatus_current_find(m_eventData, static_cast<int64_t>(device->id)) : nullptr;
    SendStatus(decoder, BuildDecoderStatus(device, loop, deviceStatus, loopStatus));
}

// The status is given to the decoder as well as to the consoles. The passing methods later take
// the noise from the decoder's last status.
void CKORConnector::SendStatus(CSDKDecoder& decoder, const CDMStatus& status)
{
    decoder.UpdateStatus(status);
    CMessage message(DM_STATUS, 0, 0, 0);
    status.Write(message);
    m_owner->BroadcastMessage(message);
}

// Tells the consoles that each decoder is disconnected and disabled, then forgets the live ones.
// m_configuredDecoders is left alone, so the settings apply again when the decoders come back.
void CKORConnector::ClearDecoders()
{
    for (auto& [id, decoder] : m_decoders) {
        decoder->SetConnected(0);
        decoder->m_enabled = 0;
        BroadcastDecoder(DM_DECODER_MODIFY, *decoder);
    }
    m_decoders.clear();
}

void CKORConnector::CheckTimelineLoops()
{
    std::map<uint32_t, bool> seen;
    for (const auto& [id, decoder] : m_decoders) {
        if (decoder->m_connected == 0)
            continue;
        // emplace reports false when the timeline was seen before. With connected decoders on
        // timelines 1, 2 and 1 the third one triggers the notice, and the return keeps it to a
        // single notice per check.
        if (!seen.emplace(decoder->m_timelineId, true).second) {
            CMessage notice(DM_OPERATOR_MESSAGE, 0, 0, 0);
            notice.WriteText(m_owner->Translate(kMultipleLoops));
            m_owner->BroadcastMessage(notice);
            m_owner->LogItem("multipleloops", "There are multiple loops connected to one timeline", 10, 0);
            return;
        }
    }
}

CSDKDecoder& CKORConnector::AddDecoderForTest(std::unique_ptr<CSDKDecoder> decoder)
{
    const uint32_t id = decoder->m_id;
    return *(m_decoders[id] = std::move(decoder));
}

// Kind 4 is ignored and kind 0 rebuilds the whole list. In the other cases a known decoder is
// updated from its device, while an unknown one is created for kinds 1 and 2 only.
void CKORConnector::OnDevice(uint32_t kind, const kor_device** records, uint32_t count)
{
    if (kind == 4)
        return;
    if (kind == 0) {
        BuildAllDecoders();
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const kor_device& device = *records[i];
        if (!IsDecoderDeviceType(device.type))
            continue;
        // The same key rule as in the GetOrCreate methods: the loop id when the device is on a
        // loop, otherwise the low word of the device id.
        const uint32_t key = device.loopid != kDMNone ? device.loopid : static_cast<uint32_t>(device.id);
        if (auto found = m_decoders.find(key); found != m_decoders.end()) {
            found->second->UpdateFromDevice(device);
            SendDecoder(DM_DECODER_MODIFY, *found->second, &device, nullptr);
            continue;
        }
        if (kind != 1 && kind != 2)
            continue;
        CSDKDecoder* decoder = nullptr;
        if (device.loopid != kDMNone) {
            const kor_loop* loop = kor_loop_find(m_kor, device.loopid);
            decoder = loop != nullptr ? GetOrCreateDecoderForLoop(*loop) : nullptr;
            if (decoder != nullptr)
                ApplyConfiguredSettings(*decoder);
        } else {
            decoder = GetOrCreateDecoderForDevice(device);
        }
        if (decoder != nullptr)
            SendDecoder(DM_DECODER_ADD, *decoder, &device, nullptr);
    }
}

// Follows the appliance's loops. Kind 4 clears the live decoders, 0 rebuilds them, 1 and 2 bring a
// new or changed loop and 3 a removed one. A loop whose decoder is already known is updated,
// whatever step it took to get there.
void CKORConnector::OnLoop(uint32_t kind, const kor_loop** records, uint32_t count)
{
    if (kind == 4) {
        ClearDecoders();
        return;
    }
    if (kind == 0) {
        BuildAllDecoders();
        // A list of six or more loops withdraws a pending master request. The next
        // UpdateConnections then decides by seniority and by the permission to change the
        // appliance, not by the wish.
        if (count > 5 && m_roleRequest == 2)
            m_roleRequest = 0;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const kor_loop& loop = *records[i];
        auto found = m_decoders.find(loop.id);
        // No decoder is known for the loop yet. A new loop with a device becomes a decoder, and a
        // new loop without one may have been made by CreateManualDecoder and is linked. A changed
        // loop that has gained its device is attached.
        if (found == m_decoders.end()) {
            if (kind == 1 && LoopHasDevice(loop)) {
                if (CSDKDecoder* decoder = GetOrCreateDecoderForLoop(loop)) {
                    ApplyConfiguredSettings(*decoder);
                    SendDecoder(DM_DECODER_ADD, *decoder, nullptr, &loop);
                }
            } else if (kind == 1) {
                LinkLoop(loop);
            } else if (kind == 2 && LoopHasDevice(loop)) {
                AttachLoop(loop);
            }
            continue;
        }
        if (kind == 3) {
            RemoveLoopDecoder(loop.id);
            continue;
        }
        CSDKDecoder& decoder = *found->second;
        decoder.UpdateFromLoop(&loop);
        // m_value11 is 0 while a device serves the loop and 1 while none does. AddPort passes over
        // decoders where it is not 0. Losing the device also marks the decoder as disconnected.
        if (LoopHasDevice(loop)) {
            decoder.m_value11 = 0;
            ApplyConfiguredSettings(decoder);
        } else {
            decoder.SetConnected(0);
            decoder.m_value11 = 1;
        }
        SendDecoder(DM_DECODER_MODIFY, decoder, nullptr, nullptr);
    }
}

// Marks the decoder of a removed loop as disconnected, drops its configuration and lets the device
// behind it show up again as a decoder without a loop. The entry itself stays in m_decoders, which
// also keeps the reference valid through the steps below.
void CKORConnector::RemoveLoopDecoder(uint32_t key)
{
    auto found = m_decoders.find(key);
    if (found == m_decoders.end())
        return;
    CSDKDecoder& decoder = *found->second;
    if (m_masterState == 1) {
        decoder.m_value11 = 1;
        decoder.m_portId = kDMNone;
    }
    decoder.SetConnected(0);
    SendDecoder(DM_DECODER_MODIFY, decoder, nullptr, nullptr);
    m_configuredDecoders.erase(key);
    bool any = false;
    // Looks for decoders at the same address that were made from a device alone, such as the one
    // that AttachManualDecoder put aside. They are brought back by clearing m_value11.
    for (auto& [id, other] : m_decoders) {
        if (other.get() == &decoder || other->m_ipAddress != decoder.m_ipAddress ||
            other->m_notConfigured != CSDKDecoder::kFromDevice)
            continue;
        other->m_value11 = 0;
        other->RefreshDescription();
        SendDecoder(DM_DECODER_MODIFY, *other, nullptr, nullptr);
        any = true;
    }
    if (any)
        return;
    // None could be brought back, so decoders are made for devices that have no loop and are not
    // in the map. They are collected first, before other calls can move the SDK's device cursor.
    std::vector<const kor_device*> devices;
    for (const kor_device* d = kor_device_get_head(m_kor); d != nullptr; d = kor_device_get_next(m_kor))
        if (d->loopid == kDMNone && IsDecoderDeviceType(d->type) && m_decoders.count(static_cast<uint32_t>(d->id)) == 0)
            devices.push_back(d);
    for (const kor_device* device : devices)
        if (CSDKDecoder* made = GetOrCreateDecoderForDevice(*device)) {
            made->RefreshDescription();
            SendDecoder(DM_DECODER_ADD, *made, device, nullptr);
        }
}

void CKORConnector::OnDeviceStatus(uint32_t kind, const kor_devicestatus* status)
{
    // Skips kind 4 and status records with bit 0 of their flags set.
    if (kind == 4 || status == nullptr || (status->flags & 1) != 0)
        return;
    const kor_device* device = kor_device_find(m_kor, status->deviceid);
    if (device == nullptr)
        return;
    // Status goes out only for configured decoders that have a port; the port is set when the
    // appliance's decoder has been matched with the configuration.
    auto configured = m_configuredDecoders.find(device->loopid);
    if (configured == m_configuredDecoders.end() || configured->second->m_portId == kDMNone)
        return;
    // The configured decoder's own device wins over the one that reported. Its loop is used for
    // the lookup, and the reporting device's loop stands in when the own device is not listed.
    const kor_device* own = DeviceByLowId(configured->second->m_deviceId);
    const uint32_t loopId = own != nullptr ? own->loopid : device->loopid;
    SendStatus(*configured->second, BuildDecoderStatus(own, kor_loop_find(m_kor, loopId), status,
                                                       kor_loopstatus_current_find(m_eventData, loopId)));
}

void CKORConnector::OnLoopStatus(uint32_t kind, const kor_loopstatus* status)
{
    if (kind == 4 || status == nullptr || (status->flags & 1) != 0)
        return;
    auto configured = m_configuredDecoders.find(status->loopid);
    if (configured == m_configuredDecoders.end() || configured->second->m_portId == kDMNone)
        return;
    // The mirror of OnDeviceStatus: here the loop status has just arrived, and the device's
    // current status is fetched to complete the record.
    const kor_device* device = DeviceByLowId(configured->second->m_deviceId);
    const kor_devicestatus* deviceStatus =
        device != nullptr ? kor_devicestatus_current_find(m_eventData, static_cast<int64_t>(device->id)) : nullptr;
    SendStatus(*configured->second,
               BuildDecoderStatus(device, kor_loop_find(m_kor, status->loopid), deviceStatus, status));
}

// --- ports and the settings of decoders ---------------------------------------------------------

void CKORConnector::AddPort(CTTBuffer& request)
{
    // The id in the request is read only to get past it. Port ids are given out by this connector
    // from m_nextPortId.
    uint32_t givenId = 0;
    request.Read(givenId);
    CSDKPort port(0);
    if (request.IsReadFailed() || !port.ReadBody(request) || port.m_type != CDMPort::kTypeTcp)
        return;
    // A port is not opened here but matched with a decoder the appliance has already reported at
    // that address. If there is none, the request has no effect.
    const uint32_t address = zev_string_to_ipaddress(port.m_host.c_str());
    for (auto& [id, decoder] : m_decoders) {
        if (decoder->m_ipAddress != address || decoder->m_value11 != 0)
            continue;
        CSDKPort* held = PortForAddress(DottedAddress(decoder->m_ipAddress));
        if (held == nullptr) {
            const uint32_t portId = m_nextPortId++;
            held = (m_ports[portId] = std::make_unique<CSDKPort>(CSDKPort::ForDecoder(portId, *decoder))).get();
            BroadcastPort(DM_PORT_ADD, *held);
        }
        decoder->m_portId = held->m_id;
        SendDecoder(DM_DECODER_MODIFY, *decoder, nullptr, nullptr);
        BroadcastExtra(*decoder);
        // Only the first matching decoder is given the port.
        return;
    }
}

// Takes the port away from the live decoder that uses it and from a configured one, then announces
// the removal. An unknown port id, or a request that ends early, does nothing.
void CKORConnector::DeletePort(CTTBuffer& request)
{
    uint32_t portId = 0;
    request.Read(portId);
    auto port = request.IsReadFailed() ? m_ports.end() : m_ports.find(portId);
    if (port == m_ports.end())
        return;
    for (auto& [id, decoder] : m_decoders) {
        if (decoder->m_portId != portId)
            continue;
        decoder->m_portId = kDMNone;
        decoder->SetConnected(0);
        BroadcastDecoder(DM_DECODER_MODIFY, *decoder);
        m_configuredDecoders.erase(id);
        break;
    }
    // The live decoder's configuration may be gone already. This second search finds a
    // configuration that still names the port, for instance one without a live decoder. Breaking
    // right after the erase means the invalid iterator is not used again.
    for (auto it = m_configuredDecoders.begin(); it != m_configuredDecoders.end(); ++it) {
        if (it->second->m_portId != portId)
            continue;
        it->second->m_portId = kDMNone;
        it->second->SetConnected(0);
        it->second->m_enabled = 0;
        BroadcastDecoder(DM_DECODER_MODIFY, *it->second);
        m_configuredDecoders.erase(it);
        break;
    }
    // Sent before the erase, because the message is written from the port object.
    BroadcastPort(DM_PORT_DELETE, *port->second);
    m_ports.erase(port);
}

// Applies a console's settings to a live decoder. A timeline other than 0 makes the decoder
// configured, so that its passings are sent; timeline 0 removes the configuration and disconnects
// it.
void CKORConnector::RestartLiveData(CTTBuffer& request)
{
    uint32_t id = 0;
    request.Read(id);
    auto found = request.IsReadFailed() ? m_decoders.end() : m_decoders.find(id);
    if (found == m_decoders.end())
        return;
    CSDKDecoder& decoder = *found->second;
    // The settings are read into a copy, so a request that ends early leaves the live decoder as
    // it was.
    CSDKDecoder changed = decoder;
    if (!changed.ReadSettings(request))
        return;
    decoder = changed;
    if (decoder.m_timelineId != 0) {
        decoder.SetConnected(1);
        auto& configured = m_configuredDecoders[id];
        // Must be read before the assignment below fills the entry. Events of a loop without
        // configuration were dropped until now, so a new one reopens the stream a little in the
        // past to get them again. Changing an existing configuration leaves the stream running.
        const bool isNew = configured == nullptr;
        configured = std::make_unique<CSDKDecoder>(decoder);
        if (isNew && m_eventData != nullptr)
            OpenLiveData(kRestartBackUs);
    } else {
        decoder.SetConnected(0);
        m_configuredDecoders.erase(id);
    }
    SendDecoder(DM_DECODER_MODIFY, decoder, nullptr, nullptr);
    CheckTimelineLoops();
}

// --- passings ------------------------------------------------------------------------------

CSDKDecoder* CKORConnector::DecoderForEvent(uint32_t loopId)
{
    // The gate for live passings and triggers: only loops with a configured decoder get one back.
    // Null means that the event has been counted as dropped and the caller must skip it.
    auto configured = m_configuredDecoders.find(loopId);
    if (configured != m_configuredDecoders.end())
        return configured->second.get();
    // Dropped on purpose, but never unseen: the first drop of a loop is logged at once, the
    // count at the supervision tick while it grows.
    if (m_drops[loopId]++ == 0) {
        m_owner->LogItem("unconfiguredloop",
                         "Passing of loop " + std::to_string(loopId) + " dropped: no decoder is configured for it", 50,
                         loopId);
        // The first drop is already in the log, so ReportDrops stays silent until the count goes
        // beyond one.
        m_dropsLogged[loopId] = 1;
    }
    return nullptr;
}

void CKORConnector::ReportDrops()
{
    for (const auto& [loopId, drops] : m_drops) {
        uint64_t& logged = m_dropsLogged[loopId];
        // An unchanged count is not logged again. After drops of 1, 5 and 5 at successive ticks,
        // only the second tick writes a line, and it gives the total of 5.
        if (drops == logged)
            continue;
        logged = drops;
        m_owner->LogItem("unconfiguredloop",
                         std::to_string(drops) + " events of loop " + std::to_string(loopId) +
                             " dropped: no decoder is configured for it",
                         50, loopId);
    }
}

// Sorts passings into old and live. Old ones are kept for a restore by an operator; live ones go
// through the decoder gate and are sent one per message. Kinds other than 0 and 1 are ignored.
void CKORConnector::OnPassings(uint32_t kind, const kor_passing** passings, uint32_t count)
{
    if (kind != 0 && kind != 1)
        return;
    bool stored = kind == 0;
    for (uint32_t i = 0; i < count; ++i) {
        const kor_passing& item = *passings[i];
        // The history of a stream also holds what the appliance made while the stream was being
        // asked for; that was made live and goes on as live.
        if ((kind == 0 || (item.flags & CSDKPassing::kFlagResent) != 0) && item.utctime < m_liveFromUtc) {
            StoreHistoricalPassing(item);
            stored = true;
            continue;
        }
        // Reopening a stream can deliver a passing again. Checking this before DecoderForEvent
        // also keeps repeats out of the drop count.
        if (WasForwarded(m_forwardedPassings, item.id))
            continue;
        CSDKDecoder* decoder = DecoderForEvent(item.loopid);
        if (decoder == nullptr)
            continue;
        CSDKPassing passing(item);
        const auto& status = decoder->GetLastStatus();
        passing.ApplyDecoder(*decoder, status ? static_cast<uint8_t>(status->m_noise & 0xFF) : 0);
        // When the stream knows a driver for this transponder, the driver's id goes out in place
        // of the transponder number.
        if (m_eventData != nullptr)
            if (const kor_driverinfo* driver = kor_driverinfo_current_find(m_eventData, passing.m_transponder))
                passing.m_transponder = driver->driverid;
        CMessage message(DM_PASSINGS, 0, 0, 0);
        WriteSinglePassing(message, passing);
        m_owner->BroadcastMessage(message);
        // Recorded after sending, so that a later resend of the same id is recognised.
        Forwarded(passing, false);
    }
    if (stored)
        CountHistoricalPassings();
}

// Keeps the ids sorted and unique, as WasForwarded needs for its binary search. Ids mostly arrive
// rising and are then simply appended. With 5 and 9 held, 12 goes to the end, 7 is inserted
// between them and a second 9 is left out.
void CKORConnector::Forwarded(const CSDKPassing& passing, bool io)
{
    std::vector<uint32_t>& forwarded = io ? m_forwardedIOPassings : m_forwardedPassings;
    const uint32_t id = passing.m_decoderPassingId;
    if (forwarded.empty() || forwarded.back() < id) {
        forwarded.push_back(id);
        return;
    }
    const auto at = std::lower_bound(forwarded.begin(), forwarded.end(), id);
    if (at == forwarded.end() || *at != id)
        forwarded.insert(at, id);
}

bool CKORConnector::WasForwarded(const std::vector<uint32_t>& forwarded, uint32_t id)
{
    return std::binary_search(forwarded.begin(), forwarded.end(), id);
}

// Keeps an old passing unless it was already sent. A decoder is not required yet: WriteRestoreList
// leaves the passing out while its loop has no configuration and lists it once there is one.
void CKORConnector::StoreHistoricalPassing(const kor_passing& item)
{
    if (WasForwarded(m_forwardedPassings, item.id))
        return;
    // Keyed by passing id, so a passing that is resent again replaces its earlier copy.
    auto& held = m_historicalPassings[item.id];
    held = std::make_unique<CSDKPassing>(item);
    auto configured = m_configuredDecoders.find(item.loopid);
    if (configured != m_configuredDecoders.end())
        held->ApplyDecoder(*configured->second, 0);
    if (m_eventData == nullptr)
        return;
    // The driver is looked up by the time of the passing, not by who has the transponder now. Both
    // ends of the period count, and if several periods match, the last one found stays.
    for (const kor_driverinfo* d = kor_driverinfo_get_head(m_eventData); d != nullptr;
         d = kor_driverinfo_get_next(m_eventData))
        if (d->utcbegintime <= item.utctime && item.utctime <= d->utcendtime && d->transponderid == item.transponderid)
            held->m_transponder = d->driverid;
}

// Sends the restore list to the consoles. An empty list is sent only with `always`, which is used
// when consoles may still show entries that are gone.
void CKORConnector::CountHistoricalPassings(bool always)
{
    CMessage message(DM_RESTORE_LIST, 0, 0, 0);
    const uint32_t count = WriteRestoreList(message);
    if (count != 0)
        m_owner->LogItem("restorepassings", "Found " + std::to_string(count) + " historical passings.", 100, 0);
    if (count != 0 || always)
        m_owner->BroadcastMessage(message);
}

// Writes passings and I/O passings as one list and returns how many there are. The decoder's
// settings are applied again here, since they may have changed after the passing was stored. The
// noise is 0, because the current status says nothing about an old passing.
uint32_t CKORConnector::WriteRestoreList(CTTBuffer& buffer)
{
    std::vector<CSDKPassing*> listed;
    for (auto* held : {&m_historicalPassings, &m_historicalIOPassings})
        for (auto& [id, passing] : *held) {
            auto configured = m_configuredDecoders.find(passing->m_loopId);
            if (configured == m_configuredDecoders.end())
                continue;
            passing->ApplyDecoder(*configured->second, 0);
            listed.push_back(passing.get());
        }
    buffer.Write(static_cast<uint32_t>(listed.size()));
    for (CSDKPassing* passing : listed)
        passing->Serialize(buffer, false);
    return static_cast<uint32_t>(listed.size());
}

// Sends the passings that an operator chose and takes them off the restore list. Entries are pairs
// of selector and id; ids that are no longer held are skipped.
void CKORConnector::RestoreHistoricalPassings(CTTBuffer& request)
{
    uint32_t count = 0;
    if (request.Read(count).IsReadFailed())
        return;
    // The number of passings stands before them in the message, but it is known only after the
    // loop, as some ids may not be found. They are therefore written to a buffer of their own
    // first.
    CTTBuffer passings(256);
    uint32_t appended = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t selector = 0;
        uint32_t id = 0;
        // When the request ends early the loop stops, and the passings taken up to then are still
        // sent.
        if (request.Read(selector).Read(id).IsReadFailed())
            break;
        auto& held = selector != 0 ? m_historicalPassings : m_historicalIOPassings;
        auto found = held.find(id);
        if (found == held.end())
            continue;
        CSDKPassing& passing = *found->second;
        auto configured = m_configuredDecoders.find(passing.m_loopId);
        if (configured != m_configuredDecoders.end())
            passing.ApplyDecoder(*configured->second, 0);
        passing.Serialize(passings, false);
        ++appended;
        // Has to precede the erase, because `passing` refers to the object that the erase
        // destroys. Without this note a later resend would put the passing on the restore list
        // again.
        Forwarded(passing, selector == 0);
        held.erase(found);
    }
    CMessage message(DM_PASSINGS, 0, 0, 0);
    message.Write(static_cast<uint32_t>(0xFFFFFFFF)).Write(appended);
    message.WriteRaw(passings.GetData(), passings.GetLength());
    m_owner->BroadcastMessage(message);
    // Every console's list loses the restored ones, also when none are left.
    CountHistoricalPassings(true);
    m_owner->BroadcastMessage(CMessage(DM_RESTORE_DONE, 0, 0, 0));
}

// The consoles are told with an empty list, but only if something was held; otherwise they have
// nothing to remove.
void CKORConnector::ForgetHistoricalPassings()
{
    const bool held = !m_historicalPassings.empty() || !m_historicalIOPassings.empty();
    m_historicalPassings.clear();
    m_historicalIOPassings.clear();
    if (held)
        CountHistoricalPassings(true);
}

// --- inputs and flags -----------------------------------------------------------------------

namespace {

// The input of an I/O event: the low byte of its flag word.
uint32_t InputOf(const kor_ioevent& event) { return event.flags & 0xFF; }

// An I/O event has a single time, so it serves as both the RTC and the UTC time of the passing.
void FillFromEvent(CSDKPassing& passing, const kor_ioevent& event)
{
    passing.m_decoderPassingId = event.id;
    passing.m_passingBits = 2;
    passing.m_rtcTime = event.utctime;
    passing.m_utcTime = event.utctime;
    // The offset turns UTC into the time of day: with utctime 1000 and timeofday 4600 it is 3600,
    // and adding it to the time gives 4600 back.
    passing.m_offsetTime = event.timeofday - event.utctime;
    passing.m_utcOffsetTime = passing.m_offsetTime;
}

// Which flag may follow which when automatic flags are restricted.
bool FlagAllowedAfter(uint32_t flag, uint32_t current)
{
    // After flag 5 no other flag is let through, and after flag 1 only flag 2. From the remaining
    // states any flag may follow.
    if (current == 5)
        return false;
    if (current == 1)
        return flag == 2;
    return true;
}

}  // namespace

// Turns an input event into a photocell or flag passing when a configured decoder uses that input,
// and returns null otherwise. OnIOEvents then offers a live event to HandleFlagInput instead.
std::unique_ptr<CSDKPassing> CKORConnector::MakeIOPassing(const kor_ioevent& event, bool resent) const
{
    const CSDKDecoder* decoder = nullptr;
    for (const auto& [key, configured] : m_configuredDecoders)
        if (static_cast<int64_t>(configured->m_deviceId) == event.deviceid) {
            decoder = configured.get();
            break;
        }
    if (decoder == nullptr || (decoder->m_photocell1Function == 0 && decoder->m_photocell2Function == 0 &&
                               decoder->m_externalStartFunction == 0))
        return nullptr;
    // Functions count the inputs from 1, since 0 means that a function is not used. The
    // appliance's input 0 thus matches a function set to 1.
    const uint8_t input = static_cast<uint8_t>(InputOf(event) + 1);
    auto passing = std::make_unique<CSDKPassing>();
    if (input == decoder->m_photocell1Function) {
        passing->m_bits = CBasePassing::kKindPhotocell1;
    } else if (input == decoder->m_photocell2Function) {
        passing->m_bits = CBasePassing::kKindPhotocell2;
    } else if (input == decoder->m_externalStartFunction) {
        passing->m_bits = CBasePassing::kKindFlag;
    } else {
        return nullptr;
    }
    passing->m_id = event.id;
    FillFromEvent(*passing, event);
    if (passing->m_bits == CBasePassing::kKindFlag) {
        // Set after FillFromEvent, which has put 2 into the passing bits.
        passing->m_passingBits = 1;
        passing->m_calculatedBits = 1;
    }
    const auto& status = decoder->GetLastStatus();
    passing->ApplyDecoder(*decoder, resent || !status ? 0 : static_cast<uint8_t>(status->m_noise & 0xFF));
    // The event itself names a device, not a loop; the id of the configured decoder serves as the
    // loop, which is also what WriteRestoreList looks the passing up by.
    passing->m_loopId = decoder->m_id;
    passing->m_transponder = 0;
    return passing;
}

// Turns an input of the selected I/O terminal into a flag passing. Other terminals, inputs above
// 7, a channel with flag 0 and the flag that is already out produce nothing.
void CKORConnector::HandleFlagInput(const kor_ioevent& event)
{
    if (event.ioterminalid != static_cast<uint32_t>(m_ioTerminalId))
        return;
    const uint32_t input = InputOf(event);
    if (input > 7)
        return;
    const uint32_t flag = static_cast<uint32_t>(m_channelFlags[input]);
    if (flag == 0 || flag == m_currentFlag)
        return;
    // The refusal is logged and m_currentFlag stays as it was, so the next input is judged against
    // the flag that is really out.
    if (m_restrictAutomaticFlags != 0 && !FlagAllowedAfter(flag, m_currentFlag)) {
        char text[64];
        std::snprintf(text, sizeof text, "Flag %d not allowed after flag %d", static_cast<int>(flag),
                      static_cast<int>(m_currentFlag));
        m_owner->LogItem("ioterminalflag", text, 50, 0);
        return;
    }
    static constexpr uint32_t kCalculatedByFlag[] = {0, 0, 1, 2, 4, 16};
    CSDKPassing passing;
    FillFromEvent(passing, event);
    passing.m_bits = CBasePassing::kKindFlag;
    // Flags from 6 up get 0 instead of reading past the end of the table.
    passing.m_calculatedBits = flag < 6 ? kCalculatedByFlag[flag] : 0;
    CMessage message(DM_PASSINGS, 0, 0, 0);
    WriteSinglePassing(message, passing);
    m_owner->BroadcastMessage(message);
    m_currentFlag = flag;
}

// Handles input events as OnPassings handles passings: old ones are held, live ones are sent once.
// A live event that makes no passing may still switch a flag.
void CKORConnector::OnIOEvents(uint32_t kind, const kor_ioevent** events, uint32_t count)
{
    if (kind != 0 && kind != 1)
        return;
    bool stored = false;
    for (uint32_t i = 0; i < count; ++i) {
        const kor_ioevent& event = *events[i];
        // As for passings: what the appliance made from the stream's request on is live.
        const bool resent =
            (kind == 0 || (event.flags & CSDKPassing::kFlagResent) != 0) && event.utctime < m_liveFromUtc;
        std::unique_ptr<CSDKPassing> passing = MakeIOPassing(event, resent);
        // Old events end in this branch, so a flag change from the past does not switch the flag
        // now.
        if (resent) {
            if (passing != nullptr && !WasForwarded(m_forwardedIOPassings, event.id)) {
                m_historicalIOPassings[event.id] = std::move(passing);
                stored = true;
            }
            continue;
        }
        if (WasForwarded(m_forwardedIOPassings, event.id))
            continue;
        if (passing == nullptr) {
            HandleFlagInput(event);
            continue;
        }
        CMessage message(DM_PASSINGS, 0, 0, 0);
        WriteSinglePassing(message, *passing);
        m_owner->BroadcastMessage(message);
        Forwarded(*passing, true);
    }
    if (kind == 0 || stored)
        CountHistoricalPassings();
}

// Reads the ten words of the flag settings: terminal, restriction and eight channels. Nothing is
// taken over unless all ten were there, so the settings cannot end up half old and half new.
bool CKORConnector::SetFlagSettings(CTTBuffer& request)
{
    uint32_t values[10] = {};
    for (uint32_t& value : values)
        request.Read(value);
    if (request.IsReadFailed())
        return false;
    m_ioTerminalId = static_cast<int32_t>(values[0]);
    m_restrictAutomaticFlags = values[1];
    for (int i = 0; i < 8; ++i)
        m_channelFlags[i] = static_cast<int32_t>(values[2 + i]);
    return true;
}

// Writes the ten words in the order in which SetFlagSettings reads them. Signed values go out as
// their 32-bit pattern, so -1 is sent as 0xFFFFFFFF.
void CKORConnector::WriteFlagSettings(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_ioTerminalId)).Write(m_restrictAutomaticFlags);
    for (int32_t flag : m_channelFlags)
        buffer.Write(static_cast<uint32_t>(flag));
}

// Sends each trigger as a passing message of its own type, DM_PASSING. Triggers pass the same
// decoder gate as passings, but they are neither held for a restore nor noted as forwarded.
void CKORConnector::OnPassingTriggers(uint32_t kind, const kor_passingtrigger** triggers, uint32_t count)
{
    if (kind == 4 || triggers == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const kor_passingtrigger& trigger = *triggers[i];
        if ((trigger.flags & kTriggerOwnFlag) != 0)
            continue;
        CSDKDecoder* decoder = DecoderForEvent(trigger.loopid);
        if (decoder == nullptr)
            continue;
        CSDKPassing passing;
        passing.m_passingBits = 2;
        passing.m_transponder = trigger.transponderid;
        passing.m_rtcTime = trigger.utctime;
        passing.m_utcTime = trigger.utctime;
        passing.m_offsetTime = trigger.timeofday - trigger.utctime;
        passing.m_utcOffsetTime = passing.m_offsetTime;
        passing.m_loopId = trigger.loopid;
        const auto& status = decoder->GetLastStatus();
        // For a resent trigger the noise goes out as 0, since the decoder's last status belongs to
        // the present and not to the time of the trigger.
        const bool resent = (trigger.flags & CSDKPassing::kFlagResent) != 0;
        passing.ApplyDecoder(*decoder, resent || !status ? 0 : static_cast<uint8_t>(status->m_noise & 0xFF));
        CMessage message(DM_PASSING, 0, 0, 0);
        passing.Serialize(message, false);
        m_owner->BroadcastMessage(message);
    }
}

void CKORConnector::OnLoopTrigger(uint32_t kind, const kor_looptrigger* trigger)
{
    if ((kind != 1 && kind != 2) || trigger == nullptr)
        return;
    // The timeline comes from the live decoder, so a loop trigger is sent for loops without a
    // configuration too. A loop without a decoder gets 0xFFFFFFFF.
    auto live = m_decoders.find(trigger->loopid);
    CSDKLoopTrigger record(*trigger, live != m_decoders.end() ? live->second->m_timelineId : 0xFFFFFFFF);
    CMessage message(DM_LOOP_TRIGGER, 0, 0, 0);
    record.Serialize(message, false);
    m_owner->BroadcastMessage(message);
}

// Creates an event at the given time on the appliance. Nothing is sent to the consoles here; they
// learn of it when the appliance reports it back through OnManualEvents.
void CKORConnector::InsertManualEvent(CTTBuffer& request)
{
    int64_t time = 0;
    if (request.Read(time).IsReadFailed() || m_eventData == nullptr)
        return;
    kor_manualevent* event = kor_manualevent_insert(m_eventData);
    if (event == nullptr)
        return;
    // Marks the event as an operator's and keeps the three flag bytes. Without this kind
    // OnManualEvents would not pass it on.
    event->userflags = (event->userflags & ~(0xFFu << kManualKindShift)) |
                       (static_cast<uint32_t>(kManualKindOperator) << kManualKindShift);
    event->utctime = time;
    kor_eventdata_changes_commit(m_eventData);
}

void CKORConnector::UpdateManualEvent(CTTBuffer& request)
{
    int64_t time = 0;
    uint32_t id = 0;
    uint32_t value = 0;
    uint8_t flags[3] = {};
    // All fields are read before the event is looked up, so a request that ends early changes
    // nothing on the appliance.
    request.Read(time).Read(id).Read(value).Read(flags[0]).Read(flags[1]).Read(flags[2]);
    if (request.IsReadFailed() || m_eventData == nullptr)
        return;
    const kor_manualevent* found = kor_manualevent_find(m_eventData, id);
    if (found == nullptr)
        return;
    kor_manualevent* event = kor_manualevent_update(m_eventData, found->id);
    if (event == nullptr)
        return;
    event->utctime = time;
    event->userdata = static_cast<int64_t>(value);
    // Replaces the three flag bytes and keeps the kind byte. Flags 1, 0 and 1 on an operator's
    // event give 0x01010001.
    event->userflags = (event->userflags & (0xFFu << kManualKindShift)) | flags[0] |
                       (static_cast<uint32_t>(flags[1]) << 8) | (static_cast<uint32_t>(flags[2]) << 16);
    kor_eventdata_changes_commit(m_eventData);
}

// Relays inserted and changed operator events, kinds 1 and 2. The kind is part of the message, so
// a console can tell a new event from a changed one.
void CKORConnector::OnManualEvents(uint32_t kind, const kor_manualevent** events, uint32_t count)
{
    if ((kind != 1 && kind != 2) || events == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const kor_manualevent* event = events[i];
        if (event == nullptr || ManualEventKind(*event) != kManualKindOperator)
            continue;
        CMessage message(DM_MANUAL_EVENT, 0, 0, 0);
        message.Write(event->utctime).Write(event->id).Write(static_cast<uint32_t>(event->userdata)).Write(kind);
        // Each flag byte is sent as 0 or 1, whatever non-zero value it holds.
        for (int flag = 0; flag < 3; ++flag)
            message.Write(static_cast<uint8_t>(((event->userflags >> (8 * flag)) & 0xFFu) != 0 ? 1 : 0));
        m_owner->BroadcastMessage(message);
    }
}

// --- manual decoders ---------------------------------------------------------------------

std::string CKORConnector::LoopUserData(uint32_t loopId, const char* key) const
{
    // Gives at most 63 characters. A key that the loop does not have gives an empty text, which
    // the callers' strtoll reads as 0.
    char text[64] = {};
    if (m_kor == nullptr || !kor_loop_get_userdata(m_kor, loopId, key, text, sizeof text))
        return {};
    return std::string(text, strnlen(text, sizeof text));
}

// First step of adding a decoder by hand: it inserts a loop that carries the wanted device as user
// data. The appliance then reports the loop, LinkLoop connects the device to it, and AttachLoop
// finishes once the device is there.
void CKORConnector::CreateManualDecoder(CTTBuffer& request)
{
    uint32_t id = 0;
    std::string address;
    std::string shortName;
    std::string name;
    uint32_t lapCounterChannel = 0;
    uint8_t loopValue = 0;
    uint32_t lapCounter = 0;
    request.Read(id).ReadText(address).ReadText(shortName).ReadText(name).Read(lapCounterChannel).Read(loopValue);
    request.Read(lapCounter);
    if (request.IsReadFailed() || m_kor == nullptr)
        return;
    if (m_masterState != 1) {
        m_owner->LogItem("createdecoder", "This Ravelo is not the master", 100, 0);
        return;
    }
    // The id kDMNone means that the decoder is given by address alone. Any other id must belong to
    // a live decoder.
    const auto known = id != kDMNone ? m_decoders.find(id) : m_decoders.end();
    if (id != kDMNone && known == m_decoders.end())
        return;
    bool hasLoop = false;
    if (known != m_decoders.end())
        if (const kor_device* own = DeviceByLowId(known->second->m_deviceId))
            hasLoop = own->loopid != kDMNone;
    if (!address.empty()) {
        const uint32_t ip = zev_string_to_ipaddress(address.c_str());
        // The walk ends as soon as a loop is found, also when the id check above has already found
        // one. Both addresses of a device are compared, since either may be the one the operator
        // typed.
        for (const kor_device* d = kor_device_get_head(m_kor); d != nullptr && !hasLoop; d = kor_device_get_next(m_kor))
            hasLoop = (d->connectionip == ip || d->ipaddress == ip) && d->loopid != kDMNone;
    }
    if (hasLoop) {
        m_owner->LogItem("createdecoder", "The decoder is already connected to a loop", 100, 0);
        return;
    }
    kor_loop* loop = kor_loop_insert(m_kor, kDMNone);
    if (loop == nullptr)
        return;
    // The precision cuts the name to 15 characters and the description below it to 51, and
    // snprintf closes each with a zero.
    std::snprintf(loop->name, sizeof loop->name, "%.15s", shortName.c_str());
    std::snprintf(loop->description, sizeof loop->description, "%.51s", name.c_str());
    loop->statusflags =
        (loop->statusflags & ~kLoopLapCounterChannel) | (lapCounterChannel != 0 ? kLoopLapCounterChannel : 0);
    (void)loopValue;  // the loop record has no member for it
    // Unsigned, so that a decoder id with bit 31 set reads back as its device's; -1: by address.
    kor_loop_add_userdata(m_kor, loop, "DecoderMAC", id == kDMNone ? "-1" : std::to_string(id).c_str());
    kor_loop_add_userdata(m_kor, loop, "DecoderIP", address.c_str());
    kor_loop_add_userdata(m_kor, loop, "LapCounter", std::to_string(lapCounter).c_str());
    // The loop and its three user-data texts go out in one commit, so LinkLoop finds the texts
    // when the loop is reported.
    kor_changes_commit(m_kor);
}

// Deletes the loop whose id the decoder is filed under. The decoder itself is not touched here;
// that follows in OnLoop when the appliance reports the loop as removed.
void CKORConnector::DeleteManualDecoder(CTTBuffer& request)
{
    uint32_t id = 0;
    if (request.Read(id).IsReadFailed() || m_kor == nullptr || m_masterState != 1 ||
        m_decoders.find(id) == m_decoders.end())
        return;
    kor_loop_delete(m_kor, id);
    kor_changes_commit(m_kor);
}

// Second step of adding a decoder by hand: it connects the device that the loop's user data names.
// Only the master acts, so that several servers on one appliance do not all connect it.
void CKORConnector::LinkLoop(const kor_loop& loop)
{
    if (m_masterState != 1)
        return;
    const int64_t id = std::strtoll(LoopUserData(loop.id, "DecoderMAC").c_str(), nullptr, 10);
    const std::string address = LoopUserData(loop.id, "DecoderIP");
    const kor_device* device = id != -1 ? DeviceByLowId(static_cast<uint32_t>(id)) : nullptr;
    // The device is not on the appliance now. A loop that was not made by hand usually ends here
    // as well, since its DecoderMAC is empty and reads as 0.
    if (id != -1 && device == nullptr)
        return;
    const uint32_t terminal =
        std::strtoul(LoopUserData(loop.id, "LapCounter").c_str(), nullptr, 10) != 0 ? SetUpLapCounter(loop) : kDMNone;
    if (id == -1)
        kor_device_connect_manual(m_kor, address.c_str(), kManualDecoderPort, loop.id, terminal, kDMNone);
    else
        kor_device_connect(m_kor, device->id, loop.id, terminal, kDMNone);
    // Starts the waiting time after which DeleteStaleLoops removes the loop if no device has come
    // up on it.
    m_unconnectedLoops[loop.id] = Now();
    kor_changes_commit(m_kor);
}

// Enters the loop as a lap counter in the first track solution and returns the I/O terminal for
// the connection. Only channel 0 has one; kDMNone means without a terminal. The caller commits the
// changes.
uint32_t CKORConnector::SetUpLapCounter(const kor_loop& loop)
{
    const uint32_t channel = (loop.statusflags & kLoopLapCounterChannel) != 0 ? 1 : 0;
    if (const kor_tracksolution* first = kor_tracksolution_get_head(m_kor))
        if (kor_tracksolution* solution = kor_tracksolution_update(m_kor, first->id))
            solution->lapcounters[channel] = loop.id;
    if (channel != 0)
        return kDMNone;
    // Channel 0 counts through an I/O terminal named after the loop.
    const kor_ioterminal* first = kor_ioterminal_get_head(m_kor);
    // The first terminal of the appliance is reused and renamed; one is inserted only when there
    // is none.
    kor_ioterminal* terminal =
        first != nullptr ? kor_ioterminal_update(m_kor, first->id) : kor_ioterminal_insert(m_kor, 0);
    if (terminal == nullptr)
        return kDMNone;
    const std::string name(loop.name, strnlen(loop.name, sizeof loop.name));
    std::snprintf(terminal->name, sizeof terminal->name, "%s", name.c_str());
    std::snprintf(terminal->description, sizeof terminal->description, "%s I/O terminal", name.c_str());
    terminal->order = 0;
    return terminal->id;
}

// Last step of adding a decoder by hand: the loop has its device now. A loop without the user data
// becomes a decoder in the usual way.
void CKORConnector::AttachLoop(const kor_loop& loop)
{
    if (m_masterState != 1)
        return;
    const int64_t id = std::strtoll(LoopUserData(loop.id, "DecoderMAC").c_str(), nullptr, 10);
    if (id != 0) {
        AttachManualDecoder(loop, id, LoopUserData(loop.id, "DecoderIP"));
        if (kor_loop* record = kor_loop_update(m_kor, loop.id)) {
            // The three texts were only a note for the linking. Once they are removed, a later
            // change of the loop is not taken for a decoder being added by hand.
            for (const char* key : {"DecoderMAC", "DecoderIP", "LapCounter"})
                kor_loop_remove_userdata(m_kor, record, key);
            kor_changes_commit(m_kor);
        }
        return;
    }
    if (CSDKDecoder* decoder = GetOrCreateDecoderForLoop(loop)) {
        ApplyConfiguredSettings(*decoder);
        SendDecoder(DM_DECODER_ADD, *decoder, nullptr, &loop);
    }
}

void CKORConnector::AttachManualDecoder(const kor_loop& loop, int64_t id, const std::string& address)
{
    const kor_device* device = DeviceServingLoop(loop.id);
    if (id != -1) {
        const auto old = m_decoders.find(static_cast<uint32_t>(id));
        // Gives up when the decoder is unknown, its device is gone, or it is already configured
        // under its old id. In the last case it is in use and is not replaced.
        if (old == m_decoders.end() || DeviceByLowId(static_cast<uint32_t>(id)) == nullptr ||
            m_configuredDecoders.count(old->first) != 0)
            return;
        // The decoder the device was found as gives way to the one on the new loop.
        old->second->m_value11 = 1;
        SendDecoder(DM_DECODER_MODIFY, *old->second, nullptr, nullptr);
    }
    auto decoder = std::make_unique<CSDKDecoder>(m_owner);
    // Without a serving device an empty record is used, so that the decoder can still be made from
    // the loop.
    decoder->InitFromAppliance(device != nullptr ? *device : kor_device{}, &loop);
    decoder->SetConnected(1);
    const std::string host = id == -1 ? address : DottedAddress(decoder->m_ipAddress);
    CSDKPort* port = PortForAddress(host);
    if (port == nullptr) {
        const uint32_t portId = m_nextPortId++;
        CSDKPort made = CSDKPort::ForDecoder(portId, *decoder);
        // The host is set by hand because a decoder added by address may not have reported its own
        // address yet. Later lookups by PortForAddress need the address that was typed in.
        made.m_host = host;
        if (id == -1)
            made.m_tcpPort = kManualDecoderPort;
        port = (m_ports[portId] = std::make_unique<CSDKPort>(made)).get();
        BroadcastPort(DM_PORT_ADD, *port);
    }
    decoder->m_portId = port->m_id;
    // The decoder is moved into the map first and sent from there, as the local pointer is empty
    // after the move.
    CSDKDecoder& stored = *(m_decoders[loop.id] = std::move(decoder));
    SendDecoder(DM_DECODER_ADD, stored, nullptr, &loop);
}

// Removes loops that LinkLoop connected but on which no device appeared in time. Supervise calls
// it only after the setup has settled.
void CKORConnector::DeleteStaleLoops()
{
    for (auto it = m_unconnectedLoops.begin(); it != m_unconnectedLoops.end();) {
        if (Now() - it->second <= kUnconnectedLoopMs) {
            ++it;
            continue;
        }
        const kor_loop* loop = kor_loop_find(m_kor, it->first);
        // The loop is looked up again, because in the meantime it may have been deleted or have
        // got its device. In those cases only the note of it is dropped.
        if (loop != nullptr && !LoopHasDevice(*loop)) {
            kor_loop_delete(m_kor, it->first);
            kor_changes_commit(m_kor);
            m_owner->LogItem("deleteloop", "Deleted an unconnected loop", 100, 0);
        }
        it = m_unconnectedLoops.erase(it);
    }
}

// --- competitors, transponders and I/O terminals -----------------------------------------

namespace {

// At most 127 characters of a user-data text; empty when there is none.
template <class Get>
std::string UserDataText(Get get)
{
    char text[128] = {};
    return get(text, static_cast<uint32_t>(sizeof text)) ? std::string(text, strnlen(text, sizeof text))
                                                         : std::string();
}

template <size_t N>
void CopyText(char (&field)[N], const std::string& text)
{
    // The size comes from the array itself, so a longer text is cut to the field and still closed
    // with a zero.
    std::snprintf(field, N, "%s", text.c_str());
}

constexpr const char* kAdditional[] = {"ravelo_Additional1", "ravelo_Additional2", "ravelo_Additional3",
                                       "ravelo_Additional4", "ravelo_Additional5", "ravelo_Additional6",
                                       "ravelo_Additional7", "ravelo_Additional8"};
constexpr uint32_t kMainValid = 1;
constexpr uint32_t kBackupValid = 2;

}  // namespace

// Sends the appliance's competitors to the consoles. The texts stand in the order of
// CompetitorExportRecord, followed by one empty text. Without a handle a list with the count 0
// goes out.
void CKORConnector::SendCompetitorList()
{
    CMessage message(DM_APPLIANCE_COMPETITORS, 0, 0, 0);
    // Collected first, both to write the count ahead of the records and to finish the walk before
    // the user data is read.
    std::vector<const kor_competitor*> competitors;
    if (m_kor != nullptr)
        for (const kor_competitor* c = kor_competitor_get_head(m_kor); c != nullptr; c = kor_competitor_get_next(m_kor))
            competitors.push_back(c);
    message.Write(static_cast<uint32_t>(competitors.size()));
    for (const kor_competitor* c : competitors) {
        // The guid is the competitor's key on the appliance.
        const std::string key(c->guid, strnlen(c->guid, sizeof c->guid));
        const auto data = [&](const char* name) {
            return UserDataText(
                [&](char* text, uint32_t size) { return kor_competitor_get_userdata(m_kor, c->id, name, text, size); });
        };
        message.Write(c->maintransponder);
        message.WriteText(std::string(c->number, strnlen(c->number, sizeof c->number)));
        message.WriteText(std::string(c->firstname, strnlen(c->firstname, sizeof c->firstname)));
        message.WriteText(std::string(c->lastname, strnlen(c->lastname, sizeof c->lastname)));
        message.WriteText(std::string(c->competitorclass, strnlen(c->competitorclass, sizeof c->competitorclass)));
        message.WriteText(key);
        message.WriteText(data("ravelo_DriverReg"));
        // A backup whose valid bit is clear was removed; an import must not bring it back.
        message.WriteText((c->flags & kBackupValid) != 0 ? std::to_string(c->backuptransponder) : std::string());
        message.WriteText(data("ravelo_ThirdTransponder"));
        message.WriteText(data("ravelo_Points"));
        for (const char* name : kAdditional)
            message.WriteText(data(name));
        message.WriteText(data("ravelo_Label"));
        message.WriteText("");
    }
    m_owner->BroadcastMessage(message);
}

// Writes a competitor to the appliance twice: as user data on the transponder and as a competitor
// record. Each part updates the existing record or inserts a new one. It needs the master role and
// a complete request.
void CKORConnector::ExportCompetitor(CTTBuffer& request)
{
    CompetitorExportRecord record;
    if (!record.Read(request) || m_kor == nullptr || m_masterState != 1)
        return;
    // Transponder 0 is no transponder: every competitor without one would land on it.
    kor_transponder* transponder = nullptr;
    if (record.transponder != 0) {
        transponder = kor_transponder_update(m_kor, record.transponder);
        if (transponder == nullptr)
            transponder = kor_transponder_insert(m_kor, record.transponder);
    }
    if (transponder != nullptr) {
        const std::pair<const char*, const std::string*> texts[] = {{"ravelo_FirstName", &record.firstName},
                                                                    {"ravelo_LastName", &record.lastName},
                                                                    {"ravelo_No", &record.number},
                                                                    {"ravelo_Class", &record.className},
                                                                    {"ravelo_CarBikeReg", &record.carRegistration},
                                                                    {"ravelo_DriverReg", &record.driverRegistration},
                                                                    {"ravelo_SecondTransponder", &record.transponder2},
                                                                    {"ravelo_ThirdTransponder", &record.transponder3},
                                                                    {"ravelo_Points", &record.points}};
        for (const auto& [key, value] : texts)
            kor_transponder_add_userdata(m_kor, transponder, key, value->c_str());
        for (size_t i = 0; i < record.additional.size(); ++i)
            kor_transponder_add_userdata(m_kor, transponder, kAdditional[i], record.additional[i].c_str());
        // An empty label leaves the transponder's present label alone, whereas the user-data texts
        // above are written even when they are empty.
        if (!record.label.empty())
            std::snprintf(transponder->label, sizeof transponder->label, "%.15s", record.label.c_str());
        // Committed on its own, so the transponder keeps its data even when the competitor part is
        // refused below.
        kor_changes_commit(m_kor);
    }
    // The competitor is keyed by the car registration.
    if (record.carRegistration.empty()) {
        m_owner->LogItem("competitorexport",
                         "Competitor " + record.number + " was not exported: it has no car registration", 100, 0);
        return;
    }
    kor_competitor* competitor = kor_competitor_update(m_kor, record.carRegistration.c_str());
    if (competitor == nullptr)
        competitor = kor_competitor_insert(m_kor, record.carRegistration.c_str());
    if (competitor == nullptr)
        return;
    CopyText(competitor->number, record.number);
    CopyText(competitor->firstname, record.firstName);
    CopyText(competitor->lastname, record.lastName);
    CopyText(competitor->competitorclass, record.className);
    competitor->maintransponder = record.transponder;
    // Both valid bits are cleared and set again from the record. Without a second transponder the
    // backup bit stays clear; the old number remains in its field, but SendCompetitorList does not
    // show it.
    competitor->flags = (competitor->flags & ~(kMainValid | kBackupValid)) | (record.transponder != 0 ? kMainValid : 0);
    if (!record.transponder2.empty()) {
        // The second transponder arrives as text and is read as decimal digits: "12345" becomes
        // 12345.
        competitor->backuptransponder = static_cast<uint32_t>(std::strtoul(record.transponder2.c_str(), nullptr, 10));
        competitor->flags |= kBackupValid;
    }
    const std::pair<const char*, const std::string*> texts[] = {{"ravelo_DriverReg", &record.driverRegistration},
                                                                {"ravelo_ThirdTransponder", &record.transponder3},
                                                                {"ravelo_Points", &record.points},
                                                                {"ravelo_Label", &record.label}};
    for (const auto& [key, value] : texts)
        kor_competitor_add_userdata(m_kor, competitor, key, value->c_str());
    for (size_t i = 0; i < record.additional.size(); ++i)
        kor_competitor_add_userdata(m_kor, competitor, kAdditional[i], record.additional[i].c_str());
    kor_changes_commit(m_kor);
}

// Writes short numbers for transponders to the appliance and answers 1 when done or 0 when this
// server is not the master. All pairs are read before the first is written.
void CKORConnector::ImportTransponderTranslations(CTTBuffer& request)
{
    uint32_t count = 0;
    request.Read(count);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // The count bounds nothing: the pairs are read until the payload ends.
    for (uint32_t i = 0; i < count && !request.IsReadFailed(); ++i) {
        uint32_t id = 0;
        uint32_t number = 0;
        request.Read(id).Read(number);
        if (!request.IsReadFailed())
            pairs.emplace_back(id, number);
    }
    // A request that ends early is dropped as a whole and gets no reply.
    if (request.IsReadFailed() || m_kor == nullptr)
        return;
    CMessage reply(DM_TRANSLATIONS_WRITTEN, 0, 0, 0);
    if (m_masterState != 1) {
        reply.Write(uint32_t{0});
        m_owner->BroadcastMessage(reply);
        return;
    }
    for (const auto& [id, number] : pairs) {
        // Update is tried first and insert second, so a transponder the appliance already knows
        // keeps its other data.
        kor_transponder* transponder = kor_transponder_update(m_kor, id);
        if (transponder == nullptr)
            transponder = kor_transponder_insert(m_kor, id);
        if (transponder != nullptr)
            transponder->shortid = number;
    }
    kor_changes_commit(m_kor);
    reply.Write(uint32_t{1});
    m_owner->BroadcastMessage(reply);
}

// Sends the short number of each transponder that has one. Each goes out as an add and then as a
// modify message, so both message types carry the same id and number.
void CKORConnector::ExportTransponderTranslations()
{
    if (m_kor == nullptr)
        return;
    std::vector<std::pair<uint32_t, uint32_t>> translated;
    for (const kor_transponder* t = kor_transponder_get_head(m_kor); t != nullptr; t = kor_transponder_get_next(m_kor))
        if (t->shortid != kDMNone)
            translated.emplace_back(t->id, t->shortid);
    for (const auto& [id, number] : translated)
        for (uint16_t type : {kTranslationAdd, kTranslationModify}) {
            CMessage message(type, 0, 0, 0);
            message.Write(id).WriteText(std::to_string(number));
            m_owner->BroadcastMessage(message);
        }
}

// Logs and reports transponders that the appliance marks as incompatible. Kinds 3 and 4 are
// ignored, and if none of the records is marked no message is sent.
void CKORConnector::OnTransponders(uint32_t kind, const kor_transponder** transponders, uint32_t count)
{
    if (kind == 3 || kind == 4 || transponders == nullptr)
        return;
    std::vector<uint32_t> incompatible;
    for (uint32_t i = 0; i < count; ++i) {
        if (transponders[i] == nullptr || (transponders[i]->flags & kTransponderIncompatible) == 0)
            continue;
        incompatible.push_back(transponders[i]->id);
        char number[32];
        FormatTransponderNumber(number, sizeof number, transponders[i]->id);
        m_owner->LogItem(
            "incomptx",
            std::string("Detected a transponder (") + number + ") which is incompatible with the selected sport", 50,
            0);
    }
    if (incompatible.empty())
        return;
    CMessage message(DM_INCOMPATIBLE_TRANSPONDERS, 0, 0, 0);
    message.Write(static_cast<uint32_t>(incompatible.size()));
    for (uint32_t id : incompatible)
        message.Write(id);
    m_owner->BroadcastMessage(message);
}

// Gives the full list on request, while OnTransponders reports only what has just changed. Without
// a connection the list is empty but still written, and the count is returned.
uint32_t CKORConnector::WriteIncompatibleTransponders(CTTBuffer& buffer)
{
    std::vector<uint32_t> incompatible;
    if (m_kor != nullptr && m_connected != 0)
        for (const kor_transponder* t = kor_transponder_get_head(m_kor); t != nullptr;
             t = kor_transponder_get_next(m_kor))
            if ((t->flags & kTransponderIncompatible) != 0)
                incompatible.push_back(t->id);
    buffer.Write(static_cast<uint32_t>(incompatible.size()));
    for (uint32_t id : incompatible)
        buffer.Write(id);
    return static_cast<uint32_t>(incompatible.size());
}

// Terminal ids are kept as signed numbers here, with -1 as the default for none selected, so an id
// with bit 31 set cannot be used: 2147483648 would read as negative.
bool CKORConnector::IsValidIOTerminal(const kor_ioterminal& terminal, uint32_t mode) const
{
    if (static_cast<int32_t>(terminal.id) >= 0)
        return true;
    // The notice is written for lists and additions only, so changes and removals of the same
    // terminal do not repeat it.
    if (mode == 0 || mode == 1) {
        const std::string text = "I/O terminal " +
                                 std::string(terminal.name, strnlen(terminal.name, sizeof terminal.name)) + "'s ID (" +
                                 std::to_string(terminal.id) +
                                 ") is outside the valid range, the I/O terminal will not be available in Ravelo.";
        m_owner->LogItem("ioterminal", text, 100, 0);
        DebugPrint("%s\n", text.c_str());
    }
    return false;
}

namespace {

void WriteIOTerminal(CTTBuffer& buffer, const kor_ioterminal& terminal)
{
    buffer.Write(terminal.id)
        .WriteText(std::string(terminal.name, strnlen(terminal.name, sizeof terminal.name)))
        .WriteText(std::string(terminal.description, strnlen(terminal.description, sizeof terminal.description)));
}

}  // namespace

// Lists the usable terminals after their number. The mode is passed on to IsValidIOTerminal and
// decides whether refused ones are logged.
void CKORConnector::WriteIOTerminalList(CTTBuffer& buffer, uint32_t mode)
{
    std::vector<const kor_ioterminal*> valid;
    if (m_kor != nullptr)
        for (const kor_ioterminal* t = kor_ioterminal_get_head(m_kor); t != nullptr; t = kor_ioterminal_get_next(m_kor))
            if (IsValidIOTerminal(*t, mode))
                valid.push_back(t);
    buffer.Write(static_cast<uint32_t>(valid.size()));
    for (const kor_ioterminal* t : valid)
        WriteIOTerminal(buffer, *t);
}

// Kinds 0 and 4 send the whole list, while kinds 1 to 3 send one message for each terminal.
void CKORConnector::OnIOTerminals(uint32_t kind, const kor_ioterminal** terminals, uint32_t count)
{
    if (kind == 0 || kind == 4) {
        CMessage message(DM_IO_TERMINAL_LIST, 0, 0, 0);
        WriteIOTerminalList(message, kind);
        m_owner->BroadcastMessage(message);
        return;
    }
    if (kind < 1 || kind > 3 || terminals == nullptr)
        return;
    // Indexed by kind less one, so the order must stay add, modify, delete.
    static constexpr uint16_t kTypes[] = {DM_IO_TERMINAL_ADD, DM_IO_TERMINAL_MODIFY, DM_IO_TERMINAL_DELETE};
    for (uint32_t i = 0; i < count; ++i) {
        if (terminals[i] == nullptr || !IsValidIOTerminal(*terminals[i], kind))
            continue;
        CMessage message(kTypes[kind - 1], 0, 0, 0);
        WriteIOTerminal(message, *terminals[i]);
        m_owner->BroadcastMessage(message);
        // The operator is told when the terminal used for the flags goes away. The selection
        // itself is kept, so the terminal works again if it returns with the same id.
        if (kind == 3 && static_cast<int32_t>(terminals[i]->id) == m_ioTerminalId) {
            CMessage notice(DM_OPERATOR_MESSAGE, 0, 0, 0);
            notice.WriteText("lgobsLabel_Selected_IOTerminal_Removed");
            m_owner->BroadcastMessage(notice);
        }
    }
}

}  // namespace ravelo
