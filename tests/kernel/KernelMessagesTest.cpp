// The wire numbers of the kernel's message types: what peers and files of other versions send
// and expect. Every type KernelMessages.h names stands here once, with its number; tests
// elsewhere use the names.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "framework/kernel/KernelMessages.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

// Pairs the value compiled from the header with a number written out by hand. Taking wire from the
// constant too would make the comparison meaningless.
struct SWireNumber {
    const char* name;
    uint16_t type;
    uint16_t wire;
};

// Names the constant once for both text and value: WIRE(ADD_LOG, 58) becomes {"ADD_LOG", ADD_LOG,
// 58}.
#define WIRE(type, number) \
    SWireNumber { #type, type, number }
// clang-format off
constexpr SWireNumber kWireNumbers[] = {
    WIRE(ALL_MODULES, 1),
    WIRE(MODIFY_MODULE, 2),
    WIRE(MODULE_INITIALIZE, 3),
    WIRE(MODULE_INITIALIZED, 4),
    WIRE(SHUTDOWN_REQUESTED, 6),
    WIRE(SHUTDOWN_SERVER_REQUESTED, 7),
    WIRE(TIMER_MESSAGES, 48),
    WIRE(TIMER_EVENT, 49),
    WIRE(REGISTER_HOT_KEY, 50),
    WIRE(KEY_PRESSED, 51),
    WIRE(WAITING_MESSAGE, 52),
    WIRE(MONITOR_MESSAGES, 53),
    WIRE(RESOLVE_KERNELS, 54),
    WIRE(AVAILABLE_KERNEL, 55),
    WIRE(GET_LOG_HISTORY, 57),
    WIRE(ADD_LOG, 58),
    WIRE(ADD_LOG_REMOTE, 59),
    WIRE(ADD_LOG_ERROR, 60),
    WIRE(GET_SETTING, 61),
    WIRE(SET_SETTING, 62),
    WIRE(KEEP_ALIVE, 4096),
    WIRE(CONNECTION_ACCEPT, 4097),
    WIRE(CONNECTION_OPEN, 4098),
    WIRE(CONNECTION_OPENED, 4099),
    WIRE(CONNECTION_FAILED, 4100),
    WIRE(CONNECTION_CLOSED, 4101),
    WIRE(CONNECTION_CLOSE, 4102),
    WIRE(CONNECTION_CLOSE_ALL, 4103),
    WIRE(STOP_LISTENING, 4104),
    WIRE(LINK_OPENED, 4105),
    WIRE(LINK_FAILED, 4106),
    WIRE(REQUEST_SHUTDOWN, 4112),
    WIRE(MODULE_CONFIGURATION, 4113),
    WIRE(MODULE_START_ALL, 4114),
    WIRE(MODULE_START, 4115),
    WIRE(MODULE_STOP, 4116),
    WIRE(MODULE_MODIFY_REMOTE, 4117),
    WIRE(MODULE_MODIFY_LOCAL, 4118),
    WIRE(MODIFY_LANGUAGE, 4123),
    WIRE(MODIFY_PASSWORD, 4124),
    WIRE(BROADCAST_LOCAL_MESSAGE, 4125),
    WIRE(BROADCAST_REMOTE_MESSAGE, 4126),
    WIRE(REQUEST_SERVER_SHUTDOWN, 4128),
    WIRE(MODIFY_KOR_CONNECTION, 4130),
    WIRE(MODULE_STOP_ALL, 4138),
    WIRE(LINK_CHALLENGE, 4144),
    WIRE(LINK_PROOF, 4145),
    WIRE(LINK_VERDICT, 4146),
};
// clang-format on
#undef WIRE

TEST(KernelMessagesTest, EveryTypeHasItsWireNumberAndNoNumberServesTwo)
{
    std::set<uint16_t> numbers;
    for (const SWireNumber& w : kWireNumbers) {
        // A failed expectation does not end the loop, so one run names every type that is off.
        EXPECT_EQ(w.type, w.wire) << w.name;
        // The second part of insert's result is false when the number is already in the set.
        EXPECT_TRUE(numbers.insert(w.wire).second) << w.name << " shares " << w.wire;
    }
}

// A type added to the header without its number here fails, as does one removed.
TEST(KernelMessagesTest, TheTableHoldsEveryTypeTheHeaderNames)
{
    // Reads the header as text, because the names of constants cannot be listed at run time. The
    // source tree must therefore be present where the test runs.
    const std::string header = ReadWholeFile(std::string(RAVELO_SOURCE_DIR) + "/framework/kernel/KernelMessages.h");
    ASSERT_FALSE(header.empty());
    std::map<std::string, int> declared;
    // Only declarations spelled exactly like this are collected, so types in the header must keep
    // to this form.
    const std::string lead = "inline constexpr uint16_t ";
    for (size_t at = header.find(lead); at != std::string::npos; at = header.find(lead, at)) {
        // Moves on to the name, which also makes the next search start behind this declaration.
        at += lead.size();
        const size_t equals = header.find(" = ", at);
        ASSERT_NE(equals, std::string::npos);
        // For "ADD_LOG = 58;" the name ends at the equals position and the number starts three
        // characters later. stoi stops at the semicolon and reads base ten, so the header's
        // numbers must be decimal.
        declared[header.substr(at, equals - at)] = std::stoi(header.substr(equals + 3));
    }
    std::map<std::string, int> pinned;
    for (const SWireNumber& w : kWireNumbers)
        pinned[w.name] = w.wire;
    // Equal maps need the same names with the same numbers, so a type missing on either side
    // fails.
    EXPECT_EQ(declared, pinned);
}

}  // namespace
}  // namespace ravelo::test
