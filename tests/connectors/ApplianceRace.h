#pragma once
// A race fed by a timing appliance through the whole server: the test appliance with one decoder on
// loop 1, RaveloServer linked to it (module 3 over QueltoSDK, loop 1 configured as the lap counter
// by a kernel-link client) and a console of this process linked to the server with a race of
// kBenchCompetitors set up, its green flag given and its passings followed (bench/ServerBenchSupport.h's
// latency module). Lap(l) has the appliance send every competitor's crossing l as live passings.
// With the stand-in, module 3 is tests/server/DecoderStandIn.h's instead and the same passings
// come as one 80 each: what the appliance's road is measured against.
// Needs RAVELO_BINARY_DIR, LINK_PEER_PATH, DM_PEER_PATH and QueltoSDK's test support.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/ServerBenchSupport.h"
#include "framework/data/BaseTimeline.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "tests/connectors/DecoderClient.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/server/RecordHex.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {

// The console's module: "lap <l>" records every competitor's crossing l as sent (one passing each,
// in number order) just before the appliance sends them; "green <time>" gives the green flag at
// the time; "order" notes the numbers of the results view's rows in order.
class ApplianceRaceModule : public bench::LatencyModule {
protected:
    void Run(const std::string& line) override
    {
        if (line.rfind("lap ", 0) == 0) {
            for (int c = 1; c <= bench::kBenchCompetitors; ++c)
                Sending(bench::NowNs(), {c}, 1);
            Note("done " + line);
        } else if (line.rfind("crossing ", 0) == 0) {
            Sending(bench::NowNs(), {std::stoi(line.substr(9))}, 1);
            Note("done " + line);
        } else if (line.rfind("green ", 0) == 0) {
            GiveGreenFlag(std::stoll(line.substr(6)));
        } else if (line == "order" && !Views().empty()) {
            CTTView* results = Views().front();
            std::string numbers;
            for (const CTTViewRow* row : results->GetOrderedRows())
                if (const CTTViewCell* number = results->GetCell(*row, "lgHeader_No"))
                    numbers += std::string(numbers.empty() ? "" : " ") + number->GetText();
            Note("order " + numbers);
        } else {
            bench::LatencyModule::Run(line);
        }
    }
};

class CApplianceRace {
public:
    static constexpr int64_t kLapUs = 300000000;
    static constexpr int64_t kGapUs = 1000000;  // between competitors on a lap
    static constexpr uint32_t kFirstBurstTransponder = 500000;
    static constexpr int64_t kBurstAtUs = 250000000;

    explicit CApplianceRace(bool standIn = false)
        : m_standIn(standIn), m_console(bench::kBenchModule, bench::MakeModule<ApplianceRaceModule>)
    {
        m_ready = Start();
        if (!m_ready)
            std::fprintf(stderr, "the appliance race was not set up; the server said:\n%s\n",
                         m_server != nullptr ? m_server->Err().c_str() : "-");
    }
    ~CApplianceRace() { Stop(); }

    // The client and the server stopped; the server's exit code (-1 when it was not running).
    int Stop()
    {
        m_client.reset();
        m_decoder.reset();
        if (m_server == nullptr || m_stopped)
            return -1;
        m_stopped = true;
        m_server->Signal(SIGTERM);
        return m_server->WaitExit(kProgramWait);
    }

    bool Ready() const { return m_ready; }
    bench::LatencyModule& Module() { return *bench::LatencyModule::Current(); }
    void Command(const std::string& text) { m_console.Command(text); }
    bool Step(const std::string& command, const std::string& note)
    {
        m_console.Command(command);
        return m_console.kernel.WaitFor(note, kProgramWait);
    }
    // Drains the console's host while waiting.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kProgramWait)
    {
        return m_console.kernel.Host().RunUntil(done, timeout);
    }
    // Every competitor's crossing of lap l (0: the first after the green flag), 300 s a lap and
    // the competitors 1 s apart.
    bool Lap(int l)
    {
        if (!Step("lap " + std::to_string(l), "done lap " + std::to_string(l)))
            return false;
        std::vector<std::pair<uint32_t, int64_t>> passings;
        for (int c = 1; c <= bench::kBenchCompetitors; ++c)
            passings.push_back({TransponderOf(c), CrossingTime(c, l)});
        return Send(passings);
    }
    // Competitor c's crossing of lap l alone.
    bool Crossing(int c, int l)
    {
        return Step("crossing " + std::to_string(c), "done crossing " + std::to_string(c)) &&
               Send({{TransponderOf(c), CrossingTime(c, l)}});
    }
    // A burst of count passings of transponders outside the race (from 500000 on), 1 ms apart,
    // after the first lap's last crossing (200 s) and before the second lap's first (301 s).
    bool Burst(int count)
    {
        std::vector<std::pair<uint32_t, int64_t>> passings;
        for (int i = 0; i < count; ++i)
            passings.push_back(
                {kFirstBurstTransponder + static_cast<uint32_t>(i), CrossingTime(0, 0) + kBurstAtUs + i * 1000LL});
        return Send(passings);
    }
    // Passings (transponder, UTC time) of loop 1: from the appliance as live passings in batches
    // of ten, or from the stand-in as one 80 each. Both helpers stop once their output pipe is
    // full, so what they report of the send is read while it goes, up to its end.
    bool Send(const std::vector<std::pair<uint32_t, int64_t>>& passings)
    {
        if (m_standIn) {
            constexpr size_t kChunk = 100;
            for (size_t at = 0; at < passings.size(); at += kChunk) {
                const size_t end = std::min(passings.size(), at + kChunk);
                for (size_t i = at; i < end; ++i)
                    if (!m_decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " +
                                         records::DecoderPassingsHex({passings[i]}, m_lastId++)))
                        return false;
                for (size_t i = at; i < end; ++i)
                    if (m_decoder->TakeThrough("3 sent " + std::to_string(DM_PASSINGS) + " ", kProgramWait).empty())
                        return false;
            }
            return true;
        }
        constexpr size_t kBatch = 10;
        std::string json =
            R"({"cmd": "hm_live", "kind": "passing", "batch": )" + std::to_string(kBatch) + R"(, "items": [)";
        for (size_t i = 0; i < passings.size(); ++i)
            json += std::string(i == 0 ? "" : ", ") + "{\"id\": " + std::to_string(++m_lastId) +
                    ", \"systemsetupid\": 5, \"loopid\": 1, \"transponderid\": " + std::to_string(passings[i].first) +
                    ", \"utctime\": " + std::to_string(passings[i].second) +
                    ", \"flags\": 0, \"strength\": 100, \"hits\": 5}";
        const size_t batches = (passings.size() + kBatch - 1) / kBatch;
        return m_appliance.Post(json + "]}") && m_appliance.LiveSendTimes(batches, kProgramWait).size() == batches &&
               m_appliance
                   .WaitEvent([](const Json::Value& v, const std::string&) {
                       return v["event"].asString() == "done" && v["cmd"].asString() == "hm_live";
                   })
                   .has_value();
    }
    static uint32_t TransponderOf(int c) { return kFirstTransponder - 1 + static_cast<uint32_t>(c); }
    int64_t CrossingTime(int c, int l) const { return m_base + l * kLapUs + c * kGapUs; }
    // Once every crossing sent has come back from the result manager.
    bool WaitRelayed()
    {
        return WaitFor([&] { return Module().m_relayed.load() == Module().m_sent.load(); }, std::chrono::seconds(60));
    }
    ChildProgram& Server() { return *m_server; }
    const ServerEnvironment& Environment() const { return m_environment; }

private:
    bool Start()
    {
        if (m_standIn) {
            EnableKorConnection(m_environment);
            if (!StartServer() || (m_decoder = StartDecoderStandIn(m_environment.kernelPort)) == nullptr)
                return false;
        } else if (!StartWithAppliance()) {
            return false;
        }
        // The race an hour ago, in the window the appliance's passings lie in; the zone byte of
        // every passing is 0, so its time of day is its UTC time.
        m_base =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count() -
            3600000000LL;
        return SetUpRace(m_console, m_environment.kernelPort) && Step("follow", "done follow") &&
               Step("green " + std::to_string(m_base - 10 * kGapUs), "done green") &&
               WaitFor([&] { return Module().m_relayedAll.load() >= 1; });
    }

    bool StartServer()
    {
        // The debugger output dropped, as on a machine without a debugger.
        const std::map<std::string, std::string> extra{{"TZ", "UTC0"},
                                                       {"QUELTO_CA_FILE", m_certificates.CaFile()},
                                                       {"RAVELO_COMPUTER_ID", "0x0000123456789ABC"},
                                                       {"RAVELO_DEBUG_LOG", ""}};
        m_server =
            std::make_unique<ChildProgram>(m_environment, ServerProgram(), "server", std::vector<std::string>{}, extra);
        return WaitServerListening(m_environment, m_server, "server", {}, extra) == ServerStart::kListening;
    }
    bool StartWithAppliance()
    {
        if (!m_appliance.Started() ||
            !m_appliance.Command(std::string(R"({"cmd": "config", "accounts": {"operator": {"password": "Race-Pw1",)"
                                             R"( "level": 10}}, "time_offset_us": )") +
                                 std::to_string(TestAppliance::RealClockOffsetUs()) +
                                 R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}]})") ||
            !m_appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 5, "description": "Track",
                "timezoneid": "UTC"}], "active": 5})") ||
            !m_appliance.Command(R"({"cmd": "hm_tables", "tables": {
                "device": [{"id": 4097, "systemsetupid": 5, "loopid": 1, "type": 51, "statusflags": 3,
                            "syncmethod": 1, "connectionip": 167772170, "name": "Line"}],
                "loop": [{"id": 1, "systemsetupid": 5, "statusflags": 1, "name": "L1", "description": "Line"}]}})"))
            return false;
        std::filesystem::create_directories(m_environment.DataFolder() + "Config");
        WriteWholeFile(m_environment.DataFolder() + "Config/Server.xml",
                       "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
        if (!StartServer() || (m_client = StartDecoderClient(m_environment)) == nullptr ||
            m_client->WaitLine("MODULE3 UP", kProgramWait).empty())
            return false;
        // Module 3 linked to the appliance, its decoder the lap counter.
        ConnectAppliance(*m_client, m_appliance.Port(), "operator", "Race-Pw1");
        if (m_client->WaitLine("got " + std::to_string(DM_DECODER_ADD) + " ", kProgramWait).empty())
            return false;
        CDMDecoder settings(1);
        settings.m_timelineId = kTimelineStartFinish;
        CTTBuffer modify(256);
        settings.WriteSettings(modify);
        SendToModule3(*m_client, DM_DECODER_MODIFY, modify);
        if (m_client->WaitLine("got " + std::to_string(DM_DECODER_MODIFY) + " ", kProgramWait).empty())
            return false;
        return true;
    }

    bool m_standIn;
    TestCertificates m_certificates;
    TestAppliance m_appliance{m_certificates};
    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<ScriptPeer> m_client;
    std::unique_ptr<PeerProcess> m_decoder;
    SClientConsole m_console;
    int64_t m_base = 0;
    uint32_t m_lastId = 100000;
    bool m_ready = false;
    bool m_stopped = false;
};

}  // namespace ravelo::test
