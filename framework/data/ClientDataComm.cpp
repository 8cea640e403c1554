/*
 * Holds the explicit instantiation that matches the header's extern declaration of CDataComm.
 */
#include "framework/data/ClientDataComm.h"

namespace ravelo {

template class CDataComm<CTrack, Cevent, CRun, CMerge, CNotification>;

}  // namespace ravelo
