/*
 * Shows a practice table in three ways: one row per transponder, a fixed set of slots for the
 * latest passings, and one summary row. The first two views keep transponder numbers in their
 * rows, look the practice row up at each fill and share one cell writer, whose order must match
 * the column tables. Build attaches to the table and makes the rows, and Update turns the table's
 * notifications into row messages. When the table goes, each view clears its pointer and deletes
 * the rows that read from it.
 */
#include "server/views/PracticeViews.h"

#include <algorithm>
#include <memory>
#include <string>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/results/PracticeTable.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = CPracticeRow::kNoTime;
constexpr int64_t kSecondMicros = 1000000;
constexpr uint8_t kDecimals = CBaseViewRow::kDefaultDecimals;
// Attribute of a last time that equals the best time.
constexpr uint8_t kBestLap = 3;
// Attribute of a difference that improves on an earlier best.
constexpr uint8_t kImproved = 5;

// clang-format off
constexpr SColumn kIdentity[] = {
    {"lgHeader_No",         kCellString, 40,  1, false},
    {"lgHeader_Class",      kCellString, 80,  0, false},
    {"lgHeader_First_Name", kCellString, 80,  0, false},
    {"lgHeader_Last_Name",  kCellString, 80,  0, false},
    {"lgHeader_NickName",   kCellString, 130, 0, false},
};
constexpr SColumn kName[] = {
    {"lgHeader_Name", kCellString, 130, 0, false},
};
// These eleven columns match by position the cells from picture to last passing in WriteRowCells,
// and the tail of the blank cells written for an empty slot. A column added here needs a cell in
// both places.
constexpr SColumn kLaps[] = {
    {"lgHeader_PictureURL",      kCellString,  80,  0, false},
    {"lgHeader_DisplayName",     kCellString,  100, 0, false},
    {"lgHeader_Transponder",     kCellDWord,   70,  1, false},
    {"lgHeader_Color",           kCellString,  70,  1, false},
    {"lgHeader_BestTm",          kCellZTLTime, 75,  1, false},
    {"lgHeader_LastTm",          kCellZTLTime, 85,  1, false},
    {"lgHeader_2ndLastTm",       kCellZTLTime, 85,  1, false},
    {"lgHeader_3thLastTm",       kCellZTLTime, 85,  1, false},
    {"lgHeader_Laps",            kCellInteger, 40,  1, false},
    {"lgHeader_TotalTm",         kCellZTLTime, 75,  1, false},
    {"lgHeader_LastPassingTime", kCellZTLTime, 60,  1, false},
};
constexpr SColumn kPracticeOnly[] = {
    {"lgHeader_TimeOfDay",    kCellZTLTime, 60, 1, false},
    {"lgHeader_PersBestDiff", kCellZTLDiff, 60, 1, false},
};
constexpr SColumn kInfo[] = {
    {"lgHeader_TimeOfDay",       kCellRunningTime, 150, 1, true},
    {"lgHeader_LastPassingTime", kCellZTLTime,     60,  1, false},
    {"lgHeader_BestTm",          kCellZTLTime,     75,  1, false},
    {"lgHeader_BestLapBy",       kCellString,      150, 0, false},
};
// clang-format on

std::string TransponderText(uint32_t transponder)
{
    char text[CBaseViewRow::kNumberTextSize] = {};
    FormatTransponderNumber(text, sizeof text, transponder);
    return text;
}

// The nick name, else the transponder number's text.
std::string DisplayName(const CPracticeRow& row)
{
    if (row.m_info != nullptr && !row.m_info->m_nickName.empty())
        return row.m_info->m_nickName;
    return TransponderText(row.m_transponder);
}

// The personal-best difference: the last lap behind the best, or the improvement (negative) when
// the last lap is a new best after an earlier one.
void WritePersonalBestDiff(CBaseViewRow& cells, const CPracticeRow& row)
{
    // Times are in microseconds: a last lap of 62500000 against a best of 61000000 gives 1500000
    // behind. A last lap that is itself the best at 61000000, after an earlier best of 61800000,
    // gives -800000 and the improved attribute. A missing time, or a first best with none before
    // it, gives 0.
    if (row.m_last != row.m_best && row.m_last != kNoTime && row.m_best != kNoTime)
        cells.WriteDiffCell(row.m_last - row.m_best, 0, kDecimals);
    else if (row.m_last == row.m_best && row.m_best != kNoTime && row.m_previousBest != kNoTime)
        cells.WriteDiffCell(row.m_best - row.m_previousBest, kImproved, kDecimals);
    else
        cells.WriteDiffCell(0, 0, kDecimals);
}

// The cells both views share, the name column of the full view only where the practice view
// has it; the last time with lastDecimals.
void WriteRowCells(CBaseViewRow& cells, const CPracticeRow& row, bool fullView, uint8_t lastDecimals)
{
    // Empty texts for a transponder without info, so that the row still gets its full number of
    // cells.
    static const CPracticeTransponderInfo kNoInfo;
    const CPracticeTransponderInfo& info = row.m_info != nullptr ? *row.m_info : kNoInfo;
    cells.WriteStringCell(info.m_number, 0);
    cells.WriteStringCell(info.m_class, 0);
    cells.WriteStringCell(info.m_firstName, 0);
    cells.WriteStringCell(info.m_lastName, 0);
    cells.WriteStringCell(info.m_nickName, 0);
    // Fills the extra name column, which AddRowColumns adds under the same flag; the two must
    // agree or the later cells shift by one column.
    if (fullView)
        cells.WriteStringCell(info.m_nickName, 0);
    cells.WriteStringCell(info.m_pictureUrl, 0);
    cells.WriteStringCell(DisplayName(row), 0);
    cells.WriteDWordCell(row.m_transponder, 0, TransponderText(row.m_transponder).c_str());
    cells.WriteStringCell(info.m_colour, 0);
    cells.WriteTimeCell(row.m_best, 0, kDecimals);
    // Without a lap both times are kNoTime and therefore equal, so the second test keeps an empty
    // time from being marked as best.
    cells.WriteTimeCell(row.m_last, row.m_last == row.m_best && row.m_best != kNoTime ? kBestLap : 0, lastDecimals);
    cells.WriteTimeCell(row.m_secondLast, 0, kDecimals);
    cells.WriteTimeCell(row.m_thirdLast, 0, kDecimals);
    cells.WriteIntegerCell(row.m_laps, 0);
    cells.WriteTimeCell(row.m_totalTime, 0, kDecimals);
    cells.WriteTimeCell(row.m_lastPassing, 0, kDecimals);
    if (fullView) {
        cells.WriteTimeCell(row.m_lastPassing, 0, kDecimals);
        WritePersonalBestDiff(cells, row);
    }
}

// The flag must be the one WriteRowCells gets for the view's rows: true gives 5 + 1 + 11 + 2 = 19
// columns, false gives 5 + 11 = 16.
void AddRowColumns(CBaseView& view, bool fullView)
{
    view.AddColumnGroup("lgLabel_General_Columns");
    AddColumns(view, kIdentity);
    if (fullView)
        AddColumns(view, kName);
    AddColumns(view, kLaps);
    if (fullView)
        AddColumns(view, kPracticeOnly);
}

}  // namespace

// --- "lgView_Practice" -----------------------------------------------------------------

void CPracticeViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    // A transponder the table no longer holds leaves the row cleared, without cells.
    if (const CPracticeRow* row = m_table.GetRow(GetId()))
        WriteRowCells(*this, *row, true, kDecimals);
}

CPracticeView::~CPracticeView()
{
    // The change lists hold pointers to rows, so they are emptied before the rows go.
    m_changes.Clear();
    DeleteAllRows();
}

bool CPracticeView::Build()
{
    if (m_table != nullptr)
        AttachSubject(m_table);
    AddRowColumns(*this, true);
    // Without a table the view still opens, with its columns and no rows.
    if (m_table == nullptr)
        return true;
    for (CPracticeRow* row : m_table->GetAllRows())
        AddRow(std::make_unique<CPracticeViewRow>(row->m_transponder, *m_table))->FillCells(m_data);
    return true;
}

void CPracticeView::Update(int action, CPracticeSubject*, int, int)
{
    if (m_table == nullptr)
        return;
    if (action == kRowsAdded || action == kRowsChanged) {
        const auto& rows = action == kRowsAdded ? m_table->GetAddedRows() : m_table->GetChangedRows();
        for (const CPracticeRow* practiceRow : rows) {
            // The view's own rows decide the kind of change, not the action: an added transponder
            // that has a row is sent as changed, and a changed one without a row as added.
            CBaseViewRow* row = FindRow(practiceRow->m_transponder);
            if (row != nullptr) {
                m_changes.changed.push_back(row);
            } else {
                row = AddRow(std::make_unique<CPracticeViewRow>(practiceRow->m_transponder, *m_table));
                m_changes.added.push_back(row);
            }
            row->FillCells(m_data);
        }
    } else if (action == kRowsRemoved) {
        for (const CPracticeRow* practiceRow : m_table->GetRemovedRows())
            if (CBaseViewRow* row = FindRow(practiceRow->m_transponder))
                m_changes.Remove(*this, row);
    }
    m_changes.Send(*this, {kRowsRemoved, kRowsAdded, kRowsChanged});
}

void CPracticeView::SubjectGone(CPracticeSubject*)
{
    // With the pointer null, a later Update returns before it reads the table.
    m_table = nullptr;
    m_changes.Clear();
    DeleteAllRows();
}

// --- "lgView_PracticeTop" --------------------------------------------------------------

const CPracticeRow* CPracticeTopViewRow::GetPracticeRow() const
{
    // A flag marks the empty slot, so no transponder number has to be reserved for it. A shown
    // transponder without a practice row also gives null, and ChooseSlot then treats the slot as
    // free.
    return m_shown ? m_table.GetRow(m_transponder) : nullptr;
}

void CPracticeTopViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    if (const CPracticeRow* row = GetPracticeRow()) {
        // This view shows the last time with one decimal; the other times keep the default.
        WriteRowCells(*this, *row, false, 1);
        return;
    }
    // An empty slot gets the same 16 cells as a filled one, in column order: 7 texts, the
    // transponder, the colour, 4 times, the laps and 2 times.
    for (int i = 0; i < 7; ++i)
        WriteStringCell(std::string(), 0);
    WriteDWordCell(0, 0, "");
    WriteStringCell(std::string(), 0);
    for (int i = 0; i < 4; ++i)
        WriteTimeCell(kNoTime, 0, kDecimals);
    WriteIntegerCell(0, 0, "");
    WriteTimeCell(kNoTime, 0, kDecimals);
    WriteTimeCell(kNoTime, 0, kDecimals);
}

CPracticeTopView::~CPracticeTopView()
{
    m_touched.clear();
    DeleteAllRows();
}

bool CPracticeTopView::Build()
{
    if (m_table != nullptr)
        AttachSubject(m_table);
    AddRowColumns(*this, false);
    int32_t count = 0;
    GetParameters().GetInt("rowcount", count);
    // The cast turns a negative count into a huge one, -1 into 4294967295, so it exceeds the limit
    // and takes the default just as zero does.
    m_slotCount = count == 0 || static_cast<uint32_t>(count) > kMaxSlots ? kDefaultSlots : static_cast<uint32_t>(count);
    if (m_table == nullptr)
        return true;
    // Opened mid-practice, the slots show the transponders that passed last, each where its
    // last passing would have put it: the earliest of them in the first slot.
    std::vector<const CPracticeRow*> passed(m_table->GetAllRows().begin(), m_table->GetAllRows().end());
    // A transponder that has not passed yet has no place in the order and would otherwise take a
    // slot.
    std::erase_if(passed, [](const CPracticeRow* row) { return row->m_lastPassing == kNoTime; });
    std::stable_sort(passed.begin(), passed.end(),
                     [](const CPracticeRow* a, const CPracticeRow* b) { return a->m_lastPassing < b->m_lastPassing; });
    // The latest passings are at the end: with 10 transponders and 4 slots the first 6 are
    // dropped, and slots 0 to 3 show the 7th to the 10th.
    if (passed.size() > m_slotCount)
        passed.erase(passed.begin(), passed.end() - m_slotCount);
    // Every slot gets a row, filled or not, with the slot number as its id; Slot finds the row by
    // that number.
    for (uint32_t slot = 0; slot < m_slotCount; ++slot) {
        auto row = std::make_unique<CPracticeTopViewRow>(slot, *m_table);
        if (slot < passed.size()) {
            row->Show(passed[slot]->m_transponder);
            m_slots[passed[slot]->m_transponder] = slot;
        }
        AddRow(std::move(row))->FillCells(m_data);
    }
    return true;
}

CPracticeTopViewRow* CPracticeTopView::Slot(uint32_t slot) const
{
    return static_cast<CPracticeTopViewRow*>(FindRow(slot));
}

// Takes the first slot that shows nothing, else the one whose transponder passed longest ago, the
// lower slot on a tie: passings at 50, 20 and 20 give slot 1. The times come from the table, not
// from the cells, so they are current. The caller must then file the new transponder. Null comes
// back only if no slot has a row.
CPracticeTopViewRow* CPracticeTopView::ChooseSlot()
{
    CPracticeTopViewRow* oldest = nullptr;
    int64_t oldestPassing = 0;
    for (uint32_t slot = 0; slot < m_slotCount; ++slot) {
        CPracticeTopViewRow* row = Slot(slot);
        const CPracticeRow* shown = row != nullptr ? row->GetPracticeRow() : nullptr;
        if (row != nullptr && shown == nullptr)
            return row;
        if (shown != nullptr && (oldest == nullptr || shown->m_lastPassing < oldestPassing)) {
            oldest = row;
            oldestPassing = shown->m_lastPassing;
        }
    }
    // The displaced transponder loses its entry, or its later changes would touch a slot that now
    // shows another one.
    if (oldest != nullptr)
        m_slots.erase(oldest->GetShown());
    return oldest;
}

// Fills the slot at once but leaves sending to Update. A slot touched twice in one update is
// listed once and goes out with its latest cells.
void CPracticeTopView::Touch(CPracticeTopViewRow* slot)
{
    slot->FillCells(m_data);
    if (std::find(m_touched.begin(), m_touched.end(), slot) == m_touched.end())
        m_touched.push_back(slot);
}

void CPracticeTopView::UpdateSlots(int action)
{
    // Passings come first whatever the action, so a transponder new to the slots is already filed
    // when the changed or removed rows are looked up below. One that has a slot keeps it.
    for (const CPracticeRow* passed : m_table->GetPassedRows()) {
        const auto filed = m_slots.find(passed->m_transponder);
        CPracticeTopViewRow* slot = filed != m_slots.end() ? Slot(filed->second) : ChooseSlot();
        if (slot == nullptr)
            continue;
        slot->Show(passed->m_transponder);
        m_slots[passed->m_transponder] = slot->GetId();
        Touch(slot);
    }
    if (action == kRowsChanged) {
        for (const CPracticeRow* changed : m_table->GetChangedRows()) {
            const auto filed = m_slots.find(changed->m_transponder);
            if (filed != m_slots.end())
                if (CPracticeTopViewRow* slot = Slot(filed->second))
                    Touch(slot);
        }
    } else if (action == kRowsRemoved) {
        for (const CPracticeRow* removed : m_table->GetRemovedRows()) {
            const auto filed = m_slots.find(removed->m_transponder);
            if (filed == m_slots.end())
                continue;
            // The slot is read before the erase, which makes the iterator invalid.
            CPracticeTopViewRow* slot = Slot(filed->second);
            m_slots.erase(filed);
            if (slot == nullptr)
                continue;
            // The row stays as a blank slot, which ChooseSlot gives to the next new transponder.
            slot->ShowNothing();
            Touch(slot);
        }
    }
}

void CPracticeTopView::Update(int action, CPracticeSubject*, int, int)
{
    if (m_table == nullptr || action < kRowsAdded || action > kRowsRemoved)
        return;
    UpdateSlots(action);
    // Slots do not come and go with transponders, so additions and removals also reach the clients
    // as changed rows.
    if (!m_touched.empty())
        SendRowsToClients(kRowsChanged, m_touched);
    m_touched.clear();
}

void CPracticeTopView::SubjectGone(CPracticeSubject*)
{
    m_table = nullptr;
    m_touched.clear();
    m_slots.clear();
    DeleteAllRows();
}

// --- "lgView_PracticeInfo" -------------------------------------------------------------

void CPracticeInfoViewRow::FillCells(CBaseDataCommInterface&)
{
    // Both time arguments of the running cell come from this one reading, so they cannot differ.
    const int64_t now = GetCurrentTimeMicros();
    Clear();
    WriteRunningTimeCell(now, now, 1, 0, 0);
    WriteTimeCell(m_table.GetLastPassingTime(), 0, kDecimals);
    WriteTimeCell(m_table.GetBestTime(), 0, kDecimals);
    WriteStringCell(m_table.GetBestBy(), 0);
}

CPracticeInfoView::~CPracticeInfoView() { DeleteAllRows(); }

bool CPracticeInfoView::Build()
{
    m_lastSecond = 0;
    if (m_table != nullptr)
        AttachSubject(m_table);
    AddColumnGroup("lgLabel_General_Columns");
    AddColumns(*this, kInfo);
    if (m_table != nullptr)
        AddRow(std::make_unique<CPracticeInfoViewRow>(*m_table))->FillCells(m_data);
    // The timer is linked even without a table; Refresh then finds no row and sends nothing.
    LinkObserver(static_cast<CTimerObserver*>(this), static_cast<CTimerSubject*>(&m_data));
    return true;
}

void CPracticeInfoView::Refresh()
{
    if (GetRows().empty())
        return;
    GetRows().front()->FillCells(m_data);
    SendRowsToClients(kRowsChanged, AllRows());
}

// A table change is sent at once and leaves m_lastSecond alone, so the next new second still sends
// its own refresh.
void CPracticeInfoView::Update(int, CPracticeSubject*, int, int) { Refresh(); }

void CPracticeInfoView::Update(CTimerSubject*)
{
    const int64_t now = GetCurrentTimeMicros() / kSecondMicros;
    // Limits the timer to one refresh per whole second: ticks at 5200000 and 5900000 microseconds
    // both give 5, so the second one sends nothing, while 6000000 gives 6 and sends.
    if (now == m_lastSecond)
        return;
    m_lastSecond = now;
    Refresh();
}

void CPracticeInfoView::SubjectGone(CPracticeSubject*)
{
    m_table = nullptr;
    // The row reads the table at each fill, so it has to go with the table; later timer ticks find
    // no rows.
    DeleteAllRows();
}

}  // namespace ravelo
