/*
 * Draws one track's symbol and name, with a picture chosen from the state of the decoders assigned
 * to it. The item stores decoder ids and asks the client for the records at each use, so a decoder
 * that has gone is skipped rather than read. Draw has two layouts, picked by the compact bit of
 * the style.
 */
#include "Libraries/DecoderPage/widgets/DMTrackItem.h"

#include <algorithm>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "framework/views/DMComm.h"

namespace ravelo {

// Adding an id twice has no effect; the order of first adding decides what GetFirstDecoder
// returns.
void CDMTrackItem::AddDecoder(uint32_t decoderId)
{
    if (std::find(m_decoders.begin(), m_decoders.end(), decoderId) == m_decoders.end())
        m_decoders.push_back(decoderId);
}

void CDMTrackItem::RemoveDecoder(uint32_t decoderId) { std::erase(m_decoders, decoderId); }

std::vector<const CDMDecoder*> CDMTrackItem::GetDecoders() const
{
    std::vector<const CDMDecoder*> decoders;
    for (uint32_t id : m_decoders)
        if (const CDMDecoder* d = m_comm != nullptr ? m_comm->GetDecoder(id) : nullptr)
            decoders.push_back(d);
    return decoders;
}

CDMDecoder* CDMTrackItem::GetFirstDecoder() const
{
    for (uint32_t id : m_decoders)
        if (CDMDecoder* d = m_comm != nullptr ? m_comm->GetDecoder(id) : nullptr)
            return d;
    return nullptr;
}

void CDMTrackItem::Draw(CDC* dc, unsigned style)
{
    CQRVImages& images = CQRVImages::Shared();
    const std::vector<const CDMDecoder*> decoders = GetDecoders();
    const int left = m_rect.left();
    const int top = m_rect.top();
    const int right = m_rect.left() + m_rect.width();
    const int bottom = m_rect.top() + m_rect.height();
    QFont normal = g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : dc->GetFont();
    const QString name = QString::fromStdString(m_shortName);
    if ((style & kStyleCompact) != 0) {
        images.Draw(dc, left, top, TrackItemCompactPicture(decoders), 0, 1.0);
        dc->SelectFont(normal);
        const QSize text = dc->GetTextExtent(name);
        const int half = (text.width() + 8) / 2;
        const int centre = left + (right - left) / 2;
        // The two-corner QRect includes both corners. A text 40 wide gives half = 24, so around
        // centre 100 the label runs from 76 to 123, below the item's own rectangle.
        const QRect label(QPoint(centre - half, bottom + 2), QPoint(centre + half - 1, bottom + text.height() + 3));
        dc->FillSolidRect(label, RGB(255, 255, 255));
        dc->FrameRect(label, g_pUITheme != nullptr ? g_pUITheme->m_crBorder : RGB(0, 0, 0));
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkMode(TRANSPARENT);
        QRect inside = label;
        dc->DrawText(name, inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    const SPicture picture = TrackItemNormalPicture(decoders, style);
    images.Draw(dc, left, top - 4, picture.picture, picture.overlay, 1.0);
    images.Draw(dc, left + 3, bottom - 16, 20, 0, 1.0);
    // normal is a copy, so the theme's font keeps its size. pointSizeF is -1 for a font set in
    // pixels, which is then scaled in whole pixels: 12 becomes 13.
    if (normal.pointSizeF() > 0)
        normal.setPointSizeF(normal.pointSizeF() * 1.1);
    else
        normal.setPixelSize(normal.pixelSize() * 11 / 10);
    dc->SelectFont(normal);
    // A COLORREF holds blue in the high byte, so this is RGB(0, 102, 204).
    dc->SetTextColor(0xCC6600);
    dc->SetBkMode(TRANSPARENT);
    QRect rect = m_rect;
    dc->DrawText(name, rect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace ravelo
