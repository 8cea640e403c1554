/*
 * Builds three settings pages and moves values between their controls and the shared data.
 * OnInitDialog fills the controls and OnApply writes them back, but changes leave by two routes:
 * edited fields go into change copies that wait for the dialog's commit, while the N6 switch and
 * the timing parameters are set directly. A page whose data source is absent writes nothing.
 * OnApply returns true on every path here, so none of these pages holds the dialog open.
 */
#include "Libraries/SetupPage/settings/GeneralPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "framework/data/BaseField.h"
#include "framework/data/ModifyField.h"
#include "framework/kernel/Package.h"
#include "framework/views/N6DataComm.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr uint32_t kAdditionalFields = 3;
// The lowest bit of a field's m_thirdByte. OnApply changes this bit alone and keeps the other
// seven.
constexpr uint8_t kPublishedFlag = 0x01;

// The heading and the check boxes are created hidden, yet OnInitDialog and OnApply still fetch
// them by id, so they have to exist. Controls are numbered from a first id plus the row: edits
// take 11379 to 11386 and checks 11391 to 11398. A ninth row would give its check box 11399, which
// is the heading's id.
void BuildGeneral(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 11359, "lgHeader_Additional_DataFieldName", 0, CGeneralPage::kRows + 2, 5);
    auto* heading = DialogControl<CUTF8Static>(d, CGeneralPage::kShowHeadingId, "lgLabel_Show_on_Quelto");
    heading->hide();
    grid->addWidget(heading, 1, 3);
    for (int i = 0; i < CGeneralPage::kRows; ++i) {
        const std::string label = "lgHeader_Additional_" + std::to_string(i + 1) + ":";
        grid->addWidget(DialogControl<CUTF8Static>(d, 11410 + i, label.c_str()), i + 2, 1);
        auto* edit = DialogControl<QLineEdit>(d, CGeneralPage::kFirstEditId + i);
        edit->setMinimumWidth(170);
        grid->addWidget(edit, i + 2, 2);
        auto* check = DialogControl<QCheckBox>(d, CGeneralPage::kFirstCheckId + i);
        check->hide();
        grid->addWidget(check, i + 2, 3);
        // True for i = 0, 2, 4 and 6, which puts this label beside additional fields 1, 3, 5 and
        // 7.
        if (i % 2 == 0)
            grid->addWidget(DialogControl<CUTF8Static>(d, 11420 + i, "lgLabel_DrowDown"), i + 2, 4);
    }
    // The fields fill grid rows 2 to 9. Row 10 below them takes the spare height and keeps them
    // together at the top.
    grid->setRowStretch(CGeneralPage::kRows + 2, 1);
}

void BuildN6(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 11363 + 100, "lgLabel_N6_Settings", 0, 3, 3);
    grid->addWidget(DialogControl<QCheckBox>(d, CN6Page::kExportId, "lgLabel_ExportCompetitorsToN6"), 1, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
}

// Ties one control to one parameter. The combo flag decides how the control is read: a combo box
// is on at index 1, a check box when it is checked.
struct STimingSwitch {
    int id;
    const char* parameter;
    bool combo;
};

// Loading and saving both walk this table, so a new switch needs an entry here and a control of
// the matching type in BuildTiming.
constexpr STimingSwitch kTimingSwitches[] = {
    {CTimingGeneralPage::kDnfOnStopId, "set_dnf_on_stop", false},
    {CTimingGeneralPage::kDnfBottomId, "dnf_move_to_bottom", true},
    {CTimingGeneralPage::kBestInPitId, "set_best_in_pit", false},
    {CTimingGeneralPage::kBestSkipId, "best_skip_second_time", true},
    {CTimingGeneralPage::kRedSectionsId, "sections_times_under_red_flag", false},
    {CTimingGeneralPage::kIntermediatesId, "update_position_on_intermediates", false},
    {CTimingGeneralPage::kRemoteConsoleId, "enable_remote_timing_console", false},
};

void BuildTiming(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 11437, "lgHeader_Timing", 0, 10, 3);
    grid->addWidget(
        DialogControl<QCheckBox>(d, CTimingGeneralPage::kDnfOnStopId, "lgButton_Automatically_Mark_Drivers_as_DNF"), 1,
        1);
    grid->addWidget(DialogControl<QComboBox>(d, CTimingGeneralPage::kDnfBottomId), 2, 1);
    grid->addWidget(DialogControl<QCheckBox>(d, CTimingGeneralPage::kBestInPitId, "lgButton_Pit_Count_For_Best"), 3, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, 11438, "lgLabel_InCase_Of_Best"), 4, 1);
    grid->addWidget(DialogControl<QComboBox>(d, CTimingGeneralPage::kBestSkipId), 5, 1);
    grid->addWidget(DialogControl<QCheckBox>(d, CTimingGeneralPage::kRedSectionsId, "lgButton_Section_Times_Under_Red"),
                    6, 1);
    grid->addWidget(
        DialogControl<QCheckBox>(d, CTimingGeneralPage::kIntermediatesId, "lgobsButton_Update_Pos_On_Intermediates"), 7,
        1);
    grid->addWidget(
        DialogControl<QCheckBox>(d, CTimingGeneralPage::kRemoteConsoleId, "lgobsButton_RemoteTimingConsole"), 8, 1);
    grid->setRowStretch(10, 1);
    grid->setColumnStretch(1, 1);
}

const bool kRegistered = (RegisterDialogTemplate(CGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CN6Page::kTemplateId, BuildN6),
                          RegisterDialogTemplate(CTimingGeneralPage::kTemplateId, BuildTiming), true);

// A missing package counts as local, as does a remote server value of 0.
bool ServerOnThisComputer() { return g_pPackage == nullptr || g_pPackage->GetRemoteServer() == 0; }

}  // namespace

CGeneralPage::CGeneralPage(CRMComm* comm, CN6DataComm* n6Comm, QWidget* parent)
    : CSettingsPage(kTemplateId, parent), m_comm(comm), m_n6Comm(n6Comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
}

bool CGeneralPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kShowHeadingId)->setFont(g_pUITheme->m_pFontLargeBold);
    // All eight fields must be there. With seven, m_loaded stays false, the rows stay disabled,
    // and OnApply returns at once.
    m_loaded = m_comm != nullptr && m_comm->GetFieldCount(kAdditionalFields) >= kRows;
    // Field names are fixed while a run is timed: the views of that run show them.
    const bool editable = m_loaded && m_comm->GetActiveRun() == nullptr;
    for (int i = 0; i < kRows; ++i) {
        auto* edit = GetDlgItem<QLineEdit>(kFirstEditId + i);
        auto* check = GetDlgItem<QCheckBox>(kFirstCheckId + i);
        if (m_loaded) {
            const CBaseField* field = m_comm->GetField(kAdditionalFields, i);
            edit->setText(QString::fromStdString(field->m_firstText));
            check->setChecked((field->m_thirdByte & kPublishedFlag) != 0);
        }
        edit->setEnabled(editable);
        check->setEnabled(editable);
    }
    return true;
}

bool CGeneralPage::OnApply()
{
    if (!m_loaded)
        return true;
    // Rows that OnInitDialog disabled because a run was active are passed over. The others are
    // compared with the field as it is now, and a change copy is requested only when the name or
    // the flag differs, so an OK without edits adds nothing to the commit.
    for (int i = 0; i < kRows; ++i) {
        auto* edit = GetDlgItem<QLineEdit>(kFirstEditId + i);
        auto* check = GetDlgItem<QCheckBox>(kFirstCheckId + i);
        if (!edit->isEnabled())
            continue;
        const CBaseField* field = m_comm->GetField(kAdditionalFields, i);
        if (field == nullptr)
            continue;
        const std::string name = edit->text().toStdString();
        const bool published = check->isChecked();
        if (name == field->m_firstText && published == ((field->m_thirdByte & kPublishedFlag) != 0))
            continue;
        CModifyField* copy = m_comm->ModifyField(kAdditionalFields, i);
        if (copy == nullptr)
            continue;
        copy->m_firstText = name;
        // Sets or clears the one bit: 0x06 becomes 0x07 when published, and 0x07 becomes 0x06 when
        // not. The cast is needed because the bit operators promote the byte to int.
        copy->m_thirdByte =
            static_cast<uint8_t>(published ? copy->m_thirdByte | kPublishedFlag : copy->m_thirdByte & ~kPublishedFlag);
    }
    return true;
}

CN6Page::CN6Page(CRMComm* comm, CN6DataComm* n6Comm, QWidget* parent)
    : CSettingsPage(kTemplateId, parent), m_comm(comm), m_n6Comm(n6Comm)
{
    RegisterSettingsTexts();
}

// Without an N6 data object the box is shown unchecked, and OnApply then sends nothing.
bool CN6Page::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    GetDlgItem<QCheckBox>(kExportId)->setChecked(m_n6Comm != nullptr && m_n6Comm->GetExportSwitch() != 0);
    return true;
}

bool CN6Page::OnApply()
{
    if (m_n6Comm != nullptr)
        m_n6Comm->SetExportSwitch(GetDlgItem<QCheckBox>(kExportId)->isChecked() ? 1 : 0);
    return true;
}

CTimingGeneralPage::CTimingGeneralPage(CRMComm* comm, QWidget* parent)
    : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    RegisterSettingsTexts();
}

// The position of the combo entries carries meaning: the first stands for off (0) and the second
// for on (1), so they cannot be reordered freely. Both lists must be filled before the loop,
// because an index cannot be selected in an empty combo box.
bool CTimingGeneralPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    auto* dnf = GetDlgItem<QComboBox>(kDnfBottomId);
    dnf->clear();
    dnf->addItem(QString::fromStdString(SettingsText("lgCombo_Mark_as_DNF")));
    dnf->addItem(QString::fromStdString(SettingsText("lgCombo_Mark_as_DNF_Bottom")));
    auto* best = GetDlgItem<QComboBox>(kBestSkipId);
    best->clear();
    best->addItem(QString::fromStdString(SettingsText("lgCombo_Best_Second_Best")));
    best->addItem(QString::fromStdString(SettingsText("lgCombo_Best_Time_Of_Day")));
    for (const STimingSwitch& s : kTimingSwitches) {
        // Any value other than 1 shows as off. A stored 2 therefore appears unchecked, and OnApply
        // writes it back as 0.
        const bool on = m_comm != nullptr && m_comm->GetInt64Parameter(s.parameter) == 1;
        if (s.combo)
            GetDlgItem<QComboBox>(s.id)->setCurrentIndex(on ? 1 : 0);
        else
            GetDlgItem<QCheckBox>(s.id)->setChecked(on);
    }
    // Only the server's own computer may let remote timing consoles in.
    GetDlgItem<QCheckBox>(kRemoteConsoleId)->setEnabled(ServerOnThisComputer());
    return true;
}

bool CTimingGeneralPage::OnApply()
{
    if (m_comm == nullptr)
        return true;
    // Each switch is written whether or not it changed. The remote console switch is the
    // exception: when the server is on another computer its box is disabled, and the parameter is
    // left as it stands.
    for (const STimingSwitch& s : kTimingSwitches) {
        if (s.id == kRemoteConsoleId && !ServerOnThisComputer())
            continue;
        const bool on =
            s.combo ? GetDlgItem<QComboBox>(s.id)->currentIndex() == 1 : GetDlgItem<QCheckBox>(s.id)->isChecked();
        m_comm->SetInt64Parameter(s.parameter, on ? 1 : 0);
    }
    return true;
}

}  // namespace ravelo
