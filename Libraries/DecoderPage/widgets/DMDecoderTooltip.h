#pragma once
// The balloon tooltip of the track overview: for the marker under the mouse, every decoder that
// serves its timeline with type, version, MAC and IP address, the problems of its latest status
// and its loop triggers. At most 600 pixels wide, shown after 1000 ms for 5000 ms. Decoders are
// kept by id and looked up when the text is built. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include <QLabel>
#include <QTimer>

namespace ravelo {

class CDMComm;
class CDMTrackItem;

class CDMDecoderTooltip : public QLabel {
public:
    static constexpr int kMaxWidth = 600;
    static constexpr int kInitialDelayMs = 1000;
    static constexpr int kAutoPopMs = 5000;

    CDMDecoderTooltip();

    void SetTool(CDMComm* comm, QWidget* window, int toolId);
    void SetItem(CDMTrackItem* item) { m_item = item; }
    CDMTrackItem* GetItem() const { return m_item; }
    void AddDecoder(uint32_t decoderId);
    void RemoveAllDecoders() { m_decoders.clear(); }
    // Builds the text from the decoders and sets it; none leaves the previous text. 0.
    int Update(CDMTrackItem* item);
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& GetTitle() const { return m_title; }
    // The text as built, "\r\n" line breaks.
    const std::string& GetTipText() const { return m_text; }
    // Active: shown at the point after the initial delay; inactive: hidden.
    void Activate(bool active, const QPoint& global = {});
    bool IsActive() const { return m_active; }

private:
    CDMComm* m_comm = nullptr;
    QWidget* m_window = nullptr;
    int m_toolId = 0;
    CDMTrackItem* m_item = nullptr;
    std::vector<uint32_t> m_decoders;
    std::string m_title;
    std::string m_text;
    bool m_active = false;
    QPoint m_at;
    QTimer m_show;
    QTimer m_pop;
};

}  // namespace ravelo
