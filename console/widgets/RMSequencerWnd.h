#pragma once
// The timeline sequencer of a run: one line per competitor in result order (position, marker,
// number, name, gap) followed by one square per shown timeline of the run's track, coloured by
// whether the competitor passed it on the current lap, as the result manager's sequencer view
// says. The timelines the run ignores drop out, and a change of the run rebuilds them.
//
// Thread: the GUI thread only.
#include <cstdint>
#include <vector>

#include <QAbstractScrollArea>
#include <QFont>

#include "console/controls/ImageList.h"
#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseRun;
class CBaseTimeline;
class CBaseTrack;
class CDC;
class CRMComm;
class CTTView;
class CTTViewRow;

class CRMSequencerWnd : public QAbstractScrollArea, public CRunsObserver, public CTTViewObserver {
public:
    static constexpr const char* kClassName = "Decoder Sequence Window";
    static constexpr int kHeaderHeight = 80;
    static constexpr int kRowHeight = 15;
    static constexpr int kSquare = 15;

    explicit CRMSequencerWnd(QWidget* parent = nullptr);
    ~CRMSequencerWnd() override;

    void SetIconBitmap(unsigned id);
    void SetComm(CRMComm* comm) { m_comm = comm; }
    void SetRun(CBaseRun* run);

    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    // The x of each shown timeline's square, from the squares start (the pit gap included).
    std::vector<int> SquareXs() const;
    const std::vector<const CBaseTimeline*>& GetShownTimelines() const { return m_shown; }
    int GetSquaresStart() const { return m_squaresStart; }
    int GetBandWidth() const { return m_bandWidth; }
    int GetOffset() const { return m_offset; }
    CTTView* GetSequencerView() const { return m_sequencer; }
    CTTView* GetResultsView() const { return m_results; }
    // The x of the "Pit" heading; -1 without an in-pit timeline.
    int PitHeadingX() const;
    void OnScrollCommand(int code, int thumb);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Reset();
    void RebuildTimelines();
    void UpdateRange();
    void PaintHeader(CDC& dc) const;
    void PaintRow(CDC& dc, const CTTViewRow& row, int y) const;
    int WidestText(CTTView& view, int column) const;

    CRMComm* m_comm = nullptr;
    CBaseRun* m_run = nullptr;
    CBaseTrack* m_track = nullptr;
    CTTView* m_sequencer = nullptr;
    CTTView* m_results = nullptr;
    QFont m_titleFont;
    QFont m_timelineFont;
    QFont m_rowFont;
    CImageList m_icons;
    int m_bandWidth = 15;
    int m_squaresStart = 130;
    int m_offset = 0;
    int m_pos = -1;
    int m_marker = -1;
    int m_no = -1;
    int m_name = -1;
    int m_diff = -1;
    int m_nameWidth = 0;
    int m_gapWidth = 0;
    std::vector<int> m_timelineColumns;  // by timeline order
    std::vector<const CBaseTimeline*> m_shown;
    int m_rowCount = 0;
    bool m_scrollingNeeded = false;
    bool m_linked = false;
};

}  // namespace ravelo
