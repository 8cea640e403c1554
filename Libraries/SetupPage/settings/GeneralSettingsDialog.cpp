/*
 * Runs the options window, with a task bar on the left and one visible page at a time on the
 * right. An integer key from 0 to 10 ties together a page, its task, its picture and its command
 * number. The constructor creates the pages without a parent; OnInitDialog places them in the page
 * area and connects the task bar. A chosen task travels as a command through OnCommand to Show,
 * which swaps the pages. OnOK lets the pages apply their values and commits only when none has
 * refused.
 */
#include "Libraries/SetupPage/settings/GeneralSettingsDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "Libraries/SetupPage/settings/GeneralPage.h"
#include "Libraries/SetupPage/settings/IOEventsPage.h"
#include "Libraries/SetupPage/settings/RunDefaultsPage.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "Libraries/SetupPage/settings/TransponderSettingsPage.h"
#include "Libraries/SetupPage/settings/WarningLevelsPage.h"
#include "console/controls/Colors.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLTasksControl.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// The task bar's order; each task's text.
constexpr struct {
    // The key is an identity, not a position: the second task has key 7. Moving a row changes the
    // order of the bar alone, while changing a key must be matched in the constructor's m_pages
    // and in the icons of TaskPictures.
    int key;
    const char* task;
} kTaskOrder[] = {{0, "lgLabel_General"},
                  {7, "lgLabel_N6_Settings"},
                  {1, "lgLabel_Timing"},
                  {2, "lgLabel_RunDefaults"},
                  {6, "lgLabel_DisplaySettings"},
                  {3, "lgLabel_StartingGrid"},
                  {4, "lgLabel_OvalDefaults"},
                  {5, "lgobsLabel_Transponder_Settings"},
                  {8, "lgLabel_IOEvents_Settings"},
                  {9, "lgLabel_Camera_Integration"},
                  {10, "lgobsLabel_Warning_Level_Settings"}};

void BuildOptions(CZTLDialog& d)
{
    d.setWindowTitle("lgLabel_Options");
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    column->addLayout(HeaderBand(d, CGeneralSettingsDialog::kPictureId, CGeneralSettingsDialog::kTitleId,
                                 "lgLabel_Settings", CGeneralSettingsDialog::kSubtitleId, ""));
    auto* row = new QHBoxLayout();
    row->setContentsMargins(5, 8, 9, 0);
    // An empty holder of fixed width; OnInitDialog finds it by this id and builds the task bar
    // inside it.
    auto* side = DialogControl<QWidget>(d, 1001);
    side->setFixedWidth(200);
    row->addWidget(side);
    row->addSpacing(15);
    auto* area = DialogControl<QFrame>(d, CGeneralSettingsDialog::kPageAreaId);
    area->setMinimumSize(520, 400);
    // OnInitDialog adds the pages through area->layout(), so the frame needs its layout from here
    // on. Hidden widgets take no room in a Qt layout, which leaves the space to the page being
    // shown.
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    row->addWidget(area, 1);
    column->addLayout(row, 1);
    auto* buttons = DialogOkCancel(d);
    buttons->setContentsMargins(0, 8, 9, 0);
    column->addLayout(buttons);
}

const bool kRegistered = (RegisterDialogTemplate(CGeneralSettingsDialog::kTemplateId, BuildOptions), true);

// 16 by 16 pictures of the tasks, one per key.
QImage TaskPictures()
{
    QImage strip(16 * 11, 16, QImage::Format_RGB32);
    // RGB32 holds no transparency, so magenta marks the empty pixels. The constructor gives the
    // same colour to m_images.Create, and the two must stay equal.
    strip.fill(QColor(255, 0, 255));
    // Indexed by key, not by the order of the bar: key 5 is drawn at x = 80 of the 176 pixel
    // strip. A further key needs an icon here, a wider strip and a higher loop limit.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogDetailedView,
                                            QStyle::SP_MediaPlay,
                                            QStyle::SP_FileDialogListView,
                                            QStyle::SP_BrowserReload,
                                            QStyle::SP_ArrowRight,
                                            QStyle::SP_DriveNetIcon,
                                            QStyle::SP_DesktopIcon,
                                            QStyle::SP_ComputerIcon,
                                            QStyle::SP_DialogApplyButton,
                                            QStyle::SP_DirLinkIcon,
                                            QStyle::SP_MessageBoxWarning};
    QPainter painter(&strip);
    for (int i = 0; i < 11; ++i)
        painter.drawPixmap(16 * i, 0, QApplication::style()->standardIcon(icons[i]).pixmap(16, 16));
    return strip;
}

}  // namespace

CGeneralSettingsDialog::CGeneralSettingsDialog(CRMComm* comm, CN6DataComm* n6Comm, CDMComm* dmComm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_comm(comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
    // The assignments follow the order of the task bar, but only the key in brackets links a page
    // to its task.
    m_pages[0] = std::make_unique<CGeneralPage>(comm, n6Comm);
    m_pages[7] = std::make_unique<CN6Page>(comm, n6Comm);
    m_pages[1] = std::make_unique<CTimingGeneralPage>(comm);
    m_pages[2] = std::make_unique<CRunDefaultsPage>(comm);
    m_pages[6] = std::make_unique<CDisplaySettingsPage>(comm);
    m_pages[3] = std::make_unique<CStartingGridPage>(comm);
    m_pages[4] = std::make_unique<COvalDefaultsPage>(comm);
    m_pages[5] = std::make_unique<TransponderSettingsPage>(comm);
    m_pages[8] = std::make_unique<IOEventsPage>(dmComm);
    m_pages[9] = std::make_unique<CameraIntegrationPage>(comm);
    m_pages[10] = std::make_unique<CWarningLevelsPage>(comm, n6Comm);
    m_images.Create(TaskPictures(), 16, RGB(255, 0, 255));
}

// Once placed in the page area, a page is held both by its unique_ptr and by its Qt parent.
// Deleting a child takes it off its parent's list, so clearing the map first leaves Qt no page to
// delete a second time.
CGeneralSettingsDialog::~CGeneralSettingsDialog()
{
    // The pages go before the window whose children they are.
    m_pages.clear();
}

bool CGeneralSettingsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kTitleId)->setFont(g_pUITheme->m_pFontLargeBold);
    GetDlgItem<QLabel>(kPictureId)->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(40, 40));
    auto* side = GetDlgItem<QWidget>(1001);
    // The bar is built once, even if the dialog is initialised again. It is allocated with a plain
    // new because its Qt parent, the side widget, deletes it.
    if (m_tasks == nullptr) {
        m_tasks = new CZTLTasksControl();
        m_tasks->Create(QRect(0, 0, side->width(), 400), side, kTasksId);
        m_tasks->Setup(&m_images, RGB(255, 255, 255), 11425);
        auto* fill = new QVBoxLayout(side);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(m_tasks);
        const int group = m_tasks->AddGroup(SettingsText("lgLabel_General"));
        for (const auto& t : kTaskOrder)
            m_tasks->AddTask(group, SettingsText(t.task), kFirstCommand + t.key, t.key, false, true);
        m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    }
    auto* area = GetDlgItem<QWidget>(kPageAreaId);
    // Each page gets its parent before Create and is hidden once it is in the layout; Show(0) then
    // reveals the General page.
    for (auto& [key, page] : m_pages) {
        page->setParent(area, Qt::Widget);
        page->Create();
        area->layout()->addWidget(page.get());
        page->hide();
    }
    Show(0);
    return true;
}

CSettingsPage* CGeneralSettingsDialog::GetPage(int key) const
{
    const auto found = m_pages.find(key);
    return found != m_pages.end() ? found->second.get() : nullptr;
}

// An unknown key returns before anything is hidden, so the current page stays. Hiding must come
// before showing: when the task of the visible page is chosen again, both calls act on the same
// page, and the reverse order would leave it hidden.
void CGeneralSettingsDialog::Show(int key)
{
    CSettingsPage* page = GetPage(key);
    if (page == nullptr)
        return;
    if (CSettingsPage* shown = GetPage(m_shown))
        shown->hide();
    m_shown = key;
    page->show();
    page->setFocus();
}

// Undoes the offset added in OnInitDialog: kFirstCommand + 7 shows the page with key 7.
void CGeneralSettingsDialog::OnCommand(int command) { Show(command - kFirstCommand); }

void CGeneralSettingsDialog::OnOK()
{
    // Stops at the first page that refuses, brings it to the front and leaves the dialog open
    // without a commit. Pages handled before it have already run OnApply, and the next OK runs
    // through all pages again, so OnApply has to bear being called repeatedly.
    for (auto& [key, page] : m_pages) {
        if (!page->OnApply()) {
            Show(key);
            return;
        }
    }
    // Parameters went out as they were set; the commit carries the field changes.
    if (m_comm != nullptr)
        m_comm->Commit(0, 0);
    CZTLDialog::OnOK();
}

}  // namespace ravelo
