#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/TTLogWriter.h"

namespace ravelo {

class CKernelInfo;
class CLogItem;
class CMessage;
class CModuleContainer;

// Base of every kernel module. The module never sees the kernel: its
// container makes it, binds the six callbacks below and calls the virtual
// operations on the module's thread. The non-virtual operations are the
// module's convenience layer over those callbacks.
class CBaseModule : public CTTLogWriter {
public:
    CBaseModule() = default;
    ~CBaseModule() override = default;

    CBaseModule(const CBaseModule&) = delete;
    CBaseModule& operator=(const CBaseModule&) = delete;

    // Items above the maximum log priority are dropped.
    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t userField) override;

    // Every message that does not come from the kernel. Must not delete msg;
    // the returned reply (or null) passes to the container.
    virtual CMessage* HandleMessage(CMessage* msg) = 0;
    // A module with subscribers sends msg to them.
    virtual void SendToClients(CMessage* msg, bool flag) = 0;

    virtual void OnInitialize() {}
    virtual void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) {}
    virtual void OnAvailableKernel(const CKernelInfo& info) {}
    virtual void OnConnectionOpened(uint8_t productId, int64_t computerId, uint32_t address, uint32_t kernelId) {}
    virtual void OnConnectionFailed(uint32_t address, uint16_t port) {}
    virtual void OnConnectionClosed(uint8_t productId, int64_t computerId, uint32_t address, uint32_t kernelId) {}
    virtual void OnTimer() {}
    virtual void OnLogItem(const CLogItem& item) {}
    // The items belong to the container and are deleted after the call.
    virtual void OnLogHistory(CObjectVector<CLogItem>& items) {}
    virtual void OnKey(uint32_t key, int64_t time) {}
    // True lets the container agree to the shutdown at once; a module that
    // returns false must send SHUTDOWN_REQUESTED to the kernel itself later.
    virtual bool OnShutdownRequested() { return true; }

    // Through KernelSendMessage; msg is deleted when it cannot be sent.
    bool SendMessage(CMessage* msg);
    // Through KernelSendRequest; null when unbound, when the handler gave no
    // answer or when the request could not be answered.
    CMessage* SendRequest(CMessage* msg);
    // Through ThreadSendMessage: the module handles msg later on its own thread.
    bool PostToSelf(CMessage* msg);
    // Whether PostToSelf has a thread to post to.
    bool CanPostToSelf() const { return m_pContainer != nullptr && static_cast<bool>(ThreadSendMessage); }
    // Through ThreadTakeMessage, inside the handling of another message: the next queued message
    // when wanted accepts it and it needs no container of its own (no request, nothing of the
    // kernel's); else null. The caller owns it and answers nothing.
    CMessage* TakeQueuedMessage(const std::function<bool(const CMessage&)>& wanted);

    // Found: value = the setting, true. Otherwise value = defaultValue, false.
    bool GetSetting(const std::string& key, std::string& value, const std::string& defaultValue);
    // Decimal value of the text as the C library reads it (12abc gives 12,
    // a text without a number 0).
    bool GetSetting(const std::string& key, int& value, int defaultValue);
    // As the integer form, cut to 8 bits.
    bool GetSetting(const std::string& key, uint8_t& value, uint8_t defaultValue);
    // Only the numbers 0 and 1 count; any other text gives the default and false.
    bool GetSetting(const std::string& key, bool& value, bool defaultValue);

    bool SetSetting(const std::string& key, const std::string& value);
    // Keeps a text literal from choosing the bool overload.
    bool SetSetting(const std::string& key, const char* value);
    bool SetSetting(const std::string& key, int value);
    bool SetSetting(const std::string& key, uint8_t value);
    bool SetSetting(const std::string& key, uint32_t value);
    bool SetSetting(const std::string& key, bool value);
    // Writes the settings file now instead of at the module's stop, so that
    // a change a console made survives a crash; 0 or the errno.
    int SaveSettingsNow();

    // Kernel requests: new messages to module 0 of this program.
    bool SendWaitingMessage(uint32_t value);
    bool OpenConnection(uint32_t address, uint16_t port);
    bool CloseConnection(int64_t computerId, uint32_t kernelId);
    bool ResolveKernels();
    bool RegisterHotKey(uint32_t key, bool enable);
    // TIMER_EVENT then arrives every period and reaches OnTimer.
    bool RegisterTimer(uint32_t periodMs);

    uint16_t GetModuleId() const { return m_moduleId; }
    void SetModuleId(uint16_t moduleId) { m_moduleId = moduleId; }
    uint8_t GetMaxLogPriority() const { return m_maxLogPriority; }
    void SetMaxLogPriority(uint8_t priority) { m_maxLogPriority = priority; }
    CModuleContainer* GetContainer() const { return m_pContainer; }
    void SetContainer(CModuleContainer* container) { m_pContainer = container; }

    // Bound by the container at initialisation; empty until then.
    std::function<bool(CMessage*)> KernelSendMessage;
    std::function<bool(CMessage*)> ThreadSendMessage;
    std::function<CMessage*(const std::function<bool(const CMessage&)>&)> ThreadTakeMessage;
    std::function<CMessage*(CMessage*)> KernelSendRequest;
    std::function<bool(const std::string&, std::string&, const std::string&)> KernelGetSetting;
    std::function<bool(const std::string&, const std::string&)> KernelSetSetting;
    std::function<void(uint16_t, bool)> KernelStartModule;

private:
    // Container and callback present; otherwise the failure is printed.
    bool CanCall(bool bound, const char* callbackName) const;
    bool SendToKernel(uint16_t type, const std::function<void(CMessage&)>& fill);

    uint16_t m_moduleId = 0;
    uint8_t m_maxLogPriority = 50;
    CModuleContainer* m_pContainer = nullptr;
};

}  // namespace ravelo
