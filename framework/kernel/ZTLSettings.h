#pragma once

#include <memory>
#include <string>

namespace ravelo {

class CXmlDocument;

// A module's own settings file: named text values under the root element
// "settings", one element per key, its text the value. A key with '/' in it
// names nested elements ("a/b" is the element b inside a).
//
// Used by one thread at a time (the module's, through its container).
class CZTLSettings {
public:
    static constexpr const char* kRootName = "settings";

    CZTLSettings();
    virtual ~CZTLSettings();

    CZTLSettings(const CZTLSettings&) = delete;
    CZTLSettings& operator=(const CZTLSettings&) = delete;

    // True when the file was read. A missing, unreadable or ill-formed file,
    // or one whose root is not "settings", gives a new document with the
    // declaration and an empty root; nothing is written to disk. Either way
    // the settings are not modified afterwards.
    bool Load(const std::string& path);
    // Found: value = the element's text, true. Otherwise (also for a key
    // that cannot name an element) value = defaultValue, false. Never adds
    // an element.
    bool Get(const std::string& key, std::string& value, const std::string& defaultValue);
    // Creates the element, and the elements on the way to it, when missing.
    // False, and nothing changed, for a key whose segments are not element
    // names, an element that holds other elements, or a value with control
    // characters that an XML file cannot hold.
    bool Set(const std::string& key, const std::string& value);
    // Writes the document to path when it was modified, as a whole or not at
    // all (temporary file, read back and compared, then renamed). 0 when written or nothing to write;
    // otherwise the errno, and the settings stay modified so that a later
    // Save can still write them.
    int Save(const std::string& path);

    bool IsModified() const { return m_modified; }
    CXmlDocument& GetDocument() { return *m_document; }

private:
    void MakeEmptyDocument();
    // "/settings/<key>", or "" when the key cannot address an element.
    std::string PathOf(const std::string& key) const;

    std::unique_ptr<CXmlDocument> m_document;
    bool m_modified = false;
    std::string m_rootName = kRootName;
};

}  // namespace ravelo
