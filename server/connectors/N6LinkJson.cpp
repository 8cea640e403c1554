/*
 * Turns a server message into typed values and prepares text for the answers to it. GetMessageId
 * has to run first for each message: it replaces the held tree that the const readers look into.
 * Those readers go through Member, so an absent or wrongly shaped branch ends in a null value and
 * fails their type check. The two free functions at the end use no held state.
 */
#include "server/connectors/N6LinkJson.h"

#include <json/json.h>
#include <openssl/evp.h>

#include <exception>

#include "framework/kernel/DebugPrint.h"
#include "platform/HexText.h"

namespace ravelo {

namespace {

// A parse of the text, or a null value; prints why it failed.
Expected<Json::Value> Parse(const std::string& text)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    Json::Value root;
    std::string errors;
    // The reader reports ordinary syntax errors by its return value but throws on others, such as
    // nesting that is too deep; both become an error result, so no exception leaves here.
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
            DebugPrint("Json parsing error\r\n");
            return Unexpected(errors);
        }
    } catch (const std::exception& e) {
        DebugPrint("Json parsing error: %s\r\n", e.what());
        return Unexpected(std::string(e.what()));
    }
    return root;
}

// The member of an object, or null for anything else.
const Json::Value& Member(const Json::Value& value, const char* key)
{
    // Static because callers get a reference: it stays valid after the return and lets lookups be
    // chained. The object check comes first because find raises an error on values such as numbers
    // or strings.
    static const Json::Value kNull;
    if (!value.isObject())
        return kNull;
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    return found != nullptr ? *found : kNull;
}

bool IsInt32(const Json::Value& value) { return value.isInt(); }

}  // namespace

N6LinkJson::N6LinkJson() : m_root(std::make_unique<Json::Value>()) {}

N6LinkJson::~N6LinkJson() = default;

Expected<uint32_t> N6LinkJson::GetMessageId(const std::string& text)
{
    // On a failed parse the holder becomes null, so a reader called afterwards fails instead of
    // answering from the previous message.
    Expected<Json::Value> parsed = Parse(text);
    *m_root = parsed ? std::move(*parsed) : Json::Value();
    const Json::Value& msg = Member(*m_root, "msg");
    // The value 14 passes; -1, 4294967296 and the string "14" do not.
    if (!msg.isUInt())
        return Unexpected(std::string("no msg id"));
    return static_cast<uint32_t>(msg.asUInt());
}

Expected<std::string> N6LinkJson::ParseWelcome() const
{
    const Json::Value& token = Member(Member(*m_root, "welcome"), "token");
    if (!token.isString())
        return Unexpected(std::string("no token"));
    return token.asString();
}

Expected<bool> N6LinkJson::ParseAuthenticate() const
{
    const Json::Value& flag = Member(Member(*m_root, "authenticate"), "authenticated");
    if (!flag.isBool())
        return Unexpected(std::string("no authenticated flag"));
    return flag.asBool();
}

Expected<std::vector<N6TrackLine>> N6LinkJson::ParseTrackConfiguration() const
{
    const Json::Value& info = Member(Member(*m_root, "trackconfiguration"), "info");
    if (!info.isString())
        return Unexpected(std::string("no info"));
    // The info member is itself JSON written inside a string, so it takes a second parse. The
    // result is local and leaves the held message as it was.
    Expected<Json::Value> configuration = Parse(info.asString());
    if (!configuration)
        return Unexpected(configuration.error());
    const Json::Value& lines = Member(*configuration, "lines");
    if (!lines.isArray())
        return Unexpected(std::string("no lines"));
    std::vector<N6TrackLine> kept;
    for (const Json::Value& line : lines) {
        const Json::Value& id = Member(line, "id");
        const Json::Value& name = Member(line, "name");
        const Json::Value& type = Member(line, "type");
        // A bad element costs only itself: of three lines with one lacking a type, two are
        // returned. An empty array gives an empty list, not an error.
        if (!IsInt32(id) || !name.isString() || !type.isString())
            continue;
        kept.push_back({id.asInt(), name.asString(), type.asString()});
    }
    return kept;
}

bool N6LinkJson::ParseSubscribe() const { return Member(*m_root, "subscribe").isArray(); }

bool N6LinkJson::IsPing() const
{
    const Json::Value& server = Member(*m_root, "server");
    return server.isString() && server.asString() == "ping";
}

Expected<N6GeoTrigger> N6LinkJson::ParseGeoTrigger() const
{
    const Json::Value& trigger = Member(*m_root, "geotrigger");
    const Json::Value& time = Member(trigger, "time");
    const Json::Value& id = Member(trigger, "id");
    const Json::Value& geoline = Member(trigger, "geoline");
    const Json::Value& name = Member(trigger, "name");
    // All four are checked before any conversion, so one wrong member rejects the whole trigger.
    if (!time.isUInt64() || !IsInt32(id) || !IsInt32(geoline) || !name.isString())
        return Unexpected(std::string("incomplete geotrigger"));
    return N6GeoTrigger{time.asUInt64(), id.asInt(), geoline.asInt(), name.asString()};
}

std::string ComputeSha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The call sets length to 32 for SHA-256, which gives 64 digits. A failure gives an empty
    // text, which callers can tell from a digest because even empty input has one.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return std::string();
    return platform::HexText(digest, length);
}

std::string JsonStringContents(const std::string& text)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    // The writer does the escaping and the outer quotes are then cut off: a"b is written as
    // "a\"b", 6 characters, and the middle 4 remain.
    const std::string quoted = Json::writeString(builder, Json::Value(text));
    return quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : std::string();
}

}  // namespace ravelo
