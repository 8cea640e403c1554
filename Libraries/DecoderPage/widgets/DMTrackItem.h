#pragma once
// One timeline as the track overview shows it: a copy of the timeline, the decoders that serve it
// (by id: the decoders stay the client's and are looked up when drawn) and the rectangle it takes.
// It draws itself in the normal style (the first decoder's picture and the short name) or the
// compact one (one state picture for all decoders, the short name on a label under it). GUI thread.

#include <cstdint>
#include <vector>

#include <QRect>

#include "framework/data/BaseTimeline.h"

namespace ravelo {

class CDC;
class CDMComm;
class CDMDecoder;

class CDMTrackItem : public CBaseTimeline {
public:
    static constexpr unsigned kStyleSecond = 2;
    static constexpr unsigned kStyleCompact = 4;

    explicit CDMTrackItem(CDMComm* comm) : m_comm(comm) {}

    // Appends unless listed.
    void AddDecoder(uint32_t decoderId);
    // Keeps the order of the rest; nothing when not listed.
    void RemoveDecoder(uint32_t decoderId);
    void RemoveAllDecoders() { m_decoders.clear(); }
    const std::vector<uint32_t>& GetDecoderIds() const { return m_decoders; }
    // The decoders the client still holds, in order.
    std::vector<const CDMDecoder*> GetDecoders() const;
    // The first decoder the client still holds, or null.
    CDMDecoder* GetFirstDecoder() const;
    void SetRect(int left, int top, int right, int bottom)
    {
        m_rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    const QRect& GetRect() const { return m_rect; }
    void Draw(CDC* dc, unsigned style);

private:
    CDMComm* m_comm;
    std::vector<uint32_t> m_decoders;
    QRect m_rect;
};

}  // namespace ravelo
