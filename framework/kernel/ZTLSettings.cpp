#include "framework/kernel/ZTLSettings.h"

#include <cerrno>
#include <string_view>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/SettingsDocument.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

constexpr size_t kMaxPathLength = 511;
// Settings may hold account data of the modules: owner-only.
constexpr unsigned kFileMode = 0600;

bool IsNameStart(char32_t c)
{
    // XML name characters without ':', which would make the key a namespace
    // prefix that no file declares.
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStart(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Calls visit for every code point of a valid UTF-16 text; false as soon as
// visit does.
template <typename Visit>
bool EachCodePoint(const std::u16string& text, Visit visit)
{
    for (size_t i = 0; i < text.size();) {
        const CodePointRead c = ReadUtf16Char(text.data() + i, text.size() - i);
        if (!visit(static_cast<char32_t>(c.codePoint)))
            return false;
        i += c.units;
    }
    return true;
}

// Every '/'-separated segment must be an element name that the path syntax
// reads as written: no empty segment, no "*", no predicate brackets.
bool IsSettingKey(const std::string& key)
{
    if (key.empty())
        return false;
    const std::u16string wide = Utf8StringToWide(key);
    if (wide.empty())
        return false;
    size_t start = 0;
    while (start <= wide.size()) {
        size_t slash = wide.find(u'/', start);
        if (slash == std::u16string::npos)
            slash = wide.size();
        const std::u16string segment = wide.substr(start, slash - start);
        bool first = true;
        if (segment.empty() || !EachCodePoint(segment, [&](char32_t c) {
                const bool ok = first ? IsNameStart(c) : IsNameChar(c);
                first = false;
                return ok;
            }))
            return false;
        start = slash + 1;
    }
    return true;
}

// Characters that an XML 1.0 file cannot carry, escaped or not.
bool IsStorableValue(const std::string& value, std::u16string& wide)
{
    wide = Utf8StringToWide(value);
    if (wide.empty())
        return value.empty();
    return EachCodePoint(wide, [](char32_t c) {
        return c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               c >= 0x10000;
    });
}

}  // namespace

CZTLSettings::CZTLSettings() : m_document(std::make_unique<CXmlDocument>()) {}

CZTLSettings::~CZTLSettings() = default;

void CZTLSettings::MakeEmptyDocument() { m_document = NewSettingsDocument(m_rootName); }

bool CZTLSettings::Load(const std::string& path)
{
    m_modified = false;
    m_document = std::make_unique<CXmlDocument>();
    // A file of another kind would get a second root element from Set.
    if (LoadSettingsDocument(*m_document, path) && m_document->FindElementUtf8(m_rootName))
        return true;
    MakeEmptyDocument();
    return false;
}

std::string CZTLSettings::PathOf(const std::string& key) const
{
    if (!IsSettingKey(key))
        return {};
    std::string path = "/" + m_rootName + "/" + key;
    // Cut to the limit it would name another setting.
    if (path.size() > kMaxPathLength)
        return {};
    return path;
}

bool CZTLSettings::Get(const std::string& key, std::string& value, const std::string& defaultValue)
{
    const std::string path = PathOf(key);
    if (!path.empty() && ReadSettingElement(*m_document, path, value))
        return true;
    value = defaultValue;
    return false;
}

bool CZTLSettings::Set(const std::string& key, const std::string& value)
{
    const std::string path = PathOf(key);
    std::u16string wideValue;
    if (path.empty() || !IsStorableValue(value, wideValue) || !FindOrAddSettingElement(*m_document, path))
        return false;
    if (!m_document->SetElementText(m_document->GetCurrentPosition(), wideValue.c_str(), 0))
        return false;
    m_modified = true;
    return true;
}

int CZTLSettings::Save(const std::string& path)
{
    if (!m_modified || !m_document)
        return 0;
    const int error = ReplaceFileAtomically(path, kFileMode, [&](const std::string& temporaryPath) {
        errno = 0;
        if (!m_document->SaveFile(Utf8StringToWide(temporaryPath).c_str()))
            return errno != 0 ? errno : EIO;
        // The old file goes only for one that reads back as these settings.
        CXmlDocument written;
        const std::u16string& text = m_document->GetText();
        if (!LoadSettingsDocument(written, temporaryPath) || !written.FindElementUtf8(m_rootName) ||
            (written.GetText() != text && written.GetText() != CXmlDocument::WithUtf8Declaration(text)))
            return EIO;
        return 0;
    });
    // Kept on failure: the values are still only in memory.
    if (error == 0)
        m_modified = false;
    return error;
}

}  // namespace ravelo
