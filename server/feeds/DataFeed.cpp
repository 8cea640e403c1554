/*
 * Joins an output stream to the run being followed. The run id and the following flag say which
 * run is meant, and the attached flag says whether the writers have it open. Follow and
 * UpdateAttachment are the two ways into Attach, and both make sure that nothing is attached
 * before they call it.
 */
#include "server/feeds/DataFeed.h"

#include "framework/data/BaseRun.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "server/feeds/DatafeedModule.h"

namespace ravelo {

CDataFeed::CDataFeed(CDatafeedModule& module, CRMComm& comm) : m_module(module), m_comm(comm) {}

// The derived feed is already destroyed here, so DetachRun and SaveFeedSettings can no longer
// reach its overrides; only the stream's settings are written.
CDataFeed::~CDataFeed()
{
    if (m_stream != nullptr)
        m_stream->SaveSettings();
}

void CDataFeed::AdoptStream(std::unique_ptr<COutputStream> stream)
{
    m_stream = std::move(stream);
    if (m_stream != nullptr)
        m_stream->LoadSettings();
}

void CDataFeed::Follow(CBaseRun& run)
{
    Detach();
    m_runId = run.GetId();
    m_following = true;
    if (IsWanted())
        Attach(run);
}

void CDataFeed::StopFollowing()
{
    if (!m_following)
        return;
    Detach();
    m_following = false;
    m_runId = 0;
}

bool CDataFeed::IsWanted() const
{
    return m_stream != nullptr && (m_stream->IsEnabled() || m_stream->GetConnectionCount() > 0);
}

void CDataFeed::UpdateAttachment()
{
    const bool wanted = m_following && IsWanted();
    // A followed run that the data does not hold leaves the feed detached, so the next call tries
    // again.
    if (wanted == m_attached)
        return;
    if (!wanted) {
        Detach();
    } else if (CBaseRun* run = GetRun()) {
        Attach(*run);
    }
}

void CDataFeed::Attach(CBaseRun& run)
{
    AttachRun(run, run.GetId());
    m_attached = true;
    if (m_stream != nullptr) {
        m_stream->ClearSerialQueue();
        SendInitRecord();
    }
}

void CDataFeed::Detach()
{
    if (!m_attached)
        return;
    DetachRun();
    m_attached = false;
}

CBaseRun* CDataFeed::GetRun() const { return m_following ? m_comm.GetRun(m_runId) : nullptr; }

bool CDataFeed::IsRunActive() const
{
    const CBaseRun* run = GetRun();
    return run != nullptr && run->IsActive();
}

std::unique_ptr<CMessage> CDataFeed::MakeSettingsMessage(uint16_t type)
{
    if (m_stream == nullptr)
        return nullptr;
    auto message = std::make_unique<CMessage>(type, 0, 0, 0);
    m_stream->WriteSettings(*message);
    return message;
}

std::unique_ptr<CMessage> CDataFeed::MakeStatusMessage(uint16_t type)
{
    if (m_stream == nullptr || !m_stream->IsEnabled())
        return nullptr;
    auto message = std::make_unique<CMessage>(type, 0, 0, 0);
    m_stream->WriteStatus(*message);
    return message;
}

bool CDataFeed::ApplySettings(CMessage& message) { return m_stream != nullptr && m_stream->ReadSettings(message); }

void CDataFeed::StoreSettings()
{
    if (m_stream != nullptr)
        m_stream->SaveSettings();
    // Both sets of settings must be in the module's settings before SaveSettingsNow writes the
    // file, or the feed's own would miss this write.
    SaveFeedSettings();
    m_module.SaveSettingsNow();
}

}  // namespace ravelo
