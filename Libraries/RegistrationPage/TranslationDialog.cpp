/*
 * Edits one pairing of a transponder and its short number, checking both against the store before
 * anything is changed. LoadFields fills or empties the inputs, and Save validates them and
 * commits; OnOK and OnNext differ only in what follows a successful Save. While a new entry is
 * being made, passings from the decoder-manager client can fill in the transponder. The id given
 * at construction decides between new and existing throughout and never changes.
 */
#include "Libraries/RegistrationPage/TranslationDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <cstdlib>
#include <string>

#include "Libraries/RegistrationPage/NextOkCancel.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/widgets/ImportTxTranslations.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/ModifyTxTranslation.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "Translation";

void BuildTemplate(CZTLDialog& d)
{
    using D = CTranslationDialog;
    d.setWindowTitle("lgTitle_Translations");
    auto* column = new QVBoxLayout(&d);
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Transponder:"), 0, 0);
    auto* transponder = DialogControl<QLineEdit>(d, D::kTransponderId);
    transponder->setMinimumWidth(160);
    grid->addWidget(transponder, 0, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_ShortNr:"), 1, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, D::kShortNumberId), 1, 1);
    grid->addWidget(DialogControl<QCheckBox>(d, D::kDecoderInputId, "lgLabel_Use_Decoder_Input"), 2, 0, 1, 2);
    column->addLayout(grid);
    column->addLayout(DialogNextOkCancel<CTranslationDialog>(d, D::kNextId));
}

const bool kRegistered = (RegisterDialogTemplate(CTranslationDialog::kTemplateId, BuildTemplate), true);

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string Formatted(uint32_t transponder)
{
    char text[32];
    FormatTransponderNumber(text, sizeof text, transponder);
    return text;
}

}  // namespace

CTranslationDialog::CTranslationDialog(CRMComm* rmComm, CDMComm* dmComm, uint32_t id, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pRMComm(rmComm), m_pDMComm(dmComm), m_id(id)
{
    (void)kRegistered;
}

// Ends the observation begun in OnInitDialog, so the client does not call OnPassings on a
// destroyed dialog.
CTranslationDialog::~CTranslationDialog()
{
    if (m_pDMComm != nullptr)
        DetachComm(m_pDMComm);
}

bool CTranslationDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* shortNumber = GetDlgItem<QLineEdit>(kShortNumberId);
    if (g_pUITheme != nullptr)
        shortNumber->setFont(g_pUITheme->m_pFontBold);
    QPalette palette = shortNumber->palette();
    palette.setColor(QPalette::Text, QColor(169, 14, 10));
    shortNumber->setPalette(palette);
    GetDlgItem<QLineEdit>(kTransponderId)->setMaxLength(kMaxTransponder);
    shortNumber->setMaxLength(kMaxShortNumber);
    const bool isNew = m_id == kNewTranslation;
    // Enter triggers the default button: Next while adding entries in series, OK when editing one,
    // where LoadFields hides Next.
    GetDlgItem<QPushButton>(isNew ? kNextId : IDOK)->setDefault(true);
    auto* decoderInput = GetDlgItem<QCheckBox>(kDecoderInputId);
    // OnPassings tests the enabled state too, so an existing translation never takes its
    // transponder from the decoder, even if the stored setting is on.
    decoderInput->setEnabled(isNew);
    LoadFields();
    AttachComm(m_pDMComm);
    decoderInput->setChecked(AppProfile().GetProfileInt(kSection, "ReadFromDecoder", 0) != 0);
    // The box is hidden, yet its state still counts: OnPassings reads it and StoreDecoderInput
    // writes it back to the profile.
    decoderInput->hide();
    return true;
}

// A new entry gets empty fields and the focus. For an existing one the fields stay as they are if
// the store no longer has it, and m_found then tells OnOK that there is nothing to save.
void CTranslationDialog::LoadFields()
{
    auto* transponder = GetDlgItem<QLineEdit>(kTransponderId);
    auto* shortNumber = GetDlgItem<QLineEdit>(kShortNumberId);
    if (m_id == kNewTranslation) {
        transponder->clear();
        shortNumber->clear();
        transponder->setFocus();
        return;
    }
    GetDlgItem<QWidget>(kNextId)->hide();
    const CBaseTxTranslation* held = m_pRMComm != nullptr ? m_pRMComm->GetTxTranslation(m_id) : nullptr;
    m_found = held != nullptr;
    if (held == nullptr)
        return;
    transponder->setText(QString::fromStdString(Formatted(held->m_id)));
    shortNumber->setText(QString::fromStdString(held->m_text));
}

// Without a language table the box shows the bare key, without the transponder number.
void CTranslationDialog::Warn(const char* key, uint32_t transponder)
{
    const std::string text =
        g_pLanguages != nullptr ? g_pLanguages->TranslateWithText(key, Formatted(transponder)) : std::string(key);
    platform::ShowMessageBox(this, text, Translate("lgTitle_Translation_Warning"), MB_OK | MB_ICONWARNING);
}

// Runs all checks before the first change to the store, so a refusal leaves it untouched and the
// typed text in place.
bool CTranslationDialog::Save()
{
    if (m_pRMComm == nullptr)
        return false;
    const std::string typed = GetDlgItem<QLineEdit>(kTransponderId)->text().toUpper().toStdString();
    uint32_t transponder = ParseTransponderNumber(typed.c_str());
    // Text the parser rejects is read as a plain decimal number instead. Text that does not start
    // with a number becomes 0 here and is refused below.
    if (transponder == 0xFFFFFFFF)
        transponder = static_cast<uint32_t>(std::strtoul(typed.c_str(), nullptr, 10));
    const bool isNew = m_id == kNewTranslation;
    // The store keeps one translation per transponder: moving an edited one onto another's
    // transponder would overwrite that one.
    const bool movesOntoAnother = !isNew && transponder != m_id;
    // A number beyond 29 bits ("-1" read as a number) is no transponder, as 0 is none.
    if (transponder == 0 || transponder > CTxTranslationImport::kHighestTransponder ||
        ((isNew || movesOntoAnother) && m_pRMComm->GetTxTranslation(transponder) != nullptr)) {
        Warn("lgMsgError_Tx_Already_Used_In_Transl_Formatted", transponder);
        return false;
    }
    const std::string name = GetDlgItem<QLineEdit>(kShortNumberId)->text().toStdString();
    // Refused without a message; the dialog just stays open.
    if (name.empty() || name == "0")
        return false;
    // The search may find the entry being edited itself, when its short number was not changed.
    // Comparing ids lets that pass, while for a new entry any owner is a conflict.
    if (const CBaseTxTranslation* owner = m_pRMComm->FindTxTranslation(name);
        owner != nullptr && (isNew || owner->m_id != m_id)) {
        Warn("lgMsgError_ShortNr_Already_Used_In_Transl_Formatted", transponder);
        return false;
    }
    // The removal comes before the new entry because both may carry the same transponder, as when
    // only the short number changed. Moving an entry from transponder 50001 to 50002 removes 50001
    // and adds 50002, both covered by the one Commit below.
    if (!isNew)
        m_pRMComm->RemoveTxTranslation(m_id);
    CModifyTxTranslation* added = m_pRMComm->NewTxTranslation();
    added->m_id = transponder;
    added->m_text = name;
    m_pRMComm->Commit(0, 0);
    return true;
}

// Because m_id remains kNewTranslation, LoadFields empties both inputs and returns the focus to
// the transponder. After a refusal the input is kept for correction.
void CTranslationDialog::OnNext()
{
    if (Save())
        LoadFields();
}

// An existing translation that was not found at loading closes as cancelled, without trying to
// save. A refused Save keeps the dialog open, and the decoder setting is stored only when the
// dialog really closes.
void CTranslationDialog::OnOK()
{
    if (m_id != kNewTranslation && !m_found) {
        StoreDecoderInput();
        EndDialog(IDCANCEL);
        return;
    }
    if (!Save())
        return;
    StoreDecoderInput();
    EndDialog(IDOK);
}

// Cancelling drops the typed fields but still keeps the decoder setting.
void CTranslationDialog::OnCancel()
{
    StoreDecoderInput();
    EndDialog(IDCANCEL);
}

void CTranslationDialog::StoreDecoderInput()
{
    AppProfile().WriteProfileInt(kSection, "ReadFromDecoder",
                                 GetDlgItem<QCheckBox>(kDecoderInputId)->isChecked() ? 1 : 0);
}

// Takes only the first passing of a batch, and only into a field that holds no number yet, so what
// the operator typed is not overwritten. Transponders below 10000 are ignored: 9999 is dropped,
// 10000 is accepted.
void CTranslationDialog::OnPassings(CObjectVector<CBasePassing>* passings)
{
    auto* decoderInput = GetDlgItem<QCheckBox>(kDecoderInputId);
    if (passings == nullptr || passings->GetCount() == 0 || !decoderInput->isEnabled() || !decoderInput->isChecked())
        return;
    const uint32_t transponder = passings->GetAt(0)->GetTransponder();
    if (transponder < 10000)
        return;
    auto* edit = GetDlgItem<QLineEdit>(kTransponderId);
    const uint32_t typed = ParseTransponderNumber(edit->text().toStdString().c_str());
    // 0 and 0xFFFFFFFF both mean that the field holds no usable transponder, so it may be filled.
    if (typed != 0 && typed != 0xFFFFFFFF)
        return;
    edit->setText(QString::fromStdString(Formatted(transponder)));
    // With the transponder in place, the operator can go straight on to type the short number.
    GetDlgItem<QWidget>(kShortNumberId)->setFocus();
}

}  // namespace ravelo
