#pragma once
// The login's scramble: TEA over the first half of the 8-byte blocks of the zero-padded record,
// with the 128-bit key the appliance shares. It hides nothing from anyone who has the key; the TLS
// session is what guards the login.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quelto {

using SLoginKey = std::array<uint32_t, 4>;

// The key of QUELTO_LOGIN_KEY (32 hexadecimal digits, K0 to K3 eight digits each), else the
// default; a malformed value is reported with one "[SDK] " line and the default is used.
SLoginKey LoginKey();
// The default key as its 32 digits.
const char* DefaultLoginKeyText();
// False when the text is not 32 hexadecimal digits.
bool ParseLoginKey(const std::string& text, SLoginKey& key);

// The record padded with 1 to 8 zero bytes to a multiple of 8, the first ceil(blocks / 2) blocks
// encrypted in place.
std::vector<uint8_t> ScrambleLogin(const uint8_t* record, size_t length, const SLoginKey& key);

// One TEA block of 8 cycles, the words little-endian.
void TeaEncrypt(uint32_t& v0, uint32_t& v1, const SLoginKey& key);

}  // namespace quelto
