#pragma once

#include <string>

namespace quelto {

class CSDKConnection;
class CSMAvailableAppliance;

// Receives the outcome of an appliance verification: on success the appliance's version text and
// record (null on failure), which live for the call only.
// Threads: the thread that pumps the SDK object.
class CApplianceVerifyDelegate {
public:
    virtual ~CApplianceVerifyDelegate() = default;
    virtual void OnVerifyResult(CSDKConnection& connection, const std::string& host, bool success,
                                const std::string& versionText, const CSMAvailableAppliance* appliance) = 0;
};

}  // namespace quelto
