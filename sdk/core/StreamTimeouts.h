#pragma once
// How long each step of an appliance stream may take and how often lost streams are tried again.
// The defaults suit appliances on a site's network. The environment variable
// QUELTO_STREAM_TIMEOUTS changes them for the process, read once when they are first asked for:
// comma-separated "name=milliseconds" of hello, login, silence, verify and reconnect, any subset
// ("hello=1500,silence=3000").
//
// Threads: any; a mutex guards the values.

#include <cstdint>
#include <string>

namespace quelto {

struct SStreamTimeouts {
    int64_t hello = 10000000;      // µs from the socket's connect until the appliance's hello
    int64_t login = 10000000;      // µs from the login (or description request) until its answer
    int64_t silence = 30000000;    // µs of streaming without one whole message received
    int64_t verify = 5000000;      // µs a verification may take in all
    int64_t reconnect = 15000000;  // µs between the re-connect passes over lost streams
};

SStreamTimeouts GetStreamTimeouts();
void SetStreamTimeouts(const SStreamTimeouts& timeouts);
// The values the text gives over the base; names it does not know and values that are not
// positive numbers are left as they were.
SStreamTimeouts ParseStreamTimeouts(const std::string& text, SStreamTimeouts base);

}  // namespace quelto
