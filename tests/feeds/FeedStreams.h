#pragma once
// A test module that owns a Strevon and a multiloop stream, each enabled on
// a free loopback port with its COM port (COM1, COM2) on one end of a socat
// pseudo-terminal pair.

#include <algorithm>
#include <memory>
#include <string>

#include "FeedTestSupport.h"
#include "server/feeds/OutputStreamMLFeed.h"
#include "server/feeds/OutputStreamStrevon.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {

// A status block, read back.
struct SClientStatus {
    uint32_t address = 0;
    uint32_t handle = 0;
    uint32_t queued = 0;
    uint32_t sent = 0;
    uint32_t rate = 0;
};
struct SStreamStatus {
    uint32_t serialPort = 0;
    uint32_t serialQueued = 0;
    uint32_t serialWritten = 0;
    uint32_t serialRate = 0;
    std::vector<SClientStatus> clients;
};

inline SStreamStatus ReadStatus(COutputStream& stream)
{
    CTTBuffer buffer(256);
    stream.WriteStatus(buffer);
    buffer.Rewind();
    SStreamStatus status;
    uint32_t count = 0;
    buffer.Read(status.serialPort).Read(status.serialQueued).Read(status.serialWritten).Read(status.serialRate);
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        SClientStatus c;
        std::string name;
        uint32_t reserved = 0;
        buffer.ReadText(name).Read(reserved).Read(c.address).Read(c.handle).Read(c.queued).Read(c.sent).Read(c.rate);
        status.clients.push_back(c);
    }
    return status;
}

// More than the pseudo-terminals and socat hold, so that the writer waits
// for the line while the test queues.
inline const std::string kFiller(1 << 20, 'f');

// Queues the filler under key 0 and waits until the writer is busy with it.
inline void MakeLineBusy(CDFSerialPort& port)
{
    const uint32_t before = port.GetWrittenBytes();
    port.Queue(0, 0, kFiller);
    ASSERT_TRUE(WaitUntil([&] { return port.GetWaitingBytes() == 0; }));
    ASSERT_LT(port.GetWrittenBytes() - before, kFiller.size()) << "the line should still be busy";
}

class FeedStreamsTest : public FeedTest {
protected:
    void SetUp() override
    {
        FeedTest::SetUp();
        m_firstPort = FreeTcpPorts(4);
        ASSERT_NE(m_firstPort, 0);
        m_strevonPty = std::make_unique<PtyPair>(m_folder, "com1");
        m_multiloopPty = std::make_unique<PtyPair>(m_folder, "com2");
        ASSERT_TRUE(m_strevonPty->Ready() && m_multiloopPty->Ready()) << "socat pty pairs";
        m_module.Set("SerialDevices/COM1", m_strevonPty->Device());
        m_module.Set("SerialDevices/COM2", m_multiloopPty->Device());
        Configure("Strevon", 1, StrevonPort());
        Configure("Multiloop", 2, MultiloopPort());
        m_strevon = std::make_unique<COutputStreamStrevon>(m_module, "DataFeed", "Strevon", 50000);
        m_multiloop = std::make_unique<COutputStreamMLFeed>(m_module, "DataFeed", "Multiloop", 50003);
        m_strevon->LoadSettings();
        m_multiloop->LoadSettings();
        ASSERT_TRUE(WaitUntil(
            [this] { return m_strevon->GetServer().IsListening() && m_multiloop->GetServer().IsListening(); }));
        ASSERT_TRUE(m_strevon->GetSerialPort().IsOpen() && m_multiloop->GetSerialPort().IsOpen());
    }
    void TearDown() override
    {
        m_strevon.reset();
        m_multiloop.reset();
        m_strevonPty.reset();
        m_multiloopPty.reset();
        FeedTest::TearDown();
    }

    void Configure(const std::string& feed, int comPort, uint16_t tcpPort)
    {
        m_module.Set(feed + "/Enable", "1");
        m_module.Set(feed + "/ComPort", std::to_string(comPort));
        m_module.Set(feed + "/TCPIPPort", std::to_string(tcpPort));
    }
    uint16_t StrevonPort() const { return m_firstPort; }
    uint16_t MultiloopPort() const { return static_cast<uint16_t>(m_firstPort + 1); }
    // Two more free ports for tests that move a server.
    uint16_t SparePort(int i) const { return static_cast<uint16_t>(m_firstPort + 2 + i); }

    std::unique_ptr<ScriptPeer> Clients(uint16_t port, int count, int stalled = 0)
    {
        auto clients = StartHelper({"python3", HelperPath("feed_clients.py"), std::to_string(port),
                                    std::to_string(count), std::to_string(stalled)});
        EXPECT_EQ(clients->ReadLine(), "connected " + std::to_string(count));
        return clients;
    }

    // Clients of the stream on its port, let in once the server holds them
    // (at most one over its limit), so that what the test sends reaches them.
    std::unique_ptr<ScriptPeer> ServedClients(COutputStream& stream, int count, int stalled = 0)
    {
        auto clients = Clients(stream.GetServer().GetListeningPort(), count, stalled);
        AdmitClients(stream, static_cast<size_t>(std::min(count, COutputStream::kClientLimit + 1)));
        return clients;
    }

    CFeedTestModule m_module;
    uint16_t m_firstPort = 0;
    std::unique_ptr<PtyPair> m_strevonPty;
    std::unique_ptr<PtyPair> m_multiloopPty;
    std::unique_ptr<COutputStreamStrevon> m_strevon;
    std::unique_ptr<COutputStreamMLFeed> m_multiloop;
};

}  // namespace ravelo::test
