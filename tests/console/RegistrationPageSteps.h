#pragma once
// The test console's steps for the registration page, on the server's real data (the console
// runs the real page under RAVELO_TEST_REGISTRATION_PAGE):
//
//   rpshow | rphide               the registration page shown | another page shown
//   rpevent E                     E chosen in the page's event picker
//   rpdump                        "rp event <E|none> item <name|none> tasks <enabled commands> db <0|1>"
//   rptree NAME                   the tree item of the group or run clicked: "rptree posted <name>"
//                                 once the page took the posted item
//   rpkey f3                      the F3 key as the kernel hands it on
//   rpwaititem NAME|none          waits until the page's item is that one: "rpitem <name>"
//   rptask CMD [modal]            a click on the task ("modal": queued, for a task that opens a modal
//                                 dialog; "rptask CMD done" once it returns)
//   rpsearch TEXT|-               typed into the search box ("-": all text deleted)
//   rpshowall                     "Show All" clicked
//   rplist                        "rplist <numbers of the rows shown> showall <0|1>"
//   rpheader [N]                  "rpheader <title>|<label: value>|..." of the header (once it counts N
//                                 competitors)
//   rpmenu CMD                    the coming pop-up menu answered with CMD; it writes
//                                 "rpmenu <cmd>:<text>:<checked 0|1>..."
//   rplistkey KEY list|search     Insert, Delete, Enter or Ctrl+A (insert|delete|enter|ctrla) sent to the
//                                 competitor list or the search box: "rplistkey KEY selected N requests R"
//   rpsplitter N | rpsplitterdump the event pane N pixels wide | "rpsplitter <width>"
//   rpsimulator PROGRAM|-         the track simulator started from that program ("-": the page's own)
//   rpsimulatorlog PATH           the programs the console starts write their debug trace to PATH
//   rptools [in|out]              (after the page installed or removed its Tools menu) "rptools <the menu
//                                 bar's captions>|.. items <command>:<text>.." of the Tools menu
//   rptoolsrun CMD                the Tools menu's item of the command chosen
//   rptoolsshot NAME              a screenshot of the Tools menu
//   rpwizards | rpwizardwait N    the group wizard journals "dialog groupwizard <event>" and closes | waits
//                                 until it opened N times
//   rpclassicons                  once the class list has rows: "rpclassicons <row text>:<rrggbb>|.." with
//                                 the middle colour of each row's picture
//   rpshot NAME                   a screenshot of the main window

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "Libraries/RegistrationPage/ClassListCtrl.h"
#include "Libraries/RegistrationPage/EventRunCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/EventTreeCtrl.h"
#include "Libraries/RegistrationPage/EventView.h"
#include "Libraries/RegistrationPage/NewCompetitorDatabaseDialog.h"
#include "Libraries/RegistrationPage/RegistrationFrameWnd.h"
#include "Libraries/RegistrationPage/RegistrationHeaderCtrl.h"
#include "Libraries/RegistrationPage/RegistrationPage.h"
#include "Libraries/RegistrationPage/RegistrationView.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/DialogLib.h"
#include "console/shell/FrameLibraryDialog.h"
#include "console/widgets/RMEventComboBox.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CRegistrationPageSteps {
public:
    CRegistrationPageSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    static CRegistrationPage* Page()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* page = dynamic_cast<CRegistrationPage*>(widget))
                return page;
        return nullptr;
    }

    bool Step(const std::vector<std::string>& a)
    {
        CRegistrationPage* page = Page();
        if (a[0].rfind("rp", 0) != 0 || page == nullptr)
            return false;
        CRegistrationView* view = page->GetFrame()->GetRegistrationView();
        CEventRunCompetitorListCtrl* list = view->GetCompetitorList();
        if (a[0] == "rpshow" || a[0] == "rphide") {
            CFrameLibraryDialog* pages = Pages();
            for (int i = 0; i < pages->GetPages().GetCount(); ++i) {
                const bool isPage = pages->GetPages().GetAt(static_cast<unsigned>(i)) == page;
                if (isPage == (a[0] == "rpshow")) {
                    pages->SelectPage(i);
                    break;
                }
            }
        } else if (a[0] == "rpevent") {
            CRMEventComboBox* picker = page->GetEventPicker();
            const uint32_t id = Id(a[1]);
            for (int i = 0; i < picker->count(); ++i)
                if (static_cast<uint32_t>(picker->itemData(i).toLongLong()) == id) {
                    picker->setCurrentIndex(i);
                    Q_EMIT picker->activated(i);
                }
            m_script.WaitFor(
                [page, id] { return page->GetSelectedEvent() != nullptr && page->GetSelectedEvent()->m_id == id; });
        } else if (a[0] == "rpdump") {
            std::string tasks;
            for (const auto& group : page->GetTasks()->GetGroups())
                for (const auto& task : group->m_tasks)
                    if (task->m_bEnabled)
                        tasks += " " + std::to_string(task->m_nCommand);
            const CBaseEvent* event = page->GetSelectedEvent();
            ScriptJournal("rp event " + (event != nullptr ? event->GetName() : std::string("none")) + " item " +
                          NameOf(page->GetSelectedItem()) + " tasks" + tasks + " db " +
                          (page->GetDatabaseWindow()->isVisible() ? "1" : "0"));
        } else if (a[0] == "rptree") {
            CEventTreeCtrl* tree = page->GetFrame()->GetEventView()->GetTree();
            const uint32_t id = Id(a[1]);
            tree->setCurrentItem(tree->FindItem(id));
            m_script.WaitFor([page, id, name = a[1]] {
                if (page->GetSelectedItem() != id)
                    return false;
                ScriptJournal("rptree posted " + name);
                return true;
            });
        } else if (a[0] == "rpwaititem") {
            m_script.WaitFor([this, page, name = a[1]] {
                if (NameOf(page->GetSelectedItem()) != name)
                    return false;
                ScriptJournal("rpitem " + name);
                return true;
            });
        } else if (a[0] == "rpkey") {
            page->OnHotKey(CRegistrationPage::kKeyF3, 0);
        } else if (a[0] == "rptask") {
            if (a.size() > 2)
                QTimer::singleShot(0, page, [page, command = a[1]] {
                    page->OnCommand(std::stoi(command));
                    ScriptJournal("rptask " + command + " done");
                });
            else
                page->OnCommand(std::stoi(a[1]));
        } else if (a[0] == "rpsearch") {
            view->GetSearch()->setText(a[1] == "-" ? QString() : QString::fromStdString(a[1]));
            Q_EMIT view->GetSearch()->textEdited(view->GetSearch()->text());
        } else if (a[0] == "rpshowall") {
            view->GetShowAll()->click();
        } else if (a[0] == "rplist") {
            m_script.WaitFor([this, view, list] {
                if (m_comm->IsAnyViewWaiting())
                    return false;
                std::string rows;
                for (int row = 0; row < list->GetItemCount(); ++row)
                    if (const CBaseCompetitor* c = list->CompetitorAt(row))
                        rows += " " + c->m_number;
                ScriptJournal("rplist" + rows + " showall " + (view->GetShowAll()->isEnabled() ? "1" : "0"));
                return true;
            });
        } else if (a[0] == "rpheader") {
            m_script.WaitFor([view, count = a.size() > 1 ? "Competitors: " + a[1] : std::string()] {
                QString texts = view->GetHeader()->GetTexts();
                texts.replace('\n', '|');
                if (!count.empty() && !texts.contains(QString::fromStdString(count)))
                    return false;
                ScriptJournal("rpheader " + texts.toStdString());
                return true;
            });
        } else if (a[0] == "rpmenu") {
            CDialogLib::PopupMenuHandler() = [answer = static_cast<unsigned>(std::stoul(a[1]))](CZTLMenu& menu) {
                std::string items;
                for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                    const CZTLMenuData* item = menu.GetItem(i);
                    items += " " + std::to_string(item->m_nCommand) + ":" + item->m_pszText.toStdString() + ":" +
                             ((item->m_nFlags & MF_CHECKED) != 0 ? "1" : "0");
                }
                ScriptJournal("rpmenu" + items);
                return answer;
            };
        } else if (a[0] == "rplistkey") {
            QWidget* target = a[2] == "list" ? static_cast<QWidget*>(list) : view->GetSearch();
            const size_t requests = CDialogLib::Instance()->GetCarDriverQueue().size();
            SendListKey(target, a[1]);
            ScriptJournal("rplistkey " + a[1] + " " + a[2] + " selected " + std::to_string(list->GetSelectedCount()) +
                          " requests " + std::to_string(CDialogLib::Instance()->GetCarDriverQueue().size() - requests));
        } else if (a[0] == "rpsplitter") {
            page->GetFrame()->GetSplitter()->SetFirstPaneSize(std::stoi(a[1]), 50);
        } else if (a[0] == "rpsplitterdump") {
            ScriptJournal("rpsplitter " + std::to_string(page->GetFrame()->GetSplitter()->GetFirstPaneSize()));
        } else if (a[0] == "rpsimulator") {
            page->StartTrackSimulator(a[1] == "-" ? page->SimulatorProgram() : a[1]);
        } else if (a[0] == "rpsimulatorlog") {
            // Read by a process once, at its first trace: this console's own stays where it is.
            ::setenv("RAVELO_DEBUG_LOG", a[1].c_str(), 1);
        } else if (a[0] == "rptools") {
            if (a.size() > 1)
                a[1] == "in" ? page->InstallMenu() : page->RemoveMenu();
            CZTLMenu* bar = ConsoleMainWindow()->GetMenu();
            std::string captions;
            for (int i = 0; i < bar->GetMenuItemCount(); ++i)
                captions += (i == 0 ? " " : "|") + bar->GetItem(i)->m_pszText.toStdString();
            std::string items;
            if (CZTLMenu* tools = page->GetToolsMenu())
                for (int i = 0; i < tools->GetMenuItemCount(); ++i)
                    items += " " + std::to_string(tools->GetItem(i)->m_nCommand) + ":" +
                             tools->GetItem(i)->m_pszText.toStdString() + ":" +
                             (tools->GetItem(i)->m_image.isNull() ? "-" : "icon");
            ScriptJournal("rptools" + captions + " items" + items);
        } else if (a[0] == "rptoolsrun") {
            const unsigned command = static_cast<unsigned>(std::stoul(a[1]));
            for (int i = 0; i < page->GetToolsMenu()->GetMenuItemCount(); ++i)
                if (const CZTLMenuData* item = page->GetToolsMenu()->GetItem(i); item->m_nCommand == command)
                    item->m_action->trigger();
        } else if (a[0] == "rptoolsshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && page->GetToolsMenu() != nullptr) {
                QMenu* menu = page->GetToolsMenu()->GetMenu();
                menu->adjustSize();
                menu->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
            }
        } else if (a[0] == "rpwizards") {
            RegisterDialogFactory(EDialogKind::kGroupWizard, [this](CDialogLib&, const SDialogRequest& request) {
                ++m_wizards;
                ScriptJournal("dialog groupwizard " + NameOf(request.id));
                return SDialogResult{};
            });
        } else if (a[0] == "rpwizardwait") {
            m_script.WaitFor([this, n = std::stoi(a[1])] { return m_wizards == n; });
        } else if (a[0] == "rpclassicons") {
            CClassListCtrl* classes = view->GetClassList();
            m_script.WaitFor([this, classes] {
                const CImageList* images = classes->GetImageList(LVSIL_SMALL);
                if (m_comm->IsAnyViewWaiting() || classes->GetItemCount() == 0 || images == nullptr)
                    return false;
                std::string rows;
                for (int row = 0; row < classes->GetItemCount(); ++row) {
                    LVITEMW item;
                    item.mask = LVIF_TEXT | LVIF_IMAGE;
                    item.iItem = row;
                    classes->GetDispInfo(&item);
                    char colour[8] = "none";
                    if (item.iImage >= 0 && item.iImage < images->GetImageCount()) {
                        const QRgb middle = images->GetImage(item.iImage).pixel(8, 8);
                        std::snprintf(colour, sizeof colour, "%02x%02x%02x", qRed(middle), qGreen(middle),
                                      qBlue(middle));
                    }
                    rows += (row == 0 ? "" : "|") + item.pszText.toStdString() + ":" + colour;
                }
                ScriptJournal("rpclassicons " + rows);
                return true;
            });
        } else if (a[0] == "rpshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && ConsoleMainWindow() != nullptr)
                ConsoleMainWindow()->GetWindow()->grab().save(
                    QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else {
            return false;
        }
        return true;
    }

    // A list key of table 10113 pressed on the widget: insert, delete, enter or ctrla.
    static void SendListKey(QWidget* target, const std::string& name)
    {
        static const std::map<std::string, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {"insert", {Qt::Key_Insert, Qt::NoModifier}},
            {"delete", {Qt::Key_Delete, Qt::NoModifier}},
            {"enter", {Qt::Key_Return, Qt::NoModifier}},
            {"ctrla", {Qt::Key_A, Qt::ControlModifier}}};
        const auto& [key, modifiers] = keys.at(name);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }

private:
    static CFrameLibraryDialog* Pages()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* pages = dynamic_cast<CFrameLibraryDialog*>(widget))
                return pages;
        return nullptr;
    }

    // A group's or event's id by name, else a run's.
    uint32_t Id(const std::string& name)
    {
        for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
            if (e->GetName() == name)
                return e->m_id;
        for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
            if (r->GetName() == name)
                return r->m_id;
        return CRegistrationPage::kNoItem;
    }

    std::string NameOf(uint32_t id)
    {
        if (id == CRegistrationPage::kNoItem)
            return "none";
        if (CBaseEvent* e = (id & 0x80000000u) != 0 ? m_comm->GetEvent(id) : nullptr)
            return e->GetName();
        if (CBaseRun* r = m_comm->GetRun(id))
            return r->GetName();
        return "?";
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    int m_wizards = 0;
};

}  // namespace ravelo::test
