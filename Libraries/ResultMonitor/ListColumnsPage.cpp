/*
 * Turns the check boxes of a column list into the column vector of a result table. Fill rebuilds
 * the rows from the table's view and ticks those whose key the table already uses; Apply goes the
 * other way, keeping the ticked columns and creating new ones from the view. Mouse handling
 * depends on signal order: a press clears m_bChecked, a changed box sets it and applies, and the
 * click that follows opens the style dialog only if no box changed. m_bFilling keeps Fill's own
 * changes from being applied. With no table, or a view without columns, Apply leaves everything as
 * it is.
 */
#include "Libraries/ResultMonitor/ListColumnsPage.h"

#include <algorithm>
#include <vector>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ColumnStyleDialog.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ListColumnsDialog.h"
#include "Libraries/ResultMonitor/ListCtrlHiddenSB.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

// Fill leaves these keys out unless the table already has such a column; the match is on the exact
// text.
const std::array<const char*, 6> CListColumnsPage::kHiddenKeys = {
    "lgHeader_CombinedResultID", "lgHeader_RunID",   "lgHeader_CarAdditional8",
    "lgHeader_CarAdditional9",   "lgHeader_RMFlags", "lgHeader_NumberBehind"};

namespace {

using Page = CListColumnsPage;

void BuildListColumnsPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* inside = new QVBoxLayout(general);
    inside->addWidget(DialogControl<CListCtrlHiddenSB>(d, Page::kList), 1);
    inside->addWidget(DialogControl<QLabel>(d, Page::kLink));
    column->addWidget(general, 1);
}

// The array holds C strings, but comparing them with a std::string compares the characters, not
// the pointers.
bool IsHiddenKey(const std::string& key)
{
    return std::find(Page::kHiddenKeys.begin(), Page::kHiddenKeys.end(), key) != Page::kHiddenKeys.end();
}

}  // namespace

CListColumnsPage::CListColumnsPage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildListColumnsPage);
        return true;
    }();
    (void)registered;
}

std::string CListColumnsPage::GetCaption() { return TranslateKey("lgLabel_Columns"); }

// The element name stands in for a type check: the cast is valid only for a control that calls
// itself "table", and any other control clears the pointer. The rows are not rebuilt here; that
// takes a Fill.
void CListColumnsPage::SetControl(CResultControl* control)
{
    m_pList =
        control != nullptr && control->GetElementName() == "table" ? static_cast<CResultListCtrl*>(control) : nullptr;
}

bool CListColumnsPage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    m_pColumns = PageItem<CListCtrlHiddenSB>(*this, kList);
    m_pColumns->setHeaderLabels({QString::fromStdString(TranslateKey("lgHeader_Name")),
                                 QString::fromStdString(TranslateKey("lgHeader_Column_Name"))});
    m_pColumns->setColumnWidth(kCaptionColumn, 500);
    // The key column has no width but is still read: Apply and OnItemClicked take a row's key from
    // it.
    m_pColumns->setColumnWidth(kKeyColumn, 0);
    connect(m_pColumns, &QTreeWidget::itemChanged, this, [this] { OnItemChanged(); });
    // Toggling a box from the keyboard sets the flag with no click to clear it. Resetting it on
    // each press keeps that old change from swallowing the next click.
    connect(m_pColumns, &QTreeWidget::pressed, this, [this] { m_bChecked = false; });
    connect(m_pColumns, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });
    m_pLink = PageItem<QLabel>(*this, kLink);
    // The label shows HTML, so the translated text is escaped. The "#" target is there to make the
    // text a link; the handler ignores it.
    m_pLink->setText(QStringLiteral("<a href=\"#\">%1</a>")
                         .arg(QString::fromStdString(TranslateKey("lgLabel_Change_Width_and_Order")).toHtmlEscaped()));
    m_pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_pLink, &QLabel::linkActivated, this, [this] { OnLinkClicked(); });
    m_pLink->hide();
    Fill();
    return true;
}

void CListColumnsPage::Fill()
{
    // The list is null until OnInitDialog has run, and Refresh can call this at any time.
    if (m_pColumns == nullptr)
        return;
    // Must be set before the rows are touched and cleared after the last one: an item notice in
    // between would run Apply on a half-built list and drop columns from the table.
    m_bFilling = true;
    m_pColumns->DeleteAllItems();
    std::vector<std::string> keys;
    if (m_pList != nullptr)
        for (const auto& column : m_pList->GetColumns())
            keys.push_back(column->m_column);
    m_pColumns->setColumnWidth(kCaptionColumn, 160);
    bool added = false;
    if (const CTTView* view = ShownView()) {
        std::string previous;
        int group = -1;
        for (int i = 0; i < view->GetColumnCount(); ++i) {
            const CTTColumn* column = view->GetColumn(i);
            const CTTColumnGroup* viewGroup = view->GetColumnGroup(column->GetGroup());
            std::string caption = viewGroup != nullptr ? viewGroup->GetCaption() : std::string();
            if (caption.empty())
                caption = TranslateKey("lgHeader_General");
            // A group at each change of heading: two runs under one heading are two groups.
            if (group < 0 || caption != previous)
                group = m_pColumns->AddGroup(QString::fromStdString(caption));
            // Stored after the empty caption was replaced, so headings are compared as shown.
            // Captions Time, Time, empty, Time give the groups 0, 0, 1, 2.
            previous = caption;
            const bool checked = std::find(keys.begin(), keys.end(), column->GetKey()) != keys.end();
            // The |= calls AddItem for every column; a short-circuit || would stop adding rows
            // after the first.
            added |= AddItem(column->GetCaption(), column->GetKey(), group, checked);
        }
    }
    // The link once the list holds a row, for a table that has columns.
    m_pLink->setVisible(added && !keys.empty());
    m_bFilling = false;
}

// Fill and Apply both go through this test, so Apply never reads a list as the user's choice when
// there was no view to fill it from.
const CTTView* CListColumnsPage::ShownView() const
{
    const CTTView* view = m_pList != nullptr ? m_pList->GetOpenView() : nullptr;
    // Until its columns arrive a view lists nothing, and Apply would take every column away.
    return view != nullptr && view->GetColumnCount() > 0 ? view : nullptr;
}

bool CListColumnsPage::AddItem(const std::string& caption, const std::string& key, int group, bool checked)
{
    // A hidden key in use still gets its row; without one, Apply would find no tick for it and
    // remove the column.
    if (IsHiddenKey(key) && !checked)
        return false;
    m_pColumns->AddItem(group, QString::fromStdString(caption), QString::fromStdString(key), checked);
    return true;
}

// Merges the ticks into the table and keeps the existing column objects, with their styles and
// order. With A, B and C ticked and the table holding B, X, B, A, the backward pass keeps A and
// the second B, drops X and the first B, and leaves C to be created at the end: B, A, C.
void CListColumnsPage::Apply()
{
    const CTTView* shown = ShownView();
    if (shown == nullptr || m_pColumns == nullptr)
        return;
    const CTTView& view = *shown;
    std::vector<std::string> keys;
    for (int i = 0; i < m_pColumns->GetItemCount(); ++i)
        if (m_pColumns->GetCheck(i))
            keys.push_back(m_pColumns->GetItemText(i, kKeyColumn).toStdString());
    // From the last column back, so that of two columns of one key the later stays.
    std::vector<std::unique_ptr<CResultColumn>> current = m_pList->TakeColumns();
    std::vector<bool> keep(current.size(), false);
    for (size_t i = current.size(); i-- > 0;) {
        auto found = std::find(keys.begin(), keys.end(), current[i]->m_column);
        if (found != keys.end()) {
            keep[i] = true;
            // Each tick pays for one column, so an earlier duplicate finds nothing left. The keys
            // that remain are those the table lacks.
            keys.erase(found);
        }
    }
    std::vector<std::unique_ptr<CResultColumn>> columns;
    for (size_t i = 0; i < current.size(); ++i)
        if (keep[i])
            columns.push_back(std::move(current[i]));
    // New ids continue from the highest one kept: with ids 2 and 7 left, the next column gets 8.
    // An empty table starts at 1.
    int32_t nextId = 0;
    for (const auto& column : columns)
        nextId = std::max(nextId, column->m_nId);
    for (const std::string& key : keys) {
        const CTTColumn* viewColumn = view.FindColumn(key);
        if (viewColumn == nullptr)
            continue;
        auto column = std::make_unique<CResultColumn>(++nextId);
        column->m_column = viewColumn->GetKey();
        column->m_caption = viewColumn->GetCaption();
        column->m_nWidth = static_cast<int32_t>(viewColumn->GetWidth());
        column->m_nAlignment = static_cast<uint32_t>(TextAlignmentOfView(viewColumn->GetAlignment()));
        columns.push_back(std::move(column));
    }
    m_pList->SetColumns(std::move(columns));
}

// Unticking the last box empties the table, which also hides the link, as the preview would have
// no columns to show.
void CListColumnsPage::OnItemChanged()
{
    if (m_bFilling)
        return;
    m_bChecked = true;
    Apply();
    m_pLink->setVisible(m_pList != nullptr && !m_pList->GetColumns().empty());
}

void CListColumnsPage::OnItemClicked(QTreeWidgetItem* item)
{
    // The flag is read and cleared before any early return, so it covers this one click only.
    const bool checked = m_bChecked;
    m_bChecked = false;
    if (m_bFilling || checked || m_pList == nullptr)
        return;
    Apply();
    // The click must end on the row under the mouse; a heading gives no hot item and so opens
    // nothing.
    QTreeWidgetItem* hot = m_pColumns->GetHotItem();
    if (hot == nullptr || hot != item)
        return;
    const std::string key = hot->text(kKeyColumn).toStdString();
    for (const auto& column : m_pList->GetColumns())
        if (column->m_column == key) {
            // The dialog works on a raw pointer to a column the table owns, so the column has to
            // stay in the table while the dialog runs. Returning right after it avoids using the
            // loop's iterator again. The row of an unticked column finds no match and opens
            // nothing.
            CColumnStyleDialog dialog(column.get(), m_pList->GetTheme(), nullptr);
            dialog.DoModal();
            return;
        }
}

void CListColumnsPage::OnLinkClicked()
{
    if (m_pList == nullptr)
        return;
    // Brings the table in line with the ticks before the preview reads its columns. The Apply
    // after the dialog keeps the new order, since kept columns stay in their relative order.
    Apply();
    CListColumnsDialog dialog(m_pList, m_pList->GetTheme(), nullptr);
    dialog.DoModal();
    Apply();
}

}  // namespace ravelo
