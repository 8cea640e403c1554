// The store's merges and notifications: the merge's rows and announcements
// while it is observed, the row messages and the commit of row changes, and
// how notifications announce their changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildObservers.h"
#include "StoreFixture.h"
#include "framework/data/AnnouncementContainer.h"
#include "framework/data/ClientDataComm.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

// A merge of the golden data set that Load() delivers. In a payload its id reads 03 00 00 20, low
// byte first.
constexpr uint32_t kMerge = 0x20000003;

// Writes the count, then each row in its buffer form. The last name comes from the id, so row 2 is
// "Row2"; fields not set here keep their defaults.
void WriteRows(CMessage& m, const std::vector<std::pair<uint32_t, uint16_t>>& rows)
{
    m.Write(static_cast<uint32_t>(rows.size()));
    for (auto [id, position] : rows) {
        CBaseMergeRow row;
        row.m_rowId = id;
        row.m_position = position;
        row.m_lastName = "Row" + std::to_string(id);
        row.Serialize(m, false);
    }
}

// The body of the row messages: merge id, then the counted rows. A subscription answer carries the
// announcements as a second list, so it needs the extra zero count for an empty one. The rows are
// captured by value because the returned function outlives the parameter.
std::function<void(CMessage&)> Rows(std::vector<std::pair<uint32_t, uint16_t>> rows, bool announcements = false)
{
    return [=](CMessage& m) {
        m.Write(kMerge);
        WriteRows(m, rows);
        if (announcements)
            m.Write(uint32_t{0});
    };
}

// Deletion names rows by id alone: merge id, count, ids. The commit test expects the same layout
// from the store's own delete message.
std::function<void(CMessage&)> RowIds(std::vector<uint32_t> ids)
{
    return [=](CMessage& m) {
        m.Write(kMerge).Write(static_cast<uint32_t>(ids.size()));
        for (uint32_t id : ids)
            m.Write(id);
    };
}

class StoreMergeTest : public StoreFixtureOf<CClientDataComm> {
protected:
    void SetUp() override { Load(); }
    // Looked up on each call, so no test keeps a merge across a delivery. The cast to a reference
    // throws if the object is of another type.
    CMerge& Merge() { return dynamic_cast<CMerge&>(*Data().GetMerge(kMerge)); }
    // The row ids in the merge's row order.
    std::vector<uint32_t> RowOrder()
    {
        std::vector<uint32_t> ids;
        // The merge itself keeps the position of this walk, so the loop must not be mixed with
        // another walk over its rows.
        for (CBaseMergeRow* row = Merge().GetFirstRow(); row != nullptr; row = Merge().GetNextRow())
            ids.push_back(row->m_rowId);
        return ids;
    }
    // Brings the merge to rows 1, 2 and 3, each at the position equal to its id, without
    // announcements. The observer must attach before the answer arrives, because an answer without
    // a subscription is dropped. The final Clear() removes the logged 86, so a test's log starts
    // empty.
    void Subscribe(ChildObserver& watcher)
    {
        static_cast<CMergeRowsObserver&>(watcher).AttachSubject(&Merge());
        Deliver(MERGE_SUBSCRIBE, Rows({{1, 1}, {2, 2}, {3, 3}}, true));
        Clear();
    }
};

TEST_F(StoreMergeTest, ObserversOfEitherSubjectShareOneSubscription)
{
    ChildObserver rows("rows");
    ChildObserver announcements("announcements");
    static_cast<CMergeRowsObserver&>(rows).AttachSubject(&Merge());
    static_cast<CAnnouncementsObserver&>(announcements).AttachSubject(&Merge());
    Deliver(MERGE_SUBSCRIBE, [](CMessage& m) {
        m.Write(kMerge);
        WriteRows(m, {{1, 1}, {2, 2}});
        m.Write(uint32_t{1});
        CBaseAnnouncement a;
        a.m_id = 5;
        a.Serialize(m, false);
    });
    // Both parts arrive without a word to the observers.
    EXPECT_EQ(RowOrder(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(Merge().GetAnnouncements()->GetCount(), 1);
    // The announcements observer is still attached, so the rows observer leaving must not end the
    // subscription.
    static_cast<CMergeRowsObserver&>(rows).DetachSubject(&Merge());
    EXPECT_TRUE(Merge().IsSubscribed());
    static_cast<CAnnouncementsObserver&>(announcements).DetachSubject(&Merge());
    EXPECT_FALSE(Merge().IsSubscribed());
    EXPECT_EQ(Merge().GetRowCount(), 0);
    EXPECT_EQ(Merge().ModifyRow(1), nullptr);
    // One 86 for two attachments and one 87 for two departures.
    EXPECT_EQ(StoreLog(), (Lines{"sent 86 ctx 0 0", "sent 87 ctx 0 0"}));
}

// Rows are followed only while subscribed; a late answer to an ended
// subscription leaves nothing behind.
TEST_F(StoreMergeTest, RowMessagesWithoutSubscriptionChangeNothing)
{
    Deliver(MERGE_SUBSCRIBE, Rows({{1, 1}}, true));
    Deliver(MERGE_ROWS_ADD, Rows({{2, 2}}));
    Deliver(MERGE_ROWS_MODIFY, Rows({{2, 3}}));
    Deliver(MERGE_ROWS_DELETE, RowIds({2}));
    EXPECT_EQ(Merge().GetRowCount(), 0);
    EXPECT_TRUE(StoreLog().empty());
}

TEST_F(StoreMergeTest, AddedRowUnderAHeldIdUpdatesTheHeldRow)
{
    ChildObserver watcher("a");
    Subscribe(watcher);
    CBaseMergeRow* held = Merge().FindRow(2);
    // Row 2 is held and takes position 9 in place; row 4 is appended. One notification with action
    // 1 covers both.
    Deliver(MERGE_ROWS_ADD, Rows({{2, 9}, {4, 4}}), 1, 2);
    EXPECT_EQ(RowOrder(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Merge().FindRow(2), held);
    EXPECT_EQ(held->m_position, 9);
    EXPECT_EQ(StoreLog(), (Lines{"a rows 1 1 2"}));
    // The answer of a subscription under held ids does the same.
    Deliver(MERGE_SUBSCRIBE, Rows({{1, 5}}, true));
    // Rows 2, 3 and 4 are not named in this answer and still stay: an answer updates and adds, it
    // does not replace the list.
    EXPECT_EQ(RowOrder(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Merge().FindRow(1)->m_position, 5);
}

// A 84 whose middle entry names a row that is not held still changes the
// others, and the observers hear of it once.
TEST_F(StoreMergeTest, ModifiedRowsPassOverAnUnknownIdAndTellOnce)
{
    ChildObserver watcher("a");
    Subscribe(watcher);
    std::vector<size_t> changed;
    // Counted from inside the notification, because the list is empty again once the delivery is
    // over.
    watcher.onRows = [&](int) { changed.push_back(static_cast<size_t>(Merge().GetChangedRows().GetCount())); };
    Deliver(MERGE_ROWS_MODIFY, Rows({{1, 11}, {8, 88}, {3, 33}}), 3, 4);
    // A message without rows causes no notification, so 5 6 is absent from the expected log.
    Deliver(MERGE_ROWS_MODIFY, Rows({}), 5, 6);
    EXPECT_EQ(Merge().FindRow(1)->m_position, 11);
    EXPECT_EQ(Merge().FindRow(3)->m_position, 33);
    EXPECT_EQ(Merge().FindRow(8), nullptr);
    EXPECT_EQ(StoreLog(), (Lines{"a rows 2 3 4"}));
    // The single entry stands for one notification, its value 2 for rows 1 and 3.
    EXPECT_EQ(changed, std::vector<size_t>{2});
    EXPECT_EQ(Merge().GetChangedRows().GetCount(), 0);
}

TEST_F(StoreMergeTest, DeletedRowsAreReadableDuringTheNotification)
{
    ChildObserver watcher("a");
    Subscribe(watcher);
    std::vector<uint32_t> seen;
    watcher.onRows = [&](int) {
        CObjectVector<CBaseMergeRow>& deleted = Merge().GetDeletedRows();
        // Position equals id after Subscribe(), so 3 and then 1 shows the deleted rows intact and
        // in message order, with the unknown 77 left out.
        for (CBaseMergeRow* row = deleted.GetFirst(); row != nullptr; row = deleted.GetNext())
            seen.push_back(row->m_position);
    };
    Deliver(MERGE_ROWS_DELETE, RowIds({3, 77, 1}), 7, 8);
    EXPECT_EQ(seen, (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(RowOrder(), std::vector<uint32_t>{2});
    EXPECT_EQ(StoreLog(), (Lines{"a rows 3 7 8"}));
}

// The last observer leaves while the rows of a message are told.
TEST_F(StoreMergeTest, ObserverThatLeavesWhenToldEndsTheSubscriptionSafely)
{
    ChildObserver watcher("a");
    Subscribe(watcher);
    // Detaching drops the merge's rows while the delete message is still being handled, so the
    // handler must not rely on them after telling its observers.
    watcher.onRows = [&](int) { static_cast<CMergeRowsObserver&>(watcher).DetachSubject(&Merge()); };
    Deliver(MERGE_ROWS_DELETE, RowIds({1}));
    EXPECT_FALSE(Merge().IsSubscribed());
    EXPECT_EQ(Merge().GetRowCount(), 0);
    EXPECT_EQ(StoreLog(), (Lines{"a rows 3 0 0", "sent 87 ctx 0 0"}));
}

TEST_F(StoreMergeTest, CommitSendsAnnouncementsThenOneMessagePerRowList)
{
    ChildObserver watcher("a");
    Subscribe(watcher);
    Merge().DeleteRow(2);
    Merge().DeleteRow(3);
    Merge().DeleteRow(99);
    ASSERT_TRUE(Data().Commit(1, 2));
    std::vector<CMessage*> sent = m_sent.Messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->GetType(), MERGE_ROWS_DELETE);
    EXPECT_EQ(sent[0]->GetContext(), MakeContext(1, 2));
    // Merge id, count 2, then ids 2 and 3, four bytes each. The unknown 99 is not sent.
    EXPECT_EQ(Payload(*sent[0]), (std::vector<uint8_t>{0x03, 0, 0, 0x20, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));

    m_sent.Clear();
    // The row is changed first, yet the announcement is sent first: the order follows the kind of
    // change. The count of two messages also shows that the deletions already committed are not
    // sent again.
    Merge().ModifyRow(1)->m_position = 40;
    Merge().NewAnnouncement()->m_text = "note";
    ASSERT_TRUE(Data().Commit(3, 4));
    sent = m_sent.Messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->GetType(), ANNOUNCEMENT_ADD);
    EXPECT_EQ(sent[1]->GetType(), MERGE_ROWS_MODIFY);
    // The row travels as the data module sends rows: the store reads it back.
    Deliver(MERGE_ROWS_MODIFY, [&](CMessage& m) { m.WriteRaw(sent[1]->GetData(), sent[1]->GetLength()); });
    EXPECT_EQ(Merge().FindRow(1)->m_position, 40);
}

TEST_F(StoreMergeTest, AddedMergeIsToldOnce)
{
    Deliver(
        MERGE_ADD,
        [](CMessage& m) {
            CModifyMerge merge;
            merge.m_id = 0x20000004;
            merge.m_eventId = 0x80000009;
            merge.Serialize(m, false);
        },
        1, 2);
    // The callback hears of the new merge before the observers do.
    EXPECT_EQ(StoreLog(), (Lines{"callback:OnMergeAdded 0xFFFFFFFF", "merges 1 0x20000004 1 2"}));
    EXPECT_EQ(Data().GetMerge(0x20000004)->GetTrack(), Data().GetTrack(0x21));
}

// --- Notifications -----------------------------------------------------------------

struct SNotificationCase {
    const char* name;
    uint8_t before;
    uint8_t after;
    // The action told for the modify message: 1 added, 2 changed, 3 removed.
    int action;
};

class NotificationTest : public StoreFixtureOf<CClientDataComm>,
                         public ::testing::WithParamInterface<SNotificationCase> {};

// The id is fixed so that the add and the modify concern the same notification and differ in their
// flags alone.
std::function<void(CMessage&)> NotificationRecord(uint8_t flags)
{
    return [=](CMessage& m) {
        CBaseNotification n;
        n.m_id = 0x61;
        n.m_flags = flags;
        n.m_text = "Decoder";
        n.Serialize(m, false);
    };
}

TEST_P(NotificationTest, FlagsDecideTheAction)
{
    Load();
    // An add is told as action 1 even when the deleted flag is already set, as in the Restored
    // case.
    Deliver(NOTIFICATION_ADD, NotificationRecord(GetParam().before), 1, 1);
    Deliver(NOTIFICATION_MODIFY, NotificationRecord(GetParam().after), 2, 2);
    EXPECT_EQ(StoreLog(), (Lines{"notifications 1 0x00000061 1 1",
                                 "notifications " + std::to_string(GetParam().action) + " 0x00000061 2 2"}));
    // A notification flagged as deleted stays in the store and can still be looked up.
    EXPECT_EQ(Data().GetNotification(0x61)->m_flags, GetParam().after);
}

// The change of the deleted flag decides: set from 0 gives 3, cleared to 0 gives 1. The seen flag
// leaves it alone and gives the plain 2.
INSTANTIATE_TEST_SUITE_P(Flags, NotificationTest,
                         ::testing::Values(SNotificationCase{"Seen", 0, CBaseNotification::kFlagSeen, 2},
                                           SNotificationCase{"Deleted", 0, CBaseNotification::kFlagDeleted, 3},
                                           SNotificationCase{"Restored", CBaseNotification::kFlagDeleted, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelo::test
