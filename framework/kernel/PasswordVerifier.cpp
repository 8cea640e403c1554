/*
 * Turns a password into a salted, slow-to-compute key and converts that key, with its salt and
 * iteration count, to and from one line of text. VerifierTextOf runs the whole way:
 * MakePasswordVerifier draws a salt, DerivePasswordKey computes the key, and ToText writes the
 * result. FromText goes back and accepts a text only when each part reads whole. To test a
 * password against a stored verifier, the key must be derived again with the stored salt and
 * iterations.
 */
#include "framework/kernel/PasswordVerifier.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/HexText.h"

namespace ravelo {

namespace {

// All or nothing: an empty text, an odd length or one character that is no hex digit refuses the
// whole text. "4f" gives the single byte 0x4F, 4 from the high digit shifted up by four bits and
// 15 from the low one.
std::optional<std::vector<char>> FromHex(const std::string& text)
{
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    std::vector<char> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = platform::HexDigitValue(text[i]);
        const int low = platform::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>((high << 4) | low));
    }
    return bytes;
}

// Digits only, at most kMaxIterations, not 0.
std::optional<uint32_t> ReadIterations(const std::string& text)
{
    // Nine digits reach at most 999999999, so the sum below cannot overflow 32 bits before the
    // limit is tested. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > SPasswordVerifier::kMaxIterations)
        return std::nullopt;
    return value;
}

}  // namespace

std::string SPasswordVerifier::ToText() const
{
    // Neither decimal nor hex digits contain '$', so FromText can split at that sign without any
    // escaping.
    return std::string(kMarker) + std::to_string(iterations) + "$" + platform::HexText(salt.data(), salt.size()) + "$" +
           platform::HexText(key.data(), key.size());
}

std::optional<SPasswordVerifier> SPasswordVerifier::FromText(const std::string& text)
{
    const std::string marker = kMarker;
    if (text.compare(0, marker.size(), marker) != 0)
        return std::nullopt;
    // The marker itself ends in '$', so the search starts behind it. With 600000 iterations and a
    // 16-byte salt, first is 15, second 21 and third 54, and the key's 64 hex digits start at 55.
    const size_t first = marker.size();
    const size_t second = text.find('$', first);
    if (second == std::string::npos)
        return std::nullopt;
    const size_t third = text.find('$', second + 1);
    if (third == std::string::npos)
        return std::nullopt;
    const auto iterations = ReadIterations(text.substr(first, second - first));
    auto salt = FromHex(text.substr(second + 1, third - second - 1));
    auto key = FromHex(text.substr(third + 1));
    // The salt may have any length above zero, but the key must be exactly kKeySize bytes. A
    // further '$' would land in the key part, where FromHex refuses it.
    if (!iterations || !salt || !key || key->size() != kKeySize)
        return std::nullopt;
    SPasswordVerifier verifier;
    verifier.iterations = *iterations;
    verifier.salt = std::move(*salt);
    verifier.key = std::move(*key);
    return verifier;
}

Expected<std::vector<char>> DerivePasswordKey(const std::string& password, const std::vector<char>& salt,
                                              uint32_t iterations)
{
    // The upper limit also keeps the count within int, which the OpenSSL call takes. An empty
    // password is not refused here; VerifierTextOf handles that case.
    if (salt.empty() || iterations == 0 || iterations > SPasswordVerifier::kMaxIterations)
        return Unexpected("unusable salt or iteration count");
    std::vector<char> key(SPasswordVerifier::kKeySize);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return Unexpected("PBKDF2 failed");
    return key;
}

Expected<SPasswordVerifier> MakePasswordVerifier(const std::string& password, uint32_t iterations)
{
    SPasswordVerifier verifier;
    verifier.iterations = iterations;
    verifier.salt.resize(SPasswordVerifier::kSaltSize);
    // The new salt makes two verifiers of the same password differ, so their texts cannot be
    // compared to find equal passwords.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(verifier.salt.data()), static_cast<int>(verifier.salt.size())) != 1)
        return Unexpected("no random numbers for the salt");
    Expected<std::vector<char>> key = DerivePasswordKey(password, verifier.salt, iterations);
    if (!key)
        return Unexpected(key.error());
    verifier.key = std::move(*key);
    return verifier;
}

Expected<std::string> VerifierTextOf(const std::string& password, uint32_t iterations)
{
    // An empty text is a success and differs from the error result below, so the caller can tell
    // "no password" from a failed derivation.
    if (password.empty())
        return std::string();
    Expected<SPasswordVerifier> verifier = MakePasswordVerifier(password, iterations);
    if (!verifier)
        return Unexpected(verifier.error());
    return verifier->ToText();
}

}  // namespace ravelo
