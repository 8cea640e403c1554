#pragma once
// Helpers shared by the XML document tests.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo::xmltest {

inline std::u16string W(const std::string& utf8) { return Utf8StringToWide(utf8); }
inline std::string U(const std::u16string& wide) { return WideStringToUtf8(wide); }

// The element tree as text, read only through navigation: name, a few
// attributes and the content of every element, in document order.
inline void DumpLevel(CXmlDocument& d, std::string& out, int depth) {
    do {
        out += std::string(depth * 2, ' ') + U(d.GetNodeName());
        for (const char16_t* a : {u"id", u"x", u"a", u"name"}) {
            if (d.HasAttribute(a)) out += " " + U(a) + "=" + U(d.GetAttributeWide(a));
        }
        std::u16string text = d.GetElementText();
        if (!text.empty()) out += " [" + U(text) + "]";
        out += "\n";
        if (d.EnterElement()) {
            if (d.FindElement(nullptr)) DumpLevel(d, out, depth + 1);
            d.LeaveElement();
        }
    } while (d.FindElement(nullptr));
}

inline std::string Dump(CXmlDocument& d) {
    while (d.LeaveElement()) {
    }
    std::string out;
    if (d.FindElement(u"/*")) DumpLevel(d, out, 0);
    return out;
}

// A file in a private temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/ravelo-xml-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "/tmp";
    }
    ~TempDir() {
        std::string command = "rm -rf '" + path_ + "'";
        if (path_ != "/tmp") (void)std::system(command.c_str());
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// xmllint's verdict on a file, with its messages.
inline bool XmllintAccepts(const std::string& path, std::string& messages) {
    std::string command = "xmllint --noout '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[512];
    messages.clear();
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) messages += buffer;
    return pclose(pipe) == 0;
}

inline std::string Utf16Le(const std::u16string& text) {
    std::string out;
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

inline std::string Utf16Be(const std::u16string& text) {
    std::string out;
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    }
    return out;
}

}  // namespace ravelo::xmltest
