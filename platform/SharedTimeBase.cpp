/*
 * Stores the offset at byte 0 and the bias at byte 8 of a shared block. Read and Write handle both
 * values inside one Access, so a reader does not see the offset of one Write with the bias of
 * another. The lambdas capture by reference, which works because the block runs them before Open
 * or Access returns.
 */
#include "platform/SharedTimeBase.h"

namespace ravelo::platform {

std::atomic<uint64_t> CSharedTimeBase::s_readCount{0};

namespace {

// Lowest byte first whatever the machine's own order: 258 is stored as 2, 1 and six zeros.
void PutI64(unsigned char* at, int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

int64_t GetI64(const unsigned char* at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    return static_cast<int64_t>(bits);
}

}  // namespace

bool CSharedTimeBase::Open(const std::string& memoryName, const std::string& lockName, int64_t initialOffset,
                           int64_t initialBias, std::string& error)
{
    return m_block.Open(
        memoryName, lockName, kSize,
        [&](unsigned char* view, size_t) {
            PutI64(view, initialOffset);
            PutI64(view + 8, initialBias);
        },
        error);
}

bool CSharedTimeBase::Read(int64_t& offset, int64_t& bias, std::chrono::microseconds timeout)
{
    if (!m_block.Access(timeout, [&](unsigned char* view, size_t) {
            offset = GetI64(view);
            bias = GetI64(view + 8);
        }))
        return false;
    // Counts successful reads only; a failed one leaves offset and bias untouched.
    s_readCount.fetch_add(1);
    return true;
}

bool CSharedTimeBase::Write(int64_t offset, int64_t bias, std::chrono::microseconds timeout)
{
    return m_block.Access(timeout, [&](unsigned char* view, size_t) {
        PutI64(view, offset);
        PutI64(view + 8, bias);
    });
}

}  // namespace ravelo::platform
