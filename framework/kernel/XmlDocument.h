#pragma once
// The XML reader and writer of both programs.
//
// A document is one UTF-16 text plus an index of where its elements lie in it.
// Nothing is copied into a tree: queries read the text at the recorded offsets,
// and edits replace a stretch of text and shift the offsets behind it, so that a
// document loaded and saved again keeps its layout, comments and spacing.
//
// Positions name elements: the page is position >> 16, the entry in the page
// the low 16 bits. Position 0 is the document holder (its first child is the
// root element).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ravelo {

// Converts between a named 8-bit encoding, UTF-16 and UTF-32. Names are those
// of CXmlDocument::GetEncodingCodePage; an empty or unknown name is the ANSI
// code page. Source and result units are bytes for 8-bit encodings, char16_t
// for UTF-16 and char32_t for UTF-32 (native byte order).
class CEncodingConverter {
public:
    CEncodingConverter(const std::u16string& sourceEncoding, const std::u16string& targetEncoding);

    // The converted units as raw bytes.
    std::string Convert(const void* source, size_t sourceUnits);
    // Shorthands for the two directions a document needs.
    std::u16string ToWide(const char* bytes, size_t length);
    std::string FromWide(const char16_t* text, size_t length);

    size_t ResultLength() const { return m_resultLength; }
    // Set when a character had no equivalent in the target code page.
    bool Lost() const { return m_lost; }

private:
    std::u16string m_sourceEncoding;
    std::u16string m_targetEncoding;
    const void* m_source = nullptr;
    size_t m_sourceLength = 0;
    size_t m_resultLength = 0;
    bool m_lost = false;
};

// One load or save.
struct CXmlFileContext {
    std::FILE* file = nullptr;
    uint32_t flags = 0;         // document flags plus 0x10 (reading) or 0x20 (writing)
    uint64_t contentBytes = 0;  // file length less the byte-order mark
    uint32_t unitSize = 1;      // 1, or 2 for UTF-16
    uint64_t unitCount = 0;
    std::u16string report;
    std::u16string encoding;

    ~CXmlFileContext();
};

// Threads: no lock; one thread at a time uses a document.
class CXmlDocument {
public:
    // Document flags.
    static constexpr uint32_t kFlagUtf16Le = 0x1;
    static constexpr uint32_t kFlagEdited = 0x2;
    static constexpr uint32_t kFlagUtf8Bom = 0x4;
    static constexpr uint32_t kFlagReading = 0x10;
    static constexpr uint32_t kFlagWriting = 0x20;
    static constexpr uint32_t kFlagUtf16Be = 0x80;

    // Element flags (low 16 bits: depth).
    static constexpr uint32_t kFirstChild = 0x80000;
    static constexpr uint32_t kNotEnded = 0x100000;
    static constexpr uint32_t kInnerIllFormed = 0x200000;
    static constexpr uint32_t kIllFormed = 0x800000;

    // Node types.
    static constexpr int kNodeEndTag = 0;
    static constexpr int kNodeElement = 1;
    static constexpr int kNodeText = 2;
    static constexpr int kNodeWhiteSpace = 4;
    static constexpr int kNodeCData = 8;
    static constexpr int kNodeProcessingInstruction = 16;
    static constexpr int kNodeComment = 32;
    static constexpr int kNodeDeclaration = 64;
    static constexpr int kNodeIllFormed = -1;
    static constexpr int kNodeEnd = -2;

    // InsertElement: as a child of the current element.
    static constexpr int kInsertAsChild = 0x4000;
    // EscapeXmlText: quotes too (attribute values).
    static constexpr int kEscapeQuotes = 0x100;

    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // --- Reading and parsing ------------------------------------------------
    bool SetDocument(const char16_t* text);
    bool SetDocumentString(const std::u16string& text);
    bool SetDocumentUtf8(const std::string& text);
    bool LoadFile(const char16_t* path);
    bool IsValid() const;

    // The report of the last load, parse or save.
    const std::u16string& GetReport() const { return m_report; }
    const std::u16string& GetText() const { return m_text; }
    uint32_t GetFlags() const { return m_flags; }
    // The current element (0 = none).
    int GetCurrentPosition() const { return static_cast<int>(m_current); }

    static std::u16string DecodeXmlEntities(const char16_t* text, int length);
    static int GetEncodingCodePage(const char16_t* name);
    // One UTF-8 sequence at cursor, advancing cursor past it; -1 (cursor
    // unchanged) for a cut or bad sequence, an overlong form, a surrogate, a
    // value above U+10FFFF or a continuation byte without its lead.
    static int DecodeUtf8Char(const unsigned char*& cursor, const unsigned char* end);
    static std::u16string FindEncodingDeclaration(const char16_t* text);

    // --- Navigation ---------------------------------------------------------
    bool FindElement(const char16_t* nameOrPath);
    bool FindElementUtf8(const std::string& name);
    bool FindChildElement(const char16_t* nameOrPath);
    bool EnterElement();
    bool LeaveElement();
    std::u16string GetNodeName() const;
    bool HasAttribute(const char16_t* name) const;
    std::u16string GetAttributeAt(int position, const char16_t* name) const;
    std::u16string GetAttributeWide(const char16_t* name) const;
    std::string GetAttributeText(const std::string& name) const;
    std::u16string GetElementTextAt(int position) const;
    std::u16string GetElementText() const;

    // --- Editing and saving -------------------------------------------------
    // Edits refuse (false, nothing changed) what would not read back as written:
    // element and attribute names with blanks or markup characters, a comment
    // holding "--", an instruction holding "?>", CDATA holding "]]>", a
    // declaration that is not one, an attribute that would change how an odd
    // tag such as <a b/> reads.
    bool InsertElement(const char16_t* name, const char16_t* value, int flags);
    bool AddElementUtf8(const std::string& name, const std::string& value);
    bool InsertNode(int type, const char16_t* text, int flags);
    bool SetElementText(int position, const char16_t* text, int flags);
    bool SetAttributeAt(int position, const char16_t* name, const char16_t* value, int flags);
    bool SetIntAttributeAt(int position, const char16_t* name, int value, int flags);
    bool SetAttributeText(const std::string& name, const std::string& value);
    bool SetAttributeInt(const std::string& name, int value);
    // Written in the form the document was read in: behind a UTF-8 mark always
    // UTF-8; a text declared UTF-16 as UTF-16 with its mark; an unmarked file
    // that was read as UTF-8 stays UTF-8 even without a declaration. A file
    // that would not read back as the text (a character its encoding cannot
    // hold, leading bytes that read as a mark) is written as UTF-8 with its
    // declaration saying so, and with the UTF-8 mark when it needs one.
    bool SaveFile(const char16_t* path);
    // The text with its declared encoding named "UTF-8" (as SaveFile writes
    // it when it falls back to UTF-8).
    static std::u16string WithUtf8Declaration(const std::u16string& text);
    std::string GetDocumentText() const;
    static std::u16string EscapeXmlText(const char16_t* text, int flags);

private:
    // The encoding name that the text declares, as it stands in the text;
    // empty when there is none.
    static std::u16string_view DeclaredEncoding(const char16_t* text);
    // A file's bytes as the reader takes them: mark, declaration, leading
    // '<' or UTF-8 check, then the conversion. Sets the context's encoding,
    // unit size and encoding flags and the read part of the report; may
    // consume bytes.
    static std::u16string ReadContent(std::string& bytes, CXmlFileContext& context, std::u16string& read);
    // Whether bytes written without a UTF-16 mark read back as text.
    static bool ReadsBackAs(const std::string& bytes, const std::u16string& text);

    struct Entry {
        uint32_t start;
        uint32_t length;
        uint32_t tagLengths;  // low 22 bits start tag, high 10 bits end tag
        uint32_t flags;
        uint32_t parent;
        uint32_t firstChild;
        uint32_t nextSibling;
        uint32_t prevSibling;  // circular: the first child's is the last child
    };
    static constexpr uint32_t kPageSize = 65536;
    static constexpr uint32_t kMaxStartTag = 0x3FFFFF;
    static constexpr uint32_t kMaxEndTag = 0x3FF;

    // Element table.
    Entry& E(uint32_t position) { return m_pages[position >> 16][position & 0xFFFF]; }
    const Entry& E(uint32_t position) const { return m_pages[position >> 16][position & 0xFFFF]; }
    uint32_t Capacity() const;
    void ReserveEntries(uint32_t count);
    uint32_t NewPosition();
    bool IsElement(uint32_t position) const { return position != 0 && position < m_used; }
    static uint32_t StartTagLength(const Entry& e) { return e.tagLengths & kMaxStartTag; }
    static uint32_t EndTagLength(const Entry& e) { return e.tagLengths >> 22; }
    uint32_t LastChild(uint32_t position) const;
    void LinkLastChild(uint32_t parent, uint32_t child);
    void LinkAfter(uint32_t anchor, uint32_t child);
    void ShiftSubtree(uint32_t position, int64_t delta);
    void ShiftBehind(uint32_t container, uint32_t threshold, int64_t delta);
    void ReplaceText(uint32_t container, uint32_t offset, uint32_t oldLength, const std::u16string& text);

    // Parsing.
    bool Parse(const std::u16string* loadReport);
    void CloseNotEnded(std::vector<uint32_t>& positions, size_t keep, uint32_t newParent);

    // Reading the text.
    std::u16string_view TagName(uint32_t position) const;
    bool NameMatches(uint32_t position, std::u16string_view name) const;
    bool CurrentNodeIsPi() const { return m_nodeLength != 0 && m_nodeType == kNodeProcessingInstruction; }
    bool AttributeScope(int position, uint32_t& tagStart, uint32_t& tagEnd, bool& instruction) const;

    // Navigation.
    uint32_t FindFrom(uint32_t level, uint32_t anchor, const char16_t* path) const;
    uint32_t MatchSegment(uint32_t first, std::u16string_view name, std::u16string_view predicate,
                          bool hasPredicate) const;
    bool Satisfies(uint32_t position, std::u16string_view predicate) const;
    uint32_t NextInDocumentOrder(uint32_t position, bool intoChildren) const;
    void ClearNode() { m_nodeType = 0, m_nodeOffset = 0, m_nodeLength = 0; }

    // Editing.
    void EnsureHolder();
    void LinkFirstChild(uint32_t parent, uint32_t child);
    uint32_t InsertMarkup(uint32_t container, uint32_t anchor, bool behindNode, const std::u16string& markup,
                          bool lineBreak);
    static bool MakeNodeMarkup(int type, const char16_t* text, std::u16string& markup);

    std::u16string m_text;
    std::u16string m_report;
    uint32_t m_parent = 0;
    uint32_t m_current = 0;
    uint32_t m_child = 0;
    uint32_t m_used = 0;
    int m_nodeType = 0;
    uint32_t m_nodeOffset = 0;
    uint32_t m_nodeLength = 0;
    uint32_t m_flags = 0;
    std::vector<std::unique_ptr<Entry[]>> m_pages;  // page pointers; capacity = m_pages.capacity()
    uint32_t m_lastPageSize = 0;                    // entries in the last page
    bool m_readAsUtf8 = false;                      // the last load read an unmarked file as UTF-8
};

}  // namespace ravelo
