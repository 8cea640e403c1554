#pragma once
// The diagnostics console's English texts, behind the language files (DiagnosticsText looks
// here last, after the decoder and data texts).

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable DiagnosticsLanguageTable();
std::string DiagnosticsText(const char* key);

}  // namespace ravelo
