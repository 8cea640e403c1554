#pragma once
// The test console's steps for the event tree, on the server's real data:
//
//   tree [expand] [merges] [edit]     a new tree of all events (tracks shown), subscribed and shown
//   treedump LABEL                    "tree LABEL <depth> <image> <bold 0|1> <open|closed|leaf> <text>" per item
//   treeclasses R|M COUNT             class groups under the run or merge, once COUNT of them are there
//   treeroot E 0|1                    only E's subtree, its events hidden (0) or shown (1)
//   treeopen NAME 0|1                 collapse or expand the item of the event, run or merge
//   treerename NAME NEW               edits the label in place: "treeedit <start text> shown <label>"
//   treewait TEXT                     until an item reads TEXT
//   treeselect NAME                   "treeselected run <R|-> merge <M|-> owner <E|-> class <text>"
//   eventdeleted E 0|1                the event's deleted mark, as another console sets it
//   treeshot NAME                     a screenshot of the tree, all items open
//   etree E                           the event pane's tree of E's subtree, with the competitor list
//   etlist R|G                        the competitor list of the run or group, once its rows are there
//   etrows NO...                      selects the list's rows of those numbers
//   etanswer CMD...                   the commands the coming pop-up menus answer (0: none);
//                                     each menu writes "etpopup <cmd>:<text>:<enabled 0|1>..."
//   etquestion ANSWER...              the buttons the coming questions click (yes yestoall no notoall
//                                     cancel); each writes "etq <caption>|<text>"
//   etright NAME|none                 a right click on the item
//   etkey NAME delete|enter           the key on the selected item
//   etdrag FROM TO                    drags the run or merge FROM onto the item TO inside the tree
//   etdrop TO                         drops the list's selected rows on the item TO
//   etcomp R|G                        "etcomp <owner> <number> <registration> <class> <transponder>" each
//   etdelcomp R NO                    deletes the run's competitor of that number
//   runflags R VALUE                  sets those bits of the run's flags
//   dbcomp NO REG TX                  a database competitor "First L<NO>" with that registration and transponder
//   dblist                            the database's competitor list, once its rows are there
//   dbrows NO...                      selects the database list's rows of those numbers
//   rlist R|G [CLASS]                 the registration view's competitor list of the run or group
//   rlrows NO...                      selects its rows of those numbers
//   rlcommand CMD                     one of its commands
//   rldrop                            the database list's selection dropped on it
//   rldrag                            "rldrag <text>" of a drag of its selection
//   rlnoreg R NO                      clears the registration of the run's competitor NO
//   rlpos R NO:POS... | rlposwait R NO:POS...   sets those start positions of the run's competitors and
//                                     waits until they hold | only waits for them
//   rlcomp R|G                        "rlcomp <owner> <number> <registration> <transponders> <start position>" each
//   rlshot NAME                       a screenshot of the list
//   rlmode icon|report                the list's mode: "rlmode <mode> <columns> <first row's first cell>"
//   cllist R|G                        the registration view's class list of the run or group
//   cldump                            "clrow <text> <picture>" per row (the database's: and count)
//   clrows CLASS...                   selects its rows of those classes
//   clcommand CMD                     one of its commands
//   clshot NAME                       a screenshot of it
//   cldb                              the class list becomes the database window's, on the database list
//   cldrop CLASS                      drops the database list's selection on the class's row
//   dbclass NO CLASS [placeholder [IMAGE]]  the database competitor's class (a placeholder: last
//                                     name "ClassCompetitor", with the class picture IMAGE)
//   dbhold | dbdump                   holds the database's competitors | "dbdump <number> <class>" each,
//                                     a placeholder's with "placeholder <picture field> <registrations>"
//   dbshown                           "dbshown <last name>..." of the database list's rows
//   clwait CLASS [absent]             until the class list shows (or no longer shows) the class
//   cldialog NAME|cancel IMAGE|- [SHOT]  answers the coming class dialog: "cldlg <title>|<name>|<image
//                                     row>|<rows>|<ok 0|1>" and "cldlg empty ok <0|1>", then the name
//                                     typed, the image row chosen (- none) and OK (or Cancel)
//   clkey KEY...                      the keys on the class list at once (insert enter delete down up
//                                     home shiftdown shiftup), until the database list's selection timer has
//                                     run out and 300 ms beyond; each filter that list applies writes
//                                     "clfilter <classes>" and "clfilter wait <0|1>" (1: at least
//                                     100 ms after the last key)

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Libraries/RegistrationPage/ClassDialog.h"
#include "Libraries/RegistrationPage/ClassListCtrl.h"
#include "Libraries/RegistrationPage/EventRunCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/EventTreeCtrl.h"
#include "Libraries/RegistrationPage/QuestionDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/ClassImages.h"
#include "console/widgets/RMListCtrl.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CEventTreeSteps {
public:
    CEventTreeSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    bool Step(const std::vector<std::string>& a)
    {
        if (a[0] == "tree") {
            const auto has = [&a](const char* word) { return std::find(a.begin(), a.end(), word) != a.end(); };
            m_tree = std::make_unique<CRMTreeCtrl>();
            // Gone with the application's loop: the steps outlive the application.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_tree.get(), [this] { m_tree.reset(); });
            m_tree->SetData(m_comm);
            m_tree->LoadImages(10096);
            m_tree->Setup(true, has("edit"), 0, has("expand"));
            m_tree->SetOptions(has("merges"), true);
            m_tree->Subscribe(true);
            m_tree->resize(320, 360);
            m_tree->show();
        } else if (a[0] == "treedump") {
            Dump(m_tree->invisibleRootItem(), a[1], 0);
        } else if (a[0] == "treeclasses") {
            const uint32_t id = Id(a[1]);
            m_tree->ShowClassGroups(id);
            m_script.WaitFor([this, id, count = std::stoi(a[2])] {
                QTreeWidgetItem* node = m_tree->FindItem(id);
                return !m_comm->IsAnyViewWaiting() && node != nullptr && node->childCount() == count;
            });
        } else if (a[0] == "treeroot") {
            m_tree->RebuildWithSelection(Id(a[1]), a[2] == "1");
        } else if (a[0] == "treeopen") {
            m_tree->FindItem(Id(a[1]))->setExpanded(a[2] == "1");
        } else if (a[0] == "treerename") {
            // The new name is the rest of the step, blanks included.
            QTreeWidgetItem* item = m_tree->FindItem(Id(a[1]));
            m_tree->SelectItem(item);
            m_tree->editItem(item);
            auto* edit = m_tree->findChild<QLineEdit*>("labelEdit");
            if (edit == nullptr) {
                ScriptJournal("treeedit refused");
                return true;
            }
            const std::string start = edit->text().toStdString();
            edit->setText(QString::fromStdString(Rest(a, 2)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            ScriptJournal("treeedit " + start + " shown " + item->text(0).toStdString());
        } else if (a[0] == "treewait") {
            const std::string text = Rest(a, 1);
            m_script.WaitFor([this, text] {
                return !m_tree->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive)
                            .isEmpty();
            });
        } else if (a[0] == "treeselect") {
            m_tree->SelectItem(a[1] == "class" ? m_tree->FindItem(Id(a[2]))->child(std::stoi(a[3]))
                                               : m_tree->FindItem(Id(a[1])));
            ScriptJournal("treeselected run " + Name(m_tree->GetSelectedRunId()) + " merge " +
                          Name(m_tree->GetSelectedMergeId()) + " owner " + Name(m_tree->GetSelectedOwner()) +
                          " class " + m_tree->GetSelectedClassName());
        } else if (a[0] == "eventdeleted") {
            const CBaseEvent* event = nullptr;
            for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
                if (e->GetName() == a[1])
                    event = e;
            CModifyEvent* change = m_comm->ModifyEvent(event);
            const bool deleted = a[2] == "1";
            change->m_flags =
                deleted ? change->m_flags | CBaseEvent::kFlagDeleted : change->m_flags & ~CBaseEvent::kFlagDeleted;
            m_comm->Commit(0, 0);
            m_script.WaitFor([event, deleted] { return event->IsDeleted() == deleted; });
        } else if (EventTreeStep(a)) {
        } else if (a[0] == "treeshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            m_tree->expandAll();
            if (folder != nullptr)
                m_tree->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else {
            return false;
        }
        return true;
    }

private:
    bool EventTreeStep(const std::vector<std::string>& a)
    {
        if (a[0] == "etree") {
            if (!m_list) {
                m_list = std::make_unique<CRMListCtrl>();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_list.get(), [this] { m_list.reset(); });
                m_list->SetComm(nullptr, m_comm);
            }
            auto tree = std::make_unique<CEventTreeCtrl>();
            tree->Init(m_list.get(), 0);
            tree->SetData(m_comm);
            tree->LoadImages(10096);
            tree->Setup(false, true, 0, false);
            tree->SetOptions(true, true);
            tree->Subscribe(true);
            tree->RebuildWithSelection(Id(a[1]), true);
            m_eventTree = tree.get();
            m_tree = std::move(tree);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_tree.get(), [this] { m_tree.reset(); });
            m_tree->resize(320, 360);
            m_tree->show();
            CDialogLib::PopupMenuHandler() = [this](CZTLMenu& menu) -> unsigned {
                std::string items;
                for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                    const CZTLMenuData* item = menu.GetItem(i);
                    if (item->m_nCommand != 0)
                        items += " " + std::to_string(item->m_nCommand) + ":" + item->m_pszText.toStdString() + ":" +
                                 (item->m_action->isEnabled() ? "1" : "0");
                }
                ScriptJournal("etpopup" + items);
                if (m_menuAnswers.empty())
                    return 0;
                const unsigned answer = m_menuAnswers.front();
                m_menuAnswers.pop_front();
                return answer;
            };
        } else if (a[0] == "etlist") {
            CParameters parameters;
            m_listOwner = Id(a[1]);
            parameters.SetUInt("UniqueID", m_listOwner);
            m_list->OpenViewWithParameters("lgView_Competitors", 0, &parameters, 0);
            m_list->resize(400, 200);
            m_list->show();
            m_script.WaitFor([this] { return !m_comm->IsAnyViewWaiting() && m_list->GetItemCount() > 0; });
        } else if (a[0] == "etrows") {
            m_list->SelectAll(false);
            for (size_t k = 1; k < a.size(); ++k)
                for (int row = 0; row < m_list->GetItemCount(); ++row) {
                    const CBaseCompetitor* c =
                        m_comm->GetCompetitor(m_listOwner, static_cast<uint32_t>(m_list->GetRowKey(row)));
                    if (c != nullptr && c->m_number == a[k])
                        m_list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                }
        } else if (a[0] == "etanswer") {
            for (size_t k = 1; k < a.size(); ++k)
                m_menuAnswers.push_back(static_cast<unsigned>(std::stoul(a[k])));
        } else if (a[0] == "etquestion") {
            for (size_t k = 1; k < a.size(); ++k)
                m_questionAnswers.push_back(a[k]);
            AnswerQuestions();
        } else if (a[0] == "etright") {
            QTreeWidgetItem* item = a[1] == "none" ? nullptr : m_tree->FindItem(Id(a[1]));
            const QPoint at = item != nullptr ? m_tree->visualItemRect(item).center() : QPoint(300, 340);
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, m_tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(m_tree->viewport(), &click);
        } else if (a[0] == "etkey") {
            m_tree->SelectItem(m_tree->FindItem(Id(a[1])));
            QKeyEvent key(QEvent::KeyPress, a[2] == "delete" ? Qt::Key_Delete : Qt::Key_Return, Qt::NoModifier);
            // Handled at once, its questions answered inside; what the server then changes, a later
            // step reads with "until".
            QApplication::sendEvent(m_tree.get(), &key);
        } else if (a[0] == "etdrag" || a[0] == "etdrop") {
            QWidget* source = a[0] == "etdrag" ? static_cast<QWidget*>(m_tree.get()) : m_list.get();
            if (a[0] == "etdrag") {
                QTreeWidgetItem* from = m_tree->FindItem(Id(a[1]));
                m_tree->SelectItem(from);
                ScriptJournal(std::string("etdrag ") + (m_eventTree->CanDrag(from) ? "1 " : "0 ") +
                              m_eventTree->GetDragText());
            }
            m_tree->expandAll();
            const uint32_t target = Id(a.back());
            QTreeWidgetItem* to = m_tree->FindItem(target);
            const QPoint at = m_tree->viewport()->mapToGlobal(m_tree->visualItemRect(to).center());
            // A run or merge copied or moved here comes back from the server under the item; a
            // drop of competitors is read back with "until".
            const bool arrives = a[0] == "etdrag" && !m_menuAnswers.empty() &&
                                 (m_menuAnswers.front() == CEventTreeCtrl::kCopyHere ||
                                  m_menuAnswers.front() == CEventTreeCtrl::kMoveHere);
            const int children = to->childCount();
            m_eventTree->OnDragOver(source, at.x(), at.y());
            m_eventTree->OnDrop(source);
            if (arrives)
                m_script.WaitFor([this, target, children] {
                    const QTreeWidgetItem* item = m_tree != nullptr ? m_tree->FindItem(target) : nullptr;
                    return item == nullptr || item->childCount() > children;
                });
        } else if (a[0] == "etcomp") {
            const uint32_t owner = Id(a[1]);
            const auto dump = [this, name = a[1]](CBaseCompetitorContainer* competitors) {
                for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                    ScriptJournal("etcomp " + name + " " + c->m_number + " " + c->m_registration + " " + c->m_class +
                                  " " + std::to_string(c->GetTransponder(0)));
            };
            if ((owner & CRMComm::kEventBit) != 0) {
                // A group's competitors once the server's answer to the hold is there.
                auto* event = dynamic_cast<Cevent*>(m_comm->GetEvent(owner));
                event->AddObserver(static_cast<CCompetitorsObserver*>(&m_holder));
                m_script.WaitFor([event, dump] {
                    if (!event->GetCompetitors()->IsLoaded())
                        return false;
                    dump(event->GetCompetitors());
                    return true;
                });
            } else {
                dump(dynamic_cast<CRun*>(m_comm->GetRun(owner))->GetCompetitors());
            }
        } else if (a[0] == "etdelcomp") {
            const uint32_t owner = Id(a[1]);
            CBaseCompetitorContainer* competitors = dynamic_cast<CRun*>(m_comm->GetRun(owner))->GetCompetitors();
            for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                if (c->m_number == a[2]) {
                    m_comm->DeleteCompetitor(owner, c->m_id);
                    break;
                }
            m_comm->Commit(0, 0);
            m_script.WaitFor(
                [competitors, count = competitors->GetCount()] { return competitors->GetCount() < count; });
        } else if (a[0] == "runflags") {
            const uint32_t id = Id(a[1]);
            const auto bits = static_cast<uint32_t>(std::stoul(a[2]));
            m_comm->ModifyRun(m_comm->GetRun(id))->m_flags |= bits;
            m_comm->Commit(0, 0);
            m_script.WaitFor([this, id, bits] { return (m_comm->GetRun(id)->m_flags & bits) == bits; });
        } else if (ListStep(a)) {
        } else {
            return false;
        }
        return true;
    }
    bool ListStep(const std::vector<std::string>& a)
    {
        if (a[0] == "dbcomp") {
            auto* database = dynamic_cast<Cevent*>(m_comm->GetEvent(CEventRunCompetitorListCtrl::kDatabaseOwner));
            database->AddObserver(static_cast<CCompetitorsObserver*>(&m_holder));
            CModifyCompetitor* c = m_comm->NewCompetitor(CEventRunCompetitorListCtrl::kDatabaseOwner);
            c->m_number = a[1];
            c->m_registration = a[2];
            c->m_firstName = "First";
            c->m_lastName = "L" + a[1];
            c->UpdateName();
            c->m_transponders = {static_cast<uint32_t>(std::stoul(a[3]))};
            m_comm->Commit(0, 0);
            m_script.WaitFor(
                [this, number = a[1]] { return Find(CEventRunCompetitorListCtrl::kDatabaseOwner, number); });
        } else if (a[0] == "dblist") {
            m_database = std::make_unique<CRMListCtrl>();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_database.get(), [this] { m_database.reset(); });
            m_database->SetComm(nullptr, m_comm);
            CParameters parameters;
            parameters.SetUInt("UniqueID", CEventRunCompetitorListCtrl::kDatabaseOwner);
            m_database->OpenViewWithParameters("lgView_Competitors", 0, &parameters, 0);
            m_script.WaitFor([this] { return !m_comm->IsAnyViewWaiting() && m_database->GetItemCount() > 0; });
        } else if (a[0] == "dbrows" || a[0] == "rlrows") {
            CRMListCtrl* list = a[0] == "dbrows" ? m_database.get() : m_runList.get();
            const uint32_t owner =
                a[0] == "dbrows" ? CEventRunCompetitorListCtrl::kDatabaseOwner : m_runList->GetOwner();
            list->SelectAll(false);
            for (size_t k = 1; k < a.size(); ++k)
                for (int row = 0; row < list->GetItemCount(); ++row) {
                    const CBaseCompetitor* c =
                        m_comm->GetCompetitor(owner, static_cast<uint32_t>(list->GetRowKey(row)));
                    if (c != nullptr && c->m_number == a[k])
                        list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                }
        } else if (a[0] == "rlist") {
            if (!m_runList) {
                m_runList = std::make_unique<CEventRunCompetitorListCtrl>();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_runList.get(), [this] { m_runList.reset(); });
                LoadClassImages(m_classImages);
                m_runList->Init(nullptr, m_comm, &m_classImages);
                m_runList->resize(600, 220);
                m_runList->show();
            }
            m_runList->SetOwner(Id(a[1]), a.size() > 2 ? a[2] : std::string());
            m_script.WaitFor([this] { return !m_comm->IsAnyViewWaiting() && m_runList->GetItemCount() > 0; });
        } else if (a[0] == "rlcommand") {
            // Handled at once, its questions answered inside; the server's answer is read back
            // with "until" (or "rlposwait").
            m_runList->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "rldrop") {
            // As "rlcommand".
            m_runList->AddCompetitorsFrom(*m_database);
        } else if (a[0] == "rldrag") {
            m_runList->OnBeginDrag(0);
            ScriptJournal("rldrag " + m_runList->GetDragText());
        } else if (a[0] == "rlnoreg") {
            const uint32_t owner = Id(a[1]);
            const CBaseCompetitor* c = Find(owner, a[2]);
            m_comm->ModifyCompetitor(owner, c->m_id)->m_registration.clear();
            m_comm->Commit(0, 0);
            m_script.WaitFor([c] { return c->m_registration.empty(); });
        } else if (a[0] == "rlpos" || a[0] == "rlposwait") {
            const uint32_t owner = Id(a[1]);
            std::vector<std::pair<std::string, uint16_t>> wanted;
            for (size_t k = 2; k < a.size(); ++k) {
                const size_t colon = a[k].find(':');
                wanted.emplace_back(a[k].substr(0, colon), static_cast<uint16_t>(std::stoul(a[k].substr(colon + 1))));
            }
            if (a[0] == "rlpos") {
                for (const auto& [number, position] : wanted)
                    m_comm->ModifyCompetitor(owner, Find(owner, number)->m_id)->m_startPosition = position;
                m_comm->Commit(0, 0);
            }
            m_script.WaitFor([this, owner, wanted] {
                return std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) {
                    const CBaseCompetitor* c = Find(owner, w.first);
                    return c != nullptr && c->m_startPosition == w.second;
                });
            });
        } else if (a[0] == "rlcomp") {
            const uint32_t owner = Id(a[1]);
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(owner); c != nullptr;
                 c = m_comm->GetNextCompetitor(owner)) {
                std::string transponders;
                for (int i = 0; i < c->GetTransponderCount(); ++i)
                    transponders += (i > 0 ? "," : "") + std::to_string(c->GetTransponder(i));
                ScriptJournal("rlcomp " + a[1] + " " + c->m_number + " " + c->m_registration + " " +
                              (transponders.empty() ? "-" : transponders) + " " + std::to_string(c->m_startPosition));
            }
        } else if (a[0] == "cllist") {
            if (!m_classList) {
                m_classList = std::make_unique<CClassListCtrl>();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_classList.get(),
                                 [this] { m_classList.reset(); });
                if (m_classImages.GetImageCount() == 0)
                    LoadClassImages(m_classImages);
                m_classList->Init(m_comm, &m_classImages);
                m_classList->resize(240, 160);
                m_classList->show();
            }
            m_classList->SetOwner(Id(a[1]));
            m_script.WaitFor([this] { return !m_comm->IsAnyViewWaiting() && m_classList->GetItemCount() > 0; });
        } else if (a[0] == "cldump") {
            for (int row = 0; row < m_classList->GetItemCount(); ++row) {
                LVITEMW item;
                item.iItem = row;
                item.mask = LVIF_TEXT | LVIF_IMAGE;
                m_classList->GetDispInfo(&item);
                // The database's list shows the count in a column of its own.
                const std::string count =
                    m_classList.get() == m_dbClassList ? " " + m_classList->GetItemTextUTF8(row, 1) : std::string();
                ScriptJournal("clrow " + item.pszText.toStdString() + " " + std::to_string(item.iImage) + count);
            }
        } else if (a[0] == "cldb") {
            auto list = std::make_unique<CDBClassListCtrl>();
            LoadClassImages(m_classImages);
            SClassFilterWindow window;
            window.applyClassFilter = [this](const std::vector<std::string>& classes) {
                const auto waited = std::chrono::steady_clock::now() - m_lastKey;
                ScriptJournal("clfilter" + Joined(classes));
                ScriptJournal(std::string("clfilter wait ") +
                              (waited >= std::chrono::milliseconds(CDBClassListCtrl::kSelectionDelayMs) ? "1" : "0"));
            };
            list->Init(m_comm, &m_classImages, m_database.get(), window);
            // As the database window opens it.
            CParameters parameters;
            parameters.SetUInt("UniqueID", CEventRunCompetitorListCtrl::kDatabaseOwner);
            list->OpenViewWithParameters("lgView_CompetitorClass", 0, &parameters, 0);
            m_dbClassList = list.get();
            m_classList = std::move(list);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_classList.get(), [this] { m_classList.reset(); });
            m_classList->resize(240, 160);
            m_classList->show();
            m_script.WaitFor([this] { return !m_comm->IsAnyViewWaiting() && m_classList->GetItemCount() > 0; });
        } else if (a[0] == "cldrop") {
            std::vector<uint32_t> keys;
            for (int row = m_database->GetNextSelectedItem(-1); row != -1; row = m_database->GetNextSelectedItem(row))
                keys.push_back(static_cast<uint32_t>(m_database->GetRowKey(row)));
            for (int row = 0; row < m_classList->GetItemCount(); ++row)
                if (m_classList->GetClassAt(row) == a[1])
                    m_dbClassList->SetClassOf(keys, row);
            m_script.WaitFor([this, keys, name = a[1]] {
                return std::all_of(keys.begin(), keys.end(), [&](uint32_t key) {
                    const CBaseCompetitor* c = m_comm->GetCompetitor(CEventRunCompetitorListCtrl::kDatabaseOwner, key);
                    return c == nullptr || c->m_class == name;
                });
            });
        } else if (a[0] == "dbclass") {
            const CBaseCompetitor* c = Find(CEventRunCompetitorListCtrl::kDatabaseOwner, a[1]);
            CModifyCompetitor* change = m_comm->ModifyCompetitor(CEventRunCompetitorListCtrl::kDatabaseOwner, c->m_id);
            change->m_class = a[2];
            if (a.size() > 3)
                change->m_lastName = CClassDialog::kPlaceholderName;
            if (a.size() > 4)
                change->m_correctionLaps = static_cast<int16_t>(std::stoi(a[4]) + 1);
            m_comm->Commit(0, 0);
            m_script.WaitFor([c, name = a[2]] { return c->m_class == name; });
        } else if (a[0] == "dbhold") {
            const uint32_t owner = CEventRunCompetitorListCtrl::kDatabaseOwner;
            auto* database = dynamic_cast<Cevent*>(m_comm->GetEvent(owner));
            database->AddObserver(static_cast<CCompetitorsObserver*>(&m_holder));
            m_script.WaitFor([this, owner] { return m_comm->GetCompetitorCount(owner) > 0; });
        } else if (a[0] == "dbdump") {
            const uint32_t owner = CEventRunCompetitorListCtrl::kDatabaseOwner;
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(owner); c != nullptr;
                 c = m_comm->GetNextCompetitor(owner))
                ScriptJournal("dbdump " + c->m_number + " " + c->m_class +
                              (c->m_lastName == CClassDialog::kPlaceholderName
                                   ? " placeholder " + std::to_string(static_cast<uint16_t>(c->m_correctionLaps)) +
                                         " " + c->m_registration + " " + c->m_driverRegistration
                                   : std::string()));
        } else if (a[0] == "dbshown") {
            std::vector<std::string> names;
            for (int row = 0; row < m_database->GetItemCount(); ++row)
                if (const CBaseCompetitor* c = m_comm->GetCompetitor(CEventRunCompetitorListCtrl::kDatabaseOwner,
                                                                     static_cast<uint32_t>(m_database->GetRowKey(row))))
                    names.push_back(c->m_lastName);
            ScriptJournal("dbshown" + Joined(names));
        } else if (ClassStep(a)) {
        } else if (a[0] == "clrows") {
            m_classList->SelectAll(false);
            for (int row = 0; row < m_classList->GetItemCount(); ++row)
                if (std::find(a.begin() + 1, a.end(), m_classList->GetClassAt(row)) != a.end())
                    m_classList->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        } else if (a[0] == "clcommand") {
            // Handled at once, its questions and dialogs answered inside; "clwait" waits for what
            // the server then shows.
            m_classList->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "clshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_classList->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "rlmode") {
            m_runList->SetIconView(a[1] == "icon");
            ScriptJournal("rlmode " + a[1] + " " + std::to_string(m_runList->GetColumnCount()) + " " +
                          (m_runList->GetItemCount() > 0 ? m_runList->GetItemTextUTF8(0, 0) : "-"));
        } else if (a[0] == "rlshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_runList->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else {
            return false;
        }
        return true;
    }
    bool ClassStep(const std::vector<std::string>& a)
    {
        if (a[0] == "cldialog") {
            AnswerClassDialog(a[1], a[2], a.size() > 3 ? a[3] : std::string());
        } else if (a[0] == "clwait") {
            m_script.WaitFor([this, name = a[1], present = a.size() < 3] {
                bool found = false;
                for (int row = 0; row < m_classList->GetItemCount(); ++row)
                    found = found || m_classList->GetClassAt(row) == name;
                return !m_comm->IsAnyViewWaiting() && found == present;
            });
        } else if (a[0] == "clkey") {
            for (size_t k = 1; k < a.size(); ++k) {
                const std::string& key = a[k];
                const Qt::Key code = key == "insert"       ? Qt::Key_Insert
                                     : key == "enter"      ? Qt::Key_Return
                                     : key == "delete"     ? Qt::Key_Delete
                                     : key.ends_with("up") ? Qt::Key_Up
                                     : key == "home"       ? Qt::Key_Home
                                                           : Qt::Key_Down;
                QKeyEvent press(QEvent::KeyPress, code, key.starts_with("shift") ? Qt::ShiftModifier : Qt::NoModifier);
                m_lastKey = std::chrono::steady_clock::now();
                QApplication::sendEvent(m_classList.get(), &press);
            }
            // The database list's selection timer run out, then 300 ms without it.
            m_settledAt = -1;
            m_script.WaitFor([this] {
                if (m_dbClassList != nullptr && m_dbClassList->IsSelectionTimerRunning()) {
                    m_settledAt = -1;
                    return false;
                }
                if (m_settledAt < 0)
                    m_settledAt = m_script.Ticks();
                return m_script.Ticks() - m_settledAt >= 300 / CScriptSteps::kTickMs;
            });
        } else {
            return false;
        }
        return true;
    }
    // The coming class dialog is read, typed into and closed.
    void AnswerClassDialog(const std::string& name, const std::string& image, const std::string& shot)
    {
        QTimer::singleShot(20, [this, name, image, shot] {
            CClassDialog* dialog = nullptr;
            for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
                if (auto* open = dynamic_cast<CClassDialog*>(d); open != nullptr && open->isVisible())
                    dialog = open;
            if (dialog == nullptr) {
                AnswerClassDialog(name, image, shot);
                return;
            }
            auto* edit = dialog->GetDlgItem<QLineEdit>(CClassDialog::kNameId);
            auto* images = dialog->GetDlgItem<CUTF8ListCtrl>(CClassDialog::kImageListId);
            auto* ok = dialog->GetDlgItem<QPushButton>(IDOK);
            ScriptJournal("cldlg " + GetControlText(dialog->GetDlgItem<QWidget>(CClassDialog::kTitleId)).toStdString() +
                          "|" + edit->text().toStdString() + "|" + std::to_string(images->GetNextSelectedItem(-1)) +
                          "|" + std::to_string(images->GetItemCount()) + " " + images->GetItemTextUTF8(0, 0) + "|" +
                          (ok->isEnabled() ? "1" : "0"));
            if (const char* folder = std::getenv("RAVELO_TEST_SHOTS"); folder != nullptr && !shot.empty())
                dialog->grab().save(QString::fromStdString(std::string(folder) + "/" + shot + ".png"));
            if (name == "cancel") {
                dialog->GetDlgItem<QPushButton>(IDCANCEL)->click();
                return;
            }
            edit->clear();
            ScriptJournal(std::string("cldlg empty ok ") + (ok->isEnabled() ? "1" : "0"));
            edit->insert(QString::fromStdString(name));
            for (int row = 0; row < images->GetItemCount(); ++row)
                images->SetItemState(row, image != "-" && row == std::stoi(image) ? LVIS_SELECTED : 0u, LVIS_SELECTED);
            ok->click();
        });
    }
    static std::string Joined(const std::vector<std::string>& words)
    {
        std::string text;
        for (const std::string& word : words)
            text += " " + word;
        return text;
    }
    const CBaseCompetitor* Find(uint32_t owner, const std::string& number)
    {
        for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(owner); c != nullptr; c = m_comm->GetNextCompetitor(owner))
            if (c->m_number == number)
                return c;
        return nullptr;
    }
    // Clicks the next queued button of every question that opens, until none are queued.
    void AnswerQuestions()
    {
        QTimer::singleShot(20, [this] {
            if (m_questionAnswers.empty())
                return;
            for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
                if (auto* question = dynamic_cast<CQuestionDialog*>(d); question != nullptr && question->isVisible()) {
                    std::string text =
                        GetControlText(question->GetDlgItem<QWidget>(CQuestionDialog::kTextId)).toStdString();
                    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n"))
                        text.replace(at, 2, "|");
                    ScriptJournal("etq " + question->windowTitle().toStdString() + "|" + text);
                    const std::string answer = m_questionAnswers.front();
                    m_questionAnswers.pop_front();
                    const int button = answer == "yes"        ? IDYES
                                       : answer == "yestoall" ? CQuestionDialog::kYesToAll
                                       : answer == "no"       ? IDNO
                                       : answer == "notoall"  ? CQuestionDialog::kNoToAll
                                                              : IDCANCEL;
                    question->GetDlgItem<QPushButton>(button)->click();
                    break;
                }
            AnswerQuestions();
        });
    }
    static std::string Rest(const std::vector<std::string>& a, size_t from)
    {
        std::string text;
        for (size_t k = from; k < a.size(); ++k)
            text += (k > from ? " " : "") + a[k];
        return text;
    }
    void Dump(QTreeWidgetItem* parent, const std::string& label, int depth)
    {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* item = parent->child(i);
            const char* state = item->childCount() == 0 ? "leaf" : item->isExpanded() ? "open" : "closed";
            ScriptJournal("tree " + label + " " + std::to_string(depth) + " " +
                          std::to_string(CRMTreeCtrl::GetItemImage(item)) + " " + (item->font(0).bold() ? "1" : "0") +
                          " " + state + " " + item->text(0).toStdString());
            Dump(item, label, depth + 1);
        }
    }
    // The id of the event, run or merge of that name (the last one, so a re-created name wins);
    // "_" in the step stands for a blank.
    uint32_t Id(std::string name)
    {
        std::replace(name.begin(), name.end(), '_', ' ');
        uint32_t id = CRMTreeCtrl::kNone;
        for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
            if (e->GetName() == name)
                id = e->m_id;
        for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
            if (r->m_name == name)
                id = r->m_id;
        for (CBaseMerge* m = m_comm->GetFirstMerge(); m != nullptr; m = m_comm->GetNextMerge())
            if (m->m_name == name)
                id = m->m_id;
        return id;
    }
    std::string Name(uint32_t id)
    {
        if (id == CRMTreeCtrl::kNone)
            return "-";
        if (const CBaseEvent* e = (id & CRMComm::kEventBit) != 0 ? m_comm->GetEvent(id) : nullptr)
            return e->GetName();
        if (const CBaseRun* r = (id & CRMComm::kRunBit) != 0 ? m_comm->GetRun(id) : nullptr)
            return r->m_name;
        if (const CBaseMerge* m = m_comm->GetMerge(id))
            return m->m_name;
        return "?";
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    std::unique_ptr<CRMTreeCtrl> m_tree;
    CEventTreeCtrl* m_eventTree = nullptr;
    uint32_t m_listOwner = 0;  // m_tree when it is the event pane's tree
    std::unique_ptr<CRMListCtrl> m_list;
    std::unique_ptr<CRMListCtrl> m_database;
    std::unique_ptr<CEventRunCompetitorListCtrl> m_runList;
    std::unique_ptr<CClassListCtrl> m_classList;
    CDBClassListCtrl* m_dbClassList = nullptr;  // m_classList when it is the database's
    CImageList m_classImages;
    std::deque<unsigned> m_menuAnswers;
    std::deque<std::string> m_questionAnswers;
    std::chrono::steady_clock::time_point m_lastKey;
    int m_settledAt = -1;  // the script's tick since the selection timer stands still
    // Keeps the groups' competitors held once read.
    struct CHolder : CCompetitorsObserver {
    } m_holder;
};

}  // namespace ravelo::test
