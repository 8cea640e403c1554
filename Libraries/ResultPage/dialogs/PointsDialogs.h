#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The console's command library opens the list of points schemes and the points wizard through
// these.
void RegisterPointsDialogs();
// The points dialogs' English texts.
LanguageTable PointsLanguageTable();

}  // namespace ravelo
