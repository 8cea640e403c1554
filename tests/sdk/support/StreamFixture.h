#pragma once
// The SDK's side of an appliance stream in a test: the socket layer with the stream delegate, its
// owner queue read by the test thread, the certificates of the run and the CA setting.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sdk/core/EDSSocketLayer.h"
#include "tests/sdk/support/StreamEvents.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"

namespace ravelo::test {

// The established event's fields.
struct SEstablished {
    std::string name;
    uint32_t address = 0;
    uint64_t mac = 0;
    uint32_t version = 0;
    uint8_t flag = 0;
    uint32_t protocol = 0;
    int64_t validFrom = 0;
    int64_t validUntil = 0;
    std::string account;

    uint16_t Level() const
    {
        return static_cast<uint16_t>(static_cast<uint8_t>(account[4]) | static_cast<uint8_t>(account[5]) << 8);
    }
    static SEstablished Of(quelto::CMessage& m)
    {
        SEstablished e;
        e.account.resize(quelto::kAccountBlockSize);
        m.Rewind();
        m.Read(e.name)
            .Read(e.address)
            .Read(e.mac)
            .Read(e.version)
            .Read(e.flag)
            .Read(e.protocol)
            .Read(e.validFrom)
            .Read(e.validUntil);
        m.ReadBlock(e.account.data(), e.account.size());
        return e;
    }
};

class StreamFixture : public testing::Test {
protected:
    void Start(const std::string& clientName = "RaveloTest")
    {
        m_layer = std::make_unique<quelto::CEDSSocketLayer>();
        m_layer->Start(clientName, m_owner, 0, quelto::kStreamEventBase);
    }
    void Connect(uint32_t id, uint16_t port, const std::string& user = "operator",
                 const std::string& password = "secret")
    {
        m_layer->PostConnect(id, "127.0.0.1", port, user, password);
    }
    // Connects and waits for the established event; its fields, or nothing.
    std::optional<SEstablished> Establish(uint32_t id, uint16_t port)
    {
        Connect(id, port);
        const SStreamEvent* e = m_events.Wait(quelto::STREAM_EVENT_ESTABLISHED);
        if (e == nullptr)
            return std::nullopt;
        return SEstablished::Of(*e->message);
    }

    TestCertificates m_certificates;
    EnvironmentGuard m_env{"QUELTO_CA_FILE", m_certificates.CaFile()};
    quelto::CZTLMessageQueue m_owner;
    StreamEvents m_events{m_owner};
    std::unique_ptr<quelto::CEDSSocketLayer> m_layer;
};

}  // namespace ravelo::test
