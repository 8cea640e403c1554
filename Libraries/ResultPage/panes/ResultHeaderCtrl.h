#pragma once
// The band above the results of a run or a merge: the item's picture and "event - name" title;
// for a run also, from the first row of its "lgView_RunInfo", the elapsed time, the best lap and
// its driver, the qualification requirements, the result status and the uploaded flag. The
// band also holds the item's "lgView_Competitors" open while it shows. It repaints when the shown
// run or merge changes or one of its views updates, not for other runs or merges.
//
// Titles and labels are kept whole and elided only where they are drawn.
//
// Thread: the GUI thread.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CRMComm;
class CTTView;

class CResultHeaderCtrl : public QWidget, public CMergesObserver, public CRunsObserver, public CTTViewObserver {
public:
    static constexpr int kControlId = 11189;
    static constexpr int kHeight = 62;
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    // One label and its value as drawn: label from y 24 to 44, value from 38 to 58; from x to
    // right (the right edge when 0).
    struct SPair {
        int x = 0;
        int right = 0;
        QString label;
        QString value;
    };
    // What the band paints: no picture (-1) leaves only the frame.
    struct SContent {
        int image = -1;
        QString title;
        std::vector<SPair> pairs;
    };

    explicit CResultHeaderCtrl(QWidget* parent = nullptr);
    ~CResultHeaderCtrl() override;

    // Observes the runs and merges of the client's data.
    void SetComm(CRMComm* comm);
    // A run (bit 30) or a merge (bit 29), or kNone. A non-empty class filter narrows a run's
    // run-info view.
    void SetObject(uint32_t id, const std::string& classFilter);
    uint32_t GetObject() const { return m_id; }
    CTTView* GetRunInfoView() const { return m_runInfo; }
    CTTView* GetCompetitorsView() const { return m_competitors; }
    SContent Describe() const;
    // Repaints asked for since construction: a test reads what an update of the data caused.
    int GetRepaintRequests() const { return m_repaints; }

    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void Update(int action, CBaseMerge* merge, int value1, int value2) override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Repaint();
    void CloseViews();
    void DescribeRun(SContent& content) const;

    CRMComm* m_pRMComm = nullptr;
    uint32_t m_id = kNone;
    CTTView* m_competitors = nullptr;  // the client's; open while an item shows
    CTTView* m_runInfo = nullptr;      // the client's; open while a run shows
    int m_repaints = 0;
};

}  // namespace ravelo
