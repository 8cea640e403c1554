/*
 * Edits the texts of a label as rows of a list, which serves as the working copy until Apply
 * rebuilds the label from it. InitList fills the rows from the label, so SetControl has to come
 * first. A change of selection reaches ShowSelectedRow through the list's callback, and the edits
 * below the list write back into the selected row. On the full page, a row that shows a view also
 * opens that view; its columns arrive in OnViewOpened, which fills the column list and may set the
 * row's key.
 */
#include "Libraries/ResultMonitor/LabelTextPage.h"

#include <functional>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ResultLabel.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8ListCtrl.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// The text list, telling its page about every change of a row's state.
class CTextList : public CUTF8ListCtrl {
public:
    using CUTF8ListCtrl::CUTF8ListCtrl;
    // Empty until InitList sets it, so filling the list and selecting its first row call nothing.
    std::function<void()> m_onChanged;

protected:
    void NotifyItemChanged(int, unsigned, unsigned) override
    {
        if (m_onChanged)
            m_onChanged();
    }
};

// The type's caption for the first column. A type other than these two gives an empty caption,
// while the row's item data still keeps its number.
std::string TypeCaption(int type)
{
    if (type == CResultLabel::kFixedText)
        return TranslateKey("lgLabel_UserText");
    if (type == CResultLabel::kViewText)
        return TranslateKey("lgLabel_Template");
    return std::string();
}

// The list must be created as CTextList, since InitList casts it to that type without a check.
QWidget* TextList(CZTLDialog& d)
{
    auto* list = DialogControl<CTextList>(d, CLabelTextListPage::kList);
    list->setMinimumSize(420, 150);
    return list;
}

void BuildLabelTextPage(CZTLDialog& d)
{
    using Page = CLabelTextPage;
    auto* column = new QVBoxLayout(&d);
    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(general);
    // The list spans all four grid columns; the type, its label and the two buttons share the row
    // below it.
    grid->addWidget(TextList(d), 0, 0, 1, 4);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Type:"), 1, 0);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, Page::kType), 1, 1);
    grid->addWidget(DialogControl<CUTF8Button>(d, Page::kAdd, "lgButton_Add"), 1, 2);
    grid->addWidget(DialogControl<CUTF8Button>(d, Page::kRemove, "lgButton_Remove"), 1, 3);
    grid->setColumnStretch(1, 1);
    column->addWidget(general);

    auto* text = new QGroupBox(QStringLiteral("lgLabel_Text"), &d);
    grid = new QGridLayout(text);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Text:", DialogControl<CUTF8Edit>(d, Page::kText));
    column->addWidget(text);

    auto* view = new QGroupBox(QStringLiteral("lgLabel_Template"), &d);
    grid = new QGridLayout(view);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Select_Template:", DialogControl<CUTF8ComboBox>(d, Page::kViews));
    pagelayout::AddRow(d, grid, 1, "lgLabel_Column:", DialogControl<CUTF8ComboBox>(d, Page::kColumns));
    column->addWidget(view);
    column->addStretch(1);
}

// Even the smaller page needs a list under kList and an edit under kText, because the shared
// InitList uses both.
void BuildSimpleLabelTextPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* box = new QVBoxLayout(general);
    box->addWidget(TextList(d));
    column->addWidget(general);
    auto* text = new QGroupBox(QStringLiteral("lgLabel_Text"), &d);
    auto* grid = new QGridLayout(text);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Text:", DialogControl<CUTF8Edit>(d, CLabelTextListPage::kText));
    column->addWidget(text);
    column->addStretch(1);
}

}  // namespace

// ---- the shared list ----

std::string CLabelTextListPage::GetCaption() { return TranslateKey("lgLabel_Text"); }

// Must run before OnInitDialog, as InitList takes the rows from this label. The name check guards
// the static_cast, which does not test the type itself.
void CLabelTextListPage::SetControl(CResultControl* control)
{
    m_pLabel =
        control != nullptr && control->GetElementName() == "label" ? static_cast<CResultLabel*>(control) : nullptr;
}

CUTF8ListCtrl* CLabelTextListPage::List() const { return PageItem<CUTF8ListCtrl>(*this, kList); }

int CLabelTextListPage::SelectedRow() const { return List()->GetNextSelectedItem(-1); }

// Adds a row at the end. The name and key are stored twice, raw and translated: Apply and the view
// lookup read the raw columns, the user sees the translated ones. The type is kept as item data,
// so its caption is never parsed.
void CLabelTextListPage::AppendRow(int type, const std::string& name, const std::string& key, int32_t row)
{
    CUTF8ListCtrl* list = List();
    const int item = list->InsertItemUTF8(list->GetItemCount(), TypeCaption(type).c_str(), -1);
    list->SetItemData(item, type);
    list->SetItemTextUTF8(item, kNameColumn, name.c_str());
    list->SetItemTextUTF8(item, kKeyColumn, key.c_str());
    list->SetItemTextUTF8(item, kNameShown, TranslateKey(name).c_str());
    list->SetItemTextUTF8(item, kKeyShown, TranslateKey(key).c_str());
    list->SetItemTextUTF8(item, kRowColumn, std::to_string(row).c_str());
}

void CLabelTextListPage::InitList()
{
    auto* list = static_cast<CTextList*>(List());
    // In the order of EColumn, as the loop's index becomes the column number. Width 0 hides the
    // raw name, the raw key and the view row, which are there for the code to read back.
    const struct {
        const char* heading;
        int width;
    } columns[] = {
        {"lgHeader_Type", 100}, {"lgHeader_Info", 0}, {"lgHeader_Extra_Info", 0}, {"", 120}, {"", 120}, {"", 0}};
    int index = 0;
    for (const auto& c : columns) {
        const std::string heading = *c.heading != '\0' ? TranslateKey(c.heading) : std::string();
        list->InsertColumnUTF8(index, heading.c_str(), LVCFMT_LEFT, c.width, index);
        ++index;
    }
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_INFOTIP |
                           LVS_EX_DOUBLEBUFFER);
    if (m_pLabel != nullptr)
        for (const auto& text : m_pLabel->GetTexts())
            // A fixed text's row is -1; its row is never used, so it is kept as 0.
            AppendRow(text->GetType(), text->GetName(), text->GetColumn(), text->IsViewText() ? text->GetRow() : 0);
    // The first row is selected before the callback is set, so the page has to call
    // ShowSelectedRow itself after InitList.
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->m_onChanged = [this] { ShowSelectedRow(); };

    auto* edit = PageItem<QLineEdit>(*this, kText);
    // Qt emits textEdited for the user's typing and not for setText, so showing another row's text
    // does not write into that row.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const int row = SelectedRow();
        if (row < 0)
            return;
        // Typed words go into both columns as they are; the translation made in AppendRow is not
        // repeated here.
        List()->SetItemText(row, kNameColumn, typed);
        List()->SetItemText(row, kNameShown, typed);
    });
}

void CLabelTextListPage::Apply()
{
    if (m_pLabel == nullptr)
        return;
    // The label's texts can be dropped first because the list holds all that is needed to make
    // them again. This relies on InitList having copied them; the order of the rows becomes the
    // order of the texts.
    m_pLabel->ClearTexts();
    CUTF8ListCtrl* list = List();
    for (int item = 0; item < list->GetItemCount(); ++item)
        m_pLabel->AddText(static_cast<uint8_t>(list->GetItemData(item)), list->GetItemTextUTF8(item, kNameColumn),
                          list->GetItemTextUTF8(item, kKeyColumn),
                          LeadingNumber(list->GetItemTextUTF8(item, kRowColumn)));
}

// ---- the full page ----

CLabelTextPage::CLabelTextPage(QWidget* parent) : CLabelTextListPage(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildLabelTextPage);
        return true;
    }();
    (void)registered;
}

CLabelTextPage::~CLabelTextPage()
{
    // The list's notifications stop before the page's members go.
    if (auto* list = static_cast<CTextList*>(List()))
        list->m_onChanged = nullptr;
}

// These keys are at once the names stored in the label, the names asked of GetView and,
// translated, the entries of the view list. A position in this vector is the same position in that
// list.
const std::vector<std::string>& CLabelTextPage::GetViewNames()
{
    static const std::vector<std::string> names = {"lgView_Info",           "lgView_RunInfo",      "lgView_RaceResults",
                                                   "lgView_QualifyResults", "lgView_MergeResults", "lgView_Practice",
                                                   "lgView_PracticeInfo"};
    return names;
}

bool CLabelTextPage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    auto* type = PageItem<CUTF8ComboBox>(*this, kType);
    // OnAdd uses the position in this list as the type of the new row, so the order of these two
    // entries matters.
    type->AddStringUTF8(TranslateKey("lgLabel_Text").c_str());
    type->AddStringUTF8(TranslateKey("lgLabel_Template").c_str());
    type->SetCurSel(0);
    auto* views = PageItem<CUTF8ComboBox>(*this, kViews);
    for (const std::string& name : GetViewNames())
        views->AddStringUTF8(TranslateKey(name).c_str());
    views->SetCurSel(-1);
    // The fields start disabled, and ShowSelectedRow enables those that fit the row. With an empty
    // list they stay disabled.
    views->setEnabled(false);
    PageItem(*this, kText)->setEnabled(false);
    PageItem(*this, kColumns)->setEnabled(false);

    connect(PageItem<CUTF8Button>(*this, kAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(PageItem<CUTF8Button>(*this, kRemove), &QPushButton::clicked, this, [this] { OnRemove(); });
    // Qt emits activated for a choice by the user and not for one made by code, so ShowSelectedRow
    // can set these lists without writing to the row.
    connect(views, QOverload<int>::of(&QComboBox::activated), this, [this] { OnViewSelected(); });
    connect(PageItem<CUTF8ComboBox>(*this, kColumns), QOverload<int>::of(&QComboBox::activated), this,
            [this] { OnColumnSelected(); });
    InitList();
    // InitList selected its row before the callback was in place, so the first row is shown by
    // hand.
    ShowSelectedRow();
    return true;
}

void CLabelTextPage::ShowSelectedRow()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const bool isView = List()->GetItemData(row) == CResultLabel::kViewText;
    // This only mirrors the row. No signal of the type list is connected: its choice takes effect
    // when OnAdd reads it, and does not change an existing row.
    PageItem<CUTF8ComboBox>(*this, kType)->SetCurSel(isView ? 1 : 0);
    auto* views = PageItem<CUTF8ComboBox>(*this, kViews);
    auto* edit = PageItem<QLineEdit>(*this, kText);
    const std::string name = List()->GetItemTextUTF8(row, kNameColumn);
    if (isView) {
        const auto& names = GetViewNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                views->SetCurSel(static_cast<int>(i));
                break;
            }
        // Runs after the view list has been set, because the view to open is taken from that
        // list's selection.
        OpenSelectedView();
        edit->setEnabled(false);
        views->setEnabled(true);
    } else {
        edit->setText(Utf8ToQString(name));
        edit->setEnabled(true);
        views->setEnabled(false);
    }
    PageItem(*this, kColumns)->setEnabled(isView);
}

// Asks for the view chosen in the list and attaches the page as its observer. It does nothing
// without a label, a selected row of the view type, a chosen view or a comm object. The columns
// are filled in OnViewOpened.
void CLabelTextPage::OpenSelectedView()
{
    const int row = SelectedRow();
    const int view = PageItem<CUTF8ComboBox>(*this, kViews)->GetCurSel();
    if (m_pLabel == nullptr || row < 0 || List()->GetItemData(row) != CResultLabel::kViewText || view < 0)
        return;
    auto* comm = m_pLabel->GetComm();
    if (comm == nullptr)
        return;
    CParameters parameters;
    // A merge id goes before the run id, and -1 means there is none: merge id 5 with run id 12
    // asks for 5, merge id -1 with run id 12 asks for 12.
    parameters.SetInt("UniqueID", m_pLabel->GetMergeId() != -1 ? m_pLabel->GetMergeId() : m_pLabel->GetRunId());
    m_pView = comm->GetView(GetViewNames()[static_cast<size_t>(view)], false, parameters, 0);
    AttachView(m_pView);
}

void CLabelTextPage::OnViewOpened(CTTView& view)
{
    const int row = SelectedRow();
    // The key is read from the row selected now, when the view reports, and not from the one
    // selected when it was requested.
    const std::string key = row >= 0 ? List()->GetItemTextUTF8(row, kKeyColumn) : std::string();
    auto* columns = PageItem<CUTF8ComboBox>(*this, kColumns);
    columns->clear();
    // Cleared and filled in step with the combo box, so that entry i of the box has its key at
    // m_columnKeys[i].
    m_columnKeys.clear();
    for (int i = 0; i < view.GetColumnCount(); ++i) {
        const CTTColumn* column = view.GetColumn(i);
        columns->AddStringUTF8(column->GetCaption().c_str());
        m_columnKeys.push_back(column->GetKey());
        if (column->GetKey() == key)
            columns->SetCurSel(i);
    }
    // With no column selected after the loop, the first one is taken. Selecting it in code emits
    // no activated signal, so OnColumnSelected is called directly to store its key in the row.
    if (columns->GetCurSel() < 0 && columns->GetCount() > 0) {
        columns->SetCurSel(0);
        OnColumnSelected();
    }
}

void CLabelTextPage::OnViewDeleted(CTTView& view)
{
    // A view opened earlier may go after a newer one has taken its place; the newer pointer must
    // then stay.
    if (m_pView == &view)
        m_pView = nullptr;
}

// Stores the view's name in the row first and then opens the view. The row keeps its old column
// key for now, so OnViewOpened can find the same column again if the new view has it.
void CLabelTextPage::OnViewSelected()
{
    const int row = SelectedRow();
    const int view = PageItem<CUTF8ComboBox>(*this, kViews)->GetCurSel();
    if (row >= 0 && view >= 0) {
        const std::string& name = GetViewNames()[static_cast<size_t>(view)];
        List()->SetItemTextUTF8(row, kNameColumn, name.c_str());
        List()->SetItemTextUTF8(row, kNameShown, TranslateKey(name).c_str());
    }
    OpenSelectedView();
}

void CLabelTextPage::OnColumnSelected()
{
    const int row = SelectedRow();
    const int column = PageItem<CUTF8ComboBox>(*this, kColumns)->GetCurSel();
    // The index is checked against the keys and not just for -1, because it is used on
    // m_columnKeys and not on the box.
    if (row < 0 || column < 0 || column >= static_cast<int>(m_columnKeys.size()))
        return;
    const std::string& key = m_columnKeys[static_cast<size_t>(column)];
    List()->SetItemTextUTF8(row, kKeyColumn, key.c_str());
    List()->SetItemTextUTF8(row, kKeyShown, TranslateKey(key).c_str());
}

void CLabelTextPage::OnAdd()
{
    auto* type = PageItem<CUTF8ComboBox>(*this, kType);
    // With nothing chosen the new row gets type 0, the first entry of the type list.
    const int kind = type->GetCurSel() < 0 ? 0 : type->GetCurSel();
    CUTF8ListCtrl* list = List();
    const int previous = SelectedRow();
    AppendRow(kind, "", "", 0);
    // AppendRow inserts at the end, so the new row is the last: with three rows before, its index
    // is 3.
    const int added = list->GetItemCount() - 1;
    // The new row's key columns were filled with the translation of nothing.
    list->SetItemTextUTF8(added, kNameShown, "");
    list->SetItemTextUTF8(added, kKeyShown, "");
    // SelectedRow returns the first selected row. Were the old one above left selected, it would
    // still be found instead of the new one.
    if (previous >= 0)
        list->SetItemState(previous, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetItemState(added, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ShowSelectedRow();
    type->setFocus();
}

void CLabelTextPage::OnRemove()
{
    const int row = SelectedRow();
    if (row >= 0)
        List()->DeleteItem(row);
    // If the deletion leaves no row selected, this returns at once.
    ShowSelectedRow();
}

// ---- the simple page ----

CSimpleLabelTextPage::CSimpleLabelTextPage(QWidget* parent) : CLabelTextListPage(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSimpleLabelTextPage);
        return true;
    }();
    (void)registered;
}

// The order matters: the edit is disabled first, InitList selects a row, and ShowSelectedRow then
// enables the edit if that row is a fixed text.
bool CSimpleLabelTextPage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    PageItem(*this, kText)->setEnabled(false);
    InitList();
    ShowSelectedRow();
    return true;
}

// Only a fixed text can be edited here. For a view row the edit keeps its previous words and is
// just disabled, so the view's name cannot be typed over.
void CSimpleLabelTextPage::ShowSelectedRow()
{
    const int row = SelectedRow();
    auto* edit = PageItem<QLineEdit>(*this, kText);
    if (row < 0)
        return;
    const bool isFixed = List()->GetItemData(row) == CResultLabel::kFixedText;
    if (isFixed)
        edit->setText(Utf8ToQString(List()->GetItemTextUTF8(row, kNameColumn)));
    edit->setEnabled(isFixed);
}

}  // namespace ravelo
