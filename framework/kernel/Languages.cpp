/*
 * Turns keys into display texts from two maps, the English texts and those of the selected
 * language, and keeps the list of selectable languages. Init fills the English map and lists files
 * by reading only their heads; SelectLanguage later reads a whole file and swaps its texts in. The
 * translating methods meet in FindFormat, which copies a format out under m_mutex, so formatting
 * runs without the lock. That mutex is not recursive: no method may call another that takes it
 * while holding it. Where m_selectMutex is needed too, it is taken first.
 */
#include "framework/kernel/Languages.h"

#include <utility>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "platform/Folders.h"

namespace ravelo {

CLanguages* g_pLanguages = nullptr;

namespace {

// No language file comes near this; a larger one is taken for damaged rather
// than read into memory.
constexpr int64_t kMaxLanguageFileSize = 64 * 1024 * 1024;
// Enough for the head (code, id and a name of the longest text).
constexpr int64_t kHeadBytes = 3 * 4 + static_cast<int64_t>(CLanguages::kMaxTextLength);

// The conversion's empty result is taken as the sign of bad input, so an empty text has to be
// accepted beforehand.
bool IsValidUtf8(const std::string& text) { return text.empty() || !Utf8StringToWide(text).empty(); }

// Reads up to limit bytes of the file into buffer. False when it cannot be
// opened or read, is empty or is larger than any language file.
bool LoadFile(const std::string& path, int64_t limit, CTTBuffer& buffer)
{
    int handle = kInvalidFile;
    if (OpenFileForRead(handle, path) != 0)
        return false;
    int64_t length = 0;
    bool ok = GetFileLength(handle, length) == 0 && length > 0 && length <= kMaxLanguageFileSize;
    if (ok) {
        // The length check above comes first, so the count is at most 64 MiB and fits an int. With
        // kHeadBytes as limit, 12 + 2047 = 2059 bytes, a 100-byte file is read whole and a 1 MB
        // file only up to byte 2059.
        const int count = static_cast<int>(std::min(length, limit));
        ok = buffer.LoadFromFile(handle, count) >= 0;
    }
    CloseFile(handle);
    return ok;
}

struct LanguageHead {
    uint32_t code = 0;
    uint32_t id = 0;
    std::string name;
};

bool ReadHead(CTTBuffer& buffer, LanguageHead& head)
{
    // The order of the reads is the file's layout. The size check matters when the whole file is
    // in the buffer: a name of 3000 bytes can then be read, but is refused just as when only the
    // head was loaded.
    buffer.Read(head.code).Read(head.id).ReadText(head.name);
    return !buffer.IsReadFailed() && head.name.size() <= CLanguages::kMaxTextLength && IsValidUtf8(head.name);
}

// The texts of a language file; false (texts empty) when the file cannot be
// read or is damaged.
bool LoadTexts(const std::string& path, std::map<std::string, std::string>& texts)
{
    texts.clear();
    CTTBuffer buffer(0);
    if (!LoadFile(path, kMaxLanguageFileSize, buffer)) {
        DebugPrint("Language file %s cannot be read\r\n", path.c_str());
        return false;
    }
    LanguageHead head;
    uint32_t count = 0;
    bool ok = ReadHead(buffer, head);
    if (ok) {
        buffer.Read(count);
        // Every entry takes at least its two lengths: a larger count is not
        // believed, whatever it would make us do.
        ok = !buffer.IsReadFailed() && count <= buffer.GetRemaining() / 8;
    }
    std::string key;
    std::string text;
    for (uint32_t i = 0; ok && i < count; ++i) {
        buffer.ReadText(key).ReadText(text);
        if (buffer.IsReadFailed()) {
            ok = false;
            break;
        }
        // Key and text are cut before they are checked, so the check sees exactly what would be
        // stored. Keys that become equal by the cut share one entry, and the later text wins.
        CutUtf8(key, CLanguages::kMaxTextLength);
        CutUtf8(text, CLanguages::kMaxTextLength);
        // An entry that is not UTF-8 keeps its English text.
        if (!text.empty() && IsValidUtf8(key) && IsValidUtf8(text))
            texts[key] = text;
    }
    // Entries read before the damage are dropped too, so a language is never shown half from a
    // broken file.
    if (!ok) {
        DebugPrint("Language file %s is damaged and was not loaded\r\n", path.c_str());
        texts.clear();
    }
    return ok;
}

void WritePairs(CTTBuffer& buffer, const std::map<std::string, std::string>& texts)
{
    buffer.Write(static_cast<uint32_t>(texts.size()));
    for (const auto& [key, text] : texts)
        buffer.WriteText(key).WriteText(text);
}

// Reads what WritePairs wrote. With 40 bytes left, a count of 6 is refused, since each pair needs
// two 4-byte lengths and 40 / 8 = 5. On failure texts may hold the pairs read so far; the caller
// has to discard them.
bool ReadPairs(CTTBuffer& buffer, std::map<std::string, std::string>& texts)
{
    uint32_t count = 0;
    buffer.Read(count);
    if (buffer.IsReadFailed() || count > buffer.GetRemaining() / 8)
        return false;
    std::string key;
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        buffer.ReadText(key).ReadText(text);
        if (buffer.IsReadFailed())
            return false;
        texts[key] = text;
    }
    return true;
}

}  // namespace

CLanguage::CLanguage(uint32_t id, std::string name, std::string path, uint32_t code)
    : m_id(id), m_code(code), m_name(std::move(name)), m_path(std::move(path))
{
}

CLanguages::CLanguages() = default;

CLanguages::~CLanguages()
{
    // No lock is taken: other threads must have stopped using the object before it is destroyed.
    m_languages.RemoveAll();
    if (g_pLanguages == this)
        g_pLanguages = nullptr;
}

void CLanguages::ClearLanguages()
{
    std::unique_lock lock(m_mutex);
    m_languages.RemoveAll();
}

void CLanguages::Init(const LanguageText* table, int count, const std::string& programFolder)
{
    ClearLanguages();
    // English goes in before the folder is searched, so a file with id 9 finds its id taken and is
    // not added. AddLanguage locks m_mutex itself, which is why the lock below covers only the
    // map.
    AddLanguage(kEnglishId, "English", "", 0);
    {
        std::unique_lock lock(m_mutex);
        for (int i = 0; table != nullptr && i < count; ++i) {
            if (table[i].key == nullptr)
                continue;
            const char* text = table[i].text != nullptr ? table[i].text : "";
            // insert_or_assign returns false in second when the key was there, but has stored the
            // new text by then. For ("k", "A") followed by ("k", "B"), "B" remains and the message
            // is printed.
            if (!m_default.insert_or_assign(table[i].key, text).second)
                DebugPrint("Language key %s is given twice\r\n", table[i].key);
        }
    }

    std::string folder = programFolder;
    // Trailing separators are dropped so that the join gives exactly one: "/opt/app//" becomes
    // "/opt/app" and then "/opt/app/Languages".
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    folder = ToNativePath(folder + "/Languages");
    FindFileData found;
    FindHandle search = FindFirstInFolder(found, folder, "*.lang");
    // more is 0 while found holds an entry. The continue statements below still advance the
    // search, as that happens in the loop's own step.
    for (int more = search != kInvalidFind ? 0 : -1; more == 0; more = FindNextInFolder(found, search)) {
        if (found.isFolder)
            continue;
        const std::string path = platform::JoinPath(folder, found.name);
        CTTBuffer buffer(0);
        LanguageHead head;
        // Only the head is loaded here, so damage among the entries does not keep a language off
        // the list; it shows when the language is selected.
        if (!LoadFile(path, kHeadBytes, buffer))
            continue;
        if (!ReadHead(buffer, head)) {
            DebugPrint("Language file %s is damaged and was not listed\r\n", path.c_str());
            continue;
        }
        std::string listed;
        if (!FindLanguagePath(head.id, listed))
            AddLanguage(head.id, head.name, path, head.code);
    }
}

void CLanguages::Init(const std::string& programFolder)
{
    // The merged vector lives until the other Init returns, which copies the texts into its map.
    // Merging keeps table order, so for a repeated key the later table's text would win there.
    const std::vector<LanguageText> texts = MergeLanguageTables(GetLanguageTables());
    Init(texts.data(), static_cast<int>(texts.size()), programFolder);
}

bool CLanguages::FindLanguagePath(uint32_t id, std::string& path) const
{
    std::shared_lock lock(m_mutex);
    // A copy of the vector walks without moving the list's own cursor.
    CObjectVector<CLanguage> walk = m_languages;
    for (CLanguage* language = walk.GetFirst(); language != nullptr; language = walk.GetNext()) {
        if (language->GetId() == id) {
            path = language->GetPath();
            return true;
        }
    }
    return false;
}

bool CLanguages::SelectLanguage(uint32_t id)
{
    // Held during the whole load, so two selections cannot overlap and leave the texts of one with
    // the id of the other. m_mutex is taken only for the short steps, so translations do not wait
    // for the file.
    std::lock_guard select(m_selectMutex);
    std::string path;
    // A language whose file turned out damaged is still the current one, so selecting it again
    // returns false without another try at the file.
    if (id == m_currentId.load() || !FindLanguagePath(id, path))
        return false;
    // The new texts are built aside; translations meanwhile use the old ones.
    TextMap texts;
    // The result can be ignored because a failed load leaves texts empty, and FindFormat then
    // falls back to English.
    if (!path.empty())
        LoadTexts(path, texts);
    std::unique_lock lock(m_mutex);
    // After the swap texts holds the old map. It was declared before the lock, so it is freed only
    // after the lock is released.
    m_current.swap(texts);
    m_currentId.store(id);
    return true;
}

CLanguage* CLanguages::GetFirstLanguage()
{
    // Walking moves the list's cursor, so even this needs the exclusive lock. The cursor is shared
    // by all callers: a second walk started meanwhile disturbs the first. The returned object
    // still belongs to the list.
    std::unique_lock lock(m_mutex);
    return m_languages.GetFirst();
}

CLanguage* CLanguages::GetNextLanguage()
{
    std::unique_lock lock(m_mutex);
    return m_languages.GetNext();
}

// Does not look for an id that is already listed. FindLanguagePath returns the first match, so
// callers that need unique ids check beforehand, as Init does.
CLanguage* CLanguages::AddLanguage(uint32_t id, const std::string& name, const std::string& path, uint32_t code)
{
    auto* language = new CLanguage(id, name, path, code);
    std::unique_lock lock(m_mutex);
    m_languages.Add(language);
    return language;
}

void CLanguages::CopyDefaultText(const std::string& targetKey, const std::string& sourceKey)
{
    std::unique_lock lock(m_mutex);
    // operator[] also inserts a missing source key, so this line already needs the exclusive lock.
    // Afterwards both keys are known, and FindFormat gives their empty text instead of failing.
    const std::string text = m_default[sourceKey];
    m_default[targetKey] = text;
}

bool CLanguages::FindFormat(const std::string& key, std::string& format, bool* fromCurrent) const
{
    // The format is copied while the lock is held, as a selection may swap the map right
    // afterwards. If the current text is "" and the English one "Driver", the result is "Driver".
    // When neither map has the key, format and fromCurrent stay untouched.
    std::shared_lock lock(m_mutex);
    auto current = m_current.find(key);
    if (current != m_current.end() && !current->second.empty()) {
        format = current->second;
        if (fromCurrent != nullptr)
            *fromCurrent = true;
        return true;
    }
    auto english = m_default.find(key);
    if (english == m_default.end())
        return false;
    format = english->second;
    if (fromCurrent != nullptr)
        *fromCurrent = false;
    return true;
}

std::string CLanguages::WideToKey(std::u16string_view key) { return WideStringToUtf8(std::u16string(key)); }

std::string CLanguages::FormatTyped(const std::string& key, std::span<const FormatArg> args) const
{
    std::string format;
    if (!FindFormat(key, format, nullptr))
        return key;
    return WideStringToUtf8(FormatWide(Utf8StringToWide(format), args, kMaxTextLength));
}

// The text still passes through the formatter, but with no arguments a "%s" in it stays visible,
// which leaves it for FillPlaceholder to fill.
std::string CLanguages::Translate(const std::string& key) const { return FormatTyped(key, {}); }

std::string CLanguages::TranslateWithText(const std::string& key, const std::string& text) const
{
    const FormatArg arg = FormatArg::Utf8Text(text);
    return FormatTyped(key, std::span<const FormatArg>(&arg, 1));
}

std::string CLanguages::TranslateFormatV(const char16_t* key, va_list args) const
{
    const std::string utf8Key = key != nullptr ? WideToKey(key) : std::string();
    std::string format;
    bool fromCurrent = false;
    if (!FindFormat(utf8Key, format, &fromCurrent))
        return utf8Key;
    std::u16string wide = Utf8StringToWide(format);
    if (fromCurrent) {
        // A C argument list cannot be checked: a translation that would read
        // other arguments than the English text gives way to it.
        std::string english;
        // Without an English text the comparison below runs against an empty one: a translation
        // that reads no arguments is kept, one that reads some gives way to the key.
        bool hasEnglish = false;
        {
            std::shared_lock lock(m_mutex);
            auto it = m_default.find(utf8Key);
            hasEnglish = it != m_default.end();
            if (hasEnglish)
                english = it->second;
        }
        const std::u16string englishWide = Utf8StringToWide(english);
        // If the English text has "%s" where the translation has "%d", the caller passed a pointer
        // that would be read as a number, so the English format is used.
        if (FormatArgumentSignature(wide) != FormatArgumentSignature(englishWide)) {
            if (!hasEnglish)
                return utf8Key;
            wide = englishWide;
        }
    }
    // Nothing before this has read from args. The caller must not go on reading from its list
    // afterwards.
    return WideStringToUtf8(FormatWideV(wide, args, kMaxTextLength));
}

void CLanguages::SerializeRow(CParameters& /*row*/, bool /*read*/, uint32_t /*flags*/) {}

void CLanguages::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        // One shared lock spans the whole write, so the id, the list and both maps belong to the
        // same state.
        std::shared_lock lock(m_mutex);
        buffer.Write(m_currentId.load());
        CObjectVector<CLanguage> walk = m_languages;
        buffer.Write(static_cast<uint32_t>(walk.GetCount()));
        for (CLanguage* language = walk.GetFirst(); language != nullptr; language = walk.GetNext())
            buffer.Write(language->GetCode())
                .Write(language->GetId())
                .WriteText(language->GetName())
                .WriteText(language->GetPath());
        WritePairs(buffer, m_default);
        WritePairs(buffer, m_current);
        return;
    }

    // Everything is read into locals first, in the order of the writing branch, and no lock is
    // held while parsing.
    uint32_t id = 0;
    uint32_t count = 0;
    buffer.Read(id).Read(count);
    // Each language takes at least 16 bytes.
    bool ok = !buffer.IsReadFailed() && count <= buffer.GetRemaining() / 16;
    // These objects have no owner but this vector until they are added to m_languages, so the
    // failure path below has to delete them.
    std::vector<CLanguage*> languages;
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t code = 0;
        uint32_t languageId = 0;
        std::string name;
        std::string path;
        buffer.Read(code).Read(languageId).ReadText(name).ReadText(path);
        ok = !buffer.IsReadFailed();
        if (ok)
            languages.push_back(new CLanguage(languageId, std::move(name), std::move(path), code));
    }
    TextMap english;
    TextMap current;
    // && stops at the first failure, so the current texts are not read from a wrong position after
    // the English ones failed.
    ok = ok && ReadPairs(buffer, english) && ReadPairs(buffer, current);

    std::unique_lock lock(m_mutex);
    m_languages.RemoveAll();
    m_default.clear();
    m_current.clear();
    if (!ok) {
        for (CLanguage* language : languages)
            delete language;
        return;
    }
    for (CLanguage* language : languages)
        m_languages.Add(language);
    m_default.swap(english);
    m_current.swap(current);
    // Reached only after a complete read; on failure the id keeps its previous value.
    m_currentId.store(id);
}

}  // namespace ravelo
