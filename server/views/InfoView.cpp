/*
 * Produces a single clock row. Build creates and fills it, and the timer's calls to Update then
 * refill that same row in place when the whole second has changed. m_lastSecond carries the
 * comparison between calls; Build sets it to 0, so the first timer step after it refills the row.
 */
#include "server/views/InfoView.h"

#include <cstring>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {

namespace {

constexpr int64_t kSecondMicros = 1000000;

}  // namespace

bool CInfoView::Build()
{
    m_lastSecond = 0;
    AddColumnGroup("lgLabel_General");
    AddColumn(kCellString, "lgHeader_TimeOfDay", 120, 1, true, false);
    AddColumn(kCellRunningTime, "lgHeader_TimeOfDay_Seconds", 150, 1, true, false);
    AddColumn(kCellString, "lgHeader_Date", 150, 1, true, false);
    LinkObserver(this, static_cast<CTimerSubject*>(&m_data));
    auto row = std::make_unique<CInfoViewRow>();
    row->FillCells(m_data);
    AddRow(std::move(row));
    return true;
}

void CInfoView::Update(CTimerSubject*)
{
    const int64_t now = GetCurrentTimeMicros() / kSecondMicros;
    if (now == m_lastSecond)
        return;
    m_lastSecond = now;
    if (GetRows().empty())
        return;
    GetRows().front()->FillCells(m_data);
    SendRowsToClients(kRowsChanged, AllRows());
}

void CInfoViewRow::FillCells(CBaseDataCommInterface&)
{
    const int64_t now = GetCurrentTimeMicros();
    Clear();
    char text[kDateTextSize] = {};
    FormatTime(text, sizeof text, now, false, 0, false);
    // "h:mm:ss" without its seconds.
    const size_t length = std::strlen(text);
    // "9:05:07" has length 7 and is cut at index 4, which leaves "9:05"; a text shorter than three
    // characters becomes empty instead of indexing before the buffer.
    text[length >= 3 ? length - 3 : 0] = '\0';
    WriteTextCell(text, 0);
    WriteRunningTimeCell(now, now, 1, 0, 0);
    // The package clock runs in local time: its seconds show the local date as UTC.
    FormatUserDateTime(text, sizeof text, "%x", now / kSecondMicros, true);
    WriteTextCell(text, 0);
}

}  // namespace ravelo
