#include "Libraries/SetupPage/TrackRecordsDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "framework/data/Data.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 13678;
constexpr unsigned kTaskPictures = 11122;  // add, edit, delete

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
    tasks->setObjectName("tasks place");
    tasks->setFixedWidth(180);
    body->addWidget(tasks);
    auto* right = new QVBoxLayout();
    auto* list = DialogControl<QTreeWidget>(d, D::kList);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(4);
    right->addWidget(list, 1);
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Class:"), 0, 0);
    auto* recordClass = DialogControl<QComboBox>(d, D::kClass);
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
    auto* close = DialogControl<QPushButton>(d, IDOK, "lgButton_Close");
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(close);
    right->addLayout(buttons);
    body->addLayout(right, 1);
    column->addLayout(body, 1);
}

const bool kRegistered = (RegisterDialogTemplate(CTrackRecordsDialog::kTemplateId, BuildDialog), true);

QString Text(const char* key) { return QString::fromStdString(SetupPageText(key)); }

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

QDateTime DateOf(int64_t micros) { return QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime(); }

}  // namespace

CTrackRecordsDialog::CTrackRecordsDialog() : CZTLDialog(kTemplateId, nullptr) { (void)kRegistered; }

CTrackRecordsDialog::~CTrackRecordsDialog() = default;

void CTrackRecordsDialog::SetDataClient(CData* data, uint32_t trackId)
{
    m_data = data;
    m_trackId = trackId;
}

QTreeWidget* CTrackRecordsDialog::List() const { return GetDlgItem<QTreeWidget>(kList); }

bool CTrackRecordsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(SetupPageText("lgTitle_Track_Records").c_str());
    resize(760, 460);
    GetDlgItem<QLabel>(kPicture)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    if (g_pUITheme != nullptr)
        GetDlgItem(kTitle)->setFont(g_pUITheme->m_pFontBold);
    QTreeWidget* list = List();
    list->setHeaderLabels(
        {Text("lgHeader_Time"), Text("lgHeader_Class"), Text("lgHeader_Date"), Text("lgHeader_Comment")});
    int c = 0;
    for (const int width : {70, 80, 90, 130})
        list->setColumnWidth(c++, width * 3 / 2);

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
    m_tasks->AddTask(files, SetupPageText("lgButton_Import"), kImport, -1, false, true);
    m_tasks->AddTask(files, SetupPageText("lgButton_Export"), kExport, -1, false, true);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    m_tasks->show();

    m_records.SetContext(m_data, m_trackId);
    m_records.Load();
    GetDlgItem<CZTLDateTimeCtrl>(kLapTime)->SetFormat(false, true, true, 1);
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelected(); });
    QObject::connect(GetDlgItem<QComboBox>(kClass), &QComboBox::editTextChanged, this, [this] { StoreSelected(); });
    QObject::connect(GetDlgItem<QLineEdit>(kComment), &QLineEdit::textChanged, this, [this] { StoreSelected(); });
    QObject::connect(GetDlgItem<QDateEdit>(kDate), &QDateEdit::dateChanged, this, [this] { StoreSelected(); });
    QObject::connect(GetDlgItem<CZTLDateTimeCtrl>(kLapTime), &CZTLDateTimeCtrl::DateTimeChanged, this,
                     [this] { StoreSelected(); });
    FillList();
    return true;
}

void CTrackRecordsDialog::FillList()
{
    QTreeWidget* list = List();
    m_filling = true;
    const int current = list->currentIndex().row();
    list->clear();
    for (int i = 0; i < m_records.GetCount(); ++i) {
        const STrackRecordEntry* r = m_records.GetAt(i);
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, QString::fromStdString(CompactTime(r->m_lapTime)));
        row->setText(1, QString::fromStdString(r->m_class));
        row->setText(2, QLocale().toString(DateOf(r->m_date).date(), QLocale::ShortFormat));
        row->setText(3, QString::fromStdString(r->m_comment));
    }
    if (current >= 0 && current < list->topLevelItemCount())
        list->setCurrentItem(list->topLevelItem(current));
    m_filling = false;
    ShowSelected();
}

void CTrackRecordsDialog::ShowSelected()
{
    if (m_filling)
        return;
    const QList<QTreeWidgetItem*> rows = List()->selectedItems();
    m_selected = rows.isEmpty() ? nullptr : m_records.GetAt(List()->indexOfTopLevelItem(rows.front()));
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

void CTrackRecordsDialog::StoreSelected()
{
    if (m_filling || m_selected == nullptr)
        return;
    m_selected->m_class = GetDlgItem<QComboBox>(kClass)->currentText().toStdString();
    m_selected->m_date =
        QDateTime(GetDlgItem<QDateEdit>(kDate)->date(), QTime(0, 0)).toMSecsSinceEpoch() * int64_t{1000};
    m_selected->m_lapTime = GetDlgItem<CZTLDateTimeCtrl>(kLapTime)->GetTime();
    m_selected->m_comment = GetDlgItem<QLineEdit>(kComment)->text().toStdString();
    const int row = List()->currentIndex().row();
    if (QTreeWidgetItem* item = List()->topLevelItem(row)) {
        item->setText(0, QString::fromStdString(CompactTime(m_selected->m_lapTime)));
        item->setText(1, QString::fromStdString(m_selected->m_class));
        item->setText(2, QLocale().toString(DateOf(m_selected->m_date).date(), QLocale::ShortFormat));
        item->setText(3, QString::fromStdString(m_selected->m_comment));
    }
}

void CTrackRecordsDialog::OnOK()
{
    m_records.Apply();
    CZTLDialog::OnOK();
}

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
    FillList();
}

void CTrackRecordsDialog::Export(const std::string& path)
{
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
        m_records.AddNew(g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0);
        FillList();
        List()->setCurrentItem(List()->topLevelItem(m_records.GetCount() - 1));
        GetDlgItem(kClass)->setFocus();
    } else if (command == kDelete && m_selected != nullptr) {
        m_records.Remove(m_selected);
        m_selected = nullptr;
        FillList();
    } else if (command == kImport || command == kExport) {
        const bool import = command == kImport;
        const std::string folder =
            g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : std::string();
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
