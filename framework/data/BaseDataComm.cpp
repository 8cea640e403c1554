#include "framework/data/BaseDataComm.h"

#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseDataComm::CBaseDataComm() = default;

CBaseDataComm::~CBaseDataComm()
{
    m_activeRun = nullptr;
    m_tracks.RemoveAll();
    m_events.RemoveAll();
    m_runs.RemoveAll();
    m_merges.RemoveAll();
    m_notifications.RemoveAll();
    for (auto& list : m_fields)
        list.RemoveAll();
    m_translations.RemoveAll();
    m_championships.RemoveAll();
}

CBaseEvent* CBaseDataComm::GetRootEvent(CBaseEvent* event)
{
    // A chain longer than the number of events returns to an event already
    // passed: it has no root.
    for (int steps = 0; event != nullptr; ++steps) {
        if (event->m_parentId == CBaseEvent::kNone)
            return event;
        if (steps >= m_events.GetCount())
            return nullptr;
        event = m_events.Lookup(event->m_parentId);
    }
    return nullptr;
}

int CBaseDataComm::GetFieldCount(unsigned type)
{
    const CObjectVector<CBaseField>* list = GetFieldList(type);
    return list != nullptr ? list->GetCount() : 0;
}

CBaseField* CBaseDataComm::GetField(unsigned type, unsigned index)
{
    CObjectVector<CBaseField>* list = GetFieldList(type);
    return list != nullptr ? list->GetAt(index) : nullptr;
}

CObjectVector<CBaseField>* CBaseDataComm::GetFieldList(unsigned type)
{
    return type < kFieldTypes ? &m_fields[type] : nullptr;
}

CBaseTxTranslation* CBaseDataComm::FindTxTranslation(const std::string& text)
{
    for (CBaseTxTranslation* t = m_translations.GetFirst(); t != nullptr; t = m_translations.GetNext()) {
        if (t->m_text == text)
            return t;
    }
    return nullptr;
}

void CBaseDataComm::WriteFields(CTTBuffer& buffer)
{
    for (auto& list : m_fields) {
        buffer.Write(static_cast<uint32_t>(list.GetCount()));
        for (CBaseField* field = list.GetFirst(); field != nullptr; field = list.GetNext())
            field->Serialize(buffer, false);
    }
}

}  // namespace ravelo
