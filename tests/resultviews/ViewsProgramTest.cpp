// The result views of the real RaveloServer (modules 4 and 5 on a fresh data folder) as client
// programs on the kernel link see them: the names, the info view once a second, copies per
// client, unknown names, closing, 0x8029, a killed client, and the notification view under a
// generated German locale and a pinned zone.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "framework/data/BaseNotification.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kResults = CResultManager::kModuleId;
// 2024-03-05 14:07:00 UTC.
constexpr uint32_t kFifthOfMarch = 1709647620;

std::string ResultsSubscription() { return Hex(Bytes().U32(1).U32(CResultManager::kProtocol).Get()); }
// Body of both the open (kViewLayout) and the close (kViewClosed) request: the name, a key the
// client picks for its copy, and two zero words. The server repeats the key, which tells A's copy
// (1) from B's (2).
std::string ViewKey(const std::string& name, uint32_t key)
{
    return Hex(Bytes().Text(name).U32(key).U32(0).U32(0).Get());
}

// Every payload of "<module> got <type> from 5", in arrival order.
std::vector<std::string> Payloads(const std::vector<std::string>& lines, const std::string& module, int type)
{
    // The closing space ends the sender's number, so a line from 51 does not match, and only the
    // hex digits are left for FromHex.
    const std::string prefix = module + " got " + std::to_string(type) + " from 5 ";
    std::vector<std::string> payloads;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            payloads.push_back(FromHex(line.substr(prefix.size())));
    return payloads;
}

// The index of the first line that starts so; lines.size() for none.
size_t LineOf(const std::vector<std::string>& lines, const std::string& start, size_t from = 0)
{
    // A from past the end skips the loop and gives lines.size(), so a failed search plus one can
    // be passed in.
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0)
            return i;
    return lines.size();
}

std::unique_ptr<CMessage> AsMessage(uint16_t type, const std::string& payload)
{
    auto m = std::make_unique<CMessage>(type, 0, 0, 0);
    m->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    m->Rewind();
    return m;
}

// Reads the key low byte first: 02 01 00 00 gives 2 + 256 = 258. The step through uint8_t keeps a
// byte of 0x80 or more from being sign-extended over the higher bits. A short payload leaves the
// absent bytes zero, so an empty one gives 0.
uint32_t KeyOf(const std::string& payload)
{
    uint32_t key = 0;
    for (size_t i = 0; i < 4 && i < payload.size(); ++i)
        key |= static_cast<uint32_t>(static_cast<uint8_t>(payload[i])) << (8 * i);
    return key;
}

class ViewsProgramTest : public ClientProgramFixture {};

// A and B share one script, so the lines show how their messages interleave. B's two waits after
// A's close let further updates go by, in which a row still sent to A would show up. Only A
// subscribes; B sends the 0x8029, and A awaits the DATA_RELOAD.
TEST_F(ViewsProgramTest, NamesInfoViewCopiesUnknownNamesClosingAndDeletingAll)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient({
        SendTo("A", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResults, kViewNames),
        Wait("A", kViewNames),
        SendTo("A", kResults, kViewLayout, ViewKey("lgView_Info", 1)),
        Wait("A", kViewLayout),
        Wait("A", kViewAllRows),
        SendTo("B", kResults, kViewLayout, ViewKey("lgView_Info", 2)),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
        Wait("A", kViewRowsChanged),
        Wait("A", kViewRowsChanged),
        Wait("A", kViewRowsChanged),
        Wait("B", kViewRowsChanged),
        Wait("B", kViewRowsChanged),
        SendTo("A", kResults, kViewLayout, ViewKey("lgView_Nope", 9)),
        Wait("A", kViewClosed),
        SendTo("A", kResults, kViewClosed, ViewKey("lgView_Info", 1)),
        Wait("A", kViewClosed),
        Wait("B", kViewRowsChanged),
        Wait("B", kViewRowsChanged),
        SendTo("B", kResults, 0x8029),
        Wait("A", DATA_RELOAD),
    });
    // back() needs a line to exist, and the unchecked [0] on the payload lists below counts on the
    // script having reached its end.
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    // The 45 names in byte order.
    const std::vector<std::string> lists = Payloads(lines, "A", kViewNames);
    ASSERT_EQ(lists.size(), 1u);
    auto names = AsMessage(kViewNames, lists[0]);
    // The body is a count followed by that many texts; nothing left after reading them proves that
    // the count fits the list.
    uint32_t count = 0;
    names->Read(count);
    std::vector<std::string> read(count);
    for (std::string& name : read)
        names->ReadText(name);
    EXPECT_EQ(count, 45u);
    EXPECT_EQ(names->GetRemaining(), 0u);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
    EXPECT_EQ(read.front(), "lgView_Announcements");

    // Layout, all rows, then changed rows, each of a new second of the server clock.
    CClientViewCopy copy;
    ASSERT_TRUE(copy.Apply(*AsMessage(kViewLayout, Payloads(lines, "A", kViewLayout)[0])));
    ASSERT_TRUE(copy.Apply(*AsMessage(kViewAllRows, Payloads(lines, "A", kViewAllRows)[0])));
    const std::vector<std::string> changedA = Payloads(lines, "A", kViewRowsChanged);
    ASSERT_GE(changedA.size(), 3u);
    int64_t lastSecond = 0;
    for (const std::string& payload : changedA) {
        EXPECT_EQ(KeyOf(payload), 1u);
        ASSERT_TRUE(copy.Apply(*AsMessage(kViewRowsChanged, payload)));
        // The cast counts on this column holding a running-time cell. The division drops the
        // fraction: 50820250000 and 50820900000 both give 50820, which EXPECT_GT rejects as the
        // same second sent twice.
        const auto* clock = static_cast<const CTTRunningTimeCell*>(copy.Cell(0, "lgHeader_TimeOfDay_Seconds"));
        const int64_t second = clock->GetValue() / 1000000;
        EXPECT_GT(second, lastSecond);
        lastSecond = second;
    }
    // A's and B's copies of one update differ only in the key.
    const std::vector<std::string> changedB = Payloads(lines, "B", kViewRowsChanged);
    // One equal pair is enough: A opens the view before B and closes it while B stays, so some
    // updates may reach only one of them.
    bool matched = false;
    for (const std::string& b : changedB) {
        EXPECT_EQ(KeyOf(b), 2u);
        for (const std::string& a : changedA)
            matched = matched || (a.size() == b.size() && a.substr(4) == b.substr(4));
    }
    EXPECT_TRUE(matched);

    // The unknown name and the close are answered with name and key.
    const std::vector<std::string> closed = Payloads(lines, "A", kViewClosed);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], Bytes().Text("lgView_Nope").U32(9).Get());
    EXPECT_EQ(closed[1], Bytes().Text("lgView_Info").U32(1).Get());
    // After its close A gets no row of the view, B still does.
    const size_t closeLine = LineOf(lines, "A got " + std::to_string(kViewClosed), LineOf(lines, "A got 32802") + 1);
    EXPECT_EQ(LineOf(lines, "A got " + std::to_string(kViewRowsChanged), closeLine), lines.size());
    EXPECT_LT(LineOf(lines, "B got " + std::to_string(kViewRowsChanged), closeLine), lines.size());
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

TEST_F(ViewsProgramTest, AKilledClientsViewsGoAndTheServerServesOthers)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    // The hold is the last step, so waiting for its output means both views have delivered their
    // rows before the kill.
    std::unique_ptr<ChildProgram> victim = StartClient(
        {SendTo("A", kResults, kViewLayout, ViewKey("lgView_Info", 1)), Wait("A", kViewAllRows),
         SendTo("B", kResults, kViewLayout, ViewKey("lgView_Notifications", 2)), Wait("B", kViewAllRows), "A:hold"},
        "victim");
    ASSERT_TRUE(victim->WaitOut("holding", 30s)) << victim->Out() << victim->Err();
    // SIGKILL cannot be caught, so the client gets no chance to close its views and the server has
    // to cope with its sudden end.
    ASSERT_TRUE(victim->Signal(SIGKILL));
    victim->WaitExit(kProgramWait);
    const std::vector<std::string> lines = RunClient({SendTo("A", kResults, kViewLayout, ViewKey("lgView_Info", 7)),
                                                      Wait("A", kViewAllRows), Wait("A", kViewRowsChanged)},
                                                     "survivor");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DONE");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

TEST_F(ViewsProgramTest, NotificationsAddedAndSeenUnderTheUsersLocale)
{
    // Declared before the server so that it is destroyed after it: LOCPATH points into this
    // folder.
    TempFolder locales("locales");
    const std::string path = GenerateLocale(locales.Path(), "de_DE");
    if (path.empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    // UTC0 is a zone with offset 0 spelled out in POSIX form, so the expected 14:07 does not
    // depend on the host's zone. LC_ALL overrides the other locale variables.
    std::unique_ptr<ChildProgram> server =
        StartServer("server", {{"LOCPATH", path}, {"LC_ALL", "de_DE.UTF-8"}, {"TZ", "UTC0"}});
    CBaseNotification added;
    added.m_dateTime = kFifthOfMarch;
    added.m_text = "Decoder 3 lost";
    CTTBuffer body(64);
    added.Serialize(body, false);
    const std::vector<std::string> first = RunClient({
        SendTo("A", kResults, kViewLayout, ViewKey("lgView_Notifications", 3)),
        Wait("A", kViewAllRows),
        SendTo("A", kResults, kViewLayout, ViewKey("lgView_Info", 4)),
        Wait("A", kViewAllRows),
        SendTo("A", kResults, NOTIFICATION_ADD, Hex(std::string(body.GetData(), body.GetData() + body.GetLength()))),
        Wait("A", kViewRowsAdded),
    });
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.back(), "DONE");
    // Payloads keeps arrival order, so index 0 is the notification view and 1 the info view, as
    // the script opened them. Swapping the two opens would swap the indexes.
    const std::vector<std::string> layouts = Payloads(first, "A", kViewLayout);
    const std::vector<std::string> allRows = Payloads(first, "A", kViewAllRows);
    ASSERT_EQ(layouts.size(), 2u);
    ASSERT_EQ(allRows.size(), 2u);
    // The info view's date in the German form.
    CClientViewCopy info;
    ASSERT_TRUE(info.Apply(*AsMessage(kViewLayout, layouts[1])));
    ASSERT_TRUE(info.Apply(*AsMessage(kViewAllRows, allRows[1])));
    const std::string date = info.Text(0, "lgHeader_Date");
    // The date is the server's own day, so only its shape can be checked: 05.03.2024 has 10
    // characters with dots at 2 and 5. The size check must stop the test, as the indexing relies
    // on it.
    ASSERT_EQ(date.size(), 10u) << date;
    EXPECT_EQ(date[2], '.');
    EXPECT_EQ(date[5], '.');

    CClientViewCopy copy;
    ASSERT_TRUE(copy.Apply(*AsMessage(kViewLayout, layouts[0])));
    ASSERT_TRUE(copy.Apply(*AsMessage(kViewAllRows, allRows[0])));
    EXPECT_EQ(copy.view.GetRowCount(), 0);
    const std::vector<std::string> addedRows = Payloads(first, "A", kViewRowsAdded);
    ASSERT_EQ(addedRows.size(), 1u);
    auto addedMessage = AsMessage(kViewRowsAdded, addedRows[0]);
    EXPECT_EQ(ExpectRowsWalkLayout(*addedMessage, {0, 8, 3}), 1u);
    ASSERT_TRUE(copy.Apply(*addedMessage));
    ASSERT_EQ(copy.view.GetRowCount(), 1);
    // The notification was sent without an id set here; the row's id is taken as the one the
    // server gave it and names the same notification in the modify request below.
    const uint32_t id = copy.view.GetOrderedRows()[0]->GetId();
    // C3 A4 is the UTF-8 form of the a with umlaut, and the escape ends at the r because that is
    // no hex digit. The row carries attribute 21 until the notification is marked seen.
    EXPECT_EQ(copy.Text(id, "lgHeader_DateTime"), "M\xC3\xA4rz 05, 14:07");
    EXPECT_EQ(copy.Cell(id, "lgHeader_DateTime")->GetAttribute(), 21);

    // Marked seen: the row changes to attribute 0.
    CBaseNotification seen = added;
    seen.m_id = id;
    seen.m_flags = CBaseNotification::kFlagSeen;
    CTTBuffer seenBody(64);
    seen.Serialize(seenBody, false);
    const std::vector<std::string> second = RunClient({
        SendTo("A", kResults, kViewLayout, ViewKey("lgView_Notifications", 5)),
        Wait("A", kViewAllRows),
        SendTo("A", kResults, NOTIFICATION_MODIFY,
               Hex(std::string(seenBody.GetData(), seenBody.GetData() + seenBody.GetLength()))),
        Wait("A", kViewRowsChanged),
    });
    ASSERT_FALSE(second.empty());
    ASSERT_EQ(second.back(), "DONE");
    CClientViewCopy later;
    ASSERT_TRUE(later.Apply(*AsMessage(kViewLayout, Payloads(second, "A", kViewLayout)[0])));
    ASSERT_TRUE(later.Apply(*AsMessage(kViewAllRows, Payloads(second, "A", kViewAllRows)[0])));
    // Checked before the change is applied, so the 0 below is shown to come from the
    // kViewRowsChanged message and not from the full list.
    EXPECT_EQ(later.Cell(id, "lgobsHeader_Message")->GetAttribute(), 21);
    ASSERT_TRUE(later.Apply(*AsMessage(kViewRowsChanged, Payloads(second, "A", kViewRowsChanged)[0])));
    EXPECT_EQ(later.Cell(id, "lgobsHeader_Message")->GetAttribute(), 0);
    EXPECT_EQ(later.Cell(id, "lgHeader_UniqueID")->GetAttribute(), 0);
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
