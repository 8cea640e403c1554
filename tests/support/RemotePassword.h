#pragma once
// The remote password as the tests look at it: whether a "Remote" value is a verifier of a
// password, and verifiers cheap enough for the test programs.

#include <cstdint>
#include <string>

#include "framework/kernel/PasswordVerifier.h"

namespace ravelo::test {

// Iterations of the verifiers the test programs store: a proof then costs no test its time.
constexpr uint32_t kTestIterations = 1000;

// The text is a verifier, and it is one of password.
inline bool IsVerifierOf(const std::string& text, const std::string& password)
{
    const auto verifier = SPasswordVerifier::FromText(text);
    if (!verifier)
        return false;
    const Expected<std::vector<char>> key = DerivePasswordKey(password, verifier->salt, verifier->iterations);
    return key && *key == verifier->key;
}

// The text of a verifier of password with kTestIterations.
inline std::string TestVerifierText(const std::string& password)
{
    return VerifierTextOf(password, kTestIterations).value_or("");
}

}  // namespace ravelo::test
