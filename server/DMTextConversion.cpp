#include "server/DMTextConversion.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "framework/kernel/CodePages.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "server/DMOwner.h"

namespace ravelo {

namespace {

constexpr size_t kConversionLogLength = 255;
std::atomic<uint32_t> g_codePage{0};
thread_local CConversionLogOnce* t_logOnce = nullptr;

}  // namespace

void SetConversionCodePage(uint32_t codePage) { g_codePage.store(codePage); }

uint32_t GetConversionCodePage() { return g_codePage.load(); }

void ConvertTextToUtf8(std::string& text)
{
    const uint32_t codePage = g_codePage.load();
    if (text.empty())
        return;
    // The whole stored length, zero bytes included. A code page the conversion does not know
    // (a restore may name any) reads as the ANSI page: no text under a 5.x version is left in
    // bytes that are not UTF-8.
    const uint32_t page = codePage == 0 ? kAnsiCodePage : codePage;
    std::string converted = CodePageToUtf8(page, std::string_view(text));
    if (converted.empty() && page != kAnsiCodePage)
        converted = CodePageToUtf8(kAnsiCodePage, std::string_view(text));
    if (!converted.empty())
        text = std::move(converted);
}

void ConvertTextsToUtf8(std::vector<std::string>& texts)
{
    for (std::string& text : texts)
        ConvertTextToUtf8(text);
}

void ConvertParametersToUtf8(CParameters& parameters)
{
    // A copy: storing a value again must not disturb the walk.
    const auto texts = parameters.GetTexts();
    for (const auto& [key, value] : texts) {
        if (value == CParameters::kNull)
            continue;
        std::string converted = value;
        ConvertTextToUtf8(converted);
        if (converted != value)
            parameters.SetString(key, converted);
    }
}

CConversionLogOnce::CConversionLogOnce() : m_outer(t_logOnce) { t_logOnce = this; }

CConversionLogOnce::~CConversionLogOnce() { t_logOnce = m_outer; }

void LogConversionToUtf8(CDMOwner& owner, const char* kind, uint32_t version, uint32_t id)
{
    if (t_logOnce != nullptr) {
        std::vector<std::string>& logged = t_logOnce->m_logged;
        if (std::find(logged.begin(), logged.end(), kind) != logged.end())
            return;
        logged.emplace_back(kind);
    }
    std::string text = std::string(kind) + " data (V" + FormatVersion(version) + ") will be converted to Unicode";
    if (text.size() > kConversionLogLength)
        text.resize(kConversionLogLength);
    owner.WriteLog("datamanager", text, 100, id);
}

}  // namespace ravelo
