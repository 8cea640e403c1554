/*
 * Edits a CTrackRecords working list through a virtual list and four editor fields below it.
 * Selecting a row runs ShowSelected, which copies the record into the fields; a change in a field
 * runs StoreSelected, which copies all fields back. m_filling is raised while code fills the
 * fields, so that their change signals do not write half-filled values into a record.
 * SetDataClient must be called before the dialog opens, since OnInitDialog loads the records with
 * what it was given. The track itself changes only in OnOK.
 */
#include "Libraries/SetupPage/TrackRecordsDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <functional>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/Data.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 13678;
constexpr unsigned kTaskPictures = 14661;

// The records as virtual rows; the owner hears every selection the operator makes.
class CTrackRecordList : public CZTLListCtrl {
public:
    using CZTLListCtrl::CZTLListCtrl;
    // Asked for the text of a cell whenever the list needs it; the list keeps no text of its own.
    std::function<std::string(int row, int column)> CellText;
    std::function<void()> OnSelect;

protected:
    int GetDispInfo(LVITEMW* item) const override
    {
        // Returns 0 when nothing was supplied: no source is set yet, or the request is not for
        // text.
        if (!CellText || (item->mask & LVIF_TEXT) == 0)
            return 0;
        item->pszText = QString::fromStdString(CellText(item->iItem, item->iSubItem));
        return 1;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base class handles the event first, so the selection is already the new one when
        // OnSelect reads it. The release and key handlers keep the same order.
        CZTLListCtrl::mousePressEvent(event);
        Selected();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        CZTLListCtrl::mouseReleaseEvent(event);
        Selected();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        CZTLListCtrl::keyPressEvent(event);
        Selected();
    }

private:
    void Selected() const
    {
        if (OnSelect)
            OnSelect();
    }
};

// Creates the controls under the ids by which the dialog later finds them with GetDlgItem. Texts
// and layout are set here; the contents come in OnInitDialog.
void BuildDialog(CZTLDialog& d)
{
    using D = CTrackRecordsDialog;
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    header->addWidget(DialogControl<QLabel>(d, D::kPicture));
    auto* titles = new QVBoxLayout();
    titles->addWidget(DialogControl<QLabel>(d, D::kTitle, "lgLabel_Track_Records"));
    titles->addWidget(DialogControl<QLabel>(d, D::kSubtitle, "lgLabel_Track_Records_Special"));
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto* body = new QHBoxLayout();
    auto* tasks = new QWidget(&d);
    // OnInitDialog finds this empty column by its object name and puts the task control into it,
    // so both strings must stay equal.
    tasks->setObjectName("tasks place");
    tasks->setFixedWidth(180);
    body->addWidget(tasks);
    auto* right = new QVBoxLayout();
    right->addWidget(DialogControl<CTrackRecordList>(d, D::kList), 1);
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Class:"), 0, 0);
    auto* recordClass = DialogControl<QComboBox>(d, D::kClass);
    // Editable, so a class that no competitor in the database has can be typed too.
    recordClass->setEditable(true);
    grid->addWidget(recordClass, 0, 1);
    grid->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Time:"), 0, 2);
    grid->addWidget(DialogControl<CZTLDateTimeCtrl>(d, D::kLapTime), 0, 3);
    grid->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Date_Set:"), 1, 0);
    auto* date = DialogControl<QDateEdit>(d, D::kDate);
    date->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    grid->addWidget(date, 1, 1);
    grid->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Comment:"), 1, 2);
    grid->addWidget(DialogControl<QLineEdit>(d, D::kComment), 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    right->addLayout(grid);
    // Close carries the id of OK and runs OnOK, so pressing it writes the records into the track.
    auto* close = DialogControl<QPushButton>(d, IDOK, "lgButton_Close");
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(close);
    right->addLayout(buttons);
    body->addLayout(right, 1);
    column->addLayout(body, 1);
}

// The comma expression makes the registration part of initialising a constant, so it runs with the
// static initialisation, ahead of dialogs opened later by the program.
const bool kRegistered = (RegisterDialogTemplate(CTrackRecordsDialog::kTemplateId, BuildDialog), true);

// Leaves out leading units that are zero: 45 seconds give "45.0", 61250000 micros give "1:01.2"
// and a full hour gives "1:00:00.0". Digits below a tenth are cut.
std::string CompactTime(int64_t micros)
{
    // h:mm:ss with hours, else m:ss, else s; then the tenths.
    const int64_t tenths = micros / 100000;
    const int64_t seconds = tenths / 10;
    char text[64];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                      static_cast<long long>(tenths % 10));
    else if (seconds >= 60)
        std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60), static_cast<long long>(tenths % 10));
    else
        std::snprintf(text, sizeof text, "%lld.%lld", static_cast<long long>(seconds),
                      static_cast<long long>(tenths % 10));
    return text;
}

// Qt counts in milliseconds, hence the division; the local time decides which day the date field
// shows.
QDateTime DateOf(int64_t micros) { return QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime(); }

}  // namespace

// Follows the competitor database while the dialog is open: its competitors load after the first
// observer subscribes, and every change refills the class box.
class CTrackRecordsDialog::CDatabaseFollower : public CCompetitorsObserver {
public:
    CDatabaseFollower(CTrackRecordsDialog& dialog, CBaseEvent* database) : m_dialog(dialog), m_event(database)
    {
        AttachSubject(m_event);
    }
    ~CDatabaseFollower() override { DetachSubject(m_event); }
    CDatabaseFollower(const CDatabaseFollower&) = delete;
    CDatabaseFollower& operator=(const CDatabaseFollower&) = delete;
    // Whatever the change was, the whole class box is rebuilt, so the arguments are not needed.
    void Update(int, CCompetitorsSubject*, int, int) override { m_dialog.FillClasses(); }
    void SubjectGone(CCompetitorsSubject* subject) override
    {
        // Forgets an event that goes away before the dialog does, so that the destructor does not
        // detach from a dead object.
        if (subject == m_event)
            m_event = nullptr;
    }

private:
    CTrackRecordsDialog& m_dialog;
    CBaseEvent* m_event;  // not owned
};

CTrackRecordsDialog::CTrackRecordsDialog() : CZTLDialog(kTemplateId, nullptr) { (void)kRegistered; }

// Defined here because the unique_ptr members need the complete CImageList and CDatabaseFollower
// to delete them, and the header only declares those.
CTrackRecordsDialog::~CTrackRecordsDialog() = default;

std::vector<std::string> CTrackRecordsDialog::DatabaseClasses(CData* data)
{
    std::vector<std::string> classes;
    CBaseEvent* database = data != nullptr ? data->GetEvent(kDatabase) : nullptr;
    CBaseCompetitorContainer* competitors = database != nullptr ? database->GetCompetitorContainer() : nullptr;
    if (competitors == nullptr)
        return classes;
    // The container keeps the position of the walk, so nothing in the loop may start another walk
    // over it.
    for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
        if (!c->IsHidden())
            classes.push_back(c->m_class);
    std::sort(classes.begin(), classes.end());
    // std::unique removes only equal neighbours, so the sort has to come first: B, A, B becomes A,
    // B, B and then A, B.
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
    return classes;
}

// Can run at any moment while the operator types, because the database follower calls it. The
// typed text is saved and put back, since clearing the box and adding items changes it.
void CTrackRecordsDialog::FillClasses()
{
    auto* box = GetDlgItem<QComboBox>(kClass);
    const QString typed = box->currentText();
    // Without this, the emptied box would signal a change and StoreSelected would write a wrong
    // class into the selected record.
    m_filling = true;
    box->clear();
    for (const std::string& name : DatabaseClasses(m_data))
        box->addItem(QString::fromStdString(name));
    box->setEditText(typed);
    m_filling = false;
}

std::vector<std::string> CTrackRecordsDialog::GetClassItems() const
{
    std::vector<std::string> items;
    const auto* box = GetDlgItem<QComboBox>(kClass);
    for (int i = 0; i < box->count(); ++i)
        items.push_back(box->itemText(i).toStdString());
    return items;
}

// Only keeps the values; OnInitDialog passes them on to the working list, so a later call does not
// switch an open dialog to another track.
void CTrackRecordsDialog::SetDataClient(CData* data, uint32_t trackId)
{
    m_data = data;
    m_trackId = trackId;
}

CZTLListCtrl* CTrackRecordsDialog::List() const { return GetDlgItem<CZTLListCtrl>(kList); }

// Builds what the template leaves out, then loads the records, connects the editors and fills the
// list. The list's callbacks are set before FillList, which already depends on them for its cells.
bool CTrackRecordsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(SetupPageText("lgTitle_Track_Records").c_str());
    resize(760, 460);
    GetDlgItem<QLabel>(kPicture)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    if (g_pUITheme != nullptr)
        GetDlgItem(kTitle)->setFont(g_pUITheme->m_pFontBold);
    auto* list = GetDlgItem<CTrackRecordList>(kList);
    // Virtual mode: the list is told a row count only and asks for each cell through GetDispInfo.
    list->SetOwnerData(true);
    int c = 0;
    // The order of the captions is the column order that CellText switches on; change both
    // together.
    for (const char* caption : {"lgHeader_Time", "lgHeader_Class", "lgHeader_Date", "lgHeader_Comment"}) {
        // Base widths, widened by half below: 70 becomes 105 and 130 becomes 195.
        const int width = std::array{70, 80, 90, 130}[static_cast<size_t>(c)];
        list->InsertColumnUTF8(c, SetupPageText(caption).c_str(), LVCFMT_LEFT, width * 3 / 2, c);
        ++c;
    }
    list->SetExtendedStyle(list->GetExtendedStyle() | CZTLListCtrl::kExtendedStyles);
    list->CellText = [this](int row, int column) { return CellText(row, column); };
    list->OnSelect = [this] { ShowSelected(); };

    // Owned by the dialog, as the task control is handed only a plain pointer to it.
    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskPictures), 16, RGB(255, 0, 255));
    m_tasks = new CZTLTasksControl();
    QWidget* place = findChild<QWidget*>("tasks place");
    m_tasks->Create(QRect(0, 0, 180, 300), place, kTasks);
    m_tasks->SetImageList(m_images.get());
    const int general = m_tasks->AddGroup(SetupPageText("lgLabel_General"));
    m_tasks->AddTask(general, SetupPageText("lgButton_New"), kNew, 0, false, true);
    m_tasks->AddTask(general, SetupPageText("lgButton_Delete"), kDelete, 2, false, true);
    const int files = m_tasks->AddGroup(SetupPageText("lgLabel_Tasks"));
    m_tasks->AddTask(files, SetupPageText("lgButton_Import"), kImport, 4, false, true);
    m_tasks->AddTask(files, SetupPageText("lgButton_Export"), kExport, 5, false, true);
    const int publish = m_tasks->AddGroup(SetupPageText("lgLabel_Publish_Tasks"));
    m_tasks->AddTask(publish, SetupPageText("lgButton_Print"), kPrint, 3, false, true);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    m_tasks->show();

    // The context has to be set before Load, which would otherwise find no track and leave the
    // list empty.
    m_records.SetContext(m_data, m_trackId);
    m_records.Load();
    GetDlgItem<CZTLDateTimeCtrl>(kLapTime)->SetFormat(false, true, true, 1);
    // All four editors lead to the same StoreSelected, which does nothing while no record is
    // selected or while code fills the fields.
    QObject::connect(GetDlgItem<QComboBox>(kClass), &QComboBox::editTextChanged, this, [this] { StoreSelected(); });
    QObject::connect(GetDlgItem<QLineEdit>(kComment), &QLineEdit::textChanged, this, [this] { StoreSelected(); });
    QObject::connect(GetDlgItem<QDateEdit>(kDate), &QDateEdit::dateChanged, this, [this] { StoreSelected(); });
    QObject::connect(GetDlgItem<CZTLDateTimeCtrl>(kLapTime), &CZTLDateTimeCtrl::DateTimeChanged, this,
                     [this] { StoreSelected(); });
    // Subscribing is what makes the competitors load, so the FillClasses below may still find few
    // classes; later updates refill the box.
    if (m_data != nullptr)
        m_database = std::make_unique<CDatabaseFollower>(*this, m_data->GetEvent(kDatabase));
    FillClasses();
    FillList();
    return true;
}

std::string CTrackRecordsDialog::CellText(int row, int column) const
{
    const STrackRecordEntry* r = m_records.GetAt(row);
    if (r == nullptr)
        return {};
    switch (column) {
    case 0:
        return CompactTime(r->m_lapTime);
    case 1:
        return r->m_class;
    case 2:
        // The date is held in microseconds and divided down to seconds for the text.
        return LocalShortDate(r->m_date / 1'000'000);
    default:
        return r->m_comment;
    }
}

// Needed after each change to the number or order of records. The repaint fetches the cell texts
// again, and ShowSelected ties m_selected to the record now in the selected row, which may be
// another one after a sort.
void CTrackRecordsDialog::FillList()
{
    List()->SetItemCount(m_records.GetCount());
    List()->viewport()->update();
    ShowSelected();
}

void CTrackRecordsDialog::ShowSelected()
{
    if (m_filling)
        return;
    // With nothing selected the row is -1, for which GetAt returns null; the fields are then
    // disabled and keep their last contents.
    m_selected = m_records.GetAt(List()->GetNextSelectedItem(-1));
    // Setting the class would otherwise trigger StoreSelected at once and write the previous
    // record's date, time and comment into this one.
    m_filling = true;
    for (const int id : {kClass, kLapTime, kDate, kComment})
        GetDlgItem(id)->setEnabled(m_selected != nullptr);
    if (m_selected != nullptr) {
        GetDlgItem<QComboBox>(kClass)->setEditText(QString::fromStdString(m_selected->m_class));
        GetDlgItem<QDateEdit>(kDate)->setDate(DateOf(m_selected->m_date).date());
        GetDlgItem<CZTLDateTimeCtrl>(kLapTime)->SetTime(m_selected->m_lapTime);
        GetDlgItem<QLineEdit>(kComment)->setText(QString::fromStdString(m_selected->m_comment));
    }
    m_filling = false;
}

// Copies all four fields whichever of them changed. The list is not sorted again here, so the row
// stays in place while its class is being typed.
void CTrackRecordsDialog::StoreSelected()
{
    if (m_filling || m_selected == nullptr)
        return;
    m_selected->m_class = GetDlgItem<QComboBox>(kClass)->currentText().toStdString();
    // The field holds only a day, so local midnight of that day is stored. In a UTC zone, 2
    // January 1970 gives 86400000 ms, or 86400000000 micros.
    m_selected->m_date =
        QDateTime(GetDlgItem<QDateEdit>(kDate)->date(), QTime(0, 0)).toMSecsSinceEpoch() * int64_t{1000};
    m_selected->m_lapTime = GetDlgItem<CZTLDateTimeCtrl>(kLapTime)->GetTime();
    m_selected->m_comment = GetDlgItem<QLineEdit>(kComment)->text().toStdString();
    List()->viewport()->update();
}

void CTrackRecordsDialog::OnOK()
{
    // Applied before the base class closes the dialog. Closing by another way does not pass here,
    // and the working list is then dropped.
    m_records.Apply();
    CZTLDialog::OnOK();
}

// The question is asked from inside CTrackRecords::Import, once for each record whose class is
// already held. Anything but Yes keeps the held record and goes on with the next.
void CTrackRecordsDialog::Import(const std::string& path)
{
    const std::string refused = m_records.Import(
        path, [this](const std::string& recordClass, const std::string& held, const std::string& imported) {
            std::string text = SetupPageText("lgMsgGeneral_Overwrite_Record", recordClass);
            text = FillPlaceholder(text, held);
            text = FillPlaceholder(text, imported);
            return MessageBoxUTF8(text.c_str(), SetupPageText("lgTitle_Overwrite_Record").c_str(),
                                  MB_YESNO | MB_ICONQUESTION) == IDYES;
        });
    if (!refused.empty())
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Records_Not_Imported", path + ": " + refused).c_str(),
                       SetupPageText("lgTitle_Open_Track_Record_File").c_str(), MB_OK | MB_ICONWARNING);
    // An import sorts the list, so the selected row can stand for another record now; the fields
    // are loaded again to match.
    FillList();
}

void CTrackRecordsDialog::Export(const std::string& path)
{
    // The extension is settled first, so the file written and the name in the message are the
    // same.
    const std::string target = CTrackRecords::ExportPath(path);
    const std::string refused = m_records.Export(target);
    if (!refused.empty())
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Records_Not_Exported", target + ": " + refused).c_str(),
                       SetupPageText("lgTitle_Save_Track_Record_File").c_str(), MB_OK | MB_ICONWARNING);
    FillList();
}

void CTrackRecordsDialog::OnCommand(int command)
{
    if (command == kNew) {
        // Without a package there is no clock to ask, and the date starts at 0.
        m_records.AddNew(g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0);
        // The row has to exist before it can be selected, so the count is raised first.
        List()->SetItemCount(m_records.GetCount());
        // ShowSelected takes the first selected row, so an older selection further up would win
        // over the new record.
        List()->SelectAll(false);
        List()->SetItemState(m_records.GetCount() - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        FillList();
        GetDlgItem(kClass)->setFocus();
    } else if (command == kDelete && m_selected != nullptr) {
        m_records.Remove(m_selected);
        // Remove has destroyed the entry, so the pointer is cleared before anything can store into
        // it.
        m_selected = nullptr;
        FillList();
    } else if (command == kPrint) {
        // Printing is tied to a track that is still in the store, though the rows come from the
        // working list.
        if (m_data != nullptr && m_data->GetTrack(m_trackId) != nullptr)
            List()->Print();
    } else if (command == kImport || command == kExport) {
        const bool import = command == kImport;
        const std::string folder =
            g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : std::string();
        // Opening starts in the shared data folder, while saving also proposes a file name there.
        CFileDialog dialog(
            import, import ? folder : folder + SetupPageText("lgLabel_Track_Records") + ".xml",
            import ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT,
            SetupPageText(import ? "lgLabel_Track_Record_Files" : "lgLabel_XML_Files") + " (*.xml)|*.xml||", this);
        dialog.m_strTitle = SetupPageText(import ? "lgTitle_Open_Track_Record_File" : "lgTitle_Save_Track_Record_File");
        if (dialog.DoModal() != IDOK)
            return;
        if (import)
            Import(dialog.GetPathName());
        else
            Export(dialog.GetPathName());
    }
}

}  // namespace ravelo
