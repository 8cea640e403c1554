/*
 * Runs the points wizard for one context id, which stands for a run or a merge. Both pages work on
 * the same CPoints member, so what the scheme page sets is there for the finish page. CreatePages
 * names the window and builds the pages; OnCancel has the shared object restore the committed
 * state.
 */
#include "Libraries/ResultPage/dialogs/PointsDialog.h"

#include <QLabel>
#include <QPixmap>

#include "Libraries/ResultPage/dialogs/PointsFinishPage.h"
#include "Libraries/ResultPage/dialogs/PointsSchemePage.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Utf.h"
#include "framework/views/RMComm.h"

namespace ravelo {

CPointsDialog::CPointsDialog(CBaseModule* module, CWFComm* files, CRMComm* comm, uint32_t contextId, QWidget* parent)
    : CZTLWizardDialog(parent), m_pModule(module), m_pFiles(files), m_pComm(comm), m_points(contextId)
{
}

void CPointsDialog::CreatePages()
{
    m_points.SetComm(m_pComm);
    std::string title;
    // Uses m_pComm unchecked, so it may be called only in the branches below that have tested it.
    // An unknown event gives an empty name.
    auto eventName = [this](uint32_t eventId) {
        const CBaseEvent* event = m_pComm->GetEvent(eventId);
        return event != nullptr ? event->m_name : std::string();
    };
    if (m_pComm != nullptr && m_points.IsRun()) {
        if (const CBaseRun* run = m_pComm->GetRun(m_points.GetContextId()))
            title =
                TranslateKey("lgTitle_Points_Wizard") + " - " + eventName(run->GetEventId()) + " - " + run->GetName();
    } else if (m_pComm != nullptr && m_points.IsMerge()) {
        if (const CBaseMerge* merge = m_pComm->GetMerge(m_points.GetContextId()))
            title = TranslateKey("lgTitle_Points_Wizard") + " - " + eventName(merge->m_eventId) + " - " + merge->m_name;
    }
    CutUtf8(title, 511);
    SetWindowTextUTF8(title.c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kPicture)));
    // Each page gets its context before Create, and the order of the AddPage calls is the order of
    // the pages.
    auto* schemes = new CPointsSchemePage(this);
    schemes->SetContext(m_pFiles, m_pComm, &m_points);
    schemes->Create();
    AddPage(schemes);
    auto* finish = new CPointsFinishPage(this);
    finish->SetContext(m_pModule, m_pComm, &m_points);
    finish->Create();
    AddPage(finish);
}

void CPointsDialog::OnCancel()
{
    // Restored before the base class handles the cancel, while the wizard is still open.
    m_points.RestoreCommitted();
    CZTLWizardDialog::OnCancel();
}

}  // namespace ravelo
