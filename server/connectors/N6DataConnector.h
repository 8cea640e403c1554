#pragma once
// Module 19's follower of the active run: it subscribes the run's
// "lgView_RunInfo", "lgView_Competitors" and "lgView_Results", sends module 3
// one competitor record (312) per changed competitor row while the export is
// on, and the run's flag as a flag code (326) whenever the code changes.
//
// Thread: module 19's thread; the clients' and the views' notifications come
// out of the messages the module hands to the clients.

#include <cstdint>
#include <functional>

#include "framework/views/DMCommObserver.h"
#include "framework/views/TTViewObserver.h"
#include "server/connectors/CompetitorExportRecord.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CDMComm;
class CRMComm;
class CTTView;

class CN6DataConnector : public CTTViewObserver, public CDMCommObserver {
public:
    static constexpr uint16_t kCompetitorRecord = 312;
    static constexpr uint16_t kFlagCode = 326;
    static constexpr const char* kExportSetting = "ExportCompetitorsToN6";

    // Reads the export switch (default 0) and stores it back, so that the key
    // is always in the module's settings.
    CN6DataConnector(CRMComm* resultClient, CDMComm* decoderClient, CBaseModule* owner);
    // Stores the switch and leaves the views.
    ~CN6DataConnector() override;

    // Leaves every view; no run, no flag code sent yet.
    void ReleaseViews();
    // The run's three views, or none for no run.
    virtual void FollowRun(CBaseRun* run);

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    uint32_t GetExportEnabled() const { return m_exportEnabled; }
    // The switch, stored in the settings at once.
    void SetExportEnabled(uint32_t enabled);
    uint32_t GetLastFlagCode() const { return m_lastFlagCode; }

    // The flag code of module 3 for the run's flag and special flag.
    static uint32_t FlagCode(uint32_t flag, uint32_t special);

private:
    void ExportCompetitors(CTTView& view);
    void SendToDecoderManager(uint16_t type, const std::function<void(CTTBuffer&)>& fill);

    CRMComm* m_resultClient;
    CDMComm* m_decoderClient;
    CBaseModule* m_owner;
    CTTView* m_runInfoView = nullptr;  // one of GetViews()
    uint32_t m_runId = 0;
    bool m_following = false;
    uint32_t m_exportEnabled = 0;
    int m_flagColumn = -1;
    int m_specialColumn = -1;
    SCompetitorColumns m_competitorColumns;
    uint32_t m_lastFlagCode = 0;
};

}  // namespace ravelo
