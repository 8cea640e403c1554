/*
 * Turns updates of the bound race run into print jobs for the results of a lead lap. SetRun
 * attaches the dialog to the run's lap view and run-info view; added lap rows then reach
 * CheckLapTrigger and run-info updates reach CheckTimeTrigger. Both end in PrintLap and
 * PrintResults, which hand a job to the print preview. The two triggers share the highest lead lap
 * seen so far and, for a print-out put off to the end of the lap, a pending lap with the id of its
 * run. The handlers of the window write the chosen trigger straight into the shared schedule,
 * while the intervals are stored there only at Close.
 */
#include "Libraries/TimingPage/PrintSchedulerDialog.h"

#include <cstdio>

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/TimingPage/PrintSchedule.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Finds a child by its object name, the control id in decimal. The result is null when no child of
// that name and type exists.
template <typename T>
T* Item(const QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// Each id that OnInitDialog looks up has to be created here, with the same widget type, because it
// uses the pointers it finds without testing them.
void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* headline = DialogControl<QLabel>(d, 14598, "lgLabel_Hourly_Printout_Info");
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    headline->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(headline);
    auto* subline = DialogControl<QLabel>(d, 14586, "lgLabel_Hourly_Printout_Info_Special");
    subline->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(subline);
    auto* grid = new QGridLayout();
    grid->addWidget(
        DialogControl<QRadioButton>(d, CPrintSchedulerDialog::kDoNotUseId, "lgButton_Do_Not_Use_Hourly_Print_Outs"), 0,
        0, 1, 3);
    grid->addWidget(DialogControl<QRadioButton>(d, CPrintSchedulerDialog::kLapsRadioId, nullptr), 1, 0);
    grid->addWidget(DialogControl<QSpinBox>(d, CPrintSchedulerDialog::kLapsEditId, nullptr), 1, 1);
    grid->addWidget(DialogControl<QLabel>(d, 14606, "lgLabel_Laps"), 1, 2);
    grid->addWidget(DialogControl<QRadioButton>(d, CPrintSchedulerDialog::kMinutesRadioId, nullptr), 2, 0);
    grid->addWidget(DialogControl<QSpinBox>(d, CPrintSchedulerDialog::kMinutesEditId, nullptr), 2, 1);
    grid->addWidget(DialogControl<QLabel>(d, 14650, "lgLabel_Minutes"), 2, 2);
    grid->addWidget(DialogControl<QComboBox>(d, CPrintSchedulerDialog::kChoiceId, nullptr), 3, 1, 1, 2);
    column->addLayout(grid);
    auto* printer = new QHBoxLayout();
    printer->addWidget(DialogControl<QLabel>(d, CPrintSchedulerDialog::kPrinterNameId), 1);
    printer->addWidget(DialogControl<QPushButton>(d, CPrintSchedulerDialog::kChangeId, "lgButton_Change"));
    column->addLayout(printer);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(DialogControl<QPushButton>(d, CPrintSchedulerDialog::kPreviewId, "lgButton_Preview"));
    buttons->addStretch(1);
    buttons->addWidget(DialogControl<QPushButton>(d, CPrintSchedulerDialog::kCloseId, "lgButton_Close"));
    column->addLayout(buttons);
}

// The comma expression registers the builder during static initialisation and yields true, so that
// a constant can carry the call. The constructor mentions the constant merely to mark it as used.
const bool kRegistered = (RegisterDialogTemplate(CPrintSchedulerDialog::kTemplateId, BuildTemplate), true);

}  // namespace

// Without a dialog library the preview pointer stays null, and PrintResults then sends no job
// until SetPrintPreview supplies one. The control pointers stay null until OnInitDialog, which is
// why the triggers test the edits before reading them.
CPrintSchedulerDialog::CPrintSchedulerDialog(CPrintSchedule* schedule, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pSchedule(schedule)
{
    (void)kRegistered;
    setWindowTitle(QString::fromStdString(Text("lgTitle_Print_Schedular")));
    if (CDialogLib* library = CDialogLib::Instance())
        m_pPreview = ConsolePrintPreview(*library);
}

CPrintSchedulerDialog::~CPrintSchedulerDialog() { Detach(); }

bool CPrintSchedulerDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_doNotUse = Item<QRadioButton>(*this, kDoNotUseId);
    m_laps = Item<QRadioButton>(*this, kLapsRadioId);
    m_minutes = Item<QRadioButton>(*this, kMinutesRadioId);
    m_lapsEdit = Item<QSpinBox>(*this, kLapsEditId);
    m_minutesEdit = Item<QSpinBox>(*this, kMinutesEditId);
    m_choice = Item<QComboBox>(*this, kChoiceId);
    // The radio buttons exclude each other by hand, as the handlers say.
    for (QRadioButton* radio : {m_doNotUse, m_laps, m_minutes})
        radio->setAutoExclusive(false);
    // The order of the two entries matters: CheckTimeTrigger takes index 0 as the last completed
    // lap and anything else as the lap under way.
    m_choice->addItem(QString::fromStdString(Text("lgLabel_Last_Completed")));
    m_choice->addItem(QString::fromStdString(Text("lgLabel_Next_Completed")));
    m_choice->setCurrentIndex(0);
    // Wider than the limits: a value out of them is refused at Close, with the limits named.
    m_lapsEdit->setRange(0, 99999);
    m_minutesEdit->setRange(0, 99999);
    // Restores the trigger chosen earlier. The handlers are called directly because setChecked
    // does not emit clicked; they may also bind a race remembered while the schedule was off.
    if (m_pSchedule->m_printOnTime != 0) {
        m_minutes->setChecked(true);
        OnMinutes();
    } else if (m_pSchedule->m_printOnLaps != 0) {
        m_laps->setChecked(true);
        OnLaps();
    } else {
        OnDoNotUse();
    }
    // The cast keeps the low 16 bits, so a stored -1 shows as 65535: inside the range of the edit,
    // but above the limits tested at Close.
    m_lapsEdit->setValue(static_cast<uint16_t>(m_pSchedule->m_lapsInterval));
    m_minutesEdit->setValue(static_cast<uint16_t>(m_pSchedule->m_minutesInterval));
    // Connected to clicked, which setChecked does not emit, so the handlers can set all three
    // buttons without calling each other.
    connect(m_doNotUse, &QRadioButton::clicked, this, [this] { OnDoNotUse(); });
    connect(m_laps, &QRadioButton::clicked, this, [this] { OnLaps(); });
    connect(m_minutes, &QRadioButton::clicked, this, [this] { OnMinutes(); });
    connect(Item<QPushButton>(*this, kChangeId), &QPushButton::clicked, this, [this] { SelectPrinter(false); });
    connect(Item<QPushButton>(*this, kPreviewId), &QPushButton::clicked, this, [this] { Preview(); });
    connect(Item<QPushButton>(*this, kCloseId), &QPushButton::clicked, this, [this] { OnCancel(); });
    Item<QWidget>(*this, kPreviewId)->setEnabled(m_pRun != nullptr);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return true;
}

// The first showing without a printer name takes the system's default printer; a name already in
// the schedule is merely displayed.
void CPrintSchedulerDialog::showEvent(QShowEvent* event)
{
    CZTLDialog::showEvent(event);
    if (!m_pSchedule->m_printerName.empty())
        Item<QLabel>(*this, kPrinterNameId)->setText(QString::fromStdString(m_pSchedule->m_printerName));
    else
        SelectPrinter(true);
}

// With useDefault no dialog opens and the stored orientation is kept. Otherwise the operator
// picks, and a cancelled dialog leaves the schedule as it was. The name goes both into the
// schedule and into its printer settings, since a job carries the two side by side.
void CPrintSchedulerDialog::SelectPrinter(bool useDefault)
{
    std::string name;
    if (useDefault) {
        name = QPrinterInfo::defaultPrinterName().toStdString();
        if (name.empty())
            return;
    } else {
        QPrinter printer;
        // Starts the dialog on the printer in use instead of the system default.
        if (!m_pSchedule->m_printerName.empty())
            printer.setPrinterName(QString::fromStdString(m_pSchedule->m_printerName));
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() != QDialog::Accepted)
            return;
        name = printer.printerName().toStdString();
        m_pSchedule->m_printerSettings.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                                                         ? SPrinterSettings::kLandscape
                                                         : SPrinterSettings::kPortrait;
    }
    m_pSchedule->m_printerName = name;
    m_pSchedule->m_printerSettings.printerName = name;
    if (QLabel* label = Item<QLabel>(*this, kPrinterNameId))
        label->setText(QString::fromStdString(name));
}

// Besides switching the trigger, binds the race remembered by SetRun while printing was off. The
// flags must be set first, as SetRun binds nothing while both are 0.
void CPrintSchedulerDialog::OnLaps()
{
    m_pSchedule->m_printOnLaps = 1;
    m_pSchedule->m_printOnTime = 0;
    m_lapsEdit->setEnabled(true);
    m_minutesEdit->setEnabled(false);
    // Without automatic exclusion a click on the button already checked would uncheck it; setting
    // it again here keeps one of the three checked.
    m_laps->setChecked(true);
    m_minutes->setChecked(false);
    m_doNotUse->setChecked(false);
    if (m_pRun == nullptr && m_pRemembered != nullptr)
        SetRun(m_pRemembered);
}

void CPrintSchedulerDialog::OnMinutes()
{
    m_pSchedule->m_printOnLaps = 0;
    m_pSchedule->m_printOnTime = 1;
    m_lapsEdit->setEnabled(false);
    m_minutesEdit->setEnabled(true);
    m_minutes->setChecked(true);
    m_laps->setChecked(false);
    m_doNotUse->setChecked(false);
    if (m_pRun == nullptr && m_pRemembered != nullptr)
        SetRun(m_pRemembered);
}

// Clears both triggers but leaves a bound run attached, so the lead lap is still followed while
// nothing prints by itself.
void CPrintSchedulerDialog::OnDoNotUse()
{
    m_lapsEdit->setEnabled(false);
    m_minutesEdit->setEnabled(false);
    m_doNotUse->setChecked(true);
    m_laps->setChecked(false);
    m_minutes->setChecked(false);
    m_pSchedule->m_printOnLaps = 0;
    m_pSchedule->m_printOnTime = 0;
}

void CPrintSchedulerDialog::OnCancel()
{
    // Puts the focus on the refused edit and names the allowed limits in a message; the callers
    // then return before anything is stored.
    auto refuse = [this](QSpinBox* edit, int high) {
        edit->setFocus();
        char text[256];
        std::snprintf(text, sizeof text, Text("lgMsg_EnterValueBetween").c_str(), CPrintSchedule::kMinimumInterval,
                      high);
        platform::ShowMessageBox(this, text, Text("lgLabel_Error"), MB_OK);
    };
    // Takes over text still being typed, so that the values read below match what the operator
    // sees.
    m_lapsEdit->interpretText();
    m_minutesEdit->interpretText();
    const int laps = m_lapsEdit->value();
    const int minutes = m_minutesEdit->value();
    // The limits themselves are allowed: 5 and 1000 laps pass, 4 and 1001 are refused. The edit of
    // a trigger that is not chosen is not tested, so it cannot keep the window open.
    if (m_pSchedule->m_printOnLaps != 0 &&
        (laps < CPrintSchedule::kMinimumInterval || laps > CPrintSchedule::kMaximumLaps)) {
        refuse(m_lapsEdit, CPrintSchedule::kMaximumLaps);
        return;
    }
    if (m_pSchedule->m_printOnTime != 0 &&
        (minutes < CPrintSchedule::kMinimumInterval || minutes > CPrintSchedule::kMaximumMinutes)) {
        refuse(m_minutesEdit, CPrintSchedule::kMaximumMinutes);
        return;
    }
    m_pSchedule->m_lapsInterval = laps;
    m_pSchedule->m_minutesInterval = minutes;
    m_pSchedule->Save();
    // The window is hidden, not destroyed, because this object also watches the views and has to
    // go on printing.
    hide();
}

// Binds a race run. While the schedule is off the run is just remembered, and OnLaps or OnMinutes
// binds it later. Null, a run that is not a race, the run already bound or a missing connection
// change nothing; unbinding is the work of ClearRun.
void CPrintSchedulerDialog::SetRun(CBaseRun* run)
{
    if (m_pSchedule->m_printOnLaps == 0 && m_pSchedule->m_printOnTime == 0) {
        if (run != nullptr && run->GetType() == CBaseRun::kTypeRace)
            m_pRemembered = run;
        return;
    }
    if (run == nullptr || run->GetType() != CBaseRun::kTypeRace || run == m_pRun || m_pRMComm == nullptr)
        return;
    // The views of the former run are released first, while the members still point to them.
    Detach();
    m_pRun = run;
    m_pRemembered = run;
    m_pLapView = m_pRMComm->GetLapView(run->m_id, 0);
    AttachLapView(m_pLapView);
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->m_id);
    // Stored before AttachView, because the view callbacks compare their view with this member and
    // ignore others.
    m_pRunInfo = m_pRMComm->GetView("lgView_RunInfo", false, parameters, 0);
    AttachView(m_pRunInfo);
    if (QWidget* preview = Item<QWidget>(*this, kPreviewId))
        preview->setEnabled(true);
    m_lastLeadLap = 0;
    // No interval number is negative, so -1 lets the new run print in an interval number the
    // former run had already used.
    m_lastInterval = -1;
}

// Can be called repeatedly, since the pointers are cleared after detaching. The remembered run
// survives, which SetRun relies on; ClearRun drops it as well.
void CPrintSchedulerDialog::Detach()
{
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    if (m_pRunInfo != nullptr)
        DetachView(m_pRunInfo);
    m_pLapView = nullptr;
    m_pRunInfo = nullptr;
    m_pRun = nullptr;
}

void CPrintSchedulerDialog::ClearRun()
{
    Detach();
    m_pRemembered = nullptr;
    if (QWidget* preview = Item<QWidget>(*this, kPreviewId))
        preview->setEnabled(false);
}

// Takes the lead lap of the last loaded row as the starting mark, so that laps driven before the
// view was loaded do not trigger print-outs when later rows arrive.
void CPrintSchedulerDialog::OnLapViewLoaded(CRMLapView& view)
{
    if (!view.GetOrderedRows().empty())
        m_lastLeadLap = view.GetOrderedRows().back()->m_lead;
}

void CPrintSchedulerDialog::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows) { CheckLapTrigger(rows); }

void CPrintSchedulerDialog::OnViewOpened(CTTView& view)
{
    if (&view == m_pRunInfo)
        m_elapsedColumn = view.FindColumnIndex("lgHeader_ElapsedTime");
}

void CPrintSchedulerDialog::OnViewUpdate(int, CTTView& view)
{
    if (&view != m_pRunInfo)
        return;
    // The column may not have been found when the view opened, so the search is repeated until it
    // succeeds.
    if (m_elapsedColumn < 0)
        m_elapsedColumn = view.FindColumnIndex("lgHeader_ElapsedTime");
    CheckTimeTrigger();
}

// Forgets the deleted view, so that Detach does not call into it later.
void CPrintSchedulerDialog::OnViewDeleted(CTTView& view)
{
    if (&view == m_pRunInfo)
        m_pRunInfo = nullptr;
}

// Looks at each added row in turn and reacts only to a lead lap above the highest one seen, so
// several cars in the same lead lap cause one print-out. A lead lap is the lap the leader has
// begun; the completed one is one less. With an interval of 10, lead lap 11 gives (11 - 1) % 10 =
// 0 and prints lap 10.
void CPrintSchedulerDialog::CheckLapTrigger(const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows) {
        const uint16_t lead = row->m_lead;
        if (lead <= m_lastLeadLap || lead == 0xFFFF)
            continue;
        // Raised before the schedule is tested, so laps passed while printing is off are not
        // printed after it is switched on.
        m_lastLeadLap = lead;
        if (m_pSchedule->m_printOnLaps == 0 && m_pSchedule->m_printOnTime == 0)
            continue;
        // The current value of the edit counts, even before Close has stored it. It can be 0,
        // hence the test for n > 0 before the remainder is taken.
        const int n = m_lapsEdit != nullptr ? m_lapsEdit->value() : m_pSchedule->m_lapsInterval;
        if (m_pSchedule->m_printOnLaps != 0 && n > 0 && (lead - 1) % n == 0) {
            // Serves a print-out put off by CheckTimeTrigger: with lap 25 pending, the first row
            // of lead lap 26 prints lap 25. The run id must match as well, and the pending lap is
            // cleared so that it prints once.
            PrintLap(lead - 1, false);
        } else if (m_pSchedule->m_printOnTime != 0 && m_pendingLap == lead - 1 && m_pRun != nullptr &&
                   m_pRun->m_id == m_pendingRunId) {
            m_pendingLap = kNoLap;
            PrintLap(lead - 1, false);
        }
    }
}

// Reads the elapsed time in microseconds from the first row of the run-info view and acts in the
// second that closes an interval. At 30 minutes the step is 1800 s: an elapsed 5,400,000,000 gives
// 5400 s, remainder 0, interval 3. A second update at 5400.9 s gives interval 3 again and is
// ignored.
void CPrintSchedulerDialog::CheckTimeTrigger()
{
    if (m_minutesEdit == nullptr || m_pSchedule->m_printOnTime == 0 || m_pRMComm == nullptr ||
        m_pRMComm->GetActiveRun() == nullptr || m_pRunInfo == nullptr || m_pRunInfo->GetOrderedRows().empty() ||
        m_elapsedColumn < 0)
        return;
    const CTTViewCell* cell = m_pRunInfo->GetOrderedRows().front()->GetCell(m_elapsedColumn);
    // A missing cell counts as 0 and ends the check below, as does a minutes value of 0, which
    // could not serve as a divisor.
    const int64_t e = cell != nullptr ? cell->GetInt64() : 0;
    const int m = m_minutesEdit->value();
    if (e <= 0 || m <= 0)
        return;
    const int64_t seconds = e / 1000000;
    if (seconds % (static_cast<int64_t>(m) * 60) != 0)
        return;
    // The view updates several times within one second: one print-out per interval.
    const int64_t interval = seconds / (static_cast<int64_t>(m) * 60);
    if (interval == m_lastInterval)
        return;
    m_lastInterval = interval;
    // With the leader in lap 25, the first choice prints lap 24 now; the other marks lap 25, which
    // CheckLapTrigger prints once lead lap 26 appears. The subtraction stops at 0 when no lead lap
    // has been seen.
    if (m_choice->currentIndex() == 0)
        PrintLap(m_lastLeadLap > 0 ? m_lastLeadLap - 1 : 0, false);
    else if (m_pRun != nullptr) {
        // Due in this run only: another run bound later has lead laps of its own.
        m_pendingLap = m_lastLeadLap;
        m_pendingRunId = m_pRun->m_id;
    }
}

// Names the run and the lead lap as parameters of the print template. Without a bound run there is
// nothing to print.
void CPrintSchedulerDialog::PrintLap(int64_t lap, bool preview)
{
    if (m_pRun == nullptr)
        return;
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_pRun->m_id);
    parameters.SetInt("LeadLap", static_cast<int32_t>(lap));
    PrintResults(parameters, preview);
}

void CPrintSchedulerDialog::Preview() { PrintLap(m_lastLeadLap > 0 ? m_lastLeadLap - 1 : 0, true); }

// Builds the job from the schedule as it stands now, so a printer changed between two print-outs
// applies to the next one. No job is made without a run or a printer name.
void CPrintSchedulerDialog::PrintResults(const CParameters& parameters, bool preview)
{
    if (m_pRun == nullptr || m_pSchedule->m_printerName.empty())
        return;
    PrintJob job;
    job.templateName = kTemplate;
    job.parameters = parameters;
    job.printerName = m_pSchedule->m_printerName;
    job.printerSettings = m_pSchedule->m_printerSettings;
    job.copies = 1;
    int32_t lap = -1;
    parameters.GetInt("LeadLap", lap);
    m_printed.push_back(lap);
    if (m_pPreview != nullptr)
        m_pPreview->PrintWithTemplate(job, preview);
}

}  // namespace ravelo
