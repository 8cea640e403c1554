#include "server/results/ResultTable.h"

#include "framework/data/Data.h"
#include "framework/data/Track.h"

namespace ravelo {

CTrack* CResultTable::GetRunTrack() const { return dynamic_cast<CTrack*>(GetTrack()); }

CBaseDataCommInterface* CResultTable::GetDataStore() const { return m_data; }

}  // namespace ravelo
