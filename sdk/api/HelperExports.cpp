// The helpers of the C interface that take no SDK object: conversions between the library's values
// and their display texts, and the console keys of sample programs. Any thread.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "QueltoSDK.h"
#include "platform/ConsoleKeys.h"
#include "platform/HostLookup.h"
#include "sdk/api/ExportFrame.h"
#include "sdk/appliance/TransponderText.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/TextHelpers.h"

using quelto::FormatBoundedArgs;
using quelto::Guarded;
using quelto::kNoTime;

namespace {

char* Empty(char* buf, uint32_t len) { return FormatBoundedArgs(buf, len, "%s", ""), buf; }

bool BrokenDownUTC(int64_t time, std::tm& parts)
{
    const std::time_t seconds = static_cast<std::time_t>(time / 1000000);
    return gmtime_r(&seconds, &parts) != nullptr;
}

}  // namespace

extern "C" {

ZEV_API char* zev_get_time_as_string(char* buf, uint32_t len, int64_t time, bool shortForm, uint32_t decimals)
{
    const std::string text = quelto::TimeAsString(time, shortForm, decimals <= 6 ? static_cast<int>(decimals) : 0);
    FormatBoundedArgs(buf, len, "%s", text.c_str());
    return buf;
}

ZEV_API char* zev_get_time_as_strfstring(char* buf, uint32_t len, int64_t time, const char* format)
{
    std::tm parts{};
    if (time == kNoTime || time == 0 || format == nullptr || buf == nullptr || len == 0 || !BrokenDownUTC(time, parts))
        return Empty(buf, len);
    if (std::strftime(buf, len, format, &parts) == 0)
        buf[0] = '\0';
    return buf;
}

ZEV_API char* zev_get_date_as_string(char* buf, uint32_t len, int64_t time)
{
    std::tm parts{};
    if (time == kNoTime || !BrokenDownUTC(time, parts))
        return Empty(buf, len);
    FormatBoundedArgs(buf, len, "%d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return buf;
}

ZEV_API char* zev_get_speed_as_string(char* buf, uint32_t len, int64_t duration, int64_t distance, double factor,
                                      uint32_t decimals)
{
    if (duration == kNoTime || duration == 0)
        return Empty(buf, len);
    const int shown = decimals <= 5 ? static_cast<int>(decimals) : 6;
    int64_t scale = 1;
    for (int d = 0; d < shown; ++d)
        scale *= 10;
    const double scaled = std::trunc(static_cast<double>(distance) * factor);
    // Outside the 64-bit range the product has no integer form: no speed is shown.
    if (!(std::fabs(scaled) < 9.2e18))
        return Empty(buf, len);
    const __int128 steps = static_cast<__int128>(static_cast<int64_t>(scaled)) * scale / duration;
    FormatBoundedArgs(buf, len, "%0.*f", shown, static_cast<double>(steps) / static_cast<double>(scale));
    return buf;
}

ZEV_API char* zev_double_to_string(char* buf, uint32_t len, double value)
{
    char text[16];
    if (value >= -0.0001 && value <= 0.0001)
        FormatBoundedArgs(text, sizeof text, "0");
    else if (value > 0)
        FormatBoundedArgs(text, sizeof text, "%g", value);
    else
        FormatBoundedArgs(text, sizeof text, "-%g", -value);
    FormatBoundedArgs(buf, len, "%s", text);
    return buf;
}

ZEV_API double zev_string_to_double(const char* text) { return text == nullptr ? 0.0 : std::atof(text); }

ZEV_API char* zev_ipaddress_to_string(char* buf, uint32_t len, uint32_t address)
{
    const auto* octets = reinterpret_cast<const uint8_t*>(&address);
    FormatBoundedArgs(buf, len, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    return buf;
}

ZEV_API uint32_t zev_string_to_ipaddress(const char* text)
{
    if (text == nullptr)
        return 0;
    return Guarded("zev_string_to_ipaddress", 0u, [&] { return ravelo::platform::ResolveIPv4(text).value_or(0u); });
}

ZEV_API char* zev_mac_to_string(char* buf, uint32_t len, uint64_t address, bool separators)
{
    unsigned b[6];
    for (int i = 0; i < 6; ++i)
        b[i] = static_cast<unsigned>((address >> (8 * (5 - i))) & 0xFF);
    if (separators)
        FormatBoundedArgs(buf, len, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    else
        FormatBoundedArgs(buf, len, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return buf;
}

// Unlike the other conversions, a text that does not fit is cut.
ZEV_API char* zev_int64_to_string(char* buf, uint32_t len, int64_t value)
{
    if (buf == nullptr || len == 0)
        return buf;
    char text[24];
    FormatBoundedArgs(text, sizeof text, "%lld", static_cast<long long>(value));
    const size_t n = std::min<size_t>(std::strlen(text), len - 1);
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return buf;
}

ZEV_API int64_t zev_string_to_int64(const char* text) { return text == nullptr ? 0 : std::atoll(text); }

ZEV_API char* zev_version_to_string(char* buf, uint32_t len, uint32_t version, bool withBuild)
{
    if (withBuild)
        FormatBoundedArgs(buf, len, "%u.%u.%u", version >> 24, (version >> 16) & 0xFF, version & 0xFFFF);
    else
        FormatBoundedArgs(buf, len, "%u.%u", version >> 24, (version >> 16) & 0xFF);
    return buf;
}

ZEV_API uint32_t zev_string_to_transponder(const char* text, uint32_t type)
{
    return quelto::StringToTransponder(text, type);
}

ZEV_API char* zev_transponder_to_string(char* buf, uint32_t len, uint32_t id, uint32_t type)
{
    return quelto::TransponderToString(buf, len, id, type);
}

ZEV_API char* zev_transponder_type_to_string(char* buf, uint32_t len, uint32_t type)
{
    return quelto::TransponderTypeToString(buf, len, type);
}

ZEV_API uint32_t zev_string_to_looptrigger(const char* text) { return quelto::StringToLoopTrigger(text); }

ZEV_API char* zev_looptrigger_to_string(char* buf, uint32_t len, uint32_t id)
{
    return quelto::LoopTriggerToString(buf, len, id);
}

ZEV_API int zev_kbhit(void) { return ravelo::platform::ConsoleKeyWaiting(); }

ZEV_API int zev_getch(void) { return ravelo::platform::ConsoleReadKey(); }

}  // extern "C"
