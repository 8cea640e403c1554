#pragma once
// The competitor database window of the registration page: modeless, created hidden with the
// page and shown and hidden by it. Its lists follow the database event (0x80000000) from the
// page's data-ready notification until the connection closes; its place on the screen lasts in
// the profile ("CompetitorDatabase").
//
// Thread: the GUI thread.
#include <cstdint>

#include "Libraries/RegistrationPage/CompetitorDatabaseDialog.h"

namespace ravelo {

class CBaseEvent;

class NewCompetitorDatabaseDialog : public CCompetitorDatabaseDialog {
public:
    static constexpr const char* kPlacement = "CompetitorDatabase";
    enum ECommand : int {
        kNewClass = 34000,
        kNewCompetitor = 34001,
        kImport = 34005,
        kExport = 34007,
        kPrint = 34008,
        kSwitchView = 34011,
    };
    // The view-mode menu's choices.
    enum EViewMode : unsigned { kIconMode = 10000, kReportMode = 10001 };

    explicit NewCompetitorDatabaseDialog(QWidget* parent = nullptr);
    // Keeps the window's place.
    ~NewCompetitorDatabaseDialog() override;

    bool OnInitDialog() override;
    void Init(CBaseModule* module, CRMComm* comm);
    // Without the database event in the client data the lists stay closed.
    void OpenDatabaseViews();
    void CloseDatabaseViews();
    CBaseEvent* GetDatabase() const { return m_pDatabase; }
    void OnCommand(int command) override;

    void SubjectGone(CCompetitorsSubject* subject) override;

private:
    void ShowViewModeMenu();

    CBaseEvent* m_pDatabase = nullptr;  // not owned; held while the views are open
};

}  // namespace ravelo
