#pragma once

#include <string>

namespace quelto {

class CSDKConnection;

// Receives the outcome of an appliance verification.
// Threads: the thread that pumps the SDK object.
class CApplianceVerifyDelegate {
public:
    virtual ~CApplianceVerifyDelegate() = default;
    virtual void OnVerifyResult(CSDKConnection& connection, const std::string& host, bool success) = 0;
};

}  // namespace quelto
