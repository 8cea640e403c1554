/*
 * Asks for a file name and, on OK, shortens it to a byte limit, has it made valid and keeps the
 * result in m_fileName.
 */
#include "Libraries/Printing/FileNameDialog.h"

#include <vector>

#include <QGridLayout>

#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

constexpr size_t kMaxNameBytes = 511;

void BuildFileNameDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgLabel_Save_To_File"));
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CZTLStatic>(d, 17754, "lgLabel_Filename"), 0, 0);
    auto* edit = DialogControl<CUTF8Edit>(d, CFileNameDialog::kNameEdit);
    edit->setMinimumWidth(260);
    grid->addWidget(edit, 0, 1);
    grid->addLayout(DialogOkCancel(d), 1, 0, 1, 2);
}

}  // namespace

CFileNameDialog::CFileNameDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildFileNameDialog);
        return true;
    }();
    (void)registered;
}

void CFileNameDialog::OnOK()
{
    std::string text = GetControlText(GetDlgItem(kNameEdit)).toStdString();
    if (text.size() > kMaxNameBytes) {
        // Cut before a character that would not fit whole.
        size_t cut = kMaxNameBytes;
        // A UTF-8 continuation byte at the cut means a character straddles it. If a two-byte
        // character fills bytes 510 and 511, the cut moves back to 510 and drops it whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    // MakeValidFileName edits the text in place, so it gets a writable, terminated copy of at most
    // 512 bytes.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    MakeValidFileName(buffer.data(), buffer.size());
    m_fileName = buffer.data();
    EndDialog(IDOK);
}

}  // namespace ravelo
