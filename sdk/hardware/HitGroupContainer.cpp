#include "sdk/hardware/HitGroupContainer.h"

#include <memory>
#include <vector>

#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

// u32 group id and the group; null (the message failed) when it does not fit.
std::unique_ptr<CHitGroup> ReadGroup(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return nullptr;
    auto group = std::make_unique<CHitGroup>(id);
    group->Serialize(message, true);
    return message.IsReadFailed() ? nullptr : std::move(group);
}

void LogDropped(uint32_t messageId)
{
    WriteSdkLog("[SDK] The hit-group message 0x%x does not hold its groups; it is dropped.\n", messageId);
}

}  // namespace

void CHitGroupContainer::OnHitGroupList(CMessage& message)
{
    message.Rewind();
    uint32_t count = 0;
    message.Read(count);
    std::vector<std::unique_ptr<CHitGroup>> read;
    // A group takes at least its id and fixed words.
    if (!message.IsReadFailed() && count <= message.GetRemaining() / 4) {
        for (uint32_t i = 0; i < count; ++i) {
            std::unique_ptr<CHitGroup> group = ReadGroup(message);
            if (group == nullptr)
                break;
            read.push_back(std::move(group));
        }
    }
    if (message.IsReadFailed() || read.size() != count) {
        LogDropped(message.GetId());
        return;
    }
    m_groups.DeleteAll();
    for (auto& group : read)
        m_groups.Push(group.release());
    m_owner->OnHitGroups(0, message.GetRequestId(), m_groups);
}

void CHitGroupContainer::OnHitGroup(CMessage& message)
{
    message.Rewind();
    std::unique_ptr<CHitGroup> group = ReadGroup(message);
    if (group == nullptr) {
        LogDropped(message.GetId());
        return;
    }
    CCursorVector<CHitGroup> single;
    single.Push(group.get());
    m_owner->OnHitGroups(1, message.GetRequestId(), single);
}

}  // namespace quelto
