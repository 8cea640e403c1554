#pragma once
// English texts of the result views' column captions, column groups and the labels their cells
// carry. The console registers the table at start and translates with it the captions the views
// leave empty, the groups and the language keys in cell texts.

#include <string>
#include <string_view>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable ViewLanguageTable();

// A cell's text as the console shows it: every language key in it ("lgLabel_DNF",
// "S1 lgLabel_Best") replaced by its text; a key without one stays as it is.
std::string TranslateViewText(std::string_view text);

}  // namespace ravelo
