/*
 * Turns the callbacks of the client's event store into notifications for the attached observers.
 * The constructor opens the store with this object as its callback; from then on control comes
 * from the store, and many of the bodies just walk the observer list. Three callbacks do more: a
 * full data set sends the request for the view names, a reset also makes the client reset itself,
 * and cleared passings reset the lap view of that one run.
 */
#include "framework/views/RMData.h"

#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"

namespace ravelo {

namespace {

constexpr uint32_t kFirstEvent = 0x80000000;

}  // namespace

CRMData::CRMData(CBaseModule* module, CRMComm& comm, uint32_t flags)
    : m_module(module), m_comm(comm), m_dataComm(std::make_unique<CClientDataComm>(module, this))
{
    // Opened in the body because GetData() reaches through m_dataComm, which exists only once the
    // initialisers have run.
    GetData()->Open(RESULT_MANAGER_MODULE, CData::kResultManagerValue, flags);
}

// The body runs before the members are destroyed, so the observers are unlinked while the store
// still exists.
CRMData::~CRMData() { DetachAllObservers(this); }

std::unique_ptr<CMessage> CRMData::CreateMessage(uint16_t type) const { return GetData()->CreateMessage(type); }

bool CRMData::Send(std::unique_ptr<CMessage> message) { return GetData()->SendMessage(std::move(message)); }

void CRMData::AddCallback(CRMCommObserver* observer)
{
    if (observer == nullptr)
        return;
    LinkBoth(this, observer);
    if (m_dataComm->IsLoaded() != 0)
        observer->OnReady();
}

void CRMData::RemoveCallback(CRMCommObserver* observer) { UnlinkBoth(this, observer); }

void CRMData::OnSubscribed()
{
    Notify([](CRMCommObserver* o) { o->OnSubscribed(); });
}

void CRMData::OnDataReset()
{
    Notify([](CRMCommObserver* o) { o->OnReset(); });
    m_comm.ResetAfterDataLoss();
}

void CRMData::OnDataLoaded()
{
    Send(CreateMessage(RM_VIEW_NAMES));
    m_classInfo.AttachEvent(GetData()->GetEvent(kFirstEvent));
}

void CRMData::OnActiveRunChanged(CBaseRun* run)
{
    Notify([run](CRMCommObserver* o) { o->OnActiveRunChanged(run); });
}

void CRMData::OnRunPassingsCleared(CBaseRun* run)
{
    if (run != nullptr)
        m_comm.ResetLapView(run->m_id);
}

void CRMData::OnDataMessage8()
{
    Notify([](CRMCommObserver* o) { o->OnDataEvent8(); });
}

void CRMData::OnBackupCreated()
{
    Notify([](CRMCommObserver* o) { o->OnBackupCreated(); });
}

void CRMData::OnBackupValidated(unsigned result)
{
    Notify([result](CRMCommObserver* o) { o->OnRestoreResult(result); });
}

void CRMData::OnRunFileImported(unsigned eventId)
{
    Notify([eventId](CRMCommObserver* o) { o->OnRunImported(eventId); });
}

void CRMData::OnRunFileExported(unsigned eventId, const std::string& xml)
{
    // Capturing by reference is enough, since the walk ends before this call returns and xml lives
    // that long.
    Notify([&](CRMCommObserver* o) { o->OnRunExported(eventId, xml); });
}

}  // namespace ravelo
