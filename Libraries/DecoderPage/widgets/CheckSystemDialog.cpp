/*
 * Runs a wizard in which passings of one test transponder tick off the timelines of a track.
 * CreatePages builds the pages and gives each the same CCheckSystemItem through SCheckContext. The
 * general page's Validate stores the transponder number there; the overview and finish pages then
 * compare arriving passings with it and mark the timelines in their own lists. The item observes
 * the track and drops its pointer when the track goes, so pages read m_track from it instead of
 * keeping their own.
 */
#include "Libraries/DecoderPage/widgets/CheckSystemDialog.h"

#include <cstdio>

#include <QLabel>

#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TTLogWriter.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

constexpr int kTimelineList = 16584;
constexpr int kPassingList = 16585;
constexpr int kInformation = 16586;

// Compares the low 29 bits only: 0xA0004000 matches a test number of 0x4000. The test for 0 keeps
// passings from matching before the general page has stored a number.
bool IsTestPassing(const CBasePassing& p, uint32_t transponder)
{
    return transponder != 0 && (p.m_transponder & 0x1FFFFFFF) == transponder;
}

}  // namespace

CCheckSystemItem::CCheckSystemItem(CBaseTrack* track) : m_track(track)
{
    if (track != nullptr)
        track->CTimelinesSubject::AddObserver(this);
}

// After SubjectGone the pointer is null and there is nothing to leave. Otherwise the track would
// keep a pointer to a destroyed observer.
CCheckSystemItem::~CCheckSystemItem()
{
    if (m_track != nullptr)
        m_track->CTimelinesSubject::RemoveObserver(this);
}

CCheckPage::CCheckPage(unsigned templateId, const SCheckContext& context, QWidget* parent)
    : CZTLWizardPageCallback(templateId, parent), m_context(context)
{
}

CDMTimelineListBox* CCheckPage::GetTimelines() const { return GetDlgItem<CDMTimelineListBox>(kTimelineList); }
CDMPassingListCtrl* CCheckPage::GetPassings() const { return GetDlgItem<CDMPassingListCtrl>(kPassingList); }

// A null timeline means the whole track. Both lists get the comm before the track; without
// withPassings the passing list is not looked up at all, which the finish page relies on.
void CCheckPage::ShowTrack(CBaseTimeline* timeline, bool withPassings, bool details)
{
    GetTimelines()->Initialize(m_context.comm, nullptr);
    GetTimelines()->SetTrack(m_context.item->m_track, timeline);
    if (withPassings) {
        GetPassings()->Init(m_context.comm, details);
        GetPassings()->SetTrack(m_context.item->m_track, timeline);
    }
}

// --- General ------------------------------------------------------------------------------------

bool CCheckGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Nine digits are enough for the largest 29-bit number, 536870911.
    GetDlgItem<QLineEdit>(kTransponder)->setMaxLength(9);
    return true;
}

void CCheckGeneralPage::Activate(bool active)
{
    // Also called when the page is left, where the focus must not be taken.
    if (!active)
        return;
    auto* edit = GetDlgItem<QLineEdit>(kTransponder);
    edit->selectAll();
    edit->setFocus();
}

// The item changes only when the number is accepted. On refusal the text is selected again, ready
// to be overtyped.
bool CCheckGeneralPage::Validate()
{
    auto* edit = GetDlgItem<QLineEdit>(kTransponder);
    const std::u16string text = edit->text().toStdU16String();
    const uint32_t number = ParseTransponderNumberW(text.c_str());
    // The limit is inclusive: 16384 (0x4000) is taken and 16383 refused.
    if (number >= CCheckSystemItem::kLowestTestTransponder) {
        m_context.item->m_transponder = number;
        return true;
    }
    MessageBoxUTF8(DecoderWidgetText("lgLabel_Please_Specify_a_Transponder").c_str(),
                   DecoderWidgetText("lgTitle_Specify_Transponder").c_str(), MB_OK | MB_ICONWARNING);
    edit->selectAll();
    edit->setFocus();
    return false;
}

std::string CCheckGeneralPage::GetTitle() { return DecoderWidgetText("lgTitle_Check_System_General"); }
std::string CCheckGeneralPage::GetSubtitle() { return DecoderWidgetText("lgTitle_Check_System_General_Special"); }

// --- Overview -----------------------------------------------------------------------------------

CCheckOverviewPage::CCheckOverviewPage(const SCheckContext& context, QWidget* parent)
    : CCheckPage(kTemplate, context, parent)
{
    // Attached from construction to destruction, so passings count whichever page is in front.
    AttachComm(context.comm);
}

CCheckOverviewPage::~CCheckOverviewPage() { DetachComm(m_context.comm); }

bool CCheckOverviewPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    ShowTrack(nullptr, true, false);
    return true;
}

void CCheckOverviewPage::OnPassings(CObjectVector<CBasePassing>* passings)
{
    CCheckSystemItem& item = *m_context.item;
    for (int i = 0; i < passings->GetCount(); ++i) {
        const CBasePassing* p = passings->GetAt(static_cast<unsigned>(i));
        if (!IsTestPassing(*p, item.m_transponder))
            continue;
        // Marked on every matching passing, ahead of the duplicate test, while the log line below
        // is written just once per timeline.
        GetTimelines()->MarkTimelineConfirmed(p->m_timelineId);
        // insert reports false in second when the id was already in the set.
        if (!item.m_confirmed.insert(p->m_timelineId).second)
            continue;
        // The track may be gone and the lookups may find nothing; the line is then logged with
        // empty texts in their place.
        const CBaseTimeline* timeline = item.m_track != nullptr ? item.m_track->GetTimeline(p->m_timelineId) : nullptr;
        const CDMDecoder* decoder = m_context.comm->GetDecoder(p->m_decoderId);
        char text[512];
        // The spelling is the one operators' log readers know.
        std::snprintf(text, sizeof text, "Timeline %s (%s) succesfully checked.",
                      timeline != nullptr ? timeline->GetName().c_str() : "",
                      decoder != nullptr ? decoder->GetMacAddressText().c_str() : "");
        if (m_context.log != nullptr)
            m_context.log->WriteLog("checkgui", text, 100, 0);
    }
}

std::string CCheckOverviewPage::GetTitle() { return DecoderWidgetText("lgTitle_Check_Timeline_Overview"); }
std::string CCheckOverviewPage::GetSubtitle() { return DecoderWidgetText("lgTitle_Check_Timeline_Overview_Special"); }

// --- Timeline -----------------------------------------------------------------------------------

CCheckTimelinePage::CCheckTimelinePage(const SCheckContext& context, const CBaseTimeline& timeline, QWidget* parent)
    : CCheckPage(kTemplate, context, parent), m_timelineId(timeline.m_id), m_timelineName(timeline.GetName())
{
}

bool CCheckTimelinePage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const CBaseTrack* track = m_context.item->m_track;
    // The timeline is looked up by id at this moment. With the track gone both it and the track
    // are passed as null.
    ShowTrack(track != nullptr ? track->GetTimeline(m_timelineId) : nullptr, true, true);
    return true;
}

std::string CCheckTimelinePage::GetTitle() { return DecoderWidgetText("lgTitle_Check_Timeline_General"); }
std::string CCheckTimelinePage::GetSubtitle()
{
    // Uses the copied name, so the subtitle does not depend on the track still being there.
    return DecoderWidgetText("lgTitle_Check_Timeline_General_Special", m_timelineName);
}

// --- Finish -------------------------------------------------------------------------------------

CCheckFinishPage::CCheckFinishPage(const SCheckContext& context, QWidget* parent)
    : CCheckPage(kTemplate, context, parent)
{
    AttachComm(context.comm);
}

CCheckFinishPage::~CCheckFinishPage() { DetachComm(m_context.comm); }

bool CCheckFinishPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    ShowTrack(nullptr, false, false);
    return true;
}

// Marks this page's list only. Logging and m_confirmed are left to the overview page, which
// receives the same passings; doing it here too would log a timeline twice.
void CCheckFinishPage::OnPassings(CObjectVector<CBasePassing>* passings)
{
    for (int i = 0; i < passings->GetCount(); ++i) {
        const CBasePassing* p = passings->GetAt(static_cast<unsigned>(i));
        if (IsTestPassing(*p, m_context.item->m_transponder))
            GetTimelines()->MarkTimelineConfirmed(p->m_timelineId);
    }
}

std::string CCheckFinishPage::GetTitle() { return DecoderWidgetText("lgTitle_Check_System_Finish"); }
std::string CCheckFinishPage::GetSubtitle() { return DecoderWidgetText("lgTitle_Check_System_Finish_Special"); }

// --- The wizard ---------------------------------------------------------------------------------

CCheckSystemDialog::CCheckSystemDialog(CTTLogWriter* log, CDMComm* comm, CBaseTrack* track, QWidget* parent)
    : CZTLWizardDialog(parent), m_log(log), m_comm(comm), m_item(track)
{
}

// m_item is destroyed before the base class deletes the pages that are children of this dialog.
// Page destructors may therefore use the comm pointer but not the item.
CCheckSystemDialog::~CCheckSystemDialog() = default;

void CCheckSystemDialog::CreatePages()
{
    if (auto* label = GetDlgItem<QLabel>(ID_PICTURE))
        label->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 16625)));
    SetWindowTextUTF8(DecoderWidgetText("lgTitle_Check_System_Wizard").c_str());
    // Holds the address of a member, valid for as long as the dialog lives; each page keeps its
    // own copy of the three pointers.
    const SCheckContext context{m_log, m_comm, &m_item};
    // Create comes before AddPage, so a page has its controls by the time the wizard takes it.
    const auto add = [this](CZTLWizardPageCallback* page) {
        page->Create();
        AddPage(page);
    };
    add(new CCheckGeneralPage(context, this));
    add(new CCheckOverviewPage(context, this));
    // One page for each timeline the track has now, so three timelines make six pages in all.
    // Timelines added later get no page.
    if (m_item.m_track != nullptr)
        for (int i = 0; i < m_item.m_track->m_timelines.GetCount(); ++i)
            add(new CCheckTimelinePage(context, *m_item.m_track->m_timelines.GetAt(static_cast<unsigned>(i)), this));
    add(new CCheckFinishPage(context, this));
}

// The dialog lives on the stack and DoModal blocks, so log and comm must stay valid until this
// returns.
int ShowCheckSystemWizard(CTTLogWriter* log, CDMComm* comm, CBaseTrack* track, QWidget* parent)
{
    CCheckSystemDialog dialog(log, comm, track, parent);
    return dialog.DoModal();
}

}  // namespace ravelo
