/*
 * Edits the pictures of a picture control, either as a list with display times or as a single file
 * name. On the full page the list rows are the working copy: RefreshDetails carries the selected
 * row into the edit fields, and the change handlers carry typed text back into that row.
 * m_bUpdating separates the two directions. BrowsePicture serves both pages and writes only into
 * the edit, so on the full page a chosen path reaches the row through the same handler as typed
 * text. The control's pictures change only in Apply.
 */
#include "Libraries/ResultMonitor/PicturePage.h"

#include <functional>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ResultPicture.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8ListCtrl.h"

namespace ravelo {

namespace {

// Used both as the column positions on insertion and as the indices for reading and writing cells.
enum EColumn { kFileColumn, kTimeoutColumn };

// The picture list, telling its page about every change of a row's state.
class CPictureList : public CUTF8ListCtrl {
public:
    using CUTF8ListCtrl::CUTF8ListCtrl;
    // Empty until OnInitDialog has filled the list, and emptied again by the page's destructor;
    // the list calls it only while it is set.
    std::function<void()> m_onChanged;

protected:
    // The row and its states are ignored, because RefreshDetails asks the list for the current
    // selection anyway.
    void NotifyItemChanged(int, unsigned, unsigned) override
    {
        if (m_onChanged)
            m_onChanged();
    }
};

// Gives null for no control or for another kind, which the pages treat as nothing to edit. The
// name test has to come before the unchecked static_cast.
CResultPicture* AsPicture(CResultControl* control)
{
    return control != nullptr && control->GetElementName() == "picture" ? static_cast<CResultPicture*>(control)
                                                                        : nullptr;
}

// The list is created as CPictureList under kList; the page's static_cast back to that type
// depends on this.
void BuildPicturePage(CZTLDialog& d)
{
    using Page = CPicturePage;
    auto* column = new QVBoxLayout(&d);
    auto* pictures = new QGroupBox(QStringLiteral("lgLabel_Pictures"), &d);
    auto* grid = new QGridLayout(pictures);
    auto* list = DialogControl<CPictureList>(d, Page::kList);
    list->setMinimumSize(360, 150);
    grid->addWidget(list, 0, 0, 1, 3);
    grid->addWidget(DialogControl<CUTF8Button>(d, Page::kAdd, "lgButton_Add"), 1, 1);
    grid->addWidget(DialogControl<CUTF8Button>(d, Page::kRemove, "lgButton_Remove"), 1, 2);
    grid->setColumnStretch(0, 1);
    column->addWidget(pictures);

    auto* picture = new QGroupBox(QStringLiteral("lgLabel_Picture"), &d);
    grid = new QGridLayout(picture);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Filename:"), 0, 0);
    grid->addWidget(DialogControl<CUTF8Edit>(d, Page::kFileName), 0, 1);
    grid->addWidget(DialogControl<CUTF8Button>(d, Page::kBrowse, "lgButton_Browse"), 0, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Timeout:"), 1, 0);
    auto* timeout = DialogControl<CUTF8ComboBox>(d, Page::kTimeout);
    // The entries are suggestions only: being editable, the box also takes a time that is not
    // listed, such as 45.
    timeout->setEditable(true);
    for (const char* seconds : {"0", "1", "5", "10", "15", "30", "60", "120"})
        timeout->AddStringUTF8(seconds);
    grid->addWidget(timeout, 1, 1);
    auto* notes = DialogControl<CUTF8Static>(d, -1, "lgLabel_Timeout_Notes");
    notes->setWordWrap(true);
    grid->addWidget(notes, 2, 1, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kOriginalSize, "lgButton_Use_Original_Size"), 3, 0, 1, 3);
    column->addWidget(picture);
    column->addStretch(1);
}

void BuildSimplePicturePage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* picture = new QGroupBox(QStringLiteral("lgLabel_Picture"), &d);
    auto* grid = new QGridLayout(picture);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Filename:"), 0, 0);
    auto* edit = DialogControl<CUTF8Edit>(d, CSimplePicturePage::kFileName);
    edit->setMinimumWidth(300);
    grid->addWidget(edit, 0, 1);
    grid->addWidget(DialogControl<CUTF8Button>(d, CSimplePicturePage::kBrowse, "lgButton_Browse"), 0, 2);
    column->addWidget(picture);
    column->addStretch(1);
}

}  // namespace

// Cancelling leaves the edit untouched. Setting the text emits textChanged, which is how the full
// page learns of the chosen file.
void BrowsePicture(CResultPicture& picture, QLineEdit& edit, QWidget* parent)
{
    const std::string filter = TranslateKey("lgLabel_Picture_Files") + " |*.gif;*.jpeg;*.jpg;*.png;*.bmp; *.gif||";
    // Without a theme the dialog gets an empty start folder.
    const std::string folder = picture.GetTheme() != nullptr ? picture.GetTheme()->GetPicturesFolder() : std::string();
    CFileDialog dialog(true, folder, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, filter, parent);
    dialog.m_strTitle = TranslateKey("lgTitle_Open_Picture");
    // The process's current folder is never changed by the dialog, so it stays the data folder.
    if (dialog.DoModal() == IDOK)
        edit.setText(Utf8ToQString(dialog.GetPathName()));
}

// ---- the full page ----

CPicturePage::CPicturePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPicturePage);
        return true;
    }();
    (void)registered;
}

// The child widgets are destroyed by the QWidget base, after this destructor has run. Dropping the
// callback first keeps a late state change in the list from calling RefreshDetails on a page
// already partly destroyed.
CPicturePage::~CPicturePage()
{
    if (auto* list = static_cast<CPictureList*>(List()))
        list->m_onChanged = nullptr;
}

std::string CPicturePage::GetCaption() { return TranslateKey("lgLabel_Picture"); }

void CPicturePage::SetControl(CResultControl* control) { m_pPicture = AsPicture(control); }

CUTF8ListCtrl* CPicturePage::List() const { return PageItem<CUTF8ListCtrl>(*this, kList); }

// The search starts before the first row, so with several rows selected the topmost one counts. A
// negative result means that none is selected.
int CPicturePage::SelectedRow() const { return List()->GetNextSelectedItem(-1); }

// Fills the list first and connects the handlers afterwards, so that loading the rows is not taken
// for editing.
bool CPicturePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    auto* list = static_cast<CPictureList*>(List());
    list->InsertColumnUTF8(kFileColumn, TranslateKey("lgHeader_Filename").c_str(), LVCFMT_LEFT, 240, kFileColumn);
    list->InsertColumnUTF8(kTimeoutColumn, TranslateKey("lgHeader_Timeout").c_str(), LVCFMT_LEFT, 80, kTimeoutColumn);
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT |
                           LVS_EX_HEADERDRAGDROP);
    if (m_pPicture != nullptr) {
        PageItem<QCheckBox>(*this, kOriginalSize)->setChecked(m_pPicture->m_bNaturalSize);
        m_bUpdating = true;
        for (const auto& image : m_pPicture->GetImages()) {
            // The row number returned by the insertion is used for the second column, so file name
            // and time end up in the same row.
            const int row = list->InsertItemUTF8(list->GetItemCount(), image->GetFileName().c_str(), -1);
            list->SetItemTextUTF8(row, kTimeoutColumn, std::to_string(image->m_nDisplayTime).c_str());
        }
        m_bUpdating = false;
    }
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The callback is not set yet, so selecting the first row has not refreshed the fields; this
    // call does it once by hand.
    RefreshDetails();
    list->m_onChanged = [this] { RefreshDetails(); };

    connect(PageItem<CUTF8Button>(*this, kAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(PageItem<CUTF8Button>(*this, kRemove), &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(PageItem<CUTF8Button>(*this, kBrowse), &QPushButton::clicked, this, [this] { OnBrowse(); });
    // The row is looked up at the time of the change, not captured, so typing goes to whichever
    // row is selected then. Without a selection the text goes nowhere.
    connect(PageItem<QLineEdit>(*this, kFileName), &QLineEdit::textChanged, this, [this](const QString& text) {
        const int row = SelectedRow();
        if (!m_bUpdating && row >= 0)
            List()->SetItemText(row, kFileColumn, text);
    });
    auto* timeout = PageItem<CUTF8ComboBox>(*this, kTimeout);
    connect(timeout, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const int row = SelectedRow();
        if (!m_bUpdating && row >= 0)
            List()->SetItemText(row, kTimeoutColumn, text);
    });
    // The delay lets OnInitDialog return before OnAdd opens its modal file dialog. With the page
    // as the timer's context, the call is dropped if the page is destroyed first.
    if (list->GetItemCount() == 0)
        QTimer::singleShot(kFirstAddDelayMs, this, [this] { OnAdd(); });
    return true;
}

// Brings the edit fields in line with the selected row. With no selection they are disabled and
// keep their last text, which the handlers cannot store because they need a row as well.
void CPicturePage::RefreshDetails()
{
    const int row = SelectedRow();
    for (int id : {kFileName, kBrowse, kTimeout})
        PageItem(*this, id)->setEnabled(row >= 0);
    if (row < 0)
        return;
    // Setting the fields emits the same signals as typing. The flag keeps the handlers from
    // writing the values back into the row they were just read from.
    m_bUpdating = true;
    PageItem<QLineEdit>(*this, kFileName)->setText(List()->GetItemText(row, kFileColumn));
    PageItem<CUTF8ComboBox>(*this, kTimeout)->setEditText(List()->GetItemText(row, kTimeoutColumn));
    m_bUpdating = false;
}

void CPicturePage::OnAdd()
{
    CUTF8ListCtrl* list = List();
    const int previous = SelectedRow();
    // The old row is deselected first because SelectedRow returns the topmost selected one. With
    // row 0 still selected and the new row at 2, the chosen file would replace the name in row 0.
    if (previous >= 0)
        list->SetItemState(previous, 0, LVIS_SELECTED | LVIS_FOCUSED);
    const int row = list->InsertItemUTF8(list->GetItemCount(), "", -1);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // This also empties the file name edit. QLineEdit signals only real changes, so choosing the
    // same file as in the previous row still reaches the new row.
    RefreshDetails();
    // If the file dialog is cancelled, the new row stays in the list without a name and is left
    // out by Apply.
    OnBrowse();
}

void CPicturePage::OnRemove()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    List()->DeleteItem(row);
    // Loads whatever row is selected after the deletion, or disables the fields if there is none.
    RefreshDetails();
}

void CPicturePage::OnBrowse()
{
    if (m_pPicture == nullptr || SelectedRow() < 0)
        return;
    BrowsePicture(*m_pPicture, *PageItem<QLineEdit>(*this, kFileName), this);
}

void CPicturePage::Apply()
{
    if (m_pPicture == nullptr)
        return;
    m_pPicture->m_bNaturalSize = PageItem<QCheckBox>(*this, kOriginalSize)->isChecked();
    // The old pictures go first, since the rows are the complete new list; keeping them would
    // double the pictures on a second Apply. The row order becomes the order of the pictures.
    m_pPicture->ClearPictures();
    CUTF8ListCtrl* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const std::string name = list->GetItemTextUTF8(row, kFileColumn);
        // The time cell is text and is turned into a number here; a row with 10 in it passes 10 as
        // the display time.
        if (!name.empty())
            m_pPicture->AddPicture(name, LeadingNumber(list->GetItemTextUTF8(row, kTimeoutColumn)));
    }
}

// ---- the quick page ----

CSimplePicturePage::CSimplePicturePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // Separate from the full page's registration: this class has its own template id and builder.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSimplePicturePage);
        return true;
    }();
    (void)registered;
}

std::string CSimplePicturePage::GetCaption() { return TranslateKey("lgLabel_Picture"); }

void CSimplePicturePage::SetControl(CResultControl* control) { m_pPicture = AsPicture(control); }

bool CSimplePicturePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    // The control is tested when the button is clicked, so the page can be shown without a picture
    // control.
    connect(PageItem<CUTF8Button>(*this, kBrowse), &QPushButton::clicked, this, [this] {
        if (m_pPicture != nullptr)
            BrowsePicture(*m_pPicture, *PageItem<QLineEdit>(*this, kFileName), this);
    });
    // Only the first picture is shown. An empty list must be tested for, because front() needs an
    // element.
    if (m_pPicture != nullptr && !m_pPicture->GetImages().empty())
        PageItem<QLineEdit>(*this, kFileName)->setText(Utf8ToQString(m_pPicture->GetImages().front()->GetFileName()));
    return true;
}

void CSimplePicturePage::Apply()
{
    if (m_pPicture == nullptr)
        return;
    // Cleared before the name is looked at, so an emptied field leaves the control without
    // pictures. A name gives exactly one picture, with a display time of 0.
    m_pPicture->ClearPictures();
    const std::string name = QStringToUtf8(PageItem<QLineEdit>(*this, kFileName)->text());
    if (!name.empty())
        m_pPicture->AddPicture(name, 0);
}

}  // namespace ravelo
