/*
 * Implements three settings pages: the default run with the text for unclassified results, the
 * starting grid layout, and the oval racing options. Each page registers a builder for its fixed
 * controls, loads them in OnInitDialog from the CRMComm, and writes them back as named parameters
 * in OnApply. None of them commits; that is left to the dialog that holds the pages. The run
 * defaults page also watches the runs, so its read-only table follows edits made elsewhere.
 * OnApply reads the controls directly and therefore needs OnInitDialog to have filled them.
 */
#include "Libraries/SetupPage/settings/RunDefaultsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// These keys serve both as labels to translate and as the values stored in the parameter, so a
// standard choice stays independent of the display language.
constexpr const char* kNotClassified = "lgLabel_NotClassified";
constexpr const char* kNotQualified = "lgLabel_NotQualified";
// One entry per table row, parallel to the values array in FillValues. Empty titles are spacer
// rows, and rows 0 and 6 are headings without a value. A change here needs the same change there
// and in the row count of 8.
constexpr const char* kRowTitles[] = {"lgLabel_Timing_and_Scoring",
                                      "lgLabel_Start_Method",
                                      "lgLabel_Count_First",
                                      "",
                                      "lgLabel_Minimum_Laptime",
                                      "",
                                      "lgLabel_Finish",
                                      "lgLabel_Auto_Finish"};
// Indexed directly by the run's m_finishMethod, so the order must match those values: 2 shows the
// laps text.
constexpr const char* kFinishTexts[] = {"lgCombo_Finish_None",
                                        "lgCombo_Finish_Time",
                                        "lgCombo_Finish_Laps",
                                        "lgCombo_Finish_Time_and_Laps",
                                        "lgCombo_Finish_Time_or_Laps",
                                        "lgCombo_Finish_Individual_On_Laps",
                                        "lgCombo_Finish_Individual_On_Time"};

void BuildRunDefaults(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 11371, "lgLabel_Default_Run_Settings", 0, 6, 4);
    auto* list = DialogControl<QTableWidget>(d, CRunDefaultsPage::kListId);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->verticalHeader()->hide();
    // The column names are internal; the rows speak for themselves.
    list->horizontalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(22);
    list->setShowGrid(false);
    // Eight rows of 22 pixels plus 6 for the frame, 182 in all, show the whole table without
    // scrolling.
    list->setMinimumSize(320, 8 * 22 + 6);
    grid->addWidget(list, 1, 1, 1, 2);
    grid->addWidget(DialogControl<QPushButton>(d, CRunDefaultsPage::kEditId, "lgButton_Edit"), 2, 2, Qt::AlignRight);
    grid->addWidget(DialogControl<CUTF8Static>(d, 11372, "lgLabel_Qualification_Requirements_Print:"), 3, 1, 1, 2);
    auto* classified = DialogControl<QComboBox>(d, CRunDefaultsPage::kClassifiedId);
    // Editable, so that a text of the user's own can replace the two standard choices.
    classified->setEditable(true);
    grid->addWidget(classified, 4, 1, 1, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
}

void BuildStartingGrid(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 11379 + 1000, "lgLabel_Ordering", 0, 3, 4);
    GroupBehind(d, grid, 11380 + 1000, "lgLabel_PolePosition", 3, 3, 4);
    GroupBehind(d, grid, 11381 + 1000, "lgLabel_GridLayout", 6, 5, 4);
    const struct {
        int id;
        const char* key;
        int row;
        int column;
    } buttons[] = {{CStartingGridPage::kAscendId, "lgLabel_Ascend", 1, 1},
                   {CStartingGridPage::kDescendId, "lgLabel_Descend", 1, 2},
                   {CStartingGridPage::kLeftId, "lgLabel_Left", 4, 1},
                   {CStartingGridPage::kRightId, "lgLabel_Right", 4, 2}};
    for (const auto& b : buttons) {
        auto* button = DialogControl<CZTLButton>(d, b.id, b.key);
        button->setMinimumSize(110, 30);
        grid->addWidget(button, b.row, b.column);
    }
    grid->addWidget(DialogControl<CUTF8Static>(d, 11382 + 1000, "lgLabel_OddRows:"), 7, 1);
    grid->addWidget(DialogControl<QComboBox>(d, CStartingGridPage::kOddRowsId), 7, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, 11383 + 1000, "lgLabel_EvenRows:"), 8, 1);
    grid->addWidget(DialogControl<QComboBox>(d, CStartingGridPage::kEvenRowsId), 8, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, 11384 + 1000, "lgLabel_Start_Positions:"), 9, 1);
    grid->addWidget(DialogControl<QComboBox>(d, CStartingGridPage::kPositionsId), 9, 2);
    // The frames start at rows 0, 3 and 6, and the last takes 5 rows, so row 11 is the first free
    // one and absorbs the spare height.
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(3, 1);
}

void BuildOval(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 11408, "lgHeader_Oval_Features", 0, 3, 4);
    grid->addWidget(DialogControl<QCheckBox>(d, COvalDefaultsPage::kEnableOvalId, "lgButton_Enable_Oval_Features"), 1,
                    1, 1, 2);
    GroupBehind(d, grid, 11409, "lgLabel_Lineup_Settings", 3, 6, 4);
    auto* note = DialogControl<CUTF8Static>(d, 11410 + 1000, "lgLabel_Lineup_Note");
    note->setWordWrap(true);
    grid->addWidget(note, 4, 1, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, COvalDefaultsPage::kMethodLabelId, "lgLabel_Lineup_Method"), 5, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, COvalDefaultsPage::kSchemeLabelId, "lgLabel_Lineup_Scheme"), 5, 2);
    auto* back = DialogControl<QRadioButton>(d, COvalDefaultsPage::kBackToLapId, "lgLabel_Back_to_Last_Completed_Lap");
    auto* yellow = DialogControl<QRadioButton>(d, COvalDefaultsPage::kRaceToYellowId, "lgLabel_Race_up_to_Yellow");
    auto* order = DialogControl<QRadioButton>(d, COvalDefaultsPage::kTrackOrderId, "lgLabel_Current_Track_Order");
    auto* result = DialogControl<QRadioButton>(d, COvalDefaultsPage::kCurrentResultId, "lgLabel_Current_Result");
    // Two radio groups in one window: neither box may tick a button of the other.
    auto* methods = new QButtonGroup(&d);
    methods->addButton(back);
    methods->addButton(yellow);
    auto* schemes = new QButtonGroup(&d);
    schemes->addButton(order);
    schemes->addButton(result);
    grid->addWidget(back, 6, 1);
    grid->addWidget(yellow, 7, 1);
    grid->addWidget(order, 6, 2);
    grid->addWidget(result, 7, 2);
    GroupBehind(d, grid, 11411 + 1000, "lgLabel_Sand_Bagging", 9, 4, 4);
    grid->addWidget(
        DialogControl<QCheckBox>(d, COvalDefaultsPage::kEnableSandbaggingId, "lgButton_Enable_Sand_Bagging"), 10, 1, 1,
        2);
    grid->addWidget(DialogControl<CUTF8Static>(d, 11412 + 1000, "lgLabel_Deduct_From_Qualify_Time:"), 11, 1);
    grid->addWidget(DialogControl<CZTLDateTimeCtrl>(d, COvalDefaultsPage::kTimeId), 11, 2);
    // The last frame starts at row 9 and takes 4 rows, which makes 13 the first row below it.
    grid->setRowStretch(13, 1);
    grid->setColumnStretch(3, 1);
}

// The comma expression registers all three builders while this one constant is initialised, so
// each page's template id is known when its constructor hands it to the base class.
const bool kRegistered = (RegisterDialogTemplate(CRunDefaultsPage::kTemplateId, BuildRunDefaults),
                          RegisterDialogTemplate(CStartingGridPage::kTemplateId, BuildStartingGrid),
                          RegisterDialogTemplate(COvalDefaultsPage::kTemplateId, BuildOval), true);

QString Translated(const char* key) { return QString::fromStdString(SettingsText(key)); }

// Ticks the button for a stored choice: 1 or -1 the first, 2 the second, and any other value, such
// as 0, neither.
void SelectRadio(QRadioButton* first, QRadioButton* second, int32_t value)
{
    first->setChecked(value == -1 || value == 1);
    second->setChecked(value == 2);
}

// The counterpart of SelectRadio, though not an exact inverse: a stored -1 ticks the first button
// and is therefore read back as 1. The result is -1 only when neither button is ticked.
int32_t RadioValue(const QRadioButton* one, const QRadioButton* two)
{
    return two->isChecked() ? 2 : one->isChecked() ? 1 : -1;
}

}  // namespace

// --- Run defaults ---------------------------------------------------------------------------

CRunDefaultsPage::CRunDefaultsPage(CRMComm* comm, QWidget* parent) : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
}

bool CRunDefaultsPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    const CBaseRun* run = m_comm != nullptr ? m_comm->GetDefaultRunProperties() : nullptr;
    // Remembered for OnApply: without a default run the table and the choice stay empty, and
    // saving them would overwrite the stored text with an empty one.
    m_found = run != nullptr;
    auto* list = GetDlgItem<QTableWidget>(kListId);
    auto* classified = GetDlgItem<QComboBox>(kClassifiedId);
    // Connected before the check for a run, so the button responds even when the table stays
    // empty.
    connect(GetDlgItem<QPushButton>(kEditId), &QPushButton::clicked, this, [] {
        if (CDialogLib* library = CDialogLib::Instance())
            library->EditRunDefaults();
    });
    if (!m_found)
        return true;
    // The id is kept rather than the pointer, and FillValues looks the run up again each time, so
    // the page does not depend on this object staying in place after a change.
    m_defaultRunId = run->m_id;
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({"FieldName", "Value"});
    list->setColumnWidth(0, 150);
    list->setColumnWidth(1, 150);
    list->setRowCount(8);
    for (int row = 0; row < 8; ++row) {
        auto* item = new QTableWidgetItem(kRowTitles[row][0] != '\0' ? Translated(kRowTitles[row]) : QString());
        if ((row == 0 || row == 6) && g_pUITheme != nullptr)
            item->setFont(g_pUITheme->m_pFontLargeBold);
        list->setItem(row, 0, item);
    }
    // Needs the rows and columns set above, because QTableWidget does not take items outside its
    // current size.
    FillValues();
    classified->addItem(Translated(kNotClassified));
    classified->addItem(Translated(kNotQualified));
    const std::string stored = m_comm->GetParameter("ClassifiedText");
    // An empty parameter counts as the first standard choice. Any text other than the two keys was
    // typed by a user; it is added untranslated as a third entry, index 2, and selected.
    if (stored.empty() || stored == kNotClassified) {
        classified->setCurrentIndex(0);
    } else if (stored == kNotQualified) {
        classified->setCurrentIndex(1);
    } else {
        classified->addItem(QString::fromStdString(stored));
        classified->setCurrentIndex(2);
    }
    // Observing starts once the table is complete, so an Update cannot reach a half-built page.
    m_comm->GetData()->CRunsSubject::AddObserver(this);
    return true;
}

// Rewrites the value column from the current state of the default run. If the run can no longer be
// found, the last values shown stay.
void CRunDefaultsPage::FillValues()
{
    const CBaseRun* run = m_comm->GetRun(m_defaultRunId);
    if (run == nullptr)
        return;
    auto* list = GetDlgItem<QTableWidget>(kListId);
    const uint32_t flags = run->GetFlags();
    // The staggered flag is tested first and wins if both start flags are set; with neither, the
    // first passing starts the run.
    const char* start = (flags & CBaseRun::kFlagStartStaggered) != 0 ? "lgCombo_StaggeredStart"
                        : (flags & CBaseRun::kFlagStartFlag) != 0    ? "lgCombo_GreenFlag"
                                                                     : "lgCombo_FirstPassing";
    char time[64];
    // kNoTime is a marker and not a duration, so it is shown as zero instead of being formatted.
    FormatTime(time, sizeof time, run->m_minimumLapTime == CBaseRun::kNoTime ? 0 : run->m_minimumLapTime, true,
               static_cast<uint32_t>(TimeDecimals[0].load()), false);
    // Rows 0, 3, 5 and 6 stay blank to match the headings and spacers in kRowTitles. A finish
    // method beyond the table also gives a blank instead of reading past its end.
    const QString values[8] = {
        QString(),
        Translated(start),
        Translated((flags & CBaseRun::kFlagCountFirstLap) != 0 ? "lgCombo_Yes" : "lgCombo_No"),
        QString(),
        QString::fromUtf8(time),
        QString(),
        QString(),
        run->m_finishMethod < std::size(kFinishTexts) ? Translated(kFinishTexts[run->m_finishMethod]) : QString(),
    };
    // The table takes ownership of each new item and deletes the one it replaces, so repeated
    // refills do not leak.
    for (int row = 0; row < 8; ++row)
        list->setItem(row, 1, new QTableWidgetItem(values[row]));
    list->resizeColumnToContents(1);
}

std::string CRunDefaultsPage::GetValueText(int row) const
{
    // The item is null for a row outside the table and for all rows while no default run was
    // found; both give an empty string.
    const QTableWidgetItem* item = GetDlgItem<QTableWidget>(kListId)->item(row, 1);
    return item != nullptr ? item->text().toStdString() : std::string();
}

void CRunDefaultsPage::Update(int action, CBaseRun* run, int, int)
{
    // Refills only for action 2 on the default run itself; other actions and other runs leave the
    // table alone.
    if (action == 2 && run != nullptr && run->m_id == m_defaultRunId)
        FillValues();
}

bool CRunDefaultsPage::OnApply()
{
    if (!m_found)
        return true;
    auto* classified = GetDlgItem<QComboBox>(kClassifiedId);
    const int index = classified->currentIndex();
    // In an editable combo box, typing changes the text but not the current index, so the index
    // alone cannot tell what the user wants. With index 0 and the text changed to "Retired", typed
    // is true and "Retired" is stored; left untouched, index 0 stores the key kNotClassified
    // instead of its translation.
    const bool typed = classified->currentText() != classified->itemText(index);
    const std::string text = !typed && index == 0   ? kNotClassified
                             : !typed && index == 1 ? kNotQualified
                                                    : classified->currentText().toStdString();
    m_comm->SetParameter("ClassifiedText", text);
    return true;
}

// --- Starting grid ----------------------------------------------------------------------------

CStartingGridPage::CStartingGridPage(CRMComm* comm, QWidget* parent) : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    RegisterSettingsTexts();
}

// Sets both buttons of a pair, so exactly one is on. Clicking the one already on latches it again
// and so cannot leave the pair without a choice.
void CStartingGridPage::Latch(CZTLButton* on, CZTLButton* off)
{
    on->SetCheck(true);
    off->SetCheck(false);
}

bool CStartingGridPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    auto* ascend = GetDlgItem<CZTLButton>(kAscendId);
    auto* descend = GetDlgItem<CZTLButton>(kDescendId);
    auto* left = GetDlgItem<CZTLButton>(kLeftId);
    auto* right = GetDlgItem<CZTLButton>(kRightId);
    const struct {
        CZTLButton* button;
        unsigned png;
    } styled[] = {{ascend, 11347}, {descend, 11348}, {left, 11349}, {right, 11350}};
    for (const auto& s : styled) {
        if (g_pUITheme != nullptr)
            g_pUITheme->StyleButton(s.button, s.png, s.png);
    }
    // The button pointers are captured by value because they are locals of this method; the
    // buttons themselves are children of the page.
    connect(ascend, &QPushButton::clicked, this, [=, this] { Latch(ascend, descend); });
    connect(descend, &QPushButton::clicked, this, [=, this] { Latch(descend, ascend); });
    connect(left, &QPushButton::clicked, this, [=, this] { Latch(left, right); });
    connect(right, &QPushButton::clicked, this, [=, this] { Latch(right, left); });
    // Without a comm each parameter reads as -1, which selects the defaults below: ascending, pole
    // on the left, two competitors per row and numeric positions.
    auto read = [this](const char* key) { return m_comm != nullptr ? LowWord(m_comm->GetInt64Parameter(key)) : -1; };
    // Only an explicit 0 means descending; any other value counts as ascending. The pole side
    // below follows the same rule.
    if (read("Ascending") != 0)
        Latch(ascend, descend);
    else
        Latch(descend, ascend);
    if (read("PoleLeft") != 0)
        Latch(left, right);
    else
        Latch(right, left);
    for (const int id : {kOddRowsId, kEvenRowsId}) {
        auto* rows = GetDlgItem<QComboBox>(id);
        rows->clear();
        for (int n = 1; n <= 6; ++n)
            rows->addItem(
                QString("%1 %2").arg(n).arg(Translated(n == 1 ? "lgLabel_Competitor" : "lgLabel_Competitors")));
        const int32_t stored = read(id == kOddRowsId ? "OddRows" : "EvenRows");
        // The index is one less than the stored count: 4 selects index 3, "4" competitors. A value
        // outside 1 to 6, such as 0 or 9, falls back to index 1, which is two competitors.
        rows->setCurrentIndex(stored >= 1 && stored <= 6 ? stored - 1 : 1);
    }
    auto* positions = GetDlgItem<QComboBox>(kPositionsId);
    positions->clear();
    positions->addItem(Translated("lgLabel_Numeric"));
    positions->addItem(Translated("lgLabel_AlphaNumeric"));
    positions->setCurrentIndex(read("AlphaNumeric") == 1 ? 1 : 0);
    return true;
}

// Writes all five parameters whether or not they changed. Without a comm the page was only showing
// defaults, so there is nothing to save and the dialog may go on.
bool CStartingGridPage::OnApply()
{
    if (m_comm == nullptr)
        return true;
    m_comm->SetIntParameter("Ascending", GetDlgItem<CZTLButton>(kAscendId)->IsLatched() ? 1 : 0);
    m_comm->SetIntParameter("PoleLeft", GetDlgItem<CZTLButton>(kLeftId)->IsLatched() ? 1 : 0);
    // Undoes the shift made on loading: index 3 is stored as 4. The lists must be filled by then,
    // since an empty one has index -1 and would store 0.
    m_comm->SetIntParameter("EvenRows", GetDlgItem<QComboBox>(kEvenRowsId)->currentIndex() + 1);
    m_comm->SetIntParameter("OddRows", GetDlgItem<QComboBox>(kOddRowsId)->currentIndex() + 1);
    m_comm->SetIntParameter("AlphaNumeric", GetDlgItem<QComboBox>(kPositionsId)->currentIndex() == 1 ? 1 : 0);
    return true;
}

// --- Oval defaults ----------------------------------------------------------------------------

COvalDefaultsPage::COvalDefaultsPage(CRMComm* comm, QWidget* parent) : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    RegisterSettingsTexts();
}

bool COvalDefaultsPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    if (g_pUITheme != nullptr) {
        GetDlgItem<QWidget>(kMethodLabelId)->setFont(g_pUITheme->m_pFontLargeBold);
        GetDlgItem<QWidget>(kSchemeLabelId)->setFont(g_pUITheme->m_pFontLargeBold);
    }
    // INT64_MAX stands for a parameter without a value, and is also what is read without a comm.
    // setOrZero turns it into 0, so an unset switch reads as off and an unset time as zero.
    auto read = [this](const char* key) { return m_comm != nullptr ? m_comm->GetInt64Parameter(key) : INT64_MAX; };
    auto setOrZero = [](int64_t v) { return v == INT64_MAX ? 0 : v; };
    SelectRadio(GetDlgItem<QRadioButton>(kBackToLapId), GetDlgItem<QRadioButton>(kRaceToYellowId),
                LowWord(read("Lineup Method")));
    SelectRadio(GetDlgItem<QRadioButton>(kTrackOrderId), GetDlgItem<QRadioButton>(kCurrentResultId),
                LowWord(read("Lineup Scheme")));
    GetDlgItem<QCheckBox>(kEnableOvalId)->setChecked(setOrZero(read("Enable Oval")) != 0);
    GetDlgItem<QCheckBox>(kEnableSandbaggingId)->setChecked(setOrZero(read("Enable Sandbagging")) != 0);
    auto* time = GetDlgItem<CZTLDateTimeCtrl>(kTimeId);
    // The time field shows as many decimals as TimeDecimals[0] holds at this moment; a later
    // change does not reach an open page.
    time->SetFormat(false, true, true, TimeDecimals[0].load());
    time->SetTime(setOrZero(read("Sandbagging Time")));
    // Connected after the stored values are in place, so loading an enabled oval does not trigger
    // the defaults below; they are meant for a user's click. That is also why EnableGroup is
    // called by hand at the end.
    connect(GetDlgItem<QCheckBox>(kEnableOvalId), &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            // Switching oval racing on never leaves a line-up without a method and a scheme.
            auto* back = GetDlgItem<QRadioButton>(kBackToLapId);
            if (!back->isChecked() && !GetDlgItem<QRadioButton>(kRaceToYellowId)->isChecked())
                back->setChecked(true);
            auto* result = GetDlgItem<QRadioButton>(kCurrentResultId);
            if (!result->isChecked() && !GetDlgItem<QRadioButton>(kTrackOrderId)->isChecked())
                result->setChecked(true);
        }
        EnableGroup();
    });
    connect(GetDlgItem<QCheckBox>(kEnableSandbaggingId), &QCheckBox::toggled, this, [this] { EnableGroup(); });
    EnableGroup();
    return true;
}

// Matches the enabled state to the two check boxes. The time needs both oval racing and
// sandbagging to be on. Disabling leaves ticks and values as they are, so switching oval racing
// off and on again before OK brings the earlier choices back.
void COvalDefaultsPage::EnableGroup()
{
    const bool oval = GetDlgItem<QCheckBox>(kEnableOvalId)->isChecked();
    for (const int id : {kMethodLabelId, kSchemeLabelId, kBackToLapId, kRaceToYellowId, kTrackOrderId, kCurrentResultId,
                         kEnableSandbaggingId})
        GetDlgItem<QWidget>(id)->setEnabled(oval);
    GetDlgItem<QWidget>(kTimeId)->setEnabled(oval && GetDlgItem<QCheckBox>(kEnableSandbaggingId)->isChecked());
}

bool COvalDefaultsPage::OnApply()
{
    if (m_comm == nullptr)
        return true;
    if (!GetDlgItem<QCheckBox>(kEnableOvalId)->isChecked()) {
        // The sandbagging time stays for the next time oval racing is switched on.
        m_comm->SetIntParameter("Enable Oval", 0);
        // With oval racing off, method and scheme are stored as -1, no choice. When the page next
        // opens, SelectRadio shows that as the first button of each group.
        m_comm->SetIntParameter("Lineup Method", -1);
        m_comm->SetIntParameter("Lineup Scheme", -1);
        m_comm->SetIntParameter("Enable Sandbagging", 0);
        return true;
    }
    m_comm->SetIntParameter("Enable Oval", 1);
    m_comm->SetIntParameter(
        "Lineup Method", RadioValue(GetDlgItem<QRadioButton>(kBackToLapId), GetDlgItem<QRadioButton>(kRaceToYellowId)));
    m_comm->SetIntParameter("Lineup Scheme", RadioValue(GetDlgItem<QRadioButton>(kTrackOrderId),
                                                        GetDlgItem<QRadioButton>(kCurrentResultId)));
    m_comm->SetIntParameter("Enable Sandbagging", GetDlgItem<QCheckBox>(kEnableSandbaggingId)->isChecked() ? 1 : 0);
    // Stored with the 64-bit setter, matching the full 64-bit value that OnInitDialog passes to
    // SetTime; the other parameters are small choices and switches.
    m_comm->SetInt64Parameter("Sandbagging Time", GetDlgItem<CZTLDateTimeCtrl>(kTimeId)->GetTime());
    return true;
}

}  // namespace ravelo
