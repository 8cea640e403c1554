/*
 * Shows one of several reports on a run, each described by an entry in a table: the view to open,
 * its columns, sort, settings name and print data. OpenReport queues columns, sort and settings in
 * the base class and then opens a private view; OnViewOpened applies them and adds the columns
 * that depend on the track. The current kind and run id steer drawing, menus and commands, so both
 * are set before the view is opened. CloseReport saves the column layout before the view goes.
 */
#include "console/widgets/RMReportListCtrl.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <QKeyEvent>

#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/CompetitorCommands.h"
#include "console/widgets/FlagColors.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// Without a language table the key itself is shown.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// A window's own class name, without its namespace ("CResultView"): the meta-object names only
// the nearest class that declares one, which most of ours do not.
std::string RuntimeClassName(const QWidget& window)
{
    // typeid on a reference to a polymorphic object gives the type of the actual object, not
    // QWidget.
    const char* mangled = typeid(window).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it has to be released with free and not
    // delete.
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                                &std::free);
    // If demangling fails the mangled name is used, which still differs from class to class.
    std::string name = status == 0 && demangled != nullptr ? demangled.get() : mangled;
    const size_t scope = name.rfind("::");
    return scope != std::string::npos ? name.substr(scope + 2) : name;
}

const std::vector<CRMReportListCtrl::SReportKind>& Kinds()
{
    // Built on the first call and kept until the program ends, so the pointers FindKind returns
    // stay valid. A null sort column or report title means that the report sets none.
    static const std::vector<CRMReportListCtrl::SReportKind> kinds = {
        {3,
         "lgView_LeaderInfo",
         {"lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_FromLap", "lgHeader_From_Elapsed_Tm",
          "lgHeader_ToLap", "lgHeader_To_Elapsed_Tm", "lgHeader_End_TOD", "lgHeader_TotalLaps", "lgHeader_TotalTm"},
         nullptr,
         "leader_columns",
         "Leaders.pmt",
         "lgLabel_Leaders"},
        {4,
         "lgView_PitInfo",
         {"lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_TimeOfDay", "lgHeader_LeadLap", "lgHeader_Lap",
          "lgHeader_PitTime"},
         "lgHeader_No",
         "pit_columns",
         "PitStops.pmt",
         "lgLabel_Pit_Stops"},
        {5,
         "lgView_FlagInfo",
         {"lgHeader_Flag", "lgHeader_Begin", "lgHeader_End", "lgHeader_TotalTm", "lgHeader_LeadLap",
          "lgHeader_TotalLaps"},
         "lgHeader_Begin",
         "flag_columns",
         "Flags.pmt",
         "lgLabel_Flags"},
        {6,
         "lgView_ResultsOfLap",
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_Laps", "lgHeader_TotalTm",
          "lgHeader_Diff", "lgHeader_Gap", "lgHeader_LastTm"},
         nullptr,
         "result_of_lap_columns",
         "HourlyResults.pmt",
         nullptr},
        {7,
         "lgView_Results",
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class"},
         nullptr,
         "section_result",
         "SectionResults.pmt",
         nullptr},
        {8,
         "lgView_DriverResults",
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_BestTm", "lgHeader_Laps",
          "lgHeader_TotalTm"},
         nullptr,
         "driver_results_columns",
         "QualifyReducedEx.pmt",
         "lgLabel_Driver_Report"},
        {9,
         "lgView_TrackResult",
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_StartLap", "lgHeader_StartTime",
          "lgHeader_EndLap", "lgHeader_EndTime", "lgHeader_StintTime"},
         nullptr,
         "stint_results_columns",
         "StintTimes.pmt",
         "lgLabel_Stint_Times_Report"},
        {10,
         "lgView_RunInfo",
         {"lgHeader_GreenTime", "lgHeader_YellowTime", "lgHeader_RedTime", "lgHeader_GreenLaps", "lgHeader_YellowLaps",
          "lgHeader_YellowCount", "lgHeader_AvgSpeed", "lgHeader_Leader", "lgHeader_LeadChangeCount", "lgHeader_Laps"},
         nullptr,
         "runinfo_columns_",
         "",
         nullptr},
    };
    return kinds;
}

}  // namespace

const CRMReportListCtrl::SReportKind* CRMReportListCtrl::FindKind(int kind)
{
    for (const SReportKind& entry : Kinds())
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

CRMReportListCtrl::CRMReportListCtrl(QWidget* parent) : CRMListCtrl(parent) {}

// The base destructor detaches the view but saves no settings, so the report has to be closed here
// while its columns still exist.
CRMReportListCtrl::~CRMReportListCtrl() { CloseReport(); }

void CRMReportListCtrl::SetComm(CDMComm* dmComm, CRMComm* rmComm)
{
    CRMListCtrl::SetComm(dmComm, rmComm);
    SetThemeBackground(0x101);
    // SetComm may be called again; the images are loaded only once.
    if (m_imageList.GetImageCount() == 0)
        m_imageList.Create(ResultListStrip(), 16, RGB(255, 0, 255));
    SetImageList(&m_imageList, LVSIL_SMALL);
}

void CRMReportListCtrl::OpenReport(uint32_t runId, int kind, const std::string& classFilter, int32_t lap)
{
    if (IsReportOpen())
        CloseReport();
    // An earlier report is already closed by now, so an unknown run leaves the list empty.
    if (GetRMComm() == nullptr || GetRMComm()->GetRun(runId) == nullptr)
        return;
    const SReportKind* entry = FindKind(kind);
    // The results of a lap need a lap number of 1 or more.
    if (kind == 6 && lap <= 0)
        return;
    m_nKind = kind;
    m_parameters = CParameters();
    m_parameters.SetString("UniqueID", std::to_string(runId));
    // Each opening has parameters of its own, so it never shares a view with an earlier one.
    const int64_t now = g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0;
    // Strictly rising even when the clock stands still or goes back: after 1000, a time of 1000
    // gives 1001, and a time of 990 then gives 1002.
    m_lastRandom = std::max(now, m_lastRandom + 1);
    m_parameters.SetString("Random", std::to_string(m_lastRandom));
    if (!classFilter.empty())
        m_parameters.SetString("ClassFilter", classFilter);
    if (kind == 6)
        m_parameters.SetString("LeadLap", std::to_string(lap));
    // The view for a kind that the table does not hold.
    std::string view = "lgView_Results";
    if (entry != nullptr) {
        view = entry->view;
        // No view is open at this point, so these requests and the sort wait in the base class
        // until OnViewOpened.
        for (const char* key : entry->columns)
            ShowViewColumn(key);
        if (entry->sortColumn != nullptr)
            SortByViewColumn(entry->sortColumn);
        m_strSettings = entry->settings;
        m_strTemplate = entry->printTemplate;
        if (entry->reportTitle != nullptr)
            m_parameters.SetString("Report", Text(entry->reportTitle));
    }
    if (kind == 10) {
        // Run information in different hosts keeps separate layouts. The host is the parent's
        // owner, or the parent's parent; for a window and a child alike that is its parent widget.
        const QWidget* host = parentWidget() != nullptr ? parentWidget()->parentWidget() : nullptr;
        // The table entry has just reset the name, so the suffix does not pile up over several
        // openings: a host of class CResultView gives "runinfo_columns_CResultView".
        m_strSettings += host != nullptr ? RuntimeClassName(*host) : std::string();
    }
    // Set before the view opens, because SectionColumns looks up the run with it when the layout
    // arrives.
    m_runId = runId;
    LoadColumnSettings(m_strSettings);
    OpenViewWithParameters(view, 1, &m_parameters, 0);
}

void CRMReportListCtrl::CloseReport()
{
    if (!IsReportOpen())
        return;
    // Must come before CloseView, which removes the columns whose layout is saved here.
    SaveColumnSettings(m_strSettings);
    CloseView();
    m_runId = 0xFFFFFFFF;
}

std::vector<std::string> CRMReportListCtrl::SectionColumns() const
{
    std::vector<std::string> keys;
    // Only these two kinds have columns that depend on the sections of the track.
    if (m_nKind != 4 && m_nKind != 7)
        return keys;
    CBaseRun* run = GetRMComm()->GetRun(m_runId);
    CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    if (track == nullptr)
        return keys;
    char key[64];
    if (m_nKind == 4) {
        // GetNextPitSection takes no argument, so the track keeps the position itself; another
        // walk over its pit sections inside this loop would disturb it.
        for (CBaseSection* section = track->GetFirstPitSection(); section != nullptr;
             section = track->GetNextPitSection()) {
            // Pit columns carry the section's own order number, so an order of 3 gives
            // "lgHeader_Pit_Sec_3". The loop below counts from 0 instead.
            std::snprintf(key, sizeof key, "lgHeader_Pit_Sec_%d", static_cast<int>(section->m_order));
            keys.push_back(key);
        }
        return keys;
    }
    // The result view numbers its best-section columns by the sections' places on the track.
    int place = 0;
    for (CBaseSection* section = track->GetFirstSection(); section != nullptr; section = track->GetNextSection()) {
        std::snprintf(key, sizeof key, "lgHeader_SecBest_%d", place++);
        keys.push_back(key);
    }
    return keys;
}

void CRMReportListCtrl::OnViewOpened(CTTView& view)
{
    // The base defines the columns and applies the settings first; the section columns are then
    // added, even to a stored layout.
    CRMListCtrl::OnViewOpened(view);
    // The base skips a foreign view without reporting it, so the test is repeated here.
    if (&view != GetOpenView())
        return;
    for (const std::string& key : SectionColumns())
        ShowViewColumn(key);
}

int CRMReportListCtrl::GetDispInfo(LVITEMW* item) const
{
    // The base fills in the ordinary text and image; the lines below replace them for flag reports
    // only.
    CRMListCtrl::GetDispInfo(item);
    if (m_nKind != 5 || GetOpenView() == nullptr)
        return 1;
    const int deleted = GetOpenView()->FindColumnIndex("lgHeader_Deleted");
    const CTTViewRow* row = RowAt(item->iItem);
    const CTTViewCell* cell = row != nullptr && deleted >= 0 ? row->GetCell(deleted) : nullptr;
    if (cell == nullptr)
        return 1;
    if (item->iSubItem == 0 && cell->GetInt() != 0)
        item->iImage = kDeletedImage;
    // The cell holds a number, which is shown as a translated yes or no.
    if (static_cast<int>(GetColumnParam(item->iSubItem)) == deleted)
        item->pszText = Utf8ToQString(Text(cell->GetInt() != 0 ? "lgLabel_Yes" : "lgLabel_No"));
    return 1;
}

int CRMReportListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CTTViewRow* row = RowAt(static_cast<int>(draw->dwItemSpec));
    const CTTViewCell* cell = row != nullptr ? row->GetCell(static_cast<int>(GetColumnParam(draw->iSubItem))) : nullptr;
    if (cell == nullptr)
        return 1;
    // Runs first so that the flag colours below can override it.
    CRMRunResultListCtrl::ColorCell(cell, draw);
    // A row was found, so a view is open. For other kinds the -1 skips the flag colours.
    const int flags = m_nKind == 5 ? GetOpenView()->FindColumnIndex("lgHeader_RMFlags") : -1;
    if (const CTTViewCell* flag = flags >= 0 ? row->GetCell(flags) : nullptr) {
        const uint32_t value = flag->GetDWord();
        // Two three-bit fields start at bits 16 and 19: a value of 0x1A0000 yields 2 and 3.
        GetFlagColors(static_cast<int>((value >> 16) & 7), static_cast<int>((value >> 19) & 7), draw->clrTextBk,
                      draw->clrText);
    }
    return 1;
}

void CRMReportListCtrl::keyPressEvent(QKeyEvent* event)
{
    const unsigned command = CRMRunResultListCtrl::TranslateAccelerator(event->key(), event->modifiers());
    // A key that maps to a command is used up here; 0 passes the key on to the list.
    if (command != 0) {
        OnCommand(command);
        return;
    }
    CRMListCtrl::keyPressEvent(event);
}

void CRMReportListCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    // Kind 6 is also the only one whose context menu offers the competitor entries.
    if (m_nKind == 6)
        OnCommand(CRMRunResultListCtrl::kModify);
}

void CRMReportListCtrl::OnCommand(unsigned command)
{
    switch (command) {
    case CRMRunResultListCtrl::kAcceleratorSelectAll:
        // Ctrl+A deselects here, where the run result list selects all.
        SelectAll(false);
        break;
    case CRMRunResultListCtrl::kModify:
        // m_nKind keeps its value after CloseReport, so a command has to check for an open report
        // itself.
        if (IsReportOpen())
            ModifySelectedCompetitors(*this, m_runId);
        break;
    case CRMRunResultListCtrl::kDelete:
        if (IsReportOpen())
            DeleteSelectedCompetitors(*this, m_runId);
        break;
    case CRMRunResultListCtrl::kPrint:
        if (IsReportOpen() && CDialogLib::Instance() != nullptr)
            CDialogLib::Instance()->PrintWithTemplate(m_parameters, m_strTemplate, "");
        break;
    case CRMRunResultListCtrl::kExport:
        if (IsReportOpen() && CDialogLib::Instance() != nullptr)
            CDialogLib::Instance()->ShowExportDialog(m_runId, 0, this);
        break;
    case CRMRunResultListCtrl::kChooseColumns:
        ShowColumnDialog();
        break;
    default:
        break;
    }
}

bool CRMReportListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    if (!IsReportOpen())
        return false;
    if (m_nKind == 6 && GetSelectedCount() > 0) {
        // The cast gives null for a run of another type, and the entries are then built without a
        // competitor.
        const auto* run = dynamic_cast<CRun*>(GetRMComm()->GetRun(m_runId));
        const CCompetitorContainer* competitors = run != nullptr ? run->GetCompetitors() : nullptr;
        // One competitor is looked up only for a single selected row, whose key is the
        // competitor's id. With several rows the entries get null.
        const int key = GetSelectedCount() == 1 ? GetRowKey(GetNextSelectedItem(-1)) : -1;
        AppendCompetitorEntries(
            menu, *this,
            competitors != nullptr && key != -1 ? competitors->GetCompetitor(static_cast<uint32_t>(key)) : nullptr);
        menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    }
    AppendResultListEntries(menu);
    return true;
}

void CRMReportListCtrl::NotifyRClick()
{
    CZTLMenu menu;
    if (!BuildContextMenu(menu))
        return;
    // The handler shows the menu and returns the chosen command, or 0 when there is nothing to
    // run.
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    if (command != 0)
        OnCommand(command);
}

}  // namespace ravelo
