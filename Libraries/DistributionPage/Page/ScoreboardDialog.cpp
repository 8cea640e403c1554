/*
 * Edits the scoreboard feed's settings in a window that can be shorter than its content.
 * BuildTemplate places the controls, OnInitDialog fills the boxes and restores the saved height,
 * and each show loads the proxy's values through LoadFromProxy. OK checks the refresh interval,
 * then StoreToProxy copies the controls back and sends them. Scrolling works by moving the child
 * widgets: m_position holds how far they are shifted up, and UpdateScrollRange and ScrollTo keep
 * it in step with the scroll bar.
 */
#include "Libraries/DistributionPage/Page/ScoreboardDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimerEvent>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "console/controls/Profile.h"
#include "console/controls/SpinButtonCtrl.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

using D = CScoreboardDialog;
// Shared by the captions and group boxes, which no code here looks up by id.
constexpr int kNoId = 0xFFFF;
constexpr const char* kSection = "Modules\\Scoreboard\\Dialog";
// Placing, filling, selecting and storing the serial settings all take this one set of ids, so
// they work on the same controls.
const SSerialBoxes kSerial{D::kSerialPort, D::kBaud};

// Positions are in dialog units, which DialogUnits converts for this window. The legacy and camera
// boxes start hidden, and OnInitDialog shows them.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 300, 390).size());
    PlaceFeedControl<CZTLStatic>(d, 11197, 0, 0, 300, 32);
    PlaceFeedControl<CUTF8Static>(d, 11196, 44, 4, 250, 10, "lgLabel_Change_Scoreboard_Settings");
    PlaceFeedControl<CUTF8Static>(d, 11189, 44, 15, 250, 16, "lgLabel_Change_Scoreboard_Settings_Extra")
        ->setWordWrap(true);
    PlaceFeedControl<QCheckBox>(d, D::kEnable, 7, 38, 200, 10, "lgLabel_Enable_Scoreboard_Feed");
    PlaceFeedControl<QCheckBox>(d, D::kLegacy, 7, 50, 200, 10, "lgobsLabel_Enable_Legacy_Mode")->hide();
    PlaceFeedControl<QCheckBox>(d, D::kCamera, 7, 62, 200, 10, "lgLabel_Enable_Camera_Feed")->hide();
    PlaceFeedControl<QGroupBox>(d, kNoId, 7, 76, 140, 60, "lgLabel_Daktronics_Feeds");
    PlaceFeedControl<QCheckBox>(d, D::kQualify, 14, 88, 128, 10, "lgLabel_Send_Qualify_Results");
    PlaceFeedControl<QCheckBox>(d, D::kRace, 14, 100, 128, 10, "lgLabel_Send_Race_Results");
    PlaceFeedControl<CUTF8Static>(d, kNoId, 14, 116, 70, 10, "lgLabel_Number_of_Lines:");
    PlaceFeedControl<CUTF8Edit>(d, D::kLines, 90, 114, 40, 13);
    // The edit field has to be placed first, because the spin button finds its buddy by id.
    PlaceFeedControl<CSpinButtonCtrl>(d, D::kLinesSpin, 130, 114, 11, 13)->SetBuddy(d.GetDlgItem<CUTF8Edit>(D::kLines));
    PlaceFeedControl<QGroupBox>(d, kNoId, 153, 76, 140, 60, "lgobsLabel_Auto_Refresh");
    PlaceFeedControl<QCheckBox>(d, D::kAutoRefresh, 160, 88, 120, 10, "lgobsLabel_Enable_Auto_Refresh");
    PlaceFeedControl<CUTF8Edit>(d, D::kInterval, 160, 104, 40, 13);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 205, 106, 80, 10, "lgobsLabel_Auto_Refresh_Interval_Units");
    PlaceSerialGroup(d, kSerial, 142);
    PlaceHostGroup(d, D::kHostName, D::kHostAddress, D::kTcpPort, 228);
    PlaceFeedControl<CZTLListCtrl>(d, D::kClients, 7, 290, 286, 70);
    auto* ok = PlaceFeedControl<CUTF8Button>(d, IDOK, 185, 368, 50, 14, "lgButton_OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = PlaceFeedControl<CUTF8Button>(d, IDCANCEL, 243, 368, 50, 14, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

int64_t EditNumber(const CZTLDialog& d, int id) { return d.GetDlgItem<CUTF8Edit>(id)->GetInt64(); }

}  // namespace

CScoreboardDialog::CScoreboardDialog(CDatafeedComm* datafeed, CScoreboardComm* scoreboard, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_datafeed(datafeed), m_scoreboard(scoreboard)
{
}

CScoreboardDialog::~CScoreboardDialog() = default;

bool CScoreboardDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(DistributionText("lgTitle_Scoreboard_Settings")));
    setWindowIcon(QIcon(QPixmap::fromImage(LoadResourceImage(EResourceKind::kIcon, 11444))));
    SetupFeedHeader(*this, 11197, 11176, 11196, 11189);
    SetBold(GetDlgItem(kEnable));
    GetDlgItem(kCamera)->show();
    GetDlgItem(kLegacy)->show();
    FillBaudBox(*GetDlgItem<CUTF8ComboBox>(kBaud));
    // Four digits match the spin button's upper limit of 9999.
    GetDlgItem<CUTF8Edit>(kLines)->setMaxLength(4);
    GetDlgItem<CSpinButtonCtrl>(kLinesSpin)->SetRange(0, 9999);
    FillBitBoxes(*this, kSerial);
    auto* clients = GetDlgItem<CZTLListCtrl>(kClients);
    if (clients->GetColumnCount() == 0)
        AddFeedClientColumns(*clients);
    FillSerialBox(*GetDlgItem<CUTF8ComboBox>(kSerialPort), m_datafeed != nullptr ? m_datafeed->GetSerialPortMask() : 0);
    FillParityBox(*GetDlgItem<CUTF8ComboBox>(kParity));
    // The clicked signal comes from the user and not from setChecked, so LoadFromProxy has to call
    // EnableControls itself after it sets the boxes.
    for (int id : {kEnable, kAutoRefresh})
        QObject::connect(GetDlgItem<QCheckBox>(id), &QCheckBox::clicked, this,
                         [this] { EnableControls(GetDlgItem<QCheckBox>(kEnable)->isChecked()); });

    // Taken before the saved size is applied. Read after the resize below, these would hold the
    // shrunken height, and UpdateScrollRange would find nothing hidden.
    m_designedWidth = width();
    m_designedHeight = height();
    if (m_scroll == nullptr) {
        m_scroll = new QScrollBar(Qt::Vertical, this);
        m_scroll->setSingleStep(3);
        m_scroll->setPageStep(30);
        QObject::connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });
    }
    // The smaller of the two heights keeps the minimum from passing the maximum when the designed
    // height is under 500; std::clamp below also needs its bounds in that order.
    setMinimumSize(m_designedWidth, std::min(kMinHeight, m_designedHeight));
    setMaximumSize(m_designedWidth, m_designedHeight);
    CProfile& profile = AppProfile();
    const int w = profile.GetProfileInt(kSection, "Width", m_designedWidth);
    const int h = profile.GetProfileInt(kSection, "Height", m_designedHeight);
    // Equal bounds force the designed width whatever the profile holds. With a designed height of
    // 780, a saved height of 300 becomes 500 and one of 2000 becomes 780.
    resize(std::clamp(w, m_designedWidth, m_designedWidth), std::clamp(h, minimumHeight(), m_designedHeight));
    // Lets done() save the size again after this opening.
    m_sizeSaved = false;
    // Qt holds back the resize event of a hidden widget until it is shown, so the range is set
    // here directly.
    UpdateScrollRange();
    return true;
}

// Saves the size before the base class closes the dialog. The flag limits this to one write per
// OnInitDialog, even if done() is called again.
void CScoreboardDialog::done(int result)
{
    if (!m_sizeSaved) {
        // The whole window as the operator left it.
        AppProfile().WriteProfileInt(kSection, "Width", width());
        AppProfile().WriteProfileInt(kSection, "Height", height());
        m_sizeSaved = true;
    }
    CZTLDialog::done(result);
}

void CScoreboardDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    UpdateScrollRange();
}

void CScoreboardDialog::UpdateScrollRange()
{
    // Resize events can come before OnInitDialog has created the bar.
    if (m_scroll == nullptr)
        return;
    // The height that does not fit is also the largest scroll position. A designed height of 780
    // in a 500-pixel window gives 280, so the range is 0 to 280 and the page step 28.
    const int hidden = std::max(0, m_designedHeight - height());
    m_scroll->setGeometry(width() - m_scroll->sizeHint().width(), 0, m_scroll->sizeHint().width(), height());
    m_scroll->setVisible(hidden > 0);
    // If the window grows, this may lower the bar's value, and the valueChanged signal then calls
    // ScrollTo. Going from position 280 to a range of 180 moves the children down by 100, and the
    // last call below finds nothing left to do.
    m_scroll->setRange(0, hidden);
    m_scroll->setPageStep(std::max(1, hidden / 10));
    // The bar lies over the right edge of the content, so it must be on top of its sibling
    // widgets.
    m_scroll->raise();
    ScrollTo(std::min(m_position, hidden));
}

// Shifts the content by the difference between the old and new positions: going from 0 to 30 gives
// a delta of -30, and a child at y 120 moves to 90. Moves are relative, so m_position must match
// the shift already made or the layout drifts.
void CScoreboardDialog::ScrollTo(int position)
{
    const int delta = m_position - position;
    if (delta == 0)
        return;
    // Set before setValue, whose signal calls this method again; that inner call then sees a delta
    // of 0 and returns.
    m_position = position;
    // Only direct children are moved, since deeper widgets travel with their parent. The bar
    // itself stays in place.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_scroll)
            child->move(child->x(), child->y() + delta);
    if (m_scroll->value() != position)
        m_scroll->setValue(position);
}

void CScoreboardDialog::showEvent(QShowEvent* event)
{
    CZTLDialog::showEvent(event);
    LoadFromProxy();
    RefreshClients();
    if (m_timer == 0)
        m_timer = startTimer(1000);
}

void CScoreboardDialog::hideEvent(QHideEvent* event)
{
    if (m_timer != 0)
        killTimer(m_timer);
    m_timer = 0;
    CZTLDialog::hideEvent(event);
}

void CScoreboardDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        RefreshClients();
    else
        CZTLDialog::timerEvent(event);
}

void CScoreboardDialog::LoadFromProxy()
{
    if (m_datafeed == nullptr || m_scoreboard == nullptr)
        return;
    GetDlgItem<QLabel>(kHostName)->setText(QString::fromStdString(m_datafeed->GetComputerName()));
    GetDlgItem<QLabel>(kHostAddress)->setText(QString::fromStdString(m_datafeed->GetAddressText()));
    // The host name and address are still shown without an available proxy, but the settings are
    // not loaded and the controls keep their contents.
    if (!m_datafeed->IsAvailable()) {
        GetDlgItem(kEnable)->setEnabled(false);
        EnableControls(false);
        return;
    }
    const CScoreboardComm& s = *m_scoreboard;
    SelectSerialSettings(*this, kSerial, s);
    // A negative index, for a rate that is not found, falls back to the first entry.
    GetDlgItem<CUTF8ComboBox>(kBaud)->SetCurSel(std::max(0, BaudIndex(s.GetBaudRate())));
    GetDlgItem<CUTF8Edit>(kTcpPort)->setText(s.GetTcpPort() != 0 ? QString::number(s.GetTcpPort()) : QString());
    GetDlgItem<QCheckBox>(kEnable)->setChecked(s.GetEnable() != 0);
    GetDlgItem<QCheckBox>(kLegacy)->setChecked(s.GetLegacyMode());
    GetDlgItem<QCheckBox>(kCamera)->setChecked(s.GetCameraFeed() != 0);
    GetDlgItem<QCheckBox>(kQualify)->setChecked(s.GetSendQualifyResults() != 0);
    GetDlgItem<QCheckBox>(kRace)->setChecked(s.GetSendRaceResults() != 0);
    GetDlgItem<QCheckBox>(kAutoRefresh)->setChecked(s.GetAutoRefresh());
    GetDlgItem<CUTF8Edit>(kLines)->SetUInt64(s.GetNumberOfLines());
    GetDlgItem<CUTF8Edit>(kInterval)->SetUInt64(s.GetAutoRefreshInterval());
    // Must follow the setChecked calls, because EnableControls reads the auto-refresh box.
    EnableControls(s.GetEnable() != 0);
    GetDlgItem(kEnable)->setEnabled(true);
}

// The interval field needs both the feed and auto refresh to be on, so it is handled apart from
// the list. That is why clicks on either box lead here.
void CScoreboardDialog::EnableControls(bool on)
{
    for (int id : {kTcpPort, kSerialPort, kBaud, kDataBits, kParity, kStopBits, kQualify, kRace, kLines, kLinesSpin,
                   kLegacy, kAutoRefresh})
        GetDlgItem(id)->setEnabled(on);
    GetDlgItem(kInterval)->setEnabled(on && GetDlgItem<QCheckBox>(kAutoRefresh)->isChecked());
}

void CScoreboardDialog::OnOK()
{
    // The proxy starts with an interval of 0xFFFFFFFF: with auto refresh off the stored value
    // stays whatever it is, so only a refresh that runs is held to its range.
    const bool autoRefresh = GetDlgItem<QCheckBox>(kAutoRefresh)->isChecked();
    const int64_t interval = EditNumber(*this, kInterval);
    // With auto refresh on, 5 and 999 pass while 4 and 1000 are refused. Returning here leaves the
    // dialog open and the proxy untouched.
    if (autoRefresh && (interval < 5 || interval > 999)) {
        const std::string text = DistributionFormat("lgobsMessage_OutOfRange_AutoRefresh", 5, 999);
        platform::ShowMessageBox(nullptr, text, DistributionText("lgobsHeader_OutOfRange"), MB_OK | MB_ICONERROR);
        return;
    }
    StoreToProxy();
    CZTLDialog::OnOK();
}

void CScoreboardDialog::StoreToProxy()
{
    if (m_scoreboard == nullptr)
        return;
    CScoreboardComm& s = *m_scoreboard;
    // Gives 1 or 0 for the setters that take a number; the two flags passed as bool compare it
    // with 0.
    const auto checked = [this](int id) { return GetDlgItem<QCheckBox>(id)->isChecked() ? 1u : 0u; };
    s.SetEnable(checked(kEnable));
    s.SetLegacyMode(checked(kLegacy) != 0);
    s.SetCameraFeed(checked(kCamera));
    s.SetSendQualifyResults(checked(kQualify));
    s.SetSendRaceResults(checked(kRace));
    const bool autoRefresh = checked(kAutoRefresh) != 0;
    s.SetAutoRefresh(autoRefresh);
    if (autoRefresh)
        s.SetAutoRefreshInterval(static_cast<uint32_t>(EditNumber(*this, kInterval)));
    StoreSerialSettings(*this, kSerial, s);
    s.SetTcpPort(static_cast<uint32_t>(EditNumber(*this, kTcpPort)));
    s.SetNumberOfLines(static_cast<uint32_t>(EditNumber(*this, kLines)));
    // Sent last, once all the values above are in the proxy.
    if (m_datafeed != nullptr)
        m_datafeed->SendAllSettings();
}

void CScoreboardDialog::RefreshClients()
{
    if (m_scoreboard != nullptr)
        RefreshFeedClients(*GetDlgItem<CZTLListCtrl>(kClients), *m_scoreboard, false);
}

void RegisterScoreboardDialogTemplate() { RegisterDialogTemplate(CScoreboardDialog::kTemplateId, BuildTemplate); }

}  // namespace ravelo
