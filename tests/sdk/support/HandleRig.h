#pragma once
// An appliance handle of the C interface on its own SDK object, against a test appliance of its
// own: what its handle-level callbacks heard, connecting until the handle is bound, and pumping
// the SDK object until a condition holds.

#include <chrono>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/KORClient.h"
#include "sdk/api/QueltoClientSDK.h"
#include "tests/sdk/support/PumpSdk.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"

namespace ravelo::test {

struct HandleHeard {
    std::vector<int> connects;
    std::vector<uint32_t> states;
    std::vector<uint32_t> switched;
    int timeSyncs = 0;

    static HandleHeard& Of(void* context) { return *static_cast<HandleHeard*>(context); }
};

struct HandleRig {
    TestCertificates certificates;
    EnvironmentGuard env{"QUELTO_CA_FILE", certificates.CaFile()};
    TestAppliance appliance{certificates};
    zev_sdk* sdk = zev_sdk_alloc("HandleRig", nullptr);
    HandleHeard heard;
    kor_handle* handle = kor_handle_alloc(sdk, &heard);

    HandleRig()
    {
        kor_notify_connect(
            handle, [](kor_handle*, bool connected, void* c) { HandleHeard::Of(c).connects.push_back(connected); });
        kor_notify_connectionstate(
            handle, [](kor_handle*, uint32_t state, void* c) { HandleHeard::Of(c).states.push_back(state); });
        kor_notify_systemsetup_switched(
            handle, [](kor_handle*, uint32_t id, void* c) { HandleHeard::Of(c).switched.push_back(id); });
        kor_notify_timesync(handle, [](kor_handle*, bool, void* c) { ++HandleHeard::Of(c).timeSyncs; });
    }
    ~HandleRig()
    {
        kor_handle_dealloc(sdk, handle);
        zev_sdk_dealloc(sdk);
    }
    HandleRig(const HandleRig&) = delete;
    HandleRig& operator=(const HandleRig&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(appliance.Port()); }
    quelto::CKORClientObserver& Handle() const { return *quelto::CKORClientObserver::FromHandle(handle); }
    // Connected and the handle bound: what the appliance sends from now on reaches the handle.
    bool ConnectAndBind(const char* user)
    {
        return kor_connect(handle, Address().c_str(), user, "secret", 1) &&
               Pump([&] { return Handle().GetBoundStamp() != quelto::CServerContext::kNoTime; });
    }
    template <typename Condition>
    bool Pump(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return PumpSdkUntil(*quelto::CQueltoClientSDK::FromHandle(sdk), done, timeout);
    }
};

}  // namespace ravelo::test
