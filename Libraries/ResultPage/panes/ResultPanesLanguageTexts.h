#pragma once
// The English texts of the results console's panes, behind the language files.
#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable ResultPanesLanguageTable();

}  // namespace ravelo
