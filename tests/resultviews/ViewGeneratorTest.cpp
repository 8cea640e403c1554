// The view generator in module 5: the names, opening and sharing by name and parameter set,
// closing, clients that go away, deleting every view; the info and notification views as
// clients follow them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/BaseNotification.h"
#include "framework/kernel/TimeTexts.h"
#include "server/views/BaseView.h"
#include "server/views/NotificationView.h"
#include "server/views/ViewGenerator.h"
#include "tests/results/ResultManagerFixture.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

// Drives the view generator with the messages a client would send and checks what comes back to
// each client and how many views the generator holds. Open and Close build the payloads with
// ViewKey and hand them to Deliver; SentTo and ViewsTo then read the answers, which pile up until
// Clear drops them, so a test clears before the step it measures. Views persist across Clear,
// which is why the expected view counts add up from step to step. KeyOf and ClosedText decode the
// answers, and CClientViewCopy replays layout and row messages into a client-side view whose cells
// can be compared.
constexpr const char* kInfo = "lgView_Info";
constexpr const char* kNotifications = "lgView_Notifications";
// 2024-03-05 14:07:00 UTC.
constexpr uint32_t kFifthOfMarch = 1709647620;

// LC_TIME is unset and the zone is UTC so that formatted dates can be compared as fixed texts.
// Clients A and B are subscribed in the constructor and the traffic from that is cleared; client C
// is not, yet it opens views in one of the tests.
class ViewGeneratorTest : public ResultManagerFixture {
protected:
    ViewGeneratorTest()
    {
        m_env.Env().Unset("LC_TIME");
        Subscribe(kClientA, 1);
        Subscribe(kClientB, 1);
        Clear();
    }

    // What went to the client of the view messages only (data relays left out).
    std::vector<CMessage*> ViewsTo(const SClientAddress& client) const
    {
        // Relies on the view message types forming one range from kViewNames to kViewRowsRemoved.
        // The notification test needs this filter because one delivered notification may also be
        // relayed to the client as data.
        std::vector<CMessage*> views;
        for (CMessage* m : SentTo(client))
            if (m->GetType() >= kViewNames && m->GetType() <= kViewRowsRemoved)
                views.push_back(m);
        return views;
    }
    CViewGenerator& Generator() { return *m_manager.GetViewGenerator(); }
    size_t ViewCount() { return Generator().GetViews().size(); }

    // Fills a request in the order name, key, parameters. The lambda captures by value, so it
    // keeps its own copies of the name and the parameters and may outlive the arguments of the
    // call.
    static std::function<void(CMessage&)> ViewKey(const std::string& name, uint32_t key,
                                                  const CParameters& parameters = CParameters())
    {
        return [=](CMessage& m) {
            m.WriteText(name).Write(key);
            parameters.Write(m);
        };
    }
    void Open(const SClientAddress& client, const std::string& name, uint32_t key,
              const CParameters& parameters = CParameters())
    {
        Deliver(FromClient(client, kViewLayout, ViewKey(name, key, parameters)));
    }
    // A close request has the same form as an open one, here with an empty parameter set.
    void Close(const SClientAddress& client, const std::string& name, uint32_t key)
    {
        Deliver(FromClient(client, kViewClosed, ViewKey(name, key)));
    }
    // The name and key of a 0x8022.
    static std::string ClosedText(CMessage& m)
    {
        std::string name;
        uint32_t key = 0;
        m.Rewind();
        m.ReadText(name).Read(key);
        return name + " " + std::to_string(key);
    }
    // Reads the client's key from the front of a layout or rows message. The message is rewound
    // before and after, so a later reader starts at its first byte again.
    static uint32_t KeyOf(CMessage& m)
    {
        m.Rewind();
        uint32_t key = 0;
        m.Read(key);
        m.Rewind();
        return key;
    }
    // The data manager's message about one notification. The date is fixed, so that the row's date
    // text is known; id, flags and text are what the steps vary.
    std::unique_ptr<CMessage> Notification(uint16_t type, uint32_t id, uint8_t flags, const std::string& text)
    {
        CBaseNotification n;
        n.m_id = id;
        n.m_flags = flags;
        n.m_dateTime = kFifthOfMarch;
        n.m_text = text;
        return FromDataManager(type, Raw(Serialized(n)));
    }

    // As a member it is in force before the constructor's body runs. Without it kFifthOfMarch
    // would read as 14:07 only on machines set to UTC.
    ZoneGuard m_zone{"UTC0"};
};

TEST_F(ViewGeneratorTest, TheNamesComeInByteOrder)
{
    const std::unique_ptr<CMessage> reply = Deliver(FromClient(kClientA, kViewNames));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetType(), kViewNames);
    uint32_t count = 0;
    reply->Read(count);
    std::vector<std::string> names(count);
    for (std::string& name : names)
        reply->ReadText(name);
    // The count and the names must use up the payload exactly: no read past the end and no byte
    // left over.
    EXPECT_FALSE(reply->IsReadFailed());
    EXPECT_EQ(reply->GetRemaining(), 0u);
    // Has to be an ASSERT, since the lines below index up to names[44] and take the first five.
    ASSERT_EQ(count, 45u);
    const std::vector<std::string> first(names.begin(), names.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{"lgView_Announcements", "lgView_AtTheLine", "lgView_CombinedCompetitors",
                                               "lgView_CompetitorClass", "lgView_Competitors"}));
    EXPECT_EQ(names[43], "lgView_TxTranslations");
    EXPECT_EQ(names[44], "lgView_UnrelatedTx");
    // Capitals sort before small letters in byte order: the 'T' of LapTimes (0x54) comes before
    // the 'c' of Lapchart (0x63). An order that ignored case would put Lapchart first.
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("lgView_LapTimes"), at("lgView_Lapchart"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// Each listed name is served: a request for it is answered with a layout, also without the
// parameters that would name its object.
TEST_F(ViewGeneratorTest, EveryListedNameOpensAView)
{
    const std::unique_ptr<CMessage> reply = Deliver(FromClient(kClientA, kViewNames));
    ASSERT_NE(reply, nullptr);
    uint32_t count = 0;
    reply->Read(count);
    std::vector<std::string> names(count);
    for (std::string& name : names)
        reply->ReadText(name);
    // Each name gets a key of its own and nothing is closed, so the views add up and their count
    // at the end must equal the number of names.
    uint32_t key = 1;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Clear();
        Open(kClientA, name, key++);
        // Only the first message is pinned to the layout; what follows it differs by view and is
        // left open here.
        const std::vector<CMessage*> toA = SentTo(kClientA);
        ASSERT_FALSE(toA.empty());
        EXPECT_EQ(toA[0]->GetType(), kViewLayout);
    }
    EXPECT_EQ(ViewCount(), names.size());
}

TEST_F(ViewGeneratorTest, AnOpenedViewSendsItsLayoutAndRowsAndEqualRequestsShareIt)
{
    Open(kClientA, kInfo, 1);
    std::vector<CMessage*> toA = SentTo(kClientA);
    ASSERT_EQ(Types(toA), (std::vector<uint16_t>{kViewLayout, kViewAllRows}));
    // Layout and rows both start with the key the client chose, by which it tells its open views
    // apart.
    EXPECT_EQ(KeyOf(*toA[0]), 1u);
    EXPECT_EQ(KeyOf(*toA[1]), 1u);
    EXPECT_EQ(ExpectRowsWalkLayout(*toA[1], LayoutTypes(*toA[0])), 1u);
    CClientViewCopy copy;
    ASSERT_TRUE(copy.Apply(*toA[0]));
    ASSERT_TRUE(copy.Apply(*toA[1]));
    // Hours and minutes of the package clock.
    char now[32];
    FormatTime(now, sizeof now, GetCurrentTimeMicros(), false, 0, false);
    // The lengths are compared, not the texts, because the clock moves between the two readings.
    // The view's text lacks the seconds, which take three characters with their colon.
    EXPECT_EQ(copy.Text(0, "lgHeader_TimeOfDay").size() + 3, std::string(now).size());

    // Three parameter sets that differ by one entry or one value, to show that a view is shared
    // only when the whole set is equal: RunID 7, RunID 7 with Decimals 2, and RunID 8.
    CParameters run;
    run.SetString("RunID", "7");
    CParameters runAndMore = run;
    runAndMore.SetString("Decimals", "2");
    CParameters otherRun;
    otherRun.SetString("RunID", "8");
    struct {
        const SClientAddress* client;
        const char* name;
        uint32_t key;
        const CParameters* parameters;
        // The total of views after the step, counting the one opened above. It stays at 1 and at 4
        // in the two steps that join an existing view.
        size_t views;
    } const steps[] = {
        {&kClientB, kInfo, 1, nullptr, 1},        // equal: shared
        {&kClientB, kInfo, 2, &run, 2},           // one more entry
        {&kClientA, kInfo, 3, &runAndMore, 3},    // one more again
        {&kClientC, kInfo, 4, &otherRun, 4},      // one value differs
        {&kClientC, kInfo, 5, &run, 4},           // equal to the second
        {&kClientA, kNotifications, 6, &run, 5},  // another name
    };
    // Nothing is closed between the steps, so their order matters. B may use key 1 although A
    // already does, as keys belong to the client.
    for (const auto& s : steps) {
        Clear();
        Open(*s.client, s.name, s.key, s.parameters != nullptr ? *s.parameters : CParameters());
        EXPECT_EQ(ViewCount(), s.views) << s.key;
        // A client that joins a shared view gets the full layout and rows too, just like the one
        // that created it.
        EXPECT_EQ(Types(SentTo(*s.client)), (std::vector<uint16_t>{kViewLayout, kViewAllRows})) << s.key;
    }
}

TEST_F(ViewGeneratorTest, UnknownNamesCreateNothing)
{
    Open(kClientA, "lgView_Nothing", 9);
    std::vector<CMessage*> toA = SentTo(kClientA);
    // The refusal is a closed message that repeats the requested name and key, so the client can
    // tell which request failed.
    ASSERT_EQ(Types(toA), (std::vector<uint16_t>{kViewClosed}));
    EXPECT_EQ(ClosedText(*toA[0]), "lgView_Nothing 9");
    EXPECT_EQ(ViewCount(), 0u);
}

TEST_F(ViewGeneratorTest, ClosingAndClientsThatGoAwayDeleteViewsLeftWithoutClients)
{
    // The parameter set makes the second info view distinct from the first. The four opens give
    // three views, as A and B share the notification view.
    CParameters second;
    second.SetString("RunID", "2");
    Open(kClientA, kInfo, 1);
    Open(kClientA, kInfo, 2, second);
    Open(kClientA, kNotifications, 3);
    Open(kClientB, kNotifications, 1);
    ASSERT_EQ(ViewCount(), 3u);

    // A key the client never used: answered, nothing removed.
    Clear();
    Close(kClientA, kInfo, 77);
    ASSERT_EQ(Types(SentTo(kClientA)), (std::vector<uint16_t>{kViewClosed}));
    EXPECT_EQ(ClosedText(*SentTo(kClientA)[0]), "lgView_Info 77");
    EXPECT_EQ(ViewCount(), 3u);
    // The name plays no part: key 2 closes the second info view.
    Clear();
    Close(kClientA, "whatever", 2);
    // The answer repeats the name as the client sent it, even though it matches no view.
    EXPECT_EQ(ClosedText(*SentTo(kClientA)[0]), "whatever 2");
    EXPECT_EQ(ViewCount(), 2u);

    // A leaves: its info view goes, the notification view stays with B.
    m_manager.OnModuleChanged(kClientA.module, kClientA.kernel, kClientA.computer, 0);
    ASSERT_EQ(ViewCount(), 1u);
    EXPECT_EQ(Generator().GetViews()[0]->GetName(), kNotifications);
    // One client left on a view that two had opened: A was taken off it, and B keeps it alive.
    EXPECT_EQ(Generator().GetViews()[0]->GetClientCount(), 1);
    // 0x8029 deletes every view and resets the clients.
    Clear();
    Deliver(FromClient(kClientB, 0x8029));
    EXPECT_EQ(ViewCount(), 0u);
    EXPECT_EQ(Types(SentTo(kClientB)), (std::vector<uint16_t>{DATA_RELOAD}));
}

TEST_F(ViewGeneratorTest, TheInfoViewSendsItsRowOncePerSecond)
{
    Open(kClientA, kInfo, 1);
    // Both clients share one view under different keys, so each must receive the same change with
    // its own key in front.
    Open(kClientB, kInfo, 2);
    // The first step after the open is a new second; the next four fall in the same one.
    ASSERT_TRUE(WaitUntil([] { return GetCurrentTimeMicros() % 1000000 < 500000; }));
    Clear();
    for (int i = 0; i < 5; ++i)
        m_manager.OnTimer();
    std::vector<CMessage*> toA = SentTo(kClientA);
    ASSERT_EQ(Types(toA), (std::vector<uint16_t>{kViewRowsChanged}));
    EXPECT_EQ(KeyOf(*toA[0]), 1u);
    ASSERT_EQ(Types(SentTo(kClientB)), (std::vector<uint16_t>{kViewRowsChanged}));
    EXPECT_EQ(KeyOf(*SentTo(kClientB)[0]), 2u);
    // Taken after the five steps; once the clock shows another second, a single step must send the
    // row again.
    const int64_t second = GetCurrentTimeMicros() / 1000000;
    ASSERT_TRUE(WaitUntil([&] { return GetCurrentTimeMicros() / 1000000 != second; }));
    Clear();
    m_manager.OnTimer();
    EXPECT_EQ(Types(SentTo(kClientA)), (std::vector<uint16_t>{kViewRowsChanged}));
}

TEST_F(ViewGeneratorTest, TheNotificationViewFollowsAddedSeenAndRemovedNotifications)
{
    Open(kClientA, kNotifications, 4);
    const std::vector<CMessage*> opened = SentTo(kClientA);
    ASSERT_EQ(opened.size(), 2u);
    const std::vector<uint8_t> types = LayoutTypes(*opened[0]);
    EXPECT_EQ(types, (std::vector<uint8_t>{0, 8, 3}));
    CClientViewCopy copy;
    ASSERT_TRUE(copy.Apply(*opened[0]));
    ASSERT_TRUE(copy.Apply(*opened[1]));
    // The view may already hold rows when it opens, so later counts are measured against this
    // number.
    const int before = copy.view.GetRowCount();

    struct {
        const char* name;
        uint16_t type;
        uint32_t id;
        uint8_t flags;
        // The view messages the step must cause, followed by the attribute expected on the row's
        // cells: 21 until the notification is seen, 0 afterwards. The attribute of the deleted
        // step is not compared, as its row is gone.
        std::vector<uint16_t> sent;
        uint8_t attribute;
    } const steps[] = {
        {"added", NOTIFICATION_ADD, 0x501, 0, {kViewRowsAdded}, 21},
        {"another added", NOTIFICATION_ADD, 0x502, 0, {kViewRowsAdded}, 21},
        {"seen", NOTIFICATION_MODIFY, 0x501, CBaseNotification::kFlagSeen, {kViewRowsChanged}, 0},
        {"deleted", NOTIFICATION_MODIFY, 0x502, CBaseNotification::kFlagDeleted, {kViewRowsRemoved}, 21},
    };
    for (const auto& s : steps) {
        Clear();
        Deliver(Notification(s.type, s.id, s.flags, "Decoder 3 lost"));
        const std::vector<CMessage*> sent = ViewsTo(kClientA);
        ASSERT_EQ(Types(sent), s.sent) << s.name;
        EXPECT_EQ(KeyOf(*sent[0]), 4u);
        EXPECT_EQ(ExpectRowsWalkLayout(*sent[0], types), 1u) << s.name;
        ASSERT_TRUE(copy.Apply(*sent[0])) << s.name;
        if (s.sent[0] == kViewRowsRemoved)
            continue;
        // The notification's id serves as the row id, so the cell can be looked up directly.
        EXPECT_EQ(copy.Cell(s.id, "lgHeader_DateTime")->GetAttribute(), s.attribute) << s.name;
        EXPECT_EQ(copy.Cell(s.id, "lgobsHeader_Message")->GetAttribute(), s.attribute) << s.name;
        EXPECT_EQ(copy.Text(s.id, "lgHeader_DateTime"), "March 05, 14:07") << s.name;
        EXPECT_EQ(copy.Text(s.id, "lgobsHeader_Message"), "Decoder 3 lost");
    }
    // Two rows added and one removed: before + 2 - 1.
    EXPECT_EQ(copy.view.GetRowCount(), before + 1);
    EXPECT_EQ(copy.view.FindRow(0x502), nullptr);
    // A later subscriber does not get the removed one.
    Clear();
    Open(kClientB, kNotifications, 5);
    CClientViewCopy later;
    ASSERT_TRUE(later.Apply(*SentTo(kClientB)[0]));
    ASSERT_TRUE(later.Apply(*SentTo(kClientB)[1]));
    // The new subscriber's rows come from the view's present state, so its count must agree with
    // that of the copy that followed every change.
    EXPECT_EQ(later.view.GetRowCount(), before + 1);
    EXPECT_NE(later.view.FindRow(0x501), nullptr);
    EXPECT_EQ(later.view.FindRow(0x502), nullptr);
}

}  // namespace
}  // namespace ravelo::test
