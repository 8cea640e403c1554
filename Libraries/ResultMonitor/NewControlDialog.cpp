/*
 * Shows the kinds of control as icons and hands back the code of the one picked. OnInitDialog
 * builds the items from kKinds and stores the kind code in each item's user data. A click and the
 * OK button both end in OnOK, which reads that code into m_nResult before closing the dialog.
 */
#include "Libraries/ResultMonitor/NewControlDialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"

namespace ravelo {

namespace {

// The image index and the kind code are independent of each other and of the position in the list:
// the first entry uses image 6 and returns kind 7.
struct SKind {
    const char* text;
    int image;
    int kind;
};
// In the order the list shows them.
constexpr SKind kKinds[] = {
    {"lgLabel_WeatherData", 6, 7}, {"lgLabel_Practice", 5, 6}, {"lgLabel_Web", 4, 5},     {"lgLabel_List", 0, 3},
    {"lgLabel_Line", 3, 1},        {"lgLabel_Label", 2, 4},    {"lgLabel_Picture", 1, 2},
};

void BuildNewControlDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_New_Control"));
    auto* column = new QVBoxLayout(&d);
    auto* list = DialogControl<QListWidget>(d, CNewControlDialog::kKindList);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setIconSize(QSize(32, 32));
    list->setGridSize(QSize(96, 64));
    list->setMinimumSize(420, 160);
    column->addWidget(list);
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

CNewControlDialog::CNewControlDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // Runs on the first construction only. The base constructor has already received the id by
    // then, so the template has to be registered before the dialog is built from it, not before
    // the base exists.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildNewControlDialog);
        return true;
    }();
    (void)registered;
}

bool CNewControlDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    CImageList images;
    images.Create(LoadResourceImage(EResourceKind::kBitmap, kKindImages), 32, RGB(255, 0, 255));
    auto* list = GetDlgItem<QListWidget>(kKindList);
    for (const SKind& kind : kKinds) {
        auto* item = new QListWidgetItem(Utf8ToQString(TranslateKey(kind.text)), list);
        // An index beyond the loaded images leaves the item with its text and no icon.
        if (kind.image < images.GetImageCount())
            item->setIcon(QIcon(QPixmap::fromImage(images.GetImage(kind.image))));
        // The code travels with the item, so kKinds can be reordered without changing the results.
        // Clicking the line entry, fifth in the list, yields 1.
        item->setData(Qt::UserRole, kind.kind);
    }
    // Hot items underlined, one click chooses.
    list->setMouseTracking(true);
    list->setStyleSheet(QStringLiteral("QListWidget::item:hover { text-decoration: underline; }"));
    QObject::connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { OnOK(); });
    return true;
}

void CNewControlDialog::OnOK()
{
    const QListWidgetItem* item = GetDlgItem<QListWidget>(kKindList)->currentItem();
    // A list widget can have a current item that is not selected, so both are tested; otherwise OK
    // could return a kind the user never picked.
    if (item == nullptr || !item->isSelected())
        return;
    m_nResult = item->data(Qt::UserRole).toInt();
    EndDialog(IDOK);
}

}  // namespace ravelo
