// The child containers of events, runs and merges: competitors with their
// TLAs, announcements, and the passing list, each reading the data module's
// messages, telling its owner once per message and committing its change set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildObservers.h"
#include "StoreFixture.h"
#include "framework/data/AnnouncementContainer.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/PassingList.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

// An empty tla, the default, leaves it to the container to derive one from the names on receipt; a
// filled one is kept as sent.
CBaseCompetitor Competitor(uint32_t id, const std::string& first, const std::string& last, const std::string& tla = "")
{
    CBaseCompetitor c;
    c.m_id = id;
    c.m_firstName = first;
    c.m_lastName = last;
    c.m_tla = tla;
    return c;
}

// A counted list of competitors in their buffer form (id first).
std::function<void(CMessage&)> Competitors(std::vector<CBaseCompetitor> list)
{
    // Holds its own copy of the list, since it runs after the caller's arguments may be gone. It
    // is mutable because Serialize both reads and writes and so is not const. Two competitors give
    // the count 2 and then two entries, each starting with its id.
    return [list](CMessage& m) mutable {
        m.Write(static_cast<uint32_t>(list.size()));
        for (CBaseCompetitor& c : list)
            c.Serialize(m, false);
    };
}

CBaseAnnouncement Announcement(uint32_t id, const std::string& text)
{
    CBaseAnnouncement a;
    a.m_id = id;
    a.m_text = text;
    return a;
}

CBasePassing Passing(uint32_t id, uint8_t kind = CBasePassing::kKindTransponder, uint32_t competitor = 7)
{
    CBasePassing p(id);
    p.m_bits = kind;
    p.m_competitorId = competitor;
    // The time follows the id, 1000001 for id 1, so passings of different ids never share a time
    // and sort alike by id and by time.
    p.SetTime(1000000 + id);
    return p;
}

std::function<void(CMessage&)> Passings(std::vector<CBasePassing> list)
{
    // Laid out like the competitor list: a 32-bit count, then the entries. Passings of kind 5 are
    // written too; leaving them out is the receiving list's task.
    return [list](CMessage& m) mutable {
        m.Write(static_cast<uint32_t>(list.size()));
        for (CBasePassing& p : list)
            p.Serialize(m, false);
    };
}

// Gives the tests a client data module whose outgoing messages are recorded. Each test builds its
// container on m_module and Data() and hands it messages directly. The lo and hi of a message are
// the two context numbers that come back in the owner's log line.
class ContainerTest : public StoreFixtureOf<CClientDataComm> {
protected:
    // A message of the data module after the owner id, which its owner has read.
    std::unique_ptr<CMessage> Body(uint16_t type, const std::function<void(CMessage&)>& fill, int lo = 0, int hi = 0)
    {
        return From(type, fill, lo, hi);
    }
    // Reading from a recorded message moves its position, so a later Read goes on where the last
    // one stopped. The tests do not delete these messages.
    std::vector<CMessage*> Sent() const { return m_sent.Messages(); }
};

// --- Competitors --------------------------------------------------------------

struct STlaCase {
    // Becomes the last part of the test's name, for which googletest accepts only letters, digits
    // and underscores, each name once per suite.
    const char* name;
    std::vector<CBaseCompetitor> competitors;  // received in this order, one 98 each
    // In the order of the competitors above, one entry for each, also where an edit changed it.
    std::vector<std::string> tlas;             // after the edits
    // Has a default so that cases without edits can leave it out.
    std::vector<CBaseCompetitor> edits = {};   // then received in this order, one 99 each
};

class TlaTest : public ContainerTest, public ::testing::WithParamInterface<STlaCase> {};

TEST_P(TlaTest, ReceivedCompetitorsGetTheirAbbreviation)
{
    CCompetitorContainer container(&m_module, &Data(), nullptr);
    // One message per competitor, so that a later one meets the abbreviations already given to
    // earlier ones.
    for (const CBaseCompetitor& c : GetParam().competitors)
        container.HandleMessage(*Body(COMPETITOR_ADD, Competitors({c})));
    for (const CBaseCompetitor& c : GetParam().edits)
        container.HandleMessage(*Body(COMPETITOR_MODIFY, Competitors({c})));
    std::vector<std::string> tlas;
    for (const CBaseCompetitor& c : GetParam().competitors)
        tlas.push_back(container.GetCompetitor(c.m_id)->m_tla);
    EXPECT_EQ(tlas, GetParam().tlas);
}

// "van der Berg" gives BER from its last word. Berger would give BER as well, but that is taken,
// so Bert Berger gets BBE, with the first name's B in front. "Li" is too short, so Tom supplies
// TOM. "Lü" is three bytes but two characters, so it also falls back to the first name and gives
// ÉLO. In the last case a third unit would be the first half of a pair, which leaves AB.
INSTANTIATE_TEST_SUITE_P(
    Names, TlaTest,
    ::testing::Values(
        STlaCase{"LastWordOfTheLastName",
                 {Competitor(1, "Anna Maria", "van der Berg"), Competitor(2, "Bert", "Berger")},
                 {"BER", "BBE"}},
        STlaCase{"ShortLastNameTakesTheFirstName", {Competitor(1, "Tom", "Li")}, {"TOM"}},
        // An edit that brings no TLA keeps the one given, which is no other's.
        STlaCase{"EditWithoutTlaKeepsTheGivenOne",
                 {Competitor(1, "Anna Maria", "van der Berg")},
                 {"BER"},
                 {Competitor(1, "Anna Maria", "van der Berg"), Competitor(1, "Anna Maria", "van der Berg")}},
        STlaCase{"EditWithATlaTakesIt",
                 {Competitor(1, "Anna Maria", "van der Berg")},
                 {"AVB"},
                 {Competitor(1, "Anna Maria", "van der Berg", "AVB")}},
        STlaCase{"TrailingHyphenLeavesItEmpty", {Competitor(1, "Jan", "Smith -")}, {""}},
        // A TLA that arrives filled in is kept and does not count as given.
        STlaCase{"ReceivedTlaKeptAndNotCounted",
                 {Competitor(1, "Xavier", "Berg", "XYZ"), Competitor(2, "Bo", "Berg")},
                 {"XYZ", "BER"}},
        // Lengths and cases are those of UTF-16 characters, not bytes.
        STlaCase{"AccentedLettersInUpperCase",
                 {Competitor(1, "\xC3\x89mile", "\xC3\xB8rsted"), Competitor(2, "\xC3\xA9lodie", "L\xC3\xBC")},
                 {"\xC3\x98RS", "\xC3\x89LO"}},
        // A character outside the BMP is two units: three units never end
        // in half of it.
        STlaCase{"SurrogatePairNotCut", {Competitor(1, "Al", "ab\xF0\x9D\x94\x98z")}, {"AB"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, RepeatedIdKeepsTheHeldCompetitorAndTellsOnce)
{
    ContainerCalls<CCompetitorContainer> calls("owner");
    CCompetitorContainer container(&m_module, &Data(), &calls);
    // The container needs its owner at construction and the owner needs the container to list ids,
    // so this pointer can only be set afterwards.
    calls.container = &container;
    container.HandleMessage(*Body(COMPETITOR_ADD, Competitors({Competitor(4, "Ann", "Held")}), 1, 2));
    CBaseCompetitor* held = container.GetCompetitor(4);
    // Competitor 4 is held and 5 is new. The held object is neither replaced nor updated, so
    // pointers to it stay good, and the log line names 5 alone.
    container.HandleMessage(
        *Body(COMPETITOR_ADD, Competitors({Competitor(4, "Ann", "Again"), Competitor(5, "Bob", "New")}), 3, 4));
    EXPECT_EQ(container.GetCompetitor(4), held);
    EXPECT_EQ(held->m_lastName, "Held");
    EXPECT_EQ(container.GetCount(), 2);
    EXPECT_EQ(StoreLog(), (Lines{"owner competitors added 1 2 [4]", "owner competitors added 3 4 [5]"}));
}

// Competitors that arrive one by one do not make the owner's list whole; only the answer to the
// subscription does, an empty one too, and the owner already knows it when it hears of it.
TEST_F(ContainerTest, OnlyTheSubscriptionsAnswerMakesTheListWhole)
{
    // Events and runs both own competitors, and the answer to either subscription has to complete
    // the list.
    for (const uint16_t answer : {EVENT_SUBSCRIBE, RUN_SUBSCRIBE}) {
        SCOPED_TRACE(answer);
        struct LoadedAtCall : ContainerCalls<CCompetitorContainer> {
            using ContainerCalls<CCompetitorContainer>::ContainerCalls;
            void CompetitorsAdded(int ctx1, int ctx2) override
            {
                // Taken inside the call, because a look after HandleMessage returns could not tell
                // whether the list was marked whole before or after the owner heard of it.
                loadedWhenTold = container->IsLoaded();
                ContainerCalls::CompetitorsAdded(ctx1, ctx2);
            }
            bool loadedWhenTold = false;
        } calls("owner");
        CCompetitorContainer container(&m_module, &Data(), &calls);
        calls.container = &container;
        // The add reaches the owner while the list is still incomplete, so loadedWhenTold becomes
        // false here by an actual call, not just by its initial value.
        container.HandleMessage(*Body(COMPETITOR_ADD, Competitors({Competitor(4, "Ann", "Early")})));
        container.HandleMessage(*Body(COMPETITOR_MODIFY, Competitors({Competitor(4, "Ann", "Later")})));
        EXPECT_FALSE(container.IsLoaded());
        EXPECT_FALSE(calls.loadedWhenTold);
        // Even with no entries the answer has to call CompetitorsAdded, otherwise loadedWhenTold
        // would stay false. It does not clear what arrived earlier either: the one competitor is
        // still counted below.
        container.HandleMessage(*Body(answer, Competitors({})));
        EXPECT_TRUE(container.IsLoaded());
        EXPECT_TRUE(calls.loadedWhenTold);
        EXPECT_EQ(container.GetCount(), 1);
    }
}

// A 99 whose middle entry names a competitor that is not held still changes
// the others, and the owner hears of it once.
TEST_F(ContainerTest, ModifyPassesOverAnUnknownIdAndTellsOnce)
{
    ContainerCalls<CCompetitorContainer> calls("owner");
    CCompetitorContainer container(&m_module, &Data(), &calls);
    calls.container = &container;
    container.HandleMessage(*Body(COMPETITOR_ADD, Competitors({Competitor(1, "A", "One"), Competitor(2, "B", "Two"),
                                                               Competitor(3, "C", "Three")})));
    // Drops the line of the add, so that the log holds only what the modify messages cause.
    StoreLog().clear();
    // A copy is edited, not the held competitor, so the new number can only get there through the
    // message.
    CBaseCompetitor first = *container.GetCompetitor(1);
    first.m_number = "11";
    CBaseCompetitor third = *container.GetCompetitor(3);
    third.m_number = "33";
    // The unknown 9 stands between two known ids. Its entry still has to be read to its end, or
    // the third would be read from the wrong place.
    container.HandleMessage(*Body(COMPETITOR_MODIFY, Competitors({first, Competitor(9, "Z", "Unknown"), third}), 5, 6));
    EXPECT_EQ(container.GetCompetitor(1)->m_number, "11");
    EXPECT_EQ(container.GetCompetitor(3)->m_number, "33");
    EXPECT_EQ(container.GetCompetitor(9), nullptr);
    EXPECT_EQ(StoreLog(), (Lines{"owner competitors modified 5 6 [1,3]"}));

    // An empty list, and a list of unknown ids only, change nothing.
    container.HandleMessage(*Body(COMPETITOR_MODIFY, Competitors({})));
    container.HandleMessage(*Body(COMPETITOR_MODIFY, Competitors({Competitor(9, "Z", "Unknown")})));
    // Still the one line from before: a message that changes nothing is not told.
    EXPECT_EQ(StoreLog().size(), 1u);
}

TEST_F(ContainerTest, ModifyCutShortLeavesTheCompetitorAsItWas)
{
    CCompetitorContainer container(&m_module, &Data(), nullptr);
    container.HandleMessage(*Body(COMPETITOR_ADD, Competitors({Competitor(1, "A", "One")})));
    CBaseCompetitor changed = *container.GetCompetitor(1);
    changed.m_lastName = "Changed";
    std::unique_ptr<CMessage> cut = Body(COMPETITOR_MODIFY, Competitors({changed}));
    // Three bytes short, so the read runs out inside the only entry. The held competitor must not
    // take over the fields that did arrive.
    cut->SetLength(cut->GetLength() - 3);
    container.HandleMessage(*cut);
    EXPECT_EQ(container.GetCompetitor(1)->m_lastName, "One");
}

TEST_F(ContainerTest, DeleteTellsOnceWhileTheDeletedAreStillReadable)
{
    ContainerCalls<CCompetitorContainer> calls("owner");
    CCompetitorContainer container(&m_module, &Data(), &calls);
    calls.container = &container;
    CBaseCompetitor withTransponder = Competitor(2, "B", "Two");
    withTransponder.m_transponders = {12345};
    container.HandleMessage(
        *Body(COMPETITOR_ADD, Competitors({Competitor(1, "A", "One"), withTransponder, Competitor(3, "C", "Three")})));
    // The transponder has to be found before the delete, otherwise the null expected at the end
    // would prove nothing.
    ASSERT_EQ(container.FindByTransponder(12345), container.GetCompetitor(2));
    StoreLog().clear();
    // The first 3 is the count and the ids are 2, 77 and 3. No competitor 77 is held, so it is
    // passed over and the owner is told of 2 and 3 in a single call.
    container.HandleMessage(*Body(
        COMPETITOR_DELETE,
        [](CMessage& m) { m.Write(uint32_t{3}).Write(uint32_t{2}).Write(uint32_t{77}).Write(uint32_t{3}); }, 7, 8));
    EXPECT_EQ(StoreLog(), (Lines{"owner competitors deleted 7 8 [2,3]"}));
    EXPECT_EQ(container.GetCount(), 1);
    // The removed competitors are kept aside only while the owner is told, which is how the log
    // line can still name them. Afterwards this list is empty, and pointers to them must no longer
    // be used.
    EXPECT_EQ(container.GetDeleted().GetCount(), 0);
    EXPECT_EQ(container.FindByTransponder(12345), nullptr);
}

TEST_F(ContainerTest, CompetitorCommitSendsEachListOnceWithTheOwnerAndContext)
{
    CCompetitorContainer container(&m_module, &Data(), nullptr);
    container.HandleMessage(*Body(COMPETITOR_ADD, Competitors({Competitor(1, "A", "One"), Competitor(2, "B", "Two")})));
    // The change set keeps the copy; the returned pointer is for filling it in before Commit.
    container.AddNewCopy()->m_lastName = "Fresh";
    container.AddNewCopy()->m_lastName = "Fresher";
    container.AddModifyCopy(1)->m_number = "5";
    // There is nothing to copy for an id that is not held, so the result is null and no entry
    // joins the change set. Callers have to check before they write through it.
    EXPECT_EQ(container.AddModifyCopy(99), nullptr);
    container.AddDeleteCopy(2);
    container.Commit(0x40000005, 3, 4);

    // One message for each kind of change, in the order add, modify, delete, however many copies
    // it carries: the two new competitors share the first.
    const std::vector<CMessage*> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    const uint16_t types[] = {COMPETITOR_ADD, COMPETITOR_MODIFY, COMPETITOR_DELETE};
    const uint32_t counts[] = {2, 1, 1};
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i]->GetType(), types[i]);
        EXPECT_EQ(ContextLow(*sent[i]), 3);
        EXPECT_EQ(ContextHigh(*sent[i]), 4);
        uint32_t owner = 0;
        uint32_t count = 0;
        sent[i]->Read(owner).Read(count);
        EXPECT_EQ(owner, 0x40000005u);
        EXPECT_EQ(count, counts[i]);
    }
    uint32_t id = 0;
    // Reading goes on behind the owner and count taken in the loop. A delete carries bare ids, so
    // nothing is left after this one.
    sent[2]->Read(id);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(sent[2]->GetRemaining(), 0u);
    EXPECT_TRUE(container.GetChangeSet().IsEmpty());

    // Commit has emptied the change set. With the record cleared, anything sent now would be a
    // change going out twice.
    m_sent.Clear();
    container.Commit(0x40000005, 3, 4);
    EXPECT_TRUE(Sent().empty());
}

// --- Announcements ---------------------------------------------------------------

std::function<void(CMessage&)> One(CBaseAnnouncement a)
{
    // A single announcement without a count in front, unlike the competitor lists.
    return [a](CMessage& m) mutable { a.Serialize(m, false); };
}

TEST_F(ContainerTest, AnnouncementUnderAHeldIdUpdatesTheHeldOne)
{
    ContainerCalls<CAnnouncementContainer> calls("owner");
    CAnnouncementContainer container(&m_module, &Data(), &calls);
    calls.container = &container;
    container.HandleMessage(*Body(ANNOUNCEMENT_ADD, One(Announcement(9, "first")), 1, 1));
    CBaseAnnouncement* held = container.GetAnnouncement(9);
    // Unlike a competitor, an announcement added under a held id takes the new text. The object
    // stays the same, and the owner is still told of an add.
    container.HandleMessage(*Body(ANNOUNCEMENT_ADD, One(Announcement(9, "second")), 2, 2));
    EXPECT_EQ(container.GetCount(), 1);
    EXPECT_EQ(container.GetAnnouncement(9), held);
    EXPECT_EQ(held->m_text, "second");
    container.HandleMessage(*Body(ANNOUNCEMENT_MODIFY, One(Announcement(9, "third")), 3, 3));
    // Nothing is held under 10, so neither this modify nor the delete after it is told: contexts 4
    // and 5 are missing from the log.
    container.HandleMessage(*Body(ANNOUNCEMENT_MODIFY, One(Announcement(10, "unknown")), 4, 4));
    container.HandleMessage(*Body(
        ANNOUNCEMENT_DELETE, [](CMessage& m) { m.Write(uint32_t{10}); }, 5, 5));
    container.HandleMessage(*Body(
        ANNOUNCEMENT_DELETE, [](CMessage& m) { m.Write(uint32_t{9}); }, 6, 6));
    EXPECT_EQ(container.GetCount(), 0);
    EXPECT_EQ(StoreLog(), (Lines{"owner announcements added 1 1 [9]", "owner announcements added 2 2 [9]",
                                 "owner announcements modified 3 3 [9]", "owner announcements deleted 6 6 [9]"}));
}

TEST_F(ContainerTest, FullAnnouncementListIsOneLoad)
{
    ContainerCalls<CAnnouncementContainer> calls("owner");
    CAnnouncementContainer container(&m_module, &Data(), &calls);
    container.HandleMessage(*Body(
        RUN_SUBSCRIBE,
        [](CMessage& m) {
            // Three entries, two of them with id 1. The later one updates the earlier, which
            // leaves two announcements with "a again" under id 1.
            m.Write(uint32_t{3});
            for (auto a : {Announcement(1, "a"), Announcement(2, "b"), Announcement(1, "a again")})
                a.Serialize(m, false);
        },
        8, 9));
    EXPECT_EQ(container.GetCount(), 2);
    EXPECT_EQ(container.GetAnnouncement(1)->m_text, "a again");
    // The full list is told as one load, not as an add for each entry.
    EXPECT_EQ(StoreLog(), (Lines{"owner announcements loaded 8 9"}));
}

TEST_F(ContainerTest, AnnouncementCommitSendsOneMessagePerCopy)
{
    CAnnouncementContainer container(&m_module, &Data(), nullptr);
    container.HandleMessage(*Body(ANNOUNCEMENT_ADD, One(Announcement(4, "held"))));
    container.AddNewCopy()->m_text = "one";
    container.AddNewCopy()->m_text = "two";
    // Announcement 4 is both changed and deleted in one set. Neither cancels the other: both
    // messages go out, the change first.
    container.AddModifyCopy(4)->m_text = "changed";
    container.AddDeleteCopy(4);
    EXPECT_EQ(container.AddDeleteCopy(5), nullptr);
    container.Commit(0x20000003, 1, 2);
    std::vector<uint16_t> types;
    for (CMessage* m : Sent()) {
        types.push_back(m->GetType());
        EXPECT_EQ(ContextLow(*m), 1);
        uint32_t owner = 0;
        m->Read(owner);
        EXPECT_EQ(owner, 0x20000003u);
    }
    EXPECT_EQ(types,
              (std::vector<uint16_t>{ANNOUNCEMENT_ADD, ANNOUNCEMENT_ADD, ANNOUNCEMENT_MODIFY, ANNOUNCEMENT_DELETE}));
    // Numbers travel with the low byte first: the owner 0x20000003 is 03 00 00 20, followed by the
    // id 4 as 04 00 00 00.
    EXPECT_EQ(Payload(*Sent()[3]), (std::vector<uint8_t>{0x03, 0, 0, 0x20, 4, 0, 0, 0}));
}

// --- Passings --------------------------------------------------------------------------

class PassingListTest : public ContainerTest {
protected:
    // Comes before m_list, which is given its address, so the subject is built first and destroyed
    // last. Its first number is the owner id that Commit puts into the messages.
    CPassingsSubject m_subject{0x40000005, 0};
    ChildObserver m_observer{"run"};
    CPassingList m_list{&m_module, &Data(), &m_subject};

    // The cast picks the passings side of the observer as the one to link to this subject.
    void SetUp() override { LinkObserver(static_cast<CPassingsObserver*>(&m_observer), &m_subject); }
};

TEST_F(PassingListTest, MessagesTellOnceEach)
{
    // A log line gives the action, the number of passings handed over ("-" for none) and the
    // context. The full list is action 0 without passings: observers read the list itself.
    m_list.ReadNew(*Body(PASSINGS, Passings({Passing(1), Passing(2)}), 1, 1));
    // Kind 5 is not kept.
    m_list.ReadNew(*Body(PASSINGS_ADDED, Passings({Passing(3, CBasePassing::kKindDropped)}), 2, 2));
    // Only 4 is kept, so the observer gets one passing, not two. The message before, with nothing
    // but a kind 5 passing, is still told, with a count of 0.
    m_list.ReadNew(*Body(PASSINGS_ADDED, Passings({Passing(4), Passing(5, CBasePassing::kKindDropped)}), 3, 3));
    // A known id is a change; an unknown one is added, and told first.
    m_list.ReadChanged(*Body(PASSINGS_CHANGED, Passings({Passing(1, CBasePassing::kKindManual), Passing(6)}), 4, 4));
    EXPECT_EQ(StoreLog(), (Lines{"run passings 0 - 1 1", "run passings 1 0 2 2", "run passings 1 1 3 3",
                                 "run passings 1 1 4 4", "run passings 2 1 4 4"}));
    // Passings 1, 2, 4 and 6 remain; 3 and 5 were of the dropped kind.
    EXPECT_EQ(m_list.GetCount(), 4);
    EXPECT_EQ(m_list.GetPassing(3), nullptr);
    EXPECT_EQ(m_list.GetPassing(1)->GetKind(), CBasePassing::kKindManual);
}

// A batch of new passings that turns a held one to kind 5 takes it out of the list: whoever holds
// the list's passings hears it (the list is to be read anew) while that passing is still there, and
// it is freed only after.
TEST_F(PassingListTest, AHeldPassingTurnedKind5IsToldBeforeItIsFreed)
{
    // Holds the passings as a window does, and reads each it holds on every notice, as its paint would.
    struct SHolder : CPassingsObserver {
        CPassingList* list = nullptr;
        // Plain pointers to passings the list owns, good only until the list frees them. That is
        // why a removal has to be told first.
        std::vector<const CBasePassing*> held;
        std::vector<uint32_t> read;
        void Update(int action, CObjectVector<CBasePassing>* passings, int, int) override
        {
            // Started afresh on each notice, so after a message it shows what was held when the
            // last notice came.
            read.clear();
            for (const CBasePassing* p : held)
                read.push_back(p->m_id);
            // Action 0 means that the pointers held so far are about to go, so all are replaced
            // from the list. Action 1 only brings further passings.
            if (action == 0) {
                held.clear();
                for (CBasePassing* p = list->GetFirst(); p != nullptr; p = list->GetNext())
                    held.push_back(p);
            } else if (action == 1 && passings != nullptr) {
                for (int i = 0; i < passings->GetCount(); ++i)
                    held.push_back(passings->GetAt(i));
            }
        }
    } holder;
    // Set before linking, since Update goes through this pointer on action 0.
    holder.list = &m_list;
    LinkObserver(static_cast<CPassingsObserver*>(&holder), &m_subject);
    m_list.ReadNew(*Body(PASSINGS, Passings({Passing(1), Passing(2)})));
    // Passing 1 turns to kind 5 while 3 is new. The notice finds 1 and 2 still readable, then the
    // holder reads the list anew and is left with 2 and 3. A second notice would have changed read
    // to 2 and 3.
    m_list.ReadNew(*Body(PASSINGS_ADDED, Passings({Passing(1, CBasePassing::kKindDropped), Passing(3)})));
    EXPECT_EQ(holder.read, (std::vector<uint32_t>{1, 2}));
    ASSERT_EQ(holder.held.size(), 2u);
    EXPECT_EQ(holder.held[0]->m_id, 2u);
    EXPECT_EQ(holder.held[1]->m_id, 3u);
    EXPECT_EQ(m_list.GetPassing(1), nullptr);

    // A full list in parts, with a new passing told between them that a later part drops: it is
    // freed once the whole list has been told.
    m_list.ReadPart(*Body(PASSINGS, Passings({Passing(2)})));
    m_list.ReadNew(*Body(PASSINGS_ADDED, Passings({Passing(4)})));
    m_list.ReadPart(*Body(PASSINGS, Passings({Passing(4, CBasePassing::kKindDropped)})));
    m_list.NotifyLoaded(0, 0);
    EXPECT_EQ(holder.read, (std::vector<uint32_t>{2, 3, 4}));
    ASSERT_EQ(holder.held.size(), 2u);
    EXPECT_EQ(holder.held[0]->m_id, 2u);
    EXPECT_EQ(holder.held[1]->m_id, 3u);
}

TEST_F(PassingListTest, NewPassingUnderAHeldIdUpdatesTheHeldOne)
{
    m_list.ReadNew(*Body(PASSINGS, Passings({Passing(1)})));
    // Kept to show that the update is made in place, so observers that hold the pointer see the
    // new decoder id.
    CBasePassing* held = m_list.GetPassing(1);
    CBasePassing again = Passing(1);
    again.m_decoderId = 42;
    m_list.ReadNew(*Body(PASSINGS_ADDED, Passings({again})));
    EXPECT_EQ(m_list.GetCount(), 1);
    EXPECT_EQ(m_list.GetPassing(1), held);
    EXPECT_EQ(held->m_decoderId, 42u);
}

TEST_F(PassingListTest, CommitCarriesTheSubjectsOwnerAndContextZero)
{
    m_list.ReadNew(*Body(PASSINGS, Passings({Passing(1)})));
    m_list.GetChangeSet().AddNew(std::make_unique<CModifyPassing>());
    auto changed = std::make_unique<CModifyPassing>();
    *changed = *m_list.GetPassing(1);
    m_list.GetChangeSet().AddModified(std::move(changed));
    // A deleted passing is not sent: only two messages go out, and the change set is empty
    // afterwards all the same.
    m_list.GetChangeSet().AddDeleted(std::make_unique<CModifyPassing>());
    // The 5 and 6 do not reach the messages, whose context is 0. The owner comes from the subject,
    // not from the caller as with the other containers.
    m_list.Commit(5, 6);
    const std::vector<CMessage*> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->GetType(), PASSINGS_ADDED);
    EXPECT_EQ(sent[1]->GetType(), PASSINGS_CHANGED);
    for (CMessage* m : sent) {
        EXPECT_EQ(m->GetContext(), 0);
        uint32_t owner = 0;
        uint32_t count = 0;
        m->Read(owner).Read(count);
        EXPECT_EQ(owner, 0x40000005u);
        EXPECT_EQ(count, 1u);
        // With the count at 1, the rest is exactly one passing in its fixed size.
        EXPECT_EQ(m->GetRemaining(), CBasePassing::kBufferSize);
    }
    EXPECT_TRUE(m_list.GetChangeSet().IsEmpty());
}

TEST_F(ContainerTest, PassingListWithoutSubjectIsInert)
{
    // Without a subject there is no owner id to send and nobody to tell. Passings read are not
    // kept, and a commit sends nothing.
    CPassingList list(&m_module, &Data(), nullptr);
    list.ReadNew(*Body(PASSINGS, Passings({Passing(1)})));
    list.ReadChanged(*Body(PASSINGS_CHANGED, Passings({Passing(2)})));
    list.GetChangeSet().AddNew(std::make_unique<CModifyPassing>());
    list.Commit(0, 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PassingListTest, CollectTakesOneCompetitorOrAll)
{
    // Sent as 3, 1, 2 and collected in rising order, so for competitor 7 the result is 2 and then
    // 3.
    m_list.ReadNew(*Body(PASSINGS, Passings({Passing(3, 0, 7), Passing(1, 0, 8), Passing(2, 0, 7)})));
    std::vector<CBasePassing*> seven;
    m_list.Collect(7, seven);
    std::vector<CBasePassing*> all;
    // Here kNoCompetitor stands for no restriction: passings of all competitors are collected.
    m_list.Collect(CBasePassing::kNoCompetitor, all);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0]->m_id, 2u);
    EXPECT_EQ(seven[1]->m_id, 3u);
    EXPECT_EQ(all.size(), 3u);
}

// The numbers the data module and the objects agree on.
TEST(ObjectMessageNumbersTest, PinnedOnTheWire)
{
    // Both ends have to use the same numbers, so renumbering a constant would break the exchange
    // although everything still compiles. The right-hand values are written out for that reason.
    const std::vector<std::pair<uint16_t, uint16_t>> numbers = {
        {TIMELINE_ADD, 35},        {TIMELINE_MODIFY, 36},   {TIMELINE_DELETE, 37},    {SECTION_ADD, 38},
        {SECTION_MODIFY, 39},      {SECTION_DELETE, 40},    {TRACK_RECORD_ADD, 41},   {TRACK_RECORD_MODIFY, 42},
        {TRACK_RECORD_DELETE, 43}, {EVENT_SUBSCRIBE, 51},   {EVENT_UNSUBSCRIBE, 52},  {RANGE_ADD, 67},
        {RANGE_MODIFY, 68},        {RANGE_DELETE, 69},      {ANNOUNCEMENT_ADD, 70},   {ANNOUNCEMENT_MODIFY, 71},
        {ANNOUNCEMENT_DELETE, 72}, {RUN_SUBSCRIBE, 73},     {RUN_UNSUBSCRIBE, 74},    {MERGE_ROWS_ADD, 83},
        {MERGE_ROWS_MODIFY, 84},   {MERGE_ROWS_DELETE, 85}, {MERGE_SUBSCRIBE, 86},    {MERGE_UNSUBSCRIBE, 87},
        {COMPETITOR_ADD, 98},      {COMPETITOR_MODIFY, 99}, {COMPETITOR_DELETE, 100}, {PASSINGS, 112},
        {PASSINGS_ADDED, 113},     {PASSINGS_CHANGED, 114}, {PASSINGS_RELEASE, 115},
    };
    for (auto [name, number] : numbers)
        EXPECT_EQ(name, number);
}

}  // namespace
}  // namespace ravelo::test
