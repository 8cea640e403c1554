#include "framework/kernel/KernelSettings.h"

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

constexpr size_t kMaxPathLength = 511;

}  // namespace

CKernelSettings::CKernelSettings() : m_document(std::make_unique<CXmlDocument>()) {}

CKernelSettings::~CKernelSettings() = default;

void CKernelSettings::MakeEmptyDocument()
{
    m_document = std::make_unique<CXmlDocument>();
    m_document->SetDocumentString(std::u16string());
    if (m_document->InsertNode(CXmlDocument::kNodeProcessingInstruction, u"xml version=\"1.0\"", 0)) {
        m_document->AddElementUtf8(kRootName, "");
        m_document->EnterElement();
    }
}

bool CKernelSettings::Load(const std::string& path)
{
    m_document = std::make_unique<CXmlDocument>();
    std::u16string widePath = Utf8StringToWide(ToNativePath(path));
    if (!widePath.empty() && m_document->LoadFile(widePath.c_str()) && m_document->IsValid()) {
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
    if (path.size() > kMaxPathLength)
        path.resize(kMaxPathLength);
    return path;
}

bool CKernelSettings::Get(const std::string& key, const std::string& defaultValue, std::string& value)
{
    if (m_document->FindElementUtf8(PathOf(key))) {
        value = WideStringToUtf8(m_document->GetElementText());
        return true;
    }
    value = defaultValue;
    return false;
}

bool CKernelSettings::Set(const std::string& key, const std::string& value)
{
    const std::string path = PathOf(key);
    if (!m_document->FindElementUtf8(path)) {
        // Every segment before the last that is missing is inserted and
        // entered; then the last one is added inside it.
        size_t start = 0;
        size_t slash;
        while ((slash = path.find('/', start)) != std::string::npos) {
            std::string segment = path.substr(start, slash - start);
            if (!segment.empty()) {
                std::string prefix = path.substr(0, slash);
                if (!m_document->FindElementUtf8(prefix))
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
    return m_document->SetElementText(m_document->GetCurrentPosition(), Utf8StringToWide(value).c_str(), 0);
}

int CKernelSettings::Save(const std::string& path)
{
    return WriteFileAtomically(ToNativePath(path), m_document->GetDocumentText(), 0600);
}

}  // namespace ravelo
