#pragma once

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the result monitor; the programs that show it register the
// table at start.
LanguageTable ResultMonitorLanguageTable();
// The key's text; for the few keys of shared words that other tables of the program hold, this
// library's own text when none of those is registered.
std::string DesignerText(const std::string& key);

}  // namespace ravelo
