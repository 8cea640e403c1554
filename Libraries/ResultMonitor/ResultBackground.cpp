/*
 * Renders a colour layer and, when there is one, a picture layer into an off-screen bitmap, which
 * Draw then copies to the screen. The setters for colour and picture drop that bitmap, so the next
 * Draw renders it again. Both layers are controls of their own and take their theme and rectangle
 * from the background.
 */
#include "Libraries/ResultMonitor/ResultBackground.h"

#include <QPainter>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/DC.h"
#include "console/controls/ZTLBitmapDC.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

CResultBackground::CResultBackground(CResultTheme* theme, CRMComm* comm, QObject* window)
    : CResultControl(window, theme, comm, kPictureIcon), m_pColor(std::make_unique<CResultColor>(theme, comm, window))
{
    SetColor(ThemeDefault(theme, "bgcolor"), true);
}

CResultBackground::~CResultBackground() = default;

// The background's own expressions are evaluated here and reach the layer as pixel numbers.
// SetGeometry may refuse a tiny size, and the layer then keeps its earlier rectangle.
void CResultBackground::FitLayer(CResultControl& layer) const
{
    layer.SetTheme(m_pTheme);
    layer.SetGeometry(GetX(), GetY(), GetWidth(), GetHeight(), 0);
}

CResultPicture& CResultBackground::PictureLayer()
{
    // Created on first need, so SetPictureOriginalSize can leave a layer that holds no image.
    // GetPictureFile therefore tests for both a missing layer and an empty list.
    if (!m_pPicture) {
        m_pPicture = std::make_unique<CResultPicture>(m_pTheme, m_pComm, m_pParent);
        FitLayer(*m_pPicture);
    }
    return *m_pPicture;
}

void CResultBackground::SetColor(const std::string& color, bool followTheme)
{
    m_pColor->m_beginColor = color;
    m_pColor->m_endColor = color;
    m_bFollowTheme = followTheme;
    m_cache.reset();
}

void CResultBackground::SetPicture(const std::string& fileName)
{
    CResultPicture& picture = PictureLayer();
    picture.ClearPictures();
    picture.AddPicture(fileName, 0);
    picture.Restart();
    m_cache.reset();
}

std::string CResultBackground::GetPictureFile() const
{
    return m_pPicture && !m_pPicture->GetImages().empty() ? m_pPicture->GetImages().front()->GetFileName()
                                                          : std::string();
}

void CResultBackground::SetPictureOriginalSize(bool natural)
{
    CResultPicture& picture = PictureLayer();
    picture.m_bNaturalSize = natural;
    // SetBackgroundGeometry skips a picture at natural size, so its rectangle may be out of date
    // when stretching is turned on again.
    if (!natural)
        FitLayer(picture);
    m_cache.reset();
}

void CResultBackground::SetBackgroundGeometry(int32_t x, int32_t y, int32_t width, int32_t height, int flags)
{
    SetGeometry(x, y, width, height, flags);
    m_pColor->SetGeometry(x, y, width, height, flags);
    if (m_pPicture && !m_pPicture->m_bNaturalSize)
        m_pPicture->SetGeometry(x, y, width, height, flags);
}

void CResultBackground::OnThemeChanged(CResultTheme* theme)
{
    if (m_bFollowTheme)
        SetColor(ThemeDefault(theme, "bgcolor"), true);
}

void CResultBackground::Draw(CDC* dc, const QRect& rect)
{
    if (!m_cache) {
        const QRect area = GetRect();
        CZTLBitmapDC memory(area.width(), area.height(), dc, RGB(255, 255, 255));
        // The layers draw at the background's own position; the bitmap starts at its corner.
        memory.GetPainter()->translate(-area.left(), -area.top());
        FitLayer(*m_pColor);
        m_pColor->Paint(&memory);
        if (m_pPicture) {
            // Only the theme is handed over. FitLayer would also overwrite the rectangle of a
            // picture kept at its natural size.
            m_pPicture->SetTheme(m_pTheme);
            m_pPicture->Paint(&memory);
        }
        m_cache = memory.RestoreBitmap();
    }
    dc->GetPainter()->drawImage(rect, *m_cache, QRect(QPoint(0, 0), rect.size()));
}

void CResultBackground::Serialize(CXmlDocument& document, bool load)
{
    if (!load) {
        document.EnterElement();
        m_pColor->Serialize(document, false);
        document.LeaveElement();
        if (m_pPicture) {
            document.EnterElement();
            m_pPicture->Serialize(document, false);
            document.LeaveElement();
        }
        return;
    }
    // Loading starts from the defaults, so a document without these children leaves nothing of the
    // earlier state. SetColor also clears the cached bitmap.
    m_pPicture.reset();
    m_pColor = std::make_unique<CResultColor>(m_pTheme, m_pComm, m_pParent);
    SetColor(ThemeDefault(m_pTheme, "bgcolor"), true);
    document.EnterElement();
    if (document.FindElement(u"color"))
        SetColor(document.GetAttributeText("begin_color"), false);
    document.LeaveElement();
    FitLayer(*m_pColor);
    document.EnterElement();
    if (document.FindElement(u"picture")) {
        m_pPicture = std::make_unique<CResultPicture>(m_pTheme, m_pComm, m_pParent);
        m_pPicture->Serialize(document, true);
        // Fitted after reading, so that the background's rectangle replaces whatever geometry the
        // layer took from the document.
        FitLayer(*m_pPicture);
    }
    document.LeaveElement();
}

}  // namespace ravelo
