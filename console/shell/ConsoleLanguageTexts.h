#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the console shell.
LanguageTable ConsoleLanguageTable();

}  // namespace ravelo
