#include "server/connectors/N6DataConnector.h"

#include <functional>
#include <vector>

#include "framework/data/BaseRun.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

constexpr const char* kRunInfoView = "lgView_RunInfo";
constexpr const char* kCompetitorsView = "lgView_Competitors";
constexpr const char* kResultsView = "lgView_Results";
constexpr uint16_t kDecoderManagerModule = 3;
constexpr uint8_t kRaceType = 2;

}  // namespace

CN6DataConnector::CN6DataConnector(CRMComm* resultClient, CDMComm* decoderClient, CBaseModule* owner)
    : m_resultClient(resultClient), m_decoderClient(decoderClient), m_owner(owner)
{
    AttachComm(m_decoderClient);
    int enabled = 0;
    m_owner->GetSetting(kExportSetting, enabled, 0);
    m_exportEnabled = static_cast<uint32_t>(enabled);
    m_owner->SetSetting(kExportSetting, static_cast<int>(m_exportEnabled));
}

CN6DataConnector::~CN6DataConnector()
{
    DetachComm(m_decoderClient);
    m_owner->SetSetting(kExportSetting, static_cast<int>(m_exportEnabled));
    ReleaseViews();
}

void CN6DataConnector::SetExportEnabled(uint32_t enabled)
{
    m_exportEnabled = enabled;
    m_owner->SetSetting(kExportSetting, static_cast<int>(m_exportEnabled));
    m_owner->SaveSettingsNow();
}

void CN6DataConnector::ReleaseViews()
{
    const std::vector<CTTView*> views = GetViews();
    for (CTTView* view : views)
        DetachView(view);
    m_runInfoView = nullptr;
    m_following = false;
    m_runId = 0;
    m_lastFlagCode = 0;
}

void CN6DataConnector::FollowRun(CBaseRun* run)
{
    ReleaseViews();
    if (run == nullptr || m_resultClient == nullptr)
        return;
    m_runId = run->GetId();
    m_following = true;
    CParameters unique;
    unique.SetUInt("UniqueID", m_runId);
    m_runInfoView = m_resultClient->GetView(kRunInfoView, false, unique, 0);
    AttachView(m_runInfoView);
    AttachView(m_resultClient->GetView(kCompetitorsView, false, unique, 0));
    CParameters results;
    results.SetUInt("UniqueID", m_runId);
    results.SetInt("SortType", run->GetType() == kRaceType ? 2 : 3);
    results.SetInt("ShowMarkerAlways", 1);
    AttachView(m_resultClient->GetView(kResultsView, false, results, 0));
}

void CN6DataConnector::OnViewOpened(CTTView& view)
{
    if (view.GetName() == kRunInfoView) {
        m_flagColumn = view.FindColumnIndex("lgHeader_Flag");
        m_specialColumn = view.FindColumnIndex("lgHeader_FlagSpecial");
    } else if (view.GetName() == kCompetitorsView) {
        m_competitorColumns.Find(view);
        if (!m_competitorColumns.HasTransponder())
            m_owner->WriteLog("n6compexport",
                              "Competitor Export to N6: the competitor list has no transponder column, nothing is "
                              "exported",
                              100, 0);
    }
}

void CN6DataConnector::OnViewDeleted(CTTView& view)
{
    if (&view == m_runInfoView)
        m_runInfoView = nullptr;
}

uint32_t CN6DataConnector::FlagCode(uint32_t flag, uint32_t special)
{
    if (special != 0)
        return special == 2 ? 5 : 0;
    switch (flag) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 4:
        return 4;
    default:
        return 0;
    }
}

void CN6DataConnector::OnViewUpdate(int code, CTTView& view)
{
    if (code == CTTView::kNotifyRowsRemoved)
        return;
    if (m_exportEnabled != 0)
        ExportCompetitors(view);
    if (&view != m_runInfoView || view.GetOrderedRows().empty())
        return;
    // A view without the flag columns gives no code rather than one read from nothing.
    if (m_flagColumn < 0 || m_specialColumn < 0)
        return;
    const CTTViewRow* first = view.GetOrderedRows().front();
    if (first == nullptr)
        return;
    const uint32_t flagCode = FlagCode(CellInteger(*first, m_flagColumn), CellInteger(*first, m_specialColumn));
    if (flagCode == m_lastFlagCode)
        return;
    SendToDecoderManager(kFlagCode, [&](CTTBuffer& out) { out.Write(flagCode); });
    m_lastFlagCode = flagCode;
}

void CN6DataConnector::ExportCompetitors(CTTView& view)
{
    if (view.GetName() != kCompetitorsView || !m_competitorColumns.HasTransponder())
        return;
    for (const CTTViewRow* row : view.GetChangedRows()) {
        if (row == nullptr)
            continue;
        CompetitorExportRecord record;
        record.FillFromRow(*row, m_competitorColumns);
        SendToDecoderManager(kCompetitorRecord, [&](CTTBuffer& out) { record.Write(out); });
    }
}

void CN6DataConnector::SendToDecoderManager(uint16_t type, const std::function<void(CTTBuffer&)>& fill)
{
    auto* message = new CMessage(type, kDecoderManagerModule, 0, 0);
    fill(*message);
    m_owner->SendMessage(message);
}

}  // namespace ravelo
