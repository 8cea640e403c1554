#pragma once
// The track simulator console's English texts, behind the language files (SimulatorText looks
// here last, after the registered tables).

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable SimulatorLanguageTable();
std::string SimulatorText(const char* key);

}  // namespace ravelo
