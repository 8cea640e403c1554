#pragma once
// Builds the championship pages element by element on a CXmlDocument (which escapes texts and
// attribute values and writes an element without text as an empty-element tag), and writes a
// page's bytes to a file.

#include <initializer_list>
#include <string>
#include <utility>

#include "framework/kernel/XmlDocument.h"
#include "platform/Expected.h"

namespace ravelo::Championship {

class CHtmlWriter {
public:
    using Attributes = std::initializer_list<std::pair<const char*, std::string>>;

    // An element after the last one of the open level, with its attributes in the order given.
    void Add(const std::string& name, const std::string& text, Attributes attributes = {})
    {
        m_document.AddElementUtf8(name, text);
        for (const auto& [attribute, value] : attributes)
            m_document.SetAttributeText(attribute, value);
    }
    // Sets one more attribute on the element added last.
    void Set(const char* attribute, const std::string& value) { m_document.SetAttributeText(attribute, value); }
    // Add, then the level inside the new element.
    void Open(const std::string& name, Attributes attributes = {})
    {
        Add(name, "", attributes);
        m_document.EnterElement();
    }
    void Close() { m_document.LeaveElement(); }
    std::string Text() const { return m_document.GetDocumentText(); }

private:
    CXmlDocument m_document;
};

// The bytes into the file at the UTF-8 path (an existing file truncated, no byte-order mark);
// the error names the path.
[[nodiscard]] Expected<void> WritePageFile(const std::string& path, const std::string& bytes);

// The "%d" form of a number, for attributes.
inline std::string Decimal(int value) { return std::to_string(value); }

}  // namespace ravelo::Championship
