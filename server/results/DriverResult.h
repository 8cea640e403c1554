#pragma once

#include <cstdint>
#include <vector>

namespace ravelo {

class CBaseCompetitor;
class CLapRow;
class CResultRow;

// The laps of one driver of a competitor: best and second-best lap, time driven, laps. Owned by
// the result row; result manager's thread only.
class CDriverResult {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    CDriverResult(CResultRow* row, uint8_t driver, bool countFirst)
        : m_row(row), m_driver(driver), m_countFirst(countFirst)
    {
    }
    virtual ~CDriverResult() = default;

    // The lap joins the driver's laps; the result is whether the lap row has the pit bit
    // (status bit 11), which keeps it out of the driver's lap count.
    bool AddLap(CLapRow* lap, bool firstLap);

    uint8_t GetDriver() const { return m_driver; }
    uint16_t GetBestLapCount() const;
    int64_t GetBestLapTime() const;
    double GetBestLapSpeed() const;
    int64_t GetBestLapTimeOfDay() const;
    uint16_t GetSecondBestLapCount() const;
    int64_t GetSecondBestLapTime() const;
    double GetSecondBestLapSpeed() const;
    const CBaseCompetitor* GetCompetitor() const;
    // kNoTime while nothing is driven.
    int64_t GetTimeDriven() const { return m_timeDriven == 0 ? kNoTime : m_timeDriven; }
    int GetLaps() const { return m_laps; }
    const std::vector<CLapRow*>& GetLapRows() const { return m_lapRows; }

private:
    CResultRow* m_row;  // the owner
    uint8_t m_driver;
    bool m_countFirst;
    CLapRow* m_best = nullptr;        // not owned
    CLapRow* m_secondBest = nullptr;  // not owned
    int64_t m_timeDriven = 0;
    int m_laps = 0;
    std::vector<CLapRow*> m_lapRows;  // in order, not owned
};

}  // namespace ravelo
