/*
 * Each call to Step takes one script line, matches its first word and acts on the comm, the data
 * manager or a dialog that is open at that moment. Effects that come later, from the server or a
 * dialog's loop, are handed to the script as a condition to wait for, while state is reported as
 * journal lines. Modal dialogs block the call that opens them, so those calls are mostly posted
 * with a zero timer and later steps find the dialog in the list of open modal dialogs. Competitors
 * are looked up in containers that exist once their owner is held, so "hold" comes before the
 * steps that name a competitor.
 */
#pragma once
// The test console's steps for the competitor editor, on the server's real data:
//
//   regdialogs                      the real editor in place of the test factory
//   hold OWNER                      keep OWNER's competitors ("db", an event or a run by name)
//   comp OWNER NO REG TX [FIRST [CLASS]]  a competitor of OWNER (REG, TX "-" for none; TX "1001,1002")
//   comppoints OWNER NO POINTS CORR its points and points correction
//   translation NUMBER TEXT         a transponder translation
//   fields KIND TEXT...             the field definitions of KIND made TEXT... at the data manager,
//                                   as the console's field setup does (3: the competitors' fields)
//   changesets OWNER [N]            "changesets OWNER <n>": the change sets seen since "hold OWNER",
//                                   once there are N
//   cdadd OWNER NO                  "cdadd OWNER NO <additional 1>|...|<additional 8>" once held
//   compdel OWNER NO                delete it, as another console does
//   cdrun R NO | cdevent OWNER NO | cdnew OWNER CLASS | cdnewrun R CLASS    queue an entry
//   cdshow                          run the editor over the queue (the next steps act in it)
//   cdset ID TEXT | cdcheck ID 0|1  a control's text ("-" empty) or a box's state
//   cdnext | cdok | cdcancel        the buttons
//   cdstate                         "cd todo <text|-> next <shown> default <ok|next> enabled <0|1> header <text>"
//   cdlabels                        "cdlabels first=<> last=<> drivers=<0|1> add3=<text>,<enabled> ..."
//   cdrows                          "cdrows <text>/<number text>/<bold> ... row3=<shown>"
//   cdradio N | cdradios            choose main-transponder radio N (1-3); "cdradios <shown>,<shown>,<shown> checked=<n>"
//   cdmain OWNER NO                 "cdmain OWNER NO <stored main-transponder index>" once held
//   cdboxes                         "cdboxes <id>=<text> ..." of the shown target boxes
//   cdclasses                       "cdclasses <item>|<item>..."
//   cdshot NAME                     a screenshot of the editor
//   cdtext ID                       "cdtext ID <text>" of a control
//   cddrivers | ddset ID TEXT | ddrows | ddshot NAME | ddclose    the driver ID dialog from "Edit drivers";
//                                   ddrows: "ddrows <transponder>/<name> ..."
//   cddump OWNER NO                 "comp OWNER NO reg=.. class=.. first=.. tx=.. points=.. hidden=.." once held
//   cdcount OWNER REG               "cdcount OWNER REG <n>"
//   pcorr R NO KEY=VALUE...         corrections set as another console does (laps, pos, points, total,
//                                   best in µs, comment, hidden)
//   pshow R | plist | pselect NO... | pmenu | pcmd ID | pshot NAME | pclose    the penalties list
//   peditor R NO... | pstate | pset ID TEXT | pcheck ID 0|1 | pnext | pok | pcancel | pedshot NAME
//                                   the penalty editor over the queued competitors
//   ptype ID TEXT                   an edit of the penalty editor cleared and TEXT typed key by key
//   ptotal R US NO...               the total-time dialog for the competitors, its value set and OK
//   pdump R NO                      "pdump R NO laps=.. pos=.. points=.. total=.. best=.. comment=.."

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "Libraries/RegistrationPage/CarDriverDialog.h"
#include "Libraries/RegistrationPage/DriverIDDialog.h"
#include "Libraries/RegistrationPage/PenaltiesDialog.h"
#include "Libraries/RegistrationPage/PenaltyDialog.h"
#include "Libraries/RegistrationPage/RegistrationDialogs.h"
#include "Libraries/RegistrationPage/TotaltimePenaltyDialog.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseField.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyTxTranslation.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"
#include "tests/support/PostedCommand.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

// Keeps almost no state of its own: the observers made by "hold" and a count of closed editors.
// Dialogs and competitors are looked up again in each step, because both can come and go between
// two script lines.
class CCompetitorEditorSteps {
public:
    // The comm is taken as a reference to the caller's pointer, so a comm assigned after
    // construction is the one used. The pointer must be set before a step that needs it runs.
    CCompetitorEditorSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    // Returns true when the word was one of these steps and false otherwise, so the caller can try
    // it elsewhere. Required arguments are indexed directly, so a script line has to carry them;
    // the optional ones are tested through a.size().
    bool Step(const std::vector<std::string>& a)
    {
        if (a[0] == "regdialogs") {
            RegisterRegistrationDialogs();
        } else if (a[0] == "hold") {
            const uint32_t owner = Owner(a[1]);
            auto holder = std::make_unique<SHolder>();
            holder->m_owner = owner;
            // The run bit in the id decides which kind of object is asked for, the same test
            // Container makes, so the subject attached here and the container waited for below
            // belong together.
            if ((owner & CRMComm::kRunBit) != 0)
                holder->AttachSubject(Data().GetRun(owner));
            else
                holder->AttachSubject(Data().GetEvent(owner));
            // The holder sits on the heap, so its address stays the same when the vector grows.
            // That matters because it is attached as an observer by address, and "changesets"
            // keeps a raw pointer to it in its condition.
            m_holders.push_back(std::move(holder));
            // Find gives null as long as there is no container, so the step ends only when the
            // owner's competitors can be looked up.
            m_script.WaitFor([this, owner] { return Container(owner) != nullptr; });
        } else if (a[0] == "comp") {
            const uint32_t owner = Owner(a[1]);
            CModifyCompetitor* c = m_comm->NewCompetitor(owner);
            c->m_number = a[2];
            c->m_registration = a[3] == "-" ? "" : a[3];
            // "1001,1002" becomes two transponders, 1001 and 1002, in that order; "-" leaves the
            // list empty.
            if (a[4] != "-")
                for (const std::string& t : SplitScript(a[4], ','))
                    c->m_transponders.push_back(static_cast<uint32_t>(std::stoul(t)));
            // Missing words fall back to fixed values: "comp db 7 - 1001" makes number 7 with no
            // registration, first name "Driver", last name "7" and no class.
            c->m_firstName = a.size() > 5 ? a[5] : "Driver";
            c->m_class = a.size() > 6 ? a[6] : "";
            c->m_lastName = a[2];
            c->UpdateName();
            m_comm->Commit(0, 0);
            // The wait goes by number alone, so the number should be new to this owner; one
            // already held would meet the condition at once.
            m_script.WaitFor([this, owner, number = a[2]] { return Find(owner, number) != nullptr; });
        } else if (a[0] == "comppoints") {
            const uint32_t owner = Owner(a[1]);
            CModifyCompetitor* c = m_comm->ModifyCompetitor(owner, Find(owner, a[2])->m_id);
            c->m_points = std::stod(a[3]);
            c->m_correctionPoints = std::stod(a[4]);
            m_comm->Commit(0, 0);
            // Only the correction is compared, not the points. Both sides start from the same
            // text, so an exact comparison holds once the value comes back unchanged.
            m_script.WaitFor([this, owner, number = a[2], corr = std::stod(a[4])] {
                return Find(owner, number)->m_correctionPoints == corr;
            });
        } else if (a[0] == "translation") {
            CModifyTxTranslation* t = m_comm->NewTxTranslation();
            t->m_id = static_cast<uint32_t>(std::stoul(a[1]));
            t->m_text = a[2];
            m_comm->Commit(0, 0);
            m_script.WaitFor([this, text = a[2]] { return m_comm->FindTxTranslation(text) != nullptr; });
        } else if (a[0] == "fields") {
            // The data manager takes its messages in order: the deletions from the end, then the
            // additions.
            const uint32_t kind = static_cast<uint32_t>(std::stoul(a[1]));
            // Removing the highest index first keeps the lower ones valid: three fields are
            // deleted as 2, 1, 0. With no fields the loop starts at -1 and sends nothing.
            for (int index = Data().GetFieldCount(kind) - 1; index >= 0; --index) {
                std::unique_ptr<CMessage> message = Data().CreateMessage(FIELD_DELETE);
                message->Write(kind);
                // Both kinds of message begin with the field kind; a deletion then carries the
                // index, an addition the serialised field.
                message->Write(static_cast<uint32_t>(index));
                Data().SendMessage(std::move(message));
            }
            std::vector<std::string> texts(a.begin() + 2, a.end());
            for (const std::string& text : texts) {
                CBaseField field;
                field.m_firstText = text;
                std::unique_ptr<CMessage> message = Data().CreateMessage(FIELD_ADD);
                message->Write(kind);
                field.Serialize(*message, false);
                Data().SendMessage(std::move(message));
            }
            // The count alone would not do: when three fields replace three others it is right
            // before anything has changed. The texts are therefore compared too, in order.
            m_script.WaitFor([this, kind, texts] {
                if (Data().GetFieldCount(kind) != static_cast<int>(texts.size()))
                    return false;
                for (size_t i = 0; i < texts.size(); ++i) {
                    const CBaseField* field = Data().GetField(kind, static_cast<unsigned>(i));
                    if (field == nullptr || field->m_firstText != texts[i])
                        return false;
                }
                return true;
            });
        } else if (a[0] == "changesets") {
            // The owner must have been held before, since the condition reads the counter straight
            // from its holder.
            const SHolder* holder = Holder(Owner(a[1]));
            // Without N the limit is 0, which is met at once and reports the present count. N is a
            // minimum: with N 2 and three change sets seen, the line says 3. The condition writes
            // the line itself, so the number reported is the one that met it.
            m_script.WaitFor([holder, name = a[1], n = a.size() > 2 ? std::stoi(a[2]) : 0] {
                if (holder->m_changeSets < n)
                    return false;
                ScriptJournal("changesets " + name + " " + std::to_string(holder->m_changeSets));
                return true;
            });
        } else if (a[0] == "cdadd") {
            const uint32_t owner = Owner(a[1]);
            m_script.WaitFor([this, owner, name = a[1], number = a[2]] {
                const CBaseCompetitor* c = Find(owner, number);
                if (c == nullptr)
                    return false;
                std::string line = "cdadd " + name + " " + number + " ";
                // An empty field still leaves its bar, so the place between the bars tells which
                // field a text belongs to.
                for (int i = 0; i < CBaseCompetitor::kAdditionalFields; ++i)
                    line += (i == 0 ? "" : "|") + c->GetAdditionalField(i);
                ScriptJournal(line);
                return true;
            });
        } else if (a[0] == "cddrivers") {
            // The driver dialog is modal, so clicking directly would hold this step until the
            // dialog closed. The timer lets the step return and the click happen from the event
            // loop.
            QTimer::singleShot(0, [] { Editor()->GetDlgItem<QPushButton>(CCarDriverDialog::kEditDrivers)->click(); });
            // Being in the list of open dialogs is not enough; the following steps read and grab
            // the window, so it has to be visible as well.
            m_script.WaitFor([] { return Drivers() != nullptr && Drivers()->isVisible(); });
        } else if (a[0] == "ddset") {
            // A missing text empties the edit. Unlike in "cdset", a "-" is put in as it stands.
            Drivers()
                ->GetDlgItem<QLineEdit>(std::stoi(a[1]))
                ->setText(QString::fromStdString(a.size() > 2 ? a[2] : ""));
        } else if (a[0] == "cdtext") {
            QWidget* control = Editor()->GetDlgItem<QWidget>(std::stoi(a[1]));
            // A combo box is asked for its current text itself, which also covers text typed into
            // it; other controls go through GetControlText.
            const QString text = qobject_cast<QComboBox*>(control) != nullptr
                                     ? static_cast<QComboBox*>(control)->currentText()
                                     : GetControlText(control);
            ScriptJournal("cdtext " + a[1] + " " + text.toStdString());
        } else if (a[0] == "ddrows") {
            // Rows are written whether filled or not, an empty one as a bare "/", so the position
            // in the line gives the row.
            std::string line = "ddrows";
            for (int row = 0; row < CDriverIDDialog::kRows; ++row)
                line += " " +
                        Drivers()->GetDlgItem<QLineEdit>(CDriverIDDialog::kTransponderIds[row])->text().toStdString() +
                        "/" +
                        Drivers()->GetDlgItem<QLineEdit>(CDriverIDDialog::kDriverNameIds[row])->text().toStdString();
            ScriptJournal(line);
        } else if (a[0] == "ddshot") {
            // Without the folder variable no picture is written and the step still counts as
            // handled, so the same script runs with or without screenshots.
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                Drivers()->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "ddclose") {
            // Escape: the rows are kept all the same.
            Drivers()->OnCancel();
            m_script.WaitFor([] { return Drivers() == nullptr; });
        } else if (a[0] == "compdel") {
            const uint32_t owner = Owner(a[1]);
            m_comm->DeleteCompetitor(owner, Find(owner, a[2])->m_id);
            m_comm->Commit(0, 0);
            m_script.WaitFor([this, owner, number = a[2]] { return Find(owner, number) == nullptr; });
        } else if (a[0] == "cdrun" || a[0] == "cdevent") {
            const uint32_t owner = Owner(a[1]);
            // The entry is made by id, so the competitor must already be held. No window opens
            // here; "cdshow" runs the editor over what has been queued.
            const uint32_t id = Find(owner, a[2])->m_id;
            if (a[0] == "cdrun")
                CDialogLib::Instance()->OpenCarDriverDialog(owner, id, false);
            else
                CDialogLib::Instance()->OpenCarDriverDialogForEvent(owner, id, false);
        } else if (a[0] == "cdnew" || a[0] == "cdnewrun") {
            const uint32_t owner = Owner(a[1]);
            const std::string preset = a.size() > 2 && a[2] != "-" ? a[2] : "";
            // The call returns once the editor has closed, so it is posted, and its result is
            // reported through Closed. Owner, preset and kind are captured by value because the
            // lambda runs after this step's own variables are gone.
            QTimer::singleShot(0, [owner, preset, run = a[0] == "cdnewrun"] {
                const bool ok = run ? CDialogLib::Instance()->NewRunCompetitor(owner, preset)
                                    : CDialogLib::Instance()->NewCompetitor(owner, preset);
                Closed(ok);
            });
            WaitOpen();
        } else if (a[0] == "cdshow") {
            QTimer::singleShot(0, [] { Closed(CDialogLib::Instance()->ShowCarDriverDialog()); });
            WaitOpen();
        } else if (a[0] == "cdset") {
            QWidget* control = Editor()->GetDlgItem<QWidget>(std::stoi(a[1]));
            // Both a missing text and "-" empty the control.
            const QString text = QString::fromStdString(a.size() > 2 && a[2] != "-" ? a[2] : "");
            // An editable combo box takes free text this way without an item being chosen. A
            // control that is not a combo box is treated as a line edit, so the id must name one
            // of the two.
            if (auto* combo = qobject_cast<QComboBox*>(control))
                combo->setEditText(text);
            else
                static_cast<QLineEdit*>(control)->setText(text);
        } else if (a[0] == "cdradio") {
            // The script counts from 1 and the id table from 0: "cdradio 2" clicks entry 1, so N
            // must be 1 to 3. A click runs the handlers a user's click would, which setting the
            // state does not.
            Editor()->GetDlgItem<QRadioButton>(CCarDriverDialog::kRadioIds[std::stoi(a[1]) - 1])->click();
        } else if (a[0] == "cdradios") {
            std::string line = "cdradios ";
            // Stays 0 when no radio is checked. A checked radio counts even when hidden: first two
            // shown and the second checked gives "cdradios 1,1,0 checked=2".
            int checked = 0;
            for (int i = 0; i < 3; ++i) {
                auto* radio = Editor()->GetDlgItem<QRadioButton>(CCarDriverDialog::kRadioIds[i]);
                line += std::string(i == 0 ? "" : ",") + (radio->isVisible() ? "1" : "0");
                if (radio->isChecked())
                    checked = i + 1;
            }
            ScriptJournal(line + " checked=" + std::to_string(checked));
        } else if (a[0] == "cdmain") {
            const uint32_t owner = Owner(a[1]);
            // This waits for the competitor to exist, not for the index to change, so it reports
            // whatever index is held at that moment.
            m_script.WaitFor([this, owner, name = a[1], number = a[2]] {
                const CBaseCompetitor* c = Find(owner, number);
                if (c != nullptr)
                    ScriptJournal("cdmain " + name + " " + number + " " +
                                  std::to_string(c->m_selectedMainTransponderIndex));
                return c != nullptr;
            });
        } else if (a[0] == "cdcheck") {
            Editor()->GetDlgItem<QCheckBox>(std::stoi(a[1]))->setChecked(a[2] == "1");
        } else if (a[0] == "cdnext" || a[0] == "cdok" || a[0] == "cdcancel") {
            // The editor is looked up once, before the click, and is not used after it, since the
            // click may be what closes it.
            CCarDriverDialog* editor = Editor();
            if (a[0] == "cdnext")
                editor->GetDlgItem<QPushButton>(CCarDriverDialog::kNext)->click();
            else if (a[0] == "cdok")
                editor->GetDlgItem<QPushButton>(IDOK)->click();
            else
                editor->GetDlgItem<QPushButton>(IDCANCEL)->click();
            // Until the editor it closed has left its loop (the queue takes entries again); what it
            // saved, a later step reads once the server's answer holds it ("until", "once held").
            m_script.WaitFor(DialogLoopsEnded);
        } else if (a[0] == "cdstate") {
            CCarDriverDialog* e = Editor();
            // A closed editor is a valid answer here and not an error, so a script can check that
            // the window has gone.
            if (e == nullptr) {
                ScriptJournal("cd none");
                return true;
            }
            auto* todo = e->GetDlgItem<QLabel>(CCarDriverDialog::kToDo);
            auto* next = e->GetDlgItem<QPushButton>(CCarDriverDialog::kNext);
            auto* ok = e->GetDlgItem<QPushButton>(IDOK);
            // "-" stands for a hidden to-do text. "enabled" is 1 when OK is enabled and Next is
            // either hidden or enabled too, so OK enabled beside a shown but disabled Next gives
            // 0. "tx12" holds one digit for each of the first two transponder edits: "10" means
            // that only the first is enabled.
            ScriptJournal("cd todo " + (todo->isVisible() ? todo->text().toStdString() : std::string("-")) + " next " +
                          (next->isVisible() ? "1" : "0") + " default " + (ok->isDefault() ? "ok" : "next") +
                          " enabled " + (ok->isEnabled() && (!next->isVisible() || next->isEnabled()) ? "1" : "0") +
                          " tx12 " + (Edit(e, CCarDriverDialog::kTransponder1)->isEnabled() ? "1" : "0") +
                          (Edit(e, CCarDriverDialog::kTransponder2)->isEnabled() ? "1" : "0") + " number " +
                          Edit(e, CCarDriverDialog::kNumber)->text().toStdString() + " class " +
                          e->GetDlgItem<QComboBox>(CCarDriverDialog::kClass)->currentText().toStdString() + " header " +
                          e->GetDlgItem<QLabel>(CCarDriverDialog::kHeaderText)->text().toStdString());
        } else if (a[0] == "cdlabels") {
            CCarDriverDialog* e = Editor();
            // The texts come through Label, which turns blanks into underscores, so that the parts
            // of the line can be told apart by their blanks.
            std::string line = "cdlabels first=" + Label(e, CCarDriverDialog::kFirstNameLabel) +
                               " last=" + Label(e, CCarDriverDialog::kLastNameLabel) + " drivers=" +
                               (e->GetDlgItem<QWidget>(CCarDriverDialog::kEditDrivers)->isVisible() ? "1" : "0");
            for (int i = 0; i < 8; ++i)
                line += " add" + std::to_string(i + 1) + "=" + Label(e, CCarDriverDialog::kAdditionalLabelIds[i]) +
                        "," + (e->GetDlgItem<QWidget>(CCarDriverDialog::kAdditionalIds[i])->isEnabled() ? "1" : "0");
            ScriptJournal(line);
        } else if (a[0] == "cdrows") {
            CCarDriverDialog* e = Editor();
            std::string line = "cdrows";
            // The three rows are written even when the third is hidden; "row3" at the end tells
            // whether its edit is shown. Number texts have underscores for blanks, and bold is
            // read from the edit's own font.
            for (int i = 0; i < 3; ++i) {
                QLineEdit* edit = Edit(e, CCarDriverDialog::kTransponderIds[i]);
                line += " " + edit->text().toStdString() + "/" + Label(e, CCarDriverDialog::kNumberTextIds[i]) + "/" +
                        (edit->font().bold() ? "bold" : "normal");
            }
            line += std::string(" row3=") + (Edit(e, CCarDriverDialog::kTransponder3)->isVisible() ? "1" : "0");
            ScriptJournal(line);
        } else if (a[0] == "cdboxes") {
            CCarDriverDialog* e = Editor();
            std::string line = "cdboxes";
            // Hidden boxes are left out, so the bare word "cdboxes" means that none is shown. The
            // ids must all exist in the editor, as each one is asked for its visibility.
            for (const int id : {11028, 11029, 11030, 11055, 11056, 11057})
                if (auto* box = e->GetDlgItem<QCheckBox>(id); box->isVisible())
                    line += " " + std::to_string(id) + "=" + box->text().toStdString();
            ScriptJournal(line);
        } else if (a[0] == "cdclasses") {
            auto* classes = Editor()->GetDlgItem<QComboBox>(CCarDriverDialog::kClass);
            std::string line = "cdclasses";
            for (int i = 0; i < classes->count(); ++i)
                line += (i == 0 ? " " : "|") + classes->itemText(i).toStdString();
            ScriptJournal(line);
        } else if (a[0] == "cdshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && Editor() != nullptr)
                Editor()->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "cddump") {
            const uint32_t owner = Owner(a[1]);
            m_script.WaitFor([this, owner, name = a[1], number = a[2]] {
                const CBaseCompetitor* c = Find(owner, number);
                if (c == nullptr)
                    return false;
                // A competitor without transponders is written as "tx=-", which keeps a value
                // behind each of these keys that may otherwise be empty.
                std::string tx;
                for (const uint32_t t : c->m_transponders)
                    tx += (tx.empty() ? "" : ",") + std::to_string(t);
                char points[32];
                // With %g whole numbers lose their decimals, 12.0 giving "12" and 2.5 giving
                // "2.5", and six significant digits are kept. Expected lines in scripts have to
                // follow that form.
                std::snprintf(points, sizeof points, "%g", c->m_points);
                ScriptJournal("comp " + name + " " + number + " reg=" + c->m_registration + " class=" + c->m_class +
                              " first=" + c->m_firstName + " tx=" + (tx.empty() ? "-" : tx) + " points=" + points +
                              " hidden=" + (c->IsHidden() ? "1" : "0") + " drivers=" + Joined(c->m_drivers));
                return true;
            });
        } else if (a[0] == "pcorr") {
            const uint32_t owner = Owner(a[1]);
            const uint32_t id = Find(owner, a[2])->m_id;
            CModifyCompetitor* c = m_comm->ModifyCompetitor(owner, id);
            // Words are split at their first "=", so "comment=a=b" sets the comment "a=b". In a
            // word without "=" both key and value are the whole word. Keys not listed below change
            // nothing.
            for (size_t i = 3; i < a.size(); ++i) {
                const std::string key = a[i].substr(0, a[i].find('='));
                const std::string value = a[i].substr(a[i].find('=') + 1);
                // Laps and position are stored in 16 bits, so their values must lie between -32768
                // and 32767. The two times are read as 64-bit numbers.
                if (key == "laps")
                    c->m_correctionLaps = static_cast<int16_t>(std::stoi(value));
                else if (key == "pos")
                    c->m_correctionPosition = static_cast<int16_t>(std::stoi(value));
                else if (key == "points")
                    c->m_correctionPoints = std::stod(value);
                else if (key == "total")
                    c->m_correctionTotalTime = std::stoll(value);
                else if (key == "best")
                    c->m_correctionBestLapTime = std::stoll(value);
                else if (key == "comment")
                    c->m_comment = value;
                else if (key == "hidden")
                    c->m_flags |= CBaseCompetitor::kFlagHidden;
            }
            // Copied before the commit and then into the condition by value, so the comparison
            // below does not depend on the modified object once it has been handed over.
            const CBaseCompetitor sent = *c;
            m_comm->Commit(0, 0);
            // Until the server's answer holds the corrections.
            m_script.WaitFor([this, owner, id, sent] {
                // Looked up by id on each check, so the answer is found whatever the number is. A
                // competitor that has gone ends the wait too, since its corrections could no
                // longer arrive.
                const CBaseCompetitor* held = m_comm->GetCompetitor(owner, id);
                return held == nullptr || (held->m_correctionLaps == sent.m_correctionLaps &&
                                           held->m_correctionPosition == sent.m_correctionPosition &&
                                           held->m_correctionPoints == sent.m_correctionPoints &&
                                           held->m_correctionTotalTime == sent.m_correctionTotalTime &&
                                           held->m_correctionBestLapTime == sent.m_correctionBestLapTime &&
                                           held->m_comment == sent.m_comment && held->IsHidden() == sent.IsHidden());
            });
        } else if (a[0] == "pshow") {
            // Posted for the same reason as the editor: the list is found among the open modal
            // dialogs. The run's id is worked out now, while the script words are still there.
            QTimer::singleShot(0, [run = Owner(a[1])] { CDialogLib::Instance()->ShowPenalties(run); });
            m_script.WaitFor(
                [] { return Open<CPenaltiesDialog>() != nullptr && Open<CPenaltiesDialog>()->isVisible(); });
        } else if (a[0] == "plist") {
            CUTF8ListCtrl* list = Open<CPenaltiesDialog>()->GetList();
            for (int row = 0; row < list->GetItemCount(); ++row) {
                std::string line = "plist";
                for (int column = 0; column < 8; ++column)
                    line += (column == 0 ? " " : "|") + list->GetItemTextUTF8(row, column);
                ScriptJournal(line);
            }
            // Written after the rows, so an empty list still gives a line, "plist rows 0", and a
            // script can wait for a certain number of rows.
            ScriptJournal("plist rows " + std::to_string(list->GetItemCount()));
        } else if (a[0] == "pselect") {
            CUTF8ListCtrl* list = Open<CPenaltiesDialog>()->GetList();
            for (int row = 0; row < list->GetItemCount(); ++row) {
                // Column 0 holds the text that is matched against the given numbers. Rows not
                // named are deselected, so the selection ends up as exactly the list given, and
                // "pselect" alone clears it.
                const bool chosen = std::find(a.begin() + 1, a.end(), list->GetItemTextUTF8(row, 0)) != a.end();
                list->SetItemState(row, chosen ? LVIS_SELECTED : 0, LVIS_SELECTED);
            }
        } else if (a[0] == "pmenu") {
            CZTLMenu menu;
            std::string line = "pmenu";
            // When the list offers no menu the line is just "pmenu". Entries of a submenu follow
            // their parent in brackets, one level deep.
            if (Open<CPenaltiesDialog>()->BuildContextMenu(menu))
                for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                    const CZTLMenuData* item = menu.GetItem(i);
                    line += " " + std::to_string(item->m_nCommand) + "=" + item->m_pszText.toStdString();
                    if (item->m_pPopup != nullptr)
                        for (int k = 0; k < item->m_pPopup->GetMenuItemCount(); ++k)
                            line += " [" + std::to_string(item->m_pPopup->GetItem(k)->m_nCommand) + "=" +
                                    item->m_pPopup->GetItem(k)->m_pszText.toStdString() + "]";
                }
            ScriptJournal(line);
        } else if (a[0] == "pcmd") {
            const unsigned command = static_cast<unsigned>(std::stoul(a[1]));
            // The command is posted on the list and what PostCommand returns is the condition to
            // wait for, so the step does not run the command inside its own call.
            CPenaltiesDialog* list = Open<CPenaltiesDialog>();
            // What the server then changes in the list, "until plist" reads.
            m_script.WaitFor(PostCommand(list, [list, command] { list->OnCommand(command); }));
        } else if (a[0] == "pshot" || a[0] == "pedshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            // The two dialogs are cast to QWidget so that both branches have one type. A dialog
            // that is not open gives null, and then no picture is taken.
            QWidget* shown = a[0] == "pshot" ? static_cast<QWidget*>(Open<CPenaltiesDialog>())
                                             : static_cast<QWidget*>(Open<CPenaltyDialog>());
            if (folder != nullptr && shown != nullptr)
                shown->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "pclose") {
            Open<CPenaltiesDialog>()->OnCancel();
            m_script.WaitFor([] { return Open<CPenaltiesDialog>() == nullptr; });
        } else if (a[0] == "peditor") {
            const uint32_t run = Owner(a[1]);
            // The competitors are queued first; the posted call then runs one editor over all of
            // them, in the order of the numbers given.
            for (size_t i = 2; i < a.size(); ++i)
                CDialogLib::Instance()->ShowPenaltyDialog(run, Find(run, a[i])->m_id, false);
            QTimer::singleShot(0, [run] {
                const bool ok = CDialogLib::Instance()->ShowPenaltyDialogForRun(run);
                ScriptJournal(std::string("penalty closed ") + (ok ? "ok" : "cancel"));
            });
            // Unlike WaitOpen, this has no way out for an editor that closes at once, so the step
            // needs at least one competitor to show.
            m_script.WaitFor([] { return Open<CPenaltyDialog>() != nullptr && Open<CPenaltyDialog>()->isVisible(); });
        } else if (a[0] == "pstate") {
            CPenaltyDialog* e = Open<CPenaltyDialog>();
            if (e == nullptr) {
                ScriptJournal("pstate none");
                return true;
            }
            const auto text = [e](int id) { return GetControlText(e->GetDlgItem<QWidget>(id)).toStdString(); };
            // Times are reported as the picker's number and not as its formatted text, the same
            // form in which "pset" takes them.
            const auto time = [e](int id) { return std::to_string(e->GetDlgItem<CZTLDateTimeCtrl>(id)->GetTime()); };
            // Pairs read as before ">" after, so "laps=10>9" shows ten laps going down to nine.
            // The position is "on" or "off" with its text behind the comma, whichever it is.
            ScriptJournal(
                "pstate loaded=" + std::string(e->IsLoaded() ? "1" : "0") + " title=" + text(CPenaltyDialog::kTitle) +
                " total=" + time(CPenaltyDialog::kTotalBefore) + ">" + time(CPenaltyDialog::kTotalAfter) +
                " laps=" + text(CPenaltyDialog::kLapsBefore) + ">" + text(CPenaltyDialog::kLapsAfter) +
                " points=" + text(CPenaltyDialog::kPointsBefore) + ">" + text(CPenaltyDialog::kPointsAfter) +
                " pos=" + (e->GetDlgItem<QCheckBox>(CPenaltyDialog::kCorrectPosition)->isChecked() ? "on" : "off") +
                "," + text(CPenaltyDialog::kPosition) + " labels=" + text(CPenaltyDialog::kTotalLabel) + "," +
                text(CPenaltyDialog::kLapsLabel) + "," + text(CPenaltyDialog::kPointsLabel) +
                " next=" + (e->GetDlgItem<QWidget>(CPenaltyDialog::kNext)->isVisible() ? "1" : "0"));
        } else if (a[0] == "pset") {
            CPenaltyDialog* e = Open<CPenaltyDialog>();
            QWidget* control = e->GetDlgItem<QWidget>(std::stoi(a[1]));
            // The control's type decides how the word is read: a time picker needs a number, any
            // other control is taken as a line edit, where a missing text empties it.
            if (auto* picker = dynamic_cast<CZTLDateTimeCtrl*>(control))
                picker->SetTime(std::stoll(a[2]));
            else
                static_cast<QLineEdit*>(control)->setText(QString::fromStdString(a.size() > 2 ? a[2] : ""));
            // Refreshes the labels within the step, so that a "pstate" on the next line reads
            // figures that belong to the new value.
            e->UpdateCorrectionLabels();
        } else if (a[0] == "ptype") {
            auto* edit = Open<CPenaltyDialog>()->GetDlgItem<QLineEdit>(std::stoi(a[1]));
            edit->clear();
            edit->setFocus();
            // Setting the text would pass by the edit's handling of typed input. Sent one by one,
            // the characters go through it in order, each dealt with before the next.
            for (const QChar c : QString::fromStdString(a[2])) {
                // The key code is 0 because a line edit inserts the text the event carries; the
                // press alone is enough for that.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(edit, &press);
            }
        } else if (a[0] == "pcheck") {
            Open<CPenaltyDialog>()->GetDlgItem<QCheckBox>(std::stoi(a[1]))->setChecked(a[2] == "1");
        } else if (a[0] == "pnext" || a[0] == "pok" || a[0] == "pcancel") {
            const int id = a[0] == "pnext" ? CPenaltyDialog::kNext : a[0] == "pok" ? IDOK : IDCANCEL;
            Open<CPenaltyDialog>()->GetDlgItem<QPushButton>(id)->click();
            // As "cdok".
            m_script.WaitFor(DialogLoopsEnded);
        } else if (a[0] == "ptotal") {
            const uint32_t run = Owner(a[1]);
            std::vector<uint32_t> ids;
            // The numbers begin at the fourth word, after the run and the time.
            for (size_t i = 3; i < a.size(); ++i)
                ids.push_back(Find(run, a[i])->m_id);
            const int64_t value = std::stoll(a[2]);
            // Set up before the dialog is opened, as the call below does not return until the
            // dialog has closed. The timer fires inside the dialog's own loop, fills in the value
            // and presses OK, which lets that call finish.
            QTimer::singleShot(0, [value] {
                CTotaltimePenaltyDialog* d = Open<CTotaltimePenaltyDialog>();
                d->GetDlgItem<CZTLDateTimeCtrl>(CTotaltimePenaltyDialog::kPickerId)->SetTime(value);
                const char* folder = std::getenv("RAVELO_TEST_SHOTS");
                // Taken after the value is set and before OK closes the dialog. The name is fixed,
                // so a later "ptotal" replaces the picture.
                if (folder != nullptr)
                    d->grab().save(QString::fromStdString(std::string(folder) + "/total_time_penalty_dialog.png"));
                d->OnOK();
            });
            // The dialog runs and commits inside the step; "until pdump" or "changesets" reads the answer.
            CDialogLib::Instance()->ShowTotalTimePenalty(run, ids);
        } else if (a[0] == "pdump") {
            const uint32_t owner = Owner(a[1]);
            // Reads what is held now without waiting, so the competitor must be there already; a
            // script that expects a change repeats the step until the line fits.
            const CBaseCompetitor* c = Find(owner, a[2]);
            char points[32];
            std::snprintf(points, sizeof points, "%g", c->m_correctionPoints);
            ScriptJournal("pdump " + a[1] + " " + a[2] + " laps=" + std::to_string(c->m_correctionLaps) +
                          " pos=" + std::to_string(c->m_correctionPosition) + " points=" + points +
                          " total=" + std::to_string(c->m_correctionTotalTime) +
                          " best=" + std::to_string(c->m_correctionBestLapTime) + " comment=" + c->m_comment);
        } else if (a[0] == "cdcount") {
            const uint32_t owner = Owner(a[1]);
            // An owner without a container counts as 0. Registrations are compared as whole texts,
            // so two competitors sharing one give 2.
            int count = 0;
            if (CBaseCompetitorContainer* c = Container(owner))
                for (CBaseCompetitor* x = c->GetFirst(); x != nullptr; x = c->GetNext())
                    count += x->m_registration == a[2] ? 1 : 0;
            ScriptJournal("cdcount " + a[1] + " " + a[2] + " " + std::to_string(count));
        } else {
            return false;
        }
        return true;
    }

private:
    // Counts the change notifications its owner's competitors send: one per change set the server
    // broadcasts, so one per commit of another console.
    struct SHolder : CCompetitorsObserver {
        // Called by the subject the holder is attached to. Actions 2 and 3 raise the counter by
        // one each; the others leave it alone, and the remaining arguments are not needed.
        void Update(int action, CCompetitorsSubject*, int, int) override
        {
            if (action == 2 || action == 3)
                ++m_changeSets;
        }
        uint32_t m_owner = 0;
        int m_changeSets = 0;
    };
    // Returns the first holder of that owner, or null if it was not held. Holding an owner twice
    // therefore leaves "changesets" reading the earlier counter, which started first.
    SHolder* Holder(uint32_t owner)
    {
        for (const auto& h : m_holders)
            if (h->m_owner == owner)
                return h.get();
        return nullptr;
    }

    CData& Data() { return *m_comm->GetData(); }
    // Turns a script name into an id: "db" first, then events, then runs, so an event wins over a
    // run of the same name. Names must match exactly, and 0 means that nothing was found.
    uint32_t Owner(const std::string& name)
    {
        if (name == "db")
            return CCarDriverDialog::kDatabase;
        // The next event is asked for without a position, so the data keeps the place of the walk;
        // do not start a second walk over the events inside this one. The runs below work the same
        // way.
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->GetName() == name)
                return e->m_id;
        for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
            if (r->GetName() == name)
                return r->m_id;
        return 0;
    }
    // A cast of null gives null, so an owner that is missing or of another type ends up as null
    // here and as "not found" in Find.
    CBaseCompetitorContainer* Container(uint32_t owner)
    {
        if ((owner & CRMComm::kRunBit) != 0) {
            auto* run = dynamic_cast<CRun*>(Data().GetRun(owner));
            return run != nullptr ? run->GetCompetitors() : nullptr;
        }
        auto* event = dynamic_cast<Cevent*>(Data().GetEvent(owner));
        return event != nullptr ? event->GetCompetitors() : nullptr;
    }
    // Compares the number as text, so "07" does not find "7", and the first match wins among
    // duplicates. Waiting conditions call this afresh on each check instead of keeping the
    // pointer, because the container's content changes with the server's answers.
    CBaseCompetitor* Find(uint32_t owner, const std::string& number)
    {
        CBaseCompetitorContainer* c = Container(owner);
        if (c == nullptr)
            return nullptr;
        for (CBaseCompetitor* x = c->GetFirst(); x != nullptr; x = c->GetNext())
            if (x->m_number == number)
                return x;
        return nullptr;
    }
    // Null when no editor is open. It searches the whole list, so the editor is still found while
    // the driver dialog is open above it.
    static CCarDriverDialog* Editor()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* editor = dynamic_cast<CCarDriverDialog*>(d))
                return editor;
        return nullptr;
    }
    // The same search for a dialog type chosen by the caller, used for the penalty dialogs; null
    // again means that none is open.
    template <class T>
    static T* Open()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<T*>(d))
                return found;
        return nullptr;
    }
    static CDriverIDDialog* Drivers()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* drivers = dynamic_cast<CDriverIDDialog*>(d))
                return drivers;
        return nullptr;
    }
    // One counter for the whole program, since the posted lambdas that report a closing do not
    // hold this object. It only grows, so users compare it with an earlier reading.
    static int& ClosedCount()
    {
        static int count = 0;
        return count;
    }
    static void Closed(bool ok)
    {
        ++ClosedCount();
        ScriptJournal(std::string("cd closed ") + (ok ? "ok" : "cancel"));
    }
    // Open, or closed again at once (nothing to show).
    void WaitOpen()
    {
        // The count is read here and now, before the posted call can run from the event loop. If
        // four editors had closed before, a fifth that closes at once makes it 5 > 4 and ends the
        // wait, though no window was ever seen.
        m_script.WaitFor([closed = ClosedCount()] {
            return (Editor() != nullptr && Editor()->isVisible()) || ClosedCount() > closed;
        });
    }
    static QLineEdit* Edit(CCarDriverDialog* e, int id) { return e->GetDlgItem<QLineEdit>(id); }
    // "First name" is returned as "First_name", so that a label stays one word in a journal line.
    static std::string Label(CCarDriverDialog* e, int id)
    {
        return e->GetDlgItem<QLabel>(id)->text().replace(' ', '_').toStdString();
    }
    // {"A", "B"} gives "A,B" and an empty list "-". The comma depends on the text so far, so empty
    // entries at the front leave no trace.
    static std::string Joined(const std::vector<std::string>& texts)
    {
        std::string out;
        for (const std::string& t : texts)
            out += (out.empty() ? "" : ",") + t;
        return out.empty() ? "-" : out;
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    // Owns the observers for as long as this object lives; entries are added by "hold" and not
    // taken out again, which keeps the pointers given out by Holder valid.
    std::vector<std::unique_ptr<SHolder>> m_holders;
};

}  // namespace ravelo::test
