#pragma once
// The run status header of the timing page: it holds the shown run and paints its name and state
// in a strip along the top. The page never holds a run itself; the header does. GUI thread only.

#include <cstdint>
#include <string>

#include <QWidget>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseRun;
class CRMComm;

class CTimingContainer : public QWidget {
public:
    static constexpr int kChildId = 1000;
    static constexpr int kStripHeight = 52;
    // The run flag bits whose change means a new header: the start flag and the single-car mark.
    static constexpr uint32_t kRebuildBits = 0xA0;

    CTimingContainer(CRMComm* comm, QWidget* parent);

    void SetRun(CBaseRun* run);
    void ClearRun();
    // Null when no run is shown or the shown run is gone from the data.
    CBaseRun* GetRun() const;
    bool HasRun() const { return m_runId != kNoRun; }
    // True when the run is the shown one and its type, its 0xA0 bits or its name changed since
    // the header took it.
    bool NeedsRebuild(const CBaseRun& run) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr uint32_t kNoRun = 0xFFFFFFFF;

    CRMComm* m_pComm;
    uint32_t m_runId = kNoRun;
    uint8_t m_type = 0;
    uint32_t m_bits = 0;
    std::string m_name;
    // Following the shown run keeps its competitors and announcements at hand for the page.
    struct SFollower : CCompetitorsObserver, CAnnouncementsObserver {
        void Update(int, CCompetitorsSubject*, int, int) override {}
        void Update(int, CAnnouncementsSubject*, int, int) override {}
    } m_follower;
};

}  // namespace ravelo
