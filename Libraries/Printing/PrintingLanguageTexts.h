#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the print engine; the console registers the table at start.
LanguageTable PrintingLanguageTable();

}  // namespace ravelo
