#pragma once
// The user's proxy server as the environment names it.

#include <string>

namespace ravelo::platform {

// http_proxy, else HTTP_PROXY; empty when neither is set. A text longer than 4 characters that
// contains "http=" (a per-protocol list) gives only what follows "http=" up to the next ';'.
// Reads the environment: call it from one thread at a time with no concurrent setenv.
std::string ReadProxyServer();

// The cut of a per-protocol list alone.
std::string HttpProxyOf(const std::string& text);

}  // namespace ravelo::platform
