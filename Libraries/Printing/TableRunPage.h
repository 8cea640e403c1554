#pragma once
// The table's run page: which run or merge (or always the active run), which view, the sort
// column and mode, the start position and reversed order. Only a change of the tree selection
// reaches the table before ApplyRunSettings.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;
class CTable;

class CTableRunPage : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17642;
    static constexpr int kRunTree = 17622;
    static constexpr int kAlwaysConnect = 17581;
    static constexpr int kViewList = 17567;
    static constexpr int kSectionLabel = 17579;
    static constexpr int kSectionList = 17568;
    static constexpr int kCompetitorLabel = 17580;
    static constexpr int kCompetitorList = 17569;
    static constexpr int kLapLabel = 17583;
    static constexpr int kLapEdit = 17586;
    static constexpr int kLapSpin = 17587;
    static constexpr int kStartEdit = 17589;
    static constexpr int kStartSpin = 17591;
    static constexpr int kReversed = 17582;
    static constexpr int kAutoCreatePages = 17585;
    static constexpr int kSortColumn = 17680;
    static constexpr int kSortMode = 17702;

    explicit CTableRunPage(QWidget* parent = nullptr);

    void SetTable(CRMComm* rmComm, CTable* table);
    bool OnInitDialog() override;
    void ApplyRunSettings();
    // The run tree forgets its items.
    void ClearTree();

private:
    void UpdateViewControls();

    CRMComm* m_rmComm = nullptr;
    CTable* m_table = nullptr;
};

}  // namespace ravelo
