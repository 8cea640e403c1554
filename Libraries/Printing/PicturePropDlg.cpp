/*
 * Lays out a small dialog and connects its two buttons to one picture. The constructor registers
 * the layout builder under the template id, and OnInitDialog connects the buttons once the base
 * class has initialised. The picture and window are held as plain pointers, so both have to
 * outlive the dialog's clicks.
 */
#include "Libraries/Printing/PicturePropDlg.h"

#include <QGridLayout>
#include <QGroupBox>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Picture.h"

namespace ravelo {

namespace {

void BuildPicturePropDlg(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Picture_Settings"));
    auto* grid = new QGridLayout(&d);
    // The group box lies behind its buttons, which stay the dialog's own children.
    grid->addWidget(DialogControl<QGroupBox>(d, CPicturePropDlg::kOptionsGroup, "lgLabel_Options"), 0, 0, 4, 3);
    // The outer rows and columns stay empty to keep the buttons off the group box's title and
    // frame. The box is therefore at least 10 + 200 + 10 = 220 wide, not counting the layout's
    // spacing.
    grid->setRowMinimumHeight(0, 18);
    grid->setRowMinimumHeight(3, 8);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(2, 10);
    grid->addWidget(DialogControl<CUTF8Button>(d, CPicturePropDlg::kSetOriginalSize, "lgButton_Set_Original_Size"), 1,
                    1);
    grid->addWidget(DialogControl<CUTF8Button>(d, CPicturePropDlg::kLoadPicture, "lgButton_Load_Picture"), 2, 1);
    grid->setColumnMinimumWidth(1, 200);
    grid->addLayout(DialogOkCancel(d), 4, 0, 1, 3);
}

}  // namespace

CPicturePropDlg::CPicturePropDlg(CPicture* picture, CMainWnd* window, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_picture(picture), m_window(window)
{
    // The function-local static registers the builder once, however many dialogs are made.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPicturePropDlg);
        return true;
    }();
    (void)registered;
}

bool CPicturePropDlg::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    // The window may be null, and then nothing is repainted here; the picture is required.
    connect(GetDlgItem<CUTF8Button>(kSetOriginalSize), &QPushButton::clicked, this, [this] {
        m_picture->SetNaturalSize();
        if (m_window != nullptr)
            m_window->update();
    });
    connect(GetDlgItem<CUTF8Button>(kLoadPicture), &QPushButton::clicked, this,
            [this] { m_picture->ExecuteCommand(CPicture::kLoadCommand); });
    return true;
}

}  // namespace ravelo
