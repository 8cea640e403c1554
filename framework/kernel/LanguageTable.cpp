/*
 * Keeps a process-wide list of text tables and answers questions about them. RegisterLanguageTable
 * fills the list; GetLanguageTables copies it behind the kernel's table, and lookups and merges
 * work on such copies without holding the mutex. Only the table descriptions are copied, so the
 * key and text pointers handed out still point into the registered arrays.
 */
#include "framework/kernel/LanguageTable.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace ravelo {

namespace {

// A function-local static is built on first use, so registering works even during the static
// initialization of another file.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The tables registered besides the kernel's.
std::vector<LanguageTable>& Registered()
{
    static std::vector<LanguageTable> tables;
    return tables;
}

}  // namespace

bool RegisterLanguageTable(const LanguageTable& table)
{
    if (table.texts == nullptr || table.count == 0)
        return false;
    // The kernel's table is not in Registered(), so the search below would not find it.
    if (table.texts == KernelLanguageTable().texts)
        return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    std::vector<LanguageTable>& tables = Registered();
    // Tables are compared by the address of their pairs, not by name or content. Search and
    // push_back share one lock, so two threads cannot both add the same table.
    if (std::any_of(tables.begin(), tables.end(), [&](const LanguageTable& t) { return t.texts == table.texts; }))
        return false;
    tables.push_back(table);
    return true;
}

std::vector<LanguageTable> GetLanguageTables()
{
    std::vector<LanguageTable> tables{KernelLanguageTable()};
    std::lock_guard<std::mutex> lock(RegistryMutex());
    const std::vector<LanguageTable>& registered = Registered();
    tables.insert(tables.end(), registered.begin(), registered.end());
    return tables;
}

std::vector<LanguageText> MergeLanguageTables(const std::vector<LanguageTable>& tables)
{
    std::vector<LanguageText> merged;
    size_t total = 0;
    for (const LanguageTable& table : tables)
        total += table.count;
    merged.reserve(total);
    for (const LanguageTable& table : tables)
        merged.insert(merged.end(), table.texts, table.texts + table.count);
    return merged;
}

std::vector<DuplicateLanguageKey> FindDuplicateLanguageKeys(const std::vector<LanguageTable>& tables)
{
    std::vector<DuplicateLanguageKey> duplicates;
    std::map<std::string_view, const char*> firstTable;
    for (const LanguageTable& table : tables) {
        for (size_t i = 0; i < table.count; ++i) {
            const char* key = table.texts[i].key;
            if (key == nullptr)
                continue;
            // emplace leaves an existing entry alone, so a key in tables A, B and C is reported as
            // A/B and A/C.
            auto [it, added] = firstTable.emplace(key, table.name);
            if (!added)
                duplicates.push_back({key, it->second ? it->second : "", table.name ? table.name : ""});
        }
    }
    return duplicates;
}

const char* FindBuiltInLanguageText(std::string_view key)
{
    for (const LanguageTable& table : GetLanguageTables()) {
        for (size_t i = 0; i < table.count; ++i) {
            if (table.texts[i].key != nullptr && key == table.texts[i].key)
                return table.texts[i].text;
        }
    }
    return nullptr;
}

std::string FillPlaceholder(std::string text, const std::string& value)
{
    // Only one replacement is made, so a "%s" inside value stays as it is.
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

}  // namespace ravelo
