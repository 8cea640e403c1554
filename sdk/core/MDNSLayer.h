#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/core/MDNSThread.h"

namespace quelto {

// The DNS-SD part of the SDK object: owns at most one DNS-SD thread, which posts what it finds to
// the owner queue; the owner hands the services to the two hooks.
// Threads: the thread that pumps the SDK.
class CMDNSLayer {
public:
    static constexpr const char* kApplianceServiceType = "_quelto-eds._tcp.";
    static constexpr const char* kSdkServiceType = "_quelto-sdk._tcp.";
    static constexpr const char* kDomain = "local.";

    CMDNSLayer() = default;
    virtual ~CMDNSLayer();
    CMDNSLayer(const CMDNSLayer&) = delete;
    CMDNSLayer& operator=(const CMDNSLayer&) = delete;

    virtual void OnServiceAdded(CAvailableService& service) {}
    virtual void OnServiceRemoved(CAvailableService& service) {}

    // Replaces a running thread; the thread's log level is 3.
    void Start(CBaseMessageQueue* owner, const std::string& name, uint64_t hardwareAddress,
               const CParameters& parameters);
    // Nothing without a thread.
    void Browse(const std::string& type, const std::string& domain);
    void Stop();
    bool IsStarted() const { return m_thread != nullptr; }

private:
    std::unique_ptr<CMDNSThread> m_thread;
};

}  // namespace quelto
