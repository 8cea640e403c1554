#pragma once
// The test console's steps for the registration page's event competitor search, on the server's
// real data (the console runs the real page under RAVELO_TEST_REGISTRATION_PAGE):
//
//   ecshow                  the page's task "Search competitors in event": the search runs modally
//                           ("ec closed" once it ends); waits for its rows
//   ecrows                  "ecrows <number>:<group>:<run, 0 for a group row>,..." sorted
//   eccolumns | eccount     "eccolumns <shown headers>|.." | "eccount <count label>"
//   ecselect KEY...         exactly the rows of those keys selected; "ecselect first KEY" of the
//                           first selected one in the list
//   eckey insert|delete|enter|ctrla | ecdouble   the key on the list | a double click on the first
//                           selected row: "eckey K selected N"
//   ecdrag                  "ecdrag <the list's answer to a drag of the selection>"
//   ecjournal               the competitor editor and the export wizard journal what they are given:
//                           "dialog cardriver <kind> <owner> <number>..." | "dialog export <id> list <0|1>"
//   ecsearch TEXT | ecshowall | ectask CMD | ecclose
//   ecprint PATH            the Print task, its print dialog answered with the PDF file PATH
//   ecshot NAME             a screenshot of the search

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

#include "Libraries/RegistrationPage/EventCompetitorDialog.h"
#include "Libraries/RegistrationPage/EventCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/RegistrationPage.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "tests/console/RegistrationPageSteps.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CEventCompetitorSteps {
public:
    CEventCompetitorSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    bool Step(const std::vector<std::string>& a)
    {
        if (a[0].rfind("ec", 0) != 0)
            return false;
        if (a[0] == "ecshow") {
            QTimer::singleShot(0, [] {
                for (QWidget* widget : QApplication::allWidgets())
                    if (auto* page = dynamic_cast<CRegistrationPage*>(widget)) {
                        page->OnCommand(CRegistrationPage::kSearchCompetitors);
                        break;
                    }
                ScriptJournal("ec closed");
            });
            m_script.WaitFor([this] {
                return Dialog() != nullptr && Dialog()->isVisible() && !m_comm->IsAnyViewWaiting() &&
                       List()->GetItemCount() > 0;
            });
        } else if (a[0] == "ecrows") {
            std::vector<std::string> rows;
            for (int row = 0; row < List()->GetItemCount(); ++row)
                rows.push_back(Key(row));
            std::sort(rows.begin(), rows.end());
            std::string text;
            for (const std::string& row : rows)
                text += (text.empty() ? " " : ",") + row;
            ScriptJournal("ecrows" + text);
        } else if (a[0] == "eccolumns") {
            std::string headers;
            for (int column : List()->GetVisibleColumns())
                headers += (headers.empty() ? " " : "|") + List()->GetColumnHeading(column).toStdString();
            ScriptJournal("eccolumns" + headers);
        } else if (a[0] == "eccount") {
            ScriptJournal(
                "eccount " +
                GetControlText(Dialog()->GetDlgItem<QWidget>(CCompetitorDatabaseDialog::kCountLabel)).toStdString());
        } else if (a[0] == "ecselect") {
            List()->SelectAll(false);
            for (int row = 0; row < List()->GetItemCount(); ++row)
                if (std::find(a.begin() + 1, a.end(), Key(row)) != a.end())
                    List()->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            const int first = List()->GetNextSelectedItem(-1);
            ScriptJournal("ecselect first " + (first >= 0 ? Key(first) : std::string("none")));
        } else if (a[0] == "eckey" || a[0] == "ecdouble") {
            if (a[0] == "ecdouble") {
                const QRect row = List()->GetItemRect(List()->GetNextSelectedItem(-1));
                QMouseEvent click(QEvent::MouseButtonDblClick, row.center(),
                                  List()->viewport()->mapToGlobal(row.center()), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(List()->viewport(), &click);
            } else {
                CRegistrationPageSteps::SendListKey(List(), a[1]);
            }
            ScriptJournal(a[0] + " " + (a.size() > 1 ? a[1] : std::string("row")) + " selected " +
                          std::to_string(List()->GetSelectedCount()));
        } else if (a[0] == "ecdrag") {
            ScriptJournal("ecdrag " + std::to_string(List()->OnBeginDrag(List()->GetNextSelectedItem(-1))));
        } else if (a[0] == "ecjournal") {
            RegisterDialogFactory(EDialogKind::kCarDriver, [this](CDialogLib&, const SDialogRequest& request) {
                std::string queue;
                for (const SCarDriverRequest& r : request.carDriverQueue) {
                    const CBaseCompetitor* c = m_comm->GetCompetitor(r.value1, r.value2);
                    queue += " " + std::to_string(r.kind) + " " + NameOf(r.value1) + " " +
                             (c != nullptr ? c->m_number : std::string("?"));
                }
                ScriptJournal("dialog cardriver" + queue);
                return SDialogResult{};
            });
            RegisterDialogFactory(EDialogKind::kExport, [this](CDialogLib&, const SDialogRequest& request) {
                ScriptJournal("dialog export " + std::to_string(request.id) + " list " +
                              (request.object == List() ? "1" : "0"));
                return SDialogResult{};
            });
        } else if (a[0] == "ecsearch") {
            Dialog()->GetDlgItem<QLineEdit>(CCompetitorDatabaseDialog::kSearch)->setText(QString::fromStdString(a[1]));
        } else if (a[0] == "ecshowall") {
            Dialog()->GetDlgItem<QPushButton>(CCompetitorDatabaseDialog::kShowAll)->click();
        } else if (a[0] == "ectask") {
            Dialog()->OnCommand(std::stoi(a[1]));
        } else if (a[0] == "ecprint") {
            m_printed = false;
            QTimer::singleShot(0, [this] {
                Dialog()->OnCommand(EventCompetitorDialog::kPrint);
                m_printed = true;
            });
            m_script.WaitFor([this, path = a[1], answered = false]() mutable {
                if (!answered) {
                    auto* dialog = dynamic_cast<QPrintDialog*>(QApplication::activeModalWidget());
                    if (dialog == nullptr)
                        return false;
                    dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(QString::fromStdString(path));
                    dialog->accept();
                    answered = true;
                }
                return m_printed;
            });
        } else if (a[0] == "ecclose") {
            QTimer::singleShot(0,
                               [] { Dialog()->GetDlgItem<QPushButton>(CCompetitorDatabaseDialog::kClose)->click(); });
            m_script.WaitFor([] { return Dialog() == nullptr; });
        } else if (a[0] == "ecshot") {
            if (const char* folder = std::getenv("RAVELO_TEST_SHOTS"))
                Dialog()->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else {
            return false;
        }
        return true;
    }

private:
    static EventCompetitorDialog* Dialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<EventCompetitorDialog*>(widget); dialog != nullptr && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    static CEventCompetitorListCtrl* List() { return Dialog()->GetEventList(); }

    // "<number>:<group>:<run>" of the row, the run 0 for a group's own competitor.
    std::string Key(int row) const
    {
        const CEventCompetitorListCtrl::SRowIds ids = List()->RowIds(row);
        const CBaseCompetitor* c = List()->CompetitorOfRow(row);
        return (c != nullptr ? c->m_number : std::string("?")) + ":" + NameOf(ids.group) + ":" +
               (ids.run == 0 ? std::string("0") : NameOf(ids.run));
    }

    std::string NameOf(uint32_t id) const
    {
        if ((id & CRMComm::kEventBit) != 0)
            if (CBaseEvent* e = m_comm->GetEvent(id))
                return e->GetName();
        if (CBaseRun* r = (id & CRMComm::kRunBit) != 0 ? m_comm->GetRun(id) : nullptr)
            return r->GetName();
        return "?";
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    bool m_printed = false;
};

}  // namespace ravelo::test
