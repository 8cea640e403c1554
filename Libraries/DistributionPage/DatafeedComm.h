#pragma once
// The console's proxy of RaveloServer's data-feed module (module 32): it follows the first such
// module it hears of (one on the console's own computer replaces one elsewhere), registers with
// it (512), mirrors the three feeds' settings and queue status (CFeedComm) and tells its
// observers when the module becomes available or goes. While not available it sends nothing but
// 512, 513 and the kernel's module-list request.
//
// GUI thread: the console's main module hands it module 32's messages and the module events.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/DatafeedSubject.h"
#include "Libraries/DistributionPage/FeedComm.h"
#include "framework/views/DatafeedMessages.h"

namespace ravelo {

class CBaseModule;
class CMessage;

class CDatafeedComm : public CDatafeedSubject {
public:
    static constexpr uint32_t kNoKernel = 0xFFFFFFFF;
    static constexpr int64_t kNoComputer = 0x7FFFFFFFFFFFFFFFll;

    using EMessage = datafeed::EMessage;
    using enum datafeed::EMessage;

    CDatafeedComm(CBaseModule* owner, uint16_t moduleId);
    ~CDatafeedComm() override;

    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, uint32_t computerLow, uint32_t computerHigh, bool up);
    // Always 0.
    virtual int OnMessage(CMessage* message);

    // Addressed to the module; none while not available.
    std::unique_ptr<CMessage> NewMessage(uint16_t type) const;
    // An empty message of the type; false while not available.
    bool SendCommand(uint16_t type);
    void Send(std::unique_ptr<CMessage> message);
    // Forgets the module; with request, asks the kernel for all modules (message 1). Observers
    // are told the feed is gone.
    void Reset(bool request);
    bool SendAllSettings();

    bool IsAvailable() const { return m_available; }
    uint32_t GetSerialPortMask() const { return m_serialPortMask; }
    const std::string& GetComputerName() const { return m_computerName; }
    const std::string& GetAddressText() const { return m_addressText; }
    const std::vector<uint32_t>& GetAddresses() const { return m_addresses; }
    CScoreboardComm* GetScoreboard() const { return m_scoreboard; }
    CMultiloopComm* GetMultiloop() const { return m_multiloop; }
    CRISComm* GetRIS() const { return m_ris; }
    uint32_t GetDestinationKernel() const { return m_destKernel; }
    int64_t GetDestinationComputer() const { return m_destComputer; }

private:
    void NotifyAvailable();
    void NotifyGone();
    void NotifyRepeatRateDefaults();
    void SendEmpty(uint16_t type, uint16_t module, uint32_t kernel, int64_t computer);
    void Forget();
    void ReadRegistration(CTTBuffer& message);

    CBaseModule* m_owner;
    const uint16_t m_moduleId;
    std::string m_computerName;
    std::string m_addressText;
    uint32_t m_destKernel = kNoKernel;
    int64_t m_destComputer = kNoComputer;
    bool m_available = false;
    uint32_t m_serialPortMask = 0;
    std::vector<uint32_t> m_addresses;
    std::vector<std::unique_ptr<CFeedComm>> m_proxies;  // scoreboard, multiloop, RIS
    CScoreboardComm* m_scoreboard;
    CMultiloopComm* m_multiloop;
    CRISComm* m_ris;
};

}  // namespace ravelo
