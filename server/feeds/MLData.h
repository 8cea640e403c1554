#pragma once
// The data writer of the multiloop and RIS feeds: the track record "T" and
// the run record "R" of the followed run, from the client's data store.
// It rebuilds both bodies when the run, its event, its parent event or its
// track change, sends a body that differs from the one sent last, and
// repeats them by their rates.
//
// Thread: the data-feed module's thread (subject notifications and the
// feed's timer); no locks.

#include <cstdint>
#include <string>

#include "framework/data/Subjects.h"
#include "server/feeds/MLRecords.h"

namespace ravelo {

class CMLData : public CTracksObserver, public CEventsObserver, public CRunsObserver, public CMLWriter {
public:
    CMLData(CRMComm* client, COutputStreamMLFeed* stream);

    // Observes tracks, events and runs and sends "T" and "R" at once. -1 and
    // a run the client does not hold are ignored: both records need the run.
    void OpenRun(uint32_t runId);
    void CloseRun();
    void Reset();
    void ResendAll();
    void OnTimer(uint32_t interval);

    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;

    std::string BuildTrackBody() const;
    std::string BuildRunBody() const;
    void SendTrackRecord(const std::string& body, char update);
    void SendRunRecord(const std::string& body, char update);

private:
    void RebuildTrack();
    void RebuildRun();

    std::string m_trackBody;
    uint32_t m_trackRepeat = 0;
    std::string m_runBody;
    uint32_t m_runRepeat = 0;
};

}  // namespace ravelo
