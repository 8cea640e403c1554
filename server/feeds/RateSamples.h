#pragma once
// The rate a status reports: ten samples of the bytes moved in one status
// interval, each with its time. Used by the status writer's thread only.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ravelo {

class CRateSamples {
public:
    static constexpr size_t kCount = 10;

    // Stores the bytes of the interval that ends now as the newest sample.
    void Take(uint32_t bytes, int64_t nowMicroseconds);
    // Bits per second over the samples taken (the last ten at most): eight
    // times their bytes divided by the seconds from the oldest to the newest,
    // truncated; 0 when that time is not positive.
    uint32_t Rate() const;
    void Reset() { *this = CRateSamples(); }

private:
    struct SSample {
        uint32_t bytes = 0;
        int64_t time = 0;
    };
    std::array<SSample, kCount> m_samples{};
    size_t m_next = 0;
    size_t m_taken = 0;
};

}  // namespace ravelo
