/*
 * Builds and runs the editor for a team's driver rows, and turns typed transponder text into
 * numbers. A static initialiser registers the layout under the template ID that the constructor
 * names. The owner fills two maps through the setters, OnInitDialog copies them into the controls,
 * and done copies the controls back through StoreRows before the dialog closes. Between opening
 * and closing, the maps therefore still hold the values from before the user's typing. The two
 * free functions hold the matching rules that StoreRows relies on.
 */
#include "Libraries/RegistrationPage/DriverIDDialog.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include <cstdlib>

#include "Libraries/RegistrationPage/HeaderRow.h"
#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Gives the controls the IDs by which OnInitDialog and StoreRows look them up, so an ID changed or
// dropped here breaks both. The driver labels get no text yet, because OnInitDialog numbers them.
void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Driver_ID_Editor");
    auto* column = new QVBoxLayout(&d);
    QHBoxLayout* header = DialogHeaderRow(d, CDriverIDDialog::kPictureId);
    auto* texts = new QVBoxLayout();
    texts->addWidget(DialogControl<CUTF8Static>(d, CDriverIDDialog::kTitleId, "lgTitle_Driver_ID_Editor"));
    auto* instruction = DialogControl<CUTF8Static>(d, CDriverIDDialog::kInstructionId, "lgLabel_Specify_Transponders");
    instruction->setWordWrap(true);
    texts->addWidget(instruction);
    header->addLayout(texts, 1);
    column->addLayout(header);
    static const char* const kLabels[CDriverIDDialog::kRows] = {
        "lgLabel_Transponder:",    "lgLabel_2ndTransponder:", "lgLabel_3thTransponder:",
        "lgLabel_4thTransponder:", "lgLabel_5thTransponder:", "lgLabel_6thTransponder:",
    };
    auto* grid = new QGridLayout();
    for (int row = 0; row < CDriverIDDialog::kRows; ++row) {
        grid->addWidget(DialogControl<CUTF8Static>(d, CDriverIDDialog::kTransponderLabelIds[row], kLabels[row]), row,
                        0);
        auto* transponder = DialogControl<CUTF8Edit>(d, CDriverIDDialog::kTransponderIds[row]);
        transponder->setMinimumWidth(110);
        grid->addWidget(transponder, row, 1);
        grid->addWidget(DialogControl<CUTF8Static>(d, CDriverIDDialog::kDriverLabelIds[row]), row, 2);
        auto* name = DialogControl<CUTF8Edit>(d, CDriverIDDialog::kDriverNameIds[row]);
        name->setMinimumWidth(200);
        grid->addWidget(name, row, 3);
    }
    column->addLayout(grid);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = DialogControl<CUTF8Button>(d, IDOK, "lgButton_Close");
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    buttons->addWidget(close);
    column->addLayout(buttons);
}

// The comma expression exists for its side effect: it registers the layout during static
// initialisation, and the constant merely receives true.
const bool kRegistered = (RegisterDialogTemplate(CDriverIDDialog::kTemplateId, BuildTemplate), true);

// Without a language table the key itself is shown.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

const CBaseTxTranslation* FindTypedTranslation(CRMComm* comm, const std::string& text)
{
    if (comm == nullptr || text.empty())
        return nullptr;
    if (const CBaseTxTranslation* translation = comm->FindTxTranslation(text))
        return translation;
    // The spelling as typed has precedence. Only when it finds nothing is an upper-cased copy
    // tried, so "ab" can still find "AB".
    std::string upper = text;
    MakeUpper(upper);
    return comm->FindTxTranslation(upper);
}

// Translations are tried before the number parser, so a short text made of digits gives its
// translation's ID and not the number it spells. The text is taken by value because it is
// upper-cased in place.
uint32_t ReadTypedTransponder(CRMComm* comm, std::string text)
{
    if (const CBaseTxTranslation* translation = FindTypedTranslation(comm, text))
        return translation->m_id;
    MakeUpper(text);
    if (text.empty())
        return 0;
    return ParseTransponderNumber(text.c_str());
}

CDriverIDDialog::CDriverIDDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    // The same instance is shown again with other rows, so the controls must be refilled from the
    // maps at each opening.
    InitialiseEveryOpen();
}

CDriverIDDialog::~CDriverIDDialog() = default;

void CDriverIDDialog::GetDriverTransponder(int row, uint32_t& number) const
{
    if (row > kRows)
        return;
    // Uses find because the method is const and a mere query must not add a row to the map.
    const auto found = m_transponders.find(row);
    number = found != m_transponders.end() ? found->second : 0;
}

void CDriverIDDialog::GetDriverName(int row, std::string& text) const
{
    if (row > kRows)
        return;
    const auto found = m_names.find(row);
    text = found != m_names.end() ? found->second : std::string();
}

uint32_t CDriverIDDialog::GetDriverTransponder(int row) const
{
    // Starts at 0 because the two-argument form leaves the number untouched for a row it rejects.
    uint32_t number = 0;
    GetDriverTransponder(row, number);
    return number;
}

std::string CDriverIDDialog::GetDriverName(int row) const
{
    std::string text;
    GetDriverName(row, text);
    return text;
}

bool CDriverIDDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    for (int row = 0; row < kRows; ++row) {
        auto* transponder = GetDlgItem<CUTF8Edit>(kTransponderIds[row]);
        // Nine decimal digits reach 999999999 at most, which fits in 32 bits.
        transponder->setMaxLength(9);
        auto* name = GetDlgItem<CUTF8Edit>(kDriverNameIds[row]);
        name->setMaxLength(40);
        GetDlgItem<CUTF8Static>(kDriverLabelIds[row])
            ->SetWindowTextUTF8((Translate("lgHeader_Driver") + " " + std::to_string(row + 1)).c_str());
        // Number 0 means no transponder and shows as an empty field, which StoreRows reads back as
        // 0.
        const uint32_t number = GetDriverTransponder(row);
        char text[32] = "";
        if (number != 0)
            FormatTransponderNumber(text, sizeof text, number);
        transponder->SetWindowTextUTF8(text);
        name->SetWindowTextUTF8(GetDriverName(row).c_str());
        transponder->show();
        GetDlgItem<QWidget>(kTransponderLabelIds[row])->show();
    }
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kTitleId)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<QLabel>(kPictureId)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11167)));
    return true;
}

// Overwrites all six rows of both maps, cleared fields included. The controls must exist, which
// done checks before calling.
void CDriverIDDialog::StoreRows()
{
    for (int row = 0; row < kRows; ++row) {
        const std::string typed = GetDlgItem<CUTF8Edit>(kTransponderIds[row])->GetWindowTextUTF8();
        // 0xFFFFFFFF marks text the parser refuses. The fallback then keeps the leading digits: a
        // refused "12x" is stored as 12, and a refused text without leading digits as 0.
        uint32_t number = ReadTypedTransponder(m_pRMComm, typed);
        // Not a transponder text: its leading number.
        if (number == 0xFFFFFFFF)
            number = static_cast<uint32_t>(std::strtoul(typed.c_str(), nullptr, 10));
        m_transponders[row] = number;
        m_names[row] = GetDlgItem<CUTF8Edit>(kDriverNameIds[row])->GetWindowTextUTF8();
    }
}

// If the controls were never built, storing is skipped and the maps keep what the owner set.
// Storing comes before the base call so that the owner finds the new rows once the dialog has
// ended.
void CDriverIDDialog::done(int result)
{
    // Every way of closing ends here: the rows are kept as they show.
    if (GetDlgItem<QWidget>(kTransponderIds[0]) != nullptr)
        StoreRows();
    CZTLDialog::done(result);
}

}  // namespace ravelo
