/*
 * Runs the multiloop feed by tying three record writers to one output stream. The writers are
 * created when the stream is set, opened and closed with the followed run, and driven from the
 * timer, which also handles resends, separator changes and the idle heartbeat. Messages read or
 * change the stream's settings.
 */
#include "server/feeds/MultiloopFeed.h"

#include "framework/kernel/Message.h"
#include "server/feeds/DatafeedModule.h"
#include "server/feeds/MLData.h"
#include "server/feeds/MLInformation.h"
#include "server/feeds/MLResults.h"
#include "server/feeds/OutputStreamMLFeed.h"

namespace ravelo {

namespace {

constexpr uint32_t kHeartbeatMs = 1000;

}  // namespace

std::unique_ptr<CDataFeed> CreateMultiloopFeed(CDatafeedModule& module, CRMComm& comm)
{
    auto feed = std::make_unique<CMultiloopFeed>(module, comm);
    feed->SetStream(std::make_unique<COutputStreamMLFeed>(module, "DataFeed", "Multiloop", 50003));
    return feed;
}

CMultiloopFeed::CMultiloopFeed(CDatafeedModule& module, CRMComm& comm) : CDataFeed(module, comm) {}

CMultiloopFeed::~CMultiloopFeed()
{
    // The writers hold a raw pointer to the stream, so they go first, while the base class part
    // still exists.
    m_data.reset();
    m_information.reset();
    m_results.reset();
}

// The cast is unchecked and relies on SetStream accepting only this stream type; null stays null.
COutputStreamMLFeed* CMultiloopFeed::Multiloop() const { return static_cast<COutputStreamMLFeed*>(GetStream()); }

void CMultiloopFeed::SetStream(std::unique_ptr<COutputStreamMLFeed> stream)
{
    AdoptStream(std::move(stream));
    // The argument has been moved from, so the stream is fetched again; a null one gets no
    // writers.
    if (COutputStreamMLFeed* multiloop = Multiloop())
        CreateWriters(*multiloop);
}

void CMultiloopFeed::CreateWriters(COutputStreamMLFeed& stream)
{
    m_data = std::make_unique<CMLData>(&m_comm, &stream);
    m_information = std::make_unique<CMLInformation>(&m_comm, &stream);
    m_results = std::make_unique<CMLResults>(&m_comm, &stream);
}

std::unique_ptr<CMessage> CMultiloopFeed::OnMessage(uint16_t type, CMessage& message)
{
    switch (type) {
    case CDatafeedModule::kMultiloopStatus:
        return MakeStatusMessage(type);
    case CDatafeedModule::kMultiloopSettings:
        return MakeSettingsMessage(type);
    case CDatafeedModule::kMultiloopApply:
        // Settings are stored only when ApplySettings returns true; the sender gets no reply
        // either way.
        if (ApplySettings(message))
            StoreSettings();
        return nullptr;
    case CDatafeedModule::kRepeatRates: {
        COutputStreamMLFeed* multiloop = Multiloop();
        if (multiloop == nullptr)
            return nullptr;
        multiloop->ResetRepeatRates();
        StoreSettings();
        auto rates = std::make_unique<CMessage>(type, 0, 0, 0);
        // Written after the reset, so the reply carries the rates now in force.
        multiloop->WriteRepeatRates(*rates);
        return rates;
    }
    default:
        return nullptr;
    }
}

void CMultiloopFeed::AttachRun(CBaseRun&, uint32_t runId)
{
    if (!HasWriters())
        return;
    m_data->OpenRun(runId);
    m_results->OpenRun(runId);
    m_information->OpenRun(runId);
}

void CMultiloopFeed::DetachRun()
{
    if (!HasWriters())
        return;
    m_information->CloseRun();
    m_data->CloseRun();
    m_results->CloseRun();
}

void CMultiloopFeed::ResendWriters()
{
    m_information->ResendAll();
    m_data->ResendAll();
    m_results->ResendAll();
}

void CMultiloopFeed::Refresh()
{
    if (GetStream() == nullptr || !HasWriters())
        return;
    // Clearing must come first: afterwards it would also discard the records just resent.
    GetStream()->ClearSerialQueue();
    ResendWriters();
}

void CMultiloopFeed::OnTimer(uint32_t elapsedMs)
{
    COutputStreamMLFeed* multiloop = Multiloop();
    if (multiloop == nullptr || !HasWriters())
        return;
    if (multiloop->CheckConnections())
        ResendWriters();
    if (multiloop->BeginJoin()) {
        ResendWriters();
        multiloop->EndJoin();
    }
    if (multiloop->GetSeparatorsChanged() != 0) {
        multiloop->ClearSeparatorsChanged();
        // Every kept body holds the old separator: the whole set is built again with the new one, not
        // only the records whose data changes next.
        CBaseRun* run = IsAttached() ? GetRun() : nullptr;
        // With a run, closing and reopening the writers rebuilds their bodies; without one there
        // is nothing to rebuild from, so they are only reset.
        if (run != nullptr) {
            DetachRun();
            AttachRun(*run, GetRunId());
        } else {
            m_data->Reset();
            m_results->Reset();
            m_information->Reset();
        }
    }
    // The age grows before the branch, so this tick counts: from zero in 200 ms ticks, 800 stays
    // silent and the fifth tick, at 1000, sends the idle heartbeat.
    m_information->AddHeartbeatAge(elapsedMs);
    if (IsFollowing()) {
        m_data->OnTimer(elapsedMs);
        m_results->OnTimer(elapsedMs);
        m_information->OnTimer(elapsedMs);
    } else if (m_information->GetHeartbeatAge() >= kHeartbeatMs) {
        m_information->SendHeartbeat({});
    }
}

}  // namespace ravelo
