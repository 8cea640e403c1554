#pragma once
// English texts of the app feed. The console registers the table at start
// (RegisterLanguageTable), before CLanguages::Init.

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable AppFeedLanguageTable();

// The display text of a key: the process's language texts when there are any, else the
// registered English texts or this table's, else the key itself.
std::string TranslateAppFeedText(const char* key);

}  // namespace ravelo
