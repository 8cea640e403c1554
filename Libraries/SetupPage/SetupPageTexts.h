#pragma once
// The setup page's English texts, behind the language files and the registered tables.

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable SetupPageLanguageTable();
// The text of a key: the loaded language, else the registered tables, else this table; the key
// itself when none has it.
std::string SetupPageText(const char* key);
// A text with its first "%s" replaced by value.
std::string SetupPageText(const char* key, const std::string& value);

}  // namespace ravelo
