#pragma once
// The run info box: a one-item owner-drawn list box that shows the state of the current run in
// large type, from the run's "lgView_RunInfo" view. The compact form has the title, a clock and
// the flag bar; the full form the elapsed time, track temperature, time or laps to go, flag
// pictures, best lap, the not-qualified description and the latest announcement banner.
//
// Thread: the GUI thread only.
#include <cstdint>
#include <string>

#include <QFont>
#include <QTimer>

#include "console/controls/Colors.h"
#include "console/controls/ZTLListBox.h"
#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseMerge;
class CBaseRun;
class CRMComm;
class CTTView;
class CZTLPng;

class CRMResultInfoItem : public CZTLListBoxItem {
public:
    enum EPicture : int { kWarmUp = 0, kGreen = 1, kYellow = 2, kRed = 3, kFinish = 4, kNoPicture = -1 };
    enum EColumn : int {
        kFlag,
        kFlagSpecial,
        kEvent,
        kRun,
        kElapsedTime,
        kLeader,
        kTimeToGo,
        kBestLaptime,
        kBestLapBy,
        kNotQualifiedDescription,
        kTrackTemperature,
        kLapsToGo,
        kColumnCount
    };

    CRMResultInfoItem(CZTLPng* const pictures[5], bool compact);

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return 1; }
    int64_t GetSortKey() override { return 1; }
    int GetHeight() override { return m_compact ? 80 : 100; }

    void Bind(const CBaseRun* run, CTTView* view);
    void SetMerge(const CBaseMerge* merge);
    void SetMergeEvent(std::string name) { m_mergeEvent = std::move(name); }
    void ClearView() { m_view = nullptr; }

    // What row 0 shows now (no row: empty texts, black bar, no picture).
    std::string ToGoText() const;
    std::string ElapsedText() const;
    COLORREF BarColor() const;
    int Picture() const;
    std::string BannerText() const;

private:
    const class CTTViewCell* Cell(int column) const;

    CTTView* m_view = nullptr;
    const CBaseRun* m_run = nullptr;
    const CBaseMerge* m_merge = nullptr;
    std::string m_mergeEvent;
    CZTLPng* m_pictures[5] = {};
    bool m_compact;
    QFont m_bigFont;
    int m_columns[kColumnCount] = {};
};

class CRMResultInfoBox : public CZTLListBox, public CTTViewObserver, public CAnnouncementsObserver {
public:
    static constexpr int kRefreshTimer = 0x112233;

    explicit CRMResultInfoBox(QWidget* parent = nullptr);
    ~CRMResultInfoBox() override;

    void Init(CRMComm* comm, CZTLPng* const pictures[5], bool compact);
    void SetRun(CBaseRun* run);
    void SetMerge(const CBaseMerge* merge);
    void Close();

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    // The run went away: the box shows no run.
    void SubjectGone(CAnnouncementsSubject* subject) override;

    CRMResultInfoItem* GetInfoItem() const { return m_item; }
    CTTView* GetView() const { return m_view; }
    // The refresh period in ms; 0 while the timer is stopped.
    int GetRefreshInterval() const { return m_timer.isActive() ? m_timer.interval() : 0; }

private:
    CRMComm* m_comm = nullptr;
    CBaseRun* m_run = nullptr;
    const CBaseMerge* m_merge = nullptr;
    CTTView* m_view = nullptr;
    CRMResultInfoItem* m_item = nullptr;  // owned by the list box
    QTimer m_timer;
};

}  // namespace ravelo
