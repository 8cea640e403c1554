#pragma once
// The preview of a result table at its real width, in its fonts and colours: the header row and
// the first 19 rows the table shows. Dragging the headers changes the columns' order and widths;
// OK gives the table the columns in the preview's order and widths and the preview's size;
// Cancel changes nothing.
//
// Thread: the GUI thread.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CResultListCtrl;
class CResultTheme;
class CUTF8ListCtrl;

class CListColumnsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19521;
    static constexpr int kList = 19504;
    static constexpr int kOK = 19528;
    static constexpr int kRowCount = 20;

    CListColumnsDialog(CResultListCtrl* table, CResultTheme* theme, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    CUTF8ListCtrl* GetPreview() const;

private:
    CResultListCtrl* m_pTable;
    CResultTheme* m_pTheme;
};

}  // namespace ravelo
