#pragma once
// English texts of the online services. A program registers the table once at start
// (RegisterLanguageTable), before CLanguages::Init.

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable OnlineLanguageTable();

// The display text of a key: the process's language texts when they have one, else this
// table's English text, else the key.
std::string TranslateOnlineText(const char* key);

}  // namespace ravelo
