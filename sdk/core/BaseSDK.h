#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/ApplianceVerifyDelegate.h"
#include "sdk/core/DataBlockCache.h"
#include "sdk/core/EDSStreamLayer.h"
#include "sdk/core/MDNSLayer.h"
#include "sdk/core/SDKAvailableAppliance.h"
#include "sdk/core/SDKConnection.h"
#include "sdk/core/ZTLMessageQueue.h"

namespace quelto {

// The version record handed out by zev_sdk_get_version: 104 bytes, zero-filled.
struct SSdkVersion {
    uint32_t build = 0;
    uint8_t major = 0;
    uint8_t minor = 0;
    char version[64] = {};
    char buildKind[32] = {};
    uint8_t reserved[2] = {};
};
static_assert(sizeof(SSdkVersion) == 104);

// Message ids the SDK object's dispatch knows besides the stream's.
enum ESdkMessage : uint32_t {
    SDK_MESSAGE_LOG_ITEM = 0x0B,
    SDK_MESSAGE_NO_OPERATION = 0x105,
    SDK_MESSAGE_STREAM_DATA = 0x11B,
    SDK_MESSAGE_MDNS_STARTED = 0x200,
    SDK_MESSAGE_SERVICE_FOUND = 0x204,
    SDK_MESSAGE_SERVICE_REMOVED = 0x205,
};

// The root of what the library does for one application: the queue its threads push into, the pump
// that empties it on the caller's thread and dispatches, the registry of connections, the shared
// data-block cache and the version record. Every SDK object holds the process-wide package.
//
// Threads: the caller's pumping thread makes every call; the socket and DNS-SD threads only Push
// (which fires OnMessageQueued on them). The queue's mutex is the only lock. The most derived class
// calls StartThreads last in its constructor and Shutdown first in its destructor, so that no pushing
// thread calls into an object that is not whole.
class CBaseSDK : public CZTLMessageQueue, public CEDSStreamLayer, public CMDNSLayer, public CApplianceVerifyDelegate {
public:
    static constexpr uint32_t kBuildNumber = 47066;
    static constexpr uint16_t kRoutedToConnection = 0xFFFF;

    // A name of 64 characters or more is kept empty.
    CBaseSDK(const char* name, void* userContext);
    ~CBaseSDK() override;

    void Push(CMessage* message) override;
    virtual int OnMessageQueued() = 0;
    virtual void OnApplianceEvent(uint32_t event, CSDKAvailableAppliance* appliance) = 0;
    virtual void OnApplianceVerified(const char* host, bool success, CSDKAvailableAppliance* appliance) = 0;
    // Takes the message: hands it on or deletes it.
    virtual void Dispatch(CMessage* message);

    // The pump: one pop that may wait until the timeout (microseconds) ends, then everything queued.
    void Process(bool wait, int64_t timeout);

    // Marks a call that may run the caller's callbacks (the pump is one): what is disposed of
    // meanwhile is deleted once the outermost of them has returned.
    class CCallScope {
    public:
        // Null: no scope.
        explicit CCallScope(CBaseSDK* sdk) : m_sdk(sdk)
        {
            if (m_sdk != nullptr)
                ++m_sdk->m_callDepth;
        }
        ~CCallScope();
        CCallScope(const CCallScope&) = delete;
        CCallScope& operator=(const CCallScope&) = delete;

    private:
        CBaseSDK* m_sdk;
    };
    // Deletes the object now, or, inside a call scope, when the outermost scope ends: a callback
    // may release what the code that called it still uses.
    void Dispose(std::unique_ptr<CTTObject> object);

    // Gives the connection the socket layer, a connection id and the block cache, and registers it.
    // Null (the connection deleted) when it cannot be registered.
    CSDKConnection* AddConnection(std::unique_ptr<CSDKConnection> connection);
    // Deletes the connection registered under the id; false when there is none.
    bool RemoveConnection(uint32_t connectionId);
    CSDKConnection* FirstConnection() override;
    CSDKConnection* NextConnection() override;
    CSDKConnection* FindConnection(uint32_t connectionId) override;

    // -- the appliance list: entries by key, from DNS-SD and from verifications ------------------
    void OnServiceAdded(CAvailableService& service) override;
    void OnServiceRemoved(CAvailableService& service) override;
    // Marks the verification done; a success fills the entry of the appliance's key (event 1 when
    // new, else 2, told even when nothing changed) before the verify callback hears of it.
    void OnVerifyResult(CSDKConnection& connection, const std::string& host, bool success,
                        const std::string& versionText, const CSMAvailableAppliance* appliance) override;
    CSDKAvailableAppliance* GetApplianceHead();
    // Null at the end, and again on every later call.
    CSDKAvailableAppliance* GetApplianceNext();
    CSDKAvailableAppliance* FindAppliance(uint64_t key) const;
    uint32_t GetApplianceCount() const { return static_cast<uint32_t>(m_appliances.size()); }

    // -- verifications: their connections live in the registry until the clean-up after a pump --
    // False when a verification of the host and port is in the list.
    bool IsVerifying(const std::string& host, uint16_t port) const;
    // hostText as the application gave it: a verification that has not ended within its time
    // (StreamTimeouts.h) is reported failed with it, and its stream is closed.
    void AddVerification(uint32_t connectionId, const std::string& hostText, const std::string& host, uint16_t port);
    size_t GetVerificationCount() const { return m_verifications.size(); }

    const SSdkVersion& GetVersionRecord() const { return m_version; }
    const char* GetName() const { return m_name; }
    void* GetUserContext() const { return m_userContext; }
    uint32_t GetKind() const { return m_kind; }
    // Inside the pump or another call scope.
    bool IsBusy() const { return m_callDepth > 0; }
    bool IsShuttingDown() const { return m_shuttingDown.load(); }
    CDataBlockDiskCache& GetBlockCache() { return *m_blockCache; }

protected:
    // Starts the socket thread and the DNS-SD layer, which browses for appliances and other SDKs.
    void StartThreads();
    // Sets the shutting-down flag (no callback fires from then on) and stops the threads that push;
    // a second call does nothing.
    void Shutdown();

private:
    // Holds the process-wide package for the object's life.
    struct SPackageHold {
        SPackageHold();
        ~SPackageHold();
        SPackageHold(const SPackageHold&) = delete;
        SPackageHold& operator=(const SPackageHold&) = delete;
    };

    SPackageHold m_package;
    void* m_userContext;
    uint32_t m_kind = 1;
    char m_name[64] = {};
    int m_callDepth = 0;
    std::vector<std::unique_ptr<CTTObject>> m_disposed;
    std::atomic<bool> m_shuttingDown{false};
    SSdkVersion m_version;
    std::unique_ptr<CDataBlockDiskCache> m_blockCache;
    std::map<uint32_t, std::unique_ptr<CSDKConnection>> m_connections;
    std::map<uint32_t, std::unique_ptr<CSDKConnection>>::iterator m_connectionCursor;
    CSDKConnection* m_lastFound = nullptr;

    // At most once every 5 s: the finished verifications leave the list and the registry.
    void CleanUpVerifications();
    // The verifications past their time end as failed.
    void ExpireVerifications();
    void DeleteDisposed();
    static constexpr int64_t kCleanUpInterval = 5000000;

    struct SVerification {
        uint32_t connectionId;
        std::string hostText;
        std::string host;
        uint16_t port;
        int64_t started;
        bool done;
    };
    std::map<uint64_t, std::unique_ptr<CSDKAvailableAppliance>> m_appliances;
    std::map<uint64_t, std::unique_ptr<CSDKAvailableAppliance>>::iterator m_applianceCursor = m_appliances.end();
    std::vector<SVerification> m_verifications;
    int64_t m_lastCleanUp = 0;
};

}  // namespace quelto
