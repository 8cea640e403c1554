// The data manager module on the test thread, on a temporary data folder: subscriptions, the
// full data set, field messages and their broadcasts, departed clients, the periodic save, and
// the general field list's file through every way its load and save can go.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "platform/FileAttributes.h"
#include "platform/SteadyClock.h"
#include "server/ClientList.h"

namespace ravelo::test {
namespace {

// Requests carry one of these as their source module, and replies and broadcasts are matched
// against it as the destination module.
constexpr uint16_t kConsole = 0x38;
constexpr uint16_t kOtherConsole = 0x39;

// Builds the payload of an add: the kind as a four-byte number, then the field in the form
// CBaseField::Serialize writes. The second text is derived from the caption, so "Team" gives
// "lgTeam". FieldModifyPayload relies on the kind being exactly the first four bytes.
std::string FieldPayload(uint32_t kind, const std::string& caption)
{
    CTTBuffer buffer(16);
    buffer.Write(kind);
    CBaseField field;
    field.m_firstText = caption;
    field.m_secondText = "lg" + caption;
    field.Serialize(buffer, false);
    return BytesOf(buffer);
}

// Message 18: the general field at the index read again from the caption.
std::string FieldModifyPayload(uint32_t index, const std::string& caption)
{
    // A modify carries its index between the kind and the field, so the kind that FieldPayload
    // puts in front is cut off with substr(4) and written again ahead of the index. The result is
    // 3, index, field bytes.
    return Bytes().U32(3).U32(index).Get() + FieldPayload(3, caption).substr(4);
}

// GoogleTest builds a new fixture for each test, so no clients, sent messages or field changes
// pass from one test to the next. Within one test they do accumulate, which is why many steps
// clear dm.sent first.
class DataManagerTest : public ::testing::Test {
protected:
    // The types sent to a module, in order.
    std::vector<uint16_t> TypesTo(uint16_t module) const
    {
        // Counts everything sent since the last dm.sent.Clear(). Replies are returned by Handle
        // instead and are checked there.
        std::vector<uint16_t> types;
        for (CMessage* m : dm.sent.Messages())
            if (m->GetDestModule() == module)
                types.push_back(m->GetType());
        return types;
    }
    std::vector<std::string> Logged(const std::string& label) const { return dm.Logged(label); }
    // Reads the captions as a client would, through the full data set, so that the serialized form
    // is checked along with the list. A missing reply becomes a one-entry list, which makes a
    // caller's comparison fail with a readable text instead of a null dereference.
    std::vector<std::string> GeneralCaptions()
    {
        // The full data set is given to subscribers alone. Subscribing again is harmless, because
        // a second subscription keeps one entry.
        dm.Subscribe(kConsole);
        auto request = DataManagerHarness::Request(DATA_FULL_SET, kConsole);
        std::unique_ptr<CMessage> reply = dm.Handle(*request);
        if (reply == nullptr)
            return {"no reply"};
        // The caption lists are indexed by field kind, and kind 3 is the general list. at() throws
        // if the reply held fewer lists.
        return ReadFullDataSet(BytesOf(*reply)).captions.at(3);
    }
    // Sends a field message as kConsole. A refused change has no reply either, so callers must
    // look at the broadcasts and the list to learn what happened.
    void Field(uint16_t type, const std::string& payload)
    {
        auto request = DataManagerHarness::Request(type, kConsole, payload);
        EXPECT_EQ(dm.Handle(*request), nullptr) << "field messages have no reply";
    }
    // Returns the raw bytes of the list's file. They start with the version and the field count,
    // four bytes each, so tests compare the first eight bytes to check both at once.
    std::string StoredFields() const { return ReadWholeFile(dm.Data() + "FieldInfo.data"); }

    // Resetting dm.manager runs the shutdown with its save, and Restart then loads again from the
    // same folder. Tests use this pair to check what survives on disk.
    DataManagerHarness dm;
};

TEST_F(DataManagerTest, OnlyTheServedProtocolSubscribes)
{
    dm.Start();
    struct Case {
        uint16_t module;
        std::string payload;
        uint16_t reply;
    };
    // The second number decides here: 0x01000000 is accepted, while 0x01010000 and a payload that
    // ends before it are refused. Each case uses its own module, so the client count afterwards
    // shows which of them were entered.
    for (const Case& c : {Case{kConsole, Bytes().U32(1).U32(0x01000000).Get(), DATA_SUBSCRIBE},
                          Case{kOtherConsole, Bytes().U32(1).U32(0x01010000).Get(), DATA_REFUSED},
                          Case{0x3A, Bytes().U32(1).Get(), DATA_REFUSED}}) {
        SCOPED_TRACE(c.module);
        auto request = DataManagerHarness::Request(DATA_SUBSCRIBE, c.module, c.payload);
        std::unique_ptr<CMessage> reply = dm.Handle(*request);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->GetType(), c.reply);
        EXPECT_EQ(reply->GetDestModule(), c.module);
    }
    EXPECT_EQ(dm.manager->GetClients().CountClients(0, 0, 0), 1) << "a refused client is not entered";

    // A refused client gets neither broadcasts nor the full data set.
    Field(FIELD_MODIFY, FieldModifyPayload(0, "Extra"));
    // dm.sent was not cleared, yet it holds just the broadcast, since the three subscription
    // answers came back as return values of Handle.
    EXPECT_EQ(TypesTo(kConsole), std::vector<uint16_t>{FIELD_MODIFY});
    EXPECT_TRUE(TypesTo(kOtherConsole).empty());
    auto request = DataManagerHarness::Request(DATA_FULL_SET, kOtherConsole);
    EXPECT_EQ(dm.Handle(*request), nullptr);

    auto again = DataManagerHarness::Request(DATA_SUBSCRIBE, kConsole, Bytes().U32(1).U32(0x01000000).Get());
    dm.Handle(*again);
    EXPECT_EQ(dm.manager->GetClients().CountClients(0, 0, 0), 1) << "a second subscription keeps one entry";
    // Sent by a client, DATA_RELOAD ends its subscription: there is no reply and the entry is
    // gone. In the other direction the same type tells a client that it was dropped.
    auto leave = DataManagerHarness::Request(DATA_RELOAD, kConsole);
    EXPECT_EQ(dm.Handle(*leave), nullptr);
    EXPECT_EQ(dm.manager->GetClients().CountClients(0, 0, 0), 0);
}

// Starts on an empty folder, so everything in the reply comes from built-in defaults and not from
// a file.
TEST_F(DataManagerTest, TheFullDataSetHoldsTheFourFieldListsWithTheirDefaults)
{
    dm.Start();
    dm.Subscribe(kConsole);
    auto request = DataManagerHarness::Request(DATA_FULL_SET, kConsole);
    std::unique_ptr<CMessage> reply = dm.Handle(*request);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetType(), DATA_FULL_SET);
    const SFullDataSet lists = ReadFullDataSet(BytesOf(*reply));
    EXPECT_TRUE(lists.restEmpty) << "every later list is present with count 0";
    EXPECT_EQ(lists.settings.GetValue("strenght_critical"), "30") << "the start values are in the settings";
    EXPECT_EQ(lists.settings.GetTextCount(), 6);
    EXPECT_EQ(lists.tracks, kFreshTracks);
    EXPECT_EQ(lists.events, kFreshEvents);
    EXPECT_EQ(lists.runs, kFreshRuns);
    EXPECT_TRUE(lists.merges.empty());
    ASSERT_EQ(lists.captions.size(), 4u);
    // The index is the field kind. Kind 0 starts empty, kind 1 with five fields, kind 2 with one
    // and kind 3 with ten.
    EXPECT_TRUE(lists.captions[0].empty());
    EXPECT_EQ(lists.captions[1], (std::vector<std::string>{"Chief", "Race Director", "Other", "Sport", "Sponsor"}));
    EXPECT_EQ(lists.captions[2], std::vector<std::string>{"Weather"});
    EXPECT_EQ(lists.captions[3],
              (std::vector<std::string>{"Nat/State", "Sponsor", "Make", "Hometown", "Club", "Model/Engine", "Tires",
                                        "E-mail", "Starting Grid Comment", "Caused Accident"}));
    // The captions in the reply do not show the second text or the choice texts, so these are read
    // from the manager's own list.
    CDMField* weather = dm.manager->GetFieldList(2).GetAt(0);
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->m_secondText, "lgHeader_Weather");
    EXPECT_EQ(weather->m_texts,
              (std::vector<std::string>{"None", "Sunny", "Cloudy", "Rainy", "Windy", "Foggy", "Snowy"}));
    // The last of the ten default general fields. Its second text ends in the field's own index,
    // 9.
    EXPECT_EQ(dm.manager->GetGeneralFields().GetAt(9)->m_secondText, "lgHeader_CarAdditional9");
}

// The cases run in order on one manager, and each count builds on the step before: the delete at
// index 3 takes the general list from 10 to 9, the payload without a proper field leaves 9, and
// "Team" then fits and makes it 10 again. A general field touches events, runs and merges, kind 1
// touches events and kind 2 touches runs.
TEST_F(DataManagerTest, FieldMessagesBroadcastTheChangeAndTheListsThatHoldValues)
{
    dm.Start();
    dm.Subscribe(kConsole);
    dm.Subscribe(kOtherConsole);
    struct Case {
        uint16_t type;
        std::string payload;
        // The expected types in sending order. An empty list means that the message was refused
        // and nobody is told.
        std::vector<uint16_t> broadcasts;
        // The size of the general list after the step, also for steps that concern another kind.
        int generalCount;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // A load keeps ten general fields and no field of kinds 0 to 2: such an add is refused.
        {FIELD_ADD, FieldPayload(3, "Team"), {}, 10},
        {FIELD_DELETE, Bytes().U32(3).U32(3).Get(), {FIELD_DELETE, EVENT_LIST, RUN_LIST, MERGE_LIST}, 9},
        {FIELD_ADD, Bytes().U32(3).U32(5).Get(), {}, 9},
        {FIELD_ADD, FieldPayload(3, "Team"), {FIELD_ADD, EVENT_LIST, RUN_LIST, MERGE_LIST}, 10},
        {FIELD_DELETE, Bytes().U32(3).U32(10).Get(), {}, 10},
        {FIELD_MODIFY, FieldModifyPayload(0, "Nation"), {FIELD_MODIFY}, 10},
        {FIELD_MODIFY, FieldModifyPayload(10, "Nowhere"), {}, 10},
        {FIELD_ADD, FieldPayload(0, "Surface"), {}, 10},
        {FIELD_ADD, FieldPayload(1, "Organiser"), {}, 10},
        {FIELD_ADD, FieldPayload(2, "Pressure"), {}, 10},
        {FIELD_DELETE, Bytes().U32(1).U32(4).Get(), {FIELD_DELETE, EVENT_LIST}, 10},
        {FIELD_DELETE, Bytes().U32(2).U32(0).Get(), {FIELD_DELETE, RUN_LIST}, 10},
        {FIELD_ADD, FieldPayload(7, "Nothing"), {}, 10},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.broadcasts.size()));
        // Without this the broadcasts of earlier steps would be counted again.
        dm.sent.Clear();
        Field(c.type, c.payload);
        EXPECT_EQ(TypesTo(kConsole), c.broadcasts);
        EXPECT_EQ(TypesTo(kOtherConsole), c.broadcasts) << "the requester is told like every other subscriber";
        EXPECT_EQ(dm.manager->GetGeneralFields().GetCount(), c.generalCount);
        // The first step is a refused add, so the mark is expected even when the list itself did
        // not change.
        EXPECT_TRUE(dm.manager->IsGeneralFieldsModified()) << "every field message marks the list";
    }
    // Removing index 3, "Hometown", moves the later fields down by one, so "Club" goes from index
    // 4 to 3.
    EXPECT_EQ(dm.manager->GetGeneralFields().GetAt(3)->m_firstText, "Club") << "the fourth field was removed";
    EXPECT_EQ(dm.manager->GetGeneralFields().GetAt(0)->m_firstText, "Nation");
    // An added field goes to the end. After the delete the list held indexes 0 to 8, so "Team"
    // became index 9.
    EXPECT_EQ(dm.manager->GetGeneralFields().GetAt(9)->m_firstText, "Team");
    EXPECT_EQ(dm.manager->GetFieldList(0).GetCount(), 0);
    // Kind 1 began with five fields and lost the one at index 4. Its refused add left no trace.
    EXPECT_EQ(dm.manager->GetFieldList(1).GetCount(), 4);
    EXPECT_EQ(dm.manager->GetFieldList(2).GetCount(), 0);
}

TEST_F(DataManagerTest, TheBroadcastOfAnAddedFieldCarriesItsKindAndBufferForm)
{
    dm.Start();
    dm.Subscribe(kConsole);
    // A fresh start has ten general fields and an add to a full list is refused without a
    // broadcast, so one field has to go first.
    Field(FIELD_DELETE, Bytes().U32(3).U32(9).Get());
    dm.sent.Clear();
    Field(FIELD_ADD, FieldPayload(3, "Team"));
    const std::vector<CMessage*> sent = dm.sent.Messages();
    ASSERT_EQ(sent.size(), 4u);
    // The broadcast repeats the request's bytes unchanged, kind included, so a subscriber can read
    // it the way the manager read the request.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0]->GetData()), sent[0]->GetLength()),
              FieldPayload(3, "Team"));
    // Events (the competitor database), runs (the template) and merges, in this order.
    EXPECT_EQ(sent[1]->GetType(), EVENT_LIST);
    // Four bytes are what a list without entries takes, as the merges below show, so a longer
    // message holds at least one entry.
    EXPECT_GT(sent[1]->GetLength(), 4u);
    EXPECT_EQ(sent[2]->GetType(), RUN_LIST);
    EXPECT_GT(sent[2]->GetLength(), 4u);
    EXPECT_EQ(sent[3]->GetType(), MERGE_LIST);
    EXPECT_EQ(sent[3]->GetLength(), 4u) << "the merges, without entries";
}

// The last argument of OnModuleChanged is 1 for a module that appeared and 0 for one that went
// away. Departure of a known client is the one combination that has an effect here.
TEST_F(DataManagerTest, ADepartedSubscriberIsToldAndForgotten)
{
    dm.Start();
    dm.Subscribe(kConsole);
    dm.sent.Clear();
    dm.manager->OnModuleChanged(kOtherConsole, 77, 0x1234, 0);
    dm.manager->OnModuleChanged(kConsole, 77, 0x1234, 1);
    EXPECT_TRUE(dm.sent.Messages().empty()) << "an unknown module, or one that appeared, changes nothing";
    dm.manager->OnModuleChanged(kConsole, 77, 0x1234, 0);
    // The message is addressed to the departed module itself, and its entry is removed as well.
    EXPECT_EQ(TypesTo(kConsole), std::vector<uint16_t>{DATA_RELOAD});
    EXPECT_EQ(dm.manager->GetClients().CountClients(0, 0, 0), 0);
}

TEST_F(DataManagerTest, UnknownTypesAndOwnerlessChangesHaveNoReply)
{
    dm.Start();
    dm.Subscribe(kConsole);
    dm.sent.Clear();
    // All of these carry the same lone id, 0x40000001, a number from the range that belongs to
    // runs, while no run has been added. The 999 is written as uint16_t so that the list has one
    // element type.
    for (uint16_t type : {DATA_REFUSED, DATA_MESSAGE_8, ANNOUNCEMENT_ADD, COMPETITOR_MODIFY, uint16_t{999}}) {
        auto request = DataManagerHarness::Request(type, kConsole, Bytes().U32(0x40000001).Get());
        EXPECT_EQ(dm.Handle(*request), nullptr) << type;
    }
    auto passings = DataManagerHarness::Request(PASSINGS, kConsole, Bytes().U32(0xFFFFFFFF).U32(5).U32(20).Get());
    std::unique_ptr<CMessage> reply = dm.Handle(*passings);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply->GetData()), reply->GetLength()),
              Bytes().U32(0xFFFFFFFF).U32(0).Get())
        << "an empty passing file answers -1 and count 0";
    // Covers the whole test: neither the unanswered types nor the passings request caused a
    // broadcast.
    EXPECT_TRUE(dm.sent.Messages().empty());
}

TEST_F(DataManagerTest, ModuleThreeIsFollowedThroughTheDecoderManagerClient)
{
    dm.Start();
    dm.sent.Clear();
    constexpr uint16_t kDecoderManager = 3;
    dm.manager->OnModuleChanged(kDecoderManager, 77, 0x1234, 1);
    // The registration is sent in answer to the module's appearance, with no request from it. The
    // client counts as bound from then on.
    EXPECT_EQ(TypesTo(kDecoderManager), std::vector<uint16_t>{DM_REGISTER}) << "the client registers with module 3";
    EXPECT_TRUE(dm.manager->GetDecoderManager()->IsBound());

    // One payload is used for both requests below, so the source module is the sole difference
    // between the passing that is stored and the one that is not.
    CTTBuffer one(16);
    one.Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(1));
    CBasePassing passing(77);
    passing.m_transponder = 1234;
    passing.Serialize(one, false);
    auto fromThree = DataManagerHarness::Request(DM_PASSINGS, kDecoderManager, BytesOf(one));
    EXPECT_EQ(dm.Handle(*fromThree), nullptr);
    EXPECT_EQ(dm.manager->GetPassingCount(), 1u) << "module 3's passing is stored";
    auto fromConsole = DataManagerHarness::Request(DM_PASSINGS, kConsole, BytesOf(one));
    // A passing from another module also has no reply, so the unchanged count below is what shows
    // that it was ignored.
    EXPECT_EQ(dm.Handle(*fromConsole), nullptr);
    auto translation = DataManagerHarness::Request(TXTRANSLATION_ADD, kDecoderManager, Bytes().U32(7).Text("x").Get());
    EXPECT_NE(dm.Handle(*translation), nullptr) << "module 3's translations go to the list";
    EXPECT_EQ(dm.manager->GetPassingCount(), 1u) << "only module 3's passings reach the client";

    // Departure ends the binding. The client is a part of the manager that stays, so it can still
    // be asked afterwards.
    dm.manager->OnModuleChanged(kDecoderManager, 77, 0x1234, 0);
    EXPECT_FALSE(dm.manager->GetDecoderManager()->IsBound());
}

// The value module 3 gets is the sport text of the topmost event above the current run, sent as a
// number. The run's own event does not count if it has a parent.
TEST_F(DataManagerTest, ModuleThreeHearsTheRootEventsSettingWhenTheCurrentRunOrThatSettingChanges)
{
    dm.Start();
    constexpr uint16_t kDecoderManager = 3;
    dm.manager->OnModuleChanged(kDecoderManager, 77, 0x1234, 1);
    // Serializes an event. The sport text is the fourth text line, index 3, and it is the one the
    // manager turns into the setting, so "996" becomes 996.
    const auto event = [](uint32_t id, const std::string& name, uint32_t parent, const std::string& sport) {
        CBaseEvent e;
        e.m_id = id;
        e.m_name = name;
        e.m_parentId = parent;
        e.m_textLines = {"", "", "", sport, ""};
        CTTBuffer buffer(64);
        e.Serialize(buffer, false);
        return BytesOf(buffer);
    };
    // Serializes a run under the given event. The active flag is what makes it a started run, and
    // clearing it later stops the run.
    const auto run = [](uint32_t id, uint32_t eventId, bool started) {
        CBaseRun r;
        r.m_id = id;
        r.m_name = "Heat";
        r.m_eventId = eventId;
        r.m_flags = CBaseRun::kDefaultFlags | (started ? CBaseRun::kFlagActive : 0u);
        CTTBuffer buffer(64);
        r.Serialize(buffer, false);
        return BytesOf(buffer);
    };
    // The ids the manager is expected to give out. The events are sent with id 0 and numbered in
    // the order they are added, starting at 0x80000001.
    const uint32_t cup = 0x80000001;
    const uint32_t group = 0x80000002;
    const uint32_t other = 0x80000003;
    // All three payloads are built before the first is handled, so Group names its parent by the
    // id Cup is about to get. Changing the order of the adds would break that link.
    for (const std::string& payload : {event(0, "Cup", CBaseEvent::kNone, "996"), event(0, "Group", cup, ""),
                                       event(0, "Other", CBaseEvent::kNone, "7")})
        ASSERT_NE(dm.Handle(*DataManagerHarness::Request(EVENT_ADD, kConsole, payload)), nullptr);
    // The steps depend on their order. A started run in Group gives 996, from its root Cup.
    // Group's own "5" and Other's "8" are not sent, as neither is the root of the current run.
    // Cup's change to "12" is sent once, and renaming Cup with the same 12 sends nothing. A run
    // under Other then gives 8, and once it is stopped there is no current run and nothing to
    // send.
    struct SStep {
        const char* what;
        uint16_t type;
        uint16_t from;
        std::string payload;
        std::vector<uint32_t> settings;  // the 307s module 3 gets
    };
    // clang-format off
    const SStep steps[] = {
        {"306 with 1 and no current run", DM_MANAGER_VALUE, kDecoderManager, Bytes().U32(1).Get(), {}},
        {"a started run of the group", RUN_ADD, kConsole, run(0, group, true), {996}},
        {"306 with another value", DM_MANAGER_VALUE, kDecoderManager, Bytes().U32(2).Get(), {}},
        {"306 with 1", DM_MANAGER_VALUE, kDecoderManager, Bytes().U32(1).Get(), {996}},
        {"the group's own setting", EVENT_MODIFY, kConsole, event(group, "Group", cup, "5"), {}},
        {"another root's setting", EVENT_MODIFY, kConsole, event(other, "Other", CBaseEvent::kNone, "8"), {}},
        {"the root's setting", EVENT_MODIFY, kConsole, event(cup, "Cup", CBaseEvent::kNone, "12"), {12}},
        {"the root renamed", EVENT_MODIFY, kConsole, event(cup, "Cup 2", CBaseEvent::kNone, "12"), {}},
        {"a started run of the other root", RUN_ADD, kConsole, run(0, other, true), {8}},
        {"that run stopped", RUN_MODIFY, kConsole, run(0x40000002, other, false), {}},
        {"306 with 1 after the stop", DM_MANAGER_VALUE, kDecoderManager, Bytes().U32(1).Get(), {}},
    };
    // clang-format on
    for (const SStep& step : steps) {
        // Each step is judged by the messages it causes itself. Its reply is dropped, because the
        // step types differ in whether they have one.
        dm.sent.Clear();
        (void)dm.Handle(*DataManagerHarness::Request(step.type, step.from, step.payload));
        std::vector<uint32_t> settings;
        for (CMessage* m : dm.sent.Messages()) {
            // Other messages may be sent by the same step, and they are not part of what is
            // compared.
            if (m->GetDestModule() != kDecoderManager || m->GetType() != DM_EVENT_SETTING)
                continue;
            // 77 is the kernel number that was given when module 3 appeared, so the client must
            // have remembered it.
            EXPECT_EQ(m->GetDestKernel(), 77u) << step.what << ": to the bound module 3";
            uint32_t value = 0;
            m->Read(value);
            settings.push_back(value);
        }
        EXPECT_EQ(settings, step.settings) << step.what;
    }
}

// The high bits of an owner id choose the list: 0x80000000 events, 0x40000000 runs, and 0x20000000
// merges. The two functions treat the edges differently. For competitors the events bit wins and
// an id with neither high bit falls to the merges, so 0xC0000005 gives events and 0x00000005
// merges. Announcements ignore the events bit, so 0xC0000005 gives runs, and 0x80000005 and
// 0x00000005 give no list.
TEST_F(DataManagerTest, OwnerIdsChooseTheListOfAChange)
{
    using L = CDataManager::EOwnerList;
    struct Case {
        uint32_t owner;
        L announcement;
        L competitor;
    };
    for (const Case c : {Case{0x80000005, L::kNone, L::kEvents}, Case{0x40000005, L::kRuns, L::kRuns},
                         Case{0x20000005, L::kMerges, L::kMerges}, Case{0x00000005, L::kNone, L::kMerges},
                         Case{0xC0000005, L::kRuns, L::kEvents}}) {
        SCOPED_TRACE(c.owner);
        EXPECT_EQ(CDataManager::AnnouncementOwner(c.owner), c.announcement);
        EXPECT_EQ(CDataManager::CompetitorOwner(c.owner), c.competitor);
    }
}

// The real periods: a tick 55 s after the last save does nothing, one at 65 s saves.
TEST_F(DataManagerTest, ThePeriodicSaveWaitsAMinute)
{
    // The clock steps below are chosen for these two periods. With a shorter save period the first
    // tick would already save and the test would fail for the wrong reason.
    ASSERT_EQ(dm.manager->GetTimerPeriod(), 5000u) << "no override in this test";
    ASSERT_EQ(dm.manager->GetSavePeriod(), 60000u);
    dm.Start();
    std::vector<uint32_t> timers;
    for (CMessage* m : dm.sent.Messages())
        if (m->GetType() == TIMER_MESSAGES) {
            // Reading starts at the message's current position, so it is set back to the
            // beginning. The period stands behind an eight-byte key, which has to be read first.
            m->Rewind();
            int64_t key = 0;
            uint32_t period = 0;
            m->Read(key).Read(period);
            timers.push_back(period);
        }
    EXPECT_EQ(timers, std::vector<uint32_t>{5000});
    // The change marks the list as modified, which gives the periodic save something to write.
    Field(FIELD_MODIFY, FieldModifyPayload(0, "Team"));
    const std::string before = StoredFields();

    // The clock is moved in microseconds: 55000 * 1000 is 55 seconds, five short of the save
    // period. The tick must leave both the file and the mark alone.
    platform::AdvanceSteadyClockForTests(55000 * 1000);
    dm.manager->OnTimer();
    EXPECT_EQ(StoredFields(), before);
    EXPECT_TRUE(dm.manager->IsGeneralFieldsModified());

    // Ten more seconds make 65 since the start, past the 60 second period, so this tick writes the
    // list and clears the mark.
    platform::AdvanceSteadyClockForTests(10000 * 1000);
    dm.manager->OnTimer();
    EXPECT_NE(StoredFields(), before);
    EXPECT_FALSE(dm.manager->IsGeneralFieldsModified());
    const std::vector<std::string> saved = Logged("datamanager");
    EXPECT_NE(std::find(saved.begin(), saved.end(), "10 fields saved"), saved.end());
}

TEST_F(DataManagerTest, AFreshFolderGetsItsFilesAndTheDefaultsAtShutdown)
{
    dm.Start();
    EXPECT_TRUE(std::filesystem::is_directory(dm.Backup()));
    EXPECT_EQ(std::filesystem::file_size(dm.Data() + "FieldInfo.data"), 0u) << "the load's open creates it";
    // The load creates the missing file and then finds it empty, so a first start logs this error
    // and goes on with the defaults.
    EXPECT_EQ(Logged("datamanager").front(), "Error loading field info data. Length is zero");
    EXPECT_TRUE(dm.manager->HasObjectStore());
    EXPECT_EQ(Sqlite(dm.Data() + "Objects.data", "PRAGMA integrity_check"), "ok\n");
    // Destroying the manager saves the default list although no field was changed, because a load
    // from an empty file leaves the list marked as modified.
    dm.manager.reset();
    EXPECT_EQ(ReadWholeFile(dm.Data() + "FieldInfo.data").substr(0, 8), Bytes().U32(0x050D0000).U32(10).Get());
    dm.Restart();
    EXPECT_EQ(GeneralCaptions().size(), 10u);
    // The same folder now loads without the error, since the shutdown left a complete file.
    EXPECT_EQ(Logged("datamanager").front(), "10 fields loaded");
}

// Each row writes a file, starts the manager on it and shuts it down again. A file that cannot be
// read gives the ten defaults, and a file with twelve fields is cut to ten. An empty file holds
// nothing worth keeping, so it is the one error row in which the file may be overwritten.
TEST_F(DataManagerTest, FieldFilesOfEachVersionLoadOrAreKeptUnread)
{
    struct Case {
        const char* name;
        std::string content;
        const char* error;  // empty: read
        size_t loaded;
        // True when the file has content that this version could not read, which the manager must
        // not overwrite on its own.
        bool keptUnread;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"current", FieldFile(0x050D0000, 3), "", 3, false},
        {"lowest known", FieldFile(0x02020000, 3), "", 3, false},
        {"twelve", FieldFile(0x050D0000, 12), "", 10, false},
        {"newer", FieldFile(0x050D0001, 3), "File is newer than current version", 10, true},
        {"older than known", FieldFile(0x02010000, 3), "Unknown Version", 10, true},
        {"cut short", FieldFile(0x050D0000, 3).substr(0, 40), "File is damaged", 10, true},
        {"count beyond its records", Bytes().U32(0x050D0000).U32(1000000).Get(), "File is damaged", 10, true},
        {"no version", "ab", "File is damaged", 10, true},
        {"empty", "", "Length is zero", 10, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(dm.Data());
        // No earlier manager may still be running on this file, as its shutdown save could replace
        // the content. The reset at the end of the loop takes care of that for the next row.
        WriteWholeFile(dm.Data() + "FieldInfo.data", c.content);
        dm.Restart();
        EXPECT_EQ(GeneralCaptions().size(), c.loaded);
        const std::vector<std::string> logged = Logged("datamanager");
        if (*c.error != '\0') {
            EXPECT_NE(std::find(logged.begin(), logged.end(), std::string("Error loading field info data. ") + c.error),
                      logged.end());
        }
        EXPECT_EQ(dm.manager->GetFieldFile().IsKeepingUnread(), c.keptUnread);
        // Three outcomes are possible. "current" has no error and marks nothing, "newer" has an
        // error but is kept and marks nothing, and "empty" has an error with nothing to keep and
        // is marked, so the defaults get written.
        EXPECT_EQ(dm.manager->IsGeneralFieldsModified(), *c.error != '\0' && !c.keptUnread)
            << "defaults are written at the next save unless that would write over an unread file";
        // The shutdown is part of the check, because it saves as well and must respect a kept
        // file.
        dm.manager.reset();
        if (c.keptUnread) {
            EXPECT_TRUE(StoredFields() == c.content) << "the shutdown's save leaves an unread file alone";
        }
    }
}

TEST_F(DataManagerTest, AnUnreadFileIsMovedAsideBeforeAChangeIsSaved)
{
    const std::string newer = FieldFile(0x050D0001, 3);
    std::filesystem::create_directories(dm.Data());
    WriteWholeFile(dm.Data() + "FieldInfo.data", newer);
    dm.Start();
    // Without a change the unread file would stay where it is. A real change has to be stored, and
    // that is what makes the save move the file aside.
    Field(FIELD_MODIFY, FieldModifyPayload(0, "Team"));
    dm.manager->SaveFields(1);
    // The whole old content is found under the new name, so a version that can read it loses
    // nothing.
    EXPECT_EQ(ReadWholeFile(dm.Data() + "FieldInfo.data.unread-1"), newer);
    // The count is 10 and not 3: the newer file was not read, so the change was made to the
    // defaults.
    EXPECT_EQ(StoredFields().substr(0, 8), Bytes().U32(0x050D0000).U32(10).Get());
    const std::vector<std::string> kept = Logged("datamanager");
    EXPECT_NE(std::find(kept.begin(), kept.end(),
                        "File [ " + dm.Data() + "FieldInfo.data ] was not read by this version and is kept as [ " +
                            dm.Data() + "FieldInfo.data.unread-1 ]."),
              kept.end());
    // Logged returns only the texts, so the priority is looked up in the log items themselves.
    bool priority10 = false;
    for (const CLogItem& item : dm.sent.LogItems())
        priority10 |= item.GetMessage().find("is kept as") != std::string::npos && item.GetPriority() == 10;
    EXPECT_TRUE(priority10);
}

// A directory in the file's place cannot be opened, even by root.
TEST_F(DataManagerTest, AFileThatCannotBeOpenedIsReportedAndKept)
{
    // This also creates the data folder above it.
    std::filesystem::create_directories(dm.Data() + "FieldInfo.data");
    dm.Start();
    EXPECT_EQ(Logged("failopen"),
              std::vector<std::string>{"Failed to open [ " + dm.Data() + "FieldInfo.data ] for writing."});
    EXPECT_TRUE(dm.manager->GetFieldFile().IsKeepingUnread());
    // With nothing changed, a save leaves whatever stands in the file's place untouched.
    dm.manager->SaveFields(0);
    EXPECT_TRUE(std::filesystem::is_directory(dm.Data() + "FieldInfo.data"));
    // The delete is the change that allows the move. It takes the ten defaults to nine, the count
    // expected in the new file.
    Field(FIELD_DELETE, Bytes().U32(3).U32(0).Get());
    dm.manager->SaveFields(1);
    // Moving aside works for a directory as it does for a file, which frees the name for the new
    // list.
    EXPECT_TRUE(std::filesystem::is_directory(dm.Data() + "FieldInfo.data.unread-1"));
    EXPECT_EQ(StoredFields().substr(0, 8), Bytes().U32(0x050D0000).U32(9).Get());
}

TEST_F(DataManagerTest, AnOlderFieldFileIsReadAndDeletedOnlyOnceTheListIsWritten)
{
    std::filesystem::create_directories(dm.Data());
    // The two files have different field counts, 4 and 7, so the count after the load tells which
    // was read.
    WriteWholeFile(dm.Data() + "Fields.data", FieldFile(0x03000200, 4));
    WriteWholeFile(dm.Data() + "FieldInfo.data", FieldFile(0x050D0000, 7));
    dm.Start();
    EXPECT_EQ(dm.manager->GetGeneralFields().GetCount(), 4) << "the older file wins";
    EXPECT_FALSE(dm.manager->IsGeneralFieldsModified()) << "a conversion alone marks nothing";
    EXPECT_TRUE(std::filesystem::exists(dm.Data() + "Fields.data"));
    // Nothing is marked, so this writes nothing. The older file has to survive it, because the
    // four loaded fields are not yet stored under the new name.
    dm.manager->SaveAllModified();
    EXPECT_TRUE(std::filesystem::exists(dm.Data() + "Fields.data")) << "nothing was written yet";
    // The shutdown writes the list to FieldInfo.data, replacing the seven fields there, and then
    // the older file can go.
    dm.manager.reset();
    EXPECT_FALSE(std::filesystem::exists(dm.Data() + "Fields.data"));
    EXPECT_EQ(StoredFields().substr(0, 8), Bytes().U32(0x050D0000).U32(4).Get());
    dm.Restart();
    // The second start has no older file any more, so these captions prove that the conversion
    // reached the new file.
    EXPECT_EQ(GeneralCaptions(), (std::vector<std::string>{"F0", "F1", "F2", "F3"}));
}

TEST_F(DataManagerTest, ConversionIsLoggedWhenTheOlderFileGoes)
{
    std::filesystem::create_directories(dm.Data());
    WriteWholeFile(dm.Data() + "Fields.data", FieldFile(0x03000200, 2));
    dm.Start();
    EXPECT_TRUE(Logged("fieldsconvert").empty());
    // An explicit save writes the converted list even though it is not marked as modified, and the
    // log entry appears with the removal, not with the load.
    dm.manager->SaveFields(0);
    // The version is shown in three parts: 0x03000200 has 3 in the top byte, 0 in the next, and
    // 0x0200, which is 512, in the low two bytes.
    EXPECT_EQ(Logged("fieldsconvert"), std::vector<std::string>{"Fields.data file converted from version: 3.0.512"});
}

TEST_F(DataManagerTest, AReadOnlyMarkIsRemovedAndLogged)
{
    std::filesystem::create_directories(dm.Data());
    WriteWholeFile(dm.Data() + "FieldInfo.data", FieldFile(0x050D0000, 2));
    // If the mark could not be set, the rest would prove nothing, so the test stops here.
    ASSERT_TRUE(platform::SetReadOnly(dm.Data() + "FieldInfo.data"));
    dm.Start();
    EXPECT_EQ(dm.manager->GetGeneralFields().GetCount(), 2);
    EXPECT_EQ(Logged("readonlyremove"),
              std::vector<std::string>{"Read-only attribute on [ " + dm.Data() + "FieldInfo.data ] removed."});
    // The load alone removed the mark. No save has run at this point.
    EXPECT_FALSE(platform::GetFileFacts(dm.Data() + "FieldInfo.data")->readOnly);
}

// The list writer fails partway through: the file keeps its old content whole, the copy goes to
// the backup folder, and when that fails too the list stays modified for the next save.
TEST_F(DataManagerTest, AWriteThatFailsPartwayLeavesTheOldFileWhole)
{
    std::filesystem::create_directories(dm.Data());
    const std::string old = FieldFile(0x050D0000, 3);
    WriteWholeFile(dm.Data() + "FieldInfo.data", old);
    dm.Start();
    // The long caption pushes the file past the 4096 bytes at which the fault below sets in. The
    // three stored fields and this one make four.
    Field(FIELD_ADD, FieldPayload(3, std::string(9000, 'L')));
    const std::string current = dm.Data() + "FieldInfo.data";
    // A non-zero result makes the write fail and 0 lets it go on. The path given is that of the
    // final file, even though the writing goes to a temporary one, so this fault hits the data
    // folder and spares the backup. The hook is shared by the whole class and refers to a local
    // variable here, so it must be replaced before the test ends.
    CDMListFile::SetWriteFaultForTests(
        [&](const std::string& path, uint64_t written) { return path == current && written >= 4096 ? 5 : 0; });
    dm.manager->SaveFields(1);
    EXPECT_TRUE(StoredFields() == old);
    EXPECT_EQ(ReadWholeFile(dm.Backup() + "FieldsInfo.data").substr(0, 8), Bytes().U32(0x050D0000).U32(4).Get());
    EXPECT_EQ(Logged("failwrite"), std::vector<std::string>{"Failed to write [ " + dm.Backup() +
                                                            "FieldsInfo.data ]. Data is saved in backup directory."});
    // A copy in the backup folder counts as saved, so the mark is cleared although the data folder
    // still has the old file.
    EXPECT_FALSE(dm.manager->IsGeneralFieldsModified());

    Field(FIELD_ADD, FieldPayload(3, "Second"));
    const std::string backupBefore = ReadWholeFile(dm.Backup() + "FieldsInfo.data");
    // This fault ignores the path, so the write to the backup folder fails too.
    CDMListFile::SetWriteFaultForTests([](const std::string&, uint64_t written) { return written >= 4096 ? 28 : 0; });
    dm.manager->SaveFields(1);
    CDMListFile::SetWriteFaultForTests({});
    EXPECT_TRUE(StoredFields() == old);
    EXPECT_TRUE(ReadWholeFile(dm.Backup() + "FieldsInfo.data") == backupBefore);
    // Neither place took the list, so the mark has to stay or the second field would be lost.
    EXPECT_TRUE(dm.manager->IsGeneralFieldsModified());
    // A temporary name is the file's name with a further part behind it, such as
    // FieldInfo.data.Ab12Cd. Finished files end in ".data" and do not match the search.
    for (const std::string& folder : {dm.Data(), dm.Backup()})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".data."), std::string::npos)
                << "no temporary file is left: " << entry.path();

    // No new change is made before this save. It writes because the mark stayed, and the count is
    // the three old fields plus the two added ones, 5.
    dm.manager->SaveFields(1);
    EXPECT_EQ(StoredFields().substr(0, 8), Bytes().U32(0x050D0000).U32(5).Get());
}

// A leftover is recognised by its suffix: a dot and six letters or digits, like Ab12Cd. The suffix
// unread-1 marks a file kept on purpose, and x-y_z1 has six characters but not all of them letters
// or digits, so both stay.
TEST_F(DataManagerTest, TemporaryFilesOfAnInterruptedSaveAreRemovedAndKeptFilesStay)
{
    std::filesystem::create_directories(dm.Backup());
    for (const std::string& name : {dm.Data() + "FieldInfo.data.Ab12Cd", dm.Backup() + "FieldsInfo.data.zzzzzz",
                                    dm.Data() + "FieldInfo.data.unread-1", dm.Data() + "FieldInfo.data.x-y_z1"})
        WriteWholeFile(name, "partial");
    dm.Start();
    EXPECT_FALSE(std::filesystem::exists(dm.Data() + "FieldInfo.data.Ab12Cd"));
    EXPECT_FALSE(std::filesystem::exists(dm.Backup() + "FieldsInfo.data.zzzzzz"));
    EXPECT_TRUE(std::filesystem::exists(dm.Data() + "FieldInfo.data.unread-1"));
    EXPECT_TRUE(std::filesystem::exists(dm.Data() + "FieldInfo.data.x-y_z1")) << "not a name the writer makes";
}

// The backup copy can be newer when the last save could not write to the data folder. The counts 3
// and 5 show which file was read.
TEST_F(DataManagerTest, ANewerCopyInTheBackupFolderIsReadBack)
{
    std::filesystem::create_directories(dm.Backup());
    WriteWholeFile(dm.Data() + "FieldInfo.data", FieldFile(0x050D0000, 3));
    WriteWholeFile(dm.Backup() + "FieldsInfo.data", FieldFile(0x050D0000, 5));
    const auto now = std::filesystem::file_time_type::clock::now();
    // The two files were written almost together, so the data folder's file is dated back ten
    // seconds to make the order certain.
    std::filesystem::last_write_time(dm.Data() + "FieldInfo.data", now - std::chrono::seconds(10));
    dm.Start();
    EXPECT_EQ(dm.manager->GetGeneralFields().GetCount(), 5);
    // The search with position 0 tests whether the message starts with this text, since the rest
    // of it is not compared.
    bool reported = false;
    for (const CLogItem& item : dm.sent.LogItems())
        reported |= item.GetPriority() == 10 && item.GetMessage().rfind("Newer copy [ " + dm.Backup(), 0) == 0;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(dm.manager->IsGeneralFieldsModified()) << "the data folder's copy is written again";
    dm.manager->SaveFields(1);
    EXPECT_EQ(StoredFields().substr(0, 8), Bytes().U32(0x050D0000).U32(5).Get());

    // Now the data folder's file is the newer one.
    std::filesystem::last_write_time(dm.Backup() + "FieldsInfo.data", now - std::chrono::seconds(5));
    // Both files hold five fields at this point, so this start cannot tell them apart. The one
    // after the next write can.
    dm.Restart();
    EXPECT_EQ(dm.manager->GetGeneralFields().GetCount(), 5);
    // The manager is shut down before the file is replaced, so that its own save cannot overwrite
    // the two fields written next.
    dm.manager.reset();
    WriteWholeFile(dm.Data() + "FieldInfo.data", FieldFile(0x050D0000, 2));
    dm.Restart();
    // The file just written is newer than the backup copy, which was dated five seconds before the
    // test took the time, so its two fields win over the five.
    EXPECT_EQ(dm.manager->GetGeneralFields().GetCount(), 2) << "an older backup copy is not read";
}

}  // namespace
}  // namespace ravelo::test
