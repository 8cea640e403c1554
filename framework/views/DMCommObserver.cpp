/*
 * Links an observer and a client to each other and unlinks them again, from every client when the
 * observer is destroyed.
 */
#include "framework/views/DMCommObserver.h"

#include "framework/views/DMComm.h"

namespace ravelo {

CDMCommObserver::~CDMCommObserver() { UnlinkAllSubjects(this); }

void CDMCommObserver::AttachComm(CDMComm* comm)
{
    if (comm != nullptr)
        comm->AddObserver(this);
}

void CDMCommObserver::DetachComm(CDMComm* comm)
{
    if (comm != nullptr)
        comm->RemoveObserver(this);
}

}  // namespace ravelo
