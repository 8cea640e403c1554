// The socket thread on loopback: TLS verification against the CA of QUELTO_CA_FILE, failed
// connects, host names resolved at once, closing.
#include <gtest/gtest.h>

#include "sdk/core/SdkLog.h"
#include "sdk/core/ZTLSocketLayer.h"
#include "tests/sdk/support/StreamEvents.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TestPorts.h"

namespace quelto {
namespace {

using ravelo::test::Journal;

// What the socket thread reports of each socket, as journal lines; requests open and close.
class RecordingDelegate : public CZTLSocketServerDelegate, public CZTLSocketDelegate {
public:
    enum { kOpen = 1000, kClose = 1001 };

    void HandleRequest(CZTLSocketServer& server, CMessage* message) override
    {
        std::unique_ptr<CMessage> request(message);
        uint32_t id = 0;
        std::string host;
        uint16_t port = 0;
        uint8_t secure = 0;
        request->Read(id).Read(host).Read(port).Read(secure);
        if (request->GetId() == kOpen) {
            CZTLSocketInterface* socket = server.OpenConnection(id, secure != 0, host, port);
            journal.Add(socket != nullptr ? "Returned" : "Refused");
        } else if (request->GetId() == kClose) {
            journal.Add(server.CloseConnection(id) ? "CloseFound" : "CloseMissing");
        }
    }
    void OnSocketCreated(CZTLSocketServer&, CZTLSocketInterface& socket) override { socket.SetDelegate(this); }
    void OnSocketRemoved(CZTLSocketServer&, CZTLSocketInterface& socket) override
    {
        journal.Add("Removed");
        socket.SetDelegate(nullptr);
    }
    void OnTimer(CZTLSocketServer&, int64_t, uint64_t) override {}

    void OnTryOpen(CZTLSocketInterface&) override { journal.Add("TryOpen"); }
    void OnOpened(CZTLSocketInterface&) override { journal.Add("Opened"); }
    void OnFailed(CZTLSocketInterface& socket) override
    {
        journal.Add("Failed");
        lastError = socket.GetLastError();
    }
    void OnSSLFailed(CZTLSocketInterface&, int32_t code, const char* text) override
    {
        journal.Add("SSLFailed");
        sslText = text;
    }
    void OnClosed(CZTLSocketInterface&) override { journal.Add("Closed"); }
    void OnData(CZTLSocketInterface&, CMessage* message) override { delete message; }

    Journal journal;
    std::atomic<int32_t> lastError{0};
    std::string sslText;  // written on the socket thread before "SSLFailed" is journalled
};

class SdkSocket : public testing::Test {
protected:
    void Start() { m_layer.Start(m_owner, &m_delegate, 0, 0x100); }
    void Open(uint32_t id, const std::string& host, uint16_t port, bool secure = true)
    {
        auto* request = new CMessage(RecordingDelegate::kOpen);
        request->Write(id).Write(host).Write(port).Write(static_cast<uint8_t>(secure ? 1 : 0));
        m_layer.Post(request);
    }
    void Close(uint32_t id)
    {
        auto* request = new CMessage(RecordingDelegate::kClose);
        request->Write(id);
        m_layer.Post(request);
    }
    std::vector<std::string> Callbacks() const
    {
        std::vector<std::string> kept;
        for (const auto& e : m_delegate.journal.Entries())
            if (e != "Returned")
                kept.push_back(e);
        return kept;
    }

    ravelo::test::TestCertificates m_certificates;
    ravelo::test::EnvironmentGuard m_env{"QUELTO_CA_FILE", m_certificates.CaFile()};
    CZTLMessageQueue m_owner;
    RecordingDelegate m_delegate;
    CZTLSocketLayer m_layer;
};

TEST_F(SdkSocket, TrustedApplianceOpensAndCloseConnectionReportsIt)
{
    ravelo::test::TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    Open(4, "127.0.0.1", appliance.Port());
    ASSERT_TRUE(m_delegate.journal.WaitFor("Opened"));
    EXPECT_TRUE(appliance.WaitNamed("connected").has_value());
    Close(4);
    ASSERT_TRUE(m_delegate.journal.WaitFor("CloseFound"));
    ravelo::test::StreamEvents events(m_owner);
    const auto* closed = events.Wait(STREAM_EVENT_CLOSED);
    ASSERT_NE(closed, nullptr);
    uint32_t id = 0;
    closed->message->Read(id);
    EXPECT_EQ(id, 4u);
    EXPECT_EQ(Callbacks(), (std::vector<std::string>{"TryOpen", "Opened", "Removed", "CloseFound"}));
    EXPECT_TRUE(appliance.WaitNamed("closed").has_value());
}

TEST_F(SdkSocket, UntrustedCertificateIsRefused)
{
    ravelo::test::TestAppliance stranger(m_certificates, false);
    ASSERT_TRUE(stranger.Started());
    Start();
    Open(1, "127.0.0.1", stranger.Port());
    ASSERT_TRUE(m_delegate.journal.WaitFor("Removed"));
    EXPECT_EQ(Callbacks(), (std::vector<std::string>{"TryOpen", "SSLFailed", "Closed", "Removed"}));
    EXPECT_EQ(m_delegate.sslText, "unable to get local issuer certificate");
}

TEST_F(SdkSocket, WithoutCaFileNoApplianceIsTrusted)
{
    m_env.Unset("QUELTO_CA_FILE");
    ravelo::test::TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    Start();
    Open(1, "127.0.0.1", appliance.Port());
    ASSERT_TRUE(m_delegate.journal.WaitFor("Removed"));
    const std::string lines = testing::internal::GetCapturedStderr();
    SetSdkLogToStderr(false);
    EXPECT_EQ(Callbacks(), (std::vector<std::string>{"TryOpen", "SSLFailed", "Closed", "Removed"}));
    EXPECT_NE(lines.find("[SDK] No CA certificate (QUELTO_CA_FILE is not set)"), std::string::npos) << lines;
}

TEST_F(SdkSocket, ClosedPortFailsAndIsSweptAway)
{
    const uint16_t port = ravelo::test::FreePort();
    Start();
    Open(2, "127.0.0.1", port);
    ASSERT_TRUE(m_delegate.journal.WaitFor("Removed"));
    EXPECT_EQ(Callbacks(), (std::vector<std::string>{"TryOpen", "Failed", "Removed"}));
    EXPECT_NE(m_delegate.lastError.load(), 0);
    // The id is free again: a second attempt is a new socket.
    Open(2, "127.0.0.1", port);
    ASSERT_TRUE(ravelo::test::WaitUntil([&] { return Callbacks().size() == 6; }));
}

TEST_F(SdkSocket, LocalNamesAreResolvedAtOnce)
{
    struct Case {
        const char* host;
        bool atOnce;
    };
    const Case cases[] = {{"box1.local", true},  {"box1.local.", true}, {"ab.local", true}, {"a.local", false},
                          {"BOX1.LOCAL", false}, {"box1.lan", false},   {"local", false},   {"x.localhost", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CZTLSocket::ResolvesAtOnce(c.host), c.atOnce) << c.host;
    // The system resolver answers before OpenConnection returns: the failure comes first.
    Start();
    SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    Open(3, "no-such-appliance.local", 443);
    ASSERT_TRUE(m_delegate.journal.WaitFor("Removed"));
    const std::string lines = testing::internal::GetCapturedStderr();
    SetSdkLogToStderr(false);
    const auto entries = m_delegate.journal.Entries();
    EXPECT_EQ(entries, (std::vector<std::string>{"Failed", "Returned", "Removed"}));
    EXPECT_NE(lines.find("[SDK] DNS error on socket 3: "), std::string::npos) << lines;
}

TEST_F(SdkSocket, SecondOpenWhileConnectedIsRefused)
{
    ravelo::test::TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    Open(5, "127.0.0.1", appliance.Port());
    ASSERT_TRUE(m_delegate.journal.WaitFor("Opened"));
    Open(5, "127.0.0.1", appliance.Port());
    ASSERT_TRUE(m_delegate.journal.WaitFor("Refused"));
}

}  // namespace
}  // namespace quelto
