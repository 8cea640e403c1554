// The N6 server's messages as the link reads them, and the proof of the password.

#include <gtest/gtest.h>

#include <optional>

#include "server/connectors/N6LinkJson.h"

namespace ravelo::test {
namespace {

// An id of nullopt means the text has to be refused; otherwise it is the exact number expected
// back.
struct SIdCase {
    const char* text;
    std::optional<uint32_t> id;
};

// The number has to fit 32 bits unsigned: 4294967295 is taken and 4294967296, one more, is
// refused. Nothing is converted, so "11" as a string and 1.5 give no id. Comments inside the JSON
// are tolerated, but an array at the root or an unclosed object is not.
TEST(N6LinkJsonTest, MessageIdIsAnIntegralThirtyTwoBitNumber)
{
    const SIdCase cases[] = {
        {R"({"msg":11})", 11},
        {R"({"msg": 4294967295})", 0xFFFFFFFFu},
        {"// a comment\n{\"msg\":37 /* inline */}", 37},
        {R"({"msg":"11"})", std::nullopt},
        {R"({"msg":-1})", std::nullopt},
        {R"({"msg":4294967296})", std::nullopt},
        {R"({"msg":1.5})", std::nullopt},
        {R"({"other":1})", std::nullopt},
        {R"([11])", std::nullopt},
        {R"({"msg":11)", std::nullopt},
        {"", std::nullopt},
    };
    for (const SIdCase& c : cases) {
        SCOPED_TRACE(c.text);
        N6LinkJson json;
        const Expected<uint32_t> id = json.GetMessageId(c.text);
        // A mismatch here ends the whole test, so the dereferences below run only when both sides
        // hold a value.
        ASSERT_EQ(id.has_value(), c.id.has_value());
        if (c.id) {
            EXPECT_EQ(*id, *c.id);
        }
    }
}

// The body is just the inside of the geotrigger object; the test puts the message around it.
struct STriggerCase {
    const char* body;
    bool ok;
};

// The limits differ by member: time is unsigned and reaches 18446744073709551615, id may be
// negative, and geoline is refused at 2147483648, one past the signed 32-bit maximum.
TEST(N6LinkJsonTest, GeotriggerNeedsEveryMemberWithItsType)
{
    const STriggerCase cases[] = {
        {R"("time":18446744073709551615,"id":-5,"geoline":2,"name":"Finish")", true},
        {R"("time":-1,"id":5,"geoline":2,"name":"Finish")", false},
        {R"("time":1.5,"id":5,"geoline":2,"name":"Finish")", false},
        {R"("time":1,"id":5,"geoline":2)", false},
        {R"("time":1,"id":"5","geoline":2,"name":"Finish")", false},
        {R"("time":1,"id":5,"geoline":2147483648,"name":"Finish")", false},
        {R"("time":1,"id":5,"geoline":2,"name":7)", false},
    };
    for (const STriggerCase& c : cases) {
        SCOPED_TRACE(c.body);
        N6LinkJson json;
        // GetMessageId takes the text and the parse calls take none, so it has to come first for
        // each message. The id is readable in every case here, which leaves the geotrigger itself
        // as the cause of a refusal.
        ASSERT_TRUE(json.GetMessageId(std::string(R"({"msg":11,"geotrigger":{)") + c.body + "}}"));
        const Expected<N6GeoTrigger> trigger = json.ParseGeoTrigger();
        EXPECT_EQ(trigger.has_value(), c.ok);
        if (trigger.has_value()) {
            // The largest 64-bit value shows that time is never read through a double, which would
            // round it up by one.
            EXPECT_EQ(trigger->time, 18446744073709551615ull);
            EXPECT_EQ(trigger->id, -5);
            EXPECT_EQ(trigger->geoline, 2);
            EXPECT_EQ(trigger->name, "Finish");
        }
    }
}

TEST(N6LinkJsonTest, TrackConfigurationKeepsTheWholeLines)
{
    N6LinkJson json;
    // The info member is JSON inside a JSON string, hence the escaped quotes. The entry with the
    // string id "2" and the one without an id are dropped singly, so ids 1 and 3 remain and
    // "Finish" is at index 1.
    const std::string info = R"({\"lines\":[{\"id\":1,\"name\":\"Start\",\"type\":\"s\"},)"
                             R"({\"id\":\"2\",\"name\":\"Bad\",\"type\":\"s\"},{\"name\":\"NoId\",\"type\":\"s\"},)"
                             R"({\"id\":3,\"name\":\"Finish\",\"type\":\"f\"}]})";
    ASSERT_TRUE(json.GetMessageId(R"({"msg":20,"trackconfiguration":{"info":")" + info + "\"}}"));
    const Expected<std::vector<N6TrackLine>> lines = json.ParseTrackConfiguration();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].id, 1);
    EXPECT_EQ((*lines)[1].name, "Finish");
    EXPECT_EQ((*lines)[1].type, "f");

    // Unlike one bad line, these spoil the whole configuration: info that is no JSON, lines that
    // are no array, and info given as an object instead of a string.
    for (const char* bad : {R"({"msg":20,"trackconfiguration":{"info":"not json"}})",
                            R"({"msg":20,"trackconfiguration":{"info":"{\"lines\":{}}"}})",
                            R"({"msg":20,"trackconfiguration":{"info":{"lines":[]}}})"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(json.GetMessageId(bad));
        EXPECT_FALSE(json.ParseTrackConfiguration());
    }
    // An empty array is a valid configuration with no lines, which differs from a failed parse.
    // Parsing twice also shows that the first call does not use up the message.
    ASSERT_TRUE(json.GetMessageId(R"({"msg":20,"trackconfiguration":{"info":"{\"lines\":[]}"}})"));
    ASSERT_TRUE(json.ParseTrackConfiguration());
    EXPECT_TRUE(json.ParseTrackConfiguration()->empty());
}

TEST(N6LinkJsonTest, SmallMessages)
{
    // One reader serves all the messages, so each GetMessageId has to replace what the previous
    // one left.
    N6LinkJson json;
    ASSERT_TRUE(json.GetMessageId(R"({"msg":37,"server":"ping"})"));
    EXPECT_TRUE(json.IsPing());
    ASSERT_TRUE(json.GetMessageId(R"({"msg":37,"server":"PING"})"));
    EXPECT_FALSE(json.IsPing());
    ASSERT_TRUE(json.GetMessageId(R"({"msg":27,"subscribe":["geotrigger"]})"));
    EXPECT_TRUE(json.ParseSubscribe());
    ASSERT_TRUE(json.GetMessageId(R"({"msg":27,"subscribe":"geotrigger"})"));
    EXPECT_FALSE(json.ParseSubscribe());
    ASSERT_TRUE(json.GetMessageId(R"({"msg":22,"authenticate":{"authenticated":false}})"));
    // Two answers are nested here: the outer one says that the message was well formed, the inner
    // one whether the login was accepted. A refused login is therefore still a successful parse.
    ASSERT_TRUE(json.ParseAuthenticate());
    EXPECT_FALSE(*json.ParseAuthenticate());
    // The number 1 is not taken for true.
    ASSERT_TRUE(json.GetMessageId(R"({"msg":22,"authenticate":{"authenticated":1}})"));
    EXPECT_FALSE(json.ParseAuthenticate());
    ASSERT_TRUE(json.GetMessageId(R"({"msg":14,"welcome":{"token":"abc"}})"));
    EXPECT_EQ(*json.ParseWelcome(), "abc");
    ASSERT_TRUE(json.GetMessageId(R"({"msg":14,"welcome":"abc"})"));
    EXPECT_FALSE(json.ParseWelcome());
}

TEST(N6LinkJsonTest, Sha256HexAndJsonStrings)
{
    // FIPS 180-4 examples.
    EXPECT_EQ(ComputeSha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ComputeSha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The result has no quotes around it; the quote, the backslash and the newline each become two
    // characters.
    EXPECT_EQ(JsonStringContents("ti\"m\\er\n"), "ti\\\"m\\\\er\\n");
    EXPECT_EQ(JsonStringContents("timer"), "timer");
}

}  // namespace
}  // namespace ravelo::test
