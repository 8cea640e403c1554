/*
 * Checks that a text can be a host at all, then asks the system resolver for its IPv4 address,
 * either on the calling thread or on a detached one. The constructor and its thread share one
 * state object: the thread stores the address and then raises the done flag, and the caller polls
 * that flag before it reads. Nothing joins the thread, so a lookup can be destroyed while the
 * resolver still blocks.
 */
#include "platform/HostLookup.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/ThreadName.h"

namespace ravelo::platform {

struct CHostLookup::SState {
    std::atomic<bool> done{false};
    std::mutex mutex;  // guards address
    std::optional<uint32_t> address;
};

bool IsHostText(const std::string& text)
{
    if (text.empty() || text.size() > 253)
        return false;
    in_addr dotted{};
    if (::inet_pton(AF_INET, text.c_str(), &dotted) == 1)
        return true;
    size_t labelStart = 0;
    // Runs one step past the last character so that the end of the text closes the last label as a
    // dot would. An empty label is refused, so "a..b" and "a." are no hosts.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            const size_t length = i - labelStart;
            if (length == 0 || length > 63 || text[labelStart] == '-' || text[i - 1] == '-')
                return false;
            labelStart = i + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '-')
            return false;
    }
    return true;
}

std::optional<uint32_t> ResolveIPv4(const std::string& host)
{
    if (!IsHostText(host))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    std::optional<uint32_t> address;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result != nullptr)
        address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    if (result != nullptr)
        ::freeaddrinfo(result);
    return address;
}

CHostLookup::CHostLookup(const std::string& host) : m_state(std::make_shared<SState>())
{
    if (!IsHostText(host)) {
        m_state->done = true;
        return;
    }
    // The thread keeps the state alive: a lookup given up by its caller ends by itself.
    std::thread([state = m_state, host] {
        SetCurrentThreadName("host lookup");
        const std::optional<uint32_t> address = ResolveIPv4(host);
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->address = address;
        }
        // Raised only after the address is stored: a reader that sees the flag set takes an empty
        // address as a failed lookup.
        state->done = true;
    }).detach();
}

bool CHostLookup::IsDone() const { return m_state->done.load(); }

std::optional<uint32_t> CHostLookup::GetAddress() const
{
    if (!m_state->done.load())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->address;
}

}  // namespace ravelo::platform
