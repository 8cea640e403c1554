#pragma once
// Secrets kept in settings files: AES-256-GCM under a per-install key of 32 random bytes in a file
// of mode 0600, stored as "enc:" followed by the Base64 of nonce, cipher text and tag.

#include <optional>
#include <string>

namespace ravelo::platform {

inline constexpr const char* kProtectedPrefix = "enc:";

// The protected form of plain, marked by prefix; empty when the key file can neither be read nor
// created.
std::string ProtectText(const std::string& keyFile, const std::string& plain, const char* prefix = kProtectedPrefix);
// The plain text of a protected form. A value without the prefix (an older file) comes back as it
// is; a protected form that does not open (another key, a damaged value) gives nothing.
std::optional<std::string> UnprotectText(const std::string& keyFile, const std::string& stored,
                                         const char* prefix = kProtectedPrefix);

}  // namespace ravelo::platform
