#pragma once
// The starting grid's properties: its run, the stagger and row distance, the row counts, the pole
// side and direction, row numbers and compact mode. OK writes them all into the grid; Cancel
// leaves it as it was.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;
class CStartingGrid;

class CStartingGridPropertiesDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17667;
    static constexpr int kRunTree = 17622;
    static constexpr int kAdditionalInfo = 17657;
    static constexpr int kUnusedList = 17659;
    static constexpr int kSetBackEdit = 17661;
    static constexpr int kNewRowEdit = 17662;
    static constexpr int kSetBackSpin = 17663;
    static constexpr int kNewRowSpin = 17664;
    static constexpr int kOddRows = 17677;
    static constexpr int kEvenRows = 17679;
    static constexpr int kPoleLeft = 17665;
    static constexpr int kPoleTop = 17666;
    static constexpr int kShowRowNumbers = 17660;
    static constexpr int kCompact = 17668;

    CStartingGridPropertiesDialog(CRMComm* rmComm, CStartingGrid* grid, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CRMComm* m_rmComm;
    CStartingGrid* m_grid;
};

}  // namespace ravelo
