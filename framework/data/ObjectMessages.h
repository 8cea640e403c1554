#pragma once
// What the store's concrete objects and their child containers share when
// they talk to the followed data module and announce a change.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

class CBaseEvent;
class CBaseModule;
class CBaseTrack;
class CData;
class CMessage;

// A message of the store to the followed module that begins with the owner's
// id; the two values become the low and high halves of its context.
std::unique_ptr<CMessage> NewOwnerMessage(const CData& data, uint16_t type, uint32_t ownerId, int ctx1 = 0,
                                          int ctx2 = 0);
// The owner module takes the message; without a module it is dropped.
bool SendThroughModule(CBaseModule* module, std::unique_ptr<CMessage> message);
// A message that carries nothing but the owner's id, context 0.
bool SendOwnerId(CBaseModule* module, const CData& data, uint16_t type, uint32_t ownerId);

// The action a modification is announced with: 3 when it set the deleted
// flag, 1 when it cleared it, 2 otherwise.
int ModifiedAction(bool wasDeleted, bool isDeleted);

// The store's event of the id and the track of that event's root event; each
// null when it is missing.
void ResolveEventAndTrack(CData& data, uint32_t eventId, CBaseEvent*& event, CBaseTrack*& track);

// True when one record in TRecord's buffer form (after its id) is there whole
// at the read position, which then stays where it was; a cut record leaves the
// read-failed flag set. A held object reads a record only after this, so that a
// cut message never overwrites part of it.
template <class TRecord>
bool RecordIsWhole(CTTBuffer& message)
{
    if (message.IsReadFailed())
        return false;
    const uint32_t at = message.GetPosition();
    TRecord scratch;
    scratch.Serialize(message, true);
    if (message.IsReadFailed())
        return false;
    message.SetPosition(at);
    return true;
}

// Reads a u32 count and that many u32 ids, handing each to take; stops where
// the message ends.
template <class F>
void ReadIdList(CTTBuffer& message, F take)
{
    uint32_t count = 0;
    message.Read(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        message.Read(id);
        if (message.IsReadFailed())
            return;
        take(id);
    }
}

// Deletes an owner's child containers once no message handling of the owner
// is under way. A container's callback tells the owner's observers, and an
// observer that leaves when told may end the owner's subscription, which
// releases the container whose code is still running: that one waits until
// the outermost Scope ends.
class CDeferredDelete {
public:
    CDeferredDelete() = default;
    // Deletes what still waits.
    ~CDeferredDelete() { Flush(); }
    CDeferredDelete(const CDeferredDelete&) = delete;
    CDeferredDelete& operator=(const CDeferredDelete&) = delete;

    // Takes the object: deleted at once outside any Scope, else when the
    // outermost one ends.
    template <class T>
    void Delete(T* object)
    {
        if (object == nullptr)
            return;
        if (m_depth == 0) {
            delete object;
            return;
        }
        m_pending.emplace_back([object] { delete object; });
    }

    // One message handling of the owner.
    class Scope {
    public:
        explicit Scope(CDeferredDelete& owner) : m_owner(owner) { ++m_owner.m_depth; }
        ~Scope()
        {
            if (--m_owner.m_depth == 0)
                m_owner.Flush();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CDeferredDelete& m_owner;
    };

private:
    void Flush()
    {
        std::vector<std::function<void()>> pending;
        pending.swap(m_pending);
        for (const auto& deleteOne : pending)
            deleteOne();
    }

    int m_depth = 0;
    std::vector<std::function<void()>> m_pending;
};

}  // namespace ravelo
