/*
 * Drives the open run dialog by script words and writes what it shows, or what the console then
 * holds, to the journal as lines that a test can compare. Step picks a branch by the first word,
 * looks the dialog up afresh and reaches its controls by page and control id, so no dialog pointer
 * is kept from one step to the next. Work that finishes later, such as an opening dialog or a
 * change on its way through the server, gets a WaitFor condition that stays false until the result
 * is there. The steps that click or fill in controls need a dialog that an earlier step opened.
 */
#pragma once
// The test console's steps for the run dialog, on the server's real data:
//
//   rdtimeline T ID NAME            a timeline of track T
//   rdnew G | rdedit R | rddefaults open the dialog through the dialog library ("rd closed <code>"),
//                                   rdedit once the run is there
//   rdtab N                         select tab N as a click does
//   rdset PAGE ID VALUE             a control of page PAGE: edit text ("-" empty), list entry,
//                                   box 0|1, time picker µs, date YYYY-MM-DD, time HH:MM
//   rdline ROW 0|1                  check a row of the timelines list
//   rdok | rdcancel | rdanother     the buttons
//   rdstate                         "rd tabs <t>|.. page <n> another <0|1> header <t> name <t> <0|1> date <d> <0|1>"
//   rdfirst                         "rdfirst <count> <selected>" of the first-passing list
//   rdfin                           "rdfin <count> value <item value> conj <text|-> countdown <0|1>"
//   rdqual                          "rdqual <count> crit <n> enabled <0|1> value <t> <shown> top <t> <shown> picker <shown>"
//   rdshot NAME                     a screenshot of the dialog
//   rddump R [G]                    "run R group=.. type=.. start=.. first=.. minlap=.. red=.. ignored=.. date=.."
//   rdnames G                       "rdnames G <name>|.." of the group's runs in id order

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include "Libraries/RegistrationPage/RunDialog.h"
#include "Libraries/RegistrationPage/RunFinishPage.h"
#include "Libraries/RegistrationPage/RunGeneralPage.h"
#include "Libraries/RegistrationPage/RunQualifiedPage.h"
#include "Libraries/RegistrationPage/RunTimingPage.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/Track.h"
#include "framework/views/RMComm.h"
#include "tests/support/PostedCommand.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CRunDialogSteps {
public:
    CRunDialogSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    // Returns false only for a word that is not handled here. True means that the word was known,
    // not that something changed: "rdshot" without a folder for screenshots also returns true. The
    // arguments are read by position, so each word needs the ones its branch indexes.
    bool Step(const std::vector<std::string>& a)
    {
        if (a[0] == "rdtimeline") {
            CTrack* track = nullptr;
            // The loop goes on after a match, so the last of several tracks with the same name is
            // the one used. T has to name an existing track.
            for (CBaseTrack* t = m_comm->GetFirstTrack(); t != nullptr; t = m_comm->GetNextTrack())
                if (t->m_name == a[1])
                    track = dynamic_cast<CTrack*>(t);
            // Base 0 takes the id in decimal or with a prefix: "16" and "0x10" both give 16, while
            // a leading zero means octal, so "010" gives 8.
            const uint32_t id = static_cast<uint32_t>(std::stoul(a[2], nullptr, 0));
            CModifyTimeline* timeline = track->NewTimeline();
            timeline->m_id = id;
            timeline->m_name = a[3];
            m_comm->Commit(0, 0);
            // Ends the step only when the track itself finds the id, so that a dialog opened next
            // can already list the timeline.
            m_script.WaitFor([track, id] { return track->GetTimeline(id) != nullptr; });
        } else if (a[0] == "rdnew" || a[0] == "rdedit" || a[0] == "rddefaults") {
            // A run to edit once the server's answer holds it (one a dialog before made).
            m_script.WaitFor([this, kind = a[0], name = a.size() > 1 ? a[1] : std::string(), posted = false]() mutable {
                // The condition can run many times, and the lambda keeps "posted" between the
                // runs. Without it each further try would queue one more dialog.
                if (!posted) {
                    // "rddefaults" has no name and gets 0. Only "rdedit" tries again while its id
                    // is 0; "rdnew" hands on whatever Group found, even 0.
                    const uint32_t id = name.empty() ? 0 : kind == "rdnew" ? Group(name) : Run(name);
                    if (kind == "rdedit" && id == 0)
                        return false;
                    // The library call returns only after its modal dialog has closed. Called
                    // directly it would hold up this condition, which could then never see the
                    // dialog open; from the timer it runs in the event loop instead.
                    QTimer::singleShot(0, [kind, id] {
                        CDialogLib* lib = CDialogLib::Instance();
                        if (kind == "rdnew")
                            lib->NewRunInEvent(id);
                        else if (kind == "rdedit")
                            lib->EditRun(id);
                        else
                            lib->EditRunDefaults();
                        ScriptJournal("rd closed");
                    });
                    posted = true;
                }
                // Being in the list of open dialogs is not enough: the steps that follow act on
                // the controls, so the dialog has to be on screen too.
                return Dialog() != nullptr && Dialog()->isVisible();
            });
        } else if (a[0] == "rdtab") {
            Dialog()->GetDlgItem<CZTLTabCtrl>(CRunDialog::kTabsId)->setCurrentIndex(std::stoi(a[1]));
        } else if (a[0] == "rdset") {
            // The control's run-time type, not the script, decides how VALUE is read. An id whose
            // control is none of the kinds below leaves the dialog unchanged.
            QWidget* control = Dialog()->GetPage(std::stoi(a[1]))->GetDlgItem<QWidget>(std::stoi(a[2]));
            // A missing VALUE counts as "-", which empties an edit field. Lists and time pickers
            // need a real number, because "-" cannot be converted and the conversion throws.
            const std::string value = a.size() > 3 ? a[3] : "-";
            if (auto* edit = dynamic_cast<QLineEdit*>(control))
                edit->setText(value == "-" ? QString() : QString::fromStdString(value));
            else if (auto* list = dynamic_cast<QComboBox*>(control)) {
                // As an operator's choice: the type list follows "activated".
                list->setCurrentIndex(std::stoi(value));
                // Qt emits "activated" only for a user's choice, never for setCurrentIndex, so it
                // is sent by hand with the same index.
                Q_EMIT list->activated(std::stoi(value));
            } else if (auto* box = dynamic_cast<QCheckBox*>(control))
                box->setChecked(value == "1");
            else if (auto* picker = dynamic_cast<CZTLDateTimeCtrl*>(control))
                picker->SetTime(std::stoll(value));
            else if (auto* date = dynamic_cast<QDateEdit*>(control))
                date->setDate(QDate::fromString(QString::fromStdString(value), Qt::ISODate));
            else if (auto* time = dynamic_cast<QTimeEdit*>(control))
                time->setTime(QTime::fromString(QString::fromStdString(value), "HH:mm"));
        } else if (a[0] == "rdline") {
            // ROW counts from 0 and must exist, as topLevelItem returns null outside the list. The
            // check box is the one in column 0.
            auto* list = Dialog()->GetPage(CRunDialog::kTimelines)->GetDlgItem<QTreeWidget>(11456);
            list->topLevelItem(std::stoi(a[1]))->setCheckState(0, a[2] == "1" ? Qt::Checked : Qt::Unchecked);
        } else if (a[0] == "rdok" || a[0] == "rdcancel" || a[0] == "rdanother") {
            const int id = a[0] == "rdok" ? IDOK : a[0] == "rdcancel" ? IDCANCEL : CRunDialog::kApplyCreateOther;
            // click() runs the connected handlers before it returns and does nothing on a disabled
            // button. The dialog may therefore be closed already on the next line, which is why it
            // is not touched again.
            Dialog()->GetDlgItem<QPushButton>(id)->click();
            // Until a dialog it closed has left its loop; "rdedit" and "until" wait for what the
            // server then holds.
            m_script.WaitFor(DialogLoopsEnded);
        } else if (a[0] == "rdstate") {
            // Having no dialog is a valid answer here, so a script can use this step to check that
            // the dialog has closed.
            CRunDialog* d = Dialog();
            if (d == nullptr) {
                ScriptJournal("rd open 0");
                return true;
            }
            auto* tabs = d->GetDlgItem<CZTLTabCtrl>(CRunDialog::kTabsId);
            std::string titles;
            for (int i = 0; i < tabs->count(); ++i)
                titles += (i == 0 ? "" : "|") + tabs->tabText(i).toStdString();
            // The name and date are read from the general page whichever tab is shown.
            RunPage* general = d->GetPage(CRunDialog::kGeneral);
            auto* name = general->GetDlgItem<QLineEdit>(CRunGeneralPage::kNameId);
            auto* date = general->GetDlgItem<QDateEdit>(CRunGeneralPage::kDateId);
            // The dialog's own focus widget is known even while its window is not the active one,
            // so the result does not depend on the desktop's focus.
            QWidget* focus = d->focusWidget();
            ScriptJournal("rd tabs " + titles + " page " + std::to_string(d->GetShownPage()) + " another " +
                          (d->GetDlgItem<QWidget>(CRunDialog::kApplyCreateOther)->isVisible() ? "1" : "0") +
                          " header " + GetControlText(d->GetDlgItem<QWidget>(CRunDialog::kHeaderId)).toStdString() +
                          " name " + name->text().toStdString() + " " + (name->isEnabled() ? "1" : "0") + " date " +
                          date->date().toString(Qt::ISODate).toStdString() + " " + (date->isEnabled() ? "1" : "0") +
                          " focus " + (focus != nullptr ? focus->objectName().toStdString() : "-"));
        } else if (a[0] == "rdfirst") {
            auto* list = Dialog()->GetPage(CRunDialog::kTiming)->GetDlgItem<QComboBox>(CRunTimingPage::kFirstPassingId);
            ScriptJournal("rdfirst " + std::to_string(list->count()) + " " + list->currentText().toStdString());
        } else if (a[0] == "rdfin") {
            RunPage* page = Dialog()->GetPage(CRunDialog::kAutoFinish);
            auto* list = page->GetDlgItem<CUTF8ComboBox>(CRunFinishPage::kMethodId);
            auto* conjunction = page->GetDlgItem<QLabel>(CRunFinishPage::kConjunctionId);
            // Writes the number stored with the chosen entry, not its position in the list.
            // isHidden tells whether the control itself was hidden; isVisible would also be false
            // just because another tab is in front.
            ScriptJournal("rdfin " + std::to_string(list->count()) + " value " +
                          std::to_string(list->GetItemData(list->GetCurSel())) + " conj " +
                          (conjunction->isHidden() ? "-" : conjunction->text().toStdString()) + " countdown " +
                          (page->GetDlgItem<QWidget>(CRunFinishPage::kCountdownId)->isHidden() ? "0" : "1"));
        } else if (a[0] == "rdqual") {
            RunPage* page = Dialog()->GetPage(CRunDialog::kQualification);
            auto* list = page->GetDlgItem<CUTF8ComboBox>(CRunQualifiedPage::kCriterionId);
            const auto shown = [page](int id) { return page->GetDlgItem<QWidget>(id)->isHidden() ? "0" : "1"; };
            // Reads the text whether or not the field is shown. A line with "value 107 0" means
            // that the field holds 107 but is hidden.
            const auto text = [page](int id) { return page->GetDlgItem<QLineEdit>(id)->text().toStdString(); };
            ScriptJournal("rdqual " + std::to_string(list->count()) + " crit " +
                          std::to_string(list->GetItemData(list->GetCurSel())) + " enabled " +
                          (list->isEnabled() ? "1" : "0") + " value " + text(CRunQualifiedPage::kValueId) + " " +
                          shown(CRunQualifiedPage::kValueId) + " top " + text(CRunQualifiedPage::kTopId) + " " +
                          shown(CRunQualifiedPage::kTopId) + " picker " + shown(CRunQualifiedPage::kLapTimeId));
        } else if (a[0] == "rdshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && Dialog() != nullptr)
                Dialog()->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "rddump") {
            // "_" stands for a space of the run's name.
            std::string wanted = a[1];
            // "Heat_1" finds the run "Heat 1", while the journal line repeats "Heat_1" as the
            // script wrote it. A run with a real underscore in its name cannot be reached this
            // way. The other steps take names unchanged.
            std::replace(wanted.begin(), wanted.end(), '_', ' ');
            // The run is read once the console has it: it may come after the step starts.
            m_script.WaitFor([this, a, wanted] {
                // The name is looked up again on each try, so no run pointer is held from one try
                // to the next.
                CBaseRun* r = m_comm->GetRun(Run(wanted));
                if (r == nullptr)
                    return false;
                const uint32_t f = r->GetFlags();
                std::string ignored;
                // Ids 3 and 7 become "3,7"; an empty list is written as "-" below.
                for (const uint32_t id : r->GetIgnoredTimelines())
                    ignored += (ignored.empty() ? "" : ",") + std::to_string(id);
                CBaseEvent* group = m_comm->GetEvent(r->m_eventId);
                // Where two flags exclude each other in the output, the first one tested wins: a
                // run with both start flags is written as "s", and first lap from green ("3") goes
                // before counting the first lap ("2"). "copy" is the reverse of its flag, so a set
                // flag gives 0. The date is in the machine's local time zone, so expected values
                // depend on that setting.
                ScriptJournal(
                    "run " + a[1] + " group=" + (group != nullptr ? group->GetName() : "-") +
                    " type=" + std::to_string(r->GetType()) + " short=" + r->GetShortName() + " start=" +
                    ((f & CBaseRun::kFlagStartStaggered) ? "s"
                     : (f & CBaseRun::kFlagStartFlag)    ? "g"
                                                         : "f") +
                    " first=" +
                    ((f & CBaseRun::kFlagFirstLapFromGreen) ? "3"
                     : (f & CBaseRun::kFlagCountFirstLap)   ? "2"
                                                            : "1") +
                    " minlap=" +
                    (r->m_minimumLapTime == CBaseRun::kNoTime ? "none" : std::to_string(r->m_minimumLapTime)) +
                    " timered=" + ((f & CBaseRun::kFlagTimeDuringRed) ? "1" : "0") +
                    " copy=" + ((f & CBaseRun::kFlagNoCopyFromGroup) ? "0" : "1") +
                    " deletered=" + ((f & CBaseRun::kFlagDeletePassingsDuringRed) ? "1" : "0") +
                    " ignored=" + (ignored.empty() ? "-" : ignored) + " date=" +
                    QDateTime::fromSecsSinceEpoch(r->GetDateTime()).toString("yyyy-MM-dd HH:mm").toStdString() +
                    " finish=" + std::to_string(r->m_finishMethod) + " racetime=" +
                    (r->m_raceTime == CBaseRun::kNoTime ? "none" : std::to_string(r->m_raceTime)) + " laps=" +
                    (r->m_raceDistance == CBaseRun::kNoDistance ? "none" : std::to_string(r->m_raceDistance)) +
                    " single=" + ((f & CBaseRun::kFlagSingleCar) ? "1" : "0") +
                    " qtype=" + std::to_string(r->m_qualificationType) + " qvalue=" + Number(r->m_qualificationValue));
                return true;
            });
        } else if (a[0] == "rdnames") {
            const uint32_t group = Group(a[1]);
            std::string names;
            // The names keep the order of this walk; nothing sorts them here. GetNextRun takes no
            // position, so do not start another walk over the runs, such as Run(), inside the
            // loop.
            for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
                if (r->m_eventId == group && !r->IsDeleted())
                    names += (names.empty() ? "" : "|") + r->GetName();
            ScriptJournal("rdnames " + a[1] + " " + names);
        } else {
            return false;
        }
        return true;
    }

private:
    // Searches only the modal dialogs open now and returns null if none is a run dialog. Fetch it
    // again after anything that may close it.
    static CRunDialog* Dialog()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<CRunDialog*>(d))
                return found;
        return nullptr;
    }
    // %g keeps six significant digits and drops trailing zeros: 107.0 gives "107", 0.5 gives
    // "0.5", and 1234567 gives "1.23457e+06".
    static std::string Number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // Gives the first group of that name that is not deleted, or 0 if there is none.
    uint32_t Group(const std::string& name)
    {
        for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
            if (e->GetName() == name && !e->IsDeleted())
                return e->m_id;
        return 0;
    }
    // Takes the first match in any group, so a test should give its runs distinct names. Skipping
    // deleted runs lets a name be used again. 0 means not found, which "rdedit" treats as not
    // there yet.
    uint32_t Run(const std::string& name)
    {
        for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
            if (r->GetName() == name && !r->IsDeleted())
                return r->m_id;
        return 0;
    }

    CScriptSteps& m_script;
    // Refers to the owner's pointer rather than copying it, so the steps follow when the owner
    // points it at another object. The pointer variable must outlive this object.
    CRMComm*& m_comm;
};

}  // namespace ravelo::test
