#pragma once
// The test console's steps for the group wizard, on the server's real data:
//
//   gwshow E                        the group wizard of event E through the dialog library
//                                   ("gw closed" once every wizard it repeats has ended)
//   gwset ID TEXT                   an edit of the shown page ("-" empty), typed as keys
//   gwnext [-] | gwback | gwcancel  the wizard's buttons (waiting until enabled; "-" at once)
//   gwrace NAME E                   another client's event NAME under E committed, then Next at once
//   gwrun add|del|sel N|type N|date YYYY-MM-DD|time HH:MM    the run page's list and details
//   gwadv                           "Advanced" (the run dialog's steps then act in it)
//   gwanother                       "Create another group for this event"
//   gwstate                         "gw page <n> next <0|1> title <t> subtitle <t> runs <row>/<type>|.."
//   gwshot NAME                     a screenshot of the wizard
//   gwdump NAME                     one "gwdump NAME <description> runs <name>/<type>/<finish>/<date>|.." per
//                                   event of that name, in id order

#include <cstdlib>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include "Libraries/RegistrationPage/GroupWizardDialog.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyEvent.h"
#include "framework/views/RMComm.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CGroupWizardSteps {
public:
    CGroupWizardSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    bool Step(const std::vector<std::string>& a)
    {
        if (a[0] == "gwshow") {
            const uint32_t event = Event(a[1]);
            QTimer::singleShot(0, [event] {
                CDialogLib::Instance()->NewGroup(event);
                ScriptJournal("gw closed");
            });
            m_script.WaitFor([] { return Wizard() != nullptr && Wizard()->isVisible(); });
        } else if (a[0] == "gwset") {
            QWidget* control = Wizard()->GetCurrentPage()->GetDlgItem<QWidget>(std::stoi(a[1]));
            const QString text = a.size() > 2 && a[2] != "-" ? QString::fromStdString(a[2]) : QString();
            if (auto* line = dynamic_cast<QLineEdit*>(control)) {
                line->clear();
                line->insert(text);
            } else if (auto* edit = dynamic_cast<QPlainTextEdit*>(control)) {
                edit->clear();
                edit->insertPlainText(text);
            }
        } else if (a[0] == "gwnext" || a[0] == "gwback" || a[0] == "gwcancel") {
            CGroupWizardDialog* wizard = Wizard();
            const int id = a[0] == "gwnext"   ? CZTLWizardDialog::ID_NEXT
                           : a[0] == "gwback" ? CZTLWizardDialog::ID_BACK
                                              : IDCANCEL;
            // As a click once the button is enabled (Finish waits for the group to arrive); "gwnext -"
            // clicks at once, where a disabled button does nothing.
            auto* button = wizard->GetDlgItem<QPushButton>(id);
            if (a.size() < 2)
                m_script.WaitFor([wizard, button] {
                    wizard->UpdateButtons();
                    return button->isEnabled();
                });
            wizard->UpdateButtons();
            if (button->isEnabled())
                button->click();
            m_script.WaitMs(200);
        } else if (a[0] == "gwrace") {
            CModifyEvent* other = m_comm->NewEvent();
            other->m_name = a[1];
            other->m_parentId = Event(a[2]);
            m_comm->Commit(0, 0);
            Wizard()->GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->click();
            m_script.WaitMs(200);
        } else if (a[0] == "gwrun") {
            CZTLWizardPageCallback* page = Wizard()->GetCurrentPage();
            auto* list = page->GetDlgItem<QTreeWidget>(CGroupRunPage::kListId);
            if (a[1] == "add") {
                page->GetDlgItem<QPushButton>(CGroupRunPage::kAddId)->click();
                m_script.WaitMs(300);
            } else if (a[1] == "del") {
                page->GetDlgItem<QPushButton>(CGroupRunPage::kDeleteId)->click();
            } else if (a[1] == "sel") {
                list->setCurrentItem(list->topLevelItem(std::stoi(a[2])));
            } else if (a[1] == "type") {
                auto* type = page->GetDlgItem<QComboBox>(CGroupRunPage::kTypeId);
                type->setCurrentIndex(std::stoi(a[2]));
                Q_EMIT type->activated(std::stoi(a[2]));
            } else if (a[1] == "date") {
                page->GetDlgItem<QDateEdit>(CGroupRunPage::kDateId)
                    ->setDate(QDate::fromString(QString::fromStdString(a[2]), Qt::ISODate));
            } else if (a[1] == "time") {
                page->GetDlgItem<QTimeEdit>(CGroupRunPage::kTimeId)
                    ->setTime(QTime::fromString(QString::fromStdString(a[2]), "HH:mm"));
            }
        } else if (a[0] == "gwadv") {
            QTimer::singleShot(
                0, [] { Wizard()->GetCurrentPage()->GetDlgItem<QPushButton>(CGroupRunPage::kAdvancedId)->click(); });
            m_script.WaitFor([] {
                for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
                    if (d->isVisible() && d->GetDlgItem<QWidget>(12084) != nullptr)
                        return true;
                return false;
            });
        } else if (a[0] == "gwanother") {
            Wizard()->GetCurrentPage()->GetDlgItem<QRadioButton>(CGroupFinishPage::kAnotherId)->setChecked(true);
        } else if (a[0] == "gwstate") {
            CGroupWizardDialog* wizard = Wizard();
            if (wizard == nullptr) {
                ScriptJournal("gw none");
                return true;
            }
            wizard->UpdateButtons();
            std::string runs;
            if (auto* list = wizard->GetCurrentPage()->GetDlgItem<QTreeWidget>(CGroupRunPage::kListId))
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    runs += (i == 0 ? "" : "|") + list->topLevelItem(i)->text(0).toStdString() + "/" +
                            list->topLevelItem(i)->text(1).toStdString();
            ScriptJournal(
                "gw page " + std::to_string(wizard->GetCurrentIndex()) + " next " +
                (wizard->GetDlgItem<QWidget>(CZTLWizardDialog::ID_NEXT)->isEnabled() ? "1" : "0") + " title " +
                wizard->GetDlgItem<QLabel>(CZTLWizardDialog::ID_TITLE)->text().toStdString() + " subtitle " +
                wizard->GetDlgItem<QLabel>(CZTLWizardDialog::ID_SUBTITLE)->text().toStdString() + " runs " + runs);
        } else if (a[0] == "gwshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && Wizard() != nullptr)
                Wizard()->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "gwdump") {
            for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent()) {
                if (e->GetName() != a[1] || e->IsDeleted())
                    continue;
                const uint32_t group = e->m_id;
                const std::string description = e->m_description;
                std::string runs;
                for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
                    if (r->m_eventId == group && !r->IsDeleted())
                        runs += (runs.empty() ? "" : "|") + r->GetName() + "/" + std::to_string(r->GetType()) + "/" +
                                std::to_string(r->m_finishMethod) + "/" +
                                QDateTime::fromSecsSinceEpoch(r->GetDateTime()).toString("yyyy-MM-dd").toStdString();
                ScriptJournal("gwdump " + a[1] + " " + (description.empty() ? "-" : description) + " runs " +
                              (runs.empty() ? "-" : runs));
            }
        } else {
            return false;
        }
        return true;
    }

private:
    static CGroupWizardDialog* Wizard()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<CGroupWizardDialog*>(d))
                return found;
        return nullptr;
    }
    uint32_t Event(const std::string& name)
    {
        for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
            if (e->GetName() == name && !e->IsDeleted())
                return e->m_id;
        return 0;
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
};

}  // namespace ravelo::test
