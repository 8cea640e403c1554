#pragma once
// The system-setup request of a module client: while its reply is out, another id asked for is
// kept and subscribed once the reply names another; asking again for the pending id forgets it.
//
// Threads: the owning client's.

#include <cstdint>

#include "sdk/objects/ZTLContainer.h"

namespace quelto {

class CSetupRequest {
public:
    // True when a request for setupId may go out now; false while a reply is out.
    bool MayAsk(uint32_t setupId)
    {
        if (!m_pending)
            return true;
        m_later = setupId == m_asked ? kNoSetup : setupId;
        return false;
    }
    void Asked(uint32_t setupId)
    {
        m_pending = true;
        m_asked = setupId;
    }
    // The reply naming replied came: the id to ask for next, or kNoSetup.
    uint32_t Answered(uint32_t replied)
    {
        const uint32_t later = m_later;
        Reset();
        return later == replied ? kNoSetup : later;
    }
    void Reset()
    {
        m_pending = false;
        m_asked = kNoSetup;
        m_later = kNoSetup;
    }
    bool IsPending() const { return m_pending; }

private:
    bool m_pending = false;
    uint32_t m_asked = kNoSetup;
    uint32_t m_later = kNoSetup;
};

}  // namespace quelto
