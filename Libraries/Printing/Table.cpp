/*
 * Keeps the state of a print table: loads and stores it, binds it to a result view, names new
 * columns from that view and works out which view row a printed cell shows. OpenView or BindView
 * sets m_view; once the view reports itself open, OnViewOpened settles the sort and takes the
 * captions. A continuation reads its master's view through ShownView, and m_continuationIndex
 * moves its rows past the master's block. Master and continuation hold plain pointers to each
 * other, so whichever goes first must clear the other's. SyncContinuations overwrites the
 * continuations' settings with the master's but leaves their positions.
 */
#include "Libraries/Printing/Table.h"

#include <algorithm>
#include <cmath>

#include <QApplication>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/ObjectButton.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/UTF8EditListCtrl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// A negative height follows the LOGFONT convention: it gives the height of the characters, while a
// positive one would mean the whole cell including its internal leading.
LOGFONTW ArialFont(int32_t height, int32_t weight, bool italic = false)
{
    LOGFONTW font;
    font.lfFaceName = u"Arial";
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    return font;
}

// The smallest column record and continuation position the stream can hold: a count above what
// the remaining bytes could hold is refused before anything is made.
constexpr uint32_t kMinColumnBytes = 90;
// Two int32_t values, x and y, as the storing branch of CTable::Serialize writes them.
constexpr uint32_t kContinuationBytes = 8;
// Continuation tables stand beside their table on one page; each is a whole table with its own
// list control, so a template that asks for more is refused rather than built.
constexpr uint32_t kMaxContinuations = 100;

// A picture name stays inside the pictures folder.
bool IsPlainPictureName(const std::string& name)
{
    // A leading separator or a colon could make the name absolute or give it a drive, and an empty
    // name would leave only the folder.
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // The test is <= because a trailing separator leaves start equal to the size; substr is still
    // valid there and gives an empty last part.
    while (start <= name.size()) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only a whole part equal to ".." refuses the name: "logos\..\a.bmp" fails at its second
        // part, while "a..b.bmp" is one part and passes.
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

void Beep() { QApplication::beep(); }

}  // namespace

CTableColumn::CTableColumn() : headerFont(ArialFont(-7, FW_BOLD)), dataFont(ArialFont(-7, FW_NORMAL)) {}

// Key, captions, headerAlign, dataAlign and dataVAlign keep their values, so the new column gets a
// look but no view column. The width is copied too; a caller that wants another one sets it
// afterwards, as AddColumn does.
void CTableColumn::CopyStyle(const CTableColumn& from)
{
    headerTextColour = from.headerTextColour;
    dataTextColour = from.dataTextColour;
    headerBackColour = from.headerBackColour;
    dataBackColour = from.dataBackColour;
    headerVAlign = from.headerVAlign;
    width = from.width;
    headerFont = from.headerFont;
    dataFont = from.dataFont;
}

int32_t CTableColumn::AlignmentFromView(int viewAlignment) { return TextAlignmentOfView(viewAlignment); }

// The reading branch must take the fields in exactly the order and under the same version tests as
// the storing branch, because the record carries no field names. Failure is looked up once at the
// end from the buffer's own state, so after a false return the members may be partly filled.
bool CTableColumn::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    const uint32_t reserved = 0;
    if (storing) {
        buffer.WriteShortString(caption);
        if (version >= 7)
            buffer.WriteShortString(displayAs);
        buffer.Write(headerAlign).Write(headerVAlign);
        // One of the two is in the stream, not both: the key from version 14 on, the index below
        // it. On reading, the member that is absent keeps the value it had.
        if (version >= 14)
            buffer.WriteShortString(key);
        else
            buffer.Write(legacyIndex);
        buffer.Write(width).Write(headerTextColour).Write(dataTextColour).Write(headerBackColour);
        buffer.Write(dataBackColour).Write(dataAlign).Write(dataVAlign).Write(reserved);
        WriteFontRecord(buffer, headerFont);
        WriteFontRecord(buffer, dataFont);
        return !buffer.IsWriteFailed();
    }
    uint32_t ignored = 0;
    buffer.ReadShortString(caption);
    if (version >= 7)
        buffer.ReadShortString(displayAs);
    buffer.Read(headerAlign).Read(headerVAlign);
    if (version >= 14)
        buffer.ReadShortString(key);
    else
        buffer.Read(legacyIndex);
    buffer.Read(width).Read(headerTextColour).Read(dataTextColour).Read(headerBackColour);
    buffer.Read(dataBackColour).Read(dataAlign).Read(dataVAlign).Read(ignored);
    headerFont = ReadFontRecord(buffer);
    dataFont = ReadFontRecord(buffer);
    return !buffer.IsReadFailed();
}

// Without a window there is no list control, so code that uses m_listControl has to test it first,
// as the destructor does.
CTable::CTable(CBaseModule* mainModule, CRMComm* rmComm, CMainWnd* window, int32_t typeCode, uint32_t origin)
    : CDrawObject(rmComm, window, typeCode, origin),
      m_titleFont(ArialFont(-14, FW_BOLD, true)),
      m_controlFont(ArialFont(-10, FW_NORMAL)),
      m_mainModule(mainModule)
{
    m_width = 200;
    m_height = 100;
    if (m_window != nullptr) {
        m_listControl.reset(new CUTF8EditListCtrl(m_window));
        m_listControl->setGeometry(GetRect());
        m_listControl->AttachTable(nullptr, rmComm, this, window);
        m_listControl->hide();
    }
}

// The list control and the view drop their references to this table while its members are still
// alive. The links to other tables are then cut in both directions: a continuation leaves its
// master's list, and a master clears m_master in its continuations, which would otherwise follow a
// dangling pointer in ShownView.
CTable::~CTable()
{
    if (m_listControl)
        m_listControl->ForgetTable();
    CloseView();
    if (m_master != nullptr)
        m_master->ForgetContinuation(this);
    for (CTable* continuation : m_continuations)
        continuation->m_master = nullptr;
}

// Looking through the master each time means that nothing has to be updated in the continuations
// when the master opens, changes or loses its view.
CTTView* CTable::ShownView() const { return m_master != nullptr ? m_master->m_view : m_view; }

// Adds up the present column widths and gives 0 for a table without columns; m_totalWidth is a
// separate stored field and is not touched.
int CTable::TotalColumnWidth() const
{
    int sum = 0;
    for (const auto& column : m_columns)
        sum += column->width;
    return sum;
}

// The answer depends on the exact view name alone, not on an open view; a name outside the list,
// even an empty one, counts as having columns.
bool CTable::HasColumnView() const
{
    static const char* const kNoColumns[] = {"lgView_PrintHeader",     "lgView_PrintFooter", "lgView_EventSchedule",
                                             "lgView_LapTimes",        "lgView_Passing",     "lgView_BestPassings",
                                             "lgView_MarginOfVictory", "lgView_RunInfo",     "lgView_Announcements",
                                             "lgView_MergeInfo"};
    if (IsGenerated())
        return false;
    return std::none_of(std::begin(kNoColumns), std::end(kNoColumns),
                        [this](const char* name) { return m_viewName == name; });
}

// Both branches list the fields in the same order, with reserved words holding places whose values
// are ignored on reading. A new field needs its own version test in both branches, or streams of
// lower versions are read out of step.
bool CTable::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (!CDrawObject::Serialize(buffer, version, storing))
        return false;
    const uint32_t reserved = 0;
    if (storing) {
        buffer.Write(m_headerHeight).Write(m_columnCount).Write(m_selectedColumn).Write(m_drawWhileDragging);
        buffer.Write(m_rowsPerPage).Write(m_headerSeparators).Write(reserved).Write(reserved);
        buffer.Write(m_rowHeight).Write(m_totalWidth).Write(m_headerLineWidth).Write(m_borderWidth);
        buffer.Write(m_hLineWidth).Write(m_vLineWidth).Write(m_titleHeight).WriteShortString(m_pictureFile);
        buffer.Write(m_textShadow).Write(m_verticalHeaders).WriteShortString(m_title);
        buffer.Write(m_titleColour).Write(m_shadowColour).Write(m_lineColour).Write(reserved).Write(reserved);
        buffer.Write(m_runId).Write(reserved).Write(m_sectionId).Write(m_competitorId).Write(m_lapNumber);
        if (version >= 13)
            buffer.WriteShortString(m_viewName);
        if (version >= 16)
            buffer.Write(m_sortColumn);
        if (version >= 20)
            buffer.Write(m_underlineWidth);
        // This word exists only beside a picture name, and the reading branch makes the same test
        // on the name it has just read. Changing one test alone would shift the fields after it.
        if (!m_pictureFile.empty())
            buffer.Write(reserved);
        WriteFontRecord(buffer, m_titleFont);
        buffer.Write(static_cast<uint32_t>(m_columns.size()));
        for (const auto& column : m_columns)
            column->Serialize(buffer, version, true);
        buffer.Write(static_cast<uint32_t>(m_continuations.size()));
        for (const CTable* continuation : m_continuations)
            buffer.Write(continuation->GetX()).Write(continuation->GetY());
        buffer.Write(reserved).Write(m_followActiveRun).Write(m_startPosition).Write(m_reversedOrder);
        buffer.Write(m_markSpecialFields).Write(m_extraColour).Write(m_reservedWord).Write(m_sortMode);
        buffer.Write(m_autoCreatePages);
        SyncContinuations();
        return !buffer.IsWriteFailed();
    }

    uint32_t ignored = 0;
    buffer.Read(m_headerHeight).Read(m_columnCount).Read(m_selectedColumn).Read(m_drawWhileDragging);
    buffer.Read(m_rowsPerPage).Read(m_headerSeparators).Read(ignored).Read(ignored);
    buffer.Read(m_rowHeight).Read(m_totalWidth).Read(m_headerLineWidth).Read(m_borderWidth);
    buffer.Read(m_hLineWidth).Read(m_vLineWidth).Read(m_titleHeight).ReadShortString(m_pictureFile);
    buffer.Read(m_textShadow).Read(m_verticalHeaders).ReadShortString(m_title);
    buffer.Read(m_titleColour).Read(m_shadowColour).Read(m_lineColour).Read(ignored).Read(ignored);
    buffer.Read(m_runId).Read(ignored).Read(m_sectionId).Read(m_competitorId).Read(m_lapNumber);
    if (version >= 13)
        buffer.ReadShortString(m_viewName);
    if (version >= 16)
        buffer.Read(m_sortColumn);
    if (version >= 20)
        buffer.Read(m_underlineWidth);
    m_pictureFolder = "Pictures\\";
    if (!m_pictureFile.empty())
        buffer.Read(ignored);
    const LOGFONTW titleFont = ReadFontRecord(buffer);
    uint32_t count = 0;
    buffer.Read(count);
    // Dividing the remaining bytes avoids the 32-bit overflow that multiplying a huge count could
    // cause. With 900 bytes left, 10 columns are the most that is accepted.
    if (buffer.IsReadFailed() || count > buffer.GetRemaining() / kMinColumnBytes)
        return false;
    // Up to this point the title font and the columns are still the old ones, so a refused count
    // leaves them in place; the plain fields above have already been overwritten.
    m_titleFont = titleFont;
    m_columns.clear();
    for (uint32_t i = 0; i < count; ++i) {
        auto column = std::make_unique<CTableColumn>();
        if (!column->Serialize(buffer, version, false))
            return false;
        // The stored text is passed through the translation, so a key in the stream becomes text
        // in the current language.
        column->displayAs = TranslateKey(column->displayAs);
        m_columns.push_back(std::move(column));
    }
    // The stored count is only a copy of the list's size; the records read are what the table has.
    m_columnCount = static_cast<int32_t>(m_columns.size());
    // Loading a template stays silent when the picture file is missing; the table is then simply
    // left without a picture.
    if (!m_pictureFile.empty())
        LoadPicture(true);
    if (version >= 15) {
        uint32_t continuations = 0;
        buffer.Read(continuations);
        if (buffer.IsReadFailed() || continuations > buffer.GetRemaining() / kContinuationBytes ||
            continuations > kMaxContinuations)
            return false;
        for (uint32_t i = 0; i < continuations; ++i) {
            int32_t x = 0;
            int32_t y = 0;
            buffer.Read(x).Read(y);
            if (buffer.IsReadFailed())
                return false;
            // The positions are read even when nothing is placed, because the fields after them
            // must still be found. A generated table adds no children, so continuations do not
            // nest.
            if (!IsGenerated() && m_window != nullptr)
                m_window->AddChildAt(this, QPoint(x, y));
        }
    }
    buffer.Read(ignored).Read(m_followActiveRun).Read(m_startPosition).Read(m_reversedOrder).Read(m_markSpecialFields);
    if (version >= 5)
        buffer.Read(ignored);
    if (version >= 8)
        buffer.Read(m_reservedWord);
    if (version >= 19)
        buffer.Read(m_sortMode);
    if (version >= 22)
        buffer.Read(m_autoCreatePages);
    if (buffer.IsReadFailed())
        return false;
    // The run id from the stream is dropped: after loading, a table has a run only if it follows
    // the active one and there is one. Otherwise it stays at -1 and no view is opened here.
    m_runId = -1;
    if (m_followActiveRun != 0) {
        CBaseRun* run = m_rmComm != nullptr ? m_rmComm->GetActiveRun() : nullptr;
        m_runId = run != nullptr ? static_cast<int32_t>(run->GetId()) : -1;
        if (m_runId != -1) {
            CParameters parameters;
            parameters.SetUInt("UniqueID", static_cast<uint32_t>(m_runId));
            OpenView(m_viewName, parameters);
        }
    }
    // Start position, row order and run are settled after the continuation positions were read, so
    // the continuations can receive them only now.
    SyncContinuations();
    return true;
}

// The old picture is cleared first, so a refused name or a file that cannot be opened leaves the
// table without one rather than with the previous picture.
void CTable::LoadPicture(bool quietMissing)
{
    m_picture.Clear();
    if (!IsPlainPictureName(m_pictureFile)) {
        Beep();
        return;
    }
    const std::string folder = g_pPackage != nullptr ? g_pPackage->GetFolder(1) : std::string();
    std::vector<uint8_t> file;
    int handle = kInvalidFile;
    if (OpenFileForRead(handle, ToNativePath(folder + m_pictureFolder + m_pictureFile)) != 0) {
        if (!quietMissing)
            Beep();
        return;
    }
    uint8_t chunk[65536];
    // Only the n bytes that arrived are appended, since the last chunk is usually shorter: 70000
    // bytes could come as 65536 and then 4464.
    for (int64_t n; (n = ReadFromFile(handle, chunk, sizeof chunk)) > 0;)
        file.insert(file.end(), chunk, chunk + n);
    CloseFile(handle);
    if (!m_picture.SetFile(file))
        Beep();
}

// An empty name keeps the present view name, and parameters without UniqueID keep the present run,
// so a caller can change one without repeating the other. The old view is closed before the name
// and parameters change.
void CTable::OpenView(const std::string& viewName, const CParameters& parameters)
{
    uint32_t id = 0;
    if (parameters.GetUInt("UniqueID", id))
        m_runId = static_cast<int32_t>(id);
    CloseView();
    if (!viewName.empty())
        m_viewName = viewName;
    m_viewParameters = parameters;
    // A SortType below 2, or none, is replaced by m_sortMode. From 2 up it is kept in the range 2
    // and 3, where the mode picks the value: SortType 3 with mode 0 becomes 2, with mode 1 it
    // stays 3. Applying this to its own result changes nothing, so Clone can pass on parameters
    // that were already adjusted.
    if (m_viewName == "lgView_Results" && m_sortMode != -1) {
        int32_t sortType = -1;
        if (!parameters.GetInt("SortType", sortType))
            sortType = -1;
        if (sortType < 2)
            m_viewParameters.SetInt("SortType", m_sortMode);
        else if (m_sortMode == 0 || m_sortMode == 2)
            m_viewParameters.SetInt("SortType", 2);
        else if (m_sortMode == 1 || m_sortMode == 3)
            m_viewParameters.SetInt("SortType", 3);
    }
    // Without a run or a client the table keeps its new name and parameters but has no view, so
    // m_view must be tested before use.
    if (m_runId != -1 && m_rmComm != nullptr) {
        m_view = m_rmComm->GetView(m_viewName, false, m_viewParameters, 0);
        AttachView(m_view);
    }
}

// The external flag is set before attaching because OnViewOpened reads it to decide whether it may
// sort the view. A null view just leaves the table unbound.
void CTable::BindView(CTTView* view)
{
    CloseView();
    m_externalView = true;
    m_view = view;
    if (view != nullptr)
        AttachView(view);
}

// Can be called repeatedly, since a null m_view ends it at once. A continuation only drops its
// pointer, as the observing is done by the master.
void CTable::CloseView()
{
    if (m_view == nullptr)
        return;
    if (m_master == nullptr)
        DetachView(m_view);
    m_view = nullptr;
}

void CTable::OnViewOpened(CTTView& view)
{
    m_positionColumn = view.FindColumnIndex("lgHeader_Pos");
    std::string sortType;
    std::string byClass;
    m_viewParameters.GetString("SortType", sortType);
    m_viewParameters.GetString("SortByClass", byClass);
    int sortIndex = m_sortColumn;
    // Sorting by class takes precedence over the stored sort column. If the view has no class
    // column the index is -1, and the position column is used instead.
    if (sortType == "2" || sortType == "3" || byClass == "1")
        sortIndex = view.FindColumnIndex("lgHeader_Class");
    if (sortIndex == -1)
        sortIndex = m_positionColumn;
    const CTTColumn* sortBy = sortIndex != -1 ? view.GetColumn(sortIndex) : nullptr;
    // A view bound from outside keeps its order, and m_sortKey then stays as it was.
    if (sortBy != nullptr && !m_externalView) {
        view.SetSortColumn(sortBy->GetKey(), true);
        m_sortKey = sortBy->GetKey();
    }
    if (view.GetName() == "lgView_MergeResults") {
        // The merged view has one name column per run, so a template may have more of them than
        // the view. With m_columnCount 5, the numbers 1 to 4 are checked; a table column whose run
        // is absent loses its key and shown text.
        for (int i = 1; i < m_columnCount; ++i) {
            const std::string runColumn = "lgHeader_RunName" + std::to_string(i);
            if (view.FindColumn(runColumn) != nullptr)
                continue;
            for (auto& column : m_columns)
                if (column->key == runColumn) {
                    column->key.clear();
                    column->displayAs.clear();
                }
        }
    }
    const int useDisplayAs = AppProfile().GetProfileInt("Modules\\PrintPrev\\UseDisplayAs", "UseDisplayAs", 0);
    for (auto& column : m_columns) {
        // A column without a key, or with one the view does not know, keeps its own texts.
        const CTTColumn* viewColumn = column->key.empty() ? nullptr : view.FindColumn(column->key);
        if (viewColumn == nullptr)
            continue;
        column->caption = viewColumn->GetCaption();
        // Unless the profile setting is on, the view's caption replaces the text chosen for the
        // column, so that text lasts only with UseDisplayAs set.
        if (useDisplayAs == 0)
            column->displayAs = column->caption;
    }
    Invalidate();
    // The list is made once, as the table may open several views; its items are refilled below at
    // each opening.
    if (m_window != nullptr && !IsGenerated() && FindList(kColumnList) == nullptr) {
        AddList(17712, 17710, kColumnList, TranslateKey("lgCombo_Select_Column"));
        if (!m_selected)
            FindList(kColumnList)->hide();
    }
    FillColumnList();
}

// Continuations hold copies of the title and the settings, so they are brought into line before
// the window repaints.
void CTable::OnViewUpdate(int, CTTView&)
{
    m_title.clear();
    Invalidate();
    SyncContinuations();
    if (m_window != nullptr)
        m_window->UpdateScreens();
}

// The view is already going away, so the pointer is only cleared and not detached. Comparing first
// keeps a late notice about an earlier view from dropping the current one.
void CTable::OnViewDeleted(CTTView& view)
{
    if (m_view == &view)
        m_view = nullptr;
    Invalidate();
}

void CTable::AddColumn()
{
    auto column = std::make_unique<CTableColumn>();
    if (!m_columns.empty())
        column->CopyStyle(*m_columns.front());
    // Overrides the width that CopyStyle took from the first column; NameNewColumn may replace it
    // again with the view column's width.
    column->width = 100;
    // Called before the push, so the size is the index the new column will get.
    NameNewColumn(*column, m_columns.size());
    m_columns.push_back(std::move(column));
    ++m_columnCount;
    m_totalWidth += 100;
    if (m_width < m_totalWidth) {
        m_width += 100;
        UpdateBounds();
    }
    Invalidate();
}

void CTable::AddFirstColumn(int32_t runId)
{
    auto column = std::make_unique<CTableColumn>();
    column->width = 100;
    // The reference outlives the move and later growth of the vector, because the column itself
    // stays at its place on the heap.
    CTableColumn& added = *column;
    m_columns.push_back(std::move(column));
    m_selectedColumn = 1;
    if (runId != -1) {
        // Has to come before NameNewColumn, which returns at once while the table follows the
        // active run.
        m_followActiveRun = 0;
        m_runId = runId;
    }
    FillColumnList();
    // The column is already in the list here, hence the - 1, which gives the same index that
    // AddColumn passes.
    NameNewColumn(added, m_columns.size() - 1);
    ++m_columnCount;
}

// Does nothing without an open view. In views other than the two tested, the column's key is left
// as it is, and an empty key ends the work.
void CTable::NameNewColumn(CTableColumn& column, size_t columnsBefore)
{
    static const char* const kQualify[] = {"lgHeader_Pos",     "lgHeader_No",     "lgHeader_Name",
                                           "lgHeader_BestSpd", "lgHeader_In_Lap", "lgHeader_2nd_Spd",
                                           "lgHeader_LastSpd", "lgHeader_Diff"};
    static const char* const kRace[] = {"lgHeader_Pos",  "lgHeader_No",      "lgHeader_Name",    "lgHeader_Laps",
                                        "lgHeader_Diff", "lgHeader_BestSpd", "lgHeader_SincePit"};
    if (m_followActiveRun != 0 || m_view == nullptr)
        return;
    if (m_view->GetName() == "lgView_Qualify" || m_view->GetName() == "lgView_Race") {
        const bool race = m_view->GetName() == "lgView_Race";
        const size_t count = race ? std::size(kRace) : std::size(kQualify);
        // The column's place selects the key: with three columns before it, a race column becomes
        // lgHeader_Laps and a qualifying one lgHeader_BestSpd. Past the end of the list the key is
        // empty.
        column.key = columnsBefore < count ? (race ? kRace : kQualify)[columnsBefore] : "";
    }
    const CTTColumn* viewColumn = column.key.empty() ? nullptr : m_view->FindColumn(column.key);
    if (viewColumn == nullptr)
        return;
    column.caption = viewColumn->GetCaption();
    column.displayAs = column.caption;
    column.width = static_cast<int32_t>(viewColumn->GetWidth());
    column.dataAlign = column.headerAlign = CTableColumn::AlignmentFromView(viewColumn->GetAlignment());
    Invalidate();
}

int CTable::RowForCell(int r, int page) const
{
    const CTTView* view = ShownView();
    if (view == nullptr)
        return -1;
    const CTable& master = m_master != nullptr ? *m_master : *this;
    // The arithmetic is done in 64 bits, so that a large page or row count cannot overflow before
    // the range check at the end.
    const int64_t n = view->GetRowCount();
    const int64_t rows = m_rowsPerPage;
    const int64_t k = static_cast<int64_t>(master.m_continuations.size());
    // When the rows fit into one block the page is ignored; with m_owner 0 this gives 1, which
    // makes the page offset below 0.
    const int64_t e = n > rows ? page : static_cast<int64_t>(m_owner) + 1;
    // Each page uses up one block for the master and one for each of its k continuations. With 10
    // rows per page, one continuation, m_owner 0 and start 0, row 3 on page 2 is 3 + 10 * (1 * 2 -
    // 0) = 23, and the continuation shows 33 there.
    int64_t i = r + m_startPosition + rows * ((e - 1) * (k + 1) - static_cast<int64_t>(m_owner));
    // A continuation's block follows its master's before the order is turned, so that a
    // reversed page still shows consecutive blocks side by side.
    if (m_master != nullptr)
        i += static_cast<int64_t>(m_continuationIndex) * master.m_rowsPerPage;
    // Counts from the end: of 50 rows, 23 becomes 26 and the continuation's 33 becomes 16.
    if (m_reversedOrder != 0)
        i = n - i - 1;
    // Cells past the end of the view, or before its start when the order is reversed, are reported
    // as empty.
    return i < 0 || i >= n ? -1 : static_cast<int>(i);
}

// Returns 0 when the table makes no demand: no view, fewer than two rows, page creation switched
// off, or a continuation, whose block is already counted in its master's divisor.
int CTable::PagesNeeded() const
{
    if (m_view == nullptr || m_view->GetRowCount() < 2 || IsGenerated() || m_autoCreatePages == 0)
        return 0;
    // A table that shows no row of its own per page asks for no pages.
    const int64_t perBlock = static_cast<int64_t>(m_rowsPerPage) - m_startPosition;
    if (perBlock <= 0)
        return 0;
    // The blocks side by side share the rows, and a last partial page counts in full: 45 rows at
    // 20 per page and start 0 need 3 pages alone (2.25), but 2 with one continuation (1.125).
    const double divisor = static_cast<double>(perBlock) * static_cast<double>(m_continuations.size() + 1);
    return static_cast<int>(std::ceil(static_cast<double>(static_cast<uint32_t>(m_view->GetRowCount())) / divisor));
}

// The list keeps a plain pointer, valid until the continuation's destructor or RemoveFromDesigner
// takes it out through ForgetContinuation.
std::unique_ptr<CTable> CTable::CreateContinuation()
{
    auto continuation = std::make_unique<CTable>(m_mainModule, m_rmComm, m_window, kTable, kTemplateOrigin);
    continuation->m_master = this;
    m_continuations.push_back(continuation.get());
    continuation->FillColumnList();
    // Set after the push, so the first continuation gets 1, the number of blocks its rows lie
    // behind the master's.
    continuation->m_continuationIndex = static_cast<int32_t>(m_continuations.size());
    return continuation;
}

void CTable::ForgetContinuation(CTable* continuation)
{
    const auto found = std::find(m_continuations.begin(), m_continuations.end(), continuation);
    if (found == m_continuations.end())
        return;
    // Closes the gap so that no block of rows is skipped: when 2 of 1, 2, 3 goes, 3 becomes 2 and
    // shows the block that was left.
    for (auto later = m_continuations.erase(found); later != m_continuations.end(); ++later)
        --(*later)->m_continuationIndex;
}

void CTable::SyncContinuations()
{
    for (CTable* continuation : m_continuations) {
        // Marks the old area before the copied size changes the bounds; the second call below
        // marks the new one.
        continuation->Invalidate();
        // Assign also copies the master's position, which would put the continuation on top of it,
        // so its own is saved and put back.
        const int32_t x = continuation->m_x;
        const int32_t y = continuation->m_y;
        continuation->Assign(*this);
        continuation->m_x = x;
        continuation->m_y = y;
        continuation->UpdateBounds();
        continuation->Invalidate();
    }
}

// Each column is copied into an object of its own, so editing one table leaves the other alone.
// Pointers to the previous columns become invalid, and the other table must not be this one, since
// the list is cleared first.
void CTable::CopyColumnsFrom(const CTable& other)
{
    m_columns.clear();
    for (const auto& column : other.m_columns) {
        auto copy = std::make_unique<CTableColumn>(*column);
        copy->legacyIndex = -1;
        m_columns.push_back(std::move(copy));
    }
}

// Copies settings, not relations: the open view, its parameters, the master, the continuation list
// and the index stay as they are. A setting that continuations or clones should share has to be
// added here.
void CTable::Assign(const CTable& other)
{
    if (&other == this)
        return;
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_typeCode = other.m_typeCode;
    m_frameBitmaps = other.m_frameBitmaps;
    m_origin = other.m_origin;
    m_headerHeight = other.m_headerHeight;
    m_columnCount = other.m_columnCount;
    m_selectedColumn = other.m_selectedColumn;
    m_drawWhileDragging = other.m_drawWhileDragging;
    m_rowsPerPage = other.m_rowsPerPage;
    m_headerSeparators = other.m_headerSeparators;
    m_rowHeight = other.m_rowHeight;
    m_totalWidth = other.m_totalWidth;
    m_headerLineWidth = other.m_headerLineWidth;
    m_borderWidth = other.m_borderWidth;
    m_hLineWidth = other.m_hLineWidth;
    m_vLineWidth = other.m_vLineWidth;
    m_underlineWidth = other.m_underlineWidth;
    m_pictureFolder = other.m_pictureFolder;
    m_pictureFile = other.m_pictureFile;
    m_textShadow = other.m_textShadow;
    m_verticalHeaders = other.m_verticalHeaders;
    m_title = other.m_title;
    m_titleColour = other.m_titleColour;
    m_shadowColour = other.m_shadowColour;
    m_lineColour = other.m_lineColour;
    m_titleHeight = other.m_titleHeight;
    m_viewName = other.m_viewName;
    m_runId = other.m_runId;
    m_sectionId = other.m_sectionId;
    m_competitorId = other.m_competitorId;
    m_lapNumber = other.m_lapNumber;
    m_runName = other.m_runName;
    m_sortMode = other.m_sortMode;
    m_titleFont = other.m_titleFont;
    // The master's picture is checked already: its bits are taken as they are.
    if (!m_pictureFile.empty())
        m_picture = other.m_picture;
    CopyColumnsFrom(other);
    m_startPosition = other.m_startPosition;
    m_followActiveRun = other.m_followActiveRun;
    m_reversedOrder = other.m_reversedOrder;
    m_markSpecialFields = other.m_markSpecialFields;
    m_positionColumn = other.m_positionColumn;
    UpdateBounds();
}

// The master's link is cut before the deletion, so the destructor has nothing left to unlink. A
// table that is itself a master has its continuations deleted before it.
void CTable::RemoveFromDesigner()
{
    if (m_rmComm == nullptr)
        return;
    if (IsGenerated()) {
        if (m_master != nullptr)
            m_master->ForgetContinuation(this);
        m_master = nullptr;
    } else {
        CloseView();
        // Works on a copy, because a continuation's destructor removes it from m_continuations and
        // would disturb a loop over the list itself.
        const std::vector<CTable*> continuations = m_continuations;
        for (CTable* continuation : continuations)
            if (m_window != nullptr)
                m_window->DeleteObject(continuation);
    }
    // Comes last because this object may no longer exist when the call returns.
    if (m_window != nullptr)
        m_window->DeleteObject(this);
}

// A continuation gives null, which callers must expect. The clone is an ordinary table with no
// continuations, even when the source has some.
std::unique_ptr<CDrawObject> CTable::Clone() const
{
    if (IsGenerated())
        return nullptr;
    auto clone = std::make_unique<CTable>(m_mainModule, m_rmComm, m_window, m_typeCode, kTemplateOrigin);
    clone->Assign(*this);
    clone->CreateControls();
    clone->FillColumnList();
    // The source's parameters, so that the copy shows the same view.
    if (m_view != nullptr)
        clone->OpenView(m_view->GetName(), m_viewParameters);
    return clone;
}

// Takes over the face and its character set, which belong together when a font is matched; size,
// weight and italics stay as each font had them. m_controlFont is not changed.
void CTable::SetBaseFont(const LOGFONTW& font)
{
    auto take = [&font](LOGFONTW& target) {
        target.lfFaceName = font.lfFaceName;
        target.lfCharSet = font.lfCharSet;
    };
    take(m_titleFont);
    for (auto& column : m_columns) {
        take(column->headerFont);
        take(column->dataFont);
    }
}

}  // namespace ravelo
