/*
 * Turns each console command into a request and hands it to the factory registered for that kind
 * of dialog. The public methods fill an SDialogRequest, Run looks up the factory and calls it, and
 * the result decides whether to loop, open a follow-up dialog or report OK. Car/driver requests
 * and penalty competitors gather in the library until their dialog takes them. Deletions work
 * without a factory: they ask first where a question is due, then look the record up again, flag
 * it and commit. The factories are shared by the whole process, while the queues and kept dialogs
 * belong to the one instance.
 */
#include "console/shell/DialogLib.h"

#include <algorithm>
#include <map>

#include <QCursor>
#include <QObject>

#include "console/controls/Profile.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/ConsoleWindow.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/Data.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Marks the absence of an id: the parent of a top-level event, the end of the parent chain, and
// the id sent to a dialog that is to make a new run, merge or translation.
constexpr uint32_t kNone = 0xFFFFFFFF;
// Bit 2 of a merge's flags: the merge has results.
constexpr uint8_t kMergeHasResults = 0x04;

// Shared: a dialog that registers factories while it runs keeps its own alive.
std::map<EDialogKind, std::shared_ptr<DialogFactory>>& Factories()
{
    // Built on first use, so a registration made during start-up finds the map ready whatever the
    // order of initialization.
    static std::map<EDialogKind, std::shared_ptr<DialogFactory>> factories;
    return factories;
}

CDialogLib*& InstancePointer()
{
    static CDialogLib* instance = nullptr;
    return instance;
}

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string TranslateWith(const char* key, const std::string& text)
{
    // Without a language table the key itself is shown with the text behind it, as in
    // "lgMsgGeneral_Delete_Merge Heat 1". The parentheses matter: two plain character pointers
    // cannot be added.
    return g_pLanguages != nullptr ? g_pLanguages->TranslateFormat(std::string_view(key), text) : key + (" " + text);
}

QWidget* MainWindow()
{
    IConsoleWindow* window = ConsoleMainWindow();
    return window != nullptr ? window->GetWindow() : nullptr;
}

}  // namespace

void RegisterDialogFactory(EDialogKind kind, DialogFactory factory)
{
    // Replacing or erasing an entry drops only the map's share of the factory; one that is running
    // is also held by Run.
    if (factory)
        Factories()[kind] = std::make_shared<DialogFactory>(std::move(factory));
    else
        Factories().erase(kind);
}

bool HasDialogFactory(EDialogKind kind) { return Factories().count(kind) != 0; }

// Returned by reference so that a caller can put another handler in place of the default one,
// which runs the menu at the cursor and blocks until it closes.
std::function<unsigned(CZTLMenu&)>& CDialogLib::PopupMenuHandler()
{
    static std::function<unsigned(CZTLMenu&)> handler = [](CZTLMenu& menu) -> unsigned {
        unsigned chosen = 0;
        auto previous = menu.OnCommand;
        // The menu's own handler is set aside while the choice is caught. It must be put back
        // before returning, because this one refers to a local variable. A menu closed without a
        // command leaves the result at 0.
        menu.OnCommand = [&chosen](unsigned command) { chosen = command; };
        menu.GetMenu()->exec(QCursor::pos());
        menu.OnCommand = previous;
        return chosen;
    };
    return handler;
}

CDialogLib::CDialogLib(CBaseModule* module, CRMComm* rmComm, CWFComm* wfComm, CDMComm* dmComm, CN6DataComm* n6Comm)
    : m_pModule(module), m_pRMComm(rmComm), m_pWFComm(wfComm), m_pDMComm(dmComm), m_pN6Comm(n6Comm)
{
}

CDialogLib::~CDialogLib() = default;

QObject* CDialogLib::GetKeptDialog(EDialogKind kind) const
{
    const auto found = m_keptDialogs.find(kind);
    return found != m_keptDialogs.end() ? found->second.get() : nullptr;
}

// Takes ownership and returns the plain pointer for use. A dialog already kept for this kind is
// destroyed by the assignment, so pointers to it must not be held across this call.
QObject* CDialogLib::KeepDialog(EDialogKind kind, std::unique_ptr<QObject> dialog)
{
    auto& slot = m_keptDialogs[kind];
    slot = std::move(dialog);
    return slot.get();
}

CDialogLib* CDialogLib::Create(CBaseModule* module, CRMComm* rmComm, CWFComm* wfComm, CDMComm* dmComm,
                               CN6DataComm* n6Comm)
{
    // The old instance goes first, together with its queues and kept dialogs; pointers from an
    // earlier Instance call are then no longer valid.
    Destroy();
    InstancePointer() = new CDialogLib(module, rmComm, wfComm, dmComm, n6Comm);
    return InstancePointer();
}

void CDialogLib::Destroy()
{
    CDialogLib* instance = InstancePointer();
    // Cleared before the delete, so that code run by the destructor gets null from Instance and
    // not an object half taken down.
    InstancePointer() = nullptr;
    delete instance;
}

CDialogLib* CDialogLib::Instance() { return InstancePointer(); }

// The single way to a dialog. A kind without a factory gives shown = false and leaves the code at
// its default of 2, which is not IDOK, so callers that test only the code also read it as not
// accepted.
SDialogResult CDialogLib::Run(SDialogRequest request)
{
    const auto found = Factories().find(request.kind);
    if (found == Factories().end()) {
        SDialogResult none;
        none.shown = false;
        return none;
    }
    // Set here for all kinds, so the methods that build requests need not think of it.
    request.wizardPicture = m_nWizardPicture;
    // This copy keeps the factory alive through the call even if the dialog registers another for
    // its own kind; the iterator may no longer be valid by then.
    const std::shared_ptr<DialogFactory> factory = found->second;
    return (*factory)(*this, request);
}

SDialogResult CDialogLib::Run(EDialogKind kind, uint32_t id, uint32_t id2)
{
    SDialogRequest request;
    request.kind = kind;
    request.id = id;
    request.id2 = id2;
    return Run(std::move(request));
}

// --- Car/driver and penalty dialogs ------------------------------------------------

void CDialogLib::Queue(int kind, uint32_t value1, uint32_t value2, const std::string& text)
{
    // On screen, the dialog has taken its queue: later requests are not remembered.
    if (m_bCarDriverOpen)
        return;
    // Repeated requests are kept, in the order they came. OpenCarDriverDialogForEvent(7, 12,
    // false) appends {1, 7, 12} with no text and shows nothing; the next dialog shown receives it.
    m_carDriverQueue.push_back({kind, value1, value2, text});
}

bool CDialogLib::ShowCarDriverDialog()
{
    // Checked before the queue is moved out, so that without a factory the requests stay queued
    // for a later call. A call made while the dialog is up is refused, which keeps it to one at a
    // time.
    if (m_bCarDriverOpen || !HasDialogFactory(EDialogKind::kCarDriver))
        return false;
    // The dialog takes the queue as it opens.
    SDialogRequest request;
    request.kind = EDialogKind::kCarDriver;
    request.carDriverQueue = std::move(m_carDriverQueue);
    // A vector that was moved from has no promised content, so it is emptied explicitly.
    m_carDriverQueue.clear();
    // Stays set for as long as Run is busy; Queue and this method both look at it when called from
    // inside the dialog.
    m_bCarDriverOpen = true;
    const SDialogResult result = Run(std::move(request));
    m_bCarDriverOpen = false;
    return result.code == IDOK;
}

bool CDialogLib::NewCompetitor(uint32_t ownerId, const std::string& startText)
{
    Queue(4, ownerId, 0, startText);
    return ShowCarDriverDialog();
}

bool CDialogLib::NewRunCompetitor(uint32_t runId, const std::string& startText)
{
    Queue(5, runId, 0, startText);
    return ShowCarDriverDialog();
}

bool CDialogLib::OpenCarDriverDialogForEvent(uint32_t eventId, uint32_t competitorId, bool show)
{
    // With show false the request is only queued and the answer is false. The merge and run
    // variants differ just in the kind number.
    Queue(1, eventId, competitorId);
    return show && ShowCarDriverDialog();
}

bool CDialogLib::OpenCarDriverDialogForMerge(uint32_t mergeId, uint32_t competitorId, bool show)
{
    Queue(0, mergeId, competitorId);
    return show && ShowCarDriverDialog();
}

bool CDialogLib::OpenCarDriverDialog(uint32_t runId, uint32_t competitorId, bool show)
{
    Queue(2, runId, competitorId);
    return show && ShowCarDriverDialog();
}

bool CDialogLib::ShowPenaltyDialog(uint32_t runId, uint32_t competitorId, bool show)
{
    // A competitor is listed once however often it is asked for, unlike the car/driver queue,
    // which keeps repeats.
    if (std::find(m_penaltyCompetitors.begin(), m_penaltyCompetitors.end(), competitorId) == m_penaltyCompetitors.end())
        m_penaltyCompetitors.push_back(competitorId);
    if (!show)
        return false;
    return ShowPenaltyDialogForRun(runId);
}

bool CDialogLib::ShowPenaltyDialogForRun(uint32_t runId)
{
    m_nPenaltyRun = runId;
    SDialogRequest request;
    request.kind = EDialogKind::kPenalty;
    request.id = runId;
    // Copied, not moved: if no dialog is shown the list has to survive for the next attempt.
    request.penaltyCompetitors = m_penaltyCompetitors;
    const SDialogResult result = Run(std::move(request));
    // A dialog that was shown uses up the list even when it was cancelled.
    if (result.shown)
        m_penaltyCompetitors.clear();
    return result.shown && result.code == IDOK;
}

void CDialogLib::ShowPenalties(uint32_t runId) { Run(EDialogKind::kPenalties, runId); }

void CDialogLib::ShowTotalTimePenalty(uint32_t runId, const std::vector<uint32_t>& competitors)
{
    SDialogRequest request;
    request.kind = EDialogKind::kTotalTimePenalty;
    request.id = runId;
    request.ids = competitors;
    Run(std::move(request));
}

void CDialogLib::ShowAnnouncements(uint32_t runId) { Run(EDialogKind::kAnnouncements, runId); }

bool CDialogLib::ShowClassDialog(const std::string& className, int mode, uint32_t ownerId, int classList)
{
    SDialogRequest request;
    request.kind = EDialogKind::kClass;
    request.text = className;
    request.mode = mode;
    request.id = ownerId;
    request.value = classList;
    const SDialogResult result = Run(std::move(request));
    return result.shown && result.code == IDOK;
}

bool CDialogLib::EditClass(const std::string& className, bool isNew, uint32_t ownerId, const CImageList* classImages)
{
    SDialogRequest request;
    request.kind = EDialogKind::kClass;
    request.text = className;
    request.mode = isNew ? 1 : 0;
    request.id = ownerId;
    request.object = classImages;
    const SDialogResult result = Run(std::move(request));
    return result.shown && result.code == IDOK;
}

// --- Events, groups and runs ----------------------------------------------------------

void CDialogLib::NewGroup(uint32_t parentEventId)
{
    // Each round starts a fresh wizard for the same parent event. Without a factory the result
    // does not ask for another round, so the loop ends after one pass.
    while (Run(EDialogKind::kGroupWizard, parentEventId).again) {
    }
}

void CDialogLib::EditGroup(uint32_t id)
{
    if (m_pRMComm->GetEvent(id) != nullptr)
        Run(EDialogKind::kGroup, id);
}

void CDialogLib::CopyGroup(uint32_t groupId) { Run(EDialogKind::kCopyGroupWizard, groupId); }

// Climbs from the active run's event through the parents and tells whether id is on the way. With
// the run in group 12 under event 5, both 12 and 5 give true, while 8 gives false once the chain
// ends at kNone. Without an active run nothing is held back.
bool CDialogLib::IsAncestorOfActiveRun(uint32_t id)
{
    CBaseRun* active = m_pRMComm->GetActiveRun();
    if (active == nullptr)
        return false;
    // A chain that loops is as good as one with a missing event: refused.
    int steps = 0;
    for (uint32_t at = active->GetEventId(); at != kNone; ++steps) {
        // The step limit ends a chain that runs in a circle, and answers true so that the deletion
        // is refused.
        if (at == id || steps > 10000)
            return true;
        CBaseEvent* event = m_pRMComm->GetEvent(at);
        if (event == nullptr)
            return true;
        at = event->m_parentId;
    }
    return false;
}

void CDialogLib::DeleteEventOrGroup(uint32_t id)
{
    CBaseEvent* event = m_pRMComm->GetEvent(id);
    if (event == nullptr)
        return;
    // Events and groups share one record type; only the missing parent tells an event apart, and
    // it picks the wording of the messages below.
    const bool isEvent = event->m_parentId == kNone;
    QWidget* owner = MainWindow();
    // Used before the question and again after it. It looks at the active run anew each time, and
    // tells the user when it refuses.
    const auto refused = [&] {
        if (!IsAncestorOfActiveRun(id))
            return false;
        platform::ShowMessageBox(
            owner, Translate(isEvent ? "lgMsgGeneral_Unable_to_Delete_Event" : "lgMsgGeneral_Unable_to_Delete_Group"),
            Translate("lgTitle_Unable_to_Delete"), MB_OK | MB_ICONWARNING);
        return true;
    };
    if (refused())
        return;
    // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
    const int answer = platform::ShowMessageBox(
        owner, TranslateWith(isEvent ? "lgMsgGeneral_Delete_Event" : "lgMsgGeneral_Delete_Group", event->GetName()),
        Translate(isEvent ? "lgTitle_Confirm_Event_Delete" : "lgTitle_Confirm_Group_Delete"),
        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES)
        return;
    // The question let the link go meanwhile, and the events with it; or another console started a
    // run of the event.
    event = m_pRMComm->GetEvent(id);
    if (event == nullptr || refused())
        return;
    // The walk below moves the event cursor: what it needs of the event is read first.
    const uint32_t trackId = event->m_trackId;
    bool trackShared = false;
    // The track goes only when no other undeleted record uses it. If 5 and 9 both have track 3,
    // deleting 5 finds 9 and track 3 stays. Groups count like events here, so a group's own event
    // can keep the track too.
    for (CBaseEvent* other = m_pRMComm->GetFirstEvent(); other != nullptr; other = m_pRMComm->GetNextEvent())
        if (other->m_id != id && !other->IsDeleted() && other->m_trackId == trackId) {
            trackShared = true;
            break;
        }
    CModifyEvent* change = m_pRMComm->ModifyEvent(m_pRMComm->GetEvent(id));
    // Deleting means setting a flag on the change record. The event and its track are both marked
    // before the one Commit below, so they go out together.
    change->m_flags |= CBaseEvent::kFlagDeleted;
    if (!trackShared)
        if (CBaseTrack* track = m_pRMComm->GetTrack(trackId)) {
            CModifyTrack* trackChange = m_pRMComm->ModifyTrack(track);
            trackChange->m_flags |= CBaseTrack::kFlagDeleted;
        }
    m_pRMComm->Commit(0, 0);
}

void CDialogLib::NewRunInEvent(uint32_t id)
{
    CBaseEvent* event = m_pRMComm->GetEvent(id);
    if (event == nullptr)
        return;
    // kNone as the id asks for a new run, and id2 names the event that will own it. EditRun passes
    // an existing id through the same dialog kind.
    Run(EDialogKind::kRun, kNone, id);
}

bool CDialogLib::NewRunInGroup(uint32_t eventId)
{
    CBaseEvent* event = m_pRMComm->GetEvent(eventId);
    if (event == nullptr)
        return false;
    std::vector<uint32_t> groups;
    CZTLMenu menu;
    menu.AppendItem(MF_STRING, kSelectGroupCommand, Translate("lgLabel_Select_Group").c_str());
    // The first entry serves as a heading: it is marked as the default action, and choosing it is
    // treated below like choosing nothing.
    menu.GetMenu()->setDefaultAction(menu.GetItem(0)->m_action);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent())
        if (e->m_parentId == eventId && !e->IsDeleted()) {
            // The command number carries the position in the list, so the menu entry and the
            // push_back must stay in step.
            menu.AppendItem(MF_STRING, kFirstGroupCommand + static_cast<unsigned>(groups.size()), e->GetName().c_str());
            groups.push_back(e->m_id);
        }
    const unsigned chosen = PopupMenuHandler()(menu);
    // With three groups the commands are 32000 to 32002, and 32001 gives groups[1]. The lower
    // bound is tested first because 0 or 31999 would wrap around in the unsigned subtraction.
    if (chosen < kFirstGroupCommand || chosen - kFirstGroupCommand >= groups.size())
        return false;
    Run(EDialogKind::kRun, kNone, groups[chosen - kFirstGroupCommand]);
    // Tells that a group was chosen, not that the run dialog ended with OK.
    return true;
}

void CDialogLib::EditRun(uint32_t runId)
{
    if (m_pRMComm->GetRun(runId) != nullptr)
        Run(EDialogKind::kRun, runId);
}

void CDialogLib::EditRunDefaults()
{
    // The default properties are themselves a run record, so the ordinary run dialog edits them by
    // their id.
    if (m_pRMComm->GetDefaultRunProperties() != nullptr)
        Run(EDialogKind::kRun, m_pRMComm->GetDefaultRunProperties()->m_id);
}

void CDialogLib::ImportPassings(uint32_t runId)
{
    if (m_pRMComm->GetRun(runId) != nullptr)
        Run(EDialogKind::kPassingImport, runId);
}

void CDialogLib::ImportRun(uint32_t eventId) { Run(EDialogKind::kImportRun, eventId); }
void CDialogLib::ExportRun(uint32_t eventId) { Run(EDialogKind::kExportRun, eventId); }
void CDialogLib::ImportCompetitors(uint32_t selectedId) { Run(EDialogKind::kImportCompetitor, selectedId); }
void CDialogLib::ImportHVTBCompetitors(uint32_t eventId) { Run(EDialogKind::kImportHVTB, eventId); }

void CDialogLib::ExportCompetitors(uint32_t eventId, int value, const CZTLListCtrl* list)
{
    SDialogRequest request;
    request.kind = EDialogKind::kExportCompetitor;
    request.id = eventId;
    request.value = value;
    request.object = list;
    Run(std::move(request));
}

void CDialogLib::ShowExportDialog(uint32_t id, int value, const CZTLListCtrl* list)
{
    SDialogRequest request;
    request.kind = EDialogKind::kExport;
    request.id = id;
    request.value = value;
    request.object = list;
    Run(std::move(request));
}

void CDialogLib::ExportLapTimes(uint32_t runId) { Run(EDialogKind::kExportLaptimes, runId); }
void CDialogLib::ExportPoints(uint32_t selectedId) { Run(EDialogKind::kExportPoints, selectedId); }

std::string CDialogLib::ChoosePointsExport(uint32_t selectedId)
{
    SDialogRequest request;
    request.kind = EDialogKind::kExportPoints;
    request.id = selectedId;
    // Mode 1 sets this apart from ExportPoints, which opens the same kind with mode 0 and ignores
    // the text that comes back.
    request.mode = 1;
    return Run(std::move(request)).text;
}

// --- Merges and starting grids ----------------------------------------------------------

bool CDialogLib::NewMerge(int ownerId, int quick, int context)
{
    for (;;) {
        // Built anew for each round, since Run takes the request by move.
        SDialogRequest request;
        request.kind = EDialogKind::kMerge;
        request.id = kNone;
        request.id2 = static_cast<uint32_t>(context);
        request.value = ownerId;
        request.mode = quick;
        if (!Run(std::move(request)).again)
            return true;
    }
}

void CDialogLib::EditMerge(uint32_t mergeId)
{
    if (!Run(EDialogKind::kMerge, mergeId).again)
        return;
    for (;;) {
        // Looked up again each round, because the dialog before it may have removed the merge; the
        // loop then ends.
        CBaseMerge* merge = m_pRMComm->GetMerge(mergeId);
        if (merge == nullptr)
            return;
        // The follow-up is the quick wizard for a new merge of the merge's event.
        SDialogRequest request;
        request.kind = EDialogKind::kMerge;
        request.id = kNone;
        request.mode = 1;
        request.value = static_cast<int>(merge->m_eventId);
        if (!Run(std::move(request)).again)
            return;
    }
}

void CDialogLib::DeleteMerge(uint32_t mergeId)
{
    CBaseMerge* merge = m_pRMComm->GetMerge(mergeId);
    if (merge == nullptr)
        return;
    std::string text = TranslateWith("lgMsgGeneral_Delete_Merge", merge->GetName());
    // Tests one bit only: flags 0x05 and 0x04 give 0x04, so the warning about lost results is
    // added.
    if (merge->m_flags & kMergeHasResults)
        text += "\r\n\r\n" + Translate("lgMsgWarning_This_Delete_the_Results");
    const int answer = platform::ShowMessageBox(MainWindow(), text, Translate("lgTitle_Confirm_Merge_Delete"),
                                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES)
        return;
    // The pointer from before the question is not reused: the data can change while the message
    // box is open.
    merge = m_pRMComm->GetMerge(mergeId);
    CModifyMerge* change = merge != nullptr ? m_pRMComm->ModifyMerge(merge) : nullptr;
    if (change == nullptr)
        return;
    change->m_flags |= CBaseMerge::kFlagDeleted;
    m_pRMComm->Commit(0, 0);
}

bool CDialogLib::CreateStartingGrid(uint32_t& id)
{
    const SDialogResult result = Run(EDialogKind::kStartingGridWizard, id);
    if (!result.shown || result.code != IDOK)
        return false;
    // The caller's id is overwritten only after OK; on any other ending it keeps its value.
    id = result.chosenId;
    return true;
}

// Alternates between editor and wizard for as long as the editor asks to go on. An accepted wizard
// may switch to another id, while a cancelled one returns to the editor with the same id.
void CDialogLib::EditStartingGrid(uint32_t id)
{
    for (;;) {
        const SDialogResult result = Run(EDialogKind::kStartingGrid, id);
        if (!result.again)
            return;
        const SDialogResult wizard = Run(EDialogKind::kStartingGridWizard, id);
        if (wizard.shown && wizard.code == IDOK)
            id = wizard.chosenId;
    }
}

void CDialogLib::StartingGridForRun(uint32_t id)
{
    // Ids with the merge bit, such as 0x20000007, skip this block and go straight to the wizard. A
    // plain 7 is looked up as a run, and an id without a run opens the editor.
    if ((id & kMergeIdBit) == 0) {
        CBaseRun* run = m_pRMComm->GetRun(id);
        if (run == nullptr) {
            EditStartingGrid(id);
            return;
        }
        std::string created;
        // A missing, empty or "0" parameter counts as no grid yet, and the wizard comes first.
        if (run->GetParameter("StartingGridCreated", created) && !created.empty() && created != "0") {
            EditStartingGrid(id);
            return;
        }
    }
    uint32_t chosen = id;
    // The editor follows only if the wizard was accepted and stayed with the same id.
    if (CreateStartingGrid(chosen) && chosen == id)
        EditStartingGrid(id);
}

void CDialogLib::StartingGridWithWizard(uint32_t id, int source)
{
    SDialogRequest request;
    request.kind = EDialogKind::kStartingGridWizard;
    request.id = id;
    request.value = source;
    Run(std::move(request));
    // Opens whatever the wizard's result was, unlike in StartingGridForRun.
    EditStartingGrid(id);
}

// --- Settings, points, translations, printing, upload -------------------------------------

void CDialogLib::ShowPointSchemes() { Run(EDialogKind::kPointSchemes); }
void CDialogLib::ShowPointsWizard(uint32_t contextId) { Run(EDialogKind::kPointsWizard, contextId); }

void CDialogLib::ShowPoints(const void* championship)
{
    SDialogRequest request;
    request.kind = EDialogKind::kPoints;
    request.object = championship;
    Run(std::move(request));
}

void CDialogLib::ShowGeneralSettings() { Run(EDialogKind::kGeneralSettings); }
void CDialogLib::ShowNotifications() { Run(EDialogKind::kNotifications); }
void CDialogLib::NewTranslation() { Run(EDialogKind::kTranslation, kNone); }
void CDialogLib::EditTranslation(uint32_t translationId) { Run(EDialogKind::kTranslation, translationId); }

void CDialogLib::DeleteTranslation(uint32_t translationId)
{
    CData* data = m_pRMComm->GetData();
    // An unknown id stops here, so no empty commit is made. Translations are deleted without a
    // question, directly on the data.
    if (data->GetTxTranslation(translationId) == nullptr)
        return;
    data->DeleteTxTranslation(translationId);
    data->Commit(0, 0);
}

void CDialogLib::ShowTranslations() { Run(EDialogKind::kTranslations); }

void CDialogLib::PrintWithTemplate(const CParameters& parameters, const std::string& defaultTemplate,
                                   const std::string& selection)
{
    // No page numbers, no print to file, pages 1 to 65535, the template panel of 11145.
    SDialogRequest request;
    request.kind = EDialogKind::kPrintTemplate;
    request.parameters = parameters;
    request.text = defaultTemplate;
    // Has to follow the copy of the parameters, which would otherwise replace it.
    request.parameters.SetString("Selection", selection);
    request.mode = 11145;
    request.id = 1;
    request.id2 = 65535;
    Run(std::move(request));
}

void CDialogLib::OpenDesignerPreview(const void* document)
{
    SDialogRequest request;
    request.kind = EDialogKind::kDesignerPreview;
    request.object = document;
    Run(std::move(request));
}

void CDialogLib::OpenUploadSettings() { Run(EDialogKind::kUploadSettings); }

void CDialogLib::ShowUploadDialog(uint32_t eventId, int value)
{
    SDialogRequest request;
    request.kind = EDialogKind::kUpload;
    request.id = eventId;
    request.value = value;
    // Code 42 is how the upload dialog asks to go on to the upload settings.
    if (Run(std::move(request)).code == 42)
        OpenUploadSettings();
}

void CDialogLib::AutoUploadIfEnabled(uint32_t eventId, uint32_t runId)
{
    // A profile without this entry counts as switched on, since 1 is the default.
    if (AppProfile().GetProfileInt("General", "AutomaticUpload", 1) == 0)
        return;
    const int64_t setting = m_pRMComm->GetInt64Parameter("upload_setting");
    if (setting == 0 || setting == 1 || setting == 4)
        return;
    // The run is the main id and the event the second, the reverse of this method's own
    // parameters.
    Run(EDialogKind::kAutoUpload, runId, eventId);
}

void CDialogLib::ShowWhatIsNewOnce()
{
    // Two parameters decide: this one silences the dialog once it has been shown, until
    // ResetWhatIsNewPresented sets it to 0; the next one silences it regardless of that reset.
    if (m_pRMComm->GetInt64Parameter("presented_what_is_new_message") == 1)
        return;
    if (m_pRMComm->GetInt64Parameter("show_what_is_new_message_in_513") == 0)
        return;
    const SDialogResult result = Run(EDialogKind::kWhatIsNew);
    // Nothing is stored when no dialog appeared, so a later call can still show it.
    if (!result.shown)
        return;
    m_pRMComm->SetInt64Parameter("presented_what_is_new_message", 1);
    // A ticked box stores 0 and keeps the dialog away from then on; an unticked one stores 1, so a
    // reset brings it back.
    m_pRMComm->SetInt64Parameter("show_what_is_new_message_in_513", result.flag ? 0 : 1);
}

void CDialogLib::ResetWhatIsNewPresented() { m_pRMComm->SetInt64Parameter("presented_what_is_new_message", 0); }

}  // namespace ravelo
