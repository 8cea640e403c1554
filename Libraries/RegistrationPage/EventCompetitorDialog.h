#pragma once
// The event's competitor search: the competitor database window's face (search, "Show All", the
// count label, the task side bar) over the competitors of every group and run of one event, with
// two tasks, print and export, and no class list. Modal; its place lasts in the profile
// ("EventCompetitorDialog").
//
// Thread: the GUI thread.
#include <cstdint>

#include "Libraries/RegistrationPage/CompetitorDatabaseDialog.h"

namespace ravelo {

class CEventCompetitorListCtrl;

class EventCompetitorDialog : public CCompetitorDatabaseDialog {
public:
    static constexpr const char* kPlacement = "EventCompetitorDialog";
    enum ECommand : int { kExport = 34007, kPrint = 34008 };

    EventCompetitorDialog(CBaseModule* module, CRMComm* comm, uint32_t eventId, QWidget* parent = nullptr);
    // Closes the list's view (its columns are kept then) and keeps the window's place.
    ~EventCompetitorDialog() override;

    bool OnInitDialog() override;
    void SetupControls() override;
    void OnCommand(int command) override;
    CEventCompetitorListCtrl* GetEventList() const { return m_pList; }

    void OnOK() override { EndDialog(IDOK); }
    void OnCancel() override { EndDialog(IDCANCEL); }

private:
    uint32_t m_eventId;
    CEventCompetitorListCtrl* m_pList = nullptr;  // child
};

}  // namespace ravelo
