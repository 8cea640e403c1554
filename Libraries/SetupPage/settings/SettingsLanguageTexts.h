#pragma once
// The English texts of the site settings, the messages and the backup wizard, behind the
// language files.

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable SettingsLanguageTable();
// Registers the table once; the dialogs call it before their first texts.
void RegisterSettingsTexts();

}  // namespace ravelo
