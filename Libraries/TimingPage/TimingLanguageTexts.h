#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the timing page; registered with the page.
LanguageTable TimingLanguageTable();

}  // namespace ravelo
