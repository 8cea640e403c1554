/*
 * Builds and sends messages that start with an owner's id, derives the action of a modification
 * from its deleted flag, and looks up an event with its track.
 */
#include "framework/data/ObjectMessages.h"

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"

namespace ravelo {

std::unique_ptr<CMessage> NewOwnerMessage(const CData& data, uint16_t type, uint32_t ownerId, int ctx1, int ctx2)
{
    std::unique_ptr<CMessage> message = data.CreateMessage(type);
    message->SetContext(MakeContext(ctx1, ctx2));
    message->Write(ownerId);
    return message;
}

bool SendThroughModule(CBaseModule* module, std::unique_ptr<CMessage> message)
{
    // A message that is not handed over is freed here by its unique_ptr.
    if (module == nullptr || message == nullptr)
        return false;
    return module->SendMessage(message.release());
}

bool SendOwnerId(CBaseModule* module, const CData& data, uint16_t type, uint32_t ownerId)
{
    return SendThroughModule(module, NewOwnerMessage(data, type, ownerId));
}

int ModifiedAction(bool wasDeleted, bool isDeleted)
{
    if (wasDeleted == isDeleted)
        return 2;
    return isDeleted ? 3 : 1;
}

void ResolveEventAndTrack(CData& data, uint32_t eventId, CBaseEvent*& event, CBaseTrack*& track)
{
    event = data.GetEvent(eventId);
    // The track id comes from the root event, not from the event asked for; both results are
    // overwritten, with null when a lookup fails.
    CBaseEvent* root = event != nullptr ? data.GetRootEvent(event) : nullptr;
    track = root != nullptr ? data.GetTrack(root->m_trackId) : nullptr;
}

}  // namespace ravelo
