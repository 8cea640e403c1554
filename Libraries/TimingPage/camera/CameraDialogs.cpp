/*
 * Builds the camera windows in two stages: builder functions registered by template id lay out the
 * controls, and each OnInitDialog then finds them by number and wires them up. The frame dialog
 * passes its wrapper calls on to the viewer, whose notifications come back through event() to be
 * saved as options or reposted to the notify object. The server box and both wizard pages share
 * one CCMComm, attach to it in OnInitDialog and detach in their destructors, so it must outlive
 * them. In the wizard the first page starts the connection and the second shows a timed progress
 * bar while the link comes up.
 */
#include "Libraries/TimingPage/camera/CameraDialogs.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLConnectionListBox.h"
#include "console/resources/Resources.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "camera";
constexpr int kButtonRowHeight = 40;

// The display options of the "camera" section: key, option bit, default.
struct SDisplayOption {
    const char* key;
    int bit;
    // Used when the profile has no value for the key; 1 means on.
    int standard;
};
// OnInitDialog loads from this table and SaveOptions writes through it, so a new row is both
// restored and stored without further code.
constexpr SDisplayOption kDisplayOptions[] = {
    {"showlegend", CFrameViewerCtrl::kOptPanel, 1},
    {"showtransponders", CFrameViewerCtrl::kOptTransponders, 1},
    {"showphotocells", CFrameViewerCtrl::kOptPhotocells, 1},
    {"showtriggers", CFrameViewerCtrl::kOptTriggers, 1},
    {"showsincelaststart", CFrameViewerCtrl::kOptSinceStart, 0},
    {"zoomtowindow", CFrameViewerCtrl::kOptZoomToWindow, 0},
};

// The photo window's buttons, left to right: control, picture, tooltip text.
struct SFrameButton {
    int id;
    unsigned picture;
    const char* text;
};
// The order here is the order on screen. What a click does is in the separate commands table in
// OnInitDialog, so a new button needs a row in both.
constexpr SFrameButton kFrameButtons[] = {{CCameraFrameDialog::kZoomOutId, 19121, "lgLabel_Zoom_Out"},
                                          {CCameraFrameDialog::kZoomInId, 19120, "lgLabel_Zoom_In"},
                                          {CCameraFrameDialog::kActualId, 19119, "lgLabel_Zoom_Actual"},
                                          {CCameraFrameDialog::kFitId, 19123, "lgLabel_Zoom_To_Fit"},
                                          {CCameraFrameDialog::kPrintId, 19124, "lgLabel_Print"},
                                          {CCameraFrameDialog::kSaveId, 19125, "lgLabel_Save_To_File"}};

// Lays out only the button row. The viewer is not part of this layout; OnInitDialog and
// resizeEvent place it below the first kButtonRowHeight pixels. A button 36 high under a top
// margin of 2 ends at 38, inside that strip of 40.
void BuildFrameDialog(CZTLDialog& d)
{
    auto* row = new QHBoxLayout();
    for (const SFrameButton& b : kFrameButtons) {
        auto* button = DialogControl<CZTLButton>(d, b.id, b.text);
        button->setToolTip(button->text());
        // 30 x 25 dialog units.
        button->setFixedSize(45, 36);
        row->addWidget(button);
    }
    row->addStretch(1);
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(4, 2, 4, 2);
    column->addLayout(row);
    // Takes up the remaining height so that the buttons stay at the top.
    column->addStretch(1);
}

void BuildServerBox(CZTLDialog& d)
{
    // The controls stay children of the dialog, found by id; the group box frames them.
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<QGroupBox>(d, CCameraServerDialog::kGroupId, "lgLabel_Camera_Server"), 0, 0);
    auto* inside = new QHBoxLayout();
    inside->setContentsMargins(12, 24, 12, 12);
    inside->addWidget(DialogControl<QLabel>(d, CCameraServerDialog::kPictureId));
    auto* text = DialogControl<QLabel>(d, CCameraServerDialog::kTextId);
    text->setWordWrap(true);
    inside->addWidget(text, 1);
    inside->addWidget(DialogControl<QPushButton>(d, CCameraServerDialog::kButtonId));
    // The same cell as the group box, so this row lies over the frame; the top margin of 24 keeps
    // it clear of the group's title.
    grid->addLayout(inside, 0, 0);
}

void BuildGeneralPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(
        DialogControl<CUTF8Static>(d, CCameraServerGeneralPage::kLabelId, "lgLabel_Select_Camera_Server"));
    auto* list = new CZTLConnectionListBox(&d);
    // The list is made directly instead of through DialogControl, so it gets its number as object
    // name here for the kListId lookup in OnInitDialog.
    list->setObjectName(QString::number(CCameraServerGeneralPage::kListId));
    list->setMinimumHeight(220);
    column->addWidget(list, 1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(DialogControl<QPushButton>(d, CCameraServerGeneralPage::kRefreshId, "lgButton_Refresh"));
    column->addLayout(row);
}

void BuildFinishPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, CCameraServerFinishPage::kTextId));
    auto* bar = new QProgressBar(&d);
    bar->setObjectName(QString::number(CCameraServerFinishPage::kProgressId));
    column->addWidget(bar);
    column->addStretch(1);
}

// The comma expression runs the four registrations while the program's static objects are
// initialised and stores the final true. A dialog made during another file's static initialisation
// could come before them.
const bool kRegistered = (RegisterDialogTemplate(CCameraFrameDialog::kTemplateId, BuildFrameDialog),
                          RegisterDialogTemplate(CCameraServerDialog::kTemplateId, BuildServerBox),
                          RegisterDialogTemplate(CCameraServerGeneralPage::kTemplateId, BuildGeneralPage),
                          RegisterDialogTemplate(CCameraServerFinishPage::kTemplateId, BuildFinishPage), true);

// Translates a key and converts the result from UTF-8 for Qt.
QString QKey(const char* key) { return QString::fromStdString(TranslateKey(key)); }

}  // namespace

// --- Frame dialog -------------------------------------------------------------

CCameraFrameDialog::CCameraFrameDialog(CCMComm* comm, QWidget* parent, QObject* notify)
    : CZTLDialog(kTemplateId, parent), m_comm(comm), m_notify(notify)
{
    (void)kRegistered;
    // Makes the dialog a window of its own even when it has a parent; otherwise Qt would embed it
    // in the parent's area.
    setWindowFlag(Qt::Window);
}

CCameraFrameDialog::~CCameraFrameDialog() = default;

// Creates the viewer, restores its options and then dresses the buttons. The methods that forward
// to m_viewer depend on this having run.
bool CCameraFrameDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QKey("lgTitle_Photo"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_viewer = new CFrameViewerCtrl(m_comm, 0, this, this);
    m_viewer->setGeometry(0, kButtonRowHeight, 1060, 850);
    // These defaults come before the stored options, because kOptPanel is in both sets and the
    // profile value must win. With showlegend stored as 0 the panel is switched on here and off
    // again by the next loop. kOptScale and kOptMarks are not in the table, so they start on each
    // time.
    for (int bit : {CFrameViewerCtrl::kOptScale, CFrameViewerCtrl::kOptMarks, CFrameViewerCtrl::kOptPanel})
        m_viewer->SetOption(bit, true);
    for (const SDisplayOption& option : kDisplayOptions)
        m_viewer->SetOption(option.bit, AppProfile().GetProfileInt(kSection, option.key, option.standard) != 0);
    const struct {
        int id;
        int command;
    } commands[] = {{kZoomOutId, CFrameViewerCtrl::kZoomOut},   {kZoomInId, CFrameViewerCtrl::kZoomIn},
                    {kActualId, CFrameViewerCtrl::kZoomActual}, {kFitId, CFrameViewerCtrl::kZoomFit},
                    {kPrintId, CFrameViewerCtrl::kPrint},       {kSaveId, CFrameViewerCtrl::kExport}};
    // The command is captured by value, since both the table and the loop variable are gone by the
    // time a button is clicked.
    for (const auto& c : commands)
        if (auto* button = GetDlgItem<QPushButton>(c.id))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, command = c.command] { m_viewer->OnCommand(command); });
    // Pictures on the black row; the texts become the tooltips.
    for (const SFrameButton& b : kFrameButtons)
        if (auto* button = GetDlgItem<CZTLButton>(b.id)) {
            button->SetPngs(b.picture, b.picture);
            // The tooltip takes the button's translated text, so this has to come before the text
            // is cleared on the next line.
            button->SetTooltipText(button->text().toStdString(), true);
            button->setText(QString());
            button->SetColor(0, RGB(96, 96, 96), false);
            button->SetColor(2, RGB(0, 0, 0), false);
        }
    const QImage icon = LoadResourceImage(EResourceKind::kIcon, 19032);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // 850 + 40 gives a height of 890, from which resizeEvent subtracts the button row again and
    // leaves the viewer its 850.
    resize(1060, 850 + kButtonRowHeight);
    return true;
}

// Can arrive before OnInitDialog has made the viewer, hence the null check. A window lower than
// the button row, say 30 high, would give -10, which is raised to 0.
void CCameraFrameDialog::resizeEvent(QResizeEvent* e)
{
    CZTLDialog::resizeEvent(e);
    if (m_viewer != nullptr)
        m_viewer->setGeometry(0, kButtonRowHeight, width(), std::max(0, height() - kButtonRowHeight));
}

// Receives what the viewer posts to this dialog and leaves other events to the base class.
bool CCameraFrameDialog::event(QEvent* e)
{
    const int type = e->type();
    // Tested ahead of the range below, so an options change is saved here and not passed on to
    // m_notify.
    if (type == CFrameViewerCtrl::kNotifyOptions) {
        SaveOptions();
        return true;
    }
    // Qt deletes the delivered event itself, so a new one is posted, and the event queue takes
    // ownership of it. Only the type is carried over. Without a notify object the event still
    // counts as handled. m_notify is a plain pointer, so its object has to exist for as long as
    // the viewer can notify.
    if (type >= CFrameViewerCtrl::kNotifyNewTime && type <= CFrameViewerCtrl::kNotifyNext) {
        if (m_notify != nullptr)
            QCoreApplication::postEvent(m_notify, new QEvent(static_cast<QEvent::Type>(type)));
        return true;
    }
    return CZTLDialog::event(e);
}

// Writes the options in kDisplayOptions as 1 or 0 under the keys they were loaded from. Options
// outside the table are not stored.
void CCameraFrameDialog::SaveOptions()
{
    if (m_viewer == nullptr)
        return;
    for (const SDisplayOption& option : kDisplayOptions)
        AppProfile().WriteProfileInt(kSection, option.key, m_viewer->HasOption(option.bit) ? 1 : 0);
}

// Like the other forwards below, uses m_viewer unchecked. CreateCameraFrameDialog calls Create
// before it hands the dialog out.
void CCameraFrameDialog::ShowFrame(uint32_t frameNumber)
{
    m_viewer->ShowFrame(frameNumber, true);
    show();
}

void CCameraFrameDialog::ShowTime(uint32_t cameraId, uint32_t timeBase, int64_t time)
{
    m_viewer->ShowTime(cameraId, timeBase, time);
    show();
}

void CCameraFrameDialog::Clear() { m_viewer->Clear(); }
void CCameraFrameDialog::SetLegend(int index, const std::string& label, const std::string& value)
{
    m_viewer->SetLegend(index, label, value);
}
void CCameraFrameDialog::ClearLegend() { m_viewer->ClearLegend(); }
void CCameraFrameDialog::SetPassing(CFrameResultEvent* passing) { m_viewer->SetPassing(passing); }
void CCameraFrameDialog::SaveImage(const std::string& path, uint32_t imageType, bool clipToWindow)
{
    m_viewer->SaveImage(path, imageType, clipToWindow);
}

// The caller gets the second base class of the dialog. Deleting through it destroys the whole
// dialog, because CFrameDataWrapper has a virtual destructor.
CFrameDataWrapper* CreateCameraFrameDialog(CCMComm* comm, QWidget* parent, QObject* notify)
{
    auto* dialog = new CCameraFrameDialog(comm, parent, notify);
    dialog->Create();
    dialog->hide();
    return dialog;
}

// --- Camera server box ------------------------------------------------------------

CCameraServerDialog::CCameraServerDialog(CCMComm* comm, QWidget* parent) : CZTLDialog(kTemplateId, parent), m_comm(comm)
{
    // Embedded in its photo window, not a window of its own.
    setWindowFlags(Qt::Widget);
}

CCameraServerDialog::~CCameraServerDialog() { Detach(m_comm); }

bool CCameraServerDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    Attach(m_comm);
    QObject::connect(GetDlgItem<QPushButton>(kButtonId), &QPushButton::clicked, this, [this] { OnButton(); });
    // Shows the link state as it is now; later changes come through OnConnected and
    // OnDisconnected.
    ShowState();
    return true;
}

// Sets text, picture and button from the link state. The text has three cases: not connected,
// connected to a server with the same product id as this program, and connected to another server,
// which is named. The picture and button only distinguish connected from not connected.
void CCameraServerDialog::ShowState()
{
    const bool connected = m_comm->IsConnected();
    std::string text;
    if (!connected)
        text = TranslateKey("lgLabel_Not_Connected_Camera_Server");
    else if (g_pPackage != nullptr && m_comm->GetServerProductId() == g_pPackage->GetProductId())
        text = TranslateKey("lgLabel_Camera_Tasks");
    else
        text = g_pLanguages != nullptr
                   ? g_pLanguages->TranslateFormat(std::string_view("lgLabel_Connected_To_Camera_Server"),
                                                   m_comm->GetServerName())
                   : m_comm->GetServerName();
    if (auto* label = GetDlgItem<QLabel>(kTextId))
        label->setText(QString::fromStdString(text));
    if (auto* picture = GetDlgItem<QLabel>(kPictureId))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, connected ? 19116 : 19118)));
    if (auto* button = GetDlgItem<QPushButton>(kButtonId))
        button->setText(QKey(connected ? "lgButton_Disconnect_Camera_Server" : "lgButton_Connect_Camera_Server"));
}

// Does not refresh the box itself, neither after the wizard nor after a disconnect; the text and
// button follow from the observer calls.
void CCameraServerDialog::OnButton()
{
    if (!m_comm->IsConnected()) {
        // The wizard lives on the stack: DoModal blocks until it closes, and its pages go with it.
        CCameraServerWizardDialog wizard(m_comm, this);
        wizard.DoModal();
        return;
    }
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit keeps the link.
    const int answer = platform::ShowMessageBox(this, TranslateKey("lgMsgGeneral_Disconnect_Camera_Server"),
                                                TranslateKey("lgTitle_Disconnect_Camera_Server"),
                                                MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    if (answer == IDYES)
        m_comm->Disconnect();
}

CCameraServerDialog* CreateCameraServerDialog(CCMComm* comm, QWidget* parent)
{
    auto* box = new CCameraServerDialog(comm, parent);
    box->Create();
    box->show();
    return box;
}

// --- Wizard ---------------------------------------------------------------------

CCameraServerGeneralPage::CCameraServerGeneralPage(CCMComm* comm, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_comm(comm)
{
}

CCameraServerGeneralPage::~CCameraServerGeneralPage() { Detach(m_comm); }

bool CCameraServerGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Must be set before Attach and the loop below, since OnKernelInfo ignores servers while
    // m_list is null.
    m_list = GetDlgItem<CZTLConnectionListBox>(kListId);
    Attach(m_comm);
    // Servers found before the wizard opened go through the same path as those reported later, so
    // both get the same treatment.
    for (const auto& [key, info] : m_comm->GetServers())
        OnKernelInfo(*info);
    // The row for typing an address. Its port comes from the package for CCMComm::kProductId, or
    // is 51686 when there is no package.
    m_list->AddManualEntry(kPicture, TranslateKey("lgLabel_Server_Not_In_List"),
                           TranslateKey("lgLabel_Server_Not_In_List_Extra"),
                           g_pPackage != nullptr ? g_pPackage->GetPort(0, CCMComm::kProductId) : 51686);
    QObject::connect(GetDlgItem<QPushButton>(kRefreshId), &QPushButton::clicked, this,
                     [this] { m_comm->ResolveServers(); });
    // Starts a search at once, so the user need not press Refresh first. It comes after Attach so
    // that the page is already listening.
    m_comm->ResolveServers();
    return true;
}

// Keeps the list in step with one server's report. Entries are looked up by address cast to int,
// so an address with its top bit set becomes a negative id, in the same way in both lookups.
void CCameraServerGeneralPage::OnKernelInfo(const CKernelInfo& info)
{
    if (m_list == nullptr)
        return;
    if (!info.IsAvailable()) {
        if (CZTLListBoxItem* item = m_list->FindItemById(static_cast<int>(info.GetAddress())))
            m_list->RemoveItem(item);
        return;
    }
    // Removing the old entry before adding the new one keeps a server that reports again from
    // appearing twice, and picks up a changed name or port.
    if (CZTLListBoxItem* item = m_list->FindItemById(static_cast<int>(info.GetAddress())))
        m_list->RemoveItem(item);
    m_list->AddConnection(kPicture, info.GetName(), info.GetApplicationName(), info.GetAddress(), info.GetPort(),
                          static_cast<int>(info.GetProtocolVersion()));
}

// Asks only for a selected row. Whether that row yields a usable address is decided in Validate.
bool CCameraServerGeneralPage::CanGoNext() { return m_list != nullptr && m_list->GetCurSel() >= 0; }

bool CCameraServerGeneralPage::Validate()
{
    uint32_t address = 0;
    uint16_t port = 0;
    if (m_list == nullptr || !m_list->GetSelectedAddress(address, port))
        return false;
    // The result is not awaited here. The wizard moves on, and the finish page asks IsConnected to
    // learn whether the link came up.
    m_comm->Connect(address, port);
    return true;
}

std::string CCameraServerGeneralPage::GetTitle() { return TranslateKey("lgTitle_Connect_Camera_Server_General"); }
std::string CCameraServerGeneralPage::GetSubtitle()
{
    return TranslateKey("lgTitle_Connect_Camera_Server_General_Special");
}

CCameraServerFinishPage::CCameraServerFinishPage(CCMComm* comm, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_comm(comm)
{
}

CCameraServerFinishPage::~CCameraServerFinishPage() { Detach(m_comm); }

// Prepares the bar and timer but does not start them; Activate does that when the page is shown.
bool CCameraServerFinishPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    Attach(m_comm);
    if (auto* bar = GetDlgItem<QProgressBar>(kProgressId))
        bar->setRange(0, kSteps);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QString::number(kTimerId));
    m_timer->setInterval(1000);
    // One step per second. From 0 the twentieth timeout sets 20 and stops the timer, after about
    // 20 seconds. Running out does not cancel the connection attempt; the bar just stays full.
    QObject::connect(m_timer, &QTimer::timeout, this, [this] {
        auto* bar = GetDlgItem<QProgressBar>(kProgressId);
        // Covers a timeout that finds the bar missing or already full.
        if (bar == nullptr || bar->value() >= kSteps) {
            m_timer->stop();
            return;
        }
        bar->setValue(bar->value() + 1);
        if (bar->value() >= kSteps)
            m_timer->stop();
    });
    return true;
}

// Entering the page restarts the wait from the beginning, and leaving it stops the timer.
// OnInitDialog must have run, because m_timer is used unchecked.
void CCameraServerFinishPage::Activate(bool active)
{
    if (!active) {
        m_timer->stop();
        return;
    }
    if (auto* bar = GetDlgItem<QProgressBar>(kProgressId)) {
        // Must precede the timer start: a bar still at 20 from an earlier visit would stop the
        // timer at the first timeout.
        bar->setValue(0);
        bar->show();
    }
    if (auto* text = GetDlgItem<CUTF8Static>(kTextId))
        text->setText(QKey("lgLabel_Trying_to_Connect"));
    m_timer->start();
}

// Gives 0 to kSteps during the wait, or -1 when the page has no bar.
int CCameraServerFinishPage::GetProgress() const
{
    auto* bar = GetDlgItem<QProgressBar>(kProgressId);
    return bar != nullptr ? bar->value() : -1;
}

// The title is a general device text with the camera server's label filled in. Without a language
// table the text is returned with nothing filled in. The subtitle works the same way.
std::string CCameraServerFinishPage::GetTitle()
{
    return g_pLanguages != nullptr ? g_pLanguages->TranslateFormat(std::string_view("lgTitle_Connect_Device_Finish"),
                                                                   TranslateKey("lgLabel_Camera_Server"))
                                   : TranslateKey("lgTitle_Connect_Device_Finish");
}
std::string CCameraServerFinishPage::GetSubtitle()
{
    return g_pLanguages != nullptr
               ? g_pLanguages->TranslateFormat(std::string_view("lgTitle_Connect_Device_Finish_Special"),
                                               TranslateKey("lgLabel_Camera_Server"))
               : TranslateKey("lgTitle_Connect_Device_Finish_Special");
}

CCameraServerWizardDialog::CCameraServerWizardDialog(CCMComm* comm, QWidget* parent)
    : CZTLWizardDialog(parent), m_comm(comm)
{
}

// Pages appear in the order they are added. Each is created before AddPage, so its controls, and
// the finish page's timer, are there before the wizard can activate it. The wizard is the parent
// of both.
void CCameraServerWizardDialog::CreatePages()
{
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 16610)));
    SetWindowTextUTF8(TranslateKey("lgTitle_Camera_Server_Connect_Wizard").c_str());
    m_general = new CCameraServerGeneralPage(m_comm, this);
    m_general->Create();
    AddPage(m_general);
    m_finish = new CCameraServerFinishPage(m_comm, this);
    m_finish->Create();
    AddPage(m_finish);
}

}  // namespace ravelo
