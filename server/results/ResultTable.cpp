#include "server/results/ResultTable.h"

#include "framework/data/BasePassing.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/PassingList.h"
#include "framework/data/Track.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CTrack* CResultTable::GetRunTrack() const { return dynamic_cast<CTrack*>(GetTrack()); }

CBaseDataCommInterface* CResultTable::GetDataStore() const { return m_data; }

CMessage* CResultTable::OnPassingMessage(CMessage& request)
{
    if (request.GetType() != PASSINGS_ADDED)
        return nullptr;
    uint32_t count = 0;
    request.Read(count);
    bool any = false;
    for (uint32_t i = 0; i < count && !request.IsReadFailed(); ++i) {
        uint32_t id = 0;
        request.Read(id);
        CBasePassing passing(id);
        passing.Serialize(request, true);
        if (request.IsReadFailed())
            break;
        *NewPassing() = passing;
        any = true;
    }
    if (any)
        GetPassingList().Commit(ContextLow(request), ContextHigh(request));
    return nullptr;
}

}  // namespace ravelo
