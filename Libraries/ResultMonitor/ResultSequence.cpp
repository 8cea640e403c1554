/*
 * Shows one pane at a time out of an ordered list and routes timers, commands, mouse and painting
 * to that current pane. A document is read theme first, then pane by pane; saving writes the same
 * order back. The mode decides the rest: as a child window the sequence scrolls and is edited or
 * previewed, in full screen it becomes a window of its own and moves on by the panes' timeouts.
 * The current pane's pointer and index are shared by nearly all of this, and both are reset before
 * panes are destroyed. Repaint requests come in as events, wait in a queue and reach the viewport
 * on the redraw timer.
 */
#include "Libraries/ResultMonitor/ResultSequence.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/controls/ZTLMenu.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr int kTickMs = 100;
constexpr int kThumbnailMs = 5000;
// A queued repaint therefore waits up to 100 ms in full screen and up to 10 * 100 ms = 1 s
// otherwise.
constexpr int kRedrawMs = 100;
// Outside full screen the queued repaints go out every tenth redraw tick.
constexpr uint64_t kPreviewTicks = 10;

// One QTimer per timer id, each calling the window's timer handler.
class CWindowTimers : public CSequenceTimers {
public:
    explicit CWindowTimers(CResultSequence* window) : m_pWindow(window) {}

    void Start(ETimer timer, int milliseconds, bool singleShot) override
    {
        // The lookup adds a null entry the first time, so a timer is made and connected once;
        // later starts reuse it and cannot call the handler twice per timeout.
        QTimer*& slot = m_timers[timer];
        if (slot == nullptr) {
            slot = new QTimer(m_pWindow);
            QObject::connect(slot, &QTimer::timeout, m_pWindow, [this, timer] { m_pWindow->OnTimer(timer); });
        }
        slot->setSingleShot(singleShot);
        // Starting a running QTimer begins its interval again, so a new pane timeout replaces the
        // one still counting.
        slot->start(milliseconds);
    }
    void Stop(ETimer timer) override
    {
        // Stopping a timer that was not started does nothing, which lets callers stop without
        // asking first.
        if (auto found = m_timers.find(timer); found != m_timers.end() && found->second != nullptr)
            found->second->stop();
    }

private:
    CResultSequence* m_pWindow;
    // They are not deleted here, since the window deletes its children.
    std::map<ETimer, QTimer*> m_timers;  // children of the window
};

// The order here is the order of GetShortcuts. The key commands have ids of their own beside the
// pane's menu commands; OnCommand brings the two together.
constexpr struct {
    CResultSequence::ECommand command;
    QKeyCombination key;
} kAccelerators[] = {
    {CResultSequence::kDeleteKey, Qt::Key_Delete},    {CResultSequence::kCopyKey, Qt::CTRL | Qt::Key_C},
    {CResultSequence::kInsertKey, Qt::Key_Insert},    {CResultSequence::kPasteKey, Qt::CTRL | Qt::Key_V},
    {CResultSequence::kCutKey, Qt::CTRL | Qt::Key_X}, {CResultSequence::kUpKey, Qt::Key_Up},
    {CResultSequence::kDownKey, Qt::Key_Down},        {CResultSequence::kLeftKey, Qt::Key_Left},
    {CResultSequence::kRightKey, Qt::Key_Right},
};

}  // namespace

CResultSequence* CResultSequence::Create(CResultMonitorCatalog* catalog, CRMComm* comm, QWidget* parent,
                                         bool returnToEdit, std::unique_ptr<CSequenceTimers> timers)
{
    auto* window = new CResultSequence(catalog, comm, parent, returnToEdit, std::move(timers));
    // An explicit hide keeps the child hidden when its parent is shown later; it appears through
    // SelectPane, ShowOnMonitor or a full-screen load.
    window->hide();
    return window;
}

CResultSequence::CResultSequence(CResultMonitorCatalog* catalog, CRMComm* comm, QWidget* parent, bool returnToEdit,
                                 std::unique_ptr<CSequenceTimers> timers)
    : QAbstractScrollArea(parent),
      m_pCatalog(catalog),
      m_pComm(comm),
      m_pTheme(std::make_unique<CResultTheme>(catalog)),
      m_pTimers(timers ? std::move(timers) : std::make_unique<CWindowTimers>(this)),
      m_pParent(parent),
      m_bReturnToEdit(returnToEdit)
{
    m_name = TranslateKey("lgLabel_New_Sequence");
    setWindowTitle("Result Sequence");
    setObjectName(QString::number(kControlId));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::TabFocus);
    // paintEvent fills the whole clip rectangle from a bitmap, so Qt need not erase the background
    // first, which would flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button must arrive too, because viewportEvent updates the cursor
    // from them.
    viewport()->setMouseTracking(true);
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
        // Qt sends this signal after the slider position has moved but before the value follows,
        // so OnScrollAction can still put its own step in place of Qt's.
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, orientation](int action) { OnScrollAction(orientation, action); });
    }
    for (const auto& accelerator : kAccelerators) {
        auto* shortcut = new QShortcut(QKeySequence(accelerator.key), this);
        // The key works while the focus is in this window or a child of it, so several sequences
        // in one top-level window do not compete for the same keys.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, command = accelerator.command] { OnCommand(command); });
        m_shortcuts.push_back(shortcut);
    }
    // Escape leaves the full screen, as the menu's "Exit full screen" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_nMode == CResultControl::kModeFullScreen)
            OnCommand(kExitFullScreen);
    });
    // The pane switch timer is not started here; NextPane does that when the pane it shows has a
    // timeout.
    m_pTimers->Start(CSequenceTimers::kTickTimer, kTickMs, false);
    m_pTimers->Start(CSequenceTimers::kThumbnailTimer, kThumbnailMs, false);
    m_pTimers->Start(CSequenceTimers::kRedrawTimer, kRedrawMs, false);
}

CResultSequence::~CResultSequence()
{
    m_pTimers->Stop(CSequenceTimers::kThumbnailTimer);
    // Cleared before the panes go, so that nothing running during their destruction finds a
    // pointer to a dead pane.
    m_pCurrentPane = nullptr;
    m_panes.clear();
}

// --- file --------------------------------------------------------------------

Expected<void> CResultSequence::ReadFile(CXmlDocument& document, const std::string& path)
{
    // A file the reader only got part of (cut, not XML) is refused, so that it is never shown or
    // saved back as the part that was read.
    if (Expected<void> loaded = LoadResultMonitorFile(document, path); !loaded)
        return loaded;
    if (!document.FindElement(u"sequence"))
        return Unexpected(std::string("no sequence element"));
    return {};
}

Expected<void> CResultSequence::LoadFile(const std::string& path)
{
    CXmlDocument document;
    Expected<void> read = ReadFile(document, path);
    if (!read) {
        // The old panes go, but name, size and theme keep their earlier values.
        DeletePanes();
        m_fileName = path;
        return read;
    }
    Load(document, path);
    return {};
}

void CResultSequence::Load(CXmlDocument& document, const std::string& path)
{
    // Either kind of slash counts and the last one is kept: "a/b/c.xseq" gives "a/b/". A path
    // without a slash leaves the theme's base folder as it was. The folder is set before
    // ReadSequence so that it is in place while theme and panes are read.
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        m_pTheme->SetWebBaseFolder(path.substr(0, slash + 1));
    DeletePanes();
    ReadSequence(document);
    m_fileName = path;
    // A sequence replaced while in full screen goes straight on showing. The monitor is looked up
    // again by its number; if the catalogue no longer has it, the new panes are loaded but nothing
    // more is done to the window.
    if (m_nMode == CResultControl::kModeFullScreen) {
        const CMonitorInfo* monitor = m_pCatalog != nullptr ? m_pCatalog->GetMonitor(m_nMonitorNumber) : nullptr;
        if (monitor == nullptr)
            return;
        m_monitorRect = monitor->m_rect;
        SetMode(CResultControl::kModeFullScreen);
        PlaceOverMonitor();
        show();
        // DeletePanes left the index at -1, so this starts with the first enabled pane.
        NextPane();
        LayoutPanes();
    }
}

void ReportUnreadableSequence(QWidget* owner, const std::string& path, const SError& error)
{
    const std::string text = TranslateKey("lgMsgGeneral_Sequence_Not_Read") + "\n\n" + path + "\n" + error.text;
    // It turns null when the owner is deleted. The timer also has the owner as its context, so its
    // call is dropped in that case.
    QPointer<QWidget> guarded(owner);
    QTimer::singleShot(0, owner, [guarded, text] {
        if (guarded != nullptr)
            platform::ShowMessageBox(guarded.data(), text, TranslateKey("lgTitle_Sequence"), MB_OK | MB_ICONERROR);
    });
}

bool CResultSequence::SaveFile(const std::string& path)
{
    CXmlDocument document;
    Serialize(document, false);
    const int error = SaveDocumentWhole(document, path, m_pComm, "Sequence");
    m_fileName = path;
    return error == 0;
}

void CResultSequence::Serialize(CXmlDocument& document, bool load)
{
    // The attributes must be written before EnterElement, while the document still stands on the
    // sequence element. Theme and panes then follow as its children, in the order in which
    // ReadSequence takes them.
    if (!load) {
        document.AddElementUtf8("sequence", "");
        document.SetAttributeText("name", m_name);
        document.SetAttributeInt("width", m_nWidth);
        document.SetAttributeInt("height", m_nHeight);
        document.SetAttributeText("filter", m_filter);
        document.SetAttributeInt("adjusttoscreen", m_bAdjustToScreen ? 1 : 0);
        document.EnterElement();
        m_pTheme->Serialize(document, false);
        for (const auto& pane : m_panes)
            pane->Serialize(document, false);
        document.LeaveElement();
        return;
    }
    // Panes read this way are added to those already there; Load is the path that clears them
    // first.
    if (document.FindElement(u"sequence"))
        ReadSequence(document);
}

void CResultSequence::SerializeDesign(CXmlDocument& document)
{
    if (!m_bAdjustToScreen)
        return Serialize(document, false);
    // A design of 1920 x 1080 shown in a 400 x 225 preview is written with its panes at 1920 x
    // 1080, then LayoutPanes puts them back to 400 x 225. Otherwise a mere resize of the window
    // would look like an edit.
    for (const auto& pane : m_panes)
        pane->SetSize(m_nWidth, m_nHeight);
    Serialize(document, false);
    LayoutPanes();
}

void CResultSequence::ReadSequence(CXmlDocument& document)
{
    m_name = document.GetAttributeText("name");
    // Text that does not start with a number gives 0.
    m_nWidth = std::atoi(document.GetAttributeText("width").c_str());
    m_nHeight = std::atoi(document.GetAttributeText("height").c_str());
    m_filter = document.GetAttributeText("filter");
    // Exactly "1" switches it on; other text, "true" included, counts as off. It is read before
    // the panes because CreatePane picks their size by it.
    m_bAdjustToScreen = document.GetAttributeText("adjusttoscreen") == "1";
    document.EnterElement();
    m_pTheme->Serialize(document, true);
    while (document.FindElement(u"pane")) {
        // The pane joins the list before its content is read, so it already has its index, and
        // observers of kPaneAdded are told about a pane that is still empty.
        CResultPane* pane = Append(CreatePane());
        pane->Serialize(document, true);
    }
    document.LeaveElement();
}

// --- panes -------------------------------------------------------------------

std::unique_ptr<CResultPane> CResultSequence::CreatePane()
{
    auto pane = std::make_unique<CResultPane>(m_pTheme.get(), m_pComm, this);
    // -1 means that no id was set. An id given earlier reaches panes that are created later
    // through here.
    if (m_nRunId != -1)
        pane->SetRunId(m_nRunId);
    if (m_nMergeId != -1)
        pane->SetMergeId(m_nMergeId);
    // A pane added while the window shows takes its mode, so that the designer edits it.
    if (m_nMode != CResultControl::kModeNone)
        pane->SetMode(m_nMode);
    pane->SetSize(m_bAdjustToScreen ? viewport()->width() : m_nWidth,
                  m_bAdjustToScreen ? viewport()->height() : m_nHeight);
    return pane;
}

CResultPane* CResultSequence::Append(std::unique_ptr<CResultPane> pane)
{
    CResultPane* added = pane.get();
    m_panes.push_back(std::move(pane));
    // Only the new last pane takes a number: renumbering all of them made loading quadratic.
    added->m_nIndex = static_cast<int32_t>(m_panes.size() - 1);
    // Sent once the pane is in the list and numbered, so an observer can look it up by its index.
    Notify(kPaneAdded, added);
    return added;
}

CResultPane* CResultSequence::AddPane() { return Append(CreatePane()); }

CResultPane* CResultSequence::DuplicatePane(CResultPane* source)
{
    // The copy is made by writing the pane as XML and reading that text into a new pane, so it
    // holds what a pane saves and no passing state. It goes to the end of the list, not next to
    // its source.
    CXmlDocument scratch;
    source->Serialize(scratch, false);
    CXmlDocument copy;
    copy.SetDocumentUtf8(scratch.GetDocumentText());
    std::unique_ptr<CResultPane> pane = CreatePane();
    if (copy.FindElement(u"pane"))
        pane->Serialize(copy, true);
    return Append(std::move(pane));
}

void CResultSequence::RemovePane(CResultPane* pane)
{
    const auto found = std::find_if(m_panes.begin(), m_panes.end(), [pane](const auto& p) { return p.get() == pane; });
    // A pane that is not in the list is ignored, and the last remaining pane is kept.
    if (found == m_panes.end() || m_panes.size() == 1)
        return;
    // The current pane is dropped before the notice goes out, so an observer does not get the
    // leaving pane from GetCurrentPane. No other pane is activated in its place.
    if (pane == m_pCurrentPane) {
        m_pCurrentPane = nullptr;
        m_nCurrentIndex = -1;
    }
    Notify(kPaneRemoving, pane);
    // Moved out of the list first, so that the pane is destroyed at the end of the function, when
    // the list is already closed up and renumbered.
    std::unique_ptr<CResultPane> removed = std::move(*found);
    m_panes.erase(found);
    Renumber();
}

void CResultSequence::DeletePanes()
{
    // Unlike RemovePane, this sends no kPaneRemoving.
    m_pCurrentPane = nullptr;
    m_nCurrentIndex = -1;
    m_panes.clear();
}

void CResultSequence::Renumber()
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i]->m_nIndex = static_cast<int32_t>(i);
}

bool CResultSequence::NewSequence()
{
    DeletePanes();
    // The dialog is a hook. When it is not set, that counts as a cancel, and the old panes are
    // gone in either case.
    const auto& edit = ResultDesigner().editSequence;
    if (!edit || !edit(*this))
        return false;
    AddPane();
    return true;
}

void CResultSequence::ChooseTheme()
{
    if (m_pCatalog == nullptr || m_pCatalog->GetThemes().empty())
        return;
    const CAvailableTheme* theme = m_pCatalog->GetThemes().front().get();
    if (m_pCatalog->GetThemes().size() > 1) {
        const auto& select = ResultDesigner().selectTheme;
        // With several themes and no chooser set, nothing is picked and the present theme stays.
        theme = select ? select(this, *m_pCatalog) : nullptr;
    }
    if (theme == nullptr)
        return;
    (void)m_pTheme->Load(theme->GetFileName());  // an unreadable theme leaves it empty
    ApplyTheme();
}

void CResultSequence::ApplyTheme()
{
    // The theme object stays the same when other content is loaded into it, so the panes are
    // handed it again to take the change.
    for (const auto& pane : m_panes)
        pane->SetTheme(m_pTheme.get());
    viewport()->update();
}

void CResultSequence::SetSize(int32_t width, int32_t height)
{
    m_nWidth = width;
    m_nHeight = height;
    // Called twice because the first pass may show or hide a bar, which changes the viewport; the
    // second takes page steps and pane sizes from the settled viewport.
    UpdateScrollBars();
    UpdateScrollBars();
    LayoutPanes();
}

void CResultSequence::SetAdjustToScreen(bool adjust)
{
    m_bAdjustToScreen = adjust;
    UpdateScrollBars();
}

void CResultSequence::SetGridStep(int32_t step)
{
    for (const auto& pane : m_panes)
        pane->SetGridStep(step);
    viewport()->update();
}

void CResultSequence::SetRunId(int32_t id)
{
    // Kept for panes that CreatePane makes later.
    m_nRunId = id;
    for (const auto& pane : m_panes)
        pane->SetRunId(id);
}

void CResultSequence::SetMergeId(int32_t id)
{
    m_nMergeId = id;
    for (const auto& pane : m_panes)
        pane->SetMergeId(id);
}

// --- showing -----------------------------------------------------------------

QWidget* CResultSequence::SetMode(uint8_t mode, QWidget* parent)
{
    QWidget* previous = m_pParent;
    m_nMode = mode;
    for (const auto& pane : m_panes)
        pane->SetMode(mode);
    if (mode == CResultControl::kModeFullScreen) {
        // Stored only while the window is still a child. A second call in full screen would
        // otherwise replace the place inside the parent with the monitor's rectangle. Changing the
        // parent or flags hides the window, so callers show it afterwards.
        if (!isWindow())
            m_childGeometry = geometry();
        // Still owned by the parent, but a window of its own with no taskbar button.
        setParent(m_pParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    } else {
        // Must be asked before setParent, which turns the window back into a child.
        const bool wasWindow = isWindow();
        // A null parent keeps the present one. The caller gets the parent from before the call
        // back.
        if (parent != nullptr)
            m_pParent = parent;
        setParent(m_pParent, Qt::Widget);
        // Back where it was inside the parent, not at the monitor's position.
        if (wasWindow)
            setGeometry(m_childGeometry);
        viewport()->unsetCursor();
    }
    return previous;
}

void CResultSequence::SelectPane(int index, bool design, QWidget* parent)
{
    // Selecting the current index again does nothing at all: design and parent are not looked at.
    if (index == m_nCurrentIndex)
        return;
    SetMode(design ? CResultControl::kModeDesign : CResultControl::kModePreview, parent);
    // An index outside the list falls back to the first pane: with 3 panes, 5 gives 0. The test
    // for below zero comes first, as the cast would make a negative index huge.
    m_nCurrentIndex = index < 0 || static_cast<size_t>(index) >= m_panes.size() ? 0 : index;
    if (m_panes.empty())
        m_pCurrentPane = nullptr;
    else
        ActivatePane(m_panes[static_cast<size_t>(m_nCurrentIndex)].get());
    show();
    UpdateScrollBars();
    UpdateScrollBars();
}

void CResultSequence::ActivatePane(CResultPane* pane)
{
    // Old and new pane are both active for a moment below; with updates off that state is not
    // painted.
    setUpdatesEnabled(false);
    CResultPane* previous = m_pCurrentPane;
    m_pCurrentPane = pane;
    // The index follows from the pointer, so a caller can pass just the pane. A null pane leaves
    // the index unchanged.
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].get() == pane)
            m_nCurrentIndex = static_cast<int>(i);
    if (pane != nullptr)
        pane->Activate(true);
    // Activating the pane that is already current must not switch it off again.
    if (previous != nullptr && previous != pane)
        previous->Activate(false);
    setUpdatesEnabled(true);
    viewport()->update();
}

void CResultSequence::NextPane()
{
    if (m_panes.empty())
        return;
    const int count = static_cast<int>(m_panes.size());
    int index = m_nCurrentIndex;
    // One step more than there are panes. If only the current pane is enabled the walk comes back
    // to it; if none is, it ends on the plain next one: of 3 panes, from 0 it visits 1, 2, 0 and
    // 1.
    for (int step = 0; step <= count; ++step) {
        index = index + 1 >= count ? 0 : index + 1;
        if (m_panes[static_cast<size_t>(index)]->m_bEnabled != 0)
            break;
    }
    CResultPane* pane = m_panes[static_cast<size_t>(index)].get();
    m_nCurrentIndex = index;
    // The timeout is in seconds: 15 becomes 15000 ms. With 0 no timer is started. The timer is
    // single-shot because the next pane brings its own timeout.
    if (pane->m_nTimeout != 0)
        m_pTimers->Start(CSequenceTimers::kPaneSwitchTimer, pane->m_nTimeout * 1000, true);
    ActivatePane(pane);
}

void CResultSequence::ShowOnMonitor(int32_t monitorNumber)
{
    const CMonitorInfo* monitor = m_pCatalog != nullptr ? m_pCatalog->GetMonitor(monitorNumber) : nullptr;
    if (monitor == nullptr)
        return;
    // Stored only after the lookup succeeded, so an unknown monitor changes nothing. Load uses the
    // number to find the monitor again.
    m_nMonitorNumber = monitorNumber;
    m_monitorRect = monitor->m_rect;
    SetMode(CResultControl::kModeFullScreen);
    // A monitor of another X screen shares no desktop with the parent's: its place alone would
    // put the window on the parent's screen.
    if (monitor->m_pScreen != nullptr && screen() != monitor->m_pScreen)
        setScreen(monitor->m_pScreen);
    // Placed after SetMode, since the rectangle is in desktop coordinates and would be taken as
    // relative to the parent while the window is a child.
    PlaceOverMonitor();
    show();
    raise();
    // Its keys (Escape) come to it.
    activateWindow();
    NextPane();
    LayoutPanes();
}

void CResultSequence::PlaceOverMonitor()
{
    setGeometry(m_monitorRect);
    // Qt holds back the resize event of a hidden window until it is shown, so the layout is
    // brought up to date directly.
    UpdateScrollBars();
}

void CResultSequence::Hide(bool notifyParent)
{
    if (m_pCurrentPane != nullptr)
        m_pCurrentPane->Activate(false);
    m_pCurrentPane = nullptr;
    // With -1 a later SelectPane of the same pane is not taken for a repeat, and NextPane begins
    // at the front again.
    m_nCurrentIndex = -1;
    // Otherwise a pending switch would activate a pane in the hidden window.
    m_pTimers->Stop(CSequenceTimers::kPaneSwitchTimer);
    hide();
    // Posted, not sent: the parent handles it after this call chain has returned, and Qt deletes
    // the event.
    if (notifyParent && m_pParent != nullptr)
        QCoreApplication::postEvent(m_pParent, new QEvent(kSequenceClosedEvent));
}

void CResultSequence::LeaveFullScreen()
{
    Hide(true);
    if (!m_bReturnToEdit)
        return;
    // Hide must come first: it ends the showing and resets the pane, then the window returns to
    // its parent as the design canvas with the first pane.
    SetMode(CResultControl::kModeDesign, m_pParent);
    m_nCurrentIndex = 0;
    if (!m_panes.empty())
        ActivatePane(m_panes.front().get());
    show();
    UpdateScrollBars();
    UpdateScrollBars();
}

void CResultSequence::closeEvent(QCloseEvent* e)
{
    // The window hides itself (and may come back in design mode): Qt must not hide it after.
    e->ignore();
    LeaveFullScreen();
}

// --- timers and commands -----------------------------------------------------

void CResultSequence::OnTimer(CSequenceTimers::ETimer timer)
{
    switch (timer) {
    case CSequenceTimers::kRedrawTimer:
        // Outside full screen the queue goes out at ticks 10, 20, 30 and so on; until then the
        // rectangles collect.
        ++m_nTicks;
        if (m_nMode == CResultControl::kModeFullScreen || m_nTicks % kPreviewTicks == 0) {
            for (const QRect& rect : m_redrawQueue)
                viewport()->update(rect);
            m_redrawQueue.clear();
        }
        break;
    case CSequenceTimers::kPaneSwitchTimer:
        m_pTimers->Stop(CSequenceTimers::kPaneSwitchTimer);
        // This starts the timer again if the next pane has a timeout.
        NextPane();
        break;
    case CSequenceTimers::kThumbnailTimer:
        if (isVisible())
            for (const auto& pane : m_panes)
                pane->UpdateThumbnail();
        break;
    case CSequenceTimers::kTickTimer:
        if (m_pCurrentPane != nullptr)
            m_pCurrentPane->Tick();
        break;
    }
}

void CResultSequence::OnCommand(unsigned command)
{
    // Handled before the test for a pane, because the menu of ShowExitMenu is offered just when
    // there is none.
    if (command == kExitFullScreen) {
        LeaveFullScreen();
        return;
    }
    CResultPane* pane = m_pCurrentPane;
    if (pane == nullptr)
        return;
    switch (command) {
    case CResultPane::kSendBackCommand:
        pane->SendBack();
        break;
    case CResultPane::kBringToFrontCommand:
        pane->BringToFront();
        break;
    case CResultPane::kNewCommand:
    case kInsertKey:
        // The chooser is a hook, and a kind of 0 means that nothing was chosen.
        if (const auto& choose = ResultDesigner().chooseNewControl)
            if (const int kind = choose(this); kind != 0)
                pane->AddControl(kind);
        break;
    case CResultPane::kCutCommand:
    case kCutKey:
        // Copy comes first, as nothing would be left to copy after the delete.
        pane->CopySelected();
        pane->DeleteSelected();
        break;
    case CResultPane::kCopyCommand:
    case kCopyKey:
        pane->CopySelected();
        break;
    case CResultPane::kPasteCommand:
    case kPasteKey:
        pane->Paste();
        break;
    case CResultPane::kDeleteCommand:
    case kDeleteKey:
        pane->DeleteSelected();
        break;
    case CResultPane::kPropertiesCommand:
        // The full properties belong to design mode; in the other modes the control shows its
        // simple ones.
        if (CResultControl* control = pane->GetSelected()) {
            if (m_nMode == CResultControl::kModeDesign)
                control->ShowProperties();
            else
                control->ShowSimpleProperties();
        }
        break;
    case CResultPane::kBackgroundCommand:
        if (const auto& edit = ResultDesigner().editBackground)
            edit(this, *m_pTheme, pane->GetBackground());
        viewport()->update();
        break;
    case kUpKey:
        pane->MoveSelected(0, -1);
        break;
    case kDownKey:
        pane->MoveSelected(0, 1);
        break;
    case kLeftKey:
        pane->MoveSelected(-1, 0);
        break;
    case kRightKey:
        pane->MoveSelected(1, 0);
        break;
    default:
        break;
    }
}

void CResultSequence::keyPressEvent(QKeyEvent* e)
{
    // Covers an Escape that arrives as a plain key event and not through the shortcut.
    if (e->key() == Qt::Key_Escape && m_nMode == CResultControl::kModeFullScreen) {
        OnCommand(kExitFullScreen);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool CResultSequence::event(QEvent* e)
{
    if (e->type() == CPaneCommandEvent::Type()) {
        OnCommand(static_cast<CPaneCommandEvent*>(e)->m_nCommand);
        return true;
    }
    if (e->type() != kRedrawRectEvent)
        return QAbstractScrollArea::event(e);
    // The rectangle is in sequence coordinates and becomes a viewport one by the present scroll
    // offset: x 500 at an offset of 120 gives 380.
    const QRect& rect = static_cast<CRedrawRectEvent*>(e)->m_rect;
    // An empty rectangle asks for the whole window.
    m_redrawQueue.push_back(rect.isNull() ? viewport()->rect() : rect.translated(-m_nHorzOffset, -m_nVertOffset));
    return true;
}

// --- scrolling and layout ----------------------------------------------------

int CResultSequence::ScrollRange(Qt::Orientation orientation) const
{
    // A height of 1080 in a window 600 high leaves 480 to scroll; a sequence smaller than the
    // window gives 0.
    const int range =
        orientation == Qt::Vertical ? m_nHeight - frameGeometry().height() : m_nWidth - frameGeometry().width();
    return std::max(0, range);
}

void CResultSequence::UpdateScrollBars()
{
    const bool scrolling = m_nMode != CResultControl::kModeFullScreen && !m_bAdjustToScreen;
    const Qt::ScrollBarPolicy policy = scrolling ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    // While this is set, scrollContentsBy ignores the changes made to the bars here. The offsets
    // are zeroed by hand below to match, so a resize takes the view back to the top left corner.
    m_bScrolling = true;
    horizontalScrollBar()->setRange(0, scrolling ? ScrollRange(Qt::Horizontal) : 0);
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setRange(0, scrolling ? ScrollRange(Qt::Vertical) : 0);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setValue(0);
    m_bScrolling = false;
    m_nHorzOffset = 0;
    m_nVertOffset = 0;
    // Panes that adjust to the screen take the new viewport size here, which is how a resize
    // reaches them.
    LayoutPanes();
}

void CResultSequence::LayoutPanes()
{
    const int32_t width = m_bAdjustToScreen ? viewport()->width() : m_nWidth;
    const int32_t height = m_bAdjustToScreen ? viewport()->height() : m_nHeight;
    for (const auto& pane : m_panes)
        pane->SetSize(width, height);
}

void CResultSequence::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

void CResultSequence::OnScrollAction(Qt::Orientation orientation, int action)
{
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    const int range = ScrollRange(orientation);
    const int offset = orientation == Qt::Vertical ? m_nVertOffset : m_nHorzOffset;
    int move = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        // A line is a twentieth of the range and a page a tenth, but at least 5 pixels: a range of
        // 480 gives 24 and 48, a range of 60 gives 5 and 6.
        move = std::max(5, range / 20);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        move = -std::max(5, range / 20);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        move = std::max(5, range / 10);
        break;
    case QAbstractSlider::SliderPageStepSub:
        move = -std::max(5, range / 10);
        break;
    default:
        return;  // thumb moves arrive as the bar's position
    }
    // Replaces the position Qt had set for the action; the bar's value, and with it
    // scrollContentsBy, follows from this one.
    bar->setSliderPosition(std::clamp(offset + move, 0, range));
}

void CResultSequence::ScrollTo(Qt::Orientation orientation, int offset)
{
    (orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar())->setValue(offset);
}

void CResultSequence::scrollContentsBy(int dx, int dy)
{
    if (m_bScrolling)
        return;
    // Read from the bars and not summed up from dx and dy, so the offsets cannot drift away from
    // them.
    m_nHorzOffset = horizontalScrollBar()->value();
    m_nVertOffset = verticalScrollBar()->value();
    // Moves the pixels already painted, which leaves only the uncovered strip to be painted.
    viewport()->scroll(dx, dy);
}

void CResultSequence::wheelEvent(QWheelEvent* e)
{
    const int range = ScrollRange(Qt::Vertical);
    // The step depends on the direction of the wheel and not on how far it turned. The last step
    // is cut to fit: at offset 470 of 480 a step of 24 becomes 10.
    const int step = std::max(5, range / 20);
    const int delta = e->angleDelta().y();
    if (delta < 0 && m_nVertOffset < range)
        ScrollTo(Qt::Vertical, m_nVertOffset + std::min(step, range - m_nVertOffset));
    else if (delta > 0 && m_nVertOffset > 0)
        ScrollTo(Qt::Vertical, m_nVertOffset - std::min(step, m_nVertOffset));
    // Accepted at the ends of the range too, so the wheel does not go on to scroll the parent.
    e->accept();
}

// --- painting and mouse ------------------------------------------------------

void CResultSequence::paintEvent(QPaintEvent* e)
{
    if (!isVisible())
        return;
    ++m_nPaintCount;
    const QRect clip = e->rect();
    // The bitmap covers just the clip and starts out black, which is what shows when there is no
    // current pane.
    CZTLBitmapDC dc(clip.width(), clip.height(), nullptr, RGB(0, 0, 0));
    if (m_pCurrentPane != nullptr) {
        // With a vertical offset of 100, a clip at (10, 20) becomes (10, 120) in the pane.
        // Shifting the painter by (-10, -120) lets the pane draw in its own coordinates while the
        // bitmap starts at (0, 0).
        const QRect paneClip = clip.translated(m_nHorzOffset, m_nVertOffset);
        dc.GetPainter()->translate(-paneClip.x(), -paneClip.y());
        m_pCurrentPane->Paint(&dc, paneClip);
    }
    QPainter painter(viewport());
    painter.drawImage(clip.topLeft(), dc.RestoreBitmap());
}

bool CResultSequence::viewportEvent(QEvent* e)
{
    // Stays empty for whatever the pane does not handle, such as a middle button or an event other
    // than a mouse event; those go to the base class.
    std::optional<CResultPane::EMouse> message;
    const auto* mouse = dynamic_cast<QMouseEvent*>(e);
    if (mouse != nullptr) {
        const bool left = mouse->button() == Qt::LeftButton;
        const bool right = mouse->button() == Qt::RightButton;
        switch (e->type()) {
        case QEvent::MouseMove:
            message = CResultPane::kMouseMove;
            break;
        case QEvent::MouseButtonPress:
            message = left ? CResultPane::kLeftDown : right ? CResultPane::kRightDown : message;
            break;
        case QEvent::MouseButtonRelease:
            message = left ? CResultPane::kLeftUp : right ? CResultPane::kRightUp : message;
            break;
        case QEvent::MouseButtonDblClick:
            message = left ? CResultPane::kLeftDoubleClick : message;
            break;
        default:
            break;
        }
    }
    if (!message)
        return QAbstractScrollArea::viewportEvent(e);
    if (m_pCurrentPane == nullptr) {
        if (*message == CResultPane::kRightUp) {
            ShowExitMenu();
            return true;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }
    // A message is set only for a mouse event, so the pointer is not null here. The offset turns
    // the viewport point into a pane point, the reverse of the shift for repaints.
    const QPoint point = mouse->position().toPoint() + QPoint(m_nHorzOffset, m_nVertOffset);
    m_pCurrentPane->HandleMouse(*message, point.x(), point.y());
    // Asked after the pane has handled the event, so that the cursor fits its new state.
    viewport()->setCursor(m_pCurrentPane->GetCursor());
    return true;
}

void CResultSequence::ShowExitMenu()
{
    // The menu is kept in a member because popup returns at once and the menu must outlive this
    // call; the next opening replaces it.
    m_pContextMenu = std::make_unique<CZTLMenu>();
    m_pContextMenu->AppendItem(MF_STRING, kExitFullScreen, TranslateKey("lgMenu_Exit_Fullscreen").c_str());
    m_pContextMenu->OnCommand = [this](unsigned command) { OnCommand(command); };
    m_pContextMenu->GetMenu()->popup(QCursor::pos());
}

}  // namespace ravelo
