#pragma once
// The setup frame's track-sensors pane: one row per loop trigger the decoder manager reports
// (313), the timeline named when it belongs to the current event's track; the latest kMaxRows are
// kept. The list exports and prints from its context menu. GUI thread only.

#include <cstdint>
#include <string>

#include "console/controls/ZTLDialog.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseEvent;
class CData;
class CDMComm;
class CDMLoopTrigger;

// The strength column: the trigger's value scaled to the decoder's own, truncated toward zero.
int GetLoopTriggerStrength(double strength);

class CLoopTriggerMessageDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 13815;
    static constexpr int kList = 10860;
    static constexpr unsigned kExport = 40000;
    static constexpr unsigned kPrint = 40001;
    static constexpr int kMaxRows = 10000;
    static constexpr const char* kListName = "LoopTriggers";

    CLoopTriggerMessageDialog(CDMComm* comm, CData* data, QWidget* parent = nullptr);
    ~CLoopTriggerMessageDialog() override;

    bool OnInitDialog() override;
    void SetEvent(const CBaseEvent* event) { m_event = event; }
    void OnLoopTrigger(CDMLoopTrigger* trigger) override;
    void OnCommand(unsigned command);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string TimelineName(uint32_t timelineId) const;

    CDMComm* m_comm;
    CData* m_data;
    const CBaseEvent* m_event = nullptr;
};

}  // namespace ravelo
