#pragma once
// Proof of the remote password over a kernel link, without the password ever
// leaving the program: the server sends a fresh random nonce with the salt
// and iteration count of its password verifier (PasswordVerifier.h), the peer
// derives the verifier's key from the password and answers with HMAC-SHA-256
// keyed by it over the nonce and both ends' identities, and the server, which
// keeps only the key, compares in constant time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace ravelo {

inline constexpr size_t kLinkNonceSize = 32;
inline constexpr size_t kLinkProofSize = 32;
// HMAC-SHA-256 keyed by the PBKDF2-HMAC-SHA-256 key of the password.
inline constexpr uint32_t kLinkProofMethod = 2;

// kLinkNonceSize random bytes; empty when the random source fails.
std::vector<char> MakeLinkNonce();

// The key a program answers a challenge with: from its own "root" parameter,
// a password or, in a server, a verifier, which serves only when it was made
// with the challenge's salt and iteration count. Fails for an empty root.
[[nodiscard]] Expected<std::vector<char>> LinkProofKey(const std::string& root, const std::vector<char>& salt,
                                                       uint32_t iterations);

// The answer to nonce of the program (clientComputer, clientKernel) to the
// server (serverComputer, serverKernel); empty on failure.
std::vector<char> MakeLinkProof(const std::vector<char>& key, const std::vector<char>& nonce, int64_t clientComputer,
                                uint32_t clientKernel, int64_t serverComputer, uint32_t serverKernel);

// Constant-time comparison; false for empty or differently sized proofs.
bool LinkProofsEqual(const std::vector<char>& expected, const std::vector<char>& given);

}  // namespace ravelo
