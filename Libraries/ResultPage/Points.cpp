/*
 * Gives the rows of a run's or merge's result view their points and records which scheme each
 * class group was given. OpenView asks the client for a view; its first update reaches
 * OnViewUpdate, which runs AssignPoints for each group with a scheme and then StoreAssignment.
 * Both call SaveContext before they change anything, and AssignPoints also keeps each row's
 * earlier points, so RestoreCommitted can put the old state back. IsRun decides throughout whether
 * a run's competitors or a merge's rows are changed.
 */
#include "Libraries/ResultPage/Points.h"

#include <algorithm>
#include <string_view>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyMerge.h"
#include "framework/data/ModifyMergeRow.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/PointsScheme.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

const char* ViewName(bool run) { return run ? "lgView_Results" : "lgView_MergeResults"; }

}  // namespace

CPoints::~CPoints() { ReleaseView(); }

void CPoints::ReleaseView()
{
    // The member is cleared before the view is detached and deleted, so a callback arriving during
    // the teardown no longer matches m_pView and gives no points.
    CTTView* view = m_pView;
    m_pView = nullptr;
    if (view == nullptr)
        return;
    DetachView(view);
    // The view is this object's own: it goes, and the result manager stops feeding it.
    if (m_pComm != nullptr)
        m_pComm->DeleteView(view->GetId());
}

std::vector<std::string> CPoints::SplitKey(const std::string& key)
{
    std::vector<std::string> names;
    std::string rest = key;
    bool end = false;
    do {
        std::string name = SplitFirstToken(rest, "\t", end);
        // The first token is kept whatever end says, so the list has at least one name and an
        // empty key can match rows without a class.
        if (!end || names.empty())
            names.push_back(std::move(name));
    } while (!end && !rest.empty());
    return names;
}

void CPoints::OpenView()
{
    if (m_pView != nullptr) {
        ReleaseView();
        // Cleared together with the old view; otherwise OnViewUpdate would ignore the new one and
        // no points would be given.
        m_bDone = false;
    }
    if (m_pComm == nullptr)
        return;
    CParameters parameters;
    if (IsRun()) {
        const CBaseRun* run = m_pComm->GetRun(m_contextId);
        if (run == nullptr)
            return;
        parameters.SetUInt("UniqueID", run->GetId());
        parameters.SetInt("SortType", run->GetType() == CBaseRun::kTypeRace ? 0 : 1);
    } else {
        if (m_pComm->GetMerge(m_contextId) == nullptr)
            return;
        parameters.SetUInt("UniqueID", m_contextId);
    }
    // A view of its own: its first update is this opening's whole row set.
    m_pView = m_pComm->GetView(ViewName(IsRun()), true, parameters, 0);
    AttachView(m_pView);
}

void CPoints::OnViewOpened(CTTView& view)
{
    m_classColumn = view.FindColumnIndex("lgHeader_Class");
    view.SetSortColumn("lgHeader_Pos", true);
}

void CPoints::OnViewUpdate(int, CTTView& view)
{
    // Points are given once per opening: later updates of the view, and those of other views, end
    // here.
    if (m_bDone || &view != m_pView)
        return;
    // A group without a scheme leaves its rows' points alone but still appears in the stored
    // document, with an empty SCHEME.
    for (const auto& [key, scheme] : m_groups)
        if (scheme != nullptr)
            AssignPoints(view, key, *scheme);
    m_bDone = true;
    StoreAssignment();
}

void CPoints::OnViewDeleted(CTTView& view)
{
    if (&view == m_pView)
        m_pView = nullptr;
}

void CPoints::AssignPoints(CTTView& view, const std::string& key, const CPointsScheme& scheme)
{
    if (m_pComm == nullptr)
        return;
    SaveContext();
    const std::vector<std::string> names = SplitKey(key);
    // A row without a class cell counts as having an empty class name, so a group with the empty
    // key takes it; rows without an id are in no group.
    auto inGroup = [&](const CTTViewRow* row) {
        if (row->GetId() == CTTViewRow::kNoId)
            return false;
        const CTTViewCell* cell = row->GetCell(m_classColumn);
        const std::string_view name = cell != nullptr ? std::string_view(cell->GetText()) : std::string_view();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    const std::vector<CTTViewRow*>& rows = view.GetOrderedRows();
    // The scheme is given the size of the whole group, so the rows are counted before the first
    // points are worked out.
    const int count = static_cast<int>(std::count_if(rows.begin(), rows.end(), inGroup));
    CBaseMerge* merge = IsRun() ? nullptr : m_pComm->GetMerge(m_contextId);
    // Positions run within the group, not the view: in the view order A, B, A the key A gives its
    // rows positions 1 and 2 with a count of 2. A row whose competitor is not found still uses up
    // its position.
    int position = 1;
    for (const CTTViewRow* row : rows) {
        if (!inGroup(row))
            continue;
        const uint32_t rowKey = row->GetId();
        const CBaseCompetitor* competitor =
            IsRun() ? m_pComm->GetCompetitor(m_contextId, rowKey)
                    : (merge != nullptr ? static_cast<const CBaseCompetitor*>(merge->FindRow(rowKey)) : nullptr);
        const uint8_t status = competitor != nullptr ? competitor->m_status : 0;
        const double points = scheme.GetPoints(position, status, count, row->GetGroup() != 0);
        if (competitor != nullptr) {
            // emplace leaves an existing entry alone, so a second assignment keeps the points from
            // before the first.
            m_savedPoints.emplace(rowKey, competitor->m_points);
            if (IsRun()) {
                if (CModifyCompetitor* copy = m_pComm->ModifyCompetitor(m_contextId, rowKey))
                    copy->m_points = points;
            } else if (CModifyMergeRow* copy = m_pComm->ModifyMergeRow(m_contextId, rowKey)) {
                copy->m_points = points;
            }
        }
        ++position;
    }
    m_pComm->Commit(0, 0);
}

std::string CPoints::BuildAssignmentDocument() const
{
    CXmlDocument document;
    document.AddElementUtf8("ASSIGN", "");
    // Only a single group gives 0; two or more, and also none, give 1.
    document.SetAttributeInt("PERCLASS", m_groups.size() != 1 ? 1 : 0);
    document.EnterElement();
    for (const auto& [key, scheme] : m_groups) {
        document.AddElementUtf8("POINTS", "");
        document.SetAttributeText("CLASS", key);
        document.SetAttributeText("SCHEME", scheme != nullptr ? scheme->GetName() : std::string());
    }
    document.LeaveElement();
    return document.GetDocumentText();
}

void CPoints::StoreAssignment()
{
    if (m_pComm == nullptr)
        return;
    SaveContext();
    const std::string text = BuildAssignmentDocument();
    if (IsRun()) {
        const CBaseRun* run = m_pComm->GetRun(m_contextId);
        if (run == nullptr)
            return;
        CModifyRun* copy = m_pComm->ModifyRun(run);
        copy->GetParameters().SetString(kParameter, text);
        SetLiveSchemes(*copy, m_bLive);
    } else {
        const CBaseMerge* merge = m_pComm->GetMerge(m_contextId);
        if (merge == nullptr)
            return;
        m_pComm->ModifyMerge(merge)->m_parameters.SetString(kParameter, text);
    }
    m_pComm->Commit(0, 0);
}

void CPoints::SetLiveSchemes(CModifyRun& run, bool live) const
{
    if (!live)
        return;
    std::map<std::string, std::vector<char>> texts;
    for (const auto& [key, scheme] : m_groups)
        if (scheme != nullptr)
            texts[key] = scheme->WriteXml();
    run.SetNamedBlocks(std::move(texts));
}

void CPoints::SaveContext()
{
    // Later calls return here; otherwise they would overwrite the saved values with the wizard's
    // own.
    if (m_bSaved || m_pComm == nullptr)
        return;
    std::string value;
    if (IsRun()) {
        if (const CBaseRun* run = m_pComm->GetRun(m_contextId)) {
            m_bHadParameter = run->GetParameter(kParameter, value);
            m_savedTexts = run->GetNamedBlocks();
        }
    } else if (const CBaseMerge* merge = m_pComm->GetMerge(m_contextId)) {
        m_bHadParameter = merge->GetParameters().GetString(kParameter, value);
    }
    m_savedParameter = value;
    m_bSaved = true;
}

void CPoints::RestoreCommitted()
{
    if (!m_bSaved || m_pComm == nullptr)
        return;
    // The wizard's own view gives no points any more.
    ReleaseView();
    m_bDone = true;
    CParameters* parameters = nullptr;
    if (IsRun()) {
        if (const CBaseRun* run = m_pComm->GetRun(m_contextId)) {
            CModifyRun* copy = m_pComm->ModifyRun(run);
            // SetNamedBlocks leaves texts under other keys in place, so all are removed first;
            // otherwise keys added by the wizard would survive.
            copy->RemoveNamedBlocks();
            copy->SetNamedBlocks(m_savedTexts);
            parameters = &copy->GetParameters();
        }
    } else if (const CBaseMerge* merge = m_pComm->GetMerge(m_contextId)) {
        parameters = &m_pComm->ModifyMerge(merge)->m_parameters;
    }
    if (parameters != nullptr) {
        // A parameter that was absent is removed rather than set to an empty text, which would
        // leave it present.
        if (m_bHadParameter)
            parameters->SetString(kParameter, m_savedParameter);
        else
            parameters->Remove(kParameter);
    }
    // The texts go first: the server's live points would otherwise give the points again.
    m_pComm->Commit(0, 0);
    for (const auto& [rowKey, points] : m_savedPoints) {
        if (IsRun()) {
            if (CModifyCompetitor* copy = m_pComm->ModifyCompetitor(m_contextId, rowKey))
                copy->m_points = points;
        } else if (CModifyMergeRow* copy = m_pComm->ModifyMergeRow(m_contextId, rowKey)) {
            copy->m_points = points;
        }
    }
    m_pComm->Commit(0, 0);
    // With the saved state gone, HasCommitted is false again and the next assignment records a new
    // starting point.
    m_savedPoints.clear();
    m_bSaved = false;
}

}  // namespace ravelo
