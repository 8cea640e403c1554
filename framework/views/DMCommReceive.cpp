// The decoder manager's messages to its clients: what each changes in the
// mirror and which notification it raises. Counts come from outside: every
// reader stops at the first record the message does not hold whole.

#include <algorithm>
#include <array>
#include <memory>

#include "framework/data/BasePassing.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"

namespace ravelo {

// clang-format off
const CDMComm::SRoute CDMComm::kRoutes[] = {
    {DM_REGISTER, &CDMComm::OnRegistration},
    {DM_UNREGISTER, &CDMComm::OnUnregister},
    {DM_REGISTRATION_REFUSED, &CDMComm::OnRegistrationRefused},
    {DM_PORT_LIST, &CDMComm::OnPortMessage},
    {DM_PORT_ADD, &CDMComm::OnPortMessage},
    {DM_PORT_MODIFY, &CDMComm::OnPortMessage},
    {DM_PORT_DELETE, &CDMComm::OnPortMessage},
    {DM_DECODER_LIST, &CDMComm::OnDecoderMessage},
    {DM_DECODER_ADD, &CDMComm::OnDecoderMessage},
    {DM_DECODER_MODIFY, &CDMComm::OnDecoderMessage},
    {DM_DECODER_SYNC, &CDMComm::OnDecoderMessage},
    {DM_PINGBOX_LIST, &CDMComm::OnPingBoxList},
    {DM_PINGBOX_ADD, &CDMComm::OnPingBoxAdded},
    {DM_PINGBOX_MODIFY, &CDMComm::OnPingBoxChanged},
    {DM_PASSINGS, &CDMComm::OnPassings},
    {DM_STATUS, &CDMComm::OnStatus},
    {DM_RESTORE_LIST, &CDMComm::OnRestoreList},
    {DM_MESSAGE_84, &CDMComm::OnMessage84},
    {DM_NOTICE_90, &CDMComm::OnNotice90},
    {DM_NOTICE_91, &CDMComm::OnNotice91},
    {DM_PASSING, &CDMComm::OnPassing},
    {DM_INCOMPATIBLE_TRANSPONDERS, &CDMComm::OnIncompatibleTransponders},
    {DM_DECODER_DISPLAY_DATA, &CDMComm::OnDecoderDisplayData},
    {DM_TIME_BASE, &CDMComm::OnTimeBase},
    {DM_MESSAGE_274, &CDMComm::OnMessage274},
    {DM_MESSAGE_275, &CDMComm::OnMessage275},
    {DM_CONNECTION_SETTINGS, &CDMComm::OnConnectionSettings},
    {DM_APPLIANCE_LIST, &CDMComm::OnApplianceList},
    {DM_APPLIANCE_ADD, &CDMComm::OnApplianceAdded},
    {DM_APPLIANCE_MODIFY, &CDMComm::OnApplianceChanged},
    {DM_APPLIANCE_DELETE, &CDMComm::OnApplianceRemoved},
    {DM_CONNECTION_STATE, &CDMComm::OnConnectionState},
    {DM_APPLIANCE_COMPETITORS, &CDMComm::OnApplianceCompetitors},
    {DM_MANAGER_VALUE, &CDMComm::OnReportedValue},
    {DM_TRACK_DATA, &CDMComm::OnTrackData},
    {DM_LOOP_TRIGGER, &CDMComm::OnLoopTrigger},
    {DM_TRANSLATIONS_WRITTEN, &CDMComm::OnTranslationsWritten},
    {DM_IO_EVENT_SETTINGS, &CDMComm::OnIOEventSettings},
    {DM_IO_TERMINAL_LIST, &CDMComm::OnIOTerminalList},
    {DM_IO_TERMINAL_ADD, &CDMComm::OnIOTerminalAdded},
    {DM_IO_TERMINAL_MODIFY, &CDMComm::OnIOTerminalChanged},
    {DM_IO_TERMINAL_DELETE, &CDMComm::OnIOTerminalRemoved},
    {DM_OPERATOR_MESSAGE, &CDMComm::OnOperatorMessage},
    {DM_MANUAL_EVENT, &CDMComm::OnManualEvent},
    {DM_RESTORE_DONE, &CDMComm::OnRestoreDone},
};
// clang-format on

void CDMComm::OnMessage(CMessage& message)
{
    // A message of an instance no longer bound (under way while the client
    // re-bound or reset) would mix its state into the new one's.
    if (!IsFromBound(message))
        return;
    const uint16_t type = message.GetType();
    // Each type constant stands in the table once, so the order of its rows has no effect on which
    // handler is found.
    const auto route =
        std::find_if(std::begin(kRoutes), std::end(kRoutes), [type](const SRoute& r) { return r.type == type; });
    // An unknown type leaves the mirror as it is and reaches no observer; it only leaves a trace.
    if (route == std::end(kRoutes)) {
        DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(type),
                   static_cast<unsigned>(message.GetSourceModule()), static_cast<unsigned>(message.GetDestModule()));
        return;
    }
    (this->*route->handler)(message);
    // Handlers drop a short message silently, so this one check traces the failure for all of
    // them. The caller keeps the message, so it can still be asked after a handler has reset the
    // client.
    if (message.IsReadFailed())
        DebugPrint("Decoder-manager message %u could not be read whole\r\n", static_cast<unsigned>(type));
}

// --- Registration --------------------------------------------------------------

void CDMComm::OnRegistration(CMessage& message)
{
    uint32_t value = 0;
    message.Read(value);
    // A reply cut short changes nothing: no value is kept, no request goes out and nobody is told.
    if (message.IsReadFailed())
        return;
    m_managerValue = value;
    // These requests fill the mirror. The answers come in as messages of their own through
    // OnMessage, so a request added here also needs a row in kRoutes for its answer, or that
    // answer ends in the trace for unknown types.
    static constexpr uint16_t kInitialRequests[] = {DM_PORT_LIST,        DM_DECODER_LIST,    DM_PINGBOX_LIST,
                                                    DM_RESTORE_LIST,     DM_APPLIANCE_LIST,  DM_CONNECTION_SETTINGS,
                                                    DM_CONNECTION_STATE, DM_IO_TERMINAL_LIST};
    for (uint16_t type : kInitialRequests)
        SendEmpty(type);
    // Set before the walk, so that an observer asking IsRegistered inside OnRegistered gets true.
    // The lists just requested may still be empty at that moment; the loaded notifications tell
    // when they have arrived.
    m_registered = 1;
    Notify([](CDMCommObserver* o) { o->OnRegistered(); });
}

// With true the reset also asks the kernel for its modules, so the client can bind again to a
// manager that is already running.
void CDMComm::OnUnregister(CMessage&) { Reset(true); }

// Binding, mirror and registration state stay as they are; what follows from a refusal is left to
// the observers.
void CDMComm::OnRegistrationRefused(CMessage&)
{
    Notify([](CDMCommObserver* o) { o->OnRegistrationRefused(); });
}

// --- Ports and decoders ----------------------------------------------------------

void CDMComm::OnPortMessage(CMessage& message) { m_ports->OnPortMessage(message); }

// List, add, modify and sync messages all land here, so the decoder list has to tell them apart by
// the message's own type.
void CDMComm::OnDecoderMessage(CMessage& message) { m_decoders->OnDecoderMessage(message); }

void CDMComm::OnStatus(CMessage& message)
{
    CDMStatus status;
    if (!status.Read(message))
        return;
    // The decoder list handles the status before the observers hear of it, so one that looks into
    // the mirror during the call does not find it lagging behind.
    m_decoders->OnStatus(status);
    Notify([&](CDMCommObserver* o) { o->OnDecoderStatus(&status); });
}

// --- Loop-trigger boxes -------------------------------------------------------------

CDMPingBox* CDMComm::StorePingBox(CMessage& message)
{
    // The key needs the decoder id, which is part of the body, so the whole box is read into a
    // temporary first. A message cut short therefore never touches a held box.
    auto box = std::make_unique<CDMPingBox>();
    message.ReadText(box->m_name);
    if (message.IsReadFailed() || !box->ReadBody(message))
        return nullptr;
    const std::string key = box->GetKey();
    // Observers may hold the box from earlier notifications: it stays the same object.
    if (CDMPingBox* held = m_pingBoxes.Lookup(key)) {
        *held = *box;
        return held;
    }
    // Taken before the release below, which leaves the smart pointer empty.
    CDMPingBox* stored = box.get();
    m_pingBoxes.SetAt(key, box.release());
    return stored;
}

// Merges by key: a box in the list is updated or added, and a held box that the list does not name
// stays.
void CDMComm::OnPingBoxList(CMessage& message)
{
    int32_t count = 0;
    message.Read(count);
    // The count is signed, so a negative one runs no round. A count of 5 with two whole boxes in
    // the message stores those two, fails on the third and stops.
    for (int32_t i = 0; i < count && !message.IsReadFailed(); ++i)
        StorePingBox(message);
    // Told for an empty or shortened list too, so observers get one notification per list message.
    Notify([](CDMCommObserver* o) { o->OnPingBoxesLoaded(); });
}

// A box already held takes the new values and is still reported as added, so observers must expect
// a pointer they already know.
void CDMComm::OnPingBoxAdded(CMessage& message)
{
    if (CDMPingBox* box = StorePingBox(message))
        Notify([&](CDMCommObserver* o) { o->OnPingBoxAdded(box); });
}

void CDMComm::OnPingBoxChanged(CMessage& message)
{
    std::string name;
    message.ReadText(name);
    uint32_t decoderId = 0;
    // The decoder id is read ahead to form the key, then the position goes back to the start of
    // the body, because ReadBody reads that id itself.
    const uint32_t body = message.GetPosition();
    message.Read(decoderId);
    message.SetPosition(body);
    if (message.IsReadFailed())
        return;
    // A change never creates a box: an unknown key is ignored and nobody is told.
    CDMPingBox* box = m_pingBoxes.Lookup(PingBoxKey(name, decoderId));
    if (box == nullptr || !box->ReadBody(message))
        return;
    Notify([&](CDMCommObserver* o) { o->OnPingBoxChanged(box); });
}

// --- Passings ---------------------------------------------------------------------------

void CDMComm::ReadPassings(CMessage& message, uint32_t count, CObjectVector<CBasePassing>& passings)
{
    // The loop ends at the first failed read, so a huge count costs no more rounds than the
    // message can feed. With a count of 3 and the third passing cut short, the list gets two.
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        // The id stands ahead of the serialized form because the constructor takes it.
        auto passing = std::make_unique<CBasePassing>(id);
        passing->Serialize(message, true);
        if (message.IsReadFailed())
            break;
        // Has to follow Serialize, since the time of day is worked out from the UTC time just
        // read.
        passing->UpdateTimeOfDay(true);
        passings.Add(passing.release());
    }
}

void CDMComm::OnPassings(CMessage& message)
{
    // The value is not used, but it must be read to reach the count behind it.
    uint32_t unused = 0;
    uint32_t count = 0;
    message.Read(unused).Read(count);
    CObjectVector<CBasePassing> passings;
    ReadPassings(message, count, passings);
    // Deletes the passings on every way out, also when an observer throws. Being declared after
    // the list, the guard is destroyed first, while the list still exists.
    struct SDelete {
        CObjectVector<CBasePassing>& list;
        ~SDelete() { list.RemoveAll(); }
    } deleteAfterwards{passings};
    Notify([&](CDMCommObserver* o) { o->OnPassings(&passings); });
}

void CDMComm::OnPassing(CMessage& message)
{
    // The same steps as in ReadPassings for a single passing, here on the stack, so nothing has to
    // be deleted afterwards.
    uint32_t id = 0;
    message.Read(id);
    CBasePassing passing(id);
    passing.Serialize(message, true);
    if (message.IsReadFailed())
        return;
    passing.UpdateTimeOfDay(true);
    Notify([&](CDMCommObserver* o) { o->OnPassing(&passing); });
}

void CDMComm::OnRestoreList(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    // An empty list that replaces a held one is told too: observers hold pointers into it.
    const bool held = m_restoreCandidates.GetCount() != 0 || m_restoreQueue.GetCount() != 0;
    // The queue goes as well: its passings were moved out of the previous candidates, and if they
    // stayed, a later Commit would send them although the new list has replaced them.
    m_restoreCandidates.RemoveAll();
    m_restoreQueue.RemoveAll();
    ReadPassings(message, count, m_restoreCandidates);
    // Silent in one case, when the count is 0 and neither list held anything. With a count of 0
    // and one passing still queued, observers are told, because that passing has just been
    // deleted.
    if (count != 0 || held)
        Notify([](CDMCommObserver* o) { o->OnRestorePassings(); });
}

// Candidates and queue stay untouched; a new restore list is what replaces them.
void CDMComm::OnRestoreDone(CMessage&)
{
    Notify([](CDMCommObserver* o) { o->OnRestoreDone(); });
}

void CDMComm::OnIncompatibleTransponders(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    std::vector<uint32_t> transponders;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t number = 0;
        message.Read(number);
        // Checked before the append, so a number that was not read does not slip in. A count of
        // 1000 with two numbers in the message gives a list of two.
        if (message.IsReadFailed())
            break;
        transponders.push_back(number);
    }
    // Told even when the list is empty. The operation takes the vector by value, so each observer
    // gets its own copy.
    Notify([&](CDMCommObserver* o) { o->OnIncompatibleTransponders(transponders); });
}

// --- Notices and values passed on ---------------------------------------------------

void CDMComm::OnMessage84(CMessage& message)
{
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    message.Read(a).Read(b).Read(c);
    // One check after the last read covers all three values: they are passed on together or not at
    // all.
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnMessage84(a, b, c); });
}

void CDMComm::OnNotice90(CMessage& message)
{
    CDMNotice90 notice;
    // The two head values are read here and the rest by ReadBody, whose result decides whether the
    // observers hear of the notice.
    message.Read(notice.m_head1).Read(notice.m_head2);
    if (notice.ReadBody(message))
        Notify([&](CDMCommObserver* o) { o->OnNotice90(&notice); });
}

void CDMComm::OnNotice91(CMessage& message)
{
    CDMNotice91 notice;
    // A single head value precedes the body here, where notice 90 has two.
    message.Read(notice.m_head);
    if (notice.ReadBody(message))
        Notify([&](CDMCommObserver* o) { o->OnNotice91(&notice); });
}

void CDMComm::OnDecoderDisplayData(CMessage& message)
{
    uint32_t value = 0;
    std::vector<char> bytes;
    // The mirror keeps no display data, so an observer that needs the bytes after the call copies
    // them.
    message.Read(value).ReadBlock(bytes);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnDecoderDisplayData(value, bytes); });
}

// The observer interface has no operation for the time base, so users ask GetTimeBase when they
// need it.
void CDMComm::OnTimeBase(CMessage& message) { ReadTimeBase(message); }

void CDMComm::OnMessage274(CMessage& message)
{
    uint8_t a = 0;
    uint32_t b = 0;
    message.Read(a).Read(b);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnMessage274(a, b); });
}

void CDMComm::OnMessage275(CMessage& message)
{
    uint32_t a = 0;
    int64_t b = 0;
    message.Read(a).Read(b);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnMessage275(a, b); });
}

void CDMComm::OnReportedValue(CMessage& message)
{
    uint32_t value = 0;
    message.Read(value);
    if (message.IsReadFailed())
        return;
    // Stored before the walk, so GetReportedValue agrees with what observers are told. Despite the
    // name of the notification, this is not what GetManagerValue returns; that one is the value of
    // the registration reply.
    m_reportedValue = value;
    Notify([&](CDMCommObserver* o) { o->OnManagerValue(value); });
}

void CDMComm::OnTrackData(CMessage& message)
{
    std::vector<char> bytes;
    message.ReadBlock(bytes);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnTrackData(bytes); });
}

void CDMComm::OnLoopTrigger(CMessage& message)
{
    CDMLoopTrigger trigger;
    trigger.Serialize(message, true);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnLoopTrigger(&trigger); });
}

void CDMComm::OnTranslationsWritten(CMessage& message)
{
    uint32_t value = 0;
    message.Read(value);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnTranslationsWritten(value); });
}

void CDMComm::OnOperatorMessage(CMessage& message)
{
    std::string text;
    message.ReadText(text);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnOperatorMessage(text); });
}

void CDMComm::OnManualEvent(CMessage& message)
{
    int64_t time = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t kind = 0;
    bool flags[3] = {};
    // The order of the reads is the layout of the message. The kind is passed on as received, so
    // an observer should act on the values it knows and ignore others.
    message.Read(time).Read(a).Read(b).Read(kind).Read(flags[0]).Read(flags[1]).Read(flags[2]);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnManualEvent(time, a, b, kind, flags[0], flags[1], flags[2]); });
}

// --- The appliance connection ------------------------------------------------------------

void CDMComm::OnConnectionState(CMessage& message)
{
    uint32_t state = 0;
    message.Read(state);
    if (message.IsReadFailed())
        return;
    // Kept apart from the connected field of the settings: AllowsApplianceChanges looks at the
    // settings, not at this state.
    m_connectionState = state;
    Notify([&](CDMCommObserver* o) { o->OnConnectionState(state); });
}

void CDMComm::OnConnectionSettings(CMessage& message)
{
    // Read into a local first, so a message cut short leaves the previous settings complete.
    SDMConnectionSettings s;
    std::string password;
    // The password stands between the user name and the last three values, so it has to be read to
    // reach them. It goes into a separate text, and s.m_password stays empty.
    message.ReadText(s.m_name).ReadText(s.m_host).Read(s.m_settingsValue).ReadText(s.m_userName).ReadText(password);
    // The stored password is not the client's to keep or hand on: it is read
    // past, and the mirror and the observers see an empty text.
    password.clear();
    message.Read(s.m_connected).Read(s.m_applianceInUse).Read(s.m_connectValue);
    if (message.IsReadFailed())
        return;
    // AllowsApplianceChanges answers from this copy: connected 1 with a connect value of 0 gives
    // false, both non-zero gives true.
    m_connection = s;
    // The walk uses the local copy, so every observer gets the same values even if an earlier one
    // causes the mirror to change.
    Notify([&](CDMCommObserver* o) {
        o->OnConnectionSettings(s.m_name, s.m_host, s.m_userName, s.m_password, s.m_connected, s.m_applianceInUse,
                                s.m_connectValue);
    });
}

void CDMComm::OnIOEventSettings(CMessage& message)
{
    uint32_t terminal = 0;
    uint32_t enabled = 0;
    std::array<uint32_t, 8> functions{};
    message.Read(terminal).Read(enabled);
    // All eight values are read whatever the enabled field says. The terminal id is not looked up,
    // so it may name a terminal the mirror does not hold.
    for (uint32_t& f : functions)
        message.Read(f);
    if (!message.IsReadFailed())
        Notify([&](CDMCommObserver* o) { o->OnIOEventSettings(terminal, enabled, functions); });
}

// --- Appliances ----------------------------------------------------------------------------

CKORAppliance* CDMComm::StoreAppliance(uint64_t id, CMessage& message)
{
    // Unlike a box, an appliance has its key ahead of the body, so the held object reads the new
    // values in place and pointers to it stay valid. Null after a short body does not mean that it
    // left the map.
    if (CKORAppliance* held = m_appliances.Lookup(id))
        return held->ReadBody(message) ? held : nullptr;
    auto appliance = std::make_unique<CKORAppliance>(id);
    // A new appliance enters the map only after its body was read whole.
    if (!appliance->ReadBody(message))
        return nullptr;
    CKORAppliance* stored = appliance.get();
    m_appliances.SetAt(id, appliance.release());
    return stored;
}

void CDMComm::OnApplianceList(CMessage& message)
{
    int32_t count = 0;
    message.Read(count);
    // Merged by id like the boxes: a held appliance that the list does not name stays.
    for (int32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint64_t id = 0;
        message.Read(id);
        // An id that was not read whole must not become a key.
        if (!message.IsReadFailed())
            StoreAppliance(id, message);
    }
    Notify([](CDMCommObserver* o) { o->OnAppliancesLoaded(); });
}

void CDMComm::OnApplianceAdded(CMessage& message)
{
    uint64_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    // An id already held is updated in place and reported as added, not as changed.
    if (CKORAppliance* appliance = StoreAppliance(id, message))
        Notify([&](CDMCommObserver* o) { o->OnApplianceAdded(appliance); });
}

void CDMComm::OnApplianceChanged(CMessage& message)
{
    uint64_t id = 0;
    message.Read(id);
    // A change never creates an appliance: an unknown id is ignored, and its body stays unread.
    CKORAppliance* appliance = message.IsReadFailed() ? nullptr : m_appliances.Lookup(id);
    if (appliance != nullptr && appliance->ReadBody(message))
        Notify([&](CDMCommObserver* o) { o->OnApplianceChanged(appliance); });
}

void CDMComm::OnApplianceRemoved(CMessage& message)
{
    uint64_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    // Out of the map before the walk, so that nothing an observer does can
    // delete it a second time.
    std::unique_ptr<CKORAppliance> appliance(m_appliances.Lookup(id));
    if (appliance == nullptr)
        return;
    // Takes out the entry but not the object, which belongs to the smart pointer by now and is
    // deleted when this method returns, after the last observer was called.
    m_appliances.RemoveKey(id);
    Notify([&](CDMCommObserver* o) { o->OnApplianceRemoved(appliance.get()); });
}

void CDMComm::OnApplianceCompetitors(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        int32_t transponder = 0;
        std::array<std::string, 19> texts;
        message.Read(transponder);
        // A record is the transponder and all its texts; the check below drops it as a whole when
        // one is missing. A count of 3 with the third record cut short gives two lines.
        for (std::string& text : texts)
            message.ReadText(text);
        if (message.IsReadFailed())
            break;
        lines.push_back(CompetitorLine(transponder, texts));
    }
    Notify([&](CDMCommObserver* o) { o->OnApplianceCompetitors(lines); });
}

namespace {

// A comma, a double quote or a line break would split or shift the columns.
std::string CsvField(const std::string& text)
{
    // An empty text also comes back unchanged and leaves an empty column, so the later columns
    // keep their places.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        // For example, a"b,c becomes "a""b,c".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

// The line has 18 columns: six texts, the main transponder as the seventh, then eleven more texts.
// Whoever splits it relies on these positions, so a column added or moved here shifts what
// observers read.
std::string CDMComm::CompetitorLine(int32_t mainTransponder, const std::array<std::string, 19>& texts)
{
    // Texts 8 and 9 (third transponder, points) are not part of the line.
    static constexpr int kBefore[] = {1, 4, 2, 3, 5, 6};
    // The numbers count the texts from 1, hence the n - 1 in the loops.
    static constexpr int kAfter[] = {7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    std::string line;
    for (int n : kBefore)
        line += CsvField(texts[n - 1]) + ',';
    // The texts before the number each bring a comma behind them and the texts after it one in
    // front, so the line neither starts nor ends with a separator of its own. A number needs no
    // quoting.
    line += std::to_string(mainTransponder);
    for (int n : kAfter)
        line += ',' + CsvField(texts[n - 1]);
    return line;
}

// --- I/O terminals --------------------------------------------------------------------------

void CDMComm::OnIOTerminalList(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    // This list replaces the held terminals instead of merging. Pointers from before are invalid
    // from here on, so observers have to fetch theirs again on OnIOTerminalsLoaded.
    m_ioTerminals.RemoveAll();
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        auto terminal = std::make_unique<CDMIOTerminal>();
        if (!terminal->Read(message))
            break;
        // Copied out before the release, after which the smart pointer no longer leads to the
        // terminal.
        const uint32_t id = terminal->m_id;
        // When an id occurs twice in the list, the first terminal stays and the second is deleted
        // at the end of the round.
        if (m_ioTerminals.Lookup(id) == nullptr)
            m_ioTerminals.SetAt(id, terminal.release());
    }
    Notify([](CDMCommObserver* o) { o->OnIOTerminalsLoaded(); });
}

void CDMComm::OnIOTerminalAdded(CMessage& message)
{
    auto terminal = std::make_unique<CDMIOTerminal>();
    if (!terminal->Read(message))
        return;
    // A repeated id keeps the stored terminal, the one observers may hold.
    CDMIOTerminal* stored = m_ioTerminals.Lookup(terminal->m_id);
    if (stored == nullptr) {
        stored = terminal.get();
        // The id is taken through stored, not through terminal: the order in which arguments are
        // evaluated is not fixed, and terminal may already be empty after the release.
        m_ioTerminals.SetAt(stored->m_id, terminal.release());
    }
    // For a repeated id the values just read are dropped, and observers are handed the stored
    // terminal with its old ones.
    Notify([&](CDMCommObserver* o) { o->OnIOTerminalAdded(stored); });
}

void CDMComm::OnIOTerminalChanged(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    // Only texts are read into the held terminal. Its id, the key in the map, stays as it is, and
    // an unknown id is ignored.
    CDMIOTerminal* terminal = message.IsReadFailed() ? nullptr : m_ioTerminals.Lookup(id);
    if (terminal != nullptr && terminal->ReadTexts(message))
        Notify([&](CDMCommObserver* o) { o->OnIOTerminalChanged(terminal); });
}

void CDMComm::OnIOTerminalRemoved(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    // The same order as for an appliance: take ownership, remove the entry, then tell. An observer
    // that looks the id up during the call no longer finds it, while the pointer it was given is
    // still good.
    std::unique_ptr<CDMIOTerminal> terminal(m_ioTerminals.Lookup(id));
    if (terminal == nullptr)
        return;
    m_ioTerminals.RemoveKey(id);
    Notify([&](CDMCommObserver* o) { o->OnIOTerminalRemoved(terminal.get()); });
}

}  // namespace ravelo
