#pragma once
// Waiting on the window thread without freezing it: the thread goes on handling its events
// until the condition holds or the time is up.

#include <functional>
#include <optional>
#include <string>

namespace ravelo {

// True when done() held within timeoutMs.
bool WaitProcessingEvents(int timeoutMs, const std::function<bool()>& done);

// A host name or dotted address resolved off the window thread, waited for at most 3 seconds;
// the first IPv4 address (network byte order), or empty.
std::optional<uint32_t> ResolveHostWaiting(const std::string& host);

}  // namespace ravelo
