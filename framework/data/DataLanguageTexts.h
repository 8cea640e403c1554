#pragma once
// English texts of the shared data model. The program registers the table
// at start: RegisterLanguageTable(DataLanguageTable()).

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable DataLanguageTable();

// The display text of a key: the process's language texts when they exist,
// else the built-in English text, else the key itself.
std::string TranslateDataText(const char* key);

} // namespace ravelo
