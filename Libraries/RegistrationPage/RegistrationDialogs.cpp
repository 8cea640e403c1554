/*
 * Connects the console's dialog library to the dialogs of this page, one factory per dialog kind.
 * A factory turns the request's generic fields into the arguments of its dialog, runs it modally
 * and returns the modal code in the result. The competitor and penalty editors are kept by the
 * library and reused, so their factories fetch or create them, renew their context and queue the
 * work before DoModal. The other dialogs are made for each request and destroyed when the factory
 * returns.
 */
#include "Libraries/RegistrationPage/RegistrationDialogs.h"

#include "Libraries/RegistrationPage/AnnouncementsDialog.h"
#include "Libraries/RegistrationPage/CarDriverDialog.h"
#include "Libraries/RegistrationPage/ClassDialog.h"
#include "Libraries/RegistrationPage/ClassListCtrl.h"
#include "Libraries/RegistrationPage/CopyGroupWizardDialog.h"
#include "Libraries/RegistrationPage/GroupDialog.h"
#include "Libraries/RegistrationPage/GroupWizardDialog.h"
#include "Libraries/RegistrationPage/PenaltiesDialog.h"
#include "Libraries/RegistrationPage/PenaltyDialog.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/RegistrationPage/RunDialog.h"
#include "Libraries/RegistrationPage/TotaltimePenaltyDialog.h"
#include "Libraries/RegistrationPage/TranslationDialog.h"
#include "Libraries/RegistrationPage/TranslationsDialog.h"
#include "console/controls/ImageList.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/ClassImages.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Returns the kept competitor editor, creating it on the first request. The cast is unchecked, so
// nothing but a CCarDriverDialog may be kept under this kind. The library owns the object; the
// reference must not be used to delete it.
CCarDriverDialog& Editor(CDialogLib& library)
{
    auto* editor = static_cast<CCarDriverDialog*>(library.GetKeptDialog(EDialogKind::kCarDriver));
    if (editor == nullptr)
        editor = static_cast<CCarDriverDialog*>(
            library.KeepDialog(EDialogKind::kCarDriver, std::make_unique<CCarDriverDialog>()));
    // Set on every request, not just at creation, so a reused editor works with the library's
    // current comm.
    editor->SetComm(library.GetRMComm());
    return *editor;
}

SDialogResult RunCarDriver(CDialogLib& library, const SDialogRequest& request)
{
    CCarDriverDialog& editor = Editor(library);
    // The whole queue is filled before the editor opens, in request order. The meaning of value1,
    // value2 and text depends on the entry's kind: kinds 0 to 2 pass both values, while 4 and 5
    // pass value1 and the text. Any other kind, 3 included, is skipped without stopping the rest.
    for (const SCarDriverRequest& entry : request.carDriverQueue) {
        switch (entry.kind) {
        case 0:
            editor.QueueMergeRow(entry.value1, entry.value2);
            break;
        case 1:
            editor.QueueEventCompetitor(entry.value1, entry.value2);
            break;
        case 2:
            editor.QueueRunCompetitor(entry.value1, entry.value2);
            break;
        case 4:
            editor.QueueNewEventCompetitor(entry.value1, entry.text);
            break;
        case 5:
            editor.QueueNewRunCompetitor(entry.value1, entry.text);
            break;
        default:
            break;
        }
    }
    SDialogResult result;
    result.code = editor.DoModal();
    return result;
}

// A new run in the group id2, or the run id with its group and its event's track; the template run
// alone.
SDialogResult RunRunDialog(CDialogLib& library, const SDialogRequest& request)
{
    CRMComm* comm = library.GetRMComm();
    std::unique_ptr<CRunDialog> dialog = CRunDialog::Create(comm);
    // Falls back to kNone when the event cannot be found, so the dialog still opens without a
    // track. The lambda takes a group id because groups are looked up as events here.
    const auto trackOf = [comm](uint32_t eventId) {
        CBaseEvent* event = comm->GetEvent(eventId);
        return event != nullptr ? event->m_trackId : CRunDialog::kNone;
    };
    CBaseRun* templateRun = comm->GetDefaultRunProperties();
    // The order of the cases matters: kNone means a new run and is tested before any lookup, and
    // the template run is recognised by its id before GetRun is tried. For example, id kNone with
    // id2 7 gives group 7 and the track of event 7, with no run id set.
    if (request.id == CRunDialog::kNone) {
        dialog->SetGroupId(request.id2).SetTrackId(trackOf(request.id2));
    } else if (templateRun != nullptr && request.id == templateRun->m_id) {
        dialog->SetRunId(request.id);
    } else {
        CBaseRun* run = comm->GetRun(request.id);
        // A run that no longer exists gives a default result and no dialog is shown.
        if (run == nullptr)
            return {};
        dialog->SetGroupId(run->m_eventId).SetTrackId(trackOf(run->m_eventId)).SetRunId(request.id);
    }
    SDialogResult result;
    result.code = dialog->DoModal();
    return result;
}

// A new class (mode 1) or the class text of the owner renamed, with the caller's class images or,
// without them, the console's eight.
SDialogResult RunClassDialog(CDialogLib& library, const SDialogRequest& request)
{
    // Declared before the dialog, which receives a pointer to it, so that the images outlive the
    // dialog.
    CImageList own;
    // The request carries the images as an untyped object; a caller must put a CImageList there or
    // leave it null, as the cast cannot check it.
    const auto* images = static_cast<const CImageList*>(request.object);
    // When loading fails too, the pointer stays null and the dialog is opened without images.
    if (images == nullptr && LoadClassImages(own))
        images = &own;
    CClassDialog dialog(library.GetRMComm(), request.text, request.mode != 0, request.id, images);
    SDialogResult result;
    result.code = dialog.DoModal();
    return result;
}

}  // namespace

void RegisterRegistrationDialogs()
{
    // The static runs the table registration once, however often this function is called; the
    // factories below are registered on each call.
    static const bool texts = RegisterLanguageTable(RegistrationLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kCarDriver, RunCarDriver);
    RegisterDialogFactory(EDialogKind::kPenalties, [](CDialogLib& library, const SDialogRequest& request) {
        CPenaltiesDialog dialog(library.GetRMComm(), request.id);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kPenalty, [](CDialogLib& library, const SDialogRequest& request) {
        // Same keep-and-reuse pattern as the competitor editor. The request's id is the run, set
        // along with the comm before competitors are queued; a competitor listed twice is queued
        // once.
        auto* editor = static_cast<CPenaltyDialog*>(library.GetKeptDialog(EDialogKind::kPenalty));
        if (editor == nullptr)
            editor = static_cast<CPenaltyDialog*>(
                library.KeepDialog(EDialogKind::kPenalty, std::make_unique<CPenaltyDialog>()));
        editor->SetComm(library.GetRMComm());
        editor->SetRunId(request.id);
        for (const uint32_t id : request.penaltyCompetitors)
            editor->QueueCompetitor(id);
        SDialogResult result;
        result.code = editor->DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kGroup, [](CDialogLib& library, const SDialogRequest& request) {
        CGroupDialog dialog(library.GetRMComm(), request.id);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kRun, RunRunDialog);
    RegisterDialogFactory(EDialogKind::kClass, RunClassDialog);
    RegisterDialogFactory(EDialogKind::kGroupWizard, [](CDialogLib& library, const SDialogRequest& request) {
        // The wizard lives for one request, so each start begins from a fresh item with only its
        // parent preset.
        CGroupWizardDialog wizard;
        wizard.SetComm(library.GetRMComm());
        wizard.GetItem().m_parentId = request.id;
        SDialogResult result;
        result.code = wizard.DoModal();
        // Asks for another round only when the wizard was confirmed: with m_startAnother set but
        // the wizard cancelled, again stays false. The item must be read here, before the wizard
        // is destroyed.
        result.again = result.code == IDOK && wizard.GetItem().m_startAnother;
        return result;
    });
    RegisterDialogFactory(EDialogKind::kCopyGroupWizard, [](CDialogLib& library, const SDialogRequest& request) {
        CCopyGroupWizardDialog wizard;
        wizard.SetComm(library.GetRMComm());
        wizard.GetItem().m_targetEventId = request.id;
        SDialogResult result;
        result.code = wizard.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kTotalTimePenalty, [](CDialogLib& library, const SDialogRequest& request) {
        // Takes both the single id and the list of ids from the request.
        CTotaltimePenaltyDialog dialog(library.GetRMComm(), request.id, request.ids);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kAnnouncements, [](CDialogLib& library, const SDialogRequest& request) {
        CAnnouncementsDialog dialog(library.GetModule(), library.GetRMComm(), request.id);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kTranslations, [](CDialogLib& library, const SDialogRequest&) {
        CTranslationsDialog dialog(library.GetModule(), library.GetRMComm(), library.GetDMComm());
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kTranslation, [](CDialogLib& library, const SDialogRequest& request) {
        CTranslationDialog dialog(library.GetRMComm(), library.GetDMComm(), request.id);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
}

}  // namespace ravelo
