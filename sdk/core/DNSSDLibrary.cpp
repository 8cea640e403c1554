#include "sdk/core/DNSSDLibrary.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/SharedLibrary.h"

namespace quelto::dnssd {

namespace {

// The entry points, in the order of the table below.
enum EEntry { BROWSE, RESOLVE, QUERY_RECORD, REF_SOCK_FD, PROCESS_RESULT, REF_DEALLOCATE, TXT_COUNT, TXT_ITEM, COUNT };
constexpr const char* kNames[COUNT] = {
    "DNSServiceBrowse",        "DNSServiceResolve",       "DNSServiceQueryRecord", "DNSServiceRefSockFD",
    "DNSServiceProcessResult", "DNSServiceRefDeallocate", "TXTRecordGetCount",     "TXTRecordGetItemAtIndex",
};

struct SLibrary {
    // At process exit the library stays mapped: unloading it would cut its own threads and
    // allocations (its D-Bus connection) loose from their owners.
    ~SLibrary()
    {
        for (auto& entry : entries)
            entry.store(nullptr);
        library.Keep();
    }
    SLibrary()
    {
        // Avahi's layer warns on stderr on first use unless told not to; an application's own
        // choice stays.
        setenv("AVAHI_COMPAT_NOWARN", "1", 0);
        Load(kLibraryFile);
    }
    void Load(const char* file)
    {
        Unload();
        library.Open(file);
    }
    void Unload()
    {
        for (auto& entry : entries)
            entry.store(nullptr);
        library.Close();
    }
    void* Entry(EEntry e)
    {
        void* address = entries[e].load(std::memory_order_acquire);
        if (address == nullptr && library.IsOpen()) {
            address = library.Symbol(kNames[e]);
            entries[e].store(address, std::memory_order_release);
        }
        return address;
    }

    ravelo::platform::CSharedLibrary library;
    std::atomic<void*> entries[COUNT] = {};
};

SLibrary& Library()
{
    static SLibrary library;
    return library;
}

// Loaded with the SDK library, not on the first call.
[[maybe_unused]] const bool g_loaded = (Library(), true);

// A call that opens a reference may be the process's first use of D-Bus, whose global locks are
// made on first use without a lock of their own; two SDK objects' threads opening at once raced
// there, so openings take turns.
std::mutex g_opening;

template <typename F>
F Get(EEntry e)
{
    return reinterpret_cast<F>(Library().Entry(e));
}

}  // namespace

bool Load(const char* file)
{
    Library().Load(file);
    return IsLoaded();
}

void Unload() { Library().Unload(); }

bool IsLoaded() { return Library().library.IsOpen(); }

DNSServiceErrorType Browse(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interface, const char* type,
                           const char* domain, DNSServiceBrowseReply callback, void* context)
{
    auto f = Get<decltype(&DNSServiceBrowse)>(BROWSE);
    const std::lock_guard opening(g_opening);
    return f != nullptr ? f(ref, flags, interface, type, domain, callback, context) : kDNSServiceErr_Unknown;
}

DNSServiceErrorType Resolve(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interface, const char* name,
                            const char* type, const char* domain, DNSServiceResolveReply callback, void* context)
{
    auto f = Get<decltype(&DNSServiceResolve)>(RESOLVE);
    const std::lock_guard opening(g_opening);
    return f != nullptr ? f(ref, flags, interface, name, type, domain, callback, context) : kDNSServiceErr_Unknown;
}

DNSServiceErrorType QueryRecord(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interface, const char* fullName,
                                uint16_t recordType, uint16_t recordClass, DNSServiceQueryRecordReply callback,
                                void* context)
{
    auto f = Get<decltype(&DNSServiceQueryRecord)>(QUERY_RECORD);
    const std::lock_guard opening(g_opening);
    return f != nullptr ? f(ref, flags, interface, fullName, recordType, recordClass, callback, context)
                        : kDNSServiceErr_Unknown;
}

int RefSockFD(DNSServiceRef ref)
{
    auto f = Get<decltype(&DNSServiceRefSockFD)>(REF_SOCK_FD);
    return f != nullptr ? f(ref) : -1;
}

DNSServiceErrorType ProcessResult(DNSServiceRef ref)
{
    auto f = Get<decltype(&DNSServiceProcessResult)>(PROCESS_RESULT);
    return f != nullptr ? f(ref) : kDNSServiceErr_Unknown;
}

void RefDeallocate(DNSServiceRef ref)
{
    auto f = Get<decltype(&DNSServiceRefDeallocate)>(REF_DEALLOCATE);
    if (f != nullptr)
        f(ref);
}

uint16_t TXTRecordGetCount(uint16_t length, const void* record)
{
    auto f = Get<decltype(&::TXTRecordGetCount)>(TXT_COUNT);
    return f != nullptr ? f(length, record) : 0;
}

DNSServiceErrorType TXTRecordGetItemAtIndex(uint16_t length, const void* record, uint16_t index, uint16_t keySize,
                                            char* key, uint8_t* valueLength, const void** value)
{
    auto f = Get<decltype(&::TXTRecordGetItemAtIndex)>(TXT_ITEM);
    return f != nullptr ? f(length, record, index, keySize, key, valueLength, value) : kDNSServiceErr_Unknown;
}

}  // namespace quelto::dnssd
