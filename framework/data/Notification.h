#pragma once

#include "framework/data/BaseNotification.h"

namespace ravelo {

class CBaseModule;
class CData;
class CMessage;

// The notification of a data store: it reads the data module's new and
// changed notifications and tells the store's notifications subject. The
// hooks are empty here; a program's own notification class fills them.
//
// Used only on the thread of the module that owns the data store.
class CNotification : public CBaseNotification {
public:
    CNotification(CBaseModule* module, CData* data);

    // The rest of an add message (277) or of the full data set (3) after the
    // id; for 277 the subject hears action 1 and the result is true.
    bool ReadAdded(CMessage& message);
    // Message 278 after the id: action 2, or 3 and 1 when the deleted flag
    // was set or cleared.
    void ReadModified(CMessage& message);

protected:
    virtual void OnAdded(int ctx1, int ctx2) {}
    virtual void OnBeforeModify() {}
    virtual void OnModified(int ctx1, int ctx2) {}

    CBaseModule* m_module;  // not owned
    CData* m_data;          // not owned
};

}  // namespace ravelo
