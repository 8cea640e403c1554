// The decoder-manager client on the test thread: binding to one module 3,
// registration, reset, the mirror that the manager's messages build, and
// the notification walk.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "tests/views/DMCommFixture.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

// Expected routes are built by the same Route that formats the sent ones, so a change of the
// format cannot set the two sides apart.
std::string At(uint16_t type, uint16_t module, uint32_t kernel, int64_t computer)
{
    CMessage m(type, module, kernel, computer);
    return Route(m);
}

// The wire numbers of both protocols, pinned here once.
TEST(DMMessagesTest, WireNumbers)
{
    // Most other tests use the constants for what they deliver and for what they expect, so a
    // shifted number would move both sides together and go unnoticed there. The literals on the
    // right are what has to stay fixed.
    const std::vector<std::pair<uint16_t, int>> numbers = {
        {DM_REGISTER, 16},
        {DM_UNREGISTER, 17},
        {DM_REGISTRATION_REFUSED, 18},
        {DM_DECODER_REFRESH, 22},
        {DM_PORT_LIST, 32},
        {DM_PORT_ADD, 33},
        {DM_PORT_MODIFY, 34},
        {DM_PORT_DELETE, 35},
        {DM_MANUAL_SYNC, 37},
        {DM_DECODER_LIST, 64},
        {DM_DECODER_ADD, 65},
        {DM_DECODER_MODIFY, 66},
        {DM_DECODER_CONNECT, 67},
        {DM_DECODER_POWER_OFF, 68},
        {DM_DECODER_RESET, 69},
        {DM_DECODER_SYNC, 71},
        {DM_DECODER_CLEAR_MEMORY, 72},
        {DM_PINGBOX_LIST, 74},
        {DM_PINGBOX_ADD, 75},
        {DM_PINGBOX_MODIFY, 76},
        {DM_DECODER_DELETE, 78},
        {DM_PASSINGS, 80},
        {DM_STATUS, 81},
        {DM_RESTORE_LIST, 82},
        {DM_RESTORE, 83},
        {DM_MESSAGE_84, 84},
        {DM_SWITCH_FIRMWARE, 87},
        {DM_NOTICE_90, 90},
        {DM_NOTICE_91, 91},
        {DM_PASSING, 92},
        {DM_INCOMPATIBLE_TRANSPONDERS, 93},
        {DM_RESTORE_PASSINGS, 94},
        {DM_DECODER_DISPLAY, 112},
        {DM_DECODER_DISPLAY_DATA, 113},
        {DM_TIME_BASE, 256},
        {DM_MESSAGE_274, 274},
        {DM_MESSAGE_275, 275},
        {DM_CONNECTION_SETTINGS, 288},
        {DM_APPLIANCE_LIST, 289},
        {DM_APPLIANCE_ADD, 290},
        {DM_APPLIANCE_MODIFY, 291},
        {DM_APPLIANCE_DELETE, 292},
        {DM_CONNECTION_STATE, 293},
        {DM_APPLIANCE_CONNECT, 294},
        {DM_APPLIANCE_DISCONNECT, 295},
        {DM_APPLIANCE_COMPETITORS_REQUEST, 296},
        {DM_APPLIANCE_COMPETITORS, 297},
        {DM_WRITE_TRANSLATIONS, 304},
        {DM_IMPORT_TRANSPONDERS, 305},
        {DM_MANAGER_VALUE, 306},
        {DM_EVENT_SETTING, 307},
        {DM_TRACK_DATA_REQUEST, 309},
        {DM_TRACK_DATA, 310},
        {DM_LOOP_TRIGGER, 313},
        {DM_TRANSLATIONS_WRITTEN, 320},
        {DM_MANUAL_PASSING, 321},
        {DM_SET_IO_EVENT_SETTINGS, 324},
        {DM_IO_EVENT_SETTINGS, 325},
        {DM_IO_TERMINAL_LIST, 327},
        {DM_IO_TERMINAL_ADD, 328},
        {DM_IO_TERMINAL_MODIFY, 329},
        {DM_IO_TERMINAL_DELETE, 336},
        {DM_OPERATOR_MESSAGE, 337},
        {DM_INSERT_MANUAL_EVENT, 338},
        {DM_UPDATE_MANUAL_EVENT, 339},
        {DM_MANUAL_EVENT, 340},
        {DM_RESTORE_DONE, 341},
        {N6_SET_EXPORT_SWITCH, 596},
        {N6_EXPORT_SWITCH, 599},
    };
    for (const auto& [name, wire] : numbers)
        EXPECT_EQ(name, wire);
    EXPECT_EQ(DECODER_MANAGER_MODULE, 3);
    EXPECT_EQ(N6_DATA_MANAGER_MODULE, 19);
    EXPECT_EQ(DM_CLIENT_PROTOCOL, 0x01000005u);
}

// --- Binding -----------------------------------------------------------------------

struct SModuleEvent {
    uint16_t module;
    uint32_t kernel;
    int64_t computer;
    uint32_t up;
};

constexpr SModuleEvent Up(int64_t computer, uint32_t kernel = kManagerKernel)
{
    return {DECODER_MANAGER_MODULE, kernel, computer, 1};
}
constexpr SModuleEvent Down(int64_t computer, uint32_t kernel = kManagerKernel)
{
    return {DECODER_MANAGER_MODULE, kernel, computer, 0};
}

// Events that set the scene, the one event under test, and what it must send, notify and leave
// bound.
struct SBindingCase {
    const char* name;
    std::vector<SModuleEvent> before;  // their sends and notifications are not checked
    SModuleEvent event;
    Lines sent;
    Lines log;
    int64_t boundAfter;
};

// Makes a failing case print its name instead of the bytes of the struct.
void PrintTo(const SBindingCase& c, std::ostream* os) { *os << c.name; }

class DMBindingTest : public DMCommFixture, public ::testing::WithParamInterface<SBindingCase> {};

const std::string kRegister = At(DM_REGISTER, 3, kManagerKernel, kElsewhere);

TEST_P(DMBindingTest, EventAndItsEffect)
{
    const SBindingCase& c = GetParam();
    for (const SModuleEvent& e : c.before)
        m_comm.OnModuleChanged(e.module, e.kernel, e.computer, e.up);
    // Drops what the preparing events caused, so that the comparison below sees the effect of the
    // last event alone.
    Clear();
    m_comm.OnModuleChanged(c.event.module, c.event.kernel, c.event.computer, c.event.up);
    EXPECT_EQ(Routes(), c.sent);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(m_comm.GetBoundComputer(), c.boundAfter);
    for (const CMessage* m : m_sent.Messages()) {
        // A registration carries the client's protocol number, in little-endian order. The other
        // messages of this table, the farewell and the question to all modules, are empty.
        if (m->GetType() == DM_REGISTER)
            EXPECT_EQ(Hex(m->GetData(), m->GetLength()), "05000001");  // the protocol word 0x01000005
        else
            EXPECT_EQ(m->GetLength(), 0u) << m->GetType();
    }
}

// Differs from kManagerKernel, so a route shows which of the two managers a message went to.
constexpr uint32_t kLocalKernel = 4200;
const int64_t kUnbound = CDMComm::kUnboundComputer;

// The first manager binds whatever its computer. A local one takes over from a remote one:
// farewell to the old first, then registration with the new, and no question to all modules. A
// remote one never displaces a bound one, nor does another process on the bound computer. Going
// down counts only if computer and kernel both match, so kernel 9999 changes nothing while 4100 is
// bound. After a real loss the client resets and asks all modules.
INSTANTIATE_TEST_SUITE_P(
    Cases, DMBindingTest,
    ::testing::Values(
        SBindingCase{"first_remote_binds", {}, Up(kElsewhere), {At(16, 3, kManagerKernel, kElsewhere)}, {}, kElsewhere},
        SBindingCase{"first_local_binds",
                     {},
                     Up(kTestComputer, kLocalKernel),
                     {At(16, 3, kLocalKernel, kTestComputer)},
                     {},
                     kTestComputer},
        SBindingCase{"local_takes_over",
                     {Up(kElsewhere)},
                     Up(kTestComputer, kLocalKernel),
                     {At(17, 3, kManagerKernel, kElsewhere), At(16, 3, kLocalKernel, kTestComputer)},
                     {"Reset"},
                     kTestComputer},
        SBindingCase{
            "remote_never_replaces_local", {Up(kTestComputer, kLocalKernel)}, Up(kElsewhere), {}, {}, kTestComputer},
        SBindingCase{"second_remote_changes_nothing", {Up(kElsewhere)}, Up(0x0000EE0000EE00EEll), {}, {}, kElsewhere},
        SBindingCase{
            "bound_computer_again_changes_nothing", {Up(kElsewhere)}, Up(kElsewhere, 9999), {}, {}, kElsewhere},
        SBindingCase{"other_module_ignored", {}, {4, kManagerKernel, kElsewhere, 1}, {}, {}, kUnbound},
        SBindingCase{"down_elsewhere_changes_nothing",
                     {Up(kTestComputer, kLocalKernel)},
                     Down(kElsewhere),
                     {},
                     {},
                     kTestComputer},
        SBindingCase{
            "down_of_another_process_changes_nothing", {Up(kElsewhere)}, Down(kElsewhere, 9999), {}, {}, kElsewhere},
        SBindingCase{"down_of_bound_remote_resets",
                     {Up(kElsewhere)},
                     Down(kElsewhere),
                     {At(ALL_MODULES, 0, 0, 0)},
                     {"Reset"},
                     kUnbound},
        SBindingCase{"down_of_bound_local_resets",
                     {Up(kTestComputer, kLocalKernel)},
                     Down(kTestComputer, kLocalKernel),
                     {At(ALL_MODULES, 0, 0, 0)},
                     {"Reset"},
                     kUnbound},
        SBindingCase{"down_while_unbound_changes_nothing", {}, Down(kElsewhere), {}, {}, kUnbound}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DMCommFixture, RegistrationReplySendsTheEightRequestsEachTime)
{
    m_comm.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere, 1);
    // Being bound is not enough: the client counts as registered only when the manager has
    // answered.
    EXPECT_FALSE(m_comm.IsRegistered());
    Clear();
    // The order is part of the expectation: ports come before decoders, and the connection
    // settings, 288, are asked for after the appliances, 289.
    const Lines requests = {
        At(32, 3, kManagerKernel, kElsewhere),  At(64, 3, kManagerKernel, kElsewhere),
        At(74, 3, kManagerKernel, kElsewhere),  At(82, 3, kManagerKernel, kElsewhere),
        At(289, 3, kManagerKernel, kElsewhere), At(288, 3, kManagerKernel, kElsewhere),
        At(293, 3, kManagerKernel, kElsewhere), At(327, 3, kManagerKernel, kElsewhere),
    };
    // The second round answers a client that is registered already; it must ask for everything
    // again just as the first time.
    for (int round = 0; round < 2; ++round) {
        // The first word becomes the manager value. The text behind it is not read and must not
        // disturb the reply.
        Deliver(DM_REGISTER, [](CMessage& m) { m.Write(uint32_t{0x77}).WriteText("ignored"); });
        EXPECT_EQ(Routes(), requests);
        EXPECT_EQ(Log(), Lines{"Registered"});
        EXPECT_TRUE(m_comm.IsRegistered());
        EXPECT_EQ(m_comm.GetManagerValue(), 0x77u);
        Clear();
    }
}

TEST_F(DMCommFixture, RefusedRegistrationStaysBoundAndUnregistered)
{
    m_comm.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere, 1);
    Clear();
    Deliver(DM_REGISTRATION_REFUSED);
    EXPECT_EQ(Log(), Lines{"RegistrationRefused"});
    EXPECT_TRUE(Routes().empty());
    // The refusal does not end the binding, so the client sends nothing more and does not look for
    // another manager.
    EXPECT_TRUE(m_comm.IsBound());
    EXPECT_FALSE(m_comm.IsRegistered());
}

// 17 from the manager resets the mirror but not the restore lists, the
// connect value or the value of 306, and asks the kernel again.
TEST_F(DMCommFixture, ResetByTheManager)
{
    Register();
    // Fills each part of the state with something other than its reset value, so that what is
    // cleared and what is kept can be told apart afterwards.
    Deliver(DM_DECODER_LIST, DecoderList({1}));
    Deliver(DM_PORT_ADD, [](CMessage& m) { Bytes(m, Golden("dm_port.bin")); });
    Deliver(DM_CONNECTION_SETTINGS, [](CMessage& m) {
        // The order on the wire is name, host, settings value, user, password, connected,
        // appliance in use and connect value. The last three are 1, 2 and 3 here, which makes a
        // mix-up visible.
        m.WriteText("A")
            .WriteText("h")
            .Write(uint32_t{1})
            .WriteText("u")
            .WriteText("")
            .Write(uint32_t{1})
            .Write(uint32_t{2})
            .Write(uint32_t{3});
    });
    Deliver(DM_CONNECTION_STATE, [](CMessage& m) { m.Write(uint32_t{4}); });
    Deliver(DM_MANAGER_VALUE, [](CMessage& m) { m.Write(uint32_t{306}); });
    Deliver(DM_RESTORE_LIST, [](CMessage& m) {
        m.Write(uint32_t{1});
        CBasePassing(10).Serialize(m, false);  // the id first
    });
    // The messages above were noted too; only the reset itself is to be compared.
    Clear();

    Deliver(DM_UNREGISTER);
    EXPECT_EQ(Log(), Lines{"Reset"});
    // The question goes to all modules with kernel and computer 0, because no manager is bound any
    // more.
    EXPECT_EQ(Routes(), Lines{At(ALL_MODULES, 0, 0, 0)});
    EXPECT_FALSE(m_comm.IsBound());
    EXPECT_FALSE(m_comm.IsRegistered());
    EXPECT_EQ(m_comm.GetBoundKernel(), CDMComm::kUnboundKernel);
    EXPECT_EQ(m_comm.GetDecoderCount(), 0);
    EXPECT_EQ(m_comm.GetDecoderAt(0), nullptr);
    EXPECT_EQ(m_comm.GetPort(7), nullptr);
    EXPECT_EQ(m_comm.GetConnectionState(), 0u);
    // Values without content go back to 0xFFFFFFFF and not to 0, whereas the two states,
    // connection state and connected, go back to 0.
    EXPECT_EQ(m_comm.GetTimeBase().m_reserved, 0xFFFFFFFFu);
    EXPECT_EQ(m_comm.GetTimeBase().m_label, "");
    const SDMConnectionSettings& s = m_comm.GetConnectionSettings();
    EXPECT_EQ(s.m_name, "");
    EXPECT_EQ(s.m_settingsValue, 0xFFFFFFFFu);
    EXPECT_EQ(s.m_applianceInUse, 0xFFFFFFFFu);
    EXPECT_EQ(s.m_connected, 0u);
    // These three outlive the reset: the connect value 3, the reported value 306 and the one
    // restore candidate.
    EXPECT_EQ(s.m_connectValue, 3u);
    EXPECT_EQ(m_comm.GetReportedValue(), 306u);
    EXPECT_EQ(m_comm.GetRestoreCandidates().GetCount(), 1);
}

// A message of a module 3 other than the bound one would mix its state in.
TEST_F(DMCommFixture, MessagesOfAnotherInstanceAreIgnored)
{
    Register();
    // The first message differs from the bound address in the kernel only, the second in the
    // computer only, so each half of the comparison is tested alone. Had the second been accepted,
    // it would have reset the client.
    m_comm.OnMessage(*From(DM_DECODER_LIST, DecoderList({1}), kManagerKernel + 1));
    m_comm.OnMessage(*From(DM_UNREGISTER, {}, kManagerKernel, kTestComputer));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(m_comm.GetDecoderCount(), 0);
    EXPECT_TRUE(m_comm.IsRegistered());
}

TEST_F(DMCommFixture, UnknownTypeIsTraced)
{
    Register();
    // The capture begins after registration, so it holds the trace of this one message.
    DebugPrintCapture capture;
    Deliver(999);
    // 999 is 0x3E7; the two numbers in brackets are the sending module 3 and the owner 0x38.
    EXPECT_TRUE(capture.Contains("Message 0x000003E7 not implemented (0x0003 -> 0x0038)!\r\n")) << capture.Joined();
    EXPECT_TRUE(Log().empty());
}

// --- The mirror --------------------------------------------------------------------------

TEST_F(DMCommFixture, DecoderListBuildsTheMirrorAndTheTimeBase)
{
    Register();
    // The ids are out of order on purpose, so that the order of arrival and the order of the ids
    // give different results below.
    Deliver(DM_DECODER_LIST, DecoderList({3, 1, 2}));
    EXPECT_EQ(Log(), Lines{"DecodersLoaded"});
    ASSERT_EQ(m_comm.GetDecoderCount(), 3);
    std::vector<uint32_t> arrival;
    for (int i = 0; i < 3; ++i)
        arrival.push_back(m_comm.GetDecoderAt(i)->m_id);
    EXPECT_EQ(arrival, (std::vector<uint32_t>{3, 1, 2}));
    std::vector<uint32_t> byId;
    // GetNextDecoder takes no argument, so the client itself remembers the place of the walk. It
    // goes by ascending id, while GetDecoderAt counts by arrival.
    for (CDMDecoder* d = m_comm.GetFirstDecoder(); d != nullptr; d = m_comm.GetNextDecoder())
        byId.push_back(d->m_id);
    EXPECT_EQ(byId, (std::vector<uint32_t>{1, 2, 3}));
    const CDMDecoder* two = m_comm.GetDecoder(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->m_name, "RZ-Pro");
    // The name and the sync values come from two golden pieces; finding both right shows that the
    // reader stopped exactly at the end of the full form.
    EXPECT_EQ(two->m_sync.m_method, 2);
    EXPECT_EQ(two->m_sync.m_sync[2], 3'003);
    const SDMTimeBase& t = m_comm.GetTimeBase();
    // Read from behind the third record, so this also proves that the records were consumed to the
    // last byte.
    EXPECT_EQ(t.m_automatic, 1);
    EXPECT_EQ(t.m_reserved, 0x55u);
    EXPECT_EQ(t.m_utcOffset, 7200);
    EXPECT_EQ(t.m_label, "2 GMT");

    // A second list reads held decoders in place and keeps those it does not name.
    Clear();
    Deliver(DM_DECODER_LIST, DecoderList({2, 4}));
    // The same address, not just an equal decoder: pointers handed out earlier must stay usable
    // after a new list.
    EXPECT_EQ(m_comm.GetDecoder(2), two);
    EXPECT_EQ(m_comm.GetDecoderCount(), 4);
    // Decoder 4 is appended behind 3, 1 and 2, and decoder 2 keeps its place although the list
    // named it first. An index past the end gives null.
    EXPECT_EQ(m_comm.GetDecoderAt(3)->m_id, 4u);
    EXPECT_EQ(m_comm.GetDecoderAt(4), nullptr);
    EXPECT_EQ(Log(), Lines{"DecodersLoaded"});
}

// A count from outside never outruns the records the message holds.
TEST_F(DMCommFixture, ListsStopAtTheFirstRecordCutShort)
{
    Register();
    Deliver(DM_DECODER_LIST, [](CMessage& m) {
        // A million records are claimed, but one whole record follows and then the id of a second
        // with just 20 bytes of its form.
        m.Write(uint32_t{1000000}).Write(uint32_t{1});
        Bytes(m, Golden("dm_decoder_full.bin"));
        Bytes(m, Golden("dm_sync_block.bin"));
        m.Write(uint32_t{2});
        const std::vector<uint8_t> full = Golden("dm_decoder_full.bin");
        m.WriteRaw(full.data(), 20);
    });
    EXPECT_EQ(m_comm.GetDecoderCount(), 1);
    // The broken record leaves no half-filled decoder behind; the one read before it stays.
    EXPECT_EQ(m_comm.GetDecoder(2), nullptr);
    Deliver(DM_PORT_LIST, [](CMessage& m) {
        // The largest possible count, with a single port behind it. That port must be kept.
        m.Write(uint32_t{0xFFFFFFFF});
        Bytes(m, Golden("dm_port.bin"));
    });
    // A terminal has an id and two texts; here the second text is missing, so the record is cut
    // short and not kept.
    Deliver(DM_IO_TERMINAL_LIST, [](CMessage& m) { m.Write(uint32_t{0x7FFFFFFF}).Write(uint32_t{5}).WriteText("T"); });
    EXPECT_NE(m_comm.GetPort(7), nullptr);
    EXPECT_EQ(m_comm.GetIOTerminals().GetCount(), 0);
    // Each list is announced as loaded even though it ended early, so observers still learn of the
    // records that did arrive.
    EXPECT_EQ(Log(), (Lines{"DecodersLoaded", "PortsLoaded", "IOTerminalsLoaded"}));
}

TEST_F(DMCommFixture, StatusReportsKeepTheNewest200)
{
    Register();
    Deliver(DM_DECODER_LIST, DecoderList({0x00123456}));
    Clear();
    // One report more than the history holds. The running number in m_value11 tells which of them
    // was dropped.
    for (uint32_t n = 1; n <= 201; ++n) {
        Deliver(DM_STATUS, [n](CMessage& m) {
            CDMStatus s;
            s.m_decoderId = 0x00123456;
            s.m_value11 = n;
            s.Write(m);
        });
    }
    const CDMDecoder* d = m_comm.GetDecoder(0x00123456);
    ASSERT_EQ(d->GetStatusHistory().size(), 200u);
    // Report 1 is gone, so the history runs from 2 at the front to 201 at the back.
    EXPECT_EQ(d->GetStatusHistory().front().m_value11, 2u);
    EXPECT_EQ(d->GetLatestStatus()->m_value11, 201u);
    // The limit concerns the history alone: observers were told of each of the 201 reports.
    EXPECT_EQ(Log().size(), 201u);
    // A report for a decoder not held is still told.
    Clear();
    // clang-format off
    Deliver(DM_STATUS, [](CMessage& m) { Bytes(m, [] {
                                             std::vector<uint8_t> s = Golden("dm_status.bin");
                                             // The lowest byte of the decoder id comes first on
                                             // the wire, so this turns 0x00123456 into 0x00123499,
                                             // an id that is not in the mirror.
                                             s[0] = 0x99;
                                             return s;
                                         }()); });
    EXPECT_EQ(Log(), Lines{"DecoderStatus " + std::to_string(0x00123499)});
}

// The port and the two timelines that a changed decoder arrives with, and the notifications this
// must cause.
struct SDecoderChange {
    const char* name;
    uint32_t port;
    uint32_t timeline;
    uint32_t second;
    Lines log;
};

// Names the case in the output of a failed test.
void PrintTo(const SDecoderChange& c, std::ostream* os) { *os << c.name; }

class DMDecoderChangeTest : public DMCommFixture, public ::testing::WithParamInterface<SDecoderChange> {};

TEST_P(DMDecoderChangeTest, NotificationsOfAChange)
{
    Register();
    // The starting point of each case: decoder 5 on port 7 with the timelines 0x0101 and 0x0A02.
    Deliver(DM_DECODER_ADD, [](CMessage& m) {
        m.Write(uint32_t{5});
        Bytes(m, FullForm(7, 0x0101, 0x0A02));
    });
    // clang-format on
    EXPECT_EQ(Log(), Lines{"DecoderAdded 5"});
    Clear();
    const SDecoderChange& c = GetParam();
    // The whole form is sent again, so the client has to find out by comparing with the held
    // decoder what has moved.
    Deliver(DM_DECODER_MODIFY, [&](CMessage& m) {
        m.Write(uint32_t{5});
        Bytes(m, FullForm(c.port, c.timeline, c.second));
    });
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(m_comm.GetDecoder(5)->m_timelineId, c.timeline);
}

// DecoderChanged comes first in each case, and the timeline lines give the previous value: 0x0101
// is 257 and 0x0A02 is 2562. A moved port tells both timelines as changed although their numbers
// are the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, DMDecoderChangeTest,
    ::testing::Values(
        SDecoderChange{"nothing_moved", 7, 0x0101, 0x0A02, {"DecoderChanged 5"}},
        SDecoderChange{"timeline", 7, 0x0A01, 0x0A02, {"DecoderChanged 5", "DecoderTimelineChanged 5 257"}},
        SDecoderChange{
            "second_timeline", 7, 0x0101, 0x0A03, {"DecoderChanged 5", "DecoderSecondTimelineChanged 5 2562"}},
        SDecoderChange{"port",
                       8,
                       0x0101,
                       0x0A02,
                       {"DecoderChanged 5", "DecoderTimelineChanged 5 257", "DecoderSecondTimelineChanged 5 2562"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ids the mirror does not hold change nothing and notify nobody.
TEST_F(DMCommFixture, UnknownIdsChangeNothing)
{
    Register();
    // One decoder and one port are held, so the lookups below search filled lists and miss, and
    // the end of the test can check that neither was touched.
    Deliver(DM_DECODER_LIST, DecoderList({1}));
    Deliver(DM_PORT_ADD, [](CMessage& m) { Bytes(m, Golden("dm_port.bin")); });
    Clear();
    const uint32_t absent = 0x0BADBAD0;
    const auto id = [absent](CMessage& m) { m.Write(absent); };
    Deliver(DM_PORT_MODIFY, [&](CMessage& m) {
        std::vector<uint8_t> port = Golden("dm_port.bin");
        // The port record begins with its id, so the first four bytes are enough to make it a port
        // nobody holds.
        std::memcpy(port.data(), &absent, 4);
        Bytes(m, port);
    });
    Deliver(DM_PORT_DELETE, id);
    Deliver(DM_DECODER_MODIFY, [&](CMessage& m) {
        m.Write(absent);
        Bytes(m, Golden("dm_decoder_full.bin"));
    });
    Deliver(DM_DECODER_SYNC, [&](CMessage& m) {
        m.Write(absent);
        Bytes(m, Golden("dm_sync_block.bin"));
    });
    // Ping boxes are found by a text key and appliances by a 64-bit id, so both need an absent key
    // of their own kind.
    Deliver(DM_PINGBOX_MODIFY, [](CMessage& m) {
        m.WriteText("Nobody");
        Bytes(m, Golden("dm_pingbox_body.bin"));
    });
    Deliver(DM_APPLIANCE_MODIFY, [](CMessage& m) {
        m.Write(uint64_t{42});
        Bytes(m, Golden("dm_appliance_body.bin"));
    });
    Deliver(DM_APPLIANCE_DELETE, [](CMessage& m) { m.Write(uint64_t{42}); });
    Deliver(DM_IO_TERMINAL_MODIFY, [&](CMessage& m) { m.Write(absent).WriteText("a").WriteText("b"); });
    Deliver(DM_IO_TERMINAL_DELETE, id);
    // The text behind the check is evaluated only when it fails, that is when the log has a first
    // line to show.
    EXPECT_TRUE(Log().empty()) << Log().front();
    // An unknown id does not make the client ask for the list again either.
    EXPECT_TRUE(Routes().empty());
    EXPECT_EQ(m_comm.GetDecoderCount(), 1);
    EXPECT_NE(m_comm.GetPort(7), nullptr);
}

// A record that arrives again for an id or key already held is read into
// the held object: observers may still hold it from earlier notifications.
TEST_F(DMCommFixture, RepeatedIdsAndKeysKeepTheHeldObject)
{
    Register();
    // Gives a function that writes the golden port with another TCP port. Its offset is 37, where
    // the last 12 bytes counted are the host 192.168.1.23.
    const auto port = [](uint32_t tcpPort) {
        return [tcpPort](CMessage& m) {
            // After id, type, active, value 3, serial port, baud rate, the three
            // serial bytes and the host text.
            constexpr size_t kTcpPortAt = 4 + 1 + 4 + 4 + 1 + 4 + 3 + 4 + 12;
            std::vector<uint8_t> bytes = Golden("dm_port.bin");
            std::memcpy(&bytes[kTcpPortAt], &tcpPort, 4);
            Bytes(m, bytes);
        };
    };
    Deliver(DM_PORT_ADD, port(5409));
    // This pointer is compared after each repetition. A client that replaced the object would fail
    // here, and observers would be left with a pointer to a deleted port.
    CDMPort* held = m_comm.GetPort(7);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_tcpPort, 5409u);
    Deliver(DM_PORT_ADD, port(6001));
    EXPECT_EQ(m_comm.GetPort(7), held);
    EXPECT_EQ(held->m_tcpPort, 6001u);
    // The list has to behave like the single message: the count goes first, then the same record
    // with a third number.
    Deliver(DM_PORT_LIST, [&](CMessage& m) {
        m.Write(uint32_t{1});
        port(6002)(m);
    });
    EXPECT_EQ(m_comm.GetPort(7), held);
    EXPECT_EQ(held->m_tcpPort, 6002u);

    // Does the same for a ping box. Its strength is a 16-bit value at offset 4 + 24 + 2 = 30 of
    // the body.
    const auto box = [](uint16_t strength) {
        return [strength](CMessage& m) {
            m.WriteText("Loop 1");
            std::vector<uint8_t> body = Golden("dm_pingbox_body.bin");
            std::memcpy(&body[4 + 8 * 3 + 2], &strength, 2);
            Bytes(m, body);
        };
    };
    Deliver(DM_PINGBOX_ADD, box(10));
    // The key is the name with the hardware address of the body directly behind it, without a
    // separator: "Loop 1" and "02-7A-3C-12-34-56".
    const std::string key = "Loop 102-7A-3C-12-34-56";
    CDMPingBox* heldBox = m_comm.GetPingBoxes().Lookup(key);
    ASSERT_NE(heldBox, nullptr);
    Deliver(DM_PINGBOX_ADD, box(11));
    EXPECT_EQ(m_comm.GetPingBoxes().Lookup(key), heldBox);
    EXPECT_EQ(heldBox->m_strength, 11);
    Deliver(DM_PINGBOX_LIST, [&](CMessage& m) {
        // The count of this list is signed, unlike those of the decoder and port lists.
        m.Write(int32_t{1});
        box(12)(m);
    });
    EXPECT_EQ(m_comm.GetPingBoxes().Lookup(key), heldBox);
    EXPECT_EQ(heldBox->m_strength, 12);
    Deliver(DM_PINGBOX_MODIFY, box(13));
    EXPECT_EQ(heldBox->m_strength, 13);
    // Add, add again, list and modify have all met the same box, so there is still one.
    EXPECT_EQ(m_comm.GetPingBoxes().GetCount(), 1);

    // Builds an appliance record whose name alone varies, so the name shows whether the second
    // record was read into the held object.
    const auto appliance = [](const std::string& name) {
        return
            [name](CMessage& m) { m.Write(uint64_t{0xA0000001}).WriteText(name).Write(uint32_t{1}).Write(uint8_t{2}); };
    };
    Deliver(DM_APPLIANCE_ADD, appliance("first"));
    CKORAppliance* heldAppliance = m_comm.GetAppliances().Lookup(0xA0000001);
    ASSERT_NE(heldAppliance, nullptr);
    Deliver(DM_APPLIANCE_ADD, appliance("second"));
    EXPECT_EQ(m_comm.GetAppliances().Lookup(0xA0000001), heldAppliance);
    EXPECT_EQ(heldAppliance->m_name, "second");

    // A repeated terminal keeps the stored one and hands that one on.
    Deliver(DM_IO_TERMINAL_ADD, [](CMessage& m) { m.Write(uint32_t{3}).WriteText("stored").WriteText("x"); });
    CDMIOTerminal* heldTerminal = m_comm.GetIOTerminals().Lookup(3);
    Deliver(DM_IO_TERMINAL_ADD, [](CMessage& m) { m.Write(uint32_t{3}).WriteText("later").WriteText("y"); });
    EXPECT_EQ(m_comm.GetIOTerminals().Lookup(3), heldTerminal);
    // Terminals differ from the other kinds: the second record's texts are dropped, and the first
    // ones stay. Observers get the stored object with its old name.
    EXPECT_EQ(heldTerminal->m_name, "stored");
    EXPECT_EQ(Log().back(), "IOTerminalAdded 3 stored");
}

TEST_F(DMCommFixture, RemovedObjectsAreToldWhileStillValid)
{
    // Looks at the client from inside the notification, which the log of the fixture's observer
    // cannot show.
    struct SCheck : RecordingObserver {
        CDMComm* comm = nullptr;
        void OnPortRemoved(CDMPort* p) override
        {
            // Reads the host from the object itself and looks its id up in the client; " held"
            // would appear if the port were still in the mirror.
            Note("removed " + p->m_host + (comm->GetPort(p->m_id) ? " held" : ""));
        }
    } check;
    check.comm = &m_comm;
    check.AttachComm(&m_comm);
    Register();
    Deliver(DM_PORT_ADD, [](CMessage& m) { Bytes(m, Golden("dm_port.bin")); });
    Deliver(DM_PORT_DELETE, [](CMessage& m) { m.Write(uint32_t{7}); });
    // No " held" at the end: the port has left the mirror before observers are told but is deleted
    // only afterwards, so they can still read it while a lookup already fails.
    EXPECT_EQ(check.log.back(), "removed 192.168.1.23");
    EXPECT_EQ(m_comm.GetPort(7), nullptr);
    EXPECT_EQ(Log().back(), "PortRemoved 7");
}

TEST_F(DMCommFixture, TerminalListKeepsTheFirstOfARepeatedId)
{
    Register();
    // Held before the list arrives and not named in it.
    Deliver(DM_IO_TERMINAL_ADD, [](CMessage& m) { m.Write(uint32_t{9}).WriteText("old").WriteText(""); });
    Deliver(DM_IO_TERMINAL_LIST, [](CMessage& m) {
        m.Write(uint32_t{3});
        m.Write(uint32_t{2}).WriteText("first").WriteText("a");
        m.Write(uint32_t{1}).WriteText("one").WriteText("b");
        m.Write(uint32_t{2}).WriteText("again").WriteText("c");
    });
    // Three records but two ids: the second record for id 2 is read and dropped, and the one for
    // id 1 between them is kept.
    EXPECT_EQ(m_comm.GetIOTerminals().GetCount(), 2);
    EXPECT_EQ(m_comm.GetIOTerminals().Lookup(2)->m_name, "first");
    // This list replaces what was held, whereas a decoder list keeps the decoders it does not
    // name.
    EXPECT_EQ(m_comm.GetIOTerminals().Lookup(9), nullptr);
    Deliver(DM_IO_TERMINAL_MODIFY, [](CMessage& m) { m.Write(uint32_t{1}).WriteText("renamed").WriteText("z"); });
    // A change does overwrite the texts, unlike a repeated add.
    EXPECT_EQ(m_comm.GetIOTerminals().Lookup(1)->m_secondText, "z");
    EXPECT_EQ(Log().back(), "IOTerminalChanged 1");
}

// The appliance password never reaches the observers or the mirror.
TEST_F(DMCommFixture, ConnectionSettingsWithoutThePassword)
{
    Register();
    // Collects the debug output while the message is handled, so the check at the end covers the
    // traces as well.
    DebugPrintCapture capture;
    Deliver(DM_CONNECTION_SETTINGS, [](CMessage& m) {
        m.WriteText("Box")
            .WriteText("10.0.0.5")
            .Write(uint32_t{0x44})
            .WriteText("admin")
            .WriteText("s3cret!")
            .Write(uint32_t{1})
            .Write(uint32_t{0xA0000001})
            .Write(uint32_t{6});
    });
    // The empty brackets stand for the password. The appliance in use, 0xA0000001, appears in
    // decimal as 2684354561.
    EXPECT_EQ(Log(), Lines{"ConnectionSettings Box 10.0.0.5 admin [] 1 2684354561 6"});
    const SDMConnectionSettings& s = m_comm.GetConnectionSettings();
    EXPECT_EQ(s.m_settingsValue, 0x44u);
    EXPECT_EQ(s.m_userName, "admin");
    // The field exists in the settings but stays empty; the values read after the password are
    // right, so it was skipped and not left unread.
    EXPECT_EQ(s.m_password, "");
    EXPECT_EQ(s.m_connectValue, 6u);
    EXPECT_FALSE(capture.Contains("s3cret"));
}

TEST_F(DMCommFixture, PassingsAndRestoreCandidates)
{
    Register();
    // Writes a count and one record for each id. The two are given separately so that the count
    // can claim more than follows.
    const auto passings = [](uint32_t count, std::vector<uint32_t> ids) {
        return [count, ids](CMessage& m) {
            m.Write(count);
            for (uint32_t id : ids) {
                CBasePassing p(id);
                p.m_utcTime = 1'000'000 * id;
                p.Serialize(m, false);  // the id first
            }
        };
    };
    Deliver(DM_PASSINGS, [&](CMessage& m) {
        // DM_PASSINGS has a word in front of the count, which the restore list further down does
        // not have.
        m.Write(uint32_t{0xFFFFFFFF});
        passings(0, {})(m);
    });
    Deliver(DM_PASSINGS, [&](CMessage& m) {
        m.Write(uint32_t{0xFFFFFFFF});
        passings(3, {4, 5})(m);  // the count claims one more than there is
    });
    // An empty list is still told, and the list that is one short delivers the two passings it
    // has.
    EXPECT_EQ(Log(), (Lines{"Passings", "Passings 4 5"}));

    // Notes the time of day of a single passing, a value the ordinary log line leaves out.
    struct STime : RecordingObserver {
        void OnPassing(CBasePassing* p) override { Note(std::to_string(p->m_timeOfDay)); }
    } time;
    time.AttachComm(&m_comm);
    Deliver(DM_PASSING, [](CMessage& m) {
        CBasePassing p(8);
        // Only the UTC time is set here; the time of day seen by the observer must have been
        // worked out by the client while reading.
        p.m_utcTime = 7'000'000;
        p.Serialize(m, false);
    });
    EXPECT_EQ(time.log, Lines{"7000000"});  // from the UTC time

    Clear();
    Deliver(DM_RESTORE_LIST, passings(2, {11, 12}));
    EXPECT_EQ(Log(), Lines{"RestorePassings"});
    ASSERT_EQ(m_comm.GetRestoreCandidates().GetCount(), 2);
    m_comm.QueueRestorePassing(m_comm.GetRestoreCandidates().GetAt(1));
    // Queueing moves the passing: one of the two is left as a candidate and one waits in the
    // queue.
    EXPECT_EQ(m_comm.GetRestoreCandidates().GetCount(), 1);
    EXPECT_EQ(m_comm.GetRestoreQueue().GetCount(), 1);
    Clear();
    // An empty list replacing held passings is told (observers point into the list); a second
    // one changes nothing and is not.
    Deliver(DM_RESTORE_LIST, passings(0, {}));
    EXPECT_EQ(Log(), Lines{"RestorePassings"});
    EXPECT_EQ(m_comm.GetRestoreCandidates().GetCount(), 0);
    // A new list from the manager also discards what was queued but not yet committed.
    EXPECT_EQ(m_comm.GetRestoreQueue().GetCount(), 0);
    Clear();
    Deliver(DM_RESTORE_LIST, passings(0, {}));
    EXPECT_TRUE(Log().empty());
}

TEST_F(DMCommFixture, ValuesPassedOn)
{
    Register();
    Deliver(DM_MESSAGE_84, [](CMessage& m) { m.Write(uint32_t{1}).Write(uint32_t{2}).Write(uint32_t{3}); });
    // One record with its fields numbered in order; the same type follows with the record broken
    // off after the third field.
    Deliver(DM_NOTICE_90, [](CMessage& m) {
        m.Write(uint32_t{90}).Write(uint32_t{0}).Write(uint16_t{1}).Write(int64_t{2}).Write(int64_t{3});
        m.Write(uint16_t{4})
            .Write(int64_t{5})
            .Write(uint32_t{6})
            .Write(uint32_t{7})
            .Write(uint32_t{8})
            .Write(uint32_t{9});
    });
    Deliver(DM_NOTICE_90, [](CMessage& m) { m.Write(uint32_t{91}).Write(uint32_t{0}).Write(uint16_t{1}); });
    Deliver(DM_INCOMPATIBLE_TRANSPONDERS,
            [](CMessage& m) { m.Write(uint32_t{2}).Write(uint32_t{7}).Write(uint32_t{8}); });
    Deliver(DM_DECODER_DISPLAY_DATA, [](CMessage& m) { m.Write(uint32_t{5}).WriteText("LCD"); });
    Deliver(DM_MESSAGE_274, [](CMessage& m) { m.Write(uint8_t{1}).Write(uint32_t{2}); });
    // A negative number, so that a reader taking the value as unsigned would show.
    Deliver(DM_MESSAGE_275, [](CMessage& m) { m.Write(uint32_t{3}).Write(int64_t{-4}); });
    Deliver(DM_CONNECTION_STATE, [](CMessage& m) { m.Write(uint32_t{2}); });
    Deliver(DM_MANAGER_VALUE, [](CMessage& m) { m.Write(uint32_t{306}); });
    Deliver(DM_TRACK_DATA, [](CMessage& m) { m.WriteText("abc"); });
    Deliver(DM_LOOP_TRIGGER, [](CMessage& m) { Bytes(m, Golden("dm_loop_trigger.bin")); });
    Deliver(DM_TRANSLATIONS_WRITTEN, [](CMessage& m) { m.Write(uint32_t{12}); });
    Deliver(DM_IO_EVENT_SETTINGS, [](CMessage& m) {
        // The values run from 1 to 8, so the noted line must end in "1 8".
        m.Write(uint32_t{3}).Write(uint32_t{1});
        for (uint32_t f = 1; f <= 8; ++f)
            m.Write(f);
    });
    Deliver(DM_OPERATOR_MESSAGE, [](CMessage& m) { m.WriteText("Hello"); });
    Deliver(DM_MANUAL_EVENT, [](CMessage& m) {
        // The last three bytes are 1, 0 and 7 and arrive as "101": whatever is not zero counts as
        // true.
        m.Write(int64_t{99})
            .Write(uint32_t{1})
            .Write(uint32_t{2})
            .Write(uint32_t{2})
            .Write(uint8_t{1})
            .Write(uint8_t{0})
            .Write(uint8_t{7});
    });
    Deliver(DM_RESTORE_DONE);
    Deliver(DM_TIME_BASE,
            [](CMessage& m) { m.Write(uint8_t{0}).Write(uint32_t{8}).Write(int32_t{-3600}).WriteText("-1 GMT"); });
    // Messages and lines do not match one to one. The second DM_NOTICE_90 is cut short and gives
    // no line, and the time base, sent last, is stored without a notification, so the log ends
    // with RestoreDone.
    EXPECT_EQ(Log(), (Lines{"Message84 1 2 3", "Notice90 90", "IncompatibleTransponders 2", "DecoderDisplayData 5 LCD",
                            "Message274 1 2", "Message275 3 -4", "ConnectionState 2", "ManagerValue 306", "TrackData 3",
                            "LoopTrigger 901", "TranslationsWritten 12", "IOEventSettings 3 1 1 8",
                            "OperatorMessage Hello", "ManualEvent 99 1 2 2 101", "RestoreDone"}));
    // Some values are both told and kept: these can be asked for later as well, like the time
    // base, which can only be asked for.
    EXPECT_EQ(m_comm.GetConnectionState(), 2u);
    EXPECT_EQ(m_comm.GetReportedValue(), 306u);
    EXPECT_EQ(m_comm.GetTimeBase().m_utcOffset, -3600);
    EXPECT_EQ(m_comm.GetTimeBase().m_label, "-1 GMT");
}

TEST_F(DMCommFixture, BoxesOfADecoder)
{
    Register();
    // The decoder id is the first word of the body and the flag its last byte; the rest stays as
    // in the golden file.
    const auto box = [](const std::string& name, uint32_t decoder, uint8_t flag) {
        return [=](CMessage& m) {
            std::vector<uint8_t> body = Golden("dm_pingbox_body.bin");
            std::memcpy(body.data(), &decoder, 4);
            body.back() = flag;
            m.WriteText(name);
            Bytes(m, body);
        };
    };
    Deliver(DM_PINGBOX_LIST, [&](CMessage& m) {
        // Out of alphabetical order, with one box of another decoder and one of decoder 1 without
        // the flag.
        m.Write(int32_t{4});
        box("B", 1, 0)(m);
        box("A", 1, 1)(m);
        box("C", 2, 1)(m);
        box("D", 1, 1)(m);
    });
    // A negative count stands for no records. The list is still announced, and the four boxes held
    // before stay.
    Deliver(DM_PINGBOX_LIST, [](CMessage& m) { m.Write(int32_t{-5}); });
    EXPECT_EQ(Log(), (Lines{"PingBoxesLoaded", "PingBoxesLoaded"}));
    std::vector<CDMPingBox*> boxes;
    m_comm.GetPingBoxesOfDecoder(1, false, boxes);
    // The same vector again: the call appends and does not empty it first.
    m_comm.GetPingBoxesOfDecoder(1, true, boxes);
    std::string names;
    for (const CDMPingBox* b : boxes)
        names += b->m_name;
    // The first call gives A, B and D, sorted by key, the second only those with the flag, A and
    // D. Box C belongs to decoder 2.
    EXPECT_EQ(names, "ABDAD");
}

// --- Appliance competitors ------------------------------------------------------------------

struct SCompetitorCase {
    const char* name;
    std::array<std::string, 19> texts;
    int32_t transponder;
    std::string line;
};

// Shows the name of the case rather than its 19 texts when a test fails.
void PrintTo(const SCompetitorCase& c, std::ostream* os) { *os << c.name; }

class DMCompetitorLineTest : public DMCommFixture, public ::testing::WithParamInterface<SCompetitorCase> {};

TEST_P(DMCompetitorLineTest, OneLinePerRecord)
{
    const SCompetitorCase& c = GetParam();
    Register();
    Deliver(DM_APPLIANCE_COMPETITORS, [&](CMessage& m) {
        // A count of one, then the transponder, which comes before the texts on the wire but
        // seventh in the line.
        m.Write(uint32_t{1}).Write(c.transponder);
        for (const std::string& t : c.texts)
            m.WriteText(t);
    });
    EXPECT_EQ(m_observer.competitorLines, Lines{c.line});
}

// Fills the texts with t1 to t19 and replaces those named in the set. The numbers count from 1, so
// text 18 is stored at index 17.
std::array<std::string, 19> Texts(std::initializer_list<std::pair<int, std::string>> set)
{
    std::array<std::string, 19> t;
    for (int i = 0; i < 19; ++i)
        t[static_cast<size_t>(i)] = "t" + std::to_string(i + 1);
    for (const auto& [n, text] : set)
        t[static_cast<size_t>(n - 1)] = text;
    return t;
}

// The line has 18 fields: text 4 moves up behind text 1, the transponder stands before text 7, and
// texts 8 and 9 are left out, so their comma and quote do no harm. A field with a comma, a quote
// or a line break is put in quotes, and quotes inside it are doubled. A text of 5000 characters
// must come through whole, which a line buffer of fixed size would cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, DMCompetitorLineTest,
    ::testing::Values(
        SCompetitorCase{"plain", Texts({}), -5, "t1,t4,t2,t3,t5,t6,-5,t7,t10,t11,t12,t13,t14,t15,t16,t17,t18,t19"},
        SCompetitorCase{"comma_quoted", Texts({{2, "Smith, Jr."}}), 12,
                        "t1,t4,\"Smith, Jr.\",t3,t5,t6,12,t7,t10,t11,t12,t13,t14,t15,t16,t17,t18,t19"},
        SCompetitorCase{"quote_doubled", Texts({{18, "The \"Flash\""}}), 0,
                        "t1,t4,t2,t3,t5,t6,0,t7,t10,t11,t12,t13,t14,t15,t16,t17,\"The \"\"Flash\"\"\",t19"},
        SCompetitorCase{"line_break_quoted", Texts({{10, "a\nb"}, {11, "c\rd"}}), 1,
                        "t1,t4,t2,t3,t5,t6,1,t7,\"a\nb\",\"c\rd\",t12,t13,t14,t15,t16,t17,t18,t19"},
        SCompetitorCase{"unused_texts_8_and_9", Texts({{8, "x,y"}, {9, "\""}}), 2,
                        "t1,t4,t2,t3,t5,t6,2,t7,t10,t11,t12,t13,t14,t15,t16,t17,t18,t19"},
        SCompetitorCase{"long_line_whole", Texts({{5, std::string(5000, 'g')}}), 3,
                        "t1,t4,t2,t3," + std::string(5000, 'g') + ",t6,3,t7,t10,t11,t12,t13,t14,t15,t16,t17,t18,t19"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The notification walk ----------------------------------------------------------------------

// An observer that acts on the list inside its notification.
class ActingObserver : public RecordingObserver {
public:
    // Run from inside the notification; empty means that the observer only takes notes.
    std::function<void()> onRegistered;
    void OnRegistered() override
    {
        // The note is taken before the action, so an observer that detaches itself still has its
        // own line.
        RecordingObserver::OnRegistered();
        if (onRegistered)
            onRegistered();
    }
};

TEST_F(DMCommFixture, ObserversThatDetachOrAttachDuringTheWalk)
{
    std::vector<std::string> calls;
    ActingObserver a, b, c, d, late;
    // Gives each observer its name as a prefix; late is named here too but is attached only during
    // the walk.
    for (auto [o, name] :
         {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}, std::pair{&d, "d"}, std::pair{&late, "late"}}) {
        o->prefix = std::string(name) + " ";
    }
    // Leaves the list to the four observers below, in the order in which they are attached.
    m_observer.DetachComm(&m_comm);
    a.AttachComm(&m_comm);
    b.AttachComm(&m_comm);
    c.AttachComm(&m_comm);
    d.AttachComm(&m_comm);
    // Runs once, since b is detached by it and is not told of the second registration. The client
    // has to cope with losing the observer it is just calling and the last one in its list.
    b.onRegistered = [&] {
        b.DetachComm(&m_comm);     // itself
        d.DetachComm(&m_comm);     // one still to come
        late.AttachComm(&m_comm);  // one new
    };
    m_comm.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere, 1);
    Deliver(DM_REGISTER, [](CMessage& m) { m.Write(uint32_t{1}); });
    Deliver(DM_REGISTER, [](CMessage& m) { m.Write(uint32_t{1}); });
    EXPECT_EQ(a.log, (Lines{"a Registered", "a Registered"}));
    EXPECT_EQ(b.log, Lines{"b Registered"});
    // The removal of b, just before it in the list, must not make the walk skip c.
    EXPECT_EQ(c.log, (Lines{"c Registered", "c Registered"}));
    // The observer d was taken off before its turn came, so even the first walk must not reach it.
    EXPECT_TRUE(d.log.empty());
    // Two lines, hence late was told in the very walk in which it was attached.
    EXPECT_EQ(late.log, (Lines{"late Registered", "late Registered"}));
    EXPECT_FALSE(b.IsAttachedTo(&m_comm));
}

// An observer's end detaches it; a client's end leaves its observers without it.
TEST_F(DMCommFixture, EitherSideEndingUnlinksTheOther)
{
    {
        RecordingObserver gone;
        gone.AttachComm(&m_comm);
        // Attaching twice counts once, or the observer would be told everything twice and would
        // stay linked after one detach.
        gone.AttachComm(&m_comm);
        EXPECT_EQ(m_comm.GetObserverCount(), 2);  // the fixture's and this one, once
    }
    // The observer ended without a call of DetachComm, and the client holds no pointer to it any
    // more.
    EXPECT_EQ(m_comm.GetObserverCount(), 1);
    RecordingObserver stays;
    {
        // A second client with the same owner, never bound, which ends at the closing brace while
        // its observer lives on.
        CDMComm other(&m_module);
        stays.AttachComm(&other);
        stays.AttachComm(&m_comm);
        EXPECT_EQ(stays.GetSubjectCount(), 2);
    }
    // Only the link to the ended client is gone; the one to the fixture's client remains.
    EXPECT_EQ(stays.GetSubjectCount(), 1);
    // The end of a client is not announced: the observer gets no Reset or other line from it.
    EXPECT_TRUE(stays.log.empty());
}

}  // namespace
}  // namespace ravelo::test
