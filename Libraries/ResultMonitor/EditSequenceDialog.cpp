/*
 * Edits a sequence's name, design size and stretch flag. OnInitDialog fills two editable combo
 * boxes with the monitors' sizes and then the fixed lists, and puts the sequence's own size over
 * them. OnOK reads each box back as text through LeadingInteger, so a picked monitor entry and a
 * typed number are handled alike. The sequence and the catalogue may each be null.
 */
#include "Libraries/ResultMonitor/EditSequenceDialog.h"

#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

// Widths and heights are chosen independently: the two lists differ in length, and equal positions
// do not form a pair.
constexpr const char* kWidths[] = {"640", "800", "1024", "1280", "1600", "1856", "1920"};
constexpr const char* kHeights[] = {"480", "600", "768", "1024", "1200", "1960", "1392", "1440"};

void BuildEditSequenceDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Sequence"));
    QVBoxLayout* column = AddDesignerHeader(d, 19512, "lgLabel_Sequence_Settings");
    auto* group = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(group);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19538, "lgLabel_Name:"), 0, 0);
    auto* name = DialogControl<CUTF8Edit>(d, CEditSequenceDialog::kName);
    name->setMinimumWidth(240);
    grid->addWidget(name, 0, 1);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19543, "lgLabel_Width:"), 1, 0);
    auto* width = DialogControl<CUTF8ComboBox>(d, CEditSequenceDialog::kWidth);
    width->setEditable(true);
    grid->addWidget(width, 1, 1);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19544, "lgLabel_Height:"), 2, 0);
    auto* height = DialogControl<CUTF8ComboBox>(d, CEditSequenceDialog::kHeight);
    height->setEditable(true);
    grid->addWidget(height, 2, 1);
    grid->addWidget(DialogControl<QCheckBox>(d, CEditSequenceDialog::kAdjustToScreen, "lgButton_Adjust_To_Screen"), 3,
                    1);
    AddDesignerBody(d, column, group);
}

}  // namespace

// strtol skips leading blanks and stops at the first character that is no digit, so "1920 (Monitor
// 1)" gives 1920 and "abc" gives 0.
int LeadingInteger(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

CEditSequenceDialog::CEditSequenceDialog(CResultSequence* sequence, CResultMonitorCatalog* catalog, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pSequence(sequence), m_pCatalog(catalog)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildEditSequenceDialog);
        return true;
    }();
    (void)registered;
}

bool CEditSequenceDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    TranslateDesignerTexts(*this);
    Item<CZTLStatic>(kDesignerHeaderPicture)->SetPng(kHeaderPng);
    auto* width = Item<CUTF8ComboBox>(kWidth);
    auto* height = Item<CUTF8ComboBox>(kHeight);
    if (m_pCatalog != nullptr) {
        const std::string monitor = TranslateKey("lgLabel_Monitor");
        int number = 1;
        for (const auto& info : m_pCatalog->GetMonitors()) {
            // The number goes up once per monitor and both boxes share the suffix. Where the key
            // translates to "Monitor", a first monitor of 1920 by 1080 adds "1920 (Monitor 1)" to
            // one box and "1080 (Monitor 1)" to the other, at the same index.
            const std::string suffix = " (" + monitor + " " + std::to_string(number++) + ")";
            width->AddStringUTF8((std::to_string(info->m_rect.width()) + suffix).c_str());
            height->AddStringUTF8((std::to_string(info->m_rect.height()) + suffix).c_str());
        }
    }
    for (const char* size : kWidths)
        width->AddStringUTF8(size);
    for (const char* size : kHeights)
        height->AddStringUTF8(size);
    // The first monitor's entries stand in the boxes until the sequence has a size of its own.
    width->setCurrentIndex(m_pCatalog != nullptr && !m_pCatalog->GetMonitors().empty() ? 0 : -1);
    // With no catalogue or no monitors the index is -1, which selects nothing, so a fixed size is
    // not taken by accident. OK is then refused until both boxes hold a size.
    height->setCurrentIndex(width->currentIndex());
    if (m_pSequence == nullptr)
        return true;
    // A stored 0 counts as no size and keeps what the box shows. setEditText changes the text
    // alone, so a size that is in neither list can be shown too.
    if (m_pSequence->m_nWidth != 0)
        width->setEditText(QString::number(m_pSequence->m_nWidth));
    if (m_pSequence->m_nHeight != 0)
        height->setEditText(QString::number(m_pSequence->m_nHeight));
    Item<CUTF8Edit>(kName)->setText(Utf8ToQString(TranslateKey(m_pSequence->m_name)));
    Item<QCheckBox>(kAdjustToScreen)->setChecked(m_pSequence->m_bAdjustToScreen);
    return true;
}

void CEditSequenceDialog::OnOK()
{
    const int width = LeadingInteger(QStringToUtf8(Item<CUTF8ComboBox>(kWidth)->currentText()));
    const int height = LeadingInteger(QStringToUtf8(Item<CUTF8ComboBox>(kHeight)->currentText()));
    // Both sizes are checked before the first write, so a refusal leaves the sequence as it was.
    // An empty box reads as 0 and is refused here as well, even when there is no sequence to write
    // to.
    if (width < 1 || height < 1) {
        MessageBoxUTF8(TranslateKey("lgMsgGenerel_Invalid_Size").c_str(), TranslateKey("lgTitle_Invalid_Size").c_str(),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_pSequence != nullptr) {
        m_pSequence->SetSize(width, height);
        m_pSequence->m_name = Item<CUTF8Edit>(kName)->GetWindowTextUTF8();
        m_pSequence->SetAdjustToScreen(Item<QCheckBox>(kAdjustToScreen)->isChecked());
    }
    EndDialog(IDOK);
}

}  // namespace ravelo
