// The sending half of the decoder-manager client: requests and their
// payloads, the port and decoder change sets and the restore queue that
// Commit sends.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/data/BaseTimeline.h"
#include "tests/views/DMCommFixture.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

class DMRequestsTest : public DMCommFixture {
protected:
    // Registered, with the golden decoder under id 1 (port 7) and, without a
    // port, under id 2 of the given type; the golden port 7 (host
    // 192.168.1.23) only when asked.
    void Mirror(uint32_t typeOfTwo = 23, bool withPort = false)
    {
        Register();
        Deliver(DM_DECODER_ADD, [](CMessage& m) {
            m.Write(uint32_t{1});
            Bytes(m, Golden("dm_decoder_full.bin"));
        });
        Deliver(DM_DECODER_ADD, [typeOfTwo](CMessage& m) {
            m.Write(uint32_t{2});
            // FullForm leaves the golden address in place, so both decoders have the same one, and
            // kDMNone makes this one a decoder without a port.
            std::vector<uint8_t> full = FullForm(kDMNone, 0x0101, 0x0A02);
            // 16 + 4 + 15 + 24 + 1 = 60, with the 15 bytes of the UTF-8 text counted as in
            // FullForm.
            const size_t typeAt = 4 * 4 + 4 + std::strlen("Start/Finish \u00e9") + 6 * 4 + 1;
            std::memcpy(&full[typeAt], &typeOfTwo, 4);
            Bytes(m, full);
        });
        if (withPort)
            Deliver(DM_PORT_ADD, [](CMessage& m) { Bytes(m, Golden("dm_port.bin")); });
        // Proves that the offset above hits the type and not a neighbouring field. A failure here
        // leaves Mirror only, not the test that called it.
        ASSERT_EQ(m_comm.GetDecoder(2)->m_decoderType, typeOfTwo);
        Clear();
    }
    // The port of a sent 33 or 34.
    static CDMPort SentPort(CMessage& m)
    {
        // The message was just written, so its position is at the end. Reading goes through the
        // client's own port class, and the check for remaining bytes catches a payload longer than
        // one port.
        m.Rewind();
        uint32_t id = 0;
        m.Read(id);
        CDMPort port(id);
        EXPECT_TRUE(port.ReadBody(m));
        EXPECT_EQ(m.GetRemaining(), 0u);
        return port;
    }
    void Candidates(const std::vector<std::pair<uint32_t, uint32_t>>& decoderAndTransponder)
    {
        Deliver(DM_RESTORE_LIST, [&](CMessage& m) {
            m.Write(static_cast<uint32_t>(decoderAndTransponder.size()));
            // The passings get the ids 101, 102 and so on, and the decoder passing ids 1101, 1102
            // and so on. In the payloads these appear as 4d040000 and 4e040000.
            uint32_t id = 100;
            for (const auto& [decoder, transponder] : decoderAndTransponder) {
                CBasePassing p(++id);
                p.m_decoderId = decoder;
                p.m_transponder = transponder;
                p.m_decoderPassingId = 1000 + id;
                p.Serialize(m, false);  // the id first
            }
        });
    }
};

// A decoder type and the TCP port number that a new port for such a decoder must get.
struct STcpCase {
    uint32_t decoderType;
    uint32_t tcpPort;
};

class ConnectTcpDecoderTest : public DMRequestsTest, public ::testing::WithParamInterface<STcpCase> {};

TEST_P(ConnectTcpDecoderTest, NewTcpPortForTheDecodersAddress)
{
    // No port is mirrored here, so nothing has the decoder's address yet and the client must ask
    // for a new port. The host expected below comes from the decoder's own record.
    Mirror(GetParam().decoderType);
    m_comm.ConnectTcpDecoder(2);
    ASSERT_EQ(Types(), std::vector<uint16_t>{DM_PORT_ADD});
    const CDMPort port = SentPort(*m_sent.Messages()[0]);
    EXPECT_EQ(port.m_type, CDMPort::kTypeTcp);
    EXPECT_EQ(port.m_host, "192.168.1.23");
    EXPECT_EQ(port.m_tcpPort, GetParam().tcpPort);
    EXPECT_EQ(port.m_active, 1u);
    // A port that the manager does not know yet goes out with id 0.
    EXPECT_EQ(port.m_id, 0u);
    EXPECT_EQ(CDMComm::TcpPortForDecoderType(GetParam().decoderType), GetParam().tcpPort);
}

// Types 18 and 47 share 5403. The last row, with just the top bit set, gets the same 5400 as type
// 17 and the same as a fresh port has by default. The names are built from the unsigned type
// because a test name may not contain a minus sign.
INSTANTIATE_TEST_SUITE_P(Types, ConnectTcpDecoderTest,
                         ::testing::Values(STcpCase{17, 5400}, STcpCase{18, 5403}, STcpCase{23, 5409},
                                           STcpCase{47, 5403}, STcpCase{48, 5411}, STcpCase{0x80000000u, 5400}),
                         [](const auto& info) { return "type" + std::to_string(info.param.decoderType); });

TEST_F(DMRequestsTest, ConnectTcpDecoderOnlyForAHeldDecoderWithoutPort)
{
    // Type 17 would give 5400 for a new port, so the 5409 found below can only come from the port
    // already held.
    Mirror(17, true);
    m_comm.ConnectTcpDecoder(1);  // attached to port 7 already
    m_comm.ConnectTcpDecoder(99);
    EXPECT_TRUE(Routes().empty());

    // A port for the address exists: it changes and keeps its TCP port.
    m_comm.ConnectTcpDecoder(2);
    ASSERT_EQ(Types(), std::vector<uint16_t>{DM_PORT_MODIFY});
    const CDMPort port = SentPort(*m_sent.Messages()[0]);
    EXPECT_EQ(port.m_id, 7u);
    EXPECT_EQ(port.m_tcpPort, 5409u);
    // A field the request has no interest in comes back unchanged: the message carries the whole
    // port, so a field lost on the way would be overwritten at the manager.
    EXPECT_EQ(port.m_text3, "dr\u00fcck");
}

// Commit: the new ports, the changed ports, the changed decoders, then the
// restore queue; a second Commit has nothing left to send.
TEST_F(DMRequestsTest, CommitSendsEachChangeSetOnceInOrder)
{
    Mirror(23, true);
    Candidates({{0xAB123456, 5}, {0x00000042, 0xFFFFFFFF}});
    // The second candidate is queued first, which is the order the payload must show. Queueing
    // moves a passing out of the candidates, and taking index 1 first leaves index 0 where it was.
    m_comm.QueueRestorePassing(m_comm.GetRestoreCandidates().GetAt(1));
    m_comm.QueueRestorePassing(m_comm.GetRestoreCandidates().GetAt(0));
    // Asking for the copy is enough to put the decoder into the change set; it is sent below
    // although no field of it is touched.
    CModifyDecoder* decoder = m_comm.ModifyDecoder(1);
    ASSERT_NE(decoder, nullptr);
    CModifyPort* changed = m_comm.ModifyPort(7);
    ASSERT_NE(changed, nullptr);
    changed->m_baudRate = 9600;
    // Created last but sent first: Commit orders by kind of change, not by the time it was made.
    CModifyPort* fresh = m_comm.NewPort();
    fresh->m_host = "10.0.0.9";
    // From here on only what Commit itself sends is recorded.
    Clear();

    m_comm.Commit();
    EXPECT_EQ(Types(), (std::vector<uint16_t>{DM_PORT_ADD, DM_PORT_MODIFY, DM_DECODER_MODIFY, DM_RESTORE}));
    const std::vector<CMessage*> sent = m_sent.Messages();
    EXPECT_EQ(SentPort(*sent[0]).m_host, "10.0.0.9");
    EXPECT_EQ(SentPort(*sent[1]).m_baudRate, 9600u);
    // An untouched copy sends the mirrored settings: description and value 6 too.
    EXPECT_EQ(Hex(sent[2]->GetData(), sent[2]->GetLength()),
              Hex(Golden("dm_decoder_settings.bin")).replace(0, 8, "01000000"));
    // count 2; (decoder id & 0xFFFFFF, decoder passing id) in queue order
    EXPECT_EQ(Hex(sent[3]->GetData(), sent[3]->GetLength()),
              "02000000"
              "42000000"
              "4e040000"
              "56341200"
              "4d040000");
    // Cutting the route at the @ leaves the address alone, which must be the bound manager for the
    // four messages alike.
    for (const CMessage* m : sent)
        EXPECT_EQ(Route(*m).substr(Route(*m).find('@')), "@3:4100:aa0000bb00cc");

    // What was sent is forgotten at once, without waiting for an answer of the manager. That is
    // why the second Commit below sends nothing.
    EXPECT_EQ(m_comm.GetRestoreQueue().GetCount(), 0);
    EXPECT_EQ(m_comm.GetRestoreCandidates().GetCount(), 0);
    EXPECT_TRUE(m_comm.GetPortList().GetChanges().IsEmpty());
    EXPECT_TRUE(m_comm.GetDecoderList().GetChanges().IsEmpty());
    Clear();
    m_comm.Commit();
    EXPECT_TRUE(Routes().empty());
}

// With the appliance connector the first value says whether the passing
// carries a transponder; otherwise it is the decoder id. A console knows the
// appliance connector by the N6 data manager (module 19) beside the bound
// module 3; the server's own modules know it by the package's flag.
TEST_F(DMRequestsTest, RestoreByTransponderWithTheApplianceConnection)
{
    const std::string byTransponder =
        "03000000"
        "00000000"
        "4d040000"
        "01000000"
        "4e040000"
        "01000000"
        "4f040000";
    const std::string byDecoder =
        "03000000"
        "07000000"
        "4d040000"
        "07000000"
        "4e040000"
        "07000000"
        "4f040000";
    // One row for each way of knowing the connection, and two that must fall back to the decoder
    // id. The third row shows that module 19 counts only in the same kernel as the bound module 3:
    // 4101 is not 4100.
    const struct {
        const char* name;
        bool packageFlag;
        uint32_t module19Kernel;  // 0: none
        const std::string& sent;
    } cases[] = {
        {"the package's flag", true, 0, byTransponder},
        {"module 19 beside the bound module 3", false, kManagerKernel, byTransponder},
        {"module 19 in another process", false, kManagerKernel + 1, byDecoder},
        {"neither", false, 0, byDecoder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mirror announces the manager again, and that binds only a client that is unbound, so
        // each round starts with a reset.
        m_comm.Reset(false);
        Mirror();
        m_env.Package().SetKORConnectionEnabled(c.packageFlag);
        if (c.module19Kernel != 0)
            m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, c.module19Kernel, kElsewhere, 1);
        // The three transponders mark the border: 0x20000000 counts as none and gives 0, the next
        // value up gives 1, and so does 0xFFFFFFFF. By decoder they all give 7.
        Candidates({{7, 0x20000000}, {7, 0x20000001}, {7, 0xFFFFFFFF}});
        for (int i = 0; i < 3; ++i)
            m_comm.QueueRestorePassing(m_comm.GetRestoreCandidates().GetAt(0));
        m_comm.Commit();
        ASSERT_EQ(Types(), std::vector<uint16_t>{DM_RESTORE});
        CMessage& m = *m_sent.Messages()[0];
        EXPECT_EQ(Hex(m.GetData(), m.GetLength()), c.sent);
        // Flag and module 19 are taken back, or the next row would still find an appliance
        // connection and send the wrong form.
        m_env.Package().SetKORConnectionEnabled(false);
        if (c.module19Kernel != 0)
            m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, c.module19Kernel, kElsewhere, 0);
    }
}

// A restore that could not be sent stays queued for the next Commit.
TEST_F(DMRequestsTest, UnsentRestoreStaysQueued)
{
    Mirror();
    Candidates({{7, 1}});
    m_comm.QueueRestorePassing(m_comm.GetRestoreCandidates().GetAt(0));
    // Turns away the restore message only, so the rest of Commit runs as usual.
    m_sent.refuse = [](const CMessage& m) { return m.GetType() == DM_RESTORE; };
    m_comm.Commit();
    EXPECT_EQ(m_comm.GetRestoreQueue().GetCount(), 1);
    m_sent.refuse = nullptr;
    m_comm.Commit();
    // One restore in the record: the refused message was not noted, and the second Commit sent the
    // passing that had stayed in the queue.
    EXPECT_EQ(Types(), std::vector<uint16_t>{DM_RESTORE});
    EXPECT_EQ(m_comm.GetRestoreQueue().GetCount(), 0);
}

TEST_F(DMRequestsTest, ChangeCopiesOnlyOfHeldObjects)
{
    Mirror(23, true);
    // An id that is not held gives null and must not leave an empty entry in the change set, which
    // the next Commit would send.
    EXPECT_EQ(m_comm.ModifyDecoder(99), nullptr);
    EXPECT_EQ(m_comm.ModifyPort(99), nullptr);
    EXPECT_TRUE(m_comm.GetDecoderList().GetChanges().IsEmpty());
    EXPECT_TRUE(m_comm.GetPortList().GetChanges().IsEmpty());
    m_comm.Commit();
    EXPECT_TRUE(Routes().empty());

    const CModifyPort* fresh = m_comm.NewPort();
    // The defaults of a fresh port: serial, but with TCP port 5400 already filled in.
    EXPECT_EQ(fresh->m_type, CDMPort::kTypeSerial);
    EXPECT_EQ(fresh->m_tcpPort, 5400u);
    EXPECT_EQ(m_comm.FindPortByHost("192.168.1.23"), m_comm.GetPort(7));
    // The host must match as a whole; neither a beginning of it nor the same text with a blank
    // behind it finds the port.
    EXPECT_EQ(m_comm.FindPortByHost("192.168.1.2"), nullptr);
    EXPECT_EQ(m_comm.FindPortByHost("192.168.1.23 "), nullptr);
}

TEST_F(DMRequestsTest, AddSerialAndTcpPorts)
{
    Mirror(23, true);
    // These calls send at once and need no Commit. The return value 1 is the same for a new port
    // and for a changed one.
    EXPECT_EQ(m_comm.AddSerialPort(3, 0x99), 1);
    EXPECT_EQ(m_comm.AddTcpPort("10.1.1.1", 5403), 1);
    // Port 7 has this host already, so the call turns into a change of port 7 and the number 5400
    // is dropped in favour of the held 5409.
    EXPECT_EQ(m_comm.AddTcpPort("192.168.1.23", 5400), 1);
    ASSERT_EQ(Types(), (std::vector<uint16_t>{DM_PORT_ADD, DM_PORT_ADD, DM_PORT_MODIFY}));
    const std::vector<CMessage*> sent = m_sent.Messages();
    const CDMPort serial = SentPort(*sent[0]);
    EXPECT_EQ(serial.m_type, CDMPort::kTypeSerial);
    EXPECT_EQ(serial.m_serialPort, 3);
    EXPECT_EQ(serial.m_value14, 0x99u);
    EXPECT_EQ(serial.m_active, 1u);
    const CDMPort tcp = SentPort(*sent[1]);
    EXPECT_EQ(tcp.m_type, CDMPort::kTypeTcp);
    EXPECT_EQ(tcp.m_host, "10.1.1.1");
    EXPECT_EQ(tcp.m_tcpPort, 5403u);
    EXPECT_EQ(SentPort(*sent[2]).m_tcpPort, 5409u);  // the held port keeps its number
}

// One call on the client and what it must send. The payload belongs to the last message sent;
// those of earlier ones are not compared.
struct SRequestCase {
    const char* name;
    std::function<void(CDMComm&)> call;
    Lines types;  // empty: nothing is sent
    std::string payload;
};

// GoogleTest finds this by the argument's namespace and prints the row's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const SRequestCase& c, std::ostream* os) { *os << c.name; }

class DMRequestPayloadTest : public DMRequestsTest, public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(DMRequestPayloadTest, TypeAndPayload)
{
    Mirror(23, true);
    GetParam().call(m_comm);
    Lines types;
    // The types are compared as decimal text, so the table states the wire numbers themselves and
    // does not depend on the DM_ constants.
    for (uint16_t t : Types())
        types.push_back(std::to_string(t));
    EXPECT_EQ(types, GetParam().types);
    // Rows for absent ports and decoders send nothing, and back() on an empty list is undefined.
    if (!Payloads().empty()) {
        EXPECT_EQ(Payloads().back(), GetParam().payload);
    }
}

CBaseTimeline Timeline()
{
    CBaseTimeline t;
    t.m_name = "Finish";
    t.m_shortName = "SF";
    t.m_order = 3;
    // The in-pit flag turns into a word of its own in the payload, while the send-to-feed flag
    // leaves no trace in the expected bytes.
    t.m_flags = CBaseTimeline::kFlagInPit | CBaseTimeline::kFlagSendToFeed;
    return t;
}

// "SF", "Finish", in-pit bit 1, order 3, lap-counter bit 0.
const std::string kTimelineHex =
    "02000000"
    "5346"
    "06000000"
    "46696e697368"
    "01000000"
    "03"
    "00000000";

// Numbers are little-endian: the offset -7200 is 0xFFFFE3E0 and reads e0e3ffff. Deleting,
// connecting or powering off something not held sends nothing, but a firmware switch goes out for
// decoder 5, which is not held. A held decoder is connected by its id with an empty name, a new
// one by ffffffff with its name. The translations leave in ascending order of their keys whatever
// the order given.
INSTANTIATE_TEST_SUITE_P(
    Requests, DMRequestPayloadTest,
    ::testing::Values(
        SRequestCase{"refresh", [](CDMComm& c) { c.RequestDecoderRefresh(); }, {"22"}, ""},
        SRequestCase{"delete_port", [](CDMComm& c) { c.DeletePort(7); }, {"35"}, "07000000"},
        SRequestCase{"delete_absent_port", [](CDMComm& c) { c.DeletePort(8); }, {}, ""},
        SRequestCase{"manual_sync", [](CDMComm& c) { c.RequestManualSync(); }, {"37"}, ""},
        SRequestCase{"connect_decoder", [](CDMComm& c) { c.ConnectDecoder(2, Timeline()); }, {"67"},
                     "02000000" "00000000" + kTimelineHex},
        SRequestCase{"connect_absent_decoder", [](CDMComm& c) { c.ConnectDecoder(9, Timeline()); }, {}, ""},
        SRequestCase{"connect_new_decoder", [](CDMComm& c) { c.ConnectNewDecoder("D9", Timeline()); }, {"67"},
                     "ffffffff" "02000000" "4439" + kTimelineHex},
        SRequestCase{"power_off", [](CDMComm& c) { c.PowerOffDecoder(1); }, {"68"}, "01000000"},
        SRequestCase{"power_off_absent", [](CDMComm& c) { c.PowerOffDecoder(3); }, {}, ""},
        SRequestCase{"reset", [](CDMComm& c) { c.ResetDecoder(2); }, {"69"}, "02000000"},
        SRequestCase{"clear_memory", [](CDMComm& c) { c.ClearDecoderMemory(2); }, {"72"}, "02000000"},
        SRequestCase{"delete_decoder", [](CDMComm& c) { c.DeleteDecoder(1); }, {"78"}, "01000000"},
        SRequestCase{"delete_absent_decoder", [](CDMComm& c) { c.DeleteDecoder(5); }, {}, ""},
        SRequestCase{"switch_firmware", [](CDMComm& c) { c.SwitchDecoderFirmware(5, 2); }, {"87"},
                     "05000000" "02000000"},
        SRequestCase{"display", [](CDMComm& c) { c.RequestDecoderDisplay(0x00123456, 1, 0); }, {"112"},
                     "56341200" "01000000" "00000000"},
        SRequestCase{"time_base", [](CDMComm& c) { c.SetTimeBase(0, 0x55, -7200, "-2 GMT"); }, {"256"},
                     "00" "55000000" "e0e3ffff" "06000000" "2d3220474d54"},
        SRequestCase{"connect_appliance",
                     [](CDMComm& c) { c.ConnectAppliance("N", "h", "u", "p", 1, 7); },
                     {"294"},
                     "01000000" "4e" "01000000" "68" "01000000" "75" "01000000" "70" "01" "07000000"},
        SRequestCase{"disconnect_appliance", [](CDMComm& c) { c.DisconnectAppliance(); }, {"295"}, ""},
        SRequestCase{"competitors", [](CDMComm& c) { c.RequestApplianceCompetitors(); }, {"296"}, ""},
        SRequestCase{"translations_none", [](CDMComm& c) { c.WriteTransponderTranslations({}); }, {"304"},
                     "00000000"},
        SRequestCase{"translations_ascending",
                     [](CDMComm& c) { c.WriteTransponderTranslations({{9, 90}, {2, 20}}); },
                     {"304"},
                     "02000000" "02000000" "14000000" "09000000" "5a000000"},
        SRequestCase{"import_transponders", [](CDMComm& c) { c.ImportApplianceTransponders(); }, {"305"}, ""},
        SRequestCase{"track_data", [](CDMComm& c) { c.RequestTrackData(); }, {"309"}, ""},
        SRequestCase{"manual_passing", [](CDMComm& c) { c.RequestManualPassing(); }, {"321"}, ""},
        SRequestCase{"io_event_settings",
                     [](CDMComm& c) { c.SetIOEventSettings(kDMNone, 1, {0, 1, 2, 3, 4, 5, 0, 1}); },
                     {"324"},
                     "ffffffff" "01000000" "00000000" "01000000" "02000000" "03000000" "04000000" "05000000"
                     "00000000" "01000000"},
        SRequestCase{"io_event_settings_request", [](CDMComm& c) { c.RequestIOEventSettings(); }, {"325"}, ""},
        SRequestCase{"insert_manual_event", [](CDMComm& c) { c.InsertManualEvent(0x0102030405060708); }, {"338"},
                     "0807060504030201"},
        SRequestCase{"update_manual_event", [](CDMComm& c) { c.UpdateManualEvent(1, 2, 3, 4, 5, 6); }, {"339"},
                     "0100000000000000" "02000000" "03000000" "04" "05" "06"},
        SRequestCase{"initial_requests",
                     [](CDMComm& c) {
                         // The same eight requests, in the same order, that the client sends by
                         // itself when its registration is answered.
                         c.RequestPorts();
                         c.RequestDecoders();
                         c.RequestPingBoxes();
                         c.RequestRestoreList();
                         c.RequestAppliances();
                         c.RequestConnectionSettings();
                         c.RequestConnectionState();
                         c.RequestIOTerminals();
                     },
                     {"32", "64", "74", "82", "289", "288", "293", "327"},
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DMRequestsTest, RestorePassingsRequestEmptiesTheCandidatesAtOnce)
{
    Mirror();
    Candidates({{1, 1}, {2, 2}});
    // Queued before the request, this passing shows that only the candidates are emptied and the
    // restore queue survives.
    m_comm.QueueRestorePassing(m_comm.GetRestoreCandidates().GetAt(0));
    Clear();
    m_comm.RequestRestorePassings();
    EXPECT_EQ(Types(), std::vector<uint16_t>{DM_RESTORE_PASSINGS});
    EXPECT_EQ(m_comm.GetRestoreCandidates().GetCount(), 0);
    EXPECT_EQ(m_comm.GetRestoreQueue().GetCount(), 1);
    // A passing that is no candidate is not queued.
    CBasePassing stranger(5);
    m_comm.QueueRestorePassing(&stranger);
    EXPECT_EQ(m_comm.GetRestoreQueue().GetCount(), 1);
}

// Requests go to the bound address whatever the state, unbound included.
TEST_F(DMRequestsTest, RequestsBeforeBinding)
{
    // No Mirror here. The unbound address is the largest 32-bit kernel and the largest signed
    // 64-bit computer, but the destination is still module 3.
    m_comm.RequestTrackData();
    EXPECT_EQ(Routes(), Lines{"309@3:4294967295:7fffffffffffffff"});
    // A caller may fill a message of its own: NewRequest has already addressed it, and Send takes
    // over ownership.
    std::unique_ptr<CMessage> own = m_comm.NewRequest(307);
    own->Write(uint32_t{1});
    EXPECT_TRUE(m_comm.Send(std::move(own)));
    EXPECT_EQ(Routes().back(), "307@3:4294967295:7fffffffffffffff");
}

}  // namespace
}  // namespace ravelo::test
