/*
 * Gathers what one process knows about itself (ids, folders, address, ports, names of shared
 * objects) and gives it a clock that it shares with other processes. The constructor sets
 * fallbacks that need no network, Init opens the shared time block, and InitNetwork replaces the
 * loopback address and applies the environment overrides last so that they win. GetCurrentTime
 * corrects the steady clock by a cached offset and bias. That cache is refreshed from the shared
 * block at intervals and read without a lock through a sequence counter, so that threads get a
 * matching pair.
 */
#include "framework/kernel/Package.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include <arpa/inet.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/TextConversion.h"
#include "platform/Folders.h"
#include "platform/NetworkIdentity.h"
#include "platform/Overrides.h"
#include "platform/ProcessInfo.h"
#include "platform/Socket.h"
#include "platform/SteadyClock.h"
#include "platform/SystemClock.h"

namespace ravelo {

// Kept in step with TimeDecimals: the resolution is 10 to the power of (6 - decimals), so 100000
// goes with 1 decimal, 1000 with 3 and 100 with 4.
std::atomic<int64_t> TimeResolution{100000};
std::atomic<int> TimeDecimals[4] = {1, 1, 1, 1};

CPackage* g_pPackage = nullptr;

// Yields 0 while no package is registered, so an early caller gets a defined value instead of a
// null access.
uint32_t OwnKernelId() { return g_pPackage != nullptr ? g_pPackage->GetProcessId() : 0; }

int64_t OwnComputerId() { return g_pPackage != nullptr ? static_cast<int64_t>(g_pPackage->GetComputerId()) : 0; }

namespace {

// Folder below the user's data folder that holds the shared data of every program of the product.
constexpr const char* kSharedDataFolderName = "Ravelo";

constexpr int64_t kTimeBaseRefresh = 10000000;  // us
constexpr std::chrono::milliseconds kTimeBaseWait{100};

// A whole text as an unsigned number: decimal, or hexadecimal with 0x.
std::optional<uint64_t> ParseUnsigned(const std::string& text)
{
    int base = 10;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The length test leaves a bare "0x" to the decimal branch, where parsing stops at the x and
    // the text is refused. "0x1F" gives 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    uint64_t value = 0;
    const auto result = std::from_chars(begin, end, value, base);
    // Both tests are needed: the error code catches empty text and values beyond 64 bits, the end
    // pointer catches trailing characters as in "12ab".
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// A port base from its override, so that base + largest offset stays a port number.
uint32_t PortBase(const char* name, uint32_t standard, uint32_t largestOffset)
{
    const auto text = platform::EnvironmentValue(name);
    if (!text)
        return standard;
    const auto value = ParseUnsigned(*text);
    // With the kernel ports' largest offset of 1023, a base of 64512 just fits (64512 + 1023 =
    // 65535), while 64513 falls back to the standard base.
    if (!value || *value == 0 || *value + largestOffset > 65535) {
        DebugPrint("Ignoring invalid %s \"%s\"\r\n", name, text->c_str());
        return standard;
    }
    return static_cast<uint32_t>(*value);
}

// "a.b.c.d" or "a.b.c.d/len"; netmask 0 when no length is given.
bool ParseIpv4Override(const std::string& text, uint32_t& address, std::optional<uint32_t>& netmask)
{
    const size_t slash = text.find('/');
    const std::string dotted = text.substr(0, slash);
    in_addr parsed{};
    if (::inet_pton(AF_INET, dotted.c_str(), &parsed) != 1)
        return false;
    address = parsed.s_addr;
    // An empty netmask means that no length was given, which the caller must tell apart from "/0":
    // only then does it derive the mask from the interfaces.
    netmask.reset();
    if (slash != std::string::npos) {
        const auto length = ParseUnsigned(text.substr(slash + 1));
        if (!length || *length > 32 || text.compare(slash + 1, 2, "0x") == 0)
            return false;
        netmask = *length == 0 ? 0u : htonl(0xFFFFFFFFu << (32 - *length));
    }
    return true;
}

std::string IpText(uint32_t address)
{
    char text[32];
    return FormatIpAddress(text, sizeof text, address);
}

}  // namespace

CPackage::CPackage() : m_ipAddress(htonl(0x7F000001u)), m_netmask(htonl(0xFF000000u))
{
    m_processId = platform::CurrentProcessId();
    const int64_t bias = platform::LocalZoneBiasMicroseconds();
    // Lets GetTimeZoneBias answer before the shared block is open; Init relies on this when it
    // passes the bias to Open. A plain store is enough, as no other thread can know the object
    // yet.
    m_cachedBias.store(bias);
    const std::string user = platform::CurrentUserName();
    if (!user.empty())
        m_userName = user;

    const std::string program = platform::ProgramFolder();
    // Every folder starts as the program folder, so a lookup that fails below still leaves a
    // usable path.
    m_folders[kFolderProgram] = program;
    m_folders[kFolderSharedData] = program;
    m_folders[kFolderDocuments] = program;
    const std::string documents = platform::DocumentsFolder();
    if (!documents.empty())
        m_folders[kFolderDocuments] = documents;
    std::string data;
    std::string error;
    if (platform::SharedDataFolder(kSharedDataFolderName, data, error))
        m_folders[kFolderSharedData] = data;
    else
        DebugPrint("Failed to create the shared data folder: %s\r\n", error.c_str());

    m_kernelPortBase = PortBase(platform::kEnvKernelPortBase, 51650, 4 * 255 + 3);
    m_timePortBase = PortBase(platform::kEnvTimePortBase, 52650, 255);
}

CPackage::~CPackage()
{
    m_timeBase.Close();
    // Only the registered package clears the global pointer; destroying another instance leaves it
    // alone.
    if (g_pPackage == this)
        g_pPackage = nullptr;
}

bool CPackage::Init()
{
    // A block that nobody has set yet starts from the wall clock, not from zero.
    const int64_t offset = platform::UtcMicroseconds() - GetSteadyMicroseconds();
    std::string error;
    if (!m_timeBase.Open(GetTimeBaseMemoryName(), GetTimeBaseMutexName(), offset, GetTimeZoneBias(), error)) {
        DebugPrint("Failed to open the shared time base: %s\r\n", error.c_str());
        return false;
    }
    // Makes the next GetCurrentTime read the shared block at once, so values already set by
    // another process replace the local ones.
    m_lastTimeBaseRead.store(kNeverRead);
    return true;
}

bool CPackage::InitNetwork()
{
    std::string error;
    std::optional<uint32_t> hostAddress;
    if (!platform::ReadHostNames(m_hostName, m_fullHostName, hostAddress, error)) {
        DebugPrint("Failed to read the host name: %s\r\n", error.c_str());
        return false;
    }
    if (m_fullHostName.empty())
        m_fullHostName = m_hostName;

    std::vector<platform::NetworkInterface> interfaces;
    if (!platform::ListInterfaces(interfaces, error)) {
        DebugPrint("Failed to list the network interfaces, Error: %d\r\n", errno);
        return false;
    }
    m_addressList.clear();
    for (const platform::NetworkInterface& i : interfaces)
        m_addressList.push_back(i.address);
    // The host address found with the names guides the choice. Without a chosen interface the
    // loopback address and mask from the constructor stay in force.
    const platform::NetworkInterface* chosen = platform::ChooseInterface(interfaces, hostAddress);
    if (chosen != nullptr) {
        m_ipAddress = chosen->address;
        m_netmask = chosen->netmask;
    }
    const platform::NetworkInterface* hardware = platform::ChooseHardwareInterface(interfaces, chosen);
    if (hardware != nullptr) {
        m_computerId = platform::ComputerIdFromHardware(hardware->hardware.data(), hardware->hardwareLength);
    } else {
        DebugPrint("Error: unable to get the MAC address (using test format).\r\n");
        m_computerId = 0x03020100;
    }

    // Unlike a bad port base, which falls back to the standard one, a malformed address or
    // computer id makes the whole initialisation fail.
    if (const auto text = platform::EnvironmentValue(platform::kEnvIpv4)) {
        uint32_t address = 0;
        std::optional<uint32_t> netmask;
        if (!ParseIpv4Override(*text, address, netmask)) {
            DebugPrint("Invalid %s \"%s\"\r\n", platform::kEnvIpv4, text->c_str());
            return false;
        }
        m_ipAddress = address;
        m_netmask = netmask ? *netmask : platform::NetmaskForAddress(interfaces, address);
        m_ownLoopbackOnly = platform::IsLoopbackAddress(address);
    }
    if (const auto text = platform::EnvironmentValue(platform::kEnvComputerId)) {
        const auto id = ParseUnsigned(*text);
        if (!id) {
            DebugPrint("Invalid %s \"%s\"\r\n", platform::kEnvComputerId, text->c_str());
            return false;
        }
        m_computerId = *id;
    }
    return true;
}

bool CPackage::IsOwnAddress(uint32_t address) const
{
    if (address == m_ipAddress)
        return true;
    return platform::IsLoopbackAddress(address) && !m_ownLoopbackOnly;
}

std::string CPackage::GetFolder(uint8_t kind) const
{
    const auto it = m_folders.find(kind);
    return it == m_folders.end() ? std::string() : it->second;
}

uint16_t CPackage::GetPort(uint32_t programType, uint32_t instance) const
{
    // 255 stands for the program's own product id. With the standard base, instance 2 and program
    // type 3 give 51650 + 8 + 3 = 51661; the factor 4 keeps types 0 to 3 of neighbouring instances
    // apart.
    if (instance == 255)
        instance = m_productId;
    return static_cast<uint16_t>(m_kernelPortBase + 4 * instance + programType);
}

uint16_t CPackage::GetTimeServerPort() const { return static_cast<uint16_t>(m_timePortBase + m_productId); }

std::string CPackage::GetServerFileName() const { return m_productName + m_fileNameSuffix + "Server.exe"; }

std::string CPackage::GetConsoleFileName() const { return m_productName + m_fileNameSuffix + "Console.exe"; }

std::string CPackage::GetMutexName() const { return "ZTL_" + m_productName + "_MUTEX"; }

std::string CPackage::GetProgramSemaphoreName(uint32_t programType) const
{
    // The signed cast is part of the name: a type of 0xFFFFFFFF ends in "-1". Programs that share
    // the semaphore must format it alike.
    return "ZTL_" + m_productName + "_PROGRAM" + std::to_string(static_cast<int32_t>(programType));
}

std::string CPackage::GetTimeBaseMemoryName() const
{
    char text[32];
    // The id is written in upper-case hexadecimal, so product 26 uses "ZTLTimeMemory1A".
    std::snprintf(text, sizeof text, "ZTLTimeMemory%X", static_cast<unsigned>(m_productId));
    return text;
}

std::string CPackage::GetTimeBaseMutexName() const
{
    char text[32];
    std::snprintf(text, sizeof text, "ZTLTimeMutex%X", static_cast<unsigned>(m_productId));
    return text;
}

std::string CPackage::GetIpAddressText() const { return IpText(m_ipAddress); }

std::string CPackage::GetNetmaskText() const { return IpText(m_netmask); }

int64_t CPackage::GetSteadyMicroseconds() { return platform::SteadyMicroseconds(); }

int64_t CPackage::GetCurrentTime()
{
    const int64_t now = GetSteadyMicroseconds();
    if (m_timeBase.IsOpen()) {
        // The never-read mark is tested first so that it does not enter the subtraction. Of
        // several threads that find the refresh due, one wins the exchange and the others go on
        // with the cached pair. The time is moved before the read, so a failed read is not tried
        // again until the next interval has passed.
        int64_t last = m_lastTimeBaseRead.load();
        // Only the thread that moves the refresh time on reads the shared block.
        if ((last == kNeverRead || now - last > kTimeBaseRefresh) &&
            m_lastTimeBaseRead.compare_exchange_strong(last, now)) {
            int64_t offset = 0;
            int64_t bias = 0;
            if (m_timeBase.Read(offset, bias, kTimeBaseWait))
                StoreCachedTimeBase(offset, bias);
        }
    }
    int64_t offset = 0;
    int64_t bias = 0;
    LoadCachedTimeBase(offset, bias);
    return now + offset - bias;
}

void CPackage::SetTimeBase(int64_t offset, int64_t bias)
{
    if (!m_timeBase.IsOpen())
        return;
    // If the write fails, the cache keeps its old pair, so this process does not move to a time
    // that the others cannot see.
    if (m_timeBase.Write(offset, bias, kTimeBaseWait)) {
        // The writer knows the new values; no need to wait for the next refresh.
        StoreCachedTimeBase(offset, bias);
        m_lastTimeBaseRead.store(GetSteadyMicroseconds());
    }
}

int64_t CPackage::GetTimeZoneBias() const
{
    int64_t offset = 0;
    int64_t bias = 0;
    LoadCachedTimeBase(offset, bias);
    return bias;
}

void CPackage::ApplyTimePrecision()
{
    const bool kor = IsKORConnectionEnabled();
    TimeResolution.store(kor ? 100 : 1000);
    for (auto& decimals : TimeDecimals)
        decimals.store(kor ? 4 : 3);
}

void CPackage::StoreCachedTimeBase(int64_t offset, int64_t bias)
{
    // Writers must take turns: two at once could leave the counter even while values are still
    // changing.
    std::lock_guard<std::mutex> guard(m_cacheWriters);
    const uint32_t sequence = m_cacheSequence.load(std::memory_order_relaxed);
    // An odd counter marks a write under way, for example 4, then 5 during the stores, then 6. The
    // release fence keeps the odd mark visible ahead of the new values, and the final release
    // store publishes them.
    m_cacheSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_cachedOffset.store(offset, std::memory_order_relaxed);
    m_cachedBias.store(bias, std::memory_order_relaxed);
    m_cacheSequence.store(sequence + 2, std::memory_order_release);
}

void CPackage::LoadCachedTimeBase(int64_t& offset, int64_t& bias) const
{
    for (;;) {
        const uint32_t before = m_cacheSequence.load(std::memory_order_acquire);
        offset = m_cachedOffset.load(std::memory_order_relaxed);
        bias = m_cachedBias.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const uint32_t after = m_cacheSequence.load(std::memory_order_relaxed);
        // A changed counter means that a write came between the two loads, an odd one that it is
        // still going on. Either way offset and bias may come from different writes, so both are
        // read again.
        if (before == after && (before & 1) == 0)
            return;
    }
}

}  // namespace ravelo
