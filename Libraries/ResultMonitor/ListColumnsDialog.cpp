/*
 * Shows a result table as an owner-data list and hands the column order and widths set there back
 * to the table. The constructor registers a builder for the controls, then OnInitDialog attaches
 * the table and theme to the list and adds one list column per table column under the same index.
 * The list asks the table for texts and colours while it draws. OnOK takes the columns out of the
 * table, reorders them and returns them. The table is used without a null test and must outlive
 * the dialog; a null theme just leaves the list's own font and colours.
 */
#include "Libraries/ResultMonitor/ListColumnsDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/UTF8ListCtrl.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

using Dialog = CListColumnsDialog;

// Room the template gives the list: the header and the 20 rows, none scrolled.
constexpr int kListHeight = 430;

// Without a language table the key itself is returned, so a header still has a text.
std::string Translate(const std::string& text)
{
    return g_pLanguages != nullptr ? g_pLanguages->Translate(text) : text;
}

// The preview's rows are the table's: row 0 its header, row r its shown row r - 1.
class CPreviewList : public CUTF8ListCtrl {
public:
    explicit CPreviewList(QWidget* parent) : CUTF8ListCtrl(parent) {}

    // Has to run before the list draws: with no table attached, the two handlers below leave texts
    // and colours alone.
    void Attach(CResultListCtrl* table, CResultTheme* theme)
    {
        m_pTable = table;
        m_pTheme = theme;
    }

protected:
    // Returns true when the request has been dealt with. A column index outside the table's
    // columns counts as dealt with and leaves the text untouched.
    bool NotifyGetDispInfo(LVITEMW& item) const override
    {
        if (m_pTable == nullptr || (item.mask & LVIF_TEXT) == 0)
            return false;
        const auto& columns = m_pTable->GetColumns();
        if (item.iSubItem < 0 || item.iSubItem >= static_cast<int>(columns.size()))
            return true;
        // Item 0 takes the header texts and item 5, for example, takes the table's row 4.
        const std::string text = item.iItem == 0 ? m_pTable->GetHeaderText(*columns[static_cast<size_t>(item.iSubItem)])
                                                 : m_pTable->GetCellText(item.iItem - 1, item.iSubItem);
        item.pszText = QString::fromStdString(text);
        return true;
    }

    int NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const override
    {
        // In the Windows headers the answers for item and subitem notices share one value, so this
        // single answer leads from the whole list to its items and from an item to its cells.
        if (draw.dwDrawStage == CDDS_PREPAINT || draw.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYSUBITEMDRAW;
        if (draw.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM) || m_pTable == nullptr || m_pTheme == nullptr)
            return CDRF_DODEFAULT;
        const CResultListCtrl& t = *m_pTable;
        const int row = static_cast<int>(draw.dwItemSpec);
        std::string text, back;
        if (row == 0) {
            text = t.m_headerColor;
            back = t.m_headerBgColor;
        } else {
            // Preview row 1, the table's row 0, counts as odd and row 2 as even, so the first data
            // row wears the odd colours. An empty odd or even colour falls back to the table's
            // general one.
            const bool odd = row % 2 == 1;
            const std::string& ownBack = odd ? t.m_oddBgColor : t.m_evenBgColor;
            const std::string& ownText = odd ? t.m_oddColor : t.m_evenColor;
            back = !ownBack.empty() ? ownBack : t.m_bgColor;
            text = !ownText.empty() ? ownText : t.m_color;
        }
        // A colour left empty keeps the list's own, as the table leaves it to what lies beneath.
        if (!text.empty())
            draw.clrText = m_pTheme->ResolveColor(text);
        if (!back.empty())
            draw.clrTextBk = m_pTheme->ResolveColor(back);
        return CDRF_DODEFAULT;
    }

private:
    CResultListCtrl* m_pTable = nullptr;
    CResultTheme* m_pTheme = nullptr;
};

void BuildListColumnsDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Select_Columns"));
    auto* column = new QVBoxLayout(&d);
    // The layout holds the dialog at its size hint, so the dialog follows the list width that
    // OnInitDialog sets later.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* hint = DialogControl<CUTF8Static>(d, -1, "lgLabel_Column_Width_Note");
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto* list = DialogControl<CPreviewList>(d, Dialog::kList);
    list->setFixedHeight(kListHeight);
    column->addWidget(list);
    column->addSpacing(20);
    auto* ok = DialogControl<QPushButton>(d, Dialog::kOK, "lgButton_OK");
    ok->setDefault(true);
    // The dialog is also the connection's context object, so the connection ends before the
    // captured reference could outlive it.
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    column->addWidget(ok, 0, Qt::AlignHCenter);
}

}  // namespace

CListColumnsDialog::CListColumnsDialog(CResultListCtrl* table, CResultTheme* theme, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pTable(table), m_pTheme(theme)
{
    // A static initialiser runs once per process, so later dialogs reuse the builder registered by
    // the first.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildListColumnsDialog);
        return true;
    }();
    (void)registered;
}

CUTF8ListCtrl* CListColumnsDialog::GetPreview() const { return GetDlgItem<CUTF8ListCtrl>(kList); }

bool CListColumnsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // The cast holds because the builder creates the control under kList as a CPreviewList;
    // changing the type there breaks it here.
    auto* list = static_cast<CPreviewList*>(GetPreview());
    list->Attach(m_pTable, m_pTheme);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFixedWidth(std::max(0, m_pTable->GetWidth()));
    list->SetOwnerData(true);
    const auto& columns = m_pTable->GetColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const CResultColumn& c = *columns[i];
        // The list index, the subitem and the position in the table's column vector are all i. The
        // cell lookups and OnOK rely on that match.
        list->InsertColumnUTF8(static_cast<int>(i), Translate(m_pTable->GetHeaderText(c)).c_str(),
                               c.m_nAlignment != 0 ? LVCFMT_RIGHT : LVCFMT_LEFT, c.m_nWidth, static_cast<int>(i));
    }
    if (m_pTheme != nullptr)
        if (const QFont* font = m_pTheme->GetFont(m_pTable->m_font))
            list->setFont(*font);
    list->SetItemCount(kRowCount);
    if (m_pTheme != nullptr && !m_pTable->m_bgColor.empty())
        list->SetBkColor(m_pTheme->ResolveColor(m_pTable->m_bgColor));
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT |
                           LVS_EX_HEADERDRAGDROP);
    return true;
}

// Rebuilds the table's column vector in header order. With columns A, B, C and a header order of
// 2, 0, 1 the table gets C, A, B, each with the width the preview shows for it.
void CListColumnsDialog::OnOK()
{
    CUTF8ListCtrl* list = GetPreview();
    const std::vector<int> order = list->GetColumnOrderArray();
    std::vector<std::unique_ptr<CResultColumn>> current = m_pTable->TakeColumns();
    std::vector<std::unique_ptr<CResultColumn>> columns;
    for (int index : order) {
        // A moved-out slot is null, so an index that comes twice is taken once. Columns the order
        // does not mention are destroyed with the old vector.
        if (index < 0 || index >= static_cast<int>(current.size()) || current[static_cast<size_t>(index)] == nullptr)
            continue;
        // Widths are asked for by the original index, not by the position on screen.
        current[static_cast<size_t>(index)]->m_nWidth = list->GetColumnWidth(index);
        columns.push_back(std::move(current[static_cast<size_t>(index)]));
    }
    m_pTable->SetGeometry(0, 0, list->width(), list->height(), CResultControl::kKeepPosition);
    m_pTable->SetColumns(std::move(columns));
    CZTLDialog::OnOK();
}

}  // namespace ravelo
