#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"
#include "tests/sdk/support/WireScript.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::FrameBytes;
using ravelo::test::FromHex;
using ravelo::test::Hex;
using ravelo::test::WireScript;

TEST(SdkBuffer, NewBufferIsAnEmptyFrame)
{
    CTTBuffer buffer;
    EXPECT_EQ(buffer.GetBodyLength(), 0u);
    EXPECT_EQ(buffer.GetDataLength(), 48u);
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_EQ(buffer.GetCapacity(), 1024u);
}

TEST(SdkBuffer, CapacityGrowsBySteps)
{
    struct Case {
        std::vector<size_t> writes;
        uint32_t capacity;
    };
    const Case cases[] = {
        {{1024}, 1024}, {{1024, 1}, 32768}, {{40000}, 65536}, {{1024, 1, 40000}, 65536}, {{1024, 1, 70000}, 131072}};
    for (const auto& c : cases) {
        CTTBuffer buffer;
        size_t total = 0;
        for (size_t n : c.writes) {
            const std::vector<uint8_t> bytes(n, 0x5A);
            buffer.WriteBlock(bytes.data(), n);
            total += n;
        }
        EXPECT_EQ(buffer.GetCapacity(), c.capacity) << total;
        EXPECT_EQ(buffer.GetBodyLength(), total);
        EXPECT_EQ(buffer.GetBody()[total - 1], 0x5A);
    }
}

// Every typed value in the body's encoding, against the independent packer's bytes.
TEST(SdkBuffer, TypedValuesMatchThePacker)
{
    CMessage message(0x250013, 0x25, 7, 0x0100000A);
    message.SetSessionId(0x11223344);
    message.Write(uint16_t{0x1234})
        .Write(uint64_t{0x0102030405060708})
        .Write("")
        .Write(std::string("ab"))
        .Write(true)
        .Write(int32_t{-2})
        .Write(std::vector<uint8_t>{9, 8});
    const std::string body = FromHex(
        "3412"
        "0807060504030201"
        "00000000"
        "020000006162"
        "01"
        "feffffff"
        "020000000908");
    EXPECT_EQ(Hex(BodyBytes(message)), Hex(body));
    message.SetDestination(0x25);
    EXPECT_EQ(Hex(FrameBytes(message)),
              Hex(WireScript("header 0x250013 0x0100000A 0x11223344 " + Hex(body) + " 0 0x25")));
    EXPECT_EQ(message.GetDestinationAddress(), 0u);
}

TEST(SdkBuffer, ReadsBackAndBooleansAreExact)
{
    CTTBuffer buffer;
    buffer.Write(uint8_t{2}).Write(uint8_t{1}).Write(std::string("text")).Write(int64_t{-5});
    buffer.Rewind();
    bool two = true;
    bool one = false;
    std::string text = "old";
    int64_t value = 0;
    buffer.Read(two).Read(one).Read(text).Read(value);
    EXPECT_FALSE(two);
    EXPECT_TRUE(one);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_FALSE(buffer.IsReadFailed());
}

// A body announced from outside grows as its bytes come, not when it is announced.
TEST(SdkBuffer, ExpectedBodyGrowsWithItsBytes)
{
    CTTBuffer buffer;
    EXPECT_FALSE(buffer.ExpectBody(CTTBuffer::kMaxBodyLength + 1));
    ASSERT_TRUE(buffer.ExpectBody(CTTBuffer::kMaxBodyLength));
    EXPECT_EQ(buffer.GetBodyLength(), CTTBuffer::kMaxBodyLength);
    EXPECT_EQ(buffer.GetCapacity(), 1024u);
    std::memcpy(buffer.BodyRoom(0, 3000), std::string(3000, 'a').data(), 3000);
    EXPECT_EQ(buffer.GetCapacity(), 3000u);
    std::memcpy(buffer.BodyRoom(3000, 10), "0123456789", 10);
    EXPECT_EQ(buffer.GetCapacity(), 6000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetBody()) + 2998, 6), "aa0123");
    CTTBuffer small;
    ASSERT_TRUE(small.ExpectBody(1500));
    small.BodyRoom(1024, 100);
    EXPECT_EQ(small.GetCapacity(), 1500u);
}

TEST(SdkBuffer, OverwritingInsideKeepsTheLength)
{
    CTTBuffer buffer;
    buffer.Write(uint32_t{1}).Write(uint32_t{2});
    EXPECT_EQ(buffer.SetCursor(0), 8u);
    buffer.Write(uint32_t{7});
    EXPECT_EQ(buffer.GetBodyLength(), 8u);
    EXPECT_EQ(Hex(BodyBytes(buffer)), "0700000002000000");
}

// A read past the body gives zeros and a sticky flag; a count from outside that passes the bytes
// left allocates nothing and reads nothing.
TEST(SdkBuffer, ReadsPastTheBodyFailStickily)
{
    struct Case {
        std::string body;
        bool text;
        const char* what;
    };
    const Case cases[] = {{FromHex("0100"), false, "u32 of two bytes"},
                          {FromHex("ffffff7f61"), true, "text of 2 GiB with one byte"},
                          {FromHex("05000000616263"), true, "text of 5 with 3"}};
    for (const auto& c : cases) {
        CTTBuffer buffer;
        buffer.WriteBlock(c.body.data(), c.body.size());
        buffer.Rewind();
        std::string text = "old";
        uint32_t number = 99;
        if (c.text)
            buffer.Read(text);
        else
            buffer.Read(number);
        EXPECT_TRUE(buffer.IsReadFailed()) << c.what;
        EXPECT_TRUE(buffer.AtEnd()) << c.what;
        EXPECT_EQ(c.text ? text : std::to_string(number), c.text ? "" : "0") << c.what;
        uint16_t later = 7;
        buffer.Read(later);
        EXPECT_EQ(later, 0) << c.what;
        EXPECT_TRUE(buffer.IsReadFailed()) << c.what;
    }
}

TEST(SdkMessage, HeaderStackWrapsAndRestores)
{
    CMessage message(0x250013, 0x25, 9, 0x0100000A);
    message.SetContextId(4);
    message.Write(uint32_t{1});
    const std::string before = FrameBytes(message);
    message.PushHeader(27);
    EXPECT_EQ(message.GetId(), 27u);
    EXPECT_EQ(message.GetDestinationModule(), 0);
    EXPECT_EQ(message.GetVersion(), 0u);
    EXPECT_EQ(message.GetContextId(), 4u);
    EXPECT_EQ(message.GetBodyLength(), 4u);
    message.PushHeader(28);
    message.PushHeader(29);
    const std::string full = FrameBytes(message);
    testing::internal::CaptureStderr();
    SetSdkLogToStderr(true);
    message.PushHeader(30);
    EXPECT_EQ(FrameBytes(message), full);
    for (int i = 0; i < 3; ++i)
        message.PopHeader();
    EXPECT_EQ(FrameBytes(message), before);
    message.PopHeader();
    SetSdkLogToStderr(false);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Warning: trying to push a header on a full stack\nWarning: trying to pop a header from an empty stack\n");
    EXPECT_EQ(FrameBytes(message), before);
}

TEST(SdkMessage, AssignCopiesBodyFlagsVersionAndRequestOnly)
{
    CMessage from(5, 0x11, 3, 0x0100000A);
    from.SetRequestId(77);
    from.SetContextId(8);
    from.MarkBulkData();
    from.Write(std::string("payload"));
    CMessage to(6, 0x22, 4, 1);
    to.SetContextId(9);
    to.SetSource(0x33, 12);
    to.Assign(from);
    EXPECT_EQ(BodyBytes(to), BodyBytes(from));
    EXPECT_EQ(to.GetFlags(), 8);
    EXPECT_EQ(to.GetVersion(), 0x0100000Au);
    EXPECT_EQ(to.GetRequestId(), 77u);
    EXPECT_EQ(to.GetContextId(), 9u);
    EXPECT_EQ(to.GetDestinationModule(), 0x22);
    EXPECT_EQ(to.GetSourceModule(), 0x33);
    EXPECT_EQ(to.GetSourceAddress(), 12u);
    EXPECT_EQ(to.GetId(), 6u);
    EXPECT_EQ(to.GetCursor(), 0u);
}

// A message whose body is the packer's deflated form, flag bit 0 set.
CMessage* Compressed(const std::string& body)
{
    auto* message = new CMessage(0x250099);
    message->WriteBlock(body.data(), body.size());
    message->SetWord16(44, 1);
    message->SetCursor(3);
    return message;
}

TEST(SdkMessage, DecompressExpandsThePackersDeflate)
{
    std::string expanded;
    for (int i = 0; i < 5000; ++i)
        expanded += "passing " + std::to_string(i) + ";";
    std::unique_ptr<CMessage> message(Compressed(WireScript("deflate " + Hex(expanded))));
    ASSERT_LT(message->GetBodyLength(), expanded.size() / 4);
    EXPECT_TRUE(message->Decompress());
    EXPECT_FALSE(message->IsCompressed());
    EXPECT_EQ(message->GetBodyLength(), expanded.size());
    EXPECT_EQ(BodyBytes(*message), expanded);
    EXPECT_EQ(message->GetCursor(), 0u);
    EXPECT_EQ(message->GetId(), 0x250099u);
}

TEST(SdkMessage, DecompressRefusesCutAndOversizeBodies)
{
    const std::string good = WireScript("deflate " + Hex(std::string(4000, 'q') + "end"));
    std::string huge = good;
    const uint32_t tooBig = CTTBuffer::kMaxBodyLength + 1;
    std::memcpy(huge.data(), &tooBig, 4);
    struct Case {
        std::string body;
        const char* what;
    };
    const Case cases[] = {{good.substr(0, good.size() - 3), "cut stream"},
                          {huge, "prefix beyond the cap"},
                          {"ab", "shorter than the prefix"},
                          {good.substr(0, 4) + "garbage!", "no deflate"}};
    for (const auto& c : cases) {
        std::unique_ptr<CMessage> message(Compressed(c.body));
        const std::string before = FrameBytes(*message);
        EXPECT_FALSE(message->Decompress()) << c.what;
        EXPECT_TRUE(message->IsCompressed()) << c.what;
        EXPECT_EQ(FrameBytes(*message), before) << c.what;
    }
    // Not compressed: true, and even the cursor stays.
    CMessage plain(1);
    plain.Write(uint32_t{1});
    EXPECT_TRUE(plain.Decompress());
    EXPECT_EQ(plain.GetCursor(), 4u);
}

TEST(SdkMessage, DecompressWarnsWhenTheLengthDiffers)
{
    std::string body = WireScript("deflate " + Hex(std::string("abcdef")));
    const uint32_t announced = 10;
    std::memcpy(body.data(), &announced, 4);
    std::unique_ptr<CMessage> message(Compressed(body));
    testing::internal::CaptureStderr();
    SetSdkLogToStderr(true);
    EXPECT_TRUE(message->Decompress());
    SetSdkLogToStderr(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Strange situation: decompressed data-length != Length after decompression\n");
    EXPECT_EQ(message->GetBodyLength(), 10u);
    EXPECT_EQ(BodyBytes(*message).substr(0, 6), "abcdef");
}

}  // namespace
}  // namespace quelto
