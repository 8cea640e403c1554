#pragma once
// English texts of the shared data model. A program registers the table once
// at start (RegisterLanguageTable), before CLanguages::Init.

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable DataLanguageTable();

// The display text of a key: the process's language texts when there are
// any, else the English text of the registered tables or of the data table,
// else the key itself.
std::string TranslateDataText(const char* key);

}  // namespace ravelo
