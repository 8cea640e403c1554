/*
 * Collects the IPv4 interfaces and host names of this computer and derives from them which
 * interface, hardware address, computer id and netmask stand for it. The listing comes first,
 * since the choosing functions and the netmask search work on its vector without asking the system
 * again. The chosen pointers point into that vector, so it must outlive them and must not be
 * changed while they are in use.
 */
#include "platform/NetworkIdentity.h"

#include "platform/Overrides.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravelo::platform {

namespace {

bool IsLoopbackAddress(uint32_t networkOrder) { return (ntohl(networkOrder) >> 24) == 127; }

bool HasHardware(const NetworkInterface& itf)
{
    for (size_t i = 0; i < itf.hardwareLength; ++i)
        if (itf.hardware[i] != 0)
            return true;
    return false;
}

}  // namespace

bool ListInterfaces(std::vector<NetworkInterface>& interfaces, std::string& error)
{
    interfaces.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        error = std::string("getifaddrs failed: ") + std::strerror(errno);
        return false;
    }
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An entry without an address has a null pointer here, so that test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        NetworkInterface itf;
        itf.name = entry->ifa_name;
        itf.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        if (entry->ifa_netmask != nullptr)
            itf.netmask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
        itf.up = (entry->ifa_flags & IFF_UP) != 0;
        itf.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        interfaces.push_back(itf);
    }
    // Hardware addresses come as separate packet entries of the same interface name.
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // No stop at the first match: an interface with several IPv4 addresses has several
        // elements of the same name, and each gets the hardware address.
        for (NetworkInterface& itf : interfaces) {
            if (itf.name != entry->ifa_name)
                continue;
            // Cut to the eight bytes the array holds, so that the copy cannot run past it.
            itf.hardwareLength = std::min<size_t>(link->sll_halen, itf.hardware.size());
            std::memcpy(itf.hardware.data(), link->sll_addr, itf.hardwareLength);
        }
    }
    ::freeifaddrs(list);
    return true;
}

const NetworkInterface* ChooseInterface(const std::vector<NetworkInterface>& interfaces,
                                        std::optional<uint32_t> hostAddress)
{
    if (hostAddress && !IsLoopbackAddress(*hostAddress)) {
        for (const NetworkInterface& itf : interfaces)
            if (itf.address == *hostAddress)
                return &itf;
    }
    for (const NetworkInterface& itf : interfaces)
        if (itf.up && !itf.loopback)
            return &itf;
    for (const NetworkInterface& itf : interfaces)
        if (itf.loopback)
            return &itf;
    // Reached with a non-empty list only when no interface is loopback and none is up.
    return interfaces.empty() ? nullptr : &interfaces.front();
}

const NetworkInterface* ChooseHardwareInterface(const std::vector<NetworkInterface>& interfaces,
                                                const NetworkInterface* chosen)
{
    if (chosen != nullptr && HasHardware(*chosen))
        return chosen;
    for (const NetworkInterface& itf : interfaces)
        if (itf.up && !itf.loopback && HasHardware(itf))
            return &itf;
    for (const NetworkInterface& itf : interfaces)
        if (HasHardware(itf))
            return &itf;
    return nullptr;
}

uint64_t ComputerIdFromHardware(const uint8_t* bytes, size_t length)
{
    uint64_t id = 0;
    // The cast comes before the shift because bytes 4 to 7 move by 32 bits or more, too far for an
    // int. The six bytes 02 00 00 00 00 01 give 0x010000000002; length 0 gives 0.
    for (size_t i = 0; i < length && i < 8; ++i)
        id |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return id;
}

std::string LocalHostName()
{
    // Zero-filled and passed one byte short, so the text is terminated even if the name is cut.
    char name[261] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

bool ReadHostNames(std::string& hostName, std::string& fullHostName, std::optional<uint32_t>& address,
                   std::string& error)
{
    char name[261] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        error = std::string("gethostname failed: ") + std::strerror(errno);
        return false;
    }
    hostName = name;
    if (const std::optional<std::string> overridden = EnvironmentValue(kEnvHostName)) {
        // strncpy fills the rest with zeros, so nothing of a longer system name remains, and the
        // last byte stays zero. The lookup below then asks for the overriding name.
        std::strncpy(name, overridden->c_str(), sizeof name - 1);
        hostName = name;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &result) == 0 && result != nullptr) {
        if (result->ai_canonname != nullptr)
            fullHostName = result->ai_canonname;
        address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
        ::freeaddrinfo(result);
    }
    // Success means only that the host name is known. A caller that must tell whether it resolved
    // has to pass in an empty address.
    return true;
}

uint32_t NetmaskForAddress(const std::vector<NetworkInterface>& interfaces, uint32_t address)
{
    for (const NetworkInterface& itf : interfaces)
        if (itf.netmask != 0 && (itf.address & itf.netmask) == (address & itf.netmask))
            return itf.netmask;
    return 0xFFFFFFFFu;
}

}  // namespace ravelo::platform
