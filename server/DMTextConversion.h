#pragma once
// Texts stored by data versions below 5.0.0 are 8-bit texts in the ANSI code page of the PC
// that wrote them; from 5.0.0 on every stored text is UTF-8. Readers of older records convert
// each text right after reading it.

#include <cstdint>
#include <string>

namespace ravelo {

// The first data version whose texts are UTF-8.
inline constexpr uint32_t kUtf8DataVersion = 0x05000000;

// The code page of the conversion; 0 (at start) stands for the ANSI code page of Western
// European Windows, 1252. Process-wide; any thread.
void SetConversionCodePage(uint32_t codePage);
uint32_t GetConversionCodePage();

// The text, taken as bytes in the conversion code page, becomes UTF-8.
void ConvertTextToUtf8(std::string& text);

}  // namespace ravelo
