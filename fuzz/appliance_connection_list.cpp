// The election list another server left in the appliance's setup, as module 3 reads it: any text
// within the 1,024-byte buffer it is read into. Whatever reads is written back in id order and
// reads again as the same entries.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "server/connectors/KORConnector.h"

using namespace ravelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The buffer holds at most 1,023 bytes and its terminator; a zero byte ends the text.
    const std::string given(reinterpret_cast<const char*>(data), size < 1023 ? size : 1023);
    const std::string text = given.substr(0, given.find('\0'));
    const auto entries = CKORConnector::ReadConnectionList(text);
    fuzz::Require(entries.size() <= text.size(), "more entries than bytes");
    for (const auto& [id, entry] : entries)
        fuzz::Require(!id.empty(), "an entry without id");
    const std::string written = CKORConnector::WriteConnectionList(entries);
    const auto again = CKORConnector::ReadConnectionList(written);
    fuzz::Require(again.size() == entries.size(), "the written list reads other entries");
    for (const auto& [id, entry] : entries) {
        const auto found = again.find(id);
        fuzz::Require(found != again.end() && found->second.first == entry.first && found->second.last == entry.last,
                      "an entry reads differently once written");
    }
    return 0;
}
