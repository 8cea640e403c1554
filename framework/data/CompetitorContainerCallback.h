#pragma once

namespace ravelo {

// How a competitor container tells its owning event or run that competitors
// were added, modified or deleted by a message; the values are the two halves
// of the message's context.
class CCompetitorContainerCallback {
public:
    virtual ~CCompetitorContainerCallback() = default;
    virtual void CompetitorsAdded(int ctx1, int ctx2) {}
    virtual void CompetitorsModified(int ctx1, int ctx2) {}
    virtual void CompetitorsDeleted(int ctx1, int ctx2) {}
};

}  // namespace ravelo
