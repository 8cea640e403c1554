/*
 * Builds and fills the parts that editor dialogs have in common. EditorFrame lays out the dialog
 * and hands back the grid, which EditorRow then extends one row at a time. InitEditorHeader finds
 * the header's controls by id, so it needs the ids that EditorFrame was given. FillNoYes and IsYes
 * agree on list positions alone: 1 is yes.
 */
#include "Libraries/SetupPage/EditorControls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpressionValidator>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 13678;

}  // namespace

QGridLayout* EditorFrame(CZTLDialog& dialog, int pictureId, int titleId)
{
    auto* column = new QVBoxLayout(&dialog);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(dialog, pictureId);
    picture->setFixedSize(48, 48);
    header->addWidget(picture);
    auto* title = DialogControl<CUTF8Static>(dialog, titleId);
    title->setAttribute(Qt::WA_TranslucentBackground);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* grid = new QGridLayout();
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(DialogOkCancel(dialog));
    return grid;
}

void EditorRow(QGridLayout& grid, QWidget* label, QWidget* control, QWidget* unit)
{
    // An empty QGridLayout already counts one row, so the first call fills row 1, the next row 2.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(control, row, 1);
    if (unit != nullptr)
        grid.addWidget(unit, row, 2);
}

void InitEditorHeader(CZTLDialog& dialog, int pictureId, int titleId)
{
    dialog.GetDlgItem<QLabel>(pictureId)->setPixmap(
        QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    auto* title = dialog.GetDlgItem<QLabel>(titleId);
    // Copies the window title as it is now, so that must be set first.
    title->setText(dialog.windowTitle());
    if (g_pUITheme != nullptr)
        title->setFont(g_pUITheme->m_pFontBold);
}

void FillNoYes(QComboBox& list, bool yes)
{
    list.clear();
    list.addItem(EditorText("lgCombo_No"));
    list.addItem(EditorText("lgCombo_Yes"));
    list.setCurrentIndex(yes ? 1 : 0);
}

bool IsYes(const QComboBox& list) { return list.currentIndex() == 1; }

void DigitsOnly(QLineEdit& edit)
{
    // The edit is the validator's parent and frees it. Empty text passes too.
    edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &edit));
}

void EnableOkWhenNamed(CZTLDialog& dialog, int nameId, int shortNameId)
{
    // Reads both texts once, so call it again after either changes.
    dialog.GetDlgItem<QWidget>(IDOK)->setEnabled(!dialog.GetDlgItem<QLineEdit>(nameId)->text().isEmpty() &&
                                                 !dialog.GetDlgItem<QLineEdit>(shortNameId)->text().isEmpty());
}

QString EditorText(const char* key) { return QString::fromStdString(SetupPageText(key)); }

}  // namespace ravelo
