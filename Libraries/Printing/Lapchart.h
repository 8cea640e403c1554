#pragma once
// The lap chart of a print template (type code 6): the positions and names of a run's
// competitors, then a narrow column per lap with the competitors in the order they completed
// it, flag periods and special passings marked. It follows the run's "lgView_Lapchart" and
// spreads over pages across (laps) and down (positions).
//
// The view as read here: its columns name the chart's rows ("lgHeader_Lap" the lap number,
// "lgHeader_RMFlags" the flag row, the others positions); its first row holds the names by
// position, every further row one lap (the start crossing's lap 0 left out). The first cell of a
// lap row is its flag cell. A cell's marking is its attribute byte: 2 a flag
// period in the flag row, 11 and 14 special passings in position rows.
//
// Threads: the window thread, with the client whose view it follows.

#include "Libraries/Printing/DrawObject.h"

namespace ravelo {

class CTTViewRow;

class CLapchart : public CDrawObject {
public:
    static constexpr uint8_t kFlagPeriod = 2;
    static constexpr uint8_t kSpecialPassing = 11;
    static constexpr uint8_t kGreyPassing = 14;

    CLapchart(CRMComm* rmComm, CMainWnd* window, uint32_t origin);
    ~CLapchart() override = default;

    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing) override;
    void Draw(CDC* dc, bool dragging, int page) override;
    void ResizeByHandle(QPoint point, CDC* dc, int handle) override;
    void ExecuteCommand(int commandId) override;
    void CreateControls() override;
    void RemoveFromDesigner() override;
    std::unique_ptr<CDrawObject> Clone() const override;
    void SetBaseFont(const LOGFONTW& font) override;
    int PageCount() override;
    void LayOut() override;
    void OpenView(const std::string& viewName, const CParameters& parameters) override;
    void CloseView() override;
    QPoint GetButtonPosition(int commandId) override;

    // A run other than -1 replaces the chart's and opens its view.
    void SetRun(int32_t runId);
    CTTView* GetView() const { return m_view; }

    LOGFONTW m_regularFont;
    LOGFONTW m_boldFont;
    LOGFONTW m_headerFont;
    int32_t m_nameWidth = 0;
    int32_t m_columnWidth = 20;
    int32_t m_rowHeight = 13;
    int32_t m_rowCount = 0;
    int32_t m_horizontalPages = 0;
    int32_t m_firstRow = 0;
    int32_t m_rowsPerPage = 0;
    int32_t m_runId = -1;
    int32_t m_reserved1 = -1;
    int32_t m_reserved2 = -1;

private:
    // The view's lap rows as the chart shows them, in order: after the names row, without the
    // start crossing.
    std::vector<const CTTViewRow*> LapRows() const;
    void DrawChart(CDC* dc, int page);
    void DrawMessage(CDC* dc, const std::string& key);
    void DrawText(CDC* dc, const QRect& box, const std::string& text, const LOGFONTW& font, uint8_t align);
    QRect DeviceRect(CDC* dc, const QRect& rect) const;
    // A name's width in layout units, whatever the device: a printer's text extents are in its
    // own pixels, many to a unit.
    int NameWidth(const char* name) const;
    // A stored 0 counts as 1 wherever it divides.
    int ColumnWidth() const { return m_columnWidth > 0 ? m_columnWidth : 1; }
    int RowHeight() const { return m_rowHeight > 0 ? m_rowHeight : 1; }
};

}  // namespace ravelo
