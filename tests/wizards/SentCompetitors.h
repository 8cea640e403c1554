#pragma once
// The competitors a result-manager client sent (added or changed), read back from the wire as
// module 5 reads them.

#include <cstdint>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "tests/support/BoundModule.h"

namespace ravelo::test {

// One competitor as it went out: added (+) or changed (~), and its owner.
struct SSentCompetitor {
    char how;
    uint32_t owner;
    CBaseCompetitor competitor;
};

inline std::vector<SSentCompetitor> SentCompetitors(const SentMessages& sent)
{
    std::vector<SSentCompetitor> out;
    for (const CMessage* message : sent.Messages()) {
        if (message->GetType() != COMPETITOR_ADD && message->GetType() != COMPETITOR_MODIFY)
            continue;
        CMessage m(message->GetType(), 0, 0, 0);
        m.WriteRaw(message->GetData(), message->GetLength());
        m.Rewind();
        uint32_t owner = 0;
        uint32_t count = 0;
        m.Read(owner).Read(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The reading side takes the id first.
            SSentCompetitor s{message->GetType() == COMPETITOR_ADD ? '+' : '~', owner, {}};
            m.Read(s.competitor.m_id);
            s.competitor.Serialize(m, true);
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace ravelo::test
