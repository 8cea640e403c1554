/*
 * Owns the page container of one module and hands it what the console reports. CreatePageContainer
 * has to come first, and pages have to be added before StartPages and OnConsoleReady, since those
 * reach just the pages present at that moment. Notifications such as log items and hot keys go to
 * the pages directly in the order they were added, while page changes, freezing and commands are
 * left to the container.
 */
#include "console/shell/FrameLibraryChildWnd.h"

#include "console/shell/FrameLibraryDialog.h"
#include "framework/data/BaseRun.h"

namespace ravelo {

namespace {

// Flag bit 14 of the active run: the scoreboard feed is on hold.
constexpr uint32_t kScoreboardHold = 1u << 14;

}  // namespace

// A virtual call in a constructor runs this class's version, so an override in a derived class
// would not take part here.
CFrameLibraryChildWnd::CFrameLibraryChildWnd() { PreCreateWindow(); }

CFrameLibraryChildWnd::~CFrameLibraryChildWnd()
{
    // The container goes before the frame's own destruction.
    m_pDialog.reset();
}

void CFrameLibraryChildWnd::PreCreateWindow()
{
    // No system menu; caption, thick frame, minimise and maximise boxes; no title.
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    // The title stays empty until a page is selected; the container then writes that page's
    // caption here.
    setWindowTitle(QString());
}

// A frame gets one container. A second call stores the three pointers again but builds nothing.
void CFrameLibraryChildWnd::CreatePageContainer(CBaseModule* module, CBaseDataComm* dataStore, CDMComm* dmComm)
{
    m_pModule = module;
    m_pDataStore = dataStore;
    m_pDMComm = dmComm;
    if (m_pDialog)
        return;
    // The frame is passed twice: once as the window whose title the container sets, once as its Qt
    // parent.
    m_pDialog = std::make_unique<CFrameLibraryDialog>(module, dataStore, this, dmComm, this);
    m_pDialog->Create();
    setWidget(m_pDialog.get());
    m_pDialog->show();
    ActivateFrame(SW_SHOWMAXIMIZED);
    showMaximized();
}

void CFrameLibraryChildWnd::resizeEvent(QResizeEvent* event) { CZTLBaseChildWnd::resizeEvent(event); }

void CFrameLibraryChildWnd::AddPage(std::unique_ptr<CFrameLibraryPage> page)
{
    // Without a container the page is destroyed when the parameter goes out of scope.
    if (m_pDialog)
        m_pDialog->AddPage(std::move(page));
}

bool CFrameLibraryChildWnd::HasPages() const { return m_pDialog && m_pDialog->GetPages().GetCount() > 0; }

void CFrameLibraryChildWnd::StartPages()
{
    if (m_pDialog)
        m_pDialog->StartPages();
}

void CFrameLibraryChildWnd::OnConsoleReady()
{
    if (m_pDialog)
        m_pDialog->OnConsoleReady();
}

void CFrameLibraryChildWnd::OnActiveRunChanged(CBaseRun* run)
{
    if (!m_pDialog)
        return;
    auto& pages = m_pDialog->GetPages();
    for (int i = 0; i < pages.GetCount(); ++i)
        pages.GetAt(static_cast<unsigned>(i))->OnActiveRunChanged(run);
    // A null run still reaches the pages but leaves the hold banner as it was. Flags of 0x4000
    // switch the banner on, 0x3FFF switches it off.
    if (run != nullptr)
        m_pDialog->SetScoreboardHold((run->GetFlags() & kScoreboardHold) != 0);
}

void CFrameLibraryChildWnd::OnLogItem(const CLogItem& item)
{
    if (!m_pDialog)
        return;
    auto& pages = m_pDialog->GetPages();
    for (int i = 0; i < pages.GetCount(); ++i)
        pages.GetAt(static_cast<unsigned>(i))->OnLogItem(item);
}

void CFrameLibraryChildWnd::OnModuleState(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int flag)
{
    if (!m_pDialog)
        return;
    // The container is told before the pages, as it may need to remember this kernel and computer
    // for its connection timeout.
    m_pDialog->OnModuleState(moduleId, kernelId, computerId, flag);
    auto& pages = m_pDialog->GetPages();
    for (int i = 0; i < pages.GetCount(); ++i)
        pages.GetAt(static_cast<unsigned>(i))->OnModuleState(moduleId, kernelId, computerId, flag);
}

void CFrameLibraryChildWnd::OnHotKey(int key, int64_t time)
{
    if (!m_pDialog)
        return;
    auto& pages = m_pDialog->GetPages();
    for (int i = 0; i < pages.GetCount(); ++i)
        pages.GetAt(static_cast<unsigned>(i))->OnHotKey(key, time);
}

void CFrameLibraryChildWnd::RemoveAllPages()
{
    if (m_pDialog)
        m_pDialog->RemoveAllPages();
}

void CFrameLibraryChildWnd::ResetPages()
{
    if (!m_pDialog)
        return;
    // The pages go while the container still follows the store; after that it unsubscribes and
    // forgets its selection. StartPages subscribes it again.
    m_pDialog->RemoveAllPages();
    m_pDialog->DetachEvents();
}

void CFrameLibraryChildWnd::FreezePages()
{
    if (m_pDialog)
        m_pDialog->FreezePages();
}

void CFrameLibraryChildWnd::OnCommand(unsigned command)
{
    if (m_pDialog)
        m_pDialog->OnFrameCommand(command);
}

bool CFrameLibraryChildWnd::CanClose() const
{
    if (!m_pDialog)
        return true;
    auto& pages = m_pDialog->GetPages();
    for (int i = 0; i < pages.GetCount(); ++i)
        if (!pages.GetAt(static_cast<unsigned>(i))->CanClose())
            return false;
    return true;
}

}  // namespace ravelo
