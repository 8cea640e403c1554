#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/views/BaseDriverView.h"

namespace ravelo {

// One driver in the ranking: the place as position and first cell, then the driver row cells;
// the row value is 1 for a classified driver, 0 for one who is not.
class CDriverResultViewRow : public CBaseDriverViewRow {
public:
    using CBaseDriverViewRow::CBaseDriverViewRow;
    using CBaseDriverViewRow::FillCells;
    // Value 1, the place as position and as the first cell, then the driver cells.
    void FillCells(CBaseDataCommInterface& data, uint16_t place);
};

// The ranking of drivers, a strict weak order whichever row comes first: drivers whose car is out
// (status 4, 6 or 7) after all others and among themselves by status code; then best lap,
// second-best lap, best lap number, second-best lap number, ascending; time driven descending
// (none counts as 0); the car's start position; the row id.
bool CompareDriverResults(const CBaseDriverViewRow& a, const CBaseDriverViewRow& b);

// "lgView_DriverResults": all drivers of the run ranked, with their places and a classification
// by the run's parameters "type" ("position", "laps", "lapsdown", "bestlaptime",
// "bestlaptime_topx"), "percentage", "maxpos" and "topx". Its title, the label "ClassifiedText"
// of run 0x40000000 (else "lgLabel_NotClassified") with the rule's limit, is info text 0.
//
// Thread: the result manager's module thread only; no locks.
class CDriverResultView : public CBaseDriverView {
public:
    static constexpr uint32_t kClassifiedTextRun = 0x40000000;
    // Titles are made in 128 bytes.
    static constexpr size_t kTitleLimit = 127;

    using CBaseDriverView::CBaseDriverView;

    // "lgHeader_Pos" before any group, the driver columns, then the rows.
    bool Build() override;
    bool RebuildRows() override;
    std::unique_ptr<CBaseDriverViewRow> CreateRow(uint32_t number, int listKind, const CDriverResult& result) override;
    // Marks the rows by the run's rule, unclassifies the trailing drivers whose car is out
    // (status 4 to 7) and files the title as info text 0.
    void Classify();

    const std::string& GetClassificationText() const { return m_classificationText; }

private:
    std::string m_classificationText;
};

}  // namespace ravelo
