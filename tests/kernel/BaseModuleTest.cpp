/*
 * Checks what CBaseModule does with messages, settings and log items when no kernel runs behind
 * it. One table of cases calls a module that lacks its container or a callback and looks at the
 * error text, the failure result and the deletion of the message. The other tests use a bound
 * module whose callbacks keep sent messages in a vector and settings in a map, so a call on the
 * module can be checked by what arrives there. A module must get its container and its callbacks
 * before such calls can succeed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "tests/support/CountedMessage.h"

namespace ravelo::test {
namespace {

// Both overrides do nothing, so whatever a test observes comes from CBaseModule itself.
class CPlainModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage*, bool) override {}
};

// Counts its own destruction, to show that a message that cannot be sent is
// not leaked.
std::vector<uint8_t> Payload(const CMessage& msg)
{
    // A message without data gives an empty vector, which the ResolveKernels case relies on.
    return std::vector<uint8_t>(msg.GetData(), msg.GetData() + msg.GetLength());
}

// A module bound to a message sink and a map of settings.
struct SBoundModule {
    // The callbacks capture this and the module holds the address of entry, so the object must
    // stay where it was built.
    SBoundModule() : entry(1, 0, 0, nullptr, nullptr)
    {
        module.SetContainer(&entry);
        module.KernelSendMessage = [this](CMessage* msg) {
            // The sink owns the message from here on, even when sendResult is false; a module that
            // deleted it after a refusal would free it twice.
            sent.emplace_back(msg);
            return sendResult;
        };
        module.KernelGetSetting = [this](const std::string& key, std::string& value, const std::string& def) {
            auto found = settings.find(key);
            // The default is written on a miss as well, and the result alone tells a stored value
            // from a default.
            value = found != settings.end() ? found->second : def;
            return found != settings.end();
        };
        module.KernelSetSetting = [this](const std::string& key, const std::string& value) {
            settings[key] = value;
            return true;
        };
    }

    // Declared before module and so destroyed after it, which keeps the module's container pointer
    // valid for its whole life.
    CModuleContainer entry;  // only for the container pointer
    CPlainModule module;
    std::vector<std::unique_ptr<CMessage>> sent;
    std::map<std::string, std::string> settings;
    bool sendResult = true;
};

// The call must leave the counter at exactly one, and text is the expected error without the
// "Error: " prefix and the line end that the test adds.
struct SUnboundCase {
    const char* name;
    bool withContainer;
    std::function<bool(CBaseModule&, std::atomic<int>&)> call;  // true when the result was a failure
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const SUnboundCase& c, std::ostream* os) { *os << c.name; }

class UnboundModuleTest : public ::testing::TestWithParam<SUnboundCase> {};

TEST_P(UnboundModuleTest, FailsNamingWhatIsMissingAndLeaksNothing)
{
    const SUnboundCase& c = GetParam();
    CModuleContainer entry(1, 0, 0, nullptr, nullptr);
    CPlainModule module;
    if (c.withContainer)
        module.SetContainer(&entry);
    DebugPrintCapture debug;
    std::atomic<int> destroyed{0};
    EXPECT_TRUE(c.call(module, destroyed));
    EXPECT_EQ(debug.Joined(), std::string("Error: ") + c.text + "\n");
    // Zero would mean a leaked message and two a double deletion.
    EXPECT_EQ(destroyed, 1);
}

// A message for module 4 that counts its deletion in d.
CMessage* Counted(std::atomic<int>& d) { return new CountedMessage(d, 300, 4); }

bool Send(CBaseModule& m, std::atomic<int>& d) { return !m.SendMessage(Counted(d)); }
bool Request(CBaseModule& m, std::atomic<int>& d) { return m.SendRequest(Counted(d)) == nullptr; }
bool ToSelf(CBaseModule& m, std::atomic<int>& d) { return !m.PostToSelf(Counted(d)); }
bool Get(CBaseModule& m, std::atomic<int>& d)
{
    ++d;  // nothing to delete
    // Starts at a value other than the default, so that 5 proves the default is written although
    // the call fails.
    int value = 0;
    return !m.GetSetting("k", value, 5) && value == 5;
}
bool Set(CBaseModule& m, std::atomic<int>& d)
{
    // Stands in for the deletion the test expects, as no message is created here.
    ++d;
    return !m.SetSetting("k", 1);
}

// In the rows without a container the callback is unset too, so they also fix the order of the
// checks: the missing container is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnboundModuleTest,
    ::testing::Values(SUnboundCase{"SendWithoutContainer", false, Send, "m_pContainer not assigned"},
                      SUnboundCase{"SendWithoutCallback", true, Send, "KernelSendMessage not assigned"},
                      SUnboundCase{"RequestWithoutContainer", false, Request, "m_pContainer not assigned"},
                      SUnboundCase{"RequestWithoutCallback", true, Request, "KernelSendRequest not assigned"},
                      SUnboundCase{"ToSelfWithoutCallback", true, ToSelf, "ThreadSendMessage not assigned"},
                      SUnboundCase{"GetWithoutContainer", false, Get, "m_pContainer not assigned"},
                      SUnboundCase{"GetWithoutCallback", true, Get, "KernelGetSetting not assigned"},
                      SUnboundCase{"SetWithoutCallback", true, Set, "KernelSetSetting not assigned"}),
    [](const auto& info) { return std::string(info.param.name); });

// Leading digits count and the rest is ignored, and text without digits reads as a found 0, not as
// the default. A byte keeps the low eight bits: -7 becomes 256 - 7 = 249 and 300 becomes 300 - 256
// = 44.
TEST(BaseModule, NumberSettingsReadAsTheCLibraryDoes)
{
    struct SCase {
        const char* stored;  // null: missing
        int intValue;
        bool intFound;
        uint8_t byteValue;
    };
    for (const SCase c : {SCase{"12abc", 12, true, 12}, SCase{"abc", 0, true, 0}, SCase{" -7", -7, true, 249},
                          SCase{"300", 300, true, 44}, SCase{nullptr, 5, false, 6}}) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "missing");
        SBoundModule bound;
        if (c.stored != nullptr)
            bound.settings["n"] = c.stored;
        // No case expects -1, so a number left unwritten would show.
        int number = -1;
        EXPECT_EQ(bound.module.GetSetting("n", number, 5), c.intFound);
        EXPECT_EQ(number, c.intValue);
        uint8_t byte = 0;
        EXPECT_EQ(bound.module.GetSetting("n", byte, uint8_t{6}), c.intFound);
        EXPECT_EQ(byte, c.byteValue);
    }
}

// Stricter than the number settings: "1abc" is refused here, not read as 1, and anything refused
// counts as not found and yields the default.
TEST(BaseModule, FlagSettingsTakeOnlyZeroAndOne)
{
    struct SCase {
        const char* stored;
        bool value;
        bool found;
    };
    // The default is true in every case, so that "false" shows a read 0.
    for (const SCase c :
         {SCase{"0", false, true}, SCase{"1", true, true}, SCase{"2", true, false}, SCase{"yes", true, false},
          SCase{"1abc", true, false}, SCase{"", true, false}, SCase{nullptr, true, false}}) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "missing");
        SBoundModule bound;
        if (c.stored != nullptr)
            bound.settings["f"] = c.stored;
        // Opposite to the default, so the refused cases prove that the default is really written.
        bool flag = false;
        EXPECT_EQ(bound.module.GetSetting("f", flag, true), c.found);
        EXPECT_EQ(flag, c.value);
    }
}

TEST(BaseModule, SettingsAreWrittenAsDecimalText)
{
    SBoundModule bound;
    CBaseModule& m = bound.module;
    EXPECT_TRUE(m.SetSetting("int", -5));
    // A uint8_t is a character type to the standard streams, so this guards against 200 being
    // stored as one character instead of three digits.
    EXPECT_TRUE(m.SetSetting("byte", uint8_t{200}));
    // The largest 32-bit value; passing through a signed int would turn it into -1.
    EXPECT_TRUE(m.SetSetting("unsigned", uint32_t{4294967295u}));
    EXPECT_TRUE(m.SetSetting("on", true));
    EXPECT_TRUE(m.SetSetting("off", false));
    // The language prefers the built-in conversion from const char* to bool over building a
    // std::string, so without an overload that takes the literal it would be stored as "1".
    EXPECT_TRUE(m.SetSetting("literal", "text"));  // not taken for a flag
    EXPECT_TRUE(m.SetSetting("string", std::string("more")));
    EXPECT_EQ(bound.settings, (std::map<std::string, std::string>{{"int", "-5"},
                                                                  {"byte", "200"},
                                                                  {"unsigned", "4294967295"},
                                                                  {"on", "1"},
                                                                  {"off", "0"},
                                                                  {"literal", "text"},
                                                                  {"string", "more"}}));
    std::string text;
    EXPECT_TRUE(m.GetSetting("literal", text, "d"));
    EXPECT_EQ(text, "text");
    EXPECT_FALSE(m.GetSetting("none", text, "d"));
    EXPECT_EQ(text, "d");
}

struct SRequestCase {
    const char* name;
    std::function<bool(CBaseModule&)> call;
    uint16_t type;
    // Takes the module because the timer request carries the module's own address, which is known
    // only once the test has built it.
    std::function<std::vector<uint8_t>(CBaseModule&)> payload;
};

void PrintTo(const SRequestCase& c, std::ostream* os) { *os << c.name; }

// Gives the byte list a type, since a lambda with a deduced return type cannot return a bare
// braced list.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }

std::vector<uint8_t> TimerPayload(CBaseModule& module)
{
    // Only the data is compared, so the header values are irrelevant; writing through CMessage
    // gives the fields the same byte layout as the real request.
    CMessage expected(0, 0, 0, 0);
    // The address goes out as eight bytes whatever the pointer size, followed by the interval in
    // four.
    expected.Write(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&module))).Write(uint32_t{250});
    return Payload(expected);
}

class BaseModuleRequestTest : public ::testing::TestWithParam<SRequestCase> {};

TEST_P(BaseModuleRequestTest, GoesToTheKernelOfThisProgram)
{
    const SRequestCase& c = GetParam();
    // The sink's answer must come back as the call's result, and the message must be the same
    // whether it is accepted or refused.
    for (bool accepted : {true, false}) {
        SBoundModule bound;
        bound.sendResult = accepted;
        EXPECT_EQ(c.call(bound.module), accepted);
        // Stops here on a wrong count, since the next line reads the first element.
        ASSERT_EQ(bound.sent.size(), 1u);
        const CMessage& msg = *bound.sent[0];
        EXPECT_EQ(msg.GetType(), c.type);
        EXPECT_EQ(msg.GetDestination(), (SMessageAddress{0, 0, 0}));
        EXPECT_EQ(Payload(msg), c.payload(bound.module));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaseModuleRequestTest,
    ::testing::Values(
        SRequestCase{"Waiting", [](CBaseModule& m) { return m.SendWaitingMessage(7); }, WAITING_MESSAGE,
                     [](CBaseModule&) {
                         return Bytes({7, 0, 0, 0});
                     }},
        SRequestCase{"OpenConnection", [](CBaseModule& m) { return m.OpenConnection(0x0100007F, 51738); },
                     CONNECTION_OPEN,
                     [](CBaseModule&) {
                         // Both numbers are stored low byte first: the port 51738 is 0xCA1A and
                         // becomes 0x1A, 0xCA in two bytes.
                         return Bytes({0x7F, 0, 0, 1, 0x1A, 0xCA});
                     }},
        SRequestCase{"CloseConnection", [](CBaseModule& m) { return m.CloseConnection(0x55, 9); }, CONNECTION_CLOSE,
                     [](CBaseModule&) {
                         // The first argument takes eight bytes and the second four.
                         return Bytes({0x55, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0});
                     }},
        SRequestCase{"ResolveKernels", [](CBaseModule& m) { return m.ResolveKernels(); }, RESOLVE_KERNELS,
                     [](CBaseModule&) { return Bytes({}); }},
        SRequestCase{"HotKey", [](CBaseModule& m) { return m.RegisterHotKey(0x41, true); }, REGISTER_HOT_KEY,
                     [](CBaseModule&) {
                         // The on/off flag comes first, widened to four bytes, although the call
                         // takes the key first.
                         return Bytes({1, 0, 0, 0, 0x41, 0, 0, 0});
                     }},
        SRequestCase{"HotKeyOff", [](CBaseModule& m) { return m.RegisterHotKey(0x41, false); }, REGISTER_HOT_KEY,
                     [](CBaseModule&) {
                         // Switching off uses the same message type and differs only in the flag.
                         return Bytes({0, 0, 0, 0, 0x41, 0, 0, 0});
                     }},
        SRequestCase{"Timer", [](CBaseModule& m) { return m.RegisterTimer(250); }, TIMER_MESSAGES, TimerPayload}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit itself still passes: with 50 as the maximum, 10 and 50 are sent while 51, 100 and 255
// are not.
TEST(BaseModule, LogItemsAboveTheMaximumPriorityAreDropped)
{
    SBoundModule bound;
    EXPECT_EQ(bound.module.GetMaxLogPriority(), 50);  // until the container sets it
    for (int priority : {10, 50, 51, 100, 255})
        bound.module.WriteLog("label" + std::to_string(priority), "text", static_cast<uint8_t>(priority), 4);
    ASSERT_EQ(bound.sent.size(), 2u);
    for (size_t i = 0; i < bound.sent.size(); ++i) {
        CMessage& msg = *bound.sent[i];
        EXPECT_EQ(msg.GetType(), ADD_LOG);
        EXPECT_EQ(msg.GetDestination(), (SMessageAddress{0, 0, 0}));
        // Reading must begin at the start of the data, wherever the writing left the position.
        msg.Rewind();
        // Starts at 1 so that the 0 expected below must have come from the message; it precedes
        // the item and has to be read first.
        uint32_t lead = 1;
        msg.Read(lead);
        CLogItem item;
        msg >> item;
        EXPECT_EQ(lead, 0u);
        EXPECT_EQ(item.GetLabel(), i == 0 ? "label10" : "label50");
        EXPECT_EQ(item.GetMessage(), "text");
        EXPECT_EQ(item.GetUserField(), 4u);
    }

    // 255 is the largest priority a uint8_t can hold, so nothing is dropped any more; the sink
    // still holds the two earlier items, which makes three.
    bound.module.SetMaxLogPriority(255);
    bound.module.WriteLog("all", "text", 255, 0);
    EXPECT_EQ(bound.sent.size(), 3u);
}

}  // namespace
}  // namespace ravelo::test
