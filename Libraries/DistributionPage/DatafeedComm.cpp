/*
 * Follows one instance of a module through kernel messages and passes its state on to proxies and
 * observers. OnModuleChanged picks the instance and sends it kSubscribe; the kSubscribe that comes
 * back makes OnMessage read the registration, set m_available and have the proxies request their
 * settings. Later status and settings messages go to the proxy they concern, and NewMessage
 * addresses commands to the instance. When it goes, Forget clears the destination and the flag,
 * and the observers are told.
 */
#include "Libraries/DistributionPage/DatafeedComm.h"

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

int64_t OwnComputer() { return g_pPackage != nullptr ? static_cast<int64_t>(g_pPackage->GetComputerId()) : 0; }

}  // namespace

CDatafeedComm::CDatafeedComm(CBaseModule* owner, uint16_t moduleId) : m_owner(owner), m_moduleId(moduleId)
{
    auto scoreboard = std::make_unique<CScoreboardComm>(this);
    auto multiloop = std::make_unique<CMultiloopComm>(this);
    auto ris = std::make_unique<CRISComm>(this);
    // Taken before the moves below, which leave the local pointers null; m_proxies owns the
    // objects, and these members only spare a search by message type.
    m_scoreboard = scoreboard.get();
    m_multiloop = multiloop.get();
    m_ris = ris.get();
    m_proxies.push_back(std::move(scoreboard));
    m_proxies.push_back(std::move(multiloop));
    m_proxies.push_back(std::move(ris));
}

// The proxies go first; the subject then tells the remaining observers.
CDatafeedComm::~CDatafeedComm() { m_proxies.clear(); }

void CDatafeedComm::SendEmpty(uint16_t type, uint16_t module, uint32_t kernel, int64_t computer)
{
    Send(std::make_unique<CMessage>(type, module, kernel, computer));
}

void CDatafeedComm::Forget()
{
    // The old destination is lost here, so a message to it has to be sent before the call.
    m_destKernel = kNoKernel;
    m_destComputer = kNoComputer;
    m_available = false;
}

void CDatafeedComm::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, uint32_t computerLow, uint32_t computerHigh,
                                    bool up)
{
    if (moduleId != m_moduleId)
        return;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 0x100000002.
    const int64_t computer = static_cast<int64_t>((static_cast<uint64_t>(computerHigh) << 32) | computerLow);
    const bool known = m_destComputer != kNoComputer;
    // The followed module going down is heard wherever it runs, or a remote one would stay
    // "available" after it went.
    if (!up) {
        if (known && computer == m_destComputer)
            Reset(true);
        return;
    }
    // While a module is followed, only one on this computer may replace it; with none followed,
    // one on another computer is accepted too.
    if (known && computer != OwnComputer())
        return;
    // A repeated announcement from the followed computer must not cause a second subscription.
    if (computer == m_destComputer)
        return;
    if (known) {
        // A module on this computer replaces the one elsewhere.
        SendEmpty(kUnsubscribe, m_moduleId, m_destKernel, m_destComputer);
        // Follows the unsubscribe, which needed the old destination, and lets observers hear of
        // the loss before the new module can answer.
        Forget();
        NotifyGone();
    }
    m_destKernel = kernelId;
    m_destComputer = computer;
    // m_available stays false until the module answers with its own kSubscribe.
    SendEmpty(kSubscribe, m_moduleId, m_destKernel, m_destComputer);
}

void CDatafeedComm::ReadRegistration(CTTBuffer& message)
{
    uint32_t count = 0;
    message.ReadText(m_computerName).Read(m_serialPortMask).Read(count);
    m_addresses.clear();
    m_addressText.clear();
    // The count bounds the loop; the addresses must be there.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t address = 0;
        message.Read(address);
        // A count larger than the addresses present ends here, keeping those already read.
        if (message.IsReadFailed())
            break;
        m_addresses.push_back(address);
        if (!m_addressText.empty())
            m_addressText += ", ";
        char dotted[32];
        m_addressText += FormatIpAddress(dotted, sizeof dotted, address);
    }
}

int CDatafeedComm::OnMessage(CMessage* message)
{
    if (message == nullptr)
        return 0;
    switch (message->GetType()) {
    case kSubscribe:
        ReadRegistration(*message);
        // Set before the proxies and observers act, because NewMessage gives null until then.
        m_available = true;
        for (const auto& proxy : m_proxies)
            proxy->RequestSettings();
        NotifyAvailable();
        break;
    case kUnsubscribe:
        Reset(true);
        break;
    case kScoreboardStatus:
        m_scoreboard->ReadQueueStatus(*message);
        break;
    case kScoreboardSettings:
        m_scoreboard->ReadSettings(*message);
        break;
    case kMultiloopStatus:
        m_multiloop->ReadQueueStatus(*message);
        break;
    case kMultiloopSettings:
        m_multiloop->ReadSettings(*message);
        break;
    case kRepeatRates:
        m_multiloop->ReadDefaultRepeatRates(*message);
        NotifyRepeatRateDefaults();
        break;
    case kRISStatus:
        m_ris->ReadQueueStatus(*message);
        break;
    case kRISSettings:
        m_ris->ReadSettings(*message);
        break;
    default:
        DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", message->GetType(),
                   message->GetSourceModule(), message->GetDestModule());
        break;
    }
    return 0;
}

std::unique_ptr<CMessage> CDatafeedComm::NewMessage(uint16_t type) const
{
    // Callers have to test for null; SendCommand turns it into false.
    if (!m_available)
        return nullptr;
    return std::make_unique<CMessage>(type, m_moduleId, m_destKernel, m_destComputer);
}

bool CDatafeedComm::SendCommand(uint16_t type)
{
    std::unique_ptr<CMessage> message = NewMessage(type);
    if (message == nullptr)
        return false;
    Send(std::move(message));
    return true;
}

void CDatafeedComm::Send(std::unique_ptr<CMessage> message)
{
    // With an owner, release gives the message away; without one, the message is destroyed on
    // return.
    if (m_owner != nullptr)
        m_owner->SendMessage(message.release());
}

void CDatafeedComm::Reset(bool request)
{
    Forget();
    if (request)
        SendEmpty(ALL_MODULES, 0, 0, 0);
    // Comes last, so that observers find the module already unavailable.
    NotifyGone();
}

bool CDatafeedComm::SendAllSettings()
{
    bool sent = true;
    // SendSettings stands left of the && so that a failing proxy does not keep the later ones from
    // sending; one failure makes the result false.
    for (const auto& proxy : m_proxies)
        sent = proxy->SendSettings() && sent;
    return sent;
}

void CDatafeedComm::NotifyAvailable()
{
    ForEachObserver([](CDatafeedObserver& observer) { observer.OnDatafeedAvailable(); });
}

void CDatafeedComm::NotifyGone()
{
    ForEachObserver([](CDatafeedObserver& observer) { observer.OnDatafeedGone(); });
}

void CDatafeedComm::NotifyRepeatRateDefaults()
{
    ForEachObserver([](CDatafeedObserver& observer) { observer.OnRepeatRateDefaults(); });
}

}  // namespace ravelo
