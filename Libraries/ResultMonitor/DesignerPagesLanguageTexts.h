#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the control property pages; the words other tables of the
// console already hold are not repeated here.
LanguageTable DesignerPagesLanguageTable();

}  // namespace ravelo
