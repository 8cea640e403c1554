/*
 * Applies incoming event messages to the event's own fields and passes competitor messages on to a
 * container that exists on demand. Control comes in through HandleMessage, and changes come back
 * from the container through CompetitorsAdded, CompetitorsModified and CompetitorsDeleted, which
 * notify the observers. Observer changes run through UpdateSubscription, where m_competitors
 * doubles as the record of whether a subscription is open. Without a container, the editing and
 * commit calls do nothing or return null.
 */
#include "framework/data/Event.h"

#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

Cevent::Cevent(CBaseModule* module, CData* data) : m_module(module), m_data(data) {}

Cevent::~Cevent() { DeleteCompetitorContainer(); }

// The held pointer has the base container type, so the cast also gives null when nothing is held;
// callers test for that.
CCompetitorContainer* Cevent::GetCompetitors() const { return dynamic_cast<CCompetitorContainer*>(m_competitors); }

bool Cevent::ReadAdded(CMessage& message)
{
    Serialize(message, true);
    // A full data set loads the event quietly: neither the hook nor the events subject hears of
    // it.
    if (message.GetType() == DATA_FULL_SET)
        return false;
    OnAdded(ContextLow(message), ContextHigh(message));
    m_data->CEventsSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
    return true;
}

void Cevent::ReadModified(CMessage& message)
{
    // Reads into a copy, so a message that fails halfway leaves this event untouched.
    CBaseEvent read(*this);
    read.Serialize(message, true);
    if (message.IsReadFailed())
        return;
    OnBeforeModify();
    // Taken before the assignment overwrites it, because the action reported below depends on the
    // deleted state on both sides of the change.
    const bool wasDeleted = IsDeleted();
    CBaseEvent::operator=(read);
    OnModified(ContextLow(message), ContextHigh(message));
    m_data->CEventsSubject::Notify(ModifiedAction(wasDeleted, IsDeleted()), this, ContextLow(message),
                                   ContextHigh(message));
}

void Cevent::HandleMessage(CMessage& message)
{
    CDeferredDelete::Scope handling(m_release);
    switch (message.GetType()) {
    case EVENT_MODIFY:
        ReadModified(message);
        break;
    case EVENT_SUBSCRIBE:
    case COMPETITOR_ADD:
    case COMPETITOR_MODIFY:
    case COMPETITOR_DELETE:
        HandleCompetitorMessage(message);
        break;
    default:
        break;
    }
}

void Cevent::AddObserver(CCompetitorsObserver* observer)
{
    // Must be read before UpdateSubscription, which may create the container. A first observer
    // then gets no immediate update, while a second one finds held true and does.
    const bool held = m_competitors != nullptr;
    CCompetitorsSubject::AddObserver(observer);
    UpdateSubscription();
    if (held && observer != nullptr)
        observer->Update(0, this, -1, 0x7FFFFFFF);
}

void Cevent::RemoveObserver(CCompetitorsObserver* observer)
{
    CCompetitorsSubject::RemoveObserver(observer);
    UpdateSubscription();
}

void Cevent::UpdateSubscription()
{
    // With observers going 0, 1, 2, 1, 0, the container is made at the first step, kept through
    // the middle ones and released at the last.
    if (CCompetitorsSubject::GetObserverCount() > 0) {
        if (m_competitors == nullptr) {
            // Made before the subscription goes out, so that the answer finds it.
            CreateCompetitorContainer();
            SendOwnerId(m_module, *m_data, EVENT_SUBSCRIBE, m_id);
        }
        return;
    }
    if (m_competitors == nullptr)
        return;
    SendOwnerId(m_module, *m_data, EVENT_UNSUBSCRIBE, m_id);
    CBaseCompetitorContainer* container = m_competitors;
    // Cleared before the release, so GetCompetitors gives null from here on. The container goes
    // through m_release because an observer may leave during a notification, while the container's
    // HandleMessage is still running.
    m_competitors = nullptr;
    m_release.Delete(container);
}

CCompetitorContainer* Cevent::CreateCompetitorContainer()
{
    if (m_competitors == nullptr)
        m_competitors = new CCompetitorContainer(m_module, m_data, this);
    return GetCompetitors();
}

void Cevent::HandleCompetitorMessage(CMessage& message)
{
    // This method can be called directly as well as from HandleMessage, so it opens its own scope;
    // in the second case the two nest.
    CDeferredDelete::Scope handling(m_release);
    if (CCompetitorContainer* competitors = GetCompetitors())
        competitors->HandleMessage(message);
}

void Cevent::WriteCompetitors(CTTBuffer& buffer) const
{
    if (const CCompetitorContainer* competitors = GetCompetitors())
        competitors->WriteAll(buffer);
    else
        buffer.Write(static_cast<uint32_t>(0));
}

CModifyCompetitor* Cevent::NewCompetitor()
{
    CCompetitorContainer* competitors = GetCompetitors();
    return competitors != nullptr ? competitors->AddNewCopy() : nullptr;
}

CModifyCompetitor* Cevent::ModifyCompetitor(unsigned id)
{
    CCompetitorContainer* competitors = GetCompetitors();
    return competitors != nullptr ? competitors->AddModifyCopy(id) : nullptr;
}

void Cevent::DeleteCompetitor(unsigned id)
{
    if (CCompetitorContainer* competitors = GetCompetitors())
        competitors->AddDeleteCopy(id);
}

void Cevent::Commit(int ctx1, int ctx2) { CommitCompetitors(ctx1, ctx2); }

void Cevent::CommitCompetitors(int ctx1, int ctx2)
{
    if (CCompetitorContainer* competitors = GetCompetitors())
        competitors->Commit(m_id, ctx1, ctx2);
}

void Cevent::CompetitorsAdded(int ctx1, int ctx2)
{
    // The hook runs first, so observers see whatever state it has updated.
    OnCompetitorsAdded(ctx1, ctx2);
    CCompetitorsSubject::Notify(1, ctx1, ctx2);
}

void Cevent::CompetitorsModified(int ctx1, int ctx2)
{
    OnCompetitorsModified(ctx1, ctx2);
    CCompetitorsSubject::Notify(2, ctx1, ctx2);
}

void Cevent::CompetitorsDeleted(int ctx1, int ctx2)
{
    OnCompetitorsDeleted(ctx1, ctx2);
    CCompetitorsSubject::Notify(3, ctx1, ctx2);
}

}  // namespace ravelo
