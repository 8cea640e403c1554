#pragma once
// How far a caller got in an appliance's event streams: the ids of the last passing, I/O event and
// manual event it processed (0xFFFFFFFF: none). An event-data client resuming from it asks for
// what came after those ids, then live data, with the window from 0 on and the keys of the ids it
// holds only.
//
// Threads: none; a value holder.

#include <cstdint>

#include "sdk/core/Parameters.h"

namespace quelto {

class CKORClientObserver;

class CKORResendDataContainer {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr int64_t kResumeBegin = 0;

    CKORResendDataContainer(CKORClientObserver* owner, uint32_t lastPassingId, uint32_t lastIOEventId,
                            uint32_t lastManualEventId)
        : m_owner(owner),
          m_lastPassingId(lastPassingId),
          m_lastIOEventId(lastIOEventId),
          m_lastManualEventId(lastManualEventId)
    {
    }
    virtual ~CKORResendDataContainer() = default;

    // The request parameters of a client resuming from here.
    CParameters GetResumeParameters() const
    {
        CParameters parameters;
        if (m_lastPassingId != kNone)
            parameters.SetUInt("lastpassingid", m_lastPassingId);
        if (m_lastIOEventId != kNone)
            parameters.SetUInt("lastioeventid", m_lastIOEventId);
        if (m_lastManualEventId != kNone)
            parameters.SetUInt("lastmanualeventid", m_lastManualEventId);
        return parameters;
    }

    CKORClientObserver* GetOwner() const { return m_owner; }
    uint32_t GetLastPassingId() const { return m_lastPassingId; }
    uint32_t GetLastIOEventId() const { return m_lastIOEventId; }
    uint32_t GetLastManualEventId() const { return m_lastManualEventId; }

private:
    CKORClientObserver* m_owner;
    uint32_t m_lastPassingId;
    uint32_t m_lastIOEventId;
    uint32_t m_lastManualEventId;
};

}  // namespace quelto
