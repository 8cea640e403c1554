/*
 * Shows a run's name, short name, type, date and time in a dialog page and writes them back into a
 * CModifyRun entry. Load copies the run into the controls and Save copies the controls into the
 * entry, with IsTemplate deciding in both which of them take part. A type picked by the user goes
 * to the dialog at once, without waiting for Save. FillRunTypeList is shared code that gives any
 * run type list the same rows and pictures.
 */
#include "Libraries/RegistrationPage/RunGeneralPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLineEdit>
#include <QTimeEdit>

#include <algorithm>

#include "console/controls/Colors.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/resources/Resources.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name:"), 0, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, CRunGeneralPage::kNameId), 0, 1, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Short_Name:"), 1, 0);
    auto* shortName = DialogControl<QLineEdit>(d, CRunGeneralPage::kShortNameId);
    shortName->setMaximumWidth(80);
    grid->addWidget(shortName, 1, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Short_Name_Note"), 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Date:"), 2, 0);
    auto* date = DialogControl<QDateEdit>(d, CRunGeneralPage::kDateId);
    date->setCalendarPopup(true);
    ShowShortDates(*date);
    grid->addWidget(date, 2, 1);
    grid->addWidget(DialogControl<QTimeEdit>(d, CRunGeneralPage::kTimeId), 2, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Type:"), 3, 0);
    grid->addWidget(DialogControl<CUTF8ComboBoxEx>(d, CRunGeneralPage::kTypeId), 3, 1, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
}

// The comma expression drops the result of the registration and yields true, so initialising this
// constant is what links the builder to kTemplateId. The constructor just mentions it to keep it
// in use.
const bool kRegistered = (RegisterDialogTemplate(CRunGeneralPage::kTemplateId, BuildTemplate), true);

}  // namespace

void FillRunTypeList(CUTF8ComboBoxEx& list)
{
    // The pictures are made on the first call and kept for good, because the lists hold a plain
    // pointer to them and may be filled again at any time.
    static const CImageList* const pictures = [] {
        auto* images = new CImageList();
        images->Create(LoadResourceImage(EResourceKind::kBitmap, 11124), 16, RGB(255, 0, 255));
        return images;
    }();
    list.clear();
    list.SetImageList(pictures);
    int index = 0;
    // The order of these keys is the stored run type: 0 practice, 1 qualify, 2 race. Moving one
    // would change the meaning of saved runs.
    for (const char* key : {"lgCombo_Practice", "lgCombo_Qualify", "lgCombo_Race"}) {
        list.InsertItemUTF8(-1, RunPageText(key).c_str(), index, index, 0, index);
        ++index;
    }
}

CRunGeneralPage::CRunGeneralPage(IRunDialog& dialog, CRMComm* comm, std::string title)
    : RunPage(dialog, kTemplateId, std::move(title)), m_pRMComm(comm)
{
    (void)kRegistered;
}

bool CRunGeneralPage::OnInitDialog()
{
    RunPage::OnInitDialog();
    GetDlgItem<QTimeEdit>(kTimeId)->setDisplayFormat(UsesTwelveHourClock() ? "hh:mm AP" : "HH:mm");
    GetDlgItem<QLineEdit>(kNameId)->setMaxLength(80);
    GetDlgItem<QLineEdit>(kShortNameId)->setMaxLength(4);
    auto* type = GetDlgItem<CUTF8ComboBoxEx>(kTypeId);
    FillRunTypeList(*type);
    // QComboBox emits activated for a choice by the user only, so the SetCurSel in Load does not
    // report a type change to the dialog.
    connect(type, &QComboBox::activated, this, [this](int index) { m_dialog.OnRunTypeChanged(index); });
    return true;
}

bool CRunGeneralPage::IsTemplate() const
{
    return !m_dialog.IsNewRun() && m_dialog.GetRun() != nullptr && m_dialog.GetRun()->IsTemplate();
}

void CRunGeneralPage::Load()
{
    CBaseRun* run = m_dialog.GetRun();
    const bool isTemplate = IsTemplate();
    const bool isNew = m_dialog.IsNewRun();
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    auto* shortName = GetDlgItem<QLineEdit>(kShortNameId);
    // Save tests this enabled state, so shutting the field also keeps the template's name from
    // being overwritten with the empty text shown here.
    name->setEnabled(!isTemplate);
    shortName->setEnabled(!isTemplate);
    name->setText(isTemplate ? QString()
                             : QString::fromStdString(isNew ? RunPageText("lgLabel_New_Run") : run->GetName()));
    shortName->setText(isTemplate || isNew ? QString() : QString::fromStdString(run->GetShortName()));
    auto* type = GetDlgItem<CUTF8ComboBoxEx>(kTypeId);
    // A type past the last row, such as 3 with three rows, falls back to row 0.
    type->SetCurSel(run->GetType() < type->count() ? run->GetType() : 0);

    auto* date = GetDlgItem<QDateEdit>(kDateId);
    auto* time = GetDlgItem<QTimeEdit>(kTimeId);
    const QDateTime now = QDateTime::currentDateTime();
    date->setEnabled(!isTemplate);
    time->setEnabled(!isTemplate);
    if (isTemplate) {
        date->setDate(now.date());
        time->setTime(now.time());
    } else if (isNew) {
        time->setTime(now.time());
        // Today is the fallback. The day moves only when the group has a parent event whose start
        // is still ahead; the time of day stays the current one in either case.
        QDate day = now.date();
        // A run made ahead of its meeting takes the meeting's first day.
        if (CBaseEvent* group = m_dialog.GetGroup())
            if (CBaseEvent* event = m_pRMComm->GetEvent(group->m_parentId))
                if (static_cast<int64_t>(event->m_startDate) > now.toSecsSinceEpoch())
                    day = QDateTime::fromSecsSinceEpoch(event->m_startDate).date();
        date->setDate(day);
    } else {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(run->GetDateTime());
        date->setDate(at.date());
        time->setTime(at.time());
    }
}

void CRunGeneralPage::Save(CModifyRun& entry)
{
    if (GetDlgItem<QLineEdit>(kNameId)->isEnabled())
        entry.SetName(GetDlgItem<QLineEdit>(kNameId)->text().toStdString());
    if (GetDlgItem<QLineEdit>(kShortNameId)->isEnabled())
        entry.SetShortName(GetDlgItem<QLineEdit>(kShortNameId)->text().toStdString());
    // With nothing selected GetCurSel is negative, and max turns it into type 0 where a plain cast
    // of -1 would store 255.
    entry.m_type = static_cast<uint8_t>(std::max(0, GetDlgItem<CUTF8ComboBoxEx>(kTypeId)->GetCurSel()));
    if (IsTemplate()) {
        // The template's pickers are shut: it is stamped with the time of its save.
        entry.SetDateTime(static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()));
        return;
    }
    // The picker works in whole minutes, so the seconds are set to 0: 14:05:37 is saved as
    // 14:05:00.
    const QTime clock = GetDlgItem<QTimeEdit>(kTimeId)->time();
    const QDateTime at(GetDlgItem<QDateEdit>(kDateId)->date(), QTime(clock.hour(), clock.minute(), 0));
    // The entry takes 32-bit unsigned seconds. A date outside that range, or one that is not
    // valid, leaves the entry's time as it was.
    if (at.isValid() && at.toSecsSinceEpoch() >= 0 && at.toSecsSinceEpoch() <= 0xFFFFFFFFLL)
        entry.SetDateTime(static_cast<uint32_t>(at.toSecsSinceEpoch()));
}

}  // namespace ravelo
