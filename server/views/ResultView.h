#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/views/BaseResultView.h"
#include "server/views/RowChanges.h"

namespace ravelo {

class CResultView;

// One result row of the run: positions, lap times, differences and gaps, sections, pit stops,
// drivers and corrections, in the view's list kind. Row id = the competitor id; the position is
// the result row's position in the list kind; the value is the classified flag, plus 2k when the
// view groups by class (k the class's place in the class map).
//
// Thread: the result manager's module thread only.
class CResultViewRow : public CBaseResultViewRow {
public:
    CResultViewRow(CResultView& view, CResultRow& row);
    void FillCells(CBaseDataCommInterface& data) override;
    // The result row has moved since the cells were filled: its position or its place in its
    // class is no longer the one they show.
    bool IsOutOfStep() const;
    // The row moved, its own data did not: only the cells of its place and neighbours are made
    // anew (positions, marker, differences, the row behind, the last lap when the marker changed,
    // and the best sections when the run's bests, given as the view's RunBestsEra, changed); the
    // others are kept as they are.
    void RefillMoved(CBaseDataCommInterface& data, uint64_t runBests);
    // Handed by the table: refilled whole when its own data changed since the cells were made,
    // else as a moved row.
    void Refill(CBaseDataCommInterface& data, uint64_t runBests);

private:
    // What the kept cells depend on beside the result row's own data, as the last fill saw it.
    struct SFilledPlace {
        bool running = false;
        uint32_t flagType = 0;
        uint32_t flagLevel = 0;
        uint8_t marker = 0;
        bool classified = false;
        bool inPit = false;
        uint8_t a = 15;
        uint8_t lastLapMark = 0;
        uint8_t rowMark = 0;
        bool operator==(const SFilledPlace&) const = default;
    };
    struct SPlace;
    // The row's cells in column order, in pieces that a moved row makes anew or keeps.
    enum EPiece {
        kGeneral,
        kCompetitor,
        kLaptimes,
        kLastLap,
        kLap,
        kDifferences,
        kCrossing,
        kBehind,
        kOwn,
        kPits,
        kSections,
        kLiveSections,
        kBestSections,
        kDrivers,
        kFinish,
        kPieces
    };

    SPlace Place() const;
    void WritePiece(EPiece piece, const SPlace& place, CBaseDataCommInterface& data);
    void WriteGeneralCells(const SPlace& place);
    void WriteDifferenceCells(const SPlace& place);
    void WriteBehindCells(const SPlace& place);
    uint8_t Compare(const SPlace& place, const CResultRow* other) const;

    int m_listKind;
    uint16_t m_classPosition = 0;  // the place in its class the cells show
    bool m_filled = false;
    SFilledPlace m_filledPlace;
    uint64_t m_filledDataEra = 0;            // of the result row the cells were made from
    uint64_t m_runBestsEra = 0;              // of the run's bests the cells were filled against
    std::array<uint32_t, kPieces> m_cuts{};  // where each piece ends
    int m_showDnf;
    bool m_drivers;
    bool m_showMarkerAlways;
};

// "lgView_Results" and its four other names: the standings of one run, one row per result row
// that passes the view's filter (hidden bit equal to "ShowHidden", class text equal to
// "ClassFilter" byte for byte). Each notification of the result table turns into row messages:
// a rebuild (action 0) sends every row of the view as 0x8024; other changes send the new, changed
// and removed rows, and with them every row the change moved (the table refreshes a row that was
// passed only at its next timer step, though its position is new already; only the cells its
// place gives are made anew), so that the rows a client holds are numbered as one ranking. With "DoNotShowDoublePositions" a change that leaves
// the positions out of step is held back, and the rows gathered go with the next one in step.
// The title (info text 0, at most 511 bytes) is the table's classification caption with its
// detail; grouped by class, info texts 2k and 2k+1 head class k with the title and the class text.
//
// Thread: the result manager's module thread only; no locks.
class CResultView : public CBaseResultView {
public:
    static constexpr size_t kTitleLimit = 511;

    using CBaseResultView::CBaseResultView;
    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    // A view without "SortType" follows the run type: a new type makes its rows anew in the
    // other order, sent whole.
    void OnResultsSettingsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

    void UpdateRows(int action);
    // The rows' values from their classified flags: every row's when one may have changed since
    // the last time (then true), else only those of the rows handed in again.
    bool SetRowValuesAndTitle(const std::vector<CBaseViewRow*>& handed);
    void GroupByClass(const std::vector<CBaseViewRow*>& handed, bool allValued);

    bool IsGroupByClass() const { return m_groupByClass; }
    int GetShowDnf() const { return m_showDnf; }
    bool IsShowDrivers() const { return m_drivers; }
    bool IsShowMarkerAlways() const { return m_showMarkerAlways; }
    bool IsHoldDoublePositions() const { return m_holdDoublePositions; }
    const std::string& GetTitle() const { return m_title; }
    // The competitor of the result row passes the view's filter.
    bool IsListed(const CResultRow& row) const;
    // Reads the run's best time of each section, which the best sections are marked against: a
    // number that changes whenever they do.
    uint64_t RunBestsEra();

private:
    // The row leaves the view onto the removed rows, and off the other two lists.
    void Remove(CBaseViewRow* row);
    // Refills the listed rows whose result rows have moved and puts them on the changed rows;
    // false when no position of the view's orders changed since the last walk, which it skips.
    bool RefillMovedRows();
    static bool Holds(const std::vector<const CBaseViewRow*>& list, const CBaseViewRow* row);

    bool m_groupByClass = false;
    int m_showDnf = 1;
    bool m_drivers = false;
    bool m_showMarkerAlways = false;
    bool m_holdDoublePositions = false;
    std::string m_title;
    SRowChanges m_changes;                     // rows waiting to be sent
    std::map<std::string, int32_t> m_classes;  // class name to its info-text key (2, 4, 6 ...)
    std::vector<int64_t> m_runBests;           // as RunBestsEra last read them
    // The table and its position eras of the view's two orders at the last walk over the rows.
    const CResultTable* m_walkedTable = nullptr;
    std::array<uint64_t, 2> m_walkedEras{};
    uint64_t m_runBestsEra = 1;
    std::vector<CBaseViewRow*> m_handed;  // the rows of the update at hand, kept for its room
    // The table and its classified era when every row's value was last set.
    const CResultTable* m_valuedTable = nullptr;
    uint64_t m_valuedEra = 0;
};

// The other names of the results view: they build the same view; the order comes from "SortType",
// "ClassFilter" and the run type.
class CRaceResultView : public CResultView {
public:
    using CResultView::CResultView;
    bool Build() override { return CResultView::Build(); }
};

class CQualifyResultView : public CResultView {
public:
    using CResultView::CResultView;
    bool Build() override { return CResultView::Build(); }
};

class CRaceResultByClassView : public CResultView {
public:
    using CResultView::CResultView;
    bool Build() override { return CResultView::Build(); }
};

class CQualifyResultByClassView : public CResultView {
public:
    using CResultView::CResultView;
    bool Build() override { return CResultView::Build(); }
};

}  // namespace ravelo
