/*
 * Lists the columns of a list control under category headings and shows or hides a column as soon
 * as its entry is clicked. BuildColumnDialog, registered under the template id by the constructor,
 * lays out the controls; OnInitDialog then loads the box images, connects the clicks and fills the
 * list from the owner. Column entries carry their key and box state as item data, which
 * OnItemClicked reads to call the owner. Closing has nothing left to apply. The owner must not be
 * null and must stay alive while the dialog is in use.
 */
#include "console/controls/ZTLColumnDialog.h"

#include <algorithm>

#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"

namespace ravelo {

namespace {

// Set only on column entries; OnItemClicked tells headings apart by its absence.
constexpr int kColumnRole = Qt::UserRole + 1;  // the definition's key
constexpr int kCheckedRole = Qt::UserRole + 2;
constexpr int kGroupRole = Qt::UserRole + 3;

// The width a line of items has: the list's less its scroll bar (known before the list shows).
int RowWidth(const QListWidget& list)
{
    // A list 500 wide with a 16-pixel scroll bar and no frame gives 500 - 16 - 4 = 480; a column
    // entry then takes 480 / 3 - 10 = 150, so three fit on a line.
    return list.width() - list.verticalScrollBar()->sizeHint().width() - 2 * list.frameWidth() - 4;
}

void BuildColumnDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Column_Settings"));
    d.setFixedSize(DialogUnits(d, 0, 0, 390, 290).size());
    auto* label = new CZTLStatic(&d);
    label->setText(QStringLiteral("lgLabel_Select_The_Columns_To_Display"));
    label->setObjectName(QStringLiteral("-1"));
    label->setGeometry(DialogUnits(d, 10, 5, 170, 8).adjusted(0, 0, 200, 4));
    auto* frame = new QFrame(&d);
    frame->setGeometry(DialogUnits(d, 10, 19, 368, 232));
    frame->setStyleSheet(QStringLiteral("background: white; border: 1px solid #a0a0a0"));
    auto* list = new QListWidget(&d);
    // Controls are named after their ids in decimal; GetListView asks for this one by kListId.
    list->setObjectName(QString::number(CZTLColumnDialog::kListId));
    list->setGeometry(DialogUnits(d, 15, 20, 362, 230));
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setViewMode(QListView::ListMode);
    // Entries run left to right and wrap, so their size hints alone set the grid: three to a line
    // for columns, one for a heading.
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(false);
    list->setMouseTracking(true);
    list->setIconSize(QSize(16, 16));
    auto* line = new QFrame(&d);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(DialogUnits(d, 0, 265, 438, 1).adjusted(0, 0, 0, 1));
    auto* close = new CZTLButton(&d);
    close->setObjectName(QString::number(IDOK));
    close->setText(QStringLiteral("lgButton_Close"));
    close->setGeometry(DialogUnits(d, 325, 270, 60, 14));
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.EndDialog(IDOK); });
}

}  // namespace

// Columns with these names are listed only if the owner shows them when the list is filled. Fewer
// than 19 strings would leave null pointers, which IsInternalName cannot compare.
const std::array<const char*, 19> CZTLColumnDialog::kInternalNames = {"lgHeader_Marker",
                                                                      "lgHeader_CombinedResultID",
                                                                      "lgHeader_RunID",
                                                                      "lgHeader_IsHidden",
                                                                      "lgHeader_CarAdditional8",
                                                                      "lgHeader_CarAdditional9",
                                                                      "lgHeader_HasPassings",
                                                                      "lgHeader_HasManuals",
                                                                      "lgHeader_HasPenalties",
                                                                      "lgHeader_RMFlags",
                                                                      "lgHeader_NumberBehind",
                                                                      "lgHeader_IsRunning",
                                                                      "lgHeader_UseMiles",
                                                                      "lgHeader_Flag",
                                                                      "lgHeader_FlagSpecial",
                                                                      "lgHeader_LeaderID",
                                                                      "lgHeader_CurrentQualifierID",
                                                                      "lgHeader_CompetitorID",
                                                                      "lgHeader_GroupID"};

bool CZTLColumnDialog::IsInternalName(const std::string& name)
{
    return std::find(kInternalNames.begin(), kInternalNames.end(), name) != kInternalNames.end();
}

CZTLColumnDialog::CZTLColumnDialog(CZTLListCtrl* owner) : CZTLDialog(kTemplateId, nullptr), m_pOwner(owner)
{
    // The static's initialiser runs once, with the first dialog constructed, so the builder is
    // registered a single time however many dialogs follow.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildColumnDialog);
        return true;
    }();
    (void)registered;
}

QListWidget* CZTLColumnDialog::GetListView() const { return GetDlgItem<QListWidget>(kListId); }

bool CZTLColumnDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    CImageList boxes;
    // The strip is cut into cells 16 wide, cell 0 for an unticked box and cell 1 for a ticked one.
    // If it cannot be created, clicks still switch columns.
    if (boxes.Create(LoadResourceImage(EResourceKind::kBitmap, kTemplateId), 16, RGB(255, 0, 255))) {
        m_checkImages[0] = boxes.GetImage(0);
        m_checkImages[1] = boxes.GetImage(1);
    }
    QListWidget* list = GetListView();
    QObject::connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OnItemClicked(item); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem* item) { OnItemClicked(item); });
    FillList();
    return true;
}

void CZTLColumnDialog::FillList()
{
    QListWidget* list = GetListView();
    list->clear();
    int group = -1;
    std::string previous;
    const auto& columns = m_pOwner->GetColumns();
    CObjectMap<unsigned long, CZTLHeaderColumn>::Position at;
    for (const CZTLHeaderColumn* column = columns.GetFirst(at); column != nullptr; column = columns.GetNext(at)) {
        const std::string caption =
            column->m_strCategory.empty() ? TranslateKey("lgHeader_General") : column->m_strCategory;
        // Only the previous caption is compared, so columns of one category must stand together in
        // the owner's order: A, A, B, A yields three headings, the last a second A.
        if (caption != previous) {
            // A group heading: a row of its own across the list.
            auto* heading = new QListWidgetItem(Utf8ToQString(caption));
            // Not selectable, and without kColumnRole, so a click on it changes nothing.
            heading->setFlags(Qt::ItemIsEnabled);
            QFont bold = list->font();
            bold.setBold(true);
            heading->setFont(bold);
            heading->setForeground(QColor(30, 60, 140));
            heading->setData(kGroupRole, ++group);
            // The full row width leaves no room beside the heading and pushes the next entry onto
            // a new line.
            heading->setSizeHint(QSize(RowWidth(*list), list->fontMetrics().height() + 10));
            list->addItem(heading);
            previous = caption;
        }
        AddItem(*column, group);
    }
    list->setCurrentItem(nullptr);
}

void CZTLColumnDialog::AddItem(const CZTLHeaderColumn& column, int group)
{
    const bool shown = m_pOwner->IsColumnShown(column.m_nKey);
    // An internal column that is shown stays listed so that it can be hidden; once hidden, its
    // entry remains until the list is filled again.
    if (IsInternalName(column.m_strInternalName) && !shown)
        return;
    QListWidget* list = GetListView();
    auto* item = new QListWidgetItem(Utf8ToQString(column.m_strCaption));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(kColumnRole, QVariant::fromValue<qulonglong>(column.m_nKey));
    item->setData(kCheckedRole, shown);
    item->setData(kGroupRole, group);
    item->setIcon(QIcon(QPixmap::fromImage(m_checkImages[shown ? 1 : 0])));
    // Three items a line.
    item->setSizeHint(QSize(RowWidth(*list) / 3 - 10, list->fontMetrics().height() + 6));
    list->addItem(item);
}

void CZTLColumnDialog::OnItemClicked(QListWidgetItem* item)
{
    if (item == nullptr || !item->data(kColumnRole).isValid())
        return;
    // The entry's own flag decides the direction, so item data, icon and owner must change
    // together.
    const bool wasChecked = item->data(kCheckedRole).toBool();
    item->setData(kCheckedRole, !wasChecked);
    item->setIcon(QIcon(QPixmap::fromImage(m_checkImages[wasChecked ? 0 : 1])));
    const auto key = static_cast<unsigned long>(item->data(kColumnRole).toULongLong());
    if (wasChecked)
        m_pOwner->HideColumn(key);
    else
        m_pOwner->ShowColumn(key);
}

}  // namespace ravelo
