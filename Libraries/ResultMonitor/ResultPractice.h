#pragma once
// The "practice" control: one line of a practice board. For one row of the shared practice
// ranking ("lgView_PracticeTop", as many rows as the row count asks; controls asking for the
// same count share the view) it shows the competitor's name, laps (two digits) and last lap
// time on the row's colour, side by side or stacked. It follows no run or merge.
//
// Thread: the GUI thread; view notifications arrive there.

#include <cstdint>
#include <string>

#include "Libraries/ResultMonitor/ResultControl.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CTTView;

class CResultPractice : public CResultControl, public CTTViewObserver {
public:
    // A stored row count above this reads as the default.
    static constexpr int32_t kMaxRowCount = 100;
    static constexpr int32_t kDefaultRowCount = 10;

    CResultPractice(CResultTheme* theme, CRMComm* comm, QObject* window);
    ~CResultPractice() override;

    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override { pages.push_back(EResultPage::kPracticeStyle); }
    std::string GetElementName() const override { return "practice"; }
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return true; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    void OpenView();
    CTTView* GetOpenView() const { return m_pView; }

    int32_t m_nRowNumber = -1;
    int32_t m_nRowCount = kDefaultRowCount;
    std::string m_timeFont;
    std::string m_nameFont;
    std::string m_lapsFont;
    int32_t m_nBorderWidth = 5;
    int32_t m_nLapsWidth = 20;
    int32_t m_nLapTimeWidth = 30;
    std::string m_rowColor = "rgb(0, 0, 0)";
    std::string m_nameBkColor;
    std::string m_nameFgColor;
    std::string m_lapsBkColor;
    std::string m_lapsFgColor;
    std::string m_lapTimeBkColor;
    std::string m_lapTimeFgColor;
    std::string m_lapTimeText = "-";
    std::string m_lapsText = "-";
    std::string m_nameText = "-";
    uint8_t m_nType = 1;

private:
    void Clear();

    CTTView* m_pView = nullptr;
    int m_nameColumn = 0;
    int m_lastTimeColumn = 0;
    int m_lapsColumn = 0;
    int m_colorColumn = 0;
};

// The lap time as a practice board shows it: "--" from ten minutes on, tenths below a minute.
std::string PracticeLapTime(int64_t micros);

}  // namespace ravelo
