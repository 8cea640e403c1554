/*
 * Shows the client's timebase choice and clock offset and sends both back on OK. OnInitDialog
 * fills the two lists from the current setting, and OnOK starts from the setting as it is then,
 * replacing the offset and label only for a manual choice with a zone selected.
 */
#include "Libraries/DecoderPage/widgets/DecoderTimebaseDialog.h"

#include <cstdio>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "framework/views/DMComm.h"

namespace ravelo {

CDecoderTimebaseDialog::CDecoderTimebaseDialog(CDMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplate, parent), m_comm(comm)
{
}

bool CDecoderTimebaseDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const SDMTimeBase& current = m_comm->GetTimeBase();
    auto* timebase = GetDlgItem<CUTF8ComboBox>(kTimebaseList);
    timebase->AddStringUTF8(DecoderWidgetText("lgCombo_Auto_Timebase_Selection").c_str());
    timebase->AddStringUTF8(DecoderWidgetText("lgCombo_Manual_Timebase_Selection").c_str());
    timebase->SetCurSel(current.m_automatic != 0 ? 0 : 1);
    auto* zones = GetDlgItem<CUTF8ComboBox>(kZoneList);
    // Steps of 3600 seconds from -12 to 12 hours give 25 entries; the offset in seconds is the
    // item data.
    for (int offset = -43200; offset <= 43200; offset += 3600) {
        char text[32];
        std::snprintf(text, sizeof text, "%d GMT", offset / 3600);
        zones->SetItemData(zones->AddStringUTF8(text), offset);
    }
    // An offset that is not a whole hour, such as 19800, finds no entry and leaves the list
    // unselected. OnOK then keeps the current offset and label.
    zones->SetCurSel(CB_ERR);
    for (int i = 0; i < zones->GetCount(); ++i)
        if (zones->GetItemData(i) == current.m_utcOffset)
            zones->SetCurSel(i);
    return true;
}

void CDecoderTimebaseDialog::OnOK()
{
    const SDMTimeBase& current = m_comm->GetTimeBase();
    const bool automatic = GetDlgItem<CUTF8ComboBox>(kTimebaseList)->GetCurSel() == 0;
    int32_t offset = current.m_utcOffset;
    std::string label = current.m_label;
    // With automatic selection the zone shown is not taken.
    auto* zones = GetDlgItem<CUTF8ComboBox>(kZoneList);
    if (!automatic && zones->GetCurSel() != CB_ERR) {
        offset = static_cast<int32_t>(zones->GetItemData(zones->GetCurSel()));
        zones->GetLBTextUTF8(zones->GetCurSel(), label);
    }
    m_comm->SetTimeBase(automatic ? 1 : 0, current.m_reserved, offset, label);
    EndDialog(IDOK);
}

int ShowTimebaseDialog(CDMComm* comm, QWidget* parent)
{
    CDecoderTimebaseDialog dialog(comm, parent);
    return dialog.DoModal();
}

}  // namespace ravelo
