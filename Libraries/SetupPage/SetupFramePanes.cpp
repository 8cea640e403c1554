/*
 * Builds the panes that follow the current event's track: a picture overview and two list panes.
 * The dialog templates are registered while static objects are initialized, each with a function
 * that creates and places its controls. Afterwards the path is the same for each pane: SetEvent
 * keeps the event pointer, GetEventTrack turns it into a track of the data store, and the control
 * receives that track, null included. SetEvent uses the controls without a check, so the dialog
 * must have been created before the first event arrives.
 */
#include "Libraries/SetupPage/SetupFramePanes.h"

#include <QResizeEvent>

#include "Libraries/DecoderPage/widgets/DMAnalyzeTransponderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"

namespace ravelo {

namespace {

constexpr int kMargin = 7;

template <typename List>
void BuildListPane(CZTLDialog& d, int id)
{
    // Plain widget flags drop the dialog window type, so the pane is embedded in its parent
    // instead of opening as a window of its own.
    d.setWindowFlags(Qt::Widget);
    DialogControl<List>(d, id)->move(kMargin, kMargin);
}

// The passings and sequencer lists keep their place; the bottom margin equals the left one.
void FitList(QWidget* list, const QSize& size)
{
    // With the list at (7, 7) in a pane of 400 x 300, the width is 400 - 7 = 393 and the height
    // 300 - 7 - 7 = 286, which leaves 7 pixels free below. The null check covers a resize that
    // comes before the list exists.
    if (list != nullptr)
        list->setGeometry(list->x(), list->y(), size.width() - list->x(), size.height() - list->y() - list->x());
}

// The constant exists for its initializer: running the lambda registers the templates before any
// pane of this file is built in normal program flow.
const bool kRegistered = [] {
    RegisterDialogTemplate(CTrackOverviewView::kTemplateId, [](CZTLDialog& d) {
        d.setWindowFlags(Qt::Widget);
        DialogControl<CZTLStatic>(d, CTrackOverviewView::kTitle, "lgLabel_Track_Configuration")
            ->setGeometry(kMargin, kMargin, 400, 18);
    });
    RegisterDialogTemplate(CTimelinePassingDialog::kTemplateId,
                           [](CZTLDialog& d) { BuildListPane<CDMPassingListCtrl>(d, CTimelinePassingDialog::kList); });
    RegisterDialogTemplate(CTimelineSequencerDialog::kTemplateId, [](CZTLDialog& d) {
        BuildListPane<CDMAnalyzeTransponderListCtrl>(d, CTimelineSequencerDialog::kList);
    });
    return true;
}();

}  // namespace

CBaseTrack* GetEventTrack(CData* data, const CBaseEvent* event)
{
    return event != nullptr && data != nullptr ? data->GetTrack(event->m_trackId) : nullptr;
}

// --- The track overview ------------------------------------------------------------------------

CTrackOverviewView::CTrackOverviewView(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

CTrackOverviewView::~CTrackOverviewView() = default;

void CTrackOverviewView::Initialize(CWFComm* wfComm, CDMComm* dmComm, CData* data)
{
    // The controls have to exist first, since the title's geometry is read below to place the
    // overview.
    Create();
    m_data = data;
    auto* title = GetDlgItem<CZTLStatic>(kTitle);
    m_overview = new CDMTrackOverview(1, this);
    m_overview->SetTrack(wfComm, dmComm, data, false);
    m_overview->setObjectName(QString::number(kOverviewId));
    m_overview->setWindowTitle("Track Overview");
    // A picture loaded later gives the overview another size.
    m_overview->PostToParent = [this](unsigned message, int64_t, int64_t) {
        if (message == CDMTrackOverview::kSizeChanged)
            FitOverview();
    };
    const QRect label = title->geometry();
    // QRect::bottom() is top + height - 1, hence the + 1. A title at y 7 with height 18 has bottom
    // 24, so the overview starts at 28, three pixels under it. The height never falls below 100,
    // even while the pane is still small.
    m_overview->setGeometry(label.left(), label.bottom() + 1 + 3, label.width(),
                            std::max(100, height() - label.bottom() - 1));
    m_overview->show();
    if (g_pUITheme != nullptr)
        title->setFont(g_pUITheme->m_pFontBold);
    // The name stays empty here; SetEvent fills it in once a track is known.
    title->SetWindowTextUTF8(SetupPageText("lgLabel_Graphical_Overview_of", "").c_str());
}

void CTrackOverviewView::SetEvent(const CBaseEvent* event)
{
    m_event = event;
    CBaseTrack* track = GetEventTrack(m_data, event);
    // A null track is passed on too, so an event without a track replaces the previous one instead
    // of leaving it on display.
    if (m_overview != nullptr)
        m_overview->ShowTrack(track);
    GetDlgItem<CZTLStatic>(kTitle)->SetWindowTextUTF8(
        SetupPageText("lgLabel_Graphical_Overview_of", track != nullptr ? track->m_name : "").c_str());
}

void CTrackOverviewView::FitOverview()
{
    // The overview keeps its place and takes the size of its picture, whose frame it draws: a
    // narrower window would cut the picture and its frame on the right.
    if (m_overview != nullptr && !m_overview->GetPicture().isNull())
        m_overview->resize(m_overview->GetPicture().size());
}

void CTrackOverviewView::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    FitOverview();
    // Taking the left offset off twice gives equal margins: at x 7 in a pane 500 wide, the title
    // becomes 486 wide.
    if (auto* title = GetDlgItem<QWidget>(kTitle))
        title->resize(event->size().width() - 2 * title->x(), title->height());
    update();
}

// --- The list panes ----------------------------------------------------------------------------

CTrackListPane::CTrackListPane(unsigned templateId, int listId, CDMComm* comm, CData* data, QWidget* parent)
    : CZTLDialog(templateId, parent), m_comm(comm), m_data(data), m_listId(listId)
{
}

void CTrackListPane::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    FitList(GetDlgItem<QWidget>(m_listId), event->size());
}

CTimelinePassingDialog::CTimelinePassingDialog(CDMComm* comm, CData* data, QWidget* parent)
    : CTrackListPane(kTemplateId, kList, comm, data, parent)
{
}

bool CTimelinePassingDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Init hands over the connection before SetEvent can supply a track.
    GetDlgItem<CDMPassingListCtrl>(kList)->Init(m_comm, true);
    return true;
}

void CTimelinePassingDialog::SetEvent(const CBaseEvent* event)
{
    m_event = event;
    GetDlgItem<CDMPassingListCtrl>(kList)->SetTrack(GetEventTrack(m_data, event), nullptr);
}

// --- The timeline sequencer --------------------------------------------------------------------

CTimelineSequencerDialog::CTimelineSequencerDialog(CDMComm* comm, CData* data, QWidget* parent)
    : CTrackListPane(kTemplateId, kList, comm, data, parent)
{
}

bool CTimelineSequencerDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* list = GetDlgItem<CDMAnalyzeTransponderListCtrl>(kList);
    list->Init(m_comm);
    list->SetMeasure(0);
    return true;
}

void CTimelineSequencerDialog::SetEvent(const CBaseEvent* event)
{
    m_event = event;
    GetDlgItem<CDMAnalyzeTransponderListCtrl>(kList)->SetTrack(GetEventTrack(m_data, event));
}

}  // namespace ravelo
