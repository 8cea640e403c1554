/*
 * Copies groups between events as a chain driven by notifications. The first two pages fill one
 * shared CCopyGroupItem with the source event, the ticked groups and the options, and entering the
 * last page starts it. The item commits one group, waits until the event observer reports it, then
 * sends its competitors and runs and moves on to the next group. The run observer matches arriving
 * runs to their sources, and the id map built on the way lets the merges be rewritten at the end.
 * Every page works on that item through its context pointer.
 */
#include "Libraries/RegistrationPage/CopyGroupWizardDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>

#include "Libraries/RegistrationPage/GroupWizardDialog.h"
#include "Libraries/RegistrationPage/RunDialog.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/Profile.h"
#include "console/resources/Resources.h"
#include "console/widgets/RMEventComboBox.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Marks this wizard's commits among the additions the server reports.
constexpr int kContextTag = 0x43475a44;

// Takes the local time of day off a time stamp. A time of 14:30:15 loses 14 * 3600 + 30 * 60 + 15
// = 52215 seconds. The result is signed and 64 bits wide, so that the caller can subtract two of
// them and test the range afterwards.
int64_t LocalMidnight(uint32_t seconds)
{
    const std::time_t at = seconds;
    std::tm local{};
    localtime_r(&at, &local);
    return static_cast<int64_t>(seconds) - local.tm_hour * 3600 - local.tm_min * 60 - local.tm_sec;
}

// The builders give a control an id only where the page looks it up again with GetDlgItem; plain
// labels take -1.
void BuildGeneral(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Select_an_Event_to_Copy_From:"));
    column->addWidget(DialogControl<CRMEventComboBox>(d, CCopyGroupGeneralPage::kEventId));
    column->addStretch(1);
}

void BuildSelect(CZTLDialog& d)
{
    using P = CCopyGroupSelectPage;
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Select_Groups_to_Copy"));
    auto* list = DialogControl<QTreeWidget>(d, P::kListId);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QString::fromStdString(RunPageText("lgLabel_Name"))});
    column->addWidget(list, 1);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Options"));
    column->addWidget(DialogControl<QCheckBox>(d, P::kCompetitorsId, "lgButton_Copy_Competitors"));
    column->addWidget(DialogControl<QCheckBox>(d, P::kResetId, "lgButton_ResetTxDuringCopy"));
    column->addWidget(DialogControl<QCheckBox>(d, P::kMergesId, "lgView_Merges"));
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* text = DialogControl<CUTF8Static>(d, -1, "lgLabel_Groups_Succesfully_copied");
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
}

// The comma expression runs the three registrations while this file's static objects are
// initialised, and its value is just the last operand, true.
const bool kRegistered = (RegisterDialogTemplate(CCopyGroupGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CCopyGroupSelectPage::kTemplateId, BuildSelect),
                          RegisterDialogTemplate(CCopyGroupFinishPage::kTemplateId, BuildFinish), true);

}  // namespace

// --- The item -----------------------------------------------------------------------------------

CCopyGroupItem::~CCopyGroupItem()
{
    // Linked observers are raw pointers held elsewhere, so the item has to leave both lists before
    // it goes. The unlink does not ask whether Start has ever linked them.
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        UnlinkObserver(static_cast<CEventsObserver*>(this), m_pRMComm->GetData());
        UnlinkObserver(static_cast<CRunsObserver*>(this), m_pRMComm->GetData());
    }
}

void CCopyGroupItem::AddGroup(uint32_t groupId) { m_queue.push_back(groupId); }

void CCopyGroupItem::Start()
{
    // Entering the finish page again does not send the groups twice. The observers are linked
    // before the first commit, because the chain continues only from the notification that answers
    // it.
    if (m_started || m_pRMComm == nullptr)
        return;
    m_started = true;
    LinkObserver(static_cast<CEventsObserver*>(this), m_pRMComm->GetData());
    LinkObserver(static_cast<CRunsObserver*>(this), m_pRMComm->GetData());
    CopyNextGroup();
}

void CCopyGroupItem::CopyNextGroup()
{
    // Sends at most one group per call; Update calls again once the copy is in. An id whose group
    // no longer exists is dropped and the next one is tried.
    while (!m_queue.empty()) {
        const uint32_t id = m_queue.front();
        m_queue.erase(m_queue.begin());
        CBaseEvent* source = m_pRMComm->GetEvent(id);
        if (source == nullptr)
            continue;
        CModifyEvent* group = m_pRMComm->NewEvent();
        if (group == nullptr)
            return;
        // The assignment takes over the whole source record, its id and parent included, so the id
        // NewEvent gave is saved first and put back. The parent becomes the target event, and the
        // track is the target's when that event is found.
        const uint32_t newId = group->m_id;
        *group = *source;
        group->m_id = newId;
        group->m_parentId = m_targetEventId;
        if (CBaseEvent* target = m_pRMComm->GetEvent(m_targetEventId))
            group->m_trackId = target->m_trackId;
        m_current = id;
        // The source group's competitors are loaded while the copy travels.
        m_competitors.AttachSubject(source);
        // The context is stored before the commit goes out, so that Update can compare against it
        // however soon the answer comes.
        m_groupContext = NewCommitContext();
        m_pRMComm->Commit(kContextTag, m_groupContext);
        return;
    }
}

// Handles the arrival of the group that was sent last. The name test holds because the copy took
// the source's name unchanged. The order of the steps matters: competitors, runs and merges all
// read m_current as the source group, so it is reset only after them, and CopyNextGroup then sets
// it anew.
void CCopyGroupItem::Update(int action, CBaseEvent* event, int value1, int value2)
{
    if (action != 1 || m_current == kNone || event == nullptr)
        return;
    CBaseEvent* source = m_pRMComm->GetEvent(m_current);
    if (value1 != kContextTag || value2 != m_groupContext || source == nullptr || event->GetName() != source->GetName())
        return;
    // Groups and runs share this one map from source id to copy id; the merges later look up both
    // kinds in it.
    m_idMap[m_current] = event->m_id;
    // New competitors of a group go through its container, which exists while it is observed.
    m_competitors.AttachSubject(event);
    if (m_copyCompetitors)
        if (CBaseCompetitorContainer* competitors = source->GetCompetitorContainer()) {
            // Hidden competitors stay behind. With the reset option a copy gives up its
            // transponders and its list of drivers as well.
            for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
                if (c->IsHidden())
                    continue;
                CModifyCompetitor* copy = m_pRMComm->NewCompetitor(event->m_id);
                if (copy == nullptr)
                    continue;
                copy->CopyFrom(*c, !m_resetTransponders);
                if (m_resetTransponders) {
                    copy->ClearTransponders();
                    copy->m_drivers.clear();
                }
            }
            // No tag or context here, since nothing waits for the competitors' arrival: IsDone
            // counts groups and runs only.
            m_pRMComm->Commit(0, 0);
        }
    m_competitors.DetachSubject(event);
    CopyRuns(*event);
    CollectMerges();
    m_competitors.DetachSubject(source);
    m_current = kNone;
    CopyNextGroup();
    // Needed here as well as in the run handler. When the last group has no runs, no run
    // notification follows that could set off the merges; when runs are still pending, the call
    // returns at once.
    CopyMergesWhenDone();
}

// Only notes the ids of the current group's merges, each once. They can't be copied yet, because
// the copies of their runs have no ids until they arrive.
void CCopyGroupItem::CollectMerges()
{
    for (CBaseMerge* merge = m_pRMComm->GetFirstMerge(); merge != nullptr; merge = m_pRMComm->GetNextMerge())
        if (merge->m_eventId == m_current && !merge->IsDeleted() &&
            std::find(m_merges.begin(), m_merges.end(), merge->m_id) == m_merges.end())
            m_merges.push_back(merge->m_id);
}

// Only once every group and every run copy is in, so that a merge over runs of two copied groups
// finds both.
void CCopyGroupItem::CopyMergesWhenDone()
{
    if (!IsDone() || !m_copyMerges || m_merges.empty())
        return;
    m_report.clear();
    for (uint32_t mergeId : m_merges) {
        CBaseMerge* merge = m_pRMComm->GetMerge(mergeId);
        const uint32_t group = merge != nullptr ? merge->m_eventId : kNone;
        CMergeDefinition definition;
        definition.SetComm(m_pRMComm);
        definition.Load(mergeId, CMergeDefinition::kNoId);
        // A merge is copied only if it has members, its group was copied and each member is a run
        // with a known copy; a member that is itself a merge rules it out. With the map 5 to 21
        // and 6 to 22, a merge of runs 5 and 6 becomes one of 21 and 22, while a merge of 5 and 7
        // goes into the report by name.
        bool mapped = definition.GetItemCount() > 0 && m_idMap.count(group) != 0;
        for (int i = 0; mapped && i < definition.GetItemCount(); ++i) {
            const uint32_t id = definition.GetItemAt(i)->m_id;
            mapped = (id & CMergeDefinition::kMergeIdBit) == 0 && m_idMap.count(id) != 0;
        }
        if (!mapped) {
            m_report += definition.m_name + "\r\n";
            continue;
        }
        for (int i = 0; i < definition.GetItemCount(); ++i)
            definition.GetItemAt(i)->m_id = m_idMap[definition.GetItemAt(i)->m_id];
        // The loaded definition still names the source merge. Clearing its id and moving it to the
        // copied group detaches it from that merge before the commit.
        definition.m_mergeId = CMergeDefinition::kNoId;
        definition.m_eventId = m_idMap[group];
        definition.Commit(0, 0);
    }
    // Emptying the list makes any later call return early, so no merge is copied twice.
    m_merges.clear();
}

// Sends copies of the current group's runs in one commit. The runs are gathered first, so that the
// walk with GetFirstRun and GetNextRun is over before NewRun adds to the data.
void CCopyGroupItem::CopyRuns(CBaseEvent& newGroup)
{
    CBaseEvent* sourceEvent = m_pRMComm->GetEvent(m_sourceEventId);
    CBaseEvent* targetEvent = m_pRMComm->GetEvent(m_targetEventId);
    std::vector<CBaseRun*> runs;
    for (CBaseRun* run = m_pRMComm->GetFirstRun(); run != nullptr; run = m_pRMComm->GetNextRun())
        if (run->m_eventId == m_current && !run->IsDeleted())
            runs.push_back(run);
    if (runs.empty())
        return;
    for (CBaseRun* run : runs) {
        CModifyRun* copy = m_pRMComm->NewRun();
        if (copy == nullptr)
            continue;
        copy->CopySettingsFrom(*run);
        copy->m_eventId = newGroup.m_id;
        if (sourceEvent != nullptr && targetEvent != nullptr) {
            // Keeps the run's distance from the midnight of its event's first day. With a source
            // event starting on 1 May at 09:00 and a target starting on 8 May at 14:00, a run on 1
            // May at 10:30 moves to 8 May at 10:30; the events' own start hours play no part. A
            // result that does not fit 32 unsigned bits is not set.
            const int64_t moved = LocalMidnight(targetEvent->m_startDate) +
                                  (run->GetDateTime() - LocalMidnight(sourceEvent->m_startDate));
            if (moved >= 0 && moved <= 0xFFFFFFFFLL)
                copy->SetDateTime(static_cast<uint32_t>(moved));
        }
        // The copy starts with an empty parameter set, and of the source's parameters only the
        // points scheme is carried over, if there is one.
        copy->GetParameters() = CParameters();
        std::string scheme;
        if (run->GetParameter("PointsScheme", scheme))
            copy->GetParameters().SetString("PointsScheme", scheme);
        // Queued only for copies really made, in the order they are sent; the arrival handler
        // relies on that order to tell the copies apart.
        m_pendingRuns.push_back(run->m_id);
    }
    m_runContext = NewCommitContext();
    m_pRMComm->Commit(kContextTag, m_runContext);
}

void CCopyGroupItem::Update(int action, CBaseRun* run, int value1, int value2)
{
    // The copies of one group's runs arrive in the order they were sent, under their commit's context.
    if (action != 1 || run == nullptr || m_pendingRuns.empty() || value1 != kContextTag || value2 != m_runContext)
        return;
    // The oldest pending source belongs to the run that has just arrived. With 5 and 6 pending,
    // the arrivals 21 and 22 give 5 to 21 and 6 to 22. The last arrival empties the queue and so
    // releases the merges.
    m_idMap[m_pendingRuns.front()] = run->m_id;
    m_pendingRuns.erase(m_pendingRuns.begin());
    CopyMergesWhenDone();
}

// --- Pages ----------------------------------------------------------------------------------------

CCopyGroupGeneralPage::CCopyGroupGeneralPage(CRMComm* comm, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm)
{
    (void)kRegistered;
}

bool CCopyGroupGeneralPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    GetDlgItem<CRMEventComboBox>(kEventId)->Init(m_pRMComm);
    return true;
}

// Proposes the entry at index 1 when nothing is chosen yet, and keeps a choice made earlier when
// the operator comes back to the page.
void CCopyGroupGeneralPage::Activate(bool active)
{
    auto* events = GetDlgItem<CRMEventComboBox>(kEventId);
    if (active && events->GetCurSel() < 0 && events->count() > 1)
        events->SetCurSel(1);
}

bool CCopyGroupGeneralPage::CanGoNext()
{
    auto* events = GetDlgItem<CRMEventComboBox>(kEventId);
    const int at = events->GetCurSel();
    // An entry with data -1 stands for no event; cast to an unsigned id it would equal kNone.
    return at >= 0 && events->GetItemData(at) != -1;
}

bool CCopyGroupGeneralPage::Validate()
{
    if (!CanGoNext())
        return false;
    auto* events = GetDlgItem<CRMEventComboBox>(kEventId);
    static_cast<CCopyGroupItem*>(m_pContext)->m_sourceEventId =
        static_cast<uint32_t>(events->GetItemData(events->GetCurSel()));
    return true;
}

std::string CCopyGroupGeneralPage::GetTitle() { return RunPageText("lgLabel_Copy_Group_General"); }
std::string CCopyGroupGeneralPage::GetSubtitle() { return RunPageText("lgLabel_Copy_Group_General_Special"); }

CCopyGroupSelectPage::CCopyGroupSelectPage(CRMComm* comm, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm)
{
}

// Writes the boxes however the wizard ends, cancelling included. A page whose controls were never
// created finds no box and leaves the profile alone. Don't use the context here: a page deleted as
// the wizard's child goes after the wizard's own members, the item among them.
CCopyGroupSelectPage::~CCopyGroupSelectPage()
{
    // The boxes open next time as they are left now.
    if (auto* box = GetDlgItem<QCheckBox>(kCompetitorsId)) {
        AppProfile().WriteProfileInt("Registration", "CopyCompetitors", box->isChecked() ? 1 : 0);
        AppProfile().WriteProfileInt("Registration", "ResetTransponder",
                                     GetDlgItem<QCheckBox>(kResetId)->isChecked() ? 1 : 0);
        AppProfile().WriteProfileInt("Registration", "CopyMerges",
                                     GetDlgItem<QCheckBox>(kMergesId)->isChecked() ? 1 : 0);
    }
}

bool CCopyGroupSelectPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* competitors = GetDlgItem<QCheckBox>(kCompetitorsId);
    auto* reset = GetDlgItem<QCheckBox>(kResetId);
    competitors->setChecked(AppProfile().GetProfileInt("Registration", "CopyCompetitors", 0) != 0);
    reset->setChecked(AppProfile().GetProfileInt("Registration", "ResetTransponder", 0) != 0);
    GetDlgItem<QCheckBox>(kMergesId)->setChecked(AppProfile().GetProfileInt("Registration", "CopyMerges", 0) != 0);
    // Set once by hand, since the stored state was applied before the signal is connected. From
    // then on the reset box follows the competitors box.
    reset->setEnabled(competitors->isChecked());
    QObject::connect(competitors, &QCheckBox::toggled, reset, &QWidget::setEnabled);
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    list->header()->resizeSection(0, 250);
    QObject::connect(list, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* row) {
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    return true;
}

// Refills the list on every entry, because the operator may have gone back and chosen another
// source event. Ticks set earlier are lost with the old rows.
void CCopyGroupSelectPage::Activate(bool active)
{
    if (!active)
        return;
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    list->clear();
    const uint32_t source = static_cast<CCopyGroupItem*>(m_pContext)->m_sourceEventId;
    for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent()) {
        if (e->m_parentId != source || e->IsDeleted())
            continue;
        auto* row = new QTreeWidgetItem(list, {QString::fromStdString(e->GetName())});
        // Validate reads the group's id back from this role, so rows need no lookup by name, which
        // two groups could share.
        row->setData(0, Qt::UserRole, e->m_id);
        row->setCheckState(0, Qt::Unchecked);
    }
}

bool CCopyGroupSelectPage::CanGoNext()
{
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    return false;
}

bool CCopyGroupSelectPage::Validate()
{
    auto& item = *static_cast<CCopyGroupItem*>(m_pContext);
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            item.AddGroup(list->topLevelItem(i)->data(0, Qt::UserRole).toUInt());
    // A reset box that is greyed but still ticked is passed on as ticked; it has no effect, as the
    // item reads it only while copying competitors.
    item.m_copyCompetitors = GetDlgItem<QCheckBox>(kCompetitorsId)->isChecked();
    item.m_resetTransponders = GetDlgItem<QCheckBox>(kResetId)->isChecked();
    item.m_copyMerges = GetDlgItem<QCheckBox>(kMergesId)->isChecked();
    return true;
}

std::string CCopyGroupSelectPage::GetTitle() { return RunPageText("lgLabel_Copy_Group_Select"); }
std::string CCopyGroupSelectPage::GetSubtitle() { return RunPageText("lgLabel_Copy_Group_Select_Special"); }

CCopyGroupFinishPage::CCopyGroupFinishPage(QWidget* parent) : CZTLWizardPageCallback(kTemplateId, parent) {}

void CCopyGroupFinishPage::Activate(bool active)
{
    if (active)
        static_cast<CCopyGroupItem*>(m_pContext)->Start();
}

bool CCopyGroupFinishPage::CanGoNext() { return static_cast<CCopyGroupItem*>(m_pContext)->IsDone(); }

// The report is complete by now, because the call that finishes the last group or run also handles
// the merges before it returns. Merges left out are only named to the operator; they do not keep
// the wizard open.
bool CCopyGroupFinishPage::Validate()
{
    const auto& item = *static_cast<CCopyGroupItem*>(m_pContext);
    if (!item.IsDone())
        return false;
    const std::string& report = item.GetReport();
    if (!report.empty())
        platform::ShowMessageBox(this, RunPageText("lgMsgGeneral_Copy_Merges_Error") + "\r\n\r\n" + report,
                                 RunPageText("lgTitle_Copy_Merge_Error"), MB_OK | MB_ICONINFORMATION);
    return true;
}

std::string CCopyGroupFinishPage::GetTitle() { return RunPageText("lgLabel_Copy_Group_Finish"); }
std::string CCopyGroupFinishPage::GetSubtitle() { return RunPageText("lgLabel_Copy_Group_Finish_Special"); }

// --- The wizard -----------------------------------------------------------------------------------

CCopyGroupWizardDialog::CCopyGroupWizardDialog(QWidget* parent) : CZTLWizardDialog(parent) {}

// Takes the comm pointer as it is at this moment, for the item and for the pages, so SetComm has
// to be called on the wizard before its pages are created.
void CCopyGroupWizardDialog::CreatePages()
{
    m_item.SetComm(m_pRMComm);
    SetWindowTextUTF8(RunPageText("lgTitle_Copy_Group_Wizard").c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11163)));
    CZTLWizardPageCallback* pages[] = {new CCopyGroupGeneralPage(m_pRMComm, this),
                                       new CCopyGroupSelectPage(m_pRMComm, this), new CCopyGroupFinishPage(this)};
    for (CZTLWizardPageCallback* page : pages) {
        // All pages get the same item, which is how the choices of one page reach the next.
        page->SetContext(&m_item);
        page->Create();
        AddPage(page);
    }
}

}  // namespace ravelo
