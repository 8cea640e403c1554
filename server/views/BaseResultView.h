#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "server/views/CellCache.h"

namespace ravelo {

class BaseSectionResult;
class CBaseSection;
class CLapRow;
class CPitResult;
class CResultRow;
class CResultTable;
class CTrack;

// The base of every view that shows the results of one run ("UniqueID"): it finds the run's result
// table and observes it, reads the display settings these views share (hidden competitors,
// decimals, list order, class filter) and sends no rows while the table is still building. It
// also builds the shared column groups whose cells CBaseResultViewRow fills in the same order.
//
// List kinds: 0 race order, 1 best-lap order, 2 race order within class, 3 best-lap order within
// class.
//
// Thread: the result manager's module thread only; no locks.
class CBaseResultView : public CBaseView, public CResultsObserver {
public:
    // Display settings, by index.
    static constexpr int kSectionDecimals = 0;
    static constexpr int kSpeedDecimals = 1;
    static constexpr int kDiffGapDecimals = 2;
    static constexpr int kLiveSectionDecimals = 3;
    // The default time decimals of the cell writers (one decimal).
    static constexpr int kDefaultTimeDecimals = CBaseViewRow::kDefaultDecimals;
    // Text alignment of a column.
    static constexpr uint8_t kAlignLeft = 0;
    static constexpr uint8_t kAlignRight = 1;

    using CBaseView::CBaseView;
    ~CBaseResultView() override;

    // Settings, the run's result table (false without one), its observation, the list kind.
    bool Build() override;
    // All rows to the client, unless there is no table or it is still building.
    void SendRows(const CClient& client) override;
    // The run's settings changed: the list kind is read again; rows follow with the next results.
    void OnResultsSettingsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    // A view that follows laps by its rebuild (FollowLapsByRebuild) notes them.
    void OnLapsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

    // The key as a 64-bit integer; outside 0..4 the default time decimals; absent: fallback.
    int GetDecimalsSetting(const char* key, int fallback) const;
    // "SortType" and "ClassFilter" into the list kind.
    void ReadSortSettings();
    // Display setting 0..3 (see the index constants); 0 for any other index.
    int GetSetting(int index) const;
    void SetSetting(int index, int value);
    // The setting as the cell writers take decimals: 0 to 4, else the default.
    uint8_t GetCellDecimals(int index) const;

    CResultTable* GetResultTable() const { return m_table; }
    int GetListKind() const { return m_listKind; }
    const std::string& GetClassFilter() const { return m_classFilter; }
    bool IsShowHidden() const { return m_showHidden; }
    // The view lists a competitor whose hidden bit equals the show-hidden setting and, with a
    // class filter, whose class text is the filter exactly; never a row without competitor.
    bool PassesFilter(const CResultRow& row) const;
    // The run's track, or null.
    CTrack* GetTrack() const;

    // The section lists the groups walk: the track's sections in track order, its pit sections,
    // its track-index (course) sections; empty without a track.
    std::vector<CBaseSection*> GetTrackSections() const;
    // GetTrackSections().size(), without making the list.
    size_t GetTrackSectionCount() const;
    std::vector<CBaseSection*> GetPitSections() const;
    std::vector<CBaseSection*> GetTrackIndexSections() const;

    // --- The shared column groups -------------------------------------------------------
    void AddLaptimeColumns();
    void AddSectionColumns();
    void AddLiveSectionColumns();
    void AddBestSectionColumns();
    void AddPitColumns();
    void AddPitSectionColumns();
    void AddTrackSectionColumns();
    void AddDriverColumns();

    // A speed section reports a speed (flags 0x02 or 0x10); a plain speed trap (0x02 alone) has
    // no time column.
    static bool IsSpeedSection(const CBaseSection& section);
    static bool HasTimeColumn(const CBaseSection& section);

protected:
    CResultTable* m_table = nullptr;  // the data store's run; null until Build finds it
    // A view whose rows only the table's rebuild (action 0) makes: it follows the laps that come
    // between rebuilds by running that rebuild at the module's timer step (CBaseView::FollowStep),
    // which sends only what changed.
    void FollowLapsByRebuild() { m_followsLaps = true; }
    void Refollow() override;
    int m_listKind = 0;
    std::string m_classFilter;
    bool m_showHidden = false;

private:
    // Time or speed column and, for flag 0x10, the time column of each section.
    void AddSectionGroup(const char* groupKey, const std::vector<CBaseSection*>& sections, const char* key,
                         const char* timeKey);

    std::array<int, 4> m_settings{kDefaultTimeDecimals, 1, kDefaultTimeDecimals, 0};
    bool m_followsLaps = false;
};

// The values of the laptime group (CBaseResultView::AddLaptimeColumns), of a car or of a driver.
struct SLaptimeValues {
    int64_t bestTime;
    double bestSpeed;
    int32_t bestLap;
    int64_t bestTimeOfDay;
    int64_t secondTime;
    double secondSpeed;
    int32_t secondLap;
};
// The group's seven cells in column order, each with the attribute, times with default decimals.
void WriteLaptimeCells(CBaseViewRow& row, const SLaptimeValues& values, uint8_t attribute);

// A row that stands for one result row of its view's table, with the fillers of the shared column
// groups. A filler writes one cell per column of its group; without a result row it writes
// nothing.
//
// Thread: the result manager's module thread only.
class CBaseResultViewRow : public CBaseViewRow {
public:
    // Attribute 255 passed to a section filler takes the section result's own mark.
    static constexpr uint8_t kOwnMark = 255;

    CBaseResultViewRow(uint32_t id, CBaseResultView& view, CResultRow* row);
    CBaseResultViewRow(uint32_t id, const CParameters& viewParameters, CBaseResultView& view, CResultRow* row);

    CBaseResultView& GetView() const { return *m_view; }
    CResultRow* GetResultRow() const { return m_row; }
    void SetResultRow(CResultRow* row) { m_row = row; }

    void FillLaptimeCells(uint8_t attribute);
    void FillSectionCells(uint8_t speedAttribute, uint8_t timeAttribute);
    void FillSectionCellsWithPitLaps(uint8_t speedAttribute, uint8_t timeAttribute);
    void FillBestSectionCells(uint8_t speedAttribute, uint8_t timeAttribute);
    void FillLiveSectionCells();
    void FillPitCells();
    void FillPitSectionCells(CPitResult* pit, uint8_t speedAttribute, uint8_t timeAttribute);
    void FillTrackSectionCells(CLapRow* lap, uint8_t speedAttribute, uint8_t timeAttribute);
    void FillDriverCells();
    // WriteCompetitorCells with the status label of the competitor's status code in the form
    // (CResultRow::GetStatusLabel), the bytes shared with the other rows that show the competitor
    // alike.
    void FillCompetitorCells(CBaseDataCommInterface& data, const CBaseCompetitor& competitor, bool fullSet,
                             uint8_t driverIndex, uint8_t attribute, bool upperCase, int labelForm);

protected:
    // The cells of one section column pair for result r (null: empty cells). pitText, when given,
    // replaces the texts of both cells.
    void WriteSectionCells(const CBaseSection& section, const BaseSectionResult* result, uint8_t speedAttribute,
                           uint8_t timeAttribute, const std::string* pitText);

    CBaseResultView* m_view;  // the view that owns the row
    CResultRow* m_row;        // the table's, not owned

private:
    // The block through the view's cell cache, or written here without one.
    template <class F>
    void WriteShared(CCellCache::EBlock block, const void* source, uint64_t detail, F&& write);
};

}  // namespace ravelo
