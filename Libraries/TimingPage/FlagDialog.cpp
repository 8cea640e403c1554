#include "Libraries/TimingPage/FlagDialog.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapView.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Adjust_Flag_Time");
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CFlagDialog::kHeaderPictureId);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    header->addWidget(DialogControl<CUTF8Static>(d, CFlagDialog::kHeaderTextId, "lgLabel_Change_Flag_Time"), 1);
    column->addLayout(header);
    // The template's statics have id -1. The box frames its controls from under them, so that
    // they stay the dialog's own children.
    auto* frame = new QGridLayout();
    frame->addWidget(DialogControl<QGroupBox>(d, -1, "lgLabel_General"), 0, 0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(12, 24, 12, 12);
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Time:"));
    auto* picker = DialogControl<CZTLDateTimeCtrl>(d, CFlagDialog::kPickerId);
    picker->setMinimumWidth(140);
    row->addWidget(picker, 1);
    frame->addLayout(row, 0, 0);
    column->addLayout(frame);
    column->addLayout(DialogOkCancel(d));
}

const bool kRegistered = (RegisterDialogTemplate(CFlagDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CFlagDialog::CFlagDialog(const CBaseRun& run, const CRMLapViewRow& row, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_runId(run.m_id), m_row(row)
{
    (void)kRegistered;
    // Only the values travel with the copy.
    m_row.m_competitor = nullptr;
}

CFlagDialog::~CFlagDialog() = default;

unsigned CFlagDialog::PictureOf(const CRMLapViewRow& row)
{
    // The row keeps the flag's type in its colour bits and its kind in its type bits.
    switch (row.GetFlagType()) {
    case 2:
        return 14549;
    case 3:
        return 14562;
    default:
        break;
    }
    switch (row.GetFlagColour()) {
    case 0:
        return 14567;
    case 1:
        return 14554;
    case 2:
        return 14570;
    case 3:
        return 14569;
    case 4:
        return 14561;
    default:
        return 0;
    }
}

bool CFlagDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_picker = GetDlgItem<CZTLDateTimeCtrl>(kPickerId);
    m_picker->SetFormat(true, true, true, TimeDecimals[0].load());
    m_picker->SetTime(m_row.m_passingTime);
    m_picker->setEnabled(m_row.m_timeA == m_row.m_timeB);
    if (const unsigned picture = PictureOf(m_row); picture != 0)
        GetDlgItem<QLabel>(kHeaderPictureId)
            ->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, picture)));
    if (g_pUITheme != nullptr)
        GetDlgItem<QLabel>(kHeaderTextId)->setFont(g_pUITheme->m_pFontNormal);
    return true;
}

void CFlagDialog::OnOK()
{
    const int64_t time = m_picker->GetTime();
    // The time goes onto the flag as stored now: a lap view closed meanwhile, or one that no
    // longer holds the flag or holds it deleted, is left alone.
    const CRMLapView* view = m_pRMComm != nullptr ? m_pRMComm->FindLapView(m_runId) : nullptr;
    const CRMLapViewRow* stored = view != nullptr ? view->FindRow(m_row.m_key) : nullptr;
    if (m_picker->isEnabled() && time != m_row.m_passingTime && stored != nullptr &&
        (stored->m_flags & CRMLapViewRow::kFlagDeleted) == 0) {
        if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *stored)) {
            copy->m_passingTime = time;
            m_pRMComm->Commit(0, 0);
        }
    }
    EndDialog(IDOK);
}

}  // namespace ravelo
