#include "framework/kernel/ZTLSettings.h"

#include <cerrno>
#include <string_view>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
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
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (!visit(c))
            return false;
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
        return c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
    });
}

}  // namespace

CZTLSettings::CZTLSettings() : m_document(std::make_unique<CXmlDocument>()) {}

CZTLSettings::~CZTLSettings() = default;

void CZTLSettings::MakeEmptyDocument()
{
    m_document = std::make_unique<CXmlDocument>();
    m_document->SetDocumentString(std::u16string());
    if (m_document->InsertNode(CXmlDocument::kNodeProcessingInstruction, u"xml version=\"1.0\"", 0)) {
        m_document->AddElementUtf8(m_rootName, "");
        m_document->EnterElement();
    }
}

bool CZTLSettings::Load(const std::string& path)
{
    m_modified = false;
    m_document = std::make_unique<CXmlDocument>();
    const std::u16string widePath = Utf8StringToWide(path);
    // A file of another kind would get a second root element from Set.
    if (!widePath.empty() && m_document->LoadFile(widePath.c_str()) && m_document->IsValid() &&
        m_document->FindElementUtf8(m_rootName))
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
    if (!path.empty() && m_document->FindElementUtf8(path)) {
        value = WideStringToUtf8(m_document->GetElementText());
        return true;
    }
    value = defaultValue;
    return false;
}

bool CZTLSettings::Set(const std::string& key, const std::string& value)
{
    const std::string path = PathOf(key);
    std::u16string wideValue;
    if (path.empty() || !IsStorableValue(value, wideValue))
        return false;

    if (!m_document->FindElementUtf8(path)) {
        // Each missing segment before the last is inserted where the walk
        // stands and entered; the last one is added inside it.
        size_t start = 0;
        size_t slash;
        while ((slash = path.find('/', start)) != std::string::npos) {
            const std::string segment = path.substr(start, slash - start);
            if (!segment.empty()) {
                if (!m_document->FindElementUtf8(path.substr(0, slash)))
                    m_document->InsertElement(Utf8StringToWide(segment).c_str(), u"", 0);
                m_document->EnterElement();
            }
            start = slash + 1;
        }
        if (!m_document->FindElementUtf8(path))
            m_document->AddElementUtf8(path.substr(start), "");
        if (!m_document->FindElementUtf8(path))
            return false;
    }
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
        if (m_document->SaveFile(Utf8StringToWide(temporaryPath).c_str()))
            return 0;
        return errno != 0 ? errno : EIO;
    });
    // Kept on failure: the values are still only in memory.
    if (error == 0)
        m_modified = false;
    return error;
}

}  // namespace ravelo
