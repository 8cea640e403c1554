#pragma once
// The test console's steps for the group dialog, on the server's real data:
//
//   grshow G                        open the group dialog of G through the dialog library
//   grset ID TEXT|-|xN              a control's text ("-" empty, "x101" that many x's), typed as keys
//   grstate                         "gr open <0|1> header <text> name <text> description <text>"
//   grok | grcancel                 the buttons ("gr closed <code>" once it ends)
//   grdel G                         delete G as another console does
//   grshot NAME                     a screenshot of the dialog
//   grdump G                        "group <name> description=<text>" of the group with G's id

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "Libraries/RegistrationPage/GroupDialog.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/ModifyEvent.h"
#include "framework/views/RMComm.h"
#include "tests/support/PostedCommand.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo::test {

class CGroupDialogSteps {
public:
    CGroupDialogSteps(CScriptSteps& script, CRMComm*& comm) : m_script(script), m_comm(comm) {}

    bool Step(const std::vector<std::string>& a)
    {
        if (a[0] == "grshow") {
            m_groupId = Group(a[1]);
            QTimer::singleShot(0, [id = m_groupId] {
                CDialogLib::Instance()->EditGroup(id);
                ScriptJournal("gr closed");
            });
            m_script.WaitFor([] { return Dialog() != nullptr && Dialog()->isVisible(); });
        } else if (a[0] == "grset") {
            QWidget* control = Dialog()->GetDlgItem<QWidget>(std::stoi(a[1]));
            std::string text = a.size() > 2 ? a[2] : "-";
            if (text == "-")
                text.clear();
            else if (text.size() > 1 && text[0] == 'x' && std::isdigit(static_cast<unsigned char>(text[1])))
                text = std::string(std::stoul(text.substr(1)), 'x');
            // Cleared, then inserted as typing does, so that the edits' limits act.
            if (auto* line = dynamic_cast<QLineEdit*>(control)) {
                line->clear();
                line->insert(QString::fromStdString(text));
            } else {
                auto* edit = static_cast<QPlainTextEdit*>(control);
                edit->clear();
                edit->insertPlainText(QString::fromStdString(text));
            }
        } else if (a[0] == "grstate") {
            CGroupDialog* d = Dialog();
            if (d == nullptr) {
                ScriptJournal("gr open 0");
                return true;
            }
            ScriptJournal("gr open 1 header " +
                          GetControlText(d->GetDlgItem<QWidget>(CGroupDialog::kHeaderId)).toStdString() + " name " +
                          d->GetDlgItem<QLineEdit>(CGroupDialog::kNameId)->text().toStdString() + " description " +
                          d->GetDlgItem<QPlainTextEdit>(CGroupDialog::kDescriptionId)->toPlainText().toStdString());
        } else if (a[0] == "grok" || a[0] == "grcancel") {
            QPointer<CGroupDialog> shown = Dialog();
            const std::string name = shown->GetDlgItem<QLineEdit>(CGroupDialog::kNameId)->text().toStdString();
            const std::string description =
                shown->GetDlgItem<QPlainTextEdit>(CGroupDialog::kDescriptionId)->toPlainText().toStdString();
            const bool ok = a[0] == "grok";
            shown->GetDlgItem<QPushButton>(ok ? IDOK : IDCANCEL)->click();
            // Until the dialog has left its loop and, when OK closed it, the server's answer holds
            // what it sent (a later "grshow" finds the group by its new name).
            m_script.WaitFor([this, shown, ok, id = m_groupId, name, description] {
                if (!DialogLoopsEnded())
                    return false;
                if (!ok || (shown != nullptr && shown->isVisible()))
                    return true;
                const CBaseEvent* group = m_comm->GetEvent(id);
                return group == nullptr || group->IsDeleted() ||
                       (group->GetName() == name && group->m_description == description);
            });
        } else if (a[0] == "grdel") {
            const uint32_t id = Group(a[1]);
            CModifyEvent* change = m_comm->ModifyEvent(m_comm->GetEvent(id));
            change->m_flags |= CBaseEvent::kFlagDeleted;
            m_comm->Commit(0, 0);
            m_script.WaitFor(
                [this, id] { return m_comm->GetEvent(id) == nullptr || m_comm->GetEvent(id)->IsDeleted(); });
        } else if (a[0] == "grshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && Dialog() != nullptr)
                Dialog()->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "grdump") {
            // By name first, then the id the dialog was opened on (the name may have changed).
            const uint32_t id = Group(a[1]) != 0 ? Group(a[1]) : m_groupId;
            CBaseEvent* group = m_comm->GetEvent(id);
            ScriptJournal(group == nullptr ? "group none"
                                           : "group " + group->GetName() + " description=" + group->m_description);
        } else {
            return false;
        }
        return true;
    }

private:
    static CGroupDialog* Dialog()
    {
        for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
            if (auto* found = dynamic_cast<CGroupDialog*>(d))
                return found;
        return nullptr;
    }
    uint32_t Group(const std::string& name)
    {
        for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
            if (e->GetName() == name && !e->IsDeleted())
                return e->m_id;
        return 0;
    }

    CScriptSteps& m_script;
    CRMComm*& m_comm;
    uint32_t m_groupId = 0;
};

}  // namespace ravelo::test
