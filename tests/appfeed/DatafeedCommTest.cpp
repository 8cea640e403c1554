// The console's proxy of the data-feed module on a bound test module: which module it follows,
// what it reads from module 32's answers and what it sends back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// Both 32-bit halves of each id are set, so a proxy that lost the upper half would report a
// different computer from the one expected.
constexpr int64_t kRemoteA = 0x0000000A0000000All;
constexpr int64_t kRemoteB = 0x0000000B0000000Bll;

// The counters are never set back, so expectations on them are totals since the fixture was built,
// not per step.
struct RecordingObserver : CDatafeedObserver {
    void OnDatafeedAvailable() override { ++available; }
    void OnDatafeedGone() override { ++gone; }
    void OnRepeatRateDefaults() override { ++defaults; }
    void OnSubjectGone(CDatafeedSubject*) override { ++subjectGone; }
    int available = 0;
    int gone = 0;
    int defaults = 0;
    int subjectGone = 0;
};

class DatafeedProxy : public ::testing::Test {
protected:
    DatafeedProxy()
    {
        // The binding comes before the proxy, so that m_sent already catches what the proxy sends
        // through the module. The messages built by hand below carry the same 0x38, 77 and
        // kTestComputer.
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CDatafeedComm>(&m_module, 32);
        LinkObserver(&m_observer, m_comm.get());
    }
    // Splits the computer id the way the proxy takes it, low half first; kRemoteB becomes 0xB and
    // 0xB. The cast to unsigned keeps the shift free of sign extension.
    void ModuleEvent(uint16_t module, uint32_t kernel, int64_t computer, bool up)
    {
        m_comm->OnModuleChanged(module, kernel, static_cast<uint32_t>(computer),
                                static_cast<uint32_t>(static_cast<uint64_t>(computer) >> 32), up);
    }
    // Module 32 on the remote computer answers the registration.
    void Register(const std::vector<uint32_t>& addresses)
    {
        // The event makes the proxy follow kRemoteA and send its subscription; only the answer fed
        // in below makes it available. A test interested in later messages alone has to clear
        // m_sent after this call.
        ModuleEvent(32, 9, kRemoteA, true);
        CMessage answer(CDatafeedComm::kSubscribe, 0x38, 77, kTestComputer);
        // The order of the writes is the layout the proxy reads: computer name, serial port mask,
        // address count, then the addresses.
        answer.WriteText("timing-server").Write(uint32_t{0x0000000A});
        answer.Write(static_cast<uint32_t>(addresses.size()));
        for (uint32_t address : addresses)
            answer.Write(address);
        // Writing leaves the position at the end, so the message is rewound before the proxy reads
        // it. It lives on the stack and stays owned here.
        answer.Rewind();
        m_comm->OnMessage(&answer);
    }
    std::vector<uint16_t> SentTypes() const
    {
        std::vector<uint16_t> types;
        for (CMessage* m : m_sent.Messages())
            types.push_back(m->GetType());
        return types;
    }

    TestEnvironment m_environment;
    OwnerModule m_module;
    SentMessages m_sent;
    RecordingObserver m_observer;
    // Declared last and so destroyed first: the proxy tells its observers when it goes, and the
    // observer and the module must still exist then.
    std::unique_ptr<CDatafeedComm> m_comm;
};

TEST_F(DatafeedProxy, FollowsTheFirstModuleAndPrefersALocalOne)
{
    // The steps run in order on one proxy, each starting from the state the previous one left. No
    // registration is ever answered here, yet "gone" is counted whenever a followed module is lost
    // or replaced.
    struct SStep {
        uint16_t module;
        int64_t computer;
        bool up;
        std::vector<uint16_t> sent;  // types sent by the step
        int64_t destination;         // computer followed after the step
        int gone;                    // observers told "gone" so far
    } const steps[] = {
        {31, kRemoteA, true, {}, CDatafeedComm::kNoComputer, 0},
        {32, kRemoteA, true, {CDatafeedComm::kSubscribe}, kRemoteA, 0},
        {32, kRemoteB, true, {}, kRemoteA, 0},   // a second remote is ignored
        {32, kRemoteB, false, {}, kRemoteA, 0},  // and so is its going down
        // The followed remote module going down is heard; the next one is followed again.
        {32, kRemoteA, false, {ALL_MODULES}, CDatafeedComm::kNoComputer, 1},
        {32, kRemoteA, true, {CDatafeedComm::kSubscribe}, kRemoteA, 1},
        {32, kTestComputer, true, {CDatafeedComm::kUnsubscribe, CDatafeedComm::kSubscribe}, kTestComputer, 2},
        {32, kRemoteA, false, {}, kTestComputer, 2},
        {32, kTestComputer, false, {ALL_MODULES}, CDatafeedComm::kNoComputer, 3},
    };
    for (const SStep& step : steps) {
        // Cleared for each step, so sent lists that step's messages only, while gone keeps adding
        // up.
        m_sent.Clear();
        ModuleEvent(step.module, 40, step.computer, step.up);
        EXPECT_EQ(SentTypes(), step.sent) << step.module << " " << step.computer << " " << step.up;
        EXPECT_EQ(m_comm->GetDestinationComputer(), step.destination);
        EXPECT_EQ(m_observer.gone, step.gone);
    }
}

TEST_F(DatafeedProxy, ReplacingTheRemoteModuleSaysGoodbyeToIt)
{
    ModuleEvent(32, 9, kRemoteA, true);
    m_sent.Clear();
    ModuleEvent(32, 3, kTestComputer, true);
    const std::vector<CMessage*> sent = m_sent.Messages();
    // Stops the test here if the count differs, since the next lines index the vector.
    ASSERT_EQ(sent.size(), 2u);
    // The goodbye still goes to the old computer, so it has to be addressed before the destination
    // changes.
    EXPECT_EQ(sent[0]->GetDestComputer(), kRemoteA);
    EXPECT_EQ(sent[1]->GetDestComputer(), kTestComputer);
    // Following the local module is not enough; its answer to the new subscription has not come.
    EXPECT_FALSE(m_comm->IsAvailable());
}

TEST_F(DatafeedProxy, RegistrationAnswerMakesItAvailableAndAsksForSettings)
{
    struct SCase {
        std::vector<uint32_t> addresses;
        // Addresses are read lowest byte first: 0x0201A8C0 holds C0, A8, 01, 02 and gives
        // 192.168.1.2.
        const char* text;
    } const cases[] = {{{}, ""}, {{0x0100000A, 0x0201A8C0}, "10.0.0.1, 192.168.1.2"}};
    for (const SCase& c : cases) {
        // Without the reset the second case would start on a proxy already following kRemoteA. It
        // comes before the clearing so that nothing it may send enters the comparison.
        m_comm->Reset(false);
        m_sent.Clear();
        Register(c.addresses);
        EXPECT_TRUE(m_comm->IsAvailable());
        EXPECT_EQ(m_comm->GetAddressText(), c.text);
        EXPECT_EQ(m_comm->GetComputerName(), "timing-server");
        EXPECT_EQ(m_comm->GetSerialPortMask(), 0x0Au);
        // The first type comes from the module event, the three settings requests from the answer.
        EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{CDatafeedComm::kSubscribe, CDatafeedComm::kScoreboardSettings,
                                                      CDatafeedComm::kMultiloopSettings, CDatafeedComm::kRISSettings}));
    }
    EXPECT_EQ(m_observer.available, 2);
}

TEST_F(DatafeedProxy, NothingIsSentWhileNotAvailable)
{
    ModuleEvent(32, 9, kRemoteA, true);
    m_sent.Clear();
    // The setter changes only the proxy's own copy, which is why the port reads back as 50100
    // below although nothing was sent.
    m_comm->GetScoreboard()->SetTcpPort(50100);
    EXPECT_FALSE(m_comm->SendAllSettings());
    EXPECT_FALSE(m_comm->GetScoreboard()->SelectRun(7));
    EXPECT_FALSE(m_comm->GetMultiloop()->RequestDefaultRepeatRates());
    EXPECT_TRUE(m_sent.Messages().empty());
    EXPECT_EQ(m_comm->GetScoreboard()->GetTcpPort(), 50100u);
}

TEST_F(DatafeedProxy, RepeatRatesTravelInWireOrderBothWays)
{
    Register({});
    // Before 547 the defaults read 0 rather than raising.
    EXPECT_EQ(m_comm->GetMultiloop()->GetDefaultRepeatRate(3), 0u);
    CMessage settings(CDatafeedComm::kMultiloopSettings, 0x38, 77, kTestComputer);
    settings.Write(uint32_t{1}).Write(uint32_t{2}).Write(uint32_t{19200}).Write(uint8_t{0}).Write(uint8_t{8});
    settings.Write(uint8_t{1}).Write(uint32_t{50003}).WriteText("v1");
    settings.WriteText("$").WriteText(",").Write(uint32_t{0}).Write(uint32_t{1}).Write(uint32_t{0}).Write(uint32_t{1});
    settings.WriteText("default v").WriteText("#").WriteText("third");
    for (uint32_t i = 0; i < 10; ++i)
        settings.Write(100 + i);  // the i-th value on the wire
    settings.Rewind();
    m_comm->OnMessage(&settings);
    CMultiloopComm& ml = *m_comm->GetMultiloop();
    // kWireOrder maps a position in the message to a record kind. Kind 9 sits at position 2, hence
    // the 102 checked below.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ml.GetRepeatRate(CMultiloopComm::kWireOrder[i]), 100u + static_cast<uint32_t>(i));
    EXPECT_EQ(ml.GetRepeatRate(9), 102u);
    EXPECT_EQ(ml.GetDefaultStartOfRecord(), "#");
    EXPECT_EQ(ml.GetThirdText(), "third");

    m_sent.Clear();
    ml.SetRepeatRate(5, 55);
    ASSERT_TRUE(ml.SendSettings());
    ASSERT_EQ(m_sent.Messages().size(), 1u);
    CMessage& apply = *m_sent.Messages()[0];
    EXPECT_EQ(apply.GetType(), CDatafeedComm::kMultiloopApply);
    uint32_t u32 = 0;
    uint8_t u8 = 0;
    std::string text;
    // These reads only step over the fields ahead of the rates. The layout is that of the settings
    // message without its three default texts, so the rates follow the four numbers directly.
    apply.Read(u32).Read(u32).Read(u32).Read(u8).Read(u8).Read(u8).Read(u32).ReadText(text);
    apply.ReadText(text).ReadText(text).Read(u32).Read(u32).Read(u32).Read(u32);
    std::vector<uint32_t> rates(10);
    for (uint32_t& rate : rates)
        apply.Read(rate);
    EXPECT_FALSE(apply.IsReadFailed());
    // Kind 5 travels last, so its new 55 replaces the 109 received at position 9; the other nine
    // go back as they came.
    EXPECT_EQ(rates, (std::vector<uint32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 55}));

    CMessage defaults(CDatafeedComm::kRepeatRates, 0x38, 77, kTestComputer);
    for (uint32_t i = 0; i < 10; ++i)
        defaults.Write(i + 1);
    defaults.Rewind();
    m_comm->OnMessage(&defaults);
    EXPECT_EQ(m_observer.defaults, 1);
    EXPECT_EQ(ml.GetDefaultRepeatRate(0), 1u);
    // Position i carries i + 1, so kind 4 at position 1 reads 2, and kind 5 at position 9 reads
    // 10.
    EXPECT_EQ(ml.GetDefaultRepeatRate(4), 2u);
    EXPECT_EQ(ml.GetDefaultRepeatRate(5), 10u);
}

TEST_F(DatafeedProxy, QueueEntriesAreKeptByKey)
{
    Register({});
    // Builds a status message with four leading numbers, the client count and one record per
    // client, in which the key comes after the text and two numbers.
    auto status = [&](std::vector<std::pair<uint32_t, std::string>> clients) {
        CMessage m(CDatafeedComm::kScoreboardStatus, 0x38, 77, kTestComputer);
        m.Write(uint32_t{3}).Write(uint32_t{1}).Write(uint32_t{2}).Write(uint32_t{3});
        m.Write(static_cast<uint32_t>(clients.size()));
        for (const auto& [key, text] : clients)
            m.WriteText(text)
                .Write(uint32_t{0})
                .Write(uint32_t{0x0100007F})
                .Write(key)
                .Write(uint32_t{5})
                .Write(uint32_t{6})
                .Write(uint32_t{7});
        m.Rewind();
        m_comm->OnMessage(&m);
    };
    CScoreboardComm& sb = *m_comm->GetScoreboard();
    status({{11, "first"}, {12, "second"}});
    ASSERT_NE(sb.FindEntry(12), nullptr);
    // The pointer is kept across the next status to show that the same entry object survives, not
    // an equal new one.
    const CFeedComm::QueueInfo_t* own = sb.FindEntry(3);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->m_owner, 3);
    EXPECT_EQ(sb.FindEntry(11)->m_owner, -1);
    status({{11, "renamed"}});
    EXPECT_EQ(sb.FindEntry(12), nullptr);
    EXPECT_EQ(sb.FindEntry(3), own) << "the feed's own entry stays while its key does";
    // A known key keeps its entry as first stored, so the new text "renamed" is not taken over.
    // Key 12 is missing from the second status and its entry is dropped.
    EXPECT_EQ(sb.FindEntry(11)->m_text, "first");
    EXPECT_EQ(sb.GetClientCount(), 1u);
    // One client entry plus the feed's own, which GetClientCount leaves out.
    EXPECT_EQ(sb.GetEntryCount(), 2u);
}

TEST_F(DatafeedProxy, ScoreboardCommandsAndTheGoneModule)
{
    Register({});
    m_sent.Clear();
    EXPECT_TRUE(m_comm->GetScoreboard()->SelectRun(CScoreboardComm::kNoRun));
    EXPECT_TRUE(m_comm->GetScoreboard()->Reset());
    ASSERT_EQ(SentTypes(), (std::vector<uint16_t>{CDatafeedComm::kSelectRun, CDatafeedComm::kResetScoreboard}));
    uint32_t run = 0;
    m_sent.Messages()[0]->Read(run);
    // kNoRun is not held back as an empty choice; it travels as an ordinary run value with all
    // bits set.
    EXPECT_EQ(run, 0xFFFFFFFFu);
    m_sent.Clear();
    // The module's own goodbye has the same effect as its going down in the step table: an
    // ALL_MODULES message and one "gone".
    CMessage left(CDatafeedComm::kUnsubscribe, 0x38, 77, kTestComputer);
    m_comm->OnMessage(&left);
    EXPECT_FALSE(m_comm->IsAvailable());
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{ALL_MODULES}));
    EXPECT_EQ(m_observer.gone, 1);
    // Destroying the proxy is what tells the linked observer that its subject is gone.
    m_comm.reset();
    EXPECT_EQ(m_observer.subjectGone, 1);
}

}  // namespace
}  // namespace ravelo::test
