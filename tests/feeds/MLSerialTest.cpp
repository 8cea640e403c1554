// The multiloop results writer on a serial line that cannot keep up: a
// waiting record is replaced only by a later state of the same row, so the
// waiting results of two competitors both arrive.

#include "FeedStreams.h"
#include "MLScenario.h"

namespace ravelo::test {
namespace {

using MLSerialTest = FeedStreamsTest;

// The records of a stretch of the line, as "type update reference".
std::vector<std::string> Heads(const std::string& bytes)
{
    std::vector<std::string> heads;
    const std::string separator = "\xA6";
    for (size_t at = bytes.find('$'); at != std::string::npos; at = bytes.find('$', at + 1)) {
        const size_t end = bytes.find("\r\n", at);
        std::string record = bytes.substr(at + 1, end - at - 1);
        std::string head;
        for (int field = 0; field < 3; ++field) {
            const size_t cut = record.find(separator);
            head += (field > 0 ? " " : "") + record.substr(0, cut);
            record.erase(0, cut == std::string::npos ? record.size() : cut + separator.size());
        }
        heads.push_back(head);
    }
    return heads;
}

TEST_F(MLSerialTest, WaitingResultsOfTwoCompetitorsBothArrive)
{
    SentMessages sent;
    sent.Bind(m_module, 32, 1, 0x0000554433221100ll);
    CRMComm comm(&m_module, 1);
    CScriptedResultManager rm(comm, sent);
    rm.DefineView("lgView_Results", kResultColumns,
                  {ResultRow(7, "7", 1, 5, 90 * kSecond), ResultRow(9, "99", 2, 5, 91 * kSecond)});
    rm.DefineView("lgView_RunInfo", kRunInfoColumns);
    rm.DefineView("lgView_Announcements", kAnnouncementColumns);
    rm.DefineView("lgView_Competitors", kCompetitorColumns);
    rm.Connect(RaceDataSet());
    CMLResults results(&comm, m_multiloop.get());
    results.OpenRun(kRace);
    rm.Pump();
    results.OnTimer(200);
    CDFSerialPort& port = m_multiloop->GetSerialPort();
    ASSERT_TRUE(WaitUntil([&] { return port.GetWaitingBytes() == 0; }));
    ASSERT_EQ(Heads(m_multiloopPty->ReadMore(300ms)), (std::vector<std::string>{"C N 70005", "C N 90005"}));

    MakeLineBusy(port);
    rm.ChangeRows("lgView_Results", {ResultRow(7, "7", 1, 6, 89 * kSecond), ResultRow(9, "99", 2, 6, 92 * kSecond)});
    results.OnTimer(200);
    rm.ChangeRows("lgView_Results", {ResultRow(7, "7", 1, 6, 88 * kSecond)});
    results.OnTimer(200);
    const std::string got = m_multiloopPty->Read(kFiller.size() + port.GetWaitingBytes());
    ASSERT_GT(got.size(), kFiller.size());
    EXPECT_EQ(Heads(got.substr(kFiller.size())), (std::vector<std::string>{"C U 70006", "C N 90006"}));
}

}  // namespace
}  // namespace ravelo::test
