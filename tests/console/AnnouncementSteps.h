#pragma once
// The test console's steps for the announcement dialogs, on a run's real announcements:
//
//   anadd R TEXT FLAGS              an announcement of run R with the flags byte, committed ("_" for a space)
//   anshow R|none                   the list of run R (none: owner -1) through the dialog library ("an closed")
//   anselect TEXT|none | anmenu     selects the row of that text; "anmenu <enabled of the three items>"
//   ancommand ID                    a menu command of the list (34000-34002), a double click for "dbl"
//   aneditor | anstate              waits for the editor; "anstate <kind index> <title>|<text>"
//   anfill KIND TEXT | anok | ancancel  the editor's kind (0, 1), its text ("-" empty), its buttons
//   anwait R N | andump R           waits for N announcements of R; "andump <flags>:<text>|.." in id order
//   anrows | antitle                "anrows <type>|<text>;.." of the list; "antitle <title>"
//   anshot NAME | aneditshot NAME | anclose

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QComboBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "Libraries/RegistrationPage/AnnouncementsDialog.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/AnnouncementContainer.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/ModifyAnnouncement.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"
#include "tests/console/ModalDialogs.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CAnnouncementSteps {
public:
    CAnnouncementSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    bool Step(const std::vector<std::string>& a)
    {
        if (a[0].rfind("an", 0) != 0 || a[0] == "answer" || a[0] == "announce")
            return false;
        if (a[0] == "anadd") {
            CRun* run = Run(a[1]);
            const int before = run->GetAnnouncements()->GetCount();
            CModifyAnnouncement* added = run->NewAnnouncement();
            added->m_text = a[2];
            std::replace(added->m_text.begin(), added->m_text.end(), '_', ' ');
            added->m_flags = static_cast<uint8_t>(std::stoul(a[3], nullptr, 0));
            run->Commit(0, 0);
            m_script.WaitFor([run, before] { return run->GetAnnouncements()->GetCount() > before; });
        } else if (a[0] == "anshow") {
            const uint32_t owner = a[1] == "none" ? CAnnouncementsDialog::kNoOwner : Run(a[1])->m_id;
            QTimer::singleShot(0, [owner] {
                CDialogLib::Instance()->ShowAnnouncements(owner);
                ScriptJournal("an closed");
            });
            m_script.WaitFor([] { return List() != nullptr && List()->isVisible(); });
        } else if (a[0] == "anselect") {
            CRMListCtrl* list = List()->GetList();
            for (int i = 0; i < list->GetItemCount(); ++i)
                list->SetItemState(i, list->GetItemTextUTF8(i, 2) == a[1] ? LVIS_SELECTED : 0, LVIS_SELECTED);
        } else if (a[0] == "anmenu") {
            CZTLMenu menu;
            List()->BuildContextMenu(menu);
            std::string states;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                states += (menu.GetItem(i)->m_nFlags & MF_GRAYED) != 0 ? "0" : "1";
            ScriptJournal("anmenu " + states);
        } else if (a[0] == "ancommand") {
            // Until the editor it opens is shown or the command has returned.
            CAnnouncementsDialog* shown = List();
            if (a[1] == "dbl") {
                CRMListCtrl* list = shown->GetList();
                m_script.WaitFor(PostCommand(list, [list] {
                    const QPoint point = list->GetItemRect(list->GetNextSelectedItem(-1)).center();
                    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(point),
                                      QPointF(list->viewport()->mapToGlobal(point)), Qt::LeftButton, Qt::LeftButton,
                                      Qt::NoModifier);
                    QApplication::sendEvent(list->viewport(), &event);
                }));
            } else {
                const unsigned command = static_cast<unsigned>(std::stoul(a[1]));
                m_script.WaitFor(PostCommand(shown, [shown, command] { shown->OnCommand(command); }));
            }
        } else if (a[0] == "aneditor") {
            m_script.WaitFor([] { return Editor() != nullptr && Editor()->isVisible(); });
        } else if (a[0] == "anstate") {
            CAnnouncementDialog* editor = Editor();
            ScriptJournal(
                "anstate " +
                std::to_string(editor->GetDlgItem<QComboBox>(CAnnouncementDialog::kKindId)->currentIndex()) + " " +
                editor->GetDlgItem<CUTF8Static>(CAnnouncementDialog::kTitleId)->text().toStdString() + "|" +
                editor->GetDlgItem<QPlainTextEdit>(CAnnouncementDialog::kTextId)->toPlainText().toStdString());
        } else if (a[0] == "anfill") {
            Editor()->GetDlgItem<QComboBox>(CAnnouncementDialog::kKindId)->setCurrentIndex(std::stoi(a[1]));
            std::string text = a[2] == "-" ? "" : a[2];
            std::replace(text.begin(), text.end(), '_', ' ');
            Editor()
                ->GetDlgItem<QPlainTextEdit>(CAnnouncementDialog::kTextId)
                ->setPlainText(QString::fromStdString(text));
        } else if (a[0] == "anok" || a[0] == "ancancel") {
            const int id = a[0] == "anok" ? IDOK : IDCANCEL;
            // Until the editor has left its loop; "anwait" reads what the server then holds.
            m_script.WaitFor(PostClick(Editor()->GetDlgItem<QPushButton>(id)));
        } else if (a[0] == "anwait") {
            m_script.WaitFor(
                [run = Run(a[1]), count = std::stoi(a[2])] { return run->GetAnnouncements()->GetCount() == count; });
        } else if (a[0] == "andump") {
            CAnnouncementContainer* announcements = Run(a[1])->GetAnnouncements();
            std::vector<const CBaseAnnouncement*> held;
            for (CBaseAnnouncement* an = announcements->GetFirst(); an != nullptr; an = announcements->GetNext())
                held.push_back(an);
            std::sort(held.begin(), held.end(), [](auto* x, auto* y) { return x->m_id < y->m_id; });
            std::string dump;
            for (const CBaseAnnouncement* an : held)
                dump += (dump.empty() ? "" : "|") + std::to_string(an->m_flags) + ":" + an->m_text;
            ScriptJournal("andump " + dump);
        } else if (a[0] == "anrows") {
            CRMListCtrl* list = List()->GetList();
            std::string rows;
            for (int i = 0; i < list->GetItemCount(); ++i)
                rows += (i == 0 ? "" : ";") + list->GetItemTextUTF8(i, 1) + "|" + list->GetItemTextUTF8(i, 2);
            ScriptJournal("anrows " + rows);
        } else if (a[0] == "antitle") {
            ScriptJournal("antitle " +
                          List()->GetDlgItem<CUTF8Static>(CAnnouncementsDialog::kTitleId)->text().toStdString());
        } else if (a[0] == "anshot" || a[0] == "aneditshot") {
            QWidget* shown = a[0] == "anshot" ? static_cast<QWidget*>(List()) : Editor();
            if (const char* folder = std::getenv("RAVELO_TEST_SHOTS"); folder != nullptr && shown != nullptr)
                shown->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "anclose") {
            m_script.WaitFor(PostClick(List()->GetDlgItem<QPushButton>(IDCANCEL)));
        } else {
            return false;
        }
        return true;
    }

private:
    static CAnnouncementsDialog* List() { return OpenModal<CAnnouncementsDialog>(); }
    static CAnnouncementDialog* Editor() { return OpenModal<CAnnouncementDialog>(); }
    CRun* Run(const std::string& name)
    {
        for (CBaseRun* r = m_comm->GetFirstRun(); r != nullptr; r = m_comm->GetNextRun())
            if (r->GetName() == name && !r->IsDeleted())
                return dynamic_cast<CRun*>(r);
        return nullptr;
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
};

}  // namespace ravelo::test
