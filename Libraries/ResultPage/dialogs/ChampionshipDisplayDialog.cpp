/*
 * Edits the layout and footer lines of one championship and can copy them to the whole list.
 * SetContext must come before the dialog is shown, because OnInitDialog fills the controls from
 * the championship it received. OnOK reads the controls once, walks the list and writes the values
 * into each championship that qualifies, collecting the ids for the caller. Whether the list held
 * the championship is settled in SetContext, and this decides at OK between finding it by id and
 * using the pointer.
 */
#include "Libraries/ResultPage/dialogs/ChampionshipDisplayDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogHeader.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FramedGroup.h"

namespace ravelo {

using Championship::CChampionship;

// The index is the stored viewmode: 0 shows event totals, 1 run totals and 2 both. Reordering the
// entries would change the meaning of the values already held by championships.
const char* const kChampionshipLayoutKeys[3] = {"lgCombo_EventTotals", "lgCombo_RunTotals", "lgCombo_EventRunTotals"};

namespace {

void BuildDisplayDialog(CZTLDialog& d)
{
    using D = CChampionshipDisplayDialog;
    d.setWindowTitle(QStringLiteral("lgLabel_Championship_Display_Options"));
    d.setMinimumWidth(520);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(ChampionshipDialogHeader(d, D::kTitle, "lgLabel_Championship_Display_Options", D::kSubtitle,
                                               "lgLabel_Display_Options", D::kPicture));
    auto* groups = new QGridLayout();
    column->addLayout(groups);
    auto* layout = new QGridLayout();
    // Labels get the id -1 because no code looks them up again; the controls that OnInitDialog and
    // OnOK read have ids of their own.
    layout->addWidget(DialogControl<CZTLStatic>(d, -1, "lgLabel_Select_Layout:"), 0, 0);
    layout->addWidget(DialogControl<CUTF8ComboBox>(d, D::kLayout), 0, 1);
    layout->setColumnStretch(1, 1);
    FramedGroup(d, *groups, 0, -1, "lgLabel_Layout", layout);
    auto* footers = new QGridLayout();
    const char* labels[3] = {
        "lgLabel_ChampionshipFooter1:", "lgLabel_ChampionshipFooter2:", "lgLabel_ChampionshipFooter3:"};
    // Row i holds footer i + 1, and OnInitDialog and OnOK use the same index into kFooters, so the
    // three loops have to keep the same order.
    for (int i = 0; i < 3; ++i) {
        footers->addWidget(DialogControl<CZTLStatic>(d, -1, labels[i]), i, 0);
        footers->addWidget(DialogControl<CUTF8Edit>(d, D::kFooters[i]), i, 1);
    }
    footers->setColumnStretch(1, 1);
    FramedGroup(d, *groups, 1, -1, "lgLabel_Footer_Text", footers);
    column->addWidget(DialogControl<QCheckBox>(d, D::kApplyToAll, "lgButton_Apply_to_all_championships"));
    auto* back = DialogControl<CUTF8Button>(d, 10049, "lgButton_Wiz_Back");
    back->setEnabled(false);
    back->hide();
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

CChampionshipDisplayDialog::CChampionshipDisplayDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // The static runs the registration at the first construction only; later dialogs reuse the
    // same builder.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildDisplayDialog);
        return true;
    }();
    (void)registered;
}

// The championship must not be null, as its id is read at once.
void CChampionshipDisplayDialog::SetContext(CRMComm* comm, Championship::CChampionshipList* list,
                                            CChampionship* championship)
{
    m_pComm = comm;
    m_pList = list;
    m_pChampionship = championship;
    // Both the id and the pointer must match. A new championship whose id happens to equal that of
    // a listed one therefore counts as not listed, and OK changes it through the pointer instead
    // of changing the other one.
    m_listed = list != nullptr && list->FindById(championship->entityId) == championship;
    m_listedId = championship->entityId;
}

bool CChampionshipDisplayDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetChampionshipDialogHeader(*this, kTitle, kPicture, 10125);
    auto* layout = GetDlgItem<CUTF8ComboBox>(kLayout);
    layout->clear();
    for (const char* key : kChampionshipLayoutKeys)
        layout->AddStringUTF8(TranslateKey(key).c_str());
    // A viewmode outside 0 to 2 selects nothing, and OnOK then refuses to close until a layout is
    // picked. A stored 3, for example, becomes -1 here rather than an index past the last entry.
    layout->SetCurSel(m_pChampionship->viewmode >= 0 && m_pChampionship->viewmode < 3 ? m_pChampionship->viewmode : -1);
    const std::string* texts[3] = {&m_pChampionship->footer1, &m_pChampionship->footer2, &m_pChampionship->footer3};
    for (int i = 0; i < 3; ++i) {
        auto* edit = GetDlgItem<CUTF8Edit>(kFooters[i]);
        edit->setMaxLength(kFooterLimit);
        edit->SetWindowTextUTF8(texts[i]->c_str());
    }
    return true;
}

void CChampionshipDisplayDialog::OnOK()
{
    const int layout = GetDlgItem<CUTF8ComboBox>(kLayout)->GetCurSel();
    // Without a selection there is no valid viewmode to store, so the dialog stays open and
    // nothing has changed yet.
    if (layout < 0)
        return;
    const bool all = GetDlgItem<QCheckBox>(kApplyToAll)->isChecked();
    std::string footers[3];
    for (int i = 0; i < 3; ++i)
        footers[i] = GetDlgItem<CUTF8Edit>(kFooters[i])->GetWindowTextUTF8();
    auto apply = [&](CChampionship& c) {
        c.footer1 = footers[0];
        c.footer2 = footers[1];
        c.footer3 = footers[2];
        c.viewmode = layout;
        m_changed.push_back(c.entityId);
    };
    // Cleared before the walk so that GetChanged names only the championships of this OK.
    m_changed.clear();
    bool own = false;
    // The list keeps the position of the walk itself, so the loop body must not start another walk
    // over it; apply only writes fields and notes the id. If the listed championship was deleted
    // meanwhile and the box is not ticked, nothing matches, GetChanged is empty and the dialog
    // still ends with IDOK.
    for (CChampionship* c = m_pList->GetFirst(); c != nullptr; c = m_pList->GetNext()) {
        if (m_listed && c->entityId == m_listedId)
            own = true;
        else if (!all)
            continue;
        apply(*c);
    }
    // A championship that the list does not hold yet is still the dialog's own.
    if (!own && !m_listed)
        apply(*m_pChampionship);
    EndDialog(IDOK);
}

}  // namespace ravelo
