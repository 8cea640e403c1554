#pragma once
// The decoder widgets' English texts, behind the language files and the registered tables
// (DecoderWidgetText looks here last, so the table is not registered).

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable DecoderWidgetLanguageTable();

}  // namespace ravelo
