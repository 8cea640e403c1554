#pragma once
// The bench of a module client's tests: an SDK object with one stream connection to the Python
// test appliance and one context bound by BindService. What the appliance sends to the context
// goes to the module client under test (the handler); the client's sender (Sender()) sends through
// SendToContext. The test thread pumps the SDK object.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/EDSClient.h"
#include "sdk/core/SDKConnection.h"
#include "sdk/core/SdkLog.h"
#include "sdk/objects/MessageSink.h"
#include "tests/sdk/support/PumpSdk.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"

namespace ravelo::test {

class ModuleBench {
public:
    using Handler = std::function<void(std::unique_ptr<quelto::CMessage>)>;
    static constexpr uint32_t kContextId = 1;

    // The connection of the bench: context data to the handler; the rest is not the bench's.
    class Connection : public quelto::CSDKConnection {
    public:
        Handler handler;
        bool bound = false;
        uint16_t level = 0;

        void OnConnectionMessage(quelto::CMessage* message) override { delete message; }

    protected:
        void OnContextMessage(uint32_t, quelto::CMessage* message) override
        {
            std::unique_ptr<quelto::CMessage> owned(message);
            if (handler)
                handler(std::move(owned));
        }
        void OnServiceBound(uint32_t, uint32_t, uint16_t boundLevel, int64_t) override
        {
            bound = true;
            level = boundLevel;
        }
    };

    // The module client's sending queue: every message goes to the bench's context.
    class Sender : public quelto::CBaseMessageQueue {
    public:
        explicit Sender(ModuleBench& bench) : m_bench(bench) {}
        void Push(quelto::CMessage* message) override
        {
            if (m_bench.m_connection == nullptr) {
                delete message;
                return;
            }
            m_bench.m_connection->SendToContext(m_bench.m_context, message);
        }
        uint64_t GetQueuedBytes() override { return 0; }

    private:
        ModuleBench& m_bench;
    };

    // Connects, logs in as "operator" and binds the context; Ready() says whether all of it came.
    ModuleBench() : m_appliance(m_certificates), m_sdk("ModuleBench", nullptr)
    {
        if (!m_appliance.Started())
            return;
        m_connection = static_cast<Connection*>(m_sdk.AddConnection(std::make_unique<Connection>()));
        if (m_connection == nullptr)
            return;
        m_connection->Connect("127.0.0.1", m_appliance.Port(), "operator", "secret");
        if (!PumpUntil([&] { return m_connection->IsAuthenticated(); }))
            return;
        m_connection->BindService(true, m_context);
        m_ready = PumpUntil([&] { return m_connection->bound; });
    }

    // The same for the clients that send into a message sink.
    class Sink : public quelto::CMessageSink {
    public:
        explicit Sink(Sender& sender) : m_sender(sender) {}
        void SendMessage(quelto::CMessage* message) override { m_sender.Push(message); }

    private:
        Sender& m_sender;
    };

    bool Ready() const { return m_ready; }
    quelto::CQueltoClientSDK& Sdk() { return m_sdk; }
    Connection& GetConnection() { return *m_connection; }
    quelto::CEDSClient& Context() { return m_context; }
    quelto::CBaseMessageQueue& GetSender() { return m_sender; }
    quelto::CMessageSink& GetSink() { return m_sink; }
    TestAppliance& Appliance() { return m_appliance; }
    void SetHandler(Handler handler) { m_connection->handler = std::move(handler); }

    // Pumps the SDK object until the condition holds; false when it did not within the time.
    template <typename Condition>
    bool PumpUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return PumpSdkUntil(m_sdk, done, timeout);
    }

private:
    TestCertificates m_certificates;
    EnvironmentGuard m_env{"QUELTO_CA_FILE", m_certificates.CaFile()};
    TestAppliance m_appliance;
    quelto::CQueltoClientSDK m_sdk;
    Connection* m_connection = nullptr;  // owned by the SDK object
    quelto::CEDSClient m_context{kContextId};
    Sender m_sender{*this};
    Sink m_sink{m_sender};
    bool m_ready = false;
};

}  // namespace ravelo::test
