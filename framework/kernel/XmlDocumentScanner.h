#pragma once
// Inside of CXmlDocument: the node scanner and the lenient UTF-8 forms that the
// document's files and texts need. Not for use outside the XmlDocument*.cpp files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelo::xmldoc {

inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// What made a node ill-formed.
enum class Fault : uint8_t {
    None,
    TagNameCharacter,  // "Incorrect tag name character"
    CommentTag,        // "Incorrect comment tag"
    Tag,               // "Incorrect tag"
    BangTag,           // "Incorrect ! tag"
    StartTagLength,    // a start tag longer than the element table can record
    EndTagLength,      // an end tag longer than the element table can record
    Unterminated,      // still open at the end of the text
};

struct Node {
    int type = -2;           // CXmlDocument node types
    uint32_t start = 0;      // offset of the node
    uint32_t end = 0;        // one past its last unit
    uint32_t nameStart = 0;  // tags: the name; processing instructions: the target
    uint32_t nameEnd = 0;
    bool selfClosing = false;
    Fault fault = Fault::None;
    int openKind = 0;  // for Unterminated: the node type that was open (-1 other)
};

// The node that begins at offset; nothing past limit is read.
Node ScanNode(const char16_t* text, uint32_t limit, uint32_t offset);

// The attributes of a tag, read while looking for one of them.
struct AttributeScan {
    bool found = false;
    uint32_t valueStart = 0, valueEnd = 0;      // without quotes
    uint32_t replaceStart = 0, replaceEnd = 0;  // the value with its quotes, if any
    bool hasValue = false;
    uint32_t insertAt = 0;  // behind the last attribute, or the tag name
};

// Reads the attributes of the tag in [tagStart, tagEnd), tagEnd being where its
// closing '>' or "?>" begins; the first one named name is the one found. In an
// instruction a '?' also ends the target name.
AttributeScan ScanAttributes(const char16_t* text, uint32_t tagStart, uint32_t tagEnd, std::u16string_view name,
                             bool instruction);

// The message of an ill-formed node.
std::u16string FaultMessage(const Node& node);

// Decimal text of a number.
std::u16string Number(uint64_t value);

// UTF-8 and UTF-16 that never fail: a sequence that cannot be converted becomes
// U+FFFD, as the platform's own converters do; a document must not be lost for
// one bad byte.
std::u16string Utf8ToUtf16(const char* text, size_t length);
std::string Utf16ToUtf8(const char16_t* text, size_t length);

inline std::u16string Utf8ToUtf16(const std::string& text) { return Utf8ToUtf16(text.data(), text.size()); }
inline std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }

size_t Length(const char16_t* text);

// The system's text for an error number: its first line, at most 99 characters.
std::u16string SystemMessage(int error);

}  // namespace ravelo::xmldoc
