#include "console/shell/AboutDlg.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"

namespace ravelo {

CAboutDlg::CAboutDlg(QWidget* parent, std::string heading)
    : CZTLDialog(kAboutTemplate, parent), m_heading(std::move(heading))
{
}

std::string CAboutDlg::AgreementText()
{
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string("Ravelo");
    return product +
           " is licensed, not sold. You may install and use it on the computers of your timing site; you may "
           "not sell, rent or distribute copies of it.\r\n\r\nThe software is provided as is, without warranty of "
           "any kind.\r\n\r\n(Press CTRL+C to copy this text to the clipboard)";
}

bool CAboutDlg::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const QImage icon = LoadResourceImage(EResourceKind::kIcon, 101);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string();
    const std::string version = g_pPackage != nullptr ? g_pPackage->GetVersionText() : std::string();
    auto set = [this](int id, const QString& text) {
        if (auto* label = GetDlgItem<CZTLStatic>(id)) {
            label->setText(text);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(127, 127, 127));
            label->setPalette(palette);
        }
    };
    set(180, QString::fromStdString(product));
    set(181, QString::fromStdString(version));
    set(233, QStringLiteral("Build %1").arg(kBuildNumber, 0, 16));
    set(261, QStringLiteral("Release %1").arg(QLatin1String(kReleaseDate)));
    if (auto* notice = GetDlgItem<CZTLStatic>(214))
        set(214, notice->text().replace(QLatin1String("%s"), QLatin1String("2026")));
    const std::string legal = g_pLanguages != nullptr ? g_pLanguages->Translate("lgMsgGeneral_Copyright") : "";
    set(215, QString::fromStdString(legal + "\n\n"));
    if (auto* heading = GetDlgItem<CZTLStatic>(252)) {
        heading->setText(QString::fromStdString(m_heading));
        if (g_pUITheme != nullptr)
            heading->setFont(g_pUITheme->m_pFontLargeBold);
    }
    if (auto* agreement = GetDlgItem<CZTLButton>(234))
        connect(agreement, &QPushButton::clicked, this,
                [this] { MessageBoxUTF8(AgreementText().c_str(), "Software License Agreement", MB_OK); });
    adjustSize();
    return true;
}

void CAboutDlg::keyPressEvent(QKeyEvent*) { OnOK(); }

void CAboutDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        OnOK();
}

}  // namespace ravelo
