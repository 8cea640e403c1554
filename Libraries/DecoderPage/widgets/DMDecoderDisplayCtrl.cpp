/*
 * Asks the client for a decoder's display picture on every timer tick and paints the last picture
 * that could be read. SetDecoder starts or ends the polling, OnTimer sends the requests, and
 * OnDecoderDisplayData turns an answer into the enlarged bitmap that Paint copies out. Answers are
 * matched by decoder id alone, so a late one for a previously chosen decoder is dropped.
 */
#include "Libraries/DecoderPage/widgets/DMDecoderDisplayCtrl.h"

#include <QPainter>

#include "Libraries/DecoderPage/widgets/BoundedPicture.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "framework/views/DMComm.h"

namespace ravelo {

CDMDecoderDisplayCtrl::CDMDecoderDisplayCtrl(QWidget* parent) : CZTLStatic(parent)
{
    m_timer.setInterval(kPollMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CDMDecoderDisplayCtrl::~CDMDecoderDisplayCtrl()
{
    m_timer.stop();
    DetachComm(m_comm);
}

void CDMDecoderDisplayCtrl::SetComm(CDMComm* comm)
{
    m_comm = comm;
    AttachComm(comm);
}

void CDMDecoderDisplayCtrl::SetDecoder(const CDMDecoder* decoder)
{
    m_hasDecoder = decoder != nullptr;
    m_decoderId = decoder != nullptr ? decoder->m_id : 0;
    m_polling = m_hasDecoder;
    m_width = 100;
    if (m_hasDecoder) {
        m_timer.start();
    } else {
        m_bitmap = QImage();
        update();
    }
}

void CDMDecoderDisplayCtrl::OnTimer()
{
    // SetDecoder(nullptr) leaves the timer running; the next tick ends it here before a request
    // goes out.
    if (!m_polling) {
        m_timer.stop();
        return;
    }
    // Twenty requests a second, answered or not.
    if (m_comm != nullptr)
        m_comm->RequestDecoderDisplay(m_decoderId, 0, 0);
}

void CDMDecoderDisplayCtrl::OnDecoderDisplayData(uint32_t decoderId, const std::vector<char>& bytes)
{
    if (!m_hasDecoder || decoderId != m_decoderId)
        return;
    // A null result keeps the former bitmap and size on show.
    const QImage picture = ReadBoundedPicture(bytes.data(), bytes.size(), kMaxPicturePixels);
    if (!picture.isNull()) {
        // The picture's size goes through hundredths of a millimetre, as the display reports it,
        // and back to pixels at 96 DPI before it is enlarged four times.
        m_width = HimetricToPixels(PixelsToHimetric(picture.width())) * 4;
        m_height = HimetricToPixels(PixelsToHimetric(picture.height())) * 4;
        // At least 1 by 1, since an empty QImage cannot be painted on.
        QImage bitmap(std::max(1, m_width), std::max(1, m_height), QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        QPainter painter(&bitmap);
        painter.drawImage(bitmap.rect(), picture);
        // Ended first, so that no painter is active on the image when m_bitmap shares it.
        painter.end();
        m_bitmap = bitmap;
    }
    repaint();
}

void CDMDecoderDisplayCtrl::Paint(CDC* dc)
{
    const COLORREF frame = g_pUITheme != nullptr ? g_pUITheme->m_crBorder : RGB(128, 128, 128);
    // Two pixels larger than the picture, which sits at (1, 1): 100 by 32 gets a 102 by 34 frame.
    dc->Draw3dRect(QRect(0, 0, m_width + 2, m_height + 2), frame, frame);
    dc->FillSolidRect(QRect(1, 1, m_width, m_height - 2), RGB(255, 255, 255));
    if (!m_bitmap.isNull())
        dc->GetPainter()->drawImage(QPoint(1, 1), m_bitmap, QRect(0, 0, m_width, m_height));
}

void CDMDecoderDisplayCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC dc(&painter);
    Paint(&dc);
}

}  // namespace ravelo
