/*
 * Shows passings as a virtual list: m_rows holds the pointers, and GetDispInfo and
 * OnCustomDrawSubItem supply text, icon and colours for a row when asked. Init comes first, since
 * it brings the data store and defines the columns. SetRun then rebuilds the rows,
 * SetTransponderFilter narrows them by way of SetRun, and AppendPassings adds to their end; the
 * item count is set again after each such change. Menu commands go to OnCommand, which either
 * edits the selected passings through modify copies or starts the log import.
 */
#include "Libraries/DecoderPage/diagnostics/PassingListCtrl.h"

#include <QContextMenuEvent>

#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "console/controls/ColumnWidth.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Data.h"
#include "framework/data/PassingList.h"
#include "framework/data/Run.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kListName = "data_passings";

// One column. The key, not the position, decides what a cell shows: the drawing methods get it
// back from GetColumnParam and pass it to the cell functions.
struct SColumn {
    unsigned long key;
    const char* name;
    const char* caption;
    int format;
    int width;
};
constexpr SColumn kColumns[] = {
    {0, "ID", "ID", LVCFMT_RIGHT, 60},
    {1, "Timeline", "lgHeader_Timeline", LVCFMT_LEFT, 120},
    {2, "Tran. No.", "lgHeader_TxNo", LVCFMT_RIGHT, 70},
    {3, "Time of Day", "lgHeader_TimeOfDay", LVCFMT_RIGHT, 85},
    {4, "Hits", "lgHeader_Hits", LVCFMT_RIGHT, 35},
    {5, "Str.", "lgHeader_Strength", LVCFMT_RIGHT, 40},
    {6, "Noise", "lgHeader_Noise", LVCFMT_RIGHT, 40},
    {7, "RTC Time", "lgLabel_RTCTime", LVCFMT_RIGHT, 85},
    {8, "UTC Time", "lgHeader_UTCTime", LVCFMT_RIGHT, 85},
    {9, "RTC Offset", "lgHeader_RTC_Offset", LVCFMT_RIGHT, 85},
    {10, "UTC Offset", "lgHeader_UTC_Offset", LVCFMT_RIGHT, 85},
    {11, "Date", "lgHeader_Date", LVCFMT_LEFT, 75},
    {12, "MAC", "lgLabel_MAC", LVCFMT_LEFT, 105},
    {13, "Driver ID", "lgLabel_DriverID", LVCFMT_RIGHT, 40},
};

constexpr const char* kLogFilter = "YRD Messages Received*.txt";
constexpr const char* kTableFilter = "DecoderTimeline*.txt";

bool IsFlagPassing(const CBasePassing& p) { return p.GetKind() == CBasePassing::kKindFlag; }

}  // namespace

CPassingListCtrl::CPassingListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

// Without Init no columns were defined here, so there is no layout to save and the stored settings
// stay as they are.
CPassingListCtrl::~CPassingListCtrl()
{
    if (m_comm != nullptr)
        SaveColumnSettings(kListName);
}

void CPassingListCtrl::Init(CRMComm* comm)
{
    m_comm = comm;
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, 10554), 16, RGB(255, 0, 255));
    SetImageList(&m_images, LVSIL_SMALL);
    // A column is at least as wide as its caption, so that no caption is cut.
    const QFontMetrics metrics(font());
    for (const SColumn& c : kColumns) {
        // A caption starting with a small l is a text key to look up, such as lgHeader_Date; any
        // other, such as ID, is shown as it stands. A literal caption must therefore not start
        // with that letter.
        const std::string caption = c.caption[0] == 'l' ? DiagnosticsText(c.caption) : std::string(c.caption);
        DefineColumn(c.key, caption, c.name, "", c.format, CaptionFittingWidth(metrics, caption, c.width), true);
    }
    // Comes after the loop, so that the stored settings meet columns that are already defined.
    LoadColumnSettings(kListName);
}

void CPassingListCtrl::SetEventTrack(CBaseEvent* event) { m_trackId = event != nullptr ? event->m_trackId : kNoTrack; }

// Null without an event or before Init. The cell functions are handed that null unchecked, so they
// have to cope with it.
CBaseTrack* CPassingListCtrl::Track() const
{
    return m_trackId != kNoTrack && m_comm != nullptr ? m_comm->GetData()->GetTrack(m_trackId) : nullptr;
}

// Rebuilds the rows from the start and scrolls to the last one. Calling it again with the same run
// refreshes the list and keeps the filter.
void CPassingListCtrl::SetRun(CRun* run)
{
    m_rows.clear();
    // Compared before m_run is replaced. SetTransponderFilter relies on this: it stores the new
    // filter and calls SetRun with the current run, which must not clear it.
    if (run != m_run)
        m_filter.clear();
    m_run = run;
    if (run != nullptr) {
        for (CBasePassing* p = run->GetFirstPassing(); p != nullptr; p = run->GetNextPassing())
            if (m_filter.empty() || m_filter.count(p->GetTransponder()) != 0 || IsFlagPassing(*p))
                m_rows.push_back(p);
    } else if (m_comm != nullptr) {
        CPassingList& list = m_comm->GetData()->GetPassingList();
        // The filter is not consulted for the whole store, so setting one without a run leaves
        // these rows complete.
        for (CBasePassing* p = list.GetFirst(); p != nullptr; p = list.GetNext())
            m_rows.push_back(p);
    }
    const int count = static_cast<int>(m_rows.size());
    SetItemCount(count);
    if (count > 0)
        EnsureVisible(count - 1);
    viewport()->update();
}

void CPassingListCtrl::SetTransponderFilter(const std::vector<uint32_t>& transponders)
{
    m_filter = std::set<uint32_t>(transponders.begin(), transponders.end());
    SetRun(m_run);
}

void CPassingListCtrl::AppendPassings(CObjectVector<CBasePassing>* added)
{
    if (added == nullptr)
        return;
    // Measured before the rows grow, as the new count would make the end look far away. With 100
    // rows and 20 to a page, a top row of 79 still follows (98 < 99), while 78 does not (98 < 98),
    // so one row short of the end counts as the end.
    const bool follow = GetItemCount() - 2 < GetTopIndex() + GetCountPerPage();
    for (int i = 0; i < added->GetCount(); ++i)
        m_rows.push_back(added->GetAt(static_cast<unsigned>(i)));
    const int count = static_cast<int>(m_rows.size());
    SetItemCount(count);
    if (isVisible() && follow && count > 0)
        EnsureVisible(count - 1);
    viewport()->update();
}

// Drops the pointers to the store's passings but keeps the run and the filter, so a later SetRun
// with the same run fills the list as before.
void CPassingListCtrl::Clear()
{
    m_rows.clear();
    SetItemCount(0);
}

// Null for a row outside m_rows, including the negative row of a click beside the rows; the
// callers test for it instead of checking the range themselves.
const CBasePassing* CPassingListCtrl::RowPassing(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : nullptr;
}

int CPassingListCtrl::GetDispInfo(LVITEMW* item) const
{
    const CBasePassing* p = RowPassing(item->iItem);
    if (p == nullptr)
        return 0;
    const int key = static_cast<int>(GetColumnParam(item->iSubItem));
    item->pszText = QString::fromStdString(GetPassingCellText(*p, Track(), key));
    if (key == 0) {
        // Only the ID column carries an icon. A negative image means none, and the mask then stays
        // without the image flag.
        item->iImage = GetPassingRowImage(*p);
        if (item->iImage >= 0)
            item->mask |= LVIF_IMAGE;
    }
    return 1;
}

int CPassingListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CBasePassing* p = RowPassing(static_cast<int>(draw->dwItemSpec));
    if (p == nullptr)
        return 0;
    const SCellColors c = GetPassingCellColors(*p, Track(), static_cast<int>(GetColumnParam(draw->iSubItem)));
    draw->clrTextBk = c.background;
    draw->clrText = c.text;
    return 1;
}

void CPassingListCtrl::BuildContextMenu(CZTLMenu& menu, int row) const
{
    // Loaded when the first menu is built and kept for all later ones, so the pointer given to the
    // menu items stays valid.
    static const QImage images = LoadResourceImage(EResourceKind::kBitmap, 10556);
    if (const CBasePassing* p = RowPassing(row)) {
        for (const SPassingMenuItem& item : GetPassingMenuItems(*p))
            menu.AppendImageItem(0, item.command, DiagnosticsText(item.key).c_str(), &images, item.image);
        menu.AppendItem(0, 0, nullptr);
    }
    // The decoder-log import goes into the running run, so it is offered while one runs, also
    // beside no row at all.
    const bool running = m_comm != nullptr && m_comm->GetActiveRun() != nullptr;
    menu.AppendItem(running ? 0 : MF_GRAYED, kImportDecoderLog, DiagnosticsText("lgTitle_Import_Decoder_Log").c_str());
}

// The row under the pointer only decides which entries the menu has; a passing command then works
// on the selected rows.
void CPassingListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = HitTest(viewport()->mapFromGlobal(event->globalPos()));
    CZTLMenu menu;
    BuildContextMenu(menu, row);
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

std::string CPassingListCtrl::ChooseLogFile(const char* filter, const std::string& folder)
{
    // The pattern serves as description and as filter, which gives
    // "DecoderTimeline*.txt|DecoderTimeline*.txt||" for the table file.
    CFileDialog dialog(true, folder, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, std::string(filter) + "|" + filter + "||",
                       this);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}

void CPassingListCtrl::SayNotOpened(const std::string& path)
{
    MessageBoxUTF8((DiagnosticsText("lgMsgDiagnostics_Log_Not_Opened") + "\n" + path).c_str(),
                   DiagnosticsText("lgTitle_Import_Decoder_Log").c_str(), MB_OK | MB_ICONERROR);
}

SDecoderLogResult CPassingListCtrl::ReadDecoderTimelineMap(DecoderTimelineMap& map)
{
    std::string folder = g_pPackage != nullptr ? g_pPackage->GetFolder(1) : std::string();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string path = ChooseLogFile(kTableFilter, folder);
    if (path.empty())
        return {};
    SDecoderLogResult read = ReadDecoderTimelineFile(path, map);
    if (!read.opened)
        SayNotOpened(path);
    return read;
}

// Checks for a running run before any dialog opens, then asks for the log and after it the table.
// Nothing is imported until the table has been read, because the import needs the finished map.
SDecoderLogResult CPassingListCtrl::ImportDecoderLog()
{
    if (m_comm == nullptr)
        return {};
    // The server takes passings from a console into the running run only.
    if (m_comm->GetActiveRun() == nullptr) {
        MessageBoxUTF8(DiagnosticsText("lgMsgDiagnostics_Log_Needs_Active_Run").c_str(),
                       DiagnosticsText("lgTitle_Import_Decoder_Log").c_str(), MB_OK | MB_ICONINFORMATION);
        return {};
    }
    const std::string log = ChooseLogFile(kLogFilter, std::string());
    if (log.empty())
        return {};
    DecoderTimelineMap map;
    const SDecoderLogResult table = ReadDecoderTimelineMap(map);
    // Covers a cancelled dialog as well as an unreadable table; the latter has been reported by
    // ReadDecoderTimelineMap, so no second message follows.
    if (!table.opened)
        return {};
    const SDecoderLogResult read = ImportDecoderLogFile(log, map, *m_comm);
    if (!read.opened) {
        SayNotOpened(log);
    } else if (read.skipped + table.skipped > 0) {
        // Lines that did not read are left out, and the operator hears how many.
        std::string text = DiagnosticsText("lgMsgDiagnostics_Log_Lines_Skipped");
        // Each pass replaces the first %d still in the text, so the log's count must come first
        // and the table's second. With 3 and 1 the first placeholder becomes 3 and the search then
        // finds the other. A text with fewer placeholders simply shows fewer counts.
        for (const int count : {read.skipped, table.skipped})
            if (const size_t at = text.find("%d"); at != std::string::npos)
                text.replace(at, 2, std::to_string(count));
        MessageBoxUTF8(text.c_str(), DiagnosticsText("lgTitle_Import_Decoder_Log").c_str(), MB_OK | MB_ICONWARNING);
    }
    return read;
}

void CPassingListCtrl::OnCommand(unsigned command)
{
    if (command == kImportDecoderLog) {
        (void)ImportDecoderLog();
        return;
    }
    // The passing commands are tested as a range, so their numbers must lie between
    // kDeletePassings and kValidatePassings; a command outside it changes nothing.
    if (m_comm == nullptr || command < kDeletePassings || command > kValidatePassings)
        return;
    CData* data = m_comm->GetData();
    for (int row = GetNextSelectedItem(-1); row >= 0; row = GetNextSelectedItem(row)) {
        // The search goes on from this row, so clearing its selection does not disturb the loop.
        SetItemState(row, 0, LVIS_SELECTED);
        const CBasePassing* p = RowPassing(row);
        if (p == nullptr)
            continue;
        // The passing in the list is never written to: the new bits go into the copy, which takes
        // effect with the commit after the loop. A null copy leaves that passing out.
        CModifyPassing* copy = m_run != nullptr ? m_run->ModifyPassing(p->m_id) : data->ModifyPassing(p);
        if (copy != nullptr)
            ApplyPassingCommand(command, copy->m_bits);
    }
    data->Commit(0, 0);
}

}  // namespace ravelo
