#pragma once
// The N6 server's messages: one JSON object per text frame, its "msg" member the message id and
// its data in a member named after the message. The holder keeps the message parsed last; every
// reader checks the members it needs, with their types, and fails without a partial result.
//
// Thread: the N6 link's connection thread alone (one holder per connection thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace Json {
class Value;
}

namespace ravelo {

// One timing line of the N6 server's track configuration.
struct N6TrackLine {
    int32_t id = 0;
    std::string name;
    std::string type;
};

// A transponder crossing a timing line.
struct N6GeoTrigger {
    uint64_t time = 0;  // UTC microseconds
    int32_t id = 0;     // the transponder's Corvane id
    int32_t geoline = 0;
    std::string name;  // the timeline's name
};

// Message ids of the N6 server.
inline constexpr uint32_t N6_MSG_GEOTRIGGER = 11;
inline constexpr uint32_t N6_MSG_WELCOME = 14;
inline constexpr uint32_t N6_MSG_TRACK_CONFIGURATION = 20;
inline constexpr uint32_t N6_MSG_ERROR = 21;
inline constexpr uint32_t N6_MSG_AUTHENTICATE = 22;
inline constexpr uint32_t N6_MSG_CLIENT_LIST = 23;
inline constexpr uint32_t N6_MSG_SUBSCRIBE = 27;
inline constexpr uint32_t N6_MSG_PING = 37;

class N6LinkJson {
public:
    N6LinkJson();
    ~N6LinkJson();
    N6LinkJson(const N6LinkJson&) = delete;
    N6LinkJson& operator=(const N6LinkJson&) = delete;

    // Parses the text (comments allowed) into the holder and reads "msg": an integral number that
    // fits 32 unsigned bits. A text that is no JSON prints "Json parsing error".
    [[nodiscard]] Expected<uint32_t> GetMessageId(const std::string& text);
    // "welcome"."token".
    [[nodiscard]] Expected<std::string> ParseWelcome() const;
    // "authenticate"."authenticated".
    [[nodiscard]] Expected<bool> ParseAuthenticate() const;
    // The JSON text of "trackconfiguration"."info" and its "lines": elements that lack a member
    // or have one of another type are left out.
    [[nodiscard]] Expected<std::vector<N6TrackLine>> ParseTrackConfiguration() const;
    // "subscribe" is an array.
    bool ParseSubscribe() const;
    // "server" is exactly "ping".
    bool IsPing() const;
    // "geotrigger" with "time", "id", "geoline" and "name".
    [[nodiscard]] Expected<N6GeoTrigger> ParseGeoTrigger() const;

private:
    std::unique_ptr<Json::Value> m_root;  // the message parsed last
};

// The SHA-256 digest of the text's bytes as 64 lower-case hexadecimal digits.
std::string ComputeSha256Hex(const std::string& text);

// The text as the contents of a JSON string value (without the quotes).
std::string JsonStringContents(const std::string& text);

}  // namespace ravelo
