#pragma once
// The multiloop feed: the data, information and results writers on a
// multiloop stream (TCP 50003). It follows the active run only; its timer
// resends on a change of connections, lets the writers forget their records
// after a separator change, and sends the heartbeat without a run.
//
// Thread: the data-feed module's thread.

#include <cstdint>
#include <memory>

#include "server/feeds/DataFeed.h"

namespace ravelo {

class CMLData;
class CMLInformation;
class CMLResults;
class COutputStreamMLFeed;

class CMultiloopFeed : public CDataFeed {
public:
    CMultiloopFeed(CDatafeedModule& module, CRMComm& comm);
    // The writers go, then the stream.
    ~CMultiloopFeed() override;

    // Adopts the stream (its settings load and its outputs open), then CreateWriters.
    void SetStream(std::unique_ptr<COutputStreamMLFeed> stream);

    std::unique_ptr<CMessage> OnMessage(uint16_t type, CMessage& message) override;
    void OnTimer(uint32_t elapsedMs) override;
    void AttachRun(CBaseRun& run, uint32_t runId) override;
    void DetachRun() override;
    void Refresh() override;

    CMLInformation* GetInformationWriter() const { return m_information.get(); }

protected:
    virtual void CreateWriters(COutputStreamMLFeed& stream);
    COutputStreamMLFeed* Multiloop() const;
    bool HasWriters() const { return m_data != nullptr && m_information != nullptr && m_results != nullptr; }
    void ResendWriters();

    std::unique_ptr<CMLData> m_data;
    std::unique_ptr<CMLInformation> m_information;
    std::unique_ptr<CMLResults> m_results;
};

// The multiloop feed with its stream: settings section "DataFeed", feed
// "Multiloop", TCP port 50003 by default.
std::unique_ptr<CDataFeed> CreateMultiloopFeed(CDatafeedModule& module, CRMComm& comm);

}  // namespace ravelo
