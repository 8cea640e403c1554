// Which instance of the data module a store follows, and what it sends while
// it finds, subscribes to, switches and lets go of one.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "StoreFixture.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

// A second computer elsewhere, distinct from kRemoteComputer, so a case can offer a rival instance
// that is not on this computer.
constexpr int64_t kOtherRemote = 0x0000DD0000EE00FFll;
constexpr uint32_t kLocalKernel = 2000;

// The arguments of one OnModuleChanged call in order; available is 1 when the instance appears and
// 0 when it goes.
struct SModuleEvent {
    uint16_t module;
    uint32_t kernel;
    int64_t computer;
    int available;
};

// What the store follows before the event of the case arrives: nothing yet, an instance elsewhere,
// or one on this computer.
enum class EStart { kSearching, kRemote, kLocal };

// An address reads type@module:kernel:computer, so "0@4:1200:aa0000bb00cc" is message 0 to module
// 4 in kernel 1200. Messages to the kernel, 0:0:0, appear in sent but have no line in log.
struct SFollowCase {
    const char* name;
    EStart start;
    SModuleEvent event;
    Lines sent;  // addresses of what the owner module sends
    Lines log;   // callbacks and module messages in order
    int64_t followed;
};

// gtest finds this by argument-dependent lookup and names the case in a failure instead of dumping
// the bytes of the struct.
void PrintTo(const SFollowCase& c, std::ostream* os) { *os << c.name; }

// The computer ids as the sent addresses spell them: hex, no prefix. They have to agree with
// kRemoteComputer and kTestComputer.
const std::string kRemote = "aa0000bb00cc";
const std::string kLocal = "554433221100";

// clang-format off
const SFollowCase kCases[] = {
    {"first instance is followed", EStart::kSearching, {4, kModuleKernel, kRemoteComputer, 1},
     {"0@4:1200:" + kRemote}, {"sent 0 ctx 0 0"}, kRemoteComputer},
    {"local takes over from remote", EStart::kRemote, {4, kLocalKernel, kTestComputer, 1},
     {"1@4:1200:" + kRemote, "52@0:0:0", "0@4:2000:" + kLocal},
     {"sent 1 ctx 0 0", "callback:OnDataReset", "sent 0 ctx 0 0"}, kTestComputer},
    {"remote never replaces local", EStart::kLocal, {4, 1300, kRemoteComputer, 1}, {}, {}, kTestComputer},
    {"second remote is ignored", EStart::kRemote, {4, 1300, kOtherRemote, 1}, {}, {}, kRemoteComputer},
    {"same computer is already followed", EStart::kRemote, {4, 1201, kRemoteComputer, 1}, {}, {}, kRemoteComputer},
    {"followed goes away", EStart::kRemote, {4, kModuleKernel, kRemoteComputer, 0}, {"52@0:0:0", "1@0:0:0"},
     {"callback:OnDataReset"}, CData::kNoComputer},
    {"another one goes away", EStart::kRemote, {4, 1300, kOtherRemote, 0}, {}, {}, kRemoteComputer},
    {"another program of the followed computer goes away", EStart::kRemote, {4, 1201, kRemoteComputer, 0}, {}, {},
     kRemoteComputer},
    {"another program of this computer goes away", EStart::kLocal, {4, kLocalKernel + 1, kTestComputer, 0}, {}, {},
     kTestComputer},
    {"other module id", EStart::kRemote, {5, kLocalKernel, kTestComputer, 1}, {}, {}, kRemoteComputer},
    {"nothing followed, one goes away", EStart::kSearching, {4, kModuleKernel, kRemoteComputer, 0}, {}, {},
     CData::kNoComputer},
};
// clang-format on

class FollowTest : public StoreFixture, public ::testing::WithParamInterface<SFollowCase> {};

TEST_P(FollowTest, ModuleEvents)
{
    const SFollowCase& c = GetParam();
    Data().Open(4, CData::kDataManagerValue, 1);
    if (c.start == EStart::kRemote)
        Data().OnModuleChanged(4, kModuleKernel, kRemoteComputer, 1);
    if (c.start == EStart::kLocal)
        Data().OnModuleChanged(4, kLocalKernel, kTestComputer, 1);
    // Drops what Open and the starting instance caused; otherwise their messages 52, 1 and 0 would
    // stand in front of those of the event.
    Clear();
    Data().OnModuleChanged(c.event.module, c.event.kernel, c.event.computer, c.event.available);
    EXPECT_EQ(SentAddresses(), c.sent);
    // The log shows how messages and callbacks interleave, which the addresses can't: in a
    // takeover message 1 leaves for the old instance before OnDataReset, and message 0 for the new
    // one after it.
    EXPECT_EQ(StoreLog(), c.log);
    EXPECT_EQ(Data().GetModuleComputerId(), c.followed);
}

// gtest needs unique test names of letters, digits and underscores, so two cases must not end up
// with the same name.
INSTANTIATE_TEST_SUITE_P(Events, FollowTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param.name); });

class DataFollowTest : public StoreFixture {};

TEST_F(DataFollowTest, OpenAsksTheKernelAndSubscribes)
{
    Data().Open(4, CData::kDataManagerValue, 1);
    EXPECT_EQ(SentAddresses(), (Lines{"52@0:0:0", "1@0:0:0"}));
    const std::vector<CMessage*> sent = m_sent.Messages();
    // Message 52 carries 1 while the store searches; the same message carries 0 once the
    // subscription is answered.
    EXPECT_EQ(Payload(*sent[0]), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(sent[1]->GetLength(), 0u);
    m_sent.Clear();
    Data().OnModuleChanged(4, kModuleKernel, kRemoteComputer, 1);
    // An assertion that ends the test, because the next line indexes the first message.
    ASSERT_EQ(SentAddresses(), Lines{"0@4:1200:aa0000bb00cc"});
    // Little-endian, with the last argument of Open first: 1 gives 1,0,0,0, then
    // kDataManagerValue, 0x01000000, gives 0,0,0,1.
    EXPECT_EQ(Payload(*m_sent.Messages()[0]), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 1}));
    // Sending the request is not enough; IsSubscribed turns true with the answer of the module.
    EXPECT_FALSE(Data().IsSubscribed());

    Clear();
    Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("data-host"); });
    // OnSubscribed runs before the store asks for the full data set with message 3.
    EXPECT_EQ(StoreLog(), (Lines{"callback:OnSubscribed", "sent 3 ctx 0 0"}));
    EXPECT_EQ(SentAddresses(), (Lines{"52@0:0:0", "3@4:1200:aa0000bb00cc"}));
    EXPECT_EQ(Payload(*m_sent.Messages()[0]), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(Data().IsSubscribed());
    EXPECT_EQ(Data().GetServerHostName(), "data-host");
}

TEST_F(DataFollowTest, RefusalChangesNothingElse)
{
    Data().Open(5, CData::kResultManagerValue, 9);
    Data().OnModuleChanged(5, kModuleKernel, kRemoteComputer, 1);
    Clear();
    auto refusal = From(DATA_REFUSED, {});
    refusal->SetSource(5, kModuleKernel, kRemoteComputer);
    Deliver(*refusal);
    EXPECT_EQ(StoreLog(), Lines{"callback:OnSubscriptionRefused"});
    EXPECT_TRUE(m_sent.Messages().empty());
    // The refusing instance stays the followed one, and the store neither retries nor asks the
    // kernel for another.
    EXPECT_EQ(Data().GetModuleComputerId(), kRemoteComputer);
    EXPECT_FALSE(Data().IsSubscribed());
}

// The takeover keeps the pending copies and starts from an empty store.
TEST_F(DataFollowTest, TakeoverEmptiesTheStoreAndKeepsTheCopies)
{
    Load();
    Data().NewEvent(nullptr);
    Data().OnModuleChanged(4, kLocalKernel, kTestComputer, 1);
    EXPECT_EQ(Data().GetFirstTrack(), nullptr);
    EXPECT_EQ(Data().GetDefaultTrack(), nullptr);
    EXPECT_EQ(Data().GetFirstTxTranslation(), nullptr);
    EXPECT_FALSE(Data().IsSubscribed());
    // Removes the messages of the takeover so that just those of the commit remain.
    m_sent.Clear();
    // Commit succeeds before the new instance has answered the subscription: following one is
    // enough, and the event made under the old instance goes to kernel 2000.
    EXPECT_TRUE(Data().Commit(0, 0));
    EXPECT_EQ(SentAddresses(), Lines{"49@4:2000:554433221100"});
}

}  // namespace
}  // namespace ravelo::test
