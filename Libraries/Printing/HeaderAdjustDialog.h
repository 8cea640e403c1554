#pragma once
// One table column's properties: its display text, header and data alignment, fonts and colours.
// Every change goes to the column at once; neither OK nor Cancel undoes anything.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;
class CTable;
class CTableColumn;

class CHeaderAdjustDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17613;
    static constexpr int kCaption = 17601;
    static constexpr int kDisplayAs = 17600;
    static constexpr int kHeaderAlign = 17604;
    static constexpr int kDataAlign = 17605;
    static constexpr int kHeaderFont = 17523;
    static constexpr int kDataFont = 17606;
    static constexpr int kHeaderText = 17529;
    static constexpr int kHeaderBack = 17534;
    static constexpr int kDataText = 17537;
    static constexpr int kDataBack = 17540;

    CHeaderAdjustDialog(CRMComm* rmComm, CTable* table, CTableColumn* column, QWidget* parent = nullptr);

    bool OnInitDialog() override;

private:
    CTableColumn* m_column;
};

}  // namespace ravelo
