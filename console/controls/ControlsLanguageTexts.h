#pragma once

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the control library (lists, their exports, the column chooser,
// the print-out).
LanguageTable ControlsLanguageTable();

// The key's text in the process's language texts; the key itself without them.
std::string TranslateKey(const std::string& key);

}  // namespace ravelo
