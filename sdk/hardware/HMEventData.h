#pragma once
// The hardware manager's event-data client as the configuration client drives it: it takes the
// event-data messages routed to its key and hears the connection, the system setup, the user
// level, clears and the devices that went away. It keeps what it was told, in order, so that the
// client's routing can be followed.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/ZTLMessageQueue.h"

namespace quelto {

class CHMEventData {
public:
    CHMEventData(uint32_t key, CBaseMessageQueue& sender) : m_key(key), m_sender(sender) {}
    CHMEventData(const CHMEventData&) = delete;
    CHMEventData& operator=(const CHMEventData&) = delete;
    virtual ~CHMEventData() = default;

    // Takes the message.
    virtual void OnMessage(CMessage* message)
    {
        std::unique_ptr<CMessage> owned(message);
        Note("message " + Hex(owned->GetId()));
    }
    virtual void Clear(bool forgetSetup) { Note(forgetSetup ? "clear forget" : "clear"); }
    virtual void SetConnection(uint32_t instance, uint32_t version)
    {
        Note("connection " + std::to_string(instance) + " " + Hex(version));
    }
    virtual void SetSystemSetup(uint32_t setupId, bool on)
    {
        Note("setup " + std::to_string(setupId) + (on ? " on" : " off"));
    }
    virtual void SetUserLevel(uint32_t level) { Note("level " + std::to_string(level)); }
    // The devices the configuration client saw go away, in id order.
    virtual void RemoveDevices(const std::vector<int64_t>& deviceIds)
    {
        std::string line = "remove";
        for (int64_t id : deviceIds)
            line += " " + std::to_string(id);
        Note(line);
    }
    // A time window asked for while dispatching, applied after the message.
    virtual void SetTimeWindow() {}

    uint32_t GetKey() const { return m_key; }
    bool m_dispatching = false;
    bool m_deferredWindow = false;
    // What it was told, oldest first.
    std::vector<std::string> m_calls;

protected:
    void Note(std::string line) { m_calls.push_back(std::move(line)); }
    static std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", value);
        return text;
    }

    uint32_t m_key;
    CBaseMessageQueue& m_sender;
};

}  // namespace quelto
