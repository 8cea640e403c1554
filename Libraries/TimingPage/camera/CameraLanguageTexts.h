#pragma once

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// The built-in English texts of the finish camera; registered with the timing page.
LanguageTable CameraLanguageTable();

}  // namespace ravelo
