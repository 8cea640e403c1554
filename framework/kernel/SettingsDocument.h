#pragma once
// The XML document behind the settings files: one root element whose child
// elements are the settings, reached by '/'-separated paths.

#include <memory>
#include <string>

namespace ravelo {

class CXmlDocument;

// A document with only the declaration and the root element, the current
// position inside the root.
std::unique_ptr<CXmlDocument> NewSettingsDocument(const std::string& rootName);

// Reads the file at path (UTF-8) into document; false when it cannot be read
// or is not well-formed.
bool LoadSettingsDocument(CXmlDocument& document, const std::string& path);

// Moves to the element at path (absolute, beginning with the root's name),
// first adding each element missing on the way; false when the document
// refuses an edit.
bool FindOrAddSettingElement(CXmlDocument& document, const std::string& path);

// Found: value = the element's text, true; otherwise value is left alone.
bool ReadSettingElement(CXmlDocument& document, const std::string& path, std::string& value);

}  // namespace ravelo
