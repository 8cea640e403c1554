#pragma once
// The English texts of the championship pages and print-outs, and their translation.

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo::Championship {

LanguageTable ChampionshipLanguageTable();

// The key's text: the process's language texts when there are any, else the registered English
// texts, else the key itself.
std::string Translate(const std::string& key);
// The key's text with its "%s" filled by text.
std::string TranslateWithText(const std::string& key, const std::string& text);

}  // namespace ravelo::Championship
