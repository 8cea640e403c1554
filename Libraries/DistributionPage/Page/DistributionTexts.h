#pragma once
// The texts of the distribution page and its dialogs, registered with the console's language
// table (RegisterLanguageTable) before CLanguages::Init.

#include <string>

#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

LanguageTable DistributionLanguageTable();

// The process's text of the key, else this table's English text, else the key.
std::string DistributionText(const std::string& key);

// The key's text formatted with the arguments; the unformatted text without the process's texts.
template <class... A>
std::string DistributionFormat(const char* key, const A&... args)
{
    return g_pLanguages != nullptr ? g_pLanguages->TranslateFormat(std::string_view(key), args...)
                                   : DistributionText(key);
}

}  // namespace ravelo
