#pragma once
// The module side of an appliance connector that has no appliance: what it logs and broadcasts,
// with the settings at their defaults and language keys for texts.

#include <map>
#include <string>
#include <vector>

#include "framework/kernel/Message.h"
#include "server/connectors/KORConnector.h"

namespace ravelo::test {

class RecordingKOROwner : public IKORConnectorOwner {
public:
    struct SLogged {
        std::string key;
        std::string text;
        uint8_t priority;
    };

    void LogItem(const std::string& key, const std::string& text, uint8_t priority, uint32_t) override
    {
        logged.push_back({key, text, priority});
    }
    int GetIntSetting(const std::string&, int defaultValue) override { return defaultValue; }
    void SetIntSetting(const std::string&, int) override {}
    std::string Translate(const std::string& key) override { return "T:" + key; }
    void BroadcastMessage(const CMessage& message) override
    {
        broadcast.push_back(message.GetType());
        last[message.GetType()] = std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetLength());
    }
    void PostSdkMessage() override {}
    std::string GetTextSetting(const std::string&, const std::string& defaultValue) override { return defaultValue; }
    void SetTextSetting(const std::string&, const std::string&) override {}
    std::string PasswordKeyFile() override { return {}; }
    std::string SdkName() override { return "test"; }

    std::vector<SLogged> logged;
    std::vector<uint16_t> broadcast;
    // The payload of the last broadcast of each type.
    std::map<uint16_t, std::vector<uint8_t>> last;
};

}  // namespace ravelo::test
