/*
 * Builds a fixed-width window from a connect bar at the top and a grid of preset tiles below it,
 * with the window height following from the number of presets. The connection callbacks pass each
 * change of the link to both parts: the bar gets the server's details, the tiles its name. They
 * also keep the flag that paintEvent reads to draw the not-connected picture. OnInitDialog has to
 * run before those callbacks, since they use both child dialogs without a null check.
 */
#include "RaveloConsole/MainDialog.h"

#include <QPainter>

#include "RaveloConsole/SelectPresetDialog.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/resources/Resources.h"
#include "console/shell/ConnectServerDialog.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

constexpr int kTopOfBar = 63;
constexpr int kWidth = 640;

}  // namespace

CMainDialog::CMainDialog(CConsoleApp* app, CKernelThread* kernel, const PresetList* presets)
    : CZTLDialog(kLaunchPadTemplate, nullptr), m_app(app), m_kernel(kernel), m_presets(presets)
{
    setObjectName(QStringLiteral("LaunchPad"));
}

CMainDialog::~CMainDialog()
{
    m_presetDialog.reset();
    m_connect.reset();
}

bool CMainDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_notConnected.LoadFromResource(251);
    resize(kWidth, 400);
    m_connect = std::make_unique<CConnectServerDialog>(this, m_kernel);
    m_connect->Create();
    m_connect->move((kWidth - m_connect->width()) / 2, kTopOfBar);
    m_connect->show();
    m_areaAbove = m_connect->height() + kTopOfBar;
    m_presetDialog = std::make_unique<CSelectPresetDialog>(this, m_app, m_kernel, m_presets);
    const int count = m_presets != nullptr ? static_cast<int>(m_presets->size()) : 0;
    // Rounds up to whole rows of three: 7 presets give (7 + 2) / 3 = 3 rows, so 300 pixels of
    // tiles plus the area above and 20 spare. No presets give no rows.
    const int rows = (count + 2) / 3;
    const int height = 100 * rows + m_areaAbove + 20;
    m_presetDialog->setGeometry(0, m_areaAbove, kWidth, height - m_areaAbove);
    m_presetDialog->Create();
    m_presetDialog->show();
    setFixedSize(kWidth, height);
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string();
    SetWindowTextUTF8(("Launchpad " + product).c_str());
    m_header = QImage(kWidth, 75, QImage::Format_RGB32);
    m_header.fill(Qt::white);
    const QImage brand = LoadResourceImage(EResourceKind::kPng, 247);
    QPainter painter(&m_header);
    painter.drawImage(0, 0, brand);
    return true;
}

void CMainDialog::OnConnected(uint8_t productId, uint32_t programType, const std::string& name, int64_t computerId,
                              uint32_t address, uint32_t kernelId)
{
    CKernelInfo server(kernelId);
    server.SetName(name);
    server.SetProductId(productId);
    server.SetProgramType(programType);
    server.SetComputerId(computerId);
    server.SetAddress(address);
    m_connect->OnConnected(server);
    m_presetDialog->SetConnected(name);
    m_connected = true;
    update();
}

void CMainDialog::OnDisconnected()
{
    // The window may have been hidden while connected, so it is brought back before its parts
    // change.
    show();
    m_connected = false;
    m_presetDialog->SetDisconnected();
    update();
    m_connect->OnDisconnected();
}

void CMainDialog::OnConnectFailed() { m_connect->OnDisconnected(); }

void CMainDialog::OnCancel()
{
    // The window does not close itself here; it only passes the request on, and without a kernel
    // nothing happens.
    if (m_kernel != nullptr)
        m_kernel->RequestShutdown(0);
}

void CMainDialog::paintEvent(QPaintEvent*)
{
    // Everything is composed in memory and copied in one step, which avoids flicker.
    CZTLBitmapDC memory(width(), height(), nullptr, RGB(255, 255, 255));
    memory.GetPainter()->drawImage(0, 0, m_header, 0, 0, width(), std::min(100, m_header.height()));
    if (!m_connected)
        m_notConnected.Draw(&memory, 0, 48, width(), height());
    QPainter painter(this);
    painter.drawImage(0, 0, memory.RestoreBitmap());
}

void CMainDialog::resizeEvent(QResizeEvent*)
{
    // A resize can arrive before OnInitDialog has created the tiles.
    if (m_presetDialog)
        m_presetDialog->setGeometry(0, m_areaAbove, width(), height() - m_areaAbove);
}

}  // namespace ravelo
