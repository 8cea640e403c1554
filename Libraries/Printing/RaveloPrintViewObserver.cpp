/*
 * Gathers the views a report needs and tells its owner when their data has arrived. The
 * constructor reads the kind of object from the bits of the id, picks the view names and the
 * report kind, and ConnectViews opens the views and files their ids. Ids are kept rather than
 * pointers, so every use goes through Find and a view that has gone is simply left out. View
 * notifications then drive OnViewUpdate, and DefineData passes the collected state to
 * SPrintDataCopy.
 */
#include "Libraries/Printing/RaveloPrintViewObserver.h"

#include <algorithm>

#include "Libraries/Printing/PrintDataCopy.h"
#include "Libraries/Printing/ReportEngine.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == n; });
}

}  // namespace

RaveloPrintViewObserver::RaveloPrintViewObserver(CRMComm* rmComm, uint32_t id) : m_rmComm(rmComm)
{
    m_viewNames = {"lgView_Events", "lgView_Tracks", "lgView_EventSchedule", "lgView_Announcements"};
    // The bits select the lookup: 0x40000005 is tried as a run, 0x20000005 as a merge. When the
    // lookup finds nothing, only the four general names remain, the kind stays kOtherMerge and
    // ConnectViews opens no view.
    if ((id & kRunBit) != 0 && (m_run = m_rmComm->GetRun(id)) != nullptr) {
        for (const char* name : {"lgView_Runs", "lgView_Results", "lgView_RunInfo", "lgView_Competitors"})
            m_viewNames.emplace_back(name);
        m_reportKind = kRunResults;
    }
    if ((id & kMergeBit) != 0 && (m_merge = m_rmComm->GetMerge(id)) != nullptr) {
        m_viewNames.emplace_back("lgView_MergeResults");
        m_viewNames.emplace_back("lgView_Merges");
        m_reportKind = m_merge->m_kind == 2   ? kMergeRace
                       : m_merge->m_kind == 3 ? kMergePoints
                       : m_merge->m_kind == 1 ? kMergeQualify
                                              : kOtherMerge;
    }
    m_fired = false;
    m_armed = false;
    ConnectViews();
}

RaveloPrintViewObserver::~RaveloPrintViewObserver() = default;

void RaveloPrintViewObserver::ConnectViews()
{
    uint32_t uniqueId = 0;
    uint32_t eventId = 0;
    uint32_t trackId = 0;
    if (m_run != nullptr) {
        uniqueId = m_run->GetId();
        eventId = m_run->GetEventId();
        // A run or merge without a track passes track id 0.
        trackId = m_run->GetTrack() != nullptr ? m_run->GetTrack()->GetId() : 0;
    } else if (m_merge != nullptr) {
        uniqueId = m_merge->GetId();
        eventId = m_merge->m_eventId;
        trackId = m_merge->GetTrack() != nullptr ? m_merge->GetTrack()->GetId() : 0;
    } else {
        DebugPrint("RaveloPrintViewObserver::ConnectViews: ID is not from run or merge");
        return;
    }
    for (const std::string& name : m_viewNames) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", uniqueId);
        parameters.SetUInt("EventID", eventId);
        parameters.SetInt("OnlyEventRoot", 1);
        parameters.SetUInt("TrackID", trackId);
        parameters.SetInt("UseStandardizedLocale", 1);
        CTTView* view = m_rmComm->GetView(name, false, parameters, 0);
        // A view that cannot be opened is skipped and its id is not stored, so it cannot hold up
        // the ready callback.
        if (view == nullptr)
            continue;
        AttachView(view);
        if (name == "lgView_Results" || name == "lgView_MergeResults")
            view->SetSortColumn("lgHeader_Pos", true);
        m_allViews.push_back(view->GetId());
        if (IsOneOf(name, {"lgView_Results", "lgView_MergeResults", "lgView_Announcements", "lgView_EventSchedule",
                           "lgView_Competitors"}))
            m_tableViews.push_back(view->GetId());
        else if (IsOneOf(name, {"lgView_Runs", "lgView_Events", "lgView_Tracks", "lgView_RunInfo", "lgView_Merges"}))
            m_variableViews.push_back(view->GetId());
        else
            DebugPrint("RaveloPrintViewObserver::ConnectViews: Unknown View cannot be placed in correct vector");
    }
}

std::vector<CTTView*> RaveloPrintViewObserver::Find(const std::vector<uint32_t>& ids) const
{
    std::vector<CTTView*> views;
    for (uint32_t id : ids)
        if (CTTView* view = m_rmComm->FindView(id))
            views.push_back(view);
    return views;
}

void RaveloPrintViewObserver::OnViewDeleted(CTTView& view)
{
    // One view sits in m_allViews and in at most one of the other two lists, so all three are
    // searched.
    for (std::vector<uint32_t>* ids : {&m_tableViews, &m_variableViews, &m_allViews})
        std::erase(*ids, view.GetId());
}

void RaveloPrintViewObserver::SetReadyCallback(ReadyCallback callback)
{
    m_ready = std::move(callback);
    // Setting a callback clears m_fired, so an observer that has already fired can fire once more.
    // Nothing is called from here, even if all views are complete by now; the next notification
    // with code 0 does that.
    m_fired = false;
    m_armed = true;
}

void RaveloPrintViewObserver::OnViewUpdate(int code, CTTView&)
{
    if (code != 0)
        return;
    const std::vector<CTTView*> views = GetAllViews();
    // With no view left open, any_of is false and the set counts as complete.
    if (std::any_of(views.begin(), views.end(), [](const CTTView* v) { return v->IsWaiting(); }))
        return;
    if (!m_armed || m_fired || !m_ready)
        return;
    // Set before the call, so that a notification arriving while the callback runs does not start
    // it a second time.
    m_fired = true;
    m_ready(*this);
}

void RaveloPrintViewObserver::DefineData(CReportEngine& engine, int32_t job, bool withTables) const
{
    SPrintDataCopy::Of(*this).Define(engine, job, withTables);
}

}  // namespace ravelo
