/*
 * Renders a parsed document as indented text through its navigation calls, so that a test can
 * compare a whole tree with one string, and splits UTF-16 text into bytes of either order. Dump
 * moves the document's own cursor, so a caller must find its element again afterwards.
 */
#pragma once
// Helpers shared by the XML document tests.

#include <string>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {

inline std::u16string W(const std::string& utf8) { return Utf8StringToWide(utf8); }
inline std::string U(const std::u16string& wide) { return WideStringToUtf8(wide); }

// The element tree as text, read only through navigation: name, a few
// attributes and the content of every element, in document order.
inline void DumpLevel(CXmlDocument& d, std::string& out, int depth)
{
    // The caller has already put the cursor on the first element of this level;
    // FindElement(nullptr) then steps through its siblings.
    do {
        out += std::string(depth * 2, ' ') + U(d.GetNodeName());
        for (const char16_t* a : {u"id", u"x", u"a", u"name"}) {
            if (d.HasAttribute(a))
                out += " " + U(a) + "=" + U(d.GetAttributeWide(a));
        }
        std::u16string text = d.GetElementText();
        if (!text.empty())
            out += " [" + U(text) + "]";
        out += "\n";
        if (d.EnterElement()) {
            if (d.FindElement(nullptr))
                DumpLevel(d, out, depth + 1);
            d.LeaveElement();
        }
    } while (d.FindElement(nullptr));
}

inline std::string Dump(CXmlDocument& d)
{
    // Climbs out of whatever level was entered, so the dump starts at the top.
    while (d.LeaveElement()) {
    }
    std::string out;
    if (d.FindElement(u"/*"))
        DumpLevel(d, out, 0);
    return out;
}

inline std::string Utf16Le(const std::u16string& text)
{
    std::string out;
    for (char16_t u : text) {
        // Low byte first: U+20AC gives AC 20 here and 20 AC in Utf16Be.
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

inline std::string Utf16Be(const std::u16string& text)
{
    std::string out;
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    }
    return out;
}

}  // namespace ravelo::test
