#pragma once
// The starting grid of a print template (type code 9): a run's competitors in boxes by start
// position, pole first, in rows of alternating box counts, with a chequered band, row numbers,
// names shortened to fit, the grid comment, one chosen competitor field and the run's grid
// header and footer texts; as many pages as the boxes need.
//
// Threads: the window thread, with the client whose data it reads.

#include <functional>
#include <map>
#include <string>

#include "Libraries/Printing/DrawObject.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseRun;

class CStartingGrid : public CDrawObject {
public:
    // The "StartingGridData" value that prints the class.
    static constexpr int64_t kClassData = 1000;

    CStartingGrid(CRMComm* rmComm, CMainWnd* window, uint32_t origin);
    ~CStartingGrid() override = default;

    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing) override;
    void Draw(CDC* dc, bool dragging, int page) override;
    void ResizeByHandle(QPoint point, CDC* dc, int handle) override;
    void ExecuteCommand(int commandId) override;
    void CreateControls() override;
    void RemoveFromDesigner() override;
    std::unique_ptr<CDrawObject> Clone() const override;
    void SetBaseFont(const LOGFONTW& font) override;
    int PageCount() override;
    void OpenView(const std::string& viewName, const CParameters& parameters) override;
    void CloseView() override { m_runId = -1; }
    QPoint GetButtonPosition(int commandId) override;

    // (odd + even) x the rows that fit the height.
    void ComputePerPage();
    // The highest start position of the run's competitors; 0 without any.
    int HighestStartPosition() const;
    // The name line of a box: "no first last", else with a first initial, else two initials.
    static std::string NameLine(const CBaseCompetitor& competitor, const std::function<int(const std::string&)>& width,
                                int room);
    // The text cut from its end with "..." appended until it fits.
    static std::string FitText(const std::string& text, const std::function<int(const std::string&)>& width, int room);

    int32_t m_runId = -1;
    std::string m_text1;
    std::string m_additionalInfo;
    int32_t m_poleLeft = 1;
    int32_t m_poleTop = 1;
    int32_t m_evenRowCount = 2;
    int32_t m_oddRowCount = 2;
    int32_t m_alphaNumeric = 0;
    int32_t m_rowsPerPage = 2;
    int32_t m_reserved = 40;
    int32_t m_perPage = 0;
    int32_t m_setBack = 0;
    int32_t m_newRowDistance = 30;
    int32_t m_showRowNumbers = 1;
    int32_t m_compact = 0;
    std::u16string m_faceName = u"Arial";
    uint8_t m_charSet = 0;

private:
    struct SBox {
        QRect rect;
        int position;
        int place;
        const CBaseCompetitor* competitor;
    };
    void DrawBox(CDC* dc, const SBox& box, const CBaseRun* run);
    void DrawText(CDC* dc, const QRect& box, const std::string& text, int height, bool bold, uint8_t align,
                  bool baseFace = true);
    void Fill(CDC* dc, const QRect& rect, COLORREF colour);
    int TextWidth(CDC* dc, const std::string& text, int height, bool bold) const;
    QRect DeviceRect(CDC* dc, const QRect& rect) const;
    int RowDistance() const { return m_newRowDistance > 0 ? m_newRowDistance : 1; }
    CBaseRun* Run() const;
};

}  // namespace ravelo
