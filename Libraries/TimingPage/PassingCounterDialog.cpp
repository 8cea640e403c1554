/*
 * Counts passings at the start/finish lines while a run is active, shows the count and beeps for
 * each one if the operator wants it. OnInitDialog prepares the controls and the beep before it
 * registers for run changes and passings, and the destructor undoes the registrations first.
 * Passings arrive singly or in batches and both go through OnPassing, which filters, counts, beeps
 * and redraws.
 */
#include "Libraries/TimingPage/PassingCounterDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "console/controls/Profile.h"
#include "console/controls/ZTLCounter.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTimeline.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Languages.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

using Self = CPassingCounterDialog;
constexpr const char* kPlacement = "PassingCounterScreen";

void BuildTemplate(CZTLDialog& d)
{
    d.setStyleSheet("background-color: #FFFFFF; color: #000000;");
    // Sizes and places are given in dialog units, which DialogUnits converts for this dialog.
    d.resize(DialogUnits(d, 0, 0, 115, 49).size());
    const auto place = [&d](QWidget* widget, int x, int y, int cx, int cy) {
        widget->setGeometry(DialogUnits(d, x, y, cx, cy));
    };
    auto* counter = DialogControl<CZTLCounter>(d, Self::kCounterId);
    place(counter, 2, 2, 50, 30);
    place(DialogControl<QPushButton>(d, Self::kResetId, "lgButton_ResetF12"), 60, 2, 50, 14);
    // The box carries no text of its own; the label beside it does, and OnInitDialog ties the two
    // together.
    place(DialogControl<QCheckBox>(d, Self::kBeepId), 7, 35, 12, 10);
    place(DialogControl<CUTF8Static>(d, Self::kBeepLabelId, "lgButton_Beep"), 24, 35, 60, 10);
}

// The initialiser registers the template during static initialisation, so it is known before a
// dialog asks for it by id.
const bool kRegistered = (RegisterDialogTemplate(Self::kTemplateId, BuildTemplate), true);

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

CPassingCounterDialog::CPassingCounterDialog(CBaseModule* module, CDMComm* dmComm, CRMComm* rmComm, QWidget* parent,
                                             CPassingBeep::OutputFactory output)
    : CZTLDialog(kTemplateId, parent),
      m_pModule(module),
      m_pDMComm(dmComm),
      m_pRMComm(rmComm),
      m_beep(std::move(output))
{
    (void)kRegistered;
}

CPassingCounterDialog::~CPassingCounterDialog()
{
    // The registrations end first, so that no passing or run change reaches a dialog that is being
    // taken down.
    if (m_pDMComm != nullptr)
        m_pDMComm->RemoveObserver(this);
    if (m_pRMComm != nullptr)
        m_pRMComm->RemoveDataCallback(this);
    // No counter means that OnInitDialog never ran, so there are no controls to read and no
    // placement to keep.
    if (m_counter == nullptr)
        return;
    // While the beep cannot work the operator's choice stays as it was.
    if (m_beepReady)
        AppProfile().WriteProfileInt("Operator", "BeepOnPassing", GetDlgItem<QCheckBox>(kBeepId)->isChecked() ? 1 : 0);
    SavePlacement(kPlacement);
}

bool CPassingCounterDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Passing_Monitor")));
    auto* beepBox = GetDlgItem<QCheckBox>(kBeepId);
    // The label's "&" marks the box's key.
    GetDlgItem<QLabel>(kBeepLabelId)->setBuddy(beepBox);
    beepBox->setChecked(AppProfile().GetProfileInt("Operator", "BeepOnPassing", 0) != 0);
    RestorePlacement(kPlacement, true);
    m_counter = GetDlgItem<CZTLCounter>(kCounterId);
    m_counter->SetColours(RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF));
    m_counter->SetUnlitColour(RGB(0xFF, 0xFF, 0xFF));
    QObject::connect(GetDlgItem<QPushButton>(kResetId), &QPushButton::clicked, this, [this] { Reset(); });
    // Without a working beep the box is unticked and disabled. OnPassing then never calls Play,
    // and the destructor leaves the stored choice alone.
    m_beepReady = m_beep.Initialize(m_pModule);
    if (!m_beepReady) {
        if (m_pModule != nullptr)
            m_pModule->WriteLog("passingcounter", "Could not initialize passing beep", 100, 0);
        beepBox->setEnabled(false);
        GetDlgItem<QWidget>(kBeepLabelId)->setEnabled(false);
        beepBox->setChecked(false);
    }
    ShowCount();
    if (m_pRMComm != nullptr) {
        m_pRMComm->AddDataCallback(this);
        // The callback reports only changes, so the run that is already active is fetched here.
        m_pActiveRun = m_pRMComm->GetActiveRun();
    }
    // Passings are asked for last, when the counter, the box and the active run are all in place.
    if (m_pDMComm != nullptr)
        m_pDMComm->AddObserver(this);
    return true;
}

void CPassingCounterDialog::Reset()
{
    m_count = 0;
    ShowCount();
}

void CPassingCounterDialog::ShowCount()
{
    // The counter exists only from OnInitDialog on; the count itself is kept without it.
    if (m_counter != nullptr)
        m_counter->SetValue(m_count, true, "%2d");
}

void CPassingCounterDialog::OnActiveRunChanged(CBaseRun* run) { m_pActiveRun = run; }

void CPassingCounterDialog::OnPassing(CBasePassing* passing)
{
    // Nothing is counted while no run is active.
    if (m_pActiveRun == nullptr || passing == nullptr)
        return;
    // Only the start/finish lines count; a decoder the client does not know counts too.
    if (const CDMDecoder* decoder = m_pDMComm != nullptr ? m_pDMComm->GetDecoder(passing->m_decoderId) : nullptr;
        decoder != nullptr && decoder->m_timelineId != kTimelineStartFinish &&
        decoder->m_timelineId != kTimelinePitStartFinish)
        return;
    // The display has two digits, so the count runs 98, 99, 0, 1.
    m_count = m_count >= 99 ? 0 : m_count + 1;
    // The box is read at each passing, so a change by the operator takes effect with the next one.
    if (GetDlgItem<QCheckBox>(kBeepId)->isChecked())
        m_beep.Play();
    ShowCount();
}

void CPassingCounterDialog::OnPassings(CObjectVector<CBasePassing>* passings)
{
    if (passings == nullptr)
        return;
    // Each passing of a batch is filtered and counted by itself, so three that count queue three
    // beeps.
    for (int i = 0; i < passings->GetCount(); ++i)
        OnPassing(passings->GetAt(static_cast<unsigned>(i)));
}

}  // namespace ravelo
