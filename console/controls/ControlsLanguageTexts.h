#pragma once

#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the control library (lists, their exports, the column chooser,
// the print-out).
LanguageTable ControlsLanguageTable();

// The key's text in the process's language texts; the key itself without them.
std::string TranslateKey(const std::string& key);
// A text the server wrote with language keys in it ("lgLabel_DNF", "S1 lgLabel_Best") with each
// key translated: a key is a word that begins with "lg" and a capital letter (or "lgobs") and
// runs on in letters, digits and underscores. A key no table knows stays as it is.
std::string TranslateKeysInText(const std::string& text);

}  // namespace ravelo
