#include "Libraries/ResultMonitor/ResultPane.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>

#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultLine.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultPractice.h"
#include "Libraries/ResultMonitor/ResultWeatherData.h"
#include "console/controls/DC.h"
#include "console/controls/ZTLBitmapDC.h"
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

}  // namespace ravelo
