// Change copies, the commit that sends them, and the store's direct requests.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/ModifyAnnouncement.h"

namespace ravelo::test {
namespace {

using ravelo::test::ReadGolden;
using Lines = std::vector<std::string>;

// Adds nothing to the fixture and only names the suite. GoogleTest builds a new fixture object for
// each test, so copies left waiting in one test can't reach the commit of another.
class DataChangeSetTest : public StoreFixture {};

TEST_F(DataChangeSetTest, NewAndModifiedEventGoOutInOrderWithTheContext)
{
    Load();
    CModifyEvent* fresh = Data().NewEvent(nullptr);
    ASSERT_NE(fresh, nullptr);
    fresh->m_name = "Fresh";
    // Taken after the new event, and it also leaves after it: the addition is message 49 and the
    // modification 50, so a module reading in order sees the new object first.
    CModifyEvent* copy = Data().ModifyEvent(Data().GetEvent(0x80000007));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Data().Commit(1, 2));

    const std::vector<CMessage*> sent = m_sent.Messages();
    // An ASSERT rather than an EXPECT, because the lines below index into the list and must not
    // run when a message is missing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Address(*sent[0]), "49@4:1200:aa0000bb00cc");
    EXPECT_EQ(Address(*sent[1]), "50@4:1200:aa0000bb00cc");
    for (const CMessage* m : sent) {
        EXPECT_EQ(ContextLow(*m), 1);
        EXPECT_EQ(ContextHigh(*m), 2);
    }
    // The copy of the held event travels exactly as the event was received.
    EXPECT_EQ(Payload(*sent[1]), ReadGolden("event.bin"));
    CBaseEvent read;
    // The object's id stands ahead of its body in the payload. It has to be read off first, or
    // Serialize would take those four bytes for the event's own data.
    sent[0]->Rewind();
    uint32_t id = 0;
    sent[0]->Read(id);
    read.Serialize(*sent[0], true);
    EXPECT_EQ(read.m_name, "Fresh");

    // Drops the two messages already checked, so that the emptiness check below covers the second
    // commit alone.
    m_sent.Clear();
    EXPECT_TRUE(Data().Commit(3, 4));
    EXPECT_TRUE(m_sent.Messages().empty()) << "the lists are empty after a commit";
}

// Every kind in its turn; each kind's held objects commit their children right
// after its own change set, changed or not, in id order; passings last, with
// context 0.
TEST_F(DataChangeSetTest, CommitOrder)
{
    Load();
    Data().NewTrack(nullptr);
    Data().NewEvent(nullptr);
    Data().NewRun(Data().GetDefaultRun());
    Data().NewMerge(nullptr);
    Data().NewTxTranslation();
    // A translation edit: the old transponder's deletion leaves with the set, before the addition.
    Data().RemoveTxTranslation(0x20000064);
    Data().NewChampionship();
    Data().NewNotification(nullptr);
    // Asserted because a refused copy would only show up later, as a missing "sent 277" line. It
    // is taken after the notification and still leaves before it.
    ASSERT_NE(Data().ModifyField(1, 0), nullptr);
    Data().NewPassing();
    EXPECT_TRUE(Data().Commit(7, 8));
    const Lines expected = {
        "sent 33 ctx 7 8",
        "commit track 0x00000021 7 8",
        "commit track 0x00000022 7 8",
        "sent 49 ctx 7 8",
        "commit event 0x80000007 7 8",
        "commit event 0x80000008 7 8",
        "commit event 0x80000009 7 8",
        "sent 65 ctx 7 8",
        "commit run 0x40000005 7 8",
        "commit run 0x40000006 7 8",
        "sent 81 ctx 7 8",
        "commit merge 0x20000003 7 8",
        "sent 130 ctx 7 8",
        "sent 128 ctx 7 8",
        "sent 257 ctx 7 8",
        "sent 277 ctx 7 8",
        "sent 18 ctx 7 8",
        "sent 113 ctx 0 0",
    };
    // Kinds leave in a fixed order, not in the order of the calls above: the notification (18) was
    // made before the field copy (277) but follows it. The log has ten sent messages and eight
    // child commits, and comparing it whole also catches any extra line.
    EXPECT_EQ(StoreLog(), expected);
}

TEST_F(DataChangeSetTest, EmptyChangeSetsStillCommitTheChildren)
{
    Load();
    EXPECT_TRUE(Data().Commit(0, 0));
    // Two tracks, three events, two runs and one merge: each held object still commits its
    // children, although no change set has anything to send.
    EXPECT_EQ(StoreLog().size(), 8u);
    EXPECT_TRUE(m_sent.Messages().empty());
}

// Unfollowed, nothing can reach a module: the copies wait for the next one.
TEST_F(DataChangeSetTest, CommitWhileUnfollowedKeepsTheCopies)
{
    // Load has not run yet, so the store follows no module. Making new objects works all the same;
    // only the commit is refused.
    Data().NewEvent(nullptr)->m_name = "kept";
    Data().NewPassing()->m_id = 5;
    EXPECT_FALSE(Data().Commit(1, 2));
    EXPECT_TRUE(m_sent.Messages().empty());

    Load();
    EXPECT_TRUE(Data().Commit(3, 4));
    // The event carries 3 4, the context of the commit that sent it, and nothing of the refused 1
    // 2. The passing waited as well and goes last with 0 0. Kinds without copies add only their
    // children's lines.
    EXPECT_EQ(StoreLog(), (Lines{"commit track 0x00000021 3 4", "commit track 0x00000022 3 4", "sent 49 ctx 3 4",
                                 "commit event 0x80000007 3 4", "commit event 0x80000008 3 4",
                                 "commit event 0x80000009 3 4", "commit run 0x40000005 3 4",
                                 "commit run 0x40000006 3 4", "commit merge 0x20000003 3 4", "sent 113 ctx 0 0"}));

    // The followed module goes away: the store resets, and the next copies wait.
    Data().ModifyTrack(Data().GetTrack(0x21));
    // The last argument tells the two calls apart: 0 takes the followed module away, 1 further
    // down brings it back.
    Data().OnModuleChanged(4, kModuleKernel, kRemoteComputer, 0);
    m_sent.Clear();
    EXPECT_FALSE(Data().Commit(5, 6));
    EXPECT_TRUE(m_sent.Messages().empty());
    Data().OnModuleChanged(4, kModuleKernel, kRemoteComputer, 1);
    // Clears whatever the module's return caused to be sent, so that the address list below holds
    // the commit's messages only.
    m_sent.Clear();
    // The track copy was taken before the store reset and still goes out, as message 34. A copy
    // must therefore not depend on the held object it was made from.
    EXPECT_TRUE(Data().Commit(5, 6));
    ASSERT_EQ(SentAddresses(), Lines{"34@4:1200:aa0000bb00cc"});
}

TEST_F(DataChangeSetTest, EveryCopyIsItsOwnMessage)
{
    Load();
    CBaseTrack* track = Data().GetTrack(0x21);
    // Both copies start from the same held track, which the first rename leaves alone. They share
    // the id 0x21, yet the commit neither merges them nor lets the later one replace the earlier;
    // they leave in the order they were taken.
    Data().ModifyTrack(track)->m_name = "first";
    Data().ModifyTrack(track)->m_name = "second";
    EXPECT_TRUE(Data().Commit(0, 0));
    const std::vector<CMessage*> sent = m_sent.Messages();
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        sent[i]->Rewind();
        uint32_t id = 0;
        sent[i]->Read(id);
        CBaseTrack read;
        read.Serialize(*sent[i], true);
        EXPECT_EQ(id, 0x21u);
        EXPECT_EQ(read.m_name, i == 0 ? "first" : "second");
    }
}

TEST_F(DataChangeSetTest, FieldCopiesCarryTypeAndIndex)
{
    Load();
    // Type 1 has fields at index 0 and 1, so index 2 is one past its end. A refused copy must also
    // leave nothing in the change set, which the single message after the commit confirms.
    EXPECT_EQ(Data().ModifyField(2, 5), nullptr);
    EXPECT_EQ(Data().ModifyField(1, 2), nullptr);
    EXPECT_EQ(Data().ModifyField(7, 0), nullptr);
    CModifyField* copy = Data().ModifyField(1, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_fieldType, 1u);
    EXPECT_EQ(copy->m_index, 1);
    EXPECT_EQ(copy->m_firstText, "Sponsor");
    EXPECT_TRUE(Data().Commit(0, 0));
    const std::vector<CMessage*> sent = m_sent.Messages();
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t> payload = Payload(*sent[0]);
    // Type and index are both 1 here, each written as four bytes with the low byte first. The
    // field's body follows them directly.
    std::vector<uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0};
    const std::vector<uint8_t> field = ReadGolden("field.bin");
    expected.insert(expected.end(), field.begin(), field.end());
    EXPECT_EQ(payload, expected);
}

TEST_F(DataChangeSetTest, ChampionshipCopiesOnlyOfHeldOnes)
{
    Load();
    // An id the store doesn't hold yields null and queues nothing, so the commit below sends one
    // message, not two.
    EXPECT_EQ(Data().ModifyChampionship(99), nullptr);
    CModifyChampionship* copy = Data().ModifyChampionship(4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_definition, "<championship name=\"Cup\"/>");
    EXPECT_TRUE(Data().Commit(0, 0));
    EXPECT_EQ(SentAddresses(), Lines{"258@4:1200:aa0000bb00cc"});
}

TEST_F(DataChangeSetTest, CopiesAreCopies)
{
    Load();
    CModifyRun* run = Data().ModifyRun(Data().GetRun(0x40000005));
    ASSERT_EQ(run->GetRangeCount(), 2);
    // Emptying the copy must leave the held run with its two ranges. If the two shared their
    // ranges, an edit would show in the store before any module had confirmed it.
    run->DeleteRanges();
    EXPECT_EQ(Data().GetRun(0x40000005)->GetRangeCount(), 2);
    CModifyMerge* merge = Data().ModifyMerge(Data().GetMerge(0x20000003));
    EXPECT_EQ(merge->GetRunCount(), 2);
    CModifyNotification* notification = Data().ModifyNotification(Data().GetNotification(0x33));
    EXPECT_EQ(notification->m_text, Data().GetNotification(0x33)->m_text);
    CModifyTrack* track = Data().NewTrack(Data().GetDefaultTrack());
    EXPECT_EQ(track->m_name, "Def@ult Track Properties");
    EXPECT_EQ(track->GetTimelineCount(), 0);

    // From here on the copy classes are used without the store, to test their assignment from the
    // base type directly.
    CModifyTxTranslation translation;
    translation = *Data().GetTxTranslation(0x20000064);
    EXPECT_EQ(translation.m_id, 0x20000064u);
    EXPECT_EQ(translation.m_text, "Car 100");
    CBaseAnnouncement announcement;
    announcement.m_id = 9;
    announcement.m_text = "Pit lane open";
    announcement.m_flags = 1;
    CModifyAnnouncement announcementCopy;
    announcementCopy = announcement;
    CMessage original(0, 0, 0, 0);
    CMessage copied(0, 0, 0, 0);
    // With false, Serialize writes into the message; the read-back tests above pass true.
    // Comparing the written bytes covers every member that travels, without naming each one.
    announcement.Serialize(original, false);
    announcementCopy.Serialize(copied, false);
    EXPECT_EQ(Payload(copied), Payload(original));
    // A field copy keeps its own type and place when it takes a field's data.
    CModifyField field;
    field.m_fieldType = 3;
    field.m_index = 2;
    // The source is type 0, index 0, but the target stays at type 3, index 2 and takes over only
    // the contents. Type and index say where the field belongs, so overwriting them would send the
    // edit to another field.
    field = *Data().GetField(0, 0);
    EXPECT_EQ(field.m_fieldType, 3u);
    EXPECT_EQ(field.m_index, 2);
    EXPECT_EQ(field.m_firstText, "Sponsor");
}

// --- Direct requests --------------------------------------------------------------

struct SRequestCase {
    // Shown when a case fails, and passed through CaseName to form the test's name.
    const char* name;
    // Returns true when the request was sent.
    std::function<bool(CData&)> call;
    uint16_t type;
    std::function<void(CMessage&)> payload;  // empty: nothing is sent
};

// GoogleTest finds this by argument type. Without it, a failing case would be printed as raw
// bytes.
void PrintTo(const SRequestCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface rather than TestWithParam, since StoreFixture already brings in the Test base
// class and a second one would be ambiguous.
class RequestTest : public StoreFixture, public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(RequestTest, SendsAtOnceWithContextZero)
{
    const SRequestCase& c = GetParam();
    Load();
    // Whether a payload is given doubles as the expected result. For example, setting maxpos to
    // the number 10 becomes the text "10", which equals the value held, so the call returns false
    // and nothing leaves.
    EXPECT_EQ(c.call(Data()), static_cast<bool>(c.payload));
    const std::vector<CMessage*> sent = m_sent.Messages();
    if (!c.payload) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Address(*sent[0]), std::to_string(c.type) + "@4:1200:aa0000bb00cc");
    EXPECT_EQ(sent[0]->GetContext(), 0);
    CMessage expected(0, 0, 0, 0);
    c.payload(expected);
    EXPECT_EQ(Payload(*sent[0]), Payload(expected));
    // The store's settings change only when the module answers.
    EXPECT_EQ(Data().GetParameterSet().GetValue("maxpos"), "10");
}

// Unfollowed, a request would be routed nowhere: nothing is sent.
TEST_P(RequestTest, UnfollowedSendsNothing)
{
    const SRequestCase& c = GetParam();
    // There is no Load here, so even the cases that have a payload must return false. Clearing
    // first keeps messages from the fixture's set-up out of the check.
    m_sent.Clear();
    EXPECT_FALSE(c.call(Data()));
    EXPECT_TRUE(m_sent.Messages().empty());
}

// Returns its argument unchanged, giving a row's lambda the type of the payload member. Rows that
// expect no message write {} instead, which leaves that member empty.
std::function<void(CMessage&)> Form(std::function<void(CMessage&)> f) { return f; }

// clang-format off
const SRequestCase kRequests[] = {
    {"backup", [](CData& d) { return d.RequestBackup("C:\\Backup"); }, 4,
     Form([](CMessage& m) { m.WriteText("C:\\Backup"); })},
    {"restore", [](CData& d) { return d.RequestRestore("f", 1, 2); }, 5,
     Form([](CMessage& m) { m.WriteText("f").Write(uint32_t{1}).Write(uint32_t{2}); })},
    {"validate", [](CData& d) { return d.RequestBackupValidation("f", 3); }, 6,
     Form([](CMessage& m) { m.WriteText("f").Write(uint32_t{3}); })},
    {"passings", [](CData& d) { return d.RequestPassings(0, 0xFFFFFFFF); }, 112,
     Form([](CMessage& m) { m.Write(uint32_t{0xFFFFFFFF}).Write(uint32_t{0}).Write(uint32_t{0xFFFFFFFF}); })},
    {"delete translation", [](CData& d) { return d.DeleteTxTranslation(0x20000064); }, 130,
     Form([](CMessage& m) { m.Write(uint32_t{0x20000064}); })},
    {"delete championship", [](CData& d) { return d.DeleteChampionship(4); }, 259,
     Form([](CMessage& m) { m.Write(uint32_t{4}); })},
    {"import run file", [](CData& d) { return d.ImportRunFile(0x80000007, "<groups/>"); }, 288,
     Form([](CMessage& m) { m.Write(uint32_t{0x80000007}).WriteText("<groups/>"); })},
    {"export run file", [](CData& d) { return d.ExportRunFile(0x80000007); }, 289,
     Form([](CMessage& m) { m.Write(uint32_t{0x80000007}); })},
    {"setting", [](CData& d) { return d.SetParameter("maxpos", "12"); }, 273,
     Form([](CMessage& m) { m.WriteText("maxpos").WriteText("12"); })},
    {"setting unchanged", [](CData& d) { return d.SetParameter("maxpos", "10"); }, 273, {}},
    {"absent setting, empty value", [](CData& d) { return d.SetParameter("absent", ""); }, 273, {}},
    {"signed 32 bits", [](CData& d) { return d.SetParameter("a", int32_t{-1}); }, 273,
     Form([](CMessage& m) { m.WriteText("a").WriteText("-1"); })},
    {"unsigned 32 bits", [](CData& d) { return d.SetParameter("a", uint32_t{0xFFFFFFFF}); }, 273,
     Form([](CMessage& m) { m.WriteText("a").WriteText("4294967295"); })},
    {"unsigned 16 bits", [](CData& d) { return d.SetParameter("a", uint16_t{0xFFFF}); }, 273,
     Form([](CMessage& m) { m.WriteText("a").WriteText("65535"); })},
    {"signed 64 bits", [](CData& d) { return d.SetParameter("a", int64_t{-9223372036854775807LL - 1}); }, 273,
     Form([](CMessage& m) { m.WriteText("a").WriteText("-9223372036854775808"); })},
    {"number equal to the text held", [](CData& d) { return d.SetParameter("maxpos", int32_t{10}); }, 273, {}},
    {"double", [](CData& d) { return d.SetParameter("a", 2.5); }, 273,
     Form([](CMessage& m) { m.WriteText("a").WriteText("2.500000"); })},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Requests, RequestTest, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(DataChangeSetTest, RequestPassingsEmptiesTheStoresList)
{
    Load();
    // Fills the list with one passing, id 7, behind the two numbers that open the message.
    Deliver(PASSINGS, [](CMessage& m) {
        m.Write(uint32_t{0xFFFFFFFF}).Write(uint32_t{1});
        CBasePassing p(7);
        p.Serialize(m, false);
    });
    // Proves that the passing arrived; otherwise the final null check would also hold for a list
    // that was never filled.
    ASSERT_NE(Data().GetFirstPassing(), nullptr);
    // No answer is delivered between this call and the check, so it is the request itself that
    // empties the list.
    EXPECT_TRUE(Data().RequestPassings(0, 0xFFFFFFFF));
    EXPECT_EQ(Data().GetFirstPassing(), nullptr);
}

}  // namespace
}  // namespace ravelo::test
