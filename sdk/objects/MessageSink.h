#pragma once
// What a container hands its requests and commits to: the owning client's appliance context, which
// takes the message over (and deletes it when it has no live connection).

namespace quelto {

class CMessage;

class CMessageSink {
public:
    virtual ~CMessageSink() = default;
    // Takes ownership of message.
    virtual void SendMessage(CMessage* message) = 0;
};

}  // namespace quelto
