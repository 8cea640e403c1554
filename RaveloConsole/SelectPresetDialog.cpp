/*
 * Shows the presets as clickable tiles and starts a separate console process for the chosen one.
 * The control lays out and paints the tiles, tracks the mouse and reports a click through
 * OnChosen, which the dialog connects to OnPresetChosen. Tiles can be chosen only while enabled,
 * which SetConnected and SetDisconnected switch. SetConnected also stores the server name that the
 * new process receives. Tiles and control keep plain pointers to the presets, so the preset list
 * must outlive them.
 */
#include "RaveloConsole/SelectPresetDialog.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Languages.h"
#include "platform/HostLookup.h"
#include "platform/ProgramStart.h"

namespace ravelo {

namespace {

constexpr int kTileHeight = 80;
constexpr int kMargin = 10;

}  // namespace

CPresetItem::CPresetItem(CConsolePreset* preset) : m_preset(preset)
{
    const QByteArray bytes = LoadResourceBytes(EResourceKind::kPng, preset->m_picture);
    // A preset whose picture resource is missing keeps an empty picture and still gets its texts.
    if (!bytes.isEmpty())
        m_picture.ReadPng(bytes);
}

void CPresetItem::Draw(CDC* dc, bool underMouse, bool enabled)
{
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    // Disabled outranks the mouse: a disabled tile stays grey even under the pointer, an enabled
    // one turns blue there.
    COLORREF text = enabled ? (underMouse ? RGB(23, 145, 217) : GetSysColor(COLOR_WINDOWTEXT)) : RGB(192, 192, 192);
    dc->FillSolidRect(m_rect, background);
    dc->SetBkMode(TRANSPARENT);
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontHeading);
    dc->SetTextColor(text);
    QRect title(QPoint(m_rect.left() + 60, m_rect.top() + 5), QPoint(m_rect.right(), m_rect.bottom() + 10));
    dc->DrawText(QString::fromStdString(m_preset->GetTitleText()), title, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    m_picture.Draw(dc, m_rect.left() + 5, m_rect.top() + 5);
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontNormal);
    dc->SetTextColor(enabled && underMouse ? text : RGB(128, 128, 128));
    QRect description(QPoint(m_rect.left() + 60, m_rect.top() + 23), QPoint(m_rect.right(), m_rect.bottom() + 10));
    dc->DrawText(QString::fromStdString(m_preset->GetDescriptionText()), description,
                 DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

CPresetControl::CPresetControl(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is down, and the highlight would not
    // follow the pointer.
    setMouseTracking(true);
    // paintEvent covers the whole area, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPresetControl::SetPresets(const PresetList& presets)
{
    m_tiles.clear();
    // It points into the list just emptied and would dangle until the next mouse move.
    m_underMouse = nullptr;
    if (!m_notConnected) {
        m_notConnected = std::make_unique<CZTLPng>();
        m_notConnected->LoadFromResource(251);
    }
    for (const auto& preset : presets)
        m_tiles.push_back(std::make_unique<CPresetItem>(preset.get()));
    LayoutTiles();
}

void CPresetControl::SetEnabledTiles(bool enabled)
{
    m_enabled = enabled;
    update();
}

void CPresetControl::LayoutTiles()
{
    // At a width of 640 a tile is 620 / 3 = 206 wide and the columns start at 10, 216 and 422. The
    // wrap test asks whether another tile fits after this one: at 216 it needs 2 * 206 + 216 = 628
    // and fits, at 422 it needs 834 and the next tile starts a new row, 90 pixels further down.
    const int tileWidth = (width() - 20) / 3;
    int x = kMargin;
    int y = kMargin;
    for (const auto& tile : m_tiles) {
        tile->m_rect = QRect(x, y, tileWidth, kTileHeight);
        if (width() < 2 * tileWidth + x) {
            x = kMargin;
            y += kTileHeight + 10;
        } else {
            x += tileWidth;
        }
    }
}

void CPresetControl::resizeEvent(QResizeEvent*) { LayoutTiles(); }

CPresetItem* CPresetControl::TileAt(const QPoint& point) const
{
    // Searched from the end because later tiles are painted over earlier ones.
    for (auto it = m_tiles.rbegin(); it != m_tiles.rend(); ++it)
        if ((*it)->m_rect.contains(point))
            return it->get();
    return nullptr;
}

CConsolePreset* CPresetControl::PresetAt(const QPoint& point) const
{
    // Disabled tiles yield no preset, so a click does nothing without a server.
    const CPresetItem* tile = m_enabled ? TileAt(point) : nullptr;
    return tile != nullptr ? tile->m_preset : nullptr;
}

void CPresetControl::paintEvent(QPaintEvent*)
{
    CZTLBitmapDC memory(width(), height(), nullptr, RGB(255, 255, 255));
    for (const auto& tile : m_tiles)
        tile->Draw(&memory, tile.get() == m_underMouse, m_enabled);
    // Drawn after the tiles so that it lies over them.
    if (!m_enabled && m_notConnected)
        m_notConnected->Draw(&memory, 0, 0, width(), height());
    QPainter painter(this);
    painter.drawImage(0, 0, memory.RestoreBitmap());
}

void CPresetControl::mouseMoveEvent(QMouseEvent* event)
{
    CPresetItem* tile = TileAt(event->position().toPoint());
    setCursor(tile != nullptr && m_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints only when the pointer enters another tile. The tile is remembered while disabled
    // too, so enabling highlights it without a further move.
    if (tile != m_underMouse) {
        m_underMouse = tile;
        update();
    }
}

void CPresetControl::mousePressEvent(QMouseEvent* event)
{
    // With the mouse grabbed, the release arrives here even if the pointer has left the control.
    // The pressed tile is not remembered: the one under the pointer at release counts, and
    // releasing beside the tiles chooses nothing.
    if (event->button() == Qt::LeftButton)
        grabMouse();
}

void CPresetControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    CConsolePreset* preset = PresetAt(event->position().toPoint());
    releaseMouse();
    // The call runs after this handler has returned, and Qt drops it if the control is destroyed
    // first.
    if (preset != nullptr && OnChosen)
        // Posted, as the parent's message would be.
        QMetaObject::invokeMethod(
            this, [this, preset] { OnChosen(preset); }, Qt::QueuedConnection);
}

CSelectPresetDialog::CSelectPresetDialog(QWidget* parent, CConsoleApp* app, CKernelThread* kernel,
                                         const PresetList* presets)
    : CZTLDialog(kSelectPresetTemplate, parent), m_app(app), m_kernel(kernel), m_presets(presets)
{
    // Makes the dialog an embedded child of its parent instead of a window of its own.
    setWindowFlags(Qt::Widget);
}

bool CSelectPresetDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const std::string title =
        g_pLanguages != nullptr ? g_pLanguages->Translate("lgLabel_Select_Console_Function") : std::string();
    SetWindowTextUTF8(title.c_str());
    // Owned by this dialog as its Qt parent, so it is never deleted by hand.
    m_control = new CPresetControl(this);
    m_control->setObjectName(QStringLiteral("15000"));
    m_control->setAccessibleName(QStringLiteral("Preset Control"));
    m_control->setGeometry(rect());
    m_control->show();
    if (m_presets != nullptr)
        m_control->SetPresets(*m_presets);
    m_control->OnChosen = [this](CConsolePreset* preset) { OnPresetChosen(preset); };
    return true;
}

void CSelectPresetDialog::resizeEvent(QResizeEvent*)
{
    // Resizes can come before OnInitDialog has created the control.
    if (m_control != nullptr)
        m_control->setGeometry(rect());
}

void CSelectPresetDialog::SetConnected(const std::string& serverName)
{
    // Kept even when the control does not exist yet; OnPresetChosen reads it at the click.
    m_serverName = serverName;
    if (m_control != nullptr)
        m_control->SetEnabledTiles(true);
}

void CSelectPresetDialog::SetDisconnected()
{
    // The server name stays stored, but disabled tiles report no choice, so it goes unused until
    // the next connection.
    if (m_control != nullptr)
        m_control->SetEnabledTiles(false);
}

bool CSelectPresetDialog::OnPresetChosen(CConsolePreset* preset)
{
    if (preset == nullptr)
        return false;
    // The name came from the peer: it travels as one argument, and only as a host name.
    if (!platform::IsHostText(m_serverName)) {
        DebugPrint("Refused to start a console for the server name \"%s\": no host name or address\r\n",
                   m_serverName.c_str());
        return false;
    }
    // Unless a program was set, the console starts another instance of its own executable.
    const std::string program = m_program.empty() ? QCoreApplication::applicationFilePath().toStdString() : m_program;
    // Server name and preset name go as two separate arguments, so a space in either does not
    // split it. The process is detached and outlives this console.
    const auto started = platform::StartDetachedProgram(program, std::vector<std::string>{m_serverName, preset->m_name},
                                                        QCoreApplication::applicationDirPath().toStdString());
    if (!started) {
        DebugPrint("Failed to start a console: %s\r\n", started.error().text.c_str());
        return false;
    }
    return true;
}

}  // namespace ravelo
