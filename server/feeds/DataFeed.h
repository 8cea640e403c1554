#pragma once
// One feed: an output stream joined to the writers that turn the result
// manager's data about one run into records. The data-feed module tells it
// which run to follow, hands it the consoles' feed messages and drives it
// with its 200 ms timer.
//
// The followed run is held by id and looked up in the client's data at each
// use, so a run the data copy drops is never read through a stale pointer.
//
// The writers hold the followed run's views only while the feed is wanted (its
// outputs on, or a client still there): a feed nobody reads costs the result
// manager nothing. A feed that becomes wanted mid-run opens the run then, as
// if it had just started following it.
//
// Thread: the data-feed module's thread.

#include <cstdint>
#include <memory>

#include "server/feeds/OutputStream.h"

namespace ravelo {

class CBaseRun;
class CDatafeedModule;
class CMessage;
class CRMComm;

class CDataFeed {
public:
    // The run flag that holds the scoreboard output.
    static constexpr uint32_t kRunHold = 0x4000;

    CDataFeed(CDatafeedModule& module, CRMComm& comm);
    // The stream writes its settings and goes.
    virtual ~CDataFeed();
    CDataFeed(const CDataFeed&) = delete;
    CDataFeed& operator=(const CDataFeed&) = delete;

    // A message for every subscriber, or none; types outside the feed's own
    // range are ignored.
    virtual std::unique_ptr<CMessage> OnMessage(uint16_t type, CMessage& message) = 0;
    virtual void OnTimer(uint32_t elapsedMs) = 0;
    virtual void AttachRun(CBaseRun& run, uint32_t runId) = 0;
    virtual void DetachRun() = 0;
    // The serial queue is cleared and everything is sent again.
    virtual void Refresh() = 0;
    virtual void SendInitRecord() {}

    // The run is followed; while the feed is wanted, AttachRun and, with a
    // stream, the waiting serial records go and the initialisation record is
    // sent. Writers still on another run are detached first.
    void Follow(CBaseRun& run);
    // DetachRun when attached, then no run is followed (nothing when none is).
    void StopFollowing();
    // The stream's outputs are on or it still has a client.
    bool IsWanted() const;
    // Attaches the followed run when the feed has become wanted, detaches it
    // when it no longer is.
    void UpdateAttachment();
    // The writers have the followed run open.
    bool IsAttached() const { return m_attached; }
    // The followed run, or null (none followed, or the data no longer holds it).
    CBaseRun* GetRun() const;
    bool IsFollowing() const { return m_following; }
    uint32_t GetRunId() const { return m_runId; }
    // The followed run is there and its active bit is set.
    bool IsRunActive() const;

    // A message of the type filled with the stream's settings; none without a stream.
    std::unique_ptr<CMessage> MakeSettingsMessage(uint16_t type);
    // A message of the type filled with the stream's status; none without a
    // stream or while it is disabled.
    std::unique_ptr<CMessage> MakeStatusMessage(uint16_t type);
    // The stream takes a console's block. False for a block that ends early,
    // or without a stream.
    bool ApplySettings(CMessage& message);
    // The stream's and the feed's settings into the module's settings, and
    // the settings file written now: a console's change survives a crash.
    void StoreSettings();

    COutputStream* GetStream() const { return m_stream.get(); }

protected:
    // The feed's own settings, beside the stream's.
    virtual void SaveFeedSettings() {}
    // Adopts the stream, which loads its settings (and opens its outputs).
    void AdoptStream(std::unique_ptr<COutputStream> stream);

    CDatafeedModule& m_module;
    CRMComm& m_comm;

private:
    void Attach(CBaseRun& run);
    void Detach();

    std::unique_ptr<COutputStream> m_stream;
    uint32_t m_runId = 0;
    bool m_following = false;
    bool m_attached = false;
};

}  // namespace ravelo
