#pragma once
// The announcer's result list: one result-manager view of a run or merge (results, at the line,
// the race-control messages or merge results) in pages of whole groups of five rows, which
// advance on their own after the page time or by the operator's keys. Full screen its first line
// is a header row of the column captions. Dark cells, the text coloured by the cell's attribute.
//
// Thread: the GUI thread, with the client whose view it shows.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/controls/Colors.h"
#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CBaseMerge;
class CBaseRun;
class CParameters;

class CAnnouncerListCtrl : public CRMListCtrl {
public:
    static constexpr int kDefaultPageTime = 10000;
    static constexpr int kKeyReturn = 0x0D;
    static constexpr int kKeyLeft = 0x25;
    static constexpr int kKeyRight = 0x27;
    using MsClock = std::function<uint64_t()>;

    explicit CAnnouncerListCtrl(QWidget* parent = nullptr);
    ~CAnnouncerListCtrl() override;

    // Each closes an open view first and starts on the first page; the list name takes the prefix
    // (and the monitor index where the name has one).
    void ShowResults(CBaseRun* run, const std::string& prefix, const CParameters& parameters);
    void ShowAtTheLine(CBaseRun* run, const std::string& prefix, const CParameters& parameters);
    void ShowAnnouncements(CBaseRun* run, const std::string& prefix, const CParameters& parameters);
    void ShowMergeResults(CBaseMerge* merge, const std::string& prefix, const CParameters& parameters);
    // The column settings are saved (windowed only) before the view goes.
    void CloseView() override;

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnTimer(int id) override;

    // The item count for the lines the list can show and the page offset; also on every resize.
    // The first rows a view shows start its page time.
    void UpdateItemCount();
    void OnPageTimer();
    // The operator's keys; false when the key is not the list's or no view is open.
    bool OnKey(int key);

    // The rows of a page and the step between pages for the lines shown: 5 x floor((lines - 1) / 5),
    // 0 under six lines.
    static int PageStep(int lines);
    static COLORREF AttributeTextColor(uint8_t attribute);

    void SetHeaderRow(bool on) { m_bHeaderRow = on; }
    bool HasHeaderRow() const { return m_bHeaderRow; }
    void SetPageTime(int milliseconds) { m_nPageTime = milliseconds; }
    int GetPageTime() const { return m_nPageTime; }
    void SetMonitorIndex(int index) { m_nMonitorIndex = index; }
    // The last switch as if a page time ago: the next timer event turns the page.
    void RestartPaging() { m_lastSwitch = m_clock() - static_cast<uint64_t>(m_nPageTime); }
    void SetClock(MsClock clock) { m_clock = std::move(clock); }
    // Lines the list shows; by default the whole rows that fit.
    void SetLinesSource(std::function<int()> lines) { m_lines = std::move(lines); }

    bool IsAutoPaging() const { return m_bAutoPaging; }
    bool IsFixedTop() const { return m_bFixedTop; }
    int GetPageOffset() const { return m_nPageOffset; }
    const std::string& GetListName() const { return m_listName; }
    CBaseRun* GetRun() const { return m_pRun; }
    CBaseMerge* GetMerge() const { return m_pMerge; }
    int Lines() const;
    // Widens the shown columns from their opening widths by their share of the list's unused
    // width, so that they fill it; a list narrower than the opening widths keeps those.
    void FitColumnsToWidth();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Opens the view with the run's or merge's id, shows the columns and then the saved ones.
    void Open(const std::string& view, int32_t id, const CParameters& parameters,
              const std::vector<std::string>& columns, const std::string& listName);
    int ViewRows() const;
    // The view row an item shows; -1 for the header row.
    int ViewRowOfItem(int item) const;
    void TurnTo(int start);

    CBaseRun* m_pRun = nullptr;      // not owned
    CBaseMerge* m_pMerge = nullptr;  // not owned
    std::string m_listName;
    // The first columns of a view opened without stored settings still to be widened by the
    // row pictures' room.
    bool m_bMakeRoomForPictures = false;
    // The columns of a view opened without stored settings follow the list's width until the
    // operator's own settings are stored.
    bool m_bFitColumns = false;
    std::vector<int> m_openingWidths;
    bool m_bHeaderRow = false;
    bool m_bFixedTop = false;
    bool m_bAutoPaging = true;
    int m_nPageOffset = 0;
    int m_nPageStart = 0;
    int m_nPageTime = kDefaultPageTime;
    MsClock m_clock;
    uint64_t m_lastSwitch = 0;
    int m_nMonitorIndex = 0;
    std::function<int()> m_lines;
};

}  // namespace ravelo
