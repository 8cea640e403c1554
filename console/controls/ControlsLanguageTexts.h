#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the control library (lists, their exports, the column chooser,
// the print-out).
LanguageTable ControlsLanguageTable();

}  // namespace ravelo
