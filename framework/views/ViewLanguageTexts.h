#pragma once
// English texts of the result views: column captions, column groups and the texts the views
// write into cells. The server writes cells and numbered captions with them; the console
// translates the captions the views leave empty. Both programs register the table at start.

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable ViewLanguageTable();

}  // namespace ravelo
