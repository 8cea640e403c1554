#include "Libraries/Printing/Text.h"

#include <algorithm>

#include <QColorDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QString>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string UserTime(const char* format)
{
    char buffer[256];
    FormatUserDateTime(buffer, sizeof buffer, format, GetCurrentTimeSeconds(), true);
    return buffer;
}

std::string Capitalised(const std::string& text)
{
    QString shown = QString::fromUtf8(text.c_str());
    if (!shown.isEmpty())
        shown[0] = shown[0].toUpper();
    return shown.toStdString();
}

constexpr int kColourItems = 3;

}  // namespace

CText::CText(CRMComm* rmComm, CMainWnd* window, uint32_t origin) : CDrawObject(rmComm, window, kText, origin)
{
    m_text = Translate("lgLabel_PlaceYourTextHere");
    m_font.lfFaceName = u"Arial";
    m_font.lfWeight = FW_NORMAL;
    m_font.lfHeight = -13;
    m_width = 400;
    m_height = 80;
}

bool CText::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (!CDrawObject::Serialize(buffer, version, storing))
        return false;
    if (storing) {
        buffer.WriteShortString(m_text);
        buffer.Write(m_naturalWidth).Write(m_textHeight).Write(m_textColour).Write(m_backColour);
        buffer.Write(m_gradientEndColour).Write(m_stretch).Write(m_dragOutline).Write(m_outlineColour);
        buffer.Write(m_outlineSize).Write(m_boxBorderColour).Write(m_boxBorderSize).Write(m_transparent);
        buffer.Write(m_dataCode).Write(m_hAlign).Write(m_vAlign).Write(m_keepAspect).Write(m_fontWidth);
        buffer.WriteFloat(m_aspect).Write(m_gradient).Write(m_gradientVertical);
        WriteFontRecord(buffer, m_font);
        return !buffer.IsWriteFailed();
    }
    buffer.ReadShortString(m_text);
    buffer.Read(m_naturalWidth).Read(m_textHeight).Read(m_textColour).Read(m_backColour);
    buffer.Read(m_gradientEndColour).Read(m_stretch).Read(m_dragOutline).Read(m_outlineColour);
    buffer.Read(m_outlineSize).Read(m_boxBorderColour).Read(m_boxBorderSize).Read(m_transparent);
    buffer.Read(m_dataCode).Read(m_hAlign).Read(m_vAlign).Read(m_keepAspect).Read(m_fontWidth);
    buffer.ReadFloat(m_aspect).Read(m_gradient).Read(m_gradientVertical);
    const LOGFONTW font = ReadFontRecord(buffer);
    if (buffer.IsReadFailed())
        return false;
    m_font = font;
    return true;
}

const std::string& CText::ComputeDataText()
{
    switch (m_dataCode) {
    case kDate:
        m_dataText = UserTime("%d-%m-%y");
        break;
    case kTime:
        m_dataText = UserTime("%H:%M:%S");
        break;
    case kLongDate:
        m_dataText = UserTime("%B ") + std::to_string(std::atoi(UserTime("%d").c_str())) + ", " + UserTime("%Y");
        break;
    case kRunName: {
        if (m_runNameCache.empty())
            m_runNameCache = Translate("lgHeader_No_Current_Run");
        // A finished run is printed while another one, or none, is active: the page names the
        // run it shows.
        CBaseRun* run = m_rmComm != nullptr && m_printedRunId != kNoRun ? m_rmComm->GetRun(m_printedRunId) : nullptr;
        if (run == nullptr && m_rmComm != nullptr)
            run = m_rmComm->GetActiveRun();
        if (run != nullptr && run->GetId() != kNoRun)
            m_runNameCache = run->GetName();
        m_dataText = m_runNameCache;
        break;
    }
    case kZeroClock:
        m_dataText = "00:00:00";
        break;
    case kWeekdayDate:
        m_dataText = Capitalised(UserTime("%A")) + " " + UserTime("%d") + " " + Capitalised(UserTime("%B")) + " " +
                     UserTime("%Y");
        break;
    default:
        m_dataText.clear();
        break;
    }
    return m_dataText;
}

void CText::OpenView(const std::string&, const CParameters& parameters)
{
    uint32_t id = kNoRun;
    m_printedRunId = parameters.GetUInt("UniqueID", id) && id != 0 ? id : kNoRun;
}

QRect CText::DeviceRect(CDC* dc, const QRect& rect) const
{
    return IsPrinting(dc) && m_window != nullptr ? m_window->ToPrinterRect(rect) : rect;
}

void CText::FillBackground(CDC* dc, const QRect& area) const
{
    if (m_gradient == 0) {
        dc->FillSolidRect(DeviceRect(dc, area.adjusted(0, -1, 0, 0)), m_backColour);
        return;
    }
    const int n = m_gradientVertical != 0 ? area.height() : area.width();
    if (n <= 0)
        return;
    double red = GetRValue(m_backColour);
    double green = GetGValue(m_backColour);
    double blue = GetBValue(m_backColour);
    const double stepRed = (GetRValue(m_gradientEndColour) - red) / n;
    const double stepGreen = (GetGValue(m_gradientEndColour) - green) / n;
    const double stepBlue = (GetBValue(m_gradientEndColour) - blue) / n;
    for (int i = 0; i < n - 2; ++i) {
        const QRect strip = m_gradientVertical != 0 ? QRect(area.x(), area.y() + i, area.width(), 2)
                                                    : QRect(area.x() + i, area.y(), 2, area.height());
        dc->FillSolidRect(DeviceRect(dc, strip),
                          RGB(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)));
        red += stepRed;
        green += stepGreen;
        blue += stepBlue;
    }
}

void CText::Draw(CDC* dc, bool dragging, int page)
{
    if (dc == nullptr || dc->GetPainter() == nullptr)
        return;
    const QRect area = GetRect();
    const bool skipText = m_selected && m_dragOutline != 0;
    dc->SelectFont(FontFromLogFont(m_font));
    dc->SetTextColor(m_textColour);
    ComputeDataText();
    const std::string display = Translate(m_text) + m_dataText;
    const QString shown = QString::fromUtf8(display.c_str());
    QRect measured = area.adjusted(2, 2, -2, -2);
    unsigned format = DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT;
    format |= m_hAlign == 1 ? DT_CENTER : m_hAlign == 2 ? DT_RIGHT : DT_LEFT;
    m_textHeight = dc->DrawText(shown, measured, format);
    if (m_transparent == 0) {
        const bool fill = (!m_selected && !m_text.empty()) || !(skipText && dragging);
        if (fill)
            FillBackground(dc, area);
    }
    if (!(skipText && dragging)) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        if (m_window != nullptr) {
            CTLTextLayout& layout = m_window->GetTextLayout();
            layout.SetLayoutFlags(CTLTextLayout::kWrapped);
            layout.SetVertAlign(CTLTextLayout::kTop);
            layout.SetHorzAlign(static_cast<uint8_t>(m_hAlign));
            layout.SetFont(m_font, -m_font.lfHeight);
            layout.SetText(display.c_str());
            layout.Draw(dc, DeviceRect(dc, area.adjusted(2, 2, -2, -2)), 1.0);
        }
        dc->SetBkMode(oldMode);
        if (m_boxBorderSize > 0) {
            const int b = m_boxBorderSize;
            const int right = RectRight(area);
            const int bottom = RectBottom(area);
            for (const QRect& band :
                 {MakeRect(area.x(), area.y(), right, area.y() + b), MakeRect(right - b, area.y(), right, bottom),
                  MakeRect(area.x(), bottom - b, right, bottom), MakeRect(area.x(), area.y(), area.x() + b, bottom)})
                dc->FillSolidRect(DeviceRect(dc, band), m_boxBorderColour);
        }
    }
    if (m_text.empty() && m_dataText.empty() && m_transparent != 0 && m_boxBorderSize == 0)
        dc->FrameRect(DeviceRect(dc, area), RGB(0, 0, 0));
    CDrawObject::Draw(dc, dragging, page);
}

int CText::NaturalWidth(CDC* dc) const
{
    dc->SelectFont(FontFromLogFont(m_font));
    return dc->GetTextExtent(QString::fromUtf8((m_text + m_dataText).c_str())).width();
}

int CText::MinimumWidth(CDC* dc)
{
    dc->SelectFont(FontFromLogFont(m_font));
    const QString combined = QString::fromUtf8((m_text + m_dataText).c_str());
    int longest = 0;
    for (const QString& word : combined.split(QRegularExpression(QStringLiteral("[ \r\n]")), Qt::SkipEmptyParts))
        longest = std::max(longest, dc->GetTextExtent(word).width());
    return longest + 10;
}

void CText::ResizeByHandle(QPoint point, CDC* dc, int handle)
{
    const int x0 = m_x;
    const int y0 = m_y;
    const int w0 = m_width;
    CDrawObject::ResizeByHandle(point, dc, handle);
    if (dc == nullptr)
        return;
    ComputeDataText();
    const std::string combined = m_text + m_dataText;
    if (m_stretch != 0 && !combined.empty()) {
        // The character height, as every other height of the object's font.
        m_font.lfHeight = -static_cast<int32_t>(m_height / 1.1);
        if (m_keepAspect != 0) {
            if (handle == 2 || handle == 3 || handle == 4)
                m_x += m_width - w0;
            m_font.lfWidth = static_cast<int32_t>(m_height * m_aspect);
            m_naturalWidth = NaturalWidth(dc);
            m_width = m_naturalWidth;
        } else {
            if (m_naturalWidth > 0) {
                const auto scaled = static_cast<int32_t>(static_cast<float>(m_width) / m_naturalWidth * m_fontWidth);
                if (scaled > 1)
                    m_fontWidth = scaled;
            }
            m_font.lfWidth = m_fontWidth;
            m_aspect =
                m_font.lfHeight != 0 ? static_cast<float>(m_font.lfWidth) / static_cast<float>(-m_font.lfHeight) : 0;
        }
    } else {
        const int minimum = MinimumWidth(dc);
        if (m_width < minimum) {
            m_width = minimum;
            m_x = x0;
        }
        if (m_height < m_textHeight) {
            m_height = m_textHeight;
            m_y = y0;
        }
    }
    UpdateBounds();
}

void CText::ExecuteCommand(int commandId)
{
    if (commandId == kDeleteCommand) {
        HideControls();
        RemoveFromDesigner();
        return;
    }
    if (commandId != kChooseFontCommand)
        return;
    HideControls();
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, FontFromLogFont(m_font), m_window);
    if (chosen) {
        LOGFONTW picked = LogFontFromFont(font);
        if (m_stretch != 0) {
            picked.lfHeight = m_font.lfHeight;
            picked.lfWidth = m_font.lfWidth;
        }
        m_font = picked;
    }
    ShowControls();
    Invalidate();
    LOGFONTW listFont = m_font;
    SetListColours(m_backColour, RGB(0, 0, 0), listFont, kColourList);
}

void CText::ColourListFollows() { SetListColours(m_backColour, m_textColour, m_font, kColourList); }

void CText::OnListSelect(int controlId, int index)
{
    CDrawObject::OnListSelect(controlId, index);
    if (controlId != kColourList || index < 0 || index >= kColourItems) {
        ShowControls();
        return;
    }
    COLORREF* edited = index == 0 ? &m_textColour : index == 1 ? &m_backColour : &m_gradientEndColour;
    HideControls();
    const QColor chosen = QColorDialog::getColor(ToQColor(*edited), m_window);
    if (chosen.isValid()) {
        *edited = FromQColor(chosen);
        if (index == 1)
            m_transparent = 0;
        if (index == 2)
            m_gradient = 1;
    }
    ColourListFollows();
    ShowControls();
    Invalidate();
}

void CText::CreateControls()
{
    AddButton(kDeleteBitmap, kDeletePressedBitmap, kDeleteCommand, Translate("lgHint_Delete"));
    AddList(17728, 17730, kColourList, Translate("lgHint_Change_Colors"));
    ColourListFollows();
    for (const char* key : {"lgHint_Text", "lgButton_Background", "lgButton_Gradient_Background"})
        AddListItem(kColourList, Translate(key));
}

void CText::RemoveFromDesigner()
{
    if (m_window != nullptr)
        m_window->DeleteObject(this);
}

std::unique_ptr<CDrawObject> CText::Clone() const
{
    auto clone = std::make_unique<CText>(m_rmComm, m_window, kTemplateOrigin);
    CopyBaseTo(*clone);
    clone->m_text = m_text;
    clone->m_font = m_font;
    clone->m_naturalWidth = m_naturalWidth;
    clone->m_textHeight = m_textHeight;
    clone->m_outlineSize = m_outlineSize;
    clone->m_boxBorderSize = m_boxBorderSize;
    clone->m_fontWidth = m_fontWidth;
    clone->m_hAlign = m_hAlign;
    clone->m_vAlign = m_vAlign;
    clone->m_stretch = m_stretch;
    clone->m_keepAspect = m_keepAspect;
    clone->m_dragOutline = m_dragOutline;
    clone->m_transparent = m_transparent;
    clone->m_gradient = m_gradient;
    clone->m_gradientVertical = m_gradientVertical;
    clone->m_textColour = m_textColour;
    clone->m_backColour = m_backColour;
    clone->m_gradientEndColour = m_gradientEndColour;
    clone->m_outlineColour = m_outlineColour;
    clone->m_boxBorderColour = m_boxBorderColour;
    clone->m_aspect = m_aspect;
    clone->m_dataCode = m_dataCode;
    clone->m_printedRunId = m_printedRunId;
    clone->UpdateBounds();
    clone->CreateControls();
    return clone;
}

void CText::SetBaseFont(const LOGFONTW& font)
{
    m_font.lfFaceName = font.lfFaceName;
    m_font.lfCharSet = font.lfCharSet;
}

QPoint CText::GetButtonPosition(int commandId)
{
    if (commandId != kDeleteCommand)
        return {0, 0};
    return {std::max(m_x + m_width - 16, m_x + 1), std::min(m_y, m_y + m_height - 16)};
}

QRect CText::GetListRect(int controlId)
{
    if (controlId != kColourList)
        return MakeRect(0, 0, 10, 10);
    return MakeRect(m_x + m_width - 112, std::min(m_y, m_y + m_height - 16), std::max(m_x + 16, m_x + m_width - 32),
                    m_y + 2 * m_height + 100);
}

}  // namespace ravelo
