/*
 * Shows a web page or an HTML fragment in a browser window kept over the control's rectangle.
 * ShowBrowser makes the browser at the first full screen showing, PlaceBrowser positions it, and
 * Reload decides which page it goes to. Before the browser exists Reload returns at once, so a
 * design can be read in any mode without starting one. The temporary page's name is chosen at the
 * first need, reused for later fragments and removed in the destructor.
 */
#include "Libraries/ResultMonitor/ResultWebControl.h"

#include <cstdio>

#include <QAbstractScrollArea>
#include <QCursor>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/DC.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

void CResultWebDialog::OnDocumentComplete(const std::string&)
{
    // No pointer over a result screen: not the window's, and not the page's own either, which the
    // engine sets over the window as the pointer moves.
    setCursor(Qt::BlankCursor);
    if (QWidget* surface = focusProxy())
        surface->setCursor(Qt::BlankCursor);
    // A navigation throws away the old page's elements, so the style goes into each completed
    // document anew. A document without a head takes it in its root element.
    RunScript(
        QStringLiteral("(function() {"
                       "  var style = document.createElement('style');"
                       "  style.textContent = '* { cursor: none !important; }';"
                       "  (document.head || document.documentElement).appendChild(style);"
                       "})();"));
}

CResultWebControl::CResultWebControl(CResultTheme* theme, CRMComm* comm, QObject* window)
    : CResultControl(window, theme, comm, kWebIcon)
{
}

CResultWebControl::~CResultWebControl()
{
    // The browser goes before the file, so that no browser still shows the page when it is
    // deleted.
    m_pBrowser.reset();
    if (!m_tempPage.empty())
        std::remove(m_tempPage.c_str());
}

void CResultWebControl::Serialize(CXmlDocument& document, bool load)
{
    CResultControl::Serialize(document, load);
    if (!load) {
        document.SetAttributeText("url", m_url);
        document.SetAttributeText("code", m_code);
        document.SetAttributeText("mode", m_nMode == kCode ? "code" : "url");
        document.SetAttributeText("localurl", m_bLocalUrl ? "yes" : "no");
        return;
    }
    m_url = document.GetAttributeText("url");
    m_code = document.GetAttributeText("code");
    // Only the exact text "url" selects an address. Everything else, empty text included, loads as
    // kCode, though a newly made control starts as kAddress.
    m_nMode = document.GetAttributeText("mode") == "url" ? kAddress : kCode;
    m_bLocalUrl = document.GetAttributeText("localurl") == "yes";
    Reload();
}

void CResultWebControl::OnHide()
{
    if (m_pBrowser)
        m_pBrowser->hide();
}

void CResultWebControl::ShowBrowser()
{
    if (GetMode() != kModeFullScreen)
        return;
    if (!m_pBrowser) {
        QWidget* window = qobject_cast<QWidget*>(m_pParent);
        // A scroll area shows its content in the viewport, so the browser becomes a child of that
        // and shares its coordinates.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(window))
            window = area->viewport();
        m_pBrowser = std::make_unique<CResultWebDialog>(window);
        PlaceBrowser();
        Reload();
    }
    m_pBrowser->show();
}

void CResultWebControl::PlaceBrowser()
{
    QRect place = GetRect();
    // Without a window of its own the browser is a window on the screen at the control's place.
    if (m_pBrowser->parentWidget() == nullptr) {
        if (auto* window = qobject_cast<QWidget*>(m_pParent))
            place.translate(window->mapToGlobal(QPoint(0, 0)));
    }
    // Full screen, each Draw comes through here; an unchanged place must not cause another move or
    // resize.
    if (m_pBrowser->geometry() != place)
        m_pBrowser->setGeometry(place);
}

std::string CResultWebControl::WrapCode(const std::string& code)
{
    return "<html><body style=\"border:none; margin: 0px;\"><div style=\"width:100%; height:100%;\">" + code +
           "</div></body></html>";
}

bool CResultWebControl::WriteTempPage(const std::string& page)
{
    if (m_tempPage.empty()) {
        const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string("Ravelo");
        m_tempPage = MakeTempFileName(Utf8StringToWide(product).c_str(), ".html");
        if (m_tempPage.empty())
            return false;
    }
    int handle = kInvalidFile;
    if (OpenFileForWrite(handle, m_tempPage, true) != 0)
        return false;
    const bool written = WriteToFile(handle, page.data(), page.size()) == static_cast<int64_t>(page.size());
    // CloseFile stands first in the condition, so the handle is closed after a short write as
    // well. Either failure makes the result false.
    return CloseFile(handle) == 0 && written;
}

void CResultWebControl::Reload()
{
    if (!m_pBrowser)
        return;
    if (m_nMode == kCode) {
        if (m_code.empty()) {
            m_pBrowser->hide();
            return;
        }
        // A page that cannot be written shows the browser's error page for it.
        WriteTempPage(WrapCode(m_code));
        m_pBrowser->Navigate(m_tempPage);
        return;
    }
    m_pBrowser->Navigate(m_pTheme != nullptr ? m_pTheme->GetWebUrl(m_url) : m_url);
}

void CResultWebControl::Draw(CDC* dc, const QRect& rect)
{
    // Full screen the browser paints the page itself, and Draw only makes it follow the control's
    // rectangle.
    if (GetMode() == kModeFullScreen && m_pBrowser)
        PlaceBrowser();
    if (GetMode() != kModeDesign)
        return;
    if (!HasContent()) {
        DrawPlaceholder(rect, dc);
        return;
    }
    const std::string text = m_nMode == kCode ? m_code : m_pTheme->GetWebUrl(m_url);
    m_pTheme->DrawText(dc, rect, "default", "rgb(255, 255, 255)", "", DT_CENTER, text);
}

}  // namespace ravelo
