#pragma once
// A live copy of a decoder's front-panel display: while it has a decoder it asks module 3 for the
// display picture every 50 ms (message 112 with no key) and shows each picture that comes back
// for that decoder, at four times its size. GUI thread.

#include <cstdint>
#include <vector>

#include <QImage>
#include <QTimer>

#include "console/controls/ZTLStatic.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CDMComm;
class CDMDecoder;

class CDMDecoderDisplayCtrl : public CZTLStatic, public CDMCommObserver {
public:
    static constexpr unsigned kTimerId = 0xCAFEF00D;
    static constexpr int kPollMs = 50;
    // A display picture is small; anything larger is refused unread.
    static constexpr int64_t kMaxPicturePixels = 1024 * 1024;

    explicit CDMDecoderDisplayCtrl(QWidget* parent = nullptr);
    ~CDMDecoderDisplayCtrl() override;

    void SetComm(CDMComm* comm);
    // Null stops the polling and drops the picture.
    void SetDecoder(const CDMDecoder* decoder);

    void OnDecoderDisplayData(uint32_t decoderId, const std::vector<char>& bytes) override;
    void OnReset() override {}

    bool IsPolling() const { return m_polling; }
    const QImage& GetPicture() const { return m_bitmap; }
    int GetPictureWidth() const { return m_width; }
    int GetPictureHeight() const { return m_height; }

protected:
    void Paint(CDC* dc) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnTimer();

    CDMComm* m_comm = nullptr;
    uint32_t m_decoderId = 0;
    bool m_hasDecoder = false;
    QImage m_bitmap;  // null: none
    int m_height = 32;
    int m_width = 100;
    bool m_polling = false;
    QTimer m_timer;
};

}  // namespace ravelo
