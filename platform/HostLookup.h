#pragma once
// Name resolution of a host text (a host name or a dotted IPv4 address) on a thread of its own,
// so that a window thread waits for it only as long as it wants: the answer is read when it is
// there, and a lookup that takes longer is left to end by itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ravelo::platform {

// True for a dotted IPv4 address or a host name (labels of letters, digits and '-', not starting
// or ending with '-', joined by dots, at most 253 characters); anything else (blanks, quotes,
// shell characters, empty text) is no host.
bool IsHostText(const std::string& text);

// The first IPv4 address (network byte order) of a host text, waiting for the system resolver as
// long as it takes; empty when it cannot be resolved or is no host.
std::optional<uint32_t> ResolveIPv4(const std::string& host);

class CHostLookup {
public:
    // Starts the lookup; a text that is no host fails at once.
    explicit CHostLookup(const std::string& host);
    bool IsDone() const;
    // The first IPv4 address (network byte order); empty while not done or when it failed.
    std::optional<uint32_t> GetAddress() const;

private:
    struct SState;
    std::shared_ptr<SState> m_state;
};

}  // namespace ravelo::platform
