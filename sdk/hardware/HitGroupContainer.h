#pragma once
// The hit groups the hardware manager sends: the last complete list is kept (and reported as
// kind 0), a single group is reported as kind 1 and not kept. A message that does not hold its
// groups is dropped with a log line; the held list then stays.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/core/Message.h"
#include "sdk/hardware/HMEventDataObserver.h"

namespace quelto {

class CHitGroupContainer {
public:
    static constexpr uint32_t kListId = 0x3001E;
    static constexpr uint32_t kGroupId = 0x3001F;

    explicit CHitGroupContainer(CHMEventDataObserver* owner) : m_owner(owner) {}
    virtual ~CHitGroupContainer() { m_groups.DeleteAll(); }
    CHitGroupContainer(const CHitGroupContainer&) = delete;
    CHitGroupContainer& operator=(const CHitGroupContainer&) = delete;

    // The caller keeps the message.
    void OnHitGroupList(CMessage& message);
    void OnHitGroup(CMessage& message);
    void DeleteAll() { m_groups.DeleteAll(); }
    CCursorVector<CHitGroup>& GetGroups() { return m_groups; }

private:
    CHMEventDataObserver* m_owner;
    CCursorVector<CHitGroup> m_groups;
};

}  // namespace quelto
