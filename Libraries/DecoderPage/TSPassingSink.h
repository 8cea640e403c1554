#pragma once

#include <cstdint>
#include <optional>

namespace ravelo {

class CModifyPassing;

// Where the simulator's passings go: the result-manager client (passings for the active run)
// and the decoder manager (manual-passing requests), or a stand-in for either.
// Thread: the simulator's thread.
class CTSPassingSink {
public:
    virtual ~CTSPassingSink() = default;

    // The id of the run that takes passings now; none when no run is active.
    virtual std::optional<uint32_t> GetActiveRunId() const = 0;
    // A new empty passing that the sink owns until the next commit; null when none can be made.
    virtual CModifyPassing* NewPassing() = 0;
    // Sends the pending passings into the active run. Passings that cannot go there (no run is
    // active any more) are dropped, never kept for a later run.
    virtual void CommitPassings(uint32_t context1, uint32_t context2) = 0;
    // Asks the decoder manager for a manual passing (start/finish and pit start/finish).
    virtual void RequestManualPassing() = 0;
};

}  // namespace ravelo
