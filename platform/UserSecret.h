#pragma once
// Secrets of the user that the console keeps among shared settings (an online-service password,
// an upload account): sealed with AES-256-GCM under the user's own key, 32 random bytes in a file
// of mode 0600 in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config, then
// "Ravelo/user.key"), made on first use, and marked "protected:". Another user, or the same user
// on another PC, cannot open them.

#include <string>

namespace ravelo::platform {

inline constexpr const char* kUserSecretPrefix = "protected:";

// The user's key file; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string UserSecretKeyFile();
bool IsProtectedUserSecret(const std::string& stored);
// The protected form; empty when the user's key can neither be read nor made.
std::string ProtectUserSecret(const std::string& plain);
// The plain text. An unmarked value (stored in clear before) comes back as it is; a protected one
// that does not open under this user's key (another user's, a damaged value) reads as empty.
std::string UnprotectUserSecret(const std::string& stored);

}  // namespace ravelo::platform
