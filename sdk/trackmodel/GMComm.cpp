/*
 * Follows the module's connection by its messages and passes decoded chart images to the
 * registered observers. OnMessage dispatches by id; a greeting or restart stores the sender's
 * address as the connection id, and Reset puts it back to none. Client and observer point at each
 * other, so whichever dies first unhooks itself from the other.
 */
#include "sdk/trackmodel/GMComm.h"

#include <memory>

#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

CGMCommObserver::~CGMCommObserver()
{
    if (m_comm != nullptr)
        m_comm->RemoveObserver(this);
    m_comm = nullptr;
}

CGMComm::~CGMComm()
{
    m_connectionId = kNone;
    // Clears the back pointers, so an observer destroyed later does not call into this client.
    m_observers.Clear([](CGMCommObserver& observer) { observer.m_comm = nullptr; });
}

void CGMComm::OnMessage(CMessage* received)
{
    // Owns the message from here, so it is freed on every path.
    std::unique_ptr<CMessage> message(received);
    message->Rewind();
    switch (message->GetId()) {
    case kGreeting:
        m_connectionId = message->GetSourceAddress();
        m_observers.ForEach([](CGMCommObserver& o) { o.OnReady(); });
        break;
    case kStopped:
        Reset();
        break;
    case kRestarted:
        m_connectionId = message->GetSourceAddress();
        m_observers.ForEach([](CGMCommObserver& o) { o.OnRestart(); });
        // Leaves the connection id at none after a restart, until the next greeting.
        Reset();
        break;
    case kChartImage:
    case kChartImageAgain:
        HandleChartImage(*message);
        break;
    default:
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", message->GetId(),
                    message->GetSourceModule(), message->GetDestinationModule());
        break;
    }
}

void CGMComm::HandleChartImage(CMessage& message)
{
    CGMChartImage image;
    image.Serialize(message, true);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The chart image (message %08X) is longer than its body; it is dropped.\n", message.GetId());
        return;
    }
    const uint32_t requestId = message.GetRequestId();
    m_observers.ForEach([&](CGMCommObserver& o) { o.OnChartImage(requestId, image); });
}

void CGMComm::Reset()
{
    // Runs before the id is dropped, so OnReset can still read the old connection id.
    m_observers.ForEach([](CGMCommObserver& o) { o.OnReset(); });
    m_connectionId = kNone;
}

bool CGMComm::AddObserver(CGMCommObserver* observer)
{
    // An observer belongs to one client at a time.
    if (observer == nullptr || observer->m_comm != nullptr)
        return false;
    if (!m_observers.Add(observer)) {
        WriteSdkLog("[SDK] The graphics manager's observer table is full.\n");
        return false;
    }
    observer->m_comm = this;
    return true;
}

bool CGMComm::RemoveObserver(CGMCommObserver* observer)
{
    if (!m_observers.Remove(observer))
        return false;
    observer->m_comm = nullptr;
    return true;
}

}  // namespace quelto
