/*
 * Opens the lap view of one run and turns its first complete update into a file. OpenLapView asks
 * for the view and sets the state to kWaiting; OnViewOpened then picks the columns from the run's
 * type and the two option flags, and OnViewUpdate calls Write while the state is still kWaiting.
 * Write ends in kDone or kWriteFailed, which is how the outcome reaches whoever polls GetState.
 * File name, run id and flags therefore have to be set before OpenLapView is called. The group and
 * drawing overrides supply the competitor headings and cell colours.
 */
#include "Libraries/Wizards/ExportLaptimes.h"

#include <optional>

#include "Libraries/Wizards/ExportResult.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// Lap cells marked by their attribute: the background they are drawn on, in white text.
std::optional<COLORREF> MarkedBackground(uint8_t attribute)
{
    switch (attribute) {
    case 3:
        return RGB(84, 177, 39);
    case 4:
        return RGB(128, 39, 197);
    case 11:
        return RGB(23, 145, 217);
    default:
        return std::nullopt;
    }
}

}  // namespace

int CExportLaptimes::OpenLapView()
{
    // A second call while a view is open changes nothing, the state included, so an export under
    // way is not restarted.
    if (GetOpenView() != nullptr)
        return 0;
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_runId);
    // Set before the view is requested: OnViewUpdate ignores updates in any other state, so one
    // arriving during the open call must already find kWaiting.
    m_state = EState::kWaiting;
    OpenViewWithParameters("lgView_LapTimes", 0, &parameters, 0);
    return 1;
}

// The row's cell 0 holds the competitor's id as an integer, and the texts come from the
// competitor, not from the row. A row, cell, comm or competitor that cannot be found gives an
// empty text.
std::string CExportLaptimes::GetGroupText(int item) const
{
    const CTTViewRow* row = RowAt(item);
    const CTTViewCell* first = row != nullptr ? row->GetCell(0) : nullptr;
    CRMComm* comm = GetRMComm();
    const CBaseCompetitor* competitor = first != nullptr && comm != nullptr
                                            ? comm->GetCompetitor(m_runId, static_cast<uint32_t>(first->GetInt()))
                                            : nullptr;
    if (competitor == nullptr)
        return {};
    return competitor->m_number + " - " + competitor->GetDriverDisplayName(255) + " - " + competitor->m_class;
}

int CExportLaptimes::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const int item = static_cast<int>(draw->dwItemSpec);
    draw->clrText = RGB(0, 0, 0);
    // Rows alternate: item 0 is white, item 1 light grey, item 2 white again. A marked cell
    // overrides both colours below.
    draw->clrTextBk = item % 2 != 0 ? RGB(230, 230, 230) : RGB(255, 255, 255);
    // The cell index comes from the column's param, not from iSubItem, because the shown columns
    // are just a selection of the view's columns.
    if (const CTTViewRow* row = RowAt(item))
        if (const CTTViewCell* cell = row->GetCell(static_cast<int>(GetColumnParam(draw->iSubItem))))
            if (const std::optional<COLORREF> marked = MarkedBackground(cell->GetAttribute())) {
                draw->clrTextBk = *marked;
                draw->clrText = RGB(255, 255, 255);
            }
    return 1;
}

void CExportLaptimes::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // Views other than the list's own open view get no columns from here.
    if (&view != GetOpenView())
        return;
    CRMComm* comm = GetRMComm();
    const CBaseRun* run = comm != nullptr ? comm->GetRun(m_runId) : nullptr;
    if (run == nullptr)
        return;
    ShowViewColumn("lgHeader_TimeOfDay");
    ShowViewColumn("lgHeader_Lap");
    // The lead lap is shown for races alone; the other run types skip it.
    if (run->GetType() == CBaseRun::kTypeRace)
        ShowViewColumn("lgHeader_LeadLap");
    ShowViewColumn("lgHeader_Laptime");
    ShowViewColumn("lgHeader_Speed");
    if (m_transponderInfo)
        for (const char* key : {"lgHeader_Hits", "lgHeader_Strength", "lgHeader_Noise"})
            ShowViewColumn(key);
    // The section columns are found by a part of their key, so a view may define as many of them
    // as it likes without a change here.
    if (m_sectionTimes)
        for (int i = 0; i < view.GetColumnCount(); ++i)
            if (view.GetColumn(i)->GetKey().find("lgHeader_Sec_") != std::string::npos)
                ShowViewColumn(view.GetColumn(i)->GetKey());
}

void CExportLaptimes::OnViewUpdate(int code, CTTView& view)
{
    CRMListCtrl::OnViewUpdate(code, view);
    // Write leaves kWaiting on success and on failure alike, so later updates of the same view do
    // not write the file again until Retry is called.
    if (&view == GetOpenView() && m_state == EState::kWaiting)
        Write();
}

void CExportLaptimes::Write()
{
    std::string name;
    std::string event;
    std::string parent;
    std::string track;
    CRMComm* comm = GetRMComm();
    // Texts whose run, event or track is not found stay empty; the export still goes ahead.
    if (const CBaseRun* run = comm->GetRun(m_runId)) {
        name = run->m_name;
        if (const CBaseEvent* owner = comm->GetEvent(run->m_eventId)) {
            event = owner->m_name;
            // An event that names itself as its parent is not taken as its own parent heading.
            if (const CBaseEvent* up = comm->GetEvent(owner->m_parentId); up != nullptr && up != owner)
                parent = up->m_name;
        }
        if (const CBaseTrack* ownerTrack = run->GetTrack())
            track = ownerTrack->m_name;
    }
    const std::string lapsOf = TranslateKey("lgHeader_Laptimes_of");
    // With event "Cup" and run "Heat 1" the first heading ends in "Cup Heat 1" and the third in
    // "Cup - Heat 1"; the second joins the parent event and the track.
    const SExportHeadings headings{lapsOf + " " + event + " " + name,
                                   parent + " " + TranslateKey("lgLabel_On") + " " + track,
                                   lapsOf + " " + event + " - " + name};
    m_state = WriteListAs(*this, ExportWriterOf(m_fileName, false), m_fileName, std::string(), headings)
                  ? EState::kDone
                  : EState::kWriteFailed;
}

}  // namespace ravelo
