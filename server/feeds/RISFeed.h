#pragma once
// The RIS feed: the multiloop writers with the RIS results writer on a RIS
// stream (TCP 51000); it answers only its own three messages.
//
// Thread: the data-feed module's thread.

#include <memory>

#include "server/feeds/MultiloopFeed.h"

namespace ravelo {

class CRISFeed : public CMultiloopFeed {
public:
    using CMultiloopFeed::CMultiloopFeed;

    std::unique_ptr<CMessage> OnMessage(uint16_t type, CMessage& message) override;

protected:
    void CreateWriters(COutputStreamMLFeed& stream) override;
};

// The RIS feed with its stream: settings section "DataFeed", feed "RIS",
// TCP port 51000 by default.
std::unique_ptr<CDataFeed> CreateRISFeed(CDatafeedModule& module, CRMComm& comm);

}  // namespace ravelo
