/*
 * Keeps the ports reported by the decoder manager and sends local additions and edits back to it.
 * OnPortMessage reads incoming messages, with StorePort serving both the list and the add message,
 * and then notifies the observers of m_comm. NewPort and ModifyPort only fill the change set;
 * Commit sends it without touching the held ports, which change when the manager's own messages
 * arrive.
 */
#include "framework/views/DMPortList.h"

#include <memory>

#include "framework/kernel/Message.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"

namespace ravelo {

CDMPortList::CDMPortList(CDMComm* comm) : m_comm(comm) {}

CDMPortList::~CDMPortList() { m_ports.RemoveAll(); }

CDMPort* CDMPortList::StorePort(uint32_t id, CMessage& message)
{
    // Observers may hold the port from earlier notifications: it stays the same object.
    if (CDMPort* held = m_ports.Lookup(id))
        return held->ReadBody(message) ? held : nullptr;
    auto port = std::make_unique<CDMPort>(id);
    // The body is read before the port enters the map, so a message cut short leaves nothing to
    // take out again.
    if (!port->ReadBody(message))
        return nullptr;
    CDMPort* stored = port.get();
    m_ports.SetAt(id, port.release());
    return stored;
}

void CDMPortList::OnPortMessage(CMessage& message)
{
    const uint16_t type = message.GetType();
    if (type == DM_PORT_LIST) {
        uint32_t count = 0;
        message.Read(count);
        for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
            uint32_t id = 0;
            message.Read(id);
            // StorePort's result is not needed here: a body cut short marks the message as failed,
            // which ends the loop, and the ports already stored remain.
            if (!message.IsReadFailed())
                StorePort(id, message);
        }
        m_comm->Notify([](CDMCommObserver* o) { o->OnPortsLoaded(); });
        return;
    }
    uint32_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    if (type == DM_PORT_ADD) {
        if (CDMPort* port = StorePort(id, message))
            m_comm->Notify([&](CDMCommObserver* o) { o->OnPortAdded(port); });
    } else if (type == DM_PORT_MODIFY) {
        // Unlike an add, a change for an id that is not held creates nothing and notifies nobody.
        CDMPort* port = m_ports.Lookup(id);
        if (port != nullptr && port->ReadBody(message))
            m_comm->Notify([&](CDMCommObserver* o) { o->OnPortChanged(port); });
    } else if (type == DM_PORT_DELETE) {
        // Out of the map before the walk, so that nothing an observer does can
        // delete it a second time.
        std::unique_ptr<CDMPort> port(m_ports.Lookup(id));
        if (port == nullptr)
            return;
        // The local unique_ptr owns the port from here on. It lives through the notification and
        // is deleted at the end of this block, so observers must drop their pointers during the
        // call.
        m_ports.RemoveKey(id);
        m_comm->Notify([&](CDMCommObserver* o) { o->OnPortRemoved(port.get()); });
    }
}

// The copy has the default id 0, as does every other new port, so callers tell them apart by
// pointer and not by id.
CModifyPort* CDMPortList::NewPort() { return m_changes.AddNew(std::make_unique<CModifyPort>()); }

CModifyPort* CDMPortList::ModifyPort(uint32_t id)
{
    const CDMPort* port = m_ports.Lookup(id);
    return port == nullptr ? nullptr : m_changes.AddModified(std::make_unique<CModifyPort>(*port));
}

CDMPort* CDMPortList::FindPortByHost(const std::string& host)
{
    // A local position keeps this search independent of any other walk over the map.
    CObjectMap<uint32_t, CDMPort>::Position at;
    for (CDMPort* port = m_ports.GetFirst(at); port != nullptr; port = m_ports.GetNext(at)) {
        if (port->m_host == host)
            return port;
    }
    return nullptr;
}

void CDMPortList::Commit()
{
    const auto send = [this](uint16_t type, CObjectVector<CModifyPort>& ports) {
        for (int i = 0; i < ports.GetCount(); ++i) {
            std::unique_ptr<CMessage> message = m_comm->NewRequest(type);
            ports.GetAt(static_cast<unsigned>(i))->WriteFullForm(*message);
            m_comm->Send(std::move(message));
        }
    };
    // Both lists must be sent before Clear empties the change set that holds them.
    send(DM_PORT_ADD, m_changes.GetAddList());
    send(DM_PORT_MODIFY, m_changes.GetModifyList());
    m_changes.Clear();
}

}  // namespace ravelo
