#pragma once
// The table's layout page: line thicknesses, row height, the options and hidden headers, written
// to the table by ApplyLayoutSettings only.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;
class CTable;

class CTableLayoutPage : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17645;
    static constexpr int kTextShadow = 17564;
    static constexpr int kVerticalHeaders = 17565;
    static constexpr int kMarkSpecial = 17596;
    static constexpr int kHideHeaders = 17578;
    // Edit and spin of each thickness, in the order of the page.
    struct SNumber {
        int edit;
        int spin;
        const char* label;
        int maximum;
    };
    static constexpr SNumber kNumbers[] = {
        {17570, 17577, "lgLabel_TableBorder", 5},     {17571, 17572, "lgCombo_Header", 5},
        {17573, 17574, "lgButton_Vertical_Lines", 5}, {17575, 17576, "lgLabel_Horizontal_Lines", 5},
        {17686, 17563, "Data rows height", 500},      {17690, 17566, "Line under headers", 5}};
    static constexpr int kHeaderHeight = 20;

    explicit CTableLayoutPage(QWidget* parent = nullptr);

    void SetTable(CRMComm* rmComm, CTable* table);
    bool OnInitDialog() override;
    void ApplyLayoutSettings();

private:
    // The table's fields of the six numbers, in the order of kNumbers.
    int32_t* Field(size_t index) const;

    CRMComm* m_rmComm = nullptr;
    CTable* m_table = nullptr;
    bool m_headersHidden = false;
};

}  // namespace ravelo
