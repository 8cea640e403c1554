#pragma once
// Language texts. Code never shows a literal text: it names a key such as
// "lgButton_Abort" and CLanguages turns it into the text of the selected
// language when it is shown, used as a printf format for the arguments.
// English is built in (LanguageTable.h); other languages come from the
// "Languages/*.lang" files of the program folder.
//
// Language file, numbers u32 little-endian, texts a u32 byte count and that
// many UTF-8 bytes without terminator:
//   code, language id, name, number of entries, then each entry's key and text.
//
// Translations may run on any thread while another selects a language.

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>

#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/TTObject.h"
#include "framework/kernel/WideFormat.h"

namespace ravelo {

// One selectable language.
class CLanguage {
public:
    CLanguage(uint32_t id, std::string name, std::string path, uint32_t code);

    // The operating system's language identifier (9 English, 1049 Russian ...).
    uint32_t GetId() const { return m_id; }
    // The first word of the language file, carried along uninterpreted.
    uint32_t GetCode() const { return m_code; }
    const std::string& GetName() const { return m_name; }
    // Full path of the language file; empty for the built-in English.
    const std::string& GetPath() const { return m_path; }

private:
    uint32_t m_id;
    uint32_t m_code;
    std::string m_name;
    std::string m_path;
};

class CLanguages : public CTTObject {
public:
    static constexpr uint32_t kEnglishId = 9;
    // Texts are formatted into at most this many UTF-16 units, and texts in
    // language files are cut to this many bytes.
    static constexpr size_t kMaxTextLength = 2047;

    CLanguages();
    ~CLanguages() override;
    CLanguages(const CLanguages&) = delete;
    CLanguages& operator=(const CLanguages&) = delete;

    // Lists English and the language files of programFolder's "Languages"
    // folder (the first file found for an id wins; English cannot be replaced)
    // and sets the English texts from the table, a later pair of a key
    // winning. A file that is empty or whose head cannot be read is not listed.
    void Init(const LanguageText* table, int count, const std::string& programFolder);
    // The same with every registered table (GetLanguageTables).
    void Init(const std::string& programFolder);

    // Loads a listed language's file as the current texts. False when id is
    // the current one or not listed. A file that cannot be opened or is
    // damaged (cut short, a count beyond its size) gives no current texts, so
    // English is shown, and the id is still taken.
    bool SelectLanguage(uint32_t id);
    uint32_t GetLanguageId() const { return m_currentId.load(); }

    // Walks the language list with its one cursor.
    CLanguage* GetFirstLanguage();
    CLanguage* GetNextLanguage();
    CLanguage* AddLanguage(uint32_t id, const std::string& name, const std::string& path, uint32_t code);

    // The English text of target becomes that of source; a key missing from
    // the English texts counts as an empty text and is created.
    void CopyDefaultText(const std::string& targetKey, const std::string& sourceKey);

    // The text of key: the current language's when it has a non-empty one,
    // else the English text (even an empty one), used as a format without
    // arguments; a key unknown to both comes back as given, unformatted.
    std::string Translate(const std::string& key) const;

    // The text of key formatted with the arguments (numbers, UTF-16 or UTF-8
    // texts and pointers; see WideFormat.h). A conversion that finds no
    // fitting argument is shown as written, so a faulty translation cannot
    // read past the arguments.
    template <class... A>
    std::string TranslateFormat(std::u16string_view key, const A&... args) const
    {
        const std::array<FormatArg, sizeof...(A)> list{MakeFormatArg(args)...};
        return FormatTyped(WideToKey(key), list);
    }
    template <class... A>
    std::string TranslateFormat(std::string_view key, const A&... args) const
    {
        const std::array<FormatArg, sizeof...(A)> list{MakeFormatArg(args)...};
        return FormatTyped(std::string(key), list);
    }
    // With a C argument list, read as the conversions of the text say. A
    // translation that reads other arguments than the English text of the key
    // is not used for this (the English text is).
    std::string TranslateFormatV(const char16_t* key, va_list args) const;
    // The text of key with one text argument.
    std::string TranslateWithText(const std::string& key, const std::string& text) const;

    // The row form holds nothing.
    void SerializeRow(CParameters& row, bool read, uint32_t flags) override;
    // Current id, the languages (code, id, name, path), the English and then
    // the current texts, pairs in key order. Reading empties the texts and the
    // list first; a buffer cut short leaves them empty.
    void Serialize(CTTBuffer& buffer, bool read) override;

private:
    using TextMap = std::map<std::string, std::string>;

    static std::string WideToKey(std::u16string_view key);
    // The format of a key; false when neither map has it. fromCurrent tells
    // which map gave it.
    bool FindFormat(const std::string& key, std::string& format, bool* fromCurrent) const;
    std::string FormatTyped(const std::string& key, std::span<const FormatArg> args) const;
    // The path of a listed language; false when not listed.
    bool FindLanguagePath(uint32_t id, std::string& path) const;
    void ClearLanguages();

    mutable std::shared_mutex m_mutex;     // the maps and the list
    std::mutex m_selectMutex;              // one selection at a time
    CObjectVector<CLanguage> m_languages;  // owns
    TextMap m_current;
    TextMap m_default;
    std::atomic<uint32_t> m_currentId{kEnglishId};
};

// The process's language texts; set by the program right after it creates
// them, cleared when they are destroyed.
extern CLanguages* g_pLanguages;

}  // namespace ravelo
