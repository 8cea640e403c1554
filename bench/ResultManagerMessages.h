/*
 * Builds messages addressed to the result manager with a chosen sender and body, so a benchmark
 * can pass them straight to its handler. The raw-bytes overload does the work and rewinds the
 * finished message for reading from the start; the buffer overload forwards to it, taking null as
 * an empty body.
 */
#pragma once
// Messages to module 5 as its container hands them over, for the result-manager benchmarks.

#include <cstdint>
#include <memory>

#include "framework/kernel/Message.h"
#include "framework/kernel/TTBuffer.h"
#include "server/results/ResultManager.h"

namespace ravelo::bench {

inline std::unique_ptr<CMessage> Incoming(uint16_t type, uint16_t module, uint32_t kernel, int64_t computer,
                                          const uint8_t* bytes, uint32_t n)
{
    auto m = std::make_unique<CMessage>(type, CResultManager::kModuleId, 0, 0);
    m->SetSource(module, kernel, computer);
    // An empty body may come with a null pointer, so nothing is written then.
    if (n > 0)
        m->WriteRaw(bytes, n);
    m->Rewind();
    return m;
}

inline std::unique_ptr<CMessage> Incoming(uint16_t type, uint16_t module, uint32_t kernel, int64_t computer,
                                          const CTTBuffer* body)
{
    return body != nullptr ? Incoming(type, module, kernel, computer, body->GetData(), body->GetLength())
                           : Incoming(type, module, kernel, computer, nullptr, 0);
}

}  // namespace ravelo::bench
