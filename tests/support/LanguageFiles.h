#pragma once
// Writes language files for tests into a temporary program folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

struct LanguageEntry {
    std::string key;
    std::string text;
};

class LanguageFileBytes {
public:
    LanguageFileBytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    LanguageFileBytes& Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A well-formed file; count replaces the number of entries when given.
inline std::string MakeLanguageFile(uint32_t code, uint32_t id, const std::string& name,
                                    const std::vector<LanguageEntry>& entries,
                                    std::optional<uint32_t> count = std::nullopt)
{
    LanguageFileBytes file;
    file.U32(code).U32(id).Text(name).U32(count.value_or(static_cast<uint32_t>(entries.size())));
    for (const LanguageEntry& entry : entries)
        file.Text(entry.key).Text(entry.text);
    return file.Bytes();
}

// A program folder with a "Languages" subfolder, removed again at the end.
class ProgramFolder {
public:
    ProgramFolder() { std::filesystem::create_directories(LanguagesFolder()); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // As the package gives it: ending with a separator.
    std::string Path() const { return m_folder.Path() + "/"; }
    std::string LanguagesFolder() const { return m_folder.File("Languages"); }
    std::string FilePath(const std::string& name) const { return LanguagesFolder() + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const { WriteWholeFile(FilePath(name), bytes); }

private:
    TempFolder m_folder{"languages"};
};

}  // namespace ravelo::test
