/*
 * Assembles the setup frame from two nested splitters and three form views, and keeps their layout
 * in step with the window size. OnCreateClient has to run before SetEvent, AddLogItem or
 * GetSelectedDecoderId, because these forward straight to the views it creates. An event travels
 * from the frame to each view and from there to the panes and lists, hidden ones included, so
 * switching a tab or the details box needs no reload. The resize handlers tolerate calls that
 * arrive before the controls exist. Splitter layouts are restored once the frame is large enough
 * and written back on destruction only if that happened.
 */
#include "Libraries/SetupPage/SetupFrameWnd.h"

#include <QCheckBox>
#include <QPushButton>
#include <QResizeEvent>

#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/SetupPage/KORConnectionDialog.h"
#include "Libraries/SetupPage/LogListCtrl.h"
#include "Libraries/SetupPage/LoopTriggerMessageDialog.h"
#include "Libraries/SetupPage/SetupFramePanes.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "console/controls/ZTLTabCtrl.h"
#include "framework/data/Data.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

constexpr int kTabTop = 4;
// Serves three purposes that depend on each other: the first size of the views, the expand size of
// the splitters and the frame size that must be exceeded before stored layouts are loaded.
constexpr int kViewSize = 500;

// A pane below the tab row: 2 pixels in from the tab control's left, its width less 6 pixels,
// the remaining height less 3 pixels.
void PlaceBelowTabs(QWidget* pane, const QRect& tabs, int bottom)
{
    // Example: tabs at (0, 4), 488 wide and 24 high, have bottom() 27. With bottom 496 the pane
    // goes to (2, 30), is 482 wide and 496 - 27 - 1 - 3 = 465 high, so it ends one pixel above the
    // limit.
    if (pane != nullptr)
        pane->setGeometry(tabs.left() + 2, tabs.bottom() + 1 + 2, tabs.width() - 6, bottom - tabs.bottom() - 1 - 3);
}

const bool kRegistered = [] {
    // One builder serves both templates because the two views give their tab control the same id,
    // 10853. If one of the ids changes, that view needs a builder of its own.
    for (unsigned id : {CTrackTabView::kTemplateId, CPluginSetupView::kTemplateId})
        RegisterDialogTemplate(id, [](CZTLDialog& d) {
            d.setWindowFlags(Qt::Widget);
            DialogControl<CZTLTabCtrl>(d, CTrackTabView::kTabs)->move(0, kTabTop);
        });
    RegisterDialogTemplate(CTimelineView::kTemplateId, [](CZTLDialog& d) {
        d.setWindowFlags(Qt::Widget);
        // Both lists get the same rectangle, as ShowDetails makes just one of them visible at a
        // time.
        DialogControl<CDMTimelineListBox>(d, CTimelineView::kTimelines)->setGeometry(7, 30, 300, 200);
        DialogControl<CDMDecoderListCtrl>(d, CTimelineView::kDecoders)->setGeometry(7, 30, 300, 200);
        DialogControl<QCheckBox>(d, CTimelineView::kShowDetails, "lgButton_Show_Details")->setGeometry(7, 6, 200, 20);
        DialogControl<QPushButton>(d, CTimelineView::kManualSync, "lgButton_ManualSync")->setGeometry(220, 4, 110, 24);
    });
    return true;
}();

}  // namespace

// --- The track tab view ------------------------------------------------------------------------

CTrackTabView::CTrackTabView(QWidget* parent) : CZTLFormView(kTemplateId, parent) {}

void CTrackTabView::Initialize(CWFComm* wfComm, CDMComm* dmComm, CData* data)
{
    // Comes first because the tab control is fetched and filled right after it.
    OnInitialUpdate();
    auto* tabs = GetDlgItem<CZTLTabCtrl>(kTabs);
    tabs->insertTab(0, QString::fromStdString(SetupPageText("lgLabel_Track_Configuration")));
    tabs->setTabData(0, 0);
    m_track = new CTrackOverviewView(this);
    m_track->Initialize(wfComm, dmComm, data);
    m_track->show();
    // The only tab shows the only pane.
    connect(tabs, &QTabBar::currentChanged, this, [this] { m_track->show(); });
}

void CTrackTabView::SetEvent(const CBaseEvent* event)
{
    m_event = event;
    // An event set before Initialize is only stored; Initialize does not pass it on to the new
    // pane.
    if (m_track != nullptr)
        m_track->SetEvent(event);
}

void CTrackTabView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    auto* tabs = GetDlgItem<CZTLTabCtrl>(kTabs);
    // A resize can arrive before the controls are created; there is nothing to place then.
    if (tabs == nullptr)
        return;
    // The row takes the new width less 12 and its preferred height, and must be set before the
    // pane, whose position is derived from it.
    tabs->setGeometry(tabs->x(), tabs->y(), event->size().width() - 12, tabs->sizeHint().height());
    PlaceBelowTabs(m_track, tabs->geometry(), event->size().height() - 4);
}

// --- The timeline view -------------------------------------------------------------------------

CTimelineView::CTimelineView(QWidget* parent) : CZTLFormView(kTemplateId, parent) {}

CTimelineView::~CTimelineView()
{
    // The check box is still alive here, since Qt deletes child widgets in the base class
    // destructor, after this body. If the controls were never created, the stored setting stays as
    // it is.
    if (auto* box = GetDlgItem<QCheckBox>(kShowDetails))
        AppProfile().WriteProfileInt("general", "showdetails", box->isChecked() ? 1 : 0);
}

CDMTimelineListBox* CTimelineView::GetTimelineList() const { return GetDlgItem<CDMTimelineListBox>(kTimelines); }
CDMDecoderListCtrl* CTimelineView::GetDecoderList() const { return GetDlgItem<CDMDecoderListCtrl>(kDecoders); }

void CTimelineView::Initialize(CBaseModule* module, CDMComm* comm, CData* data)
{
    OnInitialUpdate();
    m_comm = comm;
    m_data = data;
    GetTimelineList()->Initialize(comm, data);
    GetDecoderList()->Initialize(comm, 4, false);
    auto* details = GetDlgItem<QCheckBox>(kShowDetails);
    details->setText(QString::fromStdString(SetupPageText("lgMenu_Display_Details")));
    // Without a stored value the default 1 shows the details.
    details->setChecked(AppProfile().GetProfileInt("general", "showdetails", 1) != 0);
    // Called directly because toggled is not connected yet, and a box that is already unchecked
    // would emit nothing when the stored value is 0.
    ShowDetails(details->isChecked());
    connect(details, &QCheckBox::toggled, this, [this](bool on) { ShowDetails(on); });
    m_connection = CreateKORConnectionPane(this, module, comm);
    // Takes the list's place before anything moves. The connection pane goes there and the lists
    // shift right by its width less one pixel, so the borders overlap. With the list at x 7 and a
    // pane 150 wide, the lists move to 7 + 150 - 1 = 156.
    const QRect list = GetTimelineList()->geometry();
    m_connection->move(list.topLeft());
    for (QWidget* w : {static_cast<QWidget*>(GetTimelineList()), static_cast<QWidget*>(GetDecoderList())})
        w->move(list.left() + m_connection->width() - 1, w->y());
    auto* sync = GetDlgItem<QPushButton>(kManualSync);
    sync->setText(QString::fromStdString(SetupPageText("lgButton_ManualSync")));
    // The button reads m_comm through this at the time of the click, so the pointer must outlive
    // the view's use.
    connect(sync, &QPushButton::clicked, this, [this] { m_comm->RequestManualSync(); });
}

void CTimelineView::ShowDetails(bool details)
{
    GetTimelineList()->setVisible(details);
    GetDecoderList()->setVisible(!details);
}

void CTimelineView::SetEvent(const CBaseEvent* event)
{
    m_event = event;
    CBaseTrack* track = GetEventTrack(m_data, event);
    // Both lists are given the track whichever is visible, so the details box only has to switch
    // visibility.
    GetTimelineList()->SetTrack(track, nullptr);
    GetDecoderList()->SetTrack(track);
}

void CTimelineView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    const QSize size = event->size();
    // Both lists keep their top left corner and stretch to 5 pixels from the right and 7 from the
    // bottom. At (156, 30) in a view of 600 x 400 that makes 600 - 5 - 156 = 439 by 400 - 7 - 30 =
    // 363.
    if (auto* list = GetTimelineList())
        list->setGeometry(list->x(), list->y(), size.width() - 5 - list->x(), size.height() - 7 - list->y());
    if (auto* list = GetDecoderList())
        list->setGeometry(list->x(), list->y(), size.width() - 5 - list->x(), size.height() - 7 - list->y());
    // The button keeps its size and slides along with the right edge, while the connection pane
    // below keeps its width and changes only its height.
    if (auto* sync = GetDlgItem<QWidget>(kManualSync))
        sync->move(size.width() - 5 - sync->width(), sync->y());
    if (m_connection != nullptr)
        m_connection->resize(m_connection->width(), size.height() - 7 - m_connection->y());
}

// --- The plug-in view --------------------------------------------------------------------------

CPluginSetupView::CPluginSetupView(QWidget* parent) : CZTLFormView(kTemplateId, parent) {}

void CPluginSetupView::Initialize(CDMComm* comm, CData* data)
{
    OnInitialUpdate();
    auto* tabs = GetDlgItem<CZTLTabCtrl>(kTabs);
    m_passings = new CTimelinePassingDialog(comm, data, this);
    m_sequencer = new CTimelineSequencerDialog(comm, data, this);
    m_messages = new CSystemMessageDialog(comm, this);
    m_sensors = new CLoopTriggerMessageDialog(comm, data, this);
    // The position in this array is the pane's kind and must agree with the cases in GetPane. A
    // new pane needs an entry here, a case there and a higher bound in the loop of resizeEvent.
    const std::pair<const char*, CZTLDialog*> panes[] = {
        {"lgLabel_Passings", m_passings},
        {"lgLabel_Timeline_Sequencer", m_sequencer},
        {"lgLabel_System_Messages", m_messages},
        {"lgLabel_Track_Sensors", m_sensors},
    };
    for (int kind = 0; kind < static_cast<int>(std::size(panes)); ++kind) {
        tabs->insertTab(kind, QString::fromStdString(SetupPageText(panes[kind].first)));
        // The kind is stored with the tab, and the handler below reads it from there, so the
        // choice of pane does not rest on the tab's position.
        tabs->setTabData(kind, kind);
        panes[kind].second->Create();
        panes[kind].second->hide();
    }
    connect(tabs, &QTabBar::currentChanged, this, [this, tabs](int index) {
        // QTabBar reports index -1 when no tab is current.
        if (index >= 0)
            ShowPane(tabs->tabData(index).toInt());
    });
    // Inserting the first tab made it current before the signal was connected, so the first pane
    // has to be shown explicitly.
    ShowPane(0);
}

QWidget* CPluginSetupView::GetPane(int kind) const
{
    switch (kind) {
    case 0:
        return m_passings;
    case 1:
        return m_sequencer;
    case 2:
        return m_messages;
    case 3:
        return m_sensors;
    default:
        return nullptr;
    }
}

void CPluginSetupView::ShowPane(int kind)
{
    QWidget* pane = GetPane(kind);
    // An unknown kind leaves the pane on display untouched.
    if (pane == nullptr)
        return;
    if (m_shown != nullptr)
        m_shown->hide();
    m_shown = pane;
    // Placed before it is shown, so the pane does not appear at an outdated position. The limit is
    // 4 pixels above the view's bottom, as in resizeEvent.
    if (auto* tabs = GetDlgItem<CZTLTabCtrl>(kTabs))
        PlaceBelowTabs(pane, tabs->geometry(), height() - 4);
    pane->show();
}

void CPluginSetupView::SetEvent(const CBaseEvent* event)
{
    m_passings->SetEvent(event);
    m_sensors->SetEvent(event);
    if (m_sequencer != nullptr)
        m_sequencer->SetEvent(event);
}

void CPluginSetupView::AddLogItem(const CLogItem& item) { m_messages->AddLogItem(item); }

void CPluginSetupView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    auto* tabs = GetDlgItem<CZTLTabCtrl>(kTabs);
    if (tabs == nullptr)
        return;
    tabs->setGeometry(tabs->x(), tabs->y(), event->size().width() - 7, tabs->sizeHint().height());
    // Hidden panes are placed as well, so all four kinds match the view whenever their tab is
    // chosen.
    for (int kind = 0; kind < 4; ++kind)
        PlaceBelowTabs(GetPane(kind), tabs->geometry(), event->size().height() - 4);
}

// --- The frame ---------------------------------------------------------------------------------

CSetupFrameWnd::CSetupFrameWnd(CBaseModule* module, CWFComm* wfComm, CData* data, CDMComm* dmComm, CN6DataComm* n6Comm,
                               QWidget* parent)
    : QWidget(parent), m_module(module), m_wfComm(wfComm), m_data(data), m_dmComm(dmComm), m_n6Comm(n6Comm)
{
}

CSetupFrameWnd::~CSetupFrameWnd()
{
    // The flag is set only after both splitters exist and have loaded their layouts. Saving
    // without it would replace the user's stored sizes with those of a frame that was never large
    // enough.
    if (m_layoutLoaded) {
        m_outer->SaveLayout("General", "SetupSplitter");
        m_inner->SaveLayout("General", "TimelineSplitter");
    }
}

void CSetupFrameWnd::OnCreateClient()
{
    m_outer = new CZTLSplitterWnd(Qt::Horizontal, this);
    // QString::number writes the id in decimal, so the object name is "59648".
    m_outer->setObjectName(QString::number(0xE900));
    m_outer->m_nExpandSize = kViewSize;
    m_inner = new CZTLSplitterWnd(Qt::Vertical, m_outer);
    m_inner->m_nExpandSize = kViewSize;
    m_trackView = new CTrackTabView(m_inner);
    m_timelineView = new CTimelineView(m_inner);
    m_pluginView = new CPluginSetupView(m_outer);
    for (QWidget* view : {static_cast<QWidget*>(m_trackView), static_cast<QWidget*>(m_timelineView),
                          static_cast<QWidget*>(m_pluginView)})
        view->resize(kViewSize, kViewSize);
    // The order of the addWidget calls fixes the places: track view above timeline view, and that
    // column to the left of the plug-in view.
    m_inner->addWidget(m_trackView);
    m_inner->addWidget(m_timelineView);
    m_outer->addWidget(m_inner);
    m_outer->addWidget(m_pluginView);
    m_outer->setGeometry(rect());
    m_trackView->Initialize(m_wfComm, m_dmComm, m_data);
    m_timelineView->Initialize(m_module, m_dmComm, m_data);
    m_pluginView->Initialize(m_dmComm, m_data);
    m_outer->show();
}

void CSetupFrameWnd::SetEvent(const CBaseEvent* event)
{
    m_trackView->SetEvent(event);
    m_pluginView->SetEvent(event);
    m_timelineView->SetEvent(event);
}

// The selection comes from the timeline list even while the decoder list is the visible one.
int CSetupFrameWnd::GetSelectedDecoderId() const { return m_timelineView->GetTimelineList()->GetSelectedDecoderId(); }

void CSetupFrameWnd::AddLogItem(const CLogItem& item) { m_pluginView->AddLogItem(item); }

void CSetupFrameWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame can be resized before OnCreateClient has made the splitters.
    if (m_outer == nullptr)
        return;
    m_outer->setGeometry(rect());
    // The stored pane sizes need room: the frame is created small and sized by its page later.
    if (!m_layoutLoaded && width() > kViewSize && height() > kViewSize) {
        // Runs once, when both sides exceed 500: at 500 x 800 nothing is loaded yet, at 501 x 501
        // it is. The outer splitter already has the new geometry from the line above, so the
        // stored sizes are applied to the real space.
        m_outer->LoadLayout("General", "SetupSplitter", kViewSize, 0);
        m_inner->LoadLayout("General", "TimelineSplitter", 350, 0);
        // Keeps later resizes from undoing splitter moves the user made since, and allows the
        // destructor to save.
        m_layoutLoaded = true;
    }
}

}  // namespace ravelo
