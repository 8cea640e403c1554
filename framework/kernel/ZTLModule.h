#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

// The module record: which module, where it runs, its name, whether it has
// its own thread and whether it is started. The kernel keeps one per module
// of every process that it knows; the local ones are module containers.
//
// Buffer form: u16 module id, text name, u32 thread flag, u32 active flag.
// The reader takes the module id itself (to find or create the entry), so
// Serialize with read true starts at the name.
class CZTLModule : public CTTObject {
public:
    CZTLModule(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    ~CZTLModule() override = default;

    void SerializeRow(CParameters& row, bool read, uint32_t flags) override {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Handles queued messages on the calling thread.
    virtual void ProcessMessages(bool wait) = 0;

    uint16_t GetModuleId() const { return m_moduleId; }
    uint32_t GetKernelId() const { return m_kernelId; }
    int64_t GetComputerId() const { return m_computerId; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    uint32_t GetThreadFlag() const { return m_threadFlag; }
    void SetThreadFlag(uint32_t threadFlag) { m_threadFlag = threadFlag; }
    // Read by the kernel thread while the module's thread changes it.
    uint32_t GetActive() const { return m_active.load(); }
    void SetActive(uint32_t active) { m_active.store(active); }
    bool IsActive() const { return m_active.load() != 0; }

protected:
    uint16_t m_moduleId;
    uint32_t m_kernelId;
    int64_t m_computerId;
    std::string m_name = "Unknown";
    uint32_t m_threadFlag = 0;
    std::atomic<uint32_t> m_active{0};
};

}  // namespace ravelo
