/*
 * Builds and runs the modal window that lists the transponder translations. A registered template
 * function lays out the controls, OnInitDialog fills them, and task clicks, menu choices and
 * double clicks all end in OnCommand. From there edits go to CDialogLib, file imports and exports
 * work on m_pRMComm, and the N6 exchanges go through m_pDMComm. An N6 export outlives its call: it
 * disables the window and starts m_exportWait, and either the answer or the timeout ends it in
 * ExportAnswered. The dialog observes m_pDMComm from the end of OnInitDialog until done detaches
 * it.
 */
#include "Libraries/RegistrationPage/TranslationsDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "Libraries/RegistrationPage/NextOkCancel.h"
#include "console/controls/FileDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/ImportTxTranslations.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 11162;
constexpr unsigned kTaskPictures = 11123;
constexpr unsigned kMenuPictures = 11122;
constexpr COLORREF kTransponderBlue = RGB(23, 145, 217);

// Without a language table the key itself is returned, so the window still opens and shows its
// keys.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// The list of the server view: the transponder column in blue and bold, a double click edits.
class CTranslationListCtrl : public CRMListCtrl {
public:
    using CRMListCtrl::CRMListCtrl;
    // Set by OnInitDialog; while it is empty a double click does nothing.
    std::function<void()> OnDoubleClick;

protected:
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override
    {
        // The base class runs first, so that it cannot overwrite the colour and font set below.
        const int result = CRMListCtrl::OnCustomDrawSubItem(draw);
        // Sub-items count from zero, so 1 is the second column, the transponder number in the
        // order OnInitDialog shows the columns.
        if (draw->iSubItem == 1) {
            draw->clrText = kTransponderBlue;
            if (g_pUITheme != nullptr)
                draw->font = &g_pUITheme->m_pFontBold;
        }
        return result;
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (HitTest(viewport()->mapFrom(this, event->position().toPoint())) >= 0 && OnDoubleClick)
            OnDoubleClick();
    }
};

// Creates the controls under the ids by which GetDlgItem finds them later. The window title is
// only a key here; OnInitDialog replaces it with the translation.
void BuildTemplate(CZTLDialog& d)
{
    using D = CTranslationsDialog;
    d.setWindowTitle("lgTitle_Translations");
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, D::kPictureId);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    auto* titles = new QVBoxLayout();
    titles->addWidget(DialogControl<CUTF8Static>(d, D::kTitleId, "lgTitle_Translations"));
    titles->addWidget(DialogControl<CUTF8Static>(d, D::kSubtitleId, "lgLabel_Manage_Translations"));
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto* body = new QHBoxLayout();
    auto* tasks = new QWidget(&d);
    // OnInitDialog looks this widget up by exactly this name to place the tasks control in it, and
    // the width below matches the 190 pixels given there.
    tasks->setObjectName("tasks place");
    tasks->setFixedWidth(190);
    body->addWidget(tasks);
    auto* right = new QVBoxLayout();
    right->addWidget(DialogControl<CUTF8Static>(d, D::kListLabelId, "lgTitle_Translations"));
    // OnInitDialog fetches this id as a CTranslationListCtrl to set OnDoubleClick, so the type has
    // to stay the same in both places.
    auto* list = DialogControl<CTranslationListCtrl>(d, D::kListId);
    list->setMinimumSize(320, 300);
    right->addWidget(list, 1);
    right->addLayout(DialogClose(d));
    body->addLayout(right, 1);
    column->addLayout(body, 1);
}

// The comma expression registers the builder as a side effect of initialising the constant, which
// makes the template id known before a dialog asks for it. The constructor mentions the constant
// so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CTranslationsDialog::kTemplateId, BuildTemplate), true);

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // that a signed char gives for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are, which the binary import depends on. A stream that
    // failed to open yields no characters, so the result is empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the number digit by digit and stops at the first other character: "12A" goes 1, 12 and
// returns 12, while "A12" and an empty text return 0. Values past 4294967295 wrap around.
uint32_t LeadingDigits(const std::string& text)
{
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

}  // namespace

CTranslationsDialog::CTranslationsDialog(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pModule(module), m_pRMComm(rmComm), m_pDMComm(dmComm)
{
    (void)kRegistered;
    // Single shot, so a silent server is reported once per export. The timeout takes the same way
    // out as a real answer and thus enables the window again.
    m_exportWait.setSingleShot(true);
    m_exportWait.setInterval(kExportWait);
    QObject::connect(&m_exportWait, &QTimer::timeout, this,
                     [this] { ExportAnswered("lgMsgGeneral_Exported_Translations_No_Answer", MB_ICONERROR); });
}

CTranslationsDialog::~CTranslationsDialog() = default;

CRMListCtrl* CTranslationsDialog::GetList() const { return GetDlgItem<CRMListCtrl>(kListId); }

// The order matters: the list gets its clients, handlers and columns before its view opens, and
// the dialog attaches to m_pDMComm last, when the tasks its notifications change exist.
bool CTranslationsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(Translate("lgTitle_Translations").c_str());
    if (g_pUITheme != nullptr)
        for (const int id : {kTitleId, kListLabelId})
            GetDlgItem<QWidget>(id)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<QLabel>(kPictureId)
        ->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));

    // The tasks control receives a plain pointer to this image list, so the dialog holds it in a
    // member rather than in a local.
    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskPictures), 16, RGB(255, 0, 255));
    m_tasks = new CZTLTasksControl();
    m_tasks->Create(QRect(0, 0, 190, 320), findChild<QWidget*>("tasks place"), kTasksId);
    m_tasks->SetImageList(m_images.get());
    // AddGroup returns the handle under which the group's tasks are added.
    const int general = m_tasks->AddGroup(Translate("lgLabel_General"));
    m_tasks->AddTask(general, Translate("lgButton_New"), kNew, 0, false, true);
    m_tasks->AddTask(general, Translate("lgButton_Edit"), kEdit, 1, false, true);
    m_tasks->AddTask(general, Translate("lgButton_Delete"), kDelete, 2, false, true);
    const int tasks = m_tasks->AddGroup(Translate("lgLabel_Tasks"));
    // The number after each command picks its picture, which is why Print uses 3 although it comes
    // last in the group.
    m_tasks->AddTask(tasks, Translate("lgButton_Import"), kImport, 4, false, true);
    m_tasks->AddTask(tasks, Translate("lgButton_Export"), kExport, 5, false, true);
    m_tasks->AddTask(tasks, Translate("lgButton_Print"), kPrint, 3, false, true);
    // Has to be set before ShowApplianceTasks, which adds the N6 tasks to this group.
    m_taskGroup = tasks;
    ShowApplianceTasks();
    m_tasks->OnCommand = [this](int command) { OnCommand(static_cast<unsigned>(command)); };
    m_tasks->show();

    auto* list = GetDlgItem<CTranslationListCtrl>(kListId);
    list->SetComm(m_pDMComm, m_pRMComm);
    // Goes through the same command as the Edit task, so both open the first selected row.
    list->OnDoubleClick = [this] { OnCommand(kEdit); };
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew for each request, so its grayed items fit the current selection. A
    // result that is none of the known commands falls through OnCommand without effect.
    QObject::connect(list, &CRMListCtrl::customContextMenuRequested, this, [this] {
        CZTLMenu menu;
        BuildContextMenu(menu);
        OnCommand(CDialogLib::PopupMenuHandler()(menu));
    });
    list->SortByViewColumn("lgHeader_ShortNr");
    list->ShowViewColumn("lgHeader_ShortNr");
    list->ShowViewColumn("lgHeader_TransponderNrFormatted");
    list->OpenView("lgView_TxTranslations", 1, 0);
    AttachComm(m_pDMComm);
    return true;
}

// Can be called any number of times: m_applianceTasks remembers what is listed, so a second
// notification with an unchanged source returns early instead of adding the tasks twice.
void CTranslationsDialog::ShowApplianceTasks()
{
    if (m_tasks == nullptr)
        return;
    // The exchanges with the N6 server exist only while the server drives a timing appliance.
    const bool shown = m_pDMComm != nullptr && m_pDMComm->IsApplianceSource();
    if (shown == m_applianceTasks)
        return;
    m_applianceTasks = shown;
    if (shown) {
        // These follow Print in the group and reuse the pictures of Import and Export.
        m_tasks->AddTask(m_taskGroup, Translate("lgButton_Import_FromN6"), kImportFromN6, 4, false, true);
        m_tasks->AddTask(m_taskGroup, Translate("lgButton_Export_ToN6"), kExportToN6, 5, false, true);
    } else {
        m_tasks->RemoveTask(kImportFromN6);
        m_tasks->RemoveTask(kExportToN6);
    }
}

// Registration and reset may both change the source, so each simply evaluates it again.
void CTranslationsDialog::OnRegistered() { ShowApplianceTasks(); }

void CTranslationsDialog::OnReset() { ShowApplianceTasks(); }

// Enables items by the number of selected rows: with none only Add is available, with one all
// three, and with several Add and Delete.
void CTranslationsDialog::BuildContextMenu(CZTLMenu& menu) const
{
    // Loaded at the first menu and kept from then on; the items get its address, so it must
    // outlive the menu.
    static const QImage icons = LoadResourceImage(EResourceKind::kBitmap, kMenuPictures);
    const int selected = GetList()->GetSelectedCount();
    menu.AppendImageItem(0, kMenuAdd, Translate("lgMenu_Add_Translation").c_str(), &icons, 0);
    menu.AppendImageItem(selected == 1 ? 0 : MF_GRAYED, kMenuModify, Translate("lgMenu_Modify_Translation").c_str(),
                         &icons, 1);
    menu.AppendImageItem(selected >= 1 ? 0 : MF_GRAYED, kMenuDelete, Translate("lgMenu_Delete_Translation").c_str(),
                         &icons, 2);
}

// Menu items and tasks have separate ids but share their cases, so both behave alike. New, edit
// and delete do nothing while there is no CDialogLib instance.
void CTranslationsDialog::OnCommand(unsigned command)
{
    CDialogLib* library = CDialogLib::Instance();
    CRMListCtrl* list = GetList();
    switch (command) {
    case kMenuAdd:
    case kNew:
        if (library != nullptr)
            library->NewTranslation();
        break;
    case kMenuModify:
    case kEdit:
        // Starting from -1 finds the first selected row; with several selected the others are
        // ignored.
        if (const int row = list->GetNextSelectedItem(-1); row >= 0 && library != nullptr)
            library->EditTranslation(static_cast<uint32_t>(list->GetRowKey(row)));
        break;
    case kMenuDelete:
    case kDelete: {
        // The keys first: every deletion changes the view under the selection.
        std::vector<uint32_t> keys;
        // Each call continues after the row just found: with rows 2 and 5 selected the calls with
        // -1, 2 and 5 give 2, 5 and a negative end.
        for (int row = list->GetNextSelectedItem(-1); row >= 0; row = list->GetNextSelectedItem(row))
            keys.push_back(static_cast<uint32_t>(list->GetRowKey(row)));
        for (const uint32_t key : keys)
            if (library != nullptr)
                library->DeleteTranslation(key);
        break;
    }
    case kImport:
        ImportFile();
        break;
    case kExport:
        ExportFile();
        break;
    case kPrint:
        list->Print();
        break;
    case kExportToN6:
        ExportToN6();
        break;
    case kImportFromN6:
        // Only starts the import; unlike the export it neither disables the window nor starts the
        // timer.
        if (m_pDMComm != nullptr)
            m_pDMComm->ImportApplianceTransponders();
        break;
    default:
        break;
    }
}

// The extension alone selects the form: "LIST.TXT" is lowered to ".txt" and read as text, and
// everything else is read as binary.
void CTranslationsDialog::ImportFile()
{
    const std::string name = Translate("lgLabel_Translation_Files");
    const std::string filter = name + " (*.txt)|*.txt|" + name + " (*.bin)|*.bin||";
    CFileDialog dialog(true, std::string(), OFN_FILEMUSTEXIST | OFN_EXPLORER, filter, this);
    dialog.m_strTitle = Translate("lgTitle_Open_File");
    if (dialog.DoModal() != IDOK)
        return;
    // The process's current folder stays as it is: other threads resolve relative paths against it.
    const std::string path = dialog.GetPathName();
    try {
        const std::string extension = Lower(std::filesystem::path(path).extension().string());
        if (extension == ".txt") {
            // True means that a line was rejected, so a message appears only then and a clean
            // import stays silent.
            if (ImportTextFile(path))
                platform::ShowMessageBox(this, Translate("lgMsgError_Importing_Translations_File"),
                                         Translate("lgTitle_Import_Error"), MB_OK | MB_ICONINFORMATION);
        } else {
            ImportBinaryFile(path);
        }
    } catch (const std::exception&) {
        platform::ShowMessageBox(this, Translate("lgMsgGeneral_Error_Importing_File"),
                                 Translate("lgTitle_Import_Error"), MB_OK | MB_ICONINFORMATION);
    }
}

bool CTranslationsDialog::ImportTextFile(const std::string& path)
{
    const std::string text = ReadFile(path);
    if (text.empty())
        return false;
    const bool rejected = ImportTxTranslations(text, *m_pRMComm);
    // Commits even after a rejection, so one bad line does not hold back the accepted ones.
    m_pRMComm->Commit(0, 0);
    return rejected;
}

// Expects a 16-bit value that is dropped, a 32-bit count, and then a number and a transponder for
// each record.
void CTranslationsDialog::ImportBinaryFile(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    if (bytes.empty())
        return;
    CTTBuffer buffer(static_cast<uint32_t>(bytes.size()));
    buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position behind the data, and reading has to begin at its start.
    buffer.Rewind();
    uint16_t ignored = 0;
    int32_t count = 0;
    buffer.Read(ignored).Read(count);
    CTxTranslationImport import(*m_pRMComm);
    // A zero or negative count reads nothing, and a count larger than the data ends at the first
    // failed read.
    for (int32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        int32_t number = 0;
        uint32_t transponder = 0;
        buffer.Read(number).Read(transponder);
        // Checked again before adding, so a record cut off at the end of the file is not imported
        // with incomplete values.
        if (buffer.IsReadFailed())
            break;
        // Skipped and rejected records alike go unreported in this form.
        (void)import.Add(std::to_string(number), transponder, 4);
    }
    m_pRMComm->Commit(0, 0);
}

// "list" becomes "list.txt" and "list.csv" becomes "list.csv.txt", while "list.TXT" and
// "list.txt.bak" stay as they are.
std::string CTranslationsDialog::ExportPath(std::string chosen)
{
    if (Lower(std::filesystem::path(chosen).extension().string()) != ".txt" && chosen.find(".txt") == std::string::npos)
        chosen += ".txt";
    return chosen;
}

bool CTranslationsDialog::ExportTextFile(std::string path) const
{
    std::string text;
    // The position of this walk is kept in m_pRMComm, so nothing inside the loop may start another
    // walk over the translations.
    for (CBaseTxTranslation* t = m_pRMComm->GetFirstTxTranslation(); t != nullptr;
         t = m_pRMComm->GetNextTxTranslation()) {
        char number[32];
        FormatTransponderNumber(number, sizeof number, t->m_id);
        // One line per translation: the short number, a tab, the formatted transponder number and
        // a line end.
        text += t->m_text + "\t" + number + "\r\n";
    }
    // Binary mode writes the line ends exactly as built above; text mode on Windows would turn
    // each into two carriage returns and a line feed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

void CTranslationsDialog::ExportFile()
{
    const std::string filter = Translate("lgLabel_TXT_Files") + " (*.txt)|*.txt||";
    // The suggested name carries no extension; ExportPath appends it after the choice if it is
    // needed.
    CFileDialog dialog(false, Translate("lgLabel_Translations"), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER,
                       filter, this);
    dialog.m_strTitle = Translate("lgTitle_Save_Translation_File");
    if (dialog.DoModal() != IDOK)
        return;
    (void)ExportTextFile(ExportPath(dialog.GetPathName()));
}

std::map<uint32_t, uint32_t> CTranslationsDialog::N6Translations() const
{
    std::map<uint32_t, uint32_t> translations;
    // A transponder that occurs twice keeps the value met last. A text such as "12A" is sent as
    // 12.
    for (CBaseTxTranslation* t = m_pRMComm->GetFirstTxTranslation(); t != nullptr;
         t = m_pRMComm->GetNextTxTranslation())
        translations[t->m_id] = LeadingDigits(t->m_text);
    return translations;
}

void CTranslationsDialog::ExportToN6()
{
    if (m_pDMComm == nullptr)
        return;
    m_pDMComm->WriteTransponderTranslations(N6Translations());
    // Keeps the user from starting a second export or closing the window while the answer is
    // pending.
    setEnabled(false);
    // An N6 server that never answers would leave the window disabled for good.
    m_exportWait.start();
}

void CTranslationsDialog::OnTranslationsWritten(uint32_t result)
{
    // The running timer marks a pending export. An answer that comes after the timeout, or without
    // an export from this window, is ignored, so the user sees one message per export.
    if (!m_exportWait.isActive())
        return;
    // Nonzero stands for success here.
    if (result != 0)
        ExportAnswered("lgMsgGeneral_Exported_Translations_Successfully", MB_ICONINFORMATION);
    else
        ExportAnswered("lgMsgGeneral_Exported_Translations_Not_Successfull", MB_ICONERROR);
}

// Common end of an export for success, failure and timeout. The timer stops before the message box
// opens, because the box runs its own event loop in which the timeout could still fire.
void CTranslationsDialog::ExportAnswered(const char* key, uint32_t icon)
{
    m_exportWait.stop();
    setEnabled(true);
    platform::ShowMessageBox(this, Translate(key), Translate("lgTitle_Translations"), MB_OK | icon);
}

// Qt's accept and reject both end here, so this undoes OnInitDialog for either: no timeout,
// notification or open view is left once the base class ends the dialog.
void CTranslationsDialog::done(int result)
{
    m_exportWait.stop();
    DetachComm(m_pDMComm);
    GetList()->CloseView();
    CZTLDialog::done(result);
}

}  // namespace ravelo
