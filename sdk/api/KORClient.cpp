#include "sdk/api/KORClient.h"

#include "sdk/api/ObjectFamily.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "sdk/core/BaseSDK.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

// -- CKORClientConnection ------------------------------------------------------------------------

// Registered on the connection's service-manager client (its base unregisters it); none of its
// reports reaches the caller.
class CKORClientConnection::CServiceAdapter final : public CServiceCommObserver {
public:
    explicit CServiceAdapter(CServiceComm& client) { client.AddObserver(this); }
};

CKORClientConnection::CKORClientConnection(void* callerContext)
    : m_callerContext(callerContext), m_serviceAdapter(std::make_unique<CServiceAdapter>(ServiceComm()))
{
}

CKORClientConnection::~CKORClientConnection() = default;

void CKORClientConnection::OnConnectedChanged(bool online)
{
    ForEachContext([&](CKORContext& context) { context.NotifyConnect(online); });
}

void CKORClientConnection::OnConnectionStateChanged(int32_t state)
{
    ForEachContext([&](CKORContext& context) { context.NotifyConnectionState(state); });
}

void CKORClientConnection::ReleaseHandle(CKORClientObserver& handle)
{
    handle.Retire();
    std::unique_ptr<CKORContext> gone = TakeContext(&handle);
    if (gone == nullptr)
        return;
    // With no handle left nothing could stop its re-connecting.
    if (!HasContexts())
        Close();
    if (CBaseSDK* sdk = GetSdk())
        sdk->Dispose(std::move(gone));
}

// -- the adapters the handle-level callbacks need --------------------------------------------

class CKORClientObserver::CAMAdapter final : public CAMCommObserver {
public:
    CAMAdapter(CAMComm& client, CKORClientObserver& handle) : m_client(client), m_handle(handle)
    {
        m_client.AddObserver(this);
    }
    ~CAMAdapter() override { m_client.RemoveObserver(this); }
    void OnCompetitorsChanged(uint32_t kind, uint32_t, const CCursorVector<CAMCompetitor>& list) override
    {
        CObjectFamily<SCompetitorRow>::Notify(m_handle, kind, list);
    }
    void OnSystemSetupsChanged(uint32_t kind, uint32_t, const CCursorVector<CAMSystemSetup>& list) override
    {
        CObjectFamily<SSystemSetupRow>::Notify(m_handle, kind, list);
    }
    void OnTimezonesChanged(uint32_t kind, uint32_t, const std::vector<CAMTimezone*>& list) override
    {
        CObjectFamily<STimezoneRow>::Notify(m_handle, kind, list);
    }

private:
    CAMComm& m_client;
    CKORClientObserver& m_handle;
};

// The beacon manager's configurations; the setup it follows is the switcher's concern.
class CKORClientObserver::CBMAdapter final : public CBMCommObserver {
public:
    CBMAdapter(CBMComm& client, CKORClientObserver& handle) : m_client(client), m_handle(handle)
    {
        m_client.AddObserver(this);
    }
    ~CBMAdapter() override { m_client.RemoveObserver(this); }
    void OnBeaconDownloadConfigs(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadConfig>& list) override
    {
        CObjectFamily<SBeaconDownloadConfigRow>::Notify(m_handle, kind, list);
    }

private:
    CBMComm& m_client;
    CKORClientObserver& m_handle;
};

// Registered on the graphics manager's client like the others (its base unregisters it): its
// chart images reach the picture callback.
class CKORClientObserver::CGMAdapter final : public CGMCommObserver {
public:
    CGMAdapter(CGMComm& client, CKORClientObserver& handle) : m_handle(handle) { client.AddObserver(this); }
    void OnChartImage(uint32_t, const CGMChartImage& image) override { m_handle.OnChartImage(image); }

private:
    CKORClientObserver& m_handle;
};

// Registered on the OS manager's client like the others (its base unregisters it); none of its
// reports reaches the caller.
class CKORClientObserver::COSAdapter final : public COSCommObserver {
public:
    explicit COSAdapter(COSComm& client) { client.AddObserver(this); }
};

// The mirror manager takes the handle's setup as soon as it greets.
class CKORClientObserver::CMMAdapter final : public CMMCommObserver {
public:
    CMMAdapter(CMMComm& client, CKORClientDelegate& handle) : m_client(client), m_handle(handle)
    {
        m_client.AddObserver(this);
    }
    void OnReady() override
    {
        if (const uint32_t setupId = m_handle.GetCurrentSystemSetupId(); setupId != CMMComm::kNone)
            m_client.SubscribeSystemSetup(setupId);
    }

private:
    CMMComm& m_client;
    CKORClientDelegate& m_handle;
};

class CKORClientObserver::CHMAdapter final : public CHMCommObserver {
public:
    CHMAdapter(CHMComm& client, CKORClientObserver& handle) : m_client(client), m_handle(handle)
    {
        m_client.AddObserver(this);
    }
    ~CHMAdapter() override { m_client.RemoveObserver(this); }
    void OnSystemSetupSubscribed(uint32_t setupId) override { m_handle.OnSystemSetupSwitched(setupId); }
    void OnDevicesChanged(uint32_t kind, uint32_t, CCursorVector<CHMDevice>& list) override
    {
        CObjectFamily<SDeviceRow>::Notify(m_handle, kind, list);
    }
    void OnIOTerminalsChanged(uint32_t kind, uint32_t, CCursorVector<CHMIOTerminal>& list) override
    {
        CObjectFamily<SIOTerminalRow>::Notify(m_handle, kind, list);
    }
    void OnLoopsChanged(uint32_t kind, uint32_t, CCursorVector<CHMLoop>& list) override
    {
        CObjectFamily<SLoopRow>::Notify(m_handle, kind, list);
    }
    void OnLoopPresetsChanged(uint32_t kind, uint32_t, CCursorVector<CHMLoopPreset>& list) override
    {
        CObjectFamily<SLoopPresetRow>::Notify(m_handle, kind, list);
    }
    void OnRFBaseStationsChanged(uint32_t kind, uint32_t, CCursorVector<CHMRFBaseStation>& list) override
    {
        CObjectFamily<SRFBaseStationRow>::Notify(m_handle, kind, list);
    }
    void OnRFBaseStationGroupsChanged(uint32_t kind, uint32_t, CCursorVector<CHMRFBaseStationGroup>& list) override
    {
        CObjectFamily<SRFBaseStationGroupRow>::Notify(m_handle, kind, list);
    }
    void OnRFTranspondersChanged(uint32_t kind, uint32_t, CCursorVector<CHMRFTransponder>& list) override
    {
        CObjectFamily<SRFTransponderRow>::Notify(m_handle, kind, list);
    }
    void OnTranspondersChanged(uint32_t kind, uint32_t, CCursorVector<CHMTransponder>& list) override
    {
        CObjectFamily<STransponderRow>::Notify(m_handle, kind, list);
    }
    void OnTransponderGroupsChanged(uint32_t kind, uint32_t, CCursorVector<CHMTransponderGroup>& list) override
    {
        CObjectFamily<STransponderGroupRow>::Notify(m_handle, kind, list);
    }

private:
    CHMComm& m_client;
    CKORClientObserver& m_handle;
};

class CKORClientObserver::CTMAdapter final : public CTMCommObserver {
public:
    CTMAdapter(CTMComm& client, CKORClientObserver& handle) : m_handle(handle) { Attach(client); }
    void OnSectorsChanged(uint32_t kind, uint32_t, const CCursorVector<CTMSector>& list) override
    {
        CObjectFamily<SSectorRow>::Notify(m_handle, kind, list);
    }
    void OnSegmentsChanged(uint32_t kind, uint32_t, const CCursorVector<CTMSegment>& list) override
    {
        CObjectFamily<SSegmentRow>::Notify(m_handle, kind, list);
    }
    void OnSequencesChanged(uint32_t kind, uint32_t, const CCursorVector<CTMSequence>& list) override
    {
        CObjectFamily<SSequenceRow>::Notify(m_handle, kind, list);
    }
    void OnSequenceSegmentsChanged(uint32_t kind, uint32_t, const CCursorVector<CTMSequenceSegment>& list) override
    {
        CObjectFamily<SSequenceSegmentRow>::Notify(m_handle, kind, list);
    }
    void OnTrackSolutionsChanged(uint32_t kind, uint32_t, const CCursorVector<CTMTrackSolution>& list) override
    {
        CObjectFamily<STrackSolutionRow>::Notify(m_handle, kind, list);
    }
    void OnTrackSolutionGroupsChanged(uint32_t kind, uint32_t,
                                      const CCursorVector<CTMTrackSolutionGroup>& list) override
    {
        CObjectFamily<STrackSolutionGroupRow>::Notify(m_handle, kind, list);
    }

private:
    CKORClientObserver& m_handle;
};

// -- CKORClientObserver --------------------------------------------------------------------------

CKORClientObserver::CKORClientObserver(uint32_t contextId, CKORClientConnection* connection,
                                       CBaseMessageQueue* sdkQueue, void* callerContext)
    : CKORContext(contextId, connection, sdkQueue),
      m_callerContext(callerContext),
      m_connection(connection),
      m_amAdapter(std::make_unique<CAMAdapter>(AM(), *this)),
      m_bmAdapter(std::make_unique<CBMAdapter>(BM(), *this)),
      m_hmAdapter(std::make_unique<CHMAdapter>(HM(), *this)),
      m_gmAdapter(std::make_unique<CGMAdapter>(GM(), *this)),
      m_mmAdapter(std::make_unique<CMMAdapter>(MM(), *this)),
      m_osAdapter(std::make_unique<COSAdapter>(OS())),
      m_tmAdapter(std::make_unique<CTMAdapter>(TM(), *this))
{
}

CKORClientObserver::~CKORClientObserver()
{
    // Nothing is told to the caller while it goes.
    Retire();
    // Their clients leave the managers this context still owns.
    while (!m_eventDataHandles.empty())
        RemoveEventDataHandle(m_eventDataHandles.back().get());
    m_resendHandles.clear();
    m_amAdapter.reset();
    m_bmAdapter.reset();
    m_hmAdapter.reset();
    m_gmAdapter.reset();
    m_mmAdapter.reset();
    m_osAdapter.reset();
    m_tmAdapter.reset();
}

void CKORClientObserver::Retire()
{
    if (m_retired)
        return;
    m_retired = true;
    CHandleTable::Remove(m_handle);
    for (const auto& eventData : m_eventDataHandles)
        eventData->Retire();
    for (const SResend& held : m_resendHandles)
        CHandleTable::Remove(held.handle);
    connectCallback = nullptr;
    stateCallback = nullptr;
    timeSyncCallback = nullptr;
    switchedCallback = nullptr;
    pictureCallback = nullptr;
    m_kindCallbacks.fill(nullptr);
}

CKOREventDataObserver* CKORClientObserver::AddEventDataHandle(std::unique_ptr<CKOREventDataObserver> eventData)
{
    m_eventDataHandles.push_back(std::move(eventData));
    return m_eventDataHandles.back().get();
}

bool CKORClientObserver::RemoveEventDataHandle(CKOREventDataObserver* eventData)
{
    const auto found = std::find_if(m_eventDataHandles.begin(), m_eventDataHandles.end(),
                                    [&](const auto& held) { return held.get() == eventData; });
    if (found == m_eventDataHandles.end())
        return false;
    // Out of the list before its cancel: the "cleared" callbacks that the cancel makes may
    // allocate and release handles of this list.
    std::unique_ptr<CKOREventDataObserver> gone = std::move(*found);
    m_eventDataHandles.erase(found);
    gone->ReleaseEventData();
    gone->Retire();
    return true;
}

kor_resend_handle* CKORClientObserver::AddResendHandle(std::unique_ptr<CKORResendDataContainer> resend)
{
    const uintptr_t handle = CHandleTable::Add(EHandleKind::RESEND, resend.get());
    m_resendHandles.push_back({handle, std::move(resend)});
    return reinterpret_cast<kor_resend_handle*>(handle);
}

CKORResendDataContainer* CKORClientObserver::FindResendHandle(kor_resend_handle* resend) const
{
    auto* object = CHandleTable::Find<CKORResendDataContainer>(resend, EHandleKind::RESEND);
    for (const SResend& held : m_resendHandles)
        if (object != nullptr && held.resend.get() == object)
            return object;
    return nullptr;
}

bool CKORClientObserver::RemoveResendHandle(kor_resend_handle* resend)
{
    const auto found = std::find_if(m_resendHandles.begin(), m_resendHandles.end(), [&](const SResend& held) {
        return held.handle == reinterpret_cast<uintptr_t>(resend);
    });
    if (found == m_resendHandles.end())
        return false;
    CHandleTable::Remove(found->handle);
    m_resendHandles.erase(found);
    return true;
}

void CKORClientObserver::NotifyConnect(bool online)
{
    if (connectCallback != nullptr)
        connectCallback(GetHandle(), online, m_callerContext);
}

void CKORClientObserver::NotifyConnectionState(int32_t state)
{
    if (stateCallback != nullptr)
        stateCallback(GetHandle(), static_cast<uint32_t>(state), m_callerContext);
}

void CKORClientObserver::NotifyTimeSync(bool synced, int64_t clockOffset, uint32_t syncSource)
{
    const bool changed = synced != IsSynced() || syncSource != GetUTCSyncSource();
    CKORContext::NotifyTimeSync(synced, clockOffset, syncSource);
    if (changed && timeSyncCallback != nullptr)
        timeSyncCallback(GetHandle(), synced, m_callerContext);
}

bool CKORClientObserver::IsApplicationManagerBound() const
{
    return const_cast<CKORClientObserver*>(this)->AM().GetConnectionId() != -1;
}

uint32_t CKORClientObserver::GetCurrentSystemSetupId() const
{
    return static_cast<uint32_t>(const_cast<CKORClientObserver*>(this)->AM().GetSubscribedSetupId());
}

const CAMSystemSetup* CKORClientObserver::PictureSetup() const
{
    const CAMSystemSetup* setup =
        const_cast<CKORClientObserver*>(this)->AM().FindSystemSetup(GetCurrentSystemSetupId());
    if (setup == nullptr || strnlen(setup->m_block.imagehash, sizeof setup->m_block.imagehash) != 32)
        return nullptr;
    return setup;
}

void CKORClientObserver::OnSystemSetupSwitched(uint32_t setupId)
{
    if (switchedCallback != nullptr)
        switchedCallback(GetHandle(), setupId, m_callerContext);
    if (m_pictureSubscribed)
        GetPictureBlock();
}

void CKORClientObserver::OnChartImage(const CGMChartImage& image)
{
    if (pictureCallback == nullptr)
        return;
    const kor_gfxchartimage record{image.timecreatedutc, image.requestid, image.width, image.height, image.type};
    pictureCallback(GetHandle(), &record, image.GetData(), image.GetLength(), m_callerContext);
}

const CDataBlock* CKORClientObserver::GetPictureBlock()
{
    const CAMSystemSetup* setup = PictureSetup();
    return setup == nullptr ? nullptr : AM().DataBlocks().RequestBlock(setup->m_block.imagehash);
}

const kor_systemsetuppicture* CKORClientObserver::GetPicture()
{
    const CAMSystemSetup* setup = AM().FindSystemSetup(GetCurrentSystemSetupId());
    if (setup == nullptr)
        return nullptr;
    m_askedPicture = {setup->m_block.id, 0};
    return &m_askedPicture;
}

void CKORClientObserver::SetPictureData(const void* data, uint32_t length)
{
    const uint32_t setupId = GetCurrentSystemSetupId();
    if (AM().FindSystemSetup(setupId) == nullptr)
        return;
    // The rights come first, so that a refused upload leaves nothing pending.
    if (!IsApplicationManagerBound() || AM().GetUserLevel() > 89) {
        WriteSdkLog("[SDK] The user is not allowed to update a system-setup.\n");
        return;
    }
    CAMModifySystemSetup* modify = AM().UpdateSystemSetup(setupId);
    if (modify == nullptr)
        return;
    CModifyDataBlock* block = AM().DataBlocks().NewBlock();
    const char* description = AM().FindSystemSetup(setupId)->m_block.description;
    const std::string name(description, strnlen(description, 39));
    block->SetData(name.c_str(), data, length);
    std::memset(modify->m_block->imagehash, 0, sizeof modify->m_block->imagehash);
    std::memcpy(modify->m_block->imagehash, block->GetMD5(), strnlen(block->GetMD5(), 39));
    AM().CommitChanges(0);
}

CTMSequenceSegment* CKORClientObserver::SequenceSegmentAt(uint32_t trackSolutionId, uint32_t x, uint32_t y)
{
    if (!IsApplicationManagerBound())
        return nullptr;
    for (CTMSegment* segment : TM().Segments().GetItems()) {
        const auto& b = segment->m_block;
        if (x < b.bitmaskx || y < b.bitmasky || x - b.bitmaskx >= b.bitmaskwidth || y - b.bitmasky >= b.bitmaskheight)
            continue;
        CTMSequenceSegment* part = TM().FindSequenceSegmentOf(trackSolutionId, b.id);
        if (part != nullptr && segment->IsBitSet(x - b.bitmaskx, y - b.bitmasky))
            return part;
    }
    return nullptr;
}

int64_t CKORClientObserver::GetSectorLength(uint32_t sectorId)
{
    // The track model keeps the last sector found; a pointer kept here could outlive its sector.
    const CTMSector* sector = TM().FindSector(sectorId);
    return sector == nullptr ? 0 : sector->GetLength();
}

}  // namespace quelto
