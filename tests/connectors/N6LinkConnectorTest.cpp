// The N6 link's connector against the stand-in N6 server (n6_test_server.py): the proof of the
// password, the exchange up to the geotriggers, refusals, reconnects, what the server may send
// wrong, and Stop wherever the link is.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "server/connectors/N6LinkJson.h"
#include "tests/connectors/N6TestServer.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// The connector's owner: every handed-over message and log item as a line of the journal.
class RecordingOwner : public CBaseModule {
public:
    // Binds the module as number 3, then replaces its two ways of sending. As the hooks are set
    // after Bind(), these are the ones in force when the connector sends. They are called from the
    // connection's thread as well as from the test's.
    RecordingOwner()
    {
        m_sent.Bind(*this, 3, 1, kTestComputer);
        ThreadSendMessage = [this](CMessage* m) {
            // Takes the message over at once, so it is freed on every way out, including the throw
            // below.
            std::unique_ptr<CMessage> owned(m);
            const std::string entry = DescribeHandover(*owned);
            {
                // The lock covers the marks alone and is released before the journal is touched.
                std::lock_guard<std::mutex> lock(m_marksMutex);
                m_marks.emplace_back(entry, owned->GetContext());
            }
            // The mark is stored before the line appears in the journal, so a test that has waited
            // for the line also finds its mark.
            journal.Add(entry);
            // The entry is noted before the throw, so the journal still shows the handover that
            // failed. The check for empty is needed because every text begins with the empty text,
            // and each handover would throw.
            if (!throwOn.empty() && entry.rfind(throwOn, 0) == 0)
                throw std::runtime_error("the owner failed");
            return true;
        };
        KernelSendMessage = [this](CMessage* m) {
            std::unique_ptr<CMessage> owned(m);
            // Log items are noted by their message text; anything else sent to the kernel is
            // dropped and reported as delivered.
            if (owned->GetType() == ADD_LOG)
                journal.Add("log " + ReadAddLog(*owned).GetMessage());
            return true;
        };
    }
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }

    // The lines that begin with one of the prefixes, in order.
    std::vector<std::string> Lines(const std::vector<std::string>& prefixes) const
    {
        std::vector<std::string> out;
        for (const std::string& e : journal.Entries())
            for (const std::string& p : prefixes)
                if (e.rfind(p, 0) == 0)
                    out.push_back(e);
        return out;
    }
    // The state changes and the connection records in one list, so a test can check their order
    // against each other.
    std::vector<std::string> States() const { return Lines({"state ", "record "}); }
    // Compares whole entries, unlike Lines(), which goes by the beginning.
    int Count(const std::string& entry) const
    {
        const std::vector<std::string> all = journal.Entries();
        return static_cast<int>(std::count(all.begin(), all.end(), entry));
    }
    // For an entry that is in the journal already and has to come once more: after one "state 5",
    // waiting for a count of 2 waits for the next connection. The count starts again when the
    // journal is cleared.
    bool WaitCount(const std::string& entry, int count, std::chrono::milliseconds timeout = 10s) const
    {
        return WaitUntil([&] { return Count(entry) >= count; }, timeout);
    }

    // Every handover so far as its line and its context.
    std::vector<std::pair<std::string, int64_t>> Marks() const
    {
        std::lock_guard<std::mutex> lock(m_marksMutex);
        return m_marks;
    }

    Journal journal;
    // A handover that begins with this throws (set before the link starts).
    std::string throwOn;

private:
    SentMessages m_sent;
    mutable std::mutex m_marksMutex;
    std::vector<std::pair<std::string, int64_t>> m_marks;  // guarded by m_marksMutex
};

// The proof the connector must send: the password's SHA-256 as hex text, the server's token
// appended, and the hex SHA-256 of that. The password itself never appears in the frame. The user
// name is escaped as JSON, so a quote or a backslash in it cannot break the text.
std::string AuthenticateText(const std::string& user, const std::string& password, const std::string& token)
{
    return "{\"authenticate\":{\"clientname\":\"N6LinkConnector\",\"user\":\"" + JsonStringContents(user) +
           "\",\"hash\":\"" + ComputeSha256Hex(ComputeSha256Hex(password) + token) + "\"}}";
}

// The connector is declared after the owner it points to, so it is destroyed first and still has
// an owner while it shuts down. Most tests use their own address index, which keeps their servers
// apart.
class N6LinkConnectorTest : public ::testing::Test {
protected:
    SConnectRequest Request(const std::string& host, const std::string& user, const std::string& password)
    {
        SConnectRequest r;
        r.hostName = host;
        r.hostAddress = "n6.example";
        r.userName = user;
        r.password = password;
        r.requestMaster = 1;
        // A value other than 0 or 1 on purpose: the record lines the tests expect show it as 1.
        r.allowN6ServerChanges = 5;
        return r;
    }
    // Connects to a server that accepts (user "timer", password "s3cret") and waits for streaming.
    std::unique_ptr<N6TestServer> Streaming(int index)
    {
        host = N6Address(index);
        auto server = std::make_unique<N6TestServer>(
            host, std::vector<std::string>{"--user", "timer", "--password", "s3cret", "--token", "tok"});
        // EXPECT rather than ASSERT, because the function returns a value. After a failure here
        // the test goes on and fails at its later waits.
        EXPECT_TRUE(server->Ready());
        connector.Connect(Request(host, "timer", "s3cret"));
        // Both ends are waited for: the server has seen the subscription and the owner has been
        // told state 5.
        EXPECT_FALSE(server->WaitLine("SUBSCRIBED", 10s).empty());
        EXPECT_TRUE(owner.journal.WaitFor("state 5", 10s));
        return server;
    }

    TestEnvironment env{CPackage::kProgramServer};
    RecordingOwner owner;
    N6LinkConnector connector{&owner};
    std::string host;
};

struct SCredentials {
    const char* user;
    const char* password;
};

TEST_F(N6LinkConnectorTest, TheProofOfThePasswordOpensTheStream)
{
    // An ordinary pair, an empty password, which is hashed like any other, and a user name with a
    // quote and a backslash together with a password holding a space and a character outside
    // ASCII.
    const SCredentials cases[] = {{"timer", "s3cret"}, {"timer", ""}, {"t\"i\\mer", "p\xC3\xA4ss word"}};
    int index = 0;
    for (const SCredentials& c : cases) {
        SCOPED_TRACE(c.user);
        owner.journal.Clear();
        host = N6Address(++index);
        // The host is part of the token, so the expected hash differs from round to round and a
        // proof kept from an earlier round would be refused.
        N6TestServer server(host, {"--user", c.user, "--password", c.password, "--token", "T0k-" + host});
        ASSERT_TRUE(server.Ready());
        connector.Connect(Request(host, c.user, c.password));
        EXPECT_EQ(server.WaitLine("FRAME {\"auth", 10s),
                  "FRAME " + AuthenticateText(c.user, c.password, "T0k-" + host));
        EXPECT_EQ(server.WaitLine("AUTH", 10s), "AUTH ok");
        // Two waits for the same prefix give two successive frames, so this also checks that the
        // configuration is asked for before the geotriggers are subscribed.
        EXPECT_EQ(server.WaitLine("FRAME", 10s), "FRAME {\"trackconfiguration\":{\"action\":\"get\"}}");
        EXPECT_EQ(server.WaitLine("FRAME", 10s), "FRAME {\"subscribe\":[\"geotrigger\"]}");
        ASSERT_TRUE(owner.journal.WaitFor("lines 2 1:Start:start 2:Finish:finish", 10s));
        // The record of the connection comes after state 3 and before state 5, so an owner that
        // sees state 5 already knows whom it is connected to.
        EXPECT_EQ(owner.States(), (std::vector<std::string>{
                                      "state 1",
                                      "state 3",
                                      "record " + host + "|n6.example|" + c.user + "|1|1",
                                      "state 5",
                                  }));
        connector.Stop();
        // 1000 is the WebSocket code for a normal closure: Stop says goodbye instead of dropping
        // the connection.
        EXPECT_EQ(server.WaitLine("CLOSED", 10s), "CLOSED 1000");
        EXPECT_EQ(owner.States().back(), "state 6");
        // The record is put back to its local default before state 6 is reported.
        EXPECT_EQ(owner.States()[owner.States().size() - 2], "record localhost|127.0.0.1||0|0");
        // The password must not show up in a handover or a log line. The empty one is left out
        // because an empty text is found in every line.
        for (const std::string& e : owner.journal.Entries())
            EXPECT_TRUE(std::string(c.password).empty() || e.find(c.password) == std::string::npos) << e;
    }
}

TEST_F(N6LinkConnectorTest, ARefusalEndsTheLinkUntilTheNextConnect)
{
    int index = 10;
    for (const char* answer : {"refuse", "garbage"}) {
        SCOPED_TRACE(answer);
        owner.journal.Clear();
        host = N6Address(++index);
        N6TestServer server(host, {"--password", "s3cret", "--answer", answer});
        ASSERT_TRUE(server.Ready());
        connector.Connect(Request(host, "timer", "s3cret"));
        ASSERT_TRUE(owner.journal.WaitFor("state 4", 10s));
        EXPECT_EQ(server.WaitLine("CLOSED", 10s), "CLOSED 1000");
        // No record and no state 5: a refused link never counts as connected.
        EXPECT_EQ(owner.States(), (std::vector<std::string>{"state 1", "state 3", "state 4"}));
        // The answer is compared as std::string because comparing two char pointers would compare
        // addresses, not texts.
        EXPECT_TRUE(owner.journal.Has(std::string("log ") + (answer == std::string("refuse")
                                                                 ? "Authentication failed"
                                                                 : "Authentication message parse failure")));
        // No second attempt of its own ...
        EXPECT_TRUE(server.WaitLine("OPEN", 1500ms).empty());
        // The state is still the refusal after the wait, so no timer has moved the link on.
        EXPECT_EQ(connector.GetState(), N6LinkConnector::kAuthenticationFailed);
        // ... but a connect request right away is not lost.
        connector.Connect(Request(host, "timer", "s3cret"));
        EXPECT_EQ(server.WaitLine("OPEN", 10s), "OPEN");
        // The first refusal's "state 4" is still in the journal, hence a count of 2.
        EXPECT_TRUE(owner.WaitCount("state 4", 2));
        connector.Stop();
    }
}

TEST_F(N6LinkConnectorTest, AClosedStreamReconnectsAfterASecond)
{
    std::unique_ptr<N6TestServer> server = Streaming(20);
    // Drops the lines of the first connection, so the states below begin with its end.
    owner.journal.Clear();
    ASSERT_TRUE(server->Send("close"));
    ASSERT_EQ(server->WaitLine("CLOSED", 10s), "CLOSED 1000");
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(owner.journal.WaitFor("state 7", 10s));
    const auto waited = std::chrono::steady_clock::now() - closed;
    // The clock starts when the server's CLOSED line has been read, a little after the close
    // itself. The lower bound therefore leaves 100 ms of the second as slack.
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
    EXPECT_EQ(server->WaitLine("OPEN", 10s), "OPEN");
    ASSERT_TRUE(owner.WaitCount("state 5", 1));
    // The record falls back to its default as soon as the stream is gone, and state 7 marks the
    // new attempt after the pause. State 1 is missing because no new Connect was asked for.
    EXPECT_EQ(owner.States(), (std::vector<std::string>{
                                  "record localhost|127.0.0.1||0|0",
                                  "state 7",
                                  "state 3",
                                  "record " + host + "|n6.example|timer|1|1",
                                  "state 5",
                              }));
    connector.Stop();
}

// Stop and the next connect end the mark of what a connection handed over, so that the owner drops
// whatever of it it has not taken yet; the stop's own messages and the new connection's are marked
// as the connector's own.
TEST_F(N6LinkConnectorTest, WhatAnEndedConnectionHandedOverIsNoLongerItsOwn)
{
    std::unique_ptr<N6TestServer> server = Streaming(60);
    ASSERT_TRUE(owner.journal.WaitFor("lines 2 1:Start:start 2:Finish:finish", 10s));
    // Asks the connector about a bare message that carries just the mark, so the answer depends on
    // the mark and not on what was handed over.
    const auto own = [&](int64_t mark) {
        CMessage m(N6_LINK_STATE, 0, 0, 0);
        m.SetContext(mark);
        return connector.IsOwnMessage(m);
    };
    // A copy taken while the stream is up; its size later divides the first connection's entries
    // from those of the stop.
    const std::vector<std::pair<std::string, int64_t>> streamed = owner.Marks();
    for (const auto& [entry, mark] : streamed)
        EXPECT_TRUE(own(mark)) << entry;

    connector.Stop();
    const std::vector<std::pair<std::string, int64_t>> stopped = owner.Marks();
    ASSERT_GT(stopped.size(), streamed.size());
    EXPECT_EQ(stopped.back().first, "state 6");
    // With five entries streamed, indices 0 to 4 must have lost their mark, while everything from
    // index 5 on, the stop's own messages, must still be accepted.
    for (size_t i = 0; i < stopped.size(); ++i)
        EXPECT_EQ(own(stopped[i].second), i >= streamed.size()) << stopped[i].first;

    connector.Connect(Request(host, "timer", "s3cret"));
    ASSERT_TRUE(owner.WaitCount("state 5", 2));
    // Connecting again ends the stop's mark too, so a late "state 6" cannot be taken for news of
    // the new connection.
    EXPECT_FALSE(own(stopped.back().second));
    EXPECT_TRUE(own(owner.Marks().back().second)) << owner.Marks().back().first;
    connector.Stop();
}

struct SServerMessage {
    const char* name;
    std::string text;
    std::vector<std::string> journal;  // lines the owner gets (handed over or logged)
    std::vector<std::string> frames;   // what the connector answers
};

TEST_F(N6LinkConnectorTest, WhatTheServerSendsWrongIsLoggedAndTheStreamStays)
{
    std::unique_ptr<N6TestServer> server = Streaming(30);
    const std::string lines =
        R"({\"lines\":[{\"id\":1,\"name\":\"A\",\"type\":\"t\"},)"
        R"({\"id\":\"2\",\"name\":\"B\",\"type\":\"t\"},{\"id\":3,\"name\":\"C\",\"type\":\"t\"}]})";
    // Most cases expect one log line and no answer. "PING" gets no pong, so the word is matched by
    // case. The largest time, 2^64 - 1, must come through undamaged, and the id -9 arrives as
    // 4294967287, which is 2^32 - 9. After the bad line the connector still subscribes.
    const SServerMessage cases[] = {
        {"msg as a string", R"({"msg":"11"})", {"log Parse failure"}, {}},
        {"negative msg", R"({"msg":-11})", {"log Parse failure"}, {}},
        {"no JSON", "hello", {"log Parse failure"}, {}},
        {"unknown id", R"({"msg":12,"x":1})", {}, {}},
        {"client list", R"({"msg":23,"clients":[]})", {}, {}},
        {"error", R"({"msg":21})", {"log Server error"}, {}},
        {"subscribe not an array", R"({"msg":27,"subscribe":{}})", {"log Subscribe message parse failure"}, {}},
        {"ping", R"({"msg":37,"server":"ping"})", {}, {"FRAME {\"server\":\"pong\"}"}},
        {"PING", R"({"msg":37,"server":"PING"})", {}, {}},
        {"welcome without token", R"({"msg":14,"welcome":{}})", {"log Welcome message parse failure"}, {}},
        {"negative time",
         R"({"msg":11,"geotrigger":{"time":-1,"id":9,"geoline":2,"name":"L"}})",
         {"log GeoTrigger message parse failure"},
         {}},
        {"fractional time",
         R"({"msg":11,"geotrigger":{"time":2.5,"id":9,"geoline":2,"name":"L"}})",
         {"log GeoTrigger message parse failure"},
         {}},
        {"no name",
         R"({"msg":11,"geotrigger":{"time":5,"id":9,"geoline":2}})",
         {"log GeoTrigger message parse failure"},
         {}},
        {"largest time",
         R"({"msg":11,"geotrigger":{"time":18446744073709551615,"id":-9,"geoline":2,"name":"L"}})",
         {"geo 2 4294967287 L 18446744073709551615"},
         {}},
        {"info not JSON",
         R"({"msg":20,"trackconfiguration":{"info":"nope"}})",
         {"log TrackConfig message parse failure"},
         {}},
        {"one bad line",
         R"({"msg":20,"trackconfiguration":{"info":")" + lines + "\"}}",
         {"lines 2 1:A:t 3:C:t"},
         {"FRAME {\"subscribe\":[\"geotrigger\"]}"}},
    };
    for (const SServerMessage& c : cases) {
        SCOPED_TRACE(c.name);
        owner.journal.Clear();
        // Remembers how much the server has already reported, so pongs of earlier cases are not
        // counted.
        const size_t seen = server->Seen().size();
        ASSERT_TRUE(server->Command("send " + c.text));
        // The pong of a ping after it shows that the connector has handled the message.
        ASSERT_TRUE(server->Command("ping"));
        const std::string pong = "FRAME {\"server\":\"pong\"}";
        // The pongs the case expects plus the one for the closing ping: 2 for the "ping" case, 1
        // for the others.
        const size_t pongs = static_cast<size_t>(std::count(c.frames.begin(), c.frames.end(), pong)) + 1;
        ASSERT_TRUE(server->WaitCount(pong, pongs, seen, 10s));
        std::vector<std::string> frames;
        size_t counted = 0;
        for (size_t i = seen; i < server->Seen().size() && counted < pongs; ++i) {
            const std::string& line = server->Seen()[i];
            if (line.rfind("FRAME", 0) != 0)
                continue;
            counted += line == pong ? 1 : 0;
            // The last pong belongs to the closing ping and is left out. In the "ping" case the
            // first pong is kept and the second ends the loop.
            if (counted < pongs)
                frames.push_back(line);
        }
        EXPECT_EQ(frames, c.frames);
        // State and record lines are compared as well, so a message that made the connection drop
        // would fail its case.
        EXPECT_EQ(owner.Lines({"log ", "geo ", "lines ", "state ", "record "}), c.journal);
    }
    EXPECT_EQ(connector.GetState(), N6LinkConnector::kStreaming);
    connector.Stop();
}

TEST_F(N6LinkConnectorTest, AFrameOverOneMebibyteEndsTheConnection)
{
    std::unique_ptr<N6TestServer> server = Streaming(40);
    owner.journal.Clear();
    // The filler alone is 1048576 bytes, so the JSON around it takes the frame over the limit.
    // Message 23 is otherwise ignored, which leaves the size as the reason for the close.
    ASSERT_TRUE(server->Send("send {\"msg\":23,\"x\":\"" + std::string(1 << 20, 'a') + "\"}"));
    // 1009 is the WebSocket code for a message that is too big. The link then retries as after any
    // lost stream.
    EXPECT_EQ(server->WaitLine("CLOSED", 10s), "CLOSED 1009");
    EXPECT_TRUE(owner.journal.WaitFor("state 7", 10s));
    EXPECT_EQ(server->WaitLine("OPEN", 10s), "OPEN");
    connector.Stop();
}

TEST_F(N6LinkConnectorTest, AnExceptionInTheConnectionThreadReportsTheLinkDown)
{
    // Set before Connect, as the connection's thread reads it without a lock. The throw comes when
    // the track's lines are handed over, which is after state 5.
    owner.throwOn = "lines ";
    host = N6Address(45);
    N6TestServer server(host, {"--password", "s3cret"});
    ASSERT_TRUE(server.Ready());
    connector.Connect(Request(host, "timer", "s3cret"));
    EXPECT_EQ(server.WaitLine("OPEN", 10s), "OPEN");
    ASSERT_TRUE(owner.journal.WaitFor("log Connection thread stopped", 10s));
    EXPECT_TRUE(owner.journal.Has("log Standard exception"));
    // The owner is not left believing in a live link: after the exception the record is reset and
    // state 2 follows.
    EXPECT_EQ(owner.States(), (std::vector<std::string>{
                                  "state 1",
                                  "state 3",
                                  "record " + host + "|n6.example|timer|1|1",
                                  "state 5",
                                  "record localhost|127.0.0.1||0|0",
                                  "state 2",
                              }));
    EXPECT_EQ(connector.GetState(), N6LinkConnector::kConnectFailed);
    // Unlike a closed stream, a failed thread starts no attempt of its own; it takes the Connect
    // below.
    EXPECT_TRUE(server.WaitLine("OPEN", 1500ms).empty());
    owner.throwOn.clear();
    connector.Connect(Request(host, "timer", "s3cret"));
    EXPECT_TRUE(owner.WaitCount("state 5", 2));
    connector.Stop();
}

// The port is fixed: a host text that would bring a port, a path or more of a URL of its own is
// no host. Each attempt fails as a connection the library cannot make and is retried a second
// later, and nothing reaches the port the text names.
TEST_F(N6LinkConnectorTest, AHostTextWithMoreThanAHostFailsAtEveryAttempt)
{
    const std::string address = N6Address(60);
    // Non-blocking, so that the accept() below returns at once when nobody has connected.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ASSERT_EQ(::inet_pton(AF_INET, address.c_str(), &at.sin_addr), 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    // The port was left at 0 for bind, so the system picked a free one; getsockname reads it back
    // for the host texts.
    socklen_t length = sizeof at;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const std::string port = std::to_string(ntohs(at.sin_port));

    // The address with a port, a path, a query and a user name added. Put unchecked into a URL,
    // the first would lead to the listener's port.
    const std::string hosts[] = {address + ":" + port, address + "/" + port, address + "?x", "user@" + address};
    for (const std::string& text : hosts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(N6LinkUrl(text), "");
        DebugPrintCapture debug;
        owner.journal.Clear();
        connector.Connect(Request(text, "timer", "s3cret"));
        // Counts the attempts by the line that each failed one prints, compared in full.
        const auto failures = [&] {
            size_t n = 0;
            for (const std::string& line : debug.Texts())
                n += line == "RunWsThread() --> get_connection() error: the host name does not form a valid URL\n";
            return n;
        };
        EXPECT_TRUE(WaitUntil([&] { return failures() >= 2; }, 10s)) << "the first attempt and the retry";
        connector.Stop();
        const std::vector<std::string> states = owner.States();
        // Guards the range of two taken below.
        ASSERT_GE(states.size(), 2u);
        // The link goes from 1 straight to 7, without the state 2 of an address that refuses the
        // connection. Further retries may add more states, so the first two are compared.
        EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 2),
                  (std::vector<std::string>{"state 1", "state 7"}));
        const int accepted = ::accept(listener, nullptr, nullptr);
        EXPECT_LT(accepted, 0) << "a connection reached port " << port;
        if (accepted >= 0)
            ::close(accepted);
    }
    ::close(listener);
    // A plain name and a plain address both get the fixed port.
    EXPECT_EQ(N6LinkUrl("n6.example"), "ws://n6.example:23456");
    EXPECT_EQ(N6LinkUrl(address), "ws://" + address + ":23456");
}

TEST_F(N6LinkConnectorTest, StopEndsTheLinkWhereverItIs)
{
    // Never started: only the state.
    connector.Stop();
    EXPECT_EQ(owner.States(), (std::vector<std::string>{"state 6"}));

    // Between two attempts at an address where nobody listens.
    owner.journal.Clear();
    connector.Connect(Request(N6Address(50), "timer", ""));
    ASSERT_TRUE(owner.journal.WaitFor("state 2", 10s));
    auto start = std::chrono::steady_clock::now();
    connector.Stop();
    // Well below the pause of a second between attempts, so Stop has to interrupt that pause and
    // not sit it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
    // Watches for longer than the pause, so an attempt that outlived Stop would show up as state
    // 7.
    EXPECT_TRUE(WaitUntil([&] { return owner.Count("state 7") > 0; }, 1500ms) == false);
    EXPECT_EQ(owner.States(), (std::vector<std::string>{"state 1", "state 2", "state 6"}));

    // During an opening handshake that the peer never answers.
    owner.journal.Clear();
    const std::string silent = N6Address(51);
    // Nobody ever calls accept() on this socket. The system completes the TCP connection from the
    // backlog, but the WebSocket handshake gets no answer, which keeps the connector waiting in
    // it.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    // It has to be the connector's fixed port, or the attempt would be refused instead of hanging.
    at.sin_port = htons(23456);
    ASSERT_EQ(::inet_pton(AF_INET, silent.c_str(), &at.sin_addr), 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    connector.Connect(Request(silent, "timer", ""));
    // Stop must find the thread already running, so the test waits for its log line first.
    ASSERT_TRUE(owner.journal.WaitFor("log Connection thread started", 10s));
    start = std::chrono::steady_clock::now();
    connector.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(owner.States().back(), "state 6");
    EXPECT_EQ(connector.GetState(), N6LinkConnector::kStopped);
    ::close(listener);
}

}  // namespace
}  // namespace ravelo::test
