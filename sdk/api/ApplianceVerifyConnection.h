#pragma once
// A connection that only verifies an appliance: it connects without an account, which makes the
// appliance send its description, hands that (or the failed connect, or a close before the
// description) to the SDK object's delegate and disconnects. It registers no context. The SDK
// object ends one that takes too long.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <string>

#include "sdk/api/KORConnection.h"
#include "sdk/core/ApplianceVerifyDelegate.h"

namespace quelto {

class CApplianceVerifyConnection final : public CKORConnection {
public:
    // hostText as the application passed it; host and port split from it.
    CApplianceVerifyConnection(CApplianceVerifyDelegate& delegate, std::string hostText, std::string host,
                               uint16_t port);

    // Connects once: false when started before or without a socket layer.
    bool Start();
    bool IsDone() const { return m_done; }

protected:
    void OnConnectedChanged(bool) override {}
    void OnConnectionStateChanged(int32_t) override {}
    void OnStateChanged() override;
    void OnApplianceDescription(const std::string& versionText, CSMAvailableAppliance& appliance) override;

private:
    CApplianceVerifyDelegate& m_delegate;
    std::string m_hostText;
    std::string m_host;
    uint16_t m_port;
    bool m_started = false;
    bool m_done = false;
};

}  // namespace quelto
