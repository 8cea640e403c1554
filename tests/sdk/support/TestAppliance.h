#pragma once
// The Python test appliance (tests/sdk/appliance/test_appliance.py) in a child process: commands
// as JSON lines on its standard input, its events (one JSON line each) read from its output.

#include <json/json.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sdk/support/TestCertificates.h"
#include "tests/support/ScriptPeer.h"

namespace ravelo::test {

inline std::optional<Json::Value> ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    Json::Value value;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(builder, in, &value, &errors))
        return std::nullopt;
    return value;
}

inline std::string JsonText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

class TestAppliance {
public:
    static constexpr std::chrono::milliseconds kWait{10000};

    // Serves the certificate of the test CA (or, untrusted, the stranger's) on a free loopback port,
    // or on the given one.
    explicit TestAppliance(const TestCertificates& certificates, bool trusted = true, uint16_t port = 0,
                           const std::string& loginKey = {})
        : m_peer(Arguments(certificates, trusted, port, loginKey))
    {
        const std::string line = m_peer.WaitLine("{\"event\": \"listening\"", std::chrono::seconds(20));
        if (auto value = ParseJson(line))
            m_port = static_cast<uint16_t>((*value)["port"].asUInt());
    }

    uint16_t Port() const { return m_port; }
    bool Started() const { return m_port != 0; }

    // The "time_offset_us" that puts the appliance's clock on this computer's UTC, ahead by the
    // given microseconds: the appliance answers the caller's monotonic time plus the offset as its
    // GPS time (18 leap seconds, as the default leap table says).
    static int64_t RealClockOffsetUs(int64_t aheadUs = 0)
    {
        timespec real{};
        timespec steady{};
        clock_gettime(CLOCK_REALTIME, &real);
        clock_gettime(CLOCK_MONOTONIC, &steady);
        const int64_t gps = int64_t{real.tv_sec} * 1000000 + real.tv_nsec / 1000 - 315964781000000 + 18000000;
        return gps - (int64_t{steady.tv_sec} * 1000000 + steady.tv_nsec / 1000) + aheadUs;
    }

    // The command that stores passings 1 to count of the setup, from an hour ago a microsecond apart.
    static std::string PassingsOfTheLastHour(int count, uint32_t setupId)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const int64_t hourAgo = int64_t{now.tv_sec} * 1000000 - 3600000000;
        std::string command = R"({"cmd": "hm_events", "kind": "passing", "items": [)";
        for (int id = 1; id <= count; ++id)
            command += (id == 1 ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                       R"(, "systemsetupid": )" + std::to_string(setupId) + R"(, "utctime": )" +
                       std::to_string(hourAgo + id) + "}";
        return command + "]}";
    }

    // Sends a command and waits until it is done; false when it was not within the time.
    bool Command(const Json::Value& command)
    {
        if (!m_peer.Send(JsonText(command)))
            return false;
        const std::string done = "{\"event\": \"done\", \"cmd\": \"" + command["cmd"].asString() + "\"}";
        return WaitEvent([&](const Json::Value&, const std::string& line) { return line == done; }, kWait).has_value();
    }
    bool Command(const char* json) { return Command(std::string(json)); }
    bool Command(const std::string& json)
    {
        const auto value = ParseJson(json);
        return value && Command(*value);
    }

    // Sends a command without waiting for it to be done (its "done" comes with the later events).
    bool Post(const std::string& json) { return m_peer.Send(json); }

    // The first event since the last one taken that satisfies the test, within the time.
    template <typename Test>
    std::optional<Json::Value> WaitEvent(Test test, std::chrono::milliseconds timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            while (m_next < m_peer.Seen().size()) {
                const std::string& line = m_peer.Seen()[m_next++];
                if (auto value = ParseJson(line); value && test(*value, line))
                    return value;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_peer.WaitLine("", left).empty())
                return std::nullopt;
            // WaitLine put the line into Seen; the loop above reads it.
        }
    }

    // The next frame the appliance received with this message id.
    std::optional<Json::Value> WaitFrame(uint32_t id, std::chrono::milliseconds timeout = kWait)
    {
        return WaitEvent([&](const Json::Value& v,
                             const std::string&) { return v["event"].asString() == "frame" && v["id"].asUInt() == id; },
                         timeout);
    }
    std::optional<Json::Value> WaitNamed(const std::string& name, std::chrono::milliseconds timeout = kWait)
    {
        return WaitEvent([&](const Json::Value& v, const std::string&) { return v["event"].asString() == name; },
                         timeout);
    }
    // The send times (monotonic ns) the appliance reports for its next live batches, in order; fewer
    // when one does not come within the time. The appliance stops once its output pipe is full, so a
    // long stream is read while it goes (one thread at a time uses the appliance).
    std::vector<int64_t> LiveSendTimes(size_t batches, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        std::vector<int64_t> sent;
        while (sent.size() < batches) {
            auto event = WaitNamed("hm_live_sent", timeout);
            if (!event)
                break;
            sent.push_back((*event)["ns"].asInt64());
        }
        return sent;
    }
    // Whether the appliance has been asked for the stream of the event kind (by its request id) at
    // least count times since it started, within the time; events taken before count too.
    bool WaitStreamRequests(uint32_t requestId, size_t count, std::chrono::milliseconds timeout = kWait)
    {
        const auto asked = [&] {
            size_t found = 0;
            for (const std::string& line : m_peer.Seen())
                if (auto value = ParseJson(line);
                    value && (*value)["event"].asString() == "hm_request" && (*value)["id"].asUInt() == requestId)
                    ++found;
            return found >= count;
        };
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!asked()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_peer.WaitLine("", left).empty())
                return asked();
        }
        return true;
    }
    // After a restart the port is announced again.
    bool WaitListening() { return WaitNamed("listening").has_value(); }

    // Every frame id received so far.
    std::vector<uint32_t> FrameIds() const
    {
        std::vector<uint32_t> ids;
        for (const std::string& line : m_peer.Seen())
            if (auto v = ParseJson(line); v && (*v)["event"].asString() == "frame")
                ids.push_back((*v)["id"].asUInt());
        return ids;
    }

private:
    static std::vector<std::string> Arguments(const TestCertificates& c, bool trusted, uint16_t port,
                                              const std::string& loginKey)
    {
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/test_appliance.py",
                                         "--cert",
                                         trusted ? c.ServerCertificate() : c.StrangerCertificate(),
                                         "--key",
                                         trusted ? c.ServerKey() : c.StrangerKey(),
                                         "--port",
                                         std::to_string(port)};
        if (!loginKey.empty()) {
            args.push_back("--login-key");
            args.push_back(loginKey);
        }
        return args;
    }

    ScriptPeer m_peer;
    size_t m_next = 0;
    uint16_t m_port = 0;
};

}  // namespace ravelo::test
