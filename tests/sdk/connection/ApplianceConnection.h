#pragma once
// The fixture of the connection tests against the test appliance: an SDK object, the appliance on
// a free port and a recording connection registered on the SDK object; stderr is read from the
// start of the test.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/api/QueltoClientSDK.h"
#include "tests/sdk/support/PumpSdk.h"
#include "tests/sdk/support/RecordingConnection.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"

namespace ravelo::test {

class StateRecordingConnection : public RecordingConnection {
public:
    std::vector<int32_t> StatesSeen() const
    {
        std::vector<int32_t> states;
        for (const auto& h : hooks)
            if (h.rfind("state ", 0) == 0)
                states.push_back(std::stoi(h.substr(6)));
        return states;
    }
};

class SdkApplianceConnection : public testing::Test {
protected:
    void SetUp() override
    {
        appliance.emplace(certificates);
        ASSERT_TRUE(appliance->Started());
        sdk = std::make_unique<quelto::CQueltoClientSDK>("RaveloTest", nullptr);
        connection =
            static_cast<StateRecordingConnection*>(sdk->AddConnection(std::make_unique<StateRecordingConnection>()));
        ASSERT_NE(connection, nullptr);
        quelto::SetSdkLogToStderr(true);
        testing::internal::CaptureStderr();
        m_capturing = true;
    }
    void TearDown() override
    {
        Lines();
        sdk.reset();
    }

    bool Connect() { return connection->Connect("127.0.0.1", appliance->Port(), "operator", "secret"); }

    // Pumps the SDK object until the condition holds; false when it did not within the time.
    template <typename Condition>
    bool PumpUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return PumpSdkUntil(*sdk, done, timeout);
    }

    // Everything written to stderr since the test began; capturing ends with the first call.
    std::string Lines()
    {
        if (m_capturing) {
            m_lines += testing::internal::GetCapturedStderr();
            quelto::SetSdkLogToStderr(false);
            m_capturing = false;
        }
        return m_lines;
    }
    // What was written so far, capturing on.
    std::string Peek()
    {
        if (!m_capturing)
            return m_lines;
        m_lines += testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return m_lines;
    }

    TestCertificates certificates;
    EnvironmentGuard caFile{"QUELTO_CA_FILE", certificates.CaFile()};
    std::optional<TestAppliance> appliance;
    std::unique_ptr<quelto::CQueltoClientSDK> sdk;
    StateRecordingConnection* connection = nullptr;  // owned by the SDK object

private:
    bool m_capturing = false;
    std::string m_lines;
};

}  // namespace ravelo::test
