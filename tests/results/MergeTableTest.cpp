// The merge table in the result manager: the relays and the subscription of a merge, and
// rebuilds over a merge source and over runs with live results, with the data manager's answers
// scripted.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ResultTableFixture.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/XmlDocument.h"
#include "server/results/MergeFilter.h"
#include "server/results/MergeTable.h"

namespace ravelo::test {
namespace {

// Drives the result manager purely through messages and checks what it sends back. A test delivers
// a merge definition in the data manager's name, which may start a rebuild; the hook "answer"
// supplies the replies to the requests made meanwhile, while passings and posted messages are
// delivered by hand. The lists of sent messages gather until Clear(), so a test clears them just
// before the step it checks. Order in those lists is part of what is checked: sources are released
// before the commit, and the commit comes before the merge stops following itself.
constexpr uint32_t kSourceMerge = 0x20000011;
constexpr uint32_t kMerge = 0x20000012;
// The definitions name their sources in hexadecimal text, so the ids here and the literals in the
// XML have to change together: "20000011" is kSourceMerge, and the test over two runs writes
// kOwnRun and this run as 40000031 and 40000032.
constexpr uint32_t kSecondRun = kOwnRun + 1;

// The helpers build the messages of both directions: AddMerge and the SourceRows functions write
// what the data manager would send, RowsOf reads back what the manager sent.
class MergeTableTest : public ResultTableFixture {
protected:
    // Delivers a merge definition as the data manager does. "sources" fills the stored list of
    // source ids, which is separate from the RESULTS elements in the XML; a test that leaves it
    // empty can therefore see the rebuild fill it.
    void AddMerge(uint32_t id, uint8_t flags, const std::string& xml, uint16_t type = MERGE_ADD,
                  uint8_t kind = CBaseMerge::kKindPoints, const std::vector<uint32_t>& sources = {})
    {
        CBaseMerge merge;
        merge.m_id = id;
        merge.m_runIds = sources;
        merge.m_flags = flags;
        merge.m_eventId = kGoldenEvent;
        merge.m_kind = kind;
        // With an empty text the parameter "XML" is not set at all, which is a different case from
        // a text that cannot be parsed.
        if (!xml.empty())
            merge.m_parameters.SetString("XML", xml);
        // The 3 and 4 become the message's context; the relay test expects clients to receive the
        // same context again.
        Deliver(FromDataManager(type, Raw(Serialized(merge)), 3, 4));
    }

    // The source merge's stored rows as the data manager answers 86: competitors 7 and 8 with
    // total points 10 and 4.
    static CMessage* SourceRows(CMessage& request)
    {
        // The request is read once for its id, which is echoed as the first value of the reply.
        uint32_t id = 0;
        request.Read(id);
        auto* reply = new CMessage(request.GetType(), request);
        reply->Write(id);
        // Requests of another type or for another merge get the empty form of the reply: the id
        // and two zeros. This also answers the merge's subscription to itself during its commit.
        if (request.GetType() != MERGE_SUBSCRIBE || id != kSourceMerge) {
            reply->Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(0));
            return reply;
        }
        reply->Write(static_cast<uint32_t>(2));
        for (uint32_t n : {7u, 8u}) {
            CBaseMergeRow row;
            row.m_rowId = n;
            row.m_id = n;
            row.m_number = std::to_string(n);
            // Competitors 7 and 8 come out at positions 1 and 2.
            row.m_position = static_cast<uint16_t>(n - 6);
            row.GetTotal()->m_points = n == 7 ? 10 : 4;
            row.GetTotal()->m_competitorId = n;
            row.Serialize(*reply, false);
        }
        // A second number follows the rows, zero here as in the empty form, so both forms have the
        // same layout.
        reply->Write(static_cast<uint32_t>(0));
        return reply;
    }

    // As SourceRows for the merge given, with each row's own points and total points.
    static CMessage* SourceRowsWith(CMessage& request, uint32_t source, const std::vector<double>& own,
                                    const std::vector<double>& totals)
    {
        uint32_t id = 0;
        request.Read(id);
        auto* reply = new CMessage(request.GetType(), request);
        reply->Write(id);
        // The id is compared with the parameter, so a test can set up several source merges one
        // after the other and have just the current one answer with rows.
        if (request.GetType() != MERGE_SUBSCRIBE || id != source) {
            reply->Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(0));
            return reply;
        }
        // The number of rows comes from "own"; "totals" is read with the same index and must be at
        // least as long.
        reply->Write(static_cast<uint32_t>(own.size()));
        for (uint32_t i = 0; i < own.size(); ++i) {
            CBaseMergeRow row;
            row.m_rowId = row.m_id = 7 + i;
            row.m_number = std::to_string(7 + i);
            row.m_position = static_cast<uint16_t>(i + 1);
            // Own points and total points are given separately so that the committed value shows
            // which of the two was taken.
            row.m_points = own[i];
            row.GetTotal()->m_points = totals[i];
            row.GetTotal()->m_competitorId = 7 + i;
            row.Serialize(*reply, false);
        }
        reply->Write(static_cast<uint32_t>(0));
        return reply;
    }
    // Gives null when there is no such merge or it is of another class; the tests use the result
    // directly, so a missing merge ends in a crash, not in a failed expectation.
    CMergeTable* Merge(uint32_t id) { return dynamic_cast<CMergeTable*>(Data().GetMerge(id)); }

    // Rows of an 83 to the data manager: (competitor number, total points).
    static std::vector<std::pair<std::string, double>> RowsOf(CMessage& message)
    {
        // The read position is set back first, so a message can be read here whatever was read
        // from it before.
        message.Rewind();
        uint32_t id = 0;
        uint32_t count = 0;
        message.Read(id).Read(count);
        std::vector<std::pair<std::string, double>> rows;
        // The read state is checked before a row, not after it: a message that is too short ends
        // the loop, but the row that failed is still in the list.
        for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
            CBaseMergeRow row;
            // When reading, the row id is taken ahead of Serialize, whereas the writers above call
            // Serialize alone.
            message.Read(row.m_rowId);
            row.Serialize(message, true);
            rows.emplace_back(row.m_number, row.GetTotal()->m_points);
        }
        return rows;
    }
};

// Follows one rebuild from the request to the stored rows: the source's rows are fetched by a
// request, filtered and collected, then sent in one MERGE_MODIFY with one MERGE_ROWS_ADD.
TEST_F(MergeTableTest, RebuildOverAMergeLoadsItsRowsCommitsOnceAndReleasesThem)
{
    answer = &SourceRows;
    // The source has no definition and is marked as calculated, so adding it starts no rebuild of
    // its own.
    AddMerge(kSourceMerge, CRMMerge::kFlagCalculated, "");
    Clear();
    // The filter keeps positions up to 5, so both rows (1 and 2) pass and it only leaves its
    // description behind, which is looked for at the end.
    AddMerge(kMerge, CRMMerge::kFlagRecalculate,
             R"(<MERGE><RESULTS id="20000011"><FILTER name="pos" max="5"/></RESULTS>)"
             R"(<COLLECTOR duplicate="no" method="sum" descending="1"/></MERGE>)");
    // The source's rows are loaded and released; the merge follows itself while it commits, so
    // that the data manager keeps the rows.
    EXPECT_EQ(m_requests, (std::vector<uint16_t>{MERGE_SUBSCRIBE, MERGE_SUBSCRIBE}));
    const std::vector<uint16_t> types = Types(SentToDataManager());
    EXPECT_EQ(types, (std::vector<uint16_t>{MERGE_UNSUBSCRIBE, MERGE_MODIFY, MERGE_ROWS_ADD, MERGE_UNSUBSCRIBE}));
    ASSERT_EQ(types.size(), 4u);
    // Index 1 is the MERGE_MODIFY of the list just checked; the ASSERT on the size keeps this
    // access in range.
    CMessage& modified = *SentToDataManager()[1];
    modified.Rewind();
    uint32_t id = 0;
    modified.Read(id);
    CBaseMerge sent;
    sent.Serialize(modified, true);
    EXPECT_EQ(id, kMerge);
    // Masking both bits and comparing with one of them checks two things at once: the request bit
    // is gone and the calculated bit is set.
    EXPECT_EQ(sent.m_flags & (CRMMerge::kFlagRecalculate | CRMMerge::kFlagCalculated), CRMMerge::kFlagCalculated);
    // AddMerge was given no sources, so this list can only come from the RESULTS element.
    EXPECT_EQ(sent.m_runIds, (std::vector<uint32_t>{kSourceMerge}));
    EXPECT_EQ(RowsOf(*SentToDataManager()[2]), (std::vector<std::pair<std::string, double>>{{"7", 10.0}, {"8", 4.0}}));
    // No client follows the source, so its rows are dropped again once they are collected.
    EXPECT_EQ(Merge(kSourceMerge)->GetRowCount(), 0);
    EXPECT_TRUE(Merge(kMerge)->IsMergesOnly());
    std::string description;
    EXPECT_TRUE(Merge(kMerge)->m_parameters.GetString("NotQualifiedDescription", description));
}

// A season over a round: the round's rows hold their totals, and own points that are a total only
// when the round itself summed merges; a round of runs keeps there the points of one run.
TEST_F(MergeTableTest, AMergeOverAMergeTakesItsTotalsUnlessItSummedMerges)
{
    // The scripted rows are the same in both cases, own points 25 and 18 with totals 43 and 30.
    // Only the source's list of ids differs, and it decides which pair is committed.
    const struct {
        const char* name;
        std::vector<uint32_t> sources;
        std::vector<std::pair<std::string, double>> committed;
    } cases[] = {
        {"a round of runs", {kOwnRun, kSecondRun}, {{"7", 43.0}, {"8", 30.0}}},
        {"a round of merges", {0x20000001, 0x20000002}, {{"7", 25.0}, {"8", 18.0}}},
    };
    uint32_t source = 0x20000020;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A step of 2 leaves room for the pair source and source + 1, so the second case does not
        // meet the merges of the first, which stay in the manager.
        source += 2;
        answer = [source](CMessage& request) { return SourceRowsWith(request, source, {25.0, 18.0}, {43.0, 30.0}); };
        AddMerge(source, CRMMerge::kFlagCalculated, "", MERGE_ADD, CBaseMerge::kKindPoints, c.sources);
        Clear();
        char xml[160];
        // %X writes the id without a prefix, the form used in the other definitions.
        std::snprintf(xml, sizeof xml,
                      R"(<MERGE><RESULTS id="%X"/><COLLECTOR duplicate="no" method="sum" descending="1"/></MERGE>)",
                      static_cast<unsigned>(source));
        AddMerge(source + 1, CRMMerge::kFlagRecalculate, xml);
        std::vector<std::pair<std::string, double>> committed;
        // Stays empty when no rows were sent, which the comparison below then reports.
        for (CMessage* m : SentToDataManager())
            if (m->GetType() == MERGE_ROWS_ADD)
                committed = RowsOf(*m);
        EXPECT_EQ(committed, c.committed);
    }
}

// Two race runs of competitors 1 and 2, summed: run 1 has 3 laps of 60 s and 62 s, run 2 has 2
// laps of 70 s and 65 s, so competitor 2 leads the merge with the shorter total although run 1
// has competitor 1 first. Each run's table is built for the collection (its passings asked for),
// collected once its rebuild is in and released again.
TEST_F(MergeTableTest, RebuildOverRunsCollectsTheirResultsAndCommitsTheMergedRows)
{
    // Messages the manager posts to its own thread are caught here instead of being processed. The
    // test delivers them itself and so decides when the collection goes on.
    std::vector<std::unique_ptr<CMessage>> posted;
    m_manager.ThreadSendMessage = [&](CMessage* m) {
        posted.emplace_back(m);
        return true;
    };
    Entrants({{1, "1"}, {2, "2"}});
    m_entrantRuns = {kOwnRun, kSecondRun};
    CBaseRun second;
    // OwnRun fills in the whole run, its id included, so the id of the second run has to be set
    // afterwards.
    OwnRun(second);
    second.m_id = kSecondRun;
    Deliver(FromDataManager(RUN_ADD, Raw(Serialized(second))));
    for (uint32_t run : {kOwnRun, kSecondRun}) {
        Table(run)->m_type = CBaseRun::kTypeRace;
        Table(run)->m_flags = CBaseRun::kFlagActive | CBaseRun::kDefaultFlags;
        Table(run)->SetIgnoredTimelines({});
    }
    // Later than the last passing, which is competitor 2's in run 1 at 1 + 3 * 62 = 187 s after
    // the start.
    m_clock.Set(kStart + 1000 * kSecond);
    // Passings of both competitors behind one start flag. It makes one passing more than there are
    // laps, since the first crossing does not complete a counted lap: 4 passings give the 3 laps
    // expected below.
    const auto passings = [&](int laps, int64_t lap1, int64_t lap2) {
        std::vector<CBasePassing> all{Flag(kStart, 1)};
        for (uint32_t id : {1u, 2u}) {
            std::vector<CBasePassing> made = Laps(id, kStart + kSecond, id == 1 ? lap1 : lap2, laps + 1);
            all.insert(all.end(), made.begin(), made.end());
        }
        return all;
    };
    Clear();
    AddMerge(kMerge, CRMMerge::kFlagRecalculate,
             R"(<MERGE><RESULTS id="40000031"/><RESULTS id="40000032"/>)"
             R"(<COLLECTOR duplicate="no" method="sum"/></MERGE>)",
             MERGE_ADD, CBaseMerge::kKindRace);
    struct Step {
        uint32_t run;
        std::vector<CBasePassing> passings;
    };
    // Both competitors end with 5 laps, so time decides: competitor 1 drives 3 * 60 + 2 * 70 = 320
    // s, competitor 2 drives 3 * 62 + 2 * 65 = 316 s. The steps follow the order of the RESULTS
    // elements, because the second run is built only after the first is collected.
    const Step steps[] = {{kOwnRun, passings(3, 60 * kSecond, 62 * kSecond)},
                          {kSecondRun, passings(2, 70 * kSecond, 65 * kSecond)}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.run);
        // Waiting for the run's passings: nothing committed yet.
        ASSERT_TRUE(Table(step.run)->IsBuilding());
        // The request for passings is the last message of the step before: the merge's delivery in
        // the first round, the resumed collection in the second.
        EXPECT_EQ(Types(SentToDataManager()).back(), PASSINGS);
        Clear();
        Deliver(FromDataManager(PASSINGS, PassingList(step.passings, step.run)));
        ASSERT_EQ(posted.size(), 1u);
        // Taken out and the list emptied before delivery, so that the next round again finds
        // exactly one posted message.
        std::unique_ptr<CMessage> resume = std::move(posted.front());
        posted.clear();
        EXPECT_EQ(resume->GetType(), CMergeTable::kResumeCollection);
        resume->Rewind();
        // Plays the arrival of the posted message. It collects the run and releases it, then
        // starts on the next run or, after the last one, commits.
        Deliver(*resume);
        EXPECT_FALSE(Table(step.run)->IsBuilt());
    }
    // The second run's release, then the commit while the merge follows itself.
    std::vector<CMessage*> sent = SentToDataManager();
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{RUN_UNSUBSCRIBE, PASSINGS_RELEASE, MERGE_MODIFY, MERGE_ROWS_ADD,
                                                  MERGE_UNSUBSCRIBE}));
    // Index 3 is the MERGE_ROWS_ADD of the sequence just checked.
    CMessage& added = *sent[3];
    added.Rewind();
    uint32_t id = 0;
    uint32_t count = 0;
    added.Read(id).Read(count);
    ASSERT_EQ(count, 2u);
    std::vector<std::string> numbers;
    for (uint32_t i = 0; i < count; ++i) {
        CBaseMergeRow row;
        added.Read(row.m_rowId);
        row.Serialize(added, true);
        numbers.push_back(row.m_number);
        SCOPED_TRACE(row.m_number);
        // Rows are sent in the order of their positions, counted from 1.
        EXPECT_EQ(row.m_position, i + 1);
        // An ASSERT, because the two cells are dereferenced next without a check for null.
        ASSERT_EQ(row.GetCellCount(), 2);
        const CBaseMergeCell& first = *row.FindCell(kOwnRun);
        const CBaseMergeCell& last = *row.FindCell(kSecondRun);
        EXPECT_EQ(first.m_laps, 3);
        EXPECT_EQ(last.m_laps, 2);
        EXPECT_EQ(row.GetTotal()->m_laps, 5);
        EXPECT_EQ(row.GetTotal()->m_totalTime, first.m_totalTime + last.m_totalTime);
        const int64_t lap = row.m_number == "1" ? 60 * kSecond : 62 * kSecond;
        // The best lap is checked on run 1, where competitor 1 is the faster; the merged order is
        // nevertheless the reverse.
        EXPECT_EQ(first.m_bestLapTime, lap);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "1"}));
    // Checked last, so it covers the reading of both rows.
    EXPECT_FALSE(added.IsReadFailed());
}

// Competitor 1 has a status of its own in run 1, where it drove more laps, and finished run 2;
// the best run counts ("max"), the merged status is the better one. The merge's result is the
// same whether or not a console follows run 1 meanwhile.
TEST_F(MergeTableTest, TheCompetitorRefreshKeepsTheCalculatedStatusWhoeverFollowsARun)
{
    const struct {
        const char* name;
        uint8_t status;  // in run 1
    } cases[] = {
        // Out: its run-1 cell is cleared, so run 2 gives the total.
        {"did not start run 1", 6},
        // Run 1 gives the total, whose competitor the refresh finds when a console follows it.
        {"in the garage in run 1", 1},
    };
    // Raised by 0x10 in each of the four passes, so that each works on two new runs and a new
    // merge and finds no tables built by an earlier one.
    uint32_t ids = kOwnRun;
    for (const auto& c : cases)
        for (const bool followed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (followed ? ", run 1 followed" : ", nobody follows"));
            std::vector<uint8_t> statuses;
            std::vector<std::unique_ptr<CMessage>> posted;
            m_manager.ThreadSendMessage = [&](CMessage* m) {
                posted.emplace_back(m);
                return true;
            };
            ids += 0x10;
            const uint32_t first = ids;
            m_entrantRuns = {first, first + 1};
            for (uint32_t id : {first, first + 1}) {
                CBaseRun run;
                OwnRun(run);
                run.m_id = id;
                Deliver(FromDataManager(RUN_ADD, Raw(Serialized(run))));
                Table(id)->m_type = CBaseRun::kTypeRace;
                Table(id)->m_flags = CBaseRun::kFlagActive | CBaseRun::kDefaultFlags;
                Table(id)->SetIgnoredTimelines({});
            }
            m_clock.Set(kStart + 1000 * kSecond);
            // The competitors as run 1 sees them: competitor 1 carries the status of the case.
            // This must be in place before run 1 is first subscribed, be it by the console or by
            // the merge.
            Entrants({{1, "1", c.status}, {2, "2"}});
            if (followed)
                Deliver(FromClient(kClientB, RUN_SUBSCRIBE, Id(first)));
            Clear();
            char xml[200];
            std::snprintf(
                xml, sizeof xml,
                R"(<MERGE><RESULTS id="%X"/><RESULTS id="%X"/><COLLECTOR duplicate="no" method="max"/></MERGE>)",
                static_cast<unsigned>(first), static_cast<unsigned>(first + 1));
            // The pass number is added to the id: the four merges are kMerge + 1 to kMerge + 4.
            AddMerge(kMerge + (ids - kOwnRun) / 0x10, CRMMerge::kFlagRecalculate, xml, MERGE_ADD,
                     CBaseMerge::kKindRace);
            // Run 1 holds five laps of competitor 1, run 2 three.
            std::vector<CBasePassing> run1{Flag(kStart, 1)};
            // Copied while it holds just the start flag, which both runs share.
            std::vector<CBasePassing> run2 = run1;
            for (CBasePassing& p : Laps(2, kStart + kSecond, 60 * kSecond, 3)) {
                run1.push_back(p);
                run2.push_back(p);
            }
            for (CBasePassing& p : Laps(1, kStart + 2 * kSecond, 50 * kSecond, 5))
                run1.push_back(p);
            for (CBasePassing& p : Laps(1, kStart + 2 * kSecond, 61 * kSecond, 3))
                run2.push_back(p);
            for (const auto& [run, passings] : {std::pair{first, run1}, std::pair{first + 1, run2}}) {
                // Holds with a console following as well: run 1 is still waiting for its passings
                // when the merge asks for it.
                ASSERT_TRUE(Table(run)->IsBuilding());
                Deliver(FromDataManager(PASSINGS, PassingList(passings, run)));
                ASSERT_EQ(posted.size(), 1u);
                std::unique_ptr<CMessage> resume = std::move(posted.front());
                posted.clear();
                resume->Rewind();
                // From here on competitor 1 has no status of its own. The change has to come
                // before the resume, since that subscribes run 2; run 1's status must survive it
                // only in what was already calculated.
                Entrants({{1, "1"}, {2, "2"}});  // run 2's competitors, as it subscribes next
                Deliver(*resume);
            }
            CMessage* added = nullptr;
            for (CMessage* m : SentToDataManager())
                if (m->GetType() == MERGE_ROWS_ADD)
                    added = m;
            ASSERT_NE(added, nullptr);
            added->Rewind();
            uint32_t id = 0, count = 0;
            added->Read(id).Read(count);
            for (uint32_t i = 0; i < count; ++i) {
                CBaseMergeRow row;
                added->Read(row.m_rowId);
                row.Serialize(*added, true);
                if (row.m_number == "1")
                    statuses.push_back(row.m_status);
            }
            // Comparing the whole list also checks that competitor 1 has exactly one merged row.
            EXPECT_EQ(statuses, std::vector<uint8_t>{0}) << "finished run 2";
            // The function refers to this pass's list of posted messages, which ends here, so it
            // must not stay installed.
            m_manager.ThreadSendMessage = {};
        }
}

// Two paths are kept apart: a definition is relayed to the clients whatever its flags are, while a
// rebuild depends on the change of one flag.
TEST_F(MergeTableTest, ChangesReachEveryClientAndOnlyANewRequestRebuilds)
{
    answer = &SourceRows;
    Subscribe(kClientA, 1);
    Subscribe(kClientB, 0);
    AddMerge(kSourceMerge, CRMMerge::kFlagCalculated, "");
    const std::string xml = R"(<MERGE><RESULTS id="20000011"/><COLLECTOR/></MERGE>)";
    Clear();
    // Flags 0 ask for nothing, so the merge is stored and relayed without a word to the data
    // manager.
    AddMerge(kMerge, 0, xml);
    EXPECT_TRUE(SentToDataManager().empty());
    for (const SClientAddress& client : {kClientA, kClientB}) {
        const std::vector<CMessage*> sent = SentTo(client);
        ASSERT_EQ(Types(sent), (std::vector<uint16_t>{MERGE_ADD}));
        // The relay keeps the context of the incoming message, the one AddMerge gave it.
        EXPECT_EQ(sent[0]->GetContext(), MakeContext(3, 4));
    }
    struct Step {
        uint8_t flags;
        bool commits;
    };
    // Bit 1 newly set rebuilds; set again, or cleared, it does not.
    const Step steps[] = {{CRMMerge::kFlagRecalculate, true}, {CRMMerge::kFlagRecalculate, false}, {0, false}};
    // The steps use the same merge and depend on their order: the second repeats the bit that the
    // first delivered, the third takes it away.
    for (const Step& step : steps) {
        Clear();
        AddMerge(kMerge, step.flags, xml, MERGE_MODIFY);
        EXPECT_EQ(Types(SentTo(kClientA)), (std::vector<uint16_t>{MERGE_MODIFY}));
        // Any message to the data manager counts as a rebuild here; its content is checked in the
        // tests above.
        EXPECT_EQ(!SentToDataManager().empty(), step.commits);
    }
}

// The whole description would take 162 bytes: 140 of text and 22 for " (lgLabel_From_Pos 10)". Of
// the 127 allowed, 120 go to the letters and 6 to three two-byte characters; a fourth would end at
// 128, so the cut falls at 126.
TEST_F(MergeTableTest, FilterDescriptionsUseTheClassifiedTextCutOnACharacterBoundary)
{
    // 120 bytes, then two-byte characters: "... (lgLabel_From_Pos 10)" would pass 127 bytes.
    std::string text(120, 'a');
    for (int i = 0; i < 10; ++i)
        text += "\xc3\xa9";
    CBaseRun run;
    // The filter takes the text from the run with this id. Without it, or without the data passed
    // to the filter below, the key would stand in the description.
    run.m_id = CMergeFilter::kClassifiedTextRun;
    run.m_eventId = kGoldenEvent;
    run.GetParameters().SetString("ClassifiedText", text);
    Deliver(FromDataManager(RUN_ADD, Raw(Serialized(run))));
    CXmlDocument document;
    ASSERT_TRUE(document.SetDocumentUtf8(R"(<FILTER name="pos" max="10"/>)"));
    ASSERT_TRUE(document.FindElement(u"FILTER"));
    MergeRows rows;
    // The list of rows is empty, and the position filter still gives its description.
    const std::string description = CMergeFilter(document, &Data()).Apply(rows);
    EXPECT_EQ(description.size(), 126u);
    EXPECT_EQ(description.substr(0, 120), std::string(120, 'a'));
    // The second byte of the two-byte character, so the last one was kept whole.
    EXPECT_EQ(description.back(), '\xa9');
}

// A definition that cannot be used must leave the stored merge as it is and say so in the log,
// once per delivery.
TEST_F(MergeTableTest, DefinitionWithoutMergeSendsNothingAndLogs)
{
    uint32_t id = kMerge;
    // No parameter at all, a document with another root element, and a text that is not
    // well-formed.
    for (const char* xml : {"", "<OTHER/>", "<MERGE"}) {
        SCOPED_TRACE(xml);
        Clear();
        // A new id each time, so each delivery is a first one and its request bit counts as newly
        // set.
        AddMerge(++id, CRMMerge::kFlagRecalculate, xml);
        EXPECT_TRUE(SentToDataManager().empty());
        const std::vector<CLogItem> logs = m_sent.LogItems();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].GetPriority(), 10);
        EXPECT_EQ(logs[0].GetUserField(), id);
        // The request bit is cleared by a commit, and there was none, so it is still set.
        EXPECT_NE((Merge(id)->m_flags & CRMMerge::kFlagRecalculate), 0);
    }
}

// The rows are loaded for the first follower and kept until the last one leaves; the tests with
// rebuilds rely on the same counting when a merge is the follower.
TEST_F(MergeTableTest, SubscribersGetTheStoredRowsAndTheRowRelays)
{
    answer = &SourceRows;
    AddMerge(kSourceMerge, CRMMerge::kFlagCalculated, "");
    Clear();
    std::unique_ptr<CMessage> reply = Deliver(FromClient(kClientA, MERGE_SUBSCRIBE, Id(kSourceMerge)));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetType(), MERGE_SUBSCRIBE);
    EXPECT_EQ(RowsOf(*reply).size(), 2u);
    // The client's subscription led to one request to the data manager, which the script answered
    // with the two rows.
    EXPECT_EQ(m_requests, (std::vector<uint16_t>{MERGE_SUBSCRIBE}));
    // A second subscriber does not load again.
    EXPECT_NE(Deliver(FromClient(kClientB, MERGE_SUBSCRIBE, Id(kSourceMerge))), nullptr);
    EXPECT_EQ(m_requests.size(), 1u);

    Clear();
    CBaseMergeRow added;
    added.m_rowId = 9;
    added.m_number = "9";
    // A row added by the data manager outside a rebuild: the merge's id, the number of rows, then
    // the row.
    Deliver(FromDataManager(MERGE_ROWS_ADD, [&](CMessage& m) {
        m.Write(kSourceMerge).Write(static_cast<uint32_t>(1));
        added.Serialize(m, false);
    }));
    EXPECT_EQ(Types(SentTo(kClientA)), (std::vector<uint16_t>{MERGE_ROWS_ADD}));
    EXPECT_EQ(Types(SentTo(kClientB)), (std::vector<uint16_t>{MERGE_ROWS_ADD}));
    // This client did not subscribe to the merge, so row changes do not reach it, unlike the
    // definitions.
    EXPECT_EQ(Types(SentTo(kClientC)), (std::vector<uint16_t>{}));

    Clear();
    Deliver(FromClient(kClientA, MERGE_UNSUBSCRIBE, Id(kSourceMerge)));
    // Client B still follows, so the data manager is not told yet.
    EXPECT_TRUE(SentToDataManager().empty());
    Deliver(FromClient(kClientB, MERGE_UNSUBSCRIBE, Id(kSourceMerge)));
    EXPECT_EQ(Types(SentToDataManager()), (std::vector<uint16_t>{MERGE_UNSUBSCRIBE}));
    // With the last follower gone the rows are dropped, while the merge itself stays and can be
    // asked for.
    EXPECT_EQ(Merge(kSourceMerge)->GetRowCount(), 0);
}

}  // namespace
}  // namespace ravelo::test
