#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelo::platform {

// One IPv4 interface with its hardware address (from getifaddrs). Addresses in network byte order.
struct NetworkInterface {
    std::string name;
    uint32_t address = 0;
    uint32_t netmask = 0;
    bool up = false;
    bool loopback = false;
    std::array<uint8_t, 8> hardware{};
    size_t hardwareLength = 0;
};

// The IPv4 interfaces in the system's order; false with error set when they cannot be listed.
bool ListInterfaces(std::vector<NetworkInterface>& interfaces, std::string& error);

// The interface whose address is the host's address; else the first that is up and not loopback;
// else the first loopback interface; null when the list is empty. A loopback host address (as
// /etc/hosts often gives the host name) counts as no host address.
const NetworkInterface* ChooseInterface(const std::vector<NetworkInterface>& interfaces,
                                        std::optional<uint32_t> hostAddress);

// The interface whose hardware address names this computer: the chosen one when it has a non-zero
// hardware address, else the first up, non-loopback interface that has one, else any that has one.
const NetworkInterface* ChooseHardwareInterface(const std::vector<NetworkInterface>& interfaces,
                                                const NetworkInterface* chosen);

// The computer id of a hardware address: byte i in bits 8i to 8i+7, at most 8 bytes.
uint64_t ComputerIdFromHardware(const uint8_t* bytes, size_t length);

// The host name alone (gethostname), without asking the name service; empty when unknown.
std::string LocalHostName();

// The host name, and the canonical name and first IPv4 address (network order) from the name
// service; canonical name and address are left alone when the name does not resolve.
bool ReadHostNames(std::string& hostName, std::string& fullHostName, std::optional<uint32_t>& address,
                   std::string& error);

// Netmask for an address that is not itself an interface address: that of the interface whose
// network holds it; 255.255.255.255 when none does.
uint32_t NetmaskForAddress(const std::vector<NetworkInterface>& interfaces, uint32_t address);

}  // namespace ravelo::platform
