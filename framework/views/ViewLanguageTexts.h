#pragma once
// English texts of the result views' column captions, column groups and the labels their cells
// carry. The server makes the cells' display texts and the captions it composes with them; the
// console translates with them the captions the views leave empty and the groups. Every program
// registers the table (RegisterFrameworkLanguageTables).

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable ViewLanguageTable();

}  // namespace ravelo
