#pragma once
// One page of a result sequence: a background and the controls drawn over it in list order
// (the last on top, hit first). The pane is no window: its sequence window paints it and routes
// commands to it. It reads and writes itself as the "pane" element and makes controls from
// their element names.
//
// The sequence window, the theme and the result-manager client are borrowed. Thread: the GUI
// thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "Libraries/ResultMonitor/ResultBackground.h"

namespace ravelo {

class CResultPane {
public:
    using Factory = std::function<std::unique_ptr<CResultControl>(CResultTheme*, CRMComm*, QObject*)>;
    static constexpr COLORREF kGridDotColor = RGB(100, 100, 100);

    CResultPane(CResultTheme* theme, CRMComm* comm, QObject* window);
    virtual ~CResultPane();
    CResultPane(const CResultPane&) = delete;
    CResultPane& operator=(const CResultPane&) = delete;

    // Null for a name no factory makes. The control takes the pane's mode, size and ids.
    std::unique_ptr<CResultControl> CreateControl(const std::string& name);
    // The designer's new control by kind code (1 line ... 7 weatherdata): kept at its own size
    // with its corner 200 pixels left of and above the pane centre, selected, its properties
    // opened. Null for codes outside the table.
    CResultControl* AddControl(int kind);

    // The "pane" element; children before "background" are not read.
    void Serialize(CXmlDocument& document, bool load);
    void ReadChildren(CXmlDocument& document);

    // Black, the background, in design mode the grid dots, then the controls in the clip.
    void Paint(CDC* dc, const QRect& clip);
    void DrawControls(CDC* dc, const QRect& rect);
    CResultControl* ControlAt(int x, int y) const;
    QPoint SnapToGrid(QPoint point) const;

    void Activate(bool active);
    void Tick();
    // The pane's picture for the designer's pane list: background and controls over black.
    void UpdateThumbnail();
    const QImage& GetThumbnail() const { return m_thumbnail; }
    void SetMode(uint8_t mode);
    void SetSize(int32_t width, int32_t height);
    void SetTheme(CResultTheme* theme);
    void SetRunId(int32_t id);
    void SetMergeId(int32_t id);
    void SetGridStep(int32_t step) { m_nGridStep = step; }

    // The edit commands on the selected control (nothing without one).
    void SendBack();
    void BringToFront();
    void DeleteSelected();
    // The arrow keys: one grid step, keeping the size.
    void MoveSelected(int dx, int dy);
    void Select(CResultControl* control);

    const std::vector<std::unique_ptr<CResultControl>>& GetControls() const { return m_controls; }
    CResultControl* GetSelected() const { return m_pSelected; }
    CResultBackground& GetBackground() const { return *m_pBackground; }
    uint8_t GetMode() const { return m_nMode; }

    std::string m_name;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nGridStep = 5;
    int32_t m_nIndex = 0;
    int32_t m_nTimeout = 0;
    int32_t m_bEnabled = 1;

private:
    void Prepare(CResultControl& control) const;
    void Repaint() const;
    std::unique_ptr<CResultControl> Take(CResultControl* control);

    QObject* m_pWindow;
    CResultTheme* m_pTheme;
    CRMComm* m_pComm;
    uint8_t m_nMode = 0;
    int32_t m_nRunId = -1;
    int32_t m_nMergeId = -1;
    std::map<std::string, Factory> m_factories;
    std::unique_ptr<CResultBackground> m_pBackground;
    std::vector<std::unique_ptr<CResultControl>> m_controls;
    CResultControl* m_pSelected = nullptr;
    QImage m_thumbnail;
};

}  // namespace ravelo
