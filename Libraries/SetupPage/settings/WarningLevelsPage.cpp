/*
 * Shows six warning levels in two groups of three edit boxes and leaves the limits and the saving
 * to shared helpers. Typing sets a changed flag; when a box then loses the focus, its group is
 * checked and an error brings the focus back. OnApply hands all six values to SaveWarningLevels,
 * which names the failing group when it refuses them. Box i belongs to kWarningLevels[i] and to
 * group i / 3, so the two orders must stay in step.
 */
#include "Libraries/SetupPage/settings/WarningLevelsPage.h"

#include <QEvent>
#include <QGridLayout>
#include <QPushButton>

#include "Libraries/SetupPage/WarningLevels.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr const char* kLabels[] = {"lgobsLabel_Hit_Threshold_Normal",   "lgobsLabel_Hit_Threshold_Low",
                                   "lgobsLabel_Hit_Threshold_Critical", "lgobsLabel_Strength_Threshold_Normal",
                                   "lgobsLabel_Strength_Threshold_Low", "lgobsLabel_Strength_Threshold_Critical"};

void BuildWarningLevels(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 16266, "lgobsHeader_Hit_Threshold", 0, 5, 4);
    GroupBehind(d, grid, 16267, "lgobsHeader_Strength_Threshold", 5, 5, 4);
    for (int i = 0; i < 6; ++i) {
        // Row 4 is the first group's bottom margin and row 5 the second group's caption, so i = 2
        // lands in row 3 and i = 3 in row 6.
        const int row = i < 3 ? 1 + i : 3 + i;
        grid->addWidget(DialogControl<CUTF8Static>(d, 16270 + i, kLabels[i]), row, 1);
        auto* edit = DialogControl<CZTLNumericEdit>(d, CWarningLevelsPage::kFirstEditId + i);
        edit->setMaximumWidth(90);
        grid->addWidget(edit, row, 2);
    }
    grid->addWidget(DialogControl<QPushButton>(d, CWarningLevelsPage::kResetId, "lgobsButton_Reset_Thresholds"), 10, 1);
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(3, 1);
}

const bool kRegistered = (RegisterDialogTemplate(CWarningLevelsPage::kTemplateId, BuildWarningLevels), true);

}  // namespace

CWarningLevelsPage::CWarningLevelsPage(CRMComm* comm, CN6DataComm* n6Comm, QWidget* parent)
    : CSettingsPage(kTemplateId, parent), m_comm(comm), m_n6Comm(n6Comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
}

bool CWarningLevelsPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    for (int i = 0; i < 6; ++i) {
        const WarningLevel& level = kWarningLevels[static_cast<size_t>(i)];
        const int64_t stored = m_comm != nullptr ? m_comm->GetInt64Parameter(level.key) : kNeverSetParameter;
        auto* edit = GetDlgItem<CZTLNumericEdit>(kFirstEditId + i);
        edit->setText(QString::number(ShownWarningLevel(stored, level)));
        // textEdited fires when the user types but not on setText, so filling or resetting the
        // boxes does not arm the focus check.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_changed = true; });
        edit->installEventFilter(this);
    }
    // The reset only fills the boxes; nothing is stored before OnApply.
    connect(GetDlgItem<QPushButton>(kResetId), &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 6; ++i)
            GetDlgItem<CZTLNumericEdit>(kFirstEditId + i)
                ->setText(QString::number(kWarningLevels[static_cast<size_t>(i)].resetValue));
    });
    return true;
}

int64_t CWarningLevelsPage::Value(int index) const
{
    // Text that is not a number, an empty box included, reads as 0.
    return GetDlgItem<CZTLNumericEdit>(kFirstEditId + index)->text().trimmed().toLongLong();
}

bool CWarningLevelsPage::CheckGroup(int group)
{
    // Group 1 reads boxes 3, 4 and 5, the strength levels in the order normal, low, critical.
    const char* error = CheckWarningLevelGroup(Value(3 * group), Value(3 * group + 1), Value(3 * group + 2));
    if (error == nullptr)
        return true;
    // Compared by content, since equal literals in different files need not share an address. Only
    // this message takes a number, the maximum.
    const std::string text = std::string(error) == "lgobsMessageError_Threshold_Maximum"
                                 ? SettingsText(error, kWarningLevelMaximum)
                                 : SettingsText(error);
    MessageBoxUTF8(text.c_str(), SettingsText("lgobsMessageError_Threshold_Error_Title").c_str(), MB_OK | MB_ICONERROR);
    return false;
}

bool CWarningLevelsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && m_changed) {
        const int index = GetControlId(static_cast<QWidget*>(watched)) - kFirstEditId;
        if (index >= 0 && index < 6) {
            // Cleared before the check, because the message box and setFocus move the focus again,
            // and a further FocusOut would otherwise repeat the check.
            m_changed = false;
            if (!CheckGroup(index / 3))
                static_cast<QWidget*>(watched)->setFocus();
        }
    }
    return CSettingsPage::eventFilter(watched, event);
}

bool CWarningLevelsPage::OnApply()
{
    std::array<int64_t, 6> values{};
    for (int i = 0; i < 6; ++i)
        values[static_cast<size_t>(i)] = Value(i);
    if (m_comm == nullptr)
        return true;
    const WarningLevelSave saved = SaveWarningLevels(
        values, [this](const char* key) { return m_comm->GetInt64Parameter(key); },
        [this](const char* key, int64_t value) { m_comm->SetInt64Parameter(key, value); });
    if (saved.error == nullptr)
        return true;
    // Runs the check again to show the group's message; the focus then goes to the group's first
    // box, 0 or 3.
    CheckGroup(saved.group);
    GetDlgItem<QWidget>(kFirstEditId + 3 * saved.group)->setFocus();
    return false;
}

}  // namespace ravelo
