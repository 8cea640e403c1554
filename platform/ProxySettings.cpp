#include "platform/ProxySettings.h"

#include <cstdlib>

namespace ravelo::platform {

std::string HttpProxyOf(const std::string& text)
{
    const std::string key = "http=";
    const size_t at = text.find(key);
    if (text.size() <= 4 || at == std::string::npos)
        return text;
    const size_t start = at + key.size();
    const size_t end = text.find(';', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ReadProxyServer()
{
    for (const char* name : {"http_proxy", "HTTP_PROXY"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return HttpProxyOf(value);
    return {};
}

}  // namespace ravelo::platform
