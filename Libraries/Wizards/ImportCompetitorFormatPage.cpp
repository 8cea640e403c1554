/*
 * Builds the competitor import's column page and selection page, the rows list both show, and the
 * small dialog that names a new template. Sixteen columns run through everything in the order of
 * ImportPageColumns: labels, combo boxes, list columns and the keys of the import's column map
 * share one index. The column page loads its combos from the import on Activate, previews what
 * they choose, and writes them back in Validate. The selection page then shows the same rows
 * through that stored map, flips their import flags and hands over to CreateCompetitors. The lists
 * keep no row text, so a change to the rows, the combos or the flags has to be followed by a
 * redraw.
 */
#include "Libraries/Wizards/ImportCompetitorFormatPage.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "Libraries/Wizards/ImportCompetitor.h"
#include "Libraries/Wizards/ImportTemplate.h"
#include "Libraries/Wizards/WizardMessages.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseField.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr int kColumnWidth = 80;
// The preview has this many lines whatever the file holds; lines past the last row stay blank
// because NotifyGetDispInfo leaves them unfilled.
constexpr int kPreviewRows = 4;
// The field type given to GetFieldCount and GetField for the custom fields behind columns 8 to 15.
constexpr int kCustomFieldType = 3;
// A COLORREF holds blue, green, red from the high byte down, so 0xD99117 is red 23, green 145,
// blue 217: a blue, not an orange.
constexpr COLORREF kDataText = 0xD99117;
constexpr COLORREF kSilver = 0xC0C0C0;
constexpr COLORREF kHeaderBackground = 0xE6E6E6;

// The combo boxes' labels, beside the combo of the same place in ImportPageColumns.
constexpr const char* kLabels[16] = {"lgHeader_No:",         "lgLabel_First_Name:",     "lgLabel_Last_Name:",
                                     "lgLabel_Class:",       "lgHeader_Car_RegNumber:", "lgHeader_Driver_RegNumber:",
                                     "lgLabel_Transponder:", "lgLabel_2ndTransponder:", "lgLabel_Additional1:",
                                     "lgLabel_Additional2:", "lgLabel_Additional3:",    "lgLabel_Additional4:",
                                     "lgLabel_Additional5:", "lgLabel_Additional6:",    "lgLabel_Additional7:",
                                     "lgLabel_Additional8:"};
// The first eight list titles; the last eight are the custom fields' names.
constexpr const char* kTitles[8] = {"lgHeader_No",         "lgLabel_First_Name",     "lgLabel_Last_Name",
                                    "lgLabel_Class",       "lgHeader_Car_RegNumber", "lgHeader_Driver_RegNumber",
                                    "lgLabel_Transponder", "lgLabel_2ndTransponder"};

// Two blocks of eight label and combo pairs stand side by side. OnInitDialog finds the controls
// again by id, so the ids must run on without a gap from kFirstLabelId and kFirstComboId.
void BuildFormat(CZTLDialog& d)
{
    using P = CImportCompetitorFormatPage;
    auto* column = new QVBoxLayout(&d);
    auto* grid = new QGridLayout();
    for (int i = 0; i < 16; ++i) {
        // For i = 10 the row is 2 and the side is 2: the label goes to grid column 2 and its
        // combo, id 1111, to grid column 3.
        const int row = i % 8;
        const int side = (i / 8) * 2;
        grid->addWidget(DialogControl<CUTF8Static>(d, P::kFirstLabelId + i, kLabels[i]), row, side);
        auto* combo = DialogControl<QComboBox>(d, P::kFirstComboId + i);
        combo->setMinimumWidth(150);
        // The entries carry text from the file; with this policy a long field does not widen the
        // combo and with it the page.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        grid->addWidget(combo, row, side + 1);
    }
    // Grid columns 1 and 3 hold the combos, so they take the spare width and the labels keep
    // theirs.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(DialogControl<QCheckBox>(d, P::kSkipFirstRowId, "lgButton_Skip_First_Row"));
    buttons->addStretch(1);
    buttons->addWidget(DialogControl<QPushButton>(d, P::kTemplateButtonId, "lgButton_Template"));
    column->addLayout(buttons);
    auto* preview = DialogControl<CImportRowsListCtrl>(d, P::kPreviewId);
    preview->setMinimumHeight(130);
    column->addWidget(preview, 1);
}

// The list is created here without columns or rows; the page's OnInitDialog binds it and Activate
// sets its row count.
void BuildCreate(CZTLDialog& d)
{
    using P = CImportCompetitorCreatePage;
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Select_Competitors:"));
    auto* list = DialogControl<CImportRowsListCtrl>(d, P::kListId);
    list->setMinimumSize(560, 220);
    column->addWidget(list, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(DialogControl<QPushButton>(d, P::kSelectAllId, "lgButton_Select_All"));
    buttons->addWidget(DialogControl<QPushButton>(d, P::kDeselectAllId, "lgButton_Deselect_All"));
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void BuildSave(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name:"));
    auto* name = DialogControl<QLineEdit>(d, CImportCompetitorSaveDialog::kNameId);
    name->setMinimumWidth(240);
    row->addWidget(name, 1);
    column->addLayout(row);
    column->addLayout(DialogOkCancel(d));
}

// Initialised for its side effect: the comma expression registers the three templates during
// static initialisation, before a page or dialog can ask for its template id.
const bool kRegistered = (RegisterDialogTemplate(CImportCompetitorFormatPage::kTemplateId, BuildFormat),
                          RegisterDialogTemplate(CImportCompetitorCreatePage::kTemplateId, BuildCreate),
                          RegisterDialogTemplate(CImportCompetitorSaveDialog::kTemplateId, BuildSave), true);

// A box, and a box with a tick, 16 x 16 each on magenta.
QImage TickPictures()
{
    // The format has no alpha channel, so the magenta ground marks the transparent pixels. It must
    // stay the colour passed to CImageList::Create in the selection page.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter painter(&strip);
    for (int i = 0; i < 2; ++i) {
        painter.fillRect(16 * i + 2, 2, 12, 12, Qt::white);
        painter.setPen(QColor(96, 96, 96));
        // An outline drawn with a one pixel pen covers one pixel more than its size, so 11 here
        // matches the 12 pixel white square.
        painter.drawRect(16 * i + 2, 2, 11, 11);
    }
    // The tick lies at x 20 to 28, inside the second picture (16 to 31). Picture 0 stays an empty
    // box, and NotifyGetDispInfo relies on that order.
    painter.setPen(QPen(QColor(0, 128, 0), 2));
    painter.drawLine(20, 8, 23, 11);
    painter.drawLine(23, 11, 28, 4);
    return strip;
}

}  // namespace

// The strings are the keys for GetColumn and SetColumn on the import and on templates. A change of
// order here needs the same change in kLabels and kTitles, and places 8 to 15 must stay the
// additional ones, since the code maps them to custom fields 0 to 7.
const std::array<const char*, 16>& ImportPageColumns()
{
    static const std::array<const char*, 16> columns = {
        "No",           "FirstName",    "LastName",    "Class",       "CarRegistration", "DriverRegistration",
        "Transponder1", "Transponder2", "Additional1", "Additional2", "Additional3",     "Additional4",
        "Additional5",  "Additional6",  "Additional7", "Additional8"};
    return columns;
}

// --- The rows list -----------------------------------------------------------------------------

CImportRowsListCtrl::CImportRowsListCtrl(QWidget* parent) : CUTF8ListCtrl(parent)
{
    // With owner data the control asks NotifyGetDispInfo for a cell's content when it draws it;
    // only the row count is stored, through SetItemCount.
    SetOwnerData(true);
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_HEADERDRAGDROP);
}

// Nothing is copied: the import and the combo array must live as long as the list uses them. The
// selection list passes no combos, as it reads the import's own map.
void CImportRowsListCtrl::Bind(CImportCompetitor* import, bool preview, const std::array<QComboBox*, 16>* combos)
{
    m_pImport = import;
    m_preview = preview;
    m_pCombos = combos;
}

void CImportRowsListCtrl::SetColumns(CRMComm* comm)
{
    // Emptied first because the method runs again on later visits to a page; DeleteColumn
    // returning false ends the loop.
    while (DeleteColumn(0)) {
    }
    // Sixteen columns are inserted even when there are fewer custom fields, since the index is
    // also the place in ImportPageColumns. With three custom fields, columns 8 to 10 get their
    // names and 11 to 15 an empty title.
    for (int k = 0; k < 16; ++k) {
        std::string title;
        if (k < 8) {
            title = TranslateKey(kTitles[k]);
        } else if (comm != nullptr && k - 8 < comm->GetFieldCount(kCustomFieldType)) {
            if (const CBaseField* field = comm->GetField(kCustomFieldType, static_cast<uint32_t>(k - 8)))
                title = field->m_firstText;
        }
        InsertColumnUTF8(k, title.c_str(), LVCFMT_LEFT, kColumnWidth, k);
    }
}

void CImportRowsListCtrl::OnLButtonUp(const QPoint& point)
{
    // The base class comes first so that the selection has already moved to the clicked row; the
    // callback toggles whatever is selected at that moment. A release below the last row gives no
    // hit and toggles nothing.
    CUTF8ListCtrl::OnLButtonUp(point);
    if (onRowClick && HitTest(point) >= 0)
        onRowClick();
}

void CImportRowsListCtrl::NotifyRClick()
{
    if (onRightClick)
        onRightClick();
}

// Returns the zero-based field of the file behind a list column, or a negative value when there is
// none.
int CImportRowsListCtrl::FieldOf(int column) const
{
    if (column < 0 || column >= 16 || m_pImport == nullptr)
        return -1;
    // Entry 0 of a combo means no field, so the field is the entry less one: entry 3 reads field
    // 2, entry 0 gives -1. The preview thus follows the combos before Validate has stored
    // anything.
    if (m_preview)
        return m_pCombos != nullptr ? (*m_pCombos)[static_cast<size_t>(column)]->currentIndex() - 1 : -1;
    return m_pImport->GetColumn(ImportPageColumns()[static_cast<size_t>(column)]);
}

// Fills one cell on demand. The row check also covers the preview, whose four lines can outnumber
// the rows read.
bool CImportRowsListCtrl::NotifyGetDispInfo(LVITEMW& item) const
{
    if (m_pImport == nullptr || item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_pImport->Rows().size())
        return true;
    const ImportRow& row = *m_pImport->Rows()[static_cast<size_t>(item.iItem)];
    item.pszText = QString::fromStdString(row.GetField(FieldOf(item.iSubItem)));
    // Picture 1 is the ticked box and 0 the empty one; -1 leaves the preview without pictures.
    item.iImage = m_preview ? -1 : (row.import != 0 ? 1 : 0);
    return true;
}

int CImportRowsListCtrl::NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const
{
    // The two early returns ask the control for the next finer stage. Without them the call for a
    // cell, where the colours are set, would not come.
    if (draw.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw.dwDrawStage == CDDS_ITEMPREPAINT)
        return CDRF_NOTIFYSUBITEMDRAW;
    if (m_pImport == nullptr || draw.dwItemSpec < 0 || static_cast<size_t>(draw.dwItemSpec) >= m_pImport->Rows().size())
        return CDRF_DODEFAULT;
    // When the file's first row holds headings, row 0 is drawn apart from the data, here and in
    // the preview.
    const bool header = m_pImport->m_hasHeader != 0 && draw.dwItemSpec == 0;
    if (m_preview) {
        if (header) {
            draw.clrText = 0;
            draw.clrTextBk = kSilver;
        } else {
            draw.clrText = kDataText;
        }
    } else if (header) {
        draw.clrText = kSilver;
        draw.clrTextBk = kHeaderBackground;
    } else {
        // Black for a row to be imported, silver for one left out, so the text colour repeats what
        // the tick says.
        draw.clrText = m_pImport->Rows()[static_cast<size_t>(draw.dwItemSpec)]->import != 0 ? 0 : kSilver;
    }
    return CDRF_DODEFAULT;
}

// Sorts the import's rows themselves, not just the view, so row numbers in the list still match
// places in Rows(). The preview takes no sorting.
void CImportRowsListCtrl::NotifyColumnClick(int column)
{
    if (m_preview || m_pImport == nullptr || column < 0 || column >= 16)
        return;
    // A second click on the same column reverses the order and another column starts ascending:
    // clicks on 2, 2, 5 give ascending, descending, ascending.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    m_pImport->SortRows(ImportPageColumns()[static_cast<size_t>(column)], m_ascending);
    SetSortState(column, m_ascending);
    RedrawItems(0, GetItemCount() - 1);
}

// --- The column page ---------------------------------------------------------------------------

CImportCompetitorFormatPage::CImportCompetitorFormatPage(CBaseModule* module, CWFComm* fileComm, CRMComm* comm,
                                                         CImportCompetitor& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent),
      m_pModule(module),
      m_pFileComm(fileComm),
      m_pComm(comm),
      m_import(import)
{
    (void)kRegistered;
}

// Defined here because the header only declares CImportTemplateList, and the unique_ptr needs the
// complete type to delete it.
CImportCompetitorFormatPage::~CImportCompetitorFormatPage() = default;

// Runs before the first Activate and sets up what that relies on: the combo pointers, the bound
// preview and the template list, none of which is checked for null later.
bool CImportCompetitorFormatPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    for (int i = 0; i < 16; ++i) {
        m_combos[static_cast<size_t>(i)] = GetDlgItem<QComboBox>(kFirstComboId + i);
        // The activated signal comes from a user's choice, not from setCurrentIndex. Code that
        // sets the combos itself has to call RefreshPreview.
        QObject::connect(m_combos[static_cast<size_t>(i)], &QComboBox::activated, this, [this] { RefreshPreview(); });
    }
    // The additional columns take the custom fields' names.
    const int custom = m_pComm != nullptr ? std::min(8, m_pComm->GetFieldCount(kCustomFieldType)) : 0;
    // With fewer than eight custom fields the remaining labels keep their general text; a field
    // with an empty name blanks its label instead of showing a lone colon.
    for (int n = 0; n < custom; ++n)
        if (const CBaseField* field = m_pComm->GetField(kCustomFieldType, static_cast<uint32_t>(n)))
            GetDlgItem<CUTF8Static>(kFirstLabelId + 8 + n)
                ->setText(QString::fromStdString(field->m_firstText.empty() ? "" : field->m_firstText + ":"));
    m_preview = GetDlgItem<CImportRowsListCtrl>(kPreviewId);
    // The combo array is filled by now; FieldOf dereferences its entries as soon as the preview
    // asks for a cell.
    m_preview->Bind(&m_import, true, &m_combos);
    m_preview->SetItemCount(kPreviewRows);
    auto* skip = GetDlgItem<QCheckBox>(kSkipFirstRowId);
    // The clicked signal does not fire for setChecked, so Activate can show the stored flag
    // without writing it back.
    QObject::connect(skip, &QCheckBox::clicked, this, [this](bool checked) {
        m_import.m_hasHeader = checked ? 1 : 0;
        RefreshPreview();
    });
    QObject::connect(GetDlgItem<QPushButton>(kTemplateButtonId), &QPushButton::clicked, this,
                     [this] { OnTemplateButton(); });
    m_templates = std::make_unique<CImportTemplateList>(m_pFileComm, m_pComm);
    m_templates->RequestTemplates();
    return true;
}

// Passed over when the import has its columns assigned already; the map is then used as it stands
// and this page's Validate has nothing to add.
bool CImportCompetitorFormatPage::IsSkipped() { return m_import.m_columnsAssigned != 0; }

void CImportCompetitorFormatPage::Activate(bool active)
{
    if (!active)
        return;
    std::string last;
    if (m_pModule != nullptr)
        m_pModule->GetSetting(kLastTemplateSetting, last, "");
    for (CImportTemplate* t = m_templates->First(); t != nullptr && !last.empty(); t = m_templates->Next())
        if (t->GetName() == last) {
            ApplyTemplate(*t);
            break;
        }
    // The first row supplies the entries' texts, whether it holds headings or data. Without rows,
    // the combos offer nothing but the entry for no field.
    const std::vector<std::string> first =
        m_import.Rows().empty() ? std::vector<std::string>() : m_import.Rows().front()->fields;
    // Rebuilt on every arrival, since the user may have gone back and read another file with other
    // fields. A first row of "Nr" and "Name" gives the entries none, "1, Nr" and "2, Name".
    for (size_t i = 0; i < m_combos.size(); ++i) {
        QComboBox* combo = m_combos[i];
        combo->clear();
        combo->addItem(QString::fromStdString(TranslateKey("lgCombo_None")));
        for (size_t f = 0; f < first.size(); ++f)
            combo->addItem(QString::fromStdString(std::to_string(f + 1) + ", " + first[f]));
        // The map counts fields from 0 with -1 for none, the combo has none at 0, hence the 1
        // added: field 1 selects entry 2. A field the file does not have falls back to none.
        const int index = m_import.GetColumn(ImportPageColumns()[i]) + 1;
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
    }
    GetDlgItem<QCheckBox>(kSkipFirstRowId)->setChecked(m_import.m_hasHeader != 0);
    m_preview->SetColumns(m_pComm);
    RefreshPreview();
}

void CImportCompetitorFormatPage::RefreshPreview() { m_preview->RedrawItems(0, kPreviewRows - 1); }

// Writes all sixteen columns, so one set back to none overwrites an earlier assignment with -1. No
// column is compulsory here: the page lets the user on even with every combo at none.
bool CImportCompetitorFormatPage::Validate()
{
    for (size_t i = 0; i < m_combos.size(); ++i)
        m_import.SetColumn(ImportPageColumns()[i], m_combos[i]->currentIndex() - 1);
    return true;
}

// Moves the combos alone; the import's map follows in Validate. Callers refresh the preview
// afterwards.
void CImportCompetitorFormatPage::ApplyTemplate(const CImportTemplate& item)
{
    for (size_t i = 0; i < m_combos.size(); ++i) {
        const int index = item.GetColumn(ImportPageColumns()[i]) + 1;
        // A template made for a wider file may name a field this one lacks. Field 9 wants entry
        // 10; a file of five fields has six entries, so the column goes to none.
        m_combos[i]->setCurrentIndex(index < m_combos[i]->count() ? index : 0);
    }
    if (m_pModule != nullptr)
        m_pModule->SetSetting(kLastTemplateSetting, item.GetName());
}

// The reverse of ApplyTemplate, with -1 for none. It changes the object in memory; the caller
// still has to call SaveTemplate.
void CImportCompetitorFormatPage::FillTemplate(CImportTemplate& item) const
{
    for (size_t i = 0; i < m_combos.size(); ++i)
        item.SetColumn(ImportPageColumns()[i], m_combos[i]->currentIndex() - 1);
}

// Counts in the same First and Next order as OnTemplateButton, which is what ties a menu command
// to its template. The walk's position is kept in the list, so walks must not be nested. Gives
// null past the end.
CImportTemplate* CImportCompetitorFormatPage::TemplateAt(int index) const
{
    int at = 0;
    for (CImportTemplate* t = m_templates->First(); t != nullptr; t = m_templates->Next(), ++at)
        if (at == index)
            return t;
    return nullptr;
}

// Lists the templates under load, save and delete with the same offset i added to three base
// commands, so the offset alone identifies the template.
void CImportCompetitorFormatPage::OnTemplateButton()
{
    CZTLMenu menu;
    CZTLMenu* load = menu.AppendPopup(TranslateKey("lgMenu_Load").c_str());
    CZTLMenu* save = menu.AppendPopup(TranslateKey("lgMenu_Save").c_str());
    CZTLMenu* remove = menu.AppendPopup(TranslateKey("lgMenu_Delete").c_str());
    unsigned i = 0;
    for (CImportTemplate* t = m_templates->First(); t != nullptr; t = m_templates->Next(), ++i) {
        load->AppendItem(MF_STRING, kLoadCommand + i, t->GetName().c_str());
        save->AppendItem(MF_STRING, kSaveCommand + i, t->GetName().c_str());
        remove->AppendItem(MF_STRING, kDeleteCommand + i, t->GetName().c_str());
    }
    // After the loop i is the number of templates; with none, the save menu starts with its entry
    // for a new one and needs no separator.
    if (i > 0)
        save->AppendItem(MF_SEPARATOR, 0, nullptr);
    save->AppendItem(MF_STRING, kNewCommand, TranslateKey("lgMenu_New").c_str());
    OnMenuCommand(CDialogLib::PopupMenuHandler()(menu));
}

// The command's range picks the action: 33000 to 33999 load, 34000 new, 34001 to 34999 save, 35000
// to 35999 delete. Command 34003 saves over the template at index 2. A number outside the ranges,
// 0 for example, does nothing.
void CImportCompetitorFormatPage::OnMenuCommand(unsigned command)
{
    if (command >= kLoadCommand && command < kNewCommand) {
        if (CImportTemplate* t = TemplateAt(static_cast<int>(command - kLoadCommand)))
            ApplyTemplate(*t);
        RefreshPreview();
    } else if (command == kNewCommand) {
        CImportCompetitorSaveDialog dialog(this);
        if (dialog.DoModal() != IDOK)
            return;
        // A null result means the name was refused: the user is told and nothing is saved. The
        // save dialog does not check the name itself.
        CImportTemplate* made = m_templates->AddTemplate(dialog.m_name);
        if (made == nullptr) {
            Inform(this, "lgMsgGeneral_Invalid_Template_Name", "lgTitle_Save_Template");
            return;
        }
        // The new template has to take the combos' current fields before it is saved.
        FillTemplate(*made);
        m_templates->SaveTemplate(*made);
    } else if (command > kNewCommand && command < kDeleteCommand) {
        if (CImportTemplate* t = TemplateAt(static_cast<int>(command - kSaveCommand))) {
            FillTemplate(*t);
            m_templates->SaveTemplate(*t);
        }
        RefreshPreview();
    } else if (command >= kDeleteCommand && command < kDeleteCommand + 1000) {
        m_templates->DeleteTemplate(TemplateAt(static_cast<int>(command - kDeleteCommand)));
    }
}

std::string CImportCompetitorFormatPage::GetTitle() { return TranslateKey("lgLabel_Import_Competitor_Format"); }

std::string CImportCompetitorFormatPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Import_Competitor_Format_Special");
}

// --- The selection page ------------------------------------------------------------------------

CImportCompetitorCreatePage::CImportCompetitorCreatePage(CRMComm* comm, CImportCompetitor& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pComm(comm), m_import(import)
{
}

// Out of line for the same reason as the column page's: CImageList is complete here but only
// declared in the header.
CImportCompetitorCreatePage::~CImportCompetitorCreatePage() = default;

CImportRowsListCtrl* CImportCompetitorCreatePage::List() const { return GetDlgItem<CImportRowsListCtrl>(kListId); }

bool CImportCompetitorCreatePage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    CImportRowsListCtrl* list = List();
    list->Bind(&m_import, false, nullptr);
    list->SetColumns(m_pComm);
    // The page owns the pictures and the list gets a bare pointer, so they are kept in a member
    // and not in a local variable.
    m_images = std::make_unique<CImageList>();
    // A width of 16 cuts the 32 pixel strip into pictures 0 and 1.
    m_images->Create(TickPictures(), 16, RGB(255, 0, 255));
    list->SetImageList(m_images.get(), LVSIL_SMALL);
    QObject::connect(GetDlgItem<QPushButton>(kSelectAllId), &QPushButton::clicked, this, [this] { SetAll(1); });
    QObject::connect(GetDlgItem<QPushButton>(kDeselectAllId), &QPushButton::clicked, this, [this] { SetAll(0); });
    list->onRowClick = [this] { ToggleSelected(); };
    // Unlike a click, which flips the ticks, the menu sets the selected rows to one value. A menu
    // closed without a choice changes nothing.
    list->onRightClick = [this] {
        CZTLMenu menu;
        menu.AppendItem(MF_STRING, kSelectCommand, TranslateKey("lgMenu_Select").c_str());
        menu.AppendItem(MF_STRING, kDeselectCommand, TranslateKey("lgMenu_Deselect").c_str());
        const unsigned chosen = CDialogLib::PopupMenuHandler()(menu);
        if (chosen == kSelectCommand || chosen == kDeselectCommand)
            SetSelected(chosen == kSelectCommand ? 1 : 0);
    };
    return true;
}

void CImportCompetitorCreatePage::Activate(bool active)
{
    if (!active)
        return;
    List()->SetColumns(m_pComm);
    // The number of rows is known only once the earlier pages have read the source, and it can
    // differ after going back, so it is set on each arrival and not in OnInitDialog.
    List()->SetItemCount(static_cast<int>(m_import.Rows().size()));
}

// Flips the selected rows one by one: a ticked and an unticked row swap states, they do not become
// equal. SetSelected is the way to a common value.
void CImportCompetitorCreatePage::ToggleSelected()
{
    CImportRowsListCtrl* list = List();
    // The search starts behind the row passed in, so -1 begins at the top; a negative result ends
    // it. List rows index Rows() directly.
    for (int row = list->GetNextSelectedItem(-1); row >= 0; row = list->GetNextSelectedItem(row)) {
        int& import = m_import.Rows()[static_cast<size_t>(row)]->import;
        import = import != 0 ? 0 : 1;
    }
    list->RedrawItems(0, list->GetItemCount() - 1);
}

void CImportCompetitorCreatePage::SetSelected(int import)
{
    CImportRowsListCtrl* list = List();
    for (int row = list->GetNextSelectedItem(-1); row >= 0; row = list->GetNextSelectedItem(row))
        m_import.Rows()[static_cast<size_t>(row)]->import = import;
    list->RedrawItems(0, list->GetItemCount() - 1);
}

// Goes through the import's rows whatever is selected in the list.
void CImportCompetitorCreatePage::SetAll(int import)
{
    for (auto& row : m_import.Rows())
        row->import = import;
    List()->RedrawItems(0, List()->GetItemCount() - 1);
}

bool CImportCompetitorCreatePage::Validate() { return m_import.CreateCompetitors(); }

std::string CImportCompetitorCreatePage::GetTitle() { return TranslateKey("lgLabel_Import_Competitor_Create"); }

std::string CImportCompetitorCreatePage::GetSubtitle()
{
    return TranslateKey("lgLabel_Import_Competitor_Create_Special");
}

// --- The save dialog ---------------------------------------------------------------------------

CImportCompetitorSaveDialog::CImportCompetitorSaveDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
}

bool CImportCompetitorSaveDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(TranslateKey("lgTitle_Save_Template").c_str());
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->selectAll();
    name->setFocus();
    return true;
}

void CImportCompetitorSaveDialog::OnOK()
{
    // The text is fetched before the base class ends the dialog; OnMenuCommand reads m_name after
    // DoModal has returned.
    m_name = GetDlgItem<QLineEdit>(kNameId)->text().toStdString();
    CZTLDialog::OnOK();
}

}  // namespace ravelo
