// Row changes held back for a client and sent later, each row once: a console that gets the held
// messages ends with what one that got every update has (rows, their cells, their order, the
// information texts), for each way a row's changes can follow each other.

#include "server/views/DeferredRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/Parameters.h"
#include "server/ClientList.h"
#include "server/views/BaseView.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

const CViewWriter& Writer()
{
    static const CViewWriter writer({{"lgHeader_Name", kCellString}, {"lgHeader_Laps", kCellInteger}});
    return writer;
}

SRowDef Row(uint32_t id, const std::string& name) { return {id, 0, {name, std::to_string(id)}}; }

struct SStep {
    uint16_t type;
    std::vector<SRowDef> rows;
    InfoTexts info = {};
};

constexpr uint16_t kAdd = kViewRowsAdded;
constexpr uint16_t kChange = kViewRowsChanged;
constexpr uint16_t kRemove = kViewRowsRemoved;
constexpr uint32_t kKey = 0x1234;

// The message as a view sends it: the client key, then the row payload.
std::unique_ptr<CMessage> ServerMessage(const SStep& step)
{
    auto message = std::make_unique<CMessage>(step.type, 0, 0, 0);
    message->Write(kKey);
    const std::vector<uint8_t> payload = Writer().Rows(step.info, step.rows);
    message->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    message->Rewind();
    return message;
}

// A console's copy of the view, filled with rows 1 to 3.
struct SConsole {
    SConsole() : view("lgView_Results", 4, false, 0, false, CParameters())
    {
        observer.AttachView(&view);
        Writer().ApplyLayout(view);
        Writer().ApplyWhole(view, {}, {Row(1, "Ann"), Row(2, "Bob"), Row(3, "Cy")});
    }
    // A server message as the console reads it: past the key.
    void Apply(const CMessage& message)
    {
        CTTBuffer buffer(64);
        buffer.WriteRaw(message.GetData() + 4, message.GetLength() - 4);
        buffer.Rewind();
        if (message.GetType() == kAdd)
            view.ApplyAddedRows(buffer);
        else if (message.GetType() == kChange)
            view.ApplyChangedRows(buffer);
        else if (message.GetType() == kRemove)
            view.ApplyRemovedRows(buffer);
    }
    // Rows in order with their cells, and information text 7.
    std::string State() const
    {
        std::string out;
        for (const CTTViewRow* row : view.GetOrderedRows())
            out += std::to_string(row->GetId()) + "=" + view.GetCell(*row, "lgHeader_Name")->GetText() + " ";
        return out + "| info " + view.GetInfoText(7);
    }

    CTTView view;
    CRecordingObserver observer;
};

struct SCase {
    const char* name;
    std::vector<SStep> steps;
    const char* state;     // what both consoles end with
    const char* messages;  // the kinds of the held messages, with their row counts
};

std::string Kinds(const std::vector<std::unique_ptr<CMessage>>& messages)
{
    std::string out;
    for (const auto& message : messages) {
        const char* kind = message->GetType() == kAdd ? "added" : message->GetType() == kChange ? "changed" : "removed";
        uint32_t infoCount = 0;
        CTTBuffer buffer(64);
        buffer.WriteRaw(message->GetData(), message->GetLength());
        buffer.Rewind();
        uint32_t key = 0;
        buffer.Read(key).Read(infoCount);
        for (uint32_t i = 0; i < infoCount; ++i) {
            int32_t infoKey = 0;
            std::string text;
            buffer.Read(infoKey).ReadText(text).ReadText(text);
        }
        uint32_t rows = 0;
        buffer.Read(rows);
        out += (out.empty() ? "" : " ") + std::string(kind) + ":" + std::to_string(rows);
    }
    return out;
}

const std::vector<SCase>& Cases()
{
    // clang-format off
    static const std::vector<SCase> cases = {
        {"a row changed again and again goes once, with its last cells",
         {{kChange, {Row(2, "B1")}}, {kChange, {Row(2, "B2")}}, {kChange, {Row(2, "B3")}}},
         "1=Ann 2=B3 3=Cy | info ", "changed:1"},
        {"an added row changed later goes as one add with the later cells",
         {{kAdd, {Row(5, "Eve")}}, {kChange, {Row(5, "Eva"), Row(1, "Anna")}}},
         "1=Anna 2=Bob 3=Cy 5=Eva | info ", "added:1 changed:1"},
        {"a changed row removed later goes as its removal",
         {{kChange, {Row(2, "B1")}}, {kRemove, {Row(2, "B1")}}},
         "1=Ann 3=Cy | info ", "removed:1"},
        {"a row added and removed again is a removal the console skips",
         {{kAdd, {Row(7, "Gus")}}, {kRemove, {Row(7, "Gus")}}},
         "1=Ann 2=Bob 3=Cy | info ", "removed:1"},
        {"a row removed and added again goes to the end",
         {{kRemove, {Row(1, "Ann")}}, {kAdd, {Row(1, "Ann again")}}, {kChange, {Row(1, "Ann 3")}}},
         "2=Bob 3=Cy 1=Ann 3 | info ", "removed:1 added:1"},
        {"removed, added, changed and removed again: gone",
         {{kRemove, {Row(2, "Bob")}}, {kAdd, {Row(2, "B")}}, {kChange, {Row(2, "B2")}}, {kRemove, {Row(2, "B2")}}},
         "1=Ann 3=Cy | info ", "removed:1"},
        {"added rows keep the order they were added in",
         {{kAdd, {Row(9, "I"), Row(4, "D")}}, {kAdd, {Row(6, "F")}}, {kChange, {Row(9, "I2")}}, {kAdd, {Row(8, "H")}}},
         "1=Ann 2=Bob 3=Cy 9=I2 4=D 6=F 8=H | info ", "added:4"},
        {"a change of a row the console lacks does nothing; its add adds it then",
         {{kChange, {Row(9, "nobody")}}, {kAdd, {Row(4, "D")}}, {kAdd, {Row(9, "I")}}},
         "1=Ann 2=Bob 3=Cy 4=D 9=I | info ", "added:2"},
        {"an add of a row the console holds changes it where it is",
         {{kAdd, {Row(1, "Ann 2")}}, {kAdd, {Row(4, "D")}}},
         "1=Ann 2 2=Bob 3=Cy 4=D | info ", "added:2"},
        {"a row twice in one message ends with its second copy",
         {{kAdd, {Row(5, "E1"), Row(5, "E2")}}, {kChange, {Row(3, "C1"), Row(3, "C2")}}},
         "1=Ann 2=Bob 3=C2 5=E2 | info ", "added:1 changed:1"},
        {"the information texts are those of the last update",
         {{kChange, {Row(1, "A1")}, {{7, "first"}}}, {kChange, {Row(2, "B1")}, {{7, "last"}}}},
         "1=A1 2=B1 3=Cy | info last", "changed:2"},
        {"an update without texts clears them",
         {{kChange, {Row(1, "A1")}, {{7, "first"}}}, {kRemove, {Row(3, "Cy")}}},
         "1=A1 2=Bob | info ", "removed:1 changed:1"},
    };
    // clang-format on
    return cases;
}

TEST(DeferredRowsTest, HeldChangesLeaveTheConsoleAsEveryUpdateWould)
{
    const CClient client(0x38, 10007, 0xDD0007, static_cast<int32_t>(kKey), -1, -1);
    for (const SCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SConsole every, held;
        CDeferredRows deferred;
        for (const SStep& step : c.steps) {
            const std::unique_ptr<CMessage> message = ServerMessage(step);
            every.Apply(*message);
            const auto update = CDeferredRows::Parse(*message);
            ASSERT_NE(update, nullptr);
            deferred.Merge(update);
        }
        EXPECT_FALSE(deferred.IsEmpty());
        const std::vector<std::unique_ptr<CMessage>> messages = deferred.Take(client);
        EXPECT_TRUE(deferred.IsEmpty());
        for (const auto& message : messages) {
            EXPECT_EQ(message->GetDestModule(), 0x38);
            EXPECT_EQ(message->GetDestKernel(), 10007u);
            EXPECT_EQ(message->GetDestComputer(), 0xDD0007);
            held.Apply(*message);
        }
        EXPECT_EQ(every.State(), c.state);
        EXPECT_EQ(held.State(), c.state);
        EXPECT_EQ(Kinds(messages), c.messages);
    }
}

// Taken a row at a time, with the updates that come meanwhile merged between the pieces.
TEST(DeferredRowsTest, PiecesWithUpdatesBetweenThemLeaveTheConsoleAsEveryUpdateWould)
{
    const CClient client(0x38, 10007, 0xDD0007, static_cast<int32_t>(kKey), -1, -1);
    for (const SCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SConsole every, held;
        CDeferredRows deferred;
        const auto takePiece = [&] {
            const auto piece = deferred.Take(client, 1);
            EXPECT_LE(piece.size(), 1u) << "one row";
            for (const auto& message : piece)
                held.Apply(*message);
        };
        // A piece after every second update, so that pairs of updates meet in what waits.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const std::unique_ptr<CMessage> message = ServerMessage(c.steps[i]);
            every.Apply(*message);
            deferred.Merge(CDeferredRows::Parse(*message));
            if (i % 2 == 1)
                takePiece();
        }
        for (int i = 0; i < 20 && !deferred.IsEmpty(); ++i)
            takePiece();
        EXPECT_TRUE(deferred.IsEmpty());
        EXPECT_EQ(every.State(), c.state);
        EXPECT_EQ(held.State(), c.state);
    }
}

TEST(DeferredRowsTest, OneHeldUpdateGoesOutByteForByteAsSentAndTheUpdateStaysShared)
{
    const SStep step{kChange, {Row(2, "Bob"), Row(3, "Cy")}, {{7, "info"}, {9, "more"}}};
    const std::unique_ptr<CMessage> message = ServerMessage(step);
    const auto update = CDeferredRows::Parse(*message);
    ASSERT_NE(update, nullptr);
    // Held without a copy of its own, however many clients hold it.
    EXPECT_EQ(update->body.GetData(), std::as_const(*message).GetData());
    const CClient client(0x38, 1, 2, static_cast<int32_t>(kKey), -1, -1);
    CDeferredRows deferred;
    deferred.Merge(update);
    const auto messages = deferred.Take(client);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(WrittenBytes(*messages[0]), WrittenBytes(*message));
}

TEST(DeferredRowsTest, MessagesThatAreNoRowUpdateOrDoNotReadWholeAreNotHeld)
{
    const std::unique_ptr<CMessage> good = ServerMessage({kChange, {Row(2, "Bob")}});
    const std::vector<uint8_t> bytes = WrittenBytes(*good);
    struct SBad {
        const char* name;
        uint16_t type;
        size_t keep;  // bytes kept of the good message
        std::vector<uint8_t> extra;
    };
    const SBad cases[] = {
        {"a whole row set", kViewAllRows, bytes.size(), {}},
        {"a layout", kViewLayout, bytes.size(), {}},
        {"cut in the row", kChange, bytes.size() - 1, {}},
        {"cut inside the row's cells", kChange, bytes.size() - 12, {}},
        {"cut before the row count", kChange, 9, {}},
        {"bytes after the rows", kChange, bytes.size(), {0}},
    };
    for (const SBad& c : cases) {
        SCOPED_TRACE(c.name);
        CMessage message(c.type, 0, 0, 0);
        message.WriteRaw(bytes.data(), static_cast<uint32_t>(c.keep));
        if (!c.extra.empty())
            message.WriteRaw(c.extra.data(), static_cast<uint32_t>(c.extra.size()));
        EXPECT_EQ(CDeferredRows::Parse(message), nullptr);
    }
}

constexpr uint16_t kViewsModule = 5;

// A message of a view of module 5 as it waits on the link to one console: the view's key first.
std::unique_ptr<CMessage> Waiting(const SStep& step, uint32_t kernel, uint32_t key, int64_t context)
{
    auto message = std::make_unique<CMessage>(step.type, 0x38, kernel, 0xDD0007);
    message->SetSource(kViewsModule, 77, 0xAA01);
    message->SetOrigin(kViewsModule, 77, 0xAA01);
    message->SetContext(context);
    message->Write(key);
    const std::vector<uint8_t> payload = Writer().Rows(step.info, step.rows);
    message->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    message->Rewind();
    return message;
}

// What waits on a slow console's link: the updates of two views (two consoles' keys on one
// link, interleaved) merge each on its own, what is no update of module 5's views stays where
// it was, and the merged messages carry the header of the last update they replace.
TEST(DeferredRowsTest, WaitingMessagesMergePerViewAndTheOthersKeepTheirPlace)
{
    CDeferredRows::CoalesceLinksFor(kViewsModule);
    constexpr uint32_t kKernel = 10007;
    constexpr uint32_t kOtherKey = kKey + 1;
    for (const SCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CMessage>> waiting;
        auto other = std::make_unique<CMessage>(kViewRowsChanged, 0x38, kKernel, 0xDD0007);
        other->SetSource(4, 77, 0xAA01);  // the same type from another module: not a view's
        other->Write(kKey);
        const CMessage* fromOther = other.get();
        waiting.push_back(std::move(other));
        int64_t context = 100;
        for (const SStep& step : c.steps) {
            waiting.push_back(Waiting(step, kKernel, kKey, ++context));
            waiting.push_back(Waiting(step, kKernel, kOtherKey, 1000 + context));
        }
        auto table = std::make_unique<CMessage>(0x8001, 0x38, kKernel, 0xDD0007);
        table->SetSource(kViewsModule, 77, 0xAA01);
        const CMessage* tableRow = table.get();
        waiting.insert(waiting.begin() + 2, std::move(table));

        CDeferredRows::CoalesceWaiting(waiting);
        SConsole first, second;
        std::vector<const CMessage*> kept;
        size_t firstCount = 0;
        for (const std::unique_ptr<CMessage>& message : waiting) {
            ASSERT_NE(message, nullptr);
            uint32_t key = 0;
            std::memcpy(&key, std::as_const(*message).GetData(), 4);
            if (message->GetSourceModule() != kViewsModule || message->GetType() == 0x8001) {
                kept.push_back(message.get());
                continue;
            }
            EXPECT_EQ(message->GetSourceKernel(), 77u);
            EXPECT_EQ(message->GetSourceComputer(), 0xAA01);
            EXPECT_EQ(message->GetDestKernel(), kKernel);
            EXPECT_EQ(message->GetContext(), (key == kKey ? 0 : 1000) + context) << "the last update's header";
            if (key == kKey) {
                ++firstCount;
                first.Apply(*message);
            } else {
                second.Apply(*message);
            }
        }
        EXPECT_EQ(kept, (std::vector<const CMessage*>{fromOther, tableRow})) << "in their order";
        EXPECT_EQ(first.State(), c.state);
        EXPECT_EQ(second.State(), c.state);
        EXPECT_LE(firstCount, std::min<size_t>(3, c.steps.size()));
    }
}

// A whole row set, a layout or a close of a view ends what merges: the updates before it stay
// before it, those after it merge among themselves; another view's updates merge across it.
TEST(DeferredRowsTest, WaitingUpdatesMergeOnlyUpToTheViewsNextWholeRowSetLayoutOrClose)
{
    CDeferredRows::CoalesceLinksFor(kViewsModule);
    constexpr uint32_t kKernel = 10007;
    for (const uint16_t barrier : {kViewAllRows, kViewLayout, kViewClosed}) {
        SCOPED_TRACE(barrier);
        std::vector<std::unique_ptr<CMessage>> waiting;
        waiting.push_back(Waiting({kChange, {Row(2, "B1")}}, kKernel, kKey, 1));
        waiting.push_back(Waiting({kChange, {Row(2, "B2")}}, kKernel, kKey + 1, 2));
        waiting.push_back(Waiting({kChange, {Row(2, "B3")}}, kKernel, kKey, 3));
        waiting.push_back(Waiting({barrier, {}}, kKernel, kKey, 4));
        waiting.push_back(Waiting({kChange, {Row(2, "B4")}}, kKernel, kKey + 1, 5));
        waiting.push_back(Waiting({kChange, {Row(2, "B5")}}, kKernel, kKey, 6));
        waiting.push_back(Waiting({kChange, {Row(3, "C6")}}, kKernel, kKey, 7));
        CDeferredRows::CoalesceWaiting(waiting);
        std::vector<int64_t> contexts;
        for (const std::unique_ptr<CMessage>& message : waiting)
            contexts.push_back(message->GetContext());
        // Key's 1 and 3 merge into 3's place, before the barrier (4); key + 1's 2 and 5 into 5's
        // place; key's 6 and 7 into 7's.
        EXPECT_EQ(contexts, (std::vector<int64_t>{3, 4, 5, 7}));
        SConsole console;
        for (const std::unique_ptr<CMessage>& message : waiting) {
            uint32_t key = 0;
            std::memcpy(&key, std::as_const(*message).GetData(), 4);
            if (key == kKey)
                console.Apply(*message);
        }
        EXPECT_EQ(console.State(), "1=Ann 2=B5 3=C6 | info ");
    }
}

}  // namespace
}  // namespace ravelo::test
