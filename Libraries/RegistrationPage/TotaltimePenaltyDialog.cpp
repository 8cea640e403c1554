/*
 * Adds one entered time, which may be negative, to the total-time correction of each listed
 * competitor of a run. The constructor keeps the run and competitor ids, OnInitDialog prepares the
 * picker at zero, and OnOK queues the changes and commits them together. Nothing is sent before
 * OK.
 */
#include "Libraries/RegistrationPage/TotaltimePenaltyDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>

#include "Libraries/RegistrationPage/HeaderRow.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/resources/Resources.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// A correction field without a value.
constexpr int64_t kNoCorrection = 0x7FFFFFFFFFFFFFFF;

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_TotaltimePenalty");
    auto* column = new QVBoxLayout(&d);
    QHBoxLayout* header = DialogHeaderRow(d, CTotaltimePenaltyDialog::kPictureId);
    auto* texts = new QVBoxLayout();
    texts->addWidget(DialogControl<CUTF8Static>(d, CTotaltimePenaltyDialog::kTitleId));
    texts->addWidget(DialogControl<CUTF8Static>(d, CTotaltimePenaltyDialog::kInfoId));
    header->addLayout(texts, 1);
    column->addLayout(header);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Totaltime_Penalty:"));
    auto* picker = DialogControl<CZTLDateTimeCtrl>(d, CTotaltimePenaltyDialog::kPickerId);
    picker->setMinimumWidth(140);
    row->addWidget(picker, 1);
    column->addLayout(row);
    column->addLayout(DialogOkCancel(d));
}

const bool kRegistered = (RegisterDialogTemplate(CTotaltimePenaltyDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CTotaltimePenaltyDialog::CTotaltimePenaltyDialog(CRMComm* comm, uint32_t runId, std::vector<uint32_t> competitors,
                                                 QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pRMComm(comm), m_runId(runId), m_competitors(std::move(competitors))
{
    (void)kRegistered;
}

CTotaltimePenaltyDialog::~CTotaltimePenaltyDialog() = default;

bool CTotaltimePenaltyDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* title = GetDlgItem<CUTF8Static>(kTitleId);
    // Without a language table the key itself serves as the title.
    title->SetWindowTextUTF8(g_pLanguages != nullptr ? g_pLanguages->Translate("lgTitle_TotaltimePenalty").c_str()
                                                     : "lgTitle_TotaltimePenalty");
    if (g_pUITheme != nullptr)
        title->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<CUTF8Static>(kInfoId)->SetWindowTextUTF8("");
    GetDlgItem<QLabel>(kPictureId)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11174)));
    auto* picker = GetDlgItem<CZTLDateTimeCtrl>(kPickerId);
    // The number of decimals is read when the dialog opens, so a later change of that setting does
    // not reach an open picker.
    picker->SetFormat(true, true, true, TimeDecimals[0].load());
    // Negative input lets the operator take back time given earlier.
    picker->SetAllowNegative(true);
    picker->SetTime(0);
    return true;
}

// The penalty is added to what a competitor already has and does not replace it: a correction of
// 5000 with a penalty of 2000 becomes 7000, and applying it again gives 9000.
void CTotaltimePenaltyDialog::OnOK()
{
    const int64_t penalty = GetDlgItem<CZTLDateTimeCtrl>(kPickerId)->GetTime();
    // Ids for which no change object is returned are skipped and the rest still get the penalty. A
    // missing correction has to count as 0, since kNoCorrection is the largest int64_t and adding
    // a positive penalty to it would overflow. Such a competitor ends up with just the penalty.
    for (const uint32_t id : m_competitors)
        if (CModifyCompetitor* change = m_pRMComm->ModifyCompetitor(m_runId, id))
            change->m_correctionTotalTime =
                (change->m_correctionTotalTime == kNoCorrection ? 0 : change->m_correctionTotalTime) + penalty;
    // Committed once after the loop, so the whole group changes together.
    m_pRMComm->Commit(0, 0);
    EndDialog(IDOK);
}

}  // namespace ravelo
