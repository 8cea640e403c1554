#pragma once
// The console's client of the N6 data manager (module 19), which exports
// competitors to an N6 timing server: it mirrors the module's export switch
// and sends the operator's change of it. Every up event of module 19
// addresses the client there and asks for the switch; there is no preference
// for this computer.
//
// Thread: the owner module's thread (the console's main module); no locks.

#include <cstdint>

namespace ravelo {

class CBaseModule;
class CMessage;

class CN6DataComm {
public:
    static constexpr uint32_t kNoKernel = 0xFFFFFFFF;
    static constexpr int64_t kNoComputer = 0x7FFFFFFFFFFFFFFF;

    // Messages go out through the owner module.
    explicit CN6DataComm(CBaseModule* module) : m_module(module) {}
    virtual ~CN6DataComm();
    CN6DataComm(const CN6DataComm&) = delete;
    CN6DataComm& operator=(const CN6DataComm&) = delete;

    // Only up events of module 19 count: the client is addressed there and
    // asks for the switch (599).
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t up);
    // A message of module 19; the caller keeps it. Only 599 of the addressed
    // instance changes the switch; any other type is traced.
    virtual void OnMessage(CMessage& message);
    // Asks module 19 to set the switch (596); the switch here changes when
    // the module answers with 599.
    void SetExportSwitch(uint32_t value);

    // 1: competitors are exported.
    uint32_t GetExportSwitch() const { return m_exportSwitch; }
    uint32_t GetKernelId() const { return m_kernelId; }
    int64_t GetComputerId() const { return m_computerId; }

private:
    void Send(uint16_t type, const uint32_t* value);

    CBaseModule* m_module;  // the owner, not owned
    uint32_t m_exportSwitch = 0;
    uint32_t m_kernelId = kNoKernel;
    int64_t m_computerId = kNoComputer;
};

}  // namespace ravelo
