#pragma once
// English texts of the data manager. RaveloServer registers the table once at start
// (RegisterLanguageTable), before CLanguages::Init.

#include <array>
#include <span>
#include <string>

#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/WideFormat.h"

namespace ravelo {

LanguageTable DataManagerLanguageTable();

// The text of a key: the process's language texts when there are any, else the English text
// of this table, else the key itself.
std::string TranslateDataManagerText(const char* key);

// The same text used as a format for the arguments.
std::string FormatDataManagerTextArgs(const char* key, std::span<const FormatArg> args);

template <class... A>
std::string FormatDataManagerText(const char* key, const A&... args)
{
    if (g_pLanguages != nullptr)
        return g_pLanguages->TranslateFormat(std::string_view(key), args...);
    const std::array<FormatArg, sizeof...(A)> list{MakeFormatArg(args)...};
    return FormatDataManagerTextArgs(key, list);
}

}  // namespace ravelo
