#pragma once
// The information writer of the multiloop and RIS feeds: heartbeat ("H"),
// flag state ("F"), leader ("N") and version ("V") records from the
// run-information view of the followed run. "F" goes out when the flag
// letter changes, "N" when the lead change count does, "H" every second;
// "F" and "V" repeat by their rates.
//
// Thread: the data-feed module's thread (view notifications and the
// feed's timer); no locks.

#include <cstdint>
#include <string>

#include "framework/views/TTViewObserver.h"
#include "server/feeds/MLRecords.h"

namespace ravelo {

class CTTView;
class CTTViewRow;

class CMLInformation : public CTTViewObserver, public CMLWriter {
public:
    CMLInformation(CRMComm* client, COutputStreamMLFeed* stream);

    // Observes the run's "lgView_RunInfo" and sends "V" at once; -1 is
    // ignored.
    void OpenRun(uint32_t runId);
    void CloseRun();
    // Forgets the kept bodies: the next row update sends them again.
    void Reset();
    // The kept "F", "N" and "V" bodies again, with "R".
    void ResendAll();
    // Every 200 ms while a run is followed: the repeats and the heartbeat.
    void OnTimer(uint32_t interval);
    // An empty body is the no-run body.
    void SendHeartbeat(const std::string& body);

    // The feed adds its timer interval on every tick.
    void AddHeartbeatAge(uint32_t interval) { m_heartbeatAge += interval; }
    uint32_t GetHeartbeatAge() const { return m_heartbeatAge; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    void SendFlagRecord(const std::string& body, char update);
    void SendLeaderRecord(const std::string& body, char update);
    void SendVersionRecord(const std::string& body, char update);

private:
    enum EColumn : int {
        kFlag,
        kFlagSpecial,
        kFlagLap,
        kFlagCount,
        kTimeOfDay,
        kElapsedTime,
        kLapsToGo,
        kTimeToGo,
        kGreenTime,
        kGreenLaps,
        kYellowTime,
        kYellowLaps,
        kYellowCount,
        kRedTime,
        kLeaderNo,
        kLeaderID,
        kAvgSpeed,
        kLeaderStartLap,
        kLeaderStartTime,
        kLeadChangeCount,
        kColumnCount,
    };

    CTTViewCell* Cell(const CTTViewRow& row, EColumn column) const;
    uint32_t Value(const CTTViewRow& row, EColumn column) const;
    // The view's letter while the run is active, else "C".
    char BodyFlagLetter(char viewLetter) const;
    std::string BuildFlagBody(const CTTViewRow& row, char letter) const;
    std::string BuildLeaderBody(const CTTViewRow& row) const;
    std::string BuildVersionBody() const;
    std::string BuildHeartbeatBody(const CTTViewRow& row) const;
    std::string NoRunBody() const;
    void OnRow(const CTTViewRow& row);

    bool m_firstUpdate = false;
    CTTView* m_view = nullptr;  // the client's, cleared when it goes
    uint32_t m_heartbeatAge = 0;
    uint32_t m_leadChangeCount = 0;
    uint32_t m_flagCount = 0;
    int m_columns[kColumnCount];
    uint32_t m_sequence = 1;
    std::string m_flagBody;
    uint32_t m_flagRepeat = 0;
    char m_flagLetter = 'C';
    std::string m_leaderBody;
    std::string m_versionBody;
    uint32_t m_versionRepeat = 0;
};

}  // namespace ravelo
