// The host's side of the kernel: notifications are read and dispatched to the
// host's operations; anything else is reported on the debug output.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/Message.h"

namespace ravelo::test {
namespace {

// Posts one notification per case to an observer, pops it back and dispatches it, then compares
// what the overridden operations recorded with an expected text. The recording class turns the
// arguments of a notification into one line, so a wrong reading order or a swapped argument shows
// as a difference in the text. Cases with no expected call take the other branch: nothing may be
// recorded, and exactly one line must stand in the captured debug output. The last test skips the
// queue and hands a message straight to Dispatch, to check which module number is printed first.
class RecordingObserver : public CKernelObserver {
public:
    // Counted apart from the calls, so that waking the host does not disturb the comparison of the
    // recorded lines.
    void Wake() override { ++wakes; }
    void OnModuleMessages(uint16_t id) override { calls.push_back("messages " + std::to_string(id)); }
    void OnLinkOpened(uint8_t product, uint32_t type, std::string name, int64_t computer, uint32_t address,
                      uint32_t kernel) override
    {
        calls.push_back("opened " + Link(product, type, name, computer, address, kernel));
    }
    void OnConnectionFailed(uint32_t address) override { calls.push_back("failed " + std::to_string(address)); }
    void OnLinkClosed(uint8_t product, uint32_t type, std::string name, int64_t computer, uint32_t address,
                      uint32_t kernel) override
    {
        calls.push_back("closed " + Link(product, type, name, computer, address, kernel));
    }
    void OnModuleInitialized(uint16_t id) override { calls.push_back("initialized " + std::to_string(id)); }
    void OnAllModulesStopped() override { calls.push_back("stopped"); }
    void OnProtocolMismatch(uint32_t address, uint32_t version, uint8_t third) override
    {
        calls.push_back("mismatch " + std::to_string(address) + " " + std::to_string(version) + " " +
                        std::to_string(third));
    }
    void OnLanguageChanged(uint32_t number) override { calls.push_back("language " + std::to_string(number)); }
    void OnModuleConfiguration(const std::string& name, const std::string& address,
                               const std::string& programType) override
    {
        calls.push_back("configuration " + name + " " + address + " " + programType);
    }
    void OnKernelReady(int64_t value) override { calls.push_back("ready " + std::to_string(value)); }
    void OnAvailableKernel(const CKernelInfo& info) override
    {
        calls.push_back("kernel " + info.GetName() + " " + std::to_string(info.GetPort()));
    }

    // Shared by the opened and closed lines, so both list the fields in the same order. Numbers
    // come out in decimal.
    static std::string Link(uint8_t product, uint32_t type, const std::string& name, int64_t computer, uint32_t address,
                            uint32_t kernel)
    {
        return std::to_string(product) + " " + std::to_string(type) + " " + name + " " + std::to_string(computer) +
               " " + std::to_string(address) + " " + std::to_string(kernel);
    }

    int wakes = 0;
    std::vector<std::string> calls;
};

void WriteLink(CMessage& m)
{
    m.Write(static_cast<uint8_t>(22)).Write(static_cast<uint32_t>(0)).WriteText("server-pc");
    m.Write(static_cast<int64_t>(0x112233)).Write(static_cast<uint32_t>(0x0100007F)).Write(static_cast<uint32_t>(4242));
}

struct NotificationCase {
    const char* name;
    uint16_t type;
    // May be null, which leaves the payload empty.
    std::function<void(CMessage&)> fill;
    std::string call;  // empty: not implemented
};

class ObserverDispatchTest : public ::testing::TestWithParam<NotificationCase> {};

TEST_P(ObserverDispatchTest, ReadsThePayloadInParameterOrder)
{
    const NotificationCase& c = GetParam();
    RecordingObserver observer;
    // Made on the heap because the queue hands the same pointer back; the test deletes it once it
    // has been dispatched.
    auto* msg = new CMessage(c.type, 0, 0, 0);
    if (c.fill)
        c.fill(*msg);
    observer.Post(msg);
    // Checked before the pop, so the single wake is due to Post alone.
    EXPECT_EQ(observer.wakes, 1);

    // Starts after Post, so only what Pop and Dispatch print is compared.
    DebugPrintCapture capture;
    CMessage* popped = observer.Pop(false);
    ASSERT_EQ(popped, msg);
    observer.Dispatch(popped);
    delete popped;

    if (c.call.empty()) {
        EXPECT_TRUE(observer.calls.empty());
        char line[96];
        // The type is printed with eight hex digits and the two module numbers with four. Type 6
        // gives "Message 0x00000006 not implemented (0x0000 -> 0x0000)!", well within the 96 bytes
        // of the buffer.
        std::snprintf(line, sizeof line, "Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", c.type, 0, 0);
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{line});
    } else {
        EXPECT_EQ(observer.calls, std::vector<std::string>{c.call});
        EXPECT_TRUE(capture.Texts().empty());
    }
}

// Types 6 and 12 expect no operation, even though type 6 carries a payload. ConnectionFailed
// writes a second number that its operation does not receive, so the case also shows that unread
// payload does no harm to the call.
INSTANTIATE_TEST_SUITE_P(
    Notifications, ObserverDispatchTest,
    ::testing::Values(
        NotificationCase{"Ready", 0, [](CMessage& m) { m.Write(static_cast<int64_t>(-5)); }, "ready -5"},
        NotificationCase{"AvailableKernel", 1,
                         [](CMessage& m) {
                             // The port fits in the low 16 bits, since 51738 is below 65536, and
                             // 0x1122 stands above them. The expected line holds only name and
                             // port, so this id is not compared.
                             CKernelInfo info((int64_t{0x1122} << 16) | 51738);
                             info.SetName("server-pc");
                             info.SetPort(51738);
                             m << info;
                         },
                         "kernel server-pc 51738"},
        NotificationCase{"ModuleMessages", 2, [](CMessage& m) { m.Write(static_cast<uint16_t>(0x38)); }, "messages 56"},
        NotificationCase{"LinkOpened", 3, WriteLink, "opened 22 0 server-pc 1122867 16777343 4242"},
        NotificationCase{"ConnectionFailed", 4,
                         [](CMessage& m) { m.Write(static_cast<uint32_t>(7)).Write(static_cast<uint32_t>(51738)); },
                         "failed 7"},
        NotificationCase{"LinkClosed", 5, WriteLink, "closed 22 0 server-pc 1122867 16777343 4242"},
        NotificationCase{"ClockCorrected", 6, [](CMessage& m) { m.Write(static_cast<uint32_t>(1)); }, ""},
        NotificationCase{"ModuleInitialized", 7, [](CMessage& m) { m.Write(static_cast<uint16_t>(4)); },
                         "initialized 4"},
        NotificationCase{"AllStopped", 8, nullptr, "stopped"},
        NotificationCase{"ModuleConfiguration", 9,
                         [](CMessage& m) { m.WriteText("server-pc").WriteText("127.0.0.1").WriteText("0"); },
                         "configuration server-pc 127.0.0.1 0"},
        NotificationCase{
            "ProtocolMismatch", 10,
            [](CMessage& m) { m.Write(static_cast<uint32_t>(9)).Write(static_cast<uint32_t>(0x04000000)); },
            "mismatch 9 67108864 255"},
        NotificationCase{
            "ProtocolMismatchWithProduct", 10,
            [](CMessage& m) {
                // The last byte is optional in this notification: present, it arrives as the third
                // argument, here 22; in the case before it is left out and the operation gets 255.
                m.Write(static_cast<uint32_t>(9)).Write(static_cast<uint32_t>(1)).Write(static_cast<uint8_t>(22));
            },
            "mismatch 9 1 22"},
        NotificationCase{"LanguageChanged", 11, [](CMessage& m) { m.Write(static_cast<uint32_t>(1049)); },
                         "language 1049"},
        NotificationCase{"Unknown", 12, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObserverTest, UnknownNotificationNamesItsModules)
{
    RecordingObserver observer;
    // The constructor takes the destination module, while the source is set separately. They
    // differ here so that swapped numbers would show: 5 must be printed before the arrow and 0x38
    // after it.
    CMessage msg(0x4242, 0x38, 0, 0);
    msg.SetSource(5, 0, 0);
    DebugPrintCapture capture;
    // A message on the stack works because Dispatch leaves deleting to its caller.
    observer.Dispatch(&msg);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Message 0x00004242 not implemented (0x0005 -> 0x0038)!\r\n"});
}

}  // namespace
}  // namespace ravelo::test
