#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The English texts of the event wizards.
LanguageTable WizardsLanguageTable();

}  // namespace ravelo
