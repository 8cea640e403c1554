// Output streams: settings and status blocks checked by an independent
// reader of the record tables, the settings file, port and separator
// changes, quoting, hold and connection checks.

#include <cstdio>

#include "FeedStreams.h"
#include "server/feeds/OutputStreamRISFeed.h"

namespace ravelo::test {
namespace {

// The form in which this test writes expected and sent bytes for the checker: "\xA6" becomes
// "hex:a6". The loop variable is unsigned, because a negative char would widen to an int that
// prints as ffffffa6, and the two-digit buffer would keep only "ff".
std::string Hex(const std::string& bytes)
{
    std::string hex = "hex:";
    for (unsigned char c : bytes) {
        // Two digits and the terminating zero.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

// The checker's reading of a block: key=value lines.
std::map<std::string, std::string> Decode(const TempFolder& folder, const std::string& kind, const CTTBuffer& block)
{
    // The file name depends on the kind alone, so a later block of the same kind goes to the same
    // path. The helper has to be done with one block before the next is written.
    const std::string path = folder.File(kind + ".bin");
    WriteFile(path, block);
    int status = -1;
    const std::string output = RunHelper({"python3", HelperPath("feed_blocks.py"), "decode", kind, path}, status);
    // Not an ASSERT: GoogleTest's fatal assertions need a function that returns void. After a
    // failure the output is still parsed, and the helper's own message appears in the test log.
    EXPECT_EQ(status, 0) << output;
    return KeyValues(output);
}

// A block the checker builds from key=value arguments.
std::unique_ptr<CTTBuffer> Build(const TempFolder& folder, const std::string& kind,
                                 const std::vector<std::string>& fields)
{
    // The suffix keeps a built block apart from the file that Decode writes for the same kind in
    // the same folder.
    const std::string path = folder.File(kind + "-built.bin");
    std::vector<std::string> argv = {"python3", HelperPath("feed_blocks.py"), "build", kind, path};
    argv.insert(argv.end(), fields.begin(), fields.end());
    int status = -1;
    const std::string output = RunHelper(argv, status);
    EXPECT_EQ(status, 0) << output;
    const std::string bytes = ReadFile(path);
    // One byte more than the contents, so the requested size is not zero even for an empty file.
    auto buffer = std::make_unique<CTTBuffer>(static_cast<uint32_t>(bytes.size() + 1));
    buffer->WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The buffer was just written, so it goes back to its first byte before the caller hands it to
    // ReadSettings.
    buffer->Rewind();
    return buffer;
}

// Compares only the expected keys; further keys in the block go unnoticed, so each test can name
// just the fields it is about. A missing key ends the comparison at once, but only this function
// returns, and the calling test goes on.
void ExpectFields(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& expected)
{
    for (const auto& [key, value] : expected) {
        const auto it = got.find(key);
        ASSERT_NE(it, got.end()) << key;
        EXPECT_EQ(it->second, value) << key;
    }
}

using OutputStreamTest = FeedTest;

// The streams are built without LoadSettings or ReadSettings, so their blocks show the values a
// new stream starts with. WriteSettings fills the block and the Python helper decodes it, which
// keeps the stream's own reading code out of the check.
TEST_F(OutputStreamTest, SettingsBlocksFollowTheRecordTables)
{
    CFeedTestModule module;
    struct SCase {
        std::unique_ptr<COutputStream> stream;
        std::string kind;
        std::map<std::string, std::string> fields;
    };
    // Shared by the multiloop and RIS cases. Each case holds its own copy, so the port and
    // separators set further down do not leak into the other.
    const std::map<std::string, std::string> mlFields = {{"StartOfRecord", "hex:24"},
                                                         {"RecordSeparator", "hex:a6"},
                                                         {"UseDefRecordSeparator", "1"},
                                                         {"UseMilliseconds", "1"},
                                                         {"SendEvents", "1"},
                                                         {"SendDriverID", "0"},
                                                         {"DefaultStartOfRecord", "hex:24"},
                                                         {"DefaultRecordSeparator", "hex:a6"},
                                                         {"HRepeatRate", "1"},
                                                         {"FRepeatRate", "20"},
                                                         {"VRepeatRate", "60"},
                                                         {"ERepeatRate", "15"},
                                                         {"ARepeatRate", "60"},
                                                         {"RRepeatRate", "15"},
                                                         {"TRepeatRate", "30"},
                                                         {"CRepeatRate", "30"},
                                                         {"SRepeatRate", "30"},
                                                         {"IRepeatRate", "30"}};
    std::vector<SCase> cases;
    cases.push_back({std::make_unique<COutputStreamStrevon>(module, "DataFeed", "Strevon", 50000),
                     "strevon",
                     {{"TCPIPPort", "50000"},
                      {"VersionInfo", Hex("Strevon feed 5.15.1, RaveloServer by Ravelo Timing")},
                      {"CorEnable", "0"},
                      {"EnableSP", "0"},
                      {"EnableSR", "0"},
                      {"NumberOfLines", "75"}}});
    // The order of the cases matters: the separator checks at the end address them by index, 0
    // Strevon, 1 multiloop, 2 RIS.
    cases.push_back(
        {std::make_unique<COutputStreamMLFeed>(module, "DataFeed", "Multiloop", 50003), "multiloop", mlFields});
    cases.back().fields["TCPIPPort"] = "50003";
    cases.back().fields["DefaultVersionInfo"] = Hex("Multiloop feed 5.15.1, RaveloServer by Ravelo Timing");
    cases.push_back({std::make_unique<COutputStreamRISFeed>(module, "DataFeed", "RIS", 51000), "multiloop", mlFields});
    cases.back().fields["TCPIPPort"] = "51000";
    // The same character as on the multiloop feed, but two bytes long here. Both the separator in
    // use and the stored default differ from the shared table.
    cases.back().fields["RecordSeparator"] = "hex:c2a6";
    cases.back().fields["DefaultRecordSeparator"] = "hex:c2a6";
    for (SCase& c : cases) {
        SCOPED_TRACE(c.stream->GetFeedName());
        // The fields common to the three streams. A map's insert leaves existing keys alone, so a
        // case that names one of these itself would keep its own value.
        c.fields.insert({{"Enable", "0"},
                         {"ComPort", "0"},
                         {"Baudrate", "9600"},
                         {"Parity", "0"},
                         {"Databits", "8"},
                         {"Stopbits", "0"}});
        CTTBuffer block(256);
        c.stream->WriteSettings(block);
        ExpectFields(Decode(m_folder, c.kind, block), c.fields);
    }
    // With the default separator in use, the RIS stream separates with U+00A6 in UTF-8.
    EXPECT_EQ(cases[2].stream->GetFieldSeparator(), "\xC2\xA6");
    // The multiloop feed separates with the single Windows-1252 byte of that character.
    EXPECT_EQ(cases[1].stream->GetFieldSeparator(), "\xA6");
    EXPECT_EQ(cases[0].stream->GetDelimiterText(), "\r\n");
}

// The opposite direction to the test above: the helper builds the block and ReadSettings applies
// it. The values checked on the Strevon stream differ from the starting values, such as 40 lines
// against 75 and 4800 baud against 9600, so a block that was accepted but not applied would fail.
TEST_F(OutputStreamTest, BlocksFromTheCheckerAreAppliedAndTheRatesKeepTheirOrder)
{
    CFeedTestModule module;
    COutputStreamStrevon strevon(module, "DataFeed", "Strevon", 50000);
    auto block = Build(m_folder, "strevon",
                       {"TCPIPPort=50000", "VersionInfo=Board 7", "CorEnable=1", "EnableSP=1", "EnableSR=0",
                        "NumberOfLines=40", "Baudrate=4800"});
    ASSERT_TRUE(strevon.ReadSettings(*block));
    EXPECT_EQ(strevon.GetVersionInfo(), "Board 7");
    EXPECT_EQ(strevon.GetCorEnable(), 1u);
    EXPECT_EQ(strevon.GetEnableSP(), 1u);
    EXPECT_EQ(strevon.GetNumberOfLines(), 40u);
    EXPECT_EQ(strevon.GetSettings().baudRate, 4800u);

    COutputStreamMLFeed multiloop(module, "DataFeed", "Multiloop", 50003);
    // The custom separator comes with UseDefRecordSeparator=0; with the default switched on, the
    // stream would go on using its built-in separator.
    std::vector<std::string> fields = {"TCPIPPort=50003",         "StartOfRecord=#",   "RecordSeparator=|",
                                       "UseDefRecordSeparator=0", "UseMilliseconds=0", "SendEvents=0",
                                       "SendDriverID=1"};
    // Rates in the stored order H F V E A R T C S I get 101 ... 110.
    const char* letters = "HFVEARTCSI";
    // HRepeatRate gets 101, FRepeatRate 102, and so on to IRepeatRate with 110. No two rates are
    // equal, so two swapped letters cannot pass.
    for (int i = 0; i < 10; ++i)
        fields.push_back(std::string(1, letters[i]) + "RepeatRate=" + std::to_string(101 + i));
    block = Build(m_folder, "multiloop-in", fields);
    ASSERT_TRUE(multiloop.ReadSettings(*block));
    EXPECT_EQ(multiloop.GetStartOfRecord(), "#");
    EXPECT_EQ(multiloop.GetFieldSeparator(), "|");
    EXPECT_EQ(multiloop.GetSendDriverID(), 1u);
    // By record index: 0 H, 1 A, 2 C, 3 E, 4 F, 5 I, 6 R, 7 S, 8 T, 9 V.
    const uint32_t byIndex[10] = {101, 105, 108, 104, 102, 110, 106, 109, 107, 103};
    // The index order is not the stored order. Index 1 is A, the fifth stored letter, so its rate
    // is 101 + 4 = 105; index 9 is V, the third stored, with 103.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(multiloop.GetRepeatRate(i), byIndex[i]) << "index " << i;
    // Writing has to undo the reordering: the block of rates alone comes back in stored order, 101
    // for H to 110 for I.
    CTTBuffer rates(64);
    multiloop.WriteRepeatRates(rates);
    const auto decoded = Decode(m_folder, "rates", rates);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(decoded.at(std::string(1, letters[i]) + "RepeatRate"), std::to_string(101 + i));
    // H and V return to the 1 and 60 of a new stream, not to the rates read from the block.
    multiloop.ResetRepeatRates();
    EXPECT_EQ(multiloop.GetRepeatRate(0), 1u);
    EXPECT_EQ(multiloop.GetRepeatRate(9), 60u);
}

// A block is applied as a whole or not at all. It carries 1200 baud and "#" as start of record, so
// a reader that stored fields as it went could leave one of them behind.
TEST_F(OutputStreamTest, BlockThatEndsEarlyChangesNothing)
{
    CFeedTestModule module;
    COutputStreamMLFeed multiloop(module, "DataFeed", "Multiloop", 50003);
    auto full = Build(m_folder, "multiloop-in", {"TCPIPPort=50003", "Baudrate=1200", "StartOfRecord=#"});
    CTTBuffer cut(full->GetLength());
    // Only the last byte is dropped, the smallest possible cut, so a reader has nearly all fields
    // in hand before it notices the end.
    cut.WriteRaw(full->GetData(), full->GetLength() - 1);
    cut.Rewind();
    EXPECT_FALSE(multiloop.ReadSettings(cut));
    EXPECT_EQ(multiloop.GetSettings().baudRate, 9600u);
    EXPECT_EQ(multiloop.GetStartOfRecord(), "$");
    EXPECT_EQ(module.CountLog("settings", "rejected"), 1u);
}

TEST_F(OutputStreamTest, SettingsFileHoldsDecimalTextsAndOnlyAChangedVersionText)
{
    const std::string file = m_folder.File("Module0020.xml");
    {
        CFeedTestModule module;
        COutputStreamStrevon strevon(module, "DataFeed", "Strevon", 50000);
        // The version text sent is the stream's own current one. It therefore counts as unchanged
        // and must not reach the file, unlike the other values.
        auto block = Build(m_folder, "strevon",
                           {"ComPort=3", "Baudrate=19200", "Parity=2", "Databits=7", "Stopbits=2", "TCPIPPort=50000",
                            "VersionInfo=" + Hex(strevon.GetVersionInfo()), "NumberOfLines=12"});
        ASSERT_TRUE(strevon.ReadSettings(*block));
        // Two steps: the stream first puts its values into the module's settings, then the module
        // writes those to the file. In the other order the file would lack this block's values.
        strevon.SaveSettings();
        ASSERT_EQ(module.SaveSettings(file), 0);
        const std::string xml = ReadFile(file);
        for (const char* element :
             {"<Enable>0</Enable>", "<ComPort>3</ComPort>", "<Baudrate>19200</Baudrate>", "<Parity>2</Parity>",
              "<Databits>7</Databits>", "<Stopbits>2</Stopbits>", "<TCPIPPort>50000</TCPIPPort>",
              "<NumberOfLines>12</NumberOfLines>", "<EnableSP>0</EnableSP>", "<Strevon>"})
            EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
        EXPECT_EQ(xml.find("VersionInfo"), std::string::npos) << xml;
    }
    struct SCase {
        const char* name;
        const char* stored;    // null: not stored
        const char* expected;  // null: the built-in text
    };
    const SCase cases[] = {
        {"nothing stored", nullptr, nullptr},
        {"emptied", "", nullptr},
        {"an operator's text", "Board 7", "Board 7"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFeedTestModule module;
        // A null text leaves the key out, while an empty one is stored as such; loading must fall
        // back to the built-in text in both cases.
        if (c.stored != nullptr)
            module.Set("Strevon/VersionInfo", c.stored);
        // Differs from the starting 9600, so the check below shows that the stored settings were
        // read even where the version text falls back.
        module.Set("Strevon/Baudrate", "19200");
        COutputStreamStrevon strevon(module, "DataFeed", "Strevon", 50000);
        strevon.LoadSettings();
        EXPECT_EQ(strevon.GetVersionInfo(), c.expected != nullptr ? c.expected : strevon.GetDefaultVersionInfo());
        EXPECT_EQ(strevon.GetSettings().baudRate, 19200u);
        // Set back to the built-in text from a console, the stored text is emptied.
        auto block =
            Build(m_folder, "strevon",
                  {"TCPIPPort=50000", "Baudrate=19200", "VersionInfo=" + Hex(strevon.GetDefaultVersionInfo())});
        ASSERT_TRUE(strevon.ReadSettings(*block));
        strevon.SaveSettings();
        // For the operator's case this means that "Board 7" was overwritten. Merely skipping the
        // unchanged text on saving would leave it stored, and the next load would bring it back.
        EXPECT_EQ(module.Stored("Strevon/VersionInfo"), "");
    }
}

// Each case starts from a new stream with separator A6, the default switched on and "$" as start
// of record, then applies one block. The flag is raised by a changed separator or use-default
// switch, and only if the block enables the stream.
TEST_F(OutputStreamTest, SeparatorChangesSetTheFlagOnlyOnAnEnabledStream)
{
    struct SCase {
        const char* name;
        bool enabled;
        // "hex:a6" is the value the stream already has, so it stands for no change. "|" counts as
        // a change even while the default separator stays in use.
        const char* separator;
        const char* useDefault;
        const char* startOfRecord;
        uint32_t flag;
    };
    // clang-format off
    const SCase cases[] = {
        {"separator, enabled", true, "|", "1", "$", 1},
        {"use-default switch, enabled", true, "hex:a6", "0", "$", 1},
        {"start of record only, enabled", true, "hex:a6", "1", "#", 0},
        {"nothing, enabled", true, "hex:a6", "1", "$", 0},
        {"separator, disabled", false, "|", "1", "$", 0},
    };
    // clang-format on
    const uint16_t port = FreeTcpPorts(1);
    // The enabled cases may listen, hence a free port instead of a fixed one. The stream is
    // constructed with the same port as the block carries, so the port is not a change in any
    // case.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFeedTestModule module;
        COutputStreamMLFeed multiloop(module, "DataFeed", "Multiloop", port);
        auto block =
            Build(m_folder, "multiloop-in",
                  {std::string("Enable=") + (c.enabled ? "1" : "0"), "TCPIPPort=" + std::to_string(port),
                   std::string("RecordSeparator=") + c.separator, std::string("UseDefRecordSeparator=") + c.useDefault,
                   std::string("StartOfRecord=") + c.startOfRecord});
        ASSERT_TRUE(multiloop.ReadSettings(*block));
        EXPECT_EQ(multiloop.GetSeparatorsChanged(), c.flag);
        // The start of record is applied in each case, although changing it does not raise the
        // flag.
        EXPECT_EQ(multiloop.GetStartOfRecord(), c.startOfRecord);
    }
}

// Quote wraps the text in double quotes, so inner ones become single quotes and cannot end the
// field early. Carriage return and line feed become one blank each, which keeps the field on one
// line.
TEST_F(OutputStreamTest, QuoteGivesOneWindowsLatinField)
{
    CFeedTestModule module;
    COutputStreamStrevon strevon(module, "DataFeed", "Strevon", 50000);
    struct SCase {
        // UTF-8 in, Windows-1252 out. Replacement goes by character, not by byte: the six bytes of
        // the two CJK characters give two question marks, and the three bytes of the euro sign
        // give the single byte 80.
        const char* text;
        const char* quoted;
    };
    // clang-format off
    const SCase cases[] = {
        {"Smith", "\"Smith\""},
        {"", "\"\""},
        {"Jos\xC3\xA9", "\"Jos\xE9\""},                // é
        {"\xE2\x82\xAC 5", "\"\x80 5\""},             // €
        {"\xE4\xB8\xAD\xE6\x96\x87", "\"??\""},       // two CJK characters
        {"say \"hi\"", "\"say 'hi'\""},
        {"two\r\nlines", "\"two  lines\""},
    };
    // clang-format on
    for (const SCase& c : cases)
        EXPECT_EQ(strevon.Quote(c.text), c.quoted) << c.text;
}

using OutputStreamOutputsTest = FeedStreamsTest;

TEST_F(OutputStreamOutputsTest, TcpPortChangeRestartsTheServerOnTheNewPort)
{
    const uint16_t newPort = SparePort(0);
    CTTBuffer current(256);
    m_strevon->WriteSettings(current);
    // The block is the stream's current one with only the port replaced. Serial port, enable
    // switch and the rest stay as they are, so what follows comes from the port change alone.
    auto fields = Decode(m_folder, "strevon", current);
    std::vector<std::string> args;
    for (auto& [key, value] : fields)
        args.push_back(key + "=" + (key == "TCPIPPort" ? std::to_string(newPort) : value));
    auto block = Build(m_folder, "strevon", args);
    // Drops the entries from the fixture's start, so the counts below belong to this ReadSettings
    // call.
    m_module.ClearLog();
    ASSERT_TRUE(m_strevon->ReadSettings(*block));
    EXPECT_EQ(m_module.CountLog("tcpserverstop", "port " + std::to_string(StrevonPort())), 1u);
    EXPECT_EQ(m_module.CountLog("tcpserverstart", "port " + std::to_string(newPort)), 1u);
    // Applying the block opens the serial port once too, although only the TCP port differs.
    EXPECT_EQ(m_module.CountLog("openport", "[Strevon] Opening COM1"), 1u);
    // The new server may not be listening yet when ReadSettings returns, so the clients connect
    // only after it reports the new port.
    ASSERT_TRUE(WaitUntil([&] { return m_strevon->GetServer().GetListeningPort() == newPort; }));
    auto clients = Clients(newPort, 1);
    EXPECT_TRUE(WaitUntil([&] { return m_strevon->GetServer().GetClientCount() == 1; }));
    EXPECT_TRUE(m_strevon->IsEnabled());
}

TEST_F(OutputStreamOutputsTest, StatusBlockFollowsTheRecordTable)
{
    auto clients = ServedClients(*m_multiloop, 1);
    ASSERT_TRUE(WaitUntil([&] { return m_multiloop->GetServer().GetClientCount() == 1; }));
    EXPECT_EQ(clients->Ask("start"), "started 1");
    // Twelve bytes with the line end, the count expected below both as written to the serial port
    // and as sent to the client.
    const std::string record = "R 0 status\r\n";
    m_multiloop->Send(1, 0, 0, 0, record);
    EXPECT_EQ(clients->Ask("wait 12 20"), "12");
    // The client and the serial line finish independently. Both must have the whole record before
    // the status is taken, or the queued and written counts could still be on their way.
    ASSERT_TRUE(WaitUntil([&] { return m_multiloop->GetSerialPort().GetWrittenBytes() == record.size(); }));
    CTTBuffer status(256);
    m_multiloop->WriteStatus(status);
    const auto handles = m_multiloop->GetServer().GetSocketHandles();
    // Fatal, because the first handle is used as an expected value below.
    ASSERT_EQ(handles.size(), 1u);
    ExpectFields(Decode(m_folder, "status", status), {{"SerialPort", "2"},
                                                      {"SerialQueued", "0"},
                                                      {"SerialWritten", "12"},
                                                      {"ClientCount", "1"},
                                                      {"Client0.Name", "hex:"},
                                                      {"Client0.Reserved", "0"},
                                                      {"Client0.Address", "127.0.0.1"},
                                                      {"Client0.Handle", std::to_string(handles[0])},
                                                      {"Client0.Queued", "0"},
                                                      {"Client0.Sent", "12"}});
    EXPECT_EQ(m_multiloopPty->Read(record.size()), record);
}

// Kinds 2 and 3 sent during the hold are dropped, not delayed: they do not turn up once it ends.
// What remains is "flag" with 6 bytes and "after" with 7, 13 in all. The client's answer covers
// only the count; the text itself is checked on the serial line.
TEST_F(OutputStreamOutputsTest, HoldLetsOnlyKindOneThrough)
{
    auto clients = ServedClients(*m_strevon, 1);
    ASSERT_TRUE(WaitUntil([&] { return m_strevon->GetServer().GetClientCount() == 1; }));
    EXPECT_EQ(clients->Ask("start"), "started 1");
    m_strevon->SetHold(1);
    m_strevon->Send(2, "data\r\n");
    m_strevon->Send(3, "resend\r\n");
    m_strevon->Send(1, "flag\r\n");
    m_strevon->SetHold(0);
    m_strevon->Send(2, "after\r\n");
    EXPECT_EQ(clients->Ask("wait 13 20"), "13");
    EXPECT_EQ(m_strevonPty->Read(13), "flag\r\nafter\r\n");
}

TEST_F(OutputStreamOutputsTest, AJoiningClientAloneGetsTheJoinRecordsAndTheSerialQueueStays)
{
    // The serial port that opened is seen once.
    EXPECT_TRUE(m_multiloop->CheckConnections());
    // The first call has reported the port and taken note of it, so a second call without a change
    // in between finds nothing.
    EXPECT_FALSE(m_multiloop->CheckConnections());
    EXPECT_FALSE(m_multiloop->BeginJoin()) << "no client is new";

    auto first = ServedClients(*m_multiloop, 1);
    EXPECT_EQ(first->Ask("start"), "started 1");
    const std::string live = "R 0 live\r\n";
    m_multiloop->Send(1, 0, 0, 0, live);
    const std::string once = std::to_string(live.size());
    EXPECT_EQ(first->Ask("wait " + once + " 20"), once);
    EXPECT_EQ(m_multiloopPty->Read(live.size()), live);

    // A second client: no serial check, the serial line keeps what waits; the join's records reach the new
    // client alone, and both get what follows.
    auto second = Clients(MultiloopPort(), 1);
    // BeginJoin finds a new client only once the server has accepted it, so the count must reach 2
    // first.
    ASSERT_TRUE(WaitUntil([&] { return m_multiloop->GetServer().GetClientCount() == 2; }));
    EXPECT_FALSE(m_multiloop->CheckConnections());
    EXPECT_EQ(second->Ask("start"), "started 1");
    // From here to EndJoin, Send reaches the new client alone. The second client ends with 25
    // bytes, 15 of the join and 10 live; the first has two live records, 20 bytes, and the serial
    // line the same.
    ASSERT_TRUE(m_multiloop->BeginJoin());
    const std::string joined = "R 0 whole set\r\n";
    m_multiloop->Send(1, 0, 0, 0, joined);
    m_multiloop->EndJoin();
    // EndJoin makes the second client an ordinary one, so no new client is left to join.
    EXPECT_FALSE(m_multiloop->BeginJoin());
    m_multiloop->Send(1, 0, 0, 0, live);
    EXPECT_EQ(second->Ask("wait " + std::to_string(joined.size() + live.size()) + " 20"),
              std::to_string(joined.size() + live.size()));
    const std::string twice = std::to_string(2 * live.size());
    EXPECT_EQ(first->Ask("wait " + twice + " 20"), twice);
    EXPECT_EQ(m_multiloopPty->Read(live.size()), live) << "the join's records are not on the serial line";
}

}  // namespace
}  // namespace ravelo::test
