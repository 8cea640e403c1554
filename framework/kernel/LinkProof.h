#pragma once
// Proof of the remote password over a kernel link, without the password ever
// leaving the program: the server sends a fresh random nonce, the peer answers
// with HMAC-SHA-256 keyed by the password over the nonce and both ends'
// identities, and the server compares in constant time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

inline constexpr size_t kLinkNonceSize = 32;
inline constexpr size_t kLinkProofSize = 32;
// The only method so far: HMAC-SHA-256.
inline constexpr uint32_t kLinkProofMethod = 1;

// kLinkNonceSize random bytes; empty when the random source fails.
std::vector<char> MakeLinkNonce();

// The answer to nonce of the program (clientComputer, clientKernel) to the
// server (serverComputer, serverKernel); empty on failure.
std::vector<char> MakeLinkProof(const std::string& password, const std::vector<char>& nonce, int64_t clientComputer,
                                uint32_t clientKernel, int64_t serverComputer, uint32_t serverKernel);

// Constant-time comparison; false for empty or differently sized proofs.
bool LinkProofsEqual(const std::vector<char>& expected, const std::vector<char>& given);

}  // namespace ravelo
