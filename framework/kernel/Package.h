#pragma once
// The process environment: what the running program is (product, versions, program type), where it
// runs (host, user, addresses, computer id, folders), the names and ports derived from that, and the
// clock every part of the system reads. Each program creates one CProductPackage first thing at
// start and keeps it in g_pPackage for its whole life.
//
// The environment variables that tests use to run several "computers" on one machine (computer id,
// IPv4 address, prefix of the named objects, port bases, data and runtime folders) are listed in
// platform/Overrides.h.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SharedTimeBase.h"

namespace ravelo {

// Time precision of every time display. Passing times are cut to a multiple of TimeResolution
// (microseconds); TimeDecimals are the decimals of the shown times (index 0) and of the few
// displays that take a second, third or fourth precision. 100000 and 1 until
// CPackage::ApplyTimePrecision runs.
extern std::atomic<int64_t> TimeResolution;
extern std::atomic<int> TimeDecimals[4];

// Threads: made and filled on the program's main thread before any other thread
// starts; afterwards the getters are safe from any thread, and only the time base
// (GetCurrentTime, SetTimeBase) and the atomic flags change.
class CPackage {
public:
    // Kinds of the folder map.
    enum FolderKind : uint8_t {
        kFolderProgram = 0,     // folder of the program file
        kFolderSharedData = 1,  // settings, logs and data of all programs of the product
        kFolderDocuments = 2,   // the user's documents
    };

    // Program types.
    static constexpr uint32_t kProgramServer = 0;
    static constexpr uint32_t kProgramSecondServer = 1;
    static constexpr uint32_t kProgramConsole = 3;

    // Reads the process id, the zone bias, the user name and the folders; creates the shared data
    // folder when it is missing.
    CPackage();
    virtual ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    // Creates or opens the shared time base; false when that fails (the program then ends its
    // start-up).
    virtual bool Init();

    // Reads host names, the interface address and netmask and the computer id; false on failure.
    bool InitNetwork();

    // Copy of the folder of a kind (ends with '/'); empty for a kind without a folder.
    std::string GetFolder(uint8_t kind) const;

    // 51650 + 4 x instance + program type; instance 255 stands for the own product id.
    uint16_t GetPort(uint32_t programType, uint32_t instance = 255) const;
    // 52650 + product id.
    uint16_t GetTimeServerPort() const;

    std::string GetServerFileName() const;                            // "RaveloServer.exe"
    std::string GetConsoleFileName() const;                           // "RaveloConsole.exe"
    std::string GetMutexName() const;                                 // "ZTL_Ravelo_MUTEX"
    std::string GetProgramSemaphoreName(uint32_t programType) const;  // "ZTL_Ravelo_PROGRAM0"
    std::string GetTimeBaseMemoryName() const;                        // "ZTLTimeMemory16"
    std::string GetTimeBaseMutexName() const;                         // "ZTLTimeMutex16"

    // Dotted-decimal texts of the address and the netmask.
    std::string GetIpAddressText() const;
    std::string GetNetmaskText() const;

    // The monotonic counter in microseconds.
    static int64_t GetSteadyMicroseconds();

    // Local time in microseconds since 1970-01-01: the steady counter plus the shared offset minus
    // the shared zone bias. The shared block is read at most once per 10 seconds; in between this
    // only reads the cached copy and takes no lock. Safe from any thread.
    int64_t GetCurrentTime();

    // Writes the shared time base (steady time + offset = UTC microseconds; UTC = local + bias) when
    // its lock is obtained within 100 ms; otherwise does nothing. This process takes the new values
    // at once.
    void SetTimeBase(int64_t offset, int64_t bias);

    // The cached zone bias in microseconds (UTC = local time + bias).
    int64_t GetTimeZoneBias() const;

    // TimeResolution and TimeDecimals from the KOR-connection flag: 100 us and 4 decimals when it is
    // set, 1000 us and 3 decimals otherwise.
    void ApplyTimePrecision();

    void SetKORConnectionEnabled(bool enabled) { m_korConnection.store(enabled); }
    bool IsKORConnectionEnabled() const { return m_korConnection.load(); }

    uint8_t GetProductId() const { return m_productId; }
    uint32_t GetProductVersion() const { return m_productVersion; }
    uint64_t GetBuildNumber() const { return m_buildNumber; }
    uint32_t GetProtocolVersion() const { return m_protocolVersion; }
    const std::string& GetCompanyName() const { return m_companyName; }
    const std::string& GetProductName() const { return m_productName; }
    const std::string& GetFileNameSuffix() const { return m_fileNameSuffix; }
    const std::string& GetApplicationName() const { return m_applicationName; }
    const std::string& GetVersionText() const { return m_versionText; }
    const std::string& GetReleaseName() const { return m_releaseName; }
    uint32_t GetProgramType() const { return m_programType; }
    void SetProgramType(uint32_t type) { m_programType = type; }
    uint32_t GetProcessId() const { return m_processId; }
    uint32_t GetRemoteServer() const { return m_remoteServer.load(); }
    void SetRemoteServer(uint32_t remote) { m_remoteServer.store(remote); }
    const std::string& GetHostName() const { return m_hostName; }
    const std::string& GetFullHostName() const { return m_fullHostName; }
    const std::string& GetUserName() const { return m_userName; }
    uint32_t GetIpAddress() const { return m_ipAddress; }  // network byte order
    uint32_t GetNetmask() const { return m_netmask; }      // network byte order
    uint64_t GetComputerId() const { return m_computerId; }
    // The IPv4 addresses of the network interfaces at start, in the system's
    // order, network byte order.
    std::vector<uint32_t> GetAddressList() const { return m_addressList; }
    // An address that reaches this computer: its own address or a loopback
    // address. When RAVELO_IPV4 (platform/Overrides.h) gives this computer a
    // loopback address, only that one is its own and the rest of 127.0.0.0/8
    // stands for other computers. Network byte order.
    bool IsOwnAddress(uint32_t address) const;

protected:
    uint8_t m_productId = 0;
    uint32_t m_productVersion = 0;
    uint64_t m_buildNumber = 0;
    uint32_t m_protocolVersion = 0;
    std::string m_companyName;
    std::string m_productName;
    std::string m_fileNameSuffix;
    std::string m_applicationName;
    std::string m_versionText;
    std::string m_releaseName;
    std::map<uint8_t, std::string> m_folders;
    uint32_t m_programType = kProgramConsole;
    uint32_t m_processId = 0;
    std::atomic<uint32_t> m_remoteServer{0};
    std::string m_hostName;
    std::string m_fullHostName;
    std::string m_userName = "unknown";
    uint32_t m_ipAddress;
    uint32_t m_netmask;
    uint64_t m_computerId = 0;
    std::vector<uint32_t> m_addressList;
    bool m_ownLoopbackOnly = false;

private:
    void StoreCachedTimeBase(int64_t offset, int64_t bias);
    void LoadCachedTimeBase(int64_t& offset, int64_t& bias) const;

    static constexpr int64_t kNeverRead = INT64_MIN;

    platform::CSharedTimeBase m_timeBase;
    // Monotonic time of the last refresh; the thread that moves it on refreshes.
    std::atomic<int64_t> m_lastTimeBaseRead{kNeverRead};
    // The cached copy, a sequence lock: readers retry while m_cacheSequence is odd or changed.
    std::atomic<uint32_t> m_cacheSequence{0};
    std::atomic<int64_t> m_cachedOffset{0};
    std::atomic<int64_t> m_cachedBias{0};
    std::mutex m_cacheWriters;
    std::atomic<bool> m_korConnection{false};
    uint32_t m_kernelPortBase = 51650;
    uint32_t m_timePortBase = 52650;
};

// The process's package; set by the program right after it creates it, cleared when it is destroyed.
extern CPackage* g_pPackage;

// This program's kernel id (its process id) and its computer id, as its messages carry them; 0
// while there is no package.
uint32_t OwnKernelId();
int64_t OwnComputerId();

}  // namespace ravelo
