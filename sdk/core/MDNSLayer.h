#pragma once

#include <string>

namespace quelto {

class CMessage;
class CParameters;
class CZTLMessageQueue;

// The SDK object's DNS-SD part: its worker thread posts what it finds into the owner's queue (0x200
// started, 0x204 service found or changed, 0x205 removed), and the owner's dispatch hands the
// service records back here.
// Threads: the thread that pumps the SDK object.
class CMDNSLayer {
public:
    CMDNSLayer() = default;
    virtual ~CMDNSLayer() = default;
    CMDNSLayer(const CMDNSLayer&) = delete;
    CMDNSLayer& operator=(const CMDNSLayer&) = delete;

    // The message's body is the service record.
    virtual void OnServiceAdded(CMessage& record) = 0;
    virtual void OnServiceRemoved(CMessage& record) = 0;

    void Start(CZTLMessageQueue& owner, const CParameters& service);
    void Browse(const std::string& type, const std::string& domain);
    void Stop();
};

}  // namespace quelto
