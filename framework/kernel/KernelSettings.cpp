/*
 * Keeps settings in an XML document in memory: Load replaces it, Get and Set work on it through a
 * path built from the key, and changes reach the disk only with Save.
 */
#include "framework/kernel/KernelSettings.h"

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/SettingsDocument.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

constexpr size_t kMaxPathLength = 511;

}  // namespace

CKernelSettings::CKernelSettings() : m_document(std::make_unique<CXmlDocument>()) {}

// Defined here, where CXmlDocument is complete, because unique_ptr needs that to delete it.
CKernelSettings::~CKernelSettings() = default;

void CKernelSettings::MakeEmptyDocument() { m_document = NewSettingsDocument(kRootName); }

// Either outcome replaces the document, so a reference from an earlier GetDocument dangles
// afterwards.
bool CKernelSettings::Load(const std::string& path)
{
    m_document = std::make_unique<CXmlDocument>();
    if (LoadSettingsDocument(*m_document, ToNativePath(path))) {
        m_document->FindElementUtf8(kRootName);
        return true;
    }
    MakeEmptyDocument();
    return false;
}

std::string CKernelSettings::PathOf(const std::string& key) const
{
    std::string path = "/";
    path += kRootName;
    path += '/';
    path += key;
    // The prefix "/Kernel/" takes 8 bytes, so keys alike in their first 503 bytes name the same
    // element.
    if (path.size() > kMaxPathLength)
        path.resize(kMaxPathLength);
    return path;
}

bool CKernelSettings::Get(const std::string& key, const std::string& defaultValue, std::string& value)
{
    if (ReadSettingElement(*m_document, PathOf(key), value))
        return true;
    value = defaultValue;
    return false;
}

bool CKernelSettings::Set(const std::string& key, const std::string& value)
{
    if (!FindOrAddSettingElement(*m_document, PathOf(key)))
        return false;
    // Writes at the document's current position, so nothing may move it after the call above.
    return m_document->SetElementText(m_document->GetCurrentPosition(), Utf8StringToWide(value).c_str(), 0);
}

int CKernelSettings::Save(const std::string& path)
{
    return WriteFileAtomically(ToNativePath(path), m_document->GetDocumentText(), 0600);
}

}  // namespace ravelo
