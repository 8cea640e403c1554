#pragma once
// The test console's steps for the club transponder dialogs, on the server's real translations:
//
//   txshow                          the list dialog through the dialog library ("tx closed <code>" once it ends)
//   txcommand ID                    a task or menu command of the list (34000-34010)
//   txfile PATH FILTER              the open file dialog answered with PATH and filter 1-2
//   txeditor                        waits for the editor; txfill TRANSPONDER SHORT fills it ("-" empty)
//   txok | txnext | txcancel        the editor's buttons
//   txselect SHORT.. | txrows       selects rows by short number; "txrows <short>=<transponder>|.." in list order
//   txmenu                          "txmenu <enabled of the three items>"
//   txstore | txwait N              "txstore <short>=<id>.." in the store's order; waits for N translations
//   txdeleted                       "txdeleted <deletions the server announced>"
//   txenabled | txwaitenabled       "txenabled 0|1" of the list window; waits until it is enabled
//   txshot NAME | txeditshot NAME   screenshots of the list and of the editor
//   txclose                         the list's Close
//   txdmbound | txn6                waits until the decoder-manager client is bound to a module 3;
//                                   "txn6 <transponder>=<number>.." of the N6 export
//   txanswer VALUE                  module 3's answer to the export (320) with the value

#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "Libraries/RegistrationPage/TranslationDialog.h"
#include "Libraries/RegistrationPage/TranslationsDialog.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/Data.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/Message.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/console/ModalDialogs.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CTranslationSteps : public CTxTranslationsObserver {
public:
    CTranslationSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    void Update(int action, CBaseTxTranslation*, int, int) override
    {
        if (action == 3)
            ++m_deleted;
    }

    bool Step(const std::vector<std::string>& a)
    {
        if (a[0].rfind("tx", 0) != 0)
            return false;
        if (!m_observing && m_comm != nullptr) {
            m_comm->GetData()->CTxTranslationsSubject::AddObserver(this);
            m_observing = true;
        }
        if (a[0] == "txshow") {
            QTimer::singleShot(0, [] {
                CDialogLib::Instance()->ShowTranslations();
                ScriptJournal("tx closed");
            });
            m_script.WaitFor([] { return List() != nullptr && List()->isVisible(); });
        } else if (a[0] == "txcommand") {
            const unsigned command = static_cast<unsigned>(std::stoul(a[1]));
            // Until the dialog it opens is shown or the command has returned.
            CTranslationsDialog* list = List();
            m_script.WaitFor(PostCommand(list, [list, command] { list->OnCommand(command); }));
        } else if (a[0] == "txfile") {
            m_script.WaitFor([path = a[1], filter = std::stoi(a[2])] { return AnswerFileDialog(path, filter); });
        } else if (a[0] == "txeditor") {
            m_script.WaitFor([] { return Editor() != nullptr && Editor()->isVisible(); });
        } else if (a[0] == "txfill") {
            const auto text = [](const std::string& t) { return QString::fromStdString(t == "-" ? "" : t); };
            Editor()->GetDlgItem<QLineEdit>(CTranslationDialog::kTransponderId)->setText(text(a[1]));
            Editor()->GetDlgItem<QLineEdit>(CTranslationDialog::kShortNumberId)->setText(text(a[2]));
        } else if (a[0] == "txok" || a[0] == "txnext" || a[0] == "txcancel") {
            const int id = a[0] == "txok" ? IDOK : a[0] == "txnext" ? CTranslationDialog::kNextId : IDCANCEL;
            QPointer<CTranslationDialog> editor = Editor();
            const std::string transponder =
                editor->GetDlgItem<QLineEdit>(CTranslationDialog::kTransponderId)->text().toStdString();
            const std::string shortNumber =
                editor->GetDlgItem<QLineEdit>(CTranslationDialog::kShortNumberId)->text().toStdString();
            // Posted, as the editor's loop has to end before the command that opened it goes on;
            // until then. After an OK that closed the editor, until the store holds what it saved
            // and the list shows it as its one row of that short number: the list's rows come again
            // with the server's answer (an edited transponder is a new row, the old one goes
            // after), and a selection made before is gone.
            m_script.WaitFor([this, clicked = PostClick(editor->GetDlgItem<QPushButton>(id)), ok = id == IDOK, editor,
                              transponder, shortNumber] {
                if (!clicked())
                    return false;
                CTranslationsDialog* list = List();
                if (!ok || (editor != nullptr && editor->isVisible()) || list == nullptr)
                    return true;
                bool stored = false;
                for (CBaseTxTranslation* t = m_comm->GetFirstTxTranslation(); t != nullptr;
                     t = m_comm->GetNextTxTranslation())
                    stored = stored || (t->m_text == shortNumber && std::to_string(t->m_id) == transponder);
                int rows = 0;
                bool shown = false;
                for (int i = 0; i < list->GetList()->GetItemCount(); ++i)
                    if (list->GetList()->GetItemTextUTF8(i, 0) == shortNumber) {
                        ++rows;
                        shown = list->GetList()->GetItemTextUTF8(i, 1) == transponder;
                    }
                return stored && rows == 1 && shown;
            });
        } else if (a[0] == "txselect") {
            CRMListCtrl* list = List()->GetList();
            for (int i = 0; i < list->GetItemCount(); ++i) {
                const std::string shortNumber = list->GetItemTextUTF8(i, 0);
                const bool chosen = std::find(a.begin() + 1, a.end(), shortNumber) != a.end();
                list->SetItemState(i, chosen ? LVIS_SELECTED : 0, LVIS_SELECTED);
            }
        } else if (a[0] == "txrows") {
            CRMListCtrl* list = List()->GetList();
            std::string rows;
            for (int i = 0; i < list->GetItemCount(); ++i)
                rows += (i == 0 ? "" : "|") + list->GetItemTextUTF8(i, 0) + "=" + list->GetItemTextUTF8(i, 1);
            ScriptJournal("txrows " + rows);
        } else if (a[0] == "txmenu") {
            CZTLMenu menu;
            List()->BuildContextMenu(menu);
            std::string states;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                states += (menu.GetItem(i)->m_nFlags & MF_GRAYED) != 0 ? "0" : "1";
            ScriptJournal("txmenu " + states);
        } else if (a[0] == "txstore") {
            std::string store;
            for (CBaseTxTranslation* t = m_comm->GetFirstTxTranslation(); t != nullptr;
                 t = m_comm->GetNextTxTranslation())
                store += " " + t->m_text + "=" + std::to_string(t->m_id);
            ScriptJournal("txstore" + store);
        } else if (a[0] == "txwait") {
            m_script.WaitFor([this, count = std::stoi(a[1])] {
                int held = 0;
                for (CBaseTxTranslation* t = m_comm->GetFirstTxTranslation(); t != nullptr;
                     t = m_comm->GetNextTxTranslation())
                    ++held;
                return held == count;
            });
        } else if (a[0] == "txdeleted") {
            ScriptJournal("txdeleted " + std::to_string(m_deleted));
        } else if (a[0] == "txenabled") {
            ScriptJournal(std::string("txenabled ") + (List()->isEnabled() ? "1" : "0"));
        } else if (a[0] == "txwaitenabled") {
            // The window gives up on module 3's answer after 10 s of its own.
            m_script.WaitFor([] { return List()->isEnabled(); }, std::chrono::seconds(30));
        } else if (a[0] == "txshot" || a[0] == "txeditshot") {
            QWidget* shown = a[0] == "txshot" ? static_cast<QWidget*>(List()) : Editor();
            if (const char* folder = std::getenv("RAVELO_TEST_SHOTS"); folder != nullptr && shown != nullptr)
                shown->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "txdmbound") {
            m_script.WaitFor([] { return CDialogLib::Instance()->GetDMComm()->IsBound(); });
        } else if (a[0] == "txn6") {
            std::string pairs;
            for (const auto& [transponder, number] : List()->N6Translations())
                pairs += (pairs.empty() ? "" : " ") + std::to_string(transponder) + "=" + std::to_string(number);
            ScriptJournal("txn6 " + pairs);
        } else if (a[0] == "txanswer") {
            CDMComm* dm = CDialogLib::Instance()->GetDMComm();
            CMessage answer(DM_TRANSLATIONS_WRITTEN, 0x38, 0, 0);
            answer.SetSource(DECODER_MANAGER_MODULE, dm->GetBoundKernel(), dm->GetBoundComputer());
            answer.Write(static_cast<uint32_t>(std::stoul(a[1])));
            answer.Rewind();
            dm->OnMessage(answer);
        } else if (a[0] == "txclose") {
            m_script.WaitFor(PostClick(List()->GetDlgItem<QPushButton>(IDCANCEL)));
        } else {
            return false;
        }
        return true;
    }

private:
    static CTranslationsDialog* List() { return OpenModal<CTranslationsDialog>(); }
    static CTranslationDialog* Editor() { return OpenModal<CTranslationDialog>(); }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    bool m_observing = false;
    int m_deleted = 0;
};

}  // namespace ravelo::test
