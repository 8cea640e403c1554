#include "sdk/core/LoginScramble.h"

#include <cstring>

#include "platform/Overrides.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/TextHelpers.h"

namespace quelto {

namespace {
constexpr const char* kDefaultKey = "51554C544F2D52415A4152552D4C4F47";
}

const char* DefaultLoginKeyText() { return kDefaultKey; }

bool ParseLoginKey(const std::string& text, SLoginKey& key)
{
    if (text.size() != 32)
        return false;
    SLoginKey parsed{};
    for (size_t i = 0; i < 32; ++i) {
        const unsigned digit = HexDigitValue(text[i]);
        if (digit > 15)
            return false;
        parsed[i / 8] = parsed[i / 8] << 4 | digit;
    }
    key = parsed;
    return true;
}

SLoginKey LoginKey()
{
    SLoginKey key{};
    ParseLoginKey(kDefaultKey, key);
    const auto text = ravelo::platform::EnvironmentValue(ravelo::platform::kEnvQueltoLoginKey);
    if (text && !ParseLoginKey(*text, key)) {
        WriteSdkLog("[SDK] QUELTO_LOGIN_KEY is not 32 hexadecimal digits; the default key is used.\n");
        ParseLoginKey(kDefaultKey, key);
    }
    return key;
}

void TeaEncrypt(uint32_t& v0, uint32_t& v1, const SLoginKey& key)
{
    uint32_t sum = 0;
    for (int cycle = 0; cycle < 8; ++cycle) {
        sum += 0x9E3779B9u;
        v0 += ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
        v1 += ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
    }
}

std::vector<uint8_t> ScrambleLogin(const uint8_t* record, size_t length, const SLoginKey& key)
{
    // A login record is a few hundred bytes; nothing of a size near the address space is taken.
    if (length > (1u << 20))
        return {};
    std::vector<uint8_t> body(length / 8 * 8 + 8, 0);
    if (length > 0)
        std::memcpy(body.data(), record, length);
    const size_t blocks = body.size() / 8;
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(body[at]) | static_cast<uint32_t>(body[at + 1]) << 8 |
               static_cast<uint32_t>(body[at + 2]) << 16 | static_cast<uint32_t>(body[at + 3]) << 24;
    };
    auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            body[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    for (size_t k = 0; 2 * k < blocks; ++k) {
        uint32_t v0 = word(8 * k);
        uint32_t v1 = word(8 * k + 4);
        TeaEncrypt(v0, v1, key);
        put(8 * k, v0);
        put(8 * k + 4, v1);
    }
    return body;
}

}  // namespace quelto
