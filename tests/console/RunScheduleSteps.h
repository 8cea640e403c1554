#pragma once
// The test console's steps for the run schedule, on the server's real data:
//
//   schshow E                       the schedule of event E ("sch closed <code>" once it ends)
//   schwait                         until a schedule opened by another step is shown
//   schrows                         "schrows <row>|.." with "=<day>" for a heading, else "<time> <group> <name>"
//   schclick N                      a click on row N (the start-time dialog opens)
//   schtime HH:MM [all]             the start-time dialog answered with the time (and "Apply Time
//                                   And Reschedule Runs"), OK
//   schclose | schcancel | schprint the buttons and the Print task
//   schexport | schfile PATH FILTER the Export task; its file dialog answered with PATH and filter 1-3
//   schshot NAME | schsetshot NAME  screenshots of the schedule and of the start-time dialog
//   schcwd                          "schcwd <the process's current folder>"
//   schart                          "schart <width>x<height>" of the header's picture

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>

#include "Libraries/RegistrationPage/RunScheduleDialog.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/views/RMComm.h"
#include "tests/console/ModalDialogs.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CRunScheduleSteps {
public:
    CRunScheduleSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    bool Step(const std::vector<std::string>& a)
    {
        if (a[0] == "schshow") {
            uint32_t event = 0;
            for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
                if (e->GetName() == a[1])
                    event = e->m_id;
            QTimer::singleShot(0, [this, event] {
                CRunScheduleDialog dialog;
                dialog.SetContext(nullptr, m_comm, nullptr);
                dialog.SetEvent(event);
                const int code = dialog.DoModal();
                ScriptJournal("sch closed " + std::to_string(code));
            });
            m_script.WaitFor([] { return Schedule() != nullptr && Schedule()->isVisible(); });
        } else if (a[0] == "schwait") {
            m_script.WaitFor([] { return Schedule() != nullptr && Schedule()->isVisible(); });
        } else if (a[0] == "schrows") {
            std::string rows;
            CZTLListCtrl* list = Schedule()->GetList();
            for (int i = 0; i < list->GetItemCount(); ++i) {
                const bool heading = Schedule()->GetRows()[static_cast<size_t>(i)].heading;
                rows +=
                    (i == 0 ? "" : "|") + (heading ? "=" + list->GetItemTextUTF8(i, 1)
                                                   : list->GetItemTextUTF8(i, 1) + " " + list->GetItemTextUTF8(i, 2) +
                                                         " " + list->GetItemTextUTF8(i, 3));
            }
            ScriptJournal("schrows " + rows);
        } else if (a[0] == "schclick") {
            const int row = std::stoi(a[1]);
            QTimer::singleShot(0, [row] {
                Schedule()->GetList()->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                Schedule()->OnRowClicked(row);
            });
            m_script.WaitFor([] { return Settings() != nullptr && Settings()->isVisible(); });
        } else if (a[0] == "schtime") {
            CRunScheduleSettingsDialog* settings = Settings();
            settings->GetDlgItem<QTimeEdit>(CRunScheduleSettingsDialog::kTimeId)
                ->setTime(QTime::fromString(QString::fromStdString(a[1]), "HH:mm"));
            if (a.size() > 2)
                settings->GetDlgItem<QRadioButton>(CRunScheduleSettingsDialog::kAllRunsId)->setChecked(true);
            if (const char* folder = std::getenv("RAVELO_TEST_SHOTS"); folder != nullptr && a.size() > 2)
                settings->grab().save(QString::fromStdString(std::string(folder) + "/run_schedule_settings.png"));
            settings->GetDlgItem<QPushButton>(IDOK)->click();
            // Until its loop has ended and the click on the row has applied the time.
            m_script.WaitFor(DialogLoopsEnded);
        } else if (a[0] == "schclose" || a[0] == "schcancel") {
            Schedule()->GetDlgItem<QPushButton>(IDOK)->setEnabled(true);
            if (a[0] == "schclose")
                Schedule()->GetDlgItem<QPushButton>(IDOK)->click();
            else
                Schedule()->OnCancel();
            // Until the schedule has left its loop ("sch closed" written).
            m_script.WaitFor(DialogLoopsEnded);
        } else if (a[0] == "schprint") {
            // Handled at once: the request goes to the dialog library.
            Schedule()->OnCommand(CRunScheduleDialog::kPrintCommand);
        } else if (a[0] == "schexport") {
            CRunScheduleDialog* schedule = Schedule();
            m_exported = PostCommand(schedule, [schedule] { schedule->OnCommand(CRunScheduleDialog::kExportCommand); });
            m_script.WaitFor([] { return VisibleFileDialog() != nullptr; });
        } else if (a[0] == "schfile") {
            AnswerFileDialog(a[1], std::stoi(a[2]));
            // Until the export has returned, its file written.
            m_script.WaitFor(m_exported ? m_exported : DialogLoopsEnded);
        } else if (a[0] == "schshot") {
            if (const char* folder = std::getenv("RAVELO_TEST_SHOTS"); folder != nullptr && Schedule() != nullptr)
                Schedule()->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "schart") {
            const QPixmap picture = Schedule()->GetDlgItem<QLabel>(CRunScheduleDialog::kPictureId)->pixmap();
            ScriptJournal("schart " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
        } else if (a[0] == "schcwd") {
            ScriptJournal("schcwd " + std::filesystem::current_path().string());
        } else {
            return false;
        }
        return true;
    }

private:
    static CRunScheduleDialog* Schedule()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<CRunScheduleDialog*>(d))
                return found;
        return nullptr;
    }
    static CRunScheduleSettingsDialog* Settings()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<CRunScheduleSettingsDialog*>(d))
                return found;
        return nullptr;
    }
    CBaseRun* Run(const std::string& name)
    {
        for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
            if (r->GetName() == name && !r->IsDeleted())
                return r;
        return nullptr;
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    std::function<bool()> m_exported;  // the last export's settling
};

}  // namespace ravelo::test
