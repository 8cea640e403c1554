#pragma once

#include "framework/data/DataComm.h"
#include "framework/data/Event.h"
#include "framework/data/Merge.h"
#include "framework/data/Notification.h"
#include "framework/data/Run.h"
#include "framework/data/Track.h"

namespace ravelo {

// The typed loader of a data store with the concrete entities of this
// library; a program with entity classes of its own instantiates CDataComm
// with those.
using CClientDataComm = CDataComm<CTrack, Cevent, CRun, CMerge, CNotification>;
extern template class CDataComm<CTrack, Cevent, CRun, CMerge, CNotification>;

}  // namespace ravelo
