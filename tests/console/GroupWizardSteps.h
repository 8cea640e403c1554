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
//   cgshow E                        the copy-group wizard into event E ("cg closed" once it ends); the
//                                   gw steps for its buttons, state and screenshots
//   cgevent NAME | cgcheck GROUP... | cgbox ID 0|1   the source event, the groups to copy, an option
//   cgstate                         "cg boxes <c>,<r>,<m> rows <group>|.." ("-" after a disabled box)
//   cghold E | cgdump E             hold the competitors of E's groups; one "cgdump <group> runs
//                                   <name>/<date time>/<started>|.. competitors <no>/<tx>/<drivers>|.." per group
//   cgtimed | cgbare SRC DST        the copy timed: Next into the wizard's finish page until every copy
//                                   arrived, or the same change sets by a bare client ("cgbench <how> us <n>")
//   cgmerge NAME GROUP ITEM..       a points merge NAME of GROUP over runs or merges by name (ITEM
//                                   "R1" or "R1:A" for class A only), summed by number, committed
//                                   through the merge definition; waits until it arrives
//   cgmerges E                      one "cgmerge <group> <merge> <run>.<its event>/<filter>[,<class>..]|..
//                                   <method> <kind>" per merge of E's groups, read through the definition
//   mwquick E                       the quick merge wizard for a new merge of E through the dialog
//                                   library ("mw closed" once it ends); the gw steps for its buttons
//   mwname TEXT|- | mwtype N | mwclick ITEM   the name, the merge type's entry, a click on a tree item
//   mwstate                         "mw next <0|1> name <n> type <entry> tree <event>[<item>*,..]|.." (* ticked)
//   mwcalc M                        until the server has calculated merge M (its calculated mark)
//   mwrows M N                      merge M's rows held until there are N: "mwrows <n>"
//   mwxml M                         "mwxml M kind <k> flags <f> live <l> sources <names> <text>" with ids as
//                                   names, or "mwxml M none"
//   mwfull E | mwedit M             the full merge wizard for a new merge of E, or for merge M ("mw closed"
//                                   once every wizard it repeats has ended)
//   mwcombo ID N | mwbox ID 0|1     a combo's entry chosen, a check or radio box set, as the operator does
//   mwadd ITEM | mwlist N           the selection page: ITEM of its tree added; the list's row N selected
//   mwicons                         "mwicons <rows with a picture>/<rows>" of the selection page's list
//   mwclasses NAME..                the selection page's class tree: exactly these ticked
//   mwclassicons [N]                "mwclassicons <class>:<rrggbb>|.." the middle colour of each class
//                                   tree item's picture ("none" without one), once it lists N classes or more
//   mwpage                          "mwpage <title> next <0|1> <id>=<value>|.." over the page's shown
//                                   controls in id order (combo: <text>/<entries>; box: 0/1; list: rows as
//                                   <name>/<filter>,..; trees: items, * when ticked)
//   sgwizard RUN [SOURCE]           the starting-grid wizard for RUN through the dialog library, preset
//                                   on the result of SOURCE when given ("sg closed <code>" once it ends);
//                                   the gw steps for its buttons and screenshots
//   sgselect ID NAME | sgcombo N    the item NAME of the page's tree ID selected; the method's entry N
//   sgstate                         "sg page <title> next <0|1> cancel <0|1> <id>=<text>|.." over the
//                                   shown labels, boxes and combos
//   sgfailed | sgmarked RUN         until the finish page says the grid was not made; "sgmarked RUN
//                                   <StartingGridCreated>"
//   sggrid RUN                      once RUN is marked "StartingGridCreated": "sggrid RUN <byclass>
//                                   <number>@<position>/<comment>|.." in position order
//   gepos RUN NO=POS,..             start positions of RUN's competitors by number
//   runparam RUN KEY VALUE          a run parameter committed, waited for
//   geopen RUN                      the starting-grid editor of RUN through the dialog library, loaded
//                                   ("ge closed" once every editor and wizard it repeats has ended)
//   gestate                         "ge rows <pos>:<no>[/<comment>]|.. (- an empty place) header
//                                   <items>/<text> footer <items>/<text> data <items>/<chosen>"
//   gecmd N [ROW]                   the editor's command N on row ROW (selected first)
//   geinvert N [SHOT]               Invert Top with N typed into its dialog
//   gelayout N [SHOT]               the grid layout dialog with odd rows of N competitors, OK
//   gemove FROM TO | gecomment ROW TEXT   a drop's move; a comment typed in place and Enter
//   geset ID TEXT | gedata N        a note combo's text; the additional-data entry
//   geprint N                       the print command N, its request to the printing recorded as
//                                   "ge print <template> <UniqueID>"
//   geprintpdf N PATH               the print command N through the real print template dialog,
//                                   saved as a PDF into PATH once the preview has its data:
//                                   "ge printed <bytes>"
//   geexport PATH FILTER            the editor's export, its file dialog answered with PATH and filter 1-3
//   geok | gecancel | geshot NAME   the editor's buttons; a screenshot of it (or of a dialog over it)
//   gerun RUN [HEADER]              once RUN's competitors are held and numbered and its header note
//                                   reads HEADER: "gerun RUN header=<h> footer=<f> data=<d>
//                                   <no>@<pos>[/<comment>]|.." in position order
//   gwdump NAME                     one "gwdump NAME <description> runs <name>/<type>/<finish>/<date>|.." per
//                                   event of that name, in id order

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "Libraries/Printing/PrintTemplateDialog.h"
#include "Libraries/RegistrationPage/CopyGroupWizardDialog.h"
#include "Libraries/RegistrationPage/GroupWizardDialog.h"
#include "Libraries/SetupPage/settings/RunDefaultsPage.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "Libraries/Wizards/MergeSelectItemPage.h"
#include "Libraries/Wizards/StartingGridDialog.h"
#include "Libraries/Wizards/StartingGridWizardDialog.h"
#include "RaveloConsole/PrintingDialogs.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMEventComboBox.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Merge.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/views/RMComm.h"
#include "tests/console/ModalDialogs.h"
#include "tests/support/PostedCommand.h"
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
            CZTLWizardDialog* wizard = Wizard();
            const int id = a[0] == "gwnext"   ? CZTLWizardDialog::ID_NEXT
                           : a[0] == "gwback" ? CZTLWizardDialog::ID_BACK
                                              : IDCANCEL;
            // As a click once the button is enabled (Finish waits for the group to arrive); "gwnext -"
            // clicks at once, where a disabled button does nothing.
            // The click is posted: a page it opens runs its own loop while the script goes on.
            QPointer<QPushButton> button = wizard->GetDlgItem<QPushButton>(id);
            QPointer<CZTLWizardDialog> shown = wizard;
            // Null while the button is disabled, else true once the click has settled and the page
            // it shows has made its delayed update.
            const auto press = [shown, button]() -> std::function<bool()> {
                if (shown == nullptr || button == nullptr)
                    return [] { return true; };
                shown->UpdateButtons();
                if (!button->isEnabled())
                    return nullptr;
                return [shown, clicked = PostClick(button)] {
                    return clicked() &&
                           (shown == nullptr || !shown->isVisible() || OwnTimersRun(shown->GetCurrentPage()));
                };
            };
            if (a.size() < 2) {
                m_script.WaitFor([press, settled = std::function<bool()>()]() mutable {
                    if (!settled)
                        settled = press();
                    return settled && settled();
                });
            } else if (std::function<bool()> settled = press()) {
                m_script.WaitFor(std::move(settled));
            }
        } else if (a[0] == "gwrace") {
            CModifyEvent* other = m_comm->NewEvent();
            other->m_name = a[1];
            other->m_parentId = Event(a[2]);
            m_comm->Commit(0, 0);
            QPointer<CZTLWizardDialog> wizard = Wizard();
            const int page = wizard->GetCurrentIndex();
            wizard->GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->click();
            m_script.WaitFor([wizard, page] { return wizard == nullptr || wizard->GetCurrentIndex() != page; });
        } else if (a[0] == "gwrun") {
            CZTLWizardPageCallback* page = Wizard()->GetCurrentPage();
            auto* list = page->GetDlgItem<QTreeWidget>(CGroupRunPage::kListId);
            if (a[1] == "add") {
                const int rows = list->topLevelItemCount();
                page->GetDlgItem<QPushButton>(CGroupRunPage::kAddId)->click();
                // The page selects the new row once the click has been handled.
                m_script.WaitFor([list = QPointer<QTreeWidget>(list), rows] {
                    return list == nullptr ||
                           (list->topLevelItemCount() > rows &&
                            list->currentItem() == list->topLevelItem(list->topLevelItemCount() - 1));
                });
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
        } else if (a[0] == "cgshow") {
            const uint32_t event = Event(a[1]);
            QTimer::singleShot(0, [event] {
                CDialogLib::Instance()->CopyGroup(event);
                ScriptJournal("cg closed");
            });
            m_script.WaitFor([] { return Wizard() != nullptr && Wizard()->isVisible(); });
        } else if (a[0] == "cgevent") {
            auto* events = Wizard()->GetCurrentPage()->GetDlgItem<CRMEventComboBox>(CCopyGroupGeneralPage::kEventId);
            for (int i = 0; i < events->count(); ++i)
                if (events->GetItemData(i) == static_cast<int64_t>(Event(a[1])))
                    events->SetCurSel(i);
        } else if (a[0] == "cgcheck") {
            auto* list = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(CCopyGroupSelectPage::kListId);
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                for (size_t n = 1; n < a.size(); ++n)
                    if (list->topLevelItem(i)->text(0).toStdString() == a[n])
                        list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        } else if (a[0] == "cgbox") {
            Wizard()->GetCurrentPage()->GetDlgItem<QCheckBox>(std::stoi(a[1]))->setChecked(a[2] == "1");
        } else if (a[0] == "cgstate") {
            CZTLWizardPageCallback* page = Wizard()->GetCurrentPage();
            const auto box = [page](int id) {
                auto* b = page->GetDlgItem<QCheckBox>(id);
                return std::string(b->isChecked() ? "1" : "0") + (b->isEnabled() ? "" : "-");
            };
            std::string rows;
            auto* list = page->GetDlgItem<QTreeWidget>(CCopyGroupSelectPage::kListId);
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows += (i == 0 ? "" : "|") + list->topLevelItem(i)->text(0).toStdString();
            ScriptJournal("cg boxes " + box(CCopyGroupSelectPage::kCompetitorsId) + "," +
                          box(CCopyGroupSelectPage::kResetId) + "," + box(CCopyGroupSelectPage::kMergesId) + " rows " +
                          rows);
        } else if (a[0] == "cghold") {
            // The competitors of every group of the event, held until the console ends.
            const uint32_t target = Event(a[1]);
            std::vector<uint32_t> groups;
            for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
                if (e->m_parentId == target) {
                    m_holders.push_back(std::make_unique<SHolder>());
                    m_holders.back()->AttachSubject(e);
                    groups.push_back(e->m_id);
                }
            m_script.WaitFor([this, groups] {
                for (const uint32_t id : groups)
                    if (m_comm->GetEvent(id)->GetCompetitorContainer() == nullptr)
                        return false;
                return true;
            });
        } else if (a[0] == "cgdump") {
            const uint32_t target = Event(a[1]);
            for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent()) {
                if (e->m_parentId != target || e->IsDeleted())
                    continue;
                const uint32_t group = e->m_id;
                std::string line = "cgdump " + e->GetName() + " runs ";
                std::string runs;
                for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
                    if (r->m_eventId == group && !r->IsDeleted())
                        runs +=
                            (runs.empty() ? "" : "|") + r->GetName() + "/" +
                            QDateTime::fromSecsSinceEpoch(r->GetDateTime()).toString("yyyy-MM-dd HH:mm").toStdString() +
                            "/" + ((r->m_flags & (CBaseRun::kFlagActive | CBaseRun::kFlagHasResults)) != 0 ? "1" : "0");
                std::string competitors;
                if (CBaseCompetitorContainer* all = m_comm->GetEvent(group)->GetCompetitorContainer())
                    for (CBaseCompetitor* c = all->GetFirst(); c != nullptr; c = all->GetNext())
                        competitors += (competitors.empty() ? "" : "|") + c->m_number + "/" +
                                       std::to_string(c->m_transponders.size()) + "/" +
                                       std::to_string(c->m_drivers.size());
                ScriptJournal(line + (runs.empty() ? "-" : runs) + " competitors " +
                              (competitors.empty() ? "-" : competitors));
            }
        } else if (a[0] == "cgmerge") {
            CMergeDefinition definition;
            definition.SetComm(m_comm);
            definition.Load(CMergeDefinition::kNoId, Event(a[2]));
            definition.SetName(a[1]);
            definition.SetType(CMergeDefinition::kTypePoints);
            definition.SetMethod(CMergeDefinition::kMethodSum);
            definition.SetDuplicate(3);
            for (size_t n = 3; n < a.size(); ++n) {
                const size_t colon = a[n].find(':');
                const std::string name = a[n].substr(0, colon);
                CMergeSelectedItem* item = definition.AddItem(RunOrMerge(name));
                if (colon != std::string::npos) {
                    item->m_filter = CMergeSelectedItem::kFilterClass;
                    item->m_values = {a[n].substr(colon + 1)};
                }
            }
            definition.Commit(0, 0);
            m_script.WaitFor([this, name = a[1]] { return RunOrMerge(name) != 0; });
        } else if (a[0] == "cgmerges") {
            const uint32_t target = Event(a[1]);
            for (CBaseMerge* m = m_comm->GetFirstMerge(); m != nullptr; m = m_comm->GetNextMerge()) {
                CBaseEvent* group = m_comm->GetEvent(m->m_eventId);
                if (group == nullptr || group->m_parentId != target || m->IsDeleted())
                    continue;
                CMergeDefinition definition;
                definition.SetComm(m_comm);
                definition.Load(m->m_id, CMergeDefinition::kNoId);
                std::string items;
                for (int i = 0; i < definition.GetItemCount(); ++i) {
                    const CMergeSelectedItem& item = *definition.GetItemAt(i);
                    CBaseRun* run = m_comm->GetRun(item.m_id);
                    CBaseEvent* runGroup = run != nullptr ? m_comm->GetEvent(run->m_eventId) : nullptr;
                    CBaseEvent* event = runGroup != nullptr ? m_comm->GetEvent(runGroup->m_parentId) : nullptr;
                    items += (i == 0 ? "" : "|") + (run != nullptr ? run->GetName() : std::string("?")) + "." +
                             (event != nullptr ? event->GetName() : std::string("?")) + "/" +
                             std::to_string(item.m_filter);
                    for (const std::string& value : item.m_values)
                        items += "," + value;
                }
                ScriptJournal("cgmerge " + group->GetName() + " " + m->GetName() + " " + items + " " +
                              definition.GetMethods().at(definition.m_method) + " " + std::to_string(m->m_kind));
            }
        } else if (a[0] == "mwquick") {
            RegisterWizardDialogs();
            const uint32_t event = Event(a[1]);
            QTimer::singleShot(0, [event] {
                CDialogLib::Instance()->NewMerge(static_cast<int>(event), 1);
                ScriptJournal("mw closed");
            });
            m_script.WaitFor([] { return Wizard() != nullptr && Wizard()->isVisible(); });
        } else if (a[0] == "mwname") {
            auto* name = Wizard()->GetCurrentPage()->GetDlgItem<QLineEdit>(CMergeEasyPage::kNameId);
            name->clear();
            name->insert(a[1] == "-" ? QString() : QString::fromStdString(a[1]));
        } else if (a[0] == "mwtype") {
            Wizard()
                ->GetCurrentPage()
                ->GetDlgItem<QComboBox>(CMergeEasyPage::kTypeId)
                ->setCurrentIndex(std::stoi(a[1]));
        } else if (a[0] == "mwclick") {
            auto* tree = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(CMergeEasyPage::kTreeId);
            const QList<QTreeWidgetItem*> found =
                tree->findItems(QString::fromStdString(a[1]), Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                Q_EMIT tree->itemClicked(found.front(), 0);
        } else if (a[0] == "mwtick") {
            // A real press and release on the item's check box, as the mouse gives them.
            auto* tree = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(CMergeEasyPage::kTreeId);
            const QList<QTreeWidgetItem*> found =
                tree->findItems(QString::fromStdString(a[1]), Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty()) {
                QStyleOptionViewItem option;
                option.initFrom(tree->viewport());
                option.rect = tree->visualItemRect(found.front());
                option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                                  QStyleOptionViewItem::HasDecoration;
                option.decorationSize = tree->iconSize();
                option.text = found.front()->text(0);
                const QPointF at =
                    tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(tree->viewport(), &event);
                }
            }
        } else if (a[0] == "mwstate") {
            CZTLWizardDialog* wizard = Wizard();
            wizard->UpdateButtons();
            CZTLWizardPageCallback* page = wizard->GetCurrentPage();
            auto* tree = page->GetDlgItem<QTreeWidget>(CMergeEasyPage::kTreeId);
            std::string items;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* top = tree->topLevelItem(i);
                const auto text = [](QTreeWidgetItem* item) {
                    return item->text(0).toStdString() + (item->checkState(0) == Qt::Checked ? "*" : "");
                };
                items += (i == 0 ? "" : "|") + text(top) + "[";
                for (int c = 0; c < top->childCount(); ++c)
                    items += (c == 0 ? "" : ",") + text(top->child(c));
                items += "]";
            }
            ScriptJournal(
                "mw next " +
                std::string(wizard->GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->isEnabled() ? "1" : "0") +
                " name " + page->GetDlgItem<QLineEdit>(CMergeEasyPage::kNameId)->text().toStdString() + " type " +
                page->GetDlgItem<QComboBox>(CMergeEasyPage::kTypeId)->currentText().toStdString() + " tree " + items);
        } else if (a[0] == "mwcalc") {
            m_script.WaitFor([this, name = a[1]] {
                CBaseMerge* merge = m_comm->GetMerge(RunOrMerge(name));
                return merge != nullptr && (merge->m_flags & CMergeDefinition::kFlagCalculated) != 0;
            });
        } else if (a[0] == "mwrows") {
            // The merge's rows, held like a list that shows them.
            auto* merge = dynamic_cast<CMerge*>(m_comm->GetMerge(RunOrMerge(a[1])));
            m_rowHolders.push_back(std::make_unique<SRowHolder>());
            if (merge != nullptr)
                m_rowHolders.back()->AttachSubject(merge);
            const int wanted = std::stoi(a[2]);
            m_script.WaitFor([merge, wanted] {
                if (merge == nullptr || merge->GetRowCount() < wanted)
                    return false;
                ScriptJournal("mwrows " + std::to_string(merge->GetRowCount()));
                return true;
            });
        } else if (a[0] == "mwxml") {
            CBaseMerge* merge = m_comm->GetMerge(RunOrMerge(a[1]));
            if (merge == nullptr) {
                ScriptJournal("mwxml " + a[1] + " none");
                return true;
            }
            std::string text = merge->GetParameterString("XML");
            std::erase(text, '\r');
            std::erase(text, '\n');
            const auto named = [&text](uint32_t id, const std::string& name) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "\"%X\"", id);
                for (size_t at = text.find(hex); at != std::string::npos; at = text.find(hex))
                    text.replace(at, std::strlen(hex), "\"" + name + "\"");
            };
            for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
                named(r->m_id, r->GetName());
            for (CBaseMerge* m = m_comm->GetFirstMerge(); m != nullptr; m = m_comm->GetNextMerge())
                named(m->m_id, m->GetName());
            // The sources the server's calculation combined.
            std::string sources;
            for (uint32_t id : merge->m_runIds) {
                CBaseRun* run = m_comm->GetRun(id);
                CBaseMerge* source = m_comm->GetMerge(id);
                sources += (sources.empty() ? "" : ",") + (run != nullptr      ? run->GetName()
                                                           : source != nullptr ? source->GetName()
                                                                               : "?");
            }
            ScriptJournal("mwxml " + a[1] + " kind " + std::to_string(merge->m_kind) + " flags " +
                          std::to_string(merge->m_flags) + " live " + std::to_string(merge->m_option) + " sources " +
                          (sources.empty() ? "-" : sources) + " " + text);
        } else if (a[0] == "mwfull" || a[0] == "mwedit") {
            RegisterWizardDialogs();
            const bool edit = a[0] == "mwedit";
            const uint32_t id = edit ? RunOrMerge(a[1]) : Event(a[1]);
            QTimer::singleShot(0, [id, edit] {
                if (edit)
                    CDialogLib::Instance()->EditMerge(id);
                else
                    CDialogLib::Instance()->NewMerge(static_cast<int>(id), 0);
                ScriptJournal("mw closed");
            });
            m_script.WaitFor([] { return Wizard() != nullptr && Wizard()->isVisible(); });
        } else if (a[0] == "mwcombo") {
            auto* combo = Wizard()->GetCurrentPage()->GetDlgItem<QComboBox>(std::stoi(a[1]));
            combo->setCurrentIndex(std::stoi(a[2]));
            Q_EMIT combo->activated(std::stoi(a[2]));
        } else if (a[0] == "mwbox") {
            auto* box = Wizard()->GetCurrentPage()->GetDlgItem<QAbstractButton>(std::stoi(a[1]));
            if (box->isChecked() != (a[2] == "1"))
                box->click();
        } else if (a[0] == "mwadd") {
            CZTLWizardPageCallback* page = Wizard()->GetCurrentPage();
            auto* tree = page->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kTreeId);
            const QList<QTreeWidgetItem*> found =
                tree->findItems(QString::fromStdString(a[1]), Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                tree->setCurrentItem(found.front());
            page->GetDlgItem<QPushButton>(CMergeSelectItemPage::kAddId)->click();
            // The page selects the last row once the click has been handled.
            m_script.WaitFor(
                [list = QPointer<QTreeWidget>(page->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kListId))] {
                    return list == nullptr || list->topLevelItemCount() == 0 ||
                           list->currentItem() == list->topLevelItem(list->topLevelItemCount() - 1);
                });
        } else if (a[0] == "mwlist") {
            auto* list = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kListId);
            list->setCurrentItem(list->topLevelItem(std::stoi(a[1])));
        } else if (a[0] == "mwicons") {
            const auto* list = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kListId);
            int pictured = 0;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                pictured += list->topLevelItem(i)->icon(0).isNull() ? 0 : 1;
            ScriptJournal("mwicons " + std::to_string(pictured) + "/" + std::to_string(list->topLevelItemCount()));
        } else if (a[0] == "mwclassicons") {
            const auto* tree = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kClassTreeId);
            m_script.WaitFor([tree, n = a.size() > 1 ? std::stoi(a[1]) : -1] {
                if (tree->topLevelItemCount() < n)
                    return false;
                std::string items;
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* item = tree->topLevelItem(i);
                    char colour[8] = "none";
                    if (!item->icon(0).isNull()) {
                        const QRgb middle = item->icon(0).pixmap(16, 16).toImage().pixel(8, 8);
                        std::snprintf(colour, sizeof colour, "%02x%02x%02x", qRed(middle), qGreen(middle),
                                      qBlue(middle));
                    }
                    items += (i == 0 ? "" : "|") + item->text(0).toStdString() + ":" + colour;
                }
                ScriptJournal("mwclassicons " + items);
                return true;
            });
        } else if (a[0] == "mwclasses") {
            auto* tree = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kClassTreeId);
            std::vector<std::string> ticked;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = tree->topLevelItem(i);
                const bool wanted = std::find(a.begin() + 1, a.end(), item->text(0).toStdString()) != a.end();
                item->setCheckState(0, wanted ? Qt::Checked : Qt::Unchecked);
                if (wanted)
                    ticked.push_back(item->text(0).toStdString());
            }
            // The page reads the ticks once they have been handled: the selected item then holds them.
            m_script.WaitFor([wizard = QPointer<CZTLWizardDialog>(Wizard()), ticked] {
                auto* merge = dynamic_cast<CMergeDialog*>(wizard.data());
                const auto* list = merge != nullptr
                                       ? merge->GetCurrentPage()->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kListId)
                                       : nullptr;
                const int row = list != nullptr && list->currentItem() != nullptr
                                    ? list->indexOfTopLevelItem(list->currentItem())
                                    : -1;
                if (row < 0 || row >= merge->GetDefinition().GetItemCount())
                    return true;
                const CMergeSelectedItem& item = *merge->GetDefinition().GetItemAt(row);
                return item.m_filter != CMergeSelectedItem::kFilterClass || item.m_values == ticked;
            });
        } else if (a[0] == "mwpage") {
            CZTLWizardDialog* wizard = Wizard();
            wizard->UpdateButtons();
            CZTLWizardPageCallback* page = wizard->GetCurrentPage();
            std::vector<std::pair<int, QWidget*>> controls;
            for (QWidget* child : page->findChildren<QWidget*>()) {
                bool number = false;
                const int id = child->objectName().toInt(&number);
                if (number && id > 0 && child->isVisibleTo(page))
                    controls.emplace_back(id, child);
            }
            std::sort(controls.begin(), controls.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            const auto itemText = [](QTreeWidgetItem* item) {
                std::string text = item->text(0).toStdString();
                for (int c = 1; c < item->columnCount(); ++c)
                    text += "/" + item->text(c).toStdString();
                return text +
                       (item->data(0, Qt::CheckStateRole).isValid() && item->checkState(0) == Qt::Checked ? "*" : "");
            };
            std::string state;
            for (const auto& [id, control] : controls) {
                std::string value;
                if (auto* combo = dynamic_cast<QComboBox*>(control))
                    // The event picker's entries end in the day's date: up to the comma.
                    value = (id == CMergeSelectItemPage::kEventId ? combo->currentText().section(',', 0, 0)
                                                                  : combo->currentText())
                                .toStdString() +
                            "/" + std::to_string(combo->count()) + (combo->isEnabled() ? "" : "(off)");
                else if (auto* box = dynamic_cast<QAbstractButton*>(control); box != nullptr && box->isCheckable())
                    value = box->isChecked() ? "1" : "0";
                else if (auto* line = dynamic_cast<QLineEdit*>(control))
                    value = line->text().toStdString();
                else if (auto* label = dynamic_cast<QLabel*>(control))
                    value = label->text().toStdString();
                else if (auto* tree = dynamic_cast<QTreeWidget*>(control)) {
                    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
                        value += (value.empty() ? "" : ",") + itemText(*it);
                } else
                    continue;
                state += (state.empty() ? "" : "|") + std::to_string(id) + "=" + value;
            }
            ScriptJournal("mwpage " + page->GetTitle() + " next " +
                          (wizard->GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->isEnabled() ? "1" : "0") + " " +
                          state);
        } else if (a[0] == "cgtimed") {
            // Next into the finish page, then "cgbench wizard us <n>" once every copy has arrived.
            auto* wizard = dynamic_cast<CCopyGroupWizardDialog*>(Wizard());
            const auto start = std::chrono::steady_clock::now();
            wizard->GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->click();
            while (!wizard->GetItem().IsDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            ScriptJournal("cgbench wizard us " + Micros(start));
        } else if (a[0] == "cgbare") {
            // The same change sets by a bare client: each group copy committed and awaited, then its
            // competitors and runs committed and the runs awaited; "cgbench bare us <n>".
            const uint32_t source = Event(a[1]);
            const uint32_t target = Event(a[2]);
            std::vector<CBaseEvent*> groups;
            for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
                if (e->m_parentId == source)
                    groups.push_back(e);
            const auto start = std::chrono::steady_clock::now();
            for (CBaseEvent* group : groups) {
                CModifyEvent* copy = m_comm->NewEvent();
                const uint32_t newId = copy->m_id;
                *copy = *group;
                copy->m_id = newId;
                copy->m_parentId = target;
                m_comm->Commit(0, 0);
                CBaseEvent* made = nullptr;
                Pump([&] {
                    for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr && made == nullptr;
                         e = m_comm->GetNextEvent())
                        if (e->m_parentId == target && e->GetName() == group->GetName())
                            made = e;
                    return made != nullptr;
                });
                if (made == nullptr)
                    break;
                SHolder holder;
                holder.AttachSubject(made);
                if (CBaseCompetitorContainer* all = group->GetCompetitorContainer())
                    for (CBaseCompetitor* c = all->GetFirst(); c != nullptr; c = all->GetNext())
                        m_comm->NewCompetitor(made->m_id)->CopyFrom(*c, true);
                m_comm->Commit(0, 0);
                holder.DetachSubject(made);
                int runs = 0;
                for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
                    if (r->m_eventId == group->m_id) {
                        CModifyRun* run = m_comm->NewRun();
                        run->CopySettingsFrom(*r);
                        run->m_eventId = made->m_id;
                        ++runs;
                    }
                m_comm->Commit(0, 0);
                const uint32_t madeId = made->m_id;
                Pump([&] {
                    int arrived = 0;
                    for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
                        arrived += r->m_eventId == madeId ? 1 : 0;
                    return arrived == runs;
                });
            }
            ScriptJournal("cgbench bare us " + Micros(start));
        } else if (a[0] == "sgwizard") {
            RegisterWizardDialogs();
            const uint32_t run = RunOrMerge(a[1]);
            // A source "0x.." is an id as it stands, one the data need not hold.
            const uint32_t source = a.size() < 3               ? 0
                                    : a[2].rfind("0x", 0) == 0 ? static_cast<uint32_t>(std::stoul(a[2], nullptr, 16))
                                                               : RunOrMerge(a[2]);
            QTimer::singleShot(0, [run, source] {
                uint32_t id = run;
                if (source != 0) {
                    CDialogLib::Instance()->StartingGridWithWizard(run, static_cast<int>(source));
                    ScriptJournal("sg closed preset");
                } else {
                    ScriptJournal(std::string("sg closed ") +
                                  (CDialogLib::Instance()->CreateStartingGrid(id) && id == run ? "1" : "0"));
                }
            });
            // A preset wizard may close before a wait sees it.
            if (source == 0)
                m_script.WaitFor([] { return Wizard() != nullptr && Wizard()->isVisible(); });
        } else if (a[0] == "sgfailed") {
            // The finish page gives up on a source after 10 s of its own.
            m_script.WaitFor(
                [] {
                    CZTLWizardDialog* wizard = Wizard();
                    auto* state = wizard != nullptr
                                      ? wizard->GetCurrentPage()->GetDlgItem<QLabel>(CStartingGridFinishPage::kStateId)
                                      : nullptr;
                    return state != nullptr && !state->text().isEmpty();
                },
                std::chrono::seconds(30));
        } else if (a[0] == "sgmarked") {
            ScriptJournal("sgmarked " + a[1] + " " +
                          m_comm->GetRun(RunOrMerge(a[1]))->GetParameterString("StartingGridCreated"));
        } else if (a[0] == "sgselect") {
            auto* tree = Wizard()->GetCurrentPage()->GetDlgItem<QTreeWidget>(std::stoi(a[1]));
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
                if ((*it)->text(0).toStdString() == a[2])
                    tree->setCurrentItem(*it);
        } else if (a[0] == "sgcombo") {
            auto* combo = Wizard()->GetCurrentPage()->GetDlgItem<QComboBox>(CStartingGridOptionsPage::kMethodId);
            combo->setCurrentIndex(std::stoi(a[1]));
            Q_EMIT combo->activated(combo->currentIndex());
            // The page updates its controls on a one-shot timer of its own.
            m_script.WaitFor([page = QPointer<QWidget>(Wizard()->GetCurrentPage())] { return OwnTimersRun(page); });
        } else if (a[0] == "sgstate") {
            CZTLWizardDialog* wizard = Wizard();
            wizard->UpdateButtons();
            CZTLWizardPageCallback* page = wizard->GetCurrentPage();
            std::string controls;
            for (QWidget* w : page->findChildren<QWidget*>()) {
                if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().toInt() <= 0)
                    continue;
                std::string value;
                if (auto* box = dynamic_cast<QCheckBox*>(w))
                    value = box->text().toStdString() + (box->isEnabled() ? "" : "(off)");
                else if (auto* combo = dynamic_cast<QComboBox*>(w))
                    value = combo->currentText().toStdString() + "/" + std::to_string(combo->count());
                else if (auto* label = dynamic_cast<QLabel*>(w))
                    value = label->text().toStdString();
                else
                    continue;
                controls += (controls.empty() ? "" : "|") + w->objectName().toStdString() + "=" + value;
            }
            ScriptJournal("sg page " + page->GetTitle() + " next " +
                          (wizard->GetDlgItem<QWidget>(CZTLWizardDialog::ID_NEXT)->isEnabled() ? "1" : "0") +
                          " cancel " + (wizard->GetDlgItem<QWidget>(IDCANCEL)->isEnabled() ? "1" : "0") + " " +
                          controls);
        } else if (a[0] == "sggrid") {
            CBaseRun* run = m_comm->GetRun(RunOrMerge(a[1]));
            m_holders.push_back(std::make_unique<SHolder>());
            m_holders.back()->AttachSubject(run);
            m_script.WaitFor([this, run, name = a[1]] {
                std::string created;
                if (!run->GetParameter("StartingGridCreated", created) || created != "1")
                    return false;
                std::vector<CBaseCompetitor*> all;
                for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(run->m_id); c != nullptr;
                     c = m_comm->GetNextCompetitor(run->m_id))
                    all.push_back(c);
                if (all.empty() || !std::all_of(all.begin(), all.end(),
                                                [](const CBaseCompetitor* c) { return c->m_startPosition > 0; }))
                    return false;
                std::sort(all.begin(), all.end(), [](const CBaseCompetitor* x, const CBaseCompetitor* y) {
                    return x->m_startPosition < y->m_startPosition;
                });
                std::string grid;
                for (const CBaseCompetitor* c : all)
                    grid += (grid.empty() ? "" : "|") + c->GetNumber() + "@" + std::to_string(c->m_startPosition) +
                            "/" + c->m_gridComment;
                ScriptJournal("sggrid " + name + " " + run->GetParameterString("StartingGridByClass") + " " + grid);
                return true;
            });
        } else if (a[0] == "gepos") {
            const uint32_t run = RunOrMerge(a[1]);
            std::string list = a[2];
            auto sent = std::make_shared<std::vector<std::pair<uint32_t, uint16_t>>>();
            size_t from = 0;
            while (from < list.size()) {
                const size_t comma = std::min(list.find(',', from), list.size());
                const std::string pair = list.substr(from, comma - from);
                const std::string number = pair.substr(0, pair.find('='));
                for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(run); c != nullptr;
                     c = m_comm->GetNextCompetitor(run))
                    if (c->GetNumber() == number) {
                        const auto position = static_cast<uint16_t>(std::stoi(pair.substr(pair.find('=') + 1)));
                        m_comm->ModifyCompetitor(run, c->m_id)->m_startPosition = position;
                        sent->emplace_back(c->m_id, position);
                        break;
                    }
                from = comma + 1;
            }
            m_comm->Commit(0, 0);
            // Until the server's answer carries every position.
            m_script.WaitFor([this, run, sent] {
                for (const auto& [id, position] : *sent) {
                    const CBaseCompetitor* c = m_comm->GetCompetitor(run, id);
                    if (c != nullptr && c->m_startPosition != position)
                        return false;
                }
                return true;
            });
        } else if (a[0] == "runparam") {
            CBaseRun* run = m_comm->GetRun(RunOrMerge(a[1]));
            m_comm->ModifyRun(run)->m_parameters.SetString(a[2], a[3]);
            m_comm->Commit(0, 0);
            m_script.WaitFor([run, key = a[2], value = a[3]] { return run->GetParameterString(key) == value; });
        } else if (a[0] == "geopen") {
            RegisterWizardDialogs();
            const uint32_t run = RunOrMerge(a[1]);
            QTimer::singleShot(0, [run] {
                CDialogLib::Instance()->EditStartingGrid(run);
                ScriptJournal("ge closed");
            });
            m_script.WaitFor(
                [] { return Editor() != nullptr && Editor()->isVisible() && Editor()->List()->isEnabled(); });
        } else if (a[0] == "gestate") {
            CStartingGridDialog* editor = Editor();
            if (editor == nullptr) {
                ScriptJournal("ge none");
                return true;
            }
            CStartingGridListCtrl* list = editor->List();
            std::string rows;
            for (int i = 0; i < static_cast<int>(list->GetGrid().size()); ++i) {
                const CBaseCompetitor* c = list->CompetitorAt(i);
                rows += (i == 0 ? "" : "|") + std::to_string(i + 1) + ":" + (c != nullptr ? c->GetNumber() : "-");
                if (c != nullptr && !list->CommentOf(c->m_id).empty())
                    rows += "/" + list->CommentOf(c->m_id);
            }
            const auto combo = [editor](int id, bool chosen) {
                const auto* box = editor->GetDlgItem<QComboBox>(id);
                std::string items;
                for (int i = 0; i < box->count(); ++i)
                    items += (i == 0 ? "" : ",") + box->itemText(i).toStdString();
                return items + "/" + box->currentText().toStdString() + (chosen ? "" : "");
            };
            ScriptJournal("ge rows " + rows + " header " + combo(CStartingGridDialog::kHeaderId, false) + " footer " +
                          combo(CStartingGridDialog::kFooterId, false) + " data " +
                          combo(CStartingGridDialog::kDataId, true) + " title " + editor->windowTitle().toStdString());
        } else if (a[0] == "gecmd") {
            CStartingGridDialog* editor = Editor();
            if (a.size() > 2)
                editor->List()->SetItemState(std::stoi(a[2]), LVIS_SELECTED | LVIS_FOCUSED,
                                             LVIS_SELECTED | LVIS_FOCUSED);
            const int command = std::stoi(a[1]);
            m_script.WaitFor(PostCommand(editor, [editor, command] { editor->OnCommand(command); }));
        } else if (a[0] == "geinvert") {
            CStartingGridDialog* editor = Editor();
            m_script.WaitFor(AnswerThenSettle<CInvertDialog>(
                PostCommand(editor, [editor] { editor->OnCommand(CStartingGridDialog::kInvertTop); }),
                [count = std::stoi(a[1]), shot = a.size() > 2 ? a[2] : std::string()](CInvertDialog& invert) {
                    invert.GetDlgItem<QSpinBox>(CInvertDialog::kCountId)->setValue(count);
                    Shot(&invert, shot);
                    invert.OnOK();
                }));
        } else if (a[0] == "gelayout") {
            // The layout dialog: odd rows of N competitors, OK.
            CStartingGridDialog* editor = Editor();
            m_script.WaitFor(AnswerThenSettle<CStartingGridLayoutDialog>(
                PostCommand(editor, [editor] { editor->OnCommand(CStartingGridDialog::kGridLayout); }),
                [rows = std::stoi(a[1]),
                 shot = a.size() > 2 ? a[2] : std::string()](CStartingGridLayoutDialog& layout) {
                    if (auto* odd = layout.findChild<QComboBox*>(QString::number(CStartingGridPage::kOddRowsId)))
                        odd->setCurrentIndex(rows - 1);
                    Shot(&layout, shot);
                    layout.OnOK();
                }));
        } else if (a[0] == "gemove") {
            Editor()->List()->Move(std::stoi(a[1]), std::stoi(a[2]));
        } else if (a[0] == "gecomment") {
            QLineEdit* edit = Editor()->List()->EditLabel(std::stoi(a[1]));
            if (edit != nullptr) {
                edit->setText(QString::fromStdString(a[2]));
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(edit, &enter);
            }
        } else if (a[0] == "geset") {
            Editor()->GetDlgItem<QComboBox>(std::stoi(a[1]))->setEditText(QString::fromStdString(a[2]));
        } else if (a[0] == "gedata") {
            Editor()->GetDlgItem<QComboBox>(CStartingGridDialog::kDataId)->setCurrentIndex(std::stoi(a[1]));
        } else if (a[0] == "geprint") {
            RegisterDialogFactory(EDialogKind::kPrintTemplate, [](CDialogLib&, const SDialogRequest& request) {
                std::string id;
                request.parameters.GetString("UniqueID", id);
                ScriptJournal("ge print " + request.text + " " + id);
                return SDialogResult{};
            });
            Editor()->OnCommand(std::stoi(a[1]));
        } else if (a[0] == "geprintpdf") {
            // The console's own print template dialog in place of the script's recorder.
            RegisterDialogFactory(EDialogKind::kPrintTemplate, nullptr);
            RegisterPrintingDialogs();
            CStartingGridDialog* editor = Editor();
            QTimer::singleShot(0, editor, [editor, command = std::stoi(a[1])] { editor->OnCommand(command); });
            auto stage = std::make_shared<int>(0);
            m_script.WaitFor([stage, path = a[2]] {
                if (*stage == 0) {
                    auto* dialog = dynamic_cast<CPrintTemplateDialog*>(QApplication::activeModalWidget());
                    if (dialog == nullptr)
                        return false;
                    dialog->GetDlgItem<QAbstractButton>(CPrintTemplateDialog::kSaveAsPdf)->click();
                    *stage = 1;
                    return false;
                }
                if (*stage == 1) {
                    if (!AnswerFileDialog(path, 1))
                        return false;
                    *stage = 2;
                }
                std::error_code error;
                const auto size = std::filesystem::file_size(path, error);
                if (error || size == 0)
                    return false;
                ScriptJournal("ge printed " + std::to_string(size));
                return true;
            });
        } else if (a[0] == "geexport") {
            CStartingGridDialog* editor = Editor();
            QTimer::singleShot(0, editor, [editor] { editor->OnCommand(CStartingGridDialog::kExport); });
            m_script.WaitFor([path = a[1], filter = std::stoi(a[2])] { return AnswerFileDialog(path, filter); });
        } else if (a[0] == "geok" || a[0] == "gecancel") {
            CStartingGridDialog* editor = Editor();
            m_script.WaitFor(PostCommand(editor, [editor, ok = a[0] == "geok"] {
                if (ok)
                    editor->OnOK();
                else
                    editor->OnCancel();
            }));
        } else if (a[0] == "geshot") {
            Shot(Editor(), a[1]);
        } else if (a[0] == "gerun") {
            CBaseRun* run = m_comm->GetRun(RunOrMerge(a[1]));
            m_holders.push_back(std::make_unique<SHolder>());
            m_holders.back()->AttachSubject(run);
            m_script.WaitFor([this, run, name = a[1], header = a.size() > 2 ? a[2] : std::string()] {
                if (run->GetCompetitorContainer() == nullptr || m_comm->GetCompetitorCount(run->m_id) == 0 ||
                    run->GetParameterString("StartingGridHeader") != header)
                    return false;
                std::vector<CBaseCompetitor*> all;
                for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(run->m_id); c != nullptr;
                     c = m_comm->GetNextCompetitor(run->m_id))
                    all.push_back(c);
                // A saved grid numbers everyone.
                if (std::any_of(all.begin(), all.end(),
                                [](const CBaseCompetitor* c) { return c->m_startPosition == 0; }))
                    return false;
                std::stable_sort(all.begin(), all.end(), [](const CBaseCompetitor* x, const CBaseCompetitor* y) {
                    return (x->m_startPosition == 0 ? 0x10000 : x->m_startPosition) <
                           (y->m_startPosition == 0 ? 0x10000 : y->m_startPosition);
                });
                std::string grid;
                for (const CBaseCompetitor* c : all)
                    grid += (grid.empty() ? "" : "|") + c->GetNumber() + "@" + std::to_string(c->m_startPosition) +
                            (c->m_gridComment.empty() ? "" : "/" + c->m_gridComment);
                ScriptJournal("gerun " + name + " header=" + run->GetParameterString("StartingGridHeader") +
                              " footer=" + run->GetParameterString("StartingGridFooter") +
                              " data=" + run->GetParameterString("StartingGridData") + " " + grid);
                return true;
            });
        } else if (a[0] == "gwanother") {
            Wizard()->GetCurrentPage()->GetDlgItem<QRadioButton>(CGroupFinishPage::kAnotherId)->setChecked(true);
        } else if (a[0] == "gwstate") {
            CZTLWizardDialog* wizard = Wizard();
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
    static std::string Micros(std::chrono::steady_clock::time_point start)
    {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    }
    static void Pump(const std::function<bool()>& done)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

    static void Shot(QWidget* window, const std::string& name)
    {
        const char* folder = std::getenv("RAVELO_TEST_SHOTS");
        if (folder != nullptr && window != nullptr && !name.empty())
            window->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }

    static CStartingGridDialog* Editor()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<CStartingGridDialog*>(d))
                return found;
        return nullptr;
    }

    // The group wizard or the copy-group wizard, whichever is open.
    static CZTLWizardDialog* Wizard()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<CZTLWizardDialog*>(d))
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

    uint32_t RunOrMerge(const std::string& name)
    {
        for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
            if (r->GetName() == name && !r->IsDeleted())
                return r->m_id;
        for (CBaseMerge* m = m_comm->GetFirstMerge(); m != nullptr; m = m_comm->GetNextMerge())
            if (m->GetName() == name && !m->IsDeleted())
                return m->m_id;
        return 0;
    }

    struct SHolder : CCompetitorsObserver {};
    struct SRowHolder : CMergeRowsObserver {};

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    std::vector<std::unique_ptr<SHolder>> m_holders;
    std::vector<std::unique_ptr<SRowHolder>> m_rowHolders;
};

}  // namespace ravelo::test
