#pragma once
// The line object of a print template (type code 3): a horizontal or vertical bar of a thickness
// and colour, centred in its box; a square box draws a vertical bar.
//
// Threads: the window thread only.

#include "Libraries/Printing/DrawObject.h"

namespace ravelo {

class CLine : public CDrawObject {
public:
    static constexpr int32_t kMinThickness = 1;
    static constexpr int32_t kMaxThickness = 13;

    CLine(CRMComm* rmComm, CMainWnd* window, uint32_t origin);
    ~CLine() override = default;

    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing) override;
    void Draw(CDC* dc, bool dragging, int page) override;
    void ExecuteCommand(int commandId) override;
    void CreateControls() override;
    void RemoveFromDesigner() override;
    std::unique_ptr<CDrawObject> Clone() const override;
    bool EditableInHeaderFooter() const override { return true; }
    QPoint GetButtonPosition(int commandId) override;

    // The bar in layout units: thickness / 2 on each side of the centre line, plus one.
    QRect BarRect() const;

    int32_t m_thickness = 1;
    COLORREF m_colour = RGB(0, 0, 0);
};

}  // namespace ravelo
