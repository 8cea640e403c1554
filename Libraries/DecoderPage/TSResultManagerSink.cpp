/*
 * Passings are built in m_pending and reach the client only in CommitPassings, which copies the
 * batch into the active run or counts it as dropped.
 */
#include "Libraries/DecoderPage/TSResultManagerSink.h"

#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"

namespace ravelo {

std::optional<uint32_t> CTSResultManagerSink::GetActiveRunId() const
{
    if (const CBaseRun* run = m_resultManager->GetActiveRun())
        return run->m_id;
    return std::nullopt;
}

CModifyPassing* CTSResultManagerSink::NewPassing()
{
    // Held by pointer, so addresses handed out earlier stay valid when the vector grows.
    m_pending.push_back(std::make_unique<CModifyPassing>());
    return m_pending.back().get();
}

void CTSResultManagerSink::CommitPassings(uint32_t context1, uint32_t context2)
{
    // Taking the batch out first leaves m_pending empty on every path, so dropped passings cannot
    // turn up in a later commit.
    std::vector<std::unique_ptr<CModifyPassing>> pending = std::move(m_pending);
    m_pending.clear();
    if (pending.empty())
        return;
    if (!GetActiveRunId()) {
        m_dropped += pending.size();
        return;
    }
    for (const std::unique_ptr<CModifyPassing>& passing : pending)
        *m_resultManager->NewPassing() = *passing;
    m_resultManager->CommitPassings(static_cast<int>(context1), static_cast<int>(context2));
}

}  // namespace ravelo
