#pragma once
// The test console's steps for the competitor database window, on the server's real data:
//
//   dbmany N                      N database competitors in one commit: number and "M<n>" as
//                                 registration, "First L<n>" (every 50th "First McSearch<n>"),
//                                 classes Blue, Green, Red in turn
//   cdb                           the window, created hidden, initialised, its views opened, shown
//   cdbrows NO...                 selects the competitor list's rows of those numbers
//   cdbcommand CMD                one of the competitor list's commands
//   cdbtask CMD                   one of the window's commands (tasks, 34004)
//   cdbmenu                       the competitor list's context menu
//   cdbanswer CMD...              the commands the coming pop-up menus answer (0: none); each menu
//                                 writes "cdbpopup <cmd>:<text>:<enabled 0|1>:<checked 0|1>..."
//   cdbsearch TEXT|-              types the search text ("-": empty)
//   cdbshowall                    clicks "Show All"
//   cdbclasses CLASS...           the class list's selection changes to those classes and settles:
//                                 the search flag goes and the texts reach the class filter
//   cdbfilter CLASS...            those classes reach the class filter while a search is shown
//   cdbdump                       "cdbcount <label>" and "cdbshown <numbers of the rows shown>"
//   cdbtarget R|G|none            the group or run additions go to
//   cdbview E                     the competitor list on the event's competitors (the event search's view)
//   cdbcolumns KEY...             only those view columns shown
//   cdbmode                       "cdbmode icon|report <shown view columns>"
//   cdbdrag                       "cdbdrag <text>" of a drag of the selection
//   cdbmove X Y | cdbplace        moves the window | "cdbplace <x> <y>"
//   cdbdestroy                    the window goes, as with its page (also at shutdown)
//   cdbshot NAME                  a screenshot of the window

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "Libraries/RegistrationPage/ClassListCtrl.h"
#include "Libraries/RegistrationPage/DatabaseCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/NewCompetitorDatabaseDialog.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CCompetitorDatabaseSteps {
public:
    CCompetitorDatabaseSteps(CScriptSteps& script, CRMComm*& comm, CBaseModule*& module)
        : m_script(script), m_comm(comm), m_module(module)
    {
    }

    bool Step(const std::vector<std::string>& a)
    {
        constexpr uint32_t kDatabase = CDatabaseCompetitorListCtrl::kDatabaseOwner;
        if (a[0] == "shutdown") {
            // The window goes with its page, before the module that keeps its settings stops;
            // the console's own step shuts down.
            m_dialog.reset();
            return false;
        }
        if (a[0] == "dbmany") {
            auto* database = dynamic_cast<Cevent*>(m_comm->GetEvent(kDatabase));
            database->AddObserver(static_cast<CCompetitorsObserver*>(&m_holder));
            const int count = std::stoi(a[1]);
            const char* classes[] = {"Blue", "Green", "Red"};
            for (int k = 1; k <= count; ++k) {
                CModifyCompetitor* c = m_comm->NewCompetitor(kDatabase);
                c->m_number = std::to_string(k);
                c->m_registration = "M" + std::to_string(k);
                c->m_firstName = "First";
                c->m_lastName = (k % 50 == 0 ? "McSearch" : "L") + std::to_string(k);
                c->m_class = classes[k % 3];
                c->UpdateName();
            }
            m_comm->Commit(0, 0);
            m_script.WaitFor([this, count] { return m_comm->GetCompetitorCount(kDatabase) >= count; });
        } else if (a[0] == "cdb") {
            m_dialog = std::make_unique<NewCompetitorDatabaseDialog>();
            m_dialog->Create();
            m_dialog->Init(m_module, m_comm);
            m_dialog->OpenDatabaseViews();
            m_dialog->show();
            CDialogLib::PopupMenuHandler() = [this](CZTLMenu& menu) { return AnswerMenu(menu); };
            m_script.WaitFor([this] { return !m_comm->IsAnyViewWaiting() && List()->GetItemCount() > 0; });
        } else if (a[0] == "cdbrows") {
            List()->SelectAll(false);
            for (int row = 0; row < List()->GetItemCount(); ++row)
                if (const CBaseCompetitor* c = List()->CompetitorAt(row))
                    if (std::find(a.begin() + 1, a.end(), c->m_number) != a.end())
                        List()->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        } else if (a[0] == "cdbcommand") {
            // Handled at once, its questions, menus and dialog requests answered inside; what the
            // server then changes, a later step reads with "until".
            List()->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "cdbtask") {
            // As "cdbcommand".
            m_dialog->OnCommand(std::stoi(a[1]));
        } else if (a[0] == "cdbmenu") {
            CZTLMenu menu;
            List()->BuildContextMenu(menu);
            if (const unsigned command = AnswerMenu(menu); command != 0)
                List()->OnCommand(command);
        } else if (a[0] == "cdbanswer") {
            for (size_t k = 1; k < a.size(); ++k)
                m_menuAnswers.push_back(static_cast<unsigned>(std::stoul(a[k])));
        } else if (a[0] == "cdbsearch") {
            auto* search = m_dialog->GetDlgItem<CUTF8Edit>(CCompetitorDatabaseDialog::kSearch);
            const QString text = a[1] == "-" ? QString() : QString::fromStdString(a[1]);
            if (search->text() == text)
                m_dialog->OnSearchChanged();
            else
                search->setText(text);
        } else if (a[0] == "cdbshowall") {
            m_dialog->GetDlgItem<QPushButton>(CCompetitorDatabaseDialog::kShowAll)->click();
        } else if (a[0] == "cdbclasses") {
            // The class list's own path: its selection changes end the search, and its timer hands
            // the settled classes on; the filter is applied again in case they were the ones told last.
            CDBClassListCtrl* classes = m_dialog->GetClassList();
            const std::vector<std::string> texts(a.begin() + 1, a.end());
            classes->SelectAll(false);
            for (int row = 0; row < classes->GetItemCount(); ++row)
                if (std::find(texts.begin(), texts.end(), classes->GetClassAt(row)) != texts.end())
                    classes->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            while (classes->IsSelectionTimerRunning())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            m_dialog->ClearSearchFlag();
            m_dialog->ApplyClassFilter(texts);
        } else if (a[0] == "cdbfilter") {
            m_dialog->ApplyClassFilter(std::vector<std::string>(a.begin() + 1, a.end()));
        } else if (a[0] == "cdbdump") {
            ScriptJournal(
                "cdbcount " +
                GetControlText(m_dialog->GetDlgItem<QWidget>(CCompetitorDatabaseDialog::kCountLabel)).toStdString());
            std::vector<int> numbers;
            for (int row = 0; row < List()->GetItemCount(); ++row)
                if (const CBaseCompetitor* c = List()->CompetitorAt(row))
                    numbers.push_back(std::atoi(c->m_number.c_str()));
            std::sort(numbers.begin(), numbers.end());
            std::string shown;
            for (int n : numbers)
                shown += " " + std::to_string(n);
            ScriptJournal("cdbshown" + shown);
        } else if (a[0] == "cdbtarget") {
            List()->SetTarget(a[1] == "none" ? CDatabaseCompetitorListCtrl::kNoTarget : Id(a[1]));
        } else if (a[0] == "cdbview") {
            CParameters parameters;
            parameters.SetUInt("UniqueID", Id(a[1]));
            List()->OpenViewWithParameters("lgView_EventCompetitors", 1, &parameters, 0);
            m_script.WaitFor([this] { return !m_comm->IsAnyViewWaiting() && List()->GetItemCount() > 0; });
        } else if (a[0] == "cdbcolumns") {
            List()->HideAllColumns();
            for (size_t k = 1; k < a.size(); ++k)
                List()->ShowViewColumnNow(a[k]);
        } else if (a[0] == "cdbmode") {
            std::string columns;
            for (int index = 0; index < List()->GetColumnCount(); ++index)
                if (const CZTLHeaderColumn* c = List()->GetColumns().Lookup(List()->GetColumnParam(index)))
                    columns += " " + c->m_strInternalName;
            ScriptJournal(std::string("cdbmode ") + (List()->IsIconView() ? "icon" : "report") + columns);
        } else if (a[0] == "cdbdrag") {
            List()->OnBeginDrag(0);
            ScriptJournal("cdbdrag " + List()->GetDragText());
        } else if (a[0] == "cdbmove") {
            m_dialog->move(std::stoi(a[1]), std::stoi(a[2]));
        } else if (a[0] == "cdbplace") {
            ScriptJournal("cdbplace " + std::to_string(m_dialog->x()) + " " + std::to_string(m_dialog->y()));
        } else if (a[0] == "cdbdestroy") {
            m_dialog.reset();
        } else if (a[0] == "cdbshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_dialog->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else {
            return false;
        }
        return true;
    }

private:
    CDatabaseCompetitorListCtrl* List() const { return m_dialog->GetCompetitorList(); }
    unsigned AnswerMenu(CZTLMenu& menu)
    {
        std::string items;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const CZTLMenuData* item = menu.GetItem(i);
            if (item->m_nCommand != 0)
                items += " " + std::to_string(item->m_nCommand) + ":" + item->m_pszText.toStdString() + ":" +
                         (item->m_action->isEnabled() ? "1" : "0") + ":" + (item->m_action->isChecked() ? "1" : "0");
        }
        ScriptJournal("cdbpopup" + items);
        if (m_menuAnswers.empty())
            return 0;
        const unsigned answer = m_menuAnswers.front();
        m_menuAnswers.pop_front();
        return answer;
    }
    // The group or run of that name ("_" for a blank).
    uint32_t Id(std::string name) const
    {
        std::replace(name.begin(), name.end(), '_', ' ');
        for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
            if (e->GetName() == name)
                return e->m_id;
        for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
            if (r->m_name == name)
                return r->m_id;
        return CDatabaseCompetitorListCtrl::kNoTarget;
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    CBaseModule*& m_module;
    std::unique_ptr<NewCompetitorDatabaseDialog> m_dialog;
    std::deque<unsigned> m_menuAnswers;
    struct CHolder : CCompetitorsObserver {
    } m_holder;
};

}  // namespace ravelo::test
