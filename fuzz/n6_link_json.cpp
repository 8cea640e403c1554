// Messages of an N6 server as the N6 link reads them: any text, then every reader of the holder.
// A line that the track configuration keeps has its members; a geotrigger that reads is read the
// same way again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "server/connectors/N6LinkJson.h"

using namespace ravelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    N6LinkJson json;
    const Expected<uint32_t> id = json.GetMessageId(text);
    (void)json.ParseWelcome();
    (void)json.ParseAuthenticate();
    (void)json.ParseSubscribe();
    (void)json.IsPing();
    if (const Expected<std::vector<N6TrackLine>> lines = json.ParseTrackConfiguration(); lines)
        fuzz::Require(lines->size() <= size, "more lines than bytes");
    const Expected<N6GeoTrigger> trigger = json.ParseGeoTrigger();
    if (trigger) {
        const Expected<N6GeoTrigger> again = json.ParseGeoTrigger();
        fuzz::Require(again && again->time == trigger->time && again->id == trigger->id &&
                          again->geoline == trigger->geoline && again->name == trigger->name,
                      "a geotrigger reads differently the second time");
    }
    (void)id;
    // Whatever the user name, the authentication message stays one JSON object.
    const std::string message = "{\"msg\":1,\"u\":\"" + JsonStringContents(text) + "\"}";
    N6LinkJson proof;
    fuzz::Require(proof.GetMessageId(message).has_value(), "a user name breaks the authentication message");
    return 0;
}
