#pragma once
// Creates a championship or changes its general settings: name, season, sort method, tie solver,
// which results count and how a competitor is recognised from round to round. The championship
// changes in place; storing it is the caller's. OK on a new one creates it through the list and
// keeps it here for the caller to take.
//
// Threads: the window thread only.

#include <memory>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

namespace Championship {
class CChampionship;
class CChampionshipList;
}  // namespace Championship

class CChampionshipDetailsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10097;
    static constexpr int kTitle = 10046;
    static constexpr int kSubtitle = 10041;
    static constexpr int kPicture = 10047;
    static constexpr int kName = 10048;
    static constexpr int kSeason = 10050;
    static constexpr int kSort = 10051;
    static constexpr int kTie = 10052;
    static constexpr int kValid = 10053;
    static constexpr int kCount = 10054;
    static constexpr int kCountSpin = 10055;
    static constexpr int kCountLabel = 10056;
    static constexpr int kDqAsZero = 11203;
    static constexpr int kIdentifier = 10040;
    static constexpr int kLayout = 10057;
    static constexpr int kTextLimit = 80;

    explicit CChampionshipDetailsDialog(QWidget* parent = nullptr);
    ~CChampionshipDetailsDialog() override;

    // None for a new championship.
    void SetContext(Championship::CChampionshipList* list, Championship::CChampionship* championship);
    // The championship edited or, after OK on a new one, the one created (still owned here).
    Championship::CChampionship* GetChampionship() const { return m_pChampionship; }
    // The championship OK created, for the caller to store; none when editing or cancelled.
    std::unique_ptr<Championship::CChampionship> TakeCreated();

    bool OnInitDialog() override;
    void OnOK() override;
    // Shows the count for a counting method and the disqualified box for valid runs only.
    void OnValidMethodChanged();

private:
    void FillLists();
    void ShowChampionship();

    Championship::CChampionshipList* m_pList = nullptr;
    // One the list holds is found again at OK (a change from the server may delete it while the
    // dialog is open); one it does not hold is the caller's.
    Championship::CChampionship* m_pChampionship = nullptr;
    int32_t m_listedId = -1;
    bool m_listed = false;
    std::unique_ptr<Championship::CChampionship> m_created;
    bool m_wired = false;  // the controls live as long as the dialog
};

}  // namespace ravelo
