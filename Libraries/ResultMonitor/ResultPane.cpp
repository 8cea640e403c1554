#include "Libraries/ResultMonitor/ResultPane.h"

#include <algorithm>
#include <cstdlib>

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultLine.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultPractice.h"
#include "Libraries/ResultMonitor/ResultWeatherData.h"
#include "Libraries/ResultMonitor/ResultWebControl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/controls/ZTLMenu.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

// Kind codes of AddControl, from 1.
const char* const kKindNames[] = {"line", "picture", "table", "label", "web", "practice", "weatherdata"};

}  // namespace

CResultPane::CResultPane(CResultTheme* theme, CRMComm* comm, QObject* window)
    : m_pWindow(window),
      m_pTheme(theme),
      m_pComm(comm),
      m_pBackground(std::make_unique<CResultBackground>(theme, comm, window))
{
    m_factories["line"] = [](CResultTheme* t, CRMComm* c, QObject* w) {
        return std::make_unique<CResultLine>(t, c, w);
    };
    m_factories["picture"] = [](CResultTheme* t, CRMComm* c, QObject* w) {
        return std::make_unique<CResultPicture>(t, c, w);
    };
    m_factories["table"] = [](CResultTheme* t, CRMComm* c, QObject* w) {
        return std::make_unique<CResultListCtrl>(w, t, c);
    };
    m_factories["label"] = [](CResultTheme* t, CRMComm* c, QObject* w) {
        return std::make_unique<CResultLabel>(t, c, w);
    };
    m_factories["practice"] = [](CResultTheme* t, CRMComm* c, QObject* w) {
        return std::make_unique<CResultPractice>(t, c, w);
    };
    m_factories["web"] = [](CResultTheme* t, CRMComm* c, QObject* w) {
        return std::make_unique<CResultWebControl>(t, c, w);
    };
    m_factories["weatherdata"] = [](CResultTheme* t, CRMComm*, QObject* w) {
        return std::make_unique<CResultWeatherData>(t, w);
    };
}

CResultPane::~CResultPane() = default;

void CResultPane::Prepare(CResultControl& control) const
{
    control.SetMode(m_nMode);
    control.SetPaneSize(m_nWidth, m_nHeight);
    if (m_nRunId != -1)
        control.SetRunId(m_nRunId);
    if (m_nMergeId != -1)
        control.SetMergeId(m_nMergeId);
}

void CResultPane::Repaint() const
{
    if (m_pWindow != nullptr)
        QCoreApplication::postEvent(m_pWindow, new CRedrawRectEvent(QRect()));
}

std::unique_ptr<CResultControl> CResultPane::CreateControl(const std::string& name)
{
    const auto found = m_factories.find(name);
    if (found == m_factories.end())
        return nullptr;
    std::unique_ptr<CResultControl> control = found->second(m_pTheme, m_pComm, m_pWindow);
    Prepare(*control);
    return control;
}

CResultControl* CResultPane::AddControl(int kind)
{
    if (kind < 1 || kind > static_cast<int>(std::size(kKindNames)))
        return nullptr;
    std::unique_ptr<CResultControl> made = CreateControl(kKindNames[kind - 1]);
    if (!made)
        return nullptr;
    CResultControl* control = made.get();
    m_controls.push_back(std::move(made));
    control->SetGeometry(m_nWidth / 2 - 200, m_nHeight / 2 - 200, 400, 400, CResultControl::kKeepSize);
    control->SetMode(m_nMode);
    Select(control);
    control->ShowProperties();
    return control;
}

void CResultPane::Select(CResultControl* control)
{
    if (m_pSelected != nullptr)
        m_pSelected->SetSelected(false);
    m_pSelected = control;
    if (control != nullptr)
        control->SetSelected(true);
    Repaint();
}

void CResultPane::Serialize(CXmlDocument& document, bool load)
{
    if (!load) {
        document.AddElementUtf8("pane", "");
        document.SetAttributeText("name", m_name);
        document.SetAttributeInt("width", m_nWidth);
        document.SetAttributeInt("height", m_nHeight);
        document.SetAttributeInt("enabled", m_bEnabled);
        if (m_nTimeout != 0)
            document.SetAttributeInt("timeout", m_nTimeout);
        document.EnterElement();
        document.AddElementUtf8("background", "");
        m_pBackground->Serialize(document, false);
        for (const auto& control : m_controls)
            control->Serialize(document, false);
        document.LeaveElement();
        return;
    }
    m_name = document.GetAttributeText("name");
    m_nWidth = std::atoi(document.GetAttributeText("width").c_str());
    m_nHeight = std::atoi(document.GetAttributeText("height").c_str());
    const std::string timeout = document.GetAttributeText("timeout");
    if (!timeout.empty())
        m_nTimeout = std::atoi(timeout.c_str());
    const std::string enabled = document.GetAttributeText("enabled");
    if (!enabled.empty())
        m_bEnabled = std::atoi(enabled.c_str());
    document.EnterElement();
    ReadChildren(document);
    document.LeaveElement();
}

void CResultPane::ReadChildren(CXmlDocument& document)
{
    if (!document.FindElement(u"background"))
        return;
    m_pBackground = std::make_unique<CResultBackground>(m_pTheme, m_pComm, m_pWindow);
    Prepare(*m_pBackground);
    m_pBackground->Serialize(document, true);
    m_pBackground->SetBackgroundGeometry(0, 0, m_nWidth, m_nHeight, 0);
    while (document.FindElement(nullptr)) {
        std::unique_ptr<CResultControl> control = CreateControl(WideStringToUtf8(document.GetNodeName()));
        if (!control)
            continue;
        control->Serialize(document, true);
        m_controls.push_back(std::move(control));
    }
}

void CResultPane::Paint(CDC* dc, const QRect& clip)
{
    dc->FillSolidRect(clip, RGB(0, 0, 0));
    m_pBackground->Paint(dc);
    if (m_nMode == CResultControl::kModeDesign && m_nGridStep > 1 && m_nGridStep < m_nWidth)
        for (int y = m_nGridStep; y < m_nHeight; y += m_nGridStep)
            for (int x = m_nGridStep; x < m_nWidth; x += m_nGridStep)
                dc->SetPixel(x, y, kGridDotColor);
    DrawControls(dc, clip);
}

void CResultPane::DrawControls(CDC* dc, const QRect& rect)
{
    for (const auto& control : m_controls)
        if (control->GetRect().intersects(rect))
            control->Paint(dc);
}

CResultControl* CResultPane::ControlAt(int x, int y) const
{
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if ((*it)->GetRect().contains(x, y))
            return it->get();
    return nullptr;
}

QPoint CResultPane::SnapToGrid(QPoint point) const
{
    if (m_nGridStep > 0) {
        point.rx() -= point.x() % m_nGridStep;
        point.ry() -= point.y() % m_nGridStep;
    }
    return point;
}

void CResultPane::Activate(bool active)
{
    std::vector<CResultControl*> controls;
    for (const auto& control : m_controls)
        controls.push_back(control.get());
    for (CResultControl* control : controls)
        control->Activate(active);
}

void CResultPane::UpdateThumbnail()
{
    m_thumbnail = QImage();
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    CZTLBitmapDC dc(m_nWidth, m_nHeight, nullptr, RGB(0, 0, 0));
    m_pBackground->Paint(&dc);
    DrawControls(&dc, QRect(0, 0, m_nWidth, m_nHeight));
    m_thumbnail = dc.RestoreBitmap();
}

void CResultPane::Tick()
{
    for (const auto& control : m_controls)
        control->OnTick();
}

void CResultPane::SetMode(uint8_t mode)
{
    m_nMode = mode;
    m_pBackground->SetMode(mode);
    for (const auto& control : m_controls)
        control->SetMode(mode);
}

void CResultPane::SetSize(int32_t width, int32_t height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_pBackground->SetPaneSize(width, height);
    m_pBackground->SetBackgroundGeometry(0, 0, width, height, 0);
    for (const auto& control : m_controls)
        control->SetPaneSize(width, height);
}

void CResultPane::SetTheme(CResultTheme* theme)
{
    m_pTheme = theme;
    m_pBackground->SetTheme(theme);
    m_pBackground->OnThemeChanged(theme);
    for (const auto& control : m_controls) {
        control->SetTheme(theme);
        control->OnThemeChanged(theme);
    }
}

void CResultPane::SetRunId(int32_t id)
{
    m_nRunId = id;
    m_pBackground->SetRunId(id);
    for (const auto& control : m_controls)
        control->SetRunId(id);
}

void CResultPane::SetMergeId(int32_t id)
{
    m_nMergeId = id;
    m_pBackground->SetMergeId(id);
    for (const auto& control : m_controls)
        control->SetMergeId(id);
}

std::unique_ptr<CResultControl> CResultPane::Take(CResultControl* control)
{
    const auto it =
        std::find_if(m_controls.begin(), m_controls.end(), [&](const auto& c) { return c.get() == control; });
    if (it == m_controls.end())
        return nullptr;
    std::unique_ptr<CResultControl> taken = std::move(*it);
    m_controls.erase(it);
    return taken;
}

void CResultPane::SendBack()
{
    if (std::unique_ptr<CResultControl> control = Take(m_pSelected))
        m_controls.insert(m_controls.begin(), std::move(control));
    Repaint();
}

void CResultPane::BringToFront()
{
    if (std::unique_ptr<CResultControl> control = Take(m_pSelected))
        m_controls.push_back(std::move(control));
    Repaint();
}

void CResultPane::DeleteSelected()
{
    CResultControl* control = m_pSelected;
    if (control == nullptr)
        return;
    Select(nullptr);
    Take(control);
}

void CResultPane::MoveSelected(int dx, int dy)
{
    if (m_pSelected == nullptr)
        return;
    m_pSelected->SetGeometry(m_pSelected->GetX() + dx * m_nGridStep, m_pSelected->GetY() + dy * m_nGridStep, 0, 0,
                             CResultControl::kKeepSize);
    Repaint();
}

// --- mouse, menus and clipboard ---------------------------------------------

namespace {

// Drag modes 2 to 9 are the handles: which edges each one moves, and its cursor.
Qt::CursorShape HandleCursor(int hit)
{
    switch (hit) {
    case 2:
    case 3:
        return Qt::SizeHorCursor;
    case 4:
    case 9:
        return Qt::SizeVerCursor;
    case 5:
    case 8:
        return Qt::SizeFDiagCursor;
    case 6:
    case 7:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace

void CResultPane::Post(unsigned command) const
{
    if (m_pWindow != nullptr)
        QCoreApplication::postEvent(m_pWindow, new CPaneCommandEvent(command));
}

void CResultPane::SelectAt(const QPoint& point)
{
    CResultControl* hit = ControlAt(point.x(), point.y());
    if (m_pSelected != nullptr && m_pSelected->HitTest(point) > 1)
        return;
    Select(hit);
}

void CResultPane::HandleMouse(EMouse message, int x, int y)
{
    const QPoint point(x, y);
    if (m_nMode == CResultControl::kModePreview) {
        if (message == kMouseMove) {
            SelectAt(point);
            m_cursor = m_pSelected != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor;
        } else if (message == kLeftUp) {
            SelectAt(point);
            if (m_pSelected != nullptr)
                Post(kPropertiesCommand);
        }
        return;
    }
    if (m_nMode == CResultControl::kModeDesign) {
        switch (message) {
        case kMouseMove:
            DragMove(point);
            break;
        case kLeftDown:
            SelectAt(point);
            if (m_nDragMode != 0 || m_pSelected == nullptr)
                break;
            m_buttonDown = point;
            m_nDragMode = m_pSelected->HitTest(point);
            m_dragOffset = point - m_pSelected->GetRect().topLeft();
            Repaint();
            break;
        case kLeftUp:
            m_nDragMode = 0;
            if (auto* window = qobject_cast<QWidget*>(m_pWindow))
                window->setFocus();
            break;
        case kLeftDoubleClick:
            if (m_pSelected != nullptr && (std::abs(x - m_buttonDown.x()) <= 5 || std::abs(y - m_buttonDown.y()) <= 5))
                Post(kPropertiesCommand);
            break;
        case kRightDown:
            SelectAt(point);
            break;
        case kRightUp:
            ShowContextMenu(point);
            break;
        }
        return;
    }
    // Full screen, and before the first mode.
    if (message == kMouseMove) {
        m_cursor = Qt::BlankCursor;
    } else if (message == kLeftDoubleClick) {
        if (CResultControl* control = ControlAt(x, y))
            control->OnFullScreenDoubleClick();
    } else if (message == kRightUp) {
        auto menu = std::make_unique<CZTLMenu>();
        menu->AppendItem(MF_STRING, kExitFullScreenCommand, TranslateKey("lgMenu_Exit_Fullscreen").c_str());
        PopUp(std::move(menu));
    }
}

void CResultPane::DragMove(QPoint point)
{
    if (m_pSelected == nullptr) {
        m_cursor = Qt::ArrowCursor;
        return;
    }
    if (m_nDragMode == 0) {
        const int hit = m_pSelected->IsResizable() ? m_pSelected->HitTest(point) : 0;
        m_cursor = hit > 1 ? HandleCursor(hit) : Qt::ArrowCursor;
        return;
    }
    if (m_nGridStep > 0)
        point = QPoint(m_nGridStep * (point.x() / m_nGridStep), m_nGridStep * (point.y() / m_nGridStep));
    const QRect rect = m_pSelected->GetRect();
    int left = rect.left(), top = rect.top(), right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    m_cursor = Qt::SizeAllCursor;
    if (m_nDragMode == 1) {
        if (std::abs(point.x() - m_buttonDown.x()) > 4 || std::abs(point.y() - m_buttonDown.y()) > 4) {
            const QPoint corner = SnapToGrid(point - m_dragOffset);
            m_pSelected->SetGeometry(corner.x(), corner.y(), 0, 0, CResultControl::kKeepSize);
        }
        Repaint();
        return;
    }
    if (!m_pSelected->IsResizable())
        return;
    const int x = point.x(), y = point.y();
    switch (m_nDragMode) {
    case 2:
        left = x;
        break;
    case 3:
        right = x;
        break;
    case 4:
        top = y;
        break;
    case 9:
        bottom = y;
        break;
    case 5:
        left = x;
        top = y;
        break;
    case 8:
        right = x;
        bottom = y;
        break;
    case 6:
        left = x;
        bottom = y;
        break;
    case 7:
        right = x;
        top = y;
        break;
    default:
        break;
    }
    m_cursor = HandleCursor(m_nDragMode);
    m_pSelected->SetGeometry(left, top, right - left, bottom - top, 0);
    Repaint();
}

void CResultPane::ShowContextMenu(const QPoint& point)
{
    if (m_nDragMode != 0)
        return;
    m_menuPoint = point;
    const bool selected = m_pSelected != nullptr;
    const unsigned grayed = selected ? MF_STRING : MF_GRAYED;
    auto menu = std::make_unique<CZTLMenu>();
    const auto item = [&](unsigned flags, unsigned command, const char* key) {
        menu->AppendItem(flags, command, TranslateKey(key).c_str());
    };
    item(MF_STRING, kNewCommand, "lgMenu_New");
    menu->AppendItem(MF_SEPARATOR, 0, "");
    item(grayed, kCutCommand, "lgMenu_Cut");
    item(grayed, kCopyCommand, "lgMenu_Copy");
    item(MF_STRING, kPasteCommand, "lgMenu_Paste");
    item(grayed, kDeleteCommand, "lgMenu_Delete");
    menu->AppendItem(MF_SEPARATOR, 0, "");
    if (selected) {
        item(MF_STRING, kSendBackCommand, "lgMenu_Send_Back");
        item(MF_STRING, kBringToFrontCommand, "lgMenu_Bring_Front");
        menu->AppendItem(MF_SEPARATOR, 0, "");
        item(MF_STRING, kPropertiesCommand, "lgMenu_Properties");
    } else {
        item(MF_STRING, kBackgroundCommand, "lgMenu_Properties");
    }
    PopUp(std::move(menu));
}

void CResultPane::PopUp(std::unique_ptr<CZTLMenu> menu)
{
    m_pContextMenu = std::move(menu);
    m_pContextMenu->OnCommand = [this](unsigned command) { Post(command); };
    m_pContextMenu->GetMenu()->popup(QCursor::pos());
}

void CResultPane::CopySelected()
{
    if (m_pSelected == nullptr)
        return;
    CXmlDocument document;
    m_pSelected->Serialize(document, false);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(QString::fromStdString(document.GetDocumentText()));
    }
}

void CResultPane::Paste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::string text = clipboard != nullptr ? clipboard->text().toStdString() : std::string();
    CXmlDocument document;
    if (document.SetDocumentUtf8("<controls>" + text + "</controls>") && document.IsValid() &&
        document.FindElement(u"controls")) {
        document.EnterElement();
        CResultControl* last = nullptr;
        while (document.FindElement(nullptr)) {
            last = nullptr;
            std::unique_ptr<CResultControl> control = CreateControl(WideStringToUtf8(document.GetNodeName()));
            if (!control)
                continue;
            control->Serialize(document, true);
            control->SetGeometry(m_menuPoint.x(), m_menuPoint.y(), 0, 0, CResultControl::kKeepSize);
            last = control.get();
            m_controls.push_back(std::move(control));
        }
        document.LeaveElement();
        if (last != nullptr) {
            if (m_pSelected != nullptr)
                m_pSelected->SetSelected(false);
            m_pSelected = last;
            last->SetSelected(true);
        }
    }
    Repaint();
}

}  // namespace ravelo
