#pragma once
// English texts of the result views' column captions and column groups. The console registers
// the table at start and translates with it the captions the views leave empty and the groups.

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable ViewLanguageTable();

}  // namespace ravelo
