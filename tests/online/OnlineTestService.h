#pragma once
// The Python stand-in of the online services (https_service.py) for the HTTP client's tests:
// its ports, its CA, the requests it recorded, and the installation settings and profile that
// point the console's online services at it. Also the Qt event loop the transfers need.

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <json/json.h>

#include "Libraries/Online/HttpConnStatus.h"
#include "Libraries/Online/HttpRequest.h"
#include "console/controls/Profile.h"
#include "framework/kernel/ProductPackage.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

inline QCoreApplication& OnlineTestApp()
{
    static int argc = 1;
    static char name[] = "ravelo-online-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the transport is its child and Qt's statics go first at exit. A window
    // test's application, made before, serves as well.
    static QCoreApplication* app =
        QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
{
    OnlineTestApp();
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop for a while (to see that nothing more arrives).
inline void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

struct SRecordedRequest {
    std::string m_server;
    std::string m_method;
    std::string m_path;
    Json::Value m_headers;
    std::string m_body;
    // The watched process that sent it (WatchSenders); 0 for none of them.
    int m_pid = 0;
    // When it arrived, in seconds of the service's monotonic clock.
    double m_at = 0;

    std::string Header(const std::string& name) const
    {
        for (const std::string& key : m_headers.getMemberNames())
            if (strcasecmp(key.c_str(), name.c_str()) == 0)
                return m_headers[key].asString();
        return {};
    }
    bool HasHeader(const std::string& name) const
    {
        for (const std::string& key : m_headers.getMemberNames())
            if (strcasecmp(key.c_str(), name.c_str()) == 0)
                return true;
        return false;
    }
};

class OnlineTestService {
public:
    OnlineTestService()
        : m_folder("online"),
          m_certificates(m_folder.File("certs")),
          m_peer(
              {"/usr/bin/python3", std::string(RAVELO_SOURCE_DIR) + "/tests/online/https_service.py", Certificates()})
    {
        const std::string ready = m_peer.WaitLine("ready ", std::chrono::milliseconds(60000));
        std::istringstream words(ready.substr(6));
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = word.substr(0, eq);
            const std::string value = word.substr(eq + 1);
            if (key == "ca")
                m_ca = value;
            else
                m_ports.emplace_back(key, std::stoi(value));
        }
        std::filesystem::create_directories(m_folder.File("Config"));
        AppProfile().SetPath(m_folder.File("Config/Ravelo.ini"));
        WriteSettings({});
    }
    ~OnlineTestService() { AppProfile().SetPath(std::string()); }

    bool Ready() const { return !m_ca.empty(); }
    // A profile without values.
    void ClearProfile() const
    {
        std::filesystem::remove(m_folder.File("Config/Ravelo.ini"));
        AppProfile().SetPath(m_folder.File("Config/Ravelo.ini"));
    }
    int Port(const std::string& server) const
    {
        for (const auto& [name, port] : m_ports)
            if (name == server)
                return port;
        return 0;
    }
    // "https://127.0.0.1:<port>" of a server ("http://" for the plain one).
    std::string Base(const std::string& server = "good") const
    {
        return std::string(server == "http" ? "http" : "https") + "://127.0.0.1:" + std::to_string(Port(server));
    }
    std::string Host(const std::string& server = "good") const { return "127.0.0.1:" + std::to_string(Port(server)); }
    const std::string& CaFile() const { return m_ca; }
    const std::string& Folder() const { return m_folder.Path(); }

    // Online.ini beside the profile: the CA of the run and the given lines ("Key=value").
    void WriteSettings(const std::vector<std::string>& lines) const
    {
        std::string text = "[Online]\nCaFile=" + m_ca + "\n";
        for (const std::string& line : lines)
            text += line + "\n";
        WriteWholeFile(m_folder.File("Config/Online.ini"), text);
    }

    // A PATH whose xdg-open notes its arguments in the service's "opened.txt".
    std::string RecordingOpener() const
    {
        const std::string bin = m_folder.File("bin");
        std::filesystem::create_directories(bin);
        WriteWholeFile(bin + "/xdg-open",
                       "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_folder.File("opened.txt") + "'\n");
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        return bin + ":" + std::getenv("PATH");
    }
    std::string Opened() const { return ReadWholeFile(m_folder.File("opened.txt")); }

    bool Reply(const std::string& path, int status, const std::string& contentType, const std::string& body)
    {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Command("reply " + path + " " + std::to_string(status) + " " + contentType + " " +
                       Json::writeString(writer, Json::Value(body)));
    }
    // The path's whole reply as bytes (status line and headers included); the connection closes
    // after it.
    bool Raw(const std::string& path, const std::string& bytes)
    {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        std::string latin;  // each byte one character, so that any byte survives the JSON text
        for (const unsigned char c : bytes) {
            if (c < 0x80) {
                latin += static_cast<char>(c);
            } else {
                latin += static_cast<char>(0xC0 | (c >> 6));
                latin += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return Command("raw " + path + " " + Json::writeString(writer, Json::Value(latin)));
    }
    // A reply queued behind the path's earlier ones: each answers once, the last one stays.
    bool Then(const std::string& path, int status, const std::string& contentType, const std::string& body)
    {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Command("then " + path + " " + std::to_string(status) + " " + contentType + " " +
                       Json::writeString(writer, Json::Value(body)));
    }
    bool Stall(const std::string& path, int count) { return Command("stall " + path + " " + std::to_string(count)); }
    bool Release() { return Command("release"); }
    bool ClearScript() { return Command("clear"); }
    // Later records name which of these processes sent each request.
    bool WatchSenders(const std::vector<int>& pids)
    {
        std::string line = "senders";
        for (int pid : pids)
            line += " " + std::to_string(pid);
        return Command(line);
    }

    // The requests recorded so far (the service appends them to a file).
    const std::vector<SRecordedRequest>& Requests()
    {
        const std::string text = ReadWholeFile(m_certificates + "/requests.jsonl");
        for (size_t nl; (nl = text.find('\n', m_read)) != std::string::npos; m_read = nl + 1)
            Add(text.substr(m_read, nl - m_read));
        return m_requests;
    }
    // The requests from the index on (a test's own, after Mark).
    std::vector<SRecordedRequest> Since(size_t mark)
    {
        const std::vector<SRecordedRequest>& all = Requests();
        return std::vector<SRecordedRequest>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())),
                                             all.end());
    }
    size_t Mark() { return Requests().size(); }
    // Pumps the event loop until count requests are recorded.
    bool WaitRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
    {
        return PumpUntil([&] { return Requests().size() >= count; }, timeout);
    }

private:
    bool Command(const std::string& line)
    {
        return m_peer.Send(line) && !m_peer.WaitLine("done", std::chrono::milliseconds(20000)).empty();
    }
    std::string Certificates()
    {
        std::filesystem::create_directories(m_certificates);
        return m_certificates;
    }
    void Add(const std::string& line)
    {
        Json::Value value;
        std::istringstream in(line);
        in >> value;
        m_requests.push_back({value["server"].asString(), value["method"].asString(), value["path"].asString(),
                              value["headers"], value["body"].asString(), value["pid"].asInt(),
                              value["at"].asDouble()});
    }

    TempFolder m_folder;
    std::string m_certificates;
    ScriptPeer m_peer;
    std::string m_ca;
    std::vector<std::pair<std::string, int>> m_ports;
    std::vector<SRecordedRequest> m_requests;
    size_t m_read = 0;
};

// Every notification of a transfer as a line: "started", "status <code>", "complete <0|1>",
// "security <code>" (progress is counted, not listed).
class RecordingStatus : public CHttpConnStatus {
public:
    void OnStatus(int32_t code) override { m_events.push_back("status " + std::to_string(code)); }
    void OnProgress(uint32_t, uint32_t) override { ++m_progress; }
    void OnDownloadComplete(int32_t success) override
    {
        m_events.push_back("complete " + std::to_string(success));
        ++m_completions;
    }
    void OnDownloadStarted() override { m_events.push_back("started"); }
    void OnSecurityProblem(uint32_t code) override { m_events.push_back("security " + std::to_string(code)); }

    bool Has(const std::string& event) const
    {
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    std::vector<std::string> m_events;
    int m_progress = 0;
    int m_completions = 0;
};

// A suite's tests against one service (its certificates take a while to make), each seeing its
// own requests; the package gives the user agent.
class ServiceFixture : public ::testing::Test {
public:
    // One service for the suite: making its certificates takes a while.
    static void SetUpTestSuite()
    {
        OnlineTestApp();
        s_service = std::make_unique<OnlineTestService>();
    }
    static void TearDownTestSuite() { s_service.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_service.Ready());
        m_service.WriteSettings({});
        m_service.ClearProfile();
        ASSERT_TRUE(m_service.ClearScript());
        m_mark = m_service.Mark();
    }
    // This test's requests.
    std::vector<SRecordedRequest> Seen() { return m_service.Since(m_mark); }
    // Sends and pumps until the transfer completed.
    ::testing::AssertionResult Transfer(CHttpRequest& request, RecordingStatus& status, const std::string& url,
                                        CHttpForm* form, int post, const std::string& headers = {})
    {
        const int32_t result = request.Send(&status, url, form, post, headers);
        if (result < 0)
            return ::testing::AssertionFailure() << "not started: " << result;
        if (!PumpUntil([&] { return status.m_completions > 0; }))
            return ::testing::AssertionFailure() << "no completion";
        return ::testing::AssertionSuccess();
    }
    SRecordedRequest Last()
    {
        PumpUntil([&] { return !Seen().empty(); });
        const std::vector<SRecordedRequest> seen = Seen();
        return seen.empty() ? SRecordedRequest{} : seen.back();
    }

    CProductPackage m_package;
    PackageGuard m_packageGuard{&m_package};
    static inline std::unique_ptr<OnlineTestService> s_service;
    OnlineTestService& m_service = *s_service;
    size_t m_mark = 0;
};

}  // namespace ravelo::test
