/*
 * Builds the operator's page that controls one announcer screen per active monitor, each shown
 * under its own tab or in full screen. OnInitDialog fills the controls, connects them and creates
 * the screens; tab i belongs to m_screens[i], and m_pCurrent points at the selected one.
 * UpdateControls copies the current screen's settings into the controls, ApplySettings carries the
 * operator's changes back. Runs and merges go to all screens at once, through ShowRun and
 * ShowMergeOnAll, from the active run or from the run box. RegisterAnnouncerPage has to be called
 * before the page can be made through the factory.
 */
#include "Libraries/ResultMonitor/announcer/AnnouncerPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>

#include "Libraries/ResultMonitor/announcer/AnnouncerDialog.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/resources/Resources.h"
#include "console/shell/PageFactories.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Shared by the labels, which are not looked up by id here.
constexpr int kNoId = 0xFFFF;
constexpr int kMargin = 8;
constexpr int kLabelTop = 8;
constexpr int kBoxTop = 26;
constexpr int kBoxHeight = 26;
constexpr int kTabsTop = 96;
// The position in this array is the template number handed to SetTemplate, so the order matters.
// Numbers above 1 are not offered for a merge.
constexpr const char* kTemplates[] = {"lgCombo_No_Template", "lgCombo_Results", "lgCombo_AtTheLine",
                                      "lgTitle_Announcements"};

// The ids given here are those the page later passes to GetDlgItem, with matching control types.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(1000, 600);
    const auto at = [&](QWidget* control, int x, int y, int width, int height) {
        control->setGeometry(x, y, width, height);
    };
    at(DialogControl<CUTF8Static>(d, kNoId, "lgLabel_Select_Current_Event"), kMargin, kLabelTop, 220, 18);
    at(DialogControl<CRMEventComboBox>(d, CAnnouncerPage::kEventBox), kMargin, kBoxTop, 220, kBoxHeight);
    at(DialogControl<CUTF8Static>(d, kNoId, "lgLabel_Select_a_Run"), kMargin + 228, kLabelTop, 260, 18);
    at(DialogControl<CRMRunComboBox>(d, CAnnouncerPage::kRunBox), kMargin + 228, kBoxTop, 260, kBoxHeight);
    at(DialogControl<QCheckBox>(d, CAnnouncerPage::kFollowActiveRun, "lgButton_Automatically_Switch_To_Current_Run"),
       kMargin, kBoxTop + kBoxHeight + 8, 488, 22);
    at(DialogControl<CUTF8Static>(d, kNoId, "lgLabel_Template"), kMargin + 500, kLabelTop, 200, 18);
    at(DialogControl<CUTF8ComboBox>(d, CAnnouncerPage::kTemplateBox), kMargin + 500, kBoxTop, 200, kBoxHeight);
    at(DialogControl<CUTF8Static>(d, kNoId, "lgLabel_Page_Time_Seconds"), kMargin + 708, kLabelTop, 180, 18);
    at(DialogControl<QSpinBox>(d, CAnnouncerPage::kSeconds), kMargin + 708, kBoxTop, 90, kBoxHeight);
    at(DialogControl<QRadioButton>(d, CAnnouncerPage::kLowPrecision, "lgobsRadio_Low_Precision"), kMargin + 500,
       kBoxTop + kBoxHeight + 8, 200, 22);
    at(DialogControl<QRadioButton>(d, CAnnouncerPage::kHighPrecision, "lgobsRadio_High_Precision"), kMargin + 708,
       kBoxTop + kBoxHeight + 8, 200, 22);
    at(DialogControl<CUTF8Button>(d, CAnnouncerPage::kChangeFont, "lgCombo_Change_Font"), kMargin + 916, kBoxTop - 18,
       190, kBoxHeight);
    at(DialogControl<CUTF8Button>(d, CAnnouncerPage::kColumns, "lgMenu_Change_Column_Settings"), kMargin + 916,
       kBoxTop + 12, 190, kBoxHeight);
    at(DialogControl<CUTF8Button>(d, CAnnouncerPage::kFullScreen, "lgButton_FullScreen"), kMargin + 916, kBoxTop + 42,
       190, kBoxHeight);
    // Gets no geometry here: LayoutScreens places the tabs by the page's width.
    DialogControl<CZTLTabCtrl>(d, CAnnouncerPage::kTabs);
}

}  // namespace

CAnnouncerPage::CAnnouncerPage(CBaseModule* module, CRMComm* comm, CResultMonitorCatalog::DisplaySource displays)
    : m_pModule(module), m_pComm(comm), m_catalog("", "", std::move(displays))
{
    // The same id under which RegisterAnnouncerPage registers BuildTemplate; it ties the page to
    // its controls.
    SetTemplateId(kDialogId);
}

CAnnouncerPage::~CAnnouncerPage()
{
    // m_pCurrent points into m_screens, so it is cleared before the screens go. The screens are
    // also Qt children of this page; destroying them here takes them off its child list before the
    // base destructor deletes what is left there.
    m_pCurrent = nullptr;
    m_screens.clear();
}

std::string CAnnouncerPage::GetCaption() const { return TranslateKey("lgLabel_Announcer"); }

CZTLTabCtrl* CAnnouncerPage::GetTabs() const { return GetDlgItem<CZTLTabCtrl>(kTabs); }

bool CAnnouncerPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    // Without this Qt does not paint a child widget's background from the palette's window colour.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    auto* templates = GetDlgItem<CUTF8ComboBox>(kTemplateBox);
    for (const char* key : kTemplates)
        templates->addItem(Utf8ToQString(TranslateKey(key)));
    auto* seconds = GetDlgItem<QSpinBox>(kSeconds);
    // Range and value are set before the signals are connected, so filling in the controls does
    // not run ApplySettings.
    seconds->setRange(1, 500);
    seconds->setValue(10);
    GetDlgItem<QCheckBox>(kFollowActiveRun)->setChecked(true);
    // Matches the ticked check box above: while the page follows the active run, nothing is picked
    // by hand. OnFollowActiveRun keeps the two in step later.
    GetDlgItem(kEventBox)->setEnabled(false);
    GetDlgItem(kRunBox)->setEnabled(false);
    auto* tabs = GetTabs();
    tabs->setExpanding(false);
    tabs->setDrawBase(true);
    tabs->SetColours(RGB(255, 255, 255), RGB(0, 0, 0));

    QObject::connect(tabs, &QTabBar::currentChanged, this, [this] { SelectScreen(); });
    // activated and clicked come from the operator, not from setCurrentIndex or setChecked, so
    // UpdateControls does not trigger these handlers. valueChanged below also fires when code sets
    // the value.
    QObject::connect(templates, &QComboBox::activated, this, [this] { ApplySettings(); });
    QObject::connect(seconds, &QSpinBox::valueChanged, this, [this] { ApplySettings(); });
    for (int id : {kLowPrecision, kHighPrecision})
        QObject::connect(GetDlgItem<QRadioButton>(id), &QRadioButton::clicked, this, [this] { ApplySettings(); });
    QObject::connect(GetDlgItem<QCheckBox>(kFollowActiveRun), &QCheckBox::clicked, this,
                     [this] { OnFollowActiveRun(); });
    QObject::connect(GetDlgItem<QComboBox>(kRunBox), &QComboBox::activated, this, [this] {
        if (GetDlgItem(kRunBox)->isEnabled())
            OnRunPicked();
    });
    QObject::connect(GetDlgItem<QComboBox>(kEventBox), &QComboBox::activated, this, [this] {
        auto* events = GetDlgItem<CRMEventComboBox>(kEventBox);
        // The choice is reported to the host and not applied here; the boxes change when
        // SelectEvent is called.
        if (m_pComm != nullptr && events->GetCurSel() >= 0)
            NotifyHost(m_pComm->GetEvent(static_cast<uint32_t>(events->GetItemData(events->GetCurSel()))));
    });
    QObject::connect(GetDlgItem<QPushButton>(kFullScreen), &QPushButton::clicked, this, [this] { ToggleFullScreen(); });
    QObject::connect(GetDlgItem<QPushButton>(kChangeFont), &QPushButton::clicked, this, [this] {
        if (m_pCurrent != nullptr)
            m_pCurrent->OnChangeFont();
    });
    QObject::connect(GetDlgItem<QPushButton>(kColumns), &QPushButton::clicked, this, [this] {
        // The menu belongs to the current screen's list, so a column change made there concerns
        // that screen and not the others.
        if (m_pCurrent != nullptr)
            m_pCurrent->GetList()->ShowColumnMenu(QCursor::pos());
    });

    SetFullScreenButton(false);
    CreateScreens();
    LayoutScreens();
    UpdateControls();
    // Until this is set ApplySettings returns at once, so nothing is applied while the page is
    // half built.
    m_bReady = true;
    return true;
}

void CAnnouncerPage::CreateScreens()
{
    m_catalog.EnumerateMonitors();
    auto* tabs = GetTabs();
    // Every active monitor has its screen, also one after an inactive monitor.
    for (CMonitorInfo* monitor : m_catalog.GetActiveMonitors()) {
        auto screen = std::make_unique<CAnnouncerDialog>(m_pModule, m_pComm, monitor, this);
        // Qt::Widget drops any window flag, so the screen is embedded in the page instead of being
        // a window of its own.
        screen->setParent(this, Qt::Widget);
        // Created and hidden before its settings are loaded; SelectScreen later shows the one
        // whose tab is current.
        screen->Create();
        screen->hide();
        screen->LoadSettings();
        screen->SetMonitorIndex(monitor->m_nNumber);
        m_screens.push_back(std::move(screen));
        // Adding the first tab makes it current and emits currentChanged. Blocked here, so
        // selection happens once, below, when all screens exist.
        QSignalBlocker quiet(tabs);
        tabs->addTab(Utf8ToQString(MonitorLabel(monitor->m_nNumber)));
    }
    LayoutScreens();
    SelectScreen();
}

void CAnnouncerPage::SelectScreen()
{
    // -1 when there are no tabs, as with no active monitor; m_pCurrent then stays as it was.
    const int index = GetTabs()->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_screens.size()))
        return;
    CAnnouncerDialog* next = m_screens[static_cast<size_t>(index)].get();
    // A full screen window sits on its own monitor and has to stay visible when another tab is
    // chosen.
    if (m_pCurrent != nullptr && m_pCurrent != next && !m_pCurrent->IsFullScreen())
        m_pCurrent->hide();
    if (!next->IsFullScreen())
        next->show();
    m_pCurrent = next;
    UpdateControls();
}

void CAnnouncerPage::UpdateControls()
{
    const bool screen = m_pCurrent != nullptr;
    for (int id : {kTemplateBox, kSeconds})
        GetDlgItem(id)->setEnabled(screen);
    if (!screen)
        return;
    auto* templates = GetDlgItem<CUTF8ComboBox>(kTemplateBox);
    // With a merge, template 2 or 3 is displayed as 1. Only the box changes: the screen's own
    // template number is not touched here.
    const int shown = m_pMerge != nullptr && m_pCurrent->GetTemplate() > 1 ? 1 : m_pCurrent->GetTemplate();
    {
        QSignalBlocker quiet(templates);
        templates->setCurrentIndex(shown);
    }
    // There is one seconds box for all screens, so a screen takes over its value on being
    // selected: 10 becomes 10000 milliseconds.
    m_pCurrent->GetList()->SetPageTime(GetDlgItem<QSpinBox>(kSeconds)->value() * 1000);
    QSignalBlocker quietLow(GetDlgItem(kLowPrecision));
    QSignalBlocker quietHigh(GetDlgItem(kHighPrecision));
    // Any precision other than 1 counts as low, so one of the two buttons is on.
    GetDlgItem<QRadioButton>(kLowPrecision)->setChecked(m_pCurrent->GetPrecision() != 1);
    GetDlgItem<QRadioButton>(kHighPrecision)->setChecked(m_pCurrent->GetPrecision() == 1);
}

void CAnnouncerPage::ApplySettings()
{
    if (!m_bReady || m_pCurrent == nullptr)
        return;
    m_pCurrent->GetList()->SetPageTime(GetDlgItem<QSpinBox>(kSeconds)->value() * 1000);
    auto* templates = GetDlgItem<CUTF8ComboBox>(kTemplateBox);
    // An empty choice (-1) counts as template 0.
    int chosen = std::max(0, templates->currentIndex());
    if (chosen > 1 && m_pMerge != nullptr) {
        QSignalBlocker quiet(templates);
        templates->setCurrentIndex(1);
        chosen = 1;
    }
    // The precision is passed on only if the template stayed the same. Each control calls this
    // method by itself, so one call normally carries one change.
    bool changed = m_pCurrent->SetTemplate(static_cast<uint8_t>(chosen));
    if (!changed)
        changed = m_pCurrent->SetPrecision(GetDlgItem<QRadioButton>(kLowPrecision)->isChecked() ? 0 : 1);
    // A new page time alone needs no refresh, as the list reads it at its next timer event.
    if (changed)
        m_pCurrent->Refresh();
}

void CAnnouncerPage::ShowRun(CBaseRun* run)
{
    m_pMerge = nullptr;
    // Showing the same run again would close and reopen its views for nothing. The type is
    // compared as well, because the same run object can change type and the results list picks its
    // columns by it.
    if (run == m_pRun && (run == nullptr || run->GetType() == m_nRunType))
        return;
    for (const auto& screen : m_screens) {
        // Released first, so a null run leaves the screens empty.
        screen->Release();
        if (run != nullptr)
            screen->SetRun(run);
    }
    m_pRun = run;
    m_nRunType = run != nullptr ? run->GetType() : 0;
}

// Leaves the box on a template a merge can have before the screens get the merge.
void CAnnouncerPage::ShowMergeOnAll(CBaseMerge* merge)
{
    auto* templates = GetDlgItem<CUTF8ComboBox>(kTemplateBox);
    if (templates->currentIndex() > 1) {
        QSignalBlocker quiet(templates);
        templates->setCurrentIndex(1);
    }
    // Forgotten so that ShowRun does not take a later return to the same run for no change.
    m_pRun = nullptr;
    for (const auto& screen : m_screens) {
        screen->Release();
        screen->SetMerge(merge);
    }
    m_pMerge = merge;
}

void CAnnouncerPage::OnRunPicked()
{
    auto* runs = GetDlgItem<CRMRunComboBox>(kRunBox);
    if (m_pComm == nullptr || runs->GetCurSel() < 0)
        return;
    // The box lists runs and merges together and the item data holds just an id, so the id is
    // tried as a run first and as a merge only when no run has it.
    const auto id = static_cast<uint32_t>(runs->GetItemData(runs->GetCurSel()));
    if (CBaseRun* run = m_pComm->GetRun(id)) {
        ShowRun(run);
        runs->SelectRun(run);
    } else if (CBaseMerge* merge = m_pComm->GetMerge(id)) {
        ShowMergeOnAll(merge);
        runs->SelectMerge(merge);
    }
}

void CAnnouncerPage::OnFollowActiveRun()
{
    const bool follow = GetDlgItem<QCheckBox>(kFollowActiveRun)->isChecked();
    GetDlgItem<CRMRunComboBox>(kRunBox)->SetDisableWhenEmpty(!follow);
    // Ticking the box jumps to the active run at once instead of waiting for the next change.
    // OnActiveRunChanged checks the box itself, which is ticked by now.
    if (follow && m_pComm != nullptr)
        if (CBaseRun* active = m_pComm->GetActiveRun())
            OnActiveRunChanged(active);
    // Picking by hand and following exclude each other, so both boxes are enabled only while not
    // following.
    GetDlgItem(kEventBox)->setEnabled(!follow);
    GetDlgItem(kRunBox)->setEnabled(!follow);
}

void CAnnouncerPage::AttachData()
{
    // The page works without a connection; the boxes then simply stay uninitialised.
    if (m_pComm == nullptr)
        return;
    GetDlgItem<CRMEventComboBox>(kEventBox)->Init(m_pComm);
    GetDlgItem<CRMRunComboBox>(kRunBox)->Init(m_pComm, true);
}

void CAnnouncerPage::OnActiveRunChanged(CBaseRun* run)
{
    // While the operator picks by hand, a change of the active run must not replace the chosen
    // one.
    if (run == nullptr || !GetDlgItem<QCheckBox>(kFollowActiveRun)->isChecked())
        return;
    GetDlgItem<CRMRunComboBox>(kRunBox)->SelectRun(run);
    ShowRun(run);
}

void CAnnouncerPage::SelectEvent(CBaseEvent* event)
{
    if (event == nullptr)
        return;
    GetDlgItem<CRMEventComboBox>(kEventBox)->SelectEvent(event);
    // The run box takes its runs from the event, so both boxes have to be changed together.
    GetDlgItem<CRMRunComboBox>(kRunBox)->SetEvent(event);
}

// Keys reach only the screen of the selected tab, also in full screen, so the others keep paging
// by themselves.
void CAnnouncerPage::OnHotKey(int key, int64_t)
{
    if (m_pCurrent != nullptr)
        m_pCurrent->OnKey(key);
}

void CAnnouncerPage::ToggleFullScreen()
{
    if (m_bFullScreen) {
        ExitFullScreen();
        return;
    }
    // All screens go full screen together, not just the selected one.
    for (const auto& screen : m_screens)
        screen->EnterFullScreen();
    m_bFullScreen = true;
    SetFullScreenButton(true);
}

void CAnnouncerPage::ExitFullScreen()
{
    for (const auto& screen : m_screens)
        screen->ExitFullScreen(this);
    // Has to follow the loop above, since LayoutScreens passes over a screen that is still full
    // screen.
    LayoutScreens();
    // The current screen shows again in its tab.
    CAnnouncerDialog* current = m_pCurrent;
    // Set to null so that the check after SelectScreen can tell whether a tab was selected; if
    // none was, the former screen is put back.
    m_pCurrent = nullptr;
    SelectScreen();
    if (m_pCurrent == nullptr)
        m_pCurrent = current;
    update();
    m_bFullScreen = false;
    SetFullScreenButton(false);
}

// Caption and picture name what the next click does, not the present state.
void CAnnouncerPage::SetFullScreenButton(bool fullScreen)
{
    auto* button = GetDlgItem<QPushButton>(kFullScreen);
    SetControlText(button, Utf8ToQString(TranslateKey(fullScreen ? "lgMenu_Exit_Fullscreen" : "lgButton_FullScreen")));
    button->setIcon(QIcon(QPixmap::fromImage(LoadResourceImage(
        EResourceKind::kPng, static_cast<unsigned>(fullScreen ? kExitPicture : kFullScreenPicture)))));
}

void CAnnouncerPage::LayoutScreens()
{
    auto* tabs = GetTabs();
    // Resize events lead here too, so the tabs may not be there yet.
    if (tabs == nullptr)
        return;
    const int bar = tabs->sizeHint().height();
    tabs->setGeometry(kMargin, kTabsTop, std::max(0, width() - 2 * kMargin), bar);
    // On a page of 1000 x 600 with a tab bar 30 high, the screens start at y 96 + 30 + 2 = 128 and
    // are 984 wide and 600 - 96 - 30 - 2 - 8 = 464 high. The max keeps a tiny page from giving
    // negative sizes.
    const QRect area(kMargin, kTabsTop + bar + 2, std::max(0, width() - 2 * kMargin),
                     std::max(0, height() - kTabsTop - bar - 2 - kMargin));
    for (const auto& screen : m_screens)
        if (!screen->IsFullScreen())
            screen->setGeometry(area);
}

void CAnnouncerPage::resizeEvent(QResizeEvent* e)
{
    CFrameLibraryPage::resizeEvent(e);
    LayoutScreens();
}

bool CAnnouncerPage::event(QEvent* e)
{
    // Brings back all screens, whichever of them asked to leave, and true tells Qt that the event
    // is handled.
    if (e->type() == kAnnouncerLeaveFullScreenEvent) {
        ExitFullScreen();
        return true;
    }
    return CFrameLibraryPage::event(e);
}

void RegisterAnnouncerPage()
{
    RegisterDialogTemplate(CAnnouncerPage::kDialogId, BuildTemplate);
    // The factory names no display source, so the constructor's default one is used.
    RegisterPageFactory(EPageKind::kAnnouncer, [](const SPageServices& services) {
        return std::make_unique<CAnnouncerPage>(services.module, services.rmComm);
    });
}

}  // namespace ravelo
