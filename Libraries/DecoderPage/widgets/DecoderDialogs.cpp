/*
 * Implements the opener's calls by building each dialog on the stack and running it with DoModal,
 * so a dialog lives no longer than the call that opened it. Settings and display first look the
 * decoder up by id and return quietly when there is no comm or no such decoder.
 * InstallDecoderDialogs registers texts and templates before it installs the opener, so no dialog
 * can be opened through it without them.
 */
#include "Libraries/DecoderPage/widgets/DecoderDialogs.h"

#include "Libraries/DecoderPage/widgets/DecoderDialogOpener.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogTemplates.h"
#include "Libraries/DecoderPage/widgets/DecoderDisplayDialog.h"
#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "Libraries/DecoderPage/widgets/DecoderWidgetTexts.h"
#include "Libraries/DecoderPage/widgets/DecoderWizardDialog.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

class CDecoderDialogs : public CDecoderDialogOpener {
public:
    void OpenDecoderSettings(CDMComm* comm, uint32_t decoderId, CBaseTrack* track, QWidget* parent) override
    {
        const CDMDecoder* decoder = comm != nullptr ? comm->GetDecoder(decoderId) : nullptr;
        if (decoder == nullptr)
            return;
        CDecoderSettingsDialog dialog(comm, *decoder, track, parent);
        dialog.DoModal();
    }
    void OpenDecoderDisplay(CDMComm* comm, uint32_t decoderId, CBaseTrack* track, QWidget* parent) override
    {
        const CDMDecoder* decoder = comm != nullptr ? comm->GetDecoder(decoderId) : nullptr;
        if (decoder == nullptr)
            return;
        CDecoderDisplayDialog dialog(comm, *decoder, track, parent);
        dialog.DoModal();
    }
    void OpenDecoderPassings(CDMComm* comm, CBaseTrack* track, uint32_t timelineId, QWidget* parent) override
    {
        CDecoderPassingDialog dialog(comm, track, timelineId, parent);
        dialog.DoModal();
    }
    // The wizard is opened for a timeline; the decoder to put there is chosen in it.
    void OpenDecoderWizard(CDMComm* comm, int64_t, CBaseTrack* track, CBaseTimeline* timeline) override
    {
        // The decoder id handed on is 0 whatever the caller passed, and the wizard gets no parent.
        CDecoderWizardDialog dialog(comm, 0, track, timeline, nullptr);
        dialog.DoModal();
    }
};

}  // namespace

void InstallDecoderDialogs()
{
    // Install receives the address, so the object has to outlive this call.
    static CDecoderDialogs dialogs;
    // A static local is initialized once, so repeated calls register nothing twice, while Install
    // below runs on each call.
    static const bool installed = [] {
        RegisterLanguageTable(DecoderDialogLanguageTable());
        RegisterDecoderDialogTemplates();
        return true;
    }();
    (void)installed;
    CDecoderDialogOpener::Install(&dialogs);
}

}  // namespace ravelo
