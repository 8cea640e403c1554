#pragma once
// The system's DNS-SD client library ("libdns_sd.so.1", Avahi's compatibility layer), loaded by
// name when the SDK library is loaded; at unloading its entry points are forgotten, the file stays
// mapped. Entry points are looked up on first use. Without the library every call fails with
// kDNSServiceErr_Unknown, the socket look-up gives -1, the TXT count 0, and ending a reference does
// nothing.
//
// Threads: Load and Unload while no DNS-SD thread runs; the calls from the DNS-SD thread.

#include <dns_sd.h>

#include <cstdint>

namespace quelto::dnssd {

inline constexpr const char* kLibraryFile = "libdns_sd.so.1";

// Loads the file in place of the one loaded before; false when it cannot be loaded.
bool Load(const char* file);
void Unload();
bool IsLoaded();

DNSServiceErrorType Browse(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interface, const char* type,
                           const char* domain, DNSServiceBrowseReply callback, void* context);
DNSServiceErrorType Resolve(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interface, const char* name,
                            const char* type, const char* domain, DNSServiceResolveReply callback, void* context);
DNSServiceErrorType QueryRecord(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interface, const char* fullName,
                                uint16_t recordType, uint16_t recordClass, DNSServiceQueryRecordReply callback,
                                void* context);
int RefSockFD(DNSServiceRef ref);
DNSServiceErrorType ProcessResult(DNSServiceRef ref);
void RefDeallocate(DNSServiceRef ref);
uint16_t TXTRecordGetCount(uint16_t length, const void* record);
DNSServiceErrorType TXTRecordGetItemAtIndex(uint16_t length, const void* record, uint16_t index, uint16_t keySize,
                                            char* key, uint8_t* valueLength, const void** value);

}  // namespace quelto::dnssd
