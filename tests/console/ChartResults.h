#pragma once
// The columns of a run's results view that the competitor chart reads, as module 5 lays them out,
// for the chart's tests and benchmark.

#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {

inline const CViewWriter& ChartResultsWriter()
{
    static const CViewWriter writer({{"lgHeader_Marker", kCellDWord},
                                     {"lgHeader_Pos", kCellDWord},
                                     {"lgHeader_TimeOfDay", kCellZTLTime},
                                     {"lgHeader_LastTm", kCellZTLTime},
                                     {"lgHeader_RMFlags", kCellDWord}});
    return writer;
}

}  // namespace ravelo::test
