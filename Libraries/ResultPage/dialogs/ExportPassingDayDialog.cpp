/*
 * Runs the export of one day's passings as a wizard of two pages that share one exporter and one
 * path, both held by the dialog. The first page passes the day and file to the exporter and starts
 * it, but never lets Next turn the page itself. The wizard's poll calls AutoAdvance, which reports
 * a failed write and lets the wizard move on when the exporter has finished. The last page reads
 * the path through a reference and opens the file if its box is ticked.
 */
#include "Libraries/ResultPage/dialogs/ExportPassingDayDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Reading and writing the "OpenFile" setting both use this section; they must agree or the choice
// is not remembered.
constexpr const char* kSection = "Export";

void BuildGeneral(CZTLDialog& d)
{
    QVBoxLayout* column =
        BuildFileColumn(d, ExportPassingDayGeneralPage::kPathId, ExportPassingDayGeneralPage::kBrowseId);
    // The path cannot be typed, so it is either empty or a result of OnBrowse.
    d.GetDlgItem<QLineEdit>(ExportPassingDayGeneralPage::kPathId)->setEnabled(false);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgobsLabel_Select_Run_Date"));
    auto* day = DialogControl<QDateEdit>(d, ExportPassingDayGeneralPage::kDayId);
    day->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    // Wide enough for the longest long date.
    day->setMinimumWidth(day->fontMetrics().horizontalAdvance("Wednesday, 30 September 2026") + 48);
    auto* row = new QHBoxLayout();
    row->addWidget(day);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d) { BuildOpenFileColumn(d, ExportPassingDayFinishPage::kOpenId); }

// The comma operator runs both registrations and then yields true; the constant exists only to
// carry these calls.
const bool kRegistered = (RegisterDialogTemplate(ExportPassingDayGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(ExportPassingDayFinishPage::kTemplateId, BuildFinish), true);

}  // namespace

ExportPassingDayGeneralPage::ExportPassingDayGeneralPage(ExportPassingDay& exporter, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_exporter(exporter)
{
    (void)kRegistered;
}

bool ExportPassingDayGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_path = GetDlgItem<QLineEdit>(kPathId);
    m_day = GetDlgItem<QDateEdit>(kDayId);
    m_day->setDate(QDate::currentDate());
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    return true;
}

void ExportPassingDayGeneralPage::OnBrowse()
{
    // An empty answer keeps the path chosen earlier.
    const std::string path = BrowseExportFile(this, m_path->text().toStdString(), {{"lgLabel_CSV_Files", ".csv"}},
                                              "lgTitle_Export", m_lastFolder);
    if (!path.empty())
        m_path->setText(QString::fromStdString(path));
}

// Returns false on every route, also after a successful start: the file is not complete yet, and
// AutoAdvance is what moves the wizard on.
bool ExportPassingDayGeneralPage::Validate()
{
    // Next stays pressable until the wizard's poll disables it: a second press leaves the running
    // export alone.
    if (m_exporter.GetState() != ExportPassingDay::kIdle)
        return false;
    const QDate date = m_day->date();
    // The day is passed as its local midnight in seconds since the epoch. At two hours ahead of
    // UTC, 10 June becomes 22:00 UTC on 9 June.
    m_exporter.SetDay(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch());
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        InformExport(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    // The finish page refers to the dialog's path, so storing it there is what lets that page open
    // the right file. The exporter gets its own call below and must have the path before Start.
    if (auto* wizard = dynamic_cast<ExportPassingDayDialog*>(m_pWizard))
        wizard->SetPath(path);
    m_exporter.SetPath(path);
    if (!m_exporter.Start())
        platform::ShowMessageBox(nullptr, TranslateKey("lgMsgWarning_Unable_Open_File"),
                                 g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string(),
                                 MB_OK | MB_ICONERROR);
    return false;
}

// Called again and again by the poll, so it relies on TakeWriteFailure answering true once per
// failure; each true answer queues another message box.
bool ExportPassingDayGeneralPage::AutoAdvance()
{
    if (m_exporter.TakeWriteFailure()) {
        // Told outside the wizard's poll, which goes on under the box.
        const std::string text =
            TranslateKey("lgMsgWarning_Failed_to_Write_File") + "\n" + m_path->text().toStdString();
        // The text is built beforehand and copied into the timer call, so the box names the file
        // that failed even if another is picked before it appears.
        QPointer<ExportPassingDayGeneralPage> guarded(this);
        QTimer::singleShot(0, this, [guarded, text] {
            if (guarded != nullptr)
                platform::ShowMessageBox(guarded.data(), text,
                                         g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string(),
                                         MB_OK | MB_ICONERROR);
        });
    }
    return m_exporter.GetState() == ExportPassingDay::kFinished;
}

std::string ExportPassingDayGeneralPage::GetTitle() { return TranslateKey("lgLabel_Export_Passing_General_Page"); }
std::string ExportPassingDayGeneralPage::GetSubtitle() { return TranslateKey("lgLabel_Export_Passing_Day_Special"); }

// The path is still empty when this page is created, since the file is chosen later on the first
// page. Keeping a reference instead of a copy makes the later choice visible here.
ExportPassingDayFinishPage::ExportPassingDayFinishPage(ExportPassingDay& exporter, const std::string& path,
                                                       QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_exporter(exporter), m_path(path)
{
}

// The box is a child widget, deleted only by the base destructor, so its state can still be read.
// The dialog's own members may already be gone at this point, so the exporter and the path must
// not be used here. The pointer is null if OnInitDialog never ran, and the setting is then left
// alone.
ExportPassingDayFinishPage::~ExportPassingDayFinishPage()
{
    if (m_open != nullptr)
        AppProfile().WriteProfileInt(kSection, "OpenFile", m_open->isChecked() ? 1 : 0);
}

bool ExportPassingDayFinishPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_open = GetDlgItem<QCheckBox>(kOpenId);
    // The default of 1 ticks the box until a choice has been stored.
    m_open->setChecked(AppProfile().GetProfileInt(kSection, "OpenFile", 1) != 0);
    return true;
}

// The wizard finishes whatever comes of opening the file, as the export itself is already
// complete.
bool ExportPassingDayFinishPage::Validate()
{
    if (m_open->isChecked())
        OpenExportedFile(this, m_path);
    return true;
}

std::string ExportPassingDayFinishPage::GetTitle() { return TranslateKey("lgLabel_Export_Passing_Finish_Page"); }
std::string ExportPassingDayFinishPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Passing_Finish_Page_Special");
}

ExportPassingDayDialog::ExportPassingDayDialog(CRMComm* comm, QWidget* parent) : CZTLWizardDialog(parent)
{
    // The wizard texts are registered once per run, in the constructor and so before CreatePages
    // needs them for the header and pages.
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    m_exporter.SetComm(comm);
}

void ExportPassingDayDialog::OnCancel()
{
    m_exporter.Stop();
    CZTLWizardDialog::OnCancel();
}

void ExportPassingDayDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_Export_Passing_Wizard");
    // SetWizard comes before Create so that a page already knows its wizard while it is being set
    // up. Pages are added in the order in which they are shown.
    const auto add = [this](CZTLWizardPageCallback* page) {
        page->SetWizard(this);
        page->Create();
        AddPage(page);
    };
    add(m_general = new ExportPassingDayGeneralPage(m_exporter, this));
    add(m_finish = new ExportPassingDayFinishPage(m_exporter, m_path, this));
}

}  // namespace ravelo
