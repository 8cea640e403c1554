/*
 * Builds the four-page wizard around one shared import object: choose files, wait for the reading,
 * pick a time window, commit. Leaving the first page starts the worker, and the progress page
 * holds the user until it is done, so the list page can read the passings without locking. Date
 * and time edits set the import's window, which both greys the rows outside it and decides what
 * the last page's Validate commits. Page layouts are registered by template id at program start,
 * and a factory opens the wizard for a requested run.
 */
#include "Libraries/Wizards/PassingImportDialog.h"

#include <algorithm>
#include <ctime>

#include <QBoxLayout>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ColumnWidth.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr int64_t kSecond = 1000000;

struct SColumn {
    const char* caption;
    int width;
    int format;
};
// A column's position here is the number given to DefineColumn and switched on in CellText, so a
// change of order must be made in both places.
constexpr SColumn kColumns[] = {
    {"#", 25, LVCFMT_LEFT},
    {"lgHeader_Date", 80, LVCFMT_LEFT},
    {"lgHeader_TimeOfDay", 80, LVCFMT_LEFT},
    {"lgHeader_Car_Transponders", 70, LVCFMT_RIGHT},
    {"lgHeader_Quality", 60, LVCFMT_CENTER},
    {"lgHeader_Hits", 60, LVCFMT_RIGHT},
    {"lgHeader_Strength", 60, LVCFMT_RIGHT},
};

void BuildGeneral(CZTLDialog& d)
{
    QVBoxLayout* column = BuildFileColumn(d, CPassingImportGeneralPage::kFilesId, CPassingImportGeneralPage::kBrowseId,
                                          "lgLabel_Decoder_Passing_File");
    // Paths enter through the browse dialog alone, which keeps the text in the semicolon form that
    // the import splits.
    d.GetDlgItem<QLineEdit>(CPassingImportGeneralPage::kFilesId)->setReadOnly(true);
    column->addStretch(1);
}

void BuildProgress(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* bar = DialogControl<QProgressBar>(d, CPassingImportProgressPage::kProgressId);
    // Thousandths of a file: AutoAdvance multiplies the 0 to 1 progress by 1000, so 0.25 shows as
    // 250.
    bar->setRange(0, 1000);
    column->addWidget(bar);
    column->addStretch(1);
}

void BuildSelect(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CPassingImportListCtrl>(d, CPassingImportSelectPage::kListId), 1);
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Passing_Import_From"), 0, 0);
    grid->addWidget(DialogControl<QDateEdit>(d, CPassingImportSelectPage::kStartDateId), 0, 1);
    grid->addWidget(DialogControl<QTimeEdit>(d, CPassingImportSelectPage::kStartTimeId), 0, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Passing_Import_To"), 1, 0);
    grid->addWidget(DialogControl<QDateEdit>(d, CPassingImportSelectPage::kEndDateId), 1, 1);
    grid->addWidget(DialogControl<QTimeEdit>(d, CPassingImportSelectPage::kEndTimeId), 1, 2);
    // The empty fourth column takes the spare width, keeping the date and time edits together at
    // the left.
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(
        DialogControl<CUTF8Static>(d, CPassingImportFinishPage::kTextId, "lgLabel_Click_On_Finish_to_Add_Passings"));
    column->addStretch(1);
}

// The comma expression runs the four registrations during static initialisation, before a page can
// be created from its template id. The first page's constructor refers to the constant so that it
// counts as used.
const bool kRegistered = (RegisterDialogTemplate(CPassingImportGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CPassingImportProgressPage::kTemplateId, BuildProgress),
                          RegisterDialogTemplate(CPassingImportSelectPage::kTemplateId, BuildSelect),
                          RegisterDialogTemplate(CPassingImportFinishPage::kTemplateId, BuildFinish), true);

int64_t Bias() { return g_pPackage != nullptr ? g_pPackage->GetTimeZoneBias() : 0; }

// Microseconds of the package clock of a local date and minute.
int64_t PackageTime(const QDate& date, const QTime& time)
{
    // The fields are local time, with years counted from 1900 and months from 0: March 2024
    // becomes 124 and 2. A daylight-saving value of -1 leaves that choice to mktime. Seconds stay
    // zero, so an end of 14:05 means 14:05:00 exactly, and a passing at 14:05:30 is outside. The
    // bias is subtracted as it is for a record's UTC time, which puts both on the same clock.
    std::tm local{};
    local.tm_year = date.year() - 1900;
    local.tm_mon = date.month() - 1;
    local.tm_mday = date.day();
    local.tm_hour = time.hour();
    local.tm_min = time.minute();
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) * kSecond - Bias();
}

}  // namespace

// With owner data the list asks for the text of a row when it needs it, so millions of passings
// are not copied into list items.
CPassingImportListCtrl::CPassingImportListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

// Keeps the pointer without owning it, so the import must outlive its use here. Call it after the
// worker has finished, since the row count is taken once and does not follow later growth.
void CPassingImportListCtrl::SetImport(const CPassingImport* import)
{
    m_pImport = import;
    SetItemCount(import != nullptr ? static_cast<int>(import->GetPassings().size()) : 0);
    viewport()->update();
}

std::string CPassingImportListCtrl::CellText(int row, int column) const
{
    // The row is checked against the passings themselves, because a request may come with no
    // import set.
    if (m_pImport == nullptr || row < 0 || row >= static_cast<int>(m_pImport->GetPassings().size()))
        return {};
    const SImportedPassing& p = m_pImport->GetPassings()[static_cast<size_t>(row)];
    char text[64] = "";
    switch (column) {
    case 0:
        return std::to_string(row + 1);
    case 1:
        // Passing times are in microseconds, while this formatter is given whole seconds.
        return FormatDateTime(text, sizeof text, "%d/%m/%Y", p.m_timeOfDay / kSecond, true);
    case 2:
        return FormatTime(text, sizeof text, p.m_timeOfDay, false, static_cast<uint32_t>(TimeDecimals[0].load()),
                          false);
    case 3:
        return FormatTransponderNumber(text, sizeof text, p.m_transponder);
    case 5:
        return std::to_string(p.m_hits);
    case 6:
        return std::to_string(p.m_strength);
    default:
        return {};
    }
}

int CPassingImportListCtrl::GetDispInfo(LVITEMW* item) const
{
    // The column is looked up by the number it was defined with, not by its place in the list, so
    // CellText does not depend on the placing.
    item->pszText = QString::fromStdString(CellText(item->iItem, static_cast<int>(GetColumnParam(item->iSubItem))));
    return 1;
}

int CPassingImportListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const int row = static_cast<int>(draw->dwItemSpec);
    if (m_pImport == nullptr || row < 0 || row >= static_cast<int>(m_pImport->GetPassings().size()))
        return 0;
    // The window is consulted at each draw and no result is stored in the row, which is why
    // UpdateWindow needs nothing more than a repaint.
    const bool inside = m_pImport->IsInWindow(m_pImport->GetPassings()[static_cast<size_t>(row)]);
    // Black marks a passing the window takes in, light grey one that it leaves out.
    draw->clrText = inside ? RGB(0, 0, 0) : RGB(192, 192, 192);
    draw->clrTextBk = RGB(255, 255, 255);
    return 1;
}

CPassingImportGeneralPage::CPassingImportGeneralPage(CPassingImport& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import)
{
    (void)kRegistered;
}

bool CPassingImportGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_files = GetDlgItem<QLineEdit>(kFilesId);
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    return true;
}

void CPassingImportGeneralPage::OnBrowse()
{
    const std::string filter = TranslateKey("lgLabel_Decoder_Passing_File") + " (*.r5)|*.r5||";
    CFileDialog dialog(true, std::string(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER, filter, this);
    dialog.m_strTitle = TranslateKey("lgTitle_Select_Passing_File");
    if (dialog.DoModal() != IDOK)
        return;
    // Each choice is added to the earlier ones: "a.r5" followed by "b.r5" shows "a.r5;b.r5".
    // Cancelling leaves the text as it was.
    const std::string shown = m_files->text().toStdString();
    m_files->setText(QString::fromStdString(shown.empty() ? dialog.GetPathName() : shown + ";" + dialog.GetPathName()));
}

bool CPassingImportGeneralPage::Validate()
{
    const std::string files = m_files->text().toStdString();
    // With nothing chosen, Next opens the file dialog instead. The page stays even after a choice,
    // so the user sees the path and presses Next again.
    if (files.empty()) {
        OnBrowse();
        return false;
    }
    // The list must be set first, because the worker copies it as soon as it starts.
    m_import.SetFileList(files);
    m_import.StartReading();
    return true;
}

std::string CPassingImportGeneralPage::GetTitle() { return TranslateKey("lgLabel_Passing_Import_General"); }
std::string CPassingImportGeneralPage::GetSubtitle() { return TranslateKey("lgLabel_Passing_Import_General_Special"); }

CPassingImportProgressPage::CPassingImportProgressPage(CPassingImport& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import)
{
}

bool CPassingImportProgressPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_progress = GetDlgItem<QProgressBar>(kProgressId);
    return true;
}

void CPassingImportProgressPage::Activate(bool active)
{
    // Clears what an earlier visit to the page left in the bar.
    if (active)
        m_progress->setValue(0);
}

bool CPassingImportProgressPage::AutoAdvance()
{
    // Progress is counted per file, so with several files the bar starts again from zero for each.
    // A true result means that the worker has published its passings and the next page may read
    // them.
    m_progress->setValue(static_cast<int>(m_import.GetProgress() * 1000));
    return !m_import.IsBusy();
}

std::string CPassingImportProgressPage::GetTitle() { return TranslateKey("lgLabel_Passing_Import_Progress"); }
std::string CPassingImportProgressPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Passing_Import_Progress_Special");
}

CPassingImportSelectPage::CPassingImportSelectPage(CPassingImport& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import)
{
}

bool CPassingImportSelectPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_list = GetDlgItem<CPassingImportListCtrl>(kListId);
    m_startDate = GetDlgItem<QDateEdit>(kStartDateId);
    m_startTime = GetDlgItem<QTimeEdit>(kStartTimeId);
    m_endDate = GetDlgItem<QDateEdit>(kEndDateId);
    m_endTime = GetDlgItem<QTimeEdit>(kEndTimeId);
    const char* format = UsesTwelveHourClock() ? "hh:mm ap" : "HH:mm";
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds are dropped because the display format hides them; the edit would otherwise hold a
    // value the user cannot see. Both ends get the same minute, so the window begins as a single
    // instant.
    for (QTimeEdit* time : {m_startTime, m_endTime}) {
        time->setDisplayFormat(format);
        time->setTime(QTime(now.time().hour(), now.time().minute()));
    }
    for (QDateEdit* date : {m_startDate, m_endDate}) {
        date->setDisplayFormat("dd/MM/yyyy");
        date->setMinimumDate(QDate(2008, 1, 1));
        date->setDate(now.date());
    }
    const QFontMetrics metrics(m_list->font());
    // The row number and the date are as wide as their longest texts.
    const int widest[] = {metrics.horizontalAdvance("00000") + 12, metrics.horizontalAdvance("00/00/0000") + 16};
    // The first two columns are widened to their measured texts, the rest keep their table widths,
    // and a long translated caption can widen any of them.
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        const std::string caption = i == 0 ? std::string("#") : TranslateKey(kColumns[i].caption);
        const int width = i < std::size(widest) ? std::max(widest[i], kColumns[i].width) : kColumns[i].width;
        m_list->DefineColumn(static_cast<unsigned long>(i), caption, kColumns[i].caption, "", kColumns[i].format,
                             CaptionFittingWidth(metrics, caption, width), true);
    }
    // Stored settings are applied after the columns are defined, since they need columns to apply
    // to.
    m_list->LoadColumnSettings("imported_passings");
    // The signals are connected after the initial values are set, so filling in the edits does not
    // call UpdateWindow.
    QObject::connect(m_startDate, &QDateEdit::dateChanged, this, [this] {
        // Moving the start day past the end takes the end along: with an end of 3 May, choosing 5
        // May as the start makes both 5 May. The end edit's own signal then updates the window
        // too, which does no harm.
        if (m_endDate->date() < m_startDate->date())
            m_endDate->setDate(m_startDate->date());
        UpdateWindow();
    });
    QObject::connect(m_startTime, &QTimeEdit::timeChanged, this, [this] {
        if (m_startDate->date() > m_endDate->date())
            m_startDate->setDate(m_endDate->date());
        UpdateWindow();
    });
    QObject::connect(m_endDate, &QDateEdit::dateChanged, this, [this] { UpdateWindow(); });
    QObject::connect(m_endTime, &QTimeEdit::timeChanged, this, [this] { UpdateWindow(); });
    return true;
}

void CPassingImportSelectPage::Activate(bool active)
{
    if (!active)
        return;
    // Done on each activation and not at creation, when no file has been read yet. After going
    // back and reading more files, the new row count is picked up here.
    m_list->SetImport(&m_import);
    UpdateWindow();
    const std::string over = m_import.GetFirstFileOverLimit();
    if (over.empty())
        return;
    // Told once the page is up, not from inside the wizard's own page change.
    QTimer::singleShot(0, this, [this, over] {
        // The inner call puts in the limit and the outer one the file's path, so a translation
        // must keep the placeholders in that order.
        const std::string text = FillPlaceholder(FillPlaceholder(TranslateKey("lgMsgGeneral_Import_Too_Many_Passings"),
                                                                 std::to_string(m_import.GetPassingLimit())),
                                                 over);
        platform::ShowMessageBox(this, text, TranslateKey("lgTitle_Passing_Import_Wizard"), MB_OK | MB_ICONWARNING);
    });
}

void CPassingImportSelectPage::UpdateWindow()
{
    // Both ends are recomputed from the four edits every time, so the handlers need not tell which
    // one changed.
    m_import.SetWindow(PackageTime(m_startDate->date(), m_startTime->time()),
                       PackageTime(m_endDate->date(), m_endTime->time()));
    m_list->viewport()->update();
}

bool CPassingImportSelectPage::Validate()
{
    // Sets the window once more from what the edits show, so that Commit works with the times the
    // user sees.
    UpdateWindow();
    return true;
}

std::string CPassingImportSelectPage::GetTitle() { return TranslateKey("lgLabel_Passing_Import_Select"); }
std::string CPassingImportSelectPage::GetSubtitle() { return TranslateKey("lgLabel_Passing_Import_Select_Special"); }

CPassingImportFinishPage::CPassingImportFinishPage(CPassingImport& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import)
{
}

bool CPassingImportFinishPage::Validate()
{
    // The commit happens while the page is being validated, so a refusal can keep the wizard open.
    // The passings stay held, and the user can stop the active run and press Finish again without
    // reading the files a second time.
    const CPassingImport::ECommit result = m_import.Commit();
    if (result == CPassingImport::ECommit::kDone)
        return true;
    // The last text covers kNoRun, the one result left once success and the two active-run cases
    // are taken out.
    const char* message = result == CPassingImport::ECommit::kRunRunning       ? "lgMsgGeneral_Import_Run_Is_Running"
                          : result == CPassingImport::ECommit::kOtherRunActive ? "lgMsgGeneral_Import_Other_Run_Active"
                                                                               : "lgMsgGeneral_Import_Run_Gone";
    platform::ShowMessageBox(this, TranslateKey(message), TranslateKey("lgTitle_Passing_Import_Wizard"),
                             MB_OK | MB_ICONINFORMATION);
    return false;
}

std::string CPassingImportFinishPage::GetTitle() { return TranslateKey("lgLabel_Passing_Import_Finish"); }
std::string CPassingImportFinishPage::GetSubtitle() { return TranslateKey("lgLabel_Passing_Import_Finish_Special"); }

CPassingImportDialog::CPassingImportDialog(CRMComm* comm, int, uint32_t runId) : CZTLWizardDialog(nullptr)
{
    // Set at construction, so the run's passings are requested before the user starts on the
    // pages.
    m_import.SetTarget(comm, runId);
}

void CPassingImportDialog::CreatePages()
{
    // The wizards' header picture: the program carries no picture of its own for this wizard.
    SetExportWizardHeader(*this, "lgTitle_Passing_Import_Wizard");
    // The wizard is set before Create, so a page already knows it when its controls are built. The
    // order of the calls below is the order of the pages.
    const auto add = [this](CZTLWizardPageCallback* page) {
        page->SetWizard(this);
        page->Create();
        AddPage(page);
    };
    add(m_general = new CPassingImportGeneralPage(m_import, this));
    add(new CPassingImportProgressPage(m_import, this));
    add(m_select = new CPassingImportSelectPage(m_import, this));
    add(m_finish = new CPassingImportFinishPage(m_import, this));
}

void RegisterPassingImportDialogs()
{
    // A function-local static registers the texts once, even if this function is called again.
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kPassingImport, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        // The request's id is the run that receives the passings. The wizard is a local object, so
        // closing it in the middle of a read waits for the worker before the result is returned.
        CPassingImportDialog wizard(library.GetRMComm(), 0, request.id);
        result.code = wizard.DoModal();
        return result;
    });
}

}  // namespace ravelo
