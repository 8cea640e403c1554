#pragma once
// One column of a result table: its custom title and its own fonts and colours, each of which
// may be left to the table (the pickers' default entry). OK writes the column; Cancel nothing.
//
// Thread: the GUI thread.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CResultColumn;
class CResultTheme;

class CColumnStyleDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19524;
    static constexpr int kFont = 19513;
    static constexpr int kBgColor = 19514;
    static constexpr int kColor = 19515;
    static constexpr int kHeaderFont = 19522;
    static constexpr int kHeaderBgColor = 19516;
    static constexpr int kHeaderColor = 19517;
    static constexpr int kUseTitle = 19570;
    static constexpr int kTitle = 19571;
    static constexpr int kEvenBgColor = 19518;
    static constexpr int kEvenColor = 19519;
    static constexpr int kOddBgColor = 19520;
    static constexpr int kOddColor = 19521;
    static constexpr int kHeaderTitle = 19584;
    static constexpr int kCaption = 19585;

    CColumnStyleDialog(CResultColumn* column, CResultTheme* theme, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    CResultColumn* m_pColumn;
    CResultTheme* m_pTheme;
};

}  // namespace ravelo
