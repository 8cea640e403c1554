/*
 * Draws lap progress in a plain widget. The setters store picture, percentage or text and request
 * a repaint; paintEvent then composes the whole client area off screen and copies the exposed part
 * to the window. Positions are computed from the current size at each paint, so a resize leaves no
 * state to correct.
 */
#include "console/widgets/RMLapProgressBar.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>

#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"

namespace ravelo {

CRMLapProgressBar::CRMLapProgressBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(kClassName);
    // The whole client area is painted each time: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CRMLapProgressBar::SetBitmap(unsigned id)
{
    // A null image from a failed load still replaces the former picture; only the black ground is
    // painted behind the ball then.
    m_picture = LoadResourceImage(EResourceKind::kBitmap, id);
    update();
    return !m_picture.isNull();
}

void CRMLapProgressBar::SetProgress(double percent)
{
    m_progress = percent;
    update();
}

void CRMLapProgressBar::SetText(std::string text)
{
    m_text = std::move(text);
    update();
}

// A window of 300 and a picture of 400 give -100, which cuts off the left 100 pixels; a narrower
// picture starts at 0.
int CRMLapProgressBar::GetPictureX() const { return std::min(0, width() - m_picture.width()); }

int CRMLapProgressBar::GetBallEndX() const
{
    // The travel excludes the ball's own width, so the ball is fully inside at 0 percent. With 232
    // usable pixels and 50 percent the end is 32 + 200 * 0.5 = 132.
    return kBallWidth + static_cast<int>((std::min(width(), m_picture.width()) - kBallWidth) * m_progress / 100.0);
}

void CRMLapProgressBar::paintEvent(QPaintEvent* event)
{
    QImage buffer(size(), QImage::Format_RGB32);
    {
        // The inner scope ends this painter before the buffer is copied to the window.
        QPainter painter(&buffer);
        CDC dc(&painter);
        dc.FillSolidRect(rect(), RGB(0, 0, 0));
        painter.drawImage(GetPictureX(), 0, m_picture);
        if (!m_text.empty()) {
            const int x = GetBallEndX();
            const int height = m_picture.height();
            painter.fillRect(QRect(x, 0, 2, height), Qt::white);
            const QRect ball(x - kBallWidth, 0, kBallWidth, height);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(kBallColor));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawEllipse(ball);
            if (g_pUITheme != nullptr)
                painter.setFont(g_pUITheme->m_pFontBold);
            painter.setPen(Qt::black);
            painter.drawText(ball, Qt::AlignCenter | Qt::TextSingleLine, Utf8ToQString(m_text));
        }
    }
    QPainter window(this);
    window.drawImage(event->rect(), buffer, event->rect());
}

}  // namespace ravelo
