#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

// One kernel (running program) of the local network as discovery learns it.
//
// Threads: discovery's thread keeps its known kernels; a copy travels in
// AVAILABLE_KERNEL to the kernel thread and on to modules and the host.
class CKernelInfo : public CTTObject {
public:
    // A kernel that missed this many searches in a row counts as gone.
    static constexpr uint32_t kMaxMissCount = 4;

    // Every field at its default: this PC's host name and computer id (from
    // the process's package, when there is one), 127.0.0.1, netmask
    // 255.255.255.0, port 0, program type 3 (console).
    explicit CKernelInfo(int64_t key = 0);

    // No row form.
    void SerializeRow(CParameters& row, bool read, uint32_t flags) override {}
    // i64 key, name, u32 address, u32 netmask, u16 port, i64 computer id,
    // u8 product id, u32 language id, protocol and product version, program
    // type, the four texts, u32 miss count.
    void Serialize(CTTBuffer& buffer, bool read) override;

    // True while the kernel answered one of the last four searches.
    bool IsAvailable() const { return m_missCount < kMaxMissCount; }

    int64_t GetKey() const { return m_key; }
    void SetKey(int64_t key) { m_key = key; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    uint32_t GetAddress() const { return m_address; }  // network byte order
    void SetAddress(uint32_t address) { m_address = address; }
    uint32_t GetNetmask() const { return m_netmask; }  // network byte order
    void SetNetmask(uint32_t netmask) { m_netmask = netmask; }
    uint16_t GetPort() const { return m_port; }
    void SetPort(uint16_t port) { m_port = port; }
    int64_t GetComputerId() const { return m_computerId; }
    void SetComputerId(int64_t id) { m_computerId = id; }
    uint8_t GetProductId() const { return m_productId; }
    void SetProductId(uint8_t id) { m_productId = id; }
    uint32_t GetLanguageId() const { return m_languageId; }
    void SetLanguageId(uint32_t id) { m_languageId = id; }
    uint32_t GetProtocolVersion() const { return m_protocolVersion; }
    void SetProtocolVersion(uint32_t version) { m_protocolVersion = version; }
    uint32_t GetProductVersion() const { return m_productVersion; }
    void SetProductVersion(uint32_t version) { m_productVersion = version; }
    uint32_t GetProgramType() const { return m_programType; }
    void SetProgramType(uint32_t type) { m_programType = type; }
    const std::string& GetApplicationName() const { return m_applicationName; }
    void SetApplicationName(const std::string& name) { m_applicationName = name; }
    const std::string& GetVersionText() const { return m_versionText; }
    void SetVersionText(const std::string& text) { m_versionText = text; }
    const std::string& GetThirdText() const { return m_thirdText; }
    void SetThirdText(const std::string& text) { m_thirdText = text; }
    const std::string& GetFourthText() const { return m_fourthText; }
    void SetFourthText(const std::string& text) { m_fourthText = text; }
    uint32_t GetMissCount() const { return m_missCount; }
    void SetMissCount(uint32_t count) { m_missCount = count; }

private:
    int64_t m_key;
    std::string m_name;
    uint32_t m_address = 0x0100007F;  // 127.0.0.1
    uint32_t m_netmask = 0xFFFFFF00;
    uint16_t m_port = 0;
    int64_t m_computerId = 0;
    uint8_t m_productId = 0;
    uint32_t m_languageId = 0;
    uint32_t m_protocolVersion = 0;
    uint32_t m_productVersion = 0;
    uint32_t m_programType = 3;
    std::string m_applicationName;
    std::string m_versionText;
    std::string m_thirdText;
    std::string m_fourthText;
    uint32_t m_missCount = 0;
};

}  // namespace ravelo
