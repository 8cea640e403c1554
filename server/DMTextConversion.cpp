#include "server/DMTextConversion.h"

#include <atomic>
#include <utility>

#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

constexpr uint32_t kAnsiCodePage = 1252;
std::atomic<uint32_t> g_codePage{0};

}  // namespace

void SetConversionCodePage(uint32_t codePage) { g_codePage.store(codePage); }

uint32_t GetConversionCodePage() { return g_codePage.load(); }

void ConvertTextToUtf8(std::string& text)
{
    const uint32_t codePage = g_codePage.load();
    if (text.empty())
        return;
    // A code page the conversion does not know leaves the text as stored rather than empty.
    std::string converted = CodePageToUtf8(codePage == 0 ? kAnsiCodePage : codePage, text.c_str());
    if (!converted.empty())
        text = std::move(converted);
}

}  // namespace ravelo
