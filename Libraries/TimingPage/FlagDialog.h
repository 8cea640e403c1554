#pragma once
// The modal dialog in which the operator moves a flag of the shown run to another time: the new
// time goes into the flag's lap row through the result-manager client, which the result manager
// then recalculates from. Made for one flag row; it follows no run, so its component operations
// do nothing. GUI thread only.

#include <cstdint>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

class CZTLDateTimeCtrl;

class CFlagDialog : public CZTLDialog, public CTimingComponent {
public:
    static constexpr unsigned kTemplateId = 14537;
    static constexpr int kPickerId = 14650;
    static constexpr int kHeaderTextId = 14598;
    static constexpr int kHeaderPictureId = 14588;

    // The row is copied: the lap view may drop it while the dialog is open.
    CFlagDialog(const CBaseRun& run, const CRMLapViewRow& row, QWidget* parent);
    ~CFlagDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

    void SetRun(CBaseRun*) override {}
    void ClearRun() override {}

    // The header picture of a flag row (kind first), 0 for none.
    static unsigned PictureOf(const CRMLapViewRow& row);

private:
    uint32_t m_runId;
    CRMLapViewRow m_row;
    CZTLDateTimeCtrl* m_picker = nullptr;
};

}  // namespace ravelo
