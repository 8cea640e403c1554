/*
 * Ties a view to the result table of one run and turns its results into shared column groups and
 * the cells beneath them. Build reads the settings, finds and observes the table and then works
 * out the list kind; later the table's notifications drive the view, and laps between rebuilds
 * mark it stale until Refollow repeats the rebuild. Columns come from the view's Add methods and
 * cells from the row's Fill methods, matched by order and count. Both sides therefore walk the
 * same section lists with the same flag tests and have to be changed together. Laptime, pit and
 * competitor cells go through the view's cell cache when it has one.
 */
#include "server/views/BaseResultView.h"

#include <cstdio>
#include <utility>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Track.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTViewCell.h"
#include "server/results/DriverResult.h"
#include "server/results/LapRow.h"
#include "server/results/PitResult.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = CResultTable::kNoTime;
// Attribute of the cells of a section that has no result; it replaces whatever attribute the
// caller passed.
constexpr uint8_t kEmptyAttribute = 15;
// Attribute of a best-section cell whose time equals the best of the whole run.
constexpr uint8_t kRunBestAttribute = 4;
// AddDriverColumns and FillDriverCells both loop to this number, which keeps the driver columns
// and their cells equal in count.
constexpr int kDrivers = 6;

// Null entries are dropped, so an index into the returned vector counts the non-null sections. The
// fillers use that index to ask for section results. The pointers still belong to the track's
// list.
std::vector<CBaseSection*> SectionsOf(CObjectVector<CBaseSection>& list)
{
    std::vector<CBaseSection*> sections;
    for (int i = 0; i < list.GetCount(); ++i)
        if (CBaseSection* s = list.GetAt(static_cast<unsigned>(i)))
            sections.push_back(s);
    return sections;
}

// Decides in the live section cells whether times may still be counting.
bool IsRunning(const CResultTable& table) { return (table.m_flags & CBaseRun::kFlagActive) != 0; }

}  // namespace

// --- The view ------------------------------------------------------------------------------

CBaseResultView::~CBaseResultView()
{
    // Detached while the view is whole: the table may release its rows when its last observer goes.
    if (m_table != nullptr)
        m_table->RemoveObserver(static_cast<CResultsObserver*>(this));
}

// The order matters: the table must be known before it can be observed and before the list kind
// can fall back on the run's type. Without a table the method returns false with the display
// settings already read, but the sort settings untouched.
bool CBaseResultView::Build()
{
    const CParameters& parameters = GetParameters();
    m_showHidden = parameters.HasValue("ShowHidden");
    // These three settings come from the parameters. The fourth, for live sections, is not read
    // here and keeps its initial 0 until SetSetting changes it.
    m_settings[kSectionDecimals] = GetDecimalsSetting("SectionDecimals", kDefaultTimeDecimals);
    m_settings[kSpeedDecimals] = GetDecimalsSetting("SpeedDecimals", 1);
    m_settings[kDiffGapDecimals] = GetDecimalsSetting("DiffGapDecimals", kDefaultTimeDecimals);
    uint32_t id = 0xFFFFFFFF;
    parameters.GetUInt("UniqueID", id);
    // The cast gives null both when there is no such run and when the run is not a result table,
    // so one test covers the two cases.
    m_table = dynamic_cast<CResultTable*>(m_data.GetRun(id));
    if (m_table == nullptr)
        return false;
    // Guards against a second registration when Build runs again on a table that is already
    // observed.
    if (!IsAttachedTo(m_table))
        m_table->AddObserver(static_cast<CResultsObserver*>(this));
    // Has to follow the lookup, because without a "SortType" the list kind depends on the table's
    // type.
    ReadSortSettings();
    return true;
}

void CBaseResultView::SendRows(const CClient& client)
{
    // A table that is still building would give the client a partial list, so the request is
    // dropped here rather than queued.
    if (m_table != nullptr && !m_table->IsBuilding())
        CBaseView::SendRows(client);
}

void CBaseResultView::OnResultsSettingsChanged(int, CResultsSubject*, int, int) { ReadSortSettings(); }

void CBaseResultView::OnLapsChanged(int, CResultsSubject*, int, int)
{
    // Only notes that something changed; the work is left to Refollow, so several laps between two
    // timer steps cost one rebuild.
    if (m_followsLaps)
        MarkStale();
}

void CBaseResultView::Refollow()
{
    // Calls this view's own handler with action 0, the rebuild, instead of going through the
    // table, so the table's other observers are not notified. Nothing happens while the table is
    // building.
    if (m_followsLaps && m_table != nullptr && !m_table->IsBuilding())
        OnResultsChanged(0, m_table, 0, 0);
}

// The fallback stands for an absent key only. With "SpeedDecimals" absent the result is 1, with 3
// it is 3, but with 7 or -1 it is kDefaultTimeDecimals, whatever fallback was passed.
int CBaseResultView::GetDecimalsSetting(const char* key, int fallback) const
{
    int64_t value = 0;
    if (!GetParameters().GetInt64(key, value))
        return fallback;
    // The range is tested on the 64-bit value before narrowing, so a huge number cannot wrap into
    // 0 to 4.
    return value >= 0 && value <= 4 ? static_cast<int>(value) : kDefaultTimeDecimals;
}

void CBaseResultView::ReadSortSettings()
{
    // Cleared first because this method also runs on later settings changes, and a filter from the
    // previous reading must not linger once its key is gone.
    m_classFilter.clear();
    GetParameters().GetString("ClassFilter", m_classFilter);
    int64_t sortType = 0;
    if (!GetParameters().GetInt64("SortType", sortType)) {
        // Without a table the run counts as a race, which gives list kind 0.
        const uint8_t type = m_table != nullptr ? m_table->GetType() : CBaseRun::kTypeRace;
        // Practice and qualifying are listed by best lap, all other types in race order.
        m_listKind = type == CBaseRun::kTypePractice || type == CBaseRun::kTypeQualifying ? 1 : 0;
        // Adding 2 moves a kind to its within-class counterpart: qualifying with a class filter
        // becomes 1 + 2 = 3.
        if (!m_classFilter.empty())
            m_listKind += 2;
        return;
    }
    // An explicit "SortType" overrides the run's type and is taken over without a range check.
    m_listKind = static_cast<int>(sortType);
    // Only kinds 0 and 1 have a within-class counterpart. A requested 2 or 3 already is one and
    // stays, where adding 2 would give 4 or 5.
    if (!m_classFilter.empty() && (m_listKind == 0 || m_listKind == 1))
        m_listKind += 2;
}

int CBaseResultView::GetSetting(int index) const
{
    return index >= 0 && index < static_cast<int>(m_settings.size()) ? m_settings[static_cast<size_t>(index)] : 0;
}

// An index outside the array is ignored silently, the counterpart of GetSetting returning 0 for
// it.
void CBaseResultView::SetSetting(int index, int value)
{
    if (index >= 0 && index < static_cast<int>(m_settings.size()))
        m_settings[static_cast<size_t>(index)] = value;
}

// The default applies to a stored value outside 0 to 4. An unknown index is different: GetSetting
// answers 0 for it, so the cell gets zero decimals.
uint8_t CBaseResultView::GetCellDecimals(int index) const
{
    const int decimals = GetSetting(index);
    return decimals >= 0 && decimals <= 4 ? static_cast<uint8_t>(decimals) : CBaseViewRow::kDefaultDecimals;
}

// The hidden test is an equality, so a view with "ShowHidden" lists hidden competitors instead of
// the visible ones, not in addition to them.
bool CBaseResultView::PassesFilter(const CResultRow& row) const
{
    const CBaseCompetitor* competitor = row.GetCompetitor();
    if (competitor == nullptr || competitor->IsHidden() != m_showHidden)
        return false;
    return m_classFilter.empty() || competitor->m_class == m_classFilter;
}

CTrack* CBaseResultView::GetTrack() const { return m_table != nullptr ? m_table->GetRunTrack() : nullptr; }

// The list is built anew on each call from the track's current sections, so callers that loop
// fetch it once beforehand.
std::vector<CBaseSection*> CBaseResultView::GetTrackSections() const
{
    CTrack* track = GetTrack();
    return track != nullptr ? SectionsOf(track->m_sections) : std::vector<CBaseSection*>{};
}

// Skips null entries just as SectionsOf does; the two have to agree, or this count would differ
// from the length of the list.
size_t CBaseResultView::GetTrackSectionCount() const
{
    CTrack* track = GetTrack();
    size_t count = 0;
    for (int i = 0; track != nullptr && i < track->m_sections.GetCount(); ++i)
        if (track->m_sections.GetAt(static_cast<unsigned>(i)) != nullptr)
            ++count;
    return count;
}

std::vector<CBaseSection*> CBaseResultView::GetPitSections() const
{
    CTrack* track = GetTrack();
    return track != nullptr ? SectionsOf(track->m_pitSections) : std::vector<CBaseSection*>{};
}

std::vector<CBaseSection*> CBaseResultView::GetTrackIndexSections() const
{
    CTrack* track = GetTrack();
    return track != nullptr ? SectionsOf(track->m_courseSections) : std::vector<CBaseSection*>{};
}

// Either flag is enough. Such a section's first column holds a speed instead of a time.
bool CBaseResultView::IsSpeedSection(const CBaseSection& section)
{
    return (section.m_flags & (CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagWithTrack)) != 0;
}

// Looks at the two speed flags together. With neither, the section has a time column alone; with
// the speed trap flag alone, a speed column alone; with kFlagWithTrack, whether or not the trap
// flag is set, a speed column followed by a time column.
bool CBaseResultView::HasTimeColumn(const CBaseSection& section)
{
    const uint8_t speed = section.m_flags & (CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagWithTrack);
    return speed != CBaseSection::kFlagSpeedTrap;
}

// WriteLaptimeCells writes its seven cells in exactly this order, so a column added, moved or
// removed here needs the same change there.
void CBaseResultView::AddLaptimeColumns()
{
    AddColumnGroup("lgLabel_Laptime_Columns");
    AddColumn(kCellZTLTime, "lgHeader_BestTm", 85, kAlignRight, false, false);
    AddColumn(kCellMDouble, "lgHeader_BestSpd", 80, kAlignRight, false, false);
    AddColumn(kCellInteger, "lgHeader_In_Lap", 50, kAlignRight, false, false);
    AddColumn(kCellZTLTime, "lgHeader_BestTOD", 85, kAlignRight, false, false);
    AddColumn(kCellZTLTime, "lgHeader_2nd_Best", 85, kAlignRight, false, false);
    AddColumn(kCellMDouble, "lgHeader_2nd_Spd", 80, kAlignRight, false, false);
    AddColumn(kCellInteger, "lgHeader_2nd_Lap", 60, kAlignRight, false, false);
}

// Adds one or two columns per section, in step with WriteSectionCells. The column keys are
// numbered with the section's m_order, while the captions show its short name.
void CBaseResultView::AddSectionGroup(const char* groupKey, const std::vector<CBaseSection*>& sections, const char* key,
                                      const char* timeKey)
{
    AddColumnGroup(groupKey);
    const std::string tm = TranslateDataText("lgHeader_Tm");
    for (const CBaseSection* s : sections) {
        const std::string name = s->GetShortName();
        AddColumn(IsSpeedSection(*s) ? kCellMDouble : kCellZTLTime, FormatText(key, s->m_order), 55, kAlignRight, false,
                  false, name.c_str());
        // The same sections for which both IsSpeedSection and HasTimeColumn hold, so the extra
        // column meets the extra cell.
        if ((s->m_flags & CBaseSection::kFlagWithTrack) != 0) {
            const std::string caption = FormatText("%s %s", name.c_str(), tm.c_str());
            AddColumn(kCellZTLTime, FormatText(timeKey, s->m_order), 55, kAlignRight, false, false, caption.c_str());
        }
    }
}

void CBaseResultView::AddSectionColumns()
{
    AddSectionGroup("lgLabel_Section_Columns", GetTrackSections(), "lgHeader_Sec_%d", "lgHeader_Sec_Tm_%d");
}

void CBaseResultView::AddPitSectionColumns()
{
    AddSectionGroup("lgLabel_Pit_Section_Columns", GetPitSections(), "lgHeader_Pit_Sec_%d", "lgHeader_Pit_Sec_Tm_%d");
}

void CBaseResultView::AddTrackSectionColumns()
{
    AddSectionGroup("lgLabel_Track_Section_Columns", GetTrackIndexSections(), "lgHeader_Sec_%d", "lgHeader_Sec_Tm_%d");
}

// One column per section whatever its flags, since FillLiveSectionCells writes a single running
// time even for a speed section.
void CBaseResultView::AddLiveSectionColumns()
{
    AddColumnGroup("lgobsLabel_Live_Section_Columns");
    const std::string live = TranslateDataText("lgobsLabel_Live");
    for (const CBaseSection* s : GetTrackSections()) {
        const std::string caption = FormatText("%s %s", s->GetShortName().c_str(), live.c_str());
        AddColumn(kCellRunningTime, FormatText("lgobsHeader_Live_Sec_%d", s->m_order), 55, kAlignRight, false, false,
                  caption.c_str());
    }
}

// Follows the column pattern of AddSectionGroup, with the translated word for best in the
// captions. The first column's key is numbered by position in the list from 0, the time column's
// key by the section's m_order.
void CBaseResultView::AddBestSectionColumns()
{
    AddColumnGroup("lgLabel_Best_Section_Columns");
    const std::string best = TranslateDataText("lgLabel_Best");
    const std::string tm = TranslateDataText("lgHeader_Tm");
    int i = 0;
    for (const CBaseSection* s : GetTrackSections()) {
        const std::string name = s->GetShortName();
        const std::string caption = FormatText("%s %s", name.c_str(), best.c_str());
        AddColumn(IsSpeedSection(*s) ? kCellMDouble : kCellZTLTime, FormatText("lgHeader_SecBest_%d", i), 55,
                  kAlignRight, false, false, caption.c_str());
        if ((s->m_flags & CBaseSection::kFlagWithTrack) != 0) {
            const std::string timeCaption = FormatText("%s %s %s", name.c_str(), best.c_str(), tm.c_str());
            AddColumn(kCellZTLTime, FormatText("lgHeader_SecBest_Tm_%d", s->m_order), 55, kAlignRight, false, false,
                      timeCaption.c_str());
        }
        ++i;
    }
}

// Five columns, filled in this order by FillPitCells.
void CBaseResultView::AddPitColumns()
{
    AddColumnGroup("lgLabel_Pit_Columns");
    AddColumn(kCellDWord, "lgHeader_NoPitsStops", 60, kAlignRight, false, false);
    AddColumn(kCellInteger, "lgHeader_LastPitLap", 60, kAlignRight, false, false);
    AddColumn(kCellInteger, "lgHeader_SincePit", 60, kAlignLeft, false, false);
    AddColumn(kCellRunningTime, "lgHeader_StintTime", 80, kAlignRight, false, false);
    AddColumn(kCellRunningTime, "lgHeader_TotalStintTime", 80, kAlignRight, false, false);
}

// Repeats a block of four columns for six drivers, 24 in all. FillDriverCells writes the same four
// cells per driver.
void CBaseResultView::AddDriverColumns()
{
    AddColumnGroup("lgLabel_Driver_Columns");
    struct SDriverColumn {
        const char* key;
        uint8_t kind;
        uint32_t width;
        uint8_t alignment;
        const char* caption;
    };
    // clang-format off
    static constexpr SDriverColumn kColumns[] = {
        {"lgHeader_Driver_Name_%d", kCellString, 150, kAlignLeft, "lgHeader_Driver"},
        {"lgHeader_Driver_BestTm_%d", kCellZTLTime, 150, kAlignRight, "lgHeader_BestTm"},
        {"lgHeader_Driver_Best_In_Lap_%d", kCellInteger, 60, kAlignRight, "lgHeader_In_Lap"},
        {"lgHeader_Driver_Laps_%d", kCellInteger, 60, kAlignRight, "lgHeader_Laps"},
    };
    // clang-format on
    for (int i = 0; i < kDrivers; ++i) {
        for (const SDriverColumn& c : kColumns) {
            // Keys count drivers from 0 and captions from 1, so the key ending in _0 has a caption
            // ending in 1.
            const std::string caption = FormatText("%s %d", TranslateDataText(c.caption).c_str(), i + 1);
            AddColumn(c.kind, FormatText(c.key, i), c.width, c.alignment, false, false, caption.c_str());
        }
    }
}

// --- The row -------------------------------------------------------------------------------

CBaseResultViewRow::CBaseResultViewRow(uint32_t id, CBaseResultView& view, CResultRow* row)
    : CBaseViewRow(id), m_view(&view), m_row(row)
{
}

CBaseResultViewRow::CBaseResultViewRow(uint32_t id, const CParameters& viewParameters, CBaseResultView& view,
                                       CResultRow* row)
    : CBaseViewRow(id, viewParameters), m_view(&view), m_row(row)
{
}

// The source, block and detail form the cache key. Whatever else changes the written bytes must be
// packed into the detail, otherwise rows that differ would share the same cells. Without a cache
// the cells are written directly, with the same outcome for this row.
template <class F>
void CBaseResultViewRow::WriteShared(CCellCache::EBlock block, const void* source, uint64_t detail, F&& write)
{
    if (CCellCache* cells = m_view->GetCellCache())
        cells->Write(*this, {source, block, detail}, std::forward<F>(write));
    else
        write();
}

// Takes plain values instead of a result row, so the same seven cells can be written for a car or
// for a driver.
void WriteLaptimeCells(CBaseViewRow& row, const SLaptimeValues& v, uint8_t a)
{
    row.WriteTimeCell(v.bestTime, a, CBaseViewRow::kDefaultDecimals);
    row.WriteDoubleCell(v.bestSpeed, a);
    row.WriteIntegerCell(v.bestLap, a);
    row.WriteTimeCell(v.bestTimeOfDay, a, CBaseViewRow::kDefaultDecimals);
    row.WriteTimeCell(v.secondTime, a, CBaseViewRow::kDefaultDecimals);
    row.WriteDoubleCell(v.secondSpeed, a);
    row.WriteIntegerCell(v.secondLap, a);
}

// The attribute is the whole detail of the key: the values come from the result row, and the times
// use the default decimals, so no view setting influences the bytes.
void CBaseResultViewRow::FillLaptimeCells(uint8_t a)
{
    if (m_row == nullptr)
        return;
    const CResultRow& r = *m_row;
    WriteShared(CCellCache::kLaptimeCells, m_row, a, [&] {
        WriteLaptimeCells(*this,
                          {r.GetBestLapTime(), r.GetBestLapSpeed(), r.GetBestLapNumber(), r.GetBestLapTimeOfDay(),
                           r.GetSecondBestLapTime(), r.GetSecondBestLapSpeed(), r.GetSecondBestLapNumber()},
                          a);
    });
}

// Writes one or two cells depending on the section's flags, and just as many when the result is
// null, so the following columns stay aligned. A pit text changes what the cells show, not the
// values sent with them. A pointer to an empty string still counts as a pit text; only null means
// there is none.
void CBaseResultViewRow::WriteSectionCells(const CBaseSection& section, const BaseSectionResult* r,
                                           uint8_t speedAttribute, uint8_t timeAttribute, const std::string* pitText)
{
    const bool stopped = r != nullptr && r->m_stopped != 0;
    if (CBaseResultView::IsSpeedSection(section)) {
        if (r == nullptr) {
            WriteDoubleCell(0.0, kEmptyAttribute, pitText != nullptr ? pitText->c_str() : "");
        } else {
            // The own mark can be resolved only here, where a result is known to exist.
            const uint8_t a = speedAttribute == kOwnMark ? r->m_mark : speedAttribute;
            std::string text;
            if (pitText != nullptr) {
                text = *pitText;
            } else if (stopped) {
                text = "STOP";
            } else {
                // The default decimals (out of range settings) print one decimal, as times do.
                const int decimals = m_view->GetSetting(CBaseResultView::kSpeedDecimals);
                text = FormatFixed(r->Speed(), decimals >= 0 && decimals <= 4 ? decimals : 1);
            }
            WriteDoubleCell(r->Speed(), a, text.c_str());
        }
    }
    // A plain speed trap ends here with its single speed cell.
    if (!CBaseResultView::HasTimeColumn(section))
        return;
    if (r == nullptr) {
        WriteTimeCell(kNoTime, kEmptyAttribute, kDefaultDecimals, pitText != nullptr ? pitText->c_str() : "");
        return;
    }
    const uint8_t a = timeAttribute == kOwnMark ? r->m_mark : timeAttribute;
    const uint8_t decimals = m_view->GetCellDecimals(CBaseResultView::kSectionDecimals);
    // The pit text wins over STOP, and STOP over the time. Null leaves the text to the cell
    // writer, which gets the decimals for it.
    const char* text = pitText != nullptr ? pitText->c_str() : stopped ? "STOP" : nullptr;
    WriteTimeCell(r->Time(), a, decimals, text);
}

void CBaseResultViewRow::FillSectionCells(uint8_t speedAttribute, uint8_t timeAttribute)
{
    if (m_row == nullptr)
        return;
    const std::vector<CBaseSection*> sections = m_view->GetTrackSections();
    for (size_t i = 0; i < sections.size(); ++i)
        WriteSectionCells(*sections[i], m_row->GetViewSectionResult(static_cast<int>(i)), speedAttribute, timeAttribute,
                          nullptr);
}

// Like FillSectionCells, except that the best-lap sections show pit stops instead of their own
// values. The stops are aligned to the right: the last best-lap section gets the last pit result,
// the one before it the previous result, and so on.
void CBaseResultViewRow::FillSectionCellsWithPitLaps(uint8_t speedAttribute, uint8_t timeAttribute)
{
    if (m_row == nullptr)
        return;
    const std::vector<CBaseSection*> sections = m_view->GetTrackSections();
    // Counted ahead of the main loop, because the first best-lap section already needs the total
    // to find its pit result.
    int bestLapSections = 0;
    for (const CBaseSection* s : sections)
        if (s->IsBestLap())
            ++bestLapSections;
    const int pits = m_row->GetPitResultCount();
    int k = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const CBaseSection& s = *sections[i];
        const BaseSectionResult* r = m_row->GetViewSectionResult(static_cast<int>(i));
        if (!s.IsBestLap()) {
            WriteSectionCells(s, r, speedAttribute, timeAttribute, nullptr);
            continue;
        }
        std::string text;
        // With 5 pit results and 3 best-lap sections the indexes are 2, 3 and 4, the last three
        // results. With 1 pit result they are -2, -1 and 0, so the first two sections stay without
        // text and the third shows the stop.
        const int index = pits - bestLapSections + k++;
        if (const CPitResult* pit = index >= 0 ? m_row->GetPitResult(index) : nullptr) {
            const int64_t time = pit->GetPitTime();
            const unsigned lap = pit->GetLapCount();
            // A stop without a time shows its lap alone, such as L12; otherwise the formatted time
            // comes first, followed by the lap.
            if (time == kNoTime) {
                text = FormatText("L%u", lap);
            } else {
                char seconds[kNumberTextSize];
                FormatTime(seconds, sizeof seconds, time, true, 1, true);
                text = FormatText("%s L%u", seconds, lap);
            }
        }
        // The text is passed even when empty, so a best-lap section without a matching stop shows
        // blank cells rather than its section time.
        WriteSectionCells(s, r, speedAttribute, timeAttribute, &text);
    }
}

// Compares the row's best result in a section with the table's best at the same index. Rows that
// tie with the run's best are all highlighted.
void CBaseResultViewRow::FillBestSectionCells(uint8_t speedAttribute, uint8_t timeAttribute)
{
    if (m_row == nullptr)
        return;
    const std::vector<CBaseSection*> sections = m_view->GetTrackSections();
    const CResultTable* table = m_view->GetResultTable();
    for (size_t i = 0; i < sections.size(); ++i) {
        const BaseSectionResult* r = m_row->GetBestSectionResult(static_cast<int>(i));
        const BaseSectionResult* best = table != nullptr ? table->GetBestSectionResult(static_cast<int>(i)) : nullptr;
        // The comparison uses the time in speed sections too, and its outcome sets the attribute
        // of both the speed and the time cell.
        const bool runBest = r != nullptr && best != nullptr && best->Time() == r->Time();
        WriteSectionCells(*sections[i], r, runBest ? kRunBestAttribute : speedAttribute,
                          runBest ? kRunBestAttribute : timeAttribute, nullptr);
    }
}

// Writes one cell per section, choosing between the open result, which may still be counting, and
// the view result, which is shown as a fixed time. A competitor with a non-zero status gets blank
// cells throughout.
void CBaseResultViewRow::FillLiveSectionCells()
{
    if (m_row == nullptr)
        return;
    const std::vector<CBaseSection*> sections = m_view->GetTrackSections();
    const CResultTable* table = m_view->GetResultTable();
    const uint8_t sectionDecimals = m_view->GetCellDecimals(CBaseResultView::kSectionDecimals);
    const uint8_t liveDecimals = m_view->GetCellDecimals(CBaseResultView::kLiveSectionDecimals);
    const CBaseCompetitor* competitor = m_row->GetCompetitor();
    const bool hasStatus = competitor != nullptr && competitor->m_status != 0;
    const bool running = table != nullptr && IsRunning(*table);
    for (size_t i = 0; i < sections.size(); ++i) {
        const BaseSectionResult* r1 = m_row->GetOpenSectionResult(static_cast<int>(i));
        const BaseSectionResult* r2 = m_row->GetViewSectionResult(static_cast<int>(i));
        if ((r1 == nullptr && r2 == nullptr) || hasStatus) {
            WriteRunningTimeCell(kNoTime, kNoTime, 1, kOwnMark, liveDecimals);
            continue;
        }
        // From here on r1 is not null: at least one of the two results exists, and the view result
        // steps in for a missing open one.
        if (r1 == nullptr)
            r1 = r2;
        // A finished row keeps using r1 only if that result has a time; otherwise it falls through
        // to the view result, as do all rows once the run is no longer active.
        if (running && (!m_row->IsFinished() || r1->Time() != kNoTime)) {
            int64_t now = kNoTime;
            // GetTime can also set the clock reading that belongs to the value, so now must be
            // read after this call.
            const int64_t value = r1->GetTime(now);
            const bool closed = r1->IsClosed();
            // A closed section is sent without a clock, so its time stands still. If it has a
            // value it gets the section decimals; an open one gets the live decimals, so with
            // "SectionDecimals" 3 and the live setting at 0, closing takes the cell from no
            // decimals to three.
            WriteRunningTimeCell(value, closed ? kNoTime : now, 1, r1->m_mark,
                                 closed && value != kNoTime ? sectionDecimals : liveDecimals);
        } else if (r2 != nullptr) {
            WriteRunningTimeCell(r2->Time(), kNoTime, 1, r2->m_mark,
                                 r2->Time() != kNoTime ? sectionDecimals : liveDecimals);
        } else {
            // Reached when only an open result exists and the run is inactive, or the row is
            // finished without a time: there is no fixed time to show.
            WriteRunningTimeCell(kNoTime, kNoTime, 1, kOwnMark, liveDecimals);
        }
    }
}

// Nothing but the result row affects these cells, hence the detail 0 in the cache key.
void CBaseResultViewRow::FillPitCells()
{
    if (m_row == nullptr)
        return;
    // The running times' clock is read once for every view of the walk.
    WriteShared(CCellCache::kPitCells, m_row, 0, [&] {
        const int stops = m_row->GetPitStops();
        // Zero stops print as an empty text, though the value sent is still 0.
        WriteIntegerCell(stops, 0, stops == 0 ? "" : nullptr);
        WriteIntegerCell(m_row->GetLapAtLastPitStop(), 0);
        // Laps since the last stop: 20 laps with the last stop on lap 14 give 6.
        WriteIntegerCell(m_row->GetLaps() - m_row->GetLapAtLastPitStop(), 0);
        int64_t now = kNoTime;
        const int64_t stint = m_row->GetStintTime(now);
        WriteRunningTimeCell(stint, now, 1, 0, 0);
        // Reset so that the clock reading of the stint time cannot carry over into the cell for
        // the time on track.
        now = kNoTime;
        const int64_t onTrack = m_row->GetTimeOnTrack(now);
        WriteRunningTimeCell(onTrack, now, 1, 0, 0);
    });
}

// The cache source is the competitor, not the result row, so different rows showing the same
// competitor can share the cells.
void CBaseResultViewRow::FillCompetitorCells(CBaseDataCommInterface& data, const CBaseCompetitor& competitor,
                                             bool fullSet, uint8_t driverIndex, uint8_t attribute, bool upperCase,
                                             int labelForm)
{
    // Everything else the bytes read is the competitor's and the data store's, fixed in a walk.
    const uint64_t detail = uint64_t{driverIndex} | uint64_t{attribute} << 8 | uint64_t{fullSet} << 16 |
                            uint64_t{upperCase} << 17 | uint64_t{IsFullTransponderNumbers()} << 18 |
                            static_cast<uint64_t>(static_cast<uint32_t>(labelForm)) << 32;
    WriteShared(CCellCache::kCompetitorCells, &competitor, detail, [&] {
        WriteCompetitorCells(data, competitor, fullSet, driverIndex, attribute, upperCase,
                             CResultRow::GetStatusLabel(competitor.m_status, labelForm));
    });
}

// Works from the given pit result, not from the row's own result. A null pit still writes empty
// cells for all pit sections, so later columns keep their place.
void CBaseResultViewRow::FillPitSectionCells(CPitResult* pit, uint8_t speedAttribute, uint8_t timeAttribute)
{
    const std::vector<CBaseSection*> sections = m_view->GetPitSections();
    for (size_t i = 0; i < sections.size(); ++i)
        WriteSectionCells(*sections[i], pit != nullptr ? pit->GetSectionResult(static_cast<int>(i)) : nullptr,
                          speedAttribute, timeAttribute, nullptr);
}

// Unlike the pit sections, a null lap writes no cells at all.
void CBaseResultViewRow::FillTrackSectionCells(CLapRow* lap, uint8_t speedAttribute, uint8_t timeAttribute)
{
    if (lap == nullptr)
        return;
    const std::vector<CBaseSection*> sections = m_view->GetTrackIndexSections();
    for (size_t i = 0; i < sections.size(); ++i)
        WriteSectionCells(*sections[i], lap->GetSectionResult(static_cast<int>(i)), speedAttribute, timeAttribute,
                          nullptr);
}

// Drivers without a result get four placeholder cells, so the block of a later driver stays under
// its own columns.
void CBaseResultViewRow::FillDriverCells()
{
    if (m_row == nullptr)
        return;
    const CBaseCompetitor* competitor = m_row->GetCompetitor();
    const auto& drivers = m_row->GetDriverResults();
    for (int i = 0; i < kDrivers; ++i) {
        const auto found = drivers.find(static_cast<uint8_t>(i));
        // An entry may exist in the map and still hold null; both cases count as no result.
        if (found == drivers.end() || found->second == nullptr) {
            WriteStringCell("", 0);
            WriteTimeCell(kNoTime, 0, kDefaultDecimals);
            WriteIntegerCell(0, 0);
            WriteIntegerCell(0, 0);
            continue;
        }
        const CDriverResult& d = *found->second;
        // The name comes from the competitor, the other cells from the driver's result, so a
        // missing competitor blanks the name alone.
        WriteStringCell(competitor != nullptr ? competitor->GetDriverName(static_cast<uint8_t>(i)) : std::string(), 0);
        WriteTimeCell(d.GetBestLapTime(), 0, kDefaultDecimals);
        WriteIntegerCell(d.GetBestLapCount(), 0);
        WriteIntegerCell(d.GetLaps(), 0);
    }
}

}  // namespace ravelo
