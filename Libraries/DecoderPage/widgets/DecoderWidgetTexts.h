#pragma once
// The decoder widgets' English texts, behind the language files and the registered tables
// (DecoderWidgetText looks here last, so the widgets' table is not registered).

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable DecoderWidgetLanguageTable();
// The decoder dialogs' texts: registered by the dialogs, also looked up by DecoderWidgetText.
LanguageTable DecoderDialogLanguageTable();

}  // namespace ravelo
