/*
 * Turns the rows of two sorted views into position lines and sends those that differ from what was
 * last stored for the position. Both orders run through the same code with one SOrder each, which
 * holds the view, its column indexes, the stored lines and the ids of marked rows. View
 * notifications pass through UpdateOrder to TakeRow, which normally just marks the row; Flush
 * later builds the line, and Store decides whether it is sent. A competitor with an entry in
 * m_sendNow takes a shorter way: its lines are built during the notification and leave with the
 * lap record as soon as both orders have delivered. OnViewOpened has to find the columns first, as
 * UpdateOrder ignores a view without a position column.
 */
#include "server/feeds/StrevRaceQual.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewRow.h"
#include "server/feeds/OutputStreamStrevon.h"
#include "server/feeds/StrevRecord.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr uint32_t kChanged = 2;
// A laps cell with this value is written as "0" in the qualifying lines; the race lines show the
// cell's text whatever it is.
constexpr int32_t kNoBestLap = 65535;
const char* const kResultsView = "lgView_Results";

// The 16-bit position the result manager gives the row in the view's order.
uint16_t Position(const CTTViewRow& row) { return row.GetFlags(); }

// Keeps the order of first marking: ids 7, 3, 7 leave 7, 3, so a row updated several times between
// two flushes is handled once.
void AddOnce(std::vector<uint32_t>& list, uint32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

void Erase(std::vector<uint32_t>& list, uint32_t id) { std::erase(list, id); }

}  // namespace

CStrevRaceQual::CStrevRaceQual(CRMComm& comm, COutputStreamStrevon& stream) : m_comm(comm), m_stream(stream)
{
    Reset();
}

CStrevRaceQual::~CStrevRaceQual() { CloseRun(); }

void CStrevRaceQual::OpenRun(uint32_t runId)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (runId == kNoId)
        return;
    // A run still held is left first: its views would stay subscribed.
    CloseRun();
    // Set before the views are attached, because a view that has rows reports them during
    // AttachView and those reports must count as the opening ones.
    m_justOpened = true;
    m_race.updated = false;
    m_qualify.updated = false;
    CParameters parameters;
    parameters.SetUInt("UniqueID", runId);
    parameters.SetInt("SortType", 1);
    // The pointer is stored before attaching, since the notifications recognise their order by
    // comparing it with the view.
    m_qualify.view = m_comm.GetView(kResultsView, false, parameters, 0);
    AttachView(m_qualify.view);
    parameters.SetInt("SortType", 0);
    m_race.view = m_comm.GetView(kResultsView, false, parameters, 0);
    AttachView(m_race.view);
}

void CStrevRaceQual::CloseRun()
{
    RAVELO_CHECK_THREAD(m_thread);
    // Detaching comes before Reset, which sets both pointers to null.
    DetachView(m_qualify.view);
    DetachView(m_race.view);
    Reset();
}

// The views are only forgotten, not detached, so a caller with attached views detaches them first,
// as CloseRun does. The column indexes are left as they are.
void CStrevRaceQual::Reset()
{
    for (SOrder* order : {&m_race, &m_qualify}) {
        order->view = nullptr;
        order->lines.clear();
        order->speedLines.clear();
        order->pending.clear();
        order->pendingSpeed.clear();
        order->updated = false;
    }
    m_sendNow.clear();
    m_refreshRequest = false;
    m_openingDue = false;
}

// A missing column is recognised by a negative index. The qualifying order leaves lastTime unset,
// because its speed line takes the best time instead.
void CStrevRaceQual::OnViewOpened(CTTView& view)
{
    const auto find = [&](const char* key) { return view.FindColumnIndex(key); };
    if (&view == m_race.view) {
        m_race.pos = find("lgHeader_Pos");
        m_race.no = find("lgHeader_No");
        m_race.laps = find("lgHeader_Laps");
        m_race.time = find("lgHeader_TotalTm");
        m_race.lastTime = find("lgHeader_LastTm");
        m_race.speed = find("lgHeader_LastSpd");
    } else if (&view == m_qualify.view) {
        m_qualify.pos = find("lgHeader_Pos");
        m_qualify.no = find("lgHeader_No");
        m_qualify.laps = find("lgHeader_In_Lap");
        m_qualify.time = find("lgHeader_BestTm");
        m_qualify.speed = find("lgHeader_BestSpd");
    }
}

// Stored lines and marked rows remain for the moment. The next Flush skips the marked rows, and
// TrimLines, counting zero rows for a null view, drops the lines and asks for a refresh.
void CStrevRaceQual::OnViewDeleted(CTTView& view)
{
    // A data reset of the client deletes its views; the run is then gone.
    for (SOrder* order : {&m_race, &m_qualify})
        if (order->view == &view)
            order->view = nullptr;
}

void CStrevRaceQual::OnViewUpdate(int code, CTTView& view)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (&view == m_race.view)
        UpdateOrder(code, m_race, true);
    else if (&view == m_qualify.view)
        UpdateOrder(code, m_qualify, false);
    else
        return;
    // Passed once per opening, after both orders have reported. Most reported rows are only marked
    // so far, so ResendAll sends just the lines already stored; the others follow with the flush
    // that m_openingDue announces.
    if (m_justOpened && m_race.updated && m_qualify.updated) {
        m_justOpened = false;
        m_race.updated = false;
        m_qualify.updated = false;
        m_openingDue = true;
        ResendAll();
    }
}

void CStrevRaceQual::UpdateOrder(int code, SOrder& order, bool race)
{
    // Such an order is not marked as updated either, so the opening does not complete through it.
    if (order.pos < 0)
        return;
    if (code == CTTView::kNotifyRowsRemoved) {
        for (const auto& row : order.view->GetRemovedRows()) {
            Erase(order.pending, row->GetId());
            Erase(order.pendingSpeed, row->GetId());
            // The sum makes both erases run; with || a dropped position line would leave the speed
            // line of the same position in place.
            const bool dropped = order.lines.erase(Position(*row)) + order.speedLines.erase(Position(*row)) != 0;
            // Combined with the old value, so a row without stored lines does not cancel a request
            // made earlier.
            m_refreshRequest = m_refreshRequest || dropped;
        }
        // Leaves before the updated flag is touched: a removal does not count as the first report
        // of an opening.
        return;
    }
    order.updated = m_justOpened;
    // A whole row set goes through every row: a view that already had its
    // rows when it was attached reports them outside a row message.
    const std::vector<CTTViewRow*>& rows =
        code == CTTView::kNotifyWholeRowSet ? order.view->GetOrderedRows() : order.view->GetChangedRows();
    // Rows are marked by id and looked up again at the flush, so a row without an id is passed
    // over.
    for (const CTTViewRow* row : rows)
        if (row->GetId() != CTTViewRow::kNoId)
            TakeRow(order, race, *row);
}

void CStrevRaceQual::TakeRow(SOrder& order, bool race, const CTTViewRow& row)
{
    const uint32_t id = row.GetId();
    const auto waiting = m_sendNow.find(id);
    // Null for a competitor without a waiting lap record, whose row is then only marked.
    SSendNowEntry* entry = waiting != m_sendNow.end() ? &waiting->second : nullptr;
    if (entry != nullptr) {
        const std::string line = BuildLine(order, row);
        (race ? entry->g : entry->h) = line;
        // The result of Store is not needed: the line goes out with the lap record even when it is
        // unchanged.
        Store(order.lines, row, line);
    }
    // Marked in both cases. If the line was built above, the next Flush compares it with the
    // stored one and sends it only if the row has changed since.
    AddOnce(order.pending, id);
    if (SpeedEnabled(race) && WithinLines(row)) {
        if (entry != nullptr) {
            const std::string line = BuildSpeedLine(order, row);
            (race ? entry->sr : entry->sp) = line;
            Store(order.speedLines, row, line);
            // SendNow may erase the entry, so nothing may use the pointer after this call. It
            // comes after the speed line is set, or that line would miss the group.
            SendNow(id, *entry);
        } else {
            AddOnce(order.pendingSpeed, id);
        }
    } else if (entry != nullptr) {
        SendNow(id, *entry);
    }
}

std::string CStrevRaceQual::BuildLine(const SOrder& order, const CTTViewRow& row) const
{
    // The order is recognised by its address, so callers pass m_race or m_qualify itself; a copy
    // would be written as a qualifying line.
    const bool race = &order == &m_race;
    CStrevRecord record(m_stream, race ? "G" : "H");
    record.Number(CellInt(row, order.pos)).Text(CellText(row, order.no));
    if (race || CellInt(row, order.laps) != kNoBestLap)
        record.Bare(CellText(row, order.laps));
    else
        record.Bare("0");
    return record.Time(CellTime(row, order.time), true).Line();
}

std::string CStrevRaceQual::BuildSpeedLine(const SOrder& order, const CTTViewRow& row) const
{
    const bool race = &order == &m_race;
    CStrevRecord record(m_stream, race ? "SR" : "SP");
    record.Number(CellInt(row, order.pos)).Text(CellText(row, order.no));
    if (race || CellInt(row, order.laps) != kNoBestLap)
        record.Bare(CellText(row, order.laps));
    else
        record.Bare("0");
    // The race line shows the last lap's time, the qualifying line the same best time as its "$H".
    record.Time(CellTime(row, race ? order.lastTime : order.time), true);
    return record.Number(StrevSpeed(CellDouble(row, order.speed))).Line();
}

std::optional<std::string> CStrevRaceQual::Store(std::map<uint16_t, std::string>& lines, const CTTViewRow& row,
                                                 const std::string& line)
{
    // A new position starts as an empty string, which no built line equals because each begins
    // with "$", so its first line counts as changed. The key is the position, not the competitor:
    // when two competitors swap places, both lines are compared with the other's.
    std::string& stored = lines[Position(row)];
    if (stored == line)
        return std::nullopt;
    stored = line;
    return line;
}

void CStrevRaceQual::SendNow(uint32_t competitorId, SSendNowEntry& entry)
{
    // Called after each order's report; the first call usually finds one line missing and leaves
    // the entry waiting.
    if (!entry.g || !entry.h)
        return;
    m_stream.Send(kChanged, entry.lap);
    m_stream.Send(kChanged, *entry.g);
    if (entry.sr)
        m_stream.Send(kChanged, *entry.sr);
    m_stream.Send(kChanged, *entry.h);
    if (entry.sp)
        m_stream.Send(kChanged, *entry.sp);
    // Destroys the object that entry refers to, so it has to be the last step.
    m_sendNow.erase(competitorId);
}

// Flush clears the flag, so an ordinary flush that came earlier turns this call into nothing.
void CStrevRaceQual::FlushOpening()
{
    if (m_openingDue)
        Flush();
}

// The order of the steps matters: marked rows are sent before the overdue lap records, and
// trimming comes last so that it also covers the lines stored by the steps before it.
void CStrevRaceQual::Flush()
{
    RAVELO_CHECK_THREAD(m_thread);
    m_openingDue = false;
    FlushPending(m_race, m_race.pending, false);
    FlushPending(m_qualify, m_qualify.pending, false);
    FlushPending(m_qualify, m_qualify.pendingSpeed, true);
    FlushPending(m_race, m_race.pendingSpeed, true);
    CompleteWaiting();
    TrimLines(m_race);
    TrimLines(m_qualify);
}

void CStrevRaceQual::FlushPending(SOrder& order, std::vector<uint32_t>& pending, bool speed)
{
    // Speed lines queued before a console switched them off are not sent.
    if (order.view != nullptr && (!speed || SpeedEnabled(&order == &m_race))) {
        // Lines are built from the rows as they are now, so several changes since the last flush
        // give one line. A row that has left the view is passed over.
        for (uint32_t id : pending) {
            const CTTViewRow* row = order.view->FindRow(id);
            if (row == nullptr)
                continue;
            const std::optional<std::string> line = speed ? Store(order.speedLines, *row, BuildSpeedLine(order, *row))
                                                          : Store(order.lines, *row, BuildLine(order, *row));
            if (line)
                m_stream.Send(kChanged, *line);
        }
    }
    // Emptied even when nothing could be sent, so marks do not pile up while the view is missing
    // or the speed lines are off.
    pending.clear();
}

void CStrevRaceQual::CompleteWaiting()
{
    // A lap whose competitor one of the views did not report would wait for
    // the next lap and never be shown: after one whole tick it goes out with
    // the lines the competitor holds now.
    std::vector<uint32_t> due;
    // An entry that has one of its two lines is due at the first Flush. One with neither goes from
    // 0 to 1 there and is due at the second.
    for (auto& [id, entry] : m_sendNow)
        if (entry.ticks++ > 0 || entry.g || entry.h)
            due.push_back(id);
    // The ids were collected first because erasing inside the loop over m_sendNow would invalidate
    // its iterator.
    for (uint32_t id : due) {
        SSendNowEntry entry = std::move(m_sendNow[id]);
        m_sendNow.erase(id);
        m_stream.Send(kChanged, entry.lap);
        for (SOrder* order : {&m_race, &m_qualify}) {
            const bool race = order == &m_race;
            const CTTViewRow* row = order->view != nullptr ? order->view->FindRow(id) : nullptr;
            // The lap record has gone out already; an order that does not know the competitor just
            // adds no lines to it.
            if (row == nullptr || order->pos < 0)
                continue;
            std::string line = BuildLine(*order, *row);
            // Stored so that the next Flush does not repeat the line, but sent even if unchanged,
            // so the lap appears with its position.
            Store(order->lines, *row, line);
            m_stream.Send(kChanged, line);
            if (SpeedEnabled(race) && WithinLines(*row)) {
                line = BuildSpeedLine(*order, *row);
                Store(order->speedLines, *row, line);
                m_stream.Send(kChanged, line);
            }
        }
    }
}

void CStrevRaceQual::DropOffSpeedLines(SOrder& order)
{
    // Speed lines a console switched off, or beyond its number of lines, are not resent.
    const bool speed = SpeedEnabled(&order == &m_race);
    // These lines go without a refresh request, unlike those dropped by TrimLines.
    std::erase_if(order.speedLines,
                  [&](const auto& line) { return !speed || line.first > m_stream.GetNumberOfLines(); });
}

void CStrevRaceQual::TrimLines(SOrder& order)
{
    DropOffSpeedLines(order);
    const size_t rows = order.view != nullptr ? static_cast<size_t>(order.view->GetRowCount()) : 0;
    for (auto* lines : {&order.lines, &order.speedLines}) {
        // Compares the number of lines with the number of rows and drops from the highest position
        // down. With positions 1 to 20 stored and 18 rows left, 20 and then 19 go.
        while (lines->size() > rows) {
            lines->erase(std::prev(lines->end()));
            m_refreshRequest = true;
        }
    }
}

void CStrevRaceQual::SendLines(const std::map<uint16_t, std::string>& lines)
{
    for (const auto& [position, line] : lines)
        m_stream.Send(kChanged, line);
}

void CStrevRaceQual::ResendAll()
{
    RAVELO_CHECK_THREAD(m_thread);
    // Done here as well as in Flush, so that a setting changed since the last flush already
    // applies to this resend.
    DropOffSpeedLines(m_race);
    DropOffSpeedLines(m_qualify);
    SendLines(m_qualify.lines);
    SendLines(m_race.lines);
    SendLines(m_qualify.speedLines);
    SendLines(m_race.speedLines);
}

void CStrevRaceQual::ResendCompetitor(uint32_t competitorId)
{
    RAVELO_CHECK_THREAD(m_thread);
    const auto send = [&](const SOrder& order, const std::map<uint16_t, std::string>& lines) {
        const CTTViewRow* row = order.view != nullptr ? order.view->FindRow(competitorId) : nullptr;
        if (row == nullptr)
            return;
        // Lines are kept by position, so the competitor's present position in each view selects
        // the line. Nothing is built here.
        const auto it = lines.find(Position(*row));
        if (it != lines.end())
            m_stream.Send(kChanged, it->second);
    };
    send(m_race, m_race.lines);
    send(m_qualify, m_qualify.lines);
    send(m_qualify, m_qualify.speedLines);
    send(m_race, m_race.speedLines);
}

// Depends on the race view alone, so the result is also "" while no run is open.
std::string CStrevRaceQual::NumberText(uint32_t competitorId) const
{
    const CTTViewRow* row = m_race.view != nullptr ? m_race.view->FindRow(competitorId) : nullptr;
    return row != nullptr ? CellText(*row, m_race.no) : std::string();
}

void CStrevRaceQual::QueueSendNow(uint32_t competitorId, std::string lapRecord)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (competitorId == kNoId)
        return;
    SSendNowEntry entry;
    entry.lap = std::move(lapRecord);
    // A fresh entry also resets the tick count and discards lines built for the replaced lap, so
    // both orders have to report the competitor again.
    m_sendNow[competitorId] = std::move(entry);
}

bool CStrevRaceQual::TakeRefreshRequest() { return std::exchange(m_refreshRequest, false); }

// The settings are read at each call, so a switch takes effect with the next line.
bool CStrevRaceQual::SpeedEnabled(bool race) const
{
    return (race ? m_stream.GetEnableSR() : m_stream.GetEnableSP()) != 0;
}

// The limit is inclusive: with 10 lines, position 10 still gets a speed line and position 11 does
// not.
bool CStrevRaceQual::WithinLines(const CTTViewRow& row) const { return Position(row) <= m_stream.GetNumberOfLines(); }

}  // namespace ravelo
