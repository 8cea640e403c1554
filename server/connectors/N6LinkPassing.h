#pragma once
// A passing made from an N6 geotrigger on an active line.

#include <cstdint>

#include "framework/data/BasePassing.h"

namespace ravelo {

class N6LinkDecoder;

class N6LinkPassing : public CBasePassing {
public:
    // number: the passing's id and decoder passing id; time: UTC microseconds; localOffset: local
    // time minus UTC in microseconds.
    N6LinkPassing(uint32_t number, uint32_t transponder, int64_t time, int64_t localOffset,
                  const N6LinkDecoder& decoder);

    // The next number of the process's link passings: 100 first.
    static uint32_t NextNumber();
};

}  // namespace ravelo
