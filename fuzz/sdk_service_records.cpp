// DNS-SD data from the network and the discovery thread: the 0x204 body the SDK object reads (the
// service form, written and read again must come back the same), and the same bytes as a TXT
// record through the system library's item reader, as the resolve and the TXT query hand it over.

#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/core/MDNSThread.h"

using namespace quelto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTTBuffer input;
    input.WriteBlock(data, size);
    input.Rewind();
    CAvailableService service;
    service.Serialize(input, true);
    CTTBuffer written;
    service.Serialize(written, false);
    written.Rewind();
    CAvailableService again;
    again.Serialize(written, true);
    ravelo::fuzz::Require(!written.IsReadFailed() && written.AtEnd(), "the service form reads back whole");
    ravelo::fuzz::Require(again.m_key == service.m_key && again.m_name == service.m_name &&
                              again.m_host == service.m_host && again.m_address == service.m_address &&
                              again.m_port == service.m_port && again.m_txt == service.m_txt,
                          "the service form reads back the same");

    static CMDNSThread thread(nullptr);
    CMDNSClient client(thread, "Timer (1)", "_quelto-eds._tcp.", "local.");
    const uint16_t length = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
    client.ReadTxtRecord(length, data);
    for (const auto& [key, value] : client.m_txt)
        ravelo::fuzz::Require(key.size() <= 15 && value.size() <= 255, "TXT items stay within their fields");
    return 0;
}
