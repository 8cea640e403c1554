#pragma once
// A stream connection (one the SDK object can register) whose hooks are recorded in order, for tests that feed it stream events or
// drive it against the test appliance; and the SDK's diagnostic lines of a piece of code.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/core/SDKConnection.h"
#include "sdk/core/SdkLog.h"

namespace ravelo::test {

// The SDK's diagnostic lines that the function writes (they go to stderr while it runs).
template <typename F>
std::string SdkLines(F&& f)
{
    quelto::SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    f();
    std::string lines = testing::internal::GetCapturedStderr();
    quelto::SetSdkLogToStderr(false);
    return lines;
}

class RecordingConnection : public quelto::CSDKConnection {
public:
    // "state 5", "online", "clock 1200", "leap", "description <text>", "info <id>", "close <reason>",
    // "stopped <context> <module>", "bound <context> <service> <level>", "values <n>", "logged in".
    std::vector<std::string> hooks;
    std::vector<std::unique_ptr<quelto::CMessage>> connectionMessages;
    std::vector<std::pair<uint32_t, std::unique_ptr<quelto::CMessage>>> contextMessages;
    quelto::CSMAvailableAppliance description;
    std::string closeText;

    int Count(const std::string& hook) const
    {
        int n = 0;
        for (const auto& h : hooks)
            n += h == hook ? 1 : 0;
        return n;
    }
    using quelto::CEDSStreamConnection::ResetLogin;
    void OnConnectionMessage(quelto::CMessage* message) override { connectionMessages.emplace_back(message); }

protected:
    void OnLoggedIn() override { hooks.push_back("logged in"); }
    void OnOnlineChanged() override { hooks.push_back(IsStreaming() ? "online" : "offline"); }
    void OnStateChanged() override { hooks.push_back("state " + std::to_string(GetState())); }
    void OnClockSync(int64_t roundTrip) override { hooks.push_back("clock " + std::to_string(roundTrip)); }
    void OnLeapSeconds() override { hooks.push_back("leap"); }
    void OnValueList(const std::map<uint32_t, int64_t>& values) override
    {
        hooks.push_back("values " + std::to_string(values.size()));
    }
    void OnApplianceDescription(const std::string& text, quelto::CSMAvailableAppliance& appliance) override
    {
        description.m_record = appliance.m_record;
        hooks.push_back("description " + text);
    }
    void OnConnectionInfo(quelto::CEDSConnectionInfo& info) override
    {
        hooks.push_back("info " + std::to_string(info.GetId()));
    }
    void OnServerClose(uint32_t reason, uint32_t value, const std::string& text) override
    {
        closeText = text;
        hooks.push_back("close " + std::to_string(reason) + " " + std::to_string(value));
    }
    void OnModuleStopped(uint32_t context, uint16_t module) override
    {
        hooks.push_back("stopped " + std::to_string(context) + " " + std::to_string(module));
    }
    void OnContextMessage(uint32_t context, quelto::CMessage* message) override
    {
        contextMessages.emplace_back(context, std::unique_ptr<quelto::CMessage>(message));
    }
    void OnServiceBound(uint32_t context, uint32_t service, uint16_t level, int64_t) override
    {
        hooks.push_back("bound " + std::to_string(context) + " " + std::to_string(service) + " " +
                        std::to_string(level));
    }
};

}  // namespace ravelo::test
