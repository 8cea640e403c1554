#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the competitor editors; registered with their dialogs.
LanguageTable RegistrationLanguageTable();

}  // namespace ravelo
