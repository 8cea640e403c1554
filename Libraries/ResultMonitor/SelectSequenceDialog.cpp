/*
 * Runs two modal pickers, one for sequences and one for themes, whose list rows borrow the
 * catalogue's entries and whose result is the entry of the selected row. Each dialog registers a
 * builder for its template, and the widgets made there are found again by their numeric ids
 * through Item. In the sequence picker the resolution rows act as a filter: AddResolutionRows
 * derives them from the catalogue and FillSequences rebuilds the sequence list whenever their
 * selection changes. The catalogue is rescanned before rows are made from it, both at the start
 * and after the editor has run.
 */
#include "Libraries/ResultMonitor/SelectSequenceDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"
#include "console/controls/Colors.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

// Each resolution row keeps its ResolutionKey under this role. Rows are compared by that key and
// not by their text, which is translated for the "all" row.
constexpr int kKeyRole = Qt::UserRole;

// Both kinds of separator count, so "C:\shows\a.xseq" and "/shows/a.xseq" give "a.xseq". A path
// without a separator comes back whole, and one that ends in a separator gives an empty name.
std::string FileNameOnly(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// right and bottom lie just outside the row, while QRect's two corners are both inside it, hence
// the minus one: 0 to 200 fills columns 0 to 199. The text colour and the transparent mode stay
// set for the text the caller draws next.
void DrawBack(CDC* dc, int left, int top, int right, int bottom, bool selected)
{
    dc->FillSolidRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                      GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
}

void SelectFont(CDC* dc, bool bold)
{
    if (g_pUITheme != nullptr)
        dc->SelectFont(bold ? g_pUITheme->m_pFontBold : g_pUITheme->m_pFontNormal);
}

// Common frame of both pickers: header, body, button row. The title and subtitle ids are taken
// from CSelectSequenceDialog but serve the theme picker too, so the two classes must keep the same
// numbers for them. beside and extra may be null, and extra goes to the left of the standard
// buttons.
void BuildPicker(CZTLDialog& d, const char* caption, QWidget* list, QWidget* beside, QPushButton* extra)
{
    d.setWindowTitle(QString::fromLatin1(caption));
    QVBoxLayout* column = AddDesignerHeader(d, CSelectSequenceDialog::kTitle, "", CSelectSequenceDialog::kSubtitle, "");
    d.findChild<QWidget*>(QString::number(kDesignerHeaderPicture))->hide();
    auto* body = new QHBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    if (beside != nullptr)
        body->addWidget(beside);
    list->setMinimumSize(360, 300);
    body->addWidget(list, 1);
    column->addLayout(body, 1);
    QHBoxLayout* buttons = DialogOkCancel(d);
    buttons->setContentsMargins(10, 0, 10, 0);
    if (extra != nullptr)
        buttons->insertWidget(0, extra);
    column->addLayout(buttons);
}

// The builder only creates and arranges the widgets, with language keys as captions. OnInitDialog
// translates them and connects the signals.
void BuildSelectSequenceDialog(CZTLDialog& d)
{
    auto* resolutions = DialogControl<QListWidget>(d, CSelectSequenceDialog::kResolutions);
    resolutions->setFixedWidth(150);
    auto* left = new QWidget(&d);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(DialogControl<CZTLStatic>(d, 19604, "lgLabel_Resolutions"));
    leftColumn->addWidget(resolutions, 1);
    auto* right = new QWidget(&d);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(DialogControl<CZTLStatic>(d, 19605, "lgLabel_Select_a_Sequence"));
    rightColumn->addWidget(DialogControl<CZTLListBox>(d, CSelectSequenceDialog::kSequences), 1);
    auto* fresh = DialogControl<CUTF8Button>(d, CSelectSequenceDialog::kNew, "lgButton_New");
    BuildPicker(d, "lgTitle_Select_a_Sequence", right, left, fresh);
}

void BuildSelectThemeDialog(CZTLDialog& d)
{
    BuildPicker(d, "lgTitle_Select_a_Theme", DialogControl<CZTLListBox>(d, CSelectThemeDialog::kThemes), nullptr,
                nullptr);
}

}  // namespace

void CSequenceListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    DrawBack(dc, left, top, right, bottom, selected);
    SelectFont(dc, true);
    dc->TextOut(left + 5, top + 5, Utf8ToQString(TranslateKey(m_pSequence->m_name)));
    SelectFont(dc, false);
    dc->TextOut(left + 5, top + 20, Utf8ToQString(FileNameOnly(m_pSequence->GetFileName())));
    dc->TextOut(left + 5, top + 35,
                Utf8ToQString(TranslateKey("lgLabel_Resolution") + " " + std::to_string(m_pSequence->m_nWidth) + "x" +
                              std::to_string(m_pSequence->m_nHeight)));
    // A one pixel line in the last row of the item's area separates it from the next item, also
    // when the item is selected.
    dc->FillSolidRect(QRect(left, bottom - 1, right - left, 1), RGB(192, 192, 192));
}

int CSequenceListItem::GetId() { return m_pSequence->m_nIndex; }

void CThemeListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    DrawBack(dc, left, top, right, bottom, selected);
    SelectFont(dc, true);
    dc->TextOut(left + 5, top + 5, Utf8ToQString(m_pTheme->m_name));
    SelectFont(dc, false);
    // Only an unselected row gets the grey file name; a selected one keeps the highlight text
    // colour that DrawBack set.
    if (!selected)
        dc->SetTextColor(RGB(128, 128, 128));
    dc->TextOut(left + 5, top + 20, Utf8ToQString(FileNameOnly(m_pTheme->GetFileName())));
    dc->FillSolidRect(QRect(left, bottom - 1, right - left, 1), RGB(192, 192, 192));
}

int CThemeListItem::GetId() { return m_pTheme->m_nIndex; }

CSelectSequenceDialog::CSelectSequenceDialog(CResultMonitorCatalog* catalog, CRMComm* comm, CMonitorInfo* monitor,
                                             int32_t selection, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pCatalog(catalog), m_pComm(comm), m_pMonitor(monitor), m_nSelection(selection)
{
    // The static is initialised when the first dialog is constructed, so the template is
    // registered once per process however many pickers are opened.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSelectSequenceDialog);
        return true;
    }();
    (void)registered;
}

// The steps depend on their order: the monitor's own row is added and selected first, then the
// rows from the catalogue join it, and only then is the selection signal connected. Building the
// rows therefore does not refill the sequence list; the single FillSequences at the end does.
bool CSelectSequenceDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    TranslateDesignerTexts(*this);
    if (g_pUITheme != nullptr)
        Item<QWidget>(kTitle)->setFont(g_pUITheme->m_pFontHeading);
    auto* rows = Item<QListWidget>(kResolutions);
    if (m_pMonitor != nullptr) {
        const int width = m_pMonitor->m_rect.width();
        const int height = m_pMonitor->m_rect.height();
        SetControlText(Item<QWidget>(kTitle), Utf8ToQString(m_pMonitor->GetDescription()));
        SetControlText(Item<QWidget>(kSubtitle),
                       Utf8ToQString(TranslateKey("lgLabel_Resolution") + " (" + std::to_string(width) + " x " +
                                     std::to_string(height) + ")"));
        auto* row = new QListWidgetItem(QString("%1x%2").arg(width).arg(height), rows);
        // For 1920 x 1080 the key is 1920 * 65536 + 1080 = 125830200. A sequence of that size
        // yields the same key, so AddResolutionRows adds no second row for it.
        row->setData(kKeyRole, ResolutionKey(width, height));
        rows->setCurrentItem(row);
    } else {
        SetControlText(Item<QWidget>(kTitle), Utf8ToQString(TranslateKey("lgTitle_Select_a_Sequence")));
    }
    if (m_pCatalog != nullptr)
        m_pCatalog->RescanSequences();
    AddResolutionRows();
    QObject::connect(rows, &QListWidget::itemSelectionChanged, this, [this] { FillSequences(); });
    QObject::connect(Item<QPushButton>(kNew), &QPushButton::clicked, this, [this] { OnNew(); });
    FillSequences();
    return true;
}

// May run again after a rescan, since sizes already listed are skipped. Existing rows and the
// selection among them are not rebuilt.
void CSelectSequenceDialog::AddResolutionRows()
{
    if (m_pCatalog == nullptr)
        return;
    auto* rows = Item<QListWidget>(kResolutions);
    for (const auto& sequence : m_pCatalog->GetSequences()) {
        const uint32_t key = sequence->m_bAdjustToScreen ? 0 : ResolutionKey(sequence->m_nWidth, sequence->m_nHeight);
        bool known = false;
        int after = -1;
        for (int i = 0; i < rows->count(); ++i) {
            const uint32_t rowKey = rows->item(i)->data(kKeyRole).toUInt();
            if (rowKey == key)
                known = true;
            // after ends as the last row narrower than the sequence. With rows 1280 and 1920, a
            // width of 1600 leaves after at 0 and the new row goes in at 1; with no narrower row,
            // after stays -1 and the new row becomes the first.
            if (static_cast<int32_t>(rowKey >> 16) < sequence->m_nWidth)
                after = i;
        }
        if (known || (m_pMonitor == nullptr && key != 0))
            continue;
        // Made without a list, because the constructor that takes one would append the row at the
        // end. insertItem puts it in its place and gives the list ownership.
        auto* row = new QListWidgetItem(key == 0 ? Utf8ToQString(TranslateKey("lgLabel_All"))
                                                 : QString("%1x%2").arg(sequence->m_nWidth).arg(sequence->m_nHeight));
        row->setData(kKeyRole, key);
        rows->insertItem(after + 1, row);
    }
}

void CSelectSequenceDialog::FillSequences()
{
    auto* list = Item<CZTLListBox>(kSequences);
    list->RemoveAllItems();
    if (m_pCatalog == nullptr)
        return;
    const QListWidgetItem* row = Item<QListWidget>(kResolutions)->currentItem();
    // A list widget can have a current item that is not selected, so both are checked. Without a
    // selected row the key becomes 0xFFFFFFFF, which differs from the 0 of the "all" row.
    const bool rowSelected = row != nullptr && row->isSelected();
    const uint32_t selected = rowSelected ? row->data(kKeyRole).toUInt() : 0xFFFFFFFFu;
    int64_t order = 0;
    for (const auto& sequence : m_pCatalog->GetSequences()) {
        // What "all" and no selection mean depends on the monitor. With a monitor, no selected row
        // lists everything, and the "all" row just the sequences that adjust to the screen.
        // Without one it is the other way round: "all" lists everything, and no selection leaves
        // the adjusting ones.
        bool listed = false;
        if (m_pMonitor != nullptr && !rowSelected)
            listed = true;
        else if (sequence->m_nWidth == static_cast<int32_t>(selected >> 16) &&
                 sequence->m_nHeight == static_cast<int32_t>(selected & 0xFFFFu))
            listed = true;
        // One that adjusts to the screen fits every resolution, and is what "All" stands for.
        else if (sequence->m_bAdjustToScreen)
            listed = true;
        else if (m_pMonitor == nullptr)
            listed = selected == 0;
        // order counts only the listed sequences and serves as the sort key, which keeps the
        // catalogue's order in the list.
        if (listed)
            list->AddItem(new CSequenceListItem(sequence.get(), order++));
    }
    list->viewport()->update();
}

// With no sequence selected, OK does nothing and the dialog stays open. The result is stored
// before EndDialog because SelectSequence reads it once DoModal returns.
void CSelectSequenceDialog::OnOK()
{
    auto* list = Item<CZTLListBox>(kSequences);
    auto* item = dynamic_cast<CSequenceListItem*>(list->GetItem(list->GetCurSel()));
    if (item == nullptr)
        return;
    m_pResult = item->GetSequence();
    EndDialog(IDOK);
}

void CSelectSequenceDialog::OnNew()
{
    // The editor runs a modal loop of its own, during which this dialog can be destroyed. The
    // QPointer is then null, and it has to be tested before m_pCatalog or any other member is
    // read.
    const QPointer<CSelectSequenceDialog> self(this);
    RunNewSequenceEditor(m_pComm, m_pCatalog, m_nSelection);
    if (self.isNull() || m_pCatalog == nullptr)
        return;
    // What the editor saved is offered at once, under its resolution or "All".
    m_pCatalog->RescanSequences();
    AddResolutionRows();
    FillSequences();
}

CSelectThemeDialog::CSelectThemeDialog(CResultMonitorCatalog* catalog, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pCatalog(catalog)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSelectThemeDialog);
        return true;
    }();
    (void)registered;
}

bool CSelectThemeDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (g_pUITheme != nullptr)
        Item<QWidget>(kTitle)->setFont(g_pUITheme->m_pFontBold);
    SetControlText(Item<QWidget>(kTitle), Utf8ToQString(TranslateKey("lgLabel_Select_a_Theme")));
    SetControlText(Item<QWidget>(kSubtitle), Utf8ToQString(TranslateKey("lgLabel_Select_a_Theme_Extra")));
    TranslateDesignerTexts(*this);
    if (m_pCatalog == nullptr)
        return true;
    // Without a catalogue the list stays empty, and OnOK then has nothing to accept, which leaves
    // Cancel as the way out.
    m_pCatalog->RescanThemes();
    auto* list = Item<CZTLListBox>(kThemes);
    int64_t order = 0;
    for (const auto& theme : m_pCatalog->GetThemes())
        list->AddItem(new CThemeListItem(theme.get(), order++));
    return true;
}

void CSelectThemeDialog::OnOK()
{
    auto* list = Item<CZTLListBox>(kThemes);
    auto* item = dynamic_cast<CThemeListItem*>(list->GetItem(list->GetCurSel()));
    if (item == nullptr)
        return;
    m_pResult = item->GetTheme();
    EndDialog(IDOK);
}

const CAvailableSequence* SelectSequence(CResultMonitorCatalog* catalog, CRMComm* comm, CMonitorInfo* monitor,
                                         int32_t selection, QWidget* parent)
{
    CSelectSequenceDialog dialog(catalog, comm, monitor, selection, parent);
    // The entry belongs to the catalogue and not to the dialog, so the pointer is still good after
    // the dialog goes out of scope here. The caller must not delete it.
    return dialog.DoModal() == IDOK ? dialog.GetResult() : nullptr;
}

const CAvailableTheme* SelectTheme(CResultMonitorCatalog* catalog, QWidget* parent)
{
    CSelectThemeDialog dialog(catalog, parent);
    return dialog.DoModal() == IDOK ? dialog.GetResult() : nullptr;
}

}  // namespace ravelo
