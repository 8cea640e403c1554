/*
 * Asks for confirmation before a run is stopped and lets the operator pick the run to start next.
 * A builder registered at static initialization creates the controls; OnInitDialog finds them by
 * id, fills them and preselects the entry after the run being stopped. OnOK turns the selection
 * into the id that GetNextRun returns. The check box state is carried from one dialog to the next
 * through the profile.
 */
#include "Libraries/TimingPage/StopRunDialog.h"

#include <cstdio>
#include <string>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>

#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* top = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CStopRunDialog::kPictureId);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, CStopRunDialog::kPicture)));
    picture->setAlignment(Qt::AlignTop);
    auto* question = DialogControl<CUTF8Static>(d, CStopRunDialog::kQuestionId);
    question->setWordWrap(true);
    question->setMinimumWidth(300);
    top->addWidget(picture);
    top->addWidget(question, 1);
    column->addLayout(top);
    column->addWidget(DialogControl<QCheckBox>(d, CStopRunDialog::kSelectNextId, "lgButton_Select_Next_Run"));
    column->addWidget(DialogControl<CRMRunComboBox>(d, CStopRunDialog::kPickerId));
    column->addLayout(DialogOkCancel(d));
}

// The comma expression registers the builder and then yields true; the constructor mentions the
// constant so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CStopRunDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CStopRunDialog::CStopRunDialog(CRMComm* comm, const CBaseRun& run, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pComm(comm), m_runId(run.m_id)
{
    (void)kRegistered;
}

CStopRunDialog::~CStopRunDialog() = default;

bool CStopRunDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_picker = GetDlgItem<CRMRunComboBox>(kPickerId);
    m_selectNext = GetDlgItem<QCheckBox>(kSelectNextId);
    auto* question = GetDlgItem<QLabel>(kQuestionId);
    if (g_pUITheme != nullptr)
        question->setFont(g_pUITheme->m_pFontBold);
    // Looked up by the id kept at construction. If the run is not found, the question gets an
    // empty name and the picker a null event.
    CBaseRun* run = m_pComm->GetRun(m_runId);
    char text[258];
    std::snprintf(text, sizeof text, Text("lgMsgGeneral_Stop_Timing_Of_Run").c_str(),
                  run != nullptr ? run->m_name.c_str() : "");
    question->setText(QString::fromUtf8(text));
    m_selectNext->setChecked(AppProfile().GetProfileInt("Rezoze", "SelectNext", 0) != 0);
    // QCheckBox::setChecked does not emit clicked, so restoring the stored state does not reach
    // OnSelectNext; the picker's enabled state is set explicitly below.
    QObject::connect(m_selectNext, &QCheckBox::clicked, this, [this] { OnSelectNext(); });

    // The picker's own rule would enable it whenever it holds items; this dialog decides.
    m_picker->SetDisableWhenEmpty(false);
    m_picker->Init(m_pComm, false);
    CBaseEvent* event = run != nullptr ? m_pComm->GetEvent(run->m_eventId) : nullptr;
    m_picker->SetEvent(event != nullptr ? m_pComm->GetRootEvent(event) : nullptr);
    m_picker->SetScheduleMode(AppProfile().GetProfileInt("Rezoze", "ShowSchedule", 1) != 0);
    m_picker->SelectRun(run);
    // Propose the run after the one stopping; headings (item data 0) are no run to propose.
    int next = m_picker->currentIndex() >= 0 ? m_picker->currentIndex() + 1 : m_picker->count();
    // With the stopping run at index 2, a heading at 3 and a run at 4, the search starts at 3 and
    // ends at 4. With no current entry it starts at count() and finds nothing.
    while (next < m_picker->count() && m_picker->GetItemData(next) == 0)
        ++next;
    if (next < m_picker->count()) {
        m_picker->setCurrentIndex(next);
        m_picker->setEnabled(m_selectNext->isChecked());
        m_selectNext->setEnabled(true);
    } else {
        // Nothing follows the stopping run. Disabling the check box makes OnOK skip the selection
        // even if the box is still checked, so the result stays kNoRun.
        m_picker->clear();
        m_picker->setEnabled(false);
        m_selectNext->setEnabled(false);
    }
    return true;
}

void CStopRunDialog::OnSelectNext() { m_picker->setEnabled(m_selectNext->isChecked()); }

void CStopRunDialog::OnOK()
{
    m_nextRun = kNoRun;
    if (m_selectNext->isChecked() && m_selectNext->isEnabled()) {
        const int item = m_picker->currentIndex();
        // The box is checked but no entry is chosen: the list opens and the dialog stays up, with
        // neither the profile written nor the dialog ended.
        if (item < 0 && m_picker->count() > 0) {
            m_picker->showPopup();
            return;
        }
        const CBaseRun* next =
            item >= 0 ? m_pComm->GetRun(static_cast<uint32_t>(m_picker->GetItemData(item))) : nullptr;
        // A run that already has results is not handed on; the dialog still closes with OK and
        // GetNextRun gives kNoRun.
        if (next != nullptr && (next->m_flags & CBaseRun::kFlagHasResults) == 0)
            m_nextRun = next->m_id;
    }
    AppProfile().WriteProfileInt("Rezoze", "SelectNext", m_selectNext->isChecked() ? 1 : 0);
    EndDialog(IDOK);
}

}  // namespace ravelo
