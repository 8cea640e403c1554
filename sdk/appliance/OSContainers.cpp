#include "sdk/appliance/OSContainers.h"

#include "sdk/core/Parameters.h"

namespace quelto {

bool SendRecordSubscription(CMessageSink* sink, uint32_t connectionId, uint32_t messageId)
{
    if (sink == nullptr)
        return false;
    auto message = std::make_unique<CMessage>(messageId, kOSManagerModule, connectionId, kOSManagerVersion);
    message->SetRequestId(0);
    message->Write(kNoSetup).Write(kOpenTime).Write(kOpenTime).Write(uint32_t{0}).Write(uint8_t{1});
    CParameters none;
    none.Serialize(*message, false);
    sink->SendMessage(message.release());
    return true;
}

CCoreDumpContainer::CCoreDumpContainer(COSCommObserver& client)
    : COSListContainer(0x2005C, "core-dump-info", client, &COSCommObserver::OnCoreDumpsChanged)
{
}

CBackupContainer::CBackupContainer(COSCommObserver& client)
    : COSStatusListContainer(0x20055, "backup", client, &COSCommObserver::OnBackupsChanged, 0x20066,
                             &COSCommObserver::OnBackupStatusChanged)
{
}

CFirmwareContainer::CFirmwareContainer(COSCommObserver& client)
    : COSStatusListContainer(0x2002A, "firmware", client, &COSCommObserver::OnFirmwaresChanged, 0x20065,
                             &COSCommObserver::OnFirmwareStatusChanged)
{
}

// -- appliance status ----------------------------------------------------------------------------

bool CApplianceContainer::SubscribeApplianceStatus()
{
    m_wanted = true;
    return Resubscribe();
}

bool CApplianceContainer::Resubscribe()
{
    if (!m_wanted || m_requested || m_sink == nullptr)
        return false;
    m_requested = true;
    return SendRecordSubscription(m_sink, m_connectionId, 0x20064);
}

void CApplianceContainer::OnApplianceStatus(CMessage& message)
{
    const uint32_t kind = m_status ? 2 : 1;
    if (ReadHeldRecord(m_status, message))
        m_client.OnApplianceStatusChanged(kind, m_status.get());
}

void CApplianceContainer::Clear()
{
    if (m_status) {
        m_client.OnApplianceStatusChanged(4, nullptr);
        m_status.reset();
    }
    m_requested = false;
}

// -- time synchronisation ------------------------------------------------------------------------

template <class T>
void CTimeContainer::OnRecord(std::unique_ptr<T>& held, CMessage& message,
                              void (COSCommObserver::*notify)(uint32_t, T*))
{
    const uint32_t kind = held ? 2 : 1;
    if (ReadHeldRecord(held, message))
        (m_client.*notify)(kind, held.get());
}

void CTimeContainer::OnTimeSync(CMessage& message)
{
    const uint32_t kind = m_timeSync ? 2 : 1;
    if (ReadHeldRecord(m_timeSync, message))
        m_client.OnTimeSyncChanged(kind, message.GetRequestId(), m_timeSync.get());
}

void CTimeContainer::OnTimeSyncInfo(CMessage& message)
{
    OnRecord(m_info, message, &COSCommObserver::OnTimeSyncInfoChanged);
}

void CTimeContainer::OnGPSInfo(CMessage& message) { OnRecord(m_gps, message, &COSCommObserver::OnGPSInfoChanged); }

void CTimeContainer::OnNTPInfo(CMessage& message) { OnRecord(m_ntp, message, &COSCommObserver::OnNTPInfoChanged); }

// Kind 2 also for the first: the record is there from the start.
void CTimeContainer::OnLeapSeconds(CMessage& message)
{
    auto held = std::make_unique<COSLeapSecondsInfo>(m_leapSeconds);
    if (!ReadHeldRecord(held, message))
        return;
    m_leapSeconds = *held;
    m_client.OnLeapSecondsChanged(2, &m_leapSeconds);
}

bool CTimeContainer::Subscribe(SMarks& marks, uint32_t messageId, bool want)
{
    marks.wanted = marks.wanted || want;
    if (!marks.wanted || marks.requested || m_sink == nullptr)
        return false;
    marks.requested = true;
    return SendRecordSubscription(m_sink, m_connectionId, messageId);
}

void CTimeContainer::Resubscribe()
{
    Subscribe(m_timeSyncMarks, 0x20034, false);
    Subscribe(m_infoMarks, 0x20051, false);
    Subscribe(m_gpsMarks, 0x20052, false);
    Subscribe(m_ntpMarks, 0x20053, false);
}

bool CTimeContainer::SetUTCSyncSource(uint8_t option, uint32_t source)
{
    if (m_sink == nullptr)
        return false;
    COSModifyTimeSync setting;
    setting.m_value->source = source;
    setting.m_value->option = option;
    auto message = std::make_unique<CMessage>(0x20035, kOSManagerModule, m_connectionId, kOSManagerVersion);
    message->SetRequestId(0);
    setting.Serialize(*message, false);
    m_sink->SendMessage(message.release());
    return true;
}

void CTimeContainer::Clear()
{
    if (m_timeSync)
        m_client.OnTimeSyncChanged(4, 0, nullptr);
    m_client.OnLeapSecondsChanged(4, nullptr);
    if (m_info)
        m_client.OnTimeSyncInfoChanged(4, nullptr);
    if (m_gps)
        m_client.OnGPSInfoChanged(4, nullptr);
    if (m_ntp)
        m_client.OnNTPInfoChanged(4, nullptr);
    m_timeSync.reset();
    m_info.reset();
    m_gps.reset();
    m_ntp.reset();
    m_timeSyncMarks.requested = false;
    m_infoMarks.requested = false;
    m_gpsMarks.requested = false;
    m_ntpMarks.requested = false;
}

}  // namespace quelto
