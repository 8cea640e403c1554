#pragma once

#include <cstdint>
#include <string>

#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CBaseEvent;
class CBaseRun;
class CBaseTrack;

// A row of the print header or footer: three text cells written once when the view is built.
class CPrintViewRow : public CBaseViewRow {
public:
    static constexpr uint8_t kMarked = 12;

    using CBaseViewRow::CBaseViewRow;
    void FillCells(CBaseDataCommInterface&) override {}
    // Three cells; the marked ones with attribute 12.
    void WriteCells(const std::string& first, const std::string& second, const std::string& third, bool firstMarked,
                    bool secondMarked, bool thirdMarked);
};

// The header rows: the root event, the event with its track, the run with its date, and what the
// list shows.
class CPrintHeaderViewRow : public CPrintViewRow {
public:
    using CPrintViewRow::CPrintViewRow;
    // The root event's name, or the competitor database's label for 0x80000000.
    void FillEventCells(const CBaseEvent* root);
    // The event's name and the track's name, length (three decimals) and unit.
    void FillTrackCells(const CBaseEvent* event, const CBaseTrack* track);
    // The run's name and its date and time in the user's locale, on its clock.
    void FillRunCells(const CBaseRun* run);
    // The first that applies: the result of a lap ("LeadLap"), the report ("Report"), the class
    // ("ClassFilter"), the run type with its finish condition.
    void FillRaceInfoCells(const CBaseRun* run, const CParameters& viewParameters);
    void FillEmptyCells();
};

// "lgView_PrintHeader" and "lgView_PrintEventHeader": four rows above a printed list for a run
// ("UniqueID" with bit 30), a merge (bit 29) or an event (bit 31); no rows for another id. Built
// once; it follows nothing.
//
// Thread: the result manager's module thread only.
class CPrintHeaderView : public CBaseView {
public:
    using CBaseView::CBaseView;
    bool Build() override;

private:
    CPrintHeaderViewRow& NewRow();
};

// "lgView_PrintFooter": five rows below a printed list: the root event's footer lines 0, 1, 2 and
// 4 (line 3 holds the sport), the product name, and the moment of printing in the user's locale.
// The process locale is never changed.
//
// Thread: the result manager's module thread only.
class CPrintFooterView : public CBaseView {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    // The "Printed" time is that of each client's opening, also of a view shared with others.
    void SendRows(const CClient& client) override;

private:
    void WritePrinted(CPrintViewRow& row) const;
};

}  // namespace ravelo
