#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the result monitor; the programs that show it register the
// table at start.
LanguageTable ResultMonitorLanguageTable();

}  // namespace ravelo
