/*
 * Connects one stream, three record writers and a timer into the scoreboard feed. SetStream has to
 * come first: it loads the settings and creates the writers, and until then the run, refresh and
 * timer calls return without doing anything. After that, messages change settings or the followed
 * run, AttachRun and DetachRun pass the run on to the writers, and OnTimer sends what is waiting
 * or repeats everything. The race and qualifying writer is the shared centre: the other two are
 * built on it, so it is created first and destroyed last.
 */
#include "server/feeds/ScoreboardFeed.h"

#include "framework/data/BaseRun.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "server/feeds/DatafeedModule.h"
#include "server/feeds/OutputStreamStrevon.h"
#include "server/feeds/StrevInfoBase.h"
#include "server/feeds/StrevInfoClockmere.h"
#include "server/feeds/StrevPassings.h"
#include "server/feeds/StrevRaceQual.h"

namespace ravelo {

namespace {

constexpr const char* kLegacyModeKey = "ScoreboardLegacyMode";
constexpr const char* kAutoRefreshModeKey = "Scoreboard/AutoRefreshMode";
constexpr const char* kAutoRefreshIntervalKey = "Scoreboard/AutoRefreshInterval";

}  // namespace

std::unique_ptr<CDataFeed> CreateScoreboardFeed(CDatafeedModule& module, CRMComm& comm)
{
    auto feed = std::make_unique<CScoreboardFeed>(module, comm);
    feed->SetStream(std::make_unique<COutputStreamStrevon>(module, "DataFeed", "Strevon", 50000));
    return feed;
}

CScoreboardFeed::CScoreboardFeed(CDatafeedModule& module, CRMComm& comm)
    : CDataFeed(module, comm), m_lastAutoRefresh(std::chrono::steady_clock::now())
{
}

CScoreboardFeed::~CScoreboardFeed()
{
    // Called here because the base destructor could no longer reach this class's override.
    SaveFeedSettings();
    // The two that write through the race and qualifying writer go first.
    m_info.reset();
    m_passings.reset();
    m_raceQual.reset();
}

// The cast holds because SetStream takes nothing but a COutputStreamStrevon; without a stream the
// result is null.
COutputStreamStrevon* CScoreboardFeed::Strevon() const { return static_cast<COutputStreamStrevon*>(GetStream()); }

void CScoreboardFeed::SetStream(std::unique_ptr<COutputStreamStrevon> stream)
{
    AdoptStream(std::move(stream));
    int legacy = 0;
    m_module.GetSetting(kLegacyModeKey, legacy, 0);
    // Any stored value other than 0 becomes 1.
    m_legacyMode = legacy != 0 ? 1 : 0;
    m_module.GetSetting(kAutoRefreshModeKey, m_autoRefreshMode, uint8_t{0});
    int interval = static_cast<int>(kDefaultAutoRefreshInterval);
    m_module.GetSetting(kAutoRefreshIntervalKey, interval, interval);
    // A negative stored interval becomes 0. With auto-refresh on, 0 means a full resend on each
    // timer call while the run is active, since no elapsed time is below it.
    m_autoRefreshInterval = interval > 0 ? static_cast<uint32_t>(interval) : 0;
    m_raceQual = std::make_unique<CStrevRaceQual>(m_comm, *Strevon());
    m_passings = std::make_unique<CStrevPassings>(m_comm, *m_raceQual);
    m_info = MakeInfoWriter();
}

std::unique_ptr<CStrevInfoBase> CScoreboardFeed::MakeInfoWriter() const
{
    if (m_legacyMode != 0)
        return std::make_unique<CStrevInfoClockmere>(m_comm, *m_raceQual);
    return std::make_unique<CStrevInfoBase>(m_comm, *m_raceQual);
}

void CScoreboardFeed::SaveFeedSettings()
{
    m_module.SetSetting(kAutoRefreshModeKey, static_cast<int>(m_autoRefreshMode));
    m_module.SetSetting(kAutoRefreshIntervalKey, static_cast<int>(m_autoRefreshInterval));
    m_module.SetSetting(kLegacyModeKey, static_cast<int>(m_legacyMode));
}

std::unique_ptr<CMessage> CScoreboardFeed::OnMessage(uint16_t type, CMessage& message)
{
    switch (type) {
    case CDatafeedModule::kScoreboardStatus:
        return MakeStatusMessage(type);
    case CDatafeedModule::kScoreboardSettings: {
        std::unique_ptr<CMessage> reply = MakeSettingsMessage(type);
        // The feed's own values follow the shared block in the order legacy mode, refresh mode,
        // interval; kScoreboardApply reads them back in that order.
        if (reply != nullptr)
            reply->Write(m_legacyMode).Write(m_autoRefreshMode).Write(m_autoRefreshInterval);
        return reply;
    }
    case CDatafeedModule::kScoreboardApply: {
        if (!ApplySettings(message))
            return nullptr;
        // Read into locals first, so that a message that ends early leaves the members unchanged.
        uint8_t legacy = 0;
        uint8_t autoRefresh = 0;
        uint32_t interval = 0;
        message.Read(legacy).Read(autoRefresh).Read(interval);
        // A block without the scoreboard's own values still changed the outputs: those are
        // stored all the same.
        if (!message.IsReadFailed()) {
            m_legacyMode = legacy;
            m_autoRefreshMode = autoRefresh;
            m_autoRefreshInterval = interval;
            // Needs the new m_legacyMode in place: it compares the writer with it and builds the
            // replacement from it.
            ApplyLegacyMode();
        }
        StoreSettings();
        return nullptr;
    }
    case CDatafeedModule::kRunChanged: {
        const CBaseRun* run = GetRun();
        COutputStreamStrevon* stream = Strevon();
        if (run == nullptr || stream == nullptr)
            return nullptr;
        // The old hold is read before SetHold replaces it, because only the step from non-zero to
        // 0 calls for a refresh; a run change that leaves the hold at 0 sends nothing extra.
        const uint32_t wasHeld = stream->GetHold();
        stream->SetHold(run->GetFlags() & kRunHold);
        // What was held back never reached the board.
        if (wasHeld != 0 && stream->GetHold() == 0)
            Refresh();
        return nullptr;
    }
    case CDatafeedModule::kSelectRun: {
        uint32_t runId = 0;
        message.Read(runId);
        if (!message.IsReadFailed())
            SelectRun(runId);
        return nullptr;
    }
    case CDatafeedModule::kResetScoreboard:
        Reset();
        return nullptr;
    default:
        return nullptr;
    }
}

void CScoreboardFeed::AttachRun(CBaseRun& run, uint32_t runId)
{
    if (m_raceQual == nullptr || m_info == nullptr || m_passings == nullptr)
        return;
    // The race and qualifying writer opens first: the information writer's views may report rows
    // while they open, and each competitor sent then asks that writer to repeat its lines.
    m_raceQual->OpenRun(runId);
    m_info->OpenRun(runId);
    m_passings->OpenRun(runId);
    if (COutputStreamStrevon* stream = Strevon())
        stream->SetHold(run.GetFlags() & kRunHold);
}

void CScoreboardFeed::DetachRun()
{
    if (m_raceQual == nullptr || m_info == nullptr || m_passings == nullptr)
        return;
    m_raceQual->CloseRun();
    m_info->CloseRun();
    m_passings->CloseRun();
}

void CScoreboardFeed::Refresh()
{
    if (GetStream() == nullptr || m_raceQual == nullptr || m_info == nullptr)
        return;
    // Waiting serial records are dropped first, as the resend below repeats the current state and
    // older copies would only delay it.
    GetStream()->ClearSerialQueue();
    m_info->ResendAll();
    m_raceQual->ResendAll();
}

void CScoreboardFeed::SendInitRecord()
{
    if (m_info != nullptr)
        m_info->WriteRecordI();
}

void CScoreboardFeed::SelectRun(uint32_t runId)
{
    // With run 3 followed and active, choosing 5 keeps 3; with 3 inactive, 5 is followed. Choosing
    // 3 again does not follow it anew, and an id the client does not know leaves the followed run
    // as it is.
    const bool keep = IsFollowing() && (IsRunActive() || GetRunId() == runId);
    if (!keep) {
        if (CBaseRun* run = m_comm.GetRun(runId))
            Follow(*run);
    }
    Refresh();
}

void CScoreboardFeed::Reset()
{
    if (GetStream() == nullptr)
        return;
    GetStream()->ClearSerialQueue();
    SendInitRecord();
}

void CScoreboardFeed::ApplyLegacyMode()
{
    if (m_info == nullptr || m_info->IsLegacyMode() == (m_legacyMode != 0))
        return;
    // Taken before CloseRun, which sets the writer's run id to "none". If no run was open, the new
    // writer gets that "none" and just resets.
    const uint32_t runId = m_info->GetRunId();
    m_info->CloseRun();
    m_info = MakeInfoWriter();
    m_info->OpenRun(runId);
}

void CScoreboardFeed::FullResend()
{
    m_raceQual->ResendAll();
    m_info->ResendAll();
    if (IsRunActive()) {
        // Flush comes before FlushPending, which then picks up any refresh request the race and
        // qualifying writer has left.
        m_raceQual->Flush();
        m_info->FlushPending();
    } else {
        m_info->IdleTick();
    }
}

void CScoreboardFeed::OnTimer(uint32_t)
{
    if (GetStream() == nullptr || m_raceQual == nullptr || m_info == nullptr)
        return;
    // This resend does not touch m_lastAutoRefresh, so the auto-refresh keeps its own rhythm.
    if (GetStream()->CheckConnections()) {
        FullResend();
        return;
    }
    // The resend has to stay between BeginJoin and EndJoin. Unlike the case above, the rest of the
    // tick still runs.
    if (GetStream()->BeginJoin()) {
        m_raceQual->ResendAll();
        m_info->ResendAll();
        GetStream()->EndJoin();
    }
    if (!IsRunActive()) {
        m_raceQual->FlushOpening();
        m_info->IdleTick();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The cast cuts to whole seconds: with an interval of 5, 4.9 s counts as 4 and is not yet due.
    // Time spent inactive counts too, so a run that becomes active after a long pause can be
    // resent on its first tick.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_lastAutoRefresh).count();
    if (m_autoRefreshMode == 0 || seconds < static_cast<int64_t>(m_autoRefreshInterval)) {
        m_raceQual->Flush();
        m_info->FlushPending();
        return;
    }
    m_lastAutoRefresh = now;
    FullResend();
}

}  // namespace ravelo
