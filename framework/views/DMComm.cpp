/*
 * Follows one decoder manager at a time and holds a local mirror of its state. Module
 * announcements enter through OnModuleChanged, which decides whether to bind, switch or let go;
 * Bind stores the manager's address and sends the register request. Losing or leaving a manager
 * goes through Reset, which empties the mirror before telling the observers.
 */
#include "framework/views/DMComm.h"

#include "framework/data/BasePassing.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMMessages.h"
#include "framework/views/WholeRecord.h"

namespace ravelo {

bool SDMTimeBase::Read(CTTBuffer& buffer)
{
    // Fills the record passed in as t; the order of the reads is the order of the fields in the
    // buffer.
    return ReadWholeRecord(*this, buffer, [&](SDMTimeBase& t) {
        buffer.Read(t.m_automatic).Read(t.m_reserved).Read(t.m_utcOffset).ReadText(t.m_label);
    });
}

CDMComm::CDMComm(CBaseModule* module)
    : m_module(module), m_ports(std::make_unique<CDMPortList>(this)), m_decoders(std::make_unique<CDMDecoderList>(this))
{
    // Needs both lists to exist already, as it clears them; it also sets the unbound ids.
    ClearMirror();
}

CDMComm::~CDMComm()
{
    DetachAllObservers(this);
    ClearMirror();
    // ClearMirror leaves the two restore collections alone, so they are emptied here.
    m_restoreCandidates.RemoveAll();
    m_restoreQueue.RemoveAll();
}

// --- Binding -----------------------------------------------------------------

void CDMComm::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t up)
{
    if (moduleId == N6_DATA_MANAGER_MODULE) {
        // Tracked whatever the binding is, so the order in which the two modules come up does not
        // matter.
        if (up != 0)
            m_applianceKernels.insert({computerId, kernelId});
        else
            m_applianceKernels.erase({computerId, kernelId});
        return;
    }
    if (moduleId != DECODER_MANAGER_MODULE)
        return;
    if (up == 0) {
        // Another process of the bound computer going away is not the bound one.
        if (IsBound() && computerId == m_boundComputer && kernelId == m_boundKernel)
            Reset(true);
        return;
    }
    const int64_t local = OwnComputerId();
    // A bound client never moves to a decoder manager on another computer.
    if (computerId != local && IsBound())
        return;
    if (computerId == m_boundComputer)
        return;
    // Only a manager on this computer gets here while bound. Bound to computer 7 on computer 3, an
    // announcement from 9 is ignored, while one from 3 switches over.
    if (IsBound() && m_boundComputer != local) {
        // One on this computer takes over from the one elsewhere.
        SendEmpty(DM_UNREGISTER);
        Reset(false);
    }
    if (!IsBound())
        Bind(kernelId, computerId);
}

bool CDMComm::IsApplianceSource() const
{
    return IsBound() && m_applianceKernels.count({m_boundComputer, m_boundKernel}) != 0;
}

void CDMComm::Bind(uint32_t kernelId, int64_t computerId)
{
    m_boundKernel = kernelId;
    m_boundComputer = computerId;
    std::unique_ptr<CMessage> message = NewRequest(DM_REGISTER);
    message->Write(DM_CLIENT_PROTOCOL);
    Send(std::move(message));
}

bool CDMComm::IsFromBound(const CMessage& message) const
{
    // All three must match, so late messages from a manager left behind are told apart.
    return IsBound() && message.GetSourceModule() == DECODER_MANAGER_MODULE &&
           message.GetSourceKernel() == m_boundKernel && message.GetSourceComputer() == m_boundComputer;
}

void CDMComm::Reset(bool askKernel)
{
    ClearMirror();
    // Observers run when the mirror is already empty and unbound.
    Notify([](CDMCommObserver* o) { o->OnReset(); });
    if (askKernel)
        Send(std::make_unique<CMessage>(ALL_MODULES, 0, 0, 0));
}

void CDMComm::ClearMirror()
{
    m_boundKernel = kUnboundKernel;
    m_boundComputer = kUnboundComputer;
    m_ports->Clear();
    m_decoders->Clear();
    m_pingBoxes.RemoveAll();
    m_ioTerminals.RemoveAll();
    m_appliances.RemoveAll();
    m_registered = 0;
    m_managerValue = 0;
    m_connectionState = 0;
    m_timeBase = SDMTimeBase();
    // The connect value outlives the reset of the other connection settings.
    const uint32_t connectValue = m_connection.m_connectValue;
    m_connection = SDMConnectionSettings();
    m_connection.m_connectValue = connectValue;
}

// --- The mirror ----------------------------------------------------------------

void CDMComm::GetPingBoxesOfDecoder(uint32_t decoderId, bool onlyFlagged, std::vector<CDMPingBox*>& boxes)
{
    CObjectMap<std::string, CDMPingBox>::Position at;
    for (CDMPingBox* box = m_pingBoxes.GetFirst(at); box != nullptr; box = m_pingBoxes.GetNext(at)) {
        // Appends without clearing boxes first; the pointers refer to entries of the mirror, so do
        // not keep them across a reset.
        if (box->m_decoderId == decoderId && (!onlyFlagged || box->m_flag != 0))
            boxes.push_back(box);
    }
}

void CDMComm::ReadTimeBase(CTTBuffer& buffer) { m_timeBase.Read(buffer); }

}  // namespace ravelo
