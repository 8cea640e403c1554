#pragma once
// The text object of a print template (type code 0): a fixed text, which may be a language key
// translated when drawn, and an optional data field (date, time, the run's name), with
// its own font, colours, solid or gradient background, alignment and box border.
//
// Threads: the window thread only.

#include <string>

#include "Libraries/Printing/DrawObject.h"

namespace ravelo {

class CText : public CDrawObject {
public:
    static constexpr int kColourList = 10006;
    static constexpr int kChooseFontCommand = 10016;
    // Data codes.
    static constexpr int32_t kNoData = -1;
    static constexpr int32_t kDate = 0;
    static constexpr int32_t kTime = 1;
    static constexpr int32_t kLongDate = 2;
    static constexpr int32_t kRunName = 5;
    static constexpr int32_t kZeroClock = 6;
    static constexpr int32_t kWeekdayDate = 21;

    CText(CRMComm* rmComm, CMainWnd* window, uint32_t origin);
    ~CText() override = default;

    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing) override;
    void Draw(CDC* dc, bool dragging, int page) override;
    void ResizeByHandle(QPoint point, CDC* dc, int handle) override;
    void ExecuteCommand(int commandId) override;
    void OnListSelect(int controlId, int index) override;
    void CreateControls() override;
    void RemoveFromDesigner() override;
    std::unique_ptr<CDrawObject> Clone() const override;
    // The run a print is made of ("UniqueID"): its name is the run name the text shows.
    void OpenView(const std::string& viewName, const CParameters& parameters) override;
    void CloseView() override { m_printedRunId = kNoRun; }
    void SetBaseFont(const LOGFONTW& font) override;
    bool EditableInHeaderFooter() const override { return true; }
    QPoint GetButtonPosition(int commandId) override;
    QRect GetListRect(int controlId) override;

    // The data text of the data code, kept in the data text. The run name is that of the printed
    // run while it exists, else that of the active run.
    const std::string& ComputeDataText();
    // The longest word of text and data text in the object's font on dc, plus 10.
    int MinimumWidth(CDC* dc);

    // The stored fields.
    std::string m_text;
    LOGFONTW m_font;
    std::string m_runNameCache;
    int32_t m_naturalWidth = 10;
    int32_t m_textHeight = 10;
    int32_t m_outlineSize = 0;
    int32_t m_boxBorderSize = 0;
    int32_t m_fontWidth = 40;
    int32_t m_hAlign = 0;
    int32_t m_vAlign = 4;
    int32_t m_stretch = 0;
    int32_t m_keepAspect = 0;
    int32_t m_dragOutline = 0;
    int32_t m_transparent = 0;
    int32_t m_gradient = 0;
    int32_t m_gradientVertical = 1;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_backColour = RGB(255, 255, 255);
    COLORREF m_gradientEndColour = RGB(128, 128, 128);
    COLORREF m_outlineColour = RGB(0, 0, 0);
    COLORREF m_boxBorderColour = RGB(0, 0, 0);
    float m_aspect = 0;
    int32_t m_dataCode = kNoData;
    std::string m_dataText;

private:
    static constexpr uint32_t kNoRun = 0xFFFFFFFFu;
    uint32_t m_printedRunId = kNoRun;
    // On paper every rectangle is in printer pixels.
    QRect DeviceRect(CDC* dc, const QRect& rect) const;
    void FillBackground(CDC* dc, const QRect& area) const;
    int NaturalWidth(CDC* dc) const;
    void ColourListFollows();
};

}  // namespace ravelo
