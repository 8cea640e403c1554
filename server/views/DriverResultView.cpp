/*
 * Ranks a run's drivers and decides which of them count as classified. Build sets up the columns;
 * RebuildRows sorts the rows, writes each one's place and cells and puts them back; Classify then
 * goes over the finished list to set the row values and the title. The order of these steps
 * matters, because the rules take the first row as the leader and read the positions written just
 * before.
 */
#include "server/views/DriverResultView.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/Utf.h"
#include "server/results/DriverResult.h"
#include "server/results/ResultTable.h"
#include "server/views/DriverView.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = CDriverResult::kNoTime;

// A row without a competitor reads as status 0, so it ranks with the running drivers.
uint8_t StatusOf(const CDriverResult& result)
{
    return result.GetCompetitor() != nullptr ? result.GetCompetitor()->m_status : 0;
}

// DNF (4), DNS (6) and DQ (7) go last; every other status ranks as running.
bool IsOut(uint8_t status) { return status == 4 || status == 6 || status == 7; }
// The trailing drivers that are never classified: DNF (4 and 5), DNS and DQ.
bool IsRetired(uint8_t status) { return status >= 4 && status <= 7; }

// The ordering key of a driver row; tuples compare lexicographically, so the order is strict weak.
auto RankKey(const CBaseDriverViewRow& row)
{
    const CDriverResult& r = row.GetDriverResult();
    const uint8_t status = StatusOf(r);
    // Status 4, 6 and 7 give 5, 7 and 8, everything else 0, so those three groups sort behind the
    // rest. Status 5 also gives 0: such a driver is placed by his lap times, although IsRetired
    // covers him.
    const int outRank = IsOut(status) ? 1 + status : 0;
    // Enters the tuple negated, so that the longer time sorts first; without the replacement by 0
    // the kNoTime marker itself would be compared as a duration.
    const int64_t driven = r.GetTimeDriven() == kNoTime ? 0 : r.GetTimeDriven();
    const uint16_t start = r.GetCompetitor() != nullptr ? r.GetCompetitor()->m_startPosition : 0;
    return std::make_tuple(outRank, r.GetBestLapTime(), r.GetSecondBestLapTime(), r.GetBestLapCount(),
                           r.GetSecondBestLapCount(), -driven, start, row.GetId());
}

std::string TimeText(int64_t time)
{
    char buffer[64] = {};
    FormatTime(buffer, sizeof buffer, time, true, 1, false);
    return buffer;
}

std::string DoubleText(double value)
{
    char buffer[64] = {};
    FormatDouble(buffer, sizeof buffer, value);
    return buffer;
}

// The cast is unchecked. It holds because CreateRow makes the rows of this view as
// CDriverResultViewRow; another row type there would break it.
CDriverResultViewRow& DriverRow(const std::unique_ptr<CBaseViewRow>& row)
{
    return static_cast<CDriverResultViewRow&>(*row);
}

}  // namespace

void CDriverResultViewRow::FillCells(CBaseDataCommInterface& data, uint16_t place)
{
    Clear();
    // Classified until Classify says otherwise: a rule that sets no limit leaves this 1 in place.
    SetValue(1);
    SetPosition(place);
    // The place goes first because Build adds the "lgHeader_Pos" column ahead of the driver
    // columns; cells and columns must keep the same order.
    WriteDWordCell(place, 0);
    WriteDriverCells(data);
}

bool CompareDriverResults(const CBaseDriverViewRow& a, const CBaseDriverViewRow& b) { return RankKey(a) < RankKey(b); }

bool CDriverResultView::Build()
{
    if (!CBaseDriverView::Build())
        return false;
    AddColumn(0, "lgHeader_Pos", 45, 1, true, false);
    AddDriverRowColumns(*this);
    RebuildUnlessBuilding();
    return true;
}

std::unique_ptr<CBaseDriverViewRow> CDriverResultView::CreateRow(uint32_t number, int listKind,
                                                                 const CDriverResult& result)
{
    return std::make_unique<CDriverResultViewRow>(number, listKind, result);
}

bool CDriverResultView::RebuildRows()
{
    if (!CBaseDriverView::RebuildRows())
        return false;
    // The rows leave the view while they are sorted and return through AddRow, so the order of the
    // loop below becomes the order of the list.
    std::vector<std::unique_ptr<CBaseViewRow>> rows = ClearRows();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return CompareDriverResults(static_cast<const CBaseDriverViewRow&>(*a),
                                    static_cast<const CBaseDriverViewRow&>(*b));
    });
    uint16_t place = 0;
    for (std::unique_ptr<CBaseViewRow>& row : rows) {
        // Incremented before use, so places run from 1 without gaps, and drivers with equal times
        // still get different places.
        DriverRow(row).FillCells(m_data, ++place);
        AddRow(std::move(row));
    }
    Classify();
    return true;
}

void CDriverResultView::Classify()
{
    const std::vector<std::unique_ptr<CBaseViewRow>>& rows = GetRows();
    // The rules below read rows.front(), so an empty list has to stop here; the title and info
    // texts then stay as they were.
    if (rows.empty() || m_table == nullptr)
        return;
    std::string label;
    // The stored text is itself passed through the translation. The standard label steps in when
    // the run is absent, the parameter is empty or the translation yields nothing.
    if (const CBaseRun* run = m_data.GetRun(kClassifiedTextRun)) {
        const std::string stored = run->GetParameterString("ClassifiedText");
        if (!stored.empty())
            label = TranslateDataText(stored.c_str());
    }
    if (label.empty())
        label = TranslateDataText("lgLabel_NotClassified");

    std::string title = label;
    const std::string type = m_table->GetParameterString("type");
    double percentage = 0.0;
    m_table->GetParameters().GetDouble("percentage", percentage);
    // Overwrites the value of every row, so a rule calls it at most once and the correction for
    // retired drivers has to come after it.
    auto markEach = [&](auto classified) {
        for (const auto& row : rows)
            row->SetValue(classified(DriverRow(row)) ? 1 : 0);
    };
    const CDriverResult& first = DriverRow(rows.front()).GetDriverResult();

    if (type == "position") {
        // Names the first place that is not classified: with "maxpos" 11, places 1 to 10 keep the
        // value 1 and place 11 onwards gets 0. Only the low 16 bits count, matching the width of a
        // position.
        const auto maxPosition = static_cast<uint16_t>(m_table->GetParameterInt64("maxpos") & 0xFFFF);
        title = FormatText("%s (%s %d)", label.c_str(), TranslateDataText("lgLabel_From_Pos").c_str(), maxPosition);
        markEach([&](const CDriverResultViewRow& row) { return row.GetPosition() < maxPosition; });
    } else if (type == "laps" || type == "lapsdown") {
        // The laps times the percentage first: a whole share of the leader's laps stays whole.
        const auto wanted = static_cast<int>(std::ceil(first.GetLaps() * percentage / 100.0));
        // The minimum is rounded up: with 30 laps for the leader and 75 percent, 22.5 becomes 23,
        // and a driver with 22 laps is not classified.
        title = FormatText("%s (%s%% = %d %s)", label.c_str(), DoubleText(percentage).c_str(), wanted,
                           TranslateDataText("lgHeader_Laps").c_str());
        markEach([&](const CDriverResultViewRow& row) { return row.GetDriverResult().GetLaps() >= wanted; });
    } else if (type == "bestlaptime" || type == "bestlaptime_topx") {
        int64_t reference = 0;
        int counted = 0;
        if (type == "bestlaptime") {
            reference = first.GetBestLapTime() == kNoTime ? 0 : first.GetBestLapTime();
        } else {
            const auto topx = static_cast<int32_t>(m_table->GetParameterInt64("topx"));
            // Held between 1 and the number of rows, so a missing or negative "topx" still takes
            // the leader and the index below stays in range.
            const int taken = std::max(1, std::min(static_cast<int>(rows.size()), topx));
            // Drivers without a best lap are taken out of the divisor as well as the sum. With
            // "topx" 5, three rows and one of them without a time, the average is over two, and
            // the title shows 2.
            counted = taken;
            int64_t sum = 0;
            for (int i = 0; i < taken; ++i) {
                const int64_t best = DriverRow(rows[static_cast<size_t>(i)]).GetDriverResult().GetBestLapTime();
                if (best == kNoTime)
                    --counted;
                else
                    sum += best;
            }
            reference = counted > 0 ? sum / counted : 0;
        }
        // The integer division comes first and drops what is below 100: a reference of 9000050 at
        // 107 percent gives 90000 * 107 = 9630000. A limit of 0, from no reference or no
        // percentage, skips the rule and leaves the plain label as title.
        const auto limit = static_cast<int64_t>(static_cast<double>(reference / 100) * percentage);
        if (limit > 0) {
            const std::string pct = DoubleText(percentage);
            title = type == "bestlaptime"
                        ? FormatText("%s (%s%% = %s)", label.c_str(), pct.c_str(), TimeText(limit).c_str())
                        : FormatText("%s (%s%% %s %d = %s)", label.c_str(), pct.c_str(),
                                     TranslateDataText("lgLabel_Top_X").c_str(), counted, TimeText(limit).c_str());
            markEach([&](const CDriverResultViewRow& row) { return row.GetDriverResult().GetBestLapTime() <= limit; });
        }
    }

    // Runs from the end and stops at the first driver who is not retired. With statuses 0, 5, 0,
    // 4, 7 in ranking order the last two get 0, while the driver with status 5 keeps what the rule
    // gave him.
    for (auto row = rows.rbegin(); row != rows.rend() && IsRetired(StatusOf(DriverRow(*row).GetDriverResult())); ++row)
        (*row)->SetValue(0);

    CutUtf8(title, kTitleLimit);
    m_classificationText = title;
    // Cleared before the title is set, so that an old title does not survive an empty new one.
    ClearInfoTexts();
    if (!m_classificationText.empty())
        SetInfoText(0, m_classificationText);
}

}  // namespace ravelo
