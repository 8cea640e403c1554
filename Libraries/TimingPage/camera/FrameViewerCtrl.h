#pragma once
// The finish-camera strip: asks the camera server (through the proxy) for the frames around a
// time or for one frame, lays them side by side as one strip whose columns are image lines, draws
// the time scales, the marks of the frame events and a side panel, scrolls and zooms, lets the
// operator pick a new time for the passing being judged, and saves or prints the strip.
// GUI thread; SaveImage hands its picture to a worker thread of its own ("framesave"), which owns
// it until it is written.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "Libraries/TimingPage/camera/CMComm.h"
#include "Libraries/TimingPage/camera/FrameImage.h"

class QMenu;
class QPainter;
class QPrinter;

namespace ravelo {

class CFrameViewerCtrl : public QAbstractScrollArea, public CCMCommObserver, public CCameraBoxObserver {
public:
    static constexpr int kControlId = 30000;
    // Notifications posted to the notification object as events of these types.
    static constexpr int kNotifyNewTime = 33600;
    static constexpr int kNotifyClearCorrection = 33601;
    static constexpr int kNotifyOptions = 33602;
    static constexpr int kNotifyPrevious = 33603;
    static constexpr int kNotifyNext = 33604;
    // Commands.
    enum : int {
        kZoomIn = 30000,
        kZoomOut = 30001,
        kZoomActual = 30002,
        kZoomFit = 30003,
        kZoomToWindow = 30004,
        kExport = 30005,
        kPrint = 30007,
        kDebug = 30008,
        kClearCorrection = 30009,
        kTransponders = 30010,
        kPhotocells = 30011,
        kTriggers = 30012,
        kLegend = 30013,
        kSinceStart = 30014,
    };
    // Option bits.
    enum : int {
        kOptDebug = 1,
        kOptScale = 2,
        kOptMarks = 3,
        kOptPanel = 4,
        kOptTransponders = 6,
        kOptTriggers = 7,
        kOptPhotocells = 8,
        kOptSinceStart = 10,
        kOptZoomToWindow = 11,
        kOptFullFrames = 12,
    };
    enum EMode { kIdle = 0, kByNumber = 3, kAroundTime = 4, kWaiting = 6 };
    enum ESelection { kSelectNone = 0, kPanning = 1, kSelecting = 2, kConfirming = 3 };
    static constexpr int kPanelWidth = 280;
    static constexpr int kBarHeight = 40;
    static constexpr int kPrintUnitsPerInch = 83;
    static constexpr int kPrintBottomUnits = 50;      // left free under the printed strip
    static constexpr unsigned kLogoPicture = 19058;   // at the right end of both scale bars
    static constexpr unsigned kPanelPicture = 19006;  // the side panel, stretched

    // A scale step set: minor and major step in microseconds and the label's decimals.
    struct STickSteps {
        int64_t minor;
        int64_t major;
        int decimals;
    };
    struct STick {
        int x;
        bool major;
        std::string label;
    };

    // flag 1 frames the scale bars in full; notify receives the notifications (may be null).
    CFrameViewerCtrl(CCMComm* comm, int flag, QObject* notify, QWidget* parent = nullptr);
    ~CFrameViewerCtrl() override;

    void SetOption(int bit, bool on);
    bool HasOption(int bit) const { return (m_options >> bit & 1) != 0; }
    void ShowTime(uint32_t cameraId, uint32_t timeBase, int64_t time);
    void ShowFrame(uint32_t frameNumber, bool restart);
    // The passing being judged (not owned), or null.
    void SetPassing(CFrameResultEvent* passing);
    void SetLegend(int index, const std::string& label, const std::string& value);
    void ClearLegend() { m_legend.clear(); }
    void Clear();
    void SetZoom(double x, double y);
    void OnCommand(int id);
    void ExportImage();
    // Renders and hands the picture to a worker that writes it in the format (CXIMAGE_FORMAT_*).
    void SaveImage(const std::string& path, uint32_t imageType, bool clipToWindow);
    // Waits for the pictures handed to workers to be written.
    void WaitForSaves();
    void Print();
    void PrintTo(QPrinter& printer);
    // Where the strip prints on the landscape page of the paper, in print units: at the top left,
    // its height the printable height, its width in proportion; page gets the whole page.
    static QRect PrintedStripRect(const QSize& strip, int paperCode, QSize* page = nullptr);
    QImage RenderStrip(bool clipToWindow);
    QMenu* BuildContextMenu(QWidget* parent);

    // --- State, for the owner and tests -----------------------------------------
    EMode GetMode() const { return m_mode; }
    ESelection GetSelectionState() const { return m_selection; }
    double GetZoomX() const { return m_zoomX; }
    double GetZoomY() const { return m_zoomY; }
    int GetStripWidth() const { return m_stripWidth; }
    int GetStripHeight() const { return m_stripHeight; }
    int GetDecimals() const { return m_decimals; }
    const std::vector<std::unique_ptr<CFrameImage>>& GetImages() const { return m_images; }
    // How many frames the last frame list named: their images come one by one.
    size_t GetFramesListed() const { return m_framesListed; }
    const std::vector<std::unique_ptr<CFrameImageEvent>>& GetMarks() const { return m_marks; }
    const STimeReference& GetTimeReference() const { return m_reference; }
    // The first strip column whose line reaches the time, or -1.
    int FindColumn(int64_t rtc, int64_t utc) const;
    static STickSteps TickSteps(double pixelsPerSecond);
    // The ticks of one image over the whole strip as painting draws them.
    std::vector<STick> ScaleTicks(const CFrameImage& image) const;

    // --- CCMCommObserver -------------------------------------------------------
    void OnDateDataCleared() override;
    void OnFrameImages(uint64_t request, const CameraFrames& frames) override;
    void OnEvents(uint64_t request, const CameraEvents& events) override;
    void OnStartPulse(uint64_t request, uint32_t value, int64_t rtc, int64_t utc) override;
    void OnFrames(uint64_t request, const CameraFrames& frames) override;
    void OnNewFrames(const CameraFrames& frames) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Post(int type) const;
    static uint64_t NewRequestId();
    void ClearAll(bool keepSize);
    void AddImage(const CBaseFrameData& frame);
    void Layout(bool repaint);
    void PlaceMarks();
    void UpdateTimeReference();
    void UpdateScrollBars();
    void Fit();
    int64_t PassingShownTime() const;
    // Paints the strip at the origin (scroll x, y); screen adds the cursor.
    void PaintStrip(QPainter& painter, int originX, int originY, int width, int height, bool screen);
    void PaintScale(QPainter& painter, int originX, int width, int height, bool screen);
    void PaintPanel(QPainter& painter, int x, int top, int height);
    std::string ShownText(int64_t time) const;
    // A signed difference in seconds with the shown decimals; "-" when there is none.
    std::string DifferenceText(int64_t difference) const;
    bool MarkShown(const CFrameImageEvent& mark) const;
    CFrameImageEvent* MarkNear(int stripX) const;
    // The tooltip at a strip column: the line's debug values, or the mark there; empty for none.
    std::string ToolTipText(int stripX) const;
    const CBaseFrameHeaderInfo* LineAtColumn(int stripX, const CFrameImage** image = nullptr) const;
    void ResetCandidate();

    CCMComm* m_comm;
    QObject* m_notify;
    std::vector<std::unique_ptr<CFrameImage>> m_images;
    std::vector<std::unique_ptr<CFrameImageEvent>> m_marks;
    std::map<uint32_t, CFrameImageEvent*> m_markIds;
    std::map<uint32_t, QColor> m_transponderColors;
    CFrameResultEvent* m_passing = nullptr;
    const CFrameImageEvent* m_selected = nullptr;
    std::vector<std::pair<std::string, std::string>> m_legend;
    EMode m_mode = kIdle;
    ESelection m_selection = kSelectNone;
    bool m_spaceDown = false;
    uint32_t m_options = 0;
    double m_zoomX = 1.0;
    double m_zoomY = 1.0;
    int m_stripWidth = 0;
    int m_stripHeight = 0;
    uint64_t m_framesRequest = 0;
    size_t m_framesListed = 0;
    uint64_t m_marksRequest = 0;
    uint32_t m_wantedCamera = 0;
    uint32_t m_wantedBase = 0;
    int64_t m_wantedTime = 0;
    uint64_t m_startPulseRequest = 0;
    STimeReference m_reference;
    int m_decimals = 3;
    QPoint m_press;
    QPoint m_cursor{-1, -1};
    const CBaseFrameHeaderInfo* m_rightLine = nullptr;
    std::vector<std::thread> m_saves;
};

}  // namespace ravelo
