#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Libraries/DecoderPage/TSPassingSink.h"
#include "framework/data/ModifyPassing.h"

namespace ravelo {

class CRMComm;

// The simulator's passings into the active run of the result manager through its client. The
// passings wait here, not in the client: the client keeps uncommitted passings for whichever run
// becomes active next, and a commit without an active run drops them instead.
// Manual-passing requests go elsewhere (CTSDecoderManagerSink wraps this sink).
// Thread: the simulator's thread, which is also the client's owner thread.
class CTSResultManagerSink : public CTSPassingSink {
public:
    explicit CTSResultManagerSink(CRMComm& resultManager) : m_resultManager(&resultManager) {}

    std::optional<uint32_t> GetActiveRunId() const override;
    CModifyPassing* NewPassing() override;
    void CommitPassings(uint32_t context1, uint32_t context2) override;
    void RequestManualPassing() override {}

    int GetPendingCount() const { return static_cast<int>(m_pending.size()); }
    // Passings dropped by commits without an active run.
    uint64_t GetDroppedCount() const { return m_dropped; }

private:
    CRMComm* m_resultManager;  // not owned
    std::vector<std::unique_ptr<CModifyPassing>> m_pending;
    uint64_t m_dropped = 0;
};

}  // namespace ravelo
