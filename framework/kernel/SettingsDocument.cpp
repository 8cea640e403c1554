/*
 * Builds, loads and looks up settings in an XML document by path. Lookups move the document's
 * current position, and reads and inserts then work from there, so the order of calls on one
 * document matters.
 */
#include "framework/kernel/SettingsDocument.h"

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

std::unique_ptr<CXmlDocument> NewSettingsDocument(const std::string& rootName)
{
    auto document = std::make_unique<CXmlDocument>();
    document->SetDocumentString(std::u16string());
    // A refused declaration leaves the document without a root; the pointer returned is still not
    // null.
    if (document->InsertNode(CXmlDocument::kNodeProcessingInstruction, u"xml version=\"1.0\"", 0)) {
        document->AddElementUtf8(rootName, "");
        document->EnterElement();
    }
    return document;
}

bool LoadSettingsDocument(CXmlDocument& document, const std::string& path)
{
    const std::u16string widePath = Utf8StringToWide(path);
    return !widePath.empty() && document.LoadFile(widePath.c_str()) && document.IsValid();
}

bool FindOrAddSettingElement(CXmlDocument& document, const std::string& path)
{
    if (document.FindElementUtf8(path))
        return true;
    // Each missing segment before the last is inserted where the walk stands
    // and entered; the last one is added inside it.
    size_t start = 0;
    size_t slash;
    while ((slash = path.find('/', start)) != std::string::npos) {
        const std::string segment = path.substr(start, slash - start);
        if (!segment.empty()) {
            // The lookup takes the whole prefix, not the segment. For "A/B/C" with only A present,
            // A is found and entered, B is inserted and entered, and C is left for the step after
            // the loop.
            if (!document.FindElementUtf8(path.substr(0, slash)))
                document.InsertElement(Utf8StringToWide(segment).c_str(), u"", 0);
            document.EnterElement();
        }
        start = slash + 1;
    }
    if (!document.FindElementUtf8(path))
        document.AddElementUtf8(path.substr(start), "");
    // The edits above go unchecked; this last lookup reports whether they worked.
    return document.FindElementUtf8(path);
}

bool ReadSettingElement(CXmlDocument& document, const std::string& path, std::string& value)
{
    if (!document.FindElementUtf8(path))
        return false;
    value = WideStringToUtf8(document.GetElementText());
    return true;
}

}  // namespace ravelo
