#pragma once
// The remote password at rest: a server keeps a salted PBKDF2-HMAC-SHA-256 key of the password
// instead of the password itself. The key is also what a peer proves it can make (LinkProof.h),
// so the settings file never needs the password, and a copy of the file tells nobody which
// password a user chose.
//
// Text form, the value of "Remote":
//   "$pbkdf2-sha256$<iterations>$<salt, hex>$<key, hex>"
// Any other text is an older plain password; the kernel takes it once and writes its verifier
// back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace ravelo {

struct SPasswordVerifier {
    static constexpr const char* kMarker = "$pbkdf2-sha256$";
    static constexpr uint32_t kDefaultIterations = 600000;
    // A peer that asks for more is not answered: it would hold the kernel thread for minutes.
    static constexpr uint32_t kMaxIterations = 10000000;
    static constexpr size_t kSaltSize = 16;
    static constexpr size_t kKeySize = 32;

    uint32_t iterations = 0;
    std::vector<char> salt;
    std::vector<char> key;

    std::string ToText() const;
    // The verifier written in text; nothing for any other text (an older plain password, or
    // a marked text that does not read whole).
    static std::optional<SPasswordVerifier> FromText(const std::string& text);
};

// kKeySize bytes of PBKDF2-HMAC-SHA-256 of the password; fails for an empty salt and for an
// iteration count of 0 or above kMaxIterations.
[[nodiscard]] Expected<std::vector<char>> DerivePasswordKey(const std::string& password, const std::vector<char>& salt,
                                                            uint32_t iterations);

// A verifier with a fresh random salt.
[[nodiscard]] Expected<SPasswordVerifier> MakePasswordVerifier(
    const std::string& password, uint32_t iterations = SPasswordVerifier::kDefaultIterations);

// What the kernel keeps of a password it is given: the verifier's text, or empty for an empty
// password (no password); a failure leaves no password either, and says so.
[[nodiscard]] Expected<std::string> VerifierTextOf(const std::string& password,
                                                   uint32_t iterations = SPasswordVerifier::kDefaultIterations);

}  // namespace ravelo
