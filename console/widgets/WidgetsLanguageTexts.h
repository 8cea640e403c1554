#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the result-manager widgets; the programs that show them
// register the table at start.
LanguageTable WidgetsLanguageTable();

}  // namespace ravelo
