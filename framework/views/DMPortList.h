#pragma once
// The client's mirror of the decoder manager's ports, with the change set
// that Commit sends: new ports (message 33) and changed ports (34).
//
// Thread: the thread of the module that owns the client; no locks.

#include <cstdint>
#include <string>

#include "framework/data/ModifyVector.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/views/DMPort.h"

namespace ravelo {

class CDMComm;
class CMessage;

class CDMPortList {
public:
    explicit CDMPortList(CDMComm* comm);
    // Deletes every port and change copy; tells nobody.
    ~CDMPortList();
    CDMPortList(const CDMPortList&) = delete;
    CDMPortList& operator=(const CDMPortList&) = delete;

    // Messages 32 to 35 of the decoder manager.
    void OnPortMessage(CMessage& message);
    // Deletes every port; the change set stays.
    void Clear() { m_ports.RemoveAll(); }

    // A new port with the defaults, on the list of new ports.
    CModifyPort* NewPort();
    // A copy of the held port on the list of changed ports; null, and nothing
    // added, when the port is not held.
    CModifyPort* ModifyPort(uint32_t id);
    // The first port in id order whose host text is exactly host; null if none.
    CDMPort* FindPortByHost(const std::string& host);
    // One 33 per new port, then one 34 per changed port, each with the full
    // form; then the change set is emptied.
    void Commit();

    CDMPort* GetPort(uint32_t id) const { return m_ports.Lookup(id); }
    int GetCount() const { return m_ports.GetCount(); }
    CObjectMap<uint32_t, CDMPort>& GetPorts() { return m_ports; }
    CModifyVector<CDMPort, CModifyPort>& GetChanges() { return m_changes; }

private:
    // The held port of the id reads the body in place, or a new one is stored;
    // null when the body is cut short.
    CDMPort* StorePort(uint32_t id, CMessage& message);

    CDMComm* m_comm;
    CObjectMap<uint32_t, CDMPort> m_ports;  // owning
    CModifyVector<CDMPort, CModifyPort> m_changes;
};

}  // namespace ravelo
