#pragma once
// The "Style" tab of a result table: the fonts and colours of the rows and of the header, the
// even and odd row colours, the fixed row heights with their flags and the hidden header.
// Values move only between the table and the page: read on opening, written on Apply.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CResultListCtrl;

class CListStylePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19507;
    static constexpr int kFont = 19513;
    static constexpr int kBgColor = 19514;
    static constexpr int kColor = 19515;
    static constexpr int kHasFixedRowHeight = 19573;
    static constexpr int kFixedRowHeight = 19578;
    static constexpr int kFixedRowHeightSpin = 19580;
    static constexpr int kHeaderFont = 19522;
    static constexpr int kHeaderBgColor = 19516;
    static constexpr int kHeaderColor = 19517;
    static constexpr int kHasFixedHeaderHeight = 19574;
    static constexpr int kFixedHeaderHeight = 19579;
    static constexpr int kFixedHeaderHeightSpin = 19582;
    static constexpr int kHideHeader = 19567;
    static constexpr int kEvenBgColor = 19518;
    static constexpr int kEvenColor = 19519;
    static constexpr int kOddBgColor = 19520;
    static constexpr int kOddColor = 19521;

    explicit CListStylePage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

private:
    void EnableHeights();

    CResultListCtrl* m_pList = nullptr;
};

}  // namespace ravelo
