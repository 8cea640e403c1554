/*
 * Holds the event view and the registration view side by side in a splitter that fills the frame,
 * and passes the page's commands on to them. The event view is given the registration view's
 * competitor list, which links the two panes. The splitter's layout is loaded at construction and
 * saved at destruction.
 */
#include "Libraries/RegistrationPage/RegistrationFrameWnd.h"

#include <QResizeEvent>

#include "Libraries/RegistrationPage/EventRunCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/EventView.h"
#include "Libraries/RegistrationPage/RegistrationView.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "console/widgets/RMBaseChart.h"

namespace ravelo {

namespace {

constexpr int kStartSize = 2000;
constexpr int kMinPaneSize = 100;

}  // namespace

CRegistrationFrameWnd::CRegistrationFrameWnd(CBaseModule* module, CRMComm* comm, QWidget* page,
                                             std::function<void(uint32_t)> onSelect)
    : QWidget(page)
{
    setObjectName(QStringLiteral("RegistrationFrameWnd"));
    m_splitter = new CZTLSplitterWnd(Qt::Horizontal, this);
    m_splitter->setObjectName(QString::number(kSplitterId));
    m_splitter->m_hButtonCursor = CRMBaseChart::CursorOf(kSplitterCursor);
    m_eventView = new CEventView(m_splitter);
    m_splitter->addWidget(m_eventView);
    m_registrationView = new CRegistrationView(m_splitter);
    m_splitter->addWidget(m_registrationView);
    m_eventView->resize(kDefaultPaneSize, kDefaultPaneSize);
    m_registrationView->resize(kDefaultPaneSize, kDefaultPaneSize);
    // The stored size needs room to take: the frame starts large and the first pane keeps its
    // size when the frame shrinks to the page.
    resize(kStartSize, kStartSize);
    // Set by hand because Qt holds back the resize event of a hidden widget until it is shown, so
    // resizeEvent has not sized the splitter yet.
    m_splitter->setGeometry(0, 0, kStartSize, kStartSize);
    m_splitter->LoadLayout(kSection, kSplitterKey, kDefaultPaneSize, kMinPaneSize);
    // Both views must exist by now, as this one takes the other's competitor list.
    m_eventView->Init(comm, page, std::move(onSelect), 0, m_registrationView->GetCompetitorList());
    m_registrationView->Init(module, comm);
}

// The splitter is a child widget, deleted only later by the QWidget destructor, so it can still be
// read here.
CRegistrationFrameWnd::~CRegistrationFrameWnd() { m_splitter->SaveLayout(kSection, kSplitterKey); }

void CRegistrationFrameWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_splitter->setGeometry(0, 0, width(), height());
}

void CRegistrationFrameWnd::SelectEvent(CBaseEvent* event)
{
    if (event != nullptr)
        m_eventView->SelectEvent(event);
}

void CRegistrationFrameWnd::SelectItem(uint32_t id)
{
    // The class text is read before the event view handles the id, so it reflects the selection as
    // it was before this call.
    m_registrationView->SelectItem(id, m_eventView->GetSelectedClassText());
    m_eventView->SelectItem(id);
}

void CRegistrationFrameWnd::SwitchView() { m_registrationView->SwitchView(); }
void CRegistrationFrameWnd::Print() { m_registrationView->Print(); }
void CRegistrationFrameWnd::ExportCompetitors() { m_registrationView->ExportCompetitors(); }

}  // namespace ravelo
