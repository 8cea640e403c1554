/*
 * Shows how far a print run has got. The constructor registers the builder that lays out the
 * controls, OnInitDialog fills in the texts, and the run then calls SetProgressRange once with its
 * step count and SetProgress as it advances. Both setters end in RedrawNow.
 */
#include "Libraries/Printing/PrintingDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QProgressBar>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

void BuildPrintingDialog(CZTLDialog& d)
{
    d.setWindowFlag(Qt::FramelessWindowHint);
    auto* grid = new QGridLayout(&d);
    auto* picture = DialogControl<CZTLStatic>(d, CPrintingDialog::kPicture);
    picture->setFixedSize(32, 32);
    grid->addWidget(picture, 0, 0, 2, 1);
    grid->addWidget(DialogControl<CZTLStatic>(d, CPrintingDialog::kTitle), 0, 1);
    auto* line = new QFrame(&d);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 1);
    grid->addWidget(DialogControl<CZTLStatic>(d, CPrintingDialog::kLabel), 2, 0, 1, 2);
    auto* bar = DialogControl<QProgressBar>(d, CPrintingDialog::kProgress);
    bar->setTextVisible(false);
    grid->addWidget(bar, 3, 0, 1, 2);
    d.setFixedWidth(320);
}

}  // namespace

CPrintingDialog::CPrintingDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // The static initialiser runs at the first construction only, so later dialogs reuse the
    // registered template.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPrintingDialog);
        return true;
    }();
    (void)registered;
}

bool CPrintingDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (auto* title = GetDlgItem(kTitle)) {
        if (g_pUITheme != nullptr)
            title->setFont(g_pUITheme->m_pFontBold);
        if (g_pPackage != nullptr)
            SetControlText(title, QString::fromStdString(g_pPackage->GetProductName()));
    }
    SetControlText(GetDlgItem(kLabel), QString::fromStdString(TranslateKey("lgLabel_Printing")));
    return true;
}

void CPrintingDialog::SetProgressRange(int count)
{
    if (auto* bar = GetDlgItem<QProgressBar>(kProgress)) {
        // A count of 0 gives the range 0 to 0, which QProgressBar shows as a busy indicator
        // instead of a fraction.
        bar->setRange(0, count);
        bar->setValue(0);
    }
    RedrawNow();
}

void CPrintingDialog::SetProgress(int position)
{
    // QProgressBar ignores a value outside its range: with a range of 0 to 12, position 13 leaves
    // the bar where it was.
    if (auto* bar = GetDlgItem<QProgressBar>(kProgress))
        bar->setValue(position);
    RedrawNow();
}

void CPrintingDialog::RedrawNow()
{
    // repaint() paints before it returns, whereas update() would only queue a paint event for the
    // event loop.
    if (isVisible())
        repaint();
}

}  // namespace ravelo
