#pragma once
// What the result-monitor tests share: the offscreen application with the monitor's texts, a
// control painted into an image, the image kept as a screenshot, pixels read back, and the
// parent of a sequence window.

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include <QColor>
#include <QImage>

#include "Libraries/ResultMonitor/DesignerPagesLanguageTexts.h"
#include "Libraries/ResultMonitor/ResultControl.h"
#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "console/controls/Colors.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLBitmapDC.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {

inline void MonitorTestApp()
{
    QtTestApp();
    // The monitor's own texts and the shared words of the control library and the views.
    static const bool registered =
        RegisterLanguageTable(ResultMonitorLanguageTable()) && RegisterLanguageTable(DesignerPagesLanguageTable()) &&
        RegisterLanguageTable(ControlsLanguageTable()) && RegisterLanguageTable(ViewLanguageTable());
    (void)registered;
}

// The control painted as its pane paints it, on a background of the fill colour.
inline QImage PaintControl(CResultControl& control, int width, int height, COLORREF fill = RGB(40, 40, 40))
{
    CZTLBitmapDC dc(width, height, nullptr, fill);
    control.Paint(&dc);
    return dc.RestoreBitmap();
}

// A file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// <build>/screenshots/<name>.png; the path, empty when it could not be written.
inline std::string SaveImage(const QImage& image, const std::string& name)
{
    const std::string path = ScreenshotFolder() + "/" + name + ".png";
    return image.save(QString::fromStdString(path)) ? path : std::string();
}

// A sequence window's side: the redraw requests posted to it.
class CRedrawRecorder : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kRedrawRectEvent)
            return QObject::event(e);
        rects.push_back(static_cast<CRedrawRectEvent*>(e)->m_rect);
        return true;
    }
    // The requests posted so far, delivered and forgotten.
    std::vector<QRect> Take()
    {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(rects, {});
    }
    int TakeCount() { return static_cast<int>(Take().size()); }

    std::vector<QRect> rects;
};

// The parent of a sequence window: the close notices (1025) it receives.
class CSequenceParent : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == kSequenceClosedEvent) {
            ++closed;
            return true;
        }
        return QWidget::event(e);
    }
    int closed = 0;
};

// Reads a control or pane from the first element of the name in the text.
template <typename Readable>
bool LoadElement(Readable& readable, const std::string& text, const char16_t* element)
{
    CXmlDocument document;
    if (!document.SetDocumentUtf8(text) || !document.FindElement(element))
        return false;
    readable.Serialize(document, true);
    return true;
}

inline COLORREF PixelAt(const QImage& image, int x, int y) { return FromQColor(QColor(image.pixel(x, y))); }

}  // namespace ravelo::test
