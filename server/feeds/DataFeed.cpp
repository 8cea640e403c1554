#include "server/feeds/DataFeed.h"

#include "framework/data/BaseRun.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "server/feeds/DatafeedModule.h"

namespace ravelo {

CDataFeed::CDataFeed(CDatafeedModule& module, CRMComm& comm) : m_module(module), m_comm(comm) {}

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
    AttachRun(run, run.GetId());
    if (m_stream != nullptr) {
        m_stream->ClearSerialQueue();
        SendInitRecord();
    }
    SetFollowed(run.GetId());
}

void CDataFeed::StopFollowing()
{
    if (!m_following)
        return;
    DetachRun();
    m_following = false;
    m_runId = 0;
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
    SaveFeedSettings();
    m_module.SaveSettingsNow();
}

}  // namespace ravelo
