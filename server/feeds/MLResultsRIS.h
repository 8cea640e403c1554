#pragma once
// The results writer of the RIS feed: the multiloop results writer whose
// section records belong to the competitor, so the writer keeps one "S" per
// competitor and section and a later result of the pair is an update.
//
// Thread: the data-feed module's thread, as CMLResults.

#include "server/feeds/MLResults.h"

namespace ravelo {

class CMLResultsRIS : public CMLResults {
public:
    CMLResultsRIS(CRMComm* client, COutputStreamMLFeed* stream);
    ~CMLResultsRIS() override;

    // The section result's competitor id.
    uint32_t GetSectionOwner(const CRMSectionResult& result) const override;
};

}  // namespace ravelo
