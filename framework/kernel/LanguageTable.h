#pragma once
// The built-in English texts. Each subsystem keeps its own keys in a static
// array of (key, text) pairs and registers it once at program start, before
// CLanguages::Init; the built-in table is the union of the registered tables.
// A key belongs to exactly one table (FindDuplicateLanguageKeys checks that).
//
//   static constexpr LanguageText kDataTexts[] = {{"lgLabel_Driver", "Driver"}, ...};
//   RegisterLanguageTable(MakeLanguageTable("data", kDataTexts));
//
// Registration is explicit on purpose: a table file in a static library that
// nothing calls into would never be linked, so a self-registering table
// could silently go missing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ravelo {

struct LanguageText {
    const char* key;
    const char* text;
};

// A table is only referred to: its pairs must live as long as the program.
struct LanguageTable {
    const char* name = "";  // the subsystem, for reports
    const LanguageText* texts = nullptr;
    size_t count = 0;
};

template <size_t N>
constexpr LanguageTable MakeLanguageTable(const char* name, const LanguageText (&texts)[N])
{
    return LanguageTable{name, texts, N};
}

// The kernel's own texts; always the first of the registered tables.
LanguageTable KernelLanguageTable();

// Adds a table behind those registered before; a table whose pairs are
// registered already is not added twice. False when not added.
bool RegisterLanguageTable(const LanguageTable& table);

// The kernel's table, then the others in registration order.
std::vector<LanguageTable> GetLanguageTables();

// Every pair of the tables, in table order.
std::vector<LanguageText> MergeLanguageTables(const std::vector<LanguageTable>& tables);

struct DuplicateLanguageKey {
    std::string key;
    std::string firstTable;   // where the key came first
    std::string secondTable;  // where it came again (may be the same table)
};

// Each repetition of a key, within one table or across tables, in table order.
std::vector<DuplicateLanguageKey> FindDuplicateLanguageKeys(const std::vector<LanguageTable>& tables);

// The English text of a key in the registered tables; nullptr when no table
// has it. For code that runs without a CLanguages (tests, early start).
const char* FindBuiltInLanguageText(std::string_view key);

// A translated text with its first "%s" replaced by value (texts name one thing they show).
std::string FillPlaceholder(std::string text, const std::string& value);

}  // namespace ravelo
