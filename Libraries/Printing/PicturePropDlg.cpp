#include "Libraries/Printing/PicturePropDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Picture.h"

namespace ravelo {

namespace {

void BuildPicturePropDlg(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Picture_Settings"));
    auto* grid = new QGridLayout(&d);
    auto* group = DialogControl<QGroupBox>(d, CPicturePropDlg::kOptionsGroup, "lgLabel_Options");
    auto* column = new QVBoxLayout(group);
    column->addWidget(DialogControl<CUTF8Button>(d, CPicturePropDlg::kSetOriginalSize, "lgButton_Set_Original_Size"));
    column->addWidget(DialogControl<CUTF8Button>(d, CPicturePropDlg::kLoadPicture, "lgButton_Load_Picture"));
    group->setMinimumWidth(220);
    grid->addWidget(group, 0, 0);
    grid->addLayout(DialogOkCancel(d), 1, 0);
}

}  // namespace

CPicturePropDlg::CPicturePropDlg(CPicture* picture, CMainWnd* window, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_picture(picture), m_window(window)
{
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
