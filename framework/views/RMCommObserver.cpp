/*
 * Passes attaching and detaching on to the client, which does the linking; the destructor unlinks
 * whatever is still attached.
 */
#include "framework/views/RMCommObserver.h"

#include "framework/views/RMComm.h"

namespace ravelo {

CRMCommObserver::~CRMCommObserver() { UnlinkAllSubjects(this); }

void CRMCommObserver::AttachComm(CRMComm* comm)
{
    if (comm != nullptr)
        comm->AddDataCallback(this);
}

void CRMCommObserver::DetachComm(CRMComm* comm)
{
    if (comm != nullptr)
        comm->RemoveDataCallback(this);
}

}  // namespace ravelo
