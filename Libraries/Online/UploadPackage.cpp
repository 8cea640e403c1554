#include "Libraries/Online/UploadPackage.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/UploadCallback.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "platform/RandomBytes.h"
#include "platform/SystemInfo.h"

namespace ravelo {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint8_t kRunTypeRace = 2;
constexpr uint32_t kMergeCalculated = 0x04;
enum EView { kResults, kClassResults, kLapTimes, kLapchart };

CBaseEvent* EventOf(CRMComm* rm, uint32_t eventId) { return eventId != kNone ? rm->GetEvent(eventId) : nullptr; }

uint32_t RunEventId(CRMComm* rm, uint32_t runId)
{
    const CBaseRun* run = rm->GetRun(runId);
    return run != nullptr ? run->m_eventId : kNone;
}

uint32_t MergeEventId(CRMComm* rm, uint32_t mergeId)
{
    const CBaseMerge* merge = rm->GetMerge(mergeId);
    return merge != nullptr ? merge->m_eventId : kNone;
}

// The event at or above eventId whose parent is parentId (kNone: the top-level event), or kNone
// when eventId does not lie below parentId. A parent loop ends the walk.
uint32_t EventBelow(CRMComm* rm, uint32_t eventId, uint32_t parentId)
{
    const CBaseEvent* event = EventOf(rm, eventId);
    for (int steps = rm->GetEventCount() + 1; event != nullptr && steps > 0; --steps) {
        const CBaseEvent* parent = EventOf(rm, event->m_parentId);
        if (parent == nullptr)
            return parentId == kNone ? event->m_id : kNone;
        if (parent->m_id == parentId)
            return event->m_id;
        event = parent;
    }
    return kNone;
}

// Track id of the event (the largest value without one), then the event name without case.
int CompareEvents(CRMComm* rm, uint32_t a, uint32_t b)
{
    const CBaseEvent* ea = EventOf(rm, a);
    const CBaseEvent* eb = EventOf(rm, b);
    const uint32_t ta = ea != nullptr ? ea->m_trackId : kNone;
    const uint32_t tb = eb != nullptr ? eb->m_trackId : kNone;
    if (ta != tb)
        return ta < tb ? -1 : 1;
    return CompareNoCase(ea != nullptr ? ea->m_name : std::string(), eb != nullptr ? eb->m_name : std::string());
}

bool CompareRunsForUpload(CRMComm* rm, uint32_t a, uint32_t b)
{
    const CBaseRun* ra = rm->GetRun(a);
    const CBaseRun* rb = rm->GetRun(b);
    if (ra == nullptr || rb == nullptr)
        return ra != nullptr;
    const int byEvent = CompareEvents(rm, ra->m_eventId, rb->m_eventId);
    if (byEvent != 0)
        return byEvent < 0;
    return ra->m_dateTime < rb->m_dateTime;
}

bool CompareMergesForUpload(CRMComm* rm, uint32_t a, uint32_t b)
{
    const CBaseMerge* ma = rm->GetMerge(a);
    const CBaseMerge* mb = rm->GetMerge(b);
    if (ma == nullptr || mb == nullptr)
        return ma != nullptr;
    const int byEvent = CompareEvents(rm, ma->m_eventId, mb->m_eventId);
    if (byEvent != 0)
        return byEvent < 0;
    return CompareNoCase(ma->m_name, mb->m_name) < 0;
}

template <class T>
bool Contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Event tree

struct SEventNode;

struct SEventList {
    uint32_t m_parentId = kNone;
    std::vector<std::unique_ptr<SEventNode>> m_nodes;
};

struct SEventNode {
    uint32_t m_eventId = kNone;
    std::vector<std::unique_ptr<CRunRow>> m_runs;
    std::vector<std::unique_ptr<CMergeRow>> m_merges;
    std::unique_ptr<SEventList> m_children;
};

struct CPackageRow::STrack {
    uint32_t m_trackId = kNone;
    SEventList m_events;
};

namespace {

struct SRemaining {
    CRMComm* m_rm;
    std::vector<std::unique_ptr<CRunRow>>& m_runs;
    std::vector<std::unique_ptr<CMergeRow>>& m_merges;

    // The event below parentId that the first remaining run, else merge, lies in.
    uint32_t FirstEventBelow(uint32_t parentId) const
    {
        for (const auto& row : m_runs) {
            const uint32_t found = EventBelow(m_rm, RunEventId(m_rm, row->GetRunId()), parentId);
            if (found != kNone)
                return found;
        }
        for (const auto& row : m_merges) {
            const uint32_t found = EventBelow(m_rm, MergeEventId(m_rm, row->GetMergeId()), parentId);
            if (found != kNone)
                return found;
        }
        return kNone;
    }

    void FillList(SEventList& list)
    {
        for (uint32_t eventId = FirstEventBelow(list.m_parentId); eventId != kNone;
             eventId = FirstEventBelow(list.m_parentId)) {
            auto node = std::make_unique<SEventNode>();
            node->m_eventId = eventId;
            FillNode(*node);
            list.m_nodes.push_back(std::move(node));
        }
    }

    void FillNode(SEventNode& node)
    {
        for (auto it = m_runs.begin(); it != m_runs.end();) {
            if (RunEventId(m_rm, (*it)->GetRunId()) == node.m_eventId) {
                node.m_runs.push_back(std::move(*it));
                it = m_runs.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = m_merges.begin(); it != m_merges.end();) {
            if (MergeEventId(m_rm, (*it)->GetMergeId()) == node.m_eventId) {
                node.m_merges.push_back(std::move(*it));
                it = m_merges.erase(it);
            } else {
                ++it;
            }
        }
        if (FirstEventBelow(node.m_eventId) != kNone) {
            node.m_children = std::make_unique<SEventList>();
            node.m_children->m_parentId = node.m_eventId;
            FillList(*node.m_children);
        }
    }
};

void WriteEventList(CPackageWriter& writer, CRMComm* rm, const SEventList& list, int64_t bias);

template <class Row>
void WriteBlocks(CPackageWriter& writer, const std::vector<std::unique_ptr<Row>>& rows, uint32_t columns,
                 void (*declare)(CPackageWriter&))
{
    if (rows.empty()) {
        WriteEmptyTable(writer);
        return;
    }
    writer.BeginTable(columns, static_cast<uint32_t>(rows.size()));
    declare(writer);
    for (const auto& row : rows)
        writer.AppendWriter(row->GetBlock());
    writer.EndTable();
}

void WriteEventNode(CPackageWriter& writer, CRMComm* rm, const SEventNode& node, int64_t bias)
{
    CBaseEvent missing;
    missing.m_id = node.m_eventId;
    const CBaseEvent* event = EventOf(rm, node.m_eventId);
    WriteEventValues(writer, event != nullptr ? *event : missing, bias);
    if (node.m_children)
        WriteEventList(writer, rm, *node.m_children, bias);
    else
        WriteEmptyTable(writer);
    WriteBlocks(writer, node.m_runs, 15, &DeclareRunColumns);
    WriteBlocks(writer, node.m_merges, 8, &DeclareMergeColumns);
}

void WriteEventList(CPackageWriter& writer, CRMComm* rm, const SEventList& list, int64_t bias)
{
    writer.BeginTable(13, static_cast<uint32_t>(list.m_nodes.size()));
    DeclareEventColumns(writer);
    for (const auto& node : list.m_nodes)
        WriteEventNode(writer, rm, *node, bias);
    writer.EndTable();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CRunRow

CRunRow::~CRunRow() { Detach(); }

void CRunRow::Attach(CRMComm* rm, CBaseRun* run, CUploadPackage* package)
{
    m_rm = rm;
    m_run = run;
    m_package = package;
    m_runId = run->m_id;
    m_name = run->m_name;
    AttachSubject(run);
    const uint32_t sortType = run->m_type == kRunTypeRace ? 0 : 1;
    struct SViewAsk {
        const char* m_name;
        bool m_private;
    };
    const SViewAsk asks[] = {
        {"lgView_Results", true}, {"lgView_Results", true}, {"lgView_LapTimes", false}, {"lgView_Lapchart", false}};
    CParameters parameters;
    for (int i = 0; i < 4; ++i) {
        parameters.Reset();
        parameters.SetUInt("UniqueID", m_runId);
        if (i == kResults)
            parameters.SetUInt("SortType", sortType);
        else if (i == kClassResults)
            parameters.SetUInt("SortType", sortType | 2);
        else if (i == kLapchart)
            parameters.SetUInt("SpecialLapchart", 1);
        m_views[i] = rm->GetView(asks[i].m_name, asks[i].m_private, parameters, 0);
    }
    // Attached after all four are asked for, so that a view that already holds its data counts
    // only once every view is known.
    for (CTTView* view : m_views)
        AttachView(view);
    // A shared view another display keeps may hold its rows already and send nothing new.
    for (int i = 0; i < 4; ++i)
        if (!m_views[i]->IsWaiting())
            m_received[i] = true;
    CheckComplete();
}

void CRunRow::Detach()
{
    if (m_run != nullptr && m_rm != nullptr && m_rm->GetRun(m_runId) == m_run)
        DetachSubject(m_run);
    m_run = nullptr;
    for (CTTView*& view : m_views) {
        if (view != nullptr && Contains(GetViews(), view))
            DetachView(view);
        view = nullptr;
    }
}

void CRunRow::OnViewOpened(CTTView& view)
{
    if (&view == m_views[kResults])
        view.SetSortColumn("lgHeader_Pos", true);
}

void CRunRow::OnViewUpdate(int, CTTView& view)
{
    if (m_done)
        return;
    for (int i = 0; i < 4; ++i)
        if (&view == m_views[i] && !view.IsWaiting())
            m_received[i] = true;
    CheckComplete();
}

void CRunRow::CheckComplete()
{
    if (m_done || !std::all_of(std::begin(m_received), std::end(m_received), [](bool b) { return b; }))
        return;
    WriteBlock();
    m_done = true;
    m_package->OnRunRowDone(this);
}

void CRunRow::WriteBlock()
{
    const CBaseRun* run = m_rm->GetRun(m_runId);
    CBaseRun gone;
    gone.m_id = m_runId;
    gone.m_name = m_name;
    const SRunViews views{m_views[kResults], m_views[kClassResults], m_views[kLapTimes], m_views[kLapchart]};
    WriteRunBlock(m_block, run != nullptr ? *run : gone, views, m_rm, GetTimeZoneBiasSeconds());
}

// ---------------------------------------------------------------------------------------------
// CMergeRow

CMergeRow::~CMergeRow() { Detach(); }

void CMergeRow::Attach(CRMComm* rm, CBaseMerge* merge, CUploadPackage* package)
{
    m_rm = rm;
    m_merge = merge;
    m_package = package;
    m_mergeId = merge->m_id;
    m_name = merge->m_name;
    AttachSubject(merge);
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_mergeId);
    m_view = rm->GetView("lgView_MergeResults", true, parameters, 0);
    AttachView(m_view);
    CheckComplete();
}

void CMergeRow::Detach()
{
    if (m_merge != nullptr && m_rm != nullptr && m_rm->GetMerge(m_mergeId) == m_merge)
        DetachSubject(m_merge);
    m_merge = nullptr;
    if (m_view != nullptr && Contains(GetViews(), m_view))
        DetachView(m_view);
    m_view = nullptr;
}

void CMergeRow::OnViewOpened(CTTView& view) { view.SetSortColumn("lgHeader_Pos", true); }

void CMergeRow::OnViewUpdate(int, CTTView& view)
{
    if (&view == m_view)
        CheckComplete();
}

void CMergeRow::CheckComplete()
{
    if (m_done || m_view == nullptr || m_view->IsWaiting())
        return;
    const CBaseMerge* merge = m_rm->GetMerge(m_mergeId);
    CBaseMerge gone;
    gone.m_id = m_mergeId;
    gone.m_name = m_name;
    WriteMergeBlock(m_block, merge != nullptr ? *merge : gone, m_view, m_rm, GetTimeZoneBiasSeconds());
    m_done = true;
    m_package->OnMergeRowDone(this);
}

// ---------------------------------------------------------------------------------------------
// CPackageRow

CPackageRow::~CPackageRow() = default;

void CPackageRow::Prepare(CRMComm* rm, CDMComm* dm, std::vector<std::unique_ptr<CRunRow>> runs,
                          std::vector<std::unique_ptr<CMergeRow>> merges)
{
    m_rm = rm;
    m_dm = dm;
    SRemaining remaining{rm, runs, merges};
    while (!runs.empty() || !merges.empty()) {
        const size_t before = runs.size() + merges.size();
        auto track = std::make_unique<STrack>();
        const CBaseEvent* event = !runs.empty() ? EventOf(rm, RunEventId(rm, runs.front()->GetRunId()))
                                                : EventOf(rm, MergeEventId(rm, merges.front()->GetMergeId()));
        track->m_trackId = event != nullptr ? event->m_trackId : kNone;
        remaining.FillList(track->m_events);
        m_tracks.push_back(std::move(track));
        // A run or merge outside every event is never placed: it is left out.
        if (runs.size() + merges.size() == before)
            break;
    }
    const std::string path = g_pPackage->GetFolder(1) + "ErrorReport.txt";
    if (path.size() <= 511 && FileExists(path) != 0)
        m_errorReportPath = path;
}

void CPackageRow::WriteColumns(CPackageWriter& writer) const
{
    writer.BeginTable(m_errorReportPath.empty() ? 14 : 15, 1);
    DeclarePackageColumns(writer, !m_errorReportPath.empty());
}

void CPackageRow::WriteRow(CPackageWriter& writer) const
{
    WritePackageValues(writer, GetWindowsVersion());
    WriteFieldTable(writer, m_rm);
    WriteDecoderTable(writer, m_dm);
    WriteDataTable(writer, m_rm);
    const int64_t bias = GetTimeZoneBiasSeconds();
    writer.BeginTable(6, static_cast<uint32_t>(m_tracks.size()));
    DeclareTrackColumns(writer);
    for (const auto& track : m_tracks) {
        CBaseTrack missing;
        missing.m_id = track->m_trackId;
        const CBaseTrack* found = track->m_trackId != kNone ? m_rm->GetTrack(track->m_trackId) : nullptr;
        WriteTrackValues(writer, found != nullptr ? *found : missing);
        WriteEventList(writer, m_rm, track->m_events, bias);
    }
    writer.EndTable();
    if (!m_errorReportPath.empty())
        WriteErrorReportTable(writer, m_errorReportPath);
    writer.EndTable();
}

std::string CPackageRow::GetWindowsVersion()
{
    char name[65] = "";
    char release[65] = "";
    if (!platform::ReadKernelRelease(name, sizeof name, release, sizeof release))
        release[0] = '\0';
    return FormatWindowsVersion(release);
}

std::string CPackageRow::FormatWindowsVersion(const char* release)
{
    char* rest = nullptr;
    const unsigned long major = std::strtoul(release, &rest, 10);
    const unsigned long minor = *rest == '.' ? std::strtoul(rest + 1, nullptr, 10) : 0;
    return "Windows version  : " + std::to_string(major) + "." + std::to_string(minor);
}

// ---------------------------------------------------------------------------------------------
// CUploadPackage

Expected<std::string> MakeUploadId()
{
    uint8_t bits[16];
    if (Expected<void> filled = platform::FillRandomBytes(bits, sizeof bits); !filled)
        return Unexpected(filled.error());
    static const char kDigits[] = "0123456789ABCDEF";
    std::string id;
    for (uint8_t byte : bits) {
        id += kDigits[byte >> 4];
        id += kDigits[byte & 15];
    }
    return id;
}

CUploadPackage::CUploadPackage() = default;

CUploadPackage::~CUploadPackage()
{
    // Rows still held leave their views and subjects before the package goes.
    m_runRows.clear();
    m_mergeRows.clear();
    m_writer.Reset();
}

void CUploadPackage::Init(CBaseModule* module, CRMComm* rm, CDMComm* dm)
{
    m_module = module;
    m_rm = rm;
    m_dm = dm;
    m_workingFolder = g_pPackage->GetFolder(1) + "Upload";
    std::error_code ignored;
    std::filesystem::create_directory(m_workingFolder, ignored);
}

void CUploadPackage::SelectEvent(uint32_t eventId, bool selectAll)
{
    m_eventId = eventId;
    m_selectAll = selectAll;
    if (!selectAll || m_rm == nullptr)
        return;
    m_selectedRuns.clear();
    m_selectedMerges.clear();
    const auto inChild = [&](uint32_t id) {
        const CBaseEvent* event = EventOf(m_rm, id);
        return event != nullptr && event->m_parentId == eventId;
    };
    for (const CBaseRun* run = m_rm->GetFirstRun(); run != nullptr; run = m_rm->GetNextRun())
        if ((run->m_flags & CBaseRun::kFlagHasResults) != 0 && (run->m_flags & CBaseRun::kFlagDeleted) == 0 &&
            inChild(run->m_eventId))
            m_selectedRuns.push_back(run->m_id);
    for (const CBaseMerge* merge = m_rm->GetFirstMerge(); merge != nullptr; merge = m_rm->GetNextMerge())
        if ((merge->m_flags & kMergeCalculated) != 0 && (merge->m_flags & CBaseMerge::kFlagDeleted) == 0 &&
            inChild(merge->m_eventId))
            m_selectedMerges.push_back(merge->m_id);
}

bool CUploadPackage::SelectRun(uint32_t runId, bool add)
{
    if (!add) {
        std::erase(m_selectedRuns, runId);
        return true;
    }
    if (Contains(m_selectedRuns, runId))
        return true;
    if (m_rm == nullptr || m_rm->GetRun(runId) == nullptr)
        return false;
    m_selectedRuns.push_back(runId);
    return true;
}

bool CUploadPackage::SelectMerge(uint32_t mergeId, bool add)
{
    if (!add) {
        std::erase(m_selectedMerges, mergeId);
        return true;
    }
    if (Contains(m_selectedMerges, mergeId))
        return true;
    const CBaseMerge* merge = m_rm != nullptr ? m_rm->GetMerge(mergeId) : nullptr;
    if (merge == nullptr || (merge->m_flags & kMergeCalculated) == 0)
        return false;
    m_selectedMerges.push_back(mergeId);
    return true;
}

void CUploadPackage::SetAccount(std::string userName, std::string password)
{
    m_userName = std::move(userName);
    m_password = std::move(password);
}

void CUploadPackage::SortSelection()
{
    std::stable_sort(m_selectedRuns.begin(), m_selectedRuns.end(),
                     [&](uint32_t a, uint32_t b) { return CompareRunsForUpload(m_rm, a, b); });
    std::stable_sort(m_selectedMerges.begin(), m_selectedMerges.end(),
                     [&](uint32_t a, uint32_t b) { return CompareMergesForUpload(m_rm, a, b); });
}

void CUploadPackage::Start(CUploadCallback* callback)
{
    SortSelection();
    m_callback = callback;
    m_loading = true;
    m_callback->OnBuildStart(static_cast<int>(m_selectedRuns.size() + m_selectedMerges.size()));
    LoadNext();
}

void CUploadPackage::StartWait()
{
    if (!m_wait) {
        m_wait = std::make_unique<QTimer>();
        m_wait->setSingleShot(true);
        QObject::connect(m_wait.get(), &QTimer::timeout, [this] { OnLoadWaitOver(); });
    }
    m_wait->start(kLoadWaitMs);
}

void CUploadPackage::LoadNext()
{
    while (!m_selectedRuns.empty()) {
        const uint32_t id = m_selectedRuns.front();
        m_selectedRuns.erase(m_selectedRuns.begin());
        CBaseRun* run = m_rm->GetRun(id);
        if (run == nullptr)
            continue;  // gone since it was selected
        m_loadedRuns.push_back(id);
        m_runRows.push_back(std::make_unique<CRunRow>());
        m_currentRun = m_runRows.back().get();
        m_callback->OnBuildProgress(static_cast<int>(m_runRows.size()));
        m_callback->OnBuildText(TranslateOnlineText("lgLabel_Loading_Results_of") + " " + run->m_name);
        StartWait();
        m_currentRun->Attach(m_rm, run, this);
        return;
    }
    while (!m_selectedMerges.empty()) {
        const uint32_t id = m_selectedMerges.front();
        m_selectedMerges.erase(m_selectedMerges.begin());
        CBaseMerge* merge = m_rm->GetMerge(id);
        if (merge == nullptr)
            continue;
        m_loadedMerges.push_back(id);
        m_mergeRows.push_back(std::make_unique<CMergeRow>());
        m_currentMerge = m_mergeRows.back().get();
        m_callback->OnBuildProgress(static_cast<int>(m_runRows.size() + m_mergeRows.size()));
        m_callback->OnBuildText(TranslateOnlineText("lgLabel_Loading_Results_of") + " " + merge->m_name);
        StartWait();
        m_currentMerge->Attach(m_rm, merge, this);
        return;
    }
    if (m_wait)
        m_wait->stop();
    m_loading = false;
    m_callback->OnBuildText(TranslateOnlineText("lgLabel_Results_Loaded"));
    m_callback->OnResultsLoaded();
}

void CUploadPackage::OnRunRowDone(CRunRow* row)
{
    if (m_previousRun != nullptr)
        m_previousRun->Detach();
    m_previousRun = row;
    m_currentRun = nullptr;
    // Not from inside the view's notification: the next row's views may answer at once.
    QTimer::singleShot(0, m_wait.get(), [this] { LoadNext(); });
}

void CUploadPackage::OnMergeRowDone(CMergeRow*)
{
    if (m_currentRun != nullptr) {
        m_previousRun = m_currentRun;
        m_currentRun = nullptr;
    }
    m_currentMerge = nullptr;
    QTimer::singleShot(0, m_wait.get(), [this] { LoadNext(); });
}

void CUploadPackage::OnLoadWaitOver()
{
    if (!m_loading)
        return;
    std::string name;
    if (m_currentRun != nullptr) {
        name = m_currentRun->GetName();
        m_currentRun->Detach();
    } else if (m_currentMerge != nullptr) {
        name = m_currentMerge->GetName();
        m_currentMerge->Detach();
    }
    m_loading = false;
    m_success = false;
    // The translated text is no format: the run's name takes the place of its "%s".
    std::string text = TranslateOnlineText("lgLabel_Results_Not_Loaded");
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    m_errors.emplace_back(text, std::string());
    m_callback->OnBuildFailed(text);
}

bool CUploadPackage::Build(const SPackageCipher& cipher)
{
    for (const auto& row : m_runRows)
        row->Detach();
    for (const auto& row : m_mergeRows)
        row->Detach();
    m_previousRun = m_currentRun = nullptr;
    m_currentMerge = nullptr;
    CPackageRow packageRow;
    packageRow.Prepare(m_rm, m_dm, std::move(m_runRows), std::move(m_mergeRows));
    m_runRows.clear();
    m_mergeRows.clear();
    m_writer.BeginTable(2, 1);
    m_writer.AddColumn(EColumnKind::kTable, "TableMember").AddColumn(EColumnKind::kTable, "TablePackage");
    WriteMemberTable(m_writer, m_userName, m_password);
    packageRow.WriteColumns(m_writer);
    packageRow.WriteRow(m_writer);
    m_writer.EndTable();
    return m_writer.Encode(cipher);
}

void CUploadPackage::MarkRunsUploaded()
{
    for (uint32_t id : m_loadedRuns) {
        const CBaseRun* run = m_rm->GetRun(id);
        if (run == nullptr)
            continue;
        if (CModifyRun* copy = m_rm->ModifyRun(run))
            copy->m_uploaded = true;
    }
    m_rm->Commit(0, 0);
}

}  // namespace ravelo
