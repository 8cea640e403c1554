#pragma once
// The scoreboard feed: the Strevon writers on a Strevon stream (TCP 50000).
// It follows the active run, or a run a console selects while the followed
// run is not active; its timer resends everything when the connections
// change, at the auto-refresh interval while the run is active, and sends
// the idle clock otherwise.
//
// Thread: the data-feed module's thread.

#include <chrono>
#include <cstdint>
#include <memory>

#include "server/feeds/DataFeed.h"

namespace ravelo {

class COutputStreamStrevon;
class CStrevInfoBase;
class CStrevPassings;
class CStrevRaceQual;

class CScoreboardFeed : public CDataFeed {
public:
    static constexpr uint32_t kDefaultAutoRefreshInterval = 5;

    CScoreboardFeed(CDatafeedModule& module, CRMComm& comm);
    // Writes its own settings, then the writers go, then the stream.
    ~CScoreboardFeed() override;

    // Adopts the stream (its settings load and its outputs open), reads the
    // feed's settings and creates the writers.
    void SetStream(std::unique_ptr<COutputStreamStrevon> stream);

    std::unique_ptr<CMessage> OnMessage(uint16_t type, CMessage& message) override;
    void OnTimer(uint32_t elapsedMs) override;
    void AttachRun(CBaseRun& run, uint32_t runId) override;
    void DetachRun() override;
    void Refresh() override;
    void SendInitRecord() override;

    // A console's choice (532): taken only while the followed run is not
    // active; the scoreboard is refreshed in every case.
    void SelectRun(uint32_t runId);
    // 533: the waiting serial records go and "$I" is sent.
    void Reset();
    // Replaces the run-information writer when its kind no longer matches
    // LegacyMode, reopening the same run.
    void ApplyLegacyMode();

    uint8_t GetLegacyMode() const { return m_legacyMode; }
    uint8_t GetAutoRefreshMode() const { return m_autoRefreshMode; }
    uint32_t GetAutoRefreshInterval() const { return m_autoRefreshInterval; }
    CStrevInfoBase* GetInfoWriter() const { return m_info.get(); }

protected:
    void SaveFeedSettings() override;

private:
    COutputStreamStrevon* Strevon() const;
    std::unique_ptr<CStrevInfoBase> MakeInfoWriter() const;
    void FullResend();

    std::unique_ptr<CStrevRaceQual> m_raceQual;
    std::unique_ptr<CStrevPassings> m_passings;
    std::unique_ptr<CStrevInfoBase> m_info;
    uint8_t m_legacyMode = 0;
    uint8_t m_autoRefreshMode = 0;
    uint32_t m_autoRefreshInterval = kDefaultAutoRefreshInterval;
    std::chrono::steady_clock::time_point m_lastAutoRefresh;
};

// The scoreboard feed with its stream: settings section "DataFeed", feed
// "Strevon", TCP port 50000 by default.
std::unique_ptr<CDataFeed> CreateScoreboardFeed(CDatafeedModule& module, CRMComm& comm);

}  // namespace ravelo
