#pragma once

#include <memory>
#include <string>

namespace ravelo {

class CXmlDocument;

// The kernel's own settings file ("Server.xml", "SecondServer.xml" or
// "Console.xml"): root element "Kernel" whose child elements are the
// settings, each named by its key, its text the value.
//
// The file holds the remote password, so it is always written owner-only
// (0600), and atomically: a temporary file beside it is filled, flushed and
// renamed over it, so that a crash never leaves a half-written file.
//
// Threads: the kernel thread's, and the host's while the kernel thread is not
// running (loaded at construction, saved at destruction).
class CKernelSettings {
public:
    static constexpr const char* kRootName = "Kernel";

    CKernelSettings();
    ~CKernelSettings();

    CKernelSettings(const CKernelSettings&) = delete;
    CKernelSettings& operator=(const CKernelSettings&) = delete;

    // True when the file was read. A missing, unreadable or ill-formed file
    // gives a new document with the declaration and an empty root; nothing is
    // written to disk.
    bool Load(const std::string& path);
    // Found: value = the element text, true. Otherwise value = defaultValue,
    // false. Never adds an element.
    bool Get(const std::string& key, const std::string& defaultValue, std::string& value);
    // Creates the element (and the path to it) when missing; false only when
    // the document refuses the edit.
    bool Set(const std::string& key, const std::string& value);
    // 0 or the errno of the failure.
    int Save(const std::string& path);

    CXmlDocument& GetDocument() { return *m_document; }

private:
    void MakeEmptyDocument();
    std::string PathOf(const std::string& key) const;

    std::unique_ptr<CXmlDocument> m_document;
};

}  // namespace ravelo
