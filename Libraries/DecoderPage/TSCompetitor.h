#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Libraries/DecoderPage/TCompetitor.h"

namespace ravelo {

class CTSCore;

// A simulated competitor: speed level, pit stops, driver changes and a possible retirement;
// every crossing of an active loop goes to the core as a passing.
// Thread: the simulator's thread, like its core.
class CTSCompetitor : public CTCompetitor {
public:
    CTSCompetitor() = default;
    ~CTSCompetitor() override = default;

    // Core, number and name; speeds 10, no crossing yet, driver 1; then Initialize.
    void Setup(CTSCore* core, int32_t number, const std::string& name);
    void Move() override;
    // A crossing of the start/finish or pit start/finish loop at time: a lap, but for the grid's
    // first pass over the line (lap 1 runs from the start).
    void CompleteLap(uint64_t time);
    // To the start of the pit lane.
    void TeleportToPits();
    // From the speeds dialog: 0 also stops the competitor at once.
    void SetSpeedLevel(int32_t level);

    // (driver code << 29) | (1000 + number).
    uint32_t Transponder() const;

    int32_t m_number = 0;
    CTSCore* m_simCore = nullptr;
    std::map<int32_t, bool> m_skippedLoops;
    int32_t m_retireLap = -1;
    int32_t m_retirePoint = 0;
    uint8_t m_driverCode = 1;
    int32_t m_speedLevel = 1;
    double m_speed = 10.0;
    double m_targetSpeed = 10.0;
    uint64_t m_lastCrossing = ~uint64_t{0};
    // The grid's pass over the line since the start has come: the next crossing ends lap 1.
    bool m_passedLine = false;
    uint64_t m_lastUpdate = 0;

private:
    // One 10-unit step; false when the step ends the steps of this Move.
    bool Step(uint64_t now);
    void CrossLoops(uint64_t now);
    void SteerTowardsTarget(uint64_t now);
    void UpdatePosition();
};

}  // namespace ravelo
