/*
 * Builds and runs a page with a header strip of boxes and buttons above a row of tabs, where tab i
 * belongs to window i of m_windows. A run or merge reaches the windows through ShowRun and
 * ShowMerge, and the two exclude each other: setting one clears the other. Setup makes the windows
 * first, reads the configuration onto them and then starts the status timer that refreshes the
 * buttons. A display change goes through the same load again. Code that adds or removes tabs
 * blocks their signals, because OnTabChanged must not run while tabs and windows are out of step.
 */
#include "Libraries/ResultMonitor/page/ResultMonitorPage.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorDialog.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/ModalLoops.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/resources/Resources.h"
#include "console/shell/PageFactories.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

// Shared by the header's labels, which no code here looks up by id.
constexpr int kNoId = 0xFFFF;
constexpr int kMargin = 8;
// The header strip above the tabs: two rows of labels and their boxes.
constexpr int kLabelTop = 8;
constexpr int kBoxTop = 26;
constexpr int kBoxHeight = 26;
constexpr int kTabsTop = 64;

// The label and the box of one header control share x, so that a caption stands straight above its
// box; the vertical places are the constants above.
struct SPlace {
    int id;
    int x, width;
};
// Where the header's controls stand, in pixels from the page's left edge; a test presses the
// play button at its place.
constexpr SPlace kEventPlace{CResultMonitorPage::kEventBox, kMargin, 220};
constexpr SPlace kRunPlace{CResultMonitorPage::kRunBox, kMargin + 228, 260};
constexpr SPlace kMinutesPlace{CResultMonitorPage::kScreenSaverMinutes, kMargin + 496, 90};
constexpr SPlace kPlayPlace{CResultMonitorPage::kPlayAll, kMargin + 600, 170};
constexpr SPlace kStopPlace{CResultMonitorPage::kStopAll, kMargin + 778, 170};

// Creates the controls with their ids and texts only; signals are connected later in OnInitDialog.
// The header has fixed places: the last button ends at 8 + 778 + 170 = 956, just inside the width
// of 960 set here.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(960, 560);
    // A label may reach over the boxes to its right: their own labels stand above them.
    const auto label = [&](const SPlace& place, const char* key, int width) {
        auto* text = DialogControl<CUTF8Static>(d, kNoId, key);
        text->setGeometry(place.x, kLabelTop, width, 18);
    };
    label(kEventPlace, "lgLabel_Select_Current_Event", kEventPlace.width);
    label(kRunPlace, "lgLabel_Select_a_Run", kRunPlace.width);
    // This caption runs on to the right edge of the play button: 608 + 170 - 504 = 274 pixels,
    // where its own box has only 90.
    label(kMinutesPlace, "lgLabel_ScreenSaver_Minutes", kPlayPlace.x + kPlayPlace.width - kMinutesPlace.x);
    DialogControl<CRMEventComboBox>(d, kEventPlace.id)
        ->setGeometry(kEventPlace.x, kBoxTop, kEventPlace.width, kBoxHeight);
    DialogControl<CRMRunComboBox>(d, kRunPlace.id)->setGeometry(kRunPlace.x, kBoxTop, kRunPlace.width, kBoxHeight);
    auto* minutes = DialogControl<QSpinBox>(d, kMinutesPlace.id);
    // The upper limit also bounds the delay in milliseconds: 120 * 60000 = 7,200,000, well within
    // an int32_t.
    minutes->setRange(0, 120);
    minutes->setGeometry(kMinutesPlace.x, kBoxTop, kMinutesPlace.width, kBoxHeight);
    DialogControl<CUTF8Button>(d, kPlayPlace.id, "lgButton_Play_All_Screens")
        ->setGeometry(kPlayPlace.x, kBoxTop, kPlayPlace.width, kBoxHeight);
    DialogControl<CUTF8Button>(d, kStopPlace.id, "lgButton_Stop_All_Screens")
        ->setGeometry(kStopPlace.x, kBoxTop, kStopPlace.width, kBoxHeight);
    // The configuration commands work, but their group is not shown.
    auto* group = DialogControl<QGroupBox>(d, CResultMonitorPage::kConfigurationGroup, "lgLabel_Configuration");
    group->hide();
    // The hidden buttons must still exist, because OnInitDialog connects each of them and
    // OnStatusTimer switches the save button through its id.
    for (int id : {CResultMonitorPage::kNew, CResultMonitorPage::kOpen, CResultMonitorPage::kSave,
                   CResultMonitorPage::kSaveAs}) {
        static const char* const keys[] = {"lgButton_New", "lgButton_Open", "lgButton_Save", "lgButton_Save_As"};
        // Picks the text by id rather than by loop position, so the order of the ids above is
        // free, but the order of keys must match these numbers.
        const int index = id == CResultMonitorPage::kNew    ? 0
                          : id == CResultMonitorPage::kOpen ? 1
                          : id == CResultMonitorPage::kSave ? 2
                                                            : 3;
        DialogControl<CUTF8Button>(d, id, keys[index])->hide();
    }
    // No geometry here: the bar's height depends on its size hint, so LayoutWindows places it.
    DialogControl<CZTLTabCtrl>(d, CResultMonitorPage::kTabs);
}

}  // namespace

// Only prepares the members and timers. The controls and windows come with OnInitDialog, and comm
// may be null, which AttachData and the two picking methods check for.
CResultMonitorPage::CResultMonitorPage(CRMComm* comm, CResultMonitorCatalog::DisplaySource displays)
    : m_pComm(comm), m_catalog("Sequences", "Themes", std::move(displays))
{
    SetTemplateId(kDialogId);
    // One shot per wait: the timer is started when a run ends, and must not fire again until the
    // next one has ended.
    m_screenSaverTimer.setSingleShot(true);
    QObject::connect(&m_screenSaverTimer, &QTimer::timeout, this, [this] { OnScreenSaverTimer(); });
    m_statusTimer.setInterval(kStatusInterval);
    QObject::connect(&m_statusTimer, &QTimer::timeout, this, [this] { OnStatusTimer(); });
}

// The configuration is written from the live windows, so the save has to come before
// RemoveAllWindows. The timers stop first, so that no tick meets a page half taken down.
CResultMonitorPage::~CResultMonitorPage()
{
    m_statusTimer.stop();
    m_screenSaverTimer.stop();
    // The default file always holds the last state, whichever file was opened.
    if (!m_configurationPath.empty()) {
        m_configurationPath = DefaultConfigurationPath();
        SaveConfiguration(m_configurationPath);
    }
    RemoveAllWindows();
}

std::string CResultMonitorPage::DefaultConfigurationPath()
{
    return g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config/ResultMonitor.xconf";
}

std::string CResultMonitorPage::GetCaption() const { return TranslateKey("lgLabel_Result_Monitor"); }

CZTLTabCtrl* CResultMonitorPage::GetTabs() const { return GetDlgItem<CZTLTabCtrl>(kTabs); }

// Gives plain pointers for loops and for the configuration functions. They stay owned by m_windows
// and are good only until the next RemoveAllWindows or RebuildMonitorTabs.
std::vector<CResultMonitorDialog*> CResultMonitorPage::Windows() const
{
    std::vector<CResultMonitorDialog*> windows;
    for (const auto& window : m_windows)
        windows.push_back(window.get());
    return windows;
}

// The order matters: the windows are made before the configuration is read, so the page has its
// tabs even when the file is absent or unreadable, and the minutes box is connected before
// LoadConfiguration sets it, which is why that method blocks its signal.
bool CResultMonitorPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    auto* tabs = GetTabs();
    tabs->setDrawBase(true);
    tabs->setExpanding(false);
    // On the page's white, as its other controls.
    tabs->SetColours(RGB(255, 255, 255), RGB(0, 0, 0));
    QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });

    RebuildMonitorTabs();
    auto* eventBox = GetDlgItem<CRMEventComboBox>(kEventBox);
    auto* runBox = GetDlgItem<CRMRunComboBox>(kRunBox);
    // They only show what the page follows.
    eventBox->setEnabled(false);
    runBox->setEnabled(false);
    QObject::connect(eventBox, &QComboBox::activated, this, [this] { OnEventPicked(); });
    QObject::connect(runBox, &QComboBox::activated, this, [this] { OnRunPicked(); });
    for (const auto& [id, picture] : {std::pair{kPlayAll, kPlayPicture}, std::pair{kStopAll, kStopPicture}})
        GetDlgItem<QPushButton>(id)->setIcon(
            QIcon(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, static_cast<unsigned>(picture)))));
    // Nothing has changed yet; OnStatusTimer enables the button once m_bModified is set.
    GetDlgItem(kSave)->setEnabled(false);
    auto* minutes = GetDlgItem<QSpinBox>(kScreenSaverMinutes);
    QObject::connect(minutes, &QSpinBox::valueChanged, this, [this](int value) { OnScreenSaverMinutes(value); });
    const std::pair<int, void (CResultMonitorPage::*)()> commands[] = {
        {kPlayAll, &CResultMonitorPage::OnPlayAll}, {kStopAll, &CResultMonitorPage::OnStopAll},
        {kNew, &CResultMonitorPage::OnNew},         {kOpen, &CResultMonitorPage::OnOpen},
        {kSave, &CResultMonitorPage::OnSave},       {kSaveAs, &CResultMonitorPage::OnSaveAs}};
    for (const auto& [id, command] : commands)
        QObject::connect(GetDlgItem<QPushButton>(id), &QPushButton::clicked, this,
                         [this, command = command] { (this->*command)(); });

    m_configurationPath = DefaultConfigurationPath();
    LoadConfiguration(m_configurationPath);
    m_statusTimer.start();
    // Called once by hand, so that the buttons are right at once and not only after the first
    // interval of a second.
    OnStatusTimer();

    // The monitor layout changed: the configuration is read again onto the new tabs, once per
    // burst of the system's notices.
    const auto displayChanged = [this] {
        if (m_bDisplayChangePending)
            return;
        m_bDisplayChangePending = true;
        QTimer::singleShot(0, this, [this] { OnDisplayChange(); });
    };
    // Each screen reports its own geometry, so one that is plugged in later has to be connected as
    // well, which the screenAdded handler does before it asks for the reload.
    const auto followScreen = [this, displayChanged](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, this, displayChanged);
    };
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QScreen* screen : QGuiApplication::screens())
            followScreen(screen);
        QObject::connect(application, &QGuiApplication::screenAdded, this, [followScreen, displayChanged](QScreen* s) {
            followScreen(s);
            displayChanged();
        });
        QObject::connect(application, &QGuiApplication::screenRemoved, this, displayChanged);
    }
    LayoutWindows();
    return true;
}

// Clears m_pVisible before the windows go, so that it never points to a deleted one. The tabs are
// removed with their signals blocked, since each removal can change the current tab and would call
// OnTabChanged.
void CResultMonitorPage::RemoveAllWindows()
{
    m_pVisible = nullptr;
    if (auto* tabs = GetTabs()) {
        QSignalBlocker quiet(tabs);
        while (tabs->count() > 0)
            tabs->removeTab(tabs->count() - 1);
    }
    m_windows.clear();
}

// Brings windows and tabs in line with the monitors the catalogue finds now. A window and its tab
// are added and removed together at the end of both lists, which keeps their indexes equal.
void CResultMonitorPage::RebuildMonitorTabs()
{
    m_catalog.EnumerateMonitors();
    auto* tabs = GetTabs();
    // Every active monitor has its window, also one after an inactive monitor.
    for (CMonitorInfo* monitor : m_catalog.GetActiveMonitors()) {
        bool made = false;
        // A monitor counts as served when a window holds the same monitor object; the comparison
        // is by address, not by number.
        for (const auto& window : m_windows)
            made = made || window->GetMonitor() == monitor;
        if (made)
            continue;
        // The window has two ties: m_windows owns it, and the page is its Qt parent. Deleting it
        // through m_windows also takes it off the parent's list, so it is not deleted twice.
        auto window = std::make_unique<CResultMonitorDialog>(m_pComm, &m_catalog, monitor, this);
        // A pane of the page, not a dialog window of its own.
        window->setParent(this, Qt::Widget);
        window->Create();
        window->hide();
        m_windows.push_back(std::move(window));
        // The first tab added to an empty bar becomes current and would signal it; the first
        // window is shown further down instead.
        QSignalBlocker quiet(tabs);
        tabs->addTab(Utf8ToQString(MonitorLabel(monitor->m_nNumber)));
    }
    const auto& monitors = m_catalog.GetMonitors();
    while (m_windows.size() > monitors.size()) {
        if (m_pVisible == m_windows.back().get())
            m_pVisible = nullptr;
        QSignalBlocker quiet(tabs);
        tabs->removeTab(tabs->count() - 1);
        m_windows.pop_back();
    }
    // True on the first build and after RemoveAllWindows. Otherwise the window the user is looking
    // at stays in front.
    if (m_pVisible == nullptr && !m_windows.empty()) {
        m_pVisible = m_windows.front().get();
        m_pVisible->show();
        QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(0);
    }
    // New windows know nothing of what the page shows, so all are given it again. At most one of
    // m_pMerge and m_pRun is set; with neither, the windows get a null run.
    for (const auto& window : m_windows) {
        if (m_pMerge != nullptr)
            window->SetMerge(m_pMerge);
        else
            window->SetRun(m_pRun);
    }
    LayoutWindows();
}

// Places the bar and gives every window the same area, hidden ones too, so that changing tabs
// needs no layout. With a page of 960 by 560 and a bar 30 high, the area starts at (8, 94) and
// measures 944 by 458. A page too small for the margins gives sizes of 0, not negative ones.
void CResultMonitorPage::LayoutWindows()
{
    auto* tabs = GetTabs();
    // A resize can come before the template has made the controls.
    if (tabs == nullptr)
        return;
    const int bar = tabs->sizeHint().height();
    tabs->setGeometry(kMargin, kTabsTop, std::max(0, width() - 2 * kMargin), bar);
    const QRect area(kMargin, kTabsTop + bar, std::max(0, width() - 2 * kMargin),
                     std::max(0, height() - kTabsTop - bar - kMargin));
    for (const auto& window : m_windows)
        window->setGeometry(area);
}

void CResultMonitorPage::resizeEvent(QResizeEvent* e)
{
    CFrameLibraryPage::resizeEvent(e);
    LayoutWindows();
}

// The index can be -1, which Qt reports when no tab is left, so it is checked against m_windows
// first. The new window is shown before the old one is hidden, so the area is never left empty
// between the two.
void CResultMonitorPage::OnTabChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(m_windows.size()))
        return;
    CResultMonitorDialog* next = m_windows[static_cast<size_t>(index)].get();
    if (next == m_pVisible)
        return;
    next->show();
    if (m_pVisible != nullptr)
        m_pVisible->hide();
    m_pVisible = next;
}

// The file is parsed before anything is removed, so that an unreadable one leaves the present
// windows as they are. After that the windows are made afresh, and the settings are read onto new
// windows rather than over old ones.
void CResultMonitorPage::LoadConfiguration(const std::string& path)
{
    CXmlDocument document;
    if (!LoadResultMonitorFile(document, path) || !document.IsValid())
        return;
    RemoveAllWindows();
    RebuildMonitorTabs();
    if (!ReadMonitorConfiguration(document, &m_nScreenSaverDelay, Windows()))
        return;
    auto* minutes = GetDlgItem<QSpinBox>(kScreenSaverMinutes);
    // Without the block, setValue would call OnScreenSaverMinutes and round the delay to whole
    // minutes: 90000 ms shows as 1 and would be stored back as 60000.
    QSignalBlocker quiet(minutes);
    minutes->setValue(m_nScreenSaverDelay / 60000);
}

int CResultMonitorPage::SaveConfiguration(const std::string& path)
{
    // Only the default file lies in a folder that the page makes itself; a path from the file
    // dialog is used as it is.
    if (path == DefaultConfigurationPath())
        (void)platform::CreateFolder((g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config").c_str());
    const int error = SaveMonitorConfiguration(path, m_nScreenSaverDelay, Windows(), m_pComm);
    m_configurationPath = path;
    m_bModified = false;
    return error;
}

// Hands the run to every window and remembers its id. The same run is passed on again only if its
// type has changed since, which is why m_nRunType is kept beside the pointer.
void CResultMonitorPage::ShowRun(CBaseRun* run)
{
    if (run == m_pRun && (run == nullptr || run->GetType() == m_nRunType))
        return;
    for (CResultMonitorDialog* window : Windows())
        window->SetRun(run);
    m_pRun = run;
    // The windows left the merge: choosing it again is a change.
    m_pMerge = nullptr;
    // A null run leaves the remembered id alone, so that AttachData can find the run again in the
    // client's new data. A real run clears the merge's id, so at most one of the two is set.
    if (run != nullptr) {
        m_nRunType = run->GetType();
        m_nLastRunId = static_cast<int32_t>(run->GetId());
        m_nLastMergeId = -1;
    }
}

// The counterpart of ShowRun, but without a test for the same merge: choosing it again sends it to
// the windows again. Only null upon null is dropped.
void CResultMonitorPage::ShowMerge(CBaseMerge* merge)
{
    if (merge == nullptr && m_pMerge == nullptr)
        return;
    for (CResultMonitorDialog* window : Windows())
        window->SetMerge(merge);
    m_pMerge = merge;
    // Likewise the run: the same run chosen again goes to the windows.
    m_pRun = nullptr;
    if (merge != nullptr) {
        m_nLastMergeId = static_cast<int32_t>(merge->GetId());
        m_nLastRunId = -1;
    }
}

void CResultMonitorPage::OnRunPicked()
{
    auto* runBox = GetDlgItem<CRMRunComboBox>(kRunBox);
    const int index = runBox->GetCurSel();
    if (index < 0 || m_pComm == nullptr)
        return;
    // The box holds runs and merges alike, and an item carries nothing but an id, so both stores
    // of the client are asked for it.
    const auto id = static_cast<uint32_t>(runBox->GetItemData(index));
    if (CBaseRun* run = m_pComm->GetRun(id))
        ShowRun(run);
    if (CBaseMerge* merge = m_pComm->GetMerge(id))
        ShowMerge(merge);
}

void CResultMonitorPage::OnEventPicked()
{
    auto* eventBox = GetDlgItem<CRMEventComboBox>(kEventBox);
    const int index = eventBox->GetCurSel();
    if (index < 0 || m_pComm == nullptr)
        return;
    // The page does not select the event itself; it passes the choice to its host.
    NotifyHost(m_pComm->GetEvent(static_cast<uint32_t>(eventBox->GetItemData(index))));
}

void CResultMonitorPage::SelectEvent(CBaseEvent* event)
{
    if (event == nullptr)
        return;
    GetDlgItem<CRMEventComboBox>(kEventBox)->SelectEvent(event);
    GetDlgItem<CRMRunComboBox>(kRunBox)->SetEvent(event);
}

// The boxes are filled first, then what was last shown is looked up again by id, since pointers
// into the client's earlier data can no longer be used.
void CResultMonitorPage::AttachData()
{
    if (m_pComm == nullptr)
        return;
    GetDlgItem<CRMEventComboBox>(kEventBox)->Init(m_pComm);
    GetDlgItem<CRMRunComboBox>(kRunBox)->Init(m_pComm, true);
    if (m_nLastRunId != -1)
        ShowRun(m_pComm->GetRun(static_cast<uint32_t>(m_nLastRunId)));
    if (m_nLastMergeId != -1)
        ShowMerge(m_pComm->GetMerge(static_cast<uint32_t>(m_nLastMergeId)));
}

void CResultMonitorPage::DetachData() { ShowRun(nullptr); }

// A new run stops a pending screen saver and is shown at once. When no run is active any more, the
// last one stays on the windows until the delay has passed; a delay of 0 means it stays for good.
void CResultMonitorPage::OnActiveRunChanged(CBaseRun* run)
{
    if (run != nullptr) {
        m_screenSaverTimer.stop();
        GetDlgItem<CRMRunComboBox>(kRunBox)->SelectRun(run);
        ShowRun(run);
        return;
    }
    if (m_nScreenSaverDelay != 0)
        m_screenSaverTimer.start(m_nScreenSaverDelay);
}

void CResultMonitorPage::OnScreenSaverTimer()
{
    m_screenSaverTimer.stop();
    // The run is looked at again when the time is up, as it may have become active meanwhile. With
    // a merge on show m_pRun is null, so the merge stays.
    if (m_pRun != nullptr && !m_pRun->IsActive())
        ShowRun(nullptr);
}

// A countdown already running is dropped, not adapted: the new delay counts from the next time
// that no run is active.
void CResultMonitorPage::OnScreenSaverMinutes(int minutes)
{
    m_nScreenSaverDelay = minutes * 60000;
    m_screenSaverTimer.stop();
}

void CResultMonitorPage::OnPlayAll()
{
    for (CResultMonitorDialog* window : Windows())
        window->Play();
    // Refreshes the buttons now rather than at the next tick, as OnStopAll does too.
    OnStatusTimer();
}

void CResultMonitorPage::OnStopAll()
{
    for (CResultMonitorDialog* window : Windows())
        window->Stop();
    OnStatusTimer();
}

void CResultMonitorPage::OnNew()
{
    RemoveAllWindows();
    RebuildMonitorTabs();
}

void CResultMonitorPage::OnOpen()
{
    const std::string files = TranslateKey("lgLabel_Configuration_Files");
    CFileDialog dialog(true, m_catalog.GetSequencesFolder(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                       files + " (*.xconf)|*.xconf|" + files + " ||", this);
    dialog.m_strTitle = TranslateKey("lgTitle_Open_Configuration");
    if (dialog.DoModal() == IDOK)
        LoadConfiguration(dialog.GetPathName());
}

void CResultMonitorPage::OnSave()
{
    if (!m_configurationPath.empty())
        SaveConfiguration(m_configurationPath);
    else
        OnSaveAs();
}

void CResultMonitorPage::OnSaveAs()
{
    const std::string files = TranslateKey("lgLabel_Configuration_Files");
    CFileDialog dialog(false, m_configurationPath, OFN_OVERWRITEPROMPT, files + " (*.xconf)|*.xconf|" + files + " ||",
                       this);
    dialog.m_strTitle = TranslateKey("lgTitle_Save_Configuration_As");
    if (dialog.DoModal() != IDOK)
        return;
    std::string path = dialog.GetPathName();
    if (path.find("xconf") == std::string::npos)
        path += ".xconf";
    SaveConfiguration(path);
}

// Polls the windows, since their playing state can change without a notice to the page.
void CResultMonitorPage::OnStatusTimer()
{
    int playing = 0;
    int enabled = 0;
    for (const auto& window : m_windows) {
        playing += window->IsPlaying();
        enabled += window->IsEnabled();
    }
    GetDlgItem(kSave)->setEnabled(m_bModified);
    GetDlgItem(kStopAll)->setEnabled(playing > 0);
    // Play is offered while some enabled window is still idle. With 3 enabled and 2 playing, both
    // play and stop are on; with all 3 playing only stop is. With none playing it is on even if no
    // window is enabled.
    GetDlgItem(kPlayAll)->setEnabled(playing == 0 || (playing < enabled && enabled > 0));
}

void CResultMonitorPage::OnDisplayChange()
{
    // The change makes new windows: one of the old may run its sequence dialog, so they go only
    // once that has closed.
    AfterModalLoops(this, [this] {
        // Cleared only here, so that notices arriving while a dialog is still open join this
        // reload instead of queuing another.
        m_bDisplayChangePending = false;
        LoadConfiguration(m_configurationPath);
        update();
    });
}

// Takes the notice that a monitor was switched on or off: the configuration now differs from its
// file, and a window that plays on a disabled monitor is stopped. The save button follows at the
// next status tick.
bool CResultMonitorPage::event(QEvent* e)
{
    if (e->type() == kMonitorEnableChangedEvent) {
        m_bModified = true;
        for (CResultMonitorDialog* window : Windows())
            if (!window->IsEnabled() && window->IsPlaying())
                window->Stop();
        return true;
    }
    return CFrameLibraryPage::event(e);
}

// Ties the template and the factory to the ids by which they are looked up; the page's constructor
// names the same dialog id, so this has to run before a page is set up.
void RegisterResultMonitorPage()
{
    RegisterDialogTemplate(CResultMonitorPage::kDialogId, BuildTemplate);
    RegisterPageFactory(EPageKind::kResultMonitor, [](const SPageServices& services) {
        return std::make_unique<CResultMonitorPage>(services.rmComm);
    });
    // The designer's dialogs that the monitors' sequences open.
    InstallPaneDialogs(ResultDesigner());
    InstallPropertiesDialog(ResultDesigner());
}

}  // namespace ravelo
