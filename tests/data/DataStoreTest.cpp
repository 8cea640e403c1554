// The client data store: the full data set, lookups, and the messages the
// store handles itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "framework/data/PassingList.h"
#include "framework/kernel/DebugPrint.h"

namespace ravelo::test {
namespace {

using ravelo::test::BufferBytes;
using ravelo::test::ReadGolden;

using Lines = std::vector<std::string>;

// A test here usually calls Load or Follow to bring the store up, hands it a message through
// Deliver or DeliverBytes, and then compares StoreLog with the lines it expects. The two context
// numbers passed with a delivery come back at the end of an observer line, as in "translations 1
// 0x20000070 Car 112 5 6", which ties the line to its message. Callback lines carry no contexts.
class DataStoreTest : public StoreFixture {};

// Runs without Load or Follow, so the getters meet a store that has received nothing and must
// answer null or zero.
TEST_F(DataStoreTest, EmptyStoreFindsNothing)
{
    CData& data = Data();
    EXPECT_EQ(data.GetFirstTrack(), nullptr);
    EXPECT_EQ(data.GetNextTrack(), nullptr);
    EXPECT_EQ(data.GetFirstEvent(), nullptr);
    EXPECT_EQ(data.GetFirstRun(), nullptr);
    EXPECT_EQ(data.GetFirstMerge(), nullptr);
    EXPECT_EQ(data.GetFirstTxTranslation(), nullptr);
    EXPECT_EQ(data.GetFirstNotification(), nullptr);
    EXPECT_EQ(data.GetFirstPassing(), nullptr);
    for (unsigned type = 0; type < 4; ++type)
        EXPECT_EQ(data.GetFieldCount(type), 0);
    // A name without a setting answers the largest int64, since 0 or a negative number can be a
    // real setting: the loaded gapmode is -42. Callers must compare with this value before they
    // use the result.
    EXPECT_EQ(data.GetParameterInt64("anything"), 0x7FFFFFFFFFFFFFFF);
    EXPECT_EQ(data.GetActiveRun(), nullptr);
    EXPECT_FALSE(data.IsFollowing());
}

// The whole log is compared, so a missing, extra or reordered line fails the test. The contexts 3
// and 9 differ from each other so that swapped halves would show as well.
TEST_F(DataStoreTest, FullDataSetTellsInOrder)
{
    Follow();
    Clear();
    DeliverBytes(DATA_FULL_SET, ReadGolden("dataset.bin"), 3, 9);
    const Lines expected = FullDataSetLog(3, 9);
    EXPECT_EQ(StoreLog(), expected);
    EXPECT_EQ(m_loader.IsLoaded(), 1u);
    EXPECT_TRUE(m_sent.Messages().empty());
}

// Compares the store with the stored records: objects are looked up by id, and a track and a run
// are written back and matched byte for byte with their own golden files.
TEST_F(DataStoreTest, FullDataSetFillsTheStore)
{
    Load();
    CData& data = Data();
    EXPECT_EQ(data.GetServerHostName(), "data-host");

    // The walk keeps its position in the store, because GetNextTrack takes no argument.
    // GetFirstTrack must therefore run first; here it stands on the first track, the next call
    // gives 0x22 and the one after that null, so there are two tracks.
    ASSERT_NE(data.GetFirstTrack(), nullptr);
    EXPECT_EQ(data.GetNextTrack()->m_id, 0x22u);
    EXPECT_EQ(data.GetNextTrack(), nullptr);
    CBaseTrack* track = data.GetTrack(0x21);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetTimelineCount(), 1);
    EXPECT_NE(track->GetTimeline(0x0B02), nullptr);
    EXPECT_NE(track->GetSection(7), nullptr);
    EXPECT_NE(track->GetTrackRecord(0x12), nullptr);
    EXPECT_EQ(data.GetDefaultTrack(), data.GetTrack(0x22));
    // Passing false to Serialize writes and true reads. Nothing may be lost between reading the
    // data set and writing the track again, or the bytes would differ from track.bin.
    CMessage written(0, 0, 0, 0);
    track->Serialize(written, false);
    EXPECT_EQ(BufferBytes(written), ReadGolden("track.bin"));

    // Heat A is a child event, so its root must be a different object, 0x80000007. The pointers
    // are compared, which shows that GetRootEvent returns the held event and not a copy.
    CBaseEvent* heat = data.GetEvent(0x80000009);
    ASSERT_NE(heat, nullptr);
    EXPECT_EQ(heat->m_name, "Heat A");
    EXPECT_EQ(data.GetRootEvent(heat), data.GetEvent(0x80000007));

    CBaseRun* run = data.GetRun(0x40000005);
    ASSERT_NE(run, nullptr);
    // Asserted rather than expected, because the lines below dereference GetRange(1), which needs
    // two ranges.
    ASSERT_EQ(run->GetRangeCount(), 2);
    EXPECT_EQ(run->GetRange(1)->m_begin, 20u);
    EXPECT_EQ(run->GetRange(1)->m_end, 29);
    CMessage runWritten(0, 0, 0, 0);
    run->Serialize(runWritten, false);
    EXPECT_EQ(BufferBytes(runWritten), ReadGolden("run.bin"));
    // The template run with bit 1 set is both the default and the active run.
    EXPECT_EQ(data.GetDefaultRun(), data.GetRun(0x40000006));
    EXPECT_EQ(data.GetActiveRun(), data.GetRun(0x40000006));
    EXPECT_EQ(data.GetRunCount(), 2);

    ASSERT_NE(data.GetMerge(0x20000003), nullptr);
    EXPECT_EQ(data.GetMerge(0x20000003)->GetRunCount(), 2);
    ASSERT_NE(data.GetChampionship(4), nullptr);
    EXPECT_EQ(data.GetChampionship(4)->m_definition, "<championship name=\"Cup\"/>");
    ASSERT_NE(data.GetNotification(0x33), nullptr);
    EXPECT_EQ(data.GetNotification(0x33)->m_text, "Decoder 2 \u00fcber time");

    EXPECT_EQ(data.GetFieldCount(0), 1);
    EXPECT_EQ(data.GetFieldCount(1), 2);
    EXPECT_EQ(data.GetFieldCount(2), 0);
    EXPECT_EQ(data.GetField(0, 0)->m_firstText, "Sponsor");
    // Type 1 holds two fields with the indexes 0 and 1, so index 2 is the first one past the end
    // and gives null.
    EXPECT_EQ(data.GetField(1, 2), nullptr);
    // Field types run from 0 to 3. For type 4 the count is 0 and both the field and the list are
    // null, so a type number read from a message can be passed in without a check beforehand.
    EXPECT_EQ(data.GetFieldCount(4), 0);
    EXPECT_EQ(data.GetField(4, 0), nullptr);
    EXPECT_EQ(data.GetFieldList(4), nullptr);
    CMessage fields(0, 0, 0, 0);
    // The data set begins with the fields, so what WriteFields produces must equal the same number
    // of bytes at the front of dataset.bin.
    data.WriteFields(fields);
    const std::vector<uint8_t> dataset = ReadGolden("dataset.bin");
    EXPECT_EQ(BufferBytes(fields), std::vector<uint8_t>(dataset.begin(), dataset.begin() + fields.GetLength()));

    // Only the texts of the settings are read.
    EXPECT_EQ(data.GetParameterInt64("gapmode"), -42);
    EXPECT_EQ(data.GetParameterInt64("maxpos"), 10);
    EXPECT_EQ(data.GetParameterInt64("units"), 0x7FFFFFFFFFFFFFFF);
    EXPECT_EQ(data.GetParameterSet().GetTextCount(), 3);
    EXPECT_EQ(data.GetParameterSet().GetBlockCount(), 0);
}

TEST_F(DataStoreTest, FindTxTranslationComparesTheWholeText)
{
    Load();
    // A second translation with the text of the first, under a higher id.
    Deliver(TXTRANSLATION_ADD, [](CMessage& m) { m.Write(uint32_t{0x20000099}).WriteText("Car 100"); });
    // Two translations now read "Car 100", and the one with the lower id, 0x20000064, must be
    // found. "Car 1011" is longer than a held text and "Car 10" is the beginning of two of them;
    // neither may match.
    CData& data = Data();
    ASSERT_NE(data.FindTxTranslation("Car 100"), nullptr);
    EXPECT_EQ(data.FindTxTranslation("Car 100")->m_id, 0x20000064u);
    EXPECT_EQ(data.FindTxTranslation("Car 101")->m_id, 0x20000065u);
    EXPECT_EQ(data.FindTxTranslation("Car 1011"), nullptr);
    EXPECT_EQ(data.FindTxTranslation("Car 10"), nullptr);
}

// Events written as the data module writes them, each with its parent.
std::function<void(CMessage&)> EventList(const std::vector<std::pair<uint32_t, uint32_t>>& events)
{
    // The list is captured by value because the returned function runs after EventList has
    // returned. It writes the count first and then one stored event after another; id 0x80000003
    // gets the name "event 3".
    return [events](CMessage& m) {
        m.Write(static_cast<uint32_t>(events.size()));
        for (auto [id, parent] : events) {
            CBaseEvent e;
            e.m_id = id;
            e.m_parentId = parent;
            e.m_name = "event " + std::to_string(id & 0xFF);
            e.Serialize(m, false);
        }
    };
}

// One parent chain to walk. The events are sent in the order given, so a child may come before its
// parent, as in the loop case, where E1 names E2 before E2 has been read.
struct SRootCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> events;  // id, parent
    uint32_t start;
    uint32_t root;  // 0: none
};

void PrintTo(const SRootCase& c, std::ostream* os) { *os << c.name; }

class RootEventTest : public StoreFixture, public ::testing::WithParamInterface<SRootCase> {};

// kNone is the parent id of an event that has no parent, which is where the walk up ends with a
// result.
constexpr uint32_t E1 = 0x80000001, E2 = 0x80000002, E3 = 0x80000003, kNone = 0xFFFFFFFF;

// In the case "chain" the walk goes from E3 to E2 to E1, whose parent is kNone, so E1 is the root.
// If the walk cannot reach such an event, the answer is null and not the last event it saw.
TEST_P(RootEventTest, WalksUpTheParentChain)
{
    const SRootCase& c = GetParam();
    Follow();
    Deliver(EVENT_LIST, EventList(c.events));
    CData& data = Data();
    CBaseEvent* root = data.GetRootEvent(data.GetEvent(c.start));
    // Null is expected through its own branch, so that a case without a root does not depend on
    // what GetEvent answers for id 0.
    if (c.root == 0)
        EXPECT_EQ(root, nullptr);
    else
        EXPECT_EQ(root, data.GetEvent(c.root));
}

// In "missing parent" E3 names E2, which was not sent, so there is no root. In "loop" E3 leads to
// E2, E1 and E2 again, and the walk has to stop by itself. The names contain blanks, which gtest
// does not accept in test names, hence CaseName.
INSTANTIATE_TEST_SUITE_P(Chains, RootEventTest,
                         ::testing::Values(SRootCase{"chain", {{E1, kNone}, {E2, E1}, {E3, E2}}, E3, E1},
                                           SRootCase{"root itself", {{E1, kNone}}, E1, E1},
                                           SRootCase{"missing parent", {{E1, kNone}, {E3, E2}}, E3, 0},
                                           SRootCase{"loop", {{E1, E2}, {E2, E1}, {E3, E2}}, E3, 0},
                                           SRootCase{"self loop", {{E1, E1}}, E1, 0},
                                           SRootCase{"no event", {{E1, kNone}}, 0x80000077, 0}),
                         [](const auto& info) { return CaseName(info.param.name); });

// One name has a blank too many at the end and the other lacks its last letter, so a comparison by
// prefix in either direction would wrongly accept one of them.
TEST_F(DataStoreTest, DefaultTrackNeedsTheWholeName)
{
    Load();
    for (const char* name : {"Def@ult Track Properties ", "Def@ult Track Propertie"}) {
        Deliver(TRACK_LIST, [name](CMessage& m) {
            CBaseTrack t;
            t.m_id = 0x30;
            t.m_name = name;
            m.Write(uint32_t{1});
            t.Serialize(m, false);
            m.Write(uint32_t{0}).Write(uint32_t{0}).Write(uint32_t{0});
        });
        // Load had set track 0x22 as the default. Null here also shows that a new track list drops
        // the earlier default, while track 0x30 itself is held under its id.
        EXPECT_EQ(Data().GetDefaultTrack(), nullptr) << name;
        EXPECT_NE(Data().GetTrack(0x30), nullptr);
    }
}

// --- Messages the store handles itself --------------------------------------------

struct SStoreCase {
    // Shown when a case fails and turned into the test name by CaseName, so it has to stay unique
    // among the rows.
    const char* name;
    uint16_t type;
    // Writes the message body. It stays empty for messages without one, such as DATA_REFUSED.
    std::function<void(CMessage&)> payload;
    Lines log;
    // Looks at the store after the delivery; left empty where the log alone says enough.
    std::function<void(CData&)> check;
    bool routed = true;  // false: no row of the table reads it
};

void PrintTo(const SStoreCase& c, std::ostream* os) { *os << c.name; }

// Builds the body of the three field messages: an add has type and field, a delete has type and
// index, a modify has all three. The lambda copies the text pointer and not the characters, so the
// text must outlive it, as the literals in the table do.
std::function<void(CMessage&)> FieldMessage(uint32_t type, int index, const char* text)
{
    return [=](CMessage& m) {
        m.Write(type);
        // Index 0 is a real position, so a negative index is what leaves the number out.
        if (index >= 0)
            m.Write(static_cast<uint32_t>(index));
        if (text != nullptr) {
            CBaseField f;
            f.m_firstText = text;
            f.Serialize(m, false);
        }
    };
}

// With a null text the body is the id alone, which is what a delete carries. The pointer is kept
// as it is, so pass a literal.
std::function<void(CMessage&)> Translation(uint32_t id, const char* text)
{
    return [=](CMessage& m) {
        m.Write(id);
        if (text != nullptr)
            m.WriteText(text);
    };
}

// A definition is followed by two more texts, left empty here, because the record holds three;
// with a null definition the id stands alone for a delete.
std::function<void(CMessage&)> Championship(uint32_t id, const char* definition)
{
    return [=](CMessage& m) {
        m.Write(id);
        if (definition != nullptr)
            m.WriteText(definition).WriteText("").WriteText("");
    };
}

// Serves the settings: name and value for an add or a modify, the name alone for a delete.
std::function<void(CMessage&)> Texts(std::vector<std::string> texts)
{
    return [=](CMessage& m) {
        for (const std::string& t : texts)
            m.WriteText(t);
    };
}

// Writes the numbers and then the tail, if there is one. Without a tail no text is written at all,
// not even an empty one, so U32({3}) gives exactly four bytes.
std::function<void(CMessage&)> U32(std::vector<uint32_t> values, std::string tail = {})
{
    return [=](CMessage& m) {
        for (uint32_t v : values)
            m.Write(v);
        if (!tail.empty())
            m.WriteText(tail);
    };
}

// clang-format off
const SStoreCase kStoreCases[] = {
    {"field added", FIELD_ADD, FieldMessage(2, -1, "Added"), {"callback:OnFieldAdded 2 Added"},
     [](CData& d) { EXPECT_EQ(d.GetFieldCount(2), 1); }},
    {"field of no type", FIELD_ADD, FieldMessage(4, -1, "Added"), {},
     [](CData& d) { EXPECT_EQ(d.GetFieldCount(4), 0); }},
    {"field deleted, later ones move up", FIELD_DELETE, FieldMessage(1, 0, nullptr),
     {"callback:OnFieldDeleted 1 Sponsor"},
     [](CData& d) { EXPECT_EQ(d.GetFieldCount(1), 1); }},
    {"field deleted past the end", FIELD_DELETE, FieldMessage(1, 2, nullptr), {"callback:OnFieldDeleted 1 null"},
     [](CData& d) { EXPECT_EQ(d.GetFieldCount(1), 2); }},
    {"field deleted of no type", FIELD_DELETE, FieldMessage(9, 0, nullptr), {}, {}},
    {"field modified", FIELD_MODIFY, FieldMessage(0, 0, "Renamed"), {"callback:OnFieldModified 0 Renamed"},
     [](CData& d) { EXPECT_EQ(d.GetField(0, 0)->m_firstText, "Renamed"); }},
    {"field modified past the end", FIELD_MODIFY, FieldMessage(0, 1, "Renamed"), {}, {}},
    {"translation added", TXTRANSLATION_ADD, Translation(0x20000070, "Car 112"),
     {"translations 1 0x20000070 Car 112 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetTxTranslation(0x20000070)->m_text, "Car 112"); }},
    // An id already held updates the held object: no second live copy.
    {"translation added again", TXTRANSLATION_ADD, Translation(0x20000064, "Car 100b"),
     {"translations 2 0x20000064 Car 100b 5 6"},
     [](CData& d) {
         // The search by text has to follow the update too: the old text finds nothing, while the
         // id leads to the new text.
         EXPECT_EQ(d.FindTxTranslation("Car 100"), nullptr);
         EXPECT_EQ(d.GetTxTranslation(0x20000064)->m_text, "Car 100b");
     }},
    {"translation modified", TXTRANSLATION_MODIFY, Translation(0x20000065, "X"),
     {"translations 2 0x20000065 X 5 6"}, {}},
    {"unknown translation modified", TXTRANSLATION_MODIFY, Translation(0x20000077, "X"), {}, {}},
    // The observer still sees the translation while it is announced.
    {"translation deleted", TXTRANSLATION_DELETE, Translation(0x20000065, nullptr),
     {"translations 3 0x20000065 Car 101 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetTxTranslation(0x20000065), nullptr); }},
    {"unknown translation deleted", TXTRANSLATION_DELETE, Translation(0x20000077, nullptr), {}, {}},
    {"championship added", CHAMPIONSHIP_ADD, Championship(9, "<c/>"), {"championships 1 0x00000009 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetChampionship(9)->m_definition, "<c/>"); }},
    {"championship added again", CHAMPIONSHIP_ADD, Championship(4, "<d/>"), {"championships 2 0x00000004 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetChampionship(4)->m_definition, "<d/>"); }},
    {"championship modified", CHAMPIONSHIP_MODIFY, Championship(4, "<e/>"), {"championships 2 0x00000004 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetChampionship(4)->m_definition, "<e/>"); }},
    {"unknown championship modified", CHAMPIONSHIP_MODIFY, Championship(5, "<e/>"), {}, {}},
    {"championship deleted", CHAMPIONSHIP_DELETE, Championship(4, nullptr), {"championships 3 0x00000004 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetChampionship(4), nullptr); }},
    {"setting added", SETTING_ADD, Texts({"laps", "12"}), {"settings 1 'laps' 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetParameterInt64("laps"), 12); }},
    {"setting modified", SETTING_MODIFY, Texts({"maxpos", "11"}), {"settings 2 'maxpos' 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetParameterInt64("maxpos"), 11); }},
    {"absent setting modified is added", SETTING_MODIFY, Texts({"new", "7"}), {"settings 2 'new' 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetParameterInt64("new"), 7); }},
    {"setting removed", SETTING_DELETE, Texts({"maxpos"}), {"settings 3 'maxpos' 5 6"},
     [](CData& d) { EXPECT_EQ(d.GetParameterInt64("maxpos"), 0x7FFFFFFFFFFFFFFF); }},
    {"refused", DATA_REFUSED, {}, {"callback:OnSubscriptionRefused"}, {}},
    {"backup created", DATA_BACKUP, {}, {"callback:OnBackupCreated"}, {}},
    {"backup validated", DATA_BACKUP_VALIDATED, U32({3}), {"callback:OnBackupValidated 3"}, {}},
    {"message 8", DATA_MESSAGE_8, {}, {"callback:OnDataMessage8"}, {}},
    {"run file imported", RUN_FILE_IMPORT, U32({0x80000007}), {"callback:OnRunFileImported 0x80000007"}, {}},
    {"run file exported", RUN_FILE_EXPORT, U32({0x80000007}, "<groups/>"),
     {"callback:OnRunFileExported 0x80000007 <groups/>"},
     {}},
    {"no such row", 9, U32({1}), {}, {}, false},
    {"no such row either", 276, Texts({"a", "b"}), {}, {}, false},
};
// clang-format on

class StoreMessageTest : public StoreFixture, public ::testing::WithParamInterface<SStoreCase> {};

// Each row starts from a freshly loaded store, so the expected state is that of the data set plus
// this one message. A row with an empty log states that the message is dropped without telling
// anyone.
TEST_P(StoreMessageTest, ChangesTheStoreAndTells)
{
    const SStoreCase& c = GetParam();
    Load();
    Deliver(c.type, c.payload, 5, 6);
    EXPECT_EQ(StoreLog(), c.log);
    EXPECT_TRUE(m_sent.Messages().empty());
    // Calling an empty std::function throws, so rows without a check are skipped here.
    if (c.check)
        c.check(Data());
}

// A message cut short anywhere changes nothing, tells nobody and is traced.
TEST_P(StoreMessageTest, CutShortChangesNothing)
{
    const SStoreCase& c = GetParam();
    Load();
    // The complete message is built once and each shorter one is copied from its front. A body of
    // no bytes, as for DATA_REFUSED, leaves the loop without a pass.
    auto whole = From(c.type, c.payload, 5, 6);
    for (uint32_t length = 0; length < whole->GetLength(); ++length) {
        // Made anew for each length, so that a trace from an earlier cut cannot satisfy the check
        // for this one.
        DebugPrintCapture trace;
        auto cut = From(
            c.type, [&](CMessage& m) { m.WriteRaw(whole->GetData(), length); }, 5, 6);
        Deliver(*cut);
        EXPECT_EQ(StoreLog(), Lines{}) << "cut at " << length;
        // A type without a row is dropped before its body is read, so there is no failed read to
        // trace; this is what routed tells apart.
        EXPECT_EQ(trace.Contains("could not be read"), c.routed) << "cut at " << length;
    }
    // The store is loaded once and takes all the cuts in turn, so these values would also show
    // damage that an earlier cut left without a log line.
    EXPECT_EQ(Data().GetFieldCount(1), 2);
    EXPECT_EQ(Data().GetTxTranslation(0x20000065)->m_text, "Car 101");
    EXPECT_EQ(Data().GetChampionship(4)->m_definition, "<championship name=\"Cup\"/>");
    EXPECT_EQ(Data().GetParameterInt64("maxpos"), 10);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreMessageTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(DataStoreTest, MessagesOfAnotherInstanceAreDropped)
{
    Load();
    // Each pair is wrong in one half: first another kernel on the right computer, then the right
    // kernel on another computer. A store that compared just one of the two would let a message
    // through.
    for (auto [kernel, computer] : {std::pair<uint32_t, int64_t>{kModuleKernel + 1, kRemoteComputer},
                                    std::pair<uint32_t, int64_t>{kModuleKernel, kTestComputer}}) {
        Deliver(*From(TXTRANSLATION_ADD, Translation(0x20000070, "stale"), 0, 0, kernel, computer));
        // A reload that got through would empty the store and end the following, so IsFollowing
        // below must still be true.
        Deliver(*From(DATA_RELOAD, {}, 0, 0, kernel, computer));
    }
    EXPECT_EQ(StoreLog(), Lines{});
    EXPECT_EQ(Data().GetTxTranslation(0x20000070), nullptr);
    EXPECT_TRUE(Data().IsFollowing());
}

TEST_F(DataStoreTest, ReloadEmptiesAndSearchesAgain)
{
    Load();
    Deliver(DATA_RELOAD);
    // The reset is told by a single callback. Observers get no line per list, so whoever holds
    // pointers into the store has to let go of them on this call.
    EXPECT_EQ(StoreLog(), Lines{"callback:OnDataReset"});
    EXPECT_EQ(Data().GetFirstTrack(), nullptr);
    EXPECT_EQ(Data().GetFirstTxTranslation(), nullptr);
    EXPECT_EQ(Data().GetFieldCount(1), 0);
    EXPECT_EQ(Data().GetParameterSet().GetTextCount(), 0);
    EXPECT_EQ(Data().GetDefaultRun(), nullptr);
    EXPECT_EQ(Data().GetActiveRun(), nullptr);
    EXPECT_FALSE(Data().IsFollowing());
    EXPECT_FALSE(Data().IsSubscribed());
    // The new search starts within the same delivery: both messages are already out when Deliver
    // returns, in this order.
    EXPECT_EQ(SentAddresses(), (Lines{"52@0:0:0", "1@0:0:0"}));
}

// A full data set cut anywhere: what was read stays, the rest is traced and
// skipped, and nothing is reserved from a count.
TEST_F(DataStoreTest, FullDataSetCutShort)
{
    const std::vector<uint8_t> dataset = ReadGolden("dataset.bin");
    // The settings end with their block count and one block, which the store
    // leaves unread: u32 1, text "logo", block of 4 bytes.
    const size_t unread = 4 + (4 + 4) + (4 + 4);
    // Follow is called once and not per length, so each cut data set arrives on top of what the
    // one before it left behind.
    Follow();
    for (size_t length = 0; length < dataset.size(); ++length) {
        StoreLog().clear();
        DebugPrintCapture trace;
        DeliverBytes(DATA_FULL_SET, std::vector<uint8_t>(dataset.begin(), dataset.begin() + length));
        const Lines& log = StoreLog();
        const bool loaded = std::find(log.begin(), log.end(), "callback:OnDataLoaded") != log.end();
        // The unread tail is 4 + 8 + 8 = 20 bytes. A cut that takes off 20 bytes or fewer still
        // counts as loaded; with 21 missing, something the store does read is incomplete and the
        // loaded callback must not come.
        EXPECT_EQ(loaded, length >= dataset.size() - unread) << length;
        EXPECT_EQ(trace.Contains("could not be read"), !loaded) << length;
    }
    StoreLog().clear();
    // After all the cuts the complete set must load as if it were the first one. Two runs, and two
    // ranges in the run, show that nothing from the earlier attempts is added up.
    DeliverBytes(DATA_FULL_SET, dataset);
    EXPECT_EQ(StoreLog().back(), "callback:OnDataLoaded");
    EXPECT_EQ(Data().GetRunCount(), 2);
    EXPECT_EQ(Data().GetRun(0x40000005)->GetRangeCount(), 2);
}

TEST_F(DataStoreTest, HugeCountsCostOnlyTheBytesThere)
{
    Follow();
    const std::vector<uint8_t> track = ReadGolden("track.bin");
    DebugPrintCapture trace;
    // The list claims 0xFFFFFFFF tracks but holds one, and the count behind that track is just as
    // large with no bytes after it. Reading has to end where the bytes end; the track that was
    // read completely stays, without a timeline.
    Deliver(TRACK_LIST, [&](CMessage& m) {
        m.Write(uint32_t{0xFFFFFFFF});
        m.WriteRaw(track.data(), static_cast<uint32_t>(track.size()));
        m.Write(uint32_t{0xFFFFFFFF});
    });
    ASSERT_EQ(Data().GetFirstTrack(), Data().GetTrack(0x21));
    EXPECT_EQ(Data().GetNextTrack(), nullptr);
    EXPECT_EQ(Data().GetTrack(0x21)->GetTimelineCount(), 0);
    EXPECT_TRUE(trace.Contains("could not be read"));
    // A single add is stricter than a list: the field's first text can be read, but the count
    // after it cannot be met, so the field is not kept.
    Deliver(FIELD_ADD, [](CMessage& m) { m.Write(uint32_t{0}).WriteText("x").Write(uint32_t{0xFFFFFFF0}); });
    EXPECT_EQ(Data().GetFieldCount(0), 0);
}

// The same id twice among new objects: the second updates the first, so no
// object is lost or held twice.
TEST_F(DataStoreTest, AddOfAHeldIdUpdatesTheHeldObject)
{
    Load();
    // Kept to compare addresses later. Others may hold this pointer, so the update has to happen
    // inside the same object.
    CBaseRun* held = Data().GetRun(0x40000005);
    const std::vector<uint8_t> run = ReadGolden("run.bin");
    DeliverBytes(RUN_ADD, run, 1, 2);
    EXPECT_EQ(Data().GetRun(0x40000005), held);
    EXPECT_EQ(Data().GetRunCount(), 2);
    ASSERT_EQ(StoreLog().size(), 3u) << ::testing::PrintToString(StoreLog());
    // rfind with position 0 and result 0 means "starts with"; the bytes after "rest" are left
    // open. The run gets message 66 itself before the store announces it, and the announcement
    // uses 2 for a change, not 1 for an add.
    EXPECT_EQ(StoreLog()[0].rfind("run 0x40000005 got 66 ctx 1 2 rest ", 0), 0u) << StoreLog()[0];
    EXPECT_EQ(StoreLog()[1], "callback:OnActiveRunChanged null");
    EXPECT_EQ(StoreLog()[2], "runs 2 0x40000005 1 2");
}

TEST_F(DataStoreTest, SingleAddsAnnounceTheNewObject)
{
    Load();
    CBaseTrack track;
    track.m_id = 0x40;
    CBaseEvent event;
    event.m_id = 0x80000040;
    // The inner lambda is called on the spot and yields the bytes of a track that has nothing set
    // but its id. For a new object the callback line comes before the observer line.
    DeliverBytes(
        TRACK_ADD,
        [&] {
            CMessage m(0, 0, 0, 0);
            track.Serialize(m, false);
            return BufferBytes(m);
        }(),
        1, 2);
    DeliverBytes(
        EVENT_ADD,
        [&] {
            CMessage m(0, 0, 0, 0);
            event.Serialize(m, false);
            return BufferBytes(m);
        }(),
        3, 4);
    const Lines expected = {
        "callback:OnTrackAdded 0x00000040",
        "tracks 1 0x00000040 1 2",
        "callback:OnEventAdded 0x00000000",
        "events 1 0x80000040 3 4",
    };
    EXPECT_EQ(StoreLog(), expected);
}

// Passings written as the data module writes them, kind and transponder given.
std::function<void(CMessage&)> Passings(uint32_t runId, std::vector<std::pair<uint32_t, uint8_t>> passings)
{
    // The body is the run id, the count and then the passings. The kind goes into m_bits, and the
    // transponder follows from the id, so passing 3 has 1003.
    return [=](CMessage& m) {
        m.Write(runId).Write(static_cast<uint32_t>(passings.size()));
        for (auto [id, kind] : passings) {
            CBasePassing p(id);
            p.m_bits = kind;
            p.m_transponder = 1000 + id;
            p.Serialize(m, false);
        }
    };
}

TEST_F(DataStoreTest, StoresPassingListTakesEveryRunsPassings)
{
    Load();
    Deliver(PASSINGS, Passings(0xFFFFFFFF, {{1, 0}, {2, 0}}), 1, 1);
    Deliver(PASSINGS_ADDED, Passings(0x40000005, {{3, CBasePassing::kKindDropped}}), 2, 2);
    Deliver(PASSINGS_ADDED, Passings(0x40000099, {{2, CBasePassing::kKindManual}}), 3, 3);
    Deliver(PASSINGS_CHANGED, Passings(0x40000099, {{9, 0}, {1, CBasePassing::kKindDropped}}), 4, 4);
    // Rest gives two hex digits per byte, so substr(8) takes off the four bytes of the run id,
    // which is read before the run gets the message. Run 0x40000099 is unknown and gets nothing,
    // yet the store's own list takes its passings.
    const Lines expected = {
        "passings 0 - 1 1",
        "run 0x40000005 got 113 ctx 2 2 rest " +
            Rest(*From(0, Passings(0x40000005, {{3, CBasePassing::kKindDropped}}))).substr(8),
        // A passing of kind 5 is not kept; the list still tells, empty.
        "passings 1 0 2 2",
        // An id already held updates the held passing.
        "passings 1 1 3 3",
        // An unknown id in a change is added and announced first.
        "passings 1 1 4 4",
        "passings 2 1 4 4",
    };
    EXPECT_EQ(StoreLog(), expected);
    std::vector<uint32_t> ids;
    for (CBasePassing* p = Data().GetFirstPassing(); p != nullptr; p = Data().GetNextPassing())
        ids.push_back(p->m_id);
    // Passing 3 arrived with the dropped kind and was not taken in. Passing 1 got that kind
    // through a change and is still there, so the kind bars a new passing but does not remove a
    // held one.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 9}));
    // The argument is an id and not a position: position 2 would be passing 9, which has kind 0.
    EXPECT_EQ(Data().GetPassingList().GetPassing(2)->GetKind(), CBasePassing::kKindManual);
}

// A run tells the store when its active flag changed; the store follows it.
TEST_F(DataStoreTest, ActiveRunFollowsTheRunsFlag)
{
    Load();
    CBaseRun* run = Data().GetRun(0x40000005);
    CBaseRun* before = Data().GetActiveRun();
    // The flag must be set before SetActiveRun is called, because the store reads it from the run
    // to decide between taking the run and letting it go. SetFlag alone adds no line to the log.
    run->SetFlag(CBaseRun::kFlagActive, true);
    Data().SetActiveRun(run);
    EXPECT_EQ(Data().GetActiveRun(), run);
    before->SetFlag(CBaseRun::kFlagActive, false);
    Data().SetActiveRun(before);
    EXPECT_EQ(Data().GetActiveRun(), run) << "another run's flag leaves the active run";
    run->SetFlag(CBaseRun::kFlagActive, false);
    Data().SetActiveRun(run);
    EXPECT_EQ(Data().GetActiveRun(), nullptr);
    Data().NotifyRunPassingsCleared(run);
    // The second line says null although run 0x40000005 was still active at that moment. The
    // callback speaks of the run that was reported, so a listener that needs the active run has to
    // ask GetActiveRun.
    EXPECT_EQ(StoreLog(), (Lines{"callback:OnActiveRunChanged 0x40000005", "callback:OnActiveRunChanged null",
                                 "callback:OnActiveRunChanged null", "callback:OnRunPassingsCleared 0x40000005"}));
}

}  // namespace
}  // namespace ravelo::test
