#pragma once
// Module 3 of the server when it drives a timing appliance through QueltoSDK: it answers the
// decoder-manager requests, hands the appliance's part to its connector and broadcasts what the
// connector learns to every subscriber. A 5-second timer supervises the connection.
//
// Thread: the module's container thread for everything, the SDK's callbacks included (they run
// inside message 8203's handling).

#include <cstdint>
#include <memory>

#include "framework/kernel/ModuleDescriptor.h"
#include "server/connectors/DecoderManagerModule.h"
#include "server/connectors/KORConnector.h"

namespace ravelo {

class CVirtualDecoderManager : public CDecoderManagerModule, public IKORConnectorOwner {
public:
    static constexpr uint16_t kSdkMessage = 8203;
    static constexpr uint32_t kTimerMs = 5000;

    CVirtualDecoderManager();
    // Saves the connector's settings before anything is freed.
    ~CVirtualDecoderManager() override;

    CMessage* HandleMessage(CMessage* msg) override;
    void OnInitialize() override;
    void OnTimer() override;
    bool OnShutdownRequested() override;

    CKORConnector& Connector() { return *m_connector; }

    // IKORConnectorOwner
    void BroadcastMessage(const CMessage& message) override { Broadcast(message); }
    void PostSdkMessage() override;
    void LogItem(const std::string& key, const std::string& text, uint8_t priority, uint32_t reference) override;
    int GetIntSetting(const std::string& key, int defaultValue) override;
    void SetIntSetting(const std::string& key, int value) override;
    std::string GetTextSetting(const std::string& key, const std::string& defaultValue) override;
    void SetTextSetting(const std::string& key, const std::string& value) override;
    std::string Translate(const std::string& key) override;
    std::string PasswordKeyFile() override;
    std::string SdkName() override;

private:
    // 16, and for a client taken in, the incompatible transponders the appliance holds (93).
    CMessage* OnRegisterClient(CMessage& request);
    CMessage* OnPortList(CMessage& request);
    CMessage* OnPortAdd(CMessage& request);
    CMessage* OnPortDelete(CMessage& request);
    CMessage* OnDecoderList(CMessage& request);
    CMessage* OnDecoderModify(CMessage& request);
    CMessage* OnConnectionRecord(CMessage& request);
    CMessage* OnApplianceList(CMessage& request);
    CMessage* OnConnectionState(CMessage& request);
    CMessage* OnConnect(CMessage& request);
    CMessage* OnDisconnect(CMessage& request);
    CMessage* OnSdkMessages(CMessage& request);
    CMessage* OnRestoreList(CMessage& request);
    CMessage* OnRestorePassings(CMessage& request);
    CMessage* OnForgetPassings(CMessage& request);
    CMessage* OnCompetitorList(CMessage& request);
    CMessage* OnExportCompetitor(CMessage& request);
    CMessage* OnImportTranslations(CMessage& request);
    CMessage* OnExportTranslations(CMessage& request);
    CMessage* OnIOTerminalList(CMessage& request);
    CMessage* OnCreateManualDecoder(CMessage& request);
    CMessage* OnDeleteManualDecoder(CMessage& request);
    CMessage* OnInsertManualEvent(CMessage& request);
    CMessage* OnUpdateManualEvent(CMessage& request);
    CMessage* OnFlagSettings(CMessage& request);
    CMessage* OnFlagSettingsRequest(CMessage& request);
    CMessage* OnCurrentFlag(CMessage& request);
    CMessage* OnEventSport(CMessage& request);
    CMessage* Accept(CMessage& request);

    std::unique_ptr<CKORConnector> m_connector;
};

CBaseModule* CreateVirtualDecoderManagerModule();
ModuleDescriptor GetVirtualDecoderManagerModule();

}  // namespace ravelo
