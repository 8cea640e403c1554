/*
 * Puts competitors into a group or run as pending changes, asking the operator where the target
 * already holds the registration. AddDatabaseCompetitors drives a whole batch: it makes sure a
 * run's group is loaded, passes each competitor to Add, copies it to the group too and commits
 * once at the end. Add calls Ask on a duplicate, and m_answer carries a lasting answer from one
 * competitor to the next. Questions and waiting process events, so pointers obtained from the
 * client must be looked up again afterwards.
 */
#include "Libraries/RegistrationPage/CompetitorDrop.h"

#include <algorithm>
#include <string>

#include "framework/data/BaseRun.h"
#include "framework/data/Event.h"

#include "Libraries/RegistrationPage/QuestionDialog.h"
#include "console/controls/EventWait.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Observed while a drop copies into the group, so that the client holds its competitors.
struct SGroupHolder : CCompetitorsObserver {};

// Long enough for a busy server's answer to the group's subscription.
constexpr int kGroupWaitMs = 10000;

// An id that is gone or isn't a Cevent counts as not held, and so does a competitor container that
// exists but has not finished loading.
bool HoldsCompetitors(CRMComm& comm, uint32_t group)
{
    auto* event = dynamic_cast<Cevent*>(comm.GetEvent(group));
    return event != nullptr && event->GetCompetitors() != nullptr && event->GetCompetitors()->IsLoaded();
}

}  // namespace

// Positions 3, 7 and 5 give 8; a run without competitors leaves highest at 0 and gives 1.
uint32_t NextStartPosition(CRMComm& comm, uint32_t run)
{
    uint32_t highest = 0;
    for (CBaseCompetitor* c = comm.GetFirstCompetitor(run); c != nullptr; c = comm.GetNextCompetitor(run))
        highest = std::max<uint32_t>(highest, c->m_startPosition);
    return highest + 1;
}

bool CCompetitorDrop::IsRun() const { return (m_target & CRMComm::kEventBit) == 0; }

// Yes and No count for this competitor alone and leave m_answer as it was. The answers for all are
// stored and returned at the top next time without a dialog; Cancel is stored so that IsCancelled
// can tell the caller to stop.
int CCompetitorDrop::Ask(const CBaseCompetitor& dropped)
{
    if (m_answer == kNoToAll || m_answer == kYesToAll)
        return m_answer;
    const bool run = IsRun() && m_style != EStyle::kDatabase;
    const std::string caption =
        g_pLanguages->Translate(run ? "lgMsgError_Add_Comp_This_Run" : "lgMsgError_Add_Comp_This_Group");
    const std::string question =
        g_pLanguages->Translate("lgLabel_Car") + " [" + dropped.m_number + " " + dropped.m_name + "] " +
        g_pLanguages->Translate(run ? "lgMsgGeneral_AlreadyInThisRunUpdate" : "lgMsgGeneral_AlreadyInThisGroupUpdate");
    CQuestionDialog dialog(m_parent);
    dialog.SetTexts(question, caption);
    dialog.DoModal();
    const int answer = dialog.GetAnswer();
    if (answer == kYesToAll || answer == kNoToAll || answer == kCancel)
        m_answer = answer;
    if (answer == kCancel && m_style == EStyle::kTree) {
        const std::string aborted = g_pLanguages->Translate("lgMsgGeneral_Import_Aborted");
        platform::ShowMessageBox(m_parent, aborted, aborted, MB_OK | MB_ICONINFORMATION);
    }
    return answer;
}

// Prepares the change but does not commit it. The created flag is written only on success, so the
// caller should set it to false beforehand.
CModifyCompetitor* CCompetitorDrop::Add(const CBaseCompetitor& held, bool* created)
{
    // A copy: the question lets the link go meanwhile, and the competitors with it.
    const CBaseCompetitor dropped = held;
    CBaseCompetitor* existing = m_comm.FindCompetitorByRegistration(m_target, dropped.m_registration);
    if (existing != nullptr) {
        const int answer = Ask(dropped);
        if (answer != kYes && answer != kYesToAll)
            return nullptr;
        // The first pointer may have died while the dialog was open. If the target no longer holds
        // the registration, the competitor is skipped rather than added as new, because the
        // operator agreed to an update.
        existing = m_comm.FindCompetitorByRegistration(m_target, dropped.m_registration);
        if (existing == nullptr)
            return nullptr;
    }
    const CBaseCompetitor* holder = m_comm.FindCompetitorSharingTransponder(m_target, dropped);
    // Dropping registration "A" is refused when the transponder belongs to "B". A holder that is
    // "A" itself is the competitor being updated, and a holder without a registration does not
    // block the drop.
    if (holder != nullptr && !holder->m_registration.empty() && holder->m_registration != dropped.m_registration) {
        // The list words the refusal for a group, runs included, and leaves the number out.
        const bool run = IsRun() && m_style == EStyle::kTree;
        std::string text = g_pLanguages->Translate("lgLabel_Transponder");
        if (m_style == EStyle::kTree) {
            char number[32];
            FormatTransponderNumber(number, sizeof number, holder->GetTransponder(0));
            text += std::string(" ") + number;
        }
        text += " [" + holder->m_number + " " + holder->m_name + "] " +
                g_pLanguages->Translate(run ? "lgMsgGeneral_AlreadyInThisRun" : "lgMsgGeneral_AlreadyInThisGroup");
        platform::ShowMessageBox(
            m_parent, text,
            g_pLanguages->Translate(run ? "lgMsgError_Add_Comp_This_Run" : "lgMsgError_Add_Comp_This_Group"),
            MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    CModifyCompetitor* change =
        existing != nullptr ? m_comm.ModifyCompetitor(m_target, existing->m_id) : m_comm.NewCompetitor(m_target);
    if (change == nullptr)
        return nullptr;
    change->CopyFrom(dropped, true);
    if (created != nullptr)
        *created = existing == nullptr;
    return change;
}

void CCompetitorDrop::AddDatabaseCompetitors(CRMComm& comm, uint32_t target, const std::vector<uint32_t>& keys,
                                             QWidget* parent, EStyle style)
{
    if (keys.empty())
        return;
    if (target == kNoTarget) {
        platform::ShowMessageBox(parent, g_pLanguages->Translate("lgMsgGeneral_CannotAddCompetitorToEvent"),
                                 g_pLanguages->Translate("lgMsgError_Add_Comp"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const bool numbered = style != EStyle::kDatabase;
    // Read once and counted up locally, so several additions waiting for the same commit get
    // different numbers: with 12 as the highest, new competitors receive 13, 14 and so on.
    auto nextPosition = static_cast<uint16_t>(NextStartPosition(comm, target));
    const CBaseRun* run = (target & CRMComm::kEventBit) == 0 ? comm.GetRun(target) : nullptr;
    auto* group = run != nullptr ? dynamic_cast<Cevent*>(comm.GetEvent(run->m_eventId)) : nullptr;
    // Declared outside the block below so that the observer lives through the loop and the commit,
    // not just through the wait.
    SGroupHolder holder;
    if (group != nullptr) {
        // The wait processes events and the group may vanish meanwhile, so the condition works
        // with the id and not the pointer. The wait also ends when the group is gone, which is why
        // loading is checked once more before going on.
        const uint32_t groupId = group->m_id;
        group->AddObserver(static_cast<CCompetitorsObserver*>(&holder));
        // Without the group's competitors every registration would look new to it.
        if (!WaitProcessingEvents(
                kGroupWaitMs, [&] { return HoldsCompetitors(comm, groupId) || comm.GetEvent(groupId) == nullptr; }) ||
            !HoldsCompetitors(comm, groupId))
            return;
    }
    CCompetitorDrop drop(comm, target, parent, style);
    for (uint32_t key : keys) {
        const CBaseCompetitor* dropped = comm.GetCompetitor(kDatabaseOwner, key);
        if (dropped == nullptr)
            continue;
        bool created = false;
        CModifyCompetitor* change = drop.Add(*dropped, &created);
        // Cancel ends the loop, not the function: the commit below still stores the competitors
        // added before it.
        if (drop.IsCancelled())
            break;
        // A question may have let the link go meanwhile: the competitor, run and group are
        // looked up again.
        dropped = comm.GetCompetitor(kDatabaseOwner, key);
        run = (target & CRMComm::kEventBit) == 0 ? comm.GetRun(target) : nullptr;
        group = run != nullptr ? dynamic_cast<Cevent*>(comm.GetEvent(run->m_eventId)) : nullptr;
        // For a group target run is null, so the competitor is finished here; the change Add
        // prepared still goes with the commit. Numbering and the copy to the group concern runs
        // only.
        if (change == nullptr || run == nullptr || dropped == nullptr)
            continue;
        if (created && numbered)
            change->m_startPosition = nextPosition++;
        // The group is searched by registration separately from the run, so a competitor new to
        // the run may update an existing one in the group.
        if (group != nullptr && HoldsCompetitors(comm, group->m_id)) {
            const CBaseCompetitor* member = comm.FindCompetitorByRegistration(group->m_id, dropped->m_registration);
            CModifyCompetitor* copy =
                member != nullptr ? comm.ModifyCompetitor(group->m_id, member->m_id) : comm.NewCompetitor(group->m_id);
            if (copy != nullptr)
                copy->CopyFrom(*dropped, true);
        }
    }
    comm.Commit(0, 0);
}

}  // namespace ravelo
