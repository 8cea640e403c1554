/*
 * Keeps a table's settings, its columns and the live view behind them. Loading, a change of run or
 * merge, and changed view settings all lead to OpenView, which releases the old view, requests one
 * for the current id and sets its sorting. The view then reports back through the observer
 * methods, which ignore views other than the current one, refresh the captions and ask for
 * repaints. Ticks and row updates share the time of the next page turn. The columns are owned by
 * the list, while the id map only points into it, so both must change together.
 */
#include "Libraries/ResultMonitor/ResultListCtrl.h"

#include <cstdlib>
#include <utility>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// The position is the index GetAvailableViewName takes. The array size is fixed by
// kAvailableViewCount, so a count above the number of names would leave null entries that cannot
// become strings.
constexpr const char* kAvailableViews[CResultListCtrl::kAvailableViewCount] = {
    "lgView_Announcements",  "lgView_RaceResults",           "lgView_RaceResultsByClass",
    "lgView_QualifyResults", "lgView_QualifyResultsByClass", "lgView_AtTheLine",
    "lgView_RunInfo",        "lgView_MergeResults",          "lgView_Practice",
    "lgView_PracticeInfo"};

constexpr int64_t kMicrosPerSecond = 1000000;

// Text that does not start with a number reads as 0, so a caller that needs another default must
// test for the empty text itself.
int ReadInt(const CXmlDocument& document, const char* name)
{
    return std::atoi(document.GetAttributeText(name).c_str());
}

}  // namespace

CResultListCtrl::CResultListCtrl(QObject* parent, CResultTheme* theme, CRMComm* comm)
    : CResultControl(parent, theme, comm, kTableIcon)
{
    m_font = m_headerFont = ThemeDefault(theme, "font");
    m_evenColor = m_oddColor = m_headerColor = ThemeDefault(theme, "fontcolor");
}

CResultListCtrl::~CResultListCtrl()
{
    if (m_pView != nullptr)
        DetachView(m_pView);
}

std::string CResultListCtrl::GetAvailableViewName(int index)
{
    // An index outside the list gives an empty string, which OpenView treats as no view.
    return index >= 0 && index < kAvailableViewCount ? kAvailableViews[index] : std::string();
}

void CResultListCtrl::AddPropertyPages(std::vector<EResultPage>& pages)
{
    pages.push_back(EResultPage::kListView);
    pages.push_back(EResultPage::kListColumns);
    pages.push_back(EResultPage::kListStyle);
}

void CResultListCtrl::AddSimplePropertyPages(std::vector<EResultPage>& pages)
{
    pages.push_back(EResultPage::kListColumns);
}

void CResultListCtrl::OpenView()
{
    if (m_pView != nullptr) {
        CTTView* old = m_pView;
        // The pointer is cleared before detaching, so callbacks of the old view fail the
        // comparison with m_pView.
        m_pView = nullptr;
        DetachView(old);
    }
    if (m_view.empty() || m_pComm == nullptr)
        return;
    // The merge takes precedence; the run's id is used only while the merge is -1.
    const int32_t id = GetMergeId() != -1 ? GetMergeId() : GetRunId();
    // A setting of 3 decimals is sent as 4 and other values unchanged, so the default settings of
    // 3 and 1 go out as 4 and 1. The members keep the value as set, which is also what gets saved.
    const auto sent = [](int decimals) { return decimals == 3 ? 4 : decimals; };
    CParameters parameters;
    parameters.SetInt("UniqueID", id);
    parameters.SetInt("SectionDecimals", sent(m_nSectionDecimals));
    parameters.SetInt("SpeedDecimals", sent(m_nSpeedDecimals));
    parameters.SetInt("LiveSectionDecimals", 1);
    m_pView = m_pComm->GetView(m_view, true, parameters, static_cast<uint32_t>(m_nShowGroups));
    AttachView(m_pView);
    if (m_pView != nullptr)
        m_pView->SetSortColumn(m_sortColumn, m_nSortAscending != 0);
}

void CResultListCtrl::SetViewSettings(const std::string& view, const std::string& sortColumn, int sortAscending,
                                      int showGroups)
{
    // Reopening drops the current view, so it is done only when one of the four settings really
    // differs.
    if (view == m_view && sortColumn == m_sortColumn && sortAscending == m_nSortAscending &&
        showGroups == m_nShowGroups)
        return;
    m_view = view;
    m_sortColumn = sortColumn;
    m_nSortAscending = sortAscending;
    m_nShowGroups = showGroups;
    OpenView();
}

void CResultListCtrl::SetColumns(std::vector<std::unique_ptr<CResultColumn>> columns)
{
    if (&columns == &m_columns)
        return;
    m_columns = std::move(columns);
    // The map points at the columns just replaced, so its entries would dangle if they stayed.
    m_columnsById.clear();
}

std::vector<std::unique_ptr<CResultColumn>> CResultListCtrl::TakeColumns()
{
    // The columns leave the table here, and the caller may destroy them, so the lookup must not
    // keep pointers to them.
    m_columnsById.clear();
    return std::exchange(m_columns, {});
}

void CResultListCtrl::OnViewOpened(CTTView& view)
{
    if (&view != m_pView)
        return;
    // Columns are matched by their key. A column the view does not have keeps the caption it had.
    for (const auto& column : m_columns)
        if (const CTTColumn* found = view.FindColumn(column->m_column))
            column->m_caption = found->GetCaption();
    Invalidate();
}

void CResultListCtrl::OnViewUpdate(int, CTTView& view)
{
    if (&view != m_pView)
        return;
    // Each update pushes the page turn back by the full interval: with a paging of 10, an update
    // at second 4 moves the turn to after second 14.
    if (m_nPaging != 0)
        m_nNextPageTime = GetCurrentTimeMicros() + int64_t{m_nPaging} * kMicrosPerSecond;
    Invalidate();
}

void CResultListCtrl::OnViewDeleted(CTTView& view)
{
    if (&view == m_pView)
        m_pView = nullptr;
}

void CResultListCtrl::OnTick()
{
    const int64_t now = GetCurrentTimeMicros();
    // The turn time starts at 0, so with paging on, the first tick turns the page at once unless
    // an update has set the time before. The next turn counts from now, so a late tick does not
    // cause several turns in a row.
    if (m_nPaging != 0 && now > m_nNextPageTime) {
        m_nNextPageTime = now + int64_t{m_nPaging} * kMicrosPerSecond;
        ++m_nPageIndex;
    }
    // Repaints on every tick, whether or not the page turned.
    Invalidate();
}

void CResultListCtrl::UpdateRowHeights()
{
    // Without a theme there is no font to measure, so 10 stands in for its height.
    const auto height = [this](const std::string& font) {
        return m_pTheme != nullptr ? m_pTheme->GetFontHeight(font) : 10;
    };
    // A fixed height applies only when it is switched on and above 1; otherwise the font decides.
    // A font height of 14 gives rows of 15 and a header of 22.
    m_nRowHeight = m_nHasFixedRowHeight != 0 && m_nFixedRowHeight > 1 ? m_nFixedRowHeight : height(m_font) + 1;
    m_nHeaderHeight =
        m_nHasFixedHeaderHeight != 0 && m_nFixedHeaderHeight > 1 ? m_nFixedHeaderHeight : height(m_headerFont) + 8;
    Invalidate();
}

void CResultListCtrl::Serialize(CXmlDocument& document, bool load)
{
    CResultControl::Serialize(document, load);
    // The tables below pair an attribute name with a member, and saving and loading walk the same
    // tables, so a field added to one is handled both ways. Their order sets the order of the
    // written attributes.
    struct STextField {
        const char* name;
        std::string CResultListCtrl::*member;
    };
    struct SIntField {
        const char* name;
        int CResultListCtrl::*member;
    };
    // In the file's order, the texts and integers interleaved as written.
    const STextField view{"view", &CResultListCtrl::m_view};
    const STextField texts[] = {
        {"font", &CResultListCtrl::m_font},
        {"headerfont", &CResultListCtrl::m_headerFont},
        {"color", &CResultListCtrl::m_color},
        {"bg_color", &CResultListCtrl::m_bgColor},
        {"even_bg_color", &CResultListCtrl::m_evenBgColor},
        {"odd_bg_color", &CResultListCtrl::m_oddBgColor},
        {"even_color", &CResultListCtrl::m_evenColor},
        {"odd_color", &CResultListCtrl::m_oddColor},
        {"header_bg_color", &CResultListCtrl::m_headerBgColor},
        {"header_color", &CResultListCtrl::m_headerColor},
    };
    const SIntField sort[] = {{"sort_ascending", &CResultListCtrl::m_nSortAscending},
                              {"showgroups", &CResultListCtrl::m_nShowGroups}};
    const SIntField integers[] = {
        {"startrow", &CResultListCtrl::m_nStartRow},
        {"hideheader", &CResultListCtrl::m_nHideHeader},
        {"paging", &CResultListCtrl::m_nPaging},
        {"startatbottom", &CResultListCtrl::m_nStartAtBottom},
        {"fixed_rowheight", &CResultListCtrl::m_nFixedRowHeight},
        {"has_fixed_rowheight", &CResultListCtrl::m_nHasFixedRowHeight},
        {"fixed_header_rowheight", &CResultListCtrl::m_nFixedHeaderHeight},
        {"has_fixed_header_rowheight", &CResultListCtrl::m_nHasFixedHeaderHeight},
    };
    // Kept apart from the other integers because loading treats a missing value differently here.
    const SIntField decimals[] = {{"section_time_decimals", &CResultListCtrl::m_nSectionDecimals},
                                  {"section_speed_decimals", &CResultListCtrl::m_nSpeedDecimals}};
    if (!load) {
        document.SetAttributeText(view.name, this->*view.member);
        document.SetAttributeText("sort_column", m_sortColumn);
        for (const SIntField& f : sort)
            document.SetAttributeInt(f.name, this->*f.member);
        for (const STextField& f : texts)
            document.SetAttributeText(f.name, this->*f.member);
        for (const SIntField& f : integers)
            document.SetAttributeInt(f.name, this->*f.member);
        for (const SIntField& f : decimals)
            document.SetAttributeInt(f.name, this->*f.member);
        // The columns are child elements, so the table's own attributes must be written before
        // entering.
        document.EnterElement();
        for (const auto& column : m_columns)
            column->Serialize(document, false);
        document.LeaveElement();
        return;
    }
    this->*view.member = document.GetAttributeText(view.name);
    // Files of the designer spell the sort key "sort_col".
    m_sortColumn = document.HasAttribute(u"sort_column") ? document.GetAttributeText("sort_column")
                                                         : document.GetAttributeText("sort_col");
    for (const SIntField& f : sort)
        this->*f.member = ReadInt(document, f.name);
    for (const STextField& f : texts)
        this->*f.member = document.GetAttributeText(f.name);
    for (const SIntField& f : integers)
        this->*f.member = ReadInt(document, f.name);
    // An empty attribute leaves the member as it is, so a new table keeps its 3 and 1 decimals;
    // reading it like the other integers would give 0.
    for (const SIntField& f : decimals)
        if (!document.GetAttributeText(f.name).empty())
            this->*f.member = ReadInt(document, f.name);
    document.EnterElement();
    // Loading replaces the columns, and the map is emptied with them because it points at the old
    // ones.
    m_columns.clear();
    m_columnsById.clear();
    while (document.FindElement(u"column")) {
        // The counter is not reset between loads: a first load of three columns passes 1 to 3, the
        // next starts at 4.
        auto column = std::make_unique<CResultColumn>(++m_nColumnCounter);
        column->Serialize(document, true);
        // Entered after the column has loaded and before the move below, which leaves the local
        // pointer null. The column itself stays where it is, so the stored address remains valid.
        m_columnsById[column->m_nId] = column.get();
        m_columns.push_back(std::move(column));
    }
    document.LeaveElement();
    // The heights depend on the fonts and fixed sizes just read. The view is opened last because
    // it needs the name, sorting and decimals, and its opening writes captions into the loaded
    // columns.
    UpdateRowHeights();
    OpenView();
}

}  // namespace ravelo
