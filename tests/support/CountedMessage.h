#pragma once
// A message that counts its deletion, for tests of who deletes a message and how often.

#include <atomic>
#include <cstdint>

#include "framework/kernel/Message.h"

namespace ravelo::test {

class CountedMessage : public CMessage {
public:
    CountedMessage(std::atomic<int>& destroyed, uint16_t type, uint16_t destModule = 0)
        : CMessage(type, destModule, 0, 0), m_destroyed(destroyed)
    {
    }
    ~CountedMessage() override { m_destroyed.fetch_add(1); }

private:
    std::atomic<int>& m_destroyed;
};

}  // namespace ravelo::test
