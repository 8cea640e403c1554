#pragma once
// The English texts of the championship dialogs, behind the language files.

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable ChampionshipDialogsLanguageTable();

}  // namespace ravelo
