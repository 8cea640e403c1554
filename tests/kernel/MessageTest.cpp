/*
 * Checks how CMessage builds its header, hands its payload from one message to another, and
 * renders itself as a trace line. The payload tests go from a full copy, to a body that is shared
 * until one side writes, to a message sent on with the body of another; they compare data pointers
 * as well as bytes, because only the pointer tells sharing from copying. The table tests cover
 * growth after a copy, the names of types and modules, and the columns of the trace line. Most
 * tests need no product package; the last one installs one, since the version stamp and the trace
 * clock come from it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ProductPackage.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/GlobalGuards.h"

namespace ravelo::test {
namespace {

// The lowest byte of the number is the first byte of the address as shown, so the trace line
// prints this one as 001122334455. The two top bytes are not part of the address.
constexpr int64_t kComputerX = 0x0000554433221100;  // 00-11-22-33-44-55
constexpr int64_t kComputerY = 0x0000AABBCCDDEEFF;  // FF-EE-DD-CC-BB-AA

// A package time of 14:03:27.123456 on some day long after 1970.
constexpr int64_t kDay = 86400000000LL;
// The time is in microseconds. The part behind the whole days is 50607 s plus 123456 us, which the
// trace line shows as 14:03:27.123. With 19000 days in front, a trace line that did not reduce the
// time to the time of day would show a huge hour instead of 14.
constexpr int64_t kAfternoon = 19000 * kDay + ((14 * 60 + 3) * 60 + 27) * 1000000LL + 123456;

TEST(Message, NewMessageHasOnlyTypeAndDestination)
{
    CMessage msg(300, 5, 0x1234, kComputerX);
    EXPECT_EQ(msg.GetType(), 300);
    EXPECT_EQ(msg.GetDestination(), (SMessageAddress{5, 0x1234, kComputerX}));
    EXPECT_EQ(msg.GetSource(), SMessageAddress{});
    EXPECT_EQ(msg.GetOrigin(), SMessageAddress{});
    EXPECT_EQ(msg.GetVersion(), 0u);
    EXPECT_EQ(msg.GetContext(), 0);
    EXPECT_FALSE(msg.IsRequest());
    EXPECT_FALSE(msg.IsNoAnswer());
    EXPECT_EQ(msg.GetReserved(), 0);
    EXPECT_EQ(msg.GetLength(), 0u);
    EXPECT_EQ(msg.GetCapacity(), 1024u);
    EXPECT_EQ(msg.GetPosition(), 0u);
}

TEST(Message, ReplyRoutesBackToTheRequestSource)
{
    CMessage request(300, 5, 0x1234, kComputerX);
    request.SetSource(56, 0x5678, kComputerY);
    request.SetOrigin(9, 0x9999, 77);
    request.SetContext(7);
    // Both marks are set and the last two values are not zero, so that the checks on the reply
    // below can tell a field that was dropped from one that was merely empty in the request.
    request.SetFlags(true, true, 3, 0x050F0001);
    request.Write(uint32_t{42});

    CMessage reply(301, request);
    EXPECT_EQ(reply.GetType(), 301);
    EXPECT_EQ(reply.GetDestination(), (SMessageAddress{56, 0x5678, kComputerY}));
    EXPECT_EQ(reply.GetSource(), (SMessageAddress{5, 0x1234, kComputerX}));
    // The origin of a reply is the request's source, not the request's origin.
    EXPECT_EQ(reply.GetOrigin(), (SMessageAddress{56, 0x5678, kComputerY}));
    // The context and the request mark follow the request into its reply, so the requester can
    // match the two. The no-answer mark, the reserved value, the version and the payload do not:
    // the reply starts with those as a new message does.
    EXPECT_EQ(reply.GetContext(), 7);
    EXPECT_TRUE(reply.IsRequest());
    EXPECT_FALSE(reply.IsNoAnswer());
    EXPECT_EQ(reply.GetReserved(), 0);
    EXPECT_EQ(reply.GetVersion(), 0u);
    EXPECT_EQ(reply.GetLength(), 0u);
    EXPECT_EQ(reply.GetCapacity(), 1024u);

    // The request mark of a reply is taken over from the message it answers, not set by the reply
    // constructor: answering a message without the mark gives a reply without it.
    CMessage plain(300, 5, 0, 0);
    CMessage plainReply(300, plain);
    EXPECT_FALSE(plainReply.IsRequest());
}

TEST(Message, SetFlagsAndAddressSetters)
{
    CMessage msg(1, 0, 0, 0);
    msg.SetFlags(true, true, 0, 0x01020304);
    EXPECT_TRUE(msg.IsRequest());
    EXPECT_TRUE(msg.IsNoAnswer());
    EXPECT_EQ(msg.GetVersion(), 0x01020304u);
    msg.SetDestination(4, 0x10, -1);
    EXPECT_EQ(msg.GetDestination(), (SMessageAddress{4, 0x10, -1}));
    msg.SetOrigin(3, 0x20, 5);
    EXPECT_EQ(msg.GetOrigin(), (SMessageAddress{3, 0x20, 5}));
}

TEST(MessageCopyBody, CopiesPayloadContextAndOriginOnly)
{
    CMessage other(77, 4, 0x11, kComputerX);
    other.SetSource(5, 0x22, kComputerY);
    other.SetOrigin(18, 0x33, 99);
    other.SetContext(-5);
    other.SetFlags(true, true, 0, 123);
    other.WriteText("payload").Write(uint64_t{0x1122334455667788});
    uint32_t otherLength = other.GetLength();

    CMessage copy(8, 56, 0x44, 1);
    copy.SetSource(1, 2, 3);
    // The flags come after SetSource() because SetSource() stamps the version when a package is
    // current; the version given here must be the last one written for the check of 456 below to
    // hold.
    copy.SetFlags(false, false, 0, 456);
    copy.WriteRaw("old old old", 11);
    copy.CopyBody(other);

    EXPECT_EQ(copy.GetLength(), otherLength);
    // The copy's buffer fits the copied bytes exactly: it neither keeps the 1024 bytes a new
    // message has nor the 11 old bytes written above. The first append behind the copied bytes
    // therefore has to grow the buffer.
    EXPECT_EQ(copy.GetCapacity(), otherLength);
    EXPECT_EQ(copy.GetPosition(), 0u);
    EXPECT_EQ(0, std::memcmp(copy.GetData(), other.GetData(), otherLength));
    EXPECT_EQ(copy.GetContext(), -5);
    EXPECT_EQ(copy.GetOrigin(), (SMessageAddress{18, 0x33, 99}));
    // Header fields other than context and origin stay this message's own.
    EXPECT_EQ(copy.GetType(), 8);
    EXPECT_EQ(copy.GetDestination(), (SMessageAddress{56, 0x44, 1}));
    EXPECT_EQ(copy.GetSource(), (SMessageAddress{1, 2, 3}));
    EXPECT_EQ(copy.GetVersion(), 456u);
    EXPECT_FALSE(copy.IsRequest());
    EXPECT_FALSE(copy.IsNoAnswer());
    // The source payload is untouched and independent.
    other.Rewind();
    // Overwrites the first byte in the source, the low byte of the text's length. Had CopyBody()
    // left both messages on one buffer without separating them at a write, the copy would read 0
    // here instead of 7.
    other.Write(uint8_t{0});
    EXPECT_EQ(copy.GetData()[0], 7);
}

TEST(MessageShareBody, HoldsThePayloadWithoutACopyUntilEitherSideWrites)
{
    CMessage other(77, 4, 0x11, kComputerX);
    other.SetOrigin(18, 0x33, 99);
    other.SetContext(-5);
    other.WriteText("payload").Write(uint64_t{0x1122334455667788});
    const uint32_t length = other.GetLength();

    CMessage holder(8, 56, 0x44, 1);
    holder.WriteRaw("old old old", 11);
    holder.ShareBody(other);

    EXPECT_TRUE(holder.IsShared() && other.IsShared());
    // std::as_const picks the reading GetData(). The one for a non-const message returns a
    // writable pointer and so first gives that message bytes of its own, as the "writable pointer"
    // case below shows; used here, it would end the sharing this line is meant to observe.
    EXPECT_EQ(std::as_const(holder).GetData(), std::as_const(other).GetData());
    EXPECT_EQ(holder.GetLength(), length);
    EXPECT_EQ(holder.GetPosition(), 0u);
    EXPECT_EQ(holder.GetContext(), -5);
    EXPECT_EQ(holder.GetOrigin(), (SMessageAddress{18, 0x33, 99}));
    EXPECT_EQ(holder.GetType(), 8);
    EXPECT_EQ(holder.GetDestination(), (SMessageAddress{56, 0x44, 1}));
    std::string text;
    holder.ReadText(text);
    EXPECT_EQ(text, "payload");

    // Each way of changing bytes leaves the other side's bytes as they were.
    const struct {
        // Each change ends with 0xEE in byte 0 of the message it is given, whatever way it takes
        // to get there, so one set of checks serves all of them. They are lambdas without captures
        // because they are stored as plain function pointers.
        const char* what;
        void (*change)(CMessage&);
    } changes[] = {
        {"write", [](CMessage& m) { m.SetPosition(0), m.Write(uint8_t{0xEE}); }},
        {"grow", [](CMessage& m) { m.SetPosition(0), m.Grow(1), m.GetData()[0] = 0xEE; }},
        {"writable pointer", [](CMessage& m) { m.GetData()[0] = 0xEE; }},
        {"fixed length", [](CMessage& m) { m.SetLength(m.GetLength() + 1), m.GetData()[0] = 0xEE; }},
        {"reserve", [](CMessage& m) { m.Reserve(m.GetCapacity() + 4096), m.GetData()[0] = 0xEE; }},
    };
    for (const auto& c : changes) {
        // The body has to part whichever side writes first, so each change runs once on the
        // message that took the share and once on the one that gave it. Both messages are made
        // anew each time, since a change ends their sharing.
        for (const bool changeTheHolder : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (changeTheHolder ? " by the holder" : " by the source"));
            CMessage source(1, 0, 0, 0);
            source.WriteText("payload");
            CMessage held(1, 0, 0, 0);
            held.ShareBody(source);
            CMessage& changed = changeTheHolder ? held : source;
            // Held through a const reference so that the GetData() calls in the checks only read.
            // Through a non-const one the kept message could part from the body by the check
            // itself, and the pointer comparison would no longer say anything about the change.
            const CMessage& kept = changeTheHolder ? source : held;
            c.change(changed);
            EXPECT_NE(std::as_const(changed).GetData(), kept.GetData());
            EXPECT_EQ(std::as_const(changed).GetData()[0], 0xEE);
            EXPECT_EQ(kept.GetData()[0], 7) << "the length byte of \"payload\"";
            EXPECT_FALSE(changed.IsShared()) << "a copy of its own";
        }
    }
}

// A message sent on to another destination is the message the two-step way made (a new message
// of the type, its payload shared) in every header field a link or handler reads, and holds the
// payload without a body of its own.
TEST(MessageSentOn, HeaderAsAMessageOfItsOwnAndThePayloadShared)
{
    CMessage other(77, 4, 0x11, kComputerX);
    // Source, flags, version and arrival link are given values a new message would not have. If
    // just one of the two ways carried such a field over, the comparison below would show the
    // difference.
    other.SetSource(1, 2, 3);
    other.SetFlags(true, true, 9, 456);
    other.SetOrigin(18, 0x33, 99);
    other.SetContext(-5);
    other.SetArrivalLink(7);
    other.WriteText("payload").Write(uint64_t{0x1122334455667788});

    CMessage twoStep(other.GetType(), 56, 0x44, kComputerY);
    twoStep.ShareBody(other);
    // Const, like the parameters of the comparisons below, so that reading its payload pointer
    // does not give it a body of its own.
    const CMessage sent(other, 56, 0x44, kComputerY);

    const struct {
        const char* field;
        bool (*same)(const CMessage&, const CMessage&);
    } fields[] = {
        {"type", [](const CMessage& a, const CMessage& b) { return a.GetType() == b.GetType(); }},
        {"destination", [](const CMessage& a, const CMessage& b) { return a.GetDestination() == b.GetDestination(); }},
        {"source", [](const CMessage& a, const CMessage& b) { return a.GetSource() == b.GetSource(); }},
        {"origin", [](const CMessage& a, const CMessage& b) { return a.GetOrigin() == b.GetOrigin(); }},
        {"version", [](const CMessage& a, const CMessage& b) { return a.GetVersion() == b.GetVersion(); }},
        {"context", [](const CMessage& a, const CMessage& b) { return a.GetContext() == b.GetContext(); }},
        {"request", [](const CMessage& a, const CMessage& b) { return a.IsRequest() == b.IsRequest(); }},
        {"no answer", [](const CMessage& a, const CMessage& b) { return a.IsNoAnswer() == b.IsNoAnswer(); }},
        {"reserved", [](const CMessage& a, const CMessage& b) { return a.GetReserved() == b.GetReserved(); }},
        {"arrival link", [](const CMessage& a, const CMessage& b) { return a.GetArrivalLink() == b.GetArrivalLink(); }},
        {"length", [](const CMessage& a, const CMessage& b) { return a.GetLength() == b.GetLength(); }},
        {"position", [](const CMessage& a, const CMessage& b) { return a.GetPosition() == b.GetPosition(); }},
        {"growable", [](const CMessage& a, const CMessage& b) { return a.IsGrowable() == b.IsGrowable(); }},
        {"payload", [](const CMessage& a, const CMessage& b) { return a.GetData() == b.GetData(); }},
    };
    for (const auto& f : fields)
        EXPECT_TRUE(f.same(sent, twoStep)) << f.field;
    // The loop only shows that both ways agree. These checks against fixed values make sure that
    // they do not agree on something wrong, such as a lost context or origin.
    EXPECT_EQ(sent.GetDestination(), (SMessageAddress{56, 0x44, kComputerY}));
    EXPECT_EQ(sent.GetContext(), -5);
    EXPECT_EQ(sent.GetOrigin(), (SMessageAddress{18, 0x33, 99}));
    EXPECT_TRUE(sent.IsShared());
    EXPECT_EQ(sent.GetData(), std::as_const(other).GetData()) << "no body of its own";
}

// Sent on from the source or from another holder, then changed by either side or left alone
// while the others let go: each keeps its own bytes, and the last holder frees the body (the
// sanitizer passes see a leak or a use after free).
TEST(MessageSentOn, ChangesByEitherSideStayTheirOwn)
{
    const struct {
        // A null change marks the case in which nobody writes and the other two messages are
        // destroyed instead.
        const char* what;
        void (*change)(CMessage&);
    } changes[] = {
        {"write", [](CMessage& m) { m.SetPosition(0), m.Write(uint8_t{0xEE}); }},
        {"text appended",
         [](CMessage& m) { m.SetPosition(m.GetLength()), m.WriteText("more"), m.GetData()[0] = 0xEE; }},
        {"fixed length", [](CMessage& m) { m.SetLength(m.GetLength() + 1), m.GetData()[0] = 0xEE; }},
        {"others let go", nullptr},
    };
    for (const auto& c : changes) {
        for (const bool fromAHolder : {false, true}) {
            for (const bool sentOnChanges : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (fromAHolder ? ", from a holder" : ", from the source") +
                             (sentOnChanges ? ", the message sent on changes" : ", the source changes"));
                // The three messages live on the heap so that a case can destroy the source and
                // the holder while the message sent on is still in use.
                auto source = std::make_unique<CMessage>(1, 0, 0, 0);
                source->WriteText("payload");
                auto holder = std::make_unique<CMessage>(1, 0, 0, 0);
                holder->ShareBody(*source);
                // Taking the body from a holder must work as taking it from the message that wrote
                // it: either way three messages now stand on one body.
                auto sent = std::make_unique<CMessage>(fromAHolder ? *holder : *source, 5, 0, 0);
                if (c.change == nullptr) {
                    // With both others gone, the message sent on is the last holder. If the body
                    // belonged to the source alone, the read below would touch freed memory.
                    source.reset();
                    holder.reset();
                    std::string text;
                    sent->ReadText(text);
                    EXPECT_EQ(text, "payload");
                    continue;
                }
                CMessage& changed = sentOnChanges ? *sent : *source;
                const CMessage& kept = sentOnChanges ? *source : *sent;
                c.change(changed);
                EXPECT_EQ(std::as_const(changed).GetData()[0], 0xEE);
                EXPECT_EQ(kept.GetData()[0], 7) << "the length byte of \"payload\"";
                // This GetData() is the writable one and gives the holder its own bytes, which
                // still show what the shared body held. It comes after the check of the kept
                // message, so it cannot hide a change that reached the shared bytes.
                EXPECT_EQ(holder->GetData()[0], 7);
                // Two messages may still share the old body at the time of the change; only the
                // one that changed must have left it.
                EXPECT_FALSE(changed.IsShared());
            }
        }
    }
}

// Receivers on other threads read and drop their shares while the sender writes again: the
// last holder frees the body (the sanitizer passes see a race or a leak).
TEST(MessageShareBody, SharesReadAndDroppedOnOtherThreads)
{
    // Whether a reader or the sender lets go first depends on scheduling, so the race is run
    // several times to meet different orders.
    for (int round = 0; round < 20; ++round) {
        auto source = std::make_unique<CMessage>(1, 0, 0, 0);
        for (uint32_t i = 0; i < 1000; ++i)
            source->Write(i);
        std::vector<std::unique_ptr<CMessage>> shares;
        for (int i = 0; i < 4; ++i) {
            shares.push_back(std::make_unique<CMessage>(1, 0, 0, 0));
            shares.back()->ShareBody(*source);
        }
        std::vector<std::thread> readers;
        std::atomic<int> whole{0};
        for (auto& share : shares)
            readers.emplace_back([&whole, held = std::move(share)] {
                bool ok = true;
                for (uint32_t i = 0; i < 1000; ++i) {
                    uint32_t value = 0;
                    held->Read(value);
                    ok = ok && value == i;
                }
                whole += ok ? 1 : 0;
            });
        source->SetPosition(0);
        // Overwrites the first number, which was 0. Written into the shared body, it would make a
        // reader see 0xFFFFFFFF where it expects 0. The sender then lets go before the join, so a
        // reader can be the last one to hold the old body.
        source->Write(uint32_t{0xFFFFFFFF});
        source.reset();
        for (std::thread& t : readers)
            t.join();
        EXPECT_EQ(whole.load(), 4);
    }
}

struct CopyGrowthCase {
    const char* name;
    uint32_t copied;
    uint32_t appended;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CopyGrowthCase& c, std::ostream* os) { *os << c.name; }

class MessageCopyGrowth : public ::testing::TestWithParam<CopyGrowthCase> {};

TEST_P(MessageCopyGrowth, AppendingAfterCopyKeepsCopiedBytes)
{
    const CopyGrowthCase& c = GetParam();
    CMessage other(1, 0, 0, 0);
    for (uint32_t i = 0; i < c.copied; ++i) {
        // The copied and the appended bytes follow different patterns, both cut to 8 bits (i = 20
        // gives 260, stored as 4), so that bytes moved or lost when the buffer grows show up as a
        // mismatch.
        other.Write(static_cast<uint8_t>(i * 13));
    }
    CMessage copy(1, 0, 0, 0);
    copy.CopyBody(other);
    // CopyBody() leaves the position at 0. Without this step the writes would go over the copied
    // bytes instead of behind them.
    copy.SetPosition(copy.GetLength());
    for (uint32_t i = 0; i < c.appended; ++i) {
        copy.Write(static_cast<uint8_t>(i * 5 + 1));
    }
    ASSERT_EQ(copy.GetLength(), c.copied + c.appended);
    EXPECT_GE(copy.GetCapacity(), copy.GetLength());
    EXPECT_FALSE(copy.IsWriteFailed());
    for (uint32_t i = 0; i < c.copied; ++i) {
        ASSERT_EQ(copy.GetData()[i], static_cast<uint8_t>(i * 13)) << "copied byte " << i;
    }
    for (uint32_t i = 0; i < c.appended; ++i) {
        ASSERT_EQ(copy.GetData()[c.copied + i], static_cast<uint8_t>(i * 5 + 1)) << "appended byte " << i;
    }
}

// SmallCopy appends one byte to a buffer that fits exactly, the smallest step that must grow it.
// The two large cases end at 70010 and 70000 bytes, past 65535, so a length kept in 16 bits would
// fail them.
INSTANTIATE_TEST_SUITE_P(Table, MessageCopyGrowth,
                         ::testing::Values(CopyGrowthCase{"EmptyCopy", 0, 10}, CopyGrowthCase{"SmallCopy", 10, 1},
                                           CopyGrowthCase{"SmallCopyLargeAppend", 10, 70000},
                                           CopyGrowthCase{"LargeCopy", 40000, 30000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageCopyBody, FixedSourceCopiesOnlyUsedBytesAndCopyStaysGrowable)
{
    CMessage other(1, 0, 0, 0);
    // SetLength() gives the message its six bytes at once, without a write; they are then filled
    // in through the pointer. The copy must take over the bytes but not the fixed size.
    other.SetLength(6);
    std::memcpy(other.GetData(), "abcdef", 6);
    CMessage copy(1, 0, 0, 0);
    copy.CopyBody(other);
    EXPECT_EQ(copy.GetLength(), 6u);
    EXPECT_EQ(copy.GetCapacity(), 6u);
    EXPECT_TRUE(copy.IsGrowable());
    copy.SetPosition(6);
    copy.WriteText("more");
    // The text adds 8 bytes to the 6 copied ones: the four characters of "more" and four bytes
    // that WriteText() stores with them.
    EXPECT_EQ(copy.GetLength(), 14u);
}

// ---- names ----

struct NameCase {
    uint16_t id;
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.id; }

class MessageTypeName : public ::testing::TestWithParam<NameCase> {};
TEST_P(MessageTypeName, Table) { EXPECT_STREQ(CMessage::GetTypeName(GetParam().id), GetParam().name); }
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTypeName,
    ::testing::Values(
        NameCase{ALL_MODULES, "ALL_MODULES"}, NameCase{MODULE_INITIALIZED, "MODULE_INITIALIZED"},
        NameCase{SHUTDOWN_REQUESTED, "SHUTDOWN_REQUESTED"},
        NameCase{SHUTDOWN_SERVER_REQUESTED, "SHUTDOWN_SERVER_REQUESTED"}, NameCase{TIMER_MESSAGES, "TIMER_MESSAGES"},
        NameCase{TIMER_EVENT, "TIMER_EVENT"}, NameCase{WAITING_MESSAGE, "WAITING_MESSAGE"},
        NameCase{AVAILABLE_KERNEL, "AVAILABLE_KERNEL"}, NameCase{GET_LOG_HISTORY, "GET_LOG_HISTORY"},
        NameCase{ADD_LOG_ERROR, "ADD_LOG_ERROR"}, NameCase{SET_SETTING, "SET_SETTING"},
        NameCase{CONNECTION_ACCEPT, "CONNECTION_ACCEPT"}, NameCase{CONNECTION_CLOSE_ALL, "CONNECTION_CLOSE_ALL"},
        NameCase{REQUEST_SHUTDOWN, "REQUEST_SHUTDOWN"}, NameCase{MODULE_MODIFY_LOCAL, "MODULE_MODIFY_LOCAL"},
        NameCase{MODIFY_LANGUAGE, "MODIFY_LANGUAGE"}, NameCase{BROADCAST_REMOTE_MESSAGE, "BROADCAST_REMOTE_MESSAGE"},
        NameCase{MODIFY_KOR_CONNECTION, "MODIFY_KOR_CONNECTION"}, NameCase{MODULE_STOP_ALL, "MODULE_STOP_ALL"},
        // Gaps and values outside the table.
        NameCase{0, "----"}, NameCase{5, "----"}, NameCase{8, "----"}, NameCase{50, "----"}, NameCase{56, "----"},
        NameCase{4096, "----"}, NameCase{4119, "----"}, NameCase{4200, "----"}, NameCase{0xFFFF, "----"}));

class MessageModuleName : public ::testing::TestWithParam<NameCase> {};
TEST_P(MessageModuleName, Table) { EXPECT_STREQ(CMessage::GetModuleName(GetParam().id), GetParam().name); }
// Module ids and type ids are separate number spaces: 0 and 56 (0x38) have names here but give
// "----" in the table of types. An id without a name gives the same placeholder, not a null
// pointer.
INSTANTIATE_TEST_SUITE_P(Table, MessageModuleName,
                         ::testing::Values(NameCase{0, "K"}, NameCase{1, "FILE"}, NameCase{3, "DecM"},
                                           NameCase{4, "DatM"}, NameCase{5, "ResM"}, NameCase{9, "CDeM"},
                                           NameCase{18, "DBG"}, NameCase{19, "N6DM"}, NameCase{32, "DF"},
                                           NameCase{33, "DFI"}, NameCase{0x38, "Main"}, NameCase{0x106, "RM"},
                                           NameCase{0x108, "Diag"}, NameCase{0x205, "TSim"}, NameCase{0x208, "Anou"},
                                           NameCase{0x209, "CAMM"}, NameCase{0x20B, "CAMR"}, NameCase{2, "----"},
                                           NameCase{0x20A, "----"}, NameCase{0xFFFF, "----"}));

// ---- trace line ----

CMessage& Fill(CMessage& msg, uint32_t length)
{
    // For length 0 the vector is empty and its data() may be null, so WriteRaw() has to accept
    // that together with a length of zero.
    std::vector<char> bytes(length, 'x');
    msg.WriteRaw(bytes.data(), length);
    return msg;
}

struct SizeCase {
    uint32_t length;
    const char* field;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.length; }

class MessageDescribeSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MessageDescribeSize, SizeField)
{
    CMessage msg(0x20, 4, 0, 0);
    msg.SetSource(5, 0, 0);
    Fill(msg, GetParam().length);
    std::string line = msg.Describe(kAfternoon);
    const std::string prefix = "14:03:27.123 | 0020: ResM -> DatM ";
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    // The size field is nine characters wide: the number right-aligned in six, then either " | "
    // or a unit letter followed by "| ". The letter takes the place of the blank, so the columns
    // behind it stay aligned.
    EXPECT_EQ(line.substr(prefix.size(), 9), GetParam().field) << line;
}

INSTANTIATE_TEST_SUITE_P(Table, MessageDescribeSize,
                         ::testing::Values(SizeCase{0, "     0 | "}, SizeCase{7, "     7 | "},
                                           SizeCase{1023, "  1023 | "}, SizeCase{1024, "   1.0k| "},
                                           SizeCase{2000, "   2.0k| "}, SizeCase{1280, "   1.2k| "},
                                           SizeCase{1331, "   1.3k| "}, SizeCase{102400, " 100.0k| "},
                                           SizeCase{126975, " 124.0k| "}, SizeCase{126976, "   0.1M| "},
                                           SizeCase{200000, "   0.2M| "}, SizeCase{1048576, "   1.0M| "},
                                           SizeCase{3 * 1048576 + 524288, "   3.5M| "}));

struct DescribeCase {
    const char* name;
    uint16_t type;
    uint16_t sourceModule;
    uint16_t destModule;
    bool request;
    int64_t now;
    const char* line;
};

void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }

class MessageDescribe : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(MessageDescribe, WholeLine)
{
    const DescribeCase& c = GetParam();
    CMessage msg(c.type, c.destModule, 0xABCD, kComputerY);
    msg.SetSource(c.sourceModule, 0x12345678, kComputerX);
    msg.SetFlags(c.request, false, 0, 0);
    EXPECT_EQ(msg.Describe(c.now), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageDescribe,
    ::testing::Values(
        DescribeCase{"FromKernelWithName", CONNECTION_OPENED, 0, 0x38, true, kAfternoon,
                     "14:03:27.123 | 1003:    K -> Main      0 | 5678 -> ABCD | 001122334455 -> FFEEDDCCBBAA | "
                     "Req. | CONNECTION_OPENED\r\n"},
        DescribeCase{"ToKernelUnknownType", 8, 4, 0, false, kAfternoon,
                     "14:03:27.123 | 0008: DatM ->    K      0 | 5678 -> ABCD | 001122334455 -> FFEEDDCCBBAA | "
                     "Send | ----\r\n"},
        DescribeCase{"BetweenModulesNoName", 0xBEEF, 2, 0x106, false, kAfternoon,
                     "14:03:27.123 | BEEF: ---- ->   RM      0 | 5678 -> ABCD | 001122334455 -> FFEEDDCCBBAA | "
                     "Send | \r\n"},
        DescribeCase{"TimerFromKernelIsEmpty", TIMER_EVENT, 0, 5, false, kAfternoon, ""},
        DescribeCase{"TimerFromModuleIsFull", TIMER_EVENT, 5, 0, false, kAfternoon,
                     "14:03:27.123 | 0031: ResM ->    K      0 | 5678 -> ABCD | 001122334455 -> FFEEDDCCBBAA | "
                     "Send | TIMER_EVENT\r\n"},
        DescribeCase{"HoursAlwaysShown", ALL_MODULES, 5, 0, false, 19000 * kDay + 5500000,
                     "0:00:05.500 | 0001: ResM ->    K      0 | 5678 -> ABCD | 001122334455 -> FFEEDDCCBBAA | "
                     "Send | ALL_MODULES\r\n"},
        DescribeCase{"ShortTimeIsNotCutToDay", ALL_MODULES, 5, 0, false, 3723456789LL,
                     "1:02:03.456 | 0001: ResM ->    K      0 | 5678 -> ABCD | 001122334455 -> FFEEDDCCBBAA | "
                     "Send | ALL_MODULES\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageDescribe, KernelIdsUseLow16BitsAndComputersSixBytes)
{
    // Only the low half of a kernel id is shown, so 0x00010002 appears as 0002. The computer is
    // printed from its lowest byte upwards, six bytes in all: 06 05 04 03 02 01, and the two FF
    // bytes on top do not appear.
    CMessage msg(2, 0, 0x00010002, static_cast<int64_t>(0xFFFF010203040506ULL));
    msg.SetSource(0, 0xFFFFFFFF, 0);
    std::string line = msg.Describe(kAfternoon);
    EXPECT_NE(line.find(" | FFFF -> 0002 | 000000000000 -> 060504030201 | "), std::string::npos) << line;
}

// "h:mm:ss.mmm | ..." -> milliseconds.
int64_t ShownMilliseconds(const std::string& line)
{
    int h = 0, m = 0, sec = 0, ms = 0;
    if (std::sscanf(line.c_str(), "%d:%d:%d.%d |", &h, &m, &sec, &ms) != 4) {
        return -1;
    }
    // For 14:03:27.123 this is 50607 s * 1000 + 123 = 50607123. Reading the last field as a plain
    // number is right because the line pads it to three digits. A line without a time, such as an
    // empty one, gives -1, which is below any time shown.
    return ((h * 60LL + m) * 60 + sec) * 1000 + ms;
}

// With the process's package: SetSource stamps its version and Describe()
// reads its clock.
class MessageWithPackage : public PackageEnvironment {};

TEST_F(MessageWithPackage, SourceStampsVersionAndTraceUsesPackageClock)
{
    CMessage msg(1, 0, 0, 0);
    msg.SetSource(5, 0, 0);
    // Without a current package SetSource() has no version to stamp and Describe() no clock to
    // read, so both show zero rather than fail.
    EXPECT_EQ(msg.GetVersion(), 0u) << "no package yet";
    EXPECT_EQ(msg.Describe().substr(0, 13), "0:00:00.000 |");
    {
        CProductPackage package;
        // Declared after the package and so destroyed before it: the guard ends while the package
        // it points to still exists.
        const PackageGuard current(&package);
        // The source has to be set again, because the version is stamped by SetSource() at the
        // time of the call; a package that becomes current later does not change a message by
        // itself.
        msg.SetSource(5, 0, 0);
        EXPECT_EQ(msg.GetVersion(), package.GetProductVersion());
        EXPECT_EQ(msg.GetVersion(), 0x050F0001u);

        // Describe() reads the clock itself, so the exact time in the line is unknown. The
        // readings before and after it enclose that time, and cutting all three to milliseconds
        // keeps their order.
        int64_t before = package.GetCurrentTime();
        std::string line = msg.Describe();
        int64_t after = package.GetCurrentTime();
        // The time field is the package time to the millisecond, its hours reduced to the time
        // of day only from 51 days on (a package without a shared clock counts from boot).
        const auto shownAs = [](int64_t time) { return (time >= 51 * kDay ? time % kDay : time) / 1000; };
        int64_t shown = ShownMilliseconds(line);
        int64_t low = shownAs(before);
        int64_t high = shownAs(after);
        // If midnight falls between the two readings, the time of day drops from near 86399999 ms
        // to near 0 and the range has no meaning, so the check is left out for that run.
        if (high >= low) {  // not across midnight
            EXPECT_GE(shown, low) << line;
            EXPECT_LE(shown, high) << line;
        }
        std::string atBefore = msg.Describe(before);
        // Both lines describe the same message at different times, so they may differ only in the
        // time field; the comparison starts at the first bar behind it.
        EXPECT_EQ(line.substr(line.find(" | ")), atBefore.substr(atBefore.find(" | ")));
    }
}

}  // namespace
}  // namespace ravelo::test
