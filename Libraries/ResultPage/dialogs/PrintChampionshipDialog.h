#pragma once
// Prints the standings of the ticked championships with the chosen layout and orientation. It
// changes no championship; the orientation stays in the profile ("championship"/"landscape").
//
// Threads: the window thread only; printing runs inside the button handler.

#include <functional>

#include <QButtonGroup>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;

namespace Championship {
class CChampionship;
class CChampionshipList;
class CStandingsPrintJob;
}  // namespace Championship

class CPrintChampionshipDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10105;
    static constexpr int kTitle = 10167;
    static constexpr int kSubtitle = 10166;
    static constexpr int kPicture = 10169;
    static constexpr int kList = 10163;
    static constexpr int kEventTotals = 10164;
    static constexpr int kRunTotals = 10171;
    static constexpr int kEventRunTotals = 10165;
    static constexpr int kPortrait = 10170;
    static constexpr int kLandscape = 10168;
    static constexpr int kSaveAsPdf = 11195;

    explicit CPrintChampionshipDialog(QWidget* parent = nullptr);
    ~CPrintChampionshipDialog() override;

    void SetContext(CRMComm* comm, Championship::CChampionshipList* list);
    void SetChampionship(Championship::CChampionship* championship) { m_pChampionship = championship; }

    bool OnInitDialog() override;
    void OnOK() override;
    void done(int result) override;

    // How a set-up job runs: printing in the program; a test may save it as PDF instead.
    std::function<void(Championship::CStandingsPrintJob&)> RunJob;

private:
    CRMComm* m_pComm = nullptr;
    Championship::CChampionshipList* m_pList = nullptr;
    Championship::CChampionship* m_pChampionship = nullptr;
    QButtonGroup* m_layouts = nullptr;  // child
};

}  // namespace ravelo
