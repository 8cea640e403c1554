/*
 * Builds three settings pages from registered templates; each loads its stored values in
 * OnInitDialog and writes them back in OnApply. Transponder usage and the camera fields are
 * CRMComm parameters, while the temperature unit goes through the conversion helper. The camera
 * page also runs a connection test: the button starts a test object, a timer polls it, and the
 * poll that finds it done shows the outcome and frees the button. The pointer to that test doubles
 * as the busy flag.
 */
#include "Libraries/SetupPage/settings/TransponderSettingsPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Libraries/SetupPage/TcpConnectionTest.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr const char* kUsageKey = "TransponderUsageModeKey";
// The index in this array is the stored mode: 0 automatic, 1 manual, 2 driver ID. Reordering it
// would change the meaning of values already saved.
constexpr int kUsageIds[] = {TransponderSettingsPage::kAutomaticId, TransponderSettingsPage::kManualId,
                             TransponderSettingsPage::kDriverIdId};

void BuildTransponder(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 12121, "lgobsLabel_TransponderUsage", 0, 9, 3);
    const char* keys[][2] = {
        {"lgobsLabel_TransponderUsageAutomatic", "lgobsLabel_TransponderUsageExplainAutomatic"},
        {"lgobsLabel_TransponderUsageManual", "lgobsLabel_TransponderUsageExplainManual"},
        {"lgobsLabel_TransponderUsageDriverID", "lgobsLabel_TransponderUsageExplainDriverID"},
    };
    // The button group makes the three radios exclusive, so OnApply finds at most one of them
    // checked.
    auto* group = new QButtonGroup(&d);
    for (int i = 0; i < 3; ++i) {
        auto* radio = DialogControl<QRadioButton>(d, kUsageIds[i], keys[i][0]);
        group->addButton(radio);
        // Each choice takes two rows, the radio and then its explanation: i = 2 gives rows 5 and
        // 6, just above the note in row 7. Row 8 is the group's bottom margin.
        grid->addWidget(radio, 1 + 2 * i, 1);
        auto* explain = DialogControl<CUTF8Static>(d, 12122 + i, keys[i][1]);
        explain->setWordWrap(true);
        explain->setContentsMargins(20, 0, 0, 6);
        grid->addWidget(explain, 2 + 2 * i, 1);
    }
    auto* note = DialogControl<CUTF8Static>(d, 12125, "lgobsLabel_TransponderUsageChangeNote");
    note->setWordWrap(true);
    grid->addWidget(note, 7, 1);
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(1, 1);
}

void BuildDisplay(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 16140, "lgLabel_Units", 0, 3, 4);
    grid->addWidget(DialogControl<CUTF8Static>(d, 16141, "lgLabel_Temperature:"), 1, 1);
    grid->addWidget(DialogControl<QComboBox>(d, CDisplaySettingsPage::kTemperatureId), 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);
}

void BuildCamera(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, 12153, "lgobsLabel_Al_Kamel_Camera", 0, 3, 4);
    grid->addWidget(DialogControl<CUTF8Static>(d, 12154, "lgLabel_Hostname:"), 1, 1);
    auto* url = DialogControl<QLineEdit>(d, CameraIntegrationPage::kAlKamelId);
    url->setMinimumWidth(260);
    grid->addWidget(url, 1, 2);
    // The second group starts right below the first one's margin in row 2 and covers rows 3 to 7,
    // which leaves rows 4 to 6 for its controls.
    GroupBehind(d, grid, 12151, "lgobsLabel_FinishLynx_Camera", 3, 5, 4);
    grid->addWidget(DialogControl<CUTF8Static>(d, 12152, "lgLabel_Host"), 4, 1);
    grid->addWidget(DialogControl<QLineEdit>(d, CameraIntegrationPage::kLynxHostId), 4, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, 12150, "lgLabel_Select_Tcp_Port"), 5, 1);
    grid->addWidget(DialogControl<CZTLNumericEdit>(d, CameraIntegrationPage::kLynxPortId), 5, 2);
    grid->addWidget(DialogControl<QPushButton>(d, CameraIntegrationPage::kTestId, "lgobsLabel_TestConnection"), 6, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, CameraIntegrationPage::kStatusId), 6, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(2, 1);
}

// The comma operator runs the three registrations while this constant is initialized and then
// yields true; the value itself carries no information.
const bool kRegistered = (RegisterDialogTemplate(TransponderSettingsPage::kTemplateId, BuildTransponder),
                          RegisterDialogTemplate(CDisplaySettingsPage::kTemplateId, BuildDisplay),
                          RegisterDialogTemplate(CameraIntegrationPage::kTemplateId, BuildCamera), true);

QString Translated(const char* key) { return QString::fromStdString(SettingsText(key)); }

}  // namespace

TransponderSettingsPage::TransponderSettingsPage(CRMComm* comm, QWidget* parent)
    : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
}

bool TransponderSettingsPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    // A never-set parameter becomes -1 through LowWord and matches no index, so all three radios
    // stay unchecked. The same happens without a data object.
    const int32_t mode = m_comm != nullptr ? LowWord(m_comm->GetInt64Parameter(kUsageKey)) : -1;
    for (int i = 0; i < 3; ++i)
        GetDlgItem<QRadioButton>(kUsageIds[i])->setChecked(mode == i);
    return true;
}

bool TransponderSettingsPage::OnApply()
{
    // With no radio checked the mode stays -1 and nothing is stored, so a never-set parameter
    // survives an OK. A checked choice is written and logged on every apply, whether it changed or
    // not.
    int mode = -1;
    for (int i = 0; i < 3; ++i)
        if (GetDlgItem<QRadioButton>(kUsageIds[i])->isChecked())
            mode = i;
    if (m_comm == nullptr || mode < 0)
        return true;
    m_comm->SetIntParameter(kUsageKey, mode);
    m_comm->WriteLog("transponderusage", "Transponder usage mode setting is changed to " + std::to_string(mode), 100,
                     0);
    return true;
}

CDisplaySettingsPage::CDisplaySettingsPage(CRMComm* comm, QWidget* parent)
    : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    RegisterSettingsTexts();
}

bool CDisplaySettingsPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    auto* unit = GetDlgItem<QComboBox>(kTemperatureId);
    unit->clear();
    unit->addItem(Translated("lgLabel_Celcius"));
    unit->addItem(Translated("lgLabel_Fahrenheit"));
    const CConversionHelper* helper = CConversionHelper::GetInstance(m_comm);
    // Index 0 is Celsius and 1 is Fahrenheit, the same numbers OnApply hands back to the helper.
    // Any unit other than 1 shows as Celsius.
    unit->setCurrentIndex(helper->GetTemperatureUnit() == 1 ? 1 : 0);
    return true;
}

bool CDisplaySettingsPage::OnApply()
{
    // The helper writes "TemperatureUnit" only when the unit changes.
    CConversionHelper::GetInstance(m_comm)->SetTemperatureUnit(
        GetDlgItem<QComboBox>(kTemperatureId)->currentIndex() != 0 ? 1 : 0);
    return true;
}

CameraIntegrationPage::CameraIntegrationPage(CRMComm* comm, QWidget* parent)
    : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    RegisterSettingsTexts();
    // The interval is in milliseconds. The timer is not started here; it ticks only from
    // OnTestConnection until the poll that sees the test done.
    m_poll.setInterval(20);
    connect(&m_poll, &QTimer::timeout, this, [this] { PollTest(); });
}

// Defined here and not in the header, because the unique_ptr member needs the complete
// CTcpConnectionTest to delete it and the header only declares that class.
CameraIntegrationPage::~CameraIntegrationPage() = default;

bool CameraIntegrationPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    const std::string url = m_comm != nullptr ? m_comm->GetParameter("AlKamelCameraHostURLKey") : std::string();
    // An empty stored address is shown as the placeholder, which OnApply recognises by exact
    // comparison, so both places must use the same constant.
    GetDlgItem<QLineEdit>(kAlKamelId)->setText(QString::fromStdString(url.empty() ? kAlKamelPlaceholder : url));
    if (m_comm != nullptr) {
        GetDlgItem<QLineEdit>(kLynxHostId)->setText(QString::fromStdString(m_comm->GetParameter("FinishLynxHostKey")));
        GetDlgItem<QLineEdit>(kLynxPortId)->setText(QString::fromStdString(m_comm->GetParameter("FinishLynxTCPPort")));
    }
    connect(GetDlgItem<QPushButton>(kTestId), &QPushButton::clicked, this, [this] { OnTestConnection(); });
    return true;
}

bool CameraIntegrationPage::OnApply()
{
    if (m_comm == nullptr)
        return true;
    // A port the connection cannot take is refused, not stored to be cut to 16 bits later.
    const QString port = GetDlgItem<QLineEdit>(kLynxPortId)->text().trimmed();
    // An empty field passes and is stored as empty. "0" or "70000" makes LynxPort return 0, and
    // the page is refused before the first SetParameter, so none of the three camera parameters
    // changes.
    if (!port.isEmpty() && LynxPort() == 0) {
        MessageBoxUTF8(SettingsText("lgobsMessageError_Tcp_Port_Range").c_str(),
                       SettingsText("lgobsLabel_FinishLynx_Camera").c_str(), MB_OK | MB_ICONERROR);
        GetDlgItem<QWidget>(kLynxPortId)->setFocus();
        return false;
    }
    // The example shown for an unset address is not an address.
    const std::string url = GetDlgItem<QLineEdit>(kAlKamelId)->text().toStdString();
    m_comm->SetParameter("AlKamelCameraHostURLKey", url == kAlKamelPlaceholder ? std::string() : url);
    m_comm->SetParameter("FinishLynxHostKey", GetDlgItem<QLineEdit>(kLynxHostId)->text().toStdString());
    m_comm->SetParameter("FinishLynxTCPPort", GetDlgItem<QLineEdit>(kLynxPortId)->text().toStdString());
    return true;
}

uint16_t CameraIntegrationPage::LynxPort() const
{
    bool parsed = false;
    const unsigned port = GetDlgItem<QLineEdit>(kLynxPortId)->text().trimmed().toUInt(&parsed);
    // Empty or non-numeric text leaves parsed false and gives 0. The range is checked before the
    // cast to 16 bits: 65535 is kept, while 65536 gives 0 by the check and not by wrapping.
    return parsed && port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

void CameraIntegrationPage::OnTestConnection()
{
    // The pointer stays set until PollTest resets it, so a second call during a test is ignored
    // and does not replace the running one.
    if (m_test != nullptr)
        return;
    GetDlgItem<CUTF8Static>(kStatusId)->SetWindowTextUTF8(SettingsText("lgobsLabel_Connecting").c_str());
    const std::string host = GetDlgItem<QLineEdit>(kLynxHostId)->text().trimmed().toStdString();
    GetDlgItem<QPushButton>(kTestId)->setEnabled(false);
    // The test uses the fields as they stand now, saved or not; an invalid port goes in as 0.
    m_test = std::make_unique<CTcpConnectionTest>(host, LynxPort());
    m_poll.start();
}

void CameraIntegrationPage::PollTest()
{
    // An unfinished test leaves the timer running, and the next tick looks again.
    if (m_test == nullptr || !m_test->IsDone())
        return;
    m_poll.stop();
    // The outcome has to be read before the reset destroys the test object. The reset also ends
    // the busy state that IsTesting reports and lets OnTestConnection start a new test.
    const bool ok = m_test->Succeeded();
    m_test.reset();
    GetDlgItem<CUTF8Static>(kStatusId)->SetWindowTextUTF8(
        SettingsText(ok ? "lgobsLabel_Connection_OK" : "lgobsLabel_Connection_Failed").c_str());
    GetDlgItem<QPushButton>(kTestId)->setEnabled(true);
}

}  // namespace ravelo
