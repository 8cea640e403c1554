#pragma once
// Texts stored by data versions below 5.0.0 are 8-bit texts in the ANSI code page of the PC
// that wrote them; from 5.0.0 on every stored text is UTF-8. Readers of older records convert
// each text right after reading it.

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CDMOwner;
class CParameters;

// The first data version whose texts are UTF-8.
inline constexpr uint32_t kUtf8DataVersion = 0x05000000;

// The code page of the conversion; 0 (at start) stands for the ANSI code page of Western
// European Windows, 1252. Process-wide; any thread.
void SetConversionCodePage(uint32_t codePage);
uint32_t GetConversionCodePage();

// The text, taken as bytes in the conversion code page, becomes UTF-8.
void ConvertTextToUtf8(std::string& text);
void ConvertTextsToUtf8(std::vector<std::string>& texts);
// Every text value (not "(NULL)") under its key; the keys stay as they are.
void ConvertParametersToUtf8(CParameters& parameters);
// "<kind> data (V<version>) will be converted to Unicode" under "datamanager", priority 100,
// with the object's id as the item's value: the log of an event, run, merge or track.
// While a CConversionLogOnce lives, only the first such line of each kind is written.
void LogConversionToUtf8(CDMOwner& owner, const char* kind, uint32_t version, uint32_t id);

// The load of one list file: its records' conversion is logged once for the file, not once per
// record. On the data manager's thread; an inner one starts afresh.
class CConversionLogOnce {
public:
    CConversionLogOnce();
    ~CConversionLogOnce();
    CConversionLogOnce(const CConversionLogOnce&) = delete;
    CConversionLogOnce& operator=(const CConversionLogOnce&) = delete;

private:
    friend void LogConversionToUtf8(CDMOwner& owner, const char* kind, uint32_t version, uint32_t id);
    std::vector<std::string> m_logged;
    CConversionLogOnce* m_outer;
};

}  // namespace ravelo
