#pragma once
// Image indexes 0 to 7 of competitor classes, for the class markers of lists
// and charts. A competitor named "ClassCompetitor" with correction laps n of
// at least 1 gives its class index n - 1; any other class gets the CRC-32 of
// its name AND 7. Entries are added and overwritten, never removed.
//
// Thread: the thread of the module that owns the result-manager client.

#include <cstdint>
#include <map>
#include <string>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseCompetitorContainer;
class CBaseEvent;

class CRMClassInfo : public CCompetitorsObserver {
public:
    CRMClassInfo() = default;
    CRMClassInfo(const CRMClassInfo&) = delete;
    CRMClassInfo& operator=(const CRMClassInfo&) = delete;

    // The stored index; a name without one gets (and keeps) its CRC-32 AND 7.
    uint8_t GetImage(const std::string& className);
    void Learn(const CBaseCompetitor& competitor);
    // Watches the event's competitors and learns those held; nothing for null.
    void AttachEvent(CBaseEvent* event);
    // Reloaded, added and changed competitors are learnt again.
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;

private:
    void LearnAll(CBaseCompetitorContainer* container);

    std::map<std::string, uint8_t> m_images;
};

}  // namespace ravelo
