// The event-structure exchange: 289 exports the groups, runs and competitors below an event as
// XML, 288 merges such a document into an event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMEventList.h"
#include "server/DMGroupExchange.h"
#include "server/DMRun.h"
#include "server/DMRunList.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// Sends exports and imports to a data manager as one console's requests, then reads the result
// back from the manager's own event and run lists. The usual path is to build a season, export it
// to text, import that text into another event and compare groups, runs and competitors there. A
// group is itself an event whose parent is the season, and its runs carry the group's id. The
// tests share one harness per fixture object, and they look at a competitor list only while they
// hold a subscription on its owner.
constexpr uint16_t kConsole = 0x0100;
constexpr uint32_t kDay = 86400;
// 2026-05-10 00:00:00 UTC and 2026-06-20 00:00:00 UTC.
constexpr uint32_t kFirstDay = 1778371200;
// Midnight, as kFirstDay is, and 41 days after it. With both at midnight an expected start is a
// plain sum of day, day count and time of day.
constexpr uint32_t kOtherDay = 1781913600;
// 52215 seconds, so a shift that dropped or rounded the time of day would show in the compared
// start.
constexpr uint32_t kTimeOfDay = 14 * 3600 + 30 * 60 + 15;

// The difference counts calendar days, not elapsed time. In the second case the run is 169205
// seconds after the event's start, less than two full days, yet the answer is 2. The refused
// shifts lie on both sides of the 32-bit range: 50000 days past kOtherDay is 6101913600, above
// 4294967295, and kOtherDay is day 20624 since 1970, so going back 20625 days falls below zero.
TEST(DMGroupExchangeDatesTest, DiffAndShiftKeepTheTimeOfDay)
{
    // Both starts are in seconds, the difference in whole days; it is negative when the run's day
    // comes before the event's.
    struct SCase {
        uint32_t run;
        uint32_t eventStart;
        int64_t diff;
    };
    // clang-format off
    const SCase cases[] = {
        {kFirstDay + kTimeOfDay, kFirstDay, 0},
        {kFirstDay + 2 * kDay + 5, kFirstDay + 3600, 2},
        {kFirstDay - kDay + kTimeOfDay, kFirstDay + kTimeOfDay, -1},
    };
    // clang-format on
    for (const SCase& c : cases) {
        EXPECT_EQ(CDMGroupExchange::EventDateDiff(c.run, c.eventStart), c.diff) << c.run;
        // For a difference of 2 this is 1781913600 + 172800 + 5. For -1 the cast turns -86400 into
        // 4294880896, and the unsigned sum wraps back to the day before, so the expected value
        // holds for negative differences too.
        EXPECT_EQ(CDMGroupExchange::ShiftedStart(c.diff, kOtherDay, c.run),
                  kOtherDay + static_cast<uint32_t>(c.diff * kDay) + c.run % kDay)
            << c.run;
    }
    // Starts a run cannot hold are no shift, where 32-bit arithmetic would wrap to some date.
    for (int64_t diff : {int64_t{99999999999}, int64_t{-99999}, int64_t{50000}, -int64_t{kOtherDay / kDay} - 1})
        EXPECT_EQ(CDMGroupExchange::ShiftedStart(diff, kOtherDay, kFirstDay), std::nullopt) << diff;
}

// Holds a started manager with the console subscribed. The helpers return references into the
// manager's lists, so a test can change an object after making it, for instance to set its deleted
// flag.
class DMGroupExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm.Start();
        dm.Subscribe(kConsole);
    }
    CDMEventList& Events() { return dm.manager->GetEvents(); }
    CDMRunList& Runs() { return dm.manager->GetRuns(); }

    // Makes a season when the parent is CBaseEvent::kNone and a group when it is another event's
    // id. The start date matters for seasons, as run dates are counted from it; groups here leave
    // it 0.
    CDMEvent& Event(const std::string& name, uint32_t parent, uint32_t startDate = 0)
    {
        CDMEvent* event = Events().NewEvent(parent, name);
        event->m_startDate = startDate;
        return *event;
    }
    CDMRun& Run(const CDMEvent& group, const std::string& name, uint32_t start)
    {
        CDMRun* run = Runs().NewRun(group.m_id, name);
        run->SetDateTime(start);
        return *run;
    }
    template <class T>
    void AddCompetitor(T& owner, const std::string& number, const std::string& registration)
    {
        // Every use of GetCompetitors() in these tests stands between a Subscribe and an
        // Unsubscribe with the same three arguments. Keep new code inside such a pair, and mark
        // the owner modified before leaving it.
        owner.Subscribe(0x0300, 1, 1);
        auto* competitor = new CDMCompetitor();
        competitor->m_number = number;
        competitor->m_registration = registration;
        // The list receives the raw pointer, and nothing in the tests deletes it afterwards.
        owner.GetCompetitors()->AddAndFlush(competitor);
        owner.SetModified();
        owner.Unsubscribe(0x0300, 1, 1);
    }
    template <class T>
    std::vector<std::string> Competitors(T& owner)
    {
        // Each entry is the number, a blank and the registration, in the order of the map. A
        // competitor without registration therefore reads "99 " with the blank at the end.
        std::vector<std::string> found;
        owner.Subscribe(0x0300, 1, 1);
        CObjectMap<uint32_t, CBaseCompetitor>::Position at;
        auto& map = owner.GetCompetitors()->GetCompetitors();
        for (CBaseCompetitor* c = map.GetFirst(at); c != nullptr; c = map.GetNext(at))
            found.push_back(c->m_number + " " + c->m_registration);
        owner.Unsubscribe(0x0300, 1, 1);
        return found;
    }
    std::vector<CDMEvent*> Groups(uint32_t parent)
    {
        // Takes direct children only and does not look at the deleted flag, so a size of 1 also
        // proves that no deleted group was added beside the live one.
        std::vector<CDMEvent*> found;
        CObjectMap<uint32_t, CDMEvent>::Position at;
        for (CDMEvent* e = Events().GetFirst(at); e != nullptr; e = Events().GetNext(at))
            if (e->m_parentId == parent)
                found.push_back(e);
        return found;
    }
    std::vector<CDMRun*> RunsOf(uint32_t group)
    {
        // Deleted runs are counted as well. This is what lets a test see that a deleted run of the
        // source did not arrive in the target.
        std::vector<CDMRun*> found;
        CObjectMap<uint32_t, CDMRun>::Position at;
        for (CDMRun* r = Runs().GetFirst(at); r != nullptr; r = Runs().GetNext(at))
            if (r->m_eventId == group)
                found.push_back(r);
        return found;
    }
    // The document of 289, or "" without a reply.
    std::string Export(uint32_t eventId)
    {
        auto request = DataManagerHarness::Request(RUN_FILE_EXPORT, kConsole, Bytes().U32(eventId).Get());
        auto reply = dm.Handle(*request);
        if (reply == nullptr)
            return {};
        uint32_t id = 0;
        std::string text;
        // The reply is read from its front: first the event's id, which must be the one asked for,
        // then the document.
        reply->Rewind();
        reply->Read(id).ReadText(text);
        EXPECT_EQ(id, eventId);
        return text;
    }
    bool Import(uint32_t eventId, const std::string& text)
    {
        auto request = DataManagerHarness::Request(RUN_FILE_IMPORT, kConsole, Bytes().U32(eventId).Text(text).Get());
        auto reply = dm.Handle(*request);
        // Stays 0 when there is no reply or nothing to read, which matches no event that the tests
        // import into.
        uint32_t id = 0;
        if (reply != nullptr) {
            reply->Rewind();
            reply->Read(id);
        }
        // Success needs all three: a reply, the type of the request and the same event id. A
        // refusal may thus be silence or another answer, and both give false.
        return reply != nullptr && reply->GetType() == RUN_FILE_IMPORT && id == eventId;
    }

    // A season with a group of two competitors and a run of one, a deleted group and a deleted
    // run.
    void MakeSeason()
    {
        // The season starts at 01:00 instead of midnight, so a day count that used elapsed seconds
        // or kept the season's hour would be noticed.
        CDMEvent& season = Event("Season", CBaseEvent::kNone, kFirstDay + 3600);
        seasonId = season.m_id;
        CDMEvent& juniors = Event("Juniors", seasonId);
        juniors.m_description = "under 16";
        AddCompetitor(juniors, "7", "R7");
        AddCompetitor(juniors, "8", "R8");
        // The flag alone marks the group as deleted; the object stays in the event list, and the
        // export has to skip it by itself.
        CDMEvent& gone = Event("Gone", seasonId);
        gone.m_flags |= CBaseEvent::kFlagDeleted;
        // One calendar day after the season at 14:30:15, which is exported as an eventdatediff of
        // 1. Other tests search for exactly that attribute, so moving this run means changing them
        // too.
        CDMRun& heat = Run(juniors, "Heat 1", kFirstDay + kDay + kTimeOfDay);
        AddCompetitor(heat, "7", "R7");
        // Belongs to a live group, so its absence from the export can only come from its own flag.
        CDMRun& old = Run(juniors, "Heat 0", kFirstDay + kTimeOfDay);
        old.m_flags |= CBaseRun::kFlagDeleted;
    }

    DataManagerHarness dm;
    uint32_t seasonId = 0;
};

TEST_F(DMGroupExchangeTest, AnExportHoldsTheGroupsRunsAndCompetitorsAsWellFormedXml)
{
    MakeSeason();
    const std::string text = Export(seasonId);
    ASSERT_FALSE(text.empty());
    const std::string path = dm.Shared() + "export.xml";
    WriteWholeFile(path, text);
    // The check by xmllint runs only where that program is found; the text searches below run in
    // any case.
    if (HaveXmllint()) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(path, messages)) << messages << "\n" << text;
    }
    EXPECT_NE(text.find("name=\"Juniors\""), std::string::npos) << text;
    EXPECT_NE(text.find("description=\"under 16\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Gone"), std::string::npos) << "a deleted group is left out";
    EXPECT_EQ(text.find("Heat 0"), std::string::npos) << "a deleted run is left out too";
    EXPECT_NE(text.find("eventdatediff=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("registration=\"R8\""), std::string::npos) << text;
    // Compares the first places of the two tags. If the competitors were missing, find would give
    // npos, the largest value, and the check would fail as well.
    EXPECT_LT(text.find("<competitors"), text.find("<runs")) << "the group's competitors before its runs";

    CDMEvent& empty = Event("Empty", CBaseEvent::kNone);
    const std::string none = Export(empty.m_id);
    EXPECT_NE(none.find("groups"), std::string::npos);
    // The blank after "<group" matters: without it the root element "<groups" would match.
    EXPECT_EQ(none.find("<group "), std::string::npos);
    EXPECT_TRUE(Export(0x80000777).empty()) << "no event, no reply";
}

TEST_F(DMGroupExchangeTest, AnImportIntoAnotherEventShiftsTheRunsAndASecondCreatesNothing)
{
    MakeSeason();
    const std::string text = Export(seasonId);
    // Starts at 02:00. Those two hours must not reach the imported run, which keeps its own time
    // of day.
    CDMEvent& other = Event("Other season", CBaseEvent::kNone, kOtherDay + 7200);
    // Copied because the last check comes after a restart and finds the groups by id, not through
    // the reference.
    const uint32_t otherId = other.m_id;

    ASSERT_TRUE(Import(otherId, text));
    std::vector<CDMEvent*> groups = Groups(otherId);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->m_name, "Juniors");
    EXPECT_EQ(groups[0]->m_description, "under 16");
    EXPECT_EQ(Competitors(*groups[0]), (std::vector<std::string>{"7 R7", "8 R8"}));
    std::vector<CDMRun*> runs = RunsOf(groups[0]->m_id);
    ASSERT_EQ(runs.size(), 1u) << "the deleted run is not made a live one";
    CDMRun* heat = runs[0];
    EXPECT_EQ(heat->m_name, "Heat 1");
    // 1781913600 + 86400 + 52215 = 1782052215. The difference of 1 comes from the document, the
    // day from the new event and the time of day from the run.
    EXPECT_EQ(heat->GetDateTime(), kOtherDay + kDay + kTimeOfDay) << "a day after the new event, same time of day";
    EXPECT_EQ(Competitors(*heat), std::vector<std::string>{"7 R7"});

    // Taken after the first import, so the second import of the same text must match each group,
    // run and competitor and add none.
    const int events = Events().GetCount();
    const int runCount = Runs().GetCount();
    ASSERT_TRUE(Import(otherId, text));
    EXPECT_EQ(Events().GetCount(), events);
    EXPECT_EQ(Runs().GetCount(), runCount);
    EXPECT_EQ(Competitors(*groups[0]).size(), 2u);
    EXPECT_EQ(Competitors(*heat).size(), 1u);

    // The lists are on disk: a restart finds them.
    dm.Restart();
    EXPECT_EQ(Groups(otherId).size(), 1u);
}

// Every general field travels: one attribute each on the way out; a new competitor takes all ten,
// and a matched one only the values the document carries, keeping the others.
TEST_F(DMGroupExchangeTest, TenGeneralFieldsGoOutAndComeBackWhole)
{
    std::vector<std::string> values;
    for (int i = 0; i < 10; ++i)
        values.push_back("v" + std::to_string(i));
    // Each call makes a season of its own, but with the same group name, number and registration.
    // Importing a second such document into one event therefore meets the competitor that the
    // first one made.
    const auto seasonWith = [&](const std::string& name, std::vector<std::string> additional) {
        CDMEvent& season = Event(name, CBaseEvent::kNone, kFirstDay);
        CDMEvent& group = Event("Juniors", season.m_id);
        group.Subscribe(0x0300, 1, 1);
        auto* competitor = new CDMCompetitor();
        competitor->m_number = "7";
        competitor->m_registration = "R7";
        competitor->m_additional = std::move(additional);
        group.GetCompetitors()->AddAndFlush(competitor);
        group.SetModified();
        group.Unsubscribe(0x0300, 1, 1);
        return Export(season.m_id);
    };
    // A missing group or competitor gives a marker list instead of a null access, so the
    // comparison fails with a readable text. It also demands exactly one group, which shows that
    // the second import reused it.
    const auto valuesIn = [&](uint32_t event) {
        std::vector<CDMEvent*> groups = Groups(event);
        if (groups.size() != 1u)
            return std::vector<std::string>{"no group"};
        groups[0]->Subscribe(0x0300, 1, 1);
        CObjectMap<uint32_t, CBaseCompetitor>::Position at;
        CBaseCompetitor* first = groups[0]->GetCompetitors()->GetCompetitors().GetFirst(at);
        std::vector<std::string> found = first != nullptr ? first->m_additional : std::vector<std::string>{"none"};
        groups[0]->Unsubscribe(0x0300, 1, 1);
        return found;
    };
    const std::string all = seasonWith("Season", values);
    // The attributes count from 1 and the vector from 0, so "v8" at index 8 goes out as
    // additional9.
    EXPECT_NE(all.find("additional9=\"v8\" additional10=\"v9\""), std::string::npos) << all;
    const uint32_t other = Event("Other season", CBaseEvent::kNone, kOtherDay).m_id;
    ASSERT_TRUE(Import(other, all));
    EXPECT_EQ(valuesIn(other), values);

    // The first value is empty and the second is set. The empty one must not erase "v0", and "v2"
    // to "v9" stay because this document has nothing for them.
    const std::string one = seasonWith("Second season", {"", "new"});
    ASSERT_TRUE(Import(other, one));
    std::vector<std::string> expected = values;
    expected[1] = "new";
    EXPECT_EQ(valuesIn(other), expected);
}

// An import deletes nothing: a walk-in of the group, without registration, whose transponder an
// imported competitor takes, gives it up and stays.
TEST_F(DMGroupExchangeTest, AWalkInWhoseTransponderAnImportTakesIsKept)
{
    // Gives each competitor the same transponder 501, so the imported "7 R7" and the walk-in "99"
    // claim the same one within a group.
    const auto holding = [](CDMEvent& group, const std::string& number, const std::string& registration) {
        group.Subscribe(0x0300, 1, 1);
        auto* competitor = new CDMCompetitor();
        competitor->m_number = number;
        competitor->m_registration = registration;
        competitor->m_transponders = {501};
        group.GetCompetitors()->AddAndFlush(competitor);
        group.SetModified();
        group.Unsubscribe(0x0300, 1, 1);
    };
    CDMEvent& season = Event("Season", CBaseEvent::kNone, kFirstDay);
    holding(Event("Juniors", season.m_id), "7", "R7");
    const std::string text = Export(season.m_id);
    CDMEvent& other = Event("Other season", CBaseEvent::kNone, kOtherDay);
    CDMEvent& juniors = Event("Juniors", other.m_id);
    holding(juniors, "99", "");

    // Drops the messages sent while the data was built, so the search for COMPETITOR_DELETE at the
    // end sees the import's own messages.
    dm.sent.Clear();
    ASSERT_TRUE(Import(other.m_id, text));
    EXPECT_EQ(Competitors(juniors), (std::vector<std::string>{"99 ", "7 R7"}));
    juniors.Subscribe(0x0300, 1, 1);
    CObjectMap<uint32_t, CBaseCompetitor>::Position at;
    std::vector<std::vector<uint32_t>> transponders;
    for (CBaseCompetitor* c = juniors.GetCompetitors()->GetCompetitors().GetFirst(at); c != nullptr;
         c = juniors.GetCompetitors()->GetCompetitors().GetNext(at))
        transponders.push_back(c->m_transponders);
    juniors.Unsubscribe(0x0300, 1, 1);
    // Same order as the names above: the walk-in is left with an empty list and the imported
    // competitor holds 501.
    EXPECT_EQ(transponders, (std::vector<std::vector<uint32_t>>{{}, {501}}));
    for (CMessage* m : dm.sent.Messages())
        EXPECT_NE(m->GetType(), COMPETITOR_DELETE);
}

// An import into an event deleted meanwhile, or into a group of one, is refused as one into a
// missing event: nothing is made that the next start would delete as an orphan.
TEST_F(DMGroupExchangeTest, AnImportIntoADeletedEventIsRefused)
{
    MakeSeason();
    const std::string text = Export(seasonId);
    CDMEvent& other = Event("Other season", CBaseEvent::kNone, kOtherDay);
    CDMEvent& round = Event("Round", other.m_id);
    // Only the parent gets the flag. The group "Round" is not marked itself, so refusing it
    // requires a look at the event above it.
    other.m_flags |= CBaseEvent::kFlagDeleted;
    const int events = Events().GetCount();
    const int runs = Runs().GetCount();
    // In turn a deleted event, a live group below it and an id that no event has. Each must leave
    // both counts as they were.
    for (uint32_t target : {other.m_id, round.m_id, 0x80000777u}) {
        EXPECT_FALSE(Import(target, text)) << std::hex << target;
        EXPECT_EQ(Events().GetCount(), events);
        EXPECT_EQ(Runs().GetCount(), runs);
    }
}

// A document whose "eventdatediff" no start can follow ("99999999999", "-99999", a number past
// 64 bits) keeps the run's date as the document gives it.
TEST_F(DMGroupExchangeTest, AHostileDiffKeepsTheDateAsRead)
{
    MakeSeason();
    const std::string text = Export(seasonId);
    const std::string exported = "eventdatediff=\"1\"";
    // Without this stop a changed attribute would make find return npos below, and replace would
    // throw std::out_of_range instead of failing with the text.
    ASSERT_NE(text.find(exported), std::string::npos) << text;
    for (const char* diff : {"99999999999", "-99999", "999999999999999999999999"}) {
        std::string hostile = text;
        hostile.replace(hostile.find(exported), exported.size(), std::string("eventdatediff=\"") + diff + "\"");
        // A new event for each value, so every pass starts without groups and the counts of 1
        // hold.
        const uint32_t other = Event(std::string("Other ") + diff, CBaseEvent::kNone, kOtherDay).m_id;
        ASSERT_TRUE(Import(other, hostile)) << diff;
        std::vector<CDMEvent*> groups = Groups(other);
        ASSERT_EQ(groups.size(), 1u) << diff;
        std::vector<CDMRun*> runs = RunsOf(groups[0]->m_id);
        ASSERT_EQ(runs.size(), 1u) << diff;
        // 1778371200 + 86400 + 52215 = 1778509815, the date in the first season. Nothing of
        // kOtherDay enters it, since no shift takes place.
        EXPECT_EQ(runs[0]->GetDateTime(), kFirstDay + kDay + kTimeOfDay) << diff;
    }
}

// Tabs, breaks and other control characters in a group's texts: the export stays well-formed
// for xmllint, and an import gives the tab and the breaks back.
TEST_F(DMGroupExchangeTest, ControlCharactersLeaveTheDocumentWellFormed)
{
    CDMEvent& season = Event("Season", CBaseEvent::kNone, kFirstDay);
    // Below 0x20, XML 1.0 allows the tab, line feed and carriage return only, so 0x01 and 0x1F
    // cannot be written at all. The allowed three need character references, because an XML parser
    // turns them into blanks when they stand literally in an attribute.
    Event("Juniors", season.m_id).m_description = "line 1\r\nline 2\tend\x01\x1F";
    const std::string text = Export(season.m_id);
    if (HaveXmllint()) {
        const std::string path = dm.Shared() + "controls.xml";
        WriteWholeFile(path, text);
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(path, messages)) << messages << "\n" << text;
    }
    const uint32_t other = Event("Other season", CBaseEvent::kNone, kOtherDay).m_id;
    ASSERT_TRUE(Import(other, text));
    std::vector<CDMEvent*> groups = Groups(other);
    ASSERT_EQ(groups.size(), 1u);
    // The two forbidden characters are gone, while the tab and both characters of the line break
    // are back.
    EXPECT_EQ(groups[0]->m_description, "line 1\r\nline 2\tend");
}

TEST_F(DMGroupExchangeTest, AStartedRunKeepsItsPropertiesButTakesItsCompetitors)
{
    MakeSeason();
    CDMEvent& other = Event("Other season", CBaseEvent::kNone, kOtherDay);
    CDMEvent& juniors = Event("Juniors", other.m_id);
    // Same group and run name as in the exported season, but another date: an ordinary import
    // would move it to 1782052215, while it must stay at 1782345600.
    CDMRun& heat = Run(juniors, "Heat 1", kOtherDay + 5 * kDay);
    // This flag is what makes the run count as started. It protects the date and the short name,
    // but not the competitor list, which is empty here and gets "7 R7".
    heat.m_flags |= CBaseRun::kFlagHasResults;
    heat.SetShortName("kept");
    const std::string text = Export(seasonId);

    ASSERT_TRUE(Import(other.m_id, text));
    EXPECT_EQ(Groups(other.m_id).size(), 1u) << "the group of that name is reused";
    EXPECT_EQ(heat.GetDateTime(), kOtherDay + 5 * kDay);
    EXPECT_EQ(heat.GetShortName(), "kept");
    EXPECT_EQ(Competitors(heat), std::vector<std::string>{"7 R7"});
}

TEST_F(DMGroupExchangeTest, TextsThatAreNoGroupsDocumentChangeNothing)
{
    MakeSeason();
    const int events = Events().GetCount();
    // In turn nothing, an unclosed root, a wrong root, two roots and plain text. Each is refused
    // before any event is made.
    const char* texts[] = {"", "<groups>", "<runs/>", "<groups/><groups/>", "not xml"};
    for (const char* text : texts) {
        EXPECT_FALSE(Import(seasonId, text)) << text;
        EXPECT_EQ(Events().GetCount(), events) << text;
    }
    EXPECT_FALSE(Import(0x80000777, "<groups><group name=\"X\"/></groups>"));
    // The unknown element is passed over without refusing the document, so the event count rises
    // by exactly one, for the nameless group.
    EXPECT_TRUE(Import(seasonId, "<groups><group/><other/></groups>")) << "a group without a name is made";
    EXPECT_EQ(Events().GetCount(), events + 1);
}

}  // namespace
}  // namespace ravelo::test
